#pragma once

// The sample formats of raw audio: what a virtual WAV file holds and what a
// record device delivers.

#include "Foundation/EnumTypeInfo.h"

// 32-bit IEEE float or 16-bit signed integer samples.
KV_ENUM(TSampleFormat, quint8, sfFloat, sf16bit)
