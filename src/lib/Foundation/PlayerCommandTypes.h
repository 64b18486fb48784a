#pragma once

// The commands a player executes, from remotes, text commands and clicks on
// its panel. The order is the stored ordinal.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TPlayerCommand, quint8, pcNone, pcStart, pcPause, pcStop, pcFadeOut, pcStartPause, pcPauseStop,
        pcPausePauseStop, pcStartPauseStop, pcStartStop, pcStartFadeOut, pcPFLOn, pcPFLOff, pcPFLOnOff, pcReset,
        pcClose)
