/*
 * Connects a remote to a shared serial port and turns what arrives there into calls on the remote.
 * Turning on opens the port and starts observing it; its data then comes back as queue messages,
 * which DoProcessMessage unpacks for DoDataReceived. The base ignores the bytes, and the serial
 * remote cuts them into lines and runs each as a command.
 */
#include "Remotes/Serial/SerialRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/TextTools.h"
#include "Remotes/Serial/SerialLines.h"

// ---- TBaseComPortRemote ----

KV_DEFINE_CLASS(TBaseComPortRemote, [](TClassInfoBuilder<TBaseComPortRemote>& b) {
    b.Implements<IBaseComPortRemote>();
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Field("fPort", &TBaseComPortRemote::fPort, PersistentStringAttribute(QStringLiteral("Port"), QString()));
})

TBaseComPortRemote::TBaseComPortRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseComPortRemote::~TBaseComPortRemote() = default;

QString TBaseComPortRemote::GetCaption() const
{
    return QStringLiteral("%1 (%2)").arg(GetObjectClassDescription(), GetPort());
}

QString TBaseComPortRemote::GetPort() const
{
    return LockedRead(fPort);
}

void TBaseComPortRemote::SetPort(const QString& iValue)
{
    LockedWrite(fPort, iValue);
}

void TBaseComPortRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    ISerialPortManager* manager = Instance()->GetSerialPortManager();
    if (!manager)
        throw EAssertionFailed(QStringLiteral("The instance has no serial port manager"));
    // Both calls may raise. fComPort is set last, so after a failure it is still null and
    // DoTurnOff has no observation to end.
    IComPort* port = manager->GetPort(fPort);
    port->Open();
    MessageQueue()->BeginObserve(port);
    fComPort = port;
}

void TBaseComPortRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    if (fComPort)
        MessageQueue()->EndObserve(fComPort);
    fComPort = nullptr;
}

void TBaseComPortRemote::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseRemote::DoProcessMessage(iMessage);
    // The bytes are the second value of the message, after the port name. A block handled after
    // the remote was turned off finds fComPort null and is ignored.
    if (iMessage.MessageType == MSG_COMPORT_DATA && fComPort && iMessage.Data.size() >= 2)
        DoDataReceived(iMessage.Data.at(1).toByteArray());
}

void TBaseComPortRemote::DoDataReceived(const QByteArray& /*iData*/)
{
}

// ---- TSerialRemote ----

KV_DEFINE_CLASS(TSerialRemote, [](TClassInfoBuilder<TSerialRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("Serial")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Generic")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Serial port")));
})

void TSerialRemote::DoDataReceived(const QByteArray& iData)
{
    // Blocks need not match lines: fData carries the unfinished rest to the next call, so "STA"
    // followed by "RT" and a carriage return runs one command, "START".
    for (const QByteArray& line : TakeSerialLines(fData, iData))
        ExecuteCommand(AnsiBytesToString(line));
}
