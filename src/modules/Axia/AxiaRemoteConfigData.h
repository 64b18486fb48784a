#pragma once

// The settings of the Axia Livewire GPIO remote: which GPIO port drives
// each player (with the PFL and PAUSE/STOP options), and a free command per
// port, pin and level. GetConfig writes them under their stored keys
// ("Player_<p>_<n>_GPIO", "START1Low" ...), SetConfig reads them back, a
// missing key giving its default. AxiaGPOCommands is what one "GPO" line of
// the device means as text commands.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "modules/Axia/AxiaTypes.h"

#include <QString>
#include <QStringList>

#include <array>

inline constexpr int AXIA_MAX_PORT = 24;
inline constexpr int AXIA_MAX_PIN = 5;

struct TAxiaPlayerConfig
{
    qint32 GPIO = 0;
    AxiaTypes::TAxiaPlayerOptions Options{AxiaTypes::apoPFL, AxiaTypes::apoUsePause};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TAxiaPlayerConfig&, const TAxiaPlayerConfig&) = default;
};

// Port 1..24, pin 1..5, level Low (0) and High (1), each at index - 1.
using TAxiaEventCommands = std::array<std::array<std::array<QString, 2>, AXIA_MAX_PIN>, AXIA_MAX_PORT>;

struct TAxiaRemoteConfigData
{
    TPlayerConfigArray<TAxiaPlayerConfig> PlayerConfig;
    TAxiaEventCommands Events;

    QString& Event(int iPort, int iPin, bool iHigh)
    {
        return Events[std::size_t(iPort - 1)][std::size_t(iPin - 1)][iHigh ? 1 : 0];
    }
    const QString& Event(int iPort, int iPin, bool iHigh) const
    {
        return Events[std::size_t(iPort - 1)][std::size_t(iPin - 1)][iHigh ? 1 : 0];
    }

    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    friend bool operator==(const TAxiaRemoteConfigData&, const TAxiaRemoteConfigData&) = default;
};

// "ON", "OFF", "PREV", "START", "STOP" for pins 1 to 5.
QString AxiaPinName(int iPin);
// "Low" or "High".
QString AxiaLevelName(bool iHigh);

// The commands of one line from the device, in the order they run: for a
// "GPO <port> <five pins>" line, per changed pin (upper-case L or H) the
// pin's event command, then the player commands of the players on that
// port. Anything else, a port outside 1..24, fewer than five pins: none.
// A port beyond 32 bits sets oWarning (for the log).
QStringList AxiaGPOCommands(const QString& iLine, const TAxiaRemoteConfigData& iConfig,
                            const TPlayoutConfig& iPlayout, QString* oWarning = nullptr);
