#pragma once

// TAuronModule ("Auron"): brings the D&R Auron console remote into an
// instance, provided to the factory for the remote list.

#include "Classes/Objects/Module.h"

class IAuronModule : public virtual IModule
{
    KV_INTERFACE_ID("{7D2A9E64-1B58-4C3F-8E07-A6B5C9F1D428}")

protected:
    ~IAuronModule() override = default;
};

class TAuronModule : public TModule, public virtual IAuronModule
{
    KV_CLASS(TAuronModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAuronModule() override = default;
};
