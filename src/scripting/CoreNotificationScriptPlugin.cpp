/*
 * Translates program messages into script procedure calls and runs the script's own timers. Class
 * attributes subscribe to the announcements, BindMethods ties each procedure name to a routine
 * field, and DoProcessMessage cuts the wanted values out of the message data and calls the
 * routine. Timers form a loop of their own: EnableTimerEx records an ID with a random value and
 * posts a delayed message, which comes back through DoProcessMessage to HandleTimer, which calls
 * the script and posts the next one. The timer table is the state these share, guarded by
 * fTimersLock.
 */
#include "scripting/CoreNotificationScriptPlugin.h"

#include "Cartwall/CartwallItemIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/SystemLogEntry.h"
#include "Playout/PlayerControlIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QRandomGenerator>

namespace {

const QString cSimpleTimer = QString::fromLatin1(TCoreNotificationScriptPlugin::cSimpleTimerID);

// The events, in declaration order: the field is "f" and the procedure's name.
#define KV_SCRIPT_EVENTS(X)                                                                                          \
    X(OnOnAir) X(OnOffAir) X(OnAutomationOn) X(OnAutomationOff) X(OnPlayerStart) X(OnPlayerStop)                      \
    X(OnPlayerEOFWarning) X(OnPlayerStateChange) X(OnPlayerPFLOn) X(OnPlayerPFLOff) X(OnPlaylistChange)              \
    X(OnCartwallPlayerStart) X(OnCartwallPlayerStop) X(OnCartwallPlayerEOFWarning) X(OnCartwallOnAirModeChange)      \
    X(OnCartwallPlayerStateChange) X(OnCartwallPlayerStateChangeEx) X(OnCartwallActivePageChange) X(OnItemStart)     \
    X(OnItemStop) X(OnItemCueMarker) X(OnItemMetadata) X(OnPFLOn) X(OnPFLOff) X(OnExtPFLOn) X(OnExtPFLOff)           \
    X(OnPlaylistEmpty) X(OnExecuteCommand) X(OnTimerEx) X(OnTimer) X(OnRuntimeDataChange) X(OnSerialData)           \
    X(OnSystemLog) X(OnAfterEditPlaylistItem)

// Script arguments carry objects as the base interface type, the same type InterfaceOf asks a
// variant for. A null object becomes a variant with an empty reference, so the number of arguments
// stays the same.
QVariant Interface(IInterface* iObject)
{
    return QVariant::fromValue(TRef<IInterface>(iObject));
}

TRef<IInterface> InterfaceOf(const QVariant& iValue)
{
    return iValue.value<TRef<IInterface>>();
}

void Call(const TScriptRoutine& iRoutine, const QVariantList& iArguments)
{
    if (iRoutine)
        iRoutine(iArguments);
}

} // namespace

KV_DEFINE_CLASS(TCoreNotificationScriptPlugin, [](TClassInfoBuilder<TCoreNotificationScriptPlugin>& b) {
    // MSG_SCRIPT_TIMER is not in this list, because PostTimer addresses it straight to the owner's
    // queue. An announcement handled in DoProcessMessage but left out here would not be subscribed
    // to by this class.
    for (const TMessageType type :
         {MSG_INSTANCE_ONAIRCHANGE, MSG_PLAYBACKCONTROL_AUTOMATIONON, MSG_PLAYBACKCONTROL_AUTOMATIONOFF,
          MSG_PLAYERCONTROL_START, MSG_PLAYERCONTROL_STOP, MSG_PLAYERCONTROL_EOFWARNING, MSG_PLAYERCONTROL_STATECHANGE,
          MSG_PLAYERCONTROL_PFLON, MSG_PLAYERCONTROL_PFLOFF, MSG_CARTWALLCONTROL_ONAIRMODECHANGE,
          MSG_CARTWALLCONTROL_PLAYERSTATECHANGE, MSG_CARTPLAYERCONTROL_START, MSG_CARTPLAYERCONTROL_STOP,
          MSG_CARTPLAYERCONTROL_EOFWARNING, MSG_CARTWALLCONTROL_ACTIVEPAGECHANGE, MSG_ITEM_START, MSG_ITEM_STOP,
          MSG_ITEM_CURRENTTITLE, MSG_PFLSOURCECONTROL_START, MSG_PFLSOURCECONTROL_STOP, MSG_EXTPFLSOURCECONTROL_START,
          MSG_EXTPFLSOURCECONTROL_STOP, MSG_PLAYBACKCONTROL_PLAYLISTEMPTY, MSG_EXECUTE, MSG_PLAYLIST_CHANGE,
          MSG_RUNTIMEDATA_CHANGE, MSG_COMPORT_DATA, MSG_AFTEREDITPLAYLISTITEM, MSG_SYSTEMLOG_LOG,
          MSG_ONAIRSOURCECONTROL_MARKER})
        b.Attribute(SubscribeToAttribute(type));
})

TCoreNotificationScriptPlugin::TCoreNotificationScriptPlugin(IInstanceData* iInstance, TMessageHandle iMessageHandle)
    : TBaseNotificationScriptPlugin(iInstance), fMessageHandle(iMessageHandle)
{
}

TCoreNotificationScriptPlugin::~TCoreNotificationScriptPlugin() = default;

QStringList TCoreNotificationScriptPlugin::EventNames()
{
#define KV_NAME(Name) QStringLiteral(#Name),
    return {KV_SCRIPT_EVENTS(KV_NAME)};
#undef KV_NAME
}

void TCoreNotificationScriptPlugin::BindMethods(TScriptMethodBinder& ioBinder)
{
    TBaseNotificationScriptPlugin::BindMethods(ioBinder);
#define KV_BIND(Name) ioBinder.Bind("f" #Name, f##Name);
    KV_SCRIPT_EVENTS(KV_BIND)
#undef KV_BIND
}

// Each closure captures this, so the plugin has to live as long as the script can call these
// procedures. The simple timer is an ordinary ID timer under the fixed ID cSimpleTimer, which is
// why both pairs share the same two methods.
void TCoreNotificationScriptPlugin::OnCompile(IScript* iScript)
{
    iScript->AddFunction(QStringLiteral("procedure EnableTimerEx(iID: string; iInterval: integer);"),
                         [this](const QVariantList& a) {
                             EnableTimerEx(a.value(0).toString(), a.value(1).toInt());
                             return QVariant();
                         });
    iScript->AddFunction(QStringLiteral("procedure EnableTimer(iInterval: integer);"), [this](const QVariantList& a) {
        EnableTimerEx(cSimpleTimer, a.value(0).toInt());
        return QVariant();
    });
    iScript->AddFunction(QStringLiteral("procedure DisableTimerEx(iID: string);"), [this](const QVariantList& a) {
        DisableTimerEx(a.value(0).toString());
        return QVariant();
    });
    iScript->AddFunction(QStringLiteral("procedure DisableTimer;"), [this](const QVariantList&) {
        DisableTimerEx(cSimpleTimer);
        return QVariant();
    });
}

// Starts or restarts a timer. The insert replaces the entry of the same ID, and with it the random
// value that messages under way must match: enabled with 17 and then again with 42, the message
// carrying 17 finds 42 in the table and ends its chain.
void TCoreNotificationScriptPlugin::EnableTimerEx(const QString& iID, int iInterval)
{
    const int random = int(QRandomGenerator::global()->bounded(2147483647u));
    const int interval = std::max(iInterval, 0);
    {
        // The entry must stand before the message is posted, or a short interval could let
        // HandleTimer find nothing. The lock ends with this block, so it is not held while the
        // dispatcher runs.
        const std::lock_guard lock(fTimersLock);
        fTimers.insert(iID, {random, interval});
    }
    PostTimer(iID, random, interval);
}

// A message already posted is not recalled; HandleTimer drops it when it finds no entry. An
// unknown ID changes nothing.
void TCoreNotificationScriptPlugin::DisableTimerEx(const QString& iID)
{
    const std::lock_guard lock(fTimersLock);
    fTimers.remove(iID);
}

// The data order, ID then random value, is what HandleTimer reads back. Without an instance or a
// dispatcher nothing is posted, and the table entry stays without effect.
void TCoreNotificationScriptPlugin::PostTimer(const QString& iID, int iRandomValue, int iInterval) const
{
    if (IMessageDispatcher* dispatcher = Instance() ? Instance()->GetMessageDispatcher() : nullptr)
        dispatcher->PostMessageDelayed(fMessageHandle, GetObjectID(), iInterval, MSG_SCRIPT_TIMER,
                                       TVariantArray{iID, iRandomValue}, {});
}

void TCoreNotificationScriptPlugin::HandleTimer(const TMessageRec& iMessage)
{
    const QString id = iMessage.Data.value(0).toString();
    const int random = iMessage.Data.value(1).toInt();
    // Copies the interval out under the lock and releases it before the script runs. The handler
    // may call EnableTimer or DisableTimer, which take the same non-recursive mutex and would
    // otherwise deadlock.
    const auto current = [&](int& oInterval) {
        const std::lock_guard lock(fTimersLock);
        const auto found = fTimers.constFind(id);
        if (found == fTimers.constEnd() || found->RandomValue != random)
            return false;
        oInterval = found->Interval;
        return true;
    };
    int interval = 0;
    if (!current(interval))
        return;  // disabled, or enabled anew: this chain ends
    if (id == cSimpleTimer)
        Call(fOnTimer, {});
    else
        Call(fOnTimerEx, {id});
    // The handler may have changed the timer; the next message finds out.
    PostTimer(id, random, interval);
}

void TCoreNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseNotificationScriptPlugin::DoProcessMessage(iMessage);
    const TVariantArray& d = iMessage.Data;
    // A data array shorter than a rule expects is that message's error.
    const auto at = [&](qsizetype i) -> const QVariant& {
        if (i >= d.size())
            throw EArgumentOutOfRangeException(
                QStringLiteral("Message %1 carries %2 values, not %3").arg(iMessage.MessageType).arg(d.size()).arg(i + 1));
        return d.at(i);
    };
    // Both ends are included: range(1, 3) gives values 1, 2 and 3, and fails as a whole when value
    // 3 is missing.
    const auto range = [&](qsizetype iFrom, qsizetype iTo) {
        QVariantList values;
        for (qsizetype i = iFrom; i <= iTo; ++i)
            values << at(i);
        return values;
    };
    // Player messages begin with the player's type, so the script's arguments start at index 1 and
    // events of other player types are ignored.
    const auto ordinaryPlayer = [&] { return at(0).toInt() == int(ptOrdinaryPlayer); };
    // Leads with the item's index, the cartwall item and its playlist item, then adds iMore. When
    // value 0 holds no cartwall item, the script still gets those three arguments: -1 and two
    // empty references.
    const auto cartItem = [&](const TScriptRoutine& iRoutine, QVariantList iMore) {
        if (!iRoutine)
            return;
        const TRef<IAudioCartwallItem> item = Query<IAudioCartwallItem>(InterfaceOf(at(0)).Get());
        QVariantList args{item ? item->GetIndex() : -1, Interface(item.Get()),
                          Interface(item ? item->GetPlaylistItem().Get() : nullptr)};
        iRoutine(args + iMore);
    };

    switch (iMessage.MessageType) {
    case MSG_INSTANCE_ONAIRCHANGE: Call(at(0).toBool() ? fOnOnAir : fOnOffAir, {}); break;
    case MSG_PLAYBACKCONTROL_AUTOMATIONON: Call(fOnAutomationOn, {at(0)}); break;
    case MSG_PLAYBACKCONTROL_AUTOMATIONOFF: Call(fOnAutomationOff, {at(0)}); break;
    case MSG_PLAYERCONTROL_START:
        // The routine is tested first, so a message with too few values raises nothing for a
        // script that has no handler.
        if (fOnPlayerStart && ordinaryPlayer())
            fOnPlayerStart(range(1, 3));
        break;
    case MSG_PLAYERCONTROL_STOP:
        if (fOnPlayerStop && ordinaryPlayer())
            fOnPlayerStop(range(1, 4));
        break;
    case MSG_PLAYERCONTROL_EOFWARNING:
        if (fOnPlayerEOFWarning && ordinaryPlayer())
            fOnPlayerEOFWarning(range(1, 2));
        break;
    case MSG_PLAYERCONTROL_STATECHANGE:
        if (fOnPlayerStateChange && ordinaryPlayer())
            fOnPlayerStateChange(range(1, 5));
        break;
    case MSG_PLAYERCONTROL_PFLON:
    case MSG_PLAYERCONTROL_PFLOFF: {
        // Both cases share the layout; the third argument is the instance's PFL count at the time
        // of the call, not a value of the message.
        const TScriptRoutine& routine = iMessage.MessageType == MSG_PLAYERCONTROL_PFLON ? fOnPlayerPFLOn : fOnPlayerPFLOff;
        if (routine && ordinaryPlayer())
            routine(range(1, 2) << Instance()->GetPFLCount());
        break;
    }
    case MSG_CARTWALLCONTROL_ONAIRMODECHANGE: Call(fOnCartwallOnAirModeChange, range(0, 1)); break;
    case MSG_CARTWALLCONTROL_PLAYERSTATECHANGE:
        // One message feeds both procedures, the plain one with values 0 to 5, the Ex one with
        // value 6 as well. An exception from the first keeps the second from being called.
        if (fOnCartwallPlayerStateChange)
            fOnCartwallPlayerStateChange(range(0, 5));
        if (fOnCartwallPlayerStateChangeEx)
            fOnCartwallPlayerStateChangeEx(range(0, 6));
        break;
    case MSG_CARTWALLCONTROL_ACTIVEPAGECHANGE: Call(fOnCartwallActivePageChange, range(0, 1)); break;
    case MSG_CARTPLAYERCONTROL_START: cartItem(fOnCartwallPlayerStart, {}); break;
    case MSG_CARTPLAYERCONTROL_STOP:
        // at(1) is evaluated before cartItem can test the routine, hence the test out here.
        if (fOnCartwallPlayerStop)
            cartItem(fOnCartwallPlayerStop, {at(1)});
        break;
    case MSG_CARTPLAYERCONTROL_EOFWARNING: cartItem(fOnCartwallPlayerEOFWarning, {}); break;
    // The conditional keeps range from being evaluated, and from throwing, when the script has no
    // handler.
    case MSG_ITEM_START: Call(fOnItemStart, fOnItemStart ? range(0, 3) : QVariantList()); break;
    case MSG_ITEM_STOP: Call(fOnItemStop, fOnItemStop ? range(0, 4) : QVariantList()); break;
    case MSG_ONAIRSOURCECONTROL_MARKER: Call(fOnItemCueMarker, fOnItemCueMarker ? range(0, 1) : QVariantList()); break;
    case MSG_ITEM_CURRENTTITLE:
        if (fOnItemMetadata)
            fOnItemMetadata({at(0), at(2)});
        break;
    case MSG_PFLSOURCECONTROL_START: Call(fOnPFLOn, fOnPFLOn ? range(0, 1) : QVariantList()); break;
    case MSG_PFLSOURCECONTROL_STOP: Call(fOnPFLOff, fOnPFLOff ? range(0, 1) : QVariantList()); break;
    case MSG_EXTPFLSOURCECONTROL_START: Call(fOnExtPFLOn, fOnExtPFLOn ? range(0, 1) : QVariantList()); break;
    case MSG_EXTPFLSOURCECONTROL_STOP: Call(fOnExtPFLOff, fOnExtPFLOff ? range(0, 1) : QVariantList()); break;
    case MSG_PLAYBACKCONTROL_PLAYLISTEMPTY: Call(fOnPlaylistEmpty, fOnPlaylistEmpty ? range(0, 0) : QVariantList()); break;
    case MSG_EXECUTE: Call(fOnExecuteCommand, fOnExecuteCommand ? QVariantList{at(0).toString()} : QVariantList()); break;
    case MSG_PLAYLIST_CHANGE: {
        // Only changes with the lowest bit set go on: 5 passes, 4 does not.
        if (!fOnPlaylistChange || (at(0).toUInt() & 1) == 0)
            break;
        TRef<IPlayoutEngine> engine;
        if (!TryGetPlayoutEngine(Instance(), engine))
            break;
        // The message names its sender by object ID, while the script is told an index, so the
        // controls are searched for the ID. A sender that is no playback control of the engine
        // leads to no call.
        for (int index = 0; index < engine->GetPlaybackControlCount(); ++index) {
            const TRef<IObservable> control = Query<IObservable>(engine->GetPlaybackControl(index).Get());
            if (control && control->GetObjectID() == iMessage.Sender) {
                fOnPlaylistChange({index});
                break;
            }
        }
        break;
    }
    case MSG_SCRIPT_TIMER: HandleTimer(iMessage); break;
    case MSG_RUNTIMEDATA_CHANGE: Call(fOnRuntimeDataChange, fOnRuntimeDataChange ? range(0, 1) : QVariantList()); break;
    case MSG_COMPORT_DATA:
        if (fOnSerialData) {
            const QVariant& data = at(1);
            // The received bytes as an 8-bit string.
            fOnSerialData({at(0).toString(),
                           data.metaType() == QMetaType::fromType<QByteArray>() ? QString::fromLatin1(data.toByteArray())
                                                                                : data.toString()});
        }
        break;
    case MSG_SYSTEMLOG_LOG:
        if (fOnSystemLog) {
            // The entry travels in ExtData, not in the data array; a different payload is passed
            // over without a call.
            if (const TRef<IDataWrapper<TSystemLogEntry>> entry = Query<IDataWrapper<TSystemLogEntry>>(iMessage.ExtData.Get())) {
                const TSystemLogEntry value = entry->GetData();
                fOnSystemLog({int(value.LogLevel), value.LogMessage});
            }
        }
        break;
    case MSG_AFTEREDITPLAYLISTITEM: Call(fOnAfterEditPlaylistItem, fOnAfterEditPlaylistItem ? range(0, 0) : QVariantList()); break;
    default: break;
    }
}
