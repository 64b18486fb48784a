#pragma once

// The advertising scheduler's script plug-in; the scheduler's library builds
// without the interpreter.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TDBAdvertisingBindingsModule : public TModule
{
    KV_CLASS(TDBAdvertisingBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDBAdvertisingBindingsModule() override = default;
};
