/*
 * Keeps a TCP connection open from a background thread and reports its changes through hooks.
 * SetActive wakes the connect thread, whose ConnectionLoop connects, watches the connection and
 * tries again until switched off. The asynchronous clients add a read and a write thread per
 * connection: DoAfterConnect starts them, DoAfterDisconnect joins them, and Write only fills a
 * buffer that the write thread empties. Connection and data hooks run on these threads, so
 * handlers must be ready for that.
 */
#include "SimpleTCPClient/SimpleTCPClient.h"

#include <QThread>

#include <cassert>

namespace {

QString ThreadName(const QString& iBase, const QString& iPostfix)
{
    return iPostfix.isEmpty() ? iBase : iBase + u' ' + iPostfix;
}

} // namespace

// ---- TBaseSimpleTCPClient ----

TBaseSimpleTCPClient::TBaseSimpleTCPClient()
{
    fConnectThread = std::make_unique<TSimpleThread>(
        true, [this] { ConnectThreadProc(); }, QStringLiteral("ConnectThread"));
    fConnectThreadBody = fConnectThread.get();
    // Started after fConnectThreadBody is set, because the body reads it at once. While fActive is
    // false the body just waits, so a derived class can finish its construction.
    fConnectThread->Start();
}

TBaseSimpleTCPClient::~TBaseSimpleTCPClient()
{
    Shutdown();
}

void TBaseSimpleTCPClient::Shutdown()
{
    if (!fConnectThread)
        return;
    // Cleared before Disconnect, or the connect thread could take the closed connection for a lost
    // one and connect again.
    fActive.store(false);
    fConnection.Disconnect();
    fConnectThread->Terminate();
    // Joins the body, which runs on through fConnectThreadBody meanwhile.
    std::unique_ptr<TSimpleThread> thread;
    thread.swap(fConnectThread);
    thread.reset();
}

QString TBaseSimpleTCPClient::Host() const
{
    std::lock_guard lock(fSettingsLock);
    return fHost;
}

void TBaseSimpleTCPClient::SetHost(const QString& iValue)
{
    std::lock_guard lock(fSettingsLock);
    fHost = iValue;
}

QString TBaseSimpleTCPClient::ThreadNamePostfix() const
{
    std::lock_guard lock(fSettingsLock);
    return fThreadNamePostfix;
}

void TBaseSimpleTCPClient::SetThreadNamePostfix(const QString& iValue)
{
    {
        std::lock_guard lock(fSettingsLock);
        fThreadNamePostfix = iValue;
    }
    if (fConnectThread)
        fConnectThread->SetThreadName(ThreadName(QStringLiteral("ConnectThread"), iValue));
}

void TBaseSimpleTCPClient::SetActive(bool iValue)
{
    if (fActive.exchange(iValue) == iValue)
        return;
    if (fConnectThread)
        fConnectThread->SignalEvent();
    if (iValue)
        return;
    // The connect thread itself sets csDisabled, so waiting for that state inside one of its hooks
    // would never end.
    assert(!fConnectThread || !fConnectThread->CurrentThreadIsThis());
    fConnection.Disconnect();
    // The owner may be destroyed once this returns: the hook of the last
    // change must be done with it.
    while ((fState.load() != csDisabled || fStateChanges.load() != 0) && fConnectThread)
        QThread::msleep(10);
}

void TBaseSimpleTCPClient::SetState(TTCPConnectionState iState)
{
    // Counted before the state shows, so a switch-off that sees the state
    // also sees the hook still running.
    fStateChanges.fetch_add(1);
    // Counts down on every way out, also when OnStateChange raises; SetActive(false) would
    // otherwise wait for ever.
    struct TDone
    {
        std::atomic<int>& Count;
        ~TDone() { Count.fetch_sub(1); }
    } done{fStateChanges};
    if (fState.exchange(iState) == iState)
        return;
    if (OnStateChange)
        OnStateChange(this, iState);
}

void TBaseSimpleTCPClient::Log(TTCPLogLevel iLevel, const QString& iText)
{
    if (OnLog)
        OnLog(this, iLevel, iText);
}

void TBaseSimpleTCPClient::HandleException(const QString& iHook, const std::exception& iException)
{
    const auto* own = dynamic_cast<const Exception*>(&iException);
    Log(llError, QStringLiteral("%1: %2").arg(iHook, own ? own->Message() : QString::fromUtf8(iException.what())));
    if (OnHandleException)
        OnHandleException(this, iException);
}

void TBaseSimpleTCPClient::DoAfterConnect()
{
    if (OnNewConnection)
        OnNewConnection(this);
}

void TBaseSimpleTCPClient::DoAfterDisconnect()
{
    if (OnDisconnect)
        OnDisconnect(this);
}

void TBaseSimpleTCPClient::ConnectThreadProc()
{
    TSimpleThread& thread = *fConnectThreadBody;
    while (!thread.IsTerminated()) {
        if (!fActive.load()) {
            // SetActive signals the event, so switching on does not have to wait out the timeout.
            thread.WaitForEvent(10000);
            continue;
        }
        try {
            ConnectionLoop();
        } catch (const std::exception& error) {
            // A callback of the owner failed; the thread carries on.
            Log(llError, QString::fromUtf8(error.what()));
        }
        // Reached whether ConnectionLoop returned or raised; SetActive(false) waits for this
        // state. If the client is still active after a failed callback, the next pass connects
        // again.
        SetState(csDisabled);
    }
    SetState(csDisabled);
}

void TBaseSimpleTCPClient::ConnectionLoop()
{
    TSimpleThread& thread = *fConnectThreadBody;
    // The wake-up of switching on may still be pending: it must not cut
    // the first pause after a failed attempt short.
    thread.WaitForEvent(0);
    while (fActive.load() && !thread.IsTerminated()) {
        SetState(csConnecting);
        // Read anew for each attempt, so a changed host or port takes effect at the next one.
        const QString host = Host();
        const int port = Port();
        if (fReadTimeout.load() > 0)
            fConnection.SetReadTimeout(fReadTimeout.load());
        Log(llInfo, QStringLiteral("Connecting to %1:%2").arg(host).arg(port));
        try {
            fConnection.Connect(host, port, fConnectTimeout.load());
            // The Disconnect of the switch-off may have come before there was a connection to
            // close, so the flag is read again.
            if (!fActive.load()) {
                // Switched off while the attempt ran.
                fConnection.Disconnect();
                return;
            }
            Log(llInfo, QStringLiteral("Connection to %1:%2 established").arg(host).arg(port));
        } catch (const Exception& error) {
            if (!fActive.load())
                return;
            SetState(csError);
            Log(llError, QStringLiteral("Unable to connect: %1").arg(error.Message()));
            // SetActive(false) signals the event and so ends this pause early. A lost connection,
            // by contrast, is retried without a pause.
            thread.WaitForEvent(5000);
            continue;
        }
        SetState(csConnected);
        try {
            DoAfterConnect();
        } catch (const std::exception& error) {
            // A failing hook does not end the connection. DoAfterDisconnect still runs later, so
            // it must cope with a DoAfterConnect that was cut short.
            HandleException(QStringLiteral("DoAfterConnect"), error);
        }
        while (fActive.load() && !thread.IsTerminated() && fConnection.Connected())
            thread.WaitForEvent(1000);
        // Closed before DoAfterDisconnect joins the read thread, which may still be waiting for
        // data. Clearing the buffer keeps leftover bytes out of the next connection.
        fConnection.Disconnect();
        fConnection.ClearInputBuffer();
        try {
            DoAfterDisconnect();
        } catch (const std::exception& error) {
            HandleException(QStringLiteral("DoAfterDisconnect"), error);
        }
        if (fActive.load() && !thread.IsTerminated()) {
            SetState(csError);
            Log(llError, QStringLiteral("Connection lost"));
        } else {
            Log(llError, QStringLiteral("Connection closed"));
            return;
        }
    }
}

// ---- TBaseSimpleAsyncTCPClient ----

TBaseSimpleAsyncTCPClient::TBaseSimpleAsyncTCPClient() = default;

TBaseSimpleAsyncTCPClient::~TBaseSimpleAsyncTCPClient()
{
    // The connect thread must be joined while the overrides of this class still exist; the base
    // destructor's Shutdown then finds no thread and returns.
    Shutdown();
}

void TBaseSimpleAsyncTCPClient::Write(const QByteArray& iData)
{
    {
        std::lock_guard lock(fWriteBufferLock);
        // A block is taken whole or dropped whole. Without a connection the data stays buffered
        // for the next write thread.
        if (fWriteBuffer.size() + iData.size() > cMaxWriteBuffer) {
            Log(llWarning, QStringLiteral("Write buffer full, %1 bytes dropped").arg(iData.size()));
            return;
        }
        fWriteBuffer.append(iData);
        // Signalled under the lock, so DoAfterDisconnect cannot take the thread away between the
        // test and the call.
        if (fWriteThread)
            fWriteThread->SignalEvent();
    }
}

void TBaseSimpleAsyncTCPClient::DoAfterConnect()
{
    const QString postfix = ThreadNamePostfix();
    // The bodies get their thread objects once these exist (created suspended).
    fReadThread = std::make_unique<TSimpleThread>(
        true, [this] { ReadThreadProc(*fReadThreadBody); }, ThreadName(QStringLiteral("ReadThread"), postfix));
    fReadThreadBody = fReadThread.get();
    fReadThread->Start();
    {
        std::lock_guard lock(fWriteBufferLock);
        fWriteThread = std::make_unique<TSimpleThread>(
            true, [this] { WriteThreadProc(); }, ThreadName(QStringLiteral("WriteThread"), postfix));
        fWriteThreadBody = fWriteThread.get();
        fWriteThread->Start();
    }
    // Called last, so OnNewConnection finds both threads started.
    TBaseSimpleTCPClient::DoAfterConnect();
}

void TBaseSimpleAsyncTCPClient::DoAfterDisconnect()
{
    if (fReadThread)
        fReadThread->Terminate();
    fReadThread.reset();
    std::unique_ptr<TSimpleThread> writeThread;
    {
        std::lock_guard lock(fWriteBufferLock);
        // Taken out under the lock, so Write no longer signals it, but joined outside: the body
        // needs the same lock to finish its pass.
        writeThread.swap(fWriteThread);
    }
    writeThread.reset();
    {
        std::lock_guard lock(fWriteBufferLock);
        // Unsent data belongs to the ended connection and must not reach the next one.
        fWriteBuffer.clear();
    }
    TBaseSimpleTCPClient::DoAfterDisconnect();
}

void TBaseSimpleAsyncTCPClient::WriteThreadProc()
{
    TSimpleThread& thread = *fWriteThreadBody;
    while (!thread.IsTerminated()) {
        QByteArray pending;
        {
            std::lock_guard lock(fWriteBufferLock);
            // The swap keeps the lock short, so callers of Write do not wait while the socket
            // takes the data.
            pending.swap(fWriteBuffer);
        }
        if (!pending.isEmpty()) {
            try {
                Connection().Write(pending);
            } catch (const Exception&) {
                // What the peer did not take is lost; the watch notices the end.
            }
        }
        thread.WaitForEvent(10);
    }
}

// ---- TSimpleAsyncTCPClient ----

TSimpleAsyncTCPClient::~TSimpleAsyncTCPClient()
{
    Shutdown();
}

void TSimpleAsyncTCPClient::ReadThreadProc(TSimpleThread& iThread)
{
    assert(OnReceive && "OnReceive event is not set");
    while (!iThread.IsTerminated()) {
        try {
            // Called again as soon as it returns, so the handler itself has to wait for data.
            OnReceive(this);
        } catch (const ESocketError& error) {
            // A connection closed by switching the client off is no read error.
            if (!iThread.IsTerminated() && Active())
                Log(llError, QStringLiteral("Read error: %1").arg(error.Message()));
            // Ends the connection for ConnectionLoop too, which then joins this thread and
            // connects again if the client is still active.
            Connection().Disconnect();
            return;
        } catch (const std::exception&) {
            // The handler's own failure; it is called again.
        }
    }
}

// ---- TSimpleBufferedAsyncTCPClient ----

TSimpleBufferedAsyncTCPClient::~TSimpleBufferedAsyncTCPClient()
{
    Shutdown();
}

void TSimpleBufferedAsyncTCPClient::ReadThreadProc(TSimpleThread& iThread)
{
    try {
        while (!iThread.IsTerminated()) {
            // The limited wait lets the loop notice termination on a quiet line, and gives
            // OnNoData its turns.
            if (Connection().WaitForData(1000)) {
                const QByteArray data = Connection().ReadAvailable();
                if (data.isEmpty())
                    continue;
                if (OnData)
                    OnData(this, data);
                if (OnDataString)
                    OnDataString(this, data);
            } else if (OnNoData) {
                OnNoData(this);
            }
        }
    } catch (const std::exception&) {
        // Reading resumes with the next connection.
    }
}
