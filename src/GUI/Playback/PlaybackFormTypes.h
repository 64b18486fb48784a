#pragma once

// The buttons of a playlist's control bar and what its count box shows.
// Keys, as skin keys use them, are the names less their prefixes.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TControlBarButton2, quint8, cbbAssistAuto, cbbAssist, cbbAuto, cbbStop, cbbPlay, cbbNext, cbbEvent,
        cbbEndTime, cbbAutoFloat, cbbEditBar, cbbMoveUp, cbbMoveDown)

KV_ENUM(TDurationButtonType, quint8, dbtEndTime, dbtRemainingTime, dbtTotalTime)
