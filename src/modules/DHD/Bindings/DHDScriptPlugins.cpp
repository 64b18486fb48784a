/*
 * Connects scripts and DHD remotes in both directions. TDHDScriptPlugin adds the bindings when a
 * script is created and three lookup functions when it is compiled, so the script can fetch a
 * remote and call it. TDHDNotificationScriptPlugin subscribes to messages on construction, finds
 * the script's event procedures after compilation and calls the matching one for a message. Its
 * set of procedures is shared between compiling, finalising and message handling, so it is guarded
 * by a lock and copied out before use.
 */
#include "modules/DHD/Bindings/DHDScriptPlugins.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/BaseList.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"
#include "modules/DHD/Bindings/DHDTypesBinding.h"

namespace {

// A QVariant remembers the exact type put into it. Converting to TRef<IInterface> first gives the
// receiver one type to unpack, whichever remote it is; an empty reference becomes a variant
// holding an empty reference, not an invalid variant.
QVariant AsVariant(const TRef<IInterface>& iValue)
{
    return QVariant::fromValue(iValue);
}

// The iIndex-th remote implementing I; the lookup's own message ("No such
// item") goes into the script's.
template <class I>
TRef<IInterface> LocateRemote(IInstanceData* iInstance, int iIndex)
{
    // A missing instance or controller raises the same kind of error as a failed lookup, so the
    // script then reads "Unable to locate remote: No such item".
    try {
        IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
        if (!controller)
            throw EListError(QStringLiteral("No such item"));
        return TRef<IInterface>(FindItemByGUID<I>(*controller, iIndex).Get());
    } catch (const Exception& error) {
        throw EMessage(QStringLiteral("Unable to locate remote: %1").arg(error.Message()));
    }
}

} // namespace

// ---- TDHDScriptPlugin ----

KV_DEFINE_CLASS(TDHDScriptPlugin, [](TClassInfoBuilder<TDHDScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDScriptPlugin")));
})

TDHDScriptPlugin::TDHDScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TDHDScriptPlugin::~TDHDScriptPlugin() = default;

// OnCompile takes these by position, so their order must match the indexes 0 to 2 used there.
QStringList TDHDScriptPlugin::FunctionHeaders()
{
    return {QStringLiteral("function DHDRemote(iIndex: integer): IDHDRemote;"),
            QStringLiteral("function RM2200DRemote(iIndex: integer): IRM2200DRemote;"),
            QStringLiteral("function DHDControlAPIRemote(iIndex: integer): IDHDControlAPIRemote;")};
}

void TDHDScriptPlugin::OnCreate(IScript* iScript)
{
    // The two names added next are the ones registered by this call, so it has to come first.
    RegisterDHDScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("DHDTypes"));
    iScript->AddPSPlugin(QStringLiteral("DHDInterfaces"));
}

void TDHDScriptPlugin::OnCompile(IScript* iScript)
{
    // The functions capture the instance pointer and not the plug-in, so they do not rely on the
    // plug-in staying alive, but the instance must outlive the script.
    IInstanceData* instance = Instance();
    const QStringList headers = FunctionHeaders();
    // value(0) yields an invalid variant for an empty argument list, which toInt() turns into 0,
    // the first remote.
    iScript->AddFunction(headers[0], [instance](const QVariantList& iArguments) {
        return AsVariant(LocateRemote<IDHDRemote>(instance, iArguments.value(0).toInt()));
    });
    iScript->AddFunction(headers[1], [instance](const QVariantList& iArguments) {
        return AsVariant(LocateRemote<IRM2200DRemote>(instance, iArguments.value(0).toInt()));
    });
    iScript->AddFunction(headers[2], [instance](const QVariantList& iArguments) {
        return AsVariant(LocateRemote<IDHDControlAPIRemote>(instance, iArguments.value(0).toInt()));
    });
}

// ---- TDHDNotificationScriptPlugin ----

KV_DEFINE_CLASS(TDHDNotificationScriptPlugin, [](TClassInfoBuilder<TDHDNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("DHDNotificationScriptPlugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TDHDNotificationScriptPlugin::TDHDNotificationScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TDHDNotificationScriptPlugin::~TDHDNotificationScriptPlugin() = default;

// Subscribing happens before a script is compiled. Messages that arrive until then meet empty
// procedures and have no effect. Without a queue nothing is subscribed.
void TDHDNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // No remote raises the fader events: their procedures are declared only.
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type : {MSG_DHD_RECEIVE, MSG_DHD_LOGIC, MSG_DHDCONTROLAPI_CONNECTED,
                                        MSG_DHDCONTROLAPI_DISCONNECTED, MSG_DHDCONTROLAPI_LOGIC,
                                        MSG_DHDCONTROLAPI_CHANNEL_ON})
            queue->SubscribeToMessage(type);
}

void TDHDNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    // The lookups fill a local set without holding the lock, and the finished set is then stored
    // in one step. A message handled meanwhile sees either the old set or the new one, never a
    // mixture.
    TProcedures procedures;
    const auto find = [&](const char* iName) { return iScript->FindProcedure(QString::fromLatin1(iName)); };
    procedures.OnDHDCommand = find("OnDHDCommand");
    procedures.OnDHDFaderOn = find("OnDHDFaderOn");
    procedures.OnDHDFaderPFL = find("OnDHDFaderPFL");
    procedures.OnDHDFaderLevel = find("OnDHDFaderLevel");
    procedures.OnDHDLogic = find("OnDHDLogic");
    procedures.OnDHDControlAPIConnected = find("OnDHDControlAPIConnected");
    procedures.OnDHDControlAPIDisconnected = find("OnDHDControlAPIDisconnected");
    procedures.OnDHDControlAPILogic = find("OnDHDControlAPILogic");
    procedures.OnDHDControlAPIChannelOn = find("OnDHDControlAPIChannelOn");
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

// Emptying the set makes later messages pass without a call into the script.
void TDHDNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    fProcedures = {};
}

// Returns a copy so that the lock is free while a script procedure runs. The mutex is not
// recursive: if it were held then, a call back into AfterCompile or Finalize on the same thread
// would block. A dispatch that already has its copy finishes with it.
TDHDNotificationScriptPlugin::TProcedures TDHDNotificationScriptPlugin::Procedures() const
{
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

// Both the interface and the object ID must match, so an ID that belongs to another kind of remote
// gives an empty reference, as does a missing controller.
template <class I>
TRef<IInterface> TDHDNotificationScriptPlugin::Sender(TObjectID iSender) const
{
    IRemoteController* controller = Instance() ? Instance()->GetRemoteController() : nullptr;
    if (!controller)
        return {};
    for (int index = 0; index < controller->GetCount(); ++index) {
        const TRef<I> remote = Query<I>(controller->GetItem(index).Get());
        if (remote && remote->GetObjectID() == iSender)
            return TRef<IInterface>(remote.Get());
    }
    return {};
}

void TDHDNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TInstanceObject::DoProcessMessage(iMessage);
    try {
        Dispatch(Procedures(), iMessage);
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("DHD script event: %1").arg(error.Message()));
    }
}

void TDHDNotificationScriptPlugin::Dispatch(const TProcedures& iProcedures, const TMessageRec& iMessage) const
{
    // value() tolerates a message with too few data items: the missing ones arrive as 0 or false.
    const auto data = [&](int iIndex) { return iMessage.Data.value(iIndex); };
    // Sender lookups are lambdas so that the remote list is searched only for the message types
    // that need it, and only for the right interface.
    const auto dhd = [&] { return AsVariant(Sender<IDHDRemote>(iMessage.Sender)); };
    const auto controlAPI = [&] { return AsVariant(Sender<IDHDControlAPIRemote>(iMessage.Sender)); };
    const auto call = [](const TScriptRoutine& iRoutine, const QVariantList& iArguments) {
        if (iRoutine)
            iRoutine(iArguments);
    };
    switch (iMessage.MessageType) {
    case MSG_DHD_RECEIVE: {
        if (!iProcedures.OnDHDCommand)
            return;
        // The script gets the true length and always eight bytes. Three bytes give length 3 and
        // five zeros after them; ten bytes give length 10 and the first eight. left(8) also keeps
        // the padding count from going negative.
        const QByteArray bytes = data(1).toByteArray();
        QByteArray padded = bytes.left(8);
        padded.append(QByteArray(8 - padded.size(), '\0'));
        // Going through 64 bits keeps IDs above 2147483647, which toInt() could not return.
        QVariantList arguments{dhd(), quint32(data(0).toLongLong()), int(bytes.size())};
        // char may be signed; the cast makes the byte 0xFF arrive as 255.
        for (const char byte : padded)
            arguments.append(quint8(byte));
        iProcedures.OnDHDCommand(arguments);
        return;
    }
    case MSG_DHD_FADER_ON:
        call(iProcedures.OnDHDFaderOn, {dhd(), data(0).toInt(), data(1).toBool()});
        return;
    case MSG_DHD_FADER_PFL:
        call(iProcedures.OnDHDFaderPFL, {dhd(), data(0).toInt(), data(1).toBool()});
        return;
    case MSG_DHD_FADER_LEVEL:
        // Narrows the level to 16 signed bits, -32768 to 32767, the smallint that SetFaderLevel
        // takes as well.
        call(iProcedures.OnDHDFaderLevel, {dhd(), data(0).toInt(), qint16(data(1).toInt())});
        return;
    case MSG_DHD_LOGIC:
        call(iProcedures.OnDHDLogic, {dhd(), data(0).toInt(), data(1).toBool()});
        return;
    case MSG_DHDCONTROLAPI_CONNECTED:
        call(iProcedures.OnDHDControlAPIConnected, {controlAPI()});
        return;
    case MSG_DHDCONTROLAPI_DISCONNECTED:
        call(iProcedures.OnDHDControlAPIDisconnected, {controlAPI()});
        return;
    case MSG_DHDCONTROLAPI_LOGIC:
        call(iProcedures.OnDHDControlAPILogic, {controlAPI(), data(0).toInt(), data(1).toBool()});
        return;
    case MSG_DHDCONTROLAPI_CHANNEL_ON:
        call(iProcedures.OnDHDControlAPIChannelOn, {controlAPI(), data(0).toInt(), data(1).toBool()});
        return;
    default:
        return;
    }
}
