#pragma once

// The SAS console remote's player and cartwall options and the sources it
// can be configured for.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TSASPlayerOption, quint8, spoPFL, spoUsePause)
using TSASPlayerOptions = TSet<TSASPlayerOption>;

KV_ENUM(TSASCartwallOption, quint8, scoFaderOn, scoChannelOn, scoFaderOff, scoChannelOff)
using TSASCartwallOptions = TSet<TSASCartwallOption>;

KV_ENUM(TSASConfigurableSource, quint8, csCartwall, csVTPlayerA, csVTPlayerB, csVTMic)
