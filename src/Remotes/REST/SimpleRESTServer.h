#pragma once

// TSimpleRESTServer: the program's HTTP and HTTPS server (Boost.Beast over
// Boost.Asio and OpenSSL). All connections share one I/O context run by a
// small fixed pool of threads (cRESTIOThreads); handlers run on those
// threads, so a handler that blocks holds up one of them. A handler that
// may run long (background scripts) moves the rest of its request onto a
// queue of its own instead (TRESTDeferral in RESTRequestQueue.h): the
// request goes on with the same stage on the queue's thread, a full queue
// is answered 503 at once, and the connection waits without a thread.
//
// A connection is counted against the limits (TConnectionTable) before
// anything is made for it. A connection waiting for its next request holds
// little (its socket, a small read buffer) and may be closed to make room:
// when a new connection would pass the total or its address's share, or
// accepting runs out of descriptors, the oldest idle connection goes; a
// new one is refused only when every connection is busy. The wait for a
// request, the rest of its header and its body each have a time-out; an
// accept that fails is logged once and retried after a pause. Every
// request runs through the stages unauthenticated JSON, unauthenticated
// raw, authentication (DoAuthenticate: nothing here, so every request
// reaches the next stages; TSimpleAuthRESTServer asks an authentication
// manager: token requests under "/auth", then Basic or bearer
// credentials), authenticated JSON and authenticated raw, until one
// answers; none gives 404. A raw handler may turn the request into a
// WebSocket connection of the endpoint named by its path; endpoints come
// into being at their first upgrade and live until the server stops. Stop
// cancels the queues that hold requests of the server (their running
// handlers see the queue's stop flag) before it waits for the connections.

#include "Actions/RemoteTypes.h"
#include "DB/Auth/SimpleAuthManager.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/REST/RESTPlugin.h"
#include "Remotes/REST/RESTRequestQueue.h"
#include "Remotes/REST/RESTTransfer.h"

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

using TSimpleRESTServerMode = TRESTServerMode;

// Bounds of what peers may make the server hold: connections in all and
// per client address (closing idle ones makes room, see above).
inline constexpr int cRESTMaxConnections = 4096;
inline constexpr int cRESTMaxConnectionsPerAddress = 512;
inline constexpr quint64 cRESTMaxBodySize = 16 * 1024 * 1024;
inline constexpr quint64 cWSMaxMessageSize = 1024 * 1024;
inline constexpr int cRESTIOThreads = 4;
// Milliseconds: the wait for a request (also between the requests of a
// kept-alive connection, and the quiet of a WebSocket connection, which is
// pinged at half of it); the rest of a request's header (and a TLS
// handshake); the body of a request and the sending of a reply.
inline constexpr int cRESTIdleTimeoutMs = 30000;
inline constexpr int cRESTHeaderTimeoutMs = 10000;
inline constexpr int cRESTBodyTimeoutMs = 60000;
// Of a server with a transfer handler: the largest multipart body it
// spools, and the most transfers that run at once.
inline constexpr quint64 cRESTMaxUploadSize = quint64(4) * 1024 * 1024 * 1024;
inline constexpr int cRESTMaxTransferThreads = 64;

struct TSimpleRESTServerSettings
{
    TSimpleRESTServerMode Mode = smHTTP;
    quint16 Port = 9300;
    quint16 SSLPort = 9301;
    QString SSLCertificateFile;
    QString SSLKeyFile;
    QString SSLRootCertificateFile; // empty: the certificate file
    // Empty: all IPv4 addresses.
    QList<QHostAddress> BindAddresses;
    // Browser origins (as "https://host:port") that may open WebSocket
    // connections beside the server's own host.
    QStringList AllowedOrigins;
    QString ServerName;
    int IdleTimeoutMs = cRESTIdleTimeoutMs;
    int HeaderTimeoutMs = cRESTHeaderTimeoutMs;
    int BodyTimeoutMs = cRESTBodyTimeoutMs;
    int MaxConnections = cRESTMaxConnections;
    int MaxConnectionsPerAddress = cRESTMaxConnectionsPerAddress;
    // Of a server with a transfer handler: where multipart bodies are
    // spooled (empty: the system's temporary folder) and up to which size
    // (a larger one is refused with 413); the transfer threads.
    QString SpoolFolder;
    quint64 MaxUploadSize = cRESTMaxUploadSize;
    int MaxTransferThreads = cRESTMaxTransferThreads;
};

// What the server passes to the JSON and raw handlers.
struct TSimpleRESTRequestContext
{
    QString Method;
    QString Document;
    TRESTParameters Parameters;
    TAuthInfo AuthInfo;
    bool BearerAuthenticated = false;
    QString PeerAddress;
    quint16 PeerPort = 0;
    // Where a handler moves the rest of the request off the server's threads.
    TRESTDeferral* Deferral = nullptr;
};

struct TSimpleRESTHandlers
{
    using TJSONHandler = std::function<TRef<IPersistentStorage>(const TSimpleRESTRequestContext& iContext,
                                                                const TRef<IPersistentStorage>& iUpload)>;
    using TRawHandler = std::function<void(const TSimpleRESTRequestContext& iContext, TRawRESTResponse& oResponse)>;
    using TWSHandler = std::function<void(const QString& iDocument, const TRESTWSConnectionInfo& iConnection,
                                          const QString* iText)>;
    using TTransferHandler = std::function<void(TRESTTransfer& ioTransfer)>;

    TJSONHandler JSONUnauthenticated, JSONAuthenticated;
    TRawHandler RawUnauthenticated, RawAuthenticated;
    // Null text for new and closed connections.
    TWSHandler WSNewConnection, WSConnectionClosed, WSTextData;
    // When set, every request goes to it on the transfer threads
    // (Remotes/REST/RESTTransfer.h) and the stages above do not run; what
    // it raises before replying is answered as the stages' errors are.
    TTransferHandler Transfer;
    std::function<void(const QString& iLine)> LogRequest;
    std::function<void(const QString& iMessage)> LogError;
    // Connections refused for the limits (no idle one to close) and failing
    // accepts (out of descriptors), each once until accepting works again;
    // empty: LogError.
    std::function<void(const QString& iMessage)> LogRefusal;
};


class TSimpleRESTServer
{
public:
    explicit TSimpleRESTServer(TSimpleRESTHandlers iHandlers);
    virtual ~TSimpleRESTServer();
    TSimpleRESTServer(const TSimpleRESTServer&) = delete;
    TSimpleRESTServer& operator=(const TSimpleRESTServer&) = delete;

    // Binds and listens; raises Exception for a bad certificate or key, or a
    // port in use. A running server is stopped first.
    void Start(const TSimpleRESTServerSettings& iSettings);
    // Closes every connection, WebSocket connections included, and waits for them.
    void Stop();
    bool IsActive() const;
    // The bound ports (useful with port 0); 0 when not listening.
    quint16 HTTPPort() const;
    quint16 HTTPSPort() const;
    // Open connections, WebSocket connections included; those waiting for
    // a request; those closed so far to make room for new ones.
    int ConnectionCount() const;
    int IdleConnectionCount() const;
    qint64 ConnectionsClosedForRoom() const;

    void WSBroadcastText(const QString& iDocument, const QString& iData);
    void WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData);
    // An unknown endpoint raises "Unknown WebSocket endpoint: "; a connection
    // not open on it is skipped.
    void WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData);
    void WSCloseConnection(const QString& iDocument, quint32 iConnection);

    // The NCSA common-log line of a request.
    static QString AccessLogLine(const QString& iPeer, const QString& iRequestLine, int iStatus,
                                 const QString& iUserAgent);
    // "a=b+c&d=%41&e" into (a, "b c"), (d, "A"), (e, "").
    static TRESTParameters DecodeParameters(const QByteArray& iText);

    class TImpl;

protected:
    // The authentication stage of a request, on one of the server's
    // threads (concurrently with other requests): true when oResponse is
    // the answer (a token issued, a log-in refused), false to go on with
    // the authenticated stages, ioContext.AuthInfo set by a check that
    // passed. iRequest holds the method, document, body form, peer and the
    // credentials of the Authorization header (Basic, or "Bearer" as the
    // user name cBearerAuthUsername with the token as password). Nothing in
    // the base: every request goes on.
    virtual bool DoAuthenticate(const THTTPRequestInfo& iRequest, TSimpleRESTRequestContext& ioContext,
                                THTTPResponseInfo& oResponse);

private:
    std::unique_ptr<TImpl> fImpl;
};

// The server with the authentication stage: for every request it takes an
// authentication manager (GetAuthManager, which fires OnGetAuthManager),
// lets it answer token requests under "/auth" and checks the request's
// token or Basic credentials with it, then lets go of it
// (ReleaseAuthManager). A failing or missing manager answers 500 "Error
// creating authentication manager: %s" or "No authentication manager
// supplied". The owner decides how long a manager lives: one per request,
// or one shared by all (which counts failed log-ins across requests).
class TSimpleAuthRESTServer : public TSimpleRESTServer
{
public:
    // Called on the server's threads, concurrently.
    using TGetAuthManagerEvent =
        std::function<void(TSimpleAuthRESTServer& iSender, std::shared_ptr<TSimpleAuthManager>& oAuthManager)>;

    TSimpleAuthRESTServer(TSimpleRESTHandlers iHandlers, TGetAuthManagerEvent iOnGetAuthManager);
    // Stops first: no request may reach the stage of a half-destroyed server.
    ~TSimpleAuthRESTServer() override;

    const TGetAuthManagerEvent& OnGetAuthManager() const { return fOnGetAuthManager; }

protected:
    bool DoAuthenticate(const THTTPRequestInfo& iRequest, TSimpleRESTRequestContext& ioContext,
                        THTTPResponseInfo& oResponse) override;
    // Fires OnGetAuthManager; null without the event.
    virtual std::shared_ptr<TSimpleAuthManager> GetAuthManager();
    // At the end of the request's authentication: the server's reference goes.
    virtual void ReleaseAuthManager(std::shared_ptr<TSimpleAuthManager>& ioAuthManager);

private:
    const TGetAuthManagerEvent fOnGetAuthManager;
};
