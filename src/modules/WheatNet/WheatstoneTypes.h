#pragma once

// The commands a WheatNet mixer input takes.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TWheatstoneInputCommand, quint8, icChannelOn, icChannelOff, icCueOn, icCueOff)
using TWheatstoneInputCommands = TSet<TWheatstoneInputCommand>;
