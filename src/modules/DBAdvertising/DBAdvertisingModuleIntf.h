#pragma once

// The advertising module as the library asks for it: while one is in the
// instance's module list, the library offers its advertising branches.

#include "Classes/Objects/Module.h"

class IDBAdvertisingModule : public virtual IModule
{
    KV_INTERFACE_ID("{A7C21E94-5B3F-4D06-8E71-2F9D4B6C0A35}")
protected:
    ~IDBAdvertisingModule() override = default;
};
