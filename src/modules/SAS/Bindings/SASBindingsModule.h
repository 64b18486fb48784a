#pragma once

// TSASBindingsModule: the hidden companion of the SAS module that provides
// its script plug-ins (SASScriptPlugins.h).

#include "Classes/Objects/Module.h"

class TSASBindingsModule : public TModule
{
    KV_CLASS(TSASBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TSASBindingsModule() override = default;
};
