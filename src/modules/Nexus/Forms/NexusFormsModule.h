#pragma once

// The dialogs of the Nexus link, which its model library builds without: a
// hidden module that the program registers after the Nexus modules.

#include "Classes/Objects/Module.h"

class TNexusFormsModule : public TModule
{
    KV_CLASS(TNexusFormsModule, TModule)

public:
    using TModule::TModule;

    void Initialize() override;
    void Finalize() override;

protected:
    ~TNexusFormsModule() override = default;
};
