#pragma once

// The options of the playlist-loading actions. In a namespace of its own: the
// database actions have an option type of the same name.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

namespace PlaylistAction {

KV_ENUM(TPlaylistActionOption, quint8, paoCurrentHourOnly)
using TPlaylistActionOptions = TSet<TPlaylistActionOption>;

} // namespace PlaylistAction
