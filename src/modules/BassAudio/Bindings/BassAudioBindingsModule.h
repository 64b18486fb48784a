#pragma once

// The audio engine's script plug-in, which gives scripts the engine's types and
// interfaces; the engine's library builds without the interpreter.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TBassAudioBindingsModule : public TModule
{
    KV_CLASS(TBassAudioBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TBassAudioBindingsModule() override = default;
};
