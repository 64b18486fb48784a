/*
 * Keeps program instances in step over UDP broadcasts: JSON datagrams carry on-air changes and
 * commands to the peers, and those of the peers are applied here. Outgoing traffic starts in
 * DoProcessMessage or BroadcastMessage and leaves through Broadcast; incoming traffic reaches
 * DatagramReceived on the UDP host's thread. Both work on a copy of the settings taken under
 * fSettingsLock. fListeningPort ties the two directions together: while it is 0, nothing is sent
 * either.
 */
#include "Remotes/Network/NetworkSyncModule.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/ProgramIdentity.h"
#include "Foundation/TextTools.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

namespace {

const QString cCategory = QStringLiteral("NetworkSync");
// Marks on-air changes made on behalf of a peer, so that DoProcessMessage can tell them from local
// ones.
const QString cNetworkSyncSource = QStringLiteral("NETWORKSYNC");

// "Prefix" followed by one blank at the start, case-sensitive; the rest
// after the blank, untrimmed.
std::optional<QString> AfterPrefix(const QString& iText, const QString& iPrefix)
{
    // With the prefix "NETWORK", "NETWORK PLAY" gives "PLAY", "NETWORKPLAY" gives nothing, and a
    // second blank would stay in the result. An empty prefix matches nothing, which switches the
    // feature off.
    if (iPrefix.isEmpty() || !iText.startsWith(iPrefix + u' '))
        return std::nullopt;
    return iText.mid(iPrefix.size() + 1);
}

} // namespace

// The result has the form {"Type":...,"Sender":...,"Data":{...}}. Without iData, Data is an empty
// object.
QByteArray NetworkSyncDatagram(const QString& iType, const QString& iSender, const IPersistentObject* iData)
{
    TJsonTextWriter writer(false, true);
    writer.OpenObject();
    writer.BeginElement(true);
    writer.WriteName(u"Type");
    writer.WriteString(iType);
    writer.BeginElement(false);
    writer.WriteName(u"Sender");
    writer.WriteString(iSender);
    writer.BeginElement(false);
    writer.WriteName(u"Data");
    // The text is taken while the outer object is still open, so that the finished JSON of iData
    // can be appended as it is. The brace added below closes that object.
    QString text = writer.TakeText();
    text += iData ? iData->AsJSon(false, true) : QStringLiteral("{}");
    text += u'}';
    return text.toUtf8();
}

// Text that cannot be parsed, or is no object, gives nullopt instead of an exception. A missing
// Sender or Type becomes an empty string, and missing Data an empty object, so readers of Data
// need no special case.
std::optional<TNetworkSyncMessage> ParseNetworkSyncDatagram(const QByteArray& iDatagram)
{
    try {
        const TRef<IPersistentStorage> value = ParseJSONText(QString::fromLatin1(iDatagram));
        const TRef<IPersistentObject> object = value->AsObject();
        TNetworkSyncMessage message;
        message.Sender = object->FindString(QStringLiteral("Sender"), QString());
        message.Type = object->FindString(QStringLiteral("Type"), QString());
        if (!object->FindObject(QStringLiteral("Data"), message.Data))
            message.Data = CreatePersistentObject();
        return message;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// ---- TNetworkSyncModule ----

KV_DEFINE_CLASS(TNetworkSyncModule, [](TClassInfoBuilder<TNetworkSyncModule>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("NetworkSync")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Network Synchronization")));
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
    b.Implements<INetworkSyncModule>();
})

TNetworkSyncModule::TNetworkSyncModule(IInstanceData* iInstance)
    : TModule(iInstance)
{
    // Instances in one process start with the same identity and so ignore each other's datagrams,
    // unless SetSenderIdentity gives them different ones.
    fSettings.SenderIdentity = ProcessSenderIdentity();
}

TNetworkSyncModule::~TNetworkSyncModule() = default;

QString TNetworkSyncModule::ProcessSenderIdentity()
{
    // Created on the first call and kept until the process ends.
    static const QString identity = CreateGUIDString();
    return identity;
}

void TNetworkSyncModule::SetSenderIdentity(const QString& iValue)
{
    std::lock_guard lock(fSettingsLock);
    fSettings.SenderIdentity = iValue;
}

// Returns a copy, so a caller works with one consistent set of values and holds no lock while it
// sends, notifies or stops the UDP host.
TNetworkSyncModule::TSettings TNetworkSyncModule::Settings() const
{
    std::lock_guard lock(fSettingsLock);
    return fSettings;
}

// The common path of the property setters. An equal value marks nothing, so setting the port to
// the number it already has does not restart the listener. iChanges tells IncrementUpdateState
// what kind of setting changed.
template <class T>
void TNetworkSyncModule::Change(T TSettings::*iField, const T& iValue, quint32 iChanges)
{
    RunInUpdate([&] {
        std::lock_guard lock(fSettingsLock);
        if (fSettings.*iField == iValue)
            return;
        fSettings.*iField = iValue;
        MarkChanged(iChanges);
    });
}

bool TNetworkSyncModule::GetUDPEnabled() const { return RunInRead([&] { return Settings().UDPEnabled; }); }
void TNetworkSyncModule::SetUDPEnabled(bool iValue) { Change(&TSettings::UDPEnabled, iValue, cdUDPSettings); }
qint32 TNetworkSyncModule::GetUDPPort() const { return RunInRead([&] { return Settings().UDPPort; }); }
void TNetworkSyncModule::SetUDPPort(qint32 iValue) { Change(&TSettings::UDPPort, iValue, cdUDPSettings); }
QString TNetworkSyncModule::GetUDPBindIP() const { return RunInRead([&] { return Settings().UDPBindIP; }); }
void TNetworkSyncModule::SetUDPBindIP(const QString& iValue) { Change(&TSettings::UDPBindIP, iValue, cdUDPSettings); }
bool TNetworkSyncModule::GetOnAirSyncEnabled() const { return RunInRead([&] { return Settings().OnAirSyncEnabled; }); }
void TNetworkSyncModule::SetOnAirSyncEnabled(bool iValue)
{
    // cdSyncSettings leaves the socket alone: these values are read afresh for each message.
    Change(&TSettings::OnAirSyncEnabled, iValue, cdSyncSettings);
}
QString TNetworkSyncModule::GetOnAirSyncClientID() const
{
    return RunInRead([&] { return Settings().OnAirSyncClientID; });
}
void TNetworkSyncModule::SetOnAirSyncClientID(const QString& iValue)
{
    Change(&TSettings::OnAirSyncClientID, iValue, cdSyncSettings);
}
qint32 TNetworkSyncModule::GetOnAirSyncGroupID() const { return RunInRead([&] { return Settings().OnAirSyncGroupID; }); }
void TNetworkSyncModule::SetOnAirSyncGroupID(qint32 iValue)
{
    Change(&TSettings::OnAirSyncGroupID, iValue, cdSyncSettings);
}
QString TNetworkSyncModule::GetOnAirSyncDefaultClientID() const
{
    return RunInRead([&] { return Settings().OnAirSyncDefaultClientID; });
}
void TNetworkSyncModule::SetOnAirSyncDefaultClientID(const QString& iValue)
{
    Change(&TSettings::OnAirSyncDefaultClientID, iValue, cdSyncSettings);
}
QString TNetworkSyncModule::GetCommandPrefixOutgoing() const
{
    return RunInRead([&] { return Settings().CommandPrefixOutgoing; });
}
void TNetworkSyncModule::SetCommandPrefixOutgoing(const QString& iValue)
{
    Change(&TSettings::CommandPrefixOutgoing, iValue, cdSyncSettings);
}
void TNetworkSyncModule::SetBroadcastAddress(const QString& iValue)
{
    // Marked as a UDP setting, so a new address also restarts the listener.
    Change(&TSettings::BroadcastAddress, iValue, cdUDPSettings);
}
QStringList TNetworkSyncModule::GetCommandPrefixIncoming() const
{
    return RunInRead([&] { return Settings().CommandPrefixIncoming; });
}
void TNetworkSyncModule::SetCommandPrefixIncoming(const QStringList& iValue)
{
    Change(&TSettings::CommandPrefixIncoming, iValue, cdSyncSettings);
}

void TNetworkSyncModule::Initialize()
{
    TModule::Initialize();
    // The last argument asks for a shared port, so several instances on one computer can listen on
    // the same one. The host must exist before ApplyUDPSettings, which does nothing without it.
    fUDPServer = std::make_unique<TUDPServerHost>(
        QStringLiteral("NetworkSync"), [this](const TUDPDatagram& iDatagram) { DatagramReceived(iDatagram); }, true);
    ReadConfiguration();
    ApplyUDPSettings();
    {
        std::lock_guard lock(fSettingsLock);
        // Comes after ReadConfiguration, which would overwrite it with an empty string. The
        // computer name gives this instance an ID that an ONAIR_REQUEST can address.
        if (fSettings.OnAirSyncClientID.isEmpty())
            fSettings.OnAirSyncClientID = GetLocalComputerName();
    }
    if (TMessageQueue* queue = MessageQueue()) {
        // The instance broadcasts its on-air changes; the controller
        // announces executed commands to its observers.
        queue->SubscribeToMessage(MSG_INSTANCE_ONAIRCHANGE);
        queue->BeginObserve(Query<IObservable>(Instance()->GetRemoteController()).Get());
    }
}

void TNetworkSyncModule::Finalize()
{
    // Clearing the port first stops further sending. Stop then waits for the UDP thread, so
    // DatagramReceived is no longer running when the base class is finalized.
    fListeningPort.store(0);
    if (fUDPServer)
        fUDPServer->Stop();
    fUDPServer.reset();
    TModule::Finalize();
}

// Writes the fields directly and marks no change, so the caller has to apply the UDP settings
// itself, as Initialize does. Without a configuration the fields keep their values.
void TNetworkSyncModule::ReadConfiguration()
{
    IConfiguration* config = Instance()->GetConfig();
    if (!config)
        return;
    std::lock_guard lock(fSettingsLock);
    TSettings& s = fSettings;
    // Off unless switched on: an instance does not speak to the network by itself.
    s.UDPEnabled = config->ReadOnOff(cCategory, QStringLiteral("UDP"), QStringLiteral("Enabled"), false);
    s.UDPPort = config->ReadInteger(cCategory, QStringLiteral("UDP"), QStringLiteral("Port"), 9393);
    s.UDPBindIP = config->ReadString(cCategory, QStringLiteral("UDP"), QStringLiteral("BindIP"), QString());
    s.BroadcastAddress = config->ReadString(cCategory, QStringLiteral("UDP"), QStringLiteral("BroadcastAddress"),
                                            QStringLiteral("255.255.255.255"));
    s.OnAirSyncEnabled = config->ReadOnOff(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("Enabled"), false);
    s.OnAirSyncClientID = config->ReadString(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("ClientID"), QString());
    s.OnAirSyncGroupID = config->ReadInteger(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("GroupID"), 0);
    s.OnAirSyncDefaultClientID =
        config->ReadString(cCategory, QStringLiteral("OnAirSync"), QStringLiteral("DefaultClientID"), QString());
    s.CommandPrefixOutgoing = config->ReadString(cCategory, QStringLiteral("Commands"),
                                                 QStringLiteral("OutgoingPrefix"), QStringLiteral("NETWORK"));
    s.CommandPrefixIncoming.clear();
    // Reads IncomingPrefix0, IncomingPrefix1 and so on up to the first empty one. If only 0 and 2
    // are set, 2 is not read.
    for (int index = 0;; ++index) {
        const QString prefix = config->ReadString(cCategory, QStringLiteral("Commands"),
                                                  QStringLiteral("IncomingPrefix%1").arg(index), QString());
        if (prefix.isEmpty())
            break;
        s.CommandPrefixIncoming.append(prefix);
    }
}

// Stops the listener and starts it again with the current settings. A failure is logged and not
// raised; the module then goes on without receiving or sending.
void TNetworkSyncModule::ApplyUDPSettings()
{
    if (!fUDPServer)
        return;
    // Works on a copy because Stop waits for the UDP thread, and DatagramReceived takes
    // fSettingsLock there. Holding the lock across Stop could block both threads for good.
    const TSettings settings = Settings();
    fListeningPort.store(0);
    fUDPServer->Stop();
    if (!settings.UDPEnabled)
        return;
    try {
        // Checked before the cast to 16 bits, which would turn 70000 into 4464. Port 0 is allowed
        // and lets the system choose.
        if (settings.UDPPort < 0 || settings.UDPPort > 65535)
            throw ESocketError(QStringLiteral("Invalid port %1").arg(settings.UDPPort));
        QList<QHostAddress> addresses = SplitBindAddresses(settings.UDPBindIP);
        // No bind address means all IPv4 interfaces.
        if (addresses.isEmpty())
            addresses.append(QHostAddress(QHostAddress::AnyIPv4));
        fUDPServer->Start(addresses, static_cast<quint16>(settings.UDPPort));
        // Set only after Start succeeded, and with the port really bound, which differs from the
        // setting when that is 0.
        fListeningPort.store(fUDPServer->ListeningPort());
    } catch (const Exception& error) {
        Instance()->GetSystemLog()->Log(lcError, QStringLiteral("Network Sync: %1").arg(error.Message()));
    }
}

void TNetworkSyncModule::IncrementUpdateState()
{
    TModule::IncrementUpdateState();
    if ((Changes() & cdUDPSettings) != 0)
        ApplyUDPSettings();
}

quint16 TNetworkSyncModule::ListeningPort() const
{
    // Reads the stored number instead of asking the host, which would wait for its thread.
    return fListeningPort.load();
}

void TNetworkSyncModule::BroadcastMessage(const QString& iType, const IPersistentObject* iData)
{
    RunInRead([&] { Broadcast(Settings(), iType, iData); });
}

void TNetworkSyncModule::Broadcast(const TSettings& iSettings, const QString& iType, const IPersistentObject* iData)
{
    // The listening port is also the destination port, so peers hear each other only when they use
    // the same one.
    const quint16 port = fListeningPort.load();
    if (port == 0)
        return;
    fSender.Send(iSettings.BroadcastAddress, port, NetworkSyncDatagram(iType, iSettings.SenderIdentity, iData));
}

void TNetworkSyncModule::DoProcessMessage(const TMessageRec& iMessage)
{
    TModule::DoProcessMessage(iMessage);
    const TSettings settings = Settings();
    if (iMessage.MessageType == MSG_INSTANCE_ONAIRCHANGE) {
        if (!settings.OnAirSyncEnabled)
            return;
        const TRef<IPersistentObject> data = CreatePersistentObject();
        data->SetNumber(QStringLiteral("Group"), settings.OnAirSyncGroupID);
        // Going on air announces this client to its group, where the others go off air. Going off
        // air asks the default client, if one is set, to take over.
        if (iMessage.Data.value(0).toBool()) {
            data->SetString(QStringLiteral("Client"), settings.OnAirSyncClientID);
            // The peers react with SetOnAirEx(false, "NETWORKSYNC"). The source check below keeps
            // such a change from sending a request, which would call the default client on air
            // against the one that just took over.
            Broadcast(settings, QStringLiteral("ONAIR_STATUS"), data.Get());
        } else if (iMessage.Data.value(1).toString() != cNetworkSyncSource &&
                   !settings.OnAirSyncDefaultClientID.isEmpty()) {
            data->SetString(QStringLiteral("Client"), settings.OnAirSyncDefaultClientID);
            Broadcast(settings, QStringLiteral("ONAIR_REQUEST"), data.Get());
        }
    } else if (iMessage.MessageType == MSG_EXECUTE) {
        // "NETWORK STUDIO1 PLAY" is sent as "STUDIO1 PLAY" with the outgoing prefix "NETWORK". A
        // peer with the incoming prefix "STUDIO1" then executes "PLAY".
        const std::optional<QString> command =
            AfterPrefix(iMessage.Data.value(0).toString(), settings.CommandPrefixOutgoing);
        if (!command)
            return;
        const TRef<IPersistentObject> data = CreatePersistentObject();
        data->SetString(QStringLiteral("Command"), *command);
        Broadcast(settings, QStringLiteral("EXECUTE"), data.Get());
    }
}

void TNetworkSyncModule::DatagramReceived(const TUDPDatagram& iDatagram)
{
    const std::optional<TNetworkSyncMessage> message = ParseNetworkSyncDatagram(iDatagram.Data);
    const TSettings settings = Settings();
    // A broadcast also comes back to its sender, so datagrams with the own identity are dropped
    // here along with unreadable ones.
    if (!message || message->Sender == settings.SenderIdentity)
        return;
    // Observers get each message from another sender, whatever its type and even with on-air sync
    // off, before the module acts on it.
    NotifyObservers(MSG_MESSAGE_RECEIVED,
                    TVariantArray{message->Type, message->Sender, QVariant::fromValue(TRef<IInterface>(message->Data))},
                    {});
    // A message without a group counts as group 0, which is also the configured default.
    const qint64 group = message->Data->FindInteger(QStringLiteral("Group"), 0);
    if (settings.OnAirSyncEnabled && message->Type == QLatin1String("ONAIR_STATUS")) {
        if (group == settings.OnAirSyncGroupID)
            Instance()->SetOnAirEx(false, cNetworkSyncSource);
        return;
    }
    if (settings.OnAirSyncEnabled && message->Type == QLatin1String("ONAIR_REQUEST")) {
        // A request has to match both the group and the client ID, and the ID is compared
        // case-sensitively. Other instances ignore it.
        if (group == settings.OnAirSyncGroupID &&
            message->Data->FindString(QStringLiteral("Client"), QString()) == settings.OnAirSyncClientID)
            Instance()->SetOnAir(true);
        return;
    }
    if (message->Type != QLatin1String("EXECUTE"))
        return;
    const QString command = message->Data->FindString(QStringLiteral("Command"), QString());
    // The first matching prefix decides and ends the search, so a command runs at most once. With
    // "A" listed before "A B", "A B PLAY" is executed as "B PLAY". Without incoming prefixes no
    // received command is executed.
    for (const QString& prefix : settings.CommandPrefixIncoming) {
        if (const std::optional<QString> rest = AfterPrefix(command, prefix)) {
            if (IRemoteController* controller = Instance()->GetRemoteController())
                controller->ExecuteCommandWithPolicy(*rest, TCommandPolicy{false, QStringLiteral("Network Sync")});
            return;
        }
    }
}
