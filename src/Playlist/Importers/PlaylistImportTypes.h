#pragma once

// How imported playlists are split into items and into files.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlaylistSplitMode, quint8, smAutomatic, smNone, smFixedTime, smDuration, smTitle, smExactTitle, smTitleRemove,
        smExactTitleRemove)
using TPlaylistSplitModes = TSet<TPlaylistSplitMode>;

KV_ENUM(TPlaylistImportStyle, quint8, isDay, isHour, isBlock)
using TPlaylistImportStyles = TSet<TPlaylistImportStyle>;
