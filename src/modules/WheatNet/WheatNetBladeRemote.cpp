/*
 * Keeps the blade's commands twice: fConfigData is what is edited and stored, fRunConfig is the
 * copy CaptureRunSettings takes for the connection's handlers. DoAfterConnect subscribes from that
 * copy, and DoReceive passes each line to HandleLine, which records the level and decides whether
 * to notify observers and run a command. fRunLock guards the copy, fSLIOLock the levels and event
 * flags; both are released before anything is sent, notified or executed.
 */
#include "modules/WheatNet/WheatNetBladeRemote.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Network/LineNumbers.h"

#include <QRegularExpression>

KV_DEFINE_CLASS(TWheatNetBladeRemote, [](TClassInfoBuilder<TWheatNetBladeRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("WheatNetBlade")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Wheatstone")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("WheatNet-IP BLADE")));
    b.Implements<IWheatNetBladeRemote>();
})

namespace {

// SLIO 12 gives "SLIO12On" or "SLIO12Off". The keys name stored settings, so a change here leaves
// existing ones unread.
QString SLIOKey(int iSLIO, bool iOn)
{
    return QStringLiteral("SLIO%1%2").arg(iSLIO).arg(iOn ? QStringLiteral("On") : QStringLiteral("Off"));
}

// Range test made before index - 1 is used: 1 and 192 pass, 0 and 193 do not.
bool IsSLIO(int iIndex)
{
    return iIndex >= 1 && iIndex <= WHEATSTONE_BLADE_MAX_SLIO;
}

} // namespace

TWheatNetBladeRemote::TWheatNetBladeRemote(IInstanceData* iInstance)
    : TBaseWheatNetRemote(iInstance)
{
}

TWheatNetBladeRemote::~TWheatNetBladeRemote() = default;

void TWheatNetBladeRemote::SetDefaults()
{
    TBaseWheatNetRemote::SetDefaults();
    // Set after the base defaults so that they do not replace it.
    fPort = 55776;
}

TWheatNetBladeRemoteConfigData TWheatNetBladeRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TWheatNetBladeRemote::SetConfigData(const TWheatNetBladeRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TWheatNetBladeRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseWheatNetRemote::DoGetConfig();
    // Empty commands are not written; DoSetConfig reads a missing key back as an empty string, so
    // the round trip keeps them.
    for (int slio = 1; slio <= WHEATSTONE_BLADE_MAX_SLIO; ++slio) {
        const TWheatNetSLIOCommands& commands = fConfigData.SLIOCommands[std::size_t(slio - 1)];
        if (!commands.On.isEmpty())
            config->WriteString(SLIOKey(slio, true), commands.On);
        if (!commands.Off.isEmpty())
            config->WriteString(SLIOKey(slio, false), commands.Off);
    }
    return config;
}

void TWheatNetBladeRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseWheatNetRemote::DoSetConfig(iConfig);
    for (int slio = 1; slio <= WHEATSTONE_BLADE_MAX_SLIO; ++slio) {
        TWheatNetSLIOCommands& commands = fConfigData.SLIOCommands[std::size_t(slio - 1)];
        commands.On = iConfig->ReadString(SLIOKey(slio, true), QString());
        commands.Off = iConfig->ReadString(SLIOKey(slio, false), QString());
    }
}

// The handlers go on with the previous copy until this runs, so SetConfigData alone does not alter
// what they use.
void TWheatNetBladeRemote::CaptureRunSettings()
{
    TBaseWheatNetRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    fRunConfig = fConfigData;
}

void TWheatNetBladeRemote::SubscribeSLIO(int iIndex)
{
    SendString(QStringLiteral("<SLIOSUB:%1|LVL:1>").arg(iIndex).toLocal8Bit());
}

void TWheatNetBladeRemote::QuerySLIO(int iIndex)
{
    SendString(QStringLiteral("<SLIO:%1?LVL>").arg(iIndex).toLocal8Bit());
}

bool TWheatNetBladeRemote::GetSLIOState(int iIndex) const
{
    if (!IsSLIO(iIndex))
        throw EArgumentOutOfRangeException(
            QStringLiteral("Range check error: SLIO %1 is outside 1 to %2").arg(iIndex).arg(WHEATSTONE_BLADE_MAX_SLIO));
    std::lock_guard lock(fSLIOLock);
    return fSLIOState[std::size_t(iIndex - 1)];
}

void TWheatNetBladeRemote::SetSLIO(int iIndex, bool iState)
{
    WriteLine(QStringLiteral("<SLIO:%1|LVL:%2>").arg(iIndex).arg(iState ? 1 : 0));
}

void TWheatNetBladeRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseWheatNetRemote::DoAfterConnect(iSender);
    TWheatNetBladeRemoteConfigData config;
    {
        // Taken as a copy, so the lock is free while the subscriptions are sent.
        std::lock_guard lock(fRunLock);
        config = fRunConfig;
    }
    {
        std::lock_guard lock(fSLIOLock);
        // Cleared before the first subscription goes out: each answer comes as an event, and a
        // flag left from the last connection would make that answer run a command.
        fSLIOEventReceived.fill(false);
    }
    for (int slio = 1; slio <= WHEATSTONE_BLADE_MAX_SLIO; ++slio) {
        const TWheatNetSLIOCommands& commands = config.SLIOCommands[std::size_t(slio - 1)];
        // One command is enough, as the subscription covers both levels.
        if (!commands.On.isEmpty() || !commands.Off.isEmpty())
            SubscribeSLIO(slio);
    }
}

void TWheatNetBladeRemote::DoReceive(TBaseSimpleTCPClient* iSender)
{
    for (const QByteArray& line : ReadLines(iSender)) {
        const QString warning = HandleLine(QString::fromUtf8(line));
        if (!warning.isEmpty())
            DoClientLog(iSender, llWarning, warning);
    }
}

QString TWheatNetBladeRemote::HandleLine(const QString& iLine)
{
    static const QRegularExpression cEvent(QStringLiteral("^<SLIOEVENT:(\\d+)\\|LVL:(\\d)>$"));
    static const QRegularExpression cAnswer(QStringLiteral("^<SLIO:(\\d+)\\|LVL:(\\d)>$"));
    QRegularExpressionMatch match = cEvent.match(iLine);
    const bool isEvent = match.hasMatch();
    if (!isEvent)
        match = cAnswer.match(iLine);
    if (!match.hasMatch())
        return {};
    const std::optional<int> number = LineNumber(match.capturedView(1));
    if (!number)
        return NumberOutOfRange(match.capturedView(1), iLine);
    const int slio = *number;
    if (!IsSLIO(slio))
        return {};
    // Any digit other than 1 counts as off.
    const bool state = match.captured(2).toInt() == 1;
    // A query's answer is reported every time. For an event the old flag decides: after a connect,
    // "<SLIOEVENT:7|LVL:1>" finds it false and only stores the level; the next event for 7 finds
    // it true and is reported.
    bool report = !isEvent;
    {
        std::lock_guard lock(fSLIOLock);
        fSLIOState[std::size_t(slio - 1)] = state;
        if (isEvent) {
            report = fSLIOEventReceived[std::size_t(slio - 1)];
            fSLIOEventReceived[std::size_t(slio - 1)] = true;
        }
    }
    if (!report)
        return {};
    if (!isEvent) {
        NotifyObservers(MSG_WHEATNETBLADE_SLIOSTATE, {slio, state}, {});
        return {};
    }
    NotifyObservers(MSG_WHEATNETBLADE_SLIOEVENT, {slio, state}, {});
    QString command;
    {
        // The command is copied under the lock and run after its release, so a command that leads
        // back to CaptureRunSettings does not block on fRunLock.
        std::lock_guard lock(fRunLock);
        const TWheatNetSLIOCommands& commands = fRunConfig.SLIOCommands[std::size_t(slio - 1)];
        command = state ? commands.On : commands.Off;
    }
    ExecuteCommand(command);
    return {};
}
