#pragma once

// The aircheck recorder's states: no file open, file open and paused, recording.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TAircheckState, quint8, asNotInitialized, asPaused, asActive)
