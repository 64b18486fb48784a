#pragma once

// The remotes' script plug-ins (the network remotes' functions and
// notification events, the hardware remotes' functions) and the script
// units of the remotes, the REST remote's too; the remotes' library builds
// without the interpreter. A hidden module that the program registers right
// after the model's own.

#include "Classes/Objects/Module.h"

class TTCPRemoteBindingsModule : public TModule
{
    KV_CLASS(TTCPRemoteBindingsModule, TModule)

public:
    using TModule::TModule;

    // Registers the remotes' script units.
    void Initialize() override;

protected:
    ~TTCPRemoteBindingsModule() override = default;
};
