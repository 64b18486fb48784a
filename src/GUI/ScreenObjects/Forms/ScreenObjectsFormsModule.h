#pragma once

// The dialogs of the screen objects that embed the action list editor (the
// simple button's), which the GUI library builds without. A hidden module
// that the program registers right after the core GUI module, which
// provides the screen objects themselves.

#include "Classes/Objects/Module.h"

class TScreenObjectsFormsModule : public TModule
{
    KV_CLASS(TScreenObjectsFormsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TScreenObjectsFormsModule() override = default;
};
