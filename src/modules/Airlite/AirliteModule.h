#pragma once

// TAirliteModule ("Airlite"): the D&R Airlite and Webstation remotes and their form.

#include "Classes/Objects/Module.h"

class TAirliteModule : public TModule
{
    KV_CLASS(TAirliteModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAirliteModule() override = default;
};
