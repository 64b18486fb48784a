#pragma once

// TEmberPlusBindingsModule: the hidden companion of the Ember+ module that
// provides its script plug-in (EmberPlusScriptPlugin.h).

#include "Classes/Objects/Module.h"

class TEmberPlusBindingsModule : public TModule
{
    KV_CLASS(TEmberPlusBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TEmberPlusBindingsModule() override = default;
};
