/*
 * Links the playout to a DHD console over a WebSocket, in both directions. Console messages enter
 * at DoJSONMessage, are split into leaves and become command texts; the playout hooks build "set"
 * messages for faders, logics and the cart button list. Both sides share the state under
 * fStateLock: the source on each fader and the console's last known fader start and PFL. Messages
 * and commands are collected under that lock and go out after its release, because Send takes it
 * again in IsReady. The connection and the hooks work from fRun, the copy of the settings made in
 * DoTurnOn.
 */
#include "modules/DHD/DHDControlAPIRemote.h"

#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/TextTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/DHD/DHDPlayerStates.h"

namespace {

// The level that closes a motor fader, dB.
constexpr double cFaderClosed = -160.0;

TRef<IPersistentObject> Message(const QString& iMethod)
{
    TRef<IPersistentObject> message = CreatePersistentObject();
    message->SetString(QStringLiteral("method"), iMethod);
    return message;
}

TRef<IPersistentObject> PathMessage(const QString& iMethod, const QString& iPath)
{
    TRef<IPersistentObject> message = Message(iMethod);
    message->SetString(QStringLiteral("path"), iPath);
    return message;
}

TRef<IPersistentObject> SetMessage(const QString& iPath, TRef<IPersistentStorage> iPayload)
{
    TRef<IPersistentObject> message = PathMessage(QStringLiteral("set"), iPath);
    message->SetValue(QStringLiteral("payload"), std::move(iPayload));
    return message;
}

// An RPC has two methods: the outer one is "rpc", the called procedure's name sits inside the
// payload beside its "params".
TRef<IPersistentObject> RPCMessage(const QString& iMethod, TRef<IPersistentObject> iParams)
{
    TRef<IPersistentObject> payload = CreatePersistentObject();
    payload->SetString(QStringLiteral("method"), iMethod);
    payload->SetObject(QStringLiteral("params"), std::move(iParams));
    TRef<IPersistentObject> message = Message(QStringLiteral("rpc"));
    message->SetObject(QStringLiteral("payload"), payload);
    return message;
}

QString LogicPath(int iLogic)
{
    return QStringLiteral("/control/logics/%1/value").arg(iLogic);
}

// A Boolean leaf; numbers count as on when not 0.
bool BooleanOf(const IPersistentStorage& iValue)
{
    // A leaf of another type, such as the string "true" or null, counts as off.
    switch (iValue.GetType()) {
    case ptBoolean:
        return iValue.AsBoolean()->GetValue();
    case ptNumber:
        return iValue.AsNumber()->GetValue() != 0;
    default:
        return false;
    }
}

bool NumberOf(const IPersistentStorage& iValue, double& oValue)
{
    // oValue is left untouched when the leaf is no number, so callers must test the result before
    // using it.
    if (iValue.GetType() != ptNumber)
        return false;
    oValue = iValue.AsNumber()->GetValue();
    return true;
}

// Every member named "token" (any case) left out, at any depth.
void RemoveTokens(IPersistentStorage& ioValue)
{
    // Works in place, so LogError passes a clone. The whole name must match: "Token" is removed,
    // while "tokens" stays and is searched further down.
    if (ioValue.GetType() == ptObject) {
        const TRef<IPersistentObject> object = ioValue.AsObject();
        for (const QString& name : object->GetNamesArray()) {
            if (name.compare(QLatin1String("token"), Qt::CaseInsensitive) == 0)
                object->DeleteValue(name);
            else
                RemoveTokens(*object->GetValue(name));
        }
    } else if (ioValue.GetType() == ptArray) {
        const TRef<IPersistentArray> array = ioValue.AsArray();
        for (int index = 0; index < array->GetCount(); ++index)
            RemoveTokens(*array->GetItem(index));
    }
}

} // namespace

using namespace DHDPlayerStates;

KV_DEFINE_CLASS(TDHDControlAPIRemote, [](TClassInfoBuilder<TDHDControlAPIRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDControlAPI")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("DHD")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("DHD Control API")));
    // Its playout hooks write to the connection: not on a shared thread.
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(ObservePlayoutAttribute(true));
    b.Implements<IDHDControlAPIRemote>();
})

TDHDControlAPIRemote::TDHDControlAPIRemote(IInstanceData* iInstance)
    : TBaseJSONWebSocketRemote(iInstance)
{
    // -1 is no player state, so the first UpdateCartPlayers finds every configured cart changed
    // and writes its logics.
    fCartPlayerInfo.fill(-1);
}

TDHDControlAPIRemote::~TDHDControlAPIRemote() = default;

// ---- settings ----

TDHDControlAPIRemoteConfigData TDHDControlAPIRemote::GetConfigData() const
{
    return RunInRead([&] { return fConfigData; });
}

void TDHDControlAPIRemote::SetConfigData(const TDHDControlAPIRemoteConfigData& iValue)
{
    RunInUpdate([&] {
        // Equal settings return before MarkChanged, so storing the same values again does not flag
        // a change. A remote that is turned on keeps working from fRun; new settings reach it at
        // the next DoTurnOn.
        if (fConfigData == iValue)
            return;
        fConfigData = iValue;
        MarkChanged(cAllChanges);
    });
}

TRef<IConfigValues> TDHDControlAPIRemote::DoGetConfig() const
{
    TRef<IConfigValues> config = TBaseJSONWebSocketRemote::DoGetConfig();
    // The empty name puts the record's flat keys beside those of the base remote, in the same
    // section. DoSetConfig reads them back from there.
    config->WriteValues(QString(), fConfigData.GetConfig(fPlayoutConfig).Get());
    return config;
}

void TDHDControlAPIRemote::DoSetConfig(const IConfigValues* iConfig)
{
    TBaseJSONWebSocketRemote::DoSetConfig(iConfig);
    fConfigData.SetConfig(iConfig, fPlayoutConfig);
}

QString TDHDControlAPIRemote::GetURL() const
{
    return DHDControlAPIWebSocketURL(fConfigData.URL);
}

// ---- the connection ----

void TDHDControlAPIRemote::DoTurnOn()
{
    // Before the base starts the connect thread, which reads the copy.
    fRun = fConfigData;
    // Without a playout module or engine fCartwall stays empty. UpdateCartPlayers then does
    // nothing, and BuildButtonList still sends a list of bare cart numbers.
    const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>();
    fCartwall = engine ? engine->GetCartwallControl() : TRef<ICartwallControl>();
    {
        // What an earlier connection reported no longer counts: a source may have moved to another
        // fader since, and FaderOf would then point at the wrong one.
        const std::lock_guard lock(fStateLock);
        fAuthSuccess = false;
        fPlayerInfo = {};
        fCartwallFaderStart = false;
        fCartwallPFL = false;
        fCartPlayerInfo.fill(-1);
        fMixerInfo = {};
        fPreviousCartwallJSON.clear();
    }
    TBaseJSONWebSocketRemote::DoTurnOn();
}

void TDHDControlAPIRemote::DoTurnOff()
{
    // The base turns off first, since the connection's handlers reach fCartwall through
    // BuildButtonList; only then is the reference given up.
    TBaseJSONWebSocketRemote::DoTurnOff();
    fCartwall = {};
}

bool TDHDControlAPIRemote::IsReady() const
{
    // Two stages: the socket must be open and, if a token is configured, the console must have
    // accepted it. Without a token an open connection is enough. Takes fStateLock, so it must not
    // be called with that lock held.
    if (!IsOpen())
        return false;
    const std::lock_guard lock(fStateLock);
    return fRun.Token.isEmpty() || fAuthSuccess;
}

void TDHDControlAPIRemote::SendAlways(const IPersistentObject* iMessage)
{
    // Sends without asking IsReady, which DoAfterConnect needs: the "auth" message has to go out
    // while fAuthSuccess is still false.
    try {
        SendJSON(iMessage);
    } catch (const Exception&) {
        // The connection ended meanwhile; the read thread notices.
    }
}

void TDHDControlAPIRemote::Send(const TMessages& iMessages)
{
    // Messages are dropped, not queued, while the remote is not ready. After a connect, Subscribe
    // and BuildButtonList fetch or send the state again instead.
    if (iMessages.empty() || !IsReady())
        return;
    for (const TRef<IPersistentObject>& message : iMessages)
        SendAlways(message.Get());
}

void TDHDControlAPIRemote::DoAfterConnect()
{
    TBaseJSONWebSocketRemote::DoAfterConnect();
    TMessages messages;
    {
        const std::lock_guard lock(fStateLock);
        // Runs for every connection, so a reconnect starts from nothing as well. Clearing
        // fPreviousCartwallJSON matters here: otherwise BuildButtonList would find its text
        // unchanged and the console would get no button list.
        fAuthSuccess = false;
        fPreviousCartwallJSON.clear();
        fMixerInfo = {};
        fCartPlayerInfo.fill(-1);
        // With a token only "auth" is sent now; the subscriptions wait for the console's answer in
        // DoJSONMessage. Without one they follow at once.
        if (!fRun.Token.isEmpty()) {
            TRef<IPersistentObject> auth = Message(QStringLiteral("auth"));
            auth->SetString(QStringLiteral("token"), fRun.Token);
            messages.push_back(auth);
        } else {
            Subscribe(messages);
            BuildButtonList(messages);
        }
    }
    for (const TRef<IPersistentObject>& message : messages)
        SendAlways(message.Get());
}

void TDHDControlAPIRemote::DoAfterDisconnect()
{
    TBaseJSONWebSocketRemote::DoAfterDisconnect();
    {
        const std::lock_guard lock(fStateLock);
        // IsReady must not count the old acceptance for the next connection, which has to
        // authenticate anew.
        fAuthSuccess = false;
    }
    NotifyObservers(MSG_DHDCONTROLAPI_DISCONNECTED, {}, {});
}

void TDHDControlAPIRemote::Subscribe(TMessages& ioMessages) const
{
    // Fills the list only; the caller sends it. Each configured fader adds four subscriptions and
    // one "get", so two mixers with 8 faders each give 1 + 16 * 5 = 81 messages before the global
    // states and the button list.
    ioMessages.push_back(PathMessage(QStringLiteral("subscribe"), QStringLiteral("/control/logics")));
    for (int mixer = 0; mixer < cDHDControlAPIMixerCount; ++mixer) {
        // A configured count outside 0..cMaxDHDFader is cut to that range, which is also the range
        // of faders ParseDHDControlAPINode accepts. A mixer with 0 faders is left out.
        const int faders = std::clamp(fRun.FaderCount[std::size_t(mixer)], 0, cMaxDHDFader);
        for (int fader = 0; fader < faders; ++fader) {
            const QString path = DHDControlAPIFaderPath(mixer, fader);
            for (const char* leaf : {"/_faderstart", "/pfl1", "/fader", "/sourceid"})
                ioMessages.push_back(PathMessage(QStringLiteral("subscribe"), path + QLatin1String(leaf)));
            // Asks for the present source as well: players tied to a channel instead of a fader
            // are found through the source tables, and those are empty after a connect.
            ioMessages.push_back(PathMessage(QStringLiteral("get"), path + QStringLiteral("/sourceid")));
        }
    }
    for (const TDHDGlobalStateConfig& state : fRun.GlobalStateConfig) {
        // The answer to this "get" passes through HandleLogic like a change, so the playout takes
        // over the console's present state right after the connect.
        if (state.Logic >= 1 && state.Logic <= MAX_DHD_LOGIC && state.Options.Contains(gsoConsoleIsMaster))
            ioMessages.push_back(PathMessage(QStringLiteral("get"), LogicPath(state.Logic)));
    }
    // Presses on the registered list come back as "extlistnotified" events carrying this list
    // number, which DoJSONMessage compares.
    if (fRun.CartwallConfig.ButtonList >= 1) {
        TRef<IPersistentObject> params = CreatePersistentObject();
        params->SetNumber(QStringLiteral("list"), fRun.CartwallConfig.ButtonList);
        ioMessages.push_back(RPCMessage(QStringLiteral("registerextlist"), params));
    }
}

// ---- the console's messages ----

void TDHDControlAPIRemote::LogError(const IPersistentStorage& iMessage) const
{
    // The tokens are cut out of a clone, as the message itself is const here and belongs to the
    // caller.
    const TRef<IPersistentStorage> copy = iMessage.Clone();
    RemoveTokens(*copy);
    Instance()->GetSystemLog()->Log(lcError,
                                    QStringLiteral("DHD Control API: Error: %1").arg(copy->AsJSon(false, false)));
}

void TDHDControlAPIRemote::DoJSONMessage(IPersistentStorage* iData)
{
    if (!iData || iData->GetType() != ptObject)
        return;
    const TRef<IPersistentObject> message = iData->AsObject();
    const QString method = message->FindString(QStringLiteral("method"), QString());
    TRef<IPersistentStorage> success;
    // Only an explicit "success": false ends here. A message without that member, such as an
    // "update", goes on to the checks by method.
    if (message->TryGetValue(QStringLiteral("success"), success) && success->GetType() == ptBoolean &&
        !success->AsBoolean()->GetValue()) {
        // A refused token leaves the remote without subscriptions.
        LogError(*message);
        return;
    }
    // A refusal has already returned above, so this answer means the token was accepted.
    // fAuthSuccess is set before Send, which would otherwise drop the subscriptions as not ready.
    if (method == QLatin1String("auth")) {
        Instance()->GetSystemLog()->Log(lcInfo, QStringLiteral("DHD Control API: Authenticated"));
        TMessages messages;
        {
            const std::lock_guard lock(fStateLock);
            fAuthSuccess = true;
            Subscribe(messages);
            BuildButtonList(messages);
        }
        Send(messages);
        NotifyObservers(MSG_DHDCONTROLAPI_CONNECTED, {}, {});
        return;
    }
    TRef<IPersistentStorage> payload;
    if (!message->TryGetValue(QStringLiteral("payload"), payload))
        return;
    if (method == QLatin1String("event")) {
        if (payload->GetType() != ptObject)
            return;
        const TRef<IPersistentObject> event = payload->AsObject();
        TRef<IPersistentObject> params;
        if (event->FindString(QStringLiteral("type"), QString()) != QLatin1String("extlistnotified") ||
            !event->FindObject(QStringLiteral("params"), params))
            return;
        // The default -1 for a missing "list" cannot equal a configured list, which is at least 1.
        // An event with "on" 0 is ignored, so only the press clicks the cart and not the release.
        if (fRun.CartwallConfig.ButtonList >= 1 &&
            params->FindInteger(QStringLiteral("list"), -1) == fRun.CartwallConfig.ButtonList &&
            params->FindInteger(QStringLiteral("on"), 0) != 0) {
            // Entries count from 0 in the order BuildButtonList wrote them, carts from 1: entry 4
            // gives "CARTWALL 5 CLICK".
            const qint64 entry = params->FindInteger(QStringLiteral("entry"), -1);
            if (entry >= 0 && entry < cDHDCartPlayerCount)
                ExecuteCommand(QStringLiteral("CARTWALL %1 CLICK").arg(entry + 1));
        }
        return;
    }
    // An "update" carries its tree from the root, so the path starts empty:
    // {"control":{"logics":{"7":{"value":true}}}} yields "/control/logics/7/value". A "get" answer
    // carries just the value asked for, so its own "path" is the start; a plain value there is a
    // single leaf.
    QString root;
    if (method == QLatin1String("get")) {
        root = message->FindString(QStringLiteral("path"), QString());
        if (!root.startsWith(u'/'))
            return;
    } else if (method != QLatin1String("update")) {
        return;
    }
    QStringList commands;
    TMessages none;
    {
        // One lock spans the whole message, so a hook on another thread sees the fader tables
        // before it or after it, not halfway through.
        const std::lock_guard lock(fStateLock);
        WalkDHDControlAPIValue(*payload, root, [&](const QString& iPath, const IPersistentStorage& iValue) {
            HandleLeaf(iPath, iValue, commands, none);
        });
    }
    // Run only now that the lock is released: a command can change a player or the cartwall, and
    // the hooks for such changes take fStateLock too.
    for (const QString& command : commands)
        ExecuteCommand(command);
}

void TDHDControlAPIRemote::HandleLeaf(const QString& iPath, const IPersistentStorage& iValue, QStringList& ioCommands,
                                      TMessages&)
{
    const TDHDControlAPINode node = ParseDHDControlAPINode(iPath);
    const TFader fader{node.Mixer, node.Fader};
    double number = 0;
    switch (node.Kind) {
    case cnkLogic:
        HandleLogic(node.Logic, BooleanOf(iValue), ioCommands);
        break;
    case cnkSourceID: {
        // The range is tested on the double, because converting one that int cannot hold is
        // undefined. A source outside 1..cMaxDHDChannel leaves the tables as they are.
        if (!NumberOf(iValue, number) || number < 1 || number > cMaxDHDChannel)
            break;
        const int source = int(number);
        TMixerInfo& mixer = fMixerInfo[std::size_t(node.Mixer)];
        const int faderNumber = node.Fader + 1;
        // FaderSource and SourceFader mirror each other, both counting from 1 with 0 for none. If
        // fader 3 changes from source 12 to 20 while 20 was on fader 5, SourceFader[12] and
        // FaderSource[5] become 0 before the new pair is stored. An old entry is cleared only if
        // it still points back, so one already overwritten by a later report survives.
        const int previous = mixer.FaderSource[std::size_t(faderNumber)];
        if (previous > 0 && mixer.SourceFader[std::size_t(previous)] == faderNumber)
            mixer.SourceFader[std::size_t(previous)] = 0;
        const int previousFader = mixer.SourceFader[std::size_t(source)];
        if (previousFader > 0 && mixer.FaderSource[std::size_t(previousFader)] == source)
            mixer.FaderSource[std::size_t(previousFader)] = 0;
        mixer.FaderSource[std::size_t(faderNumber)] = source;
        mixer.SourceFader[std::size_t(source)] = faderNumber;
        break;
    }
    case cnkFaderStart:
        HandleFaderStart(fader, BooleanOf(iValue), ioCommands);
        break;
    case cnkPFL:
        HandlePFL(fader, BooleanOf(iValue), ioCommands);
        break;
    case cnkFaderLevel:
        if (NumberOf(iValue, number))
            HandleFaderLevel(fader, number, ioCommands);
        break;
    default:
        break;
    }
}

void TDHDControlAPIRemote::HandleLogic(int iLogic, bool iOn, QStringList& ioCommands)
{
    NotifyObservers(MSG_DHDCONTROLAPI_LOGIC, {iLogic, iOn}, {});
    // iLogic is used as an index unchecked; ParseDHDControlAPINode lets through only
    // 0..MAX_DHD_LOGIC. Index 1 holds the command for on, 0 the one for off.
    const QString& command = fRun.LogicCommands[std::size_t(iLogic)][iOn ? 1 : 0];
    if (!command.isEmpty())
        ioCommands.append(command);
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(fPlayoutConfig); ++cart) {
        const TDHDCartPlayerConfig& config = fRun.CartPlayerConfig[std::size_t(cart - 1)];
        if (config.StartLogic != iLogic)
            continue;
        // A tally logic holds its level, so both edges count: on starts the cart, off stops it.
        // With another type only the on edge acts, as a click.
        if (config.StartLogicType == ltTally)
            ioCommands.append(QStringLiteral("CARTWALL %1 %2").arg(cart).arg(iOn ? QStringLiteral("START") : QStringLiteral("STOP")));
        else if (iOn)
            ioCommands.append(QStringLiteral("CARTWALL %1 CLICK").arg(cart));
    }
    // As the DHD remote does: a console logic tied to a global state drives it.
    for (int state = 0; state < int(fRun.GlobalStateConfig.size()); ++state) {
        const TDHDGlobalStateConfig& config = fRun.GlobalStateConfig[std::size_t(state)];
        if (config.Logic != iLogic)
            continue;
        // The inequality flips the value when gsoInvert is set: an inverted logic going on gives
        // false and thus "OFF AIR". SetGlobalState uses the same rule the other way, so a value it
        // wrote reads back as the same state.
        const bool value = iOn != config.Options.Contains(gsoInvert);
        if (state == gsOnAir)
            ioCommands.append(value ? QStringLiteral("ON AIR") : QStringLiteral("OFF AIR"));
        else if (state == gsAutomation1)
            ioCommands.append(value ? QStringLiteral("AUTOMATION 1 ON") : QStringLiteral("AUTOMATION 1 OFF"));
    }
}

TDHDControlAPIRemote::TFader TDHDControlAPIRemote::FaderOf(int iMixer, int iFaderChannel, int iFader) const
{
    // Turns configured numbers, which count from 1, into a console position counting from 0. A
    // fader channel takes precedence over the fixed fader and is looked up where it sits now:
    // mixer 2, channel 12 on fader 5 gives {1, 4}. A channel not on a fader gives 0 and so the
    // empty result, which the playout hooks test with IsValid. Reads fMixerInfo, so the caller
    // holds fStateLock.
    if (iMixer < 1 || iMixer > cDHDControlAPIMixerCount)
        return {};
    int fader = iFader;
    if (iFaderChannel >= 1) {
        if (iFaderChannel > cMaxDHDChannel)
            return {};
        fader = fMixerInfo[std::size_t(iMixer - 1)].SourceFader[std::size_t(iFaderChannel)];
    }
    if (fader < 1 || fader > cMaxDHDFader)
        return {};
    return {iMixer - 1, fader - 1};
}

QString TDHDControlAPIRemote::VTPrefix(const TFader& iFader) const
{
    // One fader may serve a player and a voice-tracking channel at once; the player's commands are
    // then marked with "NOVT ".
    for (const TDHDControlAPIVTConfig& vt : fRun.VTConfig)
        if (FaderOf(vt.Mixer, vt.FaderChannel, vt.Fader) == iFader)
            return QStringLiteral("NOVT ");
    return {};
}

void TDHDControlAPIRemote::HandleFaderStart(const TFader& iFader, bool iOn, QStringList& ioCommands)
{
    // 0 if the console has not reported a source for this fader yet. The tables count from 1,
    // hence the + 1.
    const int source = fMixerInfo[std::size_t(iFader.Mixer)].FaderSource[std::size_t(iFader.Fader + 1)];
    NotifyObservers(MSG_DHDCONTROLAPI_CHANNEL_ON, {source, iOn}, {});
    const QString prefix = VTPrefix(iFader);
    // Several players may be tied to the same fader, and each gets its own command. For the second
    // player of the first playlist, on gives "PLAYER 1-2 START" and off, with dpoUsePause, "PLAYER
    // 1-2 PAUSE/PAUSE/STOP".
    fRun.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer, const TDHDControlAPIPlayerConfig& iConfig) {
        if (FaderOf(iConfig.Mixer, iConfig.FaderChannel, iConfig.Fader) != iFader)
            return;
        // Kept for DoPlayerStateChange, which leaves a motor fader where it is if the console has
        // already started it.
        fPlayerInfo.At(iPlaylist, iPlayer).FaderStartState = iOn;
        const QString action = iOn ? QStringLiteral("START")
                               : iConfig.Options.Contains(dpoUsePause) ? QStringLiteral("PAUSE/PAUSE/STOP")
                                                                       : QStringLiteral("STOP");
        ioCommands.append(prefix + QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1) + action);
    });
    const TDHDControlAPICartwallConfig& cartwall = fRun.CartwallConfig;
    if (FaderOf(cartwall.Mixer, cartwall.FaderChannel, cartwall.Fader) == iFader) {
        fCartwallFaderStart = iOn;
        ioCommands.append(iOn ? QStringLiteral("CARTWALL MODE ON AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF ON AIR"));
    }
    for (int channel = 0; channel < 3; ++channel) {
        const TDHDControlAPIVTConfig& vt = fRun.VTConfig[std::size_t(channel)];
        if (FaderOf(vt.Mixer, vt.FaderChannel, vt.Fader) == iFader)
            ioCommands.append(QString::fromLatin1(cVTStartCommands[channel][iOn ? 1 : 0]));
    }
}

void TDHDControlAPIRemote::HandlePFL(const TFader& iFader, bool iOn, QStringList& ioCommands)
{
    const QString prefix = VTPrefix(iFader);
    fRun.PlayerConfig.ForEach(fPlayoutConfig, [&](int iPlaylist, int iPlayer, const TDHDControlAPIPlayerConfig& iConfig) {
        if (FaderOf(iConfig.Mixer, iConfig.FaderChannel, iConfig.Fader) != iFader)
            return;
        // Stored before the command runs. When the playout then reports the same PFL value,
        // DoPlayerPFLChange finds it equal and does not send it back to the console.
        fPlayerInfo.At(iPlaylist, iPlayer).PFLState = iOn;
        ioCommands.append(prefix + QStringLiteral("PLAYER %1-%2 ").arg(iPlaylist + 1).arg(iPlayer + 1) +
                          (iOn ? QStringLiteral("PFL ON") : QStringLiteral("PFL OFF")));
    });
    const TDHDControlAPICartwallConfig& cartwall = fRun.CartwallConfig;
    if (FaderOf(cartwall.Mixer, cartwall.FaderChannel, cartwall.Fader) == iFader) {
        fCartwallPFL = iOn;
        ioCommands.append(iOn ? QStringLiteral("CARTWALL MODE PFL IF OFF AIR") : QStringLiteral("CARTWALL MODE OFF AIR IF PFL"));
    }
}

void TDHDControlAPIRemote::HandleFaderLevel(const TFader& iFader, double iLevel, QStringList& ioCommands)
{
    // Levels matter to the voice-tracking channels alone; for players and the cartwall the fader
    // start counts. The level fills the placeholder of the channel's volume command.
    for (int channel = 0; channel < 3; ++channel) {
        const TDHDControlAPIVTConfig& vt = fRun.VTConfig[std::size_t(channel)];
        if (FaderOf(vt.Mixer, vt.FaderChannel, vt.Fader) == iFader)
            ioCommands.append(QString::fromLatin1(cVTVolumeCommands[channel]).arg(FloatToStrDot(1, iLevel)));
    }
}

// ---- playout to console ----

void TDHDControlAPIRemote::SetStateLogics(const TDHDStateLogics& iLogics, TDHDPlayerState iOld, TDHDPlayerState iNew,
                                          bool iAll, TMessages& ioMessages) const
{
    // Without iAll only the logics of the old and the new state are written. With logics 10, 11
    // and 12 for idle, ready and active, a change from ready to active sets 11 off and 12 on and
    // leaves 10 alone. With iAll all three are written and iOld has no effect. A logic of 0 is not
    // assigned and is skipped.
    for (int state = 0; state < int(iLogics.size()); ++state) {
        const qint32 logic = iLogics[std::size_t(state)];
        if (logic <= 0 || logic > MAX_DHD_LOGIC || (!iAll && state != iOld && state != iNew))
            continue;
        ioMessages.push_back(SetMessage(LogicPath(logic), CreatePersistentBoolean(state == iNew)));
    }
}

void TDHDControlAPIRemote::SetGlobalState(TRemoteGlobalState iState, bool iValue)
{
    TBaseJSONWebSocketRemote::SetGlobalState(iState, iValue);
    const TDHDGlobalStateConfig& config = fRun.GlobalStateConfig[std::size_t(iState)];
    if (config.Logic <= 0 || config.Logic > MAX_DHD_LOGIC)
        return;
    // With gsoInvert the opposite is written: on air true sets the logic to false, which
    // HandleLogic turns back into "ON AIR".
    Send({SetMessage(LogicPath(config.Logic),
                     CreatePersistentBoolean(iValue != config.Options.Contains(gsoInvert)))});
}

void TDHDControlAPIRemote::DoPlayerStateChange(int iPlaylist, int iPlayer, TPlayerState iOldState,
                                               TPlayerState iNewState, TPlayerState iCurrentState, IPlaylistItem* iItem,
                                               bool iAfterEOFWarning)
{
    TBaseJSONWebSocketRemote::DoPlayerStateChange(iPlaylist, iPlayer, iOldState, iNewState, iCurrentState, iItem,
                                                  iAfterEOFWarning);
    // Players beyond the playout configuration have no settings of their own; they are passed over
    // before the per-player arrays are touched.
    if (iPlayer < 0 || iPlayer >= ConfiguredPlayerCount(fPlayoutConfig, iPlaylist))
        return;
    const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>();
    // Asked before fStateLock is taken, so the engine is not called with the lock held. The
    // playlist index is checked against the engine's own count first.
    const bool automation = engine && iPlaylist < engine->GetPlaybackControlCount() &&
                            engine->GetPlaybackControl(iPlaylist)->GetAutomation();
    const QString title = iItem ? iItem->GetTitle() : QString();
    TMessages messages;
    {
        const std::lock_guard lock(fStateLock);
        const TDHDControlAPIPlayerConfig& config = fRun.PlayerConfig.At(iPlaylist, iPlayer);
        const TFader fader = FaderOf(config.Mixer, config.FaderChannel, config.Fader);
        if (!fader.IsValid())
            return;
        TPlayerInfo& info = fPlayerInfo.At(iPlaylist, iPlayer);
        const QString path = DHDControlAPIFaderPath(fader.Mixer, fader.Fader);
        // Under automation the channel is neither switched nor moved; the state logics and the
        // label below are still kept up to date.
        if (!automation) {
            const bool pausedOn = config.Options.Contains(dpoPausedChannelOn);
            // Channel switching compares the old state with iCurrentState, while the label further
            // down goes by iNewState. Nothing is sent if both states count as on or both as off,
            // so a move between two such states leaves the channel alone.
            const bool wasOn = IsChannelOnState(iOldState, pausedOn);
            const bool isOn = IsChannelOnState(iCurrentState, pausedOn);
            const bool switching = !config.Options.Contains(dpoDisableChannelOnOff);
            const bool motor = config.Options.Contains(dpoMotorFaderControl);
            if (isOn && !wasOn) {
                // A fader the console has already started keeps the position it was given by hand;
                // only one still closed is driven to 0 dB. The level goes out before the switch
                // when opening and after it when closing.
                if (motor && !info.FaderStartState)
                    messages.push_back(SetMessage(path + QStringLiteral("/fader"), CreatePersistentNumber(0)));
                if (switching)
                    messages.push_back(SetMessage(path + QStringLiteral("/on"), CreatePersistentBoolean(true)));
            } else if (wasOn && !isOn) {
                if (switching)
                    messages.push_back(SetMessage(path + QStringLiteral("/on"), CreatePersistentBoolean(false)));
                if (motor)
                    messages.push_back(SetMessage(path + QStringLiteral("/fader"), CreatePersistentNumber(cFaderClosed)));
            }
        }
        const TDHDPlayerState logicState = PlayerLogicState(iCurrentState);
        // Several player states share one logic state, so the logics are written only when that
        // one changes. LastDHDState is also the old state whose logic has to go off.
        if (logicState != info.LastDHDState) {
            SetStateLogics(config.StateLogic, info.LastDHDState, logicState, false, messages);
            info.LastDHDState = logicState;
        }
        // Labels need a fixed fader in the settings; a player tied by channel alone gets none.
        // Loading writes the title and emptying clears it, while other states leave the label
        // standing.
        if (config.Options.Contains(dpoChannelLabel) && config.Fader > 0) {
            if (iNewState == psLoaded)
                messages.push_back(SetMessage(path + QStringLiteral("/label"), CreatePersistentString(title)));
            else if (iNewState == psEmpty)
                messages.push_back(SetMessage(path + QStringLiteral("/label"), CreatePersistentString(QString())));
        }
    }
    Send(messages);
}

void TDHDControlAPIRemote::DoPlayerPFLChange(int iPlaylist, int iPlayer, bool iValue)
{
    TBaseJSONWebSocketRemote::DoPlayerPFLChange(iPlaylist, iPlayer, iValue);
    if (iPlayer < 0 || iPlayer >= ConfiguredPlayerCount(fPlayoutConfig, iPlaylist))
        return;
    TMessages messages;
    {
        const std::lock_guard lock(fStateLock);
        const TDHDControlAPIPlayerConfig& config = fRun.PlayerConfig.At(iPlaylist, iPlayer);
        const TFader fader = FaderOf(config.Mixer, config.FaderChannel, config.Fader);
        TPlayerInfo& info = fPlayerInfo.At(iPlaylist, iPlayer);
        // An equal value means the console is there already, mostly because HandlePFL caused this
        // very change.
        if (!config.Options.Contains(dpoPFL) || !fader.IsValid() || iValue == info.PFLState)
            return;
        messages.push_back(SetMessage(DHDControlAPIFaderPath(fader.Mixer, fader.Fader) + QStringLiteral("/pfl1"),
                                      CreatePersistentBoolean(iValue)));
        // The console's PFL now follows; a later change back must reach it too.
        info.PFLState = iValue;
    }
    Send(messages);
}

void TDHDControlAPIRemote::DoCartwallOnAirModeChange(TCartwallOnAirMode iOldMode, TCartwallOnAirMode iNewMode)
{
    TBaseJSONWebSocketRemote::DoCartwallOnAirModeChange(iOldMode, iNewMode);
    TMessages messages;
    {
        const std::lock_guard lock(fStateLock);
        const TDHDControlAPICartwallConfig& config = fRun.CartwallConfig;
        const TFader fader = FaderOf(config.Mixer, config.FaderChannel, config.Fader);
        // The cases below compare with what the console last reported and send only what differs.
        // fCartwallFaderStart and fCartwallPFL are not changed here; they follow when the console
        // reports the new values.
        if (fader.IsValid()) {
            const QString path = DHDControlAPIFaderPath(fader.Mixer, fader.Fader);
            const bool motor = config.Options.Contains(dcoMotorFaderControl);
            const bool switching = !config.Options.Contains(dcoDisableChannelOnOff);
            const auto set = [&](const char* iLeaf, TRef<IPersistentStorage> iValue) {
                messages.push_back(SetMessage(path + QLatin1String(iLeaf), std::move(iValue)));
            };
            const auto close = [&] {
                if (motor)
                    set("/fader", CreatePersistentNumber(cFaderClosed));
                if (switching)
                    set("/on", CreatePersistentBoolean(false));
            };
            switch (iNewMode) {
            case oamOnAir:
                if (!fCartwallFaderStart) {
                    if (motor)
                        set("/fader", CreatePersistentNumber(0));
                    if (switching)
                        set("/on", CreatePersistentBoolean(true));
                }
                if (fCartwallPFL)
                    set("/pfl1", CreatePersistentBoolean(false));
                break;
            // Off air undoes whatever is on at the console, fader start and PFL alike. PFL mode
            // closes the channel too but then needs PFL on, so the cartwall is not on air and in
            // PFL together.
            case oamOffAir:
                if (fCartwallFaderStart)
                    close();
                if (fCartwallPFL)
                    set("/pfl1", CreatePersistentBoolean(false));
                break;
            case oamPFL:
                if (fCartwallFaderStart)
                    close();
                if (!fCartwallPFL)
                    set("/pfl1", CreatePersistentBoolean(true));
                break;
            default:
                break;
            }
        }
        // Done even without a valid fader, since the mode also decides whether the cart logics
        // show their state or idle. The caller's lock covers fCartPlayerInfo and
        // fPreviousCartwallJSON.
        UpdateCartPlayers(messages);
    }
    Send(messages);
}

void TDHDControlAPIRemote::DoCartwallPlayerStateChange(int iPlayer, TPlayerState iOldState, TPlayerState iNewState)
{
    TBaseJSONWebSocketRemote::DoCartwallPlayerStateChange(iPlayer, iOldState, iNewState);
    TMessages messages;
    {
        const std::lock_guard lock(fStateLock);
        UpdateCartPlayers(messages);
    }
    Send(messages);
}

void TDHDControlAPIRemote::UpdateCartPlayers(TMessages& ioMessages)
{
    if (!fCartwall)
        return;
    TCartwallPlayerStateInfoArray states;
    fCartwall->GetActivePagePlayerStates(states);
    // Off air every cart is shown as idle, so a loaded cart lights its ready logic only once the
    // cartwall leaves that mode.
    const bool offAir = fLastCartwallOnAirMode == oamOffAir;
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(fPlayoutConfig); ++cart) {
        // The states are indexed by cart number from 1, the settings and fCartPlayerInfo from 0. A
        // cart beyond the active page's states counts as empty.
        const TPlayerState playerState = cart < states.size() ? states[cart].State : psEmpty;
        const TDHDPlayerState state = offAir ? psIdle : CartPlayerLogicState(playerState);
        int& last = fCartPlayerInfo[std::size_t(cart - 1)];
        if (last == int(state))
            continue;
        last = int(state);
        // The last state may be the -1 from a connect, when the console's logics are unknown. All
        // three are therefore written, and the psIdle passed as old state has no effect.
        SetStateLogics(fRun.CartPlayerConfig[std::size_t(cart - 1)].StateLogic, psIdle, state, true, ioMessages);
    }
    BuildButtonList(ioMessages);
}

void TDHDControlAPIRemote::BuildButtonList(TMessages& ioMessages)
{
    // A list number below 1 means that no button list is configured.
    const int list = fRun.CartwallConfig.ButtonList;
    if (list < 1)
        return;
    TCartwallPlayerStateInfoArray states;
    if (fCartwall)
        fCartwall->GetActivePagePlayerStates(states);
    TRef<IPersistentArray> entries = CreatePersistentArray();
    // Every configured cart gets an entry, empty ones too, because the console reports a press by
    // position; leaving one out would shift all carts after it.
    for (int cart = 1; cart <= ConfiguredCartPlayerCount(fPlayoutConfig); ++cart) {
        const TCartwallPlayerStateInfo info = cart < states.size() ? states[cart] : TCartwallPlayerStateInfo();
        const TRef<IPersistentObject> entry = entries->AddObject();
        QString label = QString::number(cart);
        // Cart 3 titled "Jingle Morning" gets the label "3\Jingle M", an empty cart 3 just "3".
        if (info.State != psEmpty)
            label += u'\\' + info.Title.left(8);
        entry->SetString(QStringLiteral("label"), label);
        // Playing and fading share one colour, paused and stopped the other. Any other state gets
        // no colour members at all.
        if (info.State == psPlaying || info.State == psFading) {
            entry->SetBoolean(QStringLiteral("background"), true);
            entry->SetString(QStringLiteral("color"), QStringLiteral("b40000"));
        } else if (info.State == psPaused || info.State == psStopped) {
            entry->SetBoolean(QStringLiteral("background"), true);
            entry->SetString(QStringLiteral("color"), QStringLiteral("2ecc71"));
        }
    }
    TRef<IPersistentObject> params = CreatePersistentObject();
    params->SetNumber(QStringLiteral("list"), list);
    params->SetArray(QStringLiteral("entries"), entries);
    const TRef<IPersistentObject> message = RPCMessage(QStringLiteral("setextlist"), params);
    const QString text = message->AsJSon(false, false);
    // The whole message is compared as text, so player changes that alter neither label nor colour
    // send nothing. The stored text must be cleared for a new connection, as DoTurnOn and
    // DoAfterConnect do.
    if (text == fPreviousCartwallJSON)
        return;
    fPreviousCartwallJSON = text;
    ioMessages.push_back(message);
}

// ---- nodes set by scripts ----

void TDHDControlAPIRemote::QueryNode(const QString& iPath)
{
    // Goes straight to SendJSON, unlike the hooks: there is no IsReady check, and an exception
    // leaves the method instead of being swallowed. The answer arrives in DoJSONMessage as a "get"
    // and acts like any other reported value, so querying a configured logic can run its command.
    SendJSON(PathMessage(QStringLiteral("get"), iPath).Get());
}

void TDHDControlAPIRemote::SetNodeValue(const QString& iPath, const IPersistentStorage* iValue)
{
    // The message needs a value of its own, so the caller's const one is cloned. A null pointer is
    // sent as JSON null, not left out.
    SendJSON(SetMessage(iPath, iValue ? iValue->Clone() : TRef<IPersistentStorage>(CreatePersistentNull())).Get());
}

void TDHDControlAPIRemote::SetNodeValueString(const QString& iPath, const QString& iValue)
{
    SendJSON(SetMessage(iPath, CreatePersistentString(iValue)).Get());
}

void TDHDControlAPIRemote::SetNodeValueNumber(const QString& iPath, float iValue)
{
    SendJSON(SetMessage(iPath, CreatePersistentNumber(iValue)).Get());
}

void TDHDControlAPIRemote::SetNodeValueBoolean(const QString& iPath, bool iValue)
{
    SendJSON(SetMessage(iPath, CreatePersistentBoolean(iValue)).Get());
}
