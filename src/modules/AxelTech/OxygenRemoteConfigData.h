#pragma once

// The settings of the Oxygen console remote and what the console's channel
// reports mean. TOxygenRemoteConfigData: the channel of each player (with
// the PFL and PAUSE/STOP options), the cartwall's channel, and six free
// commands per channel; GetConfig/SetConfig write and read them under their
// stored keys. TOxygenChannelMapper keeps the last state of channels 1..16
// and turns each "CH n PARAM=value" line into the commands it causes; a
// channel counts as fader-started while it is on with a gain above -50.

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Remotes/Core/PlayerConfigArray.h"
#include "modules/AxelTech/AxelTechTypes.h"

#include <QString>
#include <QStringList>

#include <array>

inline constexpr int cOxygenChannelCount = 16;

struct TOxygenPlayerConfig
{
    qint32 Channel = 0;
    TOxygenPlayerOptions Options{opoPFL, opoUsePause};

    TRef<IConfigValues> GetConfig() const;
    void SetConfig(const IConfigValues* iConfig);
    friend bool operator==(const TOxygenPlayerConfig&, const TOxygenPlayerConfig&) = default;
};

struct TOxygenRemoteConfigData
{
    TPlayerConfigArray<TOxygenPlayerConfig> PlayerConfig;
    // 1..16, 0: none.
    qint32 CartwallChannel = 0;
    // Channel 1..16 at index - 1, one command per TOxygenChannelCommand.
    std::array<std::array<QString, 6>, cOxygenChannelCount> ChannelCommands;

    const QString& Command(int iChannel, TOxygenChannelCommand iCommand) const
    {
        return ChannelCommands[std::size_t(iChannel - 1)][std::size_t(iCommand)];
    }
    QString& Command(int iChannel, TOxygenChannelCommand iCommand)
    {
        return ChannelCommands[std::size_t(iChannel - 1)][std::size_t(iCommand)];
    }

    TRef<IConfigValues> GetConfig(const TPlayoutConfig& iPlayout) const;
    void SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout);
    // The subscription lines of a connect, in order ("CH n ON +" ...).
    QStringList SubscriptionLines(const TPlayoutConfig& iPlayout) const;
    friend bool operator==(const TOxygenRemoteConfigData&, const TOxygenRemoteConfigData&) = default;
};

struct TOxygenChannelState
{
    bool On = false;
    bool PFL = false;
    float Gain = 0.0f;
};

class TOxygenChannelMapper
{
public:
    // The commands of one line, in the order they run; the channel's state
    // is updated. Lines that do not match, channels outside 1..16 and other
    // parameters change nothing; a channel beyond 32 bits sets oWarning
    // (for the log).
    QStringList Handle(const QString& iLine, const TOxygenRemoteConfigData& iConfig, const TPlayoutConfig& iPlayout,
                       QString* oWarning = nullptr);
    TOxygenChannelState State(int iChannel) const { return fStates[std::size_t(iChannel - 1)]; }

private:
    std::array<TOxygenChannelState, cOxygenChannelCount> fStates{};
};
