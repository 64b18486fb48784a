#pragma once

// Requests that a handler answers by writing the reply itself: files (with
// a byte range), chunked output written as it is produced, bodies of any
// length. A server with a transfer handler (TSimpleRESTHandlers::Transfer)
// hands every request to it on a thread of its transfer pool, never on one
// of the I/O threads, so a handler may block on a database or an encoder
// for as long as it needs; the I/O threads go on serving the other
// connections. The connection waits for its handler and then reads its next
// request (or closes).
//
// A write that does not get rid of its bytes for the body time-out (a
// client that stopped reading) ends the connection; writes after that
// report failure and cost nothing, so a producer may finish its work (a
// cache copy) regardless. Nothing else of a running handler is timed.
//
// Bodies: "multipart/form-data" bodies of up to the server's upload cap are
// spooled to an unnamed temporary file (removed when the request ends, or
// with the process); every other body stays in memory under the server's
// body limit.

#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class QIODevice;

using TRESTHeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct TRESTTransferRequest
{
    QString Method;
    // As received: path and query, percent-encoded.
    QByteArray Target;
    // The path, percent-decoded.
    QString Document;
    // The query's elements, then the fields of an
    // "application/x-www-form-urlencoded" body, each percent-decoded ("+" a
    // space): "name=value", or the bare name of an element without "=".
    QStringList ParameterLines;
    // "Authorization: Basic" gives name and password; "Authorization:
    // Bearer" the name cBearerAuthUsername and the token as password.
    QString AuthUser;
    QString AuthPassword;
    QString ContentType;
    QString UserAgent;
    QByteArray Range;
    QString PeerAddress;
    quint16 PeerPort = 0;
    bool Secure = false;
    // The request line as received ("GET /x?y HTTP/1.1").
    QString RequestLine;
    // The client keeps the connection for another request.
    bool KeepAlive = true;
    bool HasBody = false;
    // The body unless it was spooled.
    QByteArray Body;
    // A spooled body, open for reading, its size the body's; null when not spooled.
    QIODevice* SpooledBody = nullptr;
};

// Decoded query and form text as ParameterLines holds it.
QStringList DecodeRESTParameterLines(const QByteArray& iText);

// Where a transfer's bytes go: the connection, written by the transfer's
// thread while the connection's own I/O waits.
class TRESTTransferChannel
{
public:
    virtual ~TRESTTransferChannel() = default;
    // Writes all or fails.
    virtual bool WriteAll(const char* iData, qint64 iLength) = 0;
    // iLength bytes of the open file iHandle from iOffset; the default reads
    // blocks and writes them.
    virtual bool WriteFile(int iHandle, qint64 iOffset, qint64 iLength);
    // Ends the connection at once, from any thread (the watchdog's).
    virtual void Abort() = 0;
};

// The reply side of one request. Not thread-safe: the handler's thread.
class TRESTTransfer
{
public:
    TRESTTransfer(TRESTTransferRequest iRequest, TRESTTransferChannel& iChannel, QString iServerName,
                  std::atomic<qint64>& iWriteSince, const std::atomic<bool>* iServerStopping = nullptr);

    const TRESTTransferRequest& Request() const { return fRequest; }
    // The server is stopping: a long producer may give up.
    bool ServerStopping() const { return fServerStopping && fServerStopping->load(); }

    // A whole reply: status, reason (empty: the standard phrase), content
    // type (empty: none sent; "text/..." and JSON get "; charset=UTF-8"
    // unless iCharSet says otherwise) and body.
    void Reply(int iStatus, const QString& iReason, const QString& iContentType, const QByteArray& iBody,
               const TRESTHeaderList& iHeaders = {}, const QString& iCharSet = QStringLiteral("UTF-8"));
    // The header of a streamed reply: iContentLength bytes follow (>= 0), or
    // a chunked body (< 0). Raises EInvalidOperation when a reply began.
    void BeginReply(int iStatus, const QString& iReason, const TRESTHeaderList& iHeaders, qint64 iContentLength);
    // Body bytes; in a chunked reply one chunk (none for no bytes). False
    // once the connection failed: nothing more is sent.
    bool WriteBody(const char* iData, qint64 iLength);
    bool WriteBody(const QByteArray& iData) { return WriteBody(iData.constData(), iData.size()); }
    // Bytes of an open file into a reply with a Content-Length.
    bool WriteFileBody(int iHandle, qint64 iOffset, qint64 iLength);
    // The last chunk of a chunked reply; nothing for the others.
    bool EndReply();

    bool ReplyStarted() const { return fStatus != 0; }
    int Status() const { return fStatus; }
    bool Failed() const { return fFailed; }
    // Whether the connection can carry the next request: the reply is
    // complete and the client did not ask to close.
    bool CanKeepAlive() const;

    // The standard reason phrase of a status ("Partial Content").
    static QByteArray ReasonPhrase(int iStatus);

private:
    bool Write(const char* iData, qint64 iLength);
    bool ClientWantsKeepAlive() const;

    TRESTTransferRequest fRequest;
    TRESTTransferChannel& fChannel;
    const QString fServerName;
    std::atomic<qint64>& fWriteSince;
    const std::atomic<bool>* fServerStopping;
    int fStatus = 0;
    bool fChunked = false;
    qint64 fRemaining = 0;
    bool fEnded = false;
    bool fFailed = false;
};

// The threads transfers run on: made as work arrives, up to a maximum,
// and kept until the pool goes; requests beyond wait in order. One
// watchdog thread aborts the connection of a write that stalls.
class TRESTTransferPool
{
public:
    // The watchdog's handle on one running transfer.
    struct TWatch
    {
        std::atomic<qint64> WriteSince{0};
        TRESTTransferChannel* Channel = nullptr;
    };

    TRESTTransferPool(int iMaxThreads, int iStallTimeoutMs);
    // Runs what is queued and waits for every thread.
    ~TRESTTransferPool();
    TRESTTransferPool(const TRESTTransferPool&) = delete;
    TRESTTransferPool& operator=(const TRESTTransferPool&) = delete;

    void Run(std::function<void()> iWork);
    // Around a transfer's writes: the watchdog sees the watch meanwhile.
    void Watch(TWatch* iWatch);
    void Unwatch(TWatch* iWatch);

    int ThreadCount();

    // Milliseconds of a steady clock, for TWatch::WriteSince.
    static qint64 NowMs();

private:
    void Worker();
    void Watchdog();

    const int fMaxThreads;
    const int fStallTimeoutMs;
    std::mutex fLock;
    std::condition_variable fWorkReady;
    std::condition_variable fWatchdogWake;
    std::deque<std::function<void()>> fQueue;
    std::vector<std::thread> fThreads;
    int fIdle = 0;
    bool fStopping = false;
    std::vector<TWatch*> fWatches;
    std::thread fWatchdog;
};
