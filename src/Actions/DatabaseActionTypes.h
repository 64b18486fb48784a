#pragma once

// The options of the database playlist actions. In a namespace of its own: the
// playlist-loading actions have an option type of the same name.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

namespace DatabaseAction {

KV_ENUM(TPlaylistActionOption, quint8, paoNextPlaylist, paoSkipExistingHours, paoFixedTime, paoSoftFixedTime,
        paoFixedTimeDummy, paoSkipToCurrentTime, paoUpdateAdvertising, paoUpdateAdvertisingSave,
        paoRemoveEmptyAdvertising, paoErrorIfEmpty, paoErrorIfPostprocessingFails, paoSystemLogWarnings)
using TPlaylistActionOptions = TSet<TPlaylistActionOption>;

} // namespace DatabaseAction
