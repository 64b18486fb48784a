#pragma once

// The audio engine's forms (the DSP plug-ins' parameters, the routing actions,
// the file encoder's settings), which the engine's library builds without.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TBassAudioFormsModule : public TModule
{
    KV_CLASS(TBassAudioFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TBassAudioFormsModule() override = default;
};
