#pragma once

// TCoreModule: the first module of every instance. It provides the classes
// of the item model (item kinds, cue data items, envelope points) to the
// instance's factory, so stored items load by their "Class".

#include "Classes/Module.h"

class TCoreModule : public TModule
{
    KV_CLASS(TCoreModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TCoreModule() override = default;
};
