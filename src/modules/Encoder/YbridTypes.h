#pragma once

// The stereo modes of the Ybrid push's bitrates; the ordinal is LAME's mode.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TLameStereoMode2, quint8, smStereo, smJointStereo, smDualChannel, smMono)
using TLameStereoModes2 = TSet<TLameStereoMode2>;
