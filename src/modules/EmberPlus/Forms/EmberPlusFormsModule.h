#pragma once

// TEmberPlusFormsModule (hidden): the forms of the Ember+ consumer and
// provider remotes and of the rules, above the GUI, apart from the models.

#include "Classes/Objects/Module.h"

class TEmberPlusFormsModule : public TModule
{
    KV_CLASS(TEmberPlusFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TEmberPlusFormsModule() override = default;
};
