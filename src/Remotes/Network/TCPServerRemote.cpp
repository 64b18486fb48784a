/*
 * Runs a TCP listener while a remote is turned on and turns the text lines of its clients into
 * remote commands. Turning on copies the configured settings first and starts the host last,
 * because clients may connect as soon as it listens. The host then calls back through lambdas into
 * the virtual hooks: connecting attaches a session and a line splitter to the context, arriving
 * bytes pass through both on their way to ExecuteCommand, and disconnecting releases them. The
 * copied password and prefix are shared between turning on and connecting under fSettingsLock.
 */
#include "Remotes/Network/TCPServerRemote.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/TickCount.h"
#include "SimpleTCPClient/TCPConnection.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

namespace {

QString ServerCaption()
{
    return QCoreApplication::translate("TCPServerRemote", "TCP/IP Server");
}

} // namespace

// ---- TBaseTCPServerRemote ----

KV_DEFINE_CLASS(TBaseTCPServerRemote, [](TClassInfoBuilder<TBaseTCPServerRemote>& b) {
    b.Field("fPort", &TBaseTCPServerRemote::fPort, PersistentIntegerAttribute(QStringLiteral("Port"), 0));
    b.Field("fBindIP", &TBaseTCPServerRemote::fBindIP, PersistentStringAttribute(QStringLiteral("BindIP"), QString()));
    b.Implements<IBaseTCPServerRemote>();
})

TBaseTCPServerRemote::TBaseTCPServerRemote(IInstanceData* iInstance)
    : TBaseRemote(iInstance)
{
}

TBaseTCPServerRemote::~TBaseTCPServerRemote() = default;

void TBaseTCPServerRemote::SetDefaults()
{
    TBaseRemote::SetDefaults();
    // The attribute default of Port is 0 for the whole class family, so the derived class's own
    // port is written after the base call, where nothing overwrites it; for TTCPServerRemote that
    // gives 9302.
    fPort = GetDefaultPort();
}

bool TBaseTCPServerRemote::ListensOnAllByDefault() const
{
    return false;
}

void TBaseTCPServerRemote::DoTurnOn()
{
    TBaseRemote::DoTurnOn();
    // Checked before the cast to quint16 below, which would wrap silently: 65536 would become 0
    // and -1 would become 65535. Port 0 passes and leaves the choice to the system.
    if (fPort < 0 || fPort > 65535)
        throw ESocketError(QStringLiteral("Invalid port %1").arg(fPort));
    QList<QHostAddress> addresses = SplitBindAddresses(fBindIP);
    if (addresses.isEmpty())
        addresses.append(QHostAddress(ListensOnAllByDefault() ? QHostAddress::Any : QHostAddress::LocalHost));
    // The host is built on the first turn-on and kept by DoTurnOff, so later runs reuse it with
    // the same callbacks. The lambdas call virtual hooks through this, which is how the overrides
    // of a derived class are reached.
    if (!fServer) {
        fServer = std::make_unique<TTCPServerHost>(
            GetObjectClassID(), [this](TTCPServerContext& ioContext) { DoConnect(ioContext); },
            [this](TTCPServerContext& ioContext) { DoExecute(ioContext); },
            [this](TTCPServerContext& ioContext) { DoDisconnect(ioContext); },
            [this](const QString& iMessage) {
                // Both values go in with one arg call, so a "%1" inside iMessage is not taken for
                // a place marker.
                if (ISystemLog* log = Instance()->GetSystemLog())
                    log->Log(lcWarning, QStringLiteral("%1: %2").arg(GetObjectClassDescription(), iMessage));
            });
    }
    fServer->Start(addresses, static_cast<quint16>(fPort));
}

void TBaseTCPServerRemote::DoTurnOff()
{
    TBaseRemote::DoTurnOff();
    if (fServer)
        fServer->Stop();
}

// Answers 0 before the first turn-on, when no host exists yet.
quint16 TBaseTCPServerRemote::ListeningPort() const
{
    return fServer ? fServer->ListeningPort() : 0;
}

int TBaseTCPServerRemote::ConnectionCount() const
{
    return fServer ? fServer->ConnectionCount() : 0;
}

void TBaseTCPServerRemote::DoConnect(TTCPServerContext&) {}

void TBaseTCPServerRemote::DoDisconnect(TTCPServerContext&) {}

void TBaseTCPServerRemote::DoExecute(TTCPServerContext&) {}

// ---- TTCPServerRemote ----

KV_DEFINE_CLASS(TTCPServerRemote, [](TClassInfoBuilder<TTCPServerRemote>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("TCPServer")));
    b.Attribute(ClassCategoryAttribute(QStringLiteral("Network")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("TCP Server")));
    b.Field("fPassword", &TTCPServerRemote::fPassword,
            PersistentPasswordAttribute(QStringLiteral("Password"), QString()));
    b.Field("fCommandPrefix", &TTCPServerRemote::fCommandPrefix,
            PersistentStringAttribute(QStringLiteral("CommandPrefix"), QString()));
    // The member is inherited, so the plain expression has a pointer type that names the declaring
    // base; the cast turns it into a member pointer of this class.
    b.Field("fAllowFileCommands", static_cast<bool TTCPServerRemote::*>(&TTCPServerRemote::fAllowFileCommands),
            PersistentOnOffAttribute(QStringLiteral("AllowFileCommands"), false));
    b.Implements<ITCPServerRemote>();
    b.Implements<IRemoteCommandPolicy>();
})

TTCPServerRemote::TTCPServerRemote(IInstanceData* iInstance)
    : TBaseTCPServerRemote(iInstance)
{
}

TTCPServerRemote::~TTCPServerRemote() = default;

bool TTCPServerRemote::ListensOnAllByDefault() const
{
    return !fPassword.isEmpty();
}

void TTCPServerRemote::DoTurnOn()
{
    {
        // DoConnect reads these copies on the server's thread, hence the lock. Sessions are built
        // from the copies, so a password or prefix edited during a run reaches them only after the
        // next turn-on.
        std::lock_guard lock(fSettingsLock);
        fRunPassword = fPassword;
        fRunCommandPrefix = fCommandPrefix;
    }
    SetRunPolicy(fAllowFileCommands, GetDefaultCaption());
    TBaseTCPServerRemote::DoTurnOn();
}

void TTCPServerRemote::DoConnect(TTCPServerContext& ioContext)
{
    TBaseTCPServerRemote::DoConnect(ioContext);
    TClientData data;
    {
        std::lock_guard lock(fSettingsLock);
        // Every session gets a pointer to the one fLoginLimiter of the remote, so a client that
        // reconnects gets a new session but not a new limiter.
        data.Session = std::make_shared<TTCPCommandSession>(fRunPassword, fRunCommandPrefix, ioContext.PeerIP,
                                                            &fLoginLimiter);
    }
    data.Lines = std::make_shared<TLineSplitter>();
    // The context stores a copy of the struct; as its members are shared pointers, the copy refers
    // to the same session and splitter.
    ioContext.Data = data;
    Instance()->GetSystemLog()->Log(
        lcInfo, QCoreApplication::translate("TCPServerRemote", "%1: Connect from %2").arg(ServerCaption(), ioContext.PeerIP));
}

void TTCPServerRemote::DoDisconnect(TTCPServerContext& ioContext)
{
    Instance()->GetSystemLog()->Log(
        lcInfo,
        QCoreApplication::translate("TCPServerRemote", "%1: Disconnect from %2").arg(ServerCaption(), ioContext.PeerIP));
    ioContext.Data.reset();
    TBaseTCPServerRemote::DoDisconnect(ioContext);
}

void TTCPServerRemote::DoExecute(TTCPServerContext& ioContext)
{
    // The pointer form of any_cast gives null instead of throwing when the context holds no
    // TClientData.
    auto* data = std::any_cast<TClientData>(&ioContext.Data);
    if (!data)
        return;
    QByteArray received;
    // Takes all the pending bytes and leaves Input empty, so no byte is handed to the splitter
    // twice.
    received.swap(ioContext.Input);
    const QList<QByteArray> lines = data->Lines->Append(received);
    for (const QByteArray& line : lines) {
        const TCommandLineResult result =
            data->Session->HandleLine(DecodeAscii7(line), static_cast<qint64>(TickCount64()));
        LogLogin(result.Login, ioContext.PeerIP);
        if (result.Answer)
            TTCPServerHost::Write(ioContext, EncodeAscii7(*result.Answer) + QByteArrayLiteral("\r\n"));
        ExecuteCommand(result.Command);
        // Once closing is requested, the remaining lines of this batch are dropped unexecuted.
        if (ioContext.CloseRequested)
            return;
    }
    // A line over the limit ends the connection.
    if (data->Lines->Overflowed()) {
        // Reached after the loop, so complete lines that came before the overlong one have already
        // been executed.
        ioContext.CloseRequested = true;
        Instance()->GetSystemLog()->Log(
            lcWarning, QCoreApplication::translate("TCPServerRemote", "%1: Line too long from %2, connection closed")
                           .arg(ServerCaption(), ioContext.PeerIP));
    }
}

void TTCPServerRemote::LogLogin(TLoginOutcome iOutcome, const QString& iPeer)
{
    QString text;
    switch (iOutcome) {
    // The usual case for a line without a log-in problem: nothing is logged.
    case TLoginOutcome::None:
        return;
    case TLoginOutcome::Failed:
        text = QCoreApplication::translate("TCPServerRemote", "%1: Failed log-in from %2");
        break;
    case TLoginOutcome::LockedOut:
        text = QCoreApplication::translate("TCPServerRemote", "%1: Too many failed log-ins from %2, locked out");
        break;
    }
    Instance()->GetSystemLog()->Log(lcWarning, text.arg(ServerCaption(), iPeer));
}

void TTCPServerRemote::SendString(const QByteArray& iString)
{
    if (!Server())
        return;
    Server()->ForEachConnection([iString](TTCPServerContext& ioContext) {
        const auto* data = std::any_cast<TClientData>(&ioContext.Data);
        // Clients that have not logged in are passed over, so text sent to all does not reach
        // them.
        if (data && data->Session->IsAuthenticated())
            TTCPServerHost::Write(ioContext, iString);
    });
}

void TTCPServerRemote::WriteLine(const QString& iLine)
{
    SendString(EncodeAscii7(iLine) + QByteArrayLiteral("\r\n"));
}
