#pragma once

// TAirlabModule ("Airlab"): the D&R Airlab remote and its form.

#include "Classes/Objects/Module.h"

class TAirlabModule : public TModule
{
    KV_CLASS(TAirlabModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAirlabModule() override = default;
};
