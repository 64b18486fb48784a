#pragma once

// The colour, state, dimension and font roles of the cartwall's skin.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TCartwallColor, quint8, ccNormalFont, ccInverseFont, ccResizeNodeActive, ccResizeNodeInactive)

// The values are named "cpsc", the prefix is "cpcs": both have four letters,
// so the keys are the names less their first four ("ActivePlayer").
KV_ENUM(TCartwallPlayerStateCategory, quint8, cpscActivePlayer, cpscInactivePlayer, cpscSelectedPlayer,
        cpscDisabledPlayer, cpscFlashEOF, cpscBackground, cpscGrid)

KV_ENUM(TCartwallDimension, quint8, cdIconMargin, cdInverseFontColorThreshold)

KV_ENUM(TCartwallFont, quint8, cfIndex, cfTitle, cfTime)
