/*
 * Writes the HTTP/1.1 reply to one request through a channel, and runs such work on a pool of
 * threads that grows on demand. BeginReply sends the header and fixes the framing, by length or in
 * chunks; the body follows, and EndReply closes a chunked one. A failed write sticks, so later
 * writes do nothing and the connection is not kept alive. Writes stamp their start with the pool's
 * clock, and the pool's watchdog thread aborts the channel of a watched transfer whose stamp has
 * grown too old.
 */
#include "Remotes/REST/RESTTransfer.h"

#include <QUrl>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>

namespace {

// Upper limit of WriteFile's buffer, so memory use does not grow with the file.
constexpr qint64 cFileBlock = 256 * 1024;

// Parameters and case do not count: "Application/JSON; x=1" is compared as "application/json".
bool IsTextType(const QString& iContentType)
{
    const QString type = iContentType.section(u';', 0, 0).trimmed().toLower();
    return type.startsWith(QLatin1String("text/")) || type == QLatin1String("application/json");
}

// The plus signs must go before the percent decoding, or an encoded plus would become a space too:
// "a+b%2Bc" gives "a b+c".
QByteArray Decoded(QByteArray iPart)
{
    return QUrl::fromPercentEncoding(iPart.replace('+', ' ')).toUtf8();
}

// Transfers write to sockets the peer may have closed: the signal a write
// then raises is held back on these threads, which are ours alone.
void BlockPipeSignal()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    // The mask belongs to the calling thread, so each worker sets it for itself. A write to a
    // closed socket then fails with an error code instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

} // namespace

// One "name=value" line per piece, in order: "a=1&&b=x%3Dy&c" gives "a=1", "b=x=y" and "c".
QStringList DecodeRESTParameterLines(const QByteArray& iText)
{
    QStringList lines;
    if (iText.isEmpty())
        return lines;
    // Split before decoding, so an encoded "=" or "&" stays in its name or value.
    for (const QByteArray& piece : iText.split('&')) {
        if (piece.isEmpty())
            continue;
        // The first "=" divides the piece; later ones belong to the value. A name without "="
        // stays bare, so "c" and "c=" remain distinct.
        const qsizetype equals = piece.indexOf('=');
        if (equals < 0)
            lines.append(QString::fromUtf8(Decoded(piece)));
        else
            lines.append(QString::fromUtf8(Decoded(piece.left(equals)) + '=' + Decoded(piece.mid(equals + 1))));
    }
    return lines;
}

// ---- TRESTTransferChannel ----

bool TRESTTransferChannel::WriteFile(int iHandle, qint64 iOffset, qint64 iLength)
{
    // At least one byte, so a length of zero still makes a valid buffer; the loop is then skipped
    // and the result is true. 600 KiB goes out as 256, 256 and 88 KiB.
    QByteArray block(int(std::min(cFileBlock, std::max<qint64>(iLength, 1))), Qt::Uninitialized);
    while (iLength > 0) {
        const qint64 wanted = std::min<qint64>(iLength, block.size());
        // pread leaves the handle's own position alone, so the offset is advanced by hand below.
        const ssize_t read = ::pread(iHandle, block.data(), size_t(wanted), off_t(iOffset));
        if (read < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before iLength bytes. The header has already promised them, so
        // this counts as a failure.
        if (read <= 0)
            return false;
        // A read may return less than wanted; what came is sent and the loop asks for the rest.
        if (!WriteAll(block.constData(), read))
            return false;
        iOffset += read;
        iLength -= read;
    }
    return true;
}

// ---- TRESTTransfer ----

TRESTTransfer::TRESTTransfer(TRESTTransferRequest iRequest, TRESTTransferChannel& iChannel, QString iServerName,
                             std::atomic<qint64>& iWriteSince, const std::atomic<bool>* iServerStopping)
    : fRequest(std::move(iRequest))
    , fChannel(iChannel)
    , fServerName(std::move(iServerName))
    , fWriteSince(iWriteSince)
    , fServerStopping(iServerStopping)
{
}

QByteArray TRESTTransfer::ReasonPhrase(int iStatus)
{
    switch (iStatus) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Other codes get a general phrase by range: 202 gives "OK", 418 gives "Error".
    default: return iStatus < 400 ? "OK" : "Error";
    }
}

bool TRESTTransfer::ClientWantsKeepAlive() const
{
    return fRequest.KeepAlive;
}

// The reply must be complete as well as free of errors: after a body shorter than announced, the
// client would take the next reply's header for the missing bytes.
bool TRESTTransfer::CanKeepAlive() const
{
    return ReplyStarted() && fEnded && !fFailed && ClientWantsKeepAlive();
}

// A negative length means it is not known yet and selects chunks. Failure to send the header is
// not reported here but shows in the next body call's result.
void TRESTTransfer::BeginReply(int iStatus, const QString& iReason, const TRESTHeaderList& iHeaders,
                               qint64 iContentLength)
{
    if (ReplyStarted())
        throw EAssertionFailed(QStringLiteral("A reply of this request has begun"));
    fStatus = iStatus;
    fChunked = iContentLength < 0;
    fRemaining = std::max<qint64>(iContentLength, 0);
    // Length 0 is complete with the header, length 10 after ten body bytes, and a chunked reply
    // only after EndReply.
    fEnded = !fChunked && fRemaining == 0;

    // Reason phrases go out as one line: a break in a message would end the header.
    QByteArray reason = iReason.isEmpty() ? ReasonPhrase(iStatus) : iReason.toUtf8();
    reason.replace('\r', ' ').replace('\n', ' ');
    QByteArray header = "HTTP/1.1 " + QByteArray::number(iStatus) + ' ' + reason + "\r\n";
    if (!fServerName.isEmpty())
        header += "Server: " + fServerName.toUtf8() + "\r\n";
    for (const auto& [name, value] : iHeaders) {
        QByteArray line = value;
        // As with the reason, a line break inside a value would start a new header line.
        line.replace('\r', ' ').replace('\n', ' ');
        header += name + ": " + line + "\r\n";
    }
    if (fChunked)
        header += "Transfer-Encoding: chunked\r\n";
    else
        header += "Content-Length: " + QByteArray::number(fRemaining) + "\r\n";
    // HTTP/1.1 connections persist unless told otherwise, so only closing is announced.
    if (!ClientWantsKeepAlive())
        header += "Connection: close\r\n";
    header += "\r\n";
    Write(header.constData(), header.size());
}

// Sends a whole reply whose body is at hand. The character set is added to text types that name
// none: "text/html" with "utf-8" becomes "text/html; charset=utf-8", while "image/png" stays as it
// is.
void TRESTTransfer::Reply(int iStatus, const QString& iReason, const QString& iContentType, const QByteArray& iBody,
                          const TRESTHeaderList& iHeaders, const QString& iCharSet)
{
    TRESTHeaderList headers;
    if (!iContentType.isEmpty()) {
        QString type = iContentType;
        if (!iCharSet.isEmpty() && IsTextType(type) && !type.contains(QLatin1String("charset")))
            type += QStringLiteral("; charset=") + iCharSet;
        headers.append({"Content-Type", type.toUtf8()});
    }
    headers += iHeaders;
    BeginReply(iStatus, iReason, headers, iBody.size());
    // A HEAD reply announces the body's length but must not carry the body. fRemaining then stays
    // above zero, so fEnded is set by hand below to let the connection live on.
    if (fRequest.Method != QLatin1String("HEAD"))
        WriteBody(iBody);
    fEnded = true;
}

bool TRESTTransfer::Write(const char* iData, qint64 iLength)
{
    if (fFailed)
        return false;
    // The stamp is nonzero only while the channel is writing, so the time a handler spends between
    // writes never counts as a stall.
    fWriteSince.store(TRESTTransferPool::NowMs());
    const bool written = fChannel.WriteAll(iData, iLength);
    fWriteSince.store(0);
    fFailed = !written;
    return written;
}

bool TRESTTransfer::WriteBody(const char* iData, qint64 iLength)
{
    if (!ReplyStarted())
        throw EAssertionFailed(QStringLiteral("Body written before the reply's header"));
    // An empty piece must not reach the chunked branch: a chunk of size zero would end the body
    // early.
    if (fFailed || iLength <= 0)
        return !fFailed;
    if (fChunked) {
        // The length in upper-case hexadecimal digits without leading zeros.
        const QByteArray size = QByteArray::number(iLength, 16).toUpper() + "\r\n";
        // 300 bytes go out as "12C", a line break, the data and another line break; the first
        // failure skips the rest.
        return Write(size.constData(), size.size()) && Write(iData, iLength) && Write("\r\n", 2);
    }
    if (iLength > fRemaining) {
        // More than announced would break the framing: the connection ends.
        fFailed = true;
        fChannel.Abort();
        return false;
    }
    fRemaining -= iLength;
    // Set before the write is known to succeed; CanKeepAlive checks fFailed as well.
    fEnded = fRemaining == 0;
    return Write(iData, iLength);
}

bool TRESTTransfer::WriteFileBody(int iHandle, qint64 iOffset, qint64 iLength)
{
    // The file's bytes go out without chunk framing, so this needs a reply with an announced
    // length and enough of it left.
    if (fFailed || fChunked || iLength > fRemaining) {
        fFailed = true;
        return false;
    }
    fWriteSince.store(TRESTTransferPool::NowMs());
    const bool written = fChannel.WriteFile(iHandle, iOffset, iLength);
    fWriteSince.store(0);
    fFailed = !written;
    if (written) {
        // Several ranges may make up one body: with 1000 announced, 400 and then 600 complete it.
        fRemaining -= iLength;
        fEnded = fRemaining == 0;
    }
    return written;
}

// Writes only for an open chunked reply, so a second call sends nothing. For a reply with a length
// it merely tells whether writing has failed.
bool TRESTTransfer::EndReply()
{
    if (!fChunked || fEnded)
        return !fFailed;
    fEnded = Write("0\r\n\r\n", 5);
    return fEnded;
}

// ---- TRESTTransferPool ----

TRESTTransferPool::TRESTTransferPool(int iMaxThreads, int iStallTimeoutMs)
    : fMaxThreads(std::max(iMaxThreads, 1))
    , fStallTimeoutMs(std::max(iStallTimeoutMs, 1))
{
    // Started in the body, after the initialisers, because the thread reads the timeout at once.
    fWatchdog = std::thread([this] { Watchdog(); });
}

TRESTTransferPool::~TRESTTransferPool()
{
    {
        std::lock_guard lock(fLock);
        // Set under the lock, so a thread about to sleep cannot miss the wake-up that follows.
        fStopping = true;
    }
    fWorkReady.notify_all();
    fWatchdogWake.notify_all();
    // Joined without the lock, which the workers need to finish. They run out the queued work
    // first, and Run must not be called any more.
    for (std::thread& thread : fThreads)
        thread.join();
    fWatchdog.join();
}

// A steady clock, so changes to the system time neither trigger nor hide a stall.
qint64 TRESTTransferPool::NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// In an empty pool the first work finds 1 queued > 0 idle and starts a thread. A second one before
// that thread runs finds 2 > 1 and starts another; once a thread is idle again, 1 > 1 fails and it
// is woken instead.
void TRESTTransferPool::Run(std::function<void()> iWork)
{
    std::lock_guard lock(fLock);
    fQueue.push_back(std::move(iWork));
    // Each idle thread takes one piece of work, including those woken but not
    // running yet: with more work queued than that, one more thread starts
    // (counted idle from here on), or a request would wait behind handlers
    // that block.
    if (int(fQueue.size()) > fIdle && int(fThreads.size()) < fMaxThreads) {
        ++fIdle;
        fThreads.emplace_back([this] { Worker(); });
    } else {
        // Also reached at the thread limit; the work then waits until a worker comes back for it.
        fWorkReady.notify_one();
    }
}

int TRESTTransferPool::ThreadCount()
{
    std::lock_guard lock(fLock);
    return int(fThreads.size());
}

void TRESTTransferPool::Worker()
{
    BlockPipeSignal();
    std::unique_lock lock(fLock);
    // Counted idle by Run when it started this thread, and after each piece of work.
    for (;;) {
        // The condition is tested before sleeping, so work queued while this thread was busy is
        // found without a notification.
        fWorkReady.wait(lock, [this] { return fStopping || !fQueue.empty(); });
        --fIdle;
        // An empty queue here means the pool is stopping; while work remains, it is still run.
        if (fQueue.empty())
            return;
        std::function<void()> work = std::move(fQueue.front());
        fQueue.pop_front();
        lock.unlock();
        // The work catches its own errors; this keeps the thread.
        try {
            work();
        } catch (...) {
        }
        // Destroys what the work captured before the lock is taken again, so those destructors
        // neither hold up the pool nor deadlock by calling it.
        work = nullptr;
        lock.lock();
        ++fIdle;
    }
}

// The pool keeps the bare pointer: the watch and its channel must live until Unwatch.
void TRESTTransferPool::Watch(TWatch* iWatch)
{
    std::lock_guard lock(fLock);
    fWatches.push_back(iWatch);
}

void TRESTTransferPool::Unwatch(TWatch* iWatch)
{
    // The watchdog holds this lock for its whole round, so once this returns it no longer touches
    // the watch.
    std::lock_guard lock(fLock);
    fWatches.erase(std::remove(fWatches.begin(), fWatches.end(), iWatch), fWatches.end());
}

void TRESTTransferPool::Watchdog()
{
    std::unique_lock lock(fLock);
    // A quarter of the timeout within 10 to 500 ms: 1000 gives 250, 30000 gives 500.
    const auto period = std::chrono::milliseconds(std::clamp(fStallTimeoutMs / 4, 10, 500));
    // Yields false when the period has passed, which starts a round, and true once the pool stops.
    while (!fWatchdogWake.wait_for(lock, period, [this] { return fStopping; })) {
        const qint64 now = NowMs();
        for (TWatch* watch : fWatches) {
            const qint64 since = watch->WriteSince.load();
            // Abort runs under the pool's lock, so it must not call back into the pool. It is
            // repeated each round while the stamp stands, so it must bear several calls.
            if (since != 0 && now - since > fStallTimeoutMs)
                watch->Channel->Abort();
        }
    }
}
