#pragma once

// Listening sockets on a thread of their own (Qt's event loop), for the
// server remotes: TTCPServerHost accepts TCP connections and calls its hooks
// for each connection's events, in order, on that thread; TUDPServerHost
// hands over each datagram there. Hooks must not wait for objects whose
// locks the owner may hold while it starts or stops the host.
//
// Bounds: at most cMaxConnections connections at once, and at most
// cMaxConnectionsPerAddress of one client address (more are closed at once,
// and the first refusal is logged); a connection on which nothing was
// received or sent for the idle time-out is closed; a connection whose
// unsent bytes pass cMaxPendingWrite is dropped. So idle, slow or stuck
// clients hold up neither the others nor the memory.

#include "Foundation/Exceptions.h"
#include "Remotes/Core/ConnectionLimiter.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <any>
#include <functional>
#include <memory>

class QTcpSocket;
class QThread;
class QObject;

// Splits a list of local addresses at "," or ";" with any white space around;
// an empty list gives none (the caller decides what that means), an empty
// part the address of all interfaces.
QList<QHostAddress> SplitBindAddresses(const QString& iBindIP);

// One connection, owned by the host and used on its thread only.
struct TTCPServerContext
{
    // Nonzero, unique among the open connections of one host.
    quint32 ID = 0;
    QString PeerIP;
    // Received bytes the hooks have not taken yet.
    QByteArray Input;
    // The owner's per-connection data.
    std::any Data;
    // Set by a hook: the host closes the connection after the hook.
    bool CloseRequested = false;
    QTcpSocket* Socket = nullptr;
};

class TTCPServerHost
{
public:
    static constexpr int cMaxConnections = 256;
    static constexpr qint64 cMaxPendingWrite = 1024 * 1024;
    static constexpr int cIdleTimeoutMs = 5 * 60 * 1000;

    using THook = std::function<void(TTCPServerContext& ioContext)>;
    using TLogHook = std::function<void(const QString& iMessage)>;

    // OnData follows every arrival of bytes; hooks may throw, which closes
    // that connection (after OnDisconnect has run for it). iLog gets the
    // refusals of connections, on the host's thread.
    TTCPServerHost(QString iThreadName, THook iOnConnect, THook iOnData, THook iOnDisconnect, TLogHook iLog = {});
    ~TTCPServerHost();
    TTCPServerHost(const TTCPServerHost&) = delete;
    TTCPServerHost& operator=(const TTCPServerHost&) = delete;

    // Listens on each address at iPort (0: any free port); raises
    // ESocketError when one cannot be bound, listening on none then.
    void Start(const QList<QHostAddress>& iAddresses, quint16 iPort);
    // Closes every connection (OnDisconnect for each) and the listeners;
    // returns when the thread has ended.
    void Stop();
    bool IsListening() const;
    // The port of the first listener (after Start with port 0).
    quint16 ListeningPort() const;
    // For the next Start.
    void SetIdleTimeout(int iMilliseconds) { fIdleTimeoutMs = iMilliseconds; }

    // On the host's thread: sends the bytes, or drops the connection when
    // its unsent bytes would pass the bound. Never raises.
    static void Write(TTCPServerContext& ioContext, const QByteArray& iData);
    // Runs iAction for every open connection, in connection order, on the
    // host's thread: at once when called there, otherwise queued (returns
    // at once; calls from one thread keep their order).
    void ForEachConnection(std::function<void(TTCPServerContext& ioContext)> iAction);
    int ConnectionCount() const;

private:
    class TWorker;

    std::unique_ptr<QThread> fThread;
    TWorker* fWorker = nullptr;
    QString fThreadName;
    THook fOnConnect;
    THook fOnData;
    THook fOnDisconnect;
    TLogHook fLog;
    int fIdleTimeoutMs = cIdleTimeoutMs;
};

struct TUDPDatagram
{
    QByteArray Data;
    QHostAddress PeerAddress;
    quint16 PeerPort = 0;
    QHostAddress LocalAddress;
};

class TUDPServerHost
{
public:
    // The largest datagram delivered; longer ones are dropped.
    static constexpr qint64 cMaxDatagramSize = 8192;

    using TDatagramHook = std::function<void(const TUDPDatagram& iDatagram)>;

    // iShared: the port may be shared with other programs (and instances).
    TUDPServerHost(QString iThreadName, TDatagramHook iOnDatagram, bool iShared = false,
                   qint64 iMaxDatagramSize = cMaxDatagramSize);
    ~TUDPServerHost();
    TUDPServerHost(const TUDPServerHost&) = delete;
    TUDPServerHost& operator=(const TUDPServerHost&) = delete;

    void Start(const QList<QHostAddress>& iAddresses, quint16 iPort);
    void Stop();
    bool IsListening() const;
    quint16 ListeningPort() const;

private:
    class TWorker;

    std::unique_ptr<QThread> fThread;
    TWorker* fWorker = nullptr;
    QString fThreadName;
    TDatagramHook fOnDatagram;
    bool fShared;
    qint64 fMaxDatagramSize;
};
