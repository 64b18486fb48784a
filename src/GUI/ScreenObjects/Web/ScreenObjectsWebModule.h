#pragma once

// The web browser screen object with its dialog: a hidden module that the
// program registers where Qt WebEngine is built in. Run as root, the
// browser's sandbox cannot start, so it is switched off then, and only
// then, and the system log says so.

#include "Classes/Objects/Module.h"

class TScreenObjectsWebModule : public TModule
{
    KV_CLASS(TScreenObjectsWebModule, TModule)

public:
    using TModule::TModule;

    void Initialize() override;

protected:
    ~TScreenObjectsWebModule() override = default;
};

// Switches the sandbox off when the process runs as root (before the web
// engine starts); true when it did.
bool DisableWebSandboxForRoot();
