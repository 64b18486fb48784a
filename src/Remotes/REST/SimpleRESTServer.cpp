/*
 * Accepts plain and TLS connections and answers their HTTP requests, with upgrades to WebSocket,
 * on a few threads that share one io_context. An accepted socket first needs a slot in the
 * connection table; its session then loops through read, answer and next read. Without a transfer
 * handler a request runs through fixed stages and may move to a queue on the way; with one it goes
 * to the transfer pool. A pending operation holds the reference that keeps a session alive, so
 * returning without starting one ends the connection. Stop builds on this: it shuts the sockets
 * down and waits for the slots.
 */
#include "Remotes/REST/SimpleRESTServer.h"

#include "Remotes/Core/ConnectionTable.h"
#include "Remotes/REST/RESTTransferStream.h"
#include "Remotes/REST/SimpleWSServer.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTimeZone>
#include <QUrl>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <future>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <optional>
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
using TPlainStream = beast::tcp_stream;
using TSecureStream = ssl::stream<beast::tcp_stream>;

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
    // Sent in the WWW-Authenticate header when Status is 401, and ignored otherwise.
    QString AuthRealm;
    // Set once a stage has an answer; the later stages then pass without calling their handlers.
    bool Handled = false;
    // A handler agreed to a WebSocket upgrade. THTTPSession::Finish still checks the request with
    // RefuseUpgrade before the stream changes hands.
    bool Upgrade = false;
    QString Filename; // send this file
    // Close the connection after the reply.
    bool Close = false;
    // A refused upgrade names the WebSocket version spoken.
    bool OfferWSVersion = false;
};

// Turns the reply into a plain-text error, whatever a stage had put there. Filename and Upgrade
// have to be cleared, because THTTPSession::Finish looks at both before it sends the body and
// would otherwise try the upgrade or the file. An empty iReason leaves the phrase to the status
// code. AuthRealm, Close and OfferWSVersion keep their values.
void SetError(TReply& oReply, int iStatus, const QString& iReason, const QString& iBody)
{
    oReply.Status = iStatus;
    oReply.Reason = iReason;
    oReply.ContentType = QStringLiteral("text/plain");
    oReply.Body = iBody.toUtf8();
    oReply.Filename.clear();
    oReply.Upgrade = false;
}

// The refusal of a request the parser could not take, or none (0) when
// the connection just ends: the peer went, or a time-out passed.
int RefusalStatus(const beast::error_code& iError)
{
    if (iError == http::error::body_limit)
        return 413;
    if (iError == http::error::header_limit || iError == http::error::buffer_overflow)
        return 431;
    // Both codes belong to the HTTP category tested below, so they are sorted out first; otherwise
    // a peer that merely hung up would count as having sent a malformed request.
    if (iError == http::error::end_of_stream || iError == http::error::partial_message)
        return 0;
    // bad_target serves here just to get at the category of Beast's HTTP errors. Socket errors and
    // time-outs come from other categories and give 0.
    return iError.category() == http::make_error_code(http::error::bad_target).category() ? 400 : 0;
}

const char* RefusalText(int iStatus)
{
    switch (iStatus) {
    case 413:
        return "Request body too large";
    case 431:
        return "Request header too large";
    default:
        return "Malformed request";
    }
}

// A setting of 0 or less becomes 1 ms, so the wait fails almost at once; it does not mean "no
// limit".
std::chrono::milliseconds Milliseconds(int iValue) { return std::chrono::milliseconds(std::max(iValue, 1)); }

// What a connection waiting for its next request reads its first bytes
// into; the buffer grows for a longer header.
constexpr size_t cFirstReadSize = 1024;
// A read buffer larger than this (after a large request) is freed while
// the connection idles.
constexpr size_t cIdleBufferKeep = 8192;
// Accepting works again (and a new failure is logged) after this long
// without a failure.
constexpr std::chrono::seconds cAcceptRecoveredAfter{5};

// English names whatever the locale, indexed by the month minus one.
const char* const cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

} // namespace

// ---- the server ----

class TSimpleRESTServer::TImpl
{
public:
    TImpl(TSimpleRESTServer& iOwner, TSimpleRESTHandlers iHandlers)
        : fOwner(iOwner)
        , fHandlers(std::move(iHandlers))
    {
    }

    // One listening socket. The pending accept and the pause refer to it by address, so listeners
    // live in a std::list, whose elements stay where they are, and are cleared after the I/O
    // threads have been joined.
    struct TListener
    {
        std::unique_ptr<tcp::acceptor> Acceptor;
        std::unique_ptr<net::steady_timer> Pause;
        quint16 Port = 0;
        bool Secure = false;
        // Whether the failing accepts have been logged.
        bool AcceptFailureLogged = false;
        // When accepting last failed: closing idle connections for room
        // lets single accepts through, which is not working again yet.
        std::chrono::steady_clock::time_point LastAcceptFailure;
    };

    // A connection's place in the limits and in the list of open sockets,
    // given back when the last owner (the HTTP session, later its WebSocket
    // connection) goes, before the socket is closed.
    class TConnectionSlot
    {
    public:
        // Creating a slot takes no place yet: TakeConnection asks the table with its entry and
        // then lists the handle. The destructor gives back what was taken, so holding the slot is
        // all an owner has to do.
        TConnectionSlot(TImpl& iServer, const QString& iAddress, int iHandle)
            : fServer(iServer), fEntry(iAddress, iHandle), fHandle(iHandle)
        {
        }
        ~TConnectionSlot() { fServer.ReleaseConnection(*this); }
        TConnectionSlot(const TConnectionSlot&) = delete;
        TConnectionSlot& operator=(const TConnectionSlot&) = delete;

        TConnectionTable::TEntry& Entry() { return fEntry; }
        int Handle() const { return fHandle; }
        // Listed among the open sockets (for Stop).
        bool Listed = false;

    private:
        TImpl& fServer;
        TConnectionTable::TEntry fEntry;
        const int fHandle;
    };
    using TSlotRef = std::shared_ptr<TConnectionSlot>;

    // A request on its way through the stages, which a handler may move
    // onto a queue and back.
    struct TRequestRun
    {
        TReply Reply;
        TSimpleRESTRequestContext Context;
        TRESTDeferral Deferral;
        QString MediaType;
        // The form body on its own, apart from the query, because the authentication stage must
        // not see credentials given in the query.
        QByteArray FormText;
        // The target and the form have been decoded into Context; a resumed run skips that step.
        bool Prepared = false;
        // The stage to run next, or to run again after a move onto a queue.
        int Stage = 0;
        // The reply is final. After RunStages either this is set or Deferral.Queue is, and
        // THTTPSession::Proceed relies on finding one of the two.
        bool Done = false;
    };

    TSimpleRESTServer& fOwner;
    TSimpleRESTHandlers fHandlers;
    TSimpleRESTServerSettings fSettings;
    net::io_context fIOContext;
    // Keeps the threads inside io_context::run while nothing is pending. Stop lets go of it once
    // the connections have ended.
    std::optional<net::executor_work_guard<net::io_context::executor_type>> fWork;
    std::vector<std::thread> fThreads;
    std::unique_ptr<ssl::context> fSSLContext;
    // Also the mark of a running server: TSimpleRESTServer::Stop and IsActive go by whether the
    // list is empty.
    std::list<TListener> fListeners;
    // Set before Stop takes a lock. Code that tests it under fDeferredLock or fConnectionsLock
    // therefore either sees it or has already registered its work where Stop will find it.
    std::atomic<bool> fStopping{false};
    std::atomic<quint32> fNextConnectionID{1};
    std::unique_ptr<TConnectionTable> fTable;

    // The queues holding requests of this server, with how many each holds.
    std::mutex fDeferredLock;
    // An entry goes when its count falls to 0, so an empty map means that no deferred job is left.
    // Stop waits for that.
    std::map<TRESTRequestQueue*, int> fDeferred;
    // Signalled under fDeferredLock when a deferred job has ended.
    std::condition_variable fDeferredDone;

    std::mutex fConnectionsLock;
    std::condition_variable fConnectionsDone;
    // The sockets of admitted connections whose slot has not been given back. Stop shuts them down
    // and waits for the set to become empty.
    std::set<int> fOpenSockets;

    std::mutex fEndpointsLock;
    std::map<QString, std::shared_ptr<TSimpleWSServer>> fEndpoints;

    // With a transfer handler: the threads its requests run on.
    std::unique_ptr<TRESTTransferPool> fTransferPool;
    bool HasTransfers() const { return bool(fHandlers.Transfer); }

    // For sending: gives null for a document that no WebSocket client has opened since the server
    // started. The returned reference keeps the endpoint alive after the lock is gone, so a
    // broadcast does not hold up other documents.
    std::shared_ptr<TSimpleWSServer> FindEndpoint(const QString& iDocument)
    {
        std::lock_guard lock(fEndpointsLock);
        const auto found = fEndpoints.find(iDocument);
        return found == fEndpoints.end() ? nullptr : found->second;
    }

    // The map inserts an empty pointer for a new document and the reference fills it in place,
    // under one lock, so two first connections to the same document share an endpoint. The
    // endpoint stays after its last client has left, until Stop.
    std::shared_ptr<TSimpleWSServer> GetEndpoint(const QString& iDocument)
    {
        std::lock_guard lock(fEndpointsLock);
        std::shared_ptr<TSimpleWSServer>& endpoint = fEndpoints[iDocument];
        if (!endpoint)
            endpoint = std::make_shared<TSimpleWSServer>();
        return endpoint;
    }

    void Start(const TSimpleRESTServerSettings& iSettings);
    void Stop();
    void Accept(TListener& iListener);
    void AcceptFailed(TListener& iListener, const beast::error_code& iError);
    void Admit(tcp::socket iSocket, bool iSecure);
    TSlotRef TakeConnection(const QString& iAddress, int iHandle);
    void ReleaseConnection(TConnectionSlot& iSlot);
    void BeginRequest(const QString& iPeer, quint16 iPeerPort, TRequestRun& oRun);
    // Runs the stages from where the request stands; false when a handler
    // moved it onto a queue (Deferral.Queue), true when it is answered.
    bool RunStages(const TRequest& iRequest, bool iSecure, TRequestRun& ioRun);
    // Posts the rest of a request to iQueue; false (nothing posted) when
    // the queue is full or the server stops.
    bool PostDeferred(TRESTRequestQueue* iQueue, std::function<void(TRESTRequestQueue::TOutcome)> iJob);
    // The 503 of a request its queue could not take or run.
    static void SetQueueRefusal(TRequestRun& ioRun, const TRESTRequestQueue& iQueue,
                                std::optional<TRESTRequestQueue::TOutcome> iOutcome);
    void Authenticate(const TRequest& iRequest, bool iSecure, const TRESTParameters& iBodyForm,
                      TSimpleRESTRequestContext& ioContext, TReply& oReply);
    bool OriginAllowed(const TRequest& iRequest) const;
    // The refusal of an upgrade request, or false when it may go ahead.
    bool RefuseUpgrade(const TRequest& iRequest, TReply& oReply) const;
    // The request line as received ("GET /status HTTP/1.1").
    static QString RequestLine(const TRequest& iRequest);
    void Log(const QString& iPeer, const QString& iRequestLine, const TRequest& iRequest, int iStatus,
             const TReply* iReply);
    void Log(const QString& iPeer, const TRequest& iRequest, int iStatus, const TReply* iReply)
    {
        Log(iPeer, RequestLine(iRequest), iRequest, iStatus, iReply);
    }
    void LogError(const QString& iMessage) const
    {
        if (fHandlers.LogError)
            fHandlers.LogError(iMessage);
    }
    void LogRefusal(const QString& iMessage) const
    {
        if (fHandlers.LogRefusal)
            fHandlers.LogRefusal(iMessage);
        else
            LogError(iMessage);
    }
};

namespace {

using TImpl = TSimpleRESTServer::TImpl;

template <class TStream>
constexpr bool cIsSecure = std::is_same_v<TStream, TSecureStream>;

// A WebSocket connection on the library's stream, on the strand of its
// socket. It reads until the connection ends, hands each complete text
// message up to the message bound to the endpoint's handler (larger ones
// are dropped), and sends the queued messages in order.
template <class TStream>
class TWSStreamConnection final : public TSimpleWSConnection,
                                  public std::enable_shared_from_this<TWSStreamConnection<TStream>>
{
public:
    // Takes over the stream, the slot and the upgrade request from the HTTP session. The request
    // is needed twice: async_accept answers it, and the access log quotes it when the connection
    // ends.
    TWSStreamConnection(TImpl& iServer, TStream&& iStream, TRequest iRequest, TSimpleRESTRequestContext iContext,
                        TImpl::TSlotRef iSlot, int iNativeHandle)
        : fServer(iServer)
        , fSocket(std::move(iStream))
        , fRequest(std::move(iRequest))
        , fContext(std::move(iContext))
        , fNativeHandle(iNativeHandle)
        , fSlot(std::move(iSlot))
    {
        fInfo.ID = fServer.fNextConnectionID++;
        fInfo.IP = fContext.PeerAddress;
        fInfo.Port = fContext.PeerPort;
        fInfo.UserID = fContext.AuthInfo.UserID;
        fInfo.UserName = fContext.AuthInfo.UserName;
    }

    void Start()
    {
        // The time-outs of the WebSocket stream, set below, take over from the TCP stream's
        // deadline. One left running from the HTTP session would cut off the open connection.
        beast::get_lowest_layer(fSocket).expires_never();
        websocket::stream_base::timeout timeouts;
        timeouts.handshake_timeout = Milliseconds(fServer.fSettings.HeaderTimeoutMs);
        timeouts.idle_timeout = Milliseconds(fServer.fSettings.IdleTimeoutMs);
        // A quiet client is pinged and its answer counts as activity, so the idle time-out ends
        // connections whose peer no longer responds, not those that merely have nothing to say.
        timeouts.keep_alive_pings = true;
        fSocket.set_option(timeouts);
        fSocket.read_message_max(0); // messages are bounded while they are read
        fSocket.auto_fragment(false); // one frame per message
        fSocket.set_option(websocket::stream_base::decorator(
            [name = ToStd(fServer.fSettings.ServerName)](websocket::response_type& r) { r.set(http::field::server, name); }));
        // A failed handshake gets its log line here and does not go through Finish: Opened has not
        // run, so there is no endpoint to leave and no handler that knows the connection.
        fSocket.async_accept(fRequest, [self = this->shared_from_this()](beast::error_code iError) {
            if (iError) {
                self->fServer.Log(self->fContext.PeerAddress, self->fRequest, 400, nullptr);
                return;
            }
            self->Opened();
        });
    }

    void SendPacket(const TSimpleWSPacket& iPacket) override
    {
        if (iPacket.Opcode != wsoText && iPacket.Opcode != wsoBinary)
            return;
        // May be called from any thread: the packet is copied into a job on the connection's
        // strand, where fQueue is used. Beast allows one write at a time, so a write starts here
        // only when the packet is alone in the queue; otherwise the completion of the write before
        // it gets to it.
        net::post(fSocket.get_executor(), [self = this->shared_from_this(), iPacket] {
            self->fQueue.push_back(iPacket);
            if (self->fQueue.size() == 1)
                self->WriteNext();
        });
    }

    void Disconnect() override
    {
        // Unblocks the read at once, from any thread.
        ::shutdown(fNativeHandle, SHUT_RDWR);
    }

private:
    // The connection joins its endpoint before WSNewConnection runs, so the handler can already
    // send to it by its ID. Reading begins after the handler has returned, which means that
    // WSTextData cannot come before the handler has seen the new connection.
    void Opened()
    {
        fEndpoint = fServer.GetEndpoint(fContext.Document);
        fEndpoint->Add(this->shared_from_this());
        try {
            if (fServer.fHandlers.WSNewConnection)
                fServer.fHandlers.WSNewConnection(fContext.Document, fInfo, nullptr);
        } catch (const std::exception& e) {
            fServer.LogError(QString::fromUtf8(e.what()));
            // Called directly because no read is pending whose failure would lead to it. The
            // handler thus also gets WSConnectionClosed for a connection it failed to take.
            Finish(500);
            Disconnect();
            return;
        }
        ReadNext();
    }

    void ReadNext()
    {
        // Asks for up to 8192 bytes and not for a whole message, so OnRead can check the size
        // while a long message is still arriving.
        fSocket.async_read_some(fBuffer, 8192, [self = this->shared_from_this()](beast::error_code iError, size_t) {
            self->OnRead(iError);
        });
    }

    void OnRead(beast::error_code iError)
    {
        // 101 is the status of a granted upgrade and stands in the access log for a connection
        // that ran normally. Errors other than a protocol violation, an expired idle time-out
        // among them, are logged that way.
        if (iError) {
            // A peer that broke the protocol was cut off: not a clean end.
            Finish(iError == websocket::condition::protocol_violation ? 500 : 101);
            return;
        }
        // Past the bound the bytes are thrown away, but the message is still read to its end.
        // fOversized has to remember this: the buffer starts again from empty, and the tail of the
        // long message would otherwise be delivered as a short one.
        if (fBuffer.size() > cWSMaxMessageSize) {
            fOversized = true;
            fBuffer.clear();
        }
        if (fSocket.is_message_done()) {
            // Binary messages are read and dropped here in the same way as oversized ones.
            if (!fOversized && fSocket.got_text())
                Deliver(beast::buffers_to_string(fBuffer.data()));
            fBuffer.clear();
            fOversized = false;
        }
        ReadNext();
    }

    // An exception from the handler is logged and goes no further, so OnRead continues with the
    // next message and the connection stays open.
    void Deliver(const std::string& iText)
    {
        const QString text = QString::fromUtf8(iText.data(), qsizetype(iText.size()));
        try {
            if (fServer.fHandlers.WSTextData)
                fServer.fHandlers.WSTextData(fContext.Document, fInfo, &text);
        } catch (const std::exception& e) {
            fServer.LogError(QString::fromUtf8(e.what()));
        }
    }

    // Does its work once for an opened connection. It leaves the endpoint before the handler is
    // told, so a broadcast sent from WSConnectionClosed no longer includes it. The access log gets
    // its line last, so a WebSocket connection shows up there when it ends and not when it opens.
    void Finish(int iStatus)
    {
        if (fFinished)
            return;
        fFinished = true;
        fEndpoint->Remove(fInfo.ID);
        try {
            if (fServer.fHandlers.WSConnectionClosed)
                fServer.fHandlers.WSConnectionClosed(fContext.Document, fInfo, nullptr);
        } catch (const std::exception& e) {
            fServer.LogError(QString::fromUtf8(e.what()));
        }
        fServer.Log(fContext.PeerAddress, fRequest, iStatus, nullptr);
    }

    void WriteNext()
    {
        // The packet stays at the front until its write has completed, because async_write refers
        // to the payload's memory. Adding to the end of a deque leaves references to its elements
        // valid, so SendPacket may queue more in the meantime.
        const TSimpleWSPacket& packet = fQueue.front();
        fSocket.text(packet.Opcode == wsoText);
        fSocket.async_write(net::buffer(packet.Payload.constData(), size_t(packet.Payload.size())),
                            [self = this->shared_from_this()](beast::error_code iError, size_t) {
                                self->fQueue.pop_front();
                                if (!iError && !self->fQueue.empty())
                                    self->WriteNext();
                            });
    }

    TImpl& fServer;
    websocket::stream<TStream> fSocket;
    TRequest fRequest;
    const TSimpleRESTRequestContext fContext;
    const int fNativeHandle;
    std::shared_ptr<TSimpleWSServer> fEndpoint;
    beast::flat_buffer fBuffer;
    bool fOversized = false;
    bool fFinished = false;
    std::deque<TSimpleWSPacket> fQueue;
    // Last, so the place is given back before the socket closes.
    TImpl::TSlotRef fSlot;
};

// One HTTP connection, on the strand of its socket: reads a request under
// the time-outs, answers it, and goes on with the next while the client
// keeps the connection; an upgrade hands the stream to a WebSocket
// connection.
template <class TStream>
class THTTPSession final : public std::enable_shared_from_this<THTTPSession<TStream>>
{
public:
    // The peer's address is kept as text, so it can be logged after the client has gone.
    THTTPSession(TImpl& iServer, TStream&& iStream, const tcp::endpoint& iPeer, TImpl::TSlotRef iSlot, int iNativeHandle)
        : fServer(iServer)
        , fStream(std::move(iStream))
        , fPeer(QString::fromStdString(iPeer.address().to_string()))
        , fPeerPort(iPeer.port())
        , fNativeHandle(iNativeHandle)
        , fSlot(std::move(iSlot))
    {
    }

    void Start()
    {
        if constexpr (cIsSecure<TStream>) {
            // The TLS handshake has to finish within the header time-out. When it fails or comes
            // too late the handler starts nothing, and the connection goes without a reply, as no
            // encrypted channel exists to send one on.
            Lowest().expires_after(Milliseconds(fServer.fSettings.HeaderTimeoutMs));
            fStream.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code iError) {
                if (!iError)
                    self->ReadRequest();
            });
        } else {
            ReadRequest();
        }
    }

private:
    beast::tcp_stream& Lowest() { return beast::get_lowest_layer(fStream); }

    // Where a kept connection returns to after its answer. While the server stops it returns with
    // nothing pending, which lets the session and its slot go. A request that is already in
    // fBuffer skips the idle state, so the table does not see the connection as idle while a
    // request waits to be answered.
    void ReadRequest()
    {
        if (fServer.fStopping)
            return;
        if (fBuffer.size() > 0) {
            // The next request came with the last one.
            ParseBuffered();
            return;
        }
        // Idle until the request's first bytes, then the header's own time.
        // Waiting holds the socket and a small buffer only, and the
        // connection may be closed to make room.
        fParser.reset();
        // Frees the last request's header and body for the length of the wait.
        fRequest = {};
        if (fBuffer.capacity() > cIdleBufferKeep)
            fBuffer.shrink_to_fit();
        // From here until the read completes, the table may choose this connection to make room.
        // When SetIdle gives false, here or in the handler below, the session starts nothing more
        // and ends.
        if (!fServer.fTable->SetIdle(fSlot->Entry(), true))
            return;
        Lowest().expires_after(Milliseconds(fServer.fSettings.IdleTimeoutMs));
        fStream.async_read_some(fBuffer.prepare(cFirstReadSize),
                                [self = this->shared_from_this()](beast::error_code iError, size_t iRead) {
                                    // Closed for room meanwhile: the read failed, or its bytes come too late.
                                    if (!self->fServer.fTable->SetIdle(self->fSlot->Entry(), false) || iError)
                                        return;
                                    // prepare only reserved the space; the bytes count as buffer
                                    // content from here on.
                                    self->fBuffer.commit(iRead);
                                    self->ParseBuffered();
                                });
    }

    // Parses what the buffer holds (mostly the whole request, in one read)
    // at once, and reads on only for what is missing.
    void ParseBuffered()
    {
        fParser.emplace();
        fParser->header_limit(64 * 1024);
        fParser->body_limit(cRESTMaxBodySize);
        // A transfer server decides on the body's limit and where it goes
        // once it knows the header, before a byte of the body is parsed.
        // (An empty limit would compare below every length here.)
        const bool headerFirst = fServer.HasTransfers();
        if (headerFirst)
            fParser->body_limit(std::numeric_limits<std::uint64_t>::max());
        // An eager parser runs on from the header into the body. A transfer server needs it to
        // stop in between: PrepareTransferBody changes the parser's body type, which Beast permits
        // only before any body bytes have been parsed.
        fParser->eager(!headerFirst);
        // put may use just a part of the buffer, so it is called until the message, or for a
        // transfer server the header, is complete or more input is needed. Bytes beyond the end of
        // the message stay in fBuffer, where ReadRequest finds them as the next request. A round
        // that uses nothing ends the loop, which would otherwise repeat without end.
        while (fBuffer.size() > 0 && !fParser->is_done() && !(headerFirst && fParser->is_header_done())) {
            beast::error_code error;
            const size_t used = fParser->put(fBuffer.data(), error);
            fBuffer.consume(used);
            // Not a failure: the parser keeps its state and the unused bytes stay in the buffer,
            // so the read that follows continues in the middle of the header or body.
            if (error == http::error::need_more)
                break;
            if (error) {
                Refuse(error);
                return;
            }
            if (used == 0)
                break;
        }
        if (fParser->is_done())
            Handle();
        else if (fParser->is_header_done())
            ReadBody();
        else
            ReadHeader();
    }

    void ReadHeader()
    {
        // The deadline starts afresh here, so the time a connection spent idle does not count
        // against the header.
        Lowest().expires_after(Milliseconds(fServer.fSettings.HeaderTimeoutMs));
        http::async_read_header(fStream, fBuffer, *fParser,
                                [self = this->shared_from_this()](beast::error_code iError, size_t) {
                                    if (iError)
                                        self->Refuse(iError);
                                    else
                                        self->ReadBody();
                                });
    }

    void ReadBody()
    {
        if (fServer.HasTransfers()) {
            PrepareTransferBody();
            return;
        }
        ReadWholeBody();
    }

    void ReadWholeBody()
    {
        // Nothing is left to read when the body came along with the header or the request has
        // none.
        if (fParser->is_done()) {
            Handle();
            return;
        }
        Lowest().expires_after(Milliseconds(fServer.fSettings.BodyTimeoutMs));
        http::async_read(fStream, fBuffer, *fParser, [self = this->shared_from_this()](beast::error_code iError, size_t) {
            if (iError)
                self->Refuse(iError);
            else
                self->Handle();
        });
    }

    // A request the parser could not take is answered and the connection
    // closed; a peer that went or took too long is simply let go.
    void Refuse(const beast::error_code& iError)
    {
        const int status = RefusalStatus(iError);
        if (status == 0)
            return;
        TReply reply;
        SetError(reply, status, QString(), QString::fromLatin1(RefusalText(status)));
        reply.Close = true;
        // Without a complete header there is no request line to quote, so the log shows "-" and an
        // empty request takes the place of the real one.
        if (!fParser->is_header_done()) {
            Answer(TRequest(), reply, QStringLiteral("-"));
            return;
        }
        // Takes the header alone, as the parser may hold an unfinished body.
        const TRequest request(fParser->get().base());
        Answer(request, reply, TImpl::RequestLine(request));
    }

    void Handle()
    {
        if (fServer.HasTransfers()) {
            StartTransfer();
            return;
        }
        fRequest = fParser->release();
        // Shared, because the strand and a queue's job hold the run in turn and it has to outlive
        // this call.
        const auto run = std::make_shared<TImpl::TRequestRun>();
        fServer.BeginRequest(fPeer, fPeerPort, *run);
        Proceed(run);
    }

    // On the strand: the stages go on here, or on the queue a handler
    // asked for; the connection waits for the queue without a thread.
    void Proceed(const std::shared_ptr<TImpl::TRequestRun>& iRun)
    {
        // On the first call neither is set and the stages start here. A call posted back from a
        // queue finds one of them: the reply is done, or a handler asked for yet another queue,
        // and then the request moves on without running anything on the strand. Current is null
        // while handlers run on the strand and names the queue while they run there.
        if (!iRun->Done && !iRun->Deferral.Queue) {
            iRun->Deferral.Current = nullptr;
            fServer.RunStages(fRequest, cIsSecure<TStream>, *iRun);
        }
        if (iRun->Done) {
            Finish(*iRun);
            return;
        }
        // Taking the queue out leaves the field null, so RunStages, running on that queue, can
        // tell a new wish to move from the one just being carried out.
        TRESTRequestQueue* queue = std::exchange(iRun->Deferral.Queue, nullptr);
        // The job is called on the queue with Run, or with another outcome when the request waited
        // too long or was cancelled. In each case it ends by posting Proceed to the strand, since
        // the stream may be used only there. Until then no read or write is pending, and the job's
        // reference to the session keeps the connection open.
        const auto posted = fServer.PostDeferred(
            queue, [self = this->shared_from_this(), iRun, queue,
                    strand = fStream.get_executor()](TRESTRequestQueue::TOutcome iOutcome) {
                if (iOutcome != TRESTRequestQueue::TOutcome::Run) {
                    TImpl::SetQueueRefusal(*iRun, *queue, iOutcome);
                } else {
                    iRun->Deferral.Current = queue;
                    self->fServer.RunStages(self->fRequest, cIsSecure<TStream>, *iRun);
                }
                net::post(strand, [self, iRun] { self->Proceed(iRun); });
            });
        // A job that was not taken will not be called, so the refusal has to be sent from here.
        // This is still the strand, and Finish can be called directly.
        if (!posted) {
            TImpl::SetQueueRefusal(*iRun, *queue, std::nullopt);
            Finish(*iRun);
        }
    }

    void Finish(TImpl::TRequestRun& ioRun)
    {
        TReply& reply = ioRun.Reply;
        // The context may move into a WebSocket connection that outlives this run, where the
        // pointer would refer to a Deferral that no longer exists.
        ioRun.Context.Deferral = nullptr;
        // RefuseUpgrade writes its refusal into the reply and clears Upgrade and Filename on the
        // way, so a refused upgrade falls through to Answer like any other error.
        if (reply.Upgrade && !fServer.RefuseUpgrade(fRequest, reply)) {
            // The slot moves together with the stream, so the connection keeps its place in the
            // limits throughout the change. The session is left with nothing pending and ends
            // after this call.
            const auto connection = std::make_shared<TWSStreamConnection<TStream>>(
                fServer, std::move(fStream), std::move(fRequest), std::move(ioRun.Context), std::move(fSlot),
                fNativeHandle);
            connection->Start();
            return;
        }
        // False means that the file could not be opened. Filename is still set then, and Answer
        // turns that into a 404.
        if (!reply.Filename.isEmpty() && SendFile(reply.Filename))
            return;
        Answer(fRequest, reply, TImpl::RequestLine(fRequest));
    }

    // ---- transfers (a server with a transfer handler) ----

    static bool IsMultipart(const TRequest::header_type& iHeader)
    {
        const beast::string_view type = iHeader[http::field::content_type];
        const QString media = ToQString(type).section(u';', 0, 0).trimmed();
        return media.compare(QLatin1String("multipart/form-data"), Qt::CaseInsensitive) == 0;
    }

    // Multipart bodies go to a spool file under the upload cap, the others
    // to memory under the body limit; a body announced larger is refused
    // before it is read.
    void PrepareTransferBody()
    {
        // A parser that is already done has no body to come, so even a multipart request then
        // needs no file.
        const bool spool = IsMultipart(fParser->get()) && !fParser->is_done();
        const quint64 cap = spool ? fServer.fSettings.MaxUploadSize : cRESTMaxBodySize;
        const boost::optional<std::uint64_t> length = fParser->content_length();
        // A chunked body announces no length and passes this test; the limit set below stops it
        // once it grows past the cap.
        if (length && *length > cap) {
            Refuse(http::error::body_limit);
            return;
        }
        fParser->body_limit(cap);
        if (!spool) {
            ReadWholeBody();
            return;
        }
        // The new parser takes over the header and the parsing state, while body bytes that
        // arrived with the header are still unread in fBuffer. The old parser is emptied by the
        // move and dropped. From here on, a set fSpoolParser is the sign that the body goes to a
        // file.
        fSpoolParser.emplace(std::move(*fParser));
        fParser.reset();
        const QString folder =
            fServer.fSettings.SpoolFolder.isEmpty() ? QDir::tempPath() : fServer.fSettings.SpoolFolder;
        if (!fSpoolParser->get().body().Open(folder)) {
            fServer.LogError(QStringLiteral("Cannot create a temporary file in %1 for an upload").arg(folder));
            RefuseSpooled(500, QStringLiteral("Cannot store the upload"));
            return;
        }
        fSpoolParser->body_limit(cap);
        const beast::string_view expect = fSpoolParser->get()[http::field::expect];
        // Such a client holds its body back until it gets the interim reply. It is sent after the
        // size check and after the file was opened, so either refusal reaches the client before it
        // has sent the upload. The text is static because async_write still refers to it when this
        // function has returned; the minus one leaves out the terminating zero.
        if (beast::iequals(expect, "100-continue")) {
            static const char cContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
            Lowest().expires_after(Milliseconds(fServer.fSettings.BodyTimeoutMs));
            net::async_write(fStream, net::buffer(cContinue, sizeof(cContinue) - 1),
                             [self = this->shared_from_this()](beast::error_code iError, size_t) {
                                 if (!iError)
                                     self->ReadSpooledBody();
                             });
            return;
        }
        ReadSpooledBody();
    }

    // Piece by piece, each under the body time-out: an upload of gigabytes
    // may take longer than one time-out as long as it keeps moving.
    void ReadSpooledBody()
    {
        // Ends the chain of reads: each completed piece calls this method again until the parser
        // has the whole body.
        if (fSpoolParser->is_done()) {
            Handle();
            return;
        }
        Lowest().expires_after(Milliseconds(fServer.fSettings.BodyTimeoutMs));
        http::async_read_some(fStream, fBuffer, *fSpoolParser,
                              [self = this->shared_from_this()](beast::error_code iError, size_t) {
                                  if (iError == http::error::body_limit)
                                      self->RefuseSpooled(413, QString::fromLatin1(RefusalText(413)));
                                  else if (!iError)
                                      self->ReadSpooledBody();
                              });
    }

    void RefuseSpooled(int iStatus, const QString& iText)
    {
        TReply reply;
        SetError(reply, iStatus, QString(), iText);
        reply.Close = true;
        // The header is copied out before the parser goes. Dropping the parser also closes the
        // temporary file, so its disk space is free while the reply is still being sent.
        const TRequest request(fSpoolParser->get().base());
        fSpoolParser.reset();
        Answer(request, reply, TImpl::RequestLine(request));
    }

    void StartTransfer()
    {
        TRequest header;
        QByteArray body;
        bool hasBody = false;
        if (fSpoolParser) {
            header = TRequest(fSpoolParser->get().base());
            hasBody = true;
        } else {
            fRequest = fParser->release();
            header = TRequest(fRequest.base());
            body = QByteArray(fRequest.body().data(), qsizetype(fRequest.body().size()));
            // A body of no bytes still counts when the client announced it: "Content-Length: 0"
            // gives true, while a plain GET with neither a length nor chunked coding gives false.
            hasBody = !fRequest.body().empty() || fRequest.has_content_length() || fRequest.chunked();
        }
        TRESTTransferRequest request = BuildRESTTransferRequest(header.base(), header.keep_alive(), std::move(body), hasBody, fPeer,
                                                                fPeerPort, cIsSecure<TStream>);
        // From here on the pool's watchdog times the writes, with the body time-out it was made
        // with. The stream's own deadline is lifted because the handler may take as long as it
        // needs.
        Lowest().expires_never();
        // The queued work holds the session, which has no operation of its own pending. When the
        // pool's threads are all busy, the connection waits here for its turn.
        fServer.fTransferPool->Run([self = this->shared_from_this(), request = std::move(request)]() mutable {
            self->RunTransfer(std::move(request));
        });
    }

    // On a transfer thread; the connection's own I/O waits meanwhile.
    void RunTransfer(TRESTTransferRequest iRequest)
    {
        QFile spool;
        if (fSpoolParser) {
            // The QFile owns the duplicate and closes it, and the parser's body closes the
            // original; one shared descriptor would be closed twice. SpooledBody points to a local
            // object, so a handler must not keep it beyond its return.
            const int handle = ::dup(fSpoolParser->get().body().Handle());
            if (handle >= 0 && spool.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
                iRequest.SpooledBody = &spool;
        }
        // Copied because the request moves into the transfer below, while the log line is written
        // after the handler has finished.
        const QString peer = iRequest.PeerAddress;
        const QString requestLine = iRequest.RequestLine;
        const QString userAgent = iRequest.UserAgent;
        TStreamTransferChannel<TStream> channel(fStream, fNativeHandle, !cIsSecure<TStream>);
        // The watchdog reaches the watch and the channel on this stack frame, so Unwatch has to
        // run before they go. The exceptions caught below therefore lead on to it, and the error
        // replies are still written under the watch.
        TRESTTransferPool::TWatch watch;
        watch.Channel = &channel;
        fServer.fTransferPool->Watch(&watch);
        TRESTTransfer transfer(std::move(iRequest), channel, fServer.fSettings.ServerName, watch.WriteSince,
                               &fServer.fStopping);
        QString error;
        try {
            fServer.fHandlers.Transfer(transfer);
            // A handler that returned without beginning a reply did not know the request. Throwing
            // here sends that case down the same path as an ERESTException of the handler itself.
            if (!transfer.ReplyStarted())
                throw ERESTException(404, QStringLiteral("Not found"), QStringLiteral("The requested resource was not found"));
        } catch (const ERESTException& e) {
            // Once a reply has begun its status is on its way and cannot be changed. A reply left
            // incomplete makes CanKeepAlive false, and closing the connection tells the client
            // that something is missing.
            if (!transfer.ReplyStarted())
                transfer.Reply(e.Code(), e.Message(), QStringLiteral("text/plain"), e.Content().toUtf8());
        } catch (const Exception& e) {
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            fServer.LogError(error);
            if (!transfer.ReplyStarted())
                transfer.Reply(500, QString(), QStringLiteral("text/plain"), error.toUtf8());
        }
        fServer.fTransferPool->Unwatch(&watch);
        if (fServer.fHandlers.LogRequest)
            fServer.fHandlers.LogRequest(TSimpleRESTServer::AccessLogLine(peer, requestLine, transfer.Status(), userAgent));
        // Worked out here, while the transfer and the channel still exist; the job posted below
        // gets just the result.
        const bool keepAlive = transfer.CanKeepAlive() && !channel.Aborted() && !fServer.fStopping;
        spool.close();
        // Must be gone before the next request, as StartTransfer takes a set fSpoolParser for a
        // spooled body.
        fSpoolParser.reset();
        // Hands the session back to its strand. After this line the pool's thread must not touch
        // the session's members, because the next read may already be running.
        net::post(fStream.get_executor(), [self = this->shared_from_this(), keepAlive] {
            if (keepAlive)
                self->ReadRequest();
            else
                self->Close();
        });
    }

    bool SendFile(const QString& iFilename)
    {
        // The message holds the open file, and Beast reads it piece by piece while writing, so the
        // size of the file does not matter for memory.
        auto response = std::make_shared<http::response<http::file_body>>(http::status::ok, fRequest.version());
        beast::error_code fileError;
        // A failure leaves before anything has been logged or sent, so the caller is still free to
        // answer in another way.
        response->body().open(ToStd(iFilename).c_str(), beast::file_mode::scan, fileError);
        if (fileError)
            return false;
        response->set(http::field::server, ToStd(fServer.fSettings.ServerName));
        response->set(http::field::content_type,
                      ToStd(QMimeDatabase().mimeTypeForFile(iFilename, QMimeDatabase::MatchExtension).name()));
        response->keep_alive(fRequest.keep_alive());
        // Sets Content-Length from the size of the opened file.
        response->prepare_payload();
        fServer.Log(fPeer, fRequest, 200, nullptr);
        Write(response);
        return true;
    }

    void Answer(const TRequest& iRequest, TReply& ioReply, const QString& iRequestLine)
    {
        // Reached with a file name only after SendFile failed to open the file.
        if (!ioReply.Filename.isEmpty())
            SetError(ioReply, 404, QStringLiteral("Not found"), QStringLiteral("The requested resource was not found"));
        auto response = std::make_shared<TResponse>(static_cast<http::status>(ioReply.Status), iRequest.version());
        if (!ioReply.Reason.isEmpty())
            response->reason(ToStd(ioReply.Reason));
        response->set(http::field::server, ToStd(fServer.fSettings.ServerName));
        if (!ioReply.ContentType.isEmpty()) {
            QString type = ioReply.ContentType;
            // "text/plain" with the default CharSet becomes "text/plain; charset=UTF-8". A type
            // that names a charset itself stays as it is, and an empty CharSet adds nothing.
            if (!ioReply.CharSet.isEmpty() && !type.contains(QLatin1String("charset")))
                type += QStringLiteral("; charset=") + ioReply.CharSet;
            response->set(http::field::content_type, ToStd(type));
        }
        // A 401 has to say how to log in; this header is what makes a browser ask for a name and
        // password.
        if (ioReply.Status == 401)
            response->set(http::field::www_authenticate,
                          ToStd(QStringLiteral("Basic realm=\"%1\"").arg(ioReply.AuthRealm)));
        if (ioReply.OfferWSVersion)
            response->set(http::field::sec_websocket_version, "13");
        response->body().assign(ioReply.Body.constData(), size_t(ioReply.Body.size()));
        // Kept only if the client wants it and the reply does not close. Write reads the result
        // back from the response to choose between the next request and Close.
        response->keep_alive(iRequest.keep_alive() && !ioReply.Close);
        response->prepare_payload();
        fServer.Log(fPeer, iRequestLine, iRequest, ioReply.Status, &ioReply);
        Write(response);
    }

    // async_write refers to the message until it is finished, so the completion handler holds the
    // response as well as the session. After a failed write it starts nothing, and the connection
    // goes without the orderly ending of Close.
    template <class TMessage>
    void Write(const std::shared_ptr<TMessage>& iResponse)
    {
        Lowest().expires_after(Milliseconds(fServer.fSettings.BodyTimeoutMs));
        http::async_write(fStream, *iResponse,
                          [self = this->shared_from_this(), iResponse](beast::error_code iError, size_t) {
                              if (iError)
                                  return;
                              if (iResponse->keep_alive())
                                  self->ReadRequest();
                              else
                                  self->Close();
                          });
    }

    void Close()
    {
        // One deadline for the whole ending. Drain reads again and again without renewing it, so a
        // client that does not stop sending is still cut off.
        Lowest().expires_after(Milliseconds(fServer.fSettings.HeaderTimeoutMs));
        if constexpr (cIsSecure<TStream>) {
            fStream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
        } else {
            // Just the sending side is closed: the client sees the end of the reply, while what it
            // still sends can be read.
            beast::error_code ignored;
            fStream.socket().shutdown(tcp::socket::shutdown_send, ignored);
            Drain();
        }
    }

    // Reads what the client still sends until it closes (or the time-out),
    // so closing with unread bytes does not reset the connection before the
    // client has read the reply (a refused upload).
    void Drain()
    {
        fBuffer.clear();
        fStream.async_read_some(fBuffer.prepare(4096), [self = this->shared_from_this()](beast::error_code iError, size_t) {
            if (!iError)
                self->Drain();
        });
    }

    TImpl& fServer;
    TStream fStream;
    const QString fPeer;
    const quint16 fPeerPort;
    const int fNativeHandle;
    // Carries over from one request to the next, since a read may bring the beginning of the
    // following request.
    beast::flat_buffer fBuffer;
    std::optional<http::request_parser<http::string_body>> fParser;
    // The parser of a body that goes to a spool file.
    std::optional<http::request_parser<TRESTSpoolBody>> fSpoolParser;
    TRequest fRequest;
    // Last, so the place is given back before the socket closes.
    TImpl::TSlotRef fSlot;
};

} // namespace

void TSimpleRESTServer::TImpl::Start(const TSimpleRESTServerSettings& iSettings)
{
    fSettings = iSettings;
    fStopping = false;
    // Each start gets a new table, with its own limits and counts.
    fTable = std::make_unique<TConnectionTable>(iSettings.MaxConnections, iSettings.MaxConnectionsPerAddress);
    const bool http = iSettings.Mode != smHTTPS;
    // Each of the two named modes leaves out the other's port; a mode that is neither opens both.
    const bool https = iSettings.Mode != smHTTP;
    // The certificate and key are loaded before a port is opened, so a bad file makes Start fail
    // while the server is still inactive.
    if (https) {
        auto context = std::make_unique<ssl::context>(ssl::context::tls_server);
        SSL_CTX_set_min_proto_version(context->native_handle(), TLS1_2_VERSION);
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3);
        // An idle connection keeps no TLS buffers.
        SSL_CTX_set_mode(context->native_handle(), SSL_MODE_RELEASE_BUFFERS);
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
    // Opens one listener for each address on the given port. The first failure ends the start with
    // an exception that names the address and port.
    auto listen = [&](quint16 iPort, bool iSecure) {
        for (const QHostAddress& address : addresses) {
            TListener listener;
            listener.Secure = iSecure;
            try {
                const tcp::endpoint endpoint(net::ip::make_address(ToStd(address.toString())), iPort);
                listener.Acceptor = std::make_unique<tcp::acceptor>(net::make_strand(fIOContext));
                listener.Acceptor->open(endpoint.protocol());
                // Lets a restarted server take its port again while connections of the previous
                // run are still in TIME_WAIT.
                listener.Acceptor->set_option(net::socket_base::reuse_address(true));
                listener.Acceptor->bind(endpoint);
                listener.Acceptor->listen(net::socket_base::max_listen_connections);
                // Asked from the socket and not taken from iPort: with port 0 the system chooses
                // one, and HTTPPort and HTTPSPort have to report the real number.
                listener.Port = listener.Acceptor->local_endpoint().port();
            } catch (const boost::system::system_error& e) {
                throw Exception(QStringLiteral("Could not listen on %1:%2: %3")
                                    .arg(address.toString())
                                    .arg(iPort)
                                    .arg(QString::fromUtf8(e.what())));
            }
            // The timer shares the acceptor's strand, so the end of a pause and an accept do not
            // run at the same time.
            listener.Pause = std::make_unique<net::steady_timer>(listener.Acceptor->get_executor());
            fListeners.push_back(std::move(listener));
        }
    };
    try {
        if (http)
            listen(iSettings.Port, false);
        if (https)
            listen(iSettings.SSLPort, true);
    } catch (...) {
        // All or nothing: when the TLS port fails, the plain one is closed again. A list that is
        // not empty would make IsActive report a running server.
        fListeners.clear();
        throw;
    }
    if (HasTransfers())
        fTransferPool = std::make_unique<TRESTTransferPool>(iSettings.MaxTransferThreads, iSettings.BodyTimeoutMs);
    // After an earlier Stop the context has run out of work, and run would return at once without
    // this call.
    fIOContext.restart();
    fWork.emplace(fIOContext.get_executor());
    for (TListener& listener : fListeners)
        net::post(listener.Acceptor->get_executor(), [this, &listener] { Accept(listener); });
    for (int index = 0; index < cRESTIOThreads; ++index)
        fThreads.emplace_back([this] {
            // An exception from a handler leaves run, which may simply be entered again and goes
            // on with the remaining handlers. A normal return means that no work is left and ends
            // the thread.
            for (;;) {
                try {
                    fIOContext.run();
                    return;
                } catch (const std::exception& e) {
                    // A handler's error must not end the pool.
                    LogError(QString::fromUtf8(e.what()));
                }
            }
        });
}

// The order matters: first no new connections, then the requests on queues, then the open sockets,
// and the threads last, because they carry out the steps before. A handler must not call this,
// since it would wait for the very connection that is running the handler.
void TSimpleRESTServer::TImpl::Stop()
{
    fStopping = true;
    // The acceptors and their pauses belong to their strands.
    for (TListener& listener : fListeners) {
        // The posted job refers to this promise and to the listener, so each round waits before it
        // goes on. Afterwards this listener takes no more connections.
        std::promise<void> closed;
        net::post(listener.Acceptor->get_executor(), [&listener, &closed] {
            beast::error_code ignored;
            listener.Pause->cancel();
            listener.Acceptor->close(ignored);
            closed.set_value();
        });
        closed.get_future().wait();
    }
    {
        // Requests waiting on queues are answered, and handlers running
        // there see their queue's stop flag, so no connection waits for
        // a script that loops.
        std::vector<TRESTRequestQueue*> queues;
        {
            // The queues are copied out so that CancelAll runs without the lock, which ending jobs
            // need in order to count themselves off.
            std::lock_guard lock(fDeferredLock);
            for (const auto& [queue, count] : fDeferred)
                queues.push_back(queue);
        }
        for (TRESTRequestQueue* queue : queues)
            queue->CancelAll();
    }
    {
        // A shut-down socket fails its pending read or write at once, so
        // every connection winds down and gives its place back.
        std::unique_lock lock(fConnectionsLock);
        // TakeConnection tests fStopping under this same lock, so no socket can join the set after
        // this pass. The wait below releases the lock and lets ReleaseConnection empty the set.
        for (int handle : fOpenSockets)
            ::shutdown(handle, SHUT_RDWR);
        fConnectionsDone.wait(lock, [this] { return fOpenSockets.empty(); });
    }
    {
        // A job that gave up its connection still counts itself off on its
        // queue's thread: the server stays until the last one has.
        std::unique_lock lock(fDeferredLock);
        fDeferredDone.wait(lock, [this] { return fDeferred.empty(); });
    }
    // Every transfer has ended with its connection.
    fTransferPool.reset();
    // What is left (the cancelled accepts and pauses) runs out; then the
    // threads end.
    fWork.reset();
    for (std::thread& thread : fThreads)
        thread.join();
    fThreads.clear();
    // Cleared after the join, because cancelled accepts and pauses still refer to the listeners.
    // From here on IsActive gives false.
    fListeners.clear();
    std::lock_guard lock(fEndpointsLock);
    fEndpoints.clear();
    fSSLContext.reset();
}

void TSimpleRESTServer::TImpl::Accept(TListener& iListener)
{
    // One accept is pending for a listener at a time, and its handler starts the next. Each new
    // socket gets a strand of its own, so the handlers of one connection do not overlap while
    // different connections use all the threads.
    iListener.Acceptor->async_accept(net::make_strand(fIOContext),
                                     [this, &iListener](beast::error_code iError, tcp::socket iSocket) {
                                         if (fStopping)
                                             return;
                                         if (iError) {
                                             // No accept is started here: AcceptFailed does that
                                             // itself after its pause.
                                             AcceptFailed(iListener, iError);
                                             return;
                                         }
                                         // After a failure at second 0, a connection taken at
                                         // second 2 leaves the flag set and further failures go
                                         // unlogged; one taken at second 6 clears it, and the next
                                         // failure is logged again.
                                         if (std::chrono::steady_clock::now() - iListener.LastAcceptFailure >
                                             cAcceptRecoveredAfter)
                                             iListener.AcceptFailureLogged = false;
                                         Admit(std::move(iSocket), iListener.Secure);
                                         Accept(iListener);
                                     });
}

void TSimpleRESTServer::TImpl::AcceptFailed(TListener& iListener, const beast::error_code& iError)
{
    // Out of descriptors, the pending connection stays queued and the next
    // accept would fail at once: close the oldest idle connection and
    // pause, so that it (or another that ends) frees a descriptor.
    iListener.LastAcceptFailure = std::chrono::steady_clock::now();
    if (!iListener.AcceptFailureLogged) {
        iListener.AcceptFailureLogged = true;
        LogRefusal(QStringLiteral("Could not accept connections on port %1: %2; retrying")
                     .arg(iListener.Port)
                     .arg(QString::fromStdString(iError.message())));
    }
    const bool outOfDescriptors = iError.value() == EMFILE || iError.value() == ENFILE;
    const bool closedOne = outOfDescriptors && fTable->CloseOldestIdle();
    // When a connection was closed its descriptor should soon be free, so 10 ms will do. With no
    // idle connection to close, the wait is 100 ms, until some other connection ends. Failures of
    // other kinds also retry after 10 ms.
    iListener.Pause->expires_after(std::chrono::milliseconds(outOfDescriptors && !closedOne ? 100 : 10));
    iListener.Pause->async_wait([this, &iListener](beast::error_code iWaitError) {
        // Stop cancels the timer, which arrives here as an error and ends the chain of accepts.
        if (!iWaitError && !fStopping)
            Accept(iListener);
    });
}

void TSimpleRESTServer::TImpl::Admit(tcp::socket iSocket, bool iSecure)
{
    beast::error_code error;
    // Fails when the client has gone again since the accept; the socket is then closed on return.
    const tcp::endpoint peer = iSocket.remote_endpoint(error);
    if (error)
        return;
    // Read now, because the socket moves into the session's stream below.
    const int handle = iSocket.native_handle();
    TSlotRef slot = TakeConnection(QString::fromStdString(peer.address().to_string()), handle);
    if (!slot)
        return; // the socket closes
    // An exception, for example while the TLS stream is built, must not reach Accept: it would
    // leave that handler before the next accept is started, and the port would take no more
    // connections.
    try {
        iSocket.set_option(tcp::no_delay(true), error);
        if (iSecure) {
            std::make_shared<THTTPSession<TSecureStream>>(
                *this, TSecureStream(beast::tcp_stream(std::move(iSocket)), *fSSLContext), peer, std::move(slot), handle)
                ->Start();
        } else {
            std::make_shared<THTTPSession<TPlainStream>>(*this, TPlainStream(std::move(iSocket)), peer, std::move(slot),
                                                         handle)
                ->Start();
        }
    } catch (const std::exception& e) {
        LogError(QString::fromUtf8(e.what()));
    }
}

TSimpleRESTServer::TImpl::TSlotRef TSimpleRESTServer::TImpl::TakeConnection(const QString& iAddress, int iHandle)
{
    auto slot = std::make_shared<TConnectionSlot>(*this, iAddress, iHandle);
    const TConnectionTable::TAdmission admission = fTable->Admit(slot->Entry());
    if (!admission.Admitted()) {
        // The table decides which refusals are worth a line in the log.
        if (admission.LogRefusal)
            LogRefusal(fTable->RefusalText(admission, iAddress));
        return nullptr;
    }
    std::lock_guard lock(fConnectionsLock);
    // Tested under the lock that Stop takes after setting the flag. Either the handle is in the
    // set when Stop shuts the sockets down, or the flag is seen here and the connection is not
    // begun.
    if (fStopping)
        return nullptr; // the slot gives its place back
    fOpenSockets.insert(iHandle);
    slot->Listed = true;
    return slot;
}

void TSimpleRESTServer::TImpl::ReleaseConnection(TConnectionSlot& iSlot)
{
    fTable->Release(iSlot.Entry());
    // A slot that was refused, or made while the server was stopping, did not get into the set and
    // has nothing to remove.
    if (!iSlot.Listed)
        return;
    std::lock_guard lock(fConnectionsLock);
    fOpenSockets.erase(iSlot.Handle());
    // Signalled while the lock is held, so Stop cannot go on, and the server cannot go away,
    // before this call is finished with the condition.
    fConnectionsDone.notify_all();
}

// Fills oReply with the refusal when it returns true. A refusal closes the connection, as a client
// that asked for an upgrade has no use for further HTTP on it. A wrong or absent version gets a
// 426 that also names version 13.
bool TSimpleRESTServer::TImpl::RefuseUpgrade(const TRequest& iRequest, TReply& oReply) const
{
    auto refuse = [&](int iStatus, const char* iBody) {
        SetError(oReply, iStatus, QString(), QString::fromLatin1(iBody));
        oReply.Close = true;
        return true;
    };
    if (iRequest[http::field::sec_websocket_version] != "13") {
        oReply.OfferWSVersion = true;
        return refuse(426, "Upgrade Required");
    }
    if (iRequest[http::field::sec_websocket_key].empty())
        return refuse(400, "Sec-WebSocket-Key header missing");
    if (!OriginAllowed(iRequest))
        return refuse(403, "Origin not allowed");
    return false;
}

void TSimpleRESTServer::TImpl::BeginRequest(const QString& iPeer, quint16 iPeerPort, TRequestRun& oRun)
{
    oRun.Context.PeerAddress = iPeer;
    oRun.Context.PeerPort = iPeerPort;
    // Handlers ask for a queue through this pointer. It refers into the run itself, so the run has
    // to stay at its address while the stages are under way.
    oRun.Context.Deferral = &oRun.Deferral;
}

bool TSimpleRESTServer::TImpl::RunStages(const TRequest& iRequest, bool iSecure, TRequestRun& ioRun)
{
    TReply& reply = ioRun.Reply;
    TSimpleRESTRequestContext& context = ioRun.Context;
    try {
        if (!ioRun.Prepared) {
            const QByteArray target(iRequest.target().data(), qsizetype(iRequest.target().size()));
            const qsizetype question = target.indexOf('?');
            const QByteArray path = question < 0 ? target : target.left(question);
            const QByteArray query = question < 0 ? QByteArray() : target.mid(question + 1);
            const QString contentType = ToQString(iRequest[http::field::content_type]);
            ioRun.MediaType = contentType.section(u';', 0, 0).trimmed();
            context.Method = ToQString(iRequest.method_string());
            context.Document = QUrl::fromPercentEncoding(path);
            QByteArray parameterText = query;
            if (ioRun.MediaType.compare(QLatin1String("application/x-www-form-urlencoded"), Qt::CaseInsensitive) == 0) {
                ioRun.FormText = QByteArray(iRequest.body().data(), qsizetype(iRequest.body().size()));
                // The query's parameters come first: the query "a=1" and the body "b=2" are
                // decoded as "a=1&b=2". With an empty query the body stands alone, so no empty
                // element gets in front.
                if (!ioRun.FormText.isEmpty())
                    parameterText = parameterText.isEmpty() ? ioRun.FormText : parameterText + '&' + ioRun.FormText;
            }
            context.Parameters = DecodeParameters(parameterText);
            ioRun.Prepared = true;
        }

        auto runJSON = [&](const TSimpleRESTHandlers::TJSONHandler& iHandler) {
            if (!iHandler || reply.Handled)
                return;
            // Stays null unless the request's media type is JSON.
            TRef<IPersistentStorage> upload;
            if (ioRun.MediaType == QLatin1String("application/json"))
                upload = JSONToPersistentStorage(QString::fromUtf8(iRequest.body().data(), qsizetype(iRequest.body().size())));
            const TRef<IPersistentStorage> result = iHandler(context, upload);
            // A null result leaves the request to the later stages. A result given together with a
            // wish to move is ignored, because the handler runs again on the queue and answers
            // there.
            if (result && !ioRun.Deferral.Queue) {
                reply.Status = 200;
                reply.ContentType = QStringLiteral("application/json");
                reply.Body = result->AsJSon(true, true).toUtf8();
                reply.Handled = true;
            }
        };
        auto runRaw = [&](const TSimpleRESTHandlers::TRawHandler& iHandler) {
            if (!iHandler || reply.Handled)
                return;
            TRawRESTResponse raw;
            iHandler(context, raw);
            if (ioRun.Deferral.Queue)
                return;
            // An upgrade goes before a file, and a file before a body. When none of the three is
            // set, the request passes on to the next stage.
            if (raw.Upgrade) {
                reply.Upgrade = true;
                reply.Handled = true;
            } else if (raw.SendFile) {
                reply.Filename = raw.Filename;
                reply.Handled = true;
            } else if (raw.Handled) {
                reply.Status = raw.ResponseNo;
                reply.ContentType = raw.ContentType;
                reply.CharSet = raw.CharSet;
                reply.Body = raw.Data;
                reply.Handled = true;
            }
        };
        // The order is the access rule: the handlers before sAuthentication see requests without a
        // log-in, those after it run only if Authenticate left the reply unhandled.
        enum : int { sJSONUnauthenticated, sRawUnauthenticated, sAuthentication, sJSONAuthenticated, sRawAuthenticated, sEnd };
        for (; ioRun.Stage < sEnd; ++ioRun.Stage) {
            switch (ioRun.Stage) {
            case sJSONUnauthenticated: runJSON(fHandlers.JSONUnauthenticated); break;
            case sRawUnauthenticated: runRaw(fHandlers.RawUnauthenticated); break;
            case sAuthentication:
                // A request that an earlier stage has answered is not asked to log in.
                if (!reply.Handled)
                    Authenticate(iRequest, iSecure, DecodeParameters(ioRun.FormText), context, reply);
                break;
            case sJSONAuthenticated: runJSON(fHandlers.JSONAuthenticated); break;
            case sRawAuthenticated: runRaw(fHandlers.RawAuthenticated); break;
            default: break;
            }
            // The same stage goes on on the queue.
            if (ioRun.Deferral.Queue)
                return false;
            // ResumeAt belongs to the stage that has just ended; the next handler must start from
            // 0.
            ioRun.Deferral.ResumeAt = 0;
        }
        if (!reply.Handled)
            throw ERESTException(404, QStringLiteral("Not found"), QStringLiteral("The requested resource was not found"));
    } catch (const ERESTException& e) {
        SetError(reply, e.Code(), e.Message(), e.Content());
    } catch (const Exception& e) {
        SetError(reply, 500, QString(), e.Message());
    } catch (const std::exception& e) {
        SetError(reply, 500, QString(), QString::fromUtf8(e.what()));
    }
    // A handler may have asked for a queue and then thrown. The error is its answer, so the
    // request must not move any more.
    ioRun.Deferral.Queue = nullptr;
    ioRun.Done = true;
    return true;
}

bool TSimpleRESTServer::TImpl::PostDeferred(TRESTRequestQueue* iQueue,
                                            std::function<void(TRESTRequestQueue::TOutcome)> iJob)
{
    // Held across Post and the count. A job that ends at once on another thread has to wait for
    // this lock, so it cannot count itself off before it was counted.
    std::lock_guard lock(fDeferredLock);
    if (fStopping)
        return false;
    const bool posted = iQueue->Post([this, iQueue, job = std::move(iJob)](TRESTRequestQueue::TOutcome iOutcome) mutable {
        // The job holds its connection, which Stop waits for: the server
        // is still there when the count goes down. The job is given up
        // before that, so a connection whose last holder it was closes its
        // socket while the server's I/O context still exists.
        {
            auto run = std::move(job);
            run(iOutcome);
        }
        std::lock_guard lock(fDeferredLock);
        if (--fDeferred[iQueue] <= 0)
            fDeferred.erase(iQueue);
        fDeferredDone.notify_all();
    });
    if (posted)
        ++fDeferred[iQueue];
    return posted;
}

void TSimpleRESTServer::TImpl::SetQueueRefusal(TRequestRun& ioRun, const TRESTRequestQueue& iQueue,
                                               std::optional<TRESTRequestQueue::TOutcome> iOutcome)
{
    // An empty iOutcome means that the queue did not take the request. It equals neither of the
    // outcomes tested below, so this first text stays.
    QString text = QStringLiteral("Too many requests are waiting for the %1").arg(iQueue.Name());
    if (iOutcome == TRESTRequestQueue::TOutcome::TimedOut)
        text = QStringLiteral("The %1 are busy").arg(iQueue.Name());
    else if (iOutcome == TRESTRequestQueue::TOutcome::Cancelled)
        text = QStringLiteral("The server is stopping");
    SetError(ioRun.Reply, 503, QStringLiteral("Service Unavailable"), text);
    ioRun.Deferral.Queue = nullptr;
    ioRun.Done = true;
}

// Gathers the credentials and leaves the decision to DoAuthenticate. When that returns false the
// request goes on with what was filled into ioContext; when it returns true the response is the
// final answer, be it a refusal or a granted token, and marking it handled keeps the authenticated
// handlers from running.
void TSimpleRESTServer::TImpl::Authenticate(const TRequest& iRequest, bool iSecure, const TRESTParameters& iBodyForm,
                                            TSimpleRESTRequestContext& ioContext, TReply& oReply)
{
    THTTPRequestInfo request;
    request.Command = ioContext.Method;
    request.Document = ioContext.Document;
    // Token requests take their credentials from the body only.
    request.FormParams = iBodyForm;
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
        // Without a colon the name and password stay empty, and DoAuthenticate sees a request
        // without credentials.
        if (colon >= 0) {
            request.AuthUsername = decoded.left(colon);
            request.AuthPassword = decoded.mid(colon + 1);
        }
    }

    THTTPResponseInfo response;
    if (!fOwner.DoAuthenticate(request, ioContext, response))
        return;
    oReply.Status = response.StatusCode;
    oReply.Reason = response.StatusText;
    oReply.ContentType = response.ContentType.isEmpty() ? QStringLiteral("text/plain") : response.ContentType;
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
    // authority() is the host and port without the scheme, which is the form a Host header has. An
    // origin sent as "null" has no authority and is refused. The test for an empty host keeps two
    // empty texts from counting as a match.
    const QUrl url(text);
    const QString host = ToQString(iRequest[http::field::host]).trimmed();
    return url.isValid() && !host.isEmpty() && url.authority().compare(host, Qt::CaseInsensitive) == 0;
}

QString TSimpleRESTServer::TImpl::RequestLine(const TRequest& iRequest)
{
    // Beast keeps the version as one number, so 11 is split into "1.1".
    return ToQString(iRequest.method_string()) + u' ' + ToQString(iRequest.target()) +
           QStringLiteral(" HTTP/%1.%2").arg(iRequest.version() / 10).arg(iRequest.version() % 10);
}

void TSimpleRESTServer::TImpl::Log(const QString& iPeer, const QString& iRequestLine, const TRequest& iRequest,
                                   int iStatus, const TReply* iReply)
{
    if (fHandlers.LogRequest)
        fHandlers.LogRequest(AccessLogLine(iPeer, iRequestLine, iStatus, ToQString(iRequest[http::field::user_agent])));
    // The body of a 500 is the error's text, so it goes into the error log as well. WebSocket
    // connections pass no reply, as their handlers' exceptions are logged where they are caught.
    if (iStatus == 500 && iReply && fHandlers.LogError)
        fHandlers.LogError(QString::fromUtf8(iReply->Body));
}

// ---- TSimpleRESTServer ----

TSimpleRESTServer::TSimpleRESTServer(TSimpleRESTHandlers iHandlers)
    : fImpl(std::make_unique<TImpl>(*this, std::move(iHandlers)))
{
}

TSimpleRESTServer::~TSimpleRESTServer() { Stop(); }

// False lets a request go on to the authenticated stages, so a server that does not override this
// asks nobody to log in.
bool TSimpleRESTServer::DoAuthenticate(const THTTPRequestInfo& /*iRequest*/, TSimpleRESTRequestContext& /*ioContext*/,
                                       THTTPResponseInfo& /*oResponse*/)
{
    return false;
}

// ---- TSimpleAuthRESTServer ----

TSimpleAuthRESTServer::TSimpleAuthRESTServer(TSimpleRESTHandlers iHandlers, TGetAuthManagerEvent iOnGetAuthManager)
    : TSimpleRESTServer(std::move(iHandlers))
    , fOnGetAuthManager(std::move(iOnGetAuthManager))
{
}

// Stopped here and not left to the base class: requests still running call DoAuthenticate, and
// after this destructor the override and fOnGetAuthManager no longer exist. The base destructor
// then finds the server stopped and does nothing.
TSimpleAuthRESTServer::~TSimpleAuthRESTServer() { Stop(); }

// Gives null when no callback is set or the callback supplies nothing; DoAuthenticate turns both
// into an error 500.
std::shared_ptr<TSimpleAuthManager> TSimpleAuthRESTServer::GetAuthManager()
{
    std::shared_ptr<TSimpleAuthManager> manager;
    if (fOnGetAuthManager)
        fOnGetAuthManager(*this, manager);
    return manager;
}

void TSimpleAuthRESTServer::ReleaseAuthManager(std::shared_ptr<TSimpleAuthManager>& ioAuthManager)
{
    ioAuthManager.reset();
}

// Gets a manager for this one request. OAuth requests below "/auth" are offered to it first, since
// a client asking for a token cannot have one yet; what it does not take there is checked for a
// token or Basic credentials. True means that oResponse is the answer, false that the request may
// go on.
bool TSimpleAuthRESTServer::DoAuthenticate(const THTTPRequestInfo& iRequest, TSimpleRESTRequestContext& ioContext,
                                           THTTPResponseInfo& oResponse)
{
    std::shared_ptr<TSimpleAuthManager> manager;
    try {
        manager = GetAuthManager();
    } catch (const Exception& e) {
        throw ERESTException(500, QStringLiteral("Error creating authentication manager: %1").arg(e.Message()));
    }
    if (!manager)
        throw ERESTException(500, QStringLiteral("No authentication manager supplied"));
    // Let go of the manager whatever the request comes to.
    struct TRelease
    {
        // Both are references: the destructor releases the local manager above, which was declared
        // earlier and so still exists when this object goes, on a return as well as on an
        // exception.
        TSimpleAuthRESTServer& Server;
        std::shared_ptr<TSimpleAuthManager>& Manager;
        ~TRelease() { Server.ReleaseAuthManager(Manager); }
    } release{*this, manager};

    if (manager->HandleOAuth(iRequest, QStringLiteral("/auth"), oResponse))
        return true;
    // A token request refused for its credentials keeps its "Access
    // denied" for the check below, which asks for a log-in.
    TAuthInfo info;
    if (manager->HTTPAuth(iRequest, info, TAuthTypes{TAuthType::atToken, TAuthType::atBasic}, oResponse)) {
        ioContext.AuthInfo = info;
        ioContext.BearerAuthenticated = iRequest.AuthUsername == cBearerAuthUsername;
        return false;
    }
    // Sets just the type; the status, text and realm stay as the calls above left them.
    oResponse.ContentType = QStringLiteral("text/plain");
    return true;
}

void TSimpleRESTServer::Start(const TSimpleRESTServerSettings& iSettings)
{
    // Starting a running server restarts it: its connections are ended first and the ports opened
    // again with the new settings.
    Stop();
    fImpl->Start(iSettings);
}

void TSimpleRESTServer::Stop()
{
    // An empty list means not started, or stopped already, so a second call does nothing. Start
    // and the destructors rely on that.
    if (!fImpl->fListeners.empty())
        fImpl->Stop();
}

bool TSimpleRESTServer::IsActive() const { return !fImpl->fListeners.empty(); }

quint16 TSimpleRESTServer::HTTPPort() const
{
    // With several bind addresses the first plain listener answers. If the port was left to the
    // system, the other addresses may have got different ones.
    for (const TImpl::TListener& listener : fImpl->fListeners)
        if (!listener.Secure)
            return listener.Port;
    return 0;
}

quint16 TSimpleRESTServer::HTTPSPort() const
{
    for (const TImpl::TListener& listener : fImpl->fListeners)
        if (listener.Secure)
            return listener.Port;
    return 0;
}

// The table is made by the first start and kept after Stop, so the figures can still be read then;
// before the first start they are 0.
int TSimpleRESTServer::ConnectionCount() const { return fImpl->fTable ? fImpl->fTable->Count() : 0; }

int TSimpleRESTServer::IdleConnectionCount() const { return fImpl->fTable ? fImpl->fTable->IdleCount() : 0; }

qint64 TSimpleRESTServer::ConnectionsClosedForRoom() const
{
    return fImpl->fTable ? fImpl->fTable->ClosedForRoom() : 0;
}

void TSimpleRESTServer::WSBroadcastText(const QString& iDocument, const QString& iData)
{
    // Without an endpoint there is nobody to hear the message, and it is dropped silently.
    if (const auto endpoint = fImpl->FindEndpoint(iDocument))
        endpoint->Broadcast(TSimpleWSPacket::NewText(iData));
}

void TSimpleRESTServer::WSBroadcastExceptText(const QString& iDocument, quint32 iConnection, const QString& iData)
{
    if (const auto endpoint = fImpl->FindEndpoint(iDocument))
        endpoint->Broadcast(TSimpleWSPacket::NewText(iData), iConnection);
}

void TSimpleRESTServer::WSSendText(const QString& iDocument, quint32 iConnection, const QString& iData)
{
    const auto endpoint = fImpl->FindEndpoint(iDocument);
    // Unlike a broadcast, a message meant for one connection must not vanish unnoticed when its
    // document is unknown.
    if (!endpoint)
        throw Exception(QStringLiteral("Unknown WebSocket endpoint: ") + iDocument);
    endpoint->SendTo(iConnection, TSimpleWSPacket::NewText(iData));
}

void TSimpleRESTServer::WSCloseConnection(const QString& iDocument, quint32 iConnection)
{
    // Disconnect just shuts the socket down. The connection's pending read then fails, and its own
    // Finish takes it off the endpoint and tells the handler.
    if (const auto endpoint = fImpl->FindEndpoint(iDocument))
        if (const auto connection = endpoint->Find(iConnection))
            connection->Disconnect();
}

QString TSimpleRESTServer::AccessLogLine(const QString& iPeer, const QString& iRequestLine, int iStatus,
                                         const QString& iUserAgent)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Whole minutes, with the sign kept apart so that hours and minutes are formatted from a
    // positive number: an offset of -12600 seconds is -210 minutes and is written "-0330", and
    // 19800 seconds give "+0530".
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

// Elements are appended in the order of the text. "a=1%3D2&b+c" gives "a" with the value "1=2" and
// "b c" with an empty value; in "a=b=c" the first "=" separates, so the value is "b=c". "+" is
// replaced before the percent-decoding, so an encoded "%2B" comes out as a real plus sign.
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
