/*
 * Stores the Axia settings under text keys and translates one GPO report into commands.
 * AxiaGPOCommands has no memory and works from the levels in the line alone, so the same line
 * gives the same commands again. It goes through the pins in order; for each pin the port's event
 * command comes first, then the commands of the players assigned to that port.
 */
#include "modules/Axia/AxiaRemoteConfigData.h"

#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/EnumSetConfig.h"
#include "Remotes/Network/LineNumbers.h"

#include <QRegularExpression>

using namespace AxiaTypes;

namespace {

const QString cGPIOKey = QStringLiteral("GPIO");

QString EventKey(int iPort, int iPin, bool iHigh)
{
    // Pin 4 of port 12 at low level gives "START12Low". Saved settings depend on this form,
    // including the names from AxiaPinName and AxiaLevelName.
    return AxiaPinName(iPin) + QString::number(iPort) + AxiaLevelName(iHigh);
}

// Counts from 1 like the pin loops and must keep the order of the names in AxiaPinName.
enum TAxiaPin { apOn = 1, apOff, apPrev, apStart, apStop };

} // namespace

QString AxiaPinName(int iPin)
{
    static const QString cNames[AXIA_MAX_PIN] = {QStringLiteral("ON"), QStringLiteral("OFF"), QStringLiteral("PREV"),
                                                 QStringLiteral("START"), QStringLiteral("STOP")};
    // A pin outside the range gives an empty string instead of reading beyond the array.
    return iPin >= 1 && iPin <= AXIA_MAX_PIN ? cNames[iPin - 1] : QString();
}

QString AxiaLevelName(bool iHigh)
{
    return iHigh ? QStringLiteral("High") : QStringLiteral("Low");
}

TRef<IConfigValues> TAxiaPlayerConfig::GetConfig() const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    config->WriteInteger(cGPIOKey, GPIO);
    TEnumSetConfig<TAxiaPlayerOptions>::ToConfigValues(config.Get(), Options, QString(), QString());
    return config;
}

void TAxiaPlayerConfig::SetConfig(const IConfigValues* iConfig)
{
    GPIO = iConfig->ReadInteger(cGPIOKey, 0);
    Options = TEnumSetConfig<TAxiaPlayerOptions>::FromConfigValues(iConfig, TAxiaPlayerConfig().Options, QString(),
                                                                   QString());
}

// Writes only events that have a command; SetConfig turns the missing keys back into empty
// strings.
TRef<IConfigValues> TAxiaRemoteConfigData::GetConfig(const TPlayoutConfig& iPlayout) const
{
    TRef<IConfigValues> config = MakeRef<TConfigStringList>();
    PlayerConfig.WriteConfig(config.Get(), iPlayout);
    for (int port = 1; port <= AXIA_MAX_PORT; ++port)
        for (int pin = 1; pin <= AXIA_MAX_PIN; ++pin)
            for (const bool high : {false, true})
                if (!Event(port, pin, high).isEmpty())
                    config->WriteString(EventKey(port, pin, high), Event(port, pin, high));
    return config;
}

// Overwrites the event of each port, pin and level, so commands from earlier settings do not
// remain.
void TAxiaRemoteConfigData::SetConfig(const IConfigValues* iConfig, const TPlayoutConfig& iPlayout)
{
    PlayerConfig.ReadConfig(iConfig, iPlayout);
    for (int port = 1; port <= AXIA_MAX_PORT; ++port)
        for (int pin = 1; pin <= AXIA_MAX_PIN; ++pin)
            for (const bool high : {false, true})
                Event(port, pin, high) = iConfig->ReadString(EventKey(port, pin, high), QString());
}

QStringList AxiaGPOCommands(const QString& iLine, const TAxiaRemoteConfigData& iConfig,
                            const TPlayoutConfig& iPlayout, QString* oWarning)
{
    // Anchored at the start only: what follows the fifth pin is ignored.
    static const QRegularExpression cGPO(QStringLiteral("^GPO\\s+(\\d+)\\s+([hHlL]{%1})").arg(AXIA_MAX_PIN));
    // "GPO 3 hhhLh" gives port 3 and the pins "hhhLh". A line with fewer than five level letters
    // does not match and causes nothing.
    const QRegularExpressionMatch match = cGPO.match(iLine);
    if (!match.hasMatch())
        return {};
    const std::optional<int> number = LineNumber(match.capturedView(1));
    if (!number) {
        if (oWarning)
            *oWarning = NumberOutOfRange(match.capturedView(1), iLine);
        return {};
    }
    const int port = *number;
    // Event is called with this port below, so values outside the range must end here.
    if (port < 1 || port > AXIA_MAX_PORT)
        return {};
    const QString pins = match.captured(2);
    QStringList commands;
    for (int pin = 1; pin <= AXIA_MAX_PIN; ++pin) {
        const QChar level = pins.at(pin - 1);
        // Only capital letters cause commands; LWRP uses them for a pin that has just changed. In
        // "hhhLh" just pin 4 counts: the command for START at low runs, then "PLAYER 1-1 START" if
        // that player is on the port.
        if (level != u'L' && level != u'H')
            continue;
        const bool high = level == u'H';
        if (!iConfig.Event(port, pin, high).isEmpty())
            commands.append(iConfig.Event(port, pin, high));
        iConfig.PlayerConfig.ForEach(iPlayout, [&](int iPlaylist, int iPlayer, const TAxiaPlayerConfig& iPlayerConfig) {
            if (iPlayerConfig.GPIO != port)
                return;
            const QString player = QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1);
            // START and STOP act on low and ignore high, so a pulse gives one command and not two.
            // PREV uses both levels, low for "PFL ON" and high for "PFL OFF", if the player has
            // apoPFL. The ON and OFF pins have no player command and serve the configured events
            // alone.
            if (pin == apStart && !high)
                commands.append(player + QStringLiteral("START"));
            else if (pin == apStop && !high)
                commands.append(player + (iPlayerConfig.Options.Contains(apoUsePause) ? QStringLiteral("PAUSE/STOP")
                                                                                      : QStringLiteral("STOP")));
            else if (pin == apPrev && iPlayerConfig.Options.Contains(apoPFL))
                commands.append(player + (high ? QStringLiteral("PFL OFF") : QStringLiteral("PFL ON")));
        });
    }
    return commands;
}
