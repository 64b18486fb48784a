#pragma once

// TWheatstoneFormsModule (hidden): the WheatNet-IP remotes' configuration
// forms, above the GUI, apart from the module's models.

#include "Classes/Objects/Module.h"

class TWheatstoneFormsModule : public TModule
{
    KV_CLASS(TWheatstoneFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TWheatstoneFormsModule() override = default;
};
