/*
 * Moves bytes between one TCP socket and its callers, either directly or through OpenSSL. Connect
 * opens the socket, and StartTLS may then set fTLS; from then on FillBuffer and Write take their
 * TLS forms. Reading calls collect bytes in fInput through FillBuffer, under fInputLock, while
 * writers take turns on fWriteLock. fTLS itself has no lock, so StartTLS has to finish before
 * other threads read or write. Disconnect only shuts the socket down; CloseSocket, run by Connect
 * and the destructor, frees the TLS state and the descriptor.
 */
#include "SimpleTCPClient/TCPConnection.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString ErrorText(int iError)
{
    return QString::fromLocal8Bit(std::strerror(iError));
}

// The error number comes in as an argument because building the text may itself change errno.
[[noreturn]] void RaiseErrno(const QString& iWhat, int iError)
{
    throw ESocketError(QStringLiteral("%1: %2").arg(iWhat, ErrorText(iError)));
}

// Connects one address with a time-out; the socket or -1 with oError set.
int ConnectAddress(const addrinfo* iAddress, int iTimeoutMs, int& oError)
{
    // SOCK_CLOEXEC keeps the descriptor from leaking into programs this process starts.
    const int socketFd = ::socket(iAddress->ai_family, iAddress->ai_socktype | SOCK_CLOEXEC, iAddress->ai_protocol);
    if (socketFd < 0) {
        oError = errno;
        return -1;
    }
    // A non-blocking connect returns at once with EINPROGRESS, which lets poll apply the time-out.
    // The old flags are put back on success, since the send loop in Write counts on a blocking
    // socket.
    const int flags = ::fcntl(socketFd, F_GETFL, 0);
    ::fcntl(socketFd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(socketFd, iAddress->ai_addr, iAddress->ai_addrlen);
    // A connect that succeeds or fails at once skips the wait. A time-out of 0 or less becomes -1,
    // which makes poll wait without limit.
    if (result < 0 && errno == EINPROGRESS) {
        pollfd entry{socketFd, POLLOUT, 0};
        do
            result = ::poll(&entry, 1, iTimeoutMs > 0 ? iTimeoutMs : -1);
        while (result < 0 && errno == EINTR);
        if (result == 0) {
            ::close(socketFd);
            oError = ETIMEDOUT;
            return -1;
        }
        // Writable only means that the attempt has ended, not that it succeeded; SO_ERROR holds
        // the outcome. It is copied to errno so that the branch below handles late and immediate
        // failures alike.
        int socketError = 0;
        socklen_t length = sizeof(socketError);
        ::getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &socketError, &length);
        result = socketError == 0 ? 0 : -1;
        errno = socketError;
    }
    if (result < 0) {
        // Saved before close, which may overwrite errno.
        oError = errno;
        ::close(socketFd);
        return -1;
    }
    ::fcntl(socketFd, F_SETFL, flags);
    const int noDelay = 1;
    ::setsockopt(socketFd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    return socketFd;
}

// OpenSSL writes to the socket with write(2), so a peer that went away
// raises SIGPIPE, which would end the program. While a TLS call runs the
// signal is held back on this thread, and one it raised is dropped.
class TNoSigPipe
{
public:
    // Notes whether a SIGPIPE was already waiting before blocking the signal, so that the
    // destructor can tell an earlier one from one raised in between.
    TNoSigPipe()
    {
        sigemptyset(&fPipe);
        sigaddset(&fPipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        fWasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &fPipe, &fOld);
    }
    ~TNoSigPipe()
    {
        // The signal has to be taken off while it is still blocked: restoring the old mask first
        // would deliver it. One that was pending beforehand is left for whoever it was meant for.
        if (!fWasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                // A zero time-out makes sigtimedwait collect the signal without ever waiting.
                const timespec now{0, 0};
                sigtimedwait(&fPipe, nullptr, &now);
            }
        }
        pthread_sigmask(SIG_SETMASK, &fOld, nullptr);
    }
    TNoSigPipe(const TNoSigPipe&) = delete;
    TNoSigPipe& operator=(const TNoSigPipe&) = delete;

private:
    sigset_t fPipe;
    sigset_t fOld;
    bool fWasPending = false;
};

// The newest OpenSSL error of this thread as text (the queue is emptied).
QString TLSErrorText()
{
    const unsigned long error = ::ERR_get_error();
    ::ERR_clear_error();
    // A failing call need not leave an entry in the queue, so a fixed text covers that case.
    if (error == 0)
        return QStringLiteral("TLS error");
    char text[256];
    ::ERR_error_string_n(error, text, sizeof(text));
    return QString::fromLatin1(text);
}

// Decides in StartTLS whether the certificate is checked against a name or an address. The parsed
// address is thrown away; in6_addr is merely large enough for both families.
bool IsIPAddress(const QByteArray& iHost)
{
    in6_addr address{};
    return ::inet_pton(AF_INET, iHost.constData(), &address) == 1
           || ::inet_pton(AF_INET6, iHost.constData(), &address) == 1;
}

// Waits until the socket can go on as TLS asks; false on a time-out.
bool WaitForSocket(int iSocket, int iTLSError, int iTimeoutMs)
{
    // TLS may need to read in order to write and the reverse, so the direction comes from the TLS
    // error, not from the caller's operation. A negative time-out waits without limit.
    pollfd entry{iSocket, short(iTLSError == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0};
    int ready = 0;
    do
        ready = ::poll(&entry, 1, iTimeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        RaiseErrno(QStringLiteral("Socket error"), errno);
    // A hang-up or socket error also counts as ready; the TLS call that follows then reports it.
    return ready > 0;
}

} // namespace

struct TTCPConnection::TTLSState
{
    SSL_CTX* Context = nullptr;
    SSL* Connection = nullptr;
    // Serialises the TLS calls of the reader and the writer.
    std::mutex Lock;

    // Copes with a half-built state, because StartTLS can throw while either pointer is still
    // null. SSL_free leaves the descriptor open, as SSL_set_fd does not hand over its ownership;
    // CloseSocket closes it.
    ~TTLSState()
    {
        if (Connection)
            ::SSL_free(Connection);
        if (Context)
            ::SSL_CTX_free(Context);
    }
};

TTCPConnection::TTCPConnection() = default;

TTCPConnection::~TTCPConnection()
{
    CloseSocket();
}

void TTCPConnection::Connect(const QString& iHost, int iPort, int iTimeoutMs)
{
    CloseSocket();
    // Bytes left from the previous peer must not be read as the start of the new conversation.
    ClearInputBuffer();
    if (iPort < 0 || iPort > 65535)
        throw ESocketError(QStringLiteral("Invalid port %1").arg(iPort));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const QByteArray host = iHost.toUtf8();
    const QByteArray port = QByteArray::number(iPort);
    const int lookup = ::getaddrinfo(host.isEmpty() ? nullptr : host.constData(), port.constData(), &hints, &addresses);
    if (lookup != 0)
        throw ESocketError(QStringLiteral("%1: %2").arg(iHost, QString::fromLocal8Bit(::gai_strerror(lookup))));
    int error = ECONNREFUSED;
    int socketFd = -1;
    // Addresses are tried in the resolver's order until one connects. The time-out applies to each
    // one separately: three silent addresses at 10000 ms take about 30 s. If all fail, the error
    // of the last one is reported.
    for (const addrinfo* address = addresses; address && socketFd < 0; address = address->ai_next)
        socketFd = ConnectAddress(address, iTimeoutMs, error);
    ::freeaddrinfo(addresses);
    if (socketFd < 0)
        RaiseErrno(QStringLiteral("Socket error"), error);
    // Connected, FillBuffer and Write refuse to work while the socket is -1 or fShutDown is set,
    // so both have to change before the connection is usable.
    fSocket.store(socketFd);
    fShutDown.store(false);
}

void TTCPConnection::Disconnect() noexcept
{
    // The exchange lets only the first caller shut the socket down. The descriptor stays open, so
    // the system cannot give its number to something else while another thread still polls it.
    if (fShutDown.exchange(true))
        return;
    const int socketFd = fSocket.load();
    if (socketFd >= 0)
        ::shutdown(socketFd, SHUT_RDWR);
}

void TTCPConnection::CloseSocket() noexcept
{
    Disconnect();
    // The TLS state refers to the descriptor, so it goes first. A second call finds no TLS state
    // and -1 and does nothing.
    fTLS.reset();
    const int socketFd = fSocket.exchange(-1);
    if (socketFd >= 0)
        ::close(socketFd);
}

void TTCPConnection::StartTLS(const QString& iHost, int iTimeoutMs)
{
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        throw ESocketError(QStringLiteral("Not connected"));
    // Built in a local and moved to fTLS only after the handshake, so a throw on the way frees
    // everything and IsTLS stays false.
    auto tls = std::make_unique<TTLSState>();
    tls->Context = ::SSL_CTX_new(::TLS_client_method());
    if (!tls->Context)
        throw ESocketError(TLSErrorText());
    ::SSL_CTX_set_min_proto_version(tls->Context, TLS1_2_VERSION);
    ::SSL_CTX_set_verify(tls->Context, SSL_VERIFY_PEER, nullptr);
    if (::SSL_CTX_set_default_verify_paths(tls->Context) != 1)
        throw ESocketError(TLSErrorText());
    tls->Connection = ::SSL_new(tls->Context);
    if (!tls->Connection || ::SSL_set_fd(tls->Connection, socketFd) != 1)
        throw ESocketError(TLSErrorText());
    const QByteArray host = iHost.toUtf8();
    // Server name indication carries host names only, so an address skips it and is matched
    // against the addresses in the certificate instead.
    if (!IsIPAddress(host)) {
        ::SSL_set_tlsext_host_name(tls->Connection, host.constData());
        ::SSL_set1_host(tls->Connection, host.constData());
    } else if (::X509_VERIFY_PARAM_set1_ip_asc(::SSL_get0_param(tls->Connection), host.constData()) != 1) {
        throw ESocketError(QStringLiteral("Invalid address %1").arg(iHost));
    }
    // Non-blocking from now on, so no TLS call waits while holding the lock.
    ::fcntl(socketFd, F_SETFL, ::fcntl(socketFd, F_GETFL, 0) | O_NONBLOCK);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        int result = 0;
        {
            const TNoSigPipe noSigPipe;
            result = ::SSL_connect(tls->Connection);
        }
        if (result == 1)
            break;
        const int error = ::SSL_get_error(tls->Connection, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) {
            // A rejected certificate shows up as a general handshake failure; the verify result
            // gives the actual reason, such as an expired certificate.
            const long verify = ::SSL_get_verify_result(tls->Connection);
            if (verify != X509_V_OK)
                throw ESocketError(QStringLiteral("TLS: %1")
                                       .arg(QString::fromLatin1(::X509_verify_cert_error_string(verify))));
            throw ESocketError(QStringLiteral("TLS: %1").arg(TLSErrorText()));
        }
        // Measured from one start, so the limit covers the whole handshake and not each round
        // trip: with 10000 ms allowed and 9400 gone, the next wait gets 600.
        const int left = iTimeoutMs > 0 ? iTimeoutMs - static_cast<int>(clock.elapsed()) : -1;
        if ((iTimeoutMs > 0 && left <= 0) || !WaitForSocket(socketFd, error, left))
            throw ESocketError(QStringLiteral("TLS: handshake timed out"));
    }
    fTLS = std::move(tls);
}

bool TTCPConnection::Connected()
{
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        return false;
    pollfd entry{socketFd, POLLIN, 0};
    // An idle connection has nothing to report and counts as up.
    if (::poll(&entry, 1, 0) <= 0)
        return true;
    if (entry.revents & (POLLERR | POLLNVAL))
        return false;
    char byte = 0;
    // The peek leaves the byte for the reader. A result of 0 means the peer closed and nothing is
    // left to read; with unread bytes the connection still counts as up.
    const ssize_t peeked = ::recv(socketFd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

bool TTCPConnection::FillBuffer(int iTimeoutMs)
{
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        throw ESocketError(QStringLiteral("Not connected"));
    if (fTLS)
        return FillBufferTLS(socketFd, iTimeoutMs);
    pollfd entry{socketFd, POLLIN, 0};
    int ready = 0;
    do
        ready = ::poll(&entry, 1, iTimeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0)
        RaiseErrno(QStringLiteral("Socket error"), errno);
    if (ready == 0)
        return false;
    char chunk[8192];
    // Data that poll announced can be gone by now, and MSG_DONTWAIT keeps recv from blocking then.
    // That case returns true with nothing appended, so ReadUntil searches the buffer again after
    // every call.
    const ssize_t count = ::recv(socketFd, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (count == 0)
        throw ESocketError(QStringLiteral("Connection closed gracefully."));
    if (count < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        RaiseErrno(QStringLiteral("Socket error"), errno);
    }
    // Locked for the append only, never during the wait, so other threads can look at the buffer
    // meanwhile.
    std::lock_guard lock(fInputLock);
    fInput.append(chunk, count);
    return true;
}

bool TTCPConnection::FillBufferTLS(int iSocket, int iTimeoutMs)
{
    bool pending = false;
    {
        const std::lock_guard lock(fTLS->Lock);
        // Bytes already decrypted inside OpenSSL are invisible to poll. A 16384-byte record read
        // in chunks of 8192 leaves 8192 pending, and waiting on the socket for them could last
        // forever.
        pending = ::SSL_pending(fTLS->Connection) > 0;
    }
    if (!pending && !WaitForSocket(iSocket, SSL_ERROR_WANT_READ, iTimeoutMs))
        return false;
    char chunk[8192];
    int count = 0;
    int error = SSL_ERROR_NONE;
    int socketError = 0;
    {
        const std::lock_guard lock(fTLS->Lock);
        const TNoSigPipe noSigPipe;
        // Cleared so that SSL_ERROR_SYSCALL with errno still 0 can be told from a real socket
        // error; it is taken below as the peer closing. The value is saved right after the read,
        // before other calls change it.
        errno = 0;
        count = ::SSL_read(fTLS->Connection, chunk, sizeof(chunk));
        socketError = errno;
        if (count <= 0)
            error = ::SSL_get_error(fTLS->Connection, count);
    }
    if (count <= 0) {
        // A record that is not complete yet: nothing to hand out now.
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            return true;
        if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && socketError == 0))
            throw ESocketError(QStringLiteral("Connection closed gracefully."));
        if (error == SSL_ERROR_SYSCALL)
            RaiseErrno(QStringLiteral("Socket error"), socketError);
        throw ESocketError(QStringLiteral("TLS: %1").arg(TLSErrorText()));
    }
    std::lock_guard lock(fInputLock);
    fInput.append(chunk, count);
    return true;
}

QByteArray TTCPConnection::ReadUntil(char iTerminator, int iMaxLength)
{
    const int timeout = fReadTimeoutMs.load();
    QElapsedTimer clock;
    // Started once, so the time-out covers the whole line however many pieces it arrives in.
    clock.start();
    for (;;) {
        {
            std::lock_guard lock(fInputLock);
            const qsizetype end = fInput.indexOf(iTerminator);
            if (end >= 0 && end <= iMaxLength) {
                QByteArray result = fInput.left(end);
                fInput.remove(0, end + 1);
                return result;
            }
            // With a limit of 4, "abcd" and its terminator pass, while five bytes fail even before
            // a terminator is seen. The buffer is emptied, so the next read starts with whatever
            // arrives later.
            if (end > iMaxLength || (end < 0 && fInput.size() > iMaxLength)) {
                fInput.clear();
                throw ESocketError(QStringLiteral("Maximum line length exceeded"));
            }
        }
        int wait = -1;
        if (timeout > 0) {
            wait = timeout - static_cast<int>(clock.elapsed());
            // A partial line stays in fInput, and the next call goes on from there.
            if (wait <= 0)
                return {};
        }
        FillBuffer(wait);
    }
}

QByteArray TTCPConnection::ReadLn()
{
    QByteArray line = ReadUntil('\n');
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

bool TTCPConnection::WaitForData(int iTimeoutMs)
{
    {
        std::lock_guard lock(fInputLock);
        if (!fInput.isEmpty())
            return true;
    }
    return FillBuffer(iTimeoutMs);
}

QByteArray TTCPConnection::ReadAvailable()
{
    try {
        while (FillBuffer(0)) {
            std::lock_guard lock(fInputLock);
            // Stops at 1 MiB, so a peer that sends without pause cannot hold the caller here; the
            // rest is left for the next call.
            if (fInput.size() >= 1 << 20)
                break;
        }
    } catch (const ESocketError&) {
        // Bytes that came before the end are still handed out; the next
        // read reports the end.
        std::lock_guard lock(fInputLock);
        if (fInput.isEmpty())
            throw;
    }
    std::lock_guard lock(fInputLock);
    QByteArray result;
    // The swap hands over the whole buffer and leaves fInput empty in one step.
    result.swap(fInput);
    return result;
}

void TTCPConnection::ClearInputBuffer()
{
    std::lock_guard lock(fInputLock);
    fInput.clear();
}

void TTCPConnection::Write(const QByteArray& iData)
{
    // Held until the last byte is out, waits included. Reading uses a different lock and goes on
    // meanwhile.
    std::lock_guard lock(fWriteLock);
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        throw ESocketError(QStringLiteral("Not connected"));
    if (fTLS) {
        WriteTLS(socketFd, iData);
        return;
    }
    qsizetype sent = 0;
    while (sent < iData.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error instead of a signal. send may
        // take only part of the data, so the loop advances by what it accepted.
        const ssize_t count = ::send(socketFd, iData.constData() + sent, iData.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            RaiseErrno(QStringLiteral("Socket error"), errno);
        }
        sent += count;
    }
}

void TTCPConnection::WriteTLS(int iSocket, const QByteArray& iData)
{
    qsizetype sent = 0;
    while (sent < iData.size()) {
        int count = 0;
        int error = SSL_ERROR_NONE;
        int socketError = 0;
        {
            const std::lock_guard lock(fTLS->Lock);
            const TNoSigPipe noSigPipe;
            errno = 0;
            // The cap of 1 MiB keeps the length within int. After a WANT result OpenSSL expects
            // the same buffer and length again, which holds because sent has not moved.
            count = ::SSL_write(fTLS->Connection, iData.constData() + sent,
                                static_cast<int>(std::min<qsizetype>(iData.size() - sent, 1 << 20)));
            socketError = errno;
            if (count <= 0)
                error = ::SSL_get_error(fTLS->Connection, count);
        }
        if (count > 0) {
            sent += count;
            continue;
        }
        // Tested before the TLS error, so a write cut off by Disconnect reports the missing
        // connection and not a secondary failure.
        if (fShutDown.load())
            throw ESocketError(QStringLiteral("Not connected"));
        if (error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE) {
            // Woken now and then, so a connection shut down meanwhile ends the wait.
            WaitForSocket(iSocket, error, 1000);
            continue;
        }
        if (error == SSL_ERROR_SYSCALL && socketError != 0)
            RaiseErrno(QStringLiteral("Socket error"), socketError);
        throw ESocketError(QStringLiteral("TLS: %1").arg(TLSErrorText()));
    }
}
