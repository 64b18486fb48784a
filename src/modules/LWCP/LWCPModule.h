#pragma once

// TLWCPModule ("LWCP"): the Livewire Control Protocol remotes: the Telos VX
// phone-system remote, its configuration form and the script plug-ins.

#include "Classes/Objects/Module.h"

class ILWCPModule : public virtual IModule
{
    KV_INTERFACE_ID("{804AF0B2-C772-454C-9EB1-20D01E5991B9}")

protected:
    ~ILWCPModule() override = default;
};

class TLWCPModule : public TModule, public virtual ILWCPModule
{
    KV_CLASS(TLWCPModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TLWCPModule() override = default;
};
