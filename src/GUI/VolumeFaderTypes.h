#pragma once

// The colour and dimension roles of a volume fader's skin.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TVolumeFaderColor, quint8, vfcBarActive, vfcBarInactive, vfcKnob, vfcKnobOutline, vfcTick)

KV_ENUM(TVolumeFaderDimension, quint8, vfdBarWidth, vfdKnobWidth, vfdKnobHeight, vfdNotchWidth, vfdTickWidth,
        vfdZeroTickWidth)
