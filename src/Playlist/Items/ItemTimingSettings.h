#pragma once

// What of the instance steers the effective timing of cueable items: the
// instance-wide options and the default fade-out length.

#include "Classes/Instance/InstanceDataIntf.h"

struct TItemTimingSettings
{
    TGlobalOptions Options;
    // Seconds.
    double DefaultFadeDuration = 2.0;
};

TItemTimingSettings ReadItemTimingSettings(const IInstanceData* iInstance);
