#pragma once

// The voice-tracking module as the remotes ask it. It broadcasts MSG_VT_START
// and MSG_VT_STOP when recording starts and stops.

#include "Foundation/Interface.h"

class IVTModule : public virtual IInterface
{
    KV_INTERFACE_ID("{1F6B9D3E-8C42-4A75-B0E1-9D7C2A5F3B68}")
public:
    // True while voice-track recording runs.
    virtual bool IsStarted() const = 0;

protected:
    ~IVTModule() override = default;
};
