#pragma once

// The list navigation commands of the browsers ("BROWSER " + the command
// word, ListCommandToString in GUI/Tools/KestrovaGUITools.h), and where the
// items a browser or a database window hands over go in a playlist:
// ipAuto is ipTop while Shift is held, ipBottom while Ctrl is held and
// ipCursor otherwise; ipCursor is the grid's insertion point (the end when
// it has none), ipNext the position of the item that plays next.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TBrowserCommand, quint8, bcFocus, bcPrevious, bcNext, bcCursorUp, bcCursorDown, bcCursorLeft, bcCursorRight,
        bcSelect, bcDeselect, bcToggleSelect, bcShow, bcHide, bcShowHide, bcReload, bcInsert, bcInsertCursor,
        bcInsertNext, bcInsertTop, bcInsertBottom)

KV_ENUM(TInsertPosition, quint8, ipAuto, ipCursor, ipNext, ipTop, ipBottom)
