#pragma once

// TDHDBindingsModule: the hidden companion of the DHD module that provides
// its two script plug-ins.

#include "Classes/Objects/Module.h"

class TDHDBindingsModule : public TModule
{
    KV_CLASS(TDHDBindingsModule, TModule)

public:
    using TModule::TModule;

protected:
    ~TDHDBindingsModule() override = default;
};
