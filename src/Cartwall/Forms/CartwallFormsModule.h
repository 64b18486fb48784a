#pragma once

// The cartwall's forms (carts and triggers), which the cartwall's library
// builds without.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TCartwallFormsModule : public TModule
{
    KV_CLASS(TCartwallFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TCartwallFormsModule() override = default;
};
