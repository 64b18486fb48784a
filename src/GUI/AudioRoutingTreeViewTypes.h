#pragma once

// The marks and node kinds of the audio routing tree; their keys, in lower
// case, name the icons ("audiorouting\fuzzy").

#include "Foundation/EnumTypeInfo.h"

#include <QtGlobal>

KV_ENUM(TAudioRoutingStatus, quint8, arsFuzzy, arsInvalid)

KV_ENUM(TAudioRoutingNodeKind, quint8, arnkFolder, arnkPlayback, arnkRecord)
