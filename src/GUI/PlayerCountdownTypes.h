#pragma once

// What the player countdown window counts down, and its options.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlayerCountdownType, quint8, pctRemain, pctElapsed, pctDuration, pctRamp, pctEOF, pctOutro)
using TPlayerCountdownTypes = TSet<TPlayerCountdownType>;

KV_ENUM(TPlayerCountdownOption, quint8, pcoNearestRamp, pcoEOFWarningAfterEffectiveEnd, pcoOnlyMostRecentPlayer)
using TPlayerCountdownOptions = TSet<TPlayerCountdownOption>;
