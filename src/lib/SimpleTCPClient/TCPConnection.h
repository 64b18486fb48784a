#pragma once

// One outgoing TCP connection over the system's sockets, usable from
// several threads at once: one thread connects and watches, one reads, any
// number write (writes are serialised, so the bytes of two calls never
// interleave). Disconnect may come from any thread; it wakes a blocked
// reader, and the socket itself is closed only by the next Connect or the
// destructor, when no thread uses it any more.
//
// StartTLS turns a connected socket into a TLS client connection (TLS 1.2
// or later, OpenSSL): the peer's certificate must chain to the system's
// trusted certificates (OpenSSL's default paths, which SSL_CERT_FILE and
// SSL_CERT_DIR override) and name the host. Reads and writes then go
// through TLS; the TLS calls of the reading and the writing thread are
// serialised on a lock that no call holds while it waits for the network.

#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <memory>
#include <mutex>

// A failure of the socket layer: connecting, reading, writing, a peer that
// closed the connection or a line over the limit.
KV_DECLARE_EXCEPTION(ESocketError, Exception)

class TTCPConnection
{
public:
    // The longest line ReadLn accepts, terminator excluded.
    static constexpr int cMaxLineLength = 16384;

    TTCPConnection();
    ~TTCPConnection();
    TTCPConnection(const TTCPConnection&) = delete;
    TTCPConnection& operator=(const TTCPConnection&) = delete;

    // Closes what is left of an earlier connection first. Raises
    // ESocketError (name resolution, refusal, time-out, a port outside
    // 0..65535). Nagle's algorithm is switched off.
    void Connect(const QString& iHost, int iPort, int iTimeoutMs);
    // After Connect: the TLS handshake with the host named iHost (a name or
    // an IP address), at most iTimeoutMs. Raises ESocketError when it
    // fails or the certificate is not trusted for the host.
    void StartTLS(const QString& iHost, int iTimeoutMs);
    bool IsTLS() const { return static_cast<bool>(fTLS); }
    // Ends the connection; errors are ignored.
    void Disconnect() noexcept;
    // Whether the connection is up and the peer has not closed it.
    bool Connected();

    // 0: reads wait without limit.
    void SetReadTimeout(int iMs) { fReadTimeoutMs.store(iMs); }
    // The bytes up to iTerminator (consumed, not returned). On a read
    // time-out an empty array; raises ESocketError on a closed connection,
    // a socket error or more than iMaxLength bytes without the terminator.
    QByteArray ReadUntil(char iTerminator, int iMaxLength = cMaxLineLength);
    // A line up to LF, a CR before it dropped.
    QByteArray ReadLn();
    // Waits at most iTimeoutMs for data; true when some is buffered.
    bool WaitForData(int iTimeoutMs);
    // Takes every byte buffered and readable now without waiting.
    QByteArray ReadAvailable();
    void ClearInputBuffer();

    // Sends all bytes; raises ESocketError when the connection is down.
    void Write(const QByteArray& iData);

private:
    // Reads what arrives within iTimeoutMs (-1: no limit) into the buffer;
    // false on a time-out. Raises on a closed connection or an error.
    bool FillBuffer(int iTimeoutMs);
    // The TLS forms of reading what arrived and of sending.
    bool FillBufferTLS(int iSocket, int iTimeoutMs);
    void WriteTLS(int iSocket, const QByteArray& iData);
    void CloseSocket() noexcept;

    struct TTLSState;
    std::unique_ptr<TTLSState> fTLS;

    std::atomic<int> fSocket{-1};
    std::atomic<bool> fShutDown{true};
    std::atomic<int> fReadTimeoutMs{0};
    std::mutex fWriteLock;
    std::mutex fInputLock;
    QByteArray fInput;
};
