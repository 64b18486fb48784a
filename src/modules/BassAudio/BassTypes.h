#pragma once

// The audio engine's option and mode values as its configuration stores
// them: each key is the value's name less its prefix ("Pitching" in section
// "Options" of category "bass"). Header-only, so the start-up tables can
// describe them without linking the engine.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// bnacsBassDevice0 played the mixer on an output device of the library;
// the audio layer has none of its own, so both keys pace by the system tick.
KV_ENUM(TBassNoAudioClockSource, quint8, bnacsGetTickCount64, bnacsBassDevice0)
using TBassNoAudioClockSources = TSet<TBassNoAudioClockSource>;

// Stored as one on/off key per value (the name without "bo") in section
// "Options" of configuration category "bass".
KV_ENUM(TBassOption, quint8, boPitching, boStreamPrescan, boCacheRemoteFiles, boAsyncFileReading)
using TBassOptions = TSet<TBassOption>;

// Per-device options of the native, WASAPI and ASIO drivers.
KV_ENUM(TBassNativePlaybackDeviceOption, quint8, bnpdoForceMultichannel, bnpdoEnableMultichannelDevice,
        bnpdoIgnoreSpeakers, bnpdoSampleFloat)
using TBassNativePlaybackDeviceOptions = TSet<TBassNativePlaybackDeviceOption>;

KV_ENUM(TBassNativeRecordDeviceOption, quint8, bnrdoSampleFloat)
using TBassNativeRecordDeviceOptions = TSet<TBassNativeRecordDeviceOption>;

KV_ENUM(TWASAPIMode, quint8, wmShared, wmExclusive)

KV_ENUM(TWASAPIOption, quint8, woEventDrivenBuffering, woRawMode)
using TWASAPIOptions = TSet<TWASAPIOption>;

KV_ENUM(TBassASIODeviceOption, quint8, badoIgnoreDevice, badoSampleFloat, badoSeparateThread)
using TBassASIODeviceOptions = TSet<TBassASIODeviceOption>;
