#pragma once

// TAxiaModule ("Axia"): the Axia Livewire GPIO remote, the Set GPI action
// and the script plug-in.

#include "Classes/Objects/Module.h"
#include "modules/Axia/AxiaRemoteIntf.h"

class TAxiaModule : public TModule, public virtual IAxiaModule
{
    KV_CLASS(TAxiaModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAxiaModule() override = default;
};
