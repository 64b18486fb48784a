#pragma once

// The palette of named colours that colour settings may refer to by key
// ("LightRed" for pcLightRed).

#include "Foundation/ColorTools.h"
#include "Foundation/EnumTypeInfo.h"

#include <QString>
#include <QtGlobal>

KV_ENUM(TPredefinedColor, quint8,
        pcLightRed, pcRed, pcDarkRed, pcLightOrange, pcOrange, pcDarkOrange, pcLightYellow, pcYellow,
        pcDarkYellow, pcLightGreen, pcGreen, pcDarkGreen, pcLightCyan, pcCyan, pcDarkCyan, pcLightBlue,
        pcBlue, pcDarkBlue, pcLightPurple, pcPurple, pcDarkPurple, pcWhite, pcGray1, pcGray2, pcGray3,
        pcGray4, pcGray5, pcGray6, pcGray7, pcBlack)

TColor PredefinedColorValue(TPredefinedColor iColor);
// The key is the value name without "pc", compared with case.
bool TryPredefinedColorFromKey(const QString& iKey, TPredefinedColor& oColor);
