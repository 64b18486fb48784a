#pragma once

// The vocabulary of the DHD console remotes: how the console is reached and
// which generation it is, the level notifications it sends, the player,
// cartwall and global-state options, the three states a player shows on its
// logics, the voice-tracking channels and the kinds of cart-player logic;
// and the limits of the console's address spaces. The configuration
// records that use them are DHDConfigRecords.h.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Set.h"

#include <QtGlobal>

KV_ENUM(TCommunicationMode, quint8, cmSerial, cmTCP)
using TCommunicationModes = TSet<TCommunicationMode>;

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

// The console's address spaces. A logic, fader or channel of 0 or less in
// a record means "not assigned".
inline constexpr int MIN_DHD_LOGIC = 0;
inline constexpr int MAX_DHD_LOGIC = 4095;
inline constexpr int cDHDLogicCount = MAX_DHD_LOGIC + 1;
inline constexpr int cMaxDHDChannel = 250;
inline constexpr int cMaxDHDFader = 96;
inline constexpr int cDHDControlAPIMixerCount = 4;
inline constexpr int cMaxDHDObjectID = 70;
inline constexpr int cDHDGlobalLabelCount = 500;
// Buttons 0..165; the console reports 1..165 only.
inline constexpr int cMaxRM2200DButton = 165;
inline constexpr int cRM2200DButtonCount = cMaxRM2200DButton + 1;
// The cart players a remote maps, 1..1024.
inline constexpr int cDHDCartPlayerCount = 1024;
