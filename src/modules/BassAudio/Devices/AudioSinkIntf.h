#pragma once

// The sink sources play into is declared with the audio source
// (Playlist/AudioSourceIntf.h); its handle is the audio layer's.

#include "Playlist/Sources/AudioSourceIntf.h"
#include "modules/BassAudio/BassHandle.h"

#include <type_traits>

static_assert(std::is_same_v<TBassHandle, quint32>, "IAudioSink::GetHandle carries the layer's handle");
