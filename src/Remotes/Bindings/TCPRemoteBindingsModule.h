#pragma once

// The network remotes' script plug-ins (their functions and notification
// events); the remotes' library builds without the interpreter.
// A hidden module that the program registers right after the model's own.

#include "Classes/Objects/Module.h"

class TTCPRemoteBindingsModule : public TModule
{
    KV_CLASS(TTCPRemoteBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TTCPRemoteBindingsModule() override = default;
};
