#pragma once

// How imported playlists are split into items and into files.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// How a loaded file is cut into hours or blocks (stored by key without "sm").
// Automatic: the format reads the part itself; None: one part of everything;
// FixedTime: a part starts at each item with a hard or soft fixed time;
// Duration: a part ends when it is at least as long as the parameter;
// Title/ExactTitle: a part starts at each item whose title contains (equals)
// the parameter; the Remove forms drop those marker items.
KV_ENUM(TPlaylistSplitMode, quint8, smAutomatic, smNone, smFixedTime, smDuration, smTitle, smExactTitle, smTitleRemove,
        smExactTitleRemove)
using TPlaylistSplitModes = TSet<TPlaylistSplitMode>;

// What one source file holds (stored by key without "is").
KV_ENUM(TPlaylistImportStyle, quint8, isDay, isHour, isBlock)
using TPlaylistImportStyles = TSet<TPlaylistImportStyle>;
