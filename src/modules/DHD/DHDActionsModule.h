#pragma once

// TDHDActionsModule: the hidden companion of the DHD module that provides
// the four DHD actions to the factory (their forms come with DHDForms).

#include "Classes/Objects/Module.h"

class TDHDActionsModule : public TModule
{
    KV_CLASS(TDHDActionsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDHDActionsModule() override = default;
};
