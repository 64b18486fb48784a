/*
 * Sends datagrams over one socket that is opened on demand and kept between calls. Send resolves
 * the target first, then takes fLock and opens a socket if there is none or if it has the wrong
 * address family. Changing the bind address just closes the socket, which makes the next Send open
 * and bind a new one.
 */
#include "Remotes/Network/UDPSender.h"

#include "SimpleTCPClient/TCPConnection.h"

#include <cerrno>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TUDPSender::TUDPSender(bool iAllowBroadcast)
    : fAllowBroadcast(iAllowBroadcast)
{
}

TUDPSender::~TUDPSender()
{
    Close();
}

void TUDPSender::SetBindAddress(const QString& iAddress)
{
    std::lock_guard lock(fLock);
    if (iAddress == fBindAddress)
        return;
    fBindAddress = iAddress;
    Close();
}

// Takes no lock itself: SetBindAddress and Send already hold fLock, and std::mutex cannot be
// locked twice by the same thread.
void TUDPSender::Close()
{
    if (fSocket >= 0)
        ::close(fSocket);
    fSocket = -1;
    fFamily = 0;
}

void TUDPSender::Open(int iFamily)
{
    // fSocket is -1 from here until the very end, so a failure in between leaves the sender closed
    // and the next Send tries again.
    Close();
    const int socketFd = ::socket(iFamily, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        throw ESocketError(QStringLiteral("Socket error: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    if (fAllowBroadcast) {
        const int on = 1;
        ::setsockopt(socketFd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    }
    if (!fBindAddress.isEmpty()) {
        addrinfo hints{};
        hints.ai_family = iFamily;
        hints.ai_socktype = SOCK_DGRAM;
        // AI_NUMERICHOST accepts literal addresses only, so a host name in the bind address fails
        // here without a name lookup.
        hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
        addrinfo* local = nullptr;
        const QByteArray address = fBindAddress.toUtf8();
        if (::getaddrinfo(address.constData(), nullptr, &hints, &local) != 0 || !local) {
            ::close(socketFd);
            throw ESocketError(QStringLiteral("Invalid bind address %1").arg(fBindAddress));
        }
        const int bound = ::bind(socketFd, local->ai_addr, local->ai_addrlen);
        // Saved before the clean-up calls, which may change errno.
        const int error = errno;
        ::freeaddrinfo(local);
        if (bound < 0) {
            ::close(socketFd);
            throw ESocketError(QStringLiteral("Could not bind socket. %1").arg(QString::fromLocal8Bit(std::strerror(error))));
        }
    }
    fSocket = socketFd;
    fFamily = iFamily;
}

void TUDPSender::Send(const QString& iHost, int iPort, const QByteArray& iData)
{
    if (iPort < 0 || iPort > 65535)
        throw ESocketError(QStringLiteral("Invalid port %1").arg(iPort));
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* target = nullptr;
    const QByteArray host = iHost.toUtf8();
    const QByteArray port = QByteArray::number(iPort);
    // Done before taking fLock, so a slow name lookup does not hold up other senders.
    const int lookup = ::getaddrinfo(host.constData(), port.constData(), &hints, &target);
    if (lookup != 0 || !target)
        throw ESocketError(QStringLiteral("%1: %2").arg(iHost, QString::fromLocal8Bit(::gai_strerror(lookup))));
    std::lock_guard lock(fLock);
    try {
        // A socket serves one family: going from an IPv4 target to an IPv6 one replaces it. Just
        // the first address of the lookup is tried.
        if (fSocket < 0 || fFamily != target->ai_family)
            Open(target->ai_family);
    } catch (...) {
        ::freeaddrinfo(target);
        // The address list is a C allocation without an owner, so it is freed before the error
        // goes on to the caller.
        throw;
    }
    const ssize_t sent = ::sendto(fSocket, iData.constData(), iData.size(), 0, target->ai_addr, target->ai_addrlen);
    const int error = errno;
    ::freeaddrinfo(target);
    if (sent < 0)
        throw ESocketError(QStringLiteral("Socket error: %1").arg(QString::fromLocal8Bit(std::strerror(error))));
}
