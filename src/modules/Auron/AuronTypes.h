#pragma once

// The Auron console remote's LED colours and blink speeds, player options,
// cartwall button layouts, AMU control buttons and button columns. In a
// namespace of their own: other remotes use the same value names (apoPFL,
// acbAButtons).

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

namespace AuronTypes {

KV_ENUM(TAuronColor, quint8, aucNone, aucRed, aucGreen, aucYellow)

KV_ENUM(TAuronBlinkSpeed, quint8, aubsNone, aubsSlow, aubsNormal, aubsFast)

KV_ENUM(TAuronPlayerOption, quint8, apoPFL, apoUsePause)
using TAuronPlayerOptions = TSet<TAuronPlayerOption>;

KV_ENUM(TAuronCartwallButtons, quint8, acbNone, acbAButtons, acbBButtons, acbAandBButtonsVertical,
        acbAandBButtonsHorizontal)

// Keys a_1 ... b_8.
KV_ENUM(TAuronControlButton, quint8, acb_a_1, acb_a_2, acb_a_3, acb_a_4, acb_a_5, acb_a_6, acb_a_7, acb_a_8, acb_b_1,
        acb_b_2, acb_b_3, acb_b_4, acb_b_5, acb_b_6, acb_b_7, acb_b_8)

KV_ENUM(TAuronAMUButtonColumn, quint8, abcA, abcB)

} // namespace AuronTypes
