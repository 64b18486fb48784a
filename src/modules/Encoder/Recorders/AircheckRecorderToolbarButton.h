#pragma once

// The buttons of the aircheck recorder tool window's toolbar.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TAircheckRecorderToolbarButton, quint8, artbRecord, artbPause, artbOpen, artbClose)
