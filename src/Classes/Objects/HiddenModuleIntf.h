#pragma once

// Marks a module hidden from users: module lists and the about box leave
// it out (IModule::IsHidden answers true for it).

#include "Classes/Objects/Module.h"

class IHiddenModule : public virtual IModule
{
    KV_INTERFACE_ID("{A6C25CEB-9A38-4936-A45A-BFB0FF5BE5EE}")
protected:
    ~IHiddenModule() override = default;
};
