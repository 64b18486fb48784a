/*
 * Connects the base remote's packet handling to a serial port and to a TCP client. Received bytes
 * come in through DoProcessMessage and go on to ReceiveBytes, SendData writes bytes out, and
 * LinkStart and LinkReset mark the beginning and end of a usable link. The serial class starts its
 * link as soon as its port is open, while the TCP class only activates its client when turned on
 * and starts the link once the leConnected message arrives. Both run the base's DoTurnOn first and
 * its DoTurnOff last.
 */
#include "modules/SAS/SASTransports.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/KestrovaAttributes.h"
#include "Remotes/Serial/ObservedComPort.h"
#include "Remotes/Serial/SerialPortManagerIntf.h"
#include "SimpleTCPClient/SimpleTCPClient.h"
#include "logging/SystemLogIntf.h"

// ---- TSerialSASRemote ----

KV_DEFINE_CLASS(TSerialSASRemote, [](TClassInfoBuilder<TSerialSASRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SerialSAS")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAS (serial port)")));
    b.Field("fPort", &TSerialSASRemote::fPort, PersistentStringAttribute(QStringLiteral("Port"), QString()));
    b.Implements<ISerialSASRemote>();
})

TSerialSASRemote::TSerialSASRemote(IInstanceData* iInstance)
    : TBaseSASRemote(iInstance)
{
}

TSerialSASRemote::~TSerialSASRemote() = default;

QString TSerialSASRemote::GetPort() const
{
    return LockedRead(fPort);
}

void TSerialSASRemote::SetPort(const QString& iValue)
{
    LockedWrite(fPort, iValue);
}

void TSerialSASRemote::DoTurnOn()
{
    TBaseSASRemote::DoTurnOn();
    // The result can be null. The remote then stays on without a link, and SendData raises.
    fComPort = OpenObservedComPort(Instance(), MessageQueue(), fPort, GetCaption());
    if (fComPort)
        LinkStart();
}

void TSerialSASRemote::DoTurnOff()
{
    // SendData needs fComPort, so the reset goes out before the pointer is cleared, and observing
    // ends only after that send.
    if (fComPort) {
        TrySendPacket(SAS_RESET, {});
        MessageQueue()->EndObserve(fComPort);
    }
    LinkReset();
    fComPort = nullptr;
    TBaseSASRemote::DoTurnOff();
}

void TSerialSASRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseSASRemote::DoProcessMessage(iMessage);
    // The bytes are the second element, hence the size test. The test of fComPort drops data that
    // was still queued when the remote was turned off.
    if (iMessage.MessageType == MSG_COMPORT_DATA && fComPort && iMessage.Data.size() >= 2)
        ReceiveBytes(iMessage.Data[1].toByteArray());
}

void TSerialSASRemote::SendData(const QByteArray& iBytes)
{
    RunInRead([&] {
        if (!fComPort)
            throw EMessage(QStringLiteral("SAS: Serial port is not open."));
        fComPort->SendStr(iBytes);
    });
}

// ---- TIPSASRemote ----

KV_DEFINE_CLASS(TIPSASRemote, [](TClassInfoBuilder<TIPSASRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("IPSAS")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAS (TCP/IP)")));
    b.Field("fHost", &TIPSASRemote::fHost, PersistentStringAttribute(QStringLiteral("Host"), QString()));
    // The default is the constant that also initialises the member (18512); the two have to stay
    // the same.
    b.Field("fPort", &TIPSASRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), cDefaultSASTCPPort));
    b.Implements<IIPSASRemote>();
})

TIPSASRemote::TIPSASRemote(IInstanceData* iInstance)
    : TBaseSASRemote(iInstance)
{
}

TIPSASRemote::~TIPSASRemote()
{
    // Its threads call back into this object: they go first.
    fTCPClient.reset();
}

void TIPSASRemote::AfterConstruction()
{
    TBaseSASRemote::AfterConstruction();
    fTCPClient = std::make_unique<TSimpleBufferedAsyncTCPClient>();
    fTCPClient->SetThreadNamePostfix(QStringLiteral("IPSASRemote"));
    fTCPClient->SetConnectTimeout(cConnectTimeout);
    // The client's threads call these handlers, so the link handlers do nothing but post. Link
    // state is touched only when DoProcessMessage takes the message.
    fTCPClient->OnNewConnection = [this](TBaseSimpleTCPClient*) { PostLinkEvent(leConnected); };
    fTCPClient->OnDisconnect = [this](TBaseSimpleTCPClient*) { PostLinkEvent(leDisconnected); };
    fTCPClient->OnData = [this](TBaseSimpleTCPClient*, const QByteArray& iData) { PostLinkEvent(leData, iData); };
    fTCPClient->OnLog = [this](TBaseSimpleTCPClient*, TTCPLogLevel iLevel, const QString& iText) {
        // Any level other than info and warning is logged as an error.
        const TLogCategory category = iLevel == llInfo ? lcInfo : iLevel == llWarning ? lcWarning : lcError;
        Instance()->GetSystemLog()->Log(category, QStringLiteral("SAS: %1").arg(iText));
    };
}

QString TIPSASRemote::GetHost() const
{
    return LockedRead(fHost);
}

void TIPSASRemote::SetHost(const QString& iValue)
{
    LockedWrite(fHost, iValue);
}

qint32 TIPSASRemote::GetPort() const
{
    return LockedRead(fPort);
}

void TIPSASRemote::SetPort(qint32 iValue)
{
    LockedWrite(fPort, iValue);
}

// Runs on the client's threads as well as on the message thread, which is why the handle and the
// connection count are atomic. A handle of 0 means the remote is off, and the event is dropped.
void TIPSASRemote::PostLinkEvent(TLinkEvent iEvent, const QByteArray& iData, qint32 iDelay)
{
    const TMessageHandle handle = fOwnHandle.load();
    if (handle == 0)
        return;
    IMessageDispatcher* bus = Instance()->GetMessageDispatcher();
    // DoProcessMessage reads these by position: the event, the bytes (empty except for leData),
    // and the connection count at the time of posting.
    const TVariantArray data{int(iEvent), iData, fConnection.load()};
    if (iDelay > 0)
        bus->PostMessageDelayed(handle, GetObjectID(), iDelay, MSG_DATA_READY, data, {});
    else
        bus->PostMessage(handle, GetObjectID(), MSG_DATA_READY, data, {});
}

bool TIPSASRemote::IsConnected() const
{
    return fTCPClient->State() == csConnected;
}

void TIPSASRemote::DoTurnOn()
{
    TBaseSASRemote::DoTurnOn();
    // Stored before the client becomes active; otherwise an early leConnected would be dropped and
    // the link would not start.
    fOwnHandle.store(GetMessageHandle());
    fTCPClient->SetHost(fHost);
    fTCPClient->SetPort(fPort);
    fTCPClient->SetActive(true);
}

void TIPSASRemote::DoTurnOff()
{
    // The console hears of it before the connection goes.
    if (IsConnected())
        TrySendPacket(SAS_RESET, {});
    // Clearing the handle first drops whatever the client reports while it shuts down, so
    // LinkReset is called here directly instead of through leDisconnected.
    fOwnHandle.store(0);
    fTCPClient->SetActive(false);
    LinkReset();
    TBaseSASRemote::DoTurnOff();
}

void TIPSASRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseSASRemote::DoProcessMessage(iMessage);
    // Accepts only what PostLinkEvent posted for this object. The handle test discards events
    // still queued from before turning off.
    if (iMessage.MessageType != MSG_DATA_READY || iMessage.Sender != GetObjectID() || iMessage.Data.size() < 3 ||
        fOwnHandle.load() == 0)
        return;
    switch (iMessage.Data[0].toInt()) {
    case leConnected:
        // Counted up before the first poll is posted, so that poll carries the new number. If the
        // link drops and returns within 10 s, the pending poll still carries 1 while the count is
        // 2, and it ends; without this, each quick reconnect would add another polling chain.
        ++fConnection;
        LinkStart();
        PostLinkEvent(lePoll, {}, cPollInterval);
        break;
    case leData:
        ReceiveBytes(iMessage.Data[1].toByteArray());
        break;
    case leDisconnected:
        LinkReset();
        break;
    case lePoll:
        // Only the chain of the current connection goes on.
        if (iMessage.Data[2].toInt() != fConnection.load() || !IsConnected())
            break;
        TrySendPacket(SAS_GET_DEVSTATUS, {});
        // Each poll posts its successor, so a failed test above ends the chain with no timer to
        // cancel.
        PostLinkEvent(lePoll, {}, cPollInterval);
        break;
    default:
        break;
    }
}

void TIPSASRemote::SendData(const QByteArray& iBytes)
{
    if (!IsConnected())
        throw EMessage(QStringLiteral("SAS: Not connected"));
    fTCPClient->Connection().Write(iBytes);
}
