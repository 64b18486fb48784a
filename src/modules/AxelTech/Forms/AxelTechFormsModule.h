#pragma once

// TAxelTechFormsModule (hidden): the Oxygen remote's configuration form,
// above the GUI, apart from the module's models.

#include "Classes/Objects/Module.h"

class TAxelTechFormsModule : public TModule
{
    KV_CLASS(TAxelTechFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAxelTechFormsModule() override = default;
};
