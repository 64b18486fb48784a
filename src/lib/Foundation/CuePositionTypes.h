#pragma once

// The cue positions an item can carry. Their keys ("CueIn") are how a
// position is written in XML and JSON; the order is the stored ordinal.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

#include <array>

KV_ENUM(TCuePositionType, quint8, ptCueIn, ptFadeIn, ptRamp1, ptRamp2, ptRamp3, ptHookIn, ptHookFade, ptHookOut,
        ptLoopIn, ptLoopOut, ptOutro, ptStartNext, ptFadeOut, ptFadeEnd, ptCueOut, ptPreroll, ptAnchor)

using TCuePositionTypes = TSet<TCuePositionType>;

inline constexpr int cCuePositionCount = ptAnchor + 1;

// Seconds from the start of the item's audio, indexed by TCuePositionType:
// 0 means that the position is not set, a negative one counts back from the end.
using TCuePositions = std::array<double, cCuePositionCount>;
