#pragma once

// The mixdown's script plug-in; the mixdown's library builds without the
// interpreter.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TMixdownBindingsModule : public TModule
{
    KV_CLASS(TMixdownBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TMixdownBindingsModule() override = default;
};
