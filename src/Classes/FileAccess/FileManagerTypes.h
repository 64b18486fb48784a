#pragma once

// What the file manager does with the files it opens for playback.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TFileManagementOption, quint8, fmoCacheNetworkFiles, fmoCacheAllFiles, fmoLockFiles)
using TFileManagementOptions = TSet<TFileManagementOption>;
