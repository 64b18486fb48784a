#pragma once

// What the download action fetches: the file at the URL itself, or the most
// recent item of the feed at the URL.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDownloadType, quint8, dtDirect, dtAtom)
using TDownloadTypes = TSet<TDownloadType>;
