#pragma once

// The Rodecaster remote's player options.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TRodecasterPlayerOption, quint8, rpoUsePause)
using TRodecasterPlayerOptions = TSet<TRodecasterPlayerOption>;
