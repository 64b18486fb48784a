/*
 * Connects scripts with the network remotes in both directions. For calls out of a script, the
 * first plug-in pairs each header with a routine that unpacks the variant arguments, checks the
 * port and calls the matching lookup or send function. For events into a script, the second
 * plug-in subscribes to the JSON remotes' messages, looks up the script's event procedures after
 * compiling, and calls them as messages arrive. The bound procedures are the state shared between
 * the script's thread and the queue's, so they are replaced and copied under fProceduresLock but
 * called without it.
 */
#include "Remotes/Bindings/TCPRemoteScriptPlugins.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Bindings/TCPRemoteTypesBinding.h"
#include "Remotes/Network/NetworkRemoteIntf.h"
#include "Remotes/Network/TCPRemoteScriptFunctions.h"
#include "logging/SystemLogIntf.h"

namespace {

// The parameter type turns a typed reference into TRef<IInterface> before it is stored, which is
// the type InterfaceOf asks for.
QVariant AsVariant(const TRef<IInterface>& iValue)
{
    return QVariant::fromValue(iValue);
}

// A variant that holds something else gives an empty reference, not an error.
TRef<IInterface> InterfaceOf(const QVariant& iValue)
{
    return iValue.value<TRef<IInterface>>();
}

const QVariant& Argument(const QVariantList& iArguments, int iIndex)
{
    // The result is a reference, so the empty value for a missing argument has to outlive the
    // call.
    static const QVariant cNone;
    return iIndex < iArguments.size() ? iArguments.at(iIndex) : cNone;
}

// A port as scripts pass it (a word): anything else is refused.
int PortArgument(const QVariantList& iArguments, int iIndex)
{
    bool isNumber = false;
    const int port = Argument(iArguments, iIndex).toInt(&isNumber);
    // The ends 0 and 65535 pass, while -1, 65536, a missing argument and a text such as "abc"
    // throw.
    if (!isNumber || port < 0 || port > 65535)
        throw EMessage(QStringLiteral("Invalid port: %1").arg(Argument(iArguments, iIndex).toString()));
    return port;
}

// Wraps one of the lookup functions as a script routine, so the four remote kinds share the
// reading of the index and the packing of the result. A missing or non-numeric index is looked up
// as 0.
template <class I>
TScriptRoutine RemoteAccessor(IInstanceData* iInstance, TRef<I> (*iFind)(IInstanceData*, int))
{
    return [iInstance, iFind](const QVariantList& iArguments) {
        return AsVariant(iFind(iInstance, Argument(iArguments, 0).toInt()));
    };
}

} // namespace

// ---- TTCPRemoteScriptPlugin ----

KV_DEFINE_CLASS(TTCPRemoteScriptPlugin, [](TClassInfoBuilder<TTCPRemoteScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPRemoteScriptPlugin")));
})

TTCPRemoteScriptPlugin::TTCPRemoteScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TTCPRemoteScriptPlugin::~TTCPRemoteScriptPlugin() = default;

QStringList TTCPRemoteScriptPlugin::FunctionHeaders()
{
    return {
        QStringLiteral("function TCPClientRemote(iIndex: integer): ITCPClientRemote;"),
        QStringLiteral("function TCPServerRemote(iIndex: integer): ITCPServerRemote;"),
        QStringLiteral("function JSONServerRemote(iIndex: integer): IJSONServerRemote;"),
        QStringLiteral("function JSONClientRemote(iIndex: integer): IJSONClientRemote;"),
        QStringLiteral("procedure TCPSendString(iServer: string; iPort: word; iString: AnsiString);"),
        QStringLiteral("procedure UDPSendString(iServer: string; iPort: word; iString: AnsiString);"),
        QStringLiteral("procedure JSONSendString(iServer: string; iPort: word; iData: IPersistentStorage);"),
    };
}

void TTCPRemoteScriptPlugin::OnCreate(IScript* iScript)
{
    // The units must be registered by name before the script is told to use them.
    RegisterTCPRemoteScriptBindings();
    iScript->AddPSPlugin(QStringLiteral("TCPRemoteTypes"));
    iScript->AddPSPlugin(QStringLiteral("TCPRemoteInterfaces"));
}

void TTCPRemoteScriptPlugin::OnCompile(IScript* iScript)
{
    IInstanceData* instance = Instance();
    // Positions 0 to 3 are the lookup functions and 4 to 6 the send procedures; a change of order
    // in FunctionHeaders has to be made here too.
    const QStringList headers = FunctionHeaders();
    iScript->AddFunction(headers[0], RemoteAccessor<ITCPClientRemote>(instance, &TCPClientRemote));
    iScript->AddFunction(headers[1], RemoteAccessor<ITCPServerRemote>(instance, &TCPServerRemote));
    iScript->AddFunction(headers[2], RemoteAccessor<IJSONServerRemote>(instance, &JSONServerRemote));
    iScript->AddFunction(headers[3], RemoteAccessor<IJSONClientRemote>(instance, &JSONClientRemote));
    iScript->AddFunction(headers[4], [](const QVariantList& iArguments) {
        // A bad port throws while the arguments are still being evaluated, so nothing is sent. The
        // text travels as bytes, since the script declares it as AnsiString.
        TCPSendString(Argument(iArguments, 0).toString(), PortArgument(iArguments, 1),
                      Argument(iArguments, 2).toByteArray());
        // A procedure has no result, so the routine returns an empty variant.
        return QVariant();
    });
    iScript->AddFunction(headers[5], [](const QVariantList& iArguments) {
        UDPSendString(Argument(iArguments, 0).toString(), PortArgument(iArguments, 1),
                      Argument(iArguments, 2).toByteArray());
        return QVariant();
    });
    iScript->AddFunction(headers[6], [](const QVariantList& iArguments) {
        // The local reference is held until the send returns, as JSONSendString gets only a bare
        // pointer.
        const TRef<IPersistentStorage> data = Query<IPersistentStorage>(InterfaceOf(Argument(iArguments, 2)));
        JSONSendString(Argument(iArguments, 0).toString(), PortArgument(iArguments, 1), data.Get());
        return QVariant();
    });
}

// ---- TTCPRemoteNotificationScriptPlugin ----

KV_DEFINE_CLASS(TTCPRemoteNotificationScriptPlugin, [](TClassInfoBuilder<TTCPRemoteNotificationScriptPlugin>& b) {
    b.Implements<IScriptPlugin>();
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPRemoteNotificationScriptPlugin")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

TTCPRemoteNotificationScriptPlugin::TTCPRemoteNotificationScriptPlugin(IInstanceData* iInstance)
    : TInstanceObject(iInstance)
{
}

TTCPRemoteNotificationScriptPlugin::~TTCPRemoteNotificationScriptPlugin() = default;

void TTCPRemoteNotificationScriptPlugin::AfterConstruction()
{
    TInstanceObject::AfterConstruction();
    // Messages can arrive from here on, before AfterCompile has bound anything; the routines are
    // still empty then, and Dispatch skips them.
    if (TMessageQueue* queue = MessageQueue())
        for (const TMessageType type : {MSG_JSONSERVER_CLIENTCONNECT, MSG_JSONSERVER_CLIENTDISCONNECT,
                                        MSG_JSONSERVER_CLIENTDATA, MSG_JSONCLIENT_DATA, MSG_JSONCLIENT_CONNECT,
                                        MSG_JSONCLIENT_DISCONNECT})
            queue->SubscribeToMessage(type);
}

void TTCPRemoteNotificationScriptPlugin::AfterCompile(IScript* iScript)
{
    // The lookups fill a local set without the lock. Only the move at the end is locked, so the
    // queue's thread sees either the old set or the complete new one.
    TProcedures procedures;
    const auto bind = [&](TScriptRoutine& oRoutine, const char* iName) {
        // A name the script does not define must leave its routine empty, since that is what
        // Dispatch tests before a call.
        oRoutine = iScript->FindProcedure(QString::fromLatin1(iName));
    };
    bind(procedures.OnJSONServerRemoteClientConnect, "OnJSONServerRemoteClientConnect");
    bind(procedures.OnJSONServerRemoteClientDisconnect, "OnJSONServerRemoteClientDisconnect");
    bind(procedures.OnJSONServerRemoteClientData, "OnJSONServerRemoteClientData");
    bind(procedures.OnJSONServerRemoteClientDataObject, "OnJSONServerRemoteClientDataObject");
    bind(procedures.OnJSONClientRemoteConnect, "OnJSONClientRemoteConnect");
    bind(procedures.OnJSONClientRemoteDisconnect, "OnJSONClientRemoteDisconnect");
    bind(procedures.OnJSONClientRemoteData, "OnJSONClientRemoteData");
    bind(procedures.OnJSONClientRemoteDataObject, "OnJSONClientRemoteDataObject");
    const std::lock_guard lock(fProceduresLock);
    fProcedures = std::move(procedures);
}

void TTCPRemoteNotificationScriptPlugin::Finalize()
{
    const std::lock_guard lock(fProceduresLock);
    fProcedures = {};
}

// Returns a copy so that the lock is released before any script procedure runs; a slow procedure
// therefore does not hold up AfterCompile or Finalize on the script's thread.
TTCPRemoteNotificationScriptPlugin::TProcedures TTCPRemoteNotificationScriptPlugin::Procedures() const
{
    const std::lock_guard lock(fProceduresLock);
    return fProcedures;
}

void TTCPRemoteNotificationScriptPlugin::DoProcessMessage(const TMessageRec& iMessage)
{
    TInstanceObject::DoProcessMessage(iMessage);
    // An error ends the work on this message: if the plain Data procedure throws, the DataObject
    // one is not called for the same data. Without a system log the error is dropped silently.
    try {
        Dispatch(Procedures(), iMessage);
    } catch (const Exception& error) {
        // The script's own errors end here; the next message runs again.
        if (ISystemLog* log = Instance() ? Instance()->GetSystemLog() : nullptr)
            log->Log(lcError, QStringLiteral("TCP remote script event: %1").arg(error.Message()));
    }
}

// Picks the procedure by message type and rebuilds its arguments from the message's data. Server
// messages carry the remote, the client ID and, for data, the value; client messages carry the
// remote and, for data, the value. A message whose first element is not the expected kind of
// remote is ignored.
void TTCPRemoteNotificationScriptPlugin::Dispatch(const TProcedures& iProcedures, const TMessageRec& iMessage) const
{
    // An element past the end reads as an empty variant, so a missing client ID becomes 0.
    const auto data = [&](int iIndex) { return iMessage.Data.value(iIndex); };
    const auto call = [](const TScriptRoutine& iRoutine, const QVariantList& iArguments) {
        if (iRoutine)
            iRoutine(iArguments);
    };
    // The data, and the same as an object when it is one.
    const auto callData = [&](const TScriptRoutine& iPlain, const TScriptRoutine& iObject,
                              const QVariantList& iBefore, const QVariant& iData) {
        const TRef<IPersistentStorage> value = Query<IPersistentStorage>(InterfaceOf(iData));
        // The plain procedure runs for data of every type, and gets an empty reference if there is
        // no storage in the message.
        call(iPlain, QVariantList(iBefore) << AsVariant(value));
        // The JSON text {"a":1} reaches both procedures, [1,2] only the plain one.
        if (iObject && value && value->GetType() == ptObject)
            iObject(QVariantList(iBefore) << AsVariant(value->AsObject()));
    };
    switch (iMessage.MessageType) {
    case MSG_JSONSERVER_CLIENTCONNECT:
    case MSG_JSONSERVER_CLIENTDISCONNECT: {
        const TRef<IJSONServerRemote> remote = Query<IJSONServerRemote>(InterfaceOf(data(0)));
        if (!remote)
            return;
        // Both messages carry the same elements, so only the choice of procedure differs.
        call(iMessage.MessageType == MSG_JSONSERVER_CLIENTCONNECT ? iProcedures.OnJSONServerRemoteClientConnect
                                                                  : iProcedures.OnJSONServerRemoteClientDisconnect,
             {AsVariant(remote), data(1).toUInt()});
        return;
    }
    case MSG_JSONSERVER_CLIENTDATA: {
        const TRef<IJSONServerRemote> remote = Query<IJSONServerRemote>(InterfaceOf(data(0)));
        if (!remote)
            return;
        callData(iProcedures.OnJSONServerRemoteClientData, iProcedures.OnJSONServerRemoteClientDataObject,
                 {AsVariant(remote), data(1).toUInt()}, data(2));
        return;
    }
    case MSG_JSONCLIENT_DATA: {
        const TRef<IJSONClientRemote> remote = Query<IJSONClientRemote>(InterfaceOf(data(0)));
        if (!remote)
            return;
        // The data is element 1 here, not 2 as for the server, because no client ID stands before
        // it.
        callData(iProcedures.OnJSONClientRemoteData, iProcedures.OnJSONClientRemoteDataObject,
                 {AsVariant(remote)}, data(1));
        return;
    }
    case MSG_JSONCLIENT_CONNECT:
    case MSG_JSONCLIENT_DISCONNECT: {
        const TRef<IJSONClientRemote> remote = Query<IJSONClientRemote>(InterfaceOf(data(0)));
        if (!remote)
            return;
        // The 0u keeps the client ID an unsigned number, as in the server's events.
        call(iMessage.MessageType == MSG_JSONCLIENT_CONNECT ? iProcedures.OnJSONClientRemoteConnect
                                                            : iProcedures.OnJSONClientRemoteDisconnect,
             {AsVariant(remote), 0u});
        return;
    }
    default:
        return;
    }
}
