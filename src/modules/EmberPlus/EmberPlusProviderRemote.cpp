/*
 * Runs an Ember+ provider behind the TCP server and moves values both ways between its tree and
 * the logic engine. Turning on copies the read-only setting, builds the tree from the engine's
 * parameters and then starts the server and a one-second timer. Received bytes and silence checks
 * go through ServeConnection, which holds the provider's lock during the work. A value written by
 * a consumer leaves the provider as an event and goes to the engine, while engine changes arrive
 * as messages and are set on the tree. Two maps tie the tree's parameters to the engine's IDs.
 */
#include "modules/EmberPlus/EmberPlusProviderRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/SimpleThread.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

namespace {

// The connection whose hook runs on this thread: answers to it are written
// at once, in order, instead of being queued behind the hook.
thread_local TTCPServerContext* tServedConnection = nullptr;

// Marks a connection as the one served on this thread while the scope lives. It puts the previous
// mark back at the end, so a nested scope does not clear the outer one.
class TServedConnectionScope
{
public:
    explicit TServedConnectionScope(TTCPServerContext& iContext) : fPrevious(std::exchange(tServedConnection, &iContext)) {}
    ~TServedConnectionScope() { tServedConnection = fPrevious; }
    TServedConnectionScope(const TServedConnectionScope&) = delete;
    TServedConnectionScope& operator=(const TServedConnectionScope&) = delete;

private:
    TTCPServerContext* fPrevious;
};

QString Translated(const char* iText)
{
    return QCoreApplication::translate("EmberPlusProviderRemote", iText);
}

// Read-only mode wins over the parameter's own access. A value outside the enumeration ends at the
// last line and is offered for reading, which gives no consumer write access.
EGlowAccess GlowAccess(TParameterAccess iAccess, bool iReadOnly)
{
    if (iReadOnly)
        return GlowAccess_Read;
    switch (iAccess) {
    case paRead:
        return GlowAccess_Read;
    case paWrite:
        return GlowAccess_Write;
    case paReadWrite:
        return GlowAccess_ReadWrite;
    }
    return GlowAccess_Read;
}

EGlowParameterType GlowType(TParameterValueType iType)
{
    switch (iType) {
    case pvtInteger:
        return GlowParameterType_Integer;
    case pvtFloat:
        return GlowParameterType_Real;
    case pvtBoolean:
        return GlowParameterType_Boolean;
    case pvtString:
        return GlowParameterType_String;
    case pvtTrigger:
        return GlowParameterType_Trigger;
    }
    return GlowParameterType_None;
}

// Two upper-case hex digits per byte with blanks between: the bytes 10 and 255 give "0A FF". The
// cast to quint8 keeps bytes above 127 from turning negative where char is signed.
QString OctetsText(const QByteArray& iBytes)
{
    QStringList parts;
    parts.reserve(iBytes.size());
    for (const char byte : iBytes)
        parts.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
    return parts.join(QLatin1Char(' '));
}

} // namespace

TGlowTreeValue LogicToGlowValue(const TParameterValue& iValue)
{
    switch (iValue.ValueType) {
    case pvtInteger:
        // Keeps the low 32 bits, because the Glow integer is built from a qint32: 5 stays 5, while
        // 4294967295 becomes -1.
        return TGlowTreeValue::NewInteger(qint32(quint32(quint64(iValue.IntegerValue) & 0xFFFFFFFFu)));
    case pvtFloat:
        return TGlowTreeValue::NewReal(iValue.FloatValue);
    case pvtBoolean:
        return TGlowTreeValue::NewBoolean(iValue.BooleanValue);
    case pvtString:
        return TGlowTreeValue::NewString(iValue.StringValue);
    case pvtTrigger:
        return TGlowTreeValue::NewTrigger();
    }
    return TGlowTreeValue::NewNone();
}

TParameterValue GlowToLogicValue(const TGlowTreeValue& iValue, qint32 iFactor)
{
    switch (iValue.ParameterType) {
    case GlowParameterType_None:
        return TParameterValue(false);
    case GlowParameterType_Integer:
        // The factor scales integers on the wire: 125 with a factor of 10 reaches the engine as
        // 12.5. Dividing as double keeps the fraction, and the engine gets a double even when the
        // factor is 1.
        return TParameterValue(double(iValue.IntegerValue) / double(iFactor == 0 ? 1 : iFactor));
    case GlowParameterType_Real:
        return TParameterValue(iValue.RealValue);
    case GlowParameterType_String:
        return TParameterValue(iValue.StringValue);
    case GlowParameterType_Boolean:
        return TParameterValue(iValue.BooleanValue);
    case GlowParameterType_Trigger:
        // A trigger carries no value of its own, so the engine is given true.
        return TParameterValue(true);
    case GlowParameterType_Enum:
        return TParameterValue(double(iValue.EnumValue));
    case GlowParameterType_Octets:
        return TParameterValue(OctetsText(iValue.OctetsValue));
    }
    return TParameterValue(false);
}

KV_DEFINE_CLASS(TEmberPlusProviderRemote, [](TClassInfoBuilder<TEmberPlusProviderRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EmberPlusProvider")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Ember+")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Ember+ Provider")));
    b.Attribute(ObserveLogicEngineAttribute(true));
    b.Field("fReadOnly", &TEmberPlusProviderRemote::fReadOnly,
            PersistentOnOffAttribute(QStringLiteral("ReadOnly"), false));
    b.Implements<IEmberPlusProviderRemote>();
})

TEmberPlusProviderRemote::TEmberPlusProviderRemote(IInstanceData* iInstance)
    : TBaseTCPServerRemote(iInstance)
{
}

TEmberPlusProviderRemote::~TEmberPlusProviderRemote()
{
    // Drops the timer while the members its callback uses still exist; the callback captures this.
    fSilenceTimer.reset();
}

bool TEmberPlusProviderRemote::GetReadOnly() const
{
    return LockedRead(fReadOnly);
}

// Takes effect at the next turn-on: a running remote works with fRunReadOnly, the copy DoTurnOn
// makes.
void TEmberPlusProviderRemote::SetReadOnly(bool iValue)
{
    LockedWrite(fReadOnly, iValue);
}

// Hands out a shared pointer, so a caller that got the provider can finish its work even if the
// remote is turned off meanwhile.
std::shared_ptr<TEmberPlusProvider> TEmberPlusProviderRemote::Provider() const
{
    std::lock_guard lock(fProviderLock);
    return fProvider;
}

void TEmberPlusProviderRemote::SetClientTimeouts(int iKeepaliveSeconds, int iReadTimeoutSeconds)
{
    fKeepaliveInterval.store(iKeepaliveSeconds);
    fReadTimeout.store(iReadTimeoutSeconds);
}

void TEmberPlusProviderRemote::Log(TLogCategory iCategory, const QString& iText) const
{
    if (ISystemLog* log = Instance()->GetSystemLog())
        log->Log(iCategory, iText);
}

// DoTurnOn calls this with fProviderLock held. Nothing called from here may use Provider(),
// because that mutex is not recursive and the thread would block itself.
std::shared_ptr<TEmberPlusProvider> TEmberPlusProviderRemote::CreateProvider()
{
    auto provider = std::make_shared<TEmberPlusProvider>();
    provider->SetKeepaliveInterval(fKeepaliveInterval.load());
    provider->SetReadTimeout(fReadTimeout.load());
    ConnectEvents(*provider);
    PublishParameters(*provider);
    return provider;
}

void TEmberPlusProviderRemote::ConnectEvents(TEmberPlusProvider& iProvider)
{
    iProvider.OnClientSendBytes = [this](TEmberPlusProvider*, quint32 iHandle, const QByteArray& iBytes) {
        SendToClient(iHandle, iBytes);
    };
    // Only notes the handle, as the provider is still in the middle of its call; ServeConnection
    // closes the connection once that call has returned.
    iProvider.OnClientTimeout = [this](TEmberPlusProvider*, quint32 iHandle) { fTimedOut.insert(iHandle); };
    iProvider.OnParameterValueReceived = [this](TEmberPlusProvider*, TGlowTreeParameter* iParameter,
                                                const TGlowTreeValue& iValue) {
        HandleValueReceived(iParameter, iValue);
    };
    iProvider.OnClientError = [this](TEmberPlusProvider*, quint32, const QString& iError) {
        Log(lcError, QStringLiteral("%1: %2").arg(GetObjectClassDescription(), iError));
    };
}

void TEmberPlusProviderRemote::PublishParameters(TEmberPlusProvider& iProvider)
{
    ILogicEngine* engine = Instance()->GetLogicEngine();
    if (!engine)
        return;
    const bool readOnly = fRunReadOnly.load();
    std::lock_guard lock(iProvider);
    for (const TParameterInfo& info : engine->GetParameters()) {
        // A write-only parameter has to be skipped here, because GlowAccess would turn it into a
        // readable one in read-only mode.
        if (readOnly && info.Access == paWrite)
            continue;
        try {
            TGlowTreeParameter* parameter = iProvider.DeclareParameterWithType(
                info.ID, info.Caption, GlowAccess(info.Access, readOnly), GlowType(info.ValueDefinition.ValueType));
            fParameterIDs.insert(parameter, info.ID);
            fParametersByID.insert(info.ID, parameter);
            TParameterValue value;
            // If the engine has no value yet, the parameter stays in the tree as declared and gets
            // its value with a later change message.
            if (engine->TryGetParameterValue(info.ID, value))
                iProvider.SetParameterValue(parameter->IdentifierPath(), LogicToGlowValue(value));
        } catch (const std::exception& e) {
            // An ID that clashes with another's path ("A" and "A/B") is left
            // out; the others are still published.
            Log(lcWarning, QStringLiteral("%1: %2: %3")
                               .arg(GetObjectClassDescription(), info.ID, QString::fromUtf8(e.what())));
        }
    }
}

void TEmberPlusProviderRemote::DoTurnOn()
{
    // Has to come before CreateProvider, which reads this copy while it publishes the parameters.
    fRunReadOnly.store(fReadOnly);
    {
        // The provider is complete before the server starts. A connection arriving while fProvider
        // is empty would be skipped by DoConnect and so not be added as a client.
        std::lock_guard lock(fProviderLock);
        fParameterIDs.clear();
        fParametersByID.clear();
        fProvider = CreateProvider();
    }
    try {
        TBaseTCPServerRemote::DoTurnOn();
    } catch (...) {
        // The server did not start, so the provider goes too and Provider() is empty again, as it
        // is for a remote that is off.
        std::lock_guard lock(fProviderLock);
        fProvider.reset();
        throw;
    }
    fSilenceTimer = std::make_unique<TSimpleTimer>(1000, [this] { CheckSilence(); },
                                                   QStringLiteral("EmberPlusProvider Silence"));
}

void TEmberPlusProviderRemote::DoTurnOff()
{
    // The order matters: first the timer, then the server, and the provider last, so that
    // connection hooks still running while the server stops find their provider.
    fSilenceTimer.reset();
    TBaseTCPServerRemote::DoTurnOff();
    std::shared_ptr<TEmberPlusProvider> provider;
    {
        std::lock_guard lock(fProviderLock);
        // From here on Provider() returns empty. The local pointer keeps the object alive for the
        // clean-up, which takes the provider's own lock after fProviderLock has been released.
        provider = std::move(fProvider);
    }
    // An engine change may still be in the message handler with the old
    // provider: the maps are its, under its lock.
    if (provider) {
        std::lock_guard lock(*provider);
        fParameterIDs.clear();
        fParametersByID.clear();
    }
}

void TEmberPlusProviderRemote::CheckSilence()
{
    TTCPServerHost* server = Server();
    if (!server)
        return;
    // Gives the provider a tick per connection. With the default settings it asks a silent client
    // for a keep-alive after 10 seconds and reports a time-out after 20.
    server->ForEachConnection([this](TTCPServerContext& ioContext) {
        ServeConnection(ioContext, [&](TEmberPlusProvider& iProvider) { iProvider.ClientNoDataReceived(ioContext.ID); });
    });
}

void TEmberPlusProviderRemote::ServeConnection(TTCPServerContext& ioContext,
                                               const std::function<void(TEmberPlusProvider&)>& iWork)
{
    const auto provider = Provider();
    if (!provider)
        return;
    // Set before the work starts, so that SendToClient recognises answers to this connection and
    // writes them directly.
    TServedConnectionScope served(ioContext);
    std::lock_guard lock(*provider);
    try {
        iWork(*provider);
    } catch (const std::exception& e) {
        // The exception ends here, so the time-out check below still runs and the caller's loop
        // over the connections is not broken off.
        Log(lcError, QStringLiteral("%1: %2").arg(GetObjectClassDescription(), QString::fromUtf8(e.what())));
    }
    // Tests and clears the note in one step: remove() returns true only if the handle was in the
    // set.
    if (fTimedOut.remove(ioContext.ID)) {
        Log(lcError, Translated("%1: Read timeout from %2").arg(GetObjectClassDescription(), ioContext.PeerIP));
        ioContext.CloseRequested = true;
    }
}

void TEmberPlusProviderRemote::DoConnect(TTCPServerContext& ioContext)
{
    TBaseTCPServerRemote::DoConnect(ioContext);
    Log(lcInfo, Translated("%1: Connect from %2").arg(GetObjectClassDescription(), ioContext.PeerIP));
    if (const auto provider = Provider())
        provider->AddClient(ioContext.ID);
}

void TEmberPlusProviderRemote::DoDisconnect(TTCPServerContext& ioContext)
{
    Log(lcInfo, Translated("%1: Disconnect from %2").arg(GetObjectClassDescription(), ioContext.PeerIP));
    // The reverse of DoConnect: the provider forgets the client before the base class finishes the
    // disconnect.
    if (const auto provider = Provider())
        provider->RemoveClient(ioContext.ID);
    TBaseTCPServerRemote::DoDisconnect(ioContext);
}

void TEmberPlusProviderRemote::DoExecute(TTCPServerContext& ioContext)
{
    QByteArray received;
    // Takes the whole input and leaves the buffer empty, so the same bytes are not handed to the
    // provider again on the next call. Incomplete messages are the provider's to keep.
    received.swap(ioContext.Input);
    ServeConnection(ioContext,
                    [&](TEmberPlusProvider& iProvider) { iProvider.ClientDataReceived(ioContext.ID, received); });
}

void TEmberPlusProviderRemote::SendToClient(quint32 iHandle, const QByteArray& iBytes)
{
    if (tServedConnection && tServedConnection->ID == iHandle) {
        TTCPServerHost::Write(*tServedConnection, iBytes);
        return;
    }
    // Reached for a client other than the one being served, or from another thread, such as after
    // an engine change. The bytes are captured by value because the write may run after this
    // method has returned.
    if (TTCPServerHost* server = Server())
        server->ForEachConnection([iHandle, iBytes](TTCPServerContext& ioContext) {
            if (ioContext.ID == iHandle)
                TTCPServerHost::Write(ioContext, iBytes);
        });
}

// Called from within ClientDataReceived, so the provider's lock, which guards fParameterIDs, is
// already held.
void TEmberPlusProviderRemote::HandleValueReceived(TGlowTreeParameter* iParameter, const TGlowTreeValue& iValue)
{
    // Tests the write bit, so that both write-only and read-write parameters pass. The tree's
    // access is checked again here before a value is passed on.
    if (fRunReadOnly.load() || (iParameter->Access() & GlowAccess_Write) == 0)
        return;
    const auto id = fParameterIDs.constFind(iParameter);
    if (id == fParameterIDs.constEnd())
        return;
    if (ILogicEngine* engine = Instance()->GetLogicEngine())
        engine->UpdateParameterValue(*id, GlowToLogicValue(iValue, iParameter->GetEffectiveFactor()));
}

void TEmberPlusProviderRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseTCPServerRemote::DoProcessMessage(iMessage);
    if (iMessage.MessageType != MSG_LOGICENGINE_SETPARAMETER)
        return;
    const auto provider = Provider();
    if (!provider)
        return;
    const auto payload = Query<IDataWrapper<TSetLogicParameterInfo>>(iMessage.ExtData);
    if (!payload)
        return;
    const TSetLogicParameterInfo change = payload->GetData();
    // Taken before the lookup, because DoTurnOff clears the map under the same lock. If that
    // happened first, the ID is no longer found.
    std::lock_guard lock(*provider);
    // A parameter declared after the turn-on is not in the tree: the
    // provider raises "Unknown parameter: %s" and the change is dropped.
    const TGlowTreeParameter* parameter = fParametersByID.value(change.ID);
    provider->SetParameterValue(parameter ? parameter->IdentifierPath() : change.ID, LogicToGlowValue(change.Value));
}
