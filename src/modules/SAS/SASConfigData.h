#pragma once

// What a SAS console remote is configured for: the console source of each
// player, the cartwall options, the commands of the GPIs, the sources of
// the cartwall and of voice tracking, and further sources that only
// actions and scripts use. A plain value, copied whole by the remote's
// GetConfigData/SetConfigData and compared field by field.
//
// Stored in the remote's flat section: "Player_<p>_<n>_SourceName" and one
// on/off key per player option ("..._PFL", "..._UsePause"),
// "CartwallOptions" as the set's text ("-", "All" or the keys joined by
// ","), the non-empty "GPI_<n>_On"/"GPI_<n>_Off", the non-empty
// "CartwallSource", "VTPlayerASource", "VTPlayerBSource", "VTMicSource",
// and "OtherSource" as a list.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "modules/SAS/SASProtocol.h"
#include "modules/SAS/SASTypes.h"

#include <QString>
#include <QStringList>

#include <array>

struct TSASPlayerConfig
{
    // Empty: the player has no source on the console.
    QString SourceName;
    TSASPlayerOptions Options{spoPFL, spoUsePause};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TSASPlayerConfig&, const TSASPlayerConfig&) = default;
};

// Indexed by GPI number 1 to 64 (0 is unused), then [1] for on, [0] for off.
using TSASGPICommandArray = std::array<std::array<QString, 2>, SAS_MAX_GPI + 1>;

// By TSASConfigurableSource.
using TSASSourceArray = std::array<QString, 4>;

struct TSASRemoteConfigData
{
    TPlayerConfigArray<TSASPlayerConfig> PlayerConfig;
    TSASCartwallOptions CartwallOptions;
    TSASGPICommandArray GPICommands{};
    TSASSourceArray Sources{};
    QStringList OtherSources;

    QString Source(TSASConfigurableSource iSource) const { return Sources[std::size_t(iSource)]; }
    QString GPICommand(int iNumber, bool iOn) const;

    // Only the players of iPlayout are written and read.
    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TSASRemoteConfigData&, const TSASRemoteConfigData&) = default;
};

// "Cartwall", "VTPlayerA", "VTPlayerB", "VTMic".
QString SASSourceKey(TSASConfigurableSource iSource);
