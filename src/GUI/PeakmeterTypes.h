#pragma once

// The peak meter's drawing styles and the colour and dimension roles of its
// skin.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TPeakmeterDesign, quint8, pdClassic, pdModern)

KV_ENUM(TPeakmeterOrientation, quint8, poHorizontal, poVertical)

KV_ENUM(TPeakmeterColor, quint8, pcEmptyBackground, pcBackground, pcInactive, pcActive, pcHeadroom, pcOverload, pcClip)

KV_ENUM(TPeakmeterDimension, quint8, pdInactiveWidth, pdActiveWidth, pdHeadroomWidth, pdOverloadWidth, pdTotalWidth,
        pdPeakHoldWidth, pdHorizontalMargin, pdVerticalMargin, pdPadding, pdClipWidth, pdOverloadPadding)
