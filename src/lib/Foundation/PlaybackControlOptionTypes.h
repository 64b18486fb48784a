#pragma once

// The options of a playlist's playback control. Their keys ("AutoMix") name
// the configuration keys and the OPTION text commands; the order is the
// stored ordinal.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlaybackControlOption, quint8, plcoAllowAutomation, plcoAutomationSinglePlayer, plcoCleanUpHistory,
        plcoCleanUpHistoryTop, plcoCleanUpHistoryEndOfHour, plcoCleanUpNonPlayables, plcoAutomationKeepNonPlayables,
        plcoLogNonPlayables, plcoUseRecycleBin, plcoAutoUnpackEmbeddedPlaylists, plcoUnpackEmbeddedPlaylistsDummy,
        plcoHandleFixedTime, plcoFixedTimeWaitHard, plcoFixedTimeWaitSoft, plcoLiveBacktiming, plcoAutoFloat,
        plcoAutoMix, plcoRepeatMode)

using TPlaybackControlOptions = TSet<TPlaybackControlOption>;
