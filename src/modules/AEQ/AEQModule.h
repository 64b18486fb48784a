#pragma once

// TAEQModule ("AEQ"): the AEQ virtual GPIO remote and its form.

#include "Classes/Objects/Module.h"

class TAEQModule : public TModule
{
    KV_CLASS(TAEQModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TAEQModule() override = default;
};
