/*
 * Serves a WebSocket endpoint that keeps its clients in step with the logic engine's parameters.
 * The constructor builds the server with handlers that lead to the Handle methods, and turning the
 * remote on or off starts or stops that server. Incoming text goes through HandleTextData, which
 * answers through SendState or writes through SetParameter. Parameter changes take the other
 * direction: DoProcessMessage picks them out of the remote's messages and broadcasts them. Both
 * outgoing paths build their text in StateMessage, so a client sees one format whatever caused the
 * message.
 */
#include "Remotes/REST/StreamDeckRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/REST/SimpleRESTServer.h"
#include "logging/SystemLogIntf.h"

#include <QHostAddress>

namespace {

const QString cExecuteParameter = QStringLiteral("Execute");

// The text of a string entry; empty for a missing entry or another kind.
QString StringEntry(const IPersistentObject& iObject, const QString& iName)
{
    // The type is tested before AsString, so an entry such as "p":5 gives an empty text instead of
    // being converted.
    const TRef<IPersistentStorage> value = iObject.FindValue(iName);
    return value && value->GetType() == ptString ? value->AsString()->GetValue() : QString();
}

// Numbers and booleans keep their JSON type; every other kind is sent as text. Integers pass
// through a double, which holds them exactly up to 2^53.
TRef<IPersistentStorage> JSONValue(const TParameterValue& iValue)
{
    switch (iValue.ValueType) {
    case pvtInteger:
        return CreatePersistentNumber(double(iValue.IntegerValue));
    case pvtFloat:
        return CreatePersistentNumber(iValue.FloatValue);
    case pvtBoolean:
        return CreatePersistentBoolean(iValue.BooleanValue);
    default:
        return CreatePersistentString(iValue.ToString());
    }
}

bool IsWritable(ILogicEngine& iEngine, const QString& iParameterID)
{
    if (iParameterID == cExecuteParameter)
        return false;
    // The first entry with this ID decides. An ID the engine does not list ends as not writable,
    // so a client cannot set a parameter the engine does not declare.
    for (const TParameterInfo& info : iEngine.GetParameters())
        if (info.ID == iParameterID)
            return info.Access == paWrite || info.Access == paReadWrite;
    return false;
}

} // namespace

KV_DEFINE_CLASS(TStreamDeckRemote, [](TClassInfoBuilder<TStreamDeckRemote>& b) {
    b.Implements<IStreamDeckRemote>();
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamDeck")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("USB")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Elgato Stream Deck")));
    b.Attribute(ObserveLogicEngineAttribute(true));
    // The defaults given here repeat the field initialisers in the class, so a change to one has
    // to be made in both.
    b.Field("fPort", &TStreamDeckRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 10810));
    b.Field("fAllowNetwork", &TStreamDeckRemote::fAllowNetwork,
            PersistentOnOffAttribute(QStringLiteral("AllowNetwork"), false));
})

TStreamDeckRemote::TStreamDeckRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
    TSimpleRESTHandlers handlers;
    // Asks for the upgrade to a WebSocket only for the endpoint's own document; for any other path
    // the response stays as it came in.
    handlers.RawUnauthenticated = [](const TSimpleRESTRequestContext& iContext, TRawRESTResponse& oResponse) {
        if (iContext.Document == QLatin1String(cEndpoint))
            oResponse.Upgrade = true;
    };
    handlers.WSNewConnection = [this](const QString&, const TRESTWSConnectionInfo& iConnection, const QString*) {
        HandleNewConnection(iConnection);
    };
    handlers.WSConnectionClosed = [this](const QString&, const TRESTWSConnectionInfo& iConnection, const QString*) {
        HandleConnectionClosed(iConnection);
    };
    handlers.WSTextData = [this](const QString&, const TRESTWSConnectionInfo& iConnection, const QString* iText) {
        HandleTextData(iConnection, *iText);
    };
    // Captures the log itself and not the remote; without a log the server's errors are dropped.
    handlers.LogError = [log = iInstance->GetSystemLog()](const QString& iMessage) {
        if (log)
            log->Log(lcError, QStringLiteral("Elgato Stream Deck: %1").arg(iMessage));
    };
    fServer = std::make_unique<TSimpleRESTServer>(std::move(handlers));
}

TStreamDeckRemote::~TStreamDeckRemote()
{
    // The handlers capture this, so the server is stopped here, while the remote's members still
    // exist.
    fServer->Stop();
}

quint16 TStreamDeckRemote::ListeningPort() const { return fServer->HTTPPort(); }

QString TStreamDeckRemote::StateMessage(const QString& iParameterID, const TParameterValue& iValue)
{
    // A boolean parameter "Mute" that is on gives msg "state", p "Mute" and v true, with v
    // unquoted because JSONValue keeps the type.
    return CreatePersistentObject()
        ->SetString(QStringLiteral("msg"), QStringLiteral("state"))
        ->SetString(QStringLiteral("p"), iParameterID)
        ->SetValue(QStringLiteral("v"), JSONValue(iValue))
        ->AsJSon(false, true);
}

void TStreamDeckRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // Checked before the cast below, which would wrap silently: 70000 would become port 4464. Port
    // 0 passes and lets the system choose a port, which ListeningPort then reports.
    if (fPort < 0 || fPort > 65535)
        throw Exception(QStringLiteral("Invalid port %1").arg(fPort));
    TSimpleRESTServerSettings settings;
    settings.Mode = smHTTP;
    settings.Port = quint16(fPort);
    // Empty bindings listen on every address.
    if (!fAllowNetwork)
        settings.BindAddresses = {QHostAddress(QHostAddress::LocalHost)};
    settings.ServerName = QStringLiteral("Kestrova");
    fServer->Start(settings);
}

void TStreamDeckRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    fServer->Stop();
}

void TStreamDeckRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_LOGICENGINE_SETPARAMETER)
        return;
    // The new value is taken from the message and not read back from the engine. A message whose
    // ExtData does not offer this wrapper sends nothing.
    if (const auto payload = Query<IDataWrapper<TSetLogicParameterInfo>>(iMessage.ExtData)) {
        const TSetLogicParameterInfo change = payload->GetData();
        fServer->WSBroadcastText(QLatin1String(cEndpoint), StateMessage(change.ID, change.Value));
    }
}

void TStreamDeckRemote::HandleNewConnection(const TRESTWSConnectionInfo& iConnection)
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, QStringLiteral("%1: Connect from %2").arg(GetObjectClassDescription(), iConnection.IP));
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    // One message goes out for each parameter. SendState looks the value up again by ID and skips
    // a parameter for which the engine returns none.
    for (const TParameterInfo& info : engine->GetParameters())
        SendState(iConnection.ID, info.ID);
}

void TStreamDeckRemote::HandleConnectionClosed(const TRESTWSConnectionInfo& iConnection)
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcInfo, QStringLiteral("%1: Disconnect from %2").arg(GetObjectClassDescription(), iConnection.IP));
}

void TStreamDeckRemote::HandleTextData(const TRESTWSConnectionInfo& iConnection, const QString& iText)
{
    // Declared outside the try block so that only the parsing is covered by it. Errors from
    // SetParameter further down must not be swallowed as bad JSON.
    TRef<IPersistentObject> message;
    try {
        const TRef<IPersistentStorage> json = JSONToPersistentStorage(iText);
        if (!json || json->GetType() != ptObject)
            return;
        message = json->AsObject();
    } catch (const Exception&) {
        return; // not JSON: ignored
    }
    // A missing or non-text "msg" becomes an empty kind, which matches neither branch below, so
    // the message is ignored and the connection stays open.
    const QString kind = StringEntry(*message, QStringLiteral("msg"));
    const QString parameter = StringEntry(*message, QStringLiteral("p"));
    if (kind == QLatin1String("req")) {
        SendState(iConnection.ID, parameter);
    } else if (kind == QLatin1String("set")) {
        try {
            SetParameter(parameter, *message, iConnection);
        } catch (const Exception&) {
            // The connection is closed first and the exception then passed on, so the caller still
            // learns why it ended.
            fServer->WSCloseConnection(QLatin1String(cEndpoint), iConnection.ID);
            throw;
        }
    }
}

// Sends nothing when there is no engine or the engine has no value for the ID, so a "req" for an
// unknown parameter gets no reply.
void TStreamDeckRemote::SendState(quint32 iConnection, const QString& iParameterID)
{
    ILogicEngine* engine = Instance()->GetLogicEngine();
    TParameterValue value;
    if (engine && engine->TryGetParameterValue(iParameterID, value))
        fServer->WSSendText(QLatin1String(cEndpoint), iConnection, StateMessage(iParameterID, value));
}

void TStreamDeckRemote::SetParameter(const QString& iParameterID, const IPersistentObject& iMessage,
                                     const TRESTWSConnectionInfo& iConnection)
{
    const TRef<IPersistentStorage> value = iMessage.FindValue(QStringLiteral("v"));
    TParameterValue converted;
    // A missing "v" counts as ptNull and raises, as null, arrays and objects do. This comes before
    // the engine and the access are looked at, so a "set" without a usable value ends the
    // connection even for a parameter that could not be written anyway.
    switch (value ? value->GetType() : ptNull) {
    case ptNumber:
        converted = TParameterValue(value->AsNumber()->GetValue());
        break;
    case ptString:
        converted = TParameterValue(value->AsString()->GetValue());
        break;
    case ptBoolean:
        converted = TParameterValue(value->AsBoolean()->GetValue());
        break;
    default:
        throw Exception(QStringLiteral("Invalid data type"));
    }
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    // Only parameters meant to be set from outside; "Execute" would run its
    // value as a command.
    if (IsWritable(*engine, iParameterID)) {
        engine->SetParameterValue(iParameterID, converted);
        return;
    }
    // Reached for unknown, read-only and "Execute" parameters alike. Unlike a bad value, a refusal
    // raises nothing, so the client stays connected.
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(lcWarning, QStringLiteral("%1: Refused to set the parameter \"%2\" from %3")
                                .arg(GetObjectClassDescription(), iParameterID, iConnection.IP));
}

KV_DEFINE_CLASS(TStreamDeckModule, [](TClassInfoBuilder<TStreamDeckModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("StreamDeck")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Elgato Stream Deck remote control")));
    // Ties the module to the remote: this names TStreamDeckRemote as the class the module
    // provides.
    b.Attribute(ProvidesClassAttribute(ClassOf<TStreamDeckRemote>(), 0));
})
