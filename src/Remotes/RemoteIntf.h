#pragma once

// A remote control: a device or program that turns its events into text
// commands. It is used through its configuration-object interface.

#include "Classes/ConfigObjectIntf.h"

class IRemote : public virtual IConfigObject
{
    KV_INTERFACE_ID("{0C5E8A31-7B24-4D96-A1F3-6E9B2D4C8A17}")

protected:
    ~IRemote() override = default;
};
