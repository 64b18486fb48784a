/*
 * Runs listening sockets on a thread of their own, with a worker object that owns the sockets and
 * does the work there. Start creates thread and worker, moves the worker over and has it bind; a
 * bind failure is carried back and raised on the caller's thread. Queries and Stop block until the
 * worker has answered, while passes over the connections are queued unless the caller is already
 * on that thread. For TCP, bytes go from the socket into the connection's Input and on to the data
 * hook, and connections end in Drop. The UDP worker keeps no state per peer.
 */
#include "Remotes/Network/NetworkServerHost.h"

#include "Foundation/BlockingCall.h"
#include "SimpleTCPClient/TCPConnection.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QNetworkDatagram>
#include <QObject>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <map>

namespace {

// An IPv4 address mapped into IPv6, as a dual-stack listener reports it, is turned into its plain
// IPv4 text. The limiter counts by this text, so a client counts as one address whichever listener
// it reached.
QString PeerText(const QHostAddress& iAddress)
{
    bool isV4 = false;
    const quint32 v4 = iAddress.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : iAddress.toString();
}

std::unique_ptr<QThread> StartThread(const QString& iName)
{
    auto thread = std::make_unique<QThread>();
    // Qt takes the system's thread name from the object name when the thread starts, so it is set
    // first. Linux takes at most 15 characters.
    thread->setObjectName(iName.left(15));
    thread->start();
    return thread;
}

// Has iWorker listen on its own thread; what Listen raised, if anything.
template <class TWorker>
std::exception_ptr ListenOnWorkerThread(TWorker* iWorker, const QList<QHostAddress>& iAddresses, quint16 iPort)
{
    std::exception_ptr failure;
    // The caller is blocked until the lambda has run, which keeps the references to failure and
    // iAddresses valid.
    RunAndWait(iWorker, [&] {
        try {
            iWorker->Listen(iAddresses, iPort);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    return failure;
}

// Closes and deletes the worker on its thread, then ends the thread.
template <class TWorker>
void StopWorkerThread(TWorker*& ioWorker, std::unique_ptr<QThread>& ioThread)
{
    // Without a thread there is nothing to stop, so Stop may be called repeatedly and before any
    // Start.
    if (!ioThread)
        return;
    TWorker* worker = ioWorker;
    // The sockets and timers belong to the worker's thread and have to be closed and deleted
    // there. This must come before quit, because the call needs the thread's event loop.
    RunAndWait(worker, [worker] {
        worker->CloseAll();
        delete worker;
    });
    ioWorker = nullptr;
    ioThread->quit();
    ioThread->wait();
    ioThread.reset();
}

// iRead's answer, read on the worker's thread; iNone without a worker.
template <class TWorker, class TResult, class TRead>
TResult AskWorker(TWorker* iWorker, TResult iNone, TRead iRead)
{
    if (!iWorker)
        return iNone;
    TResult result = iNone;
    // Blocks until the worker's thread gets to the call, so the caller must hold no lock that a
    // running hook may wait for.
    RunAndWait(iWorker, [&] { result = iRead(iWorker); });
    return result;
}

} // namespace

// Empty parts are kept: "a,,b" gives a, all interfaces and b, and a trailing comma adds all
// interfaces at the end. One invalid part raises, and the whole list is lost.
QList<QHostAddress> SplitBindAddresses(const QString& iBindIP)
{
    QList<QHostAddress> result;
    if (iBindIP.isEmpty())
        return result;
    static const QRegularExpression separator(QStringLiteral("\\s*[,;]\\s*"));
    for (const QString& part : iBindIP.split(separator)) {
        if (part.isEmpty()) {
            result.append(QHostAddress(QHostAddress::Any));
            continue;
        }
        const QHostAddress address(part);
        if (address.isNull())
            throw ESocketError(QStringLiteral("Invalid bind address %1").arg(part));
        result.append(address);
    }
    return result;
}

// ---- TTCPServerHost ----

class TTCPServerHost::TWorker final : public QObject
{
public:
    explicit TWorker(TTCPServerHost* iHost) : fHost(iHost), fLimiter(cMaxConnections) {}

    void Listen(const QList<QHostAddress>& iAddresses, quint16 iPort)
    {
        // The timer has to be created on the thread that runs it. The constructor still runs on
        // the caller's thread, so the sweep starts here.
        StartIdleSweep();
        for (const QHostAddress& address : iAddresses) {
            auto* server = new QTcpServer(this);
            server->setMaxPendingConnections(cMaxConnections);
            if (!server->listen(address, iPort)) {
                const QString error = server->errorString();
                delete server;
                // Closes the listeners bound before this one, so Listen ends with all addresses or
                // none. The error text was read above, before its server was deleted.
                CloseAll();
                throw ESocketError(QStringLiteral("Could not bind socket. %1 (%2:%3)")
                                       .arg(error, address.toString())
                                       .arg(iPort));
            }
            // With port 0 the first listener gets a free port from the system and the later
            // addresses reuse it. If it gets 50000, the second address is bound to 50000 too.
            if (iPort == 0)
                iPort = server->serverPort();
            QObject::connect(server, &QTcpServer::newConnection, this, [this, server] { Accept(server); });
            fServers.append(server);
        }
    }

    // Drop removes the entry it is given, so the loop ends. A second call finds both containers
    // empty and does nothing, as happens when Stop follows a failed Listen.
    void CloseAll()
    {
        // Connections first: their sockets are children of the listeners.
        while (!fConnections.empty())
            Drop(fConnections.begin()->second->Socket);
        for (QTcpServer* server : std::as_const(fServers)) {
            server->close();
            delete server;
        }
        fServers.clear();
    }

    quint16 Port() const { return fServers.isEmpty() ? 0 : fServers.first()->serverPort(); }
    bool Listening() const { return !fServers.isEmpty(); }
    int Count() const { return static_cast<int>(fConnections.size()); }

    // The IDs are copied first and looked up again one by one, because an action can end in a Drop
    // that changes the map. Unlike in RunHook, an exception here is only logged; the connection
    // stays unless CloseRequested is set.
    void ForEach(const std::function<void(TTCPServerContext&)>& iAction)
    {
        std::vector<quint32> ids;
        for (const auto& [id, context] : fConnections)
            ids.push_back(id);
        for (quint32 id : ids) {
            const auto found = fConnections.find(id);
            if (found == fConnections.end())
                continue;
            try {
                iAction(*found->second);
            } catch (const std::exception& error) {
                qWarning("TCP server: %s", error.what());
            }
            AfterHook(id);
        }
    }

private:
    void Accept(QTcpServer* iServer)
    {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied here.
        while (QTcpSocket* socket = iServer->nextPendingConnection()) {
            const QString peer = PeerText(socket->peerAddress());
            // Each admission is paired with the Release in Drop, under the same peer text. A
            // refused socket gets no context and no signal handlers, so neither the hooks nor Drop
            // see it.
            const TConnectionLimiter::TAdmission admission = fLimiter.Admit(peer);
            if (!admission.Admitted()) {
                if (admission.LogRefusal && fHost->fLog)
                    fHost->fLog(fLimiter.RefusalText(admission, peer));
                socket->abort();
                socket->deleteLater();
                continue;
            }
            // Turns off the delay that gathers small writes into larger packets, so short answers
            // leave at once.
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto context = std::make_unique<TTCPServerContext>();
            context->ID = NextID();
            context->PeerIP = peer;
            context->Socket = socket;
            // Copied out because the context is moved into the map on the next line. The handlers
            // below capture the ID rather than the context, which may be gone when they run.
            const quint32 id = context->ID;
            fConnections.emplace(id, std::move(context));
            fIDs.insert(socket, id);
            Touch(id);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, id] { Read(id); });
            // What the client reads shows it is there, so a listening-only
            // client is not idle while it gets text.
            QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, id] { Touch(id); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] { Drop(socket); });
            if (!RunHook(fHost->fOnConnect, id))
                continue;
            // Bytes that came with the connection.
            if (socket->bytesAvailable() > 0)
                Read(id);
        }
    }

    // Input grows until the data hook takes bytes out of it, so a partial message stays there for
    // the next arrival. The context reference must not be used after RunHook, which may have
    // dropped the connection.
    void Read(quint32 iID)
    {
        const auto found = fConnections.find(iID);
        if (found == fConnections.end())
            return;
        TTCPServerContext& context = *found->second;
        context.Input.append(context.Socket->readAll());
        Touch(iID);
        RunHook(fHost->fOnData, iID);
    }

    // Restarts the idle period, and creates the entry on the first call for a connection.
    void Touch(quint32 iID) { fIdleSince[iID].setRemainingTime(fHost->fIdleTimeoutMs); }

    void StartIdleSweep()
    {
        if (fIdleSweep)
            return;
        fIdleSweep = new QTimer(this);
        // Checks at a quarter of the time-out, held between 50 ms and 5 s. The default 300000 ms
        // would give 75000 and becomes 5000; 1000 ms gives 250. An idle connection thus outlives
        // its time-out by about one interval at most.
        fIdleSweep->setInterval(std::clamp(fHost->fIdleTimeoutMs / 4, 50, 5000));
        QObject::connect(fIdleSweep, &QTimer::timeout, this, [this] { DropIdle(); });
        fIdleSweep->start();
    }

    void DropIdle()
    {
        // Gathered first, because Drop erases from the map this loop walks.
        std::vector<QTcpSocket*> idle;
        for (const auto& [id, deadline] : fIdleSince) {
            const auto found = fConnections.find(id);
            if (deadline.hasExpired() && found != fConnections.end())
                idle.push_back(found->second->Socket);
        }
        for (QTcpSocket* socket : idle)
            Drop(socket);
    }

    // False when the connection went.
    bool RunHook(const THook& iHook, quint32 iID)
    {
        const auto found = fConnections.find(iID);
        if (found == fConnections.end())
            return false;
        try {
            if (iHook)
                iHook(*found->second);
        } catch (const std::exception&) {
            // A throwing hook is treated like one that asked for the close: AfterHook drops the
            // connection.
            found->second->CloseRequested = true;
        }
        return AfterHook(iID);
    }

    // Carries out a close that a hook or Write only flagged. Dropping inside the hook would
    // destroy the context it is still using.
    bool AfterHook(quint32 iID)
    {
        const auto found = fConnections.find(iID);
        if (found == fConnections.end())
            return false;
        if (!found->second->CloseRequested)
            return true;
        Drop(found->second->Socket);
        return false;
    }

    // The common end of a connection: time-out, disconnect by the peer, hook request or shutdown.
    // An unknown socket is ignored, so a second call does no harm. CloseRequested decides the
    // ending: abort discards unsent bytes, disconnectFromHost lets them go out first.
    void Drop(QTcpSocket* iSocket)
    {
        const auto id = fIDs.find(iSocket);
        if (id == fIDs.end())
            return;
        const quint32 connectionID = *id;
        fIDs.erase(id);
        fIdleSince.erase(connectionID);
        const auto found = fConnections.find(connectionID);
        // Kept alive outside the map for the disconnect hook, which therefore runs when the
        // connection is no longer counted or visited by ForEach.
        std::unique_ptr<TTCPServerContext> context = std::move(found->second);
        fConnections.erase(found);
        fLimiter.Release(context->PeerIP);
        // From here the socket's signals no longer reach the worker, so closing it neither
        // re-enters Drop nor lets Touch create a new idle entry.
        QObject::disconnect(iSocket, nullptr, this, nullptr);
        try {
            if (fHost->fOnDisconnect)
                fHost->fOnDisconnect(*context);
        } catch (const std::exception& error) {
            qWarning("TCP server: %s", error.what());
        }
        // Answers already written still go out; a connection dropped for
        // its backlog is cut at once.
        if (context->CloseRequested)
            iSocket->abort();
        else
            iSocket->disconnectFromHost();
        // Drop may be running inside one of this socket's own signals, so deletion waits for the
        // event loop.
        iSocket->deleteLater();
    }

    // After 4294967295 the counter wraps to 0, which is skipped, and then passes over IDs still in
    // use. The connection limit leaves free ones, so the loop ends.
    quint32 NextID()
    {
        do
            ++fLastID;
        while (fLastID == 0 || fConnections.count(fLastID) != 0);
        return fLastID;
    }

    TTCPServerHost* const fHost;
    QList<QTcpServer*> fServers;
    // By ID, so passes go in connection order.
    std::map<quint32, std::unique_ptr<TTCPServerContext>> fConnections;
    // The way back from socket to ID; entries come and go together with those in fConnections.
    QHash<QTcpSocket*, quint32> fIDs;
    quint32 fLastID = 0;
    TConnectionLimiter fLimiter;
    // When each connection counts as idle.
    std::map<quint32, QDeadlineTimer> fIdleSince;
    QTimer* fIdleSweep = nullptr;
};

TTCPServerHost::TTCPServerHost(QString iThreadName, THook iOnConnect, THook iOnData, THook iOnDisconnect,
                               TLogHook iLog)
    : fThreadName(std::move(iThreadName))
    , fOnConnect(std::move(iOnConnect))
    , fOnData(std::move(iOnData))
    , fOnDisconnect(std::move(iOnDisconnect))
    , fLog(std::move(iLog))
{
}

// Stop still runs the disconnect hook for open connections, so whatever the hooks refer to must
// outlive the host.
TTCPServerHost::~TTCPServerHost()
{
    Stop();
}

void TTCPServerHost::Start(const QList<QHostAddress>& iAddresses, quint16 iPort)
{
    Stop();
    fThread = StartThread(fThreadName);
    fWorker = new TWorker(this);
    // Only an object without a parent can be moved, and its children must be created on the new
    // thread, which is why listening starts after this.
    fWorker->moveToThread(fThread.get());
    if (const std::exception_ptr failure = ListenOnWorkerThread(fWorker, iAddresses, iPort)) {
        Stop();
        std::rethrow_exception(failure);
    }
}

void TTCPServerHost::Stop()
{
    StopWorkerThread(fWorker, fThread);
}

bool TTCPServerHost::IsListening() const
{
    return AskWorker(fWorker, bool(false), [](auto* iWorker) { return iWorker->Listening(); });
}

quint16 TTCPServerHost::ListeningPort() const
{
    return AskWorker(fWorker, quint16(0), [](auto* iWorker) { return iWorker->Port(); });
}

int TTCPServerHost::ConnectionCount() const
{
    return AskWorker(fWorker, int(0), [](auto* iWorker) { return iWorker->Count(); });
}

void TTCPServerHost::Write(TTCPServerContext& ioContext, const QByteArray& iData)
{
    if (!ioContext.Socket || ioContext.CloseRequested)
        return;
    // A run of writes in one pass of the event loop would otherwise only
    // pile up: what the system takes now goes out first.
    if (ioContext.Socket->bytesToWrite() + iData.size() > cMaxPendingWrite)
        ioContext.Socket->flush();
    // With 1000000 bytes waiting, 100000 more would pass the bound of 1048576. If the flush above
    // got 60000 out, 1040000 remain and the data is accepted; otherwise nothing of it is written
    // and the connection is flagged for AfterHook.
    if (ioContext.Socket->bytesToWrite() + iData.size() > cMaxPendingWrite) {
        ioContext.CloseRequested = true;
        return;
    }
    // Copied into the socket's buffer: a QByteArray handed over whole is
    // kept shared there, and its last owner may then free it from inside
    // the library after a reference drop the thread sanitizer cannot see.
    ioContext.Socket->write(iData.constData(), iData.size());
}

void TTCPServerHost::ForEachConnection(std::function<void(TTCPServerContext& ioContext)> iAction)
{
    TWorker* worker = fWorker;
    if (!worker)
        return;
    // On the host's thread, as inside a hook, the pass runs directly and is finished on return.
    if (QThread::currentThread() == worker->thread()) {
        worker->ForEach(iAction);
        return;
    }
    PostCall(worker, [worker, iAction = std::move(iAction)] { worker->ForEach(iAction); });
}

// ---- TUDPServerHost ----

class TUDPServerHost::TWorker final : public QObject
{
public:
    explicit TWorker(TUDPServerHost* iHost) : fHost(iHost) {}

    void Listen(const QList<QHostAddress>& iAddresses, quint16 iPort)
    {
        const QAbstractSocket::BindMode mode = fHost->fShared
                                                   ? (QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)
                                                   : QAbstractSocket::DefaultForPlatform;
        for (const QHostAddress& address : iAddresses) {
            auto* socket = new QUdpSocket(this);
            // As with TCP, a failed bind closes the sockets opened so far, and port 0 is settled
            // by the first one.
            if (!socket->bind(address, iPort, mode)) {
                const QString error = socket->errorString();
                delete socket;
                CloseAll();
                throw ESocketError(QStringLiteral("Could not bind socket. %1 (%2:%3)")
                                       .arg(error, address.toString())
                                       .arg(iPort));
            }
            if (iPort == 0)
                iPort = socket->localPort();
            socket->setReadBufferSize(1024 * 1024);
            QObject::connect(socket, &QUdpSocket::readyRead, this, [this, socket] { Read(socket); });
            fSockets.append(socket);
        }
    }

    void CloseAll()
    {
        qDeleteAll(fSockets);
        fSockets.clear();
    }

    quint16 Port() const { return fSockets.isEmpty() ? 0 : fSockets.first()->localPort(); }
    bool Listening() const { return !fSockets.isEmpty(); }

private:
    void Read(QUdpSocket* iSocket)
    {
        // Reads until the queue is empty, since one readyRead can stand for several datagrams.
        while (iSocket->hasPendingDatagrams()) {
            const qint64 size = iSocket->pendingDatagramSize();
            // A datagram of exactly the maximum size is still delivered; one byte more and it is
            // discarded.
            if (size > fHost->fMaxDatagramSize) {
                // Too long: read into nothing, so it leaves the queue.
                iSocket->readDatagram(nullptr, 0);
                continue;
            }
            const QNetworkDatagram datagram = iSocket->receiveDatagram(fHost->fMaxDatagramSize);
            if (!datagram.isValid())
                continue;
            TUDPDatagram received{datagram.data(), datagram.senderAddress(),
                                  static_cast<quint16>(datagram.senderPort()), datagram.destinationAddress()};
            try {
                if (fHost->fOnDatagram)
                    fHost->fOnDatagram(received);
            } catch (const std::exception&) {
                // A datagram that cannot be handled changes nothing.
            }
        }
    }

    TUDPServerHost* const fHost;
    QList<QUdpSocket*> fSockets;
};

TUDPServerHost::TUDPServerHost(QString iThreadName, TDatagramHook iOnDatagram, bool iShared, qint64 iMaxDatagramSize)
    : fThreadName(std::move(iThreadName))
    , fOnDatagram(std::move(iOnDatagram))
    , fShared(iShared)
    , fMaxDatagramSize(iMaxDatagramSize)
{
}

TUDPServerHost::~TUDPServerHost()
{
    Stop();
}

void TUDPServerHost::Start(const QList<QHostAddress>& iAddresses, quint16 iPort)
{
    // A restart ends the old thread first, so no datagram hook of the previous run is active when
    // the new sockets open.
    Stop();
    fThread = StartThread(fThreadName);
    fWorker = new TWorker(this);
    fWorker->moveToThread(fThread.get());
    if (const std::exception_ptr failure = ListenOnWorkerThread(fWorker, iAddresses, iPort)) {
        Stop();
        std::rethrow_exception(failure);
    }
}

void TUDPServerHost::Stop()
{
    StopWorkerThread(fWorker, fThread);
}

bool TUDPServerHost::IsListening() const
{
    return AskWorker(fWorker, bool(false), [](auto* iWorker) { return iWorker->Listening(); });
}

quint16 TUDPServerHost::ListeningPort() const
{
    return AskWorker(fWorker, quint16(0), [](auto* iWorker) { return iWorker->Port(); });
}
