#pragma once

// The buttons of the mix editor's toolbar; Elapsed and Total are time fields
// without a caption.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TMixEditorToolbarButton, quint8, tbPause, tbPlay, tbElapsed, tbTotal, tbJumpPrevious, tbJumpNext, tbZoomIn,
        tbZoomOut, tbZoomOutFull, tbUndo, tbRedo, tbOK, tbCancel)
