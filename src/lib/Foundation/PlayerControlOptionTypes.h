#pragma once

// The options of a player (automation, PFL and loop behaviour). Their keys
// ("AutoLoad") name the configuration keys and the OPTION text commands; the
// order is the stored ordinal.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlayerControlOption, quint8, poAutoLoad, poAutoLoadOnDemand, poAutoLoadSingle, poAutoUnloadSTOP,
        poAutoUnloadError, poAutoUnloadEOF, poAutoStopOnEOF, poAutoReleasePause, poAutoPFLOff, poAutoStopPFL,
        poAutoFadeOut, poUseInAutomation, poHistoryOnClose, poHistoryOnCloseLoaded, poLogging, poIndependentPFL,
        poPFLOutputPlayback, poIndependentPFLEndMon, poLoopAudio, poResetLoop)

using TPlayerControlOptions = TSet<TPlayerControlOption>;
