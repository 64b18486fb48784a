#pragma once

// The streaming encoder's script plug-ins (its types and interfaces, its
// notification events); the encoder's library builds without the interpreter.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TEncoderBindingsModule : public TModule
{
    KV_CLASS(TEncoderBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TEncoderBindingsModule() override = default;
};
