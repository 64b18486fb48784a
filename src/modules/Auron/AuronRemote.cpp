/*
 * Translates between the console's Ember+ tree and playout commands. Received bytes go from the
 * TCP client into the consumer, which reports parameters back through callbacks; HandleParameter
 * turns a changed value into player, cartwall and button commands. In the other direction, a cart
 * player's new state is written to the lamp parameters of its button. The consumer exists from
 * turning on to turning off and is reached through Consumer(), whose empty result means there is
 * nothing to do. Event code reads the settings from the copy made by CaptureRunSettings, so edits
 * do not affect a running remote until they are captured again.
 */
#include "modules/Auron/AuronRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace AuronTypes;

namespace {

// The subtrees that hold the parameters handled below. A path matched in HandleParameter or
// RunButtonCommand has to lie under one of these, or it is never enumerated.
const QStringList cEnumeratedRoots{QStringLiteral("auron/modules"), QStringLiteral("auron/amu/control"),
                                   QStringLiteral("auron/amu/crm/control"),
                                   QStringLiteral("auron/amu/studio/control")};

// Whether iPath begins with the identifier path iStart (a whole element).
bool StartsWithPath(const QString& iPath, const QString& iStart)
{
    // The added slash keeps a longer name from matching: "auron/modules/module_1" lies under
    // "auron/modules", "auron/modules2" does not.
    return iPath == iStart || iPath.startsWith(iStart + QLatin1Char('/'));
}

// Module numbers count from 1 as in the console's paths: 3 and "routing/pfl" give
// "auron/modules/module_3/routing/pfl".
QString ModulePath(int iModule, const char* iTail)
{
    return QStringLiteral("auron/modules/module_%1/").arg(iModule) + QLatin1String(iTail);
}

// The console's Booleans, and integers as switches.
bool AsBoolean(const TGlowTreeValue& iValue)
{
    // Any number other than zero counts as on. Types without a case here, such as strings, count
    // as off.
    switch (iValue.ParameterType) {
    case GlowParameterType_Boolean:
        return iValue.BooleanValue;
    case GlowParameterType_Integer:
        return iValue.IntegerValue != 0;
    case GlowParameterType_Enum:
        return iValue.EnumValue != 0;
    case GlowParameterType_Real:
        return iValue.RealValue != 0.0;
    default:
        return false;
    }
}

// Anything but "a" yields column B, so callers pass only letters captured by a pattern that admits
// a or b.
int ColumnOf(const QString& iLetter)
{
    return iLetter == QLatin1String("a") ? abcA : abcB;
}

} // namespace

KV_DEFINE_CLASS(TAuronRemote, [](TClassInfoBuilder<TAuronRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Auron")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("D&R")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("D&R AURON")));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Implements<IAuronRemote>();
})

TAuronRemote::TAuronRemote(IInstanceData* iInstance)
    : TBaseBufferedAsyncSimpleTCPClientRemote(iInstance)
{
}

TAuronRemote::~TAuronRemote() = default;

// The inherited defaults are set first, as they would otherwise overwrite the port.
void TAuronRemote::SetDefaults()
{
    TBaseBufferedAsyncSimpleTCPClientRemote::SetDefaults();
    fPort = 9000;
}

TAuronRemoteConfigData TAuronRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

// Equal settings return early, so setting the same value again does not mark the remote as
// changed.
void TAuronRemote::SetConfigData(const TAuronRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

// Hands out a shared pointer, so a caller can finish its work with the consumer even if the remote
// is turned off meanwhile. The lock covers only the copying of the pointer, not the use of the
// consumer.
std::shared_ptr<TEmberPlusConsumer> TAuronRemote::Consumer() const
{
    std::lock_guard lock(fLinkLock);
    return fConsumer;
}

// Tests both directions. "auron" passes because the roots lie below it and have to be reached
// through it; "auron/amu/control/a_1" passes because it lies below a root. "auron/amu/monitor"
// fits neither and is left out.
bool TAuronRemote::IsEnumeratedPath(const QString& iIdentifierPath)
{
    for (const QString& root : cEnumeratedRoots)
        if (StartsWithPath(root, iIdentifierPath) || StartsWithPath(iIdentifierPath, root))
            return true;
    return false;
}

TRef<IConfigValues> TAuronRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseBufferedAsyncSimpleTCPClientRemote::DoGetConfig();
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

// The player settings are read against fPlayoutConfig, the same layout that DoGetConfig writes
// with.
void TAuronRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

// fConfigData is copied here under fRunLock, the lock the event threads take in RunConfig, so they
// never see a half-written copy.
void TAuronRemote::CaptureRunSettings()
{
    TBaseBufferedAsyncSimpleTCPClientRemote::CaptureRunSettings();
    std::lock_guard lock(fRunLock);
    fRunConfig = fConfigData;
}

// Returns a copy, so the caller works with one consistent set of settings for the whole event and
// holds no lock while running commands.
TAuronRemoteConfigData TAuronRemote::RunConfig() const
{
    std::lock_guard lock(fRunLock);
    return fRunConfig;
}

// Runs before the consumer is stored in fConsumer, so no event can reach it with callbacks still
// missing.
void TAuronRemote::ConnectEvents(TEmberPlusConsumer& iConsumer)
{
    iConsumer.OnSendBytes = [this](TEmberPlusConsumer*, const QByteArray& iBytes) { SendBytes(iBytes); };
    // Decides by path alone and overwrites whatever the consumer proposed.
    iConsumer.OnEnumerateNode = [](TEmberPlusConsumer*, TGlowTreeElement* iElement, bool& ioEnumerate) {
        ioEnumerate = IsEnumeratedPath(iElement->IdentifierPath());
    };
    iConsumer.OnParameterReceived = [this](TEmberPlusConsumer*, TGlowTreeParameter* iParameter,
                                           GlowFieldFlags iFields, bool iIsNew) {
        HandleParameter(iParameter, iFields, iIsNew);
    };
    iConsumer.OnReadTimeout = [this](TEmberPlusConsumer*) {
        Instance()->GetSystemLog()->Log(lcError, LogCaption() + QStringLiteral(": ") +
                                                     QCoreApplication::translate("AuronRemote", "Read timeout"));
        // The client notices the closed connection and connects again.
        TCPClient()->Connection().Disconnect();
    };
    iConsumer.OnDataReceivedException = [this](TEmberPlusConsumer*, const QString& iHook,
                                               const std::exception& iException) {
        Instance()->GetSystemLog()->Log(
            lcError, QStringLiteral("%1: %2: %3").arg(LogCaption(), iHook, QString::fromUtf8(iException.what())));
    };
}

// The consumer has to be in place before the inherited call starts the client, because connect and
// data events look it up and would be dropped without it. If starting fails, it is removed again
// and the exception goes on to the caller.
void TAuronRemote::DoTurnOn()
{
    auto consumer = std::make_shared<TEmberPlusConsumer>();
    consumer->SetDefaultEnumerateMatrix(false);
    consumer->SetKeepaliveInterval(30);
    ConnectEvents(*consumer);
    {
        std::lock_guard lock(fLinkLock);
        fConsumer = consumer;
    }
    try {
        TBaseBufferedAsyncSimpleTCPClientRemote::DoTurnOn();
    } catch (...) {
        std::lock_guard lock(fLinkLock);
        fConsumer.reset();
        throw;
    }
}

void TAuronRemote::DoTurnOff()
{
    // The client is stopped first and the consumer dropped after it. An event arriving later finds
    // no consumer and does nothing.
    TBaseBufferedAsyncSimpleTCPClientRemote::DoTurnOff();
    std::lock_guard lock(fLinkLock);
    fConsumer.reset();
}

void TAuronRemote::DoAfterConnect(TBaseSimpleTCPClient* iSender)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoAfterConnect(iSender);
    if (const auto consumer = Consumer()) {
        // Held across both calls, so that no lamp write from the message queue gets between the
        // start of the connection and the request for the root.
        std::lock_guard lock(*consumer);
        // Also counts the silence from the connection on.
        consumer->StartConnection();
        consumer->EnumerateRoot();
    }
}

void TAuronRemote::DoData(TBaseSimpleTCPClient* iSender, const QByteArray& iData)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoData(iSender, iData);
    if (const auto consumer = Consumer())
        consumer->DataReceived(iData);
}

void TAuronRemote::DoNoData(TBaseSimpleTCPClient* iSender)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoNoData(iSender);
    if (const auto consumer = Consumer())
        consumer->NoDataReceived();
}

// Called by the consumer when it has bytes to send. A failed send is logged here and not passed
// on, so the exception does not unwind through the consumer.
void TAuronRemote::SendBytes(const QByteArray& iBytes)
{
    try {
        SendString(iBytes);
    } catch (const std::exception& e) {
        Instance()->GetSystemLog()->Log(lcError,
                                        QStringLiteral("%1: %2").arg(LogCaption(), QString::fromUtf8(e.what())));
    }
}

// One parameter can have several effects: it is checked against every player, then the cartwall
// channel, then the cart buttons and last the configured button commands. Only a new value of a
// known parameter gets past the first test.
void TAuronRemote::HandleParameter(TGlowTreeParameter* iParameter, GlowFieldFlags iFields, bool iIsNew)
{
    // What the enumeration brings is the state at connecting, no change.
    if (iIsNew || (iFields & GlowField::cValue) == 0)
        return;
    const QString path = iParameter->IdentifierPath();
    const bool value = AsBoolean(iParameter->Value());
    const TAuronRemoteConfigData config = RunConfig();

    // Several players may share a module, and each of them then gets its command. Indices count
    // from 0 and commands from 1: with channel 3 on playlist 0, player 1,
    // "auron/modules/module_3/active" turning true runs "PLAYER 1-2 START".
    config.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer, const TAuronPlayerConfig& iPlayerConfig) {
        const int module = iPlayerConfig.Channel;
        // Zero or less means no channel is assigned. The return leaves only this player's
        // callback; the code after the loop still runs.
        if (module <= 0)
            return;
        const int playlist = iPlaylist + 1;
        const int player = iPlayer + 1;
        if (path == ModulePath(module, "active")) {
            if (value)
                ExecuteCommand(QStringLiteral("PLAYER %1-%2 START").arg(playlist).arg(player));
            else if (iPlayerConfig.Options.Contains(apoUsePause))
                ExecuteCommand(QStringLiteral("PLAYER %1-%2 PAUSE/STOP").arg(playlist).arg(player));
            else
                ExecuteCommand(QStringLiteral("PLAYER %1-%2 STOP").arg(playlist).arg(player));
        } else if (iPlayerConfig.Options.Contains(apoPFL) && path == ModulePath(module, "routing/pfl")) {
            ExecuteCommand(QStringLiteral("PLAYER %1-%2 PFL %3").arg(playlist).arg(player).arg(value ? "ON" : "OFF"));
        }
    });

    // Independent of the players, so a module used by both drives both. The conditions in the
    // commands keep one key from undoing the other: releasing PFL does not end a cartwall that is
    // on air.
    if (config.CartwallChannel > 0) {
        QString command;
        if (path == ModulePath(config.CartwallChannel, "active"))
            command = value ? QStringLiteral("CARTWALL MODE ON AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR");
        else if (path == ModulePath(config.CartwallChannel, "routing/pfl"))
            command = value ? QStringLiteral("CARTWALL MODE PFL IF OFF AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF PFL");
        // Empty when the parameter is not one of the two the cartwall listens to.
        if (!command.isEmpty())
            if (IRemoteController* controller = Instance()->GetRemoteController())
                controller->ExecuteCommand(command);
    }

    static const QRegularExpression controlButton(QStringLiteral("^auron/amu/control/([ab]_[1-8])/state$"));
    // Only the press clicks; the release would otherwise click the cart a second time.
    if (value)
        if (const QRegularExpressionMatch match = controlButton.match(path); match.hasMatch()) {
            TAuronControlButton button{};
            // The captured text, such as "a_1", is itself the key of the enumeration value. A
            // result of 0 or less means that the chosen button layout has no cart player for this
            // button.
            if (TEnum<TAuronControlButton>::TryFromKey(match.captured(1), button))
                if (const int player = AuronCartwallPlayerOfButton(config.CartwallButtons, button); player > 0)
                    ExecuteCommand(QStringLiteral("CARTWALL %1 CLICK").arg(player));
        }

    // Runs in addition to the above, so a button that clicks a cart also runs its own command if
    // one is configured.
    RunButtonCommand(path, value, config);
}

// Finds the configured command by the kind of button, its position and whether it was pressed or
// released. The patterns are anchored at both ends, so at most one of them fits a path.
void TAuronRemote::RunButtonCommand(const QString& iPath, bool iValue, const TAuronRemoteConfigData& iConfig)
{
    static const QRegularExpression channel(QStringLiteral("^auron/modules/module_(\\d+)/control/sw_(\\d+)/state$"));
    static const QRegularExpression control(QStringLiteral("^auron/amu/control/([ab])_(\\d+)/state$"));
    static const QRegularExpression crm(QStringLiteral("^auron/amu/crm/control/([ab])_(\\d+)/state$"));
    static const QRegularExpression studio(QStringLiteral("^auron/amu/studio/control/([ab])_(\\d+)/state$"));
    // Last index of the command arrays: 0 holds the command for releasing, 1 the one for pressing.
    const int pressed = iValue ? 1 : 0;
    // Numbers past the console's are no button (and "\d+" past int none).
    const auto number = [](const QRegularExpressionMatch& iMatch, int iGroup, int iMax) {
        // Returns 0 for a number that is unusable, which the callers test before subtracting 1 for
        // the array index. For example, "auron/modules/module_2/control/sw_3/state" turning true
        // reads ChannelButtonCommands[1][2][1].
        bool ok = false;
        const int value = iMatch.captured(iGroup).toInt(&ok);
        return ok && value >= 1 && value <= iMax ? value : 0;
    };
    QString command;
    if (const QRegularExpressionMatch match = channel.match(iPath); match.hasMatch()) {
        const int module = number(match, 1, cAuronModuleCount);
        const int button = number(match, 2, cAuronModuleButtonCount);
        if (module > 0 && button > 0)
            command = iConfig.ChannelButtonCommands[module - 1][button - 1][pressed];
    } else if (const QRegularExpressionMatch match = control.match(iPath); match.hasMatch()) {
        if (const int button = number(match, 2, cAuronControlButtonCount); button > 0)
            command = iConfig.ControlButtonCommands[ColumnOf(match.captured(1))][button - 1][pressed];
    } else if (const QRegularExpressionMatch match = crm.match(iPath); match.hasMatch()) {
        if (const int button = number(match, 2, cAuronSectionButtonCount); button > 0)
            command = iConfig.CRMButtonCommands[ColumnOf(match.captured(1))][button - 1][pressed];
    } else if (const QRegularExpressionMatch match = studio.match(iPath); match.hasMatch()) {
        if (const int button = number(match, 2, cAuronSectionButtonCount); button > 0)
            command = iConfig.StudioButtonCommands[ColumnOf(match.captured(1))][button - 1][pressed];
    }
    ExecuteCommand(command);
}

// Shows a cart player's state on the button that the current layout assigns to it. Without a link,
// or for a player that has no button, nothing is sent.
void TAuronRemote::DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState)
{
    TBaseBufferedAsyncSimpleTCPClientRemote::DoCartwallPlayerStateChange(iPlayer, iOldState, iNewState);
    const auto consumer = Consumer();
    // The state indexes CartwallLEDConfig below, so values outside the table are turned away here.
    if (!consumer || int(iNewState) < 0 || int(iNewState) >= cAuronPlayerStateCount)
        return;
    const TAuronRemoteConfigData config = RunConfig();
    TAuronControlButton button{};
    if (!AuronButtonOfCartwallPlayer(config.CartwallButtons, iPlayer, button))
        return;
    const TAuronColorConfig& lamp = config.CartwallLEDConfig[iNewState];
    const QString prefix = QStringLiteral("auron/amu/control/%1/").arg(TEnum<TAuronControlButton>::ToKey(button));
    // Mode 0 is a steady lamp, and blinking starts at 1, hence the added 1: a speed with ordinal 2
    // is sent as 3.
    const int mode = lamp.Blink ? int(lamp.BlinkSpeed) + 1 : 0;
    try {
        // Held over the three writes, so other users of the link that take the lock cannot get
        // between them. If one write throws, the rest are skipped.
        std::lock_guard lock(*consumer);
        consumer->SendParameterValueByIdentifierPath(prefix + QStringLiteral("mode"), TGlowTreeValue(mode));
        consumer->SendParameterValueByIdentifierPath(prefix + QStringLiteral("color_on"), TGlowTreeValue(int(lamp.Color)));
        consumer->SendParameterValueByIdentifierPath(prefix + QStringLiteral("color_off"),
                                                     TGlowTreeValue(int(lamp.BlinkColor)));
    } catch (const std::exception& e) {
        // Not read from the console yet (or not there): the lamp keeps its state.
        Instance()->GetSystemLog()->Log(lcDebug, QStringLiteral("%1: %2").arg(LogCaption(), QString::fromUtf8(e.what())));
    }
}
