#pragma once

// What of the instance steers the effective timing of cueable items: the
// instance-wide options and the default fade-out length. The instance
// offers them through IItemTimingSettings; an instance without it counts
// as one with no options and the default "FadeOutDuration" of 2 s.

#include "Classes/InstanceData.h"
#include "Foundation/Interface.h"

class IInstanceData;

struct TItemTimingSettings
{
    TGlobalOptions Options;
    // Seconds.
    double DefaultFadeDuration = 2.0;
};

class IItemTimingSettings : public virtual IInterface
{
    KV_INTERFACE_ID("{9DC0A610-91C8-4234-AAB9-0B6E0DDC2AD7}")
public:
    virtual TGlobalOptions GetOptions() const = 0;
    // Seconds.
    virtual double GetDefaultFadeDuration() const = 0;

protected:
    ~IItemTimingSettings() override = default;
};

TItemTimingSettings ReadItemTimingSettings(IInstanceData* iInstance);
