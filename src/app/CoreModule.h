#pragma once

// TCoreModule: the first module of every instance. It provides the classes
// of the item model (item kinds, cue data items, envelope points) to the
// instance's factory, so stored items load by their "Class", the system log
// outputs with their forms, and gives the
// record routing the nodes of the live-feed inputs.

#include "Classes/Objects/Module.h"

// Live-feed inputs "LiveFeed_Input1" to "LiveFeed_Input16".
inline constexpr int cLiveFeedInputCount = 16;

class TCoreModule : public TModule
{
    KV_CLASS(TCoreModule, TModule)

public:
    using TModule::TModule;

    void Initialize() override;
    // The live feed nodes go, so that the module can start again.
    void Finalize() override;

protected:
    ~TCoreModule() override = default;
};
