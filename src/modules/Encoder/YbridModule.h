#pragma once

// The Ybrid module ("Ybrid", hidden): offers the Advanced ICY connection to
// the encoder's connection list and its dialog. It has no behaviour of its
// own; the program registers it among the last modules.

#include "Classes/Objects/Module.h"

class TYbridModule : public TModule
{
    KV_CLASS(TYbridModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TYbridModule() override = default;
};
