#pragma once

// TNetworkSyncModule: links running instances over UDP broadcast, one JSON
// object per datagram ({"Type", "Sender", "Data"}, compact and escaped, so
// plain 7-bit ASCII). It forwards commands (an executed text beginning with
// the outgoing prefix and a blank goes out as "EXECUTE"; a received one
// whose command begins with one of the incoming prefixes runs here, with
// the rights of a network source), keeps ON AIR in step inside a group
// ("ONAIR_STATUS", "ONAIR_REQUEST") and passes every message of another
// instance to its observers as MSG_MESSAGE_RECEIVED [type, sender, data].
//
// It is off until configured: the listener opens only when "UDP"/"Enabled"
// is on. Datagrams arrive on the listener's own thread, which reads a copy
// of the settings and never the module's lock.

#include "Classes/Objects/Module.h"
#include "Remotes/Network/NetworkServerHost.h"
#include "Remotes/Network/NetworkSyncModuleIntf.h"
#include "Remotes/Network/UDPSender.h"
#include "SimpleTCPClient/TCPConnection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

class IPersistentObject;

struct TNetworkSyncMessage
{
    QString Type;
    // Empty when the datagram carried none.
    QString Sender;
    TRef<IPersistentObject> Data;
};

// The datagram of one message; a missing iData is an empty object.
QByteArray NetworkSyncDatagram(const QString& iType, const QString& iSender, const IPersistentObject* iData);
// Empty for a datagram that is not such an object.
std::optional<TNetworkSyncMessage> ParseNetworkSyncDatagram(const QByteArray& iDatagram);

class TNetworkSyncModule : public TModule, public virtual INetworkSyncModule
{
    KV_CLASS(TNetworkSyncModule, TModule)

public:
    // Change bits of the setters.
    static constexpr quint32 cdSyncSettings = 1;
    static constexpr quint32 cdUDPSettings = 2;

    explicit TNetworkSyncModule(IInstanceData* iInstance);

    void Initialize() override;
    void Finalize() override;

    bool GetUDPEnabled() const override;
    void SetUDPEnabled(bool iValue) override;
    qint32 GetUDPPort() const override;
    void SetUDPPort(qint32 iValue) override;
    QString GetUDPBindIP() const override;
    void SetUDPBindIP(const QString& iValue) override;
    bool GetOnAirSyncEnabled() const override;
    void SetOnAirSyncEnabled(bool iValue) override;
    QString GetOnAirSyncClientID() const override;
    void SetOnAirSyncClientID(const QString& iValue) override;
    qint32 GetOnAirSyncGroupID() const override;
    void SetOnAirSyncGroupID(qint32 iValue) override;
    QString GetOnAirSyncDefaultClientID() const override;
    void SetOnAirSyncDefaultClientID(const QString& iValue) override;
    QString GetCommandPrefixOutgoing() const override;
    void SetCommandPrefixOutgoing(const QString& iValue) override;
    QStringList GetCommandPrefixIncoming() const override;
    void SetCommandPrefixIncoming(const QStringList& iValue) override;
    void BroadcastMessage(const QString& iType, const IPersistentObject* iData) override;

    // The identity this process sends and drops when it comes back; one
    // per process. Several modules in one process (tests) may be given
    // their own.
    static QString ProcessSenderIdentity();
    void SetSenderIdentity(const QString& iValue);
    // Where broadcasts go ("UDP"/"BroadcastAddress", 255.255.255.255 by
    // default); a test on loopback gives 127.255.255.255.
    void SetBroadcastAddress(const QString& iValue);
    // The port listened on, 0 while closed.
    quint16 ListeningPort() const;

protected:
    ~TNetworkSyncModule() override;

    void DoProcessMessage(const TMessageRec& iMessage) override;
    void IncrementUpdateState() override;

private:
    struct TSettings
    {
        bool UDPEnabled = false;
        qint32 UDPPort = 9393;
        QString UDPBindIP;
        // Where broadcasts go; only a test on loopback needs another.
        QString BroadcastAddress = QStringLiteral("255.255.255.255");
        bool OnAirSyncEnabled = false;
        QString OnAirSyncClientID;
        qint32 OnAirSyncGroupID = 0;
        QString OnAirSyncDefaultClientID;
        QString CommandPrefixOutgoing = QStringLiteral("NETWORK");
        QStringList CommandPrefixIncoming;
        QString SenderIdentity;
    };

    TSettings Settings() const;
    template <class T>
    void Change(T TSettings::*iField, const T& iValue, quint32 iChanges);
    void ReadConfiguration();
    void ApplyUDPSettings();
    void DatagramReceived(const TUDPDatagram& iDatagram);
    void Broadcast(const TSettings& iSettings, const QString& iType, const IPersistentObject* iData);

    mutable std::mutex fSettingsLock;
    TSettings fSettings;
    std::unique_ptr<TUDPServerHost> fUDPServer;
    // The listener's port, 0 while closed; read without asking the
    // listener's thread, which may be busy with a command.
    std::atomic<quint16> fListeningPort{0};
    TUDPSender fSender{true};
};
