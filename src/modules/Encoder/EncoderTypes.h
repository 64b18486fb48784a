#pragma once

// The streaming encoder's option, mix, bus and input values as its
// configuration stores them (keys are the names less their prefixes).
// Declared ahead of the encoder, so its configuration reads the same keys.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TEncoderOption, quint8, eoLinkOnAir, eoLinkOnAirReverse, eoDuckPlayerVolumeMic, eoLineHighPriority,
        eoNoMicPlayback, eoPreDSPPlayback, eoPFLMute)
using TEncoderOptions = TSet<TEncoderOption>;

// Shares the prefix "esm" with the file encoder's stereo modes.
KV_ENUM(TEncoderStereoMix, quint8, esmStereoMix1, esmStereoMix2, esmStereoMix3, esmStereoMix4)

KV_ENUM(TEncoderMixer, quint8, emMaster, emMasterPreDSP, emPlayerLine, emPlayerLineMic)
using TEncoderMixers = TSet<TEncoderMixer>;

KV_ENUM(TEncoderBus, quint8, ebMain, ebStereoMix1, ebStereoMix2, ebStereoMix3, ebStereoMix4)
using TEncoderBusses = TSet<TEncoderBus>;

KV_ENUM(TEncoderInput, quint8, eiPlayer, eiSecondary, eiPlayer3, eiPlayer4, eiHighPriority, eiMic, eiLine, eiAux)
using TEncoderInputs = TSet<TEncoderInput>;

// The inputs the players feed, the microphone, the inputs fed by record
// devices, and the inputs that have a mixer of their own.
inline constexpr TEncoderInputs PlayerInputs{eiPlayer, eiSecondary, eiPlayer3, eiPlayer4};
inline constexpr TEncoderInputs MicInputs{eiMic};
inline constexpr TEncoderInputs RecordInputs{eiMic, eiLine, eiAux};
inline constexpr TEncoderInputs MixerInputs{eiPlayer, eiSecondary, eiPlayer3, eiPlayer4, eiHighPriority};
// The mixer whose output leaves the chain (the others feed the next one).
inline constexpr TEncoderMixers MixerOutputs{emMaster};
inline constexpr TEncoderOptions DefaultEncoderOptions{};

KV_ENUM(TEncoderState, quint8, esConnected, esDisconnected)

KV_ENUM(TBassStreamingFormat, quint8, sfMP3, sfOggVorbis, sfOpus, sfFLAC, sfCustom)
using TBassStreamingFormats = TSet<TBassStreamingFormat>;
inline constexpr TBassStreamingFormats AllBassStreamingFormats{sfMP3, sfOggVorbis, sfOpus, sfFLAC, sfCustom};

// The channel mode of a streaming encoder.
KV_ENUM(TAudioMode, quint8, amMono, amStereo, amJointStereo)

// The state of one output of the streaming encoder; stored keys are the full names.
KV_ENUM(TEncoderConnectionState, quint8, ecsConnected, ecsConnecting, ecsDisconnected, ecsError)

// The character set of the metadata sent to a streaming server.
KV_ENUM(TEncoderConnectionCharset, quint8, eccsAuto, eccsUTF8, eccsLatin1)
using TEncoderConnectionCharsets = TSet<TEncoderConnectionCharset>;

// Change details of the encoder's connections: caption, state, transport
// settings and metadata settings (both restart a running connection:
// they hold the configuration object's restart bit), listeners, and the
// bus audio (the connection's audio is rebuilt).
inline constexpr quint32 cdECGeneral = 0x1000;
inline constexpr quint32 cdECState = 0x2000;
inline constexpr quint32 cdECConnectionDetails = 0x4004;
inline constexpr quint32 cdECMetadata = 0x8004;
inline constexpr quint32 cdECListeners = 0x10000;
inline constexpr quint32 cdECBusAudioSink = 0x20000;
