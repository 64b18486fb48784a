#pragma once

// The options of a notification script.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TNotificationScriptOption, quint8, nsoAutoReload)
using TNotificationScriptOptions = TSet<TNotificationScriptOption>;
