#pragma once

// Something whose current levels a meter polls: a device's channels, a
// recording, a producer named through the level distributor.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"

class ILevelInfo : public virtual IInterface
{
    KV_INTERFACE_ID("{7D3A91C4-2E6B-4F08-8B15-C94E0A6D3F27}")
public:
    // One entry per channel; empty when nothing is measured.
    virtual TLevelState GetLevels() const = 0;

protected:
    ~ILevelInfo() override = default;
};
