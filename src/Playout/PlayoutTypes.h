#pragma once

// The small values of playout control: the state of a playback, the engine's
// options and where an automix rule places its element.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TPlaybackState, quint8, pbsNone, pbsBuffered, pbsPlaying, pbsPaused, pbsFading, pbsEOF, pbsError)

// The engine has no options yet; the set keeps its place in the configuration.
KV_ENUM(TEngineOption, quint8, eoDummy)
using TEngineOptions = TSet<TEngineOption>;

KV_ENUM(TAutoMixPlacement, quint8, ampBeginning, ampMiddle, ampRandom, ampEnd)
using TAutoMixPlacements = TSet<TAutoMixPlacement>;
