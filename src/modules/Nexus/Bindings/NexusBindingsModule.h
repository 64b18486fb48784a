#pragma once

// The Nexus script plug-in; the Nexus library builds without the
// interpreter. A hidden module that the program registers after the Nexus
// modules.

#include "Classes/Objects/Module.h"

class TNexusBindingsModule : public TModule
{
    KV_CLASS(TNexusBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TNexusBindingsModule() override = default;
};
