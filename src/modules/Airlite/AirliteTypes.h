#pragma once

// The Airlite console remote's LED colours and blink speeds, switches, player
// options, cartwall button layouts and module commands. In a namespace of
// their own: other remotes use the same value names (apoPFL, acbAButtons).

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

namespace AirliteTypes {

KV_ENUM(TAirliteColor, quint8, alcNone, alcRed, alcGreen)

KV_ENUM(TAirliteBlinkSpeed, quint8, albsSlow, albsNormal, albsFast)

KV_ENUM(TAirliteSwitch, quint8, alsButton1A, alsButton2A, alsButton3A, alsButton4A, alsButton5A, alsButton6A,
        alsButton7A, alsButton8A, alsButton1B, alsButton2B, alsButton3B, alsButton4B, alsButton5B, alsButton6B,
        alsButton7B, alsButton8B, alsNonStop, alsMicOn, alsSilenceDetection)
using TAirliteSwitches = TSet<TAirliteSwitch>;

KV_ENUM(TAirlitePlayerOption, quint8, apoPFL, apoUsePause, apoTrackState, apoDisableDuringVT, apoDisableLine)
using TAirlitePlayerOptions = TSet<TAirlitePlayerOption>;

KV_ENUM(TAirliteCartwallButtons, quint8, acbAButtons, acbBButtons, acbAandBButtonsVertical, acbAandBButtonsHorizontal)

KV_ENUM(TAirliteModuleCommand, quint8, mcCue, mcOn, mcFader, mcStart, mcVT)

// The targets and actions of the console's remote functions (scripts).
KV_ENUM(TAirliteModuleType, quint8, almModule1, almModule2, almModule3, almModule4, almModule5, almModule6,
        almModule7, almModule8, almModuleAll)

KV_ENUM(TAirliteCueType, quint8, actModule1, actModule2, actModule3, actModule4, actModule5, actModule6, actModule7,
        actModule8, actAux, actNonStop, actAir, actAll)

KV_ENUM(TAirliteAction, quint8, alaDeactivate, alaActivate, alaToggle)

} // namespace AirliteTypes
