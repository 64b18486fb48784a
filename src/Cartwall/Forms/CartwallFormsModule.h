#pragma once

// The cartwall's forms (carts, triggers and the cartwall page item's page of
// the item properties dialog), which the cartwall's library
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
