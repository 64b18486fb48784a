#pragma once

// The stream monitor's script plug-in; the monitor's library builds without the
// interpreter.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TStreamMonitorBindingsModule : public TModule
{
    KV_CLASS(TStreamMonitorBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TStreamMonitorBindingsModule() override = default;
};
