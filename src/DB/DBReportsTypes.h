#pragma once

// The kinds of report the database produces: one row per play, or
// statistics per item, artist or item type.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDBReportType, quint8, rtLog, rtItemStats, rtArtistStats, rtItemTypeStats)
using TDBReportTypes = TSet<TDBReportType>;
