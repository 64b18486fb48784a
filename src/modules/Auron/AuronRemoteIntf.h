#pragma once

// The Auron console remote's settings record and interface.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "modules/Auron/AuronTypes.h"

#include <QString>

#include <array>

inline constexpr int cAuronModuleCount = 40;
inline constexpr int cAuronModuleButtonCount = 4;
inline constexpr int cAuronControlButtonCount = 8;
inline constexpr int cAuronSectionButtonCount = 4;
// The cart players the AMU control buttons can reach.
inline constexpr int cAuronCartwallPlayerCount = 16;
inline constexpr int cAuronPlayerStateCount = int(psOffAir) + 1;

// A console module tied to a player (0: none).
struct TAuronPlayerConfig
{
    int Channel = 0;
    AuronTypes::TAuronPlayerOptions Options{AuronTypes::apoPFL, AuronTypes::apoUsePause};

    // "Channel", "PFL", "UsePause".
    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TAuronPlayerConfig&, const TAuronPlayerConfig&) = default;
};

// The lamp of an AMU control button in one cart player state.
struct TAuronColorConfig
{
    AuronTypes::TAuronColor Color = AuronTypes::aucNone;
    bool Blink = false;
    AuronTypes::TAuronColor BlinkColor = AuronTypes::aucNone;
    AuronTypes::TAuronBlinkSpeed BlinkSpeed = AuronTypes::aubsNormal;

    friend bool operator==(const TAuronColorConfig&, const TAuronColorConfig&) = default;
};

// Commands of one button: index 0 on release, 1 on press.
using TAuronButtonCommands = std::array<QString, 2>;

struct TAuronRemoteConfigData
{
    TAuronRemoteConfigData();

    TPlayerConfigArray<TAuronPlayerConfig> PlayerConfig;
    int CartwallChannel = 0;
    AuronTypes::TAuronCartwallButtons CartwallButtons = AuronTypes::acbNone;
    std::array<TAuronColorConfig, cAuronPlayerStateCount> CartwallLEDConfig{};
    // Modules 1 to 40 and buttons 1 to 4 at [module - 1][button - 1].
    std::array<std::array<TAuronButtonCommands, cAuronModuleButtonCount>, cAuronModuleCount> ChannelButtonCommands{};
    // Column A/B, buttons 1 to 8 (CRM and studio 1 to 4).
    std::array<std::array<TAuronButtonCommands, cAuronControlButtonCount>, 2> ControlButtonCommands{};
    std::array<std::array<TAuronButtonCommands, cAuronSectionButtonCount>, 2> CRMButtonCommands{};
    std::array<std::array<TAuronButtonCommands, cAuronSectionButtonCount>, 2> StudioButtonCommands{};

    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TAuronRemoteConfigData&, const TAuronRemoteConfigData&) = default;
};

// The cart player (1 to 16) an AMU control button clicks, 0 for none.
int AuronCartwallPlayerOfButton(AuronTypes::TAuronCartwallButtons iLayout, AuronTypes::TAuronControlButton iButton);
// The inverse: false when the player has no button in the layout.
bool AuronButtonOfCartwallPlayer(AuronTypes::TAuronCartwallButtons iLayout, int iPlayer,
                                 AuronTypes::TAuronControlButton& oButton);

class IAuronRemote : public virtual ITCPRemote
{
    KV_INTERFACE_ID("{0E5B7C29-83D1-4A6F-B2E8-5F91C4D6A037}")
public:
    virtual TAuronRemoteConfigData GetConfigData() const = 0;
    // Marks the configuration changed only when the record differs.
    virtual void SetConfigData(const TAuronRemoteConfigData& iValue) = 0;

protected:
    ~IAuronRemote() override = default;
};
