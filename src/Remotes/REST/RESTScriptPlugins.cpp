/*
 * Gives scripts the REST functions and passes WebSocket events on to their procedures. One plug-in
 * declares the functions at compile time; its lambdas unpack a list of variants, call the plain
 * C++ function and wrap the result as a variant. The other subscribes to the event messages when
 * it is constructed, looks up the script's procedures after a compile and calls the matching one
 * when a message arrives. Compile and delivery run on different threads and meet in the bound
 * procedures, which a lock guards.
 */
#include "Remotes/REST/RESTScriptPlugins.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

namespace {

// Callers convert to TRef<IInterface> first, so whichever interface is wrapped, the variant holds
// the same type.
QVariant AsVariant(const TRef<IInterface>& iValue)
{
    return QVariant::fromValue(iValue);
}

// A missing argument reads as an invalid variant, which the callers' conversions turn into 0 or an
// empty string. Only the upper bound is checked, so iIndex must not be negative.
const QVariant& Argument(const QVariantList& iArguments, int iIndex)
{
    // Static because the function returns a reference, which must outlive the call.
    static const QVariant cNone;
    return iIndex < iArguments.size() ? iArguments.at(iIndex) : cNone;
}

QString TextArgument(const QVariantList& iArguments, int iIndex)
{
    return Argument(iArguments, iIndex).toString();
}

} // namespace

// Counts the REST remotes alone, not the list positions. With the list (other, REST, other, REST)
// and iIndex 1, the item at position 1 raises seen to 1 and the item at position 3 is returned. A
// null instance, a missing controller, a negative index and one past the last REST remote all end
// in the same exception.
TRef<IRESTRemote> RESTRemote(IInstanceData* iInstance, int iIndex)
{
    IRemoteController* controller = iInstance ? iInstance->GetRemoteController() : nullptr;
    int seen = 0;
    if (controller && iIndex >= 0) {
        for (int index = 0; index < controller->GetCount(); ++index) {
            // Null for a remote of another kind; the && below then skips seen++, so such a remote
            // takes up no index.
            const TRef<IRESTRemote> remote = Query<IRESTRemote>(controller->GetItem(index).Get());
            if (remote && seen++ == iIndex)
                return remote;
        }
    }
    throw EMessage(QCoreApplication::translate("RESTModule", "Unable to locate remote: %1")
                       .arg(QStringLiteral("No such item")));
}

void RaiseRESTError(int iCode, const QString& iErrorMessage, const QString& iContent)
{
    throw ERESTException(iCode, iErrorMessage, iContent);
}

// The message's data is positional: 0 is the path, 1 to 5 describe the connection, 6 is the text.
// A sender and this function must agree on that order.
QVariantMap RESTWSEventRecord(const TMessageRec& iMessage)
{
    if (iMessage.MessageType != MSG_WEBSOCKETSERVER_NEWCONNECTION &&
        iMessage.MessageType != MSG_WEBSOCKETSERVER_CONNECTIONCLOSED &&
        iMessage.MessageType != MSG_WEBSOCKETSERVER_TEXTDATA)
        return {};
    // The remote travels as the message's extra data. Without it a script would have nothing to
    // answer on, so the event yields an empty map, which DoProcessMessage drops.
    const TRef<IRESTRemote> remote = Query<IRESTRemote>(iMessage.ExtData.Get());
    if (!remote)
        return {};
    const auto data = [&](int iIndex) { return iMessage.Data.value(iIndex); };
    QVariantMap record{
        {QStringLiteral("Remote"), AsVariant(TRef<IInterface>(remote.Get()))},
        {QStringLiteral("Document"), data(0).toString()},
        {QStringLiteral("ConnectionInfo"),
         QVariantMap{{QStringLiteral("ID"), data(1).toUInt()},
                     {QStringLiteral("IP"), data(2).toString()},
                     {QStringLiteral("Port"), data(3).toInt()},
                     {QStringLiteral("UserID"), data(4).toLongLong()},
                     {QStringLiteral("UserName"), data(5).toString()}}},
    };
    // The other two events have no "Data" key at all, so an empty text message still differs from
    // them.
    if (iMessage.MessageType == MSG_WEBSOCKETSERVER_TEXTDATA)
        record.insert(QStringLiteral("Data"), data(6).toString());
    return record;
}

// ---- TRESTScriptPlugin ----

KV_DEFINE_CLASS(TRESTScriptPlugin, [](TClassInfoBuilder<TRESTScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RESTScriptPlugin")));
})

TRESTScriptPlugin::TRESTScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TRESTScriptPlugin::~TRESTScriptPlugin() = default;

// The order is a contract with OnCompile, which picks the headers by position: a header inserted
// in the middle shifts those after it onto the wrong lambdas.
QStringList TRESTScriptPlugin::FunctionHeaders()
{
    return {
        QStringLiteral("function RESTRemote(iIndex: integer): IRESTRemote;"),
        QStringLiteral("procedure RESTExecuteCommand(iURL, iCommand: string);"),
        QStringLiteral("procedure _RESTError(iCode: integer; iErrorMessage, iContent: string);"),
        QStringLiteral("function CreateRESTClientWithCredentials(iURL, iUser, iPassword: string): IRESTClient;"),
        QStringLiteral("function CreateRESTClientWithToken(iURL, iToken: string): IRESTClient;"),
    };
}

void TRESTScriptPlugin::OnCreate(IScript* iScript)
{
    iScript->AddPSPlugin(QStringLiteral("RESTTypes"));
    iScript->AddPSPlugin(QStringLiteral("RESTInterfaces"));
}

void TRESTScriptPlugin::OnCompile(IScript* iScript)
{
    // The lambdas keep this plain pointer beyond the call, so the instance must outlive the
    // script's use of these functions.
    IInstanceData* instance = Instance();
    const QStringList headers = FunctionHeaders();
    iScript->AddFunction(headers[0], [instance](const QVariantList& iArguments) {
        return AsVariant(TRef<IInterface>(RESTRemote(instance, Argument(iArguments, 0).toInt()).Get()));
    });
    // Declared as a procedure, hence the empty variant as its result.
    iScript->AddFunction(headers[1], [instance](const QVariantList& iArguments) {
        RESTExecuteCommand(instance, TextArgument(iArguments, 0), TextArgument(iArguments, 1));
        return QVariant();
    });
    // The return type is spelled out because the body never returns a value: it would be deduced
    // as void, unlike the QVariant of the other lambdas.
    iScript->AddFunction(headers[2], [](const QVariantList& iArguments) -> QVariant {
        RaiseRESTError(Argument(iArguments, 0).toInt(), TextArgument(iArguments, 1), TextArgument(iArguments, 2));
    });
    iScript->AddFunction(headers[3], [instance](const QVariantList& iArguments) {
        return AsVariant(TRef<IInterface>(CreateRESTClientWithCredentials(instance, TextArgument(iArguments, 0),
                                                                          TextArgument(iArguments, 1),
                                                                          TextArgument(iArguments, 2))
                                              .Get()));
    });
    iScript->AddFunction(headers[4], [instance](const QVariantList& iArguments) {
        return AsVariant(TRef<IInterface>(
            CreateRESTClientWithToken(instance, TextArgument(iArguments, 0), TextArgument(iArguments, 1)).Get()));
    });
}

// ---- TRESTNotificationScriptPlugin ----

KV_DEFINE_CLASS(TRESTNotificationScriptPlugin, [](TClassInfoBuilder<TRESTNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("RESTNotificationScriptPlugin")));
    // Selects the shared queue, on whose thread DoProcessMessage runs.
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TRESTNotificationScriptPlugin::TRESTNotificationScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TRESTNotificationScriptPlugin::~TRESTNotificationScriptPlugin() = default;

void TRESTNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // Without a queue the plug-in simply gets no events. Messages may arrive before the first
    // compile; they find empty routines and are dropped.
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type :
             {MSG_WEBSOCKETSERVER_NEWCONNECTION, MSG_WEBSOCKETSERVER_CONNECTIONCLOSED, MSG_WEBSOCKETSERVER_TEXTDATA})
            queue->SubscribeToMessage(type);
}

void TRESTNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    // Looked up into a local set first and moved in as a whole under the lock, so the queue's
    // thread never sees procedures of two compiles mixed.
    TProcedures procedures;
    procedures.OnNewConnection = iScript->FindProcedure(QStringLiteral("ONWEBSOCKETSERVERNEWCONNECTION"));
    procedures.OnConnectionClosed = iScript->FindProcedure(QStringLiteral("ONWEBSOCKETSERVERCONNECTIONCLOSED"));
    procedures.OnTextData = iScript->FindProcedure(QStringLiteral("ONWEBSOCKETSERVERTEXTDATA"));
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

void TRESTNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    fProcedures = {};
}

// Returns a copy so that the script runs without the lock: a slow procedure does not hold up
// AfterCompile or Finalize, and one that leads back to them does not deadlock on the mutex.
TRESTNotificationScriptPlugin::TProcedures TRESTNotificationScriptPlugin::Procedures() const
{
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

void TRESTNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TInstanceObject::DoProcessMessage(iMessage);
    // The local copy must live to the end of the method, since routine points into it.
    const TProcedures procedures = Procedures();
    const TScriptRoutine* routine = nullptr;
    switch (iMessage.MessageType) {
    case MSG_WEBSOCKETSERVER_NEWCONNECTION:
        routine = &procedures.OnNewConnection;
        break;
    case MSG_WEBSOCKETSERVER_CONNECTIONCLOSED:
        routine = &procedures.OnConnectionClosed;
        break;
    case MSG_WEBSOCKETSERVER_TEXTDATA:
        routine = &procedures.OnTextData;
        break;
    default:
        return;
    }
    // The script need not define all the procedures; an unbound one ends here, before a record is
    // built.
    if (!*routine)
        return;
    const QVariantMap record = RESTWSEventRecord(iMessage);
    if (record.isEmpty())
        return;
    try {
        (*routine)({record});
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("REST remote script event: %1").arg(error.Message()));
    }
}
