#pragma once

// TDMAXModule ("DMAX"): the Barth D.MAX remote and its form; its script
// plug-in comes with the hidden module of DMAX/Bindings.

#include "Classes/Objects/Module.h"

class TDMAXModule : public TModule
{
    KV_CLASS(TDMAXModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDMAXModule() override = default;
};
