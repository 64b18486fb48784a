#pragma once

// The settings values of the DHD console remote: player, cartwall and
// global-state options, the player states and voice-tracking channels that
// logic is mapped for, the console generations and level notifications.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TDHDPlayerOption, quint8, dpoPFL, dpoUsePause, dpoPausedChannelOn, dpoDisableChannelOnOff, dpoMotorFaderControl,
        dpoChannelLabel)
using TDHDPlayerOptions = TSet<TDHDPlayerOption>;

KV_ENUM(TDHDPlayerState, quint8, psIdle, psReady, psActive)

KV_ENUM(TDHDCartwallOption, quint8, dcoDisableChannelOnOff, dcoMotorFaderControl)
using TDHDCartwallOptions = TSet<TDHDCartwallOption>;

KV_ENUM(TDHDLogicType, quint8, ltPulse, ltTally)
using TDHDLogicTypes = TSet<TDHDLogicType>;

KV_ENUM(TDHDGlobalStateOption, quint8, gsoConsoleIsMaster, gsoInvert)
using TDHDGlobalStateOptions = TSet<TDHDGlobalStateOption>;

KV_ENUM(TDHDVTChannel, quint8, vtcPlayerA, vtcPlayerB, vtcMic)
using TDHDVTChannels = TSet<TDHDVTChannel>;

KV_ENUM(TRM2200DPlayerOption, quint8, rmpoPFL, rmpoUsePause)
using TRM2200DPlayerOptions = TSet<TRM2200DPlayerOption>;

KV_ENUM(TDHDConsoleType, quint8, ctFirmware7, ctFirmware6, ctFirmware5, ctRM3200D)
using TDHDConsoleTypes = TSet<TDHDConsoleType>;

KV_ENUM(TDHDLevelNotification, quint8, lnNone, lnChannel, lnFader)
using TDHDLevelNotifications = TSet<TDHDLevelNotification>;
