#pragma once

// The list navigation commands of the browsers ("BROWSER " + the command
// word, ListCommandToString in GUI/Tools/KestrovaGUITools.h).

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TBrowserCommand, quint8, bcFocus, bcPrevious, bcNext, bcCursorUp, bcCursorDown, bcCursorLeft, bcCursorRight,
        bcSelect, bcDeselect, bcToggleSelect, bcShow, bcHide, bcShowHide, bcReload, bcInsert, bcInsertCursor,
        bcInsertNext, bcInsertTop, bcInsertBottom)
