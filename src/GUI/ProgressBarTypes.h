#pragma once

// The colour roles of a player's progress bar skin.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TProgressBarColor, quint8, pbcIdle, pbcBorder, pbcIdleBorder, pbcElapsed, pbcRemain, pbcOutro, pbcRamp1,
        pbcRamp2, pbcRamp3, pbcElapsedRamp)
