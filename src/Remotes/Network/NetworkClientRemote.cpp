/*
 * Connects a remote to one TCP peer and keeps the link's life tied to the remote being on. The
 * settings sit in the lower bases; AfterConstruction makes the client through the virtual
 * CreateTCPClient and routes its events to virtual hooks. DoTurnOn copies the settings into the
 * client and then activates it, and DoTurnOff deactivates it before the inherited part runs. The
 * two kinds at the end differ in the client they make: one calls DoReceive to read for itself, the
 * other hands over data already read. The log caption is shared between threads under a lock of
 * its own.
 */
#include "Remotes/Network/NetworkClientRemote.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "logging/SystemLogIntf.h"

#include <QThread>

// ---- TBaseNetworkClientRemote ----

KV_DEFINE_CLASS(TBaseNetworkClientRemote, [](TClassInfoBuilder<TBaseNetworkClientRemote>& b) {
    b.Field("fHost", &TBaseNetworkClientRemote::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    // The default repeats the initialiser of fPort in the header; the two have to change together.
    b.Field("fPort", &TBaseNetworkClientRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 12577));
    b.Implements<INetworkClientRemote>();
})

TBaseNetworkClientRemote::TBaseNetworkClientRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseNetworkClientRemote::~TBaseNetworkClientRemote() = default;

QString TBaseNetworkClientRemote::GetHost() const
{
    return LockedRead(fHost);
}

void TBaseNetworkClientRemote::SetHost(const QString& iValue)
{
    // A new host reaches the client when DoTurnOn next copies it; a running connection keeps its
    // address. The same holds for the port.
    LockedWrite(fHost, iValue);
}

qint32 TBaseNetworkClientRemote::GetPort() const
{
    return LockedRead(fPort);
}

void TBaseNetworkClientRemote::SetPort(qint32 iValue)
{
    LockedWrite(fPort, iValue);
}

// ---- TBaseTCPRemote ----

KV_DEFINE_CLASS(TBaseTCPRemote, [](TClassInfoBuilder<TBaseTCPRemote>& b) {
    b.Field("fReadTimeout", &TBaseTCPRemote::fReadTimeout,
            PersistentIntegerAttribute(QStringLiteral("ReadTimeout"), 0));
    b.Implements<ITCPRemote>();
})

TBaseTCPRemote::TBaseTCPRemote(IInstanceData* iInstance)
    : TBaseNetworkClientRemote(iInstance)
{
}

TBaseTCPRemote::~TBaseTCPRemote() = default;

void TBaseTCPRemote::WriteLine(const QString& iLine)
{
    // Text and line end go out in one call, so a line written by another thread cannot fall
    // between them. An empty iLine sends just the two bytes CR LF.
    SendString(iLine.toUtf8() + QByteArrayLiteral("\r\n"));
}

// ---- TBaseSimpleTCPClientRemote ----

KV_DEFINE_CLASS(TBaseSimpleTCPClientRemote, [](TClassInfoBuilder<TBaseSimpleTCPClientRemote>&) {})

TBaseSimpleTCPClientRemote::TBaseSimpleTCPClientRemote(IInstanceData* iInstance)
    : TBaseTCPRemote(iInstance)
{
}

TBaseSimpleTCPClientRemote::~TBaseSimpleTCPClientRemote() = default;

// The client is made here and not in the constructor, because CreateTCPClient is pure virtual in
// this class and a constructor would not reach the derived override.
void TBaseSimpleTCPClientRemote::AfterConstruction()
{
    TBaseTCPRemote::AfterConstruction();
    fTCPClient = CreateTCPClient();
    fTCPClient->SetThreadNamePostfix(GetObjectClassID());
    // The handlers hold a plain this. The remote owns the client, and the client must be inactive
    // before the derived parts with the hook overrides are destroyed.
    fTCPClient->OnNewConnection = [this](TBaseSimpleTCPClient* iSender) { DoAfterConnect(iSender); };
    fTCPClient->OnDisconnect = [this](TBaseSimpleTCPClient* iSender) { DoAfterDisconnect(iSender); };
    fTCPClient->OnStateChange = [this](TBaseSimpleTCPClient* iSender, TTCPConnectionState iState) {
        DoStateChange(iSender, iState);
    };
    fTCPClient->OnLog = [this](TBaseSimpleTCPClient* iSender, TTCPLogLevel iLevel, const QString& iText) {
        DoClientLog(iSender, iLevel, iText);
    };
    fTCPClient->OnHandleException = [this](TBaseSimpleTCPClient* iSender, const std::exception& iException) {
        DoHandleException(iSender, iException);
    };
    // Gives LogCaption a value before the remote is first turned on. No lock is taken, as the
    // client has not been activated yet.
    fLogCaption = GetObjectClassDescription();
}

void TBaseSimpleTCPClientRemote::CaptureRunSettings()
{
    // Guards the copy with fRunLock and not the remote's lock: a hook may ask for the caption
    // while DoTurnOff holds the remote's lock and waits for the client.
    std::lock_guard lock(fRunLock);
    fLogCaption = GetDefaultCaption();
}

QString TBaseSimpleTCPClientRemote::LogCaption() const
{
    std::lock_guard lock(fRunLock);
    return fLogCaption;
}

void TBaseSimpleTCPClientRemote::DoTurnOn()
{
    TBaseTCPRemote::DoTurnOn();
    CaptureRunSettings();
    fTCPClient->SetHost(fHost);
    fTCPClient->SetPort(fPort);
    fTCPClient->SetReadTimeout(fReadTimeout);
    // Has to be last: activation lets the client connect and call the hooks, which by then need
    // the new address, time-out and caption.
    fTCPClient->SetActive(true);
}

void TBaseSimpleTCPClientRemote::DoTurnOff()
{
    // Reverse order of DoTurnOn: the client stops first, so its hooks do not run on a remote whose
    // inherited part is already off.
    fTCPClient->SetActive(false);
    TBaseTCPRemote::DoTurnOff();
}

void TBaseSimpleTCPClientRemote::SendString(const QByteArray& iString)
{
    fTCPClient->Connection().Write(iString);
}

// The hooks of this class that do nothing are there to be overridden one by one; a derived class
// leaves out those it has no use for.
void TBaseSimpleTCPClientRemote::DoAfterConnect(TBaseSimpleTCPClient*) {}

void TBaseSimpleTCPClientRemote::DoAfterDisconnect(TBaseSimpleTCPClient*) {}

void TBaseSimpleTCPClientRemote::DoStateChange(TBaseSimpleTCPClient*, TTCPConnectionState) {}

void TBaseSimpleTCPClientRemote::DoClientLog(TBaseSimpleTCPClient*, TTCPLogLevel iLevel, const QString& iText)
{
    // Any level other than llInfo and llWarning is logged as an error, so a level added later
    // would be one too.
    const TLogCategory category = iLevel == llInfo ? lcInfo : iLevel == llWarning ? lcWarning : lcError;
    // Both texts are put in by a single arg call, so a "%2" inside the caption stays as it is and
    // is not replaced by iText.
    Instance()->GetSystemLog()->Log(category, QStringLiteral("%1: %2").arg(LogCaption(), iText));
}

void TBaseSimpleTCPClientRemote::DoHandleException(TBaseSimpleTCPClient*, const std::exception&)
{
    SaveBugReport(Instance(), false);
}

// ---- TBaseAsyncSimpleTCPClientRemote ----

KV_DEFINE_CLASS(TBaseAsyncSimpleTCPClientRemote, [](TClassInfoBuilder<TBaseAsyncSimpleTCPClientRemote>&) {})

TBaseAsyncSimpleTCPClientRemote::TBaseAsyncSimpleTCPClientRemote(IInstanceData* iInstance)
    : TBaseSimpleTCPClientRemote(iInstance)
{
}

TBaseAsyncSimpleTCPClientRemote::~TBaseAsyncSimpleTCPClientRemote() = default;

std::unique_ptr<TBaseSimpleTCPClient> TBaseAsyncSimpleTCPClientRemote::CreateTCPClient()
{
    auto client = std::make_unique<TSimpleAsyncTCPClient>();
    // OnReceive is set while the pointer still has the asynchronous type; the caller gets the base
    // type and sets the common events.
    client->OnReceive = [this](TBaseSimpleTCPClient* iSender) { DoReceive(iSender); };
    return client;
}

void TBaseAsyncSimpleTCPClientRemote::DoReceive(TBaseSimpleTCPClient*)
{
    // With 10 ms a call, an idle remote makes at most about 100 calls a second.
    QThread::msleep(10);
}

// ---- TBaseBufferedAsyncSimpleTCPClientRemote ----

KV_DEFINE_CLASS(TBaseBufferedAsyncSimpleTCPClientRemote,
                [](TClassInfoBuilder<TBaseBufferedAsyncSimpleTCPClientRemote>&) {})

TBaseBufferedAsyncSimpleTCPClientRemote::TBaseBufferedAsyncSimpleTCPClientRemote(IInstanceData* iInstance)
    : TBaseSimpleTCPClientRemote(iInstance)
{
}

TBaseBufferedAsyncSimpleTCPClientRemote::~TBaseBufferedAsyncSimpleTCPClientRemote() = default;

std::unique_ptr<TBaseSimpleTCPClient> TBaseBufferedAsyncSimpleTCPClientRemote::CreateTCPClient()
{
    auto client = std::make_unique<TSimpleBufferedAsyncTCPClient>();
    // As in the asynchronous kind, the events special to this client are set before the pointer is
    // returned as the base type.
    client->OnData = [this](TBaseSimpleTCPClient* iSender, const QByteArray& iData) { DoData(iSender, iData); };
    client->OnDataString = [this](TBaseSimpleTCPClient* iSender, const QByteArray& iData) {
        DoDataString(iSender, iData);
    };
    client->OnNoData = [this](TBaseSimpleTCPClient* iSender) { DoNoData(iSender); };
    return client;
}

void TBaseBufferedAsyncSimpleTCPClientRemote::DoData(TBaseSimpleTCPClient*, const QByteArray&) {}

void TBaseBufferedAsyncSimpleTCPClientRemote::DoDataString(TBaseSimpleTCPClient*, const QByteArray&) {}

void TBaseBufferedAsyncSimpleTCPClientRemote::DoNoData(TBaseSimpleTCPClient*) {}
