/*
 * Keeps a remote's picture of the on-air, PFL, automation and voice-track states and turns
 * messages into calls of hooks. The constructor reads the current states, AfterConstruction
 * subscribes to the changes, and DoProcessMessage applies them. Playout messages take a further
 * step through DispatchPlayoutMessage, which checks their length and unpacks them for the Do...
 * hooks, but only for classes whose configuration observes the playout. In the other direction,
 * commands leave the remote as MSG_REMOTE_COMMAND notifications to its observers.
 */
#include "Remotes/Core/BaseRemote.h"

#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "GUI/VTModuleIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"

namespace {

// The instance broadcasts its state changes; the playout kinds reach only
// classes that observe the playout, in this order.
constexpr TMessageType cInstanceMessages[] = {MSG_INSTANCE_ONAIRCHANGE, MSG_INSTANCE_PFLON, MSG_INSTANCE_PFLOFF,
                                              MSG_INSTANCE_EXTPFLON, MSG_INSTANCE_EXTPFLOFF};
// Each kind listed here has its case in DispatchPlayoutMessage; one added without a case would be
// subscribed to and then dropped.
constexpr TMessageType cPlayoutMessages[] = {
    MSG_PLAYBACKCONTROL_AUTOMATIONON, MSG_PLAYBACKCONTROL_AUTOMATIONOFF, MSG_PLAYERCONTROL_STATECHANGE,
    MSG_PLAYERCONTROL_PFLON,          MSG_PLAYERCONTROL_PFLOFF,          MSG_PLAYERCONTROL_EOFWARNING,
    MSG_CARTWALLCONTROL_ONAIRMODECHANGE, MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, MSG_VT_START, MSG_VT_STOP};

const QVariant& Element(const TMessageRec& iMessage, int iIndex)
{
    if (iIndex >= iMessage.Data.size())
        throw EArgumentOutOfRangeException(QStringLiteral("Range check error: message %1 has %2 data elements")
                                               .arg(static_cast<int>(iMessage.MessageType))
                                               .arg(iMessage.Data.size()));
    return iMessage.Data[iIndex];
}

// Checks the count first, so no hook runs for a short message.
void RequireElements(const TMessageRec& iMessage, int iCount)
{
    // Asking for the last needed element is enough: for a count of 7 that is index 6, which throws
    // if the message has only 6 elements.
    Element(iMessage, iCount - 1);
}

int IntOf(const TMessageRec& iMessage, int iIndex)
{
    return Element(iMessage, iIndex).toInt();
}

template <class E>
E EnumOf(const TMessageRec& iMessage, int iIndex)
{
    return static_cast<E>(IntOf(iMessage, iIndex));
}

} // namespace

// ---- TBaseRemoteClassConfig ----

KV_DEFINE_CLASS(TBaseRemoteClassConfig, [](TClassInfoBuilder<TBaseRemoteClassConfig>&) {})

TBaseRemoteClassConfig::TBaseRemoteClassConfig(TClass iClass)
    : TSerializableObjectClassConfig(iClass)
{
}

void TBaseRemoteClassConfig::HandleAttribute(const TCustomAttribute& iAttribute)
{
    TInherited::HandleAttribute(iAttribute);
    // Other attributes are left to the inherited handler; if this one is given more than once, the
    // last value handled counts.
    if (const auto* observe = AttributeAs<ObservePlayoutAttribute>(iAttribute))
        fObservePlayout = observe->Value();
}

// ---- TBaseRemote ----

KV_DEFINE_CLASS(TBaseRemote, [](TClassInfoBuilder<TBaseRemote>& b) {
    b.Attribute(ClassTypeDescriptionAttribute(QStringLiteral("Remote control")));
    b.Attribute(PersistentXMLNodeNameAttribute(QStringLiteral("Remote")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Attribute(ClassConfigClassAttribute(ClassOf<TBaseRemoteClassConfig>()));
    b.Implements<IRemote>();
})

TBaseRemote::TBaseRemote(IInstanceData* iInstance)
    : TConfigObject(iInstance)
    , fPlayoutConfig(iInstance->GetPlayoutConfig())
{
    // Either module may be absent, so every later use tests its pointer first.
    if (IModuleList* modules = iInstance->GetModules()) {
        fPlayoutModule = modules->Find<IPlayoutModule>(false);
        fVTModule = modules->Find<IVTModule>(false);
    }
    // Messages report only changes, so without these reads a remote made while on air would show
    // off air until the next change.
    fGlobalStates[gsOnAir] = iInstance->GetOnAir();
    // The count becomes a flag: 0 is off, 1 and 2 are both on.
    fGlobalStates[gsPFL] = iInstance->GetPFLCount() > 0;
    fGlobalStates[gsExtPFL] = iInstance->GetExtPFLCount() > 0;
    fGlobalStates[gsVTActive] = fVTModule && fVTModule->IsStarted();
    if (const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>()) {
        // The count is tested first, so playlist 0 is not asked for when the engine has none.
        fGlobalStates[gsAutomation1] =
            engine->GetPlaybackControlCount() > 0 && engine->GetPlaybackControl(0)->GetAutomation();
        if (const TRef<ICartwallControl> cartwall = engine->GetCartwallControl())
            fLastCartwallOnAirMode = cartwall->GetOnAirMode();
    }
}

TBaseRemote::~TBaseRemote() = default;

void TBaseRemote::AfterConstruction()
{
    TConfigObject::AfterConstruction();
    TMessageQueue* queue = MessageQueue();
    if (!queue)
        return;
    for (TMessageType type : cInstanceMessages)
        queue->SubscribeToMessage(type);
    // A class that does not observe the playout keeps the automation, voice-track and cartwall
    // values the constructor read.
    if (GetRemoteClassConfig().ObservePlayout()) {
        for (TMessageType type : cPlayoutMessages)
            queue->SubscribeToMessage(type);
    }
}

const TBaseRemoteClassConfig& TBaseRemote::GetRemoteClassConfig() const
{
    // The lookup goes by the object's own class, so a derived remote is judged by its own
    // configuration.
    return ::GetClassConfig<TBaseRemoteClassConfig>(ClassConfig().Class());
}

bool TBaseRemote::GetGlobalState(TRemoteGlobalState iState) const
{
    return RunInRead([&] { return fGlobalStates[iState]; });
}

void TBaseRemote::ExecuteCommand(const QString& iCommand)
{
    if (iCommand.isEmpty())
        return;
    // Nothing is executed here: whoever observes this remote receives the text and acts on it.
    NotifyObservers(MSG_REMOTE_COMMAND, TVariantArray{iCommand}, {});
}

void TBaseRemote::ExecuteCommandFmt(const QString& iFormat, const QVariantList& iArgs)
{
    QString text = iFormat;
    // Each pass fills the lowest numbered marker left: "PLAYER %1 %2" with 1 and PLAY becomes
    // "PLAYER 1 %2", then "PLAYER 1 PLAY".
    for (const QVariant& arg : iArgs)
        text = text.arg(arg.toString());
    ExecuteCommand(text);
}

void TBaseRemote::ExecuteGlobalStateCommand(TRemoteGlobalState iState, bool iValue)
{
    switch (iState) {
    case gsOnAir:
        ExecuteCommand(iValue ? QStringLiteral("ON AIR") : QStringLiteral("OFF AIR"));
        break;
    case gsAutomation1:
        ExecuteCommand(iValue ? QStringLiteral("AUTOMATION 1 ON") : QStringLiteral("AUTOMATION 1 OFF"));
        break;
    // The PFL and voice-track states have no command of their own, so they are ignored.
    default:
        break;
    }
}

void TBaseRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TConfigObject::DoProcessMessage(iMessage);
    // A disabled or inactive remote stops here: no state changes and no hook runs.
    if (!GetEnabled() || !GetActive())
        return;
    switch (iMessage.MessageType) {
    case MSG_INSTANCE_ONAIRCHANGE:
        SetGlobalState(gsOnAir, Element(iMessage, 0).toBool());
        break;
    case MSG_INSTANCE_PFLON:
        SetGlobalState(gsPFL, true);
        break;
    case MSG_INSTANCE_PFLOFF:
        SetGlobalState(gsPFL, false);
        break;
    case MSG_INSTANCE_EXTPFLON:
        SetGlobalState(gsExtPFL, true);
        break;
    case MSG_INSTANCE_EXTPFLOFF:
        SetGlobalState(gsExtPFL, false);
        break;
    default:
        // The same setting that decides the subscription guards the dispatch, so a playout message
        // that arrives some other way is ignored too.
        if (GetRemoteClassConfig().ObservePlayout())
            DispatchPlayoutMessage(iMessage);
        break;
    }
}

void TBaseRemote::DispatchPlayoutMessage(const TMessageRec& iMessage)
{
    switch (iMessage.MessageType) {
    case MSG_PLAYBACKCONTROL_AUTOMATIONON:
    case MSG_PLAYBACKCONTROL_AUTOMATIONOFF:
        // Element 0 is the playlist, and only the first one drives gsAutomation1, matching what
        // the constructor reads.
        if (IntOf(iMessage, 0) == 0)
            SetGlobalState(gsAutomation1, iMessage.MessageType == MSG_PLAYBACKCONTROL_AUTOMATIONON);
        break;
    case MSG_VT_START:
        SetGlobalState(gsVTActive, true);
        break;
    case MSG_VT_STOP:
        SetGlobalState(gsVTActive, false);
        break;
    case MSG_PLAYERCONTROL_STATECHANGE: {
        // Elements 1 to 6 are read below, two of them by direct index, so the length has to be
        // checked before.
        RequireElements(iMessage, 7);
        const int playlist = IntOf(iMessage, 1);
        const int player = IntOf(iMessage, 2);
        const auto newState = EnumOf<TPlayerState>(iMessage, 4);
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(iMessage.Data[5].value<TRef<IInterface>>().Get());
        // The hook gets both the state from the message and the player's state now, because the
        // player may have moved on while the message waited in the queue. The item is a bare
        // pointer that the local reference holds for the length of the call, and it may be null.
        DoPlayerStateChange(playlist, player, EnumOf<TPlayerState>(iMessage, 3), newState,
                            CurrentPlayerState(playlist, player, newState), item.Get(), iMessage.Data[6].toBool());
        break;
    }
    case MSG_PLAYERCONTROL_PFLON:
    case MSG_PLAYERCONTROL_PFLOFF:
        RequireElements(iMessage, 3);
        DoPlayerPFLChange(IntOf(iMessage, 1), IntOf(iMessage, 2),
                          iMessage.MessageType == MSG_PLAYERCONTROL_PFLON);
        break;
    case MSG_PLAYERCONTROL_EOFWARNING:
        RequireElements(iMessage, 3);
        DoPlayerEOFWarning(IntOf(iMessage, 1), IntOf(iMessage, 2));
        break;
    case MSG_CARTWALLCONTROL_ONAIRMODECHANGE:
        // The cartwall messages are read from element 0, unlike the player messages above, whose
        // playlist and player are elements 1 and 2.
        RequireElements(iMessage, 2);
        DoCartwallOnAirModeChange(EnumOf<TCartwallOnAirMode>(iMessage, 0), EnumOf<TCartwallOnAirMode>(iMessage, 1));
        break;
    case MSG_CARTWALLCONTROL_PLAYERSTATECHANGE:
        RequireElements(iMessage, 3);
        DoCartwallPlayerStateChange(IntOf(iMessage, 0), EnumOf<TPlayerState>(iMessage, 1),
                                    EnumOf<TPlayerState>(iMessage, 2));
        break;
    default:
        break;
    }
}

// Returns iFallback when there is no engine, no such playlist or no such player. With two
// playlists, 0 and 1 are looked up, while -1 and 2 fall back.
TPlayerState TBaseRemote::CurrentPlayerState(int iPlaylist, int iPlayer, TPlayerState iFallback) const
{
    const TRef<IPlayoutEngine> engine = fPlayoutModule ? fPlayoutModule->GetEngine() : TRef<IPlayoutEngine>();
    if (!engine || iPlaylist < 0 || iPlaylist >= engine->GetPlaybackControlCount())
        return iFallback;
    const TRef<IPlaylistPlayerControl> player = engine->GetPlaybackControl(iPlaylist)->GetPlayer(iPlayer);
    // The published state: feedback never waits for the playlist's lock.
    return player ? player->GetSnapshot().State : iFallback;
}

void TBaseRemote::SetGlobalState(TRemoteGlobalState iState, bool iValue)
{
    fGlobalStates[iState] = iValue;
}

// The empty hooks let the dispatcher call them without a test; a derived remote fills in those it
// reports.
void TBaseRemote::DoPlayerStateChange(int, int, TPlayerState, TPlayerState, TPlayerState, IPlaylistItem*, bool) {}

void TBaseRemote::DoPlayerPFLChange(int, int, bool) {}

void TBaseRemote::DoPlayerEOFWarning(int, int) {}

// The one hook that does work here: a derived version that does not call it leaves
// fLastCartwallOnAirMode at the earlier mode.
void TBaseRemote::DoCartwallOnAirModeChange(TCartwallOnAirMode, TCartwallOnAirMode iNewMode)
{
    fLastCartwallOnAirMode = iNewMode;
}

void TBaseRemote::DoCartwallPlayerStateChange(int, TPlayerState, TPlayerState) {}
