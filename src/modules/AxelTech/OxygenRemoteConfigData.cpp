/*
 * Stores the Oxygen settings under text keys, derives the console subscriptions from them and maps
 * channel reports to commands. SubscriptionLines asks for reports on the channels that a player,
 * the cartwall or a free command uses. Handle parses such a report, updates the channel's kept
 * state and compares it with the old one; AddEdge turns each difference into at most one command.
 * The free commands come first, then those of the players, then those of the cartwall.
 */
#include "modules/AxelTech/OxygenRemoteConfigData.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Foundation/EnumHelpers.h"
#include "Remotes/Network/LineNumbers.h"

#include <QRegularExpression>

namespace {

const QString cChannelKey = QStringLiteral("Channel");
const QString cCartwallChannelKey = QStringLiteral("Cartwall_Channel");
constexpr float cFaderStartGain = -50.0f;

QString CommandKey(int iChannel, TOxygenChannelCommand iCommand)
{
    // Part of the stored format: GetConfig and SetConfig both build their keys here, so a changed
    // pattern would leave commands saved earlier unread.
    return QStringLiteral("ChannelCommand_%1_%2").arg(iChannel).arg(TEnum<TOxygenChannelCommand>::ToKey(iCommand));
}

bool IsChannel(int iChannel)
{
    return iChannel >= 1 && iChannel <= cOxygenChannelCount;
}

bool FaderStarted(const TOxygenChannelState& iState)
{
    // The gain must be strictly above the threshold: a channel that is on counts as started at
    // -49.5 but not at -50. A fresh state has gain 0, so a first "ON=1" counts as a start even
    // before a gain was reported.
    return iState.On && iState.Gain > cFaderStartGain;
}

// A rising or falling edge picks one of two commands; no change none.
void AddEdge(QStringList& ioCommands, bool iOld, bool iNew, const QString& iRising, const QString& iFalling)
{
    if (iOld == iNew)
        return;
    const QString& command = iNew ? iRising : iFalling;
    // A channel without a free command has an empty string here, which must not reach the command
    // list.
    if (!command.isEmpty())
        ioCommands.append(command);
}

} // namespace

TRef<IConfigValues> TOxygenPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(cChannelKey, Channel);
    TEnumSetConfig<TOxygenPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TOxygenPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    Channel = iConfig->ReadInteger(cChannelKey, 0);
    // The fallback comes from a fresh TOxygenPlayerConfig, so the defaults, both options set, are
    // defined in the struct alone.
    Options = TEnumSetConfig<TOxygenPlayerOptions>::FromConfigValues(iConfig, TOxygenPlayerConfig().Options,
                                                                     QString(), QString());
}

TRef<IConfigValues> TOxygenRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    config->WriteInteger(cCartwallChannelKey, CartwallChannel);
    for (int channel = 1; channel <= cOxygenChannelCount; ++channel)
        for (int command = 0; command < 6; ++command) {
            const auto kind = static_cast<TOxygenChannelCommand>(command);
            // Empty commands are not written. SetConfig reads a missing key as an empty string, so
            // the round trip loses nothing.
            if (!Command(channel, kind).isEmpty())
                config->WriteString(CommandKey(channel, kind), Command(channel, kind));
        }
    return config;
}

void TOxygenRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    CartwallChannel = iConfig->ReadInteger(cCartwallChannelKey, 0);
    for (int channel = 1; channel <= cOxygenChannelCount; ++channel)
        for (int command = 0; command < 6; ++command) {
            const auto kind = static_cast<TOxygenChannelCommand>(command);
            // Assigns all slots, also those without a key, so that no command from earlier
            // settings survives a load.
            Command(channel, kind) = iConfig->ReadString(CommandKey(channel, kind), QString());
        }
}

QStringList TOxygenRemoteConfigData::SubscriptionLines(const TPlayoutConfig& iPlayout) const
{
    QStringList lines;
    const auto subscribe = [&](int iChannel) {
        // Filters out 0 for "none" and stored values beyond 16. Channel 3 adds "CH 3 ON +", "CH 3
        // GAIN +" and "CH 3 PFL +".
        if (!IsChannel(iChannel))
            return;
        for (const char* parameter : {"ON", "GAIN", "PFL"})
            lines.append(QStringLiteral("CH %1 %2 +").arg(iChannel).arg(QLatin1String(parameter)));
    };
    // Repeats are kept: two players on channel 3 add its three lines twice.
    PlayerConfig.ForEach(iPlayout, [&](int, int, const TOxygenPlayerConfig& iPlayer) { subscribe(iPlayer.Channel); });
    subscribe(CartwallChannel);
    for (int channel = 1; channel <= cOxygenChannelCount; ++channel)
        for (const QString& command : ChannelCommands[std::size_t(channel - 1)])
            if (!command.isEmpty()) {
                subscribe(channel);
                // One command is enough, since subscribe asks for all three parameters of the
                // channel at once.
                break;
            }
    return lines;
}

QStringList TOxygenChannelMapper::Handle(const QString& iLine, const TOxygenRemoteConfigData& iConfig,
                                         const TPlayoutConfig& iPlayout, QString* oWarning)
{
    // "CH 3 GAIN=-12,5" splits into 3, "GAIN" and "-12,5". The value takes the rest of the line,
    // so trailing characters would become part of it.
    static const QRegularExpression cReport(QStringLiteral("^CH (\\d+) (\\S+)=(.+)"));
    const QRegularExpressionMatch match = cReport.match(iLine);
    if (!match.hasMatch())
        return {};
    const std::optional<int> number = LineNumber(match.capturedView(1));
    if (!number) {
        if (oWarning)
            *oWarning = NumberOutOfRange(match.capturedView(1), iLine);
        return {};
    }
    const int channel = *number;
    // Has to come before fStates and the settings are indexed with channel - 1.
    if (!IsChannel(channel))
        return {};
    TOxygenChannelState& state = fStates[std::size_t(channel - 1)];
    // A copy, not a reference: state is changed in place below, and the edges need the values from
    // before the line.
    const TOxygenChannelState old = state;
    const QString parameter = match.captured(2);
    const QString value = match.captured(3);
    if (parameter == u"ON") {
        // Any value other than exactly "1" counts as off; the same holds for PFL.
        state.On = value == u"1";
    } else if (parameter == u"GAIN") {
        QString number = value;
        // QString::toFloat expects a point whatever the locale, so "-12,5" becomes "-12.5". If the
        // text is still no number, the channel keeps its last gain.
        number.replace(u',', u'.');
        bool ok = false;
        const float gain = number.toFloat(&ok);
        if (ok)
            state.Gain = gain;
    } else if (parameter == u"PFL") {
        state.PFL = value == u"1";
    } else {
        return {};
    }
    // The start depends on both On and Gain, so either report can cause it. With the channel on, a
    // gain going from -60 to -10 is a rising edge and a later "ON=0" a falling one; from -10 to
    // -20 nothing happens.
    const bool oldStart = FaderStarted(old);
    const bool newStart = FaderStarted(state);

    QStringList commands;
    AddEdge(commands, old.On, state.On, iConfig.Command(channel, occChannelOn), iConfig.Command(channel, occChannelOff));
    AddEdge(commands, oldStart, newStart, iConfig.Command(channel, occFaderstartOn),
            iConfig.Command(channel, occFaderstartOff));
    AddEdge(commands, old.PFL, state.PFL, iConfig.Command(channel, occPFLOn), iConfig.Command(channel, occPFLOff));

    iConfig.PlayerConfig.ForEach(iPlayout, [&](int iPlaylist, int iPlayer, const TOxygenPlayerConfig& iPlayerConfig) {
        if (iPlayerConfig.Channel != channel)
            return;
        // Playlist and player count from 0 here but from 1 in commands: indexes 0 and 1 give
        // "PLAYER 1-2 ".
        const QString player = QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1);
        const bool usePause = iPlayerConfig.Options.Contains(opoUsePause);
        AddEdge(commands, oldStart, newStart, player + QStringLiteral("START"),
                player + (usePause ? QStringLiteral("PAUSE/STOP") : QStringLiteral("STOP")));
        // Without opoPFL the player ignores the channel's PFL, while the free PFL commands above
        // still run.
        if (iPlayerConfig.Options.Contains(opoPFL))
            AddEdge(commands, old.PFL, state.PFL, player + QStringLiteral("PFL ON"), player + QStringLiteral("PFL OFF"));
    });

    if (iConfig.CartwallChannel == channel) {
        // The cartwall's own commands: with the word MODE, as it reads them.
        AddEdge(commands, oldStart, newStart, QStringLiteral("CARTWALL MODE ON AIR IF OFF AIR"),
                QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR"));
        AddEdge(commands, old.PFL, state.PFL, QStringLiteral("CARTWALL MODE PFL IF OFF AIR"),
                QStringLiteral("CARTWALL MODE OFF AIR IF PFL"));
    }
    return commands;
}
