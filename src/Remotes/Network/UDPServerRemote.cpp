/*
 * Receives datagrams while a remote is turned on and runs their text as commands. Turning on fixes
 * the command policy and then starts the host, which calls DoUDPRead through a lambda for each
 * datagram. No state is kept from one datagram to the next.
 */
#include "Remotes/Network/UDPServerRemote.h"

#include "SimpleTCPClient/TCPConnection.h"

// ---- TBaseUDPServerRemote ----

KV_DEFINE_CLASS(TBaseUDPServerRemote, [](TClassInfoBuilder<TBaseUDPServerRemote>& b) {
    b.Field("fPort", &TBaseUDPServerRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 9303));
    b.Field("fBindIP", &TBaseUDPServerRemote::fBindIP, PersistentStringAttribute(QStringLiteral("BindIP"), QString()));
    b.Implements<IUDPServerRemote>();
})

TBaseUDPServerRemote::TBaseUDPServerRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseUDPServerRemote::~TBaseUDPServerRemote() = default;

void TBaseUDPServerRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // The range test protects the quint16 cast further down: 65537 would otherwise turn into port
    // 1.
    if (fPort < 0 || fPort > 65535)
        throw ESocketError(QStringLiteral("Invalid port %1").arg(fPort));
    QList<QHostAddress> addresses = SplitBindAddresses(fBindIP);
    if (addresses.isEmpty())
        addresses.append(QHostAddress(QHostAddress::LocalHost));
    // Built once and kept after DoTurnOff, so turning on again restarts the same host.
    if (!fServer) {
        fServer = std::make_unique<TUDPServerHost>(GetObjectClassID(),
                                                   [this](const TUDPDatagram& iDatagram) { DoUDPRead(iDatagram); });
    }
    fServer->Start(addresses, static_cast<quint16>(fPort));
}

void TBaseUDPServerRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    // There is no host when the remote was never turned on, or when turning on failed at the port
    // check of its first run.
    if (fServer)
        fServer->Stop();
}

quint16 TBaseUDPServerRemote::ListeningPort() const
{
    return fServer ? fServer->ListeningPort() : 0;
}

// ---- TUDPServerRemote ----

KV_DEFINE_CLASS(TUDPServerRemote, [](TClassInfoBuilder<TUDPServerRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("UDPServer")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Network")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("UDP Server")));
    // The cast makes the pointer to an inherited member one of this class, as the builder is typed
    // for TUDPServerRemote.
    b.Field("fAllowFileCommands", static_cast<bool TUDPServerRemote::*>(&TUDPServerRemote::fAllowFileCommands),
            PersistentOnOffAttribute(QStringLiteral("AllowFileCommands"), false));
    b.Implements<IRemoteCommandPolicy>();
})

TUDPServerRemote::TUDPServerRemote(IInstanceData* iInstance)
    : TBaseUDPServerRemote(iInstance)
{
}

TUDPServerRemote::~TUDPServerRemote() = default;

void TUDPServerRemote::DoTurnOn()
{
    // Set before the server starts, because a datagram may arrive as soon as it listens and its
    // command must already meet this run's policy.
    SetRunPolicy(fAllowFileCommands, GetDefaultCaption());
    TBaseUDPServerRemote::DoTurnOn();
}

void TUDPServerRemote::DoUDPRead(const TUDPDatagram& iDatagram)
{
    const QString text = QString::fromUtf8(iDatagram.Data);
    // An empty datagram is legal in UDP and carries no command, so it is dropped here.
    if (!text.isEmpty())
        ExecuteCommand(text);
}
