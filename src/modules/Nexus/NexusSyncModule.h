#pragma once

// The module "NexusSync": the Nexus schedule as an external source of the
// playlist import.

#include "Classes/Objects/Module.h"

class INexusSyncModule : public virtual IModule
{
    KV_INTERFACE_ID("{B7D2E941-3C05-4A68-9E1F-0A4C7B2D5E83}")
protected:
    ~INexusSyncModule() override = default;
};

class TNexusSyncModule : public TModule, public virtual INexusSyncModule
{
    KV_CLASS(TNexusSyncModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TNexusSyncModule() override = default;
};
