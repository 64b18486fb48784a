#pragma once

// The playout's forms (the automix rules), which the playout's library builds
// without.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TPlayoutFormsModule : public TModule
{
    KV_CLASS(TPlayoutFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TPlayoutFormsModule() override = default;
};
