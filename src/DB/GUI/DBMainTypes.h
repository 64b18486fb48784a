#pragma once

// What the database window's search box does with its text: search the
// library, or filter the list shown.

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TDBFilterMode, quint8, fmSearch, fmFilter)

// What the library item list shows (its navigation state's kind).
KV_ENUM(TDisplayType, quint8, dtNone, dtFolder, dtUnsorted, dtArtist, dtAttribute, dtAttributeValue, dtAttributeRange,
        dtStorage, dtItemType, dtCurrentCampaigns, dtAllCampaigns, dtEverything)

// Whether the item list's own clipboard document moves or copies its items.
KV_ENUM(TClipboardOperation, quint8, coCut, coCopy)
