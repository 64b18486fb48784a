#pragma once

// The forms of the remotes, their log outputs and actions (device, network,
// REST and Stream Deck remotes), which the remotes' library builds without.
// A hidden module that the program registers right after the remotes' modules.

#include "Classes/Objects/Module.h"

class TRemotesFormsModule : public TModule
{
    KV_CLASS(TRemotesFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TRemotesFormsModule() override = default;
};
