#pragma once

// The item log outputs' forms, which the logging library builds without (the
// system log outputs' forms come with the core module).
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TLoggingFormsModule : public TModule
{
    KV_CLASS(TLoggingFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TLoggingFormsModule() override = default;
};
