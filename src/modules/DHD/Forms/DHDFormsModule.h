#pragma once

// TDHDFormsModule: the hidden companion of the DHD module that provides the
// DHD remote dialog and the DHD action dialogs.

#include "Classes/Objects/Module.h"

class TDHDFormsModule : public TModule
{
    KV_CLASS(TDHDFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDHDFormsModule() override = default;
};
