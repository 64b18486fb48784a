#include "SimpleTCPClient/TCPConnection.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString ErrorText(int iError)
{
    return QString::fromLocal8Bit(std::strerror(iError));
}

[[noreturn]] void RaiseErrno(const QString& iWhat, int iError)
{
    throw ESocketError(QStringLiteral("%1: %2").arg(iWhat, ErrorText(iError)));
}

// Connects one address with a time-out; the socket or -1 with oError set.
int ConnectAddress(const addrinfo* iAddress, int iTimeoutMs, int& oError)
{
    const int socketFd = ::socket(iAddress->ai_family, iAddress->ai_socktype | SOCK_CLOEXEC, iAddress->ai_protocol);
    if (socketFd < 0) {
        oError = errno;
        return -1;
    }
    const int flags = ::fcntl(socketFd, F_GETFL, 0);
    ::fcntl(socketFd, F_SETFL, flags | O_NONBLOCK);
    int result = ::connect(socketFd, iAddress->ai_addr, iAddress->ai_addrlen);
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
        int socketError = 0;
        socklen_t length = sizeof(socketError);
        ::getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &socketError, &length);
        result = socketError == 0 ? 0 : -1;
        errno = socketError;
    }
    if (result < 0) {
        oError = errno;
        ::close(socketFd);
        return -1;
    }
    ::fcntl(socketFd, F_SETFL, flags);
    const int noDelay = 1;
    ::setsockopt(socketFd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    return socketFd;
}

} // namespace

TTCPConnection::~TTCPConnection()
{
    CloseSocket();
}

void TTCPConnection::Connect(const QString& iHost, int iPort, int iTimeoutMs)
{
    CloseSocket();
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
    for (const addrinfo* address = addresses; address && socketFd < 0; address = address->ai_next)
        socketFd = ConnectAddress(address, iTimeoutMs, error);
    ::freeaddrinfo(addresses);
    if (socketFd < 0)
        RaiseErrno(QStringLiteral("Socket error"), error);
    fSocket.store(socketFd);
    fShutDown.store(false);
}

void TTCPConnection::Disconnect() noexcept
{
    if (fShutDown.exchange(true))
        return;
    const int socketFd = fSocket.load();
    if (socketFd >= 0)
        ::shutdown(socketFd, SHUT_RDWR);
}

void TTCPConnection::CloseSocket() noexcept
{
    Disconnect();
    const int socketFd = fSocket.exchange(-1);
    if (socketFd >= 0)
        ::close(socketFd);
}

bool TTCPConnection::Connected()
{
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        return false;
    pollfd entry{socketFd, POLLIN, 0};
    if (::poll(&entry, 1, 0) <= 0)
        return true;
    if (entry.revents & (POLLERR | POLLNVAL))
        return false;
    char byte = 0;
    const ssize_t peeked = ::recv(socketFd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return peeked > 0 || (peeked < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
}

bool TTCPConnection::FillBuffer(int iTimeoutMs)
{
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        throw ESocketError(QStringLiteral("Not connected"));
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
    const ssize_t count = ::recv(socketFd, chunk, sizeof(chunk), MSG_DONTWAIT);
    if (count == 0)
        throw ESocketError(QStringLiteral("Connection closed gracefully."));
    if (count < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
            return true;
        RaiseErrno(QStringLiteral("Socket error"), errno);
    }
    std::lock_guard lock(fInputLock);
    fInput.append(chunk, count);
    return true;
}

QByteArray TTCPConnection::ReadUntil(char iTerminator, int iMaxLength)
{
    const int timeout = fReadTimeoutMs.load();
    QElapsedTimer clock;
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
            if (end > iMaxLength || (end < 0 && fInput.size() > iMaxLength)) {
                fInput.clear();
                throw ESocketError(QStringLiteral("Maximum line length exceeded"));
            }
        }
        int wait = -1;
        if (timeout > 0) {
            wait = timeout - static_cast<int>(clock.elapsed());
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
    std::lock_guard lock(fWriteLock);
    const int socketFd = fSocket.load();
    if (socketFd < 0 || fShutDown.load())
        throw ESocketError(QStringLiteral("Not connected"));
    qsizetype sent = 0;
    while (sent < iData.size()) {
        const ssize_t count = ::send(socketFd, iData.constData() + sent, iData.size() - sent, MSG_NOSIGNAL);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            RaiseErrno(QStringLiteral("Socket error"), errno);
        }
        sent += count;
    }
}
