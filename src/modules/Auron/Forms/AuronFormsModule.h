#pragma once

// TAuronFormsModule (hidden): the Auron remote's configuration form, above
// the GUI, apart from the module's models.

#include "Classes/Objects/Module.h"

class TAuronFormsModule : public TModule
{
    KV_CLASS(TAuronFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAuronFormsModule() override = default;
};
