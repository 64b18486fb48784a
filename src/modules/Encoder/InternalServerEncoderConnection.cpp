/*
 * Runs a small HTTP server inside the process and feeds it from a stream encoder. DoConnect builds
 * the server, which binds its port and starts a thread, then gives it an encoder whose callback
 * hands the encoded bytes to Send. The server's thread accepts sockets, reads requests and turns a
 * GET into a streaming client; Send adds bytes to the backlog of such clients, and Flush writes
 * what their sockets will take. Both threads and the callers of ClientCount share the client list
 * under one mutex. On disconnect the encoder has to stop before its server goes.
 */
#include "modules/Encoder/InternalServerEncoderConnection.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "logging/SystemLogIntf.h"
#include "modules/BassAudio/Encoding/BassStreamEncoder.h"
#include "modules/Encoder/EncoderServerTexts.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <string>
#include <thread>

KV_DEFINE_CLASS(TInternalServerEncoderConnection, [](TClassInfoBuilder<TInternalServerEncoderConnection>& b) {
    b.Implements<IInternalServerEncoderConnection>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Internal Server")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Integrated Streaming Server")));
})

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Cap on the request text gathered for one client. Run reads at most 1024 bytes a pass, so filling
// it takes at least eight passes.
constexpr size_t cMaxRequestBytes = 8192;
constexpr auto cRequestTimeout = std::chrono::seconds(5);

} // namespace

// The listener socket, the listeners and the thread that accepts them;
// shared with the encoder's output callback.
class TInternalServerEncoderConnection::TServer
{
public:
    TServer(const QString& iAddress, int iPort, QByteArray iContentType)
        : fContentType(std::move(iContentType))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(iPort));
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        // inet_pton takes dotted IPv4 only, so a host name such as localhost is refused here. The
        // socket does not exist yet, so the throw leaves nothing to close.
        if (!iAddress.isEmpty() && inet_pton(AF_INET, iAddress.toLatin1().constData(), &address.sin_addr) != 1)
            throw Exception(Tr("Invalid local address: %1").arg(iAddress));
        // Non-blocking, so that the accept loop in Run ends when no connection is waiting instead
        // of hanging there.
        fSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fSocket < 0)
            throw Exception(Tr("Cannot start the streaming server on port %1: %2").arg(iPort).arg(QString::fromLocal8Bit(strerror(errno))));
        // Lets a restarted server bind the port again while connections of the previous one still
        // linger in the TCP stack.
        const int yes = 1;
        ::setsockopt(fSocket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fSocket, 16) != 0) {
            // The reason is copied first because close may overwrite errno. The socket is closed
            // by hand because a constructor that throws gets no destructor call.
            const QString reason = QString::fromLocal8Bit(strerror(errno));
            ::close(fSocket);
            throw Exception(Tr("Cannot start the streaming server on port %1: %2").arg(iPort).arg(reason));
        }
        // Started last, because Run uses the socket and the other members at once.
        fThread = std::thread([this] { Run(); });
    }

    ~TServer()
    {
        // Run sees the flag within about 100 ms, the length of its poll. The join comes before the
        // socket is closed, since Run still uses it, and before fMutex is taken, since Run needs
        // that lock to finish its pass.
        fStop = true;
        if (fThread.joinable())
            fThread.join();
        ::close(fSocket);
        std::lock_guard lock(fMutex);
        for (const TClient& client : fClients)
            ::close(client.Socket);
    }

    int ClientCount() const
    {
        std::lock_guard lock(fMutex);
        int count = 0;
        // Clients whose request is still being read are in the list too, but do not count.
        for (const TClient& client : fClients)
            count += client.Streaming ? 1 : 0;
        return count;
    }

    // On the encoder's thread: the stream to every listener, never blocking.
    bool Send(const char* iData, qint64 iLength)
    {
        std::lock_guard lock(fMutex);
        // Keeps the newest cBurstBytes of the stream for listeners still to come: 3500 bytes held
        // plus 1000 new make 4500, so the oldest 500 go and 4000 stay.
        fBurst.append(iData, size_t(iLength));
        if (fBurst.size() > size_t(cBurstBytes))
            fBurst.erase(0, fBurst.size() - size_t(cBurstBytes));
        for (TClient& client : fClients)
            if (client.Streaming)
                client.Pending.append(iData, size_t(iLength));
        Flush();
        return true;
    }

private:
    // One accepted socket. Request grows until it can be judged; from then on Streaming is true
    // and Pending holds the bytes the socket has not taken yet.
    struct TClient
    {
        int Socket = -1;
        bool Streaming = false;
        std::string Request;
        std::string Pending;
        std::chrono::steady_clock::time_point Accepted;
    };

    // Under fMutex: writes what each listener can take; drops the slow and the gone.
    void Flush()
    {
        for (auto client = fClients.begin(); client != fClients.end();) {
            bool drop = false;
            while (!client->Pending.empty()) {
                // MSG_NOSIGNAL turns a write to a closed connection into an error result; without
                // it SIGPIPE could end the process.
                const ssize_t sent = ::send(client->Socket, client->Pending.data(), client->Pending.size(),
                                            MSG_DONTWAIT | MSG_NOSIGNAL);
                if (sent > 0) {
                    client->Pending.erase(0, size_t(sent));
                    continue;
                }
                // The socket's buffer is full: the rest stays in Pending for the next Flush, which
                // comes from Send or from Run.
                if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    break;
                drop = true;
                break;
            }
            // Checked after sending, so only what the socket refused counts. A backlog of exactly
            // 40000 bytes is kept, 40001 drops the listener.
            if (client->Pending.size() > size_t(cBufferBytes))
                drop = true;
            if (drop) {
                ::close(client->Socket);
                // erase returns the next client, so the loop must not step forward as well.
                client = fClients.erase(client);
            } else {
                ++client;
            }
        }
    }

    void Run()
    {
        while (!fStop) {
            // Only the listening socket is polled. Clients are looked at once per pass, so a
            // request may wait up to about 100 ms; fMutex is not held during the wait, which
            // leaves Send free to run.
            pollfd listener{fSocket, POLLIN, 0};
            ::poll(&listener, 1, 100);
            // Takes every waiting connection before moving on. The lock lasts for one insertion
            // and is released before the one below is taken, as std::mutex cannot be locked twice
            // by the same thread.
            for (;;) {
                const int socket = ::accept4(fSocket, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (socket < 0)
                    break;
                std::lock_guard lock(fMutex);
                TClient client;
                client.Socket = socket;
                client.Accepted = std::chrono::steady_clock::now();
                fClients.push_back(std::move(client));
            }
            std::lock_guard lock(fMutex);
            const auto now = std::chrono::steady_clock::now();
            for (auto client = fClients.begin(); client != fClients.end();) {
                bool drop = false;
                if (!client->Streaming) {
                    char buffer[1024];
                    // A request may arrive in pieces: each pass adds at most 1024 bytes, and the
                    // whole text so far is judged again. A result of 0 means the peer has closed;
                    // EAGAIN means nothing new yet.
                    const ssize_t received = ::recv(client->Socket, buffer, sizeof(buffer), MSG_DONTWAIT);
                    if (received > 0)
                        client->Request.append(buffer, size_t(received));
                    else if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                        drop = true;
                    const TListenerRequest request = ReadListenerRequest(client->Request, cMaxRequestBytes);
                    if (request == TListenerRequest::Get || request == TListenerRequest::Refused) {
                        const bool get = request == TListenerRequest::Get;
                        const std::string header = get ? "HTTP/1.0 200 OK\r\nContent-Type: " + fContentType.toStdString()
                                                             + "\r\nCache-Control: no-cache\r\nConnection: close\r\n\r\n"
                                                       : std::string("HTTP/1.0 405 Method Not Allowed\r\nConnection: close\r\n\r\n");
                        client->Pending = header;
                        if (get) {
                            // The burst is copied and Streaming set under the lock that Send
                            // takes, so the listener's next bytes follow the burst with no gap or
                            // repeat.
                            client->Pending += fBurst;
                            client->Streaming = true;
                        } else {
                            ::send(client->Socket, header.data(), header.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
                            // The refusal gets a single send attempt and the client is dropped in
                            // this same pass, so its Pending text is not used.
                            drop = true;
                        }
                        client->Request.clear();
                    } else if (request == TListenerRequest::TooLarge || now - client->Accepted > cRequestTimeout) {
                        // The time-out counts from the accept, not from the last byte, so sending
                        // slowly does not extend it. Streaming clients never get here.
                        drop = true;
                    }
                }
                if (drop) {
                    ::close(client->Socket);
                    client = fClients.erase(client);
                } else {
                    ++client;
                }
            }
            // Still under the lock; sends a new listener its header and burst without waiting for
            // the encoder's next block.
            Flush();
        }
    }

    QByteArray fContentType;
    int fSocket = -1;
    std::atomic<bool> fStop{false};
    // Guards fClients, everything in them, and fBurst. Mutable so that the const ClientCount can
    // lock it.
    mutable std::mutex fMutex;
    std::list<TClient> fClients;
    std::string fBurst;
    std::thread fThread;
    // Last: the encoder feeding this server goes first.
public:
    std::unique_ptr<TBassStreamEncoder> Encoder;
};

TInternalServerEncoderConnection::TInternalServerEncoderConnection(IInstanceData* iInstance)
    : TBaseBassEncEncoderConnection(iInstance)
{
}

TInternalServerEncoderConnection::~TInternalServerEncoderConnection() = default;

int TInternalServerEncoderConnection::GetClientCount() const
{
    // The read lock keeps fServer in place during the call; a connection that is off reports 0.
    return RunInRead([&] { return fServer ? fServer->ClientCount() : 0; });
}

void TInternalServerEncoderConnection::DoConnect()
{
    try {
        const QString commandLine = GetEncoderCommandLine();
        // MP3 and custom formats choose their own type; any other format is announced as Ogg.
        const QByteArray contentType = fAudioFormat == sfMP3      ? QByteArray("audio/mpeg")
                                       : fAudioFormat == sfCustom ? fMimeType.toLatin1()
                                                                  : QByteArray("audio/ogg");
        // Control characters never reach a header.
        QByteArray safeType = contentType;
        // A line break in the configured MIME type would otherwise end the Content-Type line
        // early. Each such character becomes a space.
        for (char& c : safeType)
            if (static_cast<unsigned char>(c) < 0x20)
                c = ' ';
        // The port is bound here, before the encoder exists, so an early listener gets the header
        // and an empty burst. If creating the encoder throws, the local pointer is the last owner
        // and takes the server down again.
        auto server = std::make_shared<TServer>(fHostname, fPort, safeType.isEmpty() ? QByteArray("application/octet-stream") : safeType);
        // The callback holds a plain pointer: the server owns the encoder, so a shared one would
        // make a cycle that never frees either.
        TServer* raw = server.get();
        server->Encoder = std::make_unique<TBassStreamEncoder>(
            StreamingEncoderArguments(commandLine), commandLine, fDownmix,
            [raw](const char* iData, qint64 iLength) {
                return raw->Send(iData, iLength) ? TBassStreamEncoder::cOutputTaken : TBassStreamEncoder::cNotifyOutputDied;
            },
            TBassStreamEncoder::TNotify());
        // Published only once server and encoder both exist, so GetClientCount never meets a
        // half-built server.
        fServer = server;
        SetState(ecsConnected);
    } catch (const Exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcError, e.Message());
        fServer.reset();
        SetState(ecsError);
    }
}

void TInternalServerEncoderConnection::DoDisconnect()
{
    if (fServer) {
        // The encoder stops before the server it feeds.
        fServer->Encoder.reset();
        fServer.reset();
    }
}
