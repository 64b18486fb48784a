#pragma once

// TAirenceModule ("Airence"): the D&R Airence remote and its form.

#include "Classes/Objects/Module.h"

class TAirenceModule : public TModule
{
    KV_CLASS(TAirenceModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAirenceModule() override = default;
};
