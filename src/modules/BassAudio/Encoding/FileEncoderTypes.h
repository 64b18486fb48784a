#pragma once

// What a file encoder writes: the output format, the stereo mode and when a
// file is transcoded at all. Keys are the names less their prefixes ("MP3",
// "Stereo").

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// esmLRStereo: left and right coded apart ("LR stereo"); esmMSStereo: mid
// and side ("MS stereo").
KV_ENUM(TEncoderStereoMode, quint8, esmMono, esmStereo, esmLRStereo, esmMSStereo, esmDualMono)
using TEncoderStereoModes = TSet<TEncoderStereoMode>;

KV_ENUM(TEncoderFileFormat, quint8, effMP3, effMP2, effOgg, effOpus, effFLAC, effWAV16, effWAV16RF64, effWAV32,
        effWAV32RF64, effCustom, effCustom32)
using TEncoderFileFormats = TSet<TEncoderFileFormat>;

KV_ENUM(TTranscodeCondition, quint8, tcNever, tcOtherFormat, tcAlways)
using TTranscodeConditions = TSet<TTranscodeCondition>;
