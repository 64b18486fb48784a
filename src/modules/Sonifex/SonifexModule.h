#pragma once

// TSonifexModule ("Sonifex"): the Sonifex S0 remote and its form.

#include "Classes/Objects/Module.h"

class TSonifexModule : public TModule
{
    KV_CLASS(TSonifexModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TSonifexModule() override = default;
};
