#pragma once

// TAxiaFormsModule (hidden): the Axia remote's and the Livewire actions'
// configuration forms, above the GUI, apart from the module's models.

#include "Classes/Objects/Module.h"

class TAxiaFormsModule : public TModule
{
    KV_CLASS(TAxiaFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAxiaFormsModule() override = default;
};
