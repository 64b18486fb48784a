#pragma once

// The options of the streaming status tool window.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TStreamingToolWindowOption, quint8, stwoShowMicButton, stwoShowLineButton, stwoAlwaysShowLevel)
using TStreamingToolWindowOptions = TSet<TStreamingToolWindowOption>;
