#pragma once

// The buttons of a playlist's edit bar.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TEditBarButton, quint8, ebbEditTiming, ebbEditHourlyFixTime, ebbEditMoveUp, ebbEditMoveDown)
