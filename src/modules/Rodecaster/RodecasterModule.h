#pragma once

// TRodecasterModule ("Rodecaster"): the RODECaster Pro, Pro II and Duo
// remotes and their one form.

#include "Classes/Objects/Module.h"

class TRodecasterModule : public TModule
{
    KV_CLASS(TRodecasterModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TRodecasterModule() override = default;
};
