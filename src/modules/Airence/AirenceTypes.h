#pragma once

// The Airence console remote's LED colours and blink speeds, player options
// and cartwall button layouts. In a namespace of their own: other remotes use
// the same value names (apoPFL, acbAButtons).

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

namespace AirenceTypes {

KV_ENUM(TAirenceColor, quint8, acNone, acRed, acGreen, acYellow)

KV_ENUM(TAirenceBlinkSpeed, quint8, absSlow, absNormal, absFast)

KV_ENUM(TAirencePlayerOption, quint8, apoPFL, apoUsePause)
using TAirencePlayerOptions = TSet<TAirencePlayerOption>;

KV_ENUM(TAirenceCartwallButtons, quint8, acbAButtons, acbBButtons, acbAandBButtonsVertical, acbAandBButtonsHorizontal)

} // namespace AirenceTypes
