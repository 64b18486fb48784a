#pragma once

// TMambaNetModule ("MambaNet"): the MambaNet node remote and its form.

#include "Classes/Objects/Module.h"

class IMambaNetModule : public virtual IModule
{
    KV_INTERFACE_ID("{C41E8B27-6D05-4F93-A2B8-19E7D3F5C062}")

protected:
    ~IMambaNetModule() override = default;
};

class TMambaNetModule : public TModule, public virtual IMambaNetModule
{
    KV_CLASS(TMambaNetModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TMambaNetModule() override = default;
};
