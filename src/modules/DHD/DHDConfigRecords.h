#pragma once

// The mapping tables of the DHD remotes (the DHD remote, the RM2200D and the
// Control API remote): what each player, the cartwall, each cart player,
// each voice-tracking channel and each global state is tied to on the
// console, and the free commands of logics and buttons.
//
// Every record writes its keys into a new configuration section
// (GetConfig) and reads them back (SetConfig), a missing key giving the
// record's default. The three remote records write their sub-records under
// key prefixes into one flat section: "Player_<p>_<n>_", "Cartwall",
// "CartPlayer_<c>_", "VT_<channel>_", "State_<state>_", then the non-empty
// commands as "LogicOn<l>"/"LogicOff<l>" (RM2200D "ButtonOn<b>"/
// "ButtonOff<b>"). Only the players and cart players of the given playout
// configuration are written and read; the others keep their values.
//
// Plain values: read and copied by the remotes under their own locks.

#include "Actions/RemoteTypes.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "modules/DHD/DHDTypes.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

// A channel of the console as the configuration tool exports it, and what
// the console last reported of it.
struct TDHDChannelInfo
{
    qint32 Number = 0;
    QString Name;
    quint16 FaderStartLogic = 0;
    quint16 PFLLogic = 0;
    // Filled from 16 bits.
    quint32 InputAudioID = 0;

    friend bool operator==(const TDHDChannelInfo&, const TDHDChannelInfo&) = default;
};

struct TDHDChannelState
{
    bool IsOn = false;
    bool PFL = false;
    // dB.
    float Level = 0.0f;

    friend bool operator==(const TDHDChannelState&, const TDHDChannelState&) = default;
};

// A logic per player state, by TDHDPlayerState; keys "IdleLogic",
// "ReadyLogic", "ActiveLogic".
using TDHDStateLogics = std::array<qint32, 3>;

struct TDHDPlayerConfig
{
    qint32 StartLogic = 0;
    qint32 PFLLogic = 0;
    qint32 FaderChannel = 0;
    qint32 Fader = 0;
    TDHDStateLogics StateLogic{};
    TDHDPlayerOptions Options{dpoPFL, dpoUsePause};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDPlayerConfig&, const TDHDPlayerConfig&) = default;
};

struct TDHDCartwallConfig
{
    qint32 StartLogic = 0;
    qint32 PFLLogic = 0;
    qint32 FaderChannel = 0;
    qint32 Fader = 0;
    TDHDCartwallOptions Options;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDCartwallConfig&, const TDHDCartwallConfig&) = default;
};

// Of the DHD and the Control API remote.
struct TDHDCartPlayerConfig
{
    qint32 StartLogic = 0;
    TDHDLogicType StartLogicType = ltPulse;
    TDHDStateLogics StateLogic{};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDCartPlayerConfig&, const TDHDCartPlayerConfig&) = default;
};

struct TDHDVTConfig
{
    qint32 StartLogic = 0;
    qint32 FaderChannel = 0;
    qint32 Fader = 0;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDVTConfig&, const TDHDVTConfig&) = default;
};

struct TDHDGlobalStateConfig
{
    qint32 Logic = 0;
    qint32 OutLogic = 0;
    TDHDGlobalStateOptions Options;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDGlobalStateConfig&, const TDHDGlobalStateConfig&) = default;
};

// Commands of numbered console elements: element n's command when it goes
// off ([n][0]) and on ([n][1]). On the heap, so records stay small enough
// for a thread's stack.
using TDHDNumberedCommands = std::vector<std::array<QString, 2>>;
// Logics 0..4095.
using TDHDLogicCommands = TDHDNumberedCommands;
// Cart player c (1..1024) at c - 1.
using TDHDCartPlayerConfigs = std::array<TDHDCartPlayerConfig, cDHDCartPlayerCount>;
using TDHDVTConfigs = std::array<TDHDVTConfig, 3>;
using TDHDGlobalStateConfigs = std::array<TDHDGlobalStateConfig, 5>;

struct TDHDRemoteConfigData
{
    TPlayerConfigArray<TDHDPlayerConfig> PlayerConfig;
    TDHDCartwallConfig CartwallConfig;
    TDHDCartPlayerConfigs CartPlayerConfig{};
    TDHDVTConfigs VTConfig{};
    TDHDGlobalStateConfigs GlobalStateConfig{};
    TDHDLogicCommands LogicCommands = TDHDLogicCommands(cDHDLogicCount);

    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TDHDRemoteConfigData&, const TDHDRemoteConfigData&) = default;
};

struct TDHDControlAPIPlayerConfig
{
    qint32 Mixer = 0;
    qint32 FaderChannel = 0;
    qint32 Fader = 0;
    TDHDStateLogics StateLogic{};
    TDHDPlayerOptions Options{dpoPFL, dpoUsePause};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDControlAPIPlayerConfig&, const TDHDControlAPIPlayerConfig&) = default;
};

struct TDHDControlAPICartwallConfig
{
    qint32 Mixer = 0;
    qint32 FaderChannel = 0;
    qint32 Fader = 0;
    qint32 ButtonList = 0;
    TDHDCartwallOptions Options;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDControlAPICartwallConfig&, const TDHDControlAPICartwallConfig&) = default;
};

struct TDHDControlAPIVTConfig
{
    qint32 Mixer = 0;
    qint32 FaderChannel = 0;
    qint32 Fader = 0;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TDHDControlAPIVTConfig&, const TDHDControlAPIVTConfig&) = default;
};

struct TDHDControlAPIRemoteConfigData
{
    QString URL;
    // Stored in the configuration's password form.
    QString Token;
    // Faders of mixers 1..4.
    std::array<qint32, cDHDControlAPIMixerCount> FaderCount{};
    TPlayerConfigArray<TDHDControlAPIPlayerConfig> PlayerConfig;
    TDHDControlAPICartwallConfig CartwallConfig;
    TDHDCartPlayerConfigs CartPlayerConfig{};
    std::array<TDHDControlAPIVTConfig, 3> VTConfig{};
    TDHDGlobalStateConfigs GlobalStateConfig{};
    TDHDLogicCommands LogicCommands = TDHDLogicCommands(cDHDLogicCount);

    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TDHDControlAPIRemoteConfigData&, const TDHDControlAPIRemoteConfigData&) = default;
};

struct TRM2200DPlayerConfig
{
    // -1: matched by fader only.
    qint32 AudioID = -1;
    qint32 Fader = 0;
    TRM2200DPlayerOptions Options{rmpoPFL, rmpoUsePause};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TRM2200DPlayerConfig&, const TRM2200DPlayerConfig&) = default;
};

struct TRM2200DCartwallConfig
{
    qint32 AudioID = -1;
    qint32 Fader = 0;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TRM2200DCartwallConfig&, const TRM2200DCartwallConfig&) = default;
};

struct TRM2200DCartPlayerConfig
{
    qint32 StartButton = 0;
    // Key "StartButtonType".
    TDHDLogicType StartLogicType = ltPulse;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TRM2200DCartPlayerConfig&, const TRM2200DCartPlayerConfig&) = default;
};

struct TRM2200DVTConfig
{
    qint32 AudioID = -1;
    qint32 Fader = 0;

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TRM2200DVTConfig&, const TRM2200DVTConfig&) = default;
};

// Buttons 0..165: released ([0]) and pressed ([1]).
using TRM2200DButtonCommands = TDHDNumberedCommands;

struct TRM2200DRemoteConfigData
{
    TPlayerConfigArray<TRM2200DPlayerConfig> PlayerConfig;
    TRM2200DCartwallConfig CartwallConfig;
    std::array<TRM2200DCartPlayerConfig, cDHDCartPlayerCount> CartPlayerConfig{};
    std::array<TRM2200DVTConfig, 3> VTConfig{};
    TRM2200DButtonCommands ButtonCommands = TRM2200DButtonCommands(cRM2200DButtonCount);

    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TRM2200DRemoteConfigData&, const TRM2200DRemoteConfigData&) = default;
};

// The templates of the console's global labels 1..500, label n at n - 1.
inline constexpr int MIN_DHD_GLOBALLABEL = 1;
inline constexpr int MAX_DHD_GLOBALLABEL = cDHDGlobalLabelCount;
using TDHDRESTLogInterfaceGlobalLabelConfig = std::array<QString, cDHDGlobalLabelCount>;

// The cart players of a playout configuration that the records hold.
int ConfiguredCartPlayerCount(const TPlayoutConfig& iPlayout);
