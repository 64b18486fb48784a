#pragma once

// The commands a cart player executes, from text commands and the cartwall's
// buttons. The order is the stored ordinal.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TCartwallItemCommand, quint8, cicClick, cicStart, cicPause, cicStop, cicFadeOut, cicStartPause, cicPauseStop,
        cicStartPauseStop, cicStartStop, cicStartFadeOut, cicReset, cicClose, cicSelect, cicDeselect,
        cicSelectDeselect)
