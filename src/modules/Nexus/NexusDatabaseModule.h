#pragma once

// The module "NexusDatabase": a Nexus server as a music database.

#include "Classes/Objects/Module.h"

class INexusDatabaseModule : public virtual IModule
{
    KV_INTERFACE_ID("{D4A8173E-62B9-4F05-8C3A-E1B7096F2D48}")
protected:
    ~INexusDatabaseModule() override = default;
};

class TNexusDatabaseModule : public TModule, public virtual INexusDatabaseModule
{
    KV_CLASS(TNexusDatabaseModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TNexusDatabaseModule() override = default;
};
