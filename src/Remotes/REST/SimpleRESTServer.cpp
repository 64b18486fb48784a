#include "Remotes/REST/SimpleRESTServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <QDateTime>
#include <QFile>
#include <QMimeDatabase>
#include <QTimeZone>
#include <QUrl>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

using TRequest = http::request<http::string_body>;
using TResponse = http::response<http::string_body>;

QString ToQString(beast::string_view iText) { return QString::fromUtf8(iText.data(), qsizetype(iText.size())); }

std::string ToStd(const QString& iText)
{
    const QByteArray utf8 = iText.toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// The reply as the stages build it.
struct TReply
{
    int Status = 200;
    QString Reason;
    QString ContentType;
    QString CharSet = QStringLiteral("UTF-8");
    QByteArray Body;
    QString AuthRealm;
    bool Handled = false;
    bool Upgrade = false;
    QString Filename; // send this file
};

void SetError(TReply& oReply, int iStatus, const QString& iReason, const QString& iBody)
{
    oReply.Status = iStatus;
    oReply.Reason = iReason;
    oReply.ContentType = QStringLiteral("text/plain");
    oReply.Body = iBody.toUtf8();
    oReply.Filename.clear();
    oReply.Upgrade = false;
}

const char* const cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// ---- WebSocket connections and endpoints ----

// One open connection; sends are posted to the connection's own I/O
// context, so they never wait for the network.
class TWSConnection
{
public:
    virtual ~TWSConnection() = default;
    virtual void SendText(const std::string& iText) = 0;
    virtual void Disconnect() = 0;
    TRESTWSConnectionInfo Info;
};

class TWSEndpoint
{
public:
    void Add(const std::shared_ptr<TWSConnection>& iConnection)
    {
        std::lock_guard lock(fLock);
        fConnections[iConnection->Info.ID] = iConnection;
    }
    void Remove(quint32 iID)
    {
        std::lock_guard lock(fLock);
        fConnections.erase(iID);
    }
    std::shared_ptr<TWSConnection> Find(quint32 iID)
    {
        std::lock_guard lock(fLock);
        const auto found = fConnections.find(iID);
        return found == fConnections.end() ? nullptr : found->second;
    }
    void Broadcast(const std::string& iText, quint32 iExcept)
    {
        std::lock_guard lock(fLock);
        for (const auto& [id, connection] : fConnections)
            if (id != iExcept)
                connection->SendText(iText);
    }
    void DisconnectAll()
    {
        std::lock_guard lock(fLock);
        for (const auto& [id, connection] : fConnections)
            connection->Disconnect();
    }

private:
    std::mutex fLock;
    std::map<quint32, std::shared_ptr<TWSConnection>> fConnections;
};

template <class TStream>
class TWSStreamConnection final : public TWSConnection, public std::enable_shared_from_this<TWSStreamConnection<TStream>>
{
public:
    TWSStreamConnection(net::io_context& iContext, TStream&& iStream, int iNativeHandle)
        : fContext(iContext)
        , fSocket(std::move(iStream))
        , fNativeHandle(iNativeHandle)
    {
    }

    websocket::stream<TStream>& Stream() { return fSocket; }

    void SendText(const std::string& iText) override
    {
        net::post(fContext, [self = this->shared_from_this(), iText] {
            self->fQueue.push_back(iText);
            if (self->fQueue.size() == 1)
                self->WriteNext();
        });
    }

    void Disconnect() override
    {
        // Unblocks the read at once, from any thread.
        ::shutdown(fNativeHandle, SHUT_RDWR);
    }

    // Reads until the connection ends; calls iDeliver with each complete
    // text message up to the message bound. Larger ones are dropped.
    void Run(const std::function<void(const std::string&)>& iDeliver)
    {
        fDeliver = &iDeliver;
        ReadNext();
        fContext.run();
    }

private:
    void ReadNext()
    {
        fSocket.async_read_some(fBuffer, 8192, [self = this->shared_from_this()](beast::error_code iError, size_t) {
            self->OnRead(iError);
        });
    }

    void OnRead(beast::error_code iError)
    {
        if (iError) {
            fContext.stop();
            return;
        }
        if (fBuffer.size() > cWSMaxMessageSize) {
            fOversized = true;
            fBuffer.clear();
        }
        if (fSocket.is_message_done()) {
            if (!fOversized && fSocket.got_text())
                (*fDeliver)(beast::buffers_to_string(fBuffer.data()));
            fBuffer.clear();
            fOversized = false;
        }
        ReadNext();
    }

    void WriteNext()
    {
        fSocket.text(true);
        fSocket.async_write(net::buffer(fQueue.front()),
                            [self = this->shared_from_this()](beast::error_code iError, size_t) {
                                self->fQueue.pop_front();
                                if (!iError && !self->fQueue.empty())
                                    self->WriteNext();
                            });
    }

    net::io_context& fContext;
    websocket::stream<TStream> fSocket;
    int fNativeHandle;
    beast::flat_buffer fBuffer;
    bool fOversized = false;
    std::deque<std::string> fQueue;
    const std::function<void(const std::string&)>* fDeliver = nullptr;
};

// ---- the server ----

class TSimpleRESTServer::TImpl
{
public:
    explicit TImpl(TSimpleRESTHandlers iHandlers)
        : fHandlers(std::move(iHandlers))
    {
    }

    struct TListener
    {
        std::unique_ptr<tcp::acceptor> Acceptor;
        bool Secure = false;
        std::thread Thread;
    };

    TSimpleRESTHandlers fHandlers;
    TSimpleRESTServerSettings fSettings;
    net::io_context fAcceptContext;
    std::unique_ptr<ssl::context> fSSLContext;
    std::list<TListener> fListeners;
    std::atomic<bool> fStopping{false};
    std::atomic<quint32> fNextConnectionID{1};

    std::mutex fConnectionsLock;
    std::condition_variable fConnectionsDone;
    std::set<int> fOpenSockets;
    int fConnectionCount = 0;

    std::mutex fEndpointsLock;
    std::map<QString, std::shared_ptr<TWSEndpoint>> fEndpoints;

    std::shared_ptr<TWSEndpoint> FindEndpoint(const QString& iDocument)
    {
        std::lock_guard lock(fEndpointsLock);
        const auto found = fEndpoints.find(iDocument);
        return found == fEndpoints.end() ? nullptr : found->second;
    }

    std::shared_ptr<TWSEndpoint> GetEndpoint(const QString& iDocument)
    {
        std::lock_guard lock(fEndpointsLock);
        std::shared_ptr<TWSEndpoint>& endpoint = fEndpoints[iDocument];
        if (!endpoint)
            endpoint = std::make_shared<TWSEndpoint>();
        return endpoint;
    }

    void Start(const TSimpleRESTServerSettings& iSettings);
    void Stop();
    void AcceptLoop(TListener& iListener);
    void ServeConnection(tcp::socket iSocket, bool iSecure, net::io_context& iContext);
    template <class TStream>
    void ServeHTTP(TStream& ioStream, bool iSecure, const tcp::endpoint& iPeer, net::io_context& iContext,
                   int iNativeHandle);
    void HandleRequest(TRequest& iRequest, bool iSecure, const QString& iPeer, quint16 iPeerPort, TReply& oReply,
                       TSimpleRESTRequestContext& oContext);
    void Authenticate(const TRequest& iRequest, bool iSecure, TSimpleRESTRequestContext& ioContext, TReply& oReply);
    bool OriginAllowed(const TRequest& iRequest) const;
    template <class TStream>
    int RunWebSocket(TStream&& iStream, TRequest& iRequest, const TSimpleRESTRequestContext& iContext,
                     net::io_context& iContext2, int iNativeHandle);
    void Log(const QString& iPeer, const TRequest& iRequest, int iStatus, const TReply* iReply);
};

void TSimpleRESTServer::TImpl::Start(const TSimpleRESTServerSettings& iSettings)
{
    fSettings = iSettings;
    fStopping = false;
    const bool http = iSettings.Mode != smHTTPS;
    const bool https = iSettings.Mode != smHTTP;
    if (https) {
        auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
        SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
        try {
            context->use_certificate_chain_file(ToStd(iSettings.SSLCertificateFile));
            context->use_private_key_file(ToStd(iSettings.SSLKeyFile), ssl::context::pem);
            const QString root =
                iSettings.SSLRootCertificateFile.isEmpty() ? iSettings.SSLCertificateFile : iSettings.SSLRootCertificateFile;
            context->load_verify_file(ToStd(root));
        } catch (const boost::system::system_error& e) {
            throw Exception(QStringLiteral("Could not load the certificate or key: %1").arg(QString::fromUtf8(e.what())));
        }
        fSSLContext = std::move(context);
    }
    QList<QHostAddress> addresses = iSettings.BindAddresses;
    if (addresses.isEmpty())
        addresses.append(QHostAddress(QHostAddress::AnyIPv4));
    auto listen = [&](quint16 iPort, bool iSecure) {
        for (const QHostAddress& address : addresses) {
            TListener listener;
            listener.Secure = iSecure;
            try {
                const tcp::endpoint endpoint(net::ip::make_address(ToStd(address.toString())), iPort);
                listener.Acceptor = std::make_unique<tcp::acceptor>(fAcceptContext);
                listener.Acceptor->open(endpoint.protocol());
                listener.Acceptor->set_option(net::socket_base::reuse_address(true));
                listener.Acceptor->bind(endpoint);
                listener.Acceptor->listen(net::socket_base::max_listen_connections);
            } catch (const boost::system::system_error& e) {
                throw Exception(QStringLiteral("Could not listen on %1:%2: %3")
                                    .arg(address.toString())
                                    .arg(iPort)
                                    .arg(QString::fromUtf8(e.what())));
            }
            fListeners.push_back(std::move(listener));
        }
    };
    try {
        if (http)
            listen(iSettings.Port, false);
        if (https)
            listen(iSettings.SSLPort, true);
    } catch (...) {
        fListeners.clear();
        throw;
    }
    for (TListener& listener : fListeners)
        listener.Thread = std::thread([this, &listener] { AcceptLoop(listener); });
}

void TSimpleRESTServer::TImpl::Stop()
{
    fStopping = true;
    // A shut-down listening socket fails every accept, also one not yet
    // begun; it is closed once its thread has left.
    for (TListener& listener : fListeners)
        ::shutdown(listener.Acceptor->native_handle(), SHUT_RDWR);
    for (TListener& listener : fListeners)
        if (listener.Thread.joinable())
            listener.Thread.join();
    fListeners.clear();
    {
        std::unique_lock lock(fConnectionsLock);
        for (int handle : fOpenSockets)
            ::shutdown(handle, SHUT_RDWR);
        fConnectionsDone.wait(lock, [this] { return fConnectionCount == 0; });
    }
    std::lock_guard lock(fEndpointsLock);
    fEndpoints.clear();
    fSSLContext.reset();
}

void TSimpleRESTServer::TImpl::AcceptLoop(TListener& iListener)
{
    while (!fStopping) {
        auto context = std::make_shared<net::io_context>();
        boost::system::error_code error;
        tcp::socket socket(*context);
        iListener.Acceptor->accept(socket, error);
        if (error) {
            if (fStopping)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        {
            std::lock_guard lock(fConnectionsLock);
            if (fConnectionCount >= cRESTMaxConnections || fStopping)
                continue; // the socket closes
            ++fConnectionCount;
            fOpenSockets.insert(socket.native_handle());
        }
        std::thread([this, context, socket = std::move(socket), secure = iListener.Secure]() mutable {
            const int handle = socket.native_handle();
            try {
                ServeConnection(std::move(socket), secure, *context);
            } catch (const std::exception& e) {
                if (fHandlers.LogError)
                    fHandlers.LogError(QString::fromUtf8(e.what()));
            }
            std::lock_guard lock(fConnectionsLock);
            fOpenSockets.erase(handle);
            --fConnectionCount;
            fConnectionsDone.notify_all();
        }).detach();
    }
}

void TSimpleRESTServer::TImpl::ServeConnection(tcp::socket iSocket, bool iSecure, net::io_context& iContext)
{
    boost::system::error_code error;
    const tcp::endpoint peer = iSocket.remote_endpoint(error);
    if (error)
        return;
    iSocket.set_option(tcp::no_delay(true), error);
    const int handle = iSocket.native_handle();
    if (iSecure) {
        ssl::stream<tcp::socket> stream(std::move(iSocket), *fSSLContext);
        stream.handshake(ssl::stream_base::server, error);
        if (error)
            return;
        ServeHTTP(stream, true, peer, iContext, handle);
    } else {
        ServeHTTP(iSocket, false, peer, iContext, handle);
    }
}

template <class TStream>
void TSimpleRESTServer::TImpl::ServeHTTP(TStream& ioStream, bool iSecure, const tcp::endpoint& iPeer,
                                         net::io_context& iContext, int iNativeHandle)
{
    const QString peer = QString::fromStdString(iPeer.address().to_string());
    beast::flat_buffer buffer;
    while (!fStopping) {
        http::request_parser<http::string_body> parser;
        parser.header_limit(64 * 1024);
        parser.body_limit(cRESTMaxBodySize);
        boost::system::error_code error;
        http::read(ioStream, buffer, parser, error);
        if (error)
            return;
        TRequest request = parser.release();
        TReply reply;
        TSimpleRESTRequestContext context;
        HandleRequest(request, iSecure, peer, iPeer.port(), reply, context);

        if (reply.Upgrade) {
            const int status = RunWebSocket(std::move(ioStream), request, context, iContext, iNativeHandle);
            Log(peer, request, status, nullptr);
            return;
        }
        if (!reply.Filename.isEmpty()) {
            http::response<http::file_body> response{http::status::ok, request.version()};
            beast::error_code fileError;
            response.body().open(ToStd(reply.Filename).c_str(), beast::file_mode::scan, fileError);
            if (!fileError) {
                response.set(http::field::server, ToStd(fSettings.ServerName));
                response.set(http::field::content_type,
                             ToStd(QMimeDatabase().mimeTypeForFile(reply.Filename, QMimeDatabase::MatchExtension).name()));
                response.keep_alive(request.keep_alive());
                response.prepare_payload();
                Log(peer, request, 200, nullptr);
                http::write(ioStream, response, error);
                if (error || !response.keep_alive())
                    break;
                continue;
            }
            SetError(reply, 404, QStringLiteral("Not found"), QStringLiteral("The requested resource was not found"));
        }
        TResponse response{static_cast<http::status>(reply.Status), request.version()};
        if (!reply.Reason.isEmpty())
            response.reason(ToStd(reply.Reason));
        response.set(http::field::server, ToStd(fSettings.ServerName));
        if (!reply.ContentType.isEmpty()) {
            QString type = reply.ContentType;
            if (!reply.CharSet.isEmpty() && !type.contains(QLatin1String("charset")))
                type += QStringLiteral("; charset=") + reply.CharSet;
            response.set(http::field::content_type, ToStd(type));
        }
        if (reply.Status == 401)
            response.set(http::field::www_authenticate,
                         ToStd(QStringLiteral("Basic realm=\"%1\"").arg(reply.AuthRealm)));
        response.body().assign(reply.Body.constData(), size_t(reply.Body.size()));
        response.keep_alive(request.keep_alive());
        response.prepare_payload();
        Log(peer, request, reply.Status, &reply);
        http::write(ioStream, response, error);
        if (error || !response.keep_alive())
            break;
    }
    boost::system::error_code ignored;
    if constexpr (std::is_same_v<TStream, tcp::socket>)
        ioStream.shutdown(tcp::socket::shutdown_send, ignored);
    else
        ioStream.shutdown(ignored);
}

void TSimpleRESTServer::TImpl::HandleRequest(TRequest& iRequest, bool iSecure, const QString& iPeer,
                                             quint16 iPeerPort, TReply& oReply, TSimpleRESTRequestContext& oContext)
{
    try {
        const QByteArray target(iRequest.target().data(), qsizetype(iRequest.target().size()));
        const qsizetype question = target.indexOf('?');
        const QByteArray path = question < 0 ? target : target.left(question);
        const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);
        const QString contentType = ToQString(iRequest[http::field::content_type]);
        const QString mediaType = contentType.section(u';', 0, 0).trimmed();

        oContext.Method = ToQString(iRequest.method_string());
        oContext.Document = QUrl::fromPercentEncoding(path);
        oContext.PeerAddress = iPeer;
        oContext.PeerPort = iPeerPort;
        QByteArray parameterText = query;
        if (mediaType.compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0) {
            const QByteArray body(iRequest.body().data(), qsizetype(iRequest.body().size()));
            if (!body.isEmpty())
                parameterText = parameterText.isEmpty() ? body : parameterText + '&' + body;
        }
        oContext.Parameters = DecodeParameters(parameterText);

        auto runJSON = [&](const TSimpleRESTHandlers::TJSONHandler& iHandler) {
            if (!iHandler || oReply.Handled)
                return;
            TRef<IPersistentStorage> upload;
            if (mediaType == QLatin1String("application/json"))
                upload = JSONToPersistentStorage(QString::fromUtf8(iRequest.body().data(), qsizetype(iRequest.body().size())));
            const TRef<IPersistentStorage> result = iHandler(oContext, upload);
            if (result) {
                oReply.Status = 200;
                oReply.ContentType = QStringLiteral("application/json");
                oReply.Body = result->AsJSon(true, true).toUtf8();
                oReply.Handled = true;
            }
        };
        auto runRaw = [&](const TSimpleRESTHandlers::TRawHandler& iHandler) {
            if (!iHandler || oReply.Handled)
                return;
            TRawRESTResponse raw;
            iHandler(oContext, raw);
            if (raw.Upgrade) {
                oReply.Upgrade = true;
                oReply.Handled = true;
            } else if (raw.SendFile) {
                oReply.Filename = raw.Filename;
                oReply.Handled = true;
            } else if (raw.Handled) {
                oReply.Status = raw.ResponseNo;
                oReply.ContentType = raw.ContentType;
                oReply.CharSet = raw.CharSet;
                oReply.Body = raw.Data;
                oReply.Handled = true;
            }
        };
        runJSON(fHandlers.JSONUnauthenticated);
        runRaw(fHandlers.RawUnauthenticated);
        if (!oReply.Handled)
            Authenticate(iRequest, iSecure, oContext, oReply);
        runJSON(fHandlers.JSONAuthenticated);
        runRaw(fHandlers.RawAuthenticated);
        if (!oReply.Handled)
            throw ERESTException(404, QStringLiteral("Not found"), QStringLiteral("The requested resource was not found"));
    } catch (const ERESTException& e) {
        SetError(oReply, e.Code(), e.Message(), e.Content());
    } catch (const Exception& e) {
        SetError(oReply, 500, QString(), e.Message());
    } catch (const std::exception& e) {
        SetError(oReply, 500, QString(), QString::fromUtf8(e.what()));
    }
}

void TSimpleRESTServer::TImpl::Authenticate(const TRequest& iRequest, bool iSecure,
                                            TSimpleRESTRequestContext& ioContext, TReply& oReply)
{
    if (!fHandlers.GetAuthManager)
        return;
    TSimpleAuthManager* manager = nullptr;
    try {
        manager = fHandlers.GetAuthManager();
    } catch (const Exception& e) {
        throw ERESTException(500, QStringLiteral("Error creating authentication manager: %1").arg(e.Message()));
    }
    if (!manager)
        throw ERESTException(500, QStringLiteral("No authentication manager supplied"));

    THTTPRequestInfo request;
    request.Command = ioContext.Method;
    request.Document = ioContext.Document;
    request.FormParams = ioContext.Parameters;
    request.IsSecure = iSecure;
    request.PeerAddress = ioContext.PeerAddress;
    const QString authorization = ToQString(iRequest[http::field::authorization]).trimmed();
    const QString scheme = authorization.section(u' ', 0, 0);
    const QString credentials = authorization.section(u' ', 1).trimmed();
    if (scheme == QLatin1String("Bearer")) {
        request.AuthUsername = cBearerAuthUsername;
        request.AuthPassword = credentials;
    } else if (scheme.compare(QLatin1String("Basic"), Qt::CaseInsensitive) == 0) {
        const QString decoded = QString::fromUtf8(QByteArray::fromBase64(credentials.toLatin1()));
        const qsizetype colon = decoded.indexOf(u':');
        if (colon >= 0) {
            request.AuthUsername = decoded.left(colon);
            request.AuthPassword = decoded.mid(colon + 1);
        }
    }

    THTTPResponseInfo response;
    if (manager->HandleOAuth(request, QStringLiteral("/auth"), response)) {
        oReply.Status = response.StatusCode;
        oReply.Reason = response.StatusText;
        oReply.ContentType = response.ContentType.isEmpty() ? QStringLiteral("text/plain") : response.ContentType;
        oReply.Body = response.ContentText.toUtf8();
        oReply.Handled = true;
        return;
    }
    response = THTTPResponseInfo();
    TAuthInfo info;
    if (manager->HTTPAuth(request, info, TAuthTypes{TAuthType::atToken, TAuthType::atBasic}, response)) {
        ioContext.AuthInfo = info;
        ioContext.BearerAuthenticated = request.AuthUsername == cBearerAuthUsername;
        return;
    }
    oReply.Status = response.StatusCode;
    oReply.Reason = response.StatusText;
    oReply.ContentType = QStringLiteral("text/plain");
    oReply.Body = response.ContentText.toUtf8();
    oReply.AuthRealm = response.AuthRealm;
    oReply.Handled = true;
}

bool TSimpleRESTServer::TImpl::OriginAllowed(const TRequest& iRequest) const
{
    // Programs send no Origin; a browser page may connect only from this
    // server's own host or an origin allowed in the settings.
    const auto origin = iRequest.find(http::field::origin);
    if (origin == iRequest.end())
        return true;
    const QString text = ToQString(origin->value()).trimmed();
    for (const QString& allowed : fSettings.AllowedOrigins)
        if (text.compare(allowed.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    const QUrl url(text);
    const QString host = ToQString(iRequest[http::field::host]).trimmed();
    return url.isValid() && !host.isEmpty() && url.authority().compare(host, Qt::CaseInsensitive) == 0;
}

template <class TStream>
int TSimpleRESTServer::TImpl::RunWebSocket(TStream&& iStream, TRequest& iRequest,
                                           const TSimpleRESTRequestContext& iRequestContext,
                                           net::io_context& iContext, int iNativeHandle)
{
    using TNext = std::decay_t<TStream>;
    auto refuse = [&](http::status iStatus, const char* iBody, bool iVersion) {
        TResponse response{iStatus, iRequest.version()};
        response.set(http::field::server, ToStd(fSettings.ServerName));
        if (iVersion)
            response.set(http::field::sec_websocket_version, "13");
        response.set(http::field::content_type, "text/plain; charset=UTF-8");
        response.body() = iBody;
        response.keep_alive(false);
        response.prepare_payload();
        boost::system::error_code ignored;
        http::write(iStream, response, ignored);
        return int(iStatus);
    };
    if (iRequest[http::field::sec_websocket_version] != "13")
        return refuse(http::status::upgrade_required, "Upgrade Required", true);
    if (iRequest[http::field::sec_websocket_key].empty())
        return refuse(http::status::bad_request, "Sec-WebSocket-Key header missing", false);
    if (!OriginAllowed(iRequest))
        return refuse(http::status::forbidden, "Origin not allowed", false);

    auto connection = std::make_shared<TWSStreamConnection<TNext>>(iContext, std::move(iStream), iNativeHandle);
    connection->Info.ID = fNextConnectionID++;
    connection->Info.IP = iRequestContext.PeerAddress;
    connection->Info.Port = iRequestContext.PeerPort;
    connection->Info.UserID = iRequestContext.AuthInfo.UserID;
    connection->Info.UserName = iRequestContext.AuthInfo.UserName;
    websocket::stream<TNext>& ws = connection->Stream();
    ws.read_message_max(0); // messages are bounded while they are read
    ws.auto_fragment(false); // one frame per message
    ws.set_option(websocket::stream_base::decorator([name = ToStd(fSettings.ServerName)](websocket::response_type& r) {
        r.set(http::field::server, name);
    }));
    boost::system::error_code error;
    ws.accept(iRequest, error);
    if (error)
        return 400;

    const QString document = iRequestContext.Document;
    const std::shared_ptr<TWSEndpoint> endpoint = GetEndpoint(document);
    endpoint->Add(connection);
    const TRESTWSConnectionInfo info = connection->Info;
    int status = 101;
    try {
        if (fHandlers.WSNewConnection)
            fHandlers.WSNewConnection(document, info, nullptr);
        const std::function<void(const std::string&)> deliver = [&](const std::string& iText) {
            const QString text = QString::fromUtf8(iText.data(), qsizetype(iText.size()));
            try {
                if (fHandlers.WSTextData)
                    fHandlers.WSTextData(document, info, &text);
            } catch (const Exception& e) {
                if (fHandlers.LogError)
                    fHandlers.LogError(e.Message());
            }
        };
        connection->Run(deliver);
    } catch (const std::exception& e) {
        status = 500;
        if (fHandlers.LogError)
            fHandlers.LogError(QString::fromUtf8(e.what()));
    }
    endpoint->Remove(info.ID);
    try {
        if (fHandlers.WSConnectionClosed)
            fHandlers.WSConnectionClosed(document, info, nullptr);
    } catch (const Exception& e) {
        if (fHandlers.LogError)
            fHandlers.LogError(e.Message());
    }
    return status;
}

void TSimpleRESTServer::TImpl::Log(const QString& iPeer, const TRequest& iRequest, int iStatus, const TReply* iReply)
{
    if (fHandlers.LogRequest) {
        const QString line = ToQString(iRequest.method_string()) + u' ' + ToQString(iRequest.target()) +
                             QStringLiteral(" HTTP/%1.%2").arg(iRequest.version() / 10).arg(iRequest.version() % 10);
        fHandlers.LogRequest(AccessLogLine(iPeer, line, iStatus, ToQString(iRequest[http::field::user_agent])));
    }
    if (iStatus == 500 && iReply && fHandlers.LogError)
        fHandlers.LogError(QString::fromUtf8(iReply->Body));
}

// ---- TSimpleRESTServer ----

TSimpleRESTServer::TSimpleRESTServer(TSimpleRESTHandlers iHandlers)
    : fImpl(std::make_unique<TImpl>(std::move(iHandlers)))
{
}

TSimpleRESTServer::~TSimpleRESTServer() { Stop(); }

void TSimpleRESTServer::Start(const TSimpleRESTServerSettings& iSettings)
{
    Stop();
    fImpl->Start(iSettings);
}

void TSimpleRESTServer::Stop()
{
    if (!fImpl->fListeners.empty())
        fImpl->Stop();
}

bool TSimpleRESTServer::IsActive() const { return !fImpl->fListeners.empty(); }

quint16 TSimpleRESTServer::HTTPPort() const
{
    for (const TImpl::TListener& listener : fImpl->fListeners)
        if (!listener.Secure)
            return listener.Acceptor->local_endpoint().port();
    return 0;
}

quint16 TSimpleRESTServer::HTTPSPort() const
{
    for (const TImpl::TListener& listener : fImpl->fListeners)
        if (listener.Secure)
            return listener.Acceptor->local_endpoint().port();
    return 0;
}

void TSimpleRESTServer::WSBroadcastText(const QString& iDocument, const QString& iData)
{
    if (const auto endpoint = fImpl->FindEndpoint(iDocument))
        endpoint->Broadcast(ToStd(iData), 0);
}

void TSimpleRESTServer::WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData)
{
    if (const auto endpoint = fImpl->FindEndpoint(iDocument))
        endpoint->Broadcast(ToStd(iData), iConnection);
}

void TSimpleRESTServer::WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData)
{
    const auto endpoint = fImpl->FindEndpoint(iDocument);
    if (!endpoint)
        throw Exception(QStringLiteral("Unknown WebSocket endpoint: ") + iDocument);
    if (const auto connection = endpoint->Find(iConnection))
        connection->SendText(ToStd(iData));
}

void TSimpleRESTServer::WSCloseConnection(const QString& iDocument, quint32 iConnection)
{
    if (const auto endpoint = fImpl->FindEndpoint(iDocument))
        if (const auto connection = endpoint->Find(iConnection))
            connection->Disconnect();
}

QString TSimpleRESTServer::AccessLogLine(const QString& iPeer, const QString& iRequestLine, int iStatus,
                                         const QString& iUserAgent)
{
    const QDateTime now = QDateTime::currentDateTime();
    const int offset = now.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    const QDate date = now.date();
    const QTime time = now.time();
    return QStringLiteral("%1 - \"%2\" [%3/%4/%5:%6:%7:%8 %9%10%11] \"%12\" %13 - \"-\" \"%14\"")
        .arg(iPeer, QStringLiteral("-"))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(cMonths[date.month() - 1]))
        .arg(date.year())
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(absolute / 60, 2, 10, QLatin1Char('0'))
        .arg(absolute % 60, 2, 10, QLatin1Char('0'))
        .arg(iRequestLine)
        .arg(iStatus)
        .arg(iUserAgent);
}

TRESTParameters TSimpleRESTServer::DecodeParameters(const QByteArray& iText)
{
    TRESTParameters result;
    if (iText.isEmpty())
        return result;
    // Split before decoding, so an encoded "=" stays part of its name or value.
    const auto decode = [](QByteArray iPart) { return QUrl::fromPercentEncoding(iPart.replace('+', ' ')); };
    for (const QByteArray& piece : iText.split('&')) {
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            result.append({decode(piece), QString()});
        else
            result.append({decode(piece.left(equals)), decode(piece.mid(equals + 1))});
    }
    return result;
}
