#pragma once

// The Oxygen console remote's player options and channel commands.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

// The values are named "opo", the prefix is "ppo": keys drop three letters
// either way ("PFL", "UsePause").
KV_ENUM(TOxygenPlayerOption, quint8, opoPFL, opoUsePause)
using TOxygenPlayerOptions = TSet<TOxygenPlayerOption>;

KV_ENUM(TOxygenChannelCommand, quint8, occChannelOn, occChannelOff, occFaderstartOn, occFaderstartOff, occPFLOn,
        occPFLOff)
