#pragma once

// The kinds of the cue marker list's row buttons, in their order on a row.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TCueButtonType, quint8, btMinus, btPlus, btReverse, btAuto, btSet, btClear, btTest, btZoom)

inline constexpr int cCueButtonTypeCount = btZoom + 1;
