#pragma once

// A TCP client that keeps one outgoing connection alive by itself. Its
// connect thread connects, watches the connection (about once a second),
// reconnects at once after a loss and retries 5 s after a failed attempt;
// it reports its state, log lines and errors through callbacks, which run on
// the client's threads, never on the owner's.
//
// The asynchronous kinds add a read and a write thread that exist only while
// a connection is up: TSimpleAsyncTCPClient lets the owner read (OnReceive
// is called over and over and blocks in its own read), and
// TSimpleBufferedAsyncTCPClient hands over every chunk received (OnData,
// OnDataString) and reports a silent second (OnNoData). Write queues bytes
// for the write thread; the queue is bounded.

#include "Foundation/SimpleThread.h"
#include "SimpleTCPClient/TCPConnection.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

enum TTCPConnectionState : quint8
{
    csDisabled,
    csConnecting,
    csConnected,
    csError,
};

enum TTCPLogLevel : quint8
{
    llInfo,
    llWarning,
    llError,
};

class TBaseSimpleTCPClient;

using TTCPNotifyEvent = std::function<void(TBaseSimpleTCPClient* iSender)>;
using TTCPConnectionStateEvent = std::function<void(TBaseSimpleTCPClient* iSender, TTCPConnectionState iState)>;
using TTCPLogEvent = std::function<void(TBaseSimpleTCPClient* iSender, TTCPLogLevel iLevel, const QString& iText)>;
using TTCPExceptionEvent = std::function<void(TBaseSimpleTCPClient* iSender, const std::exception& iException)>;
using TTCPDataEvent = std::function<void(TBaseSimpleTCPClient* iSender, const QByteArray& iData)>;

class TBaseSimpleTCPClient
{
public:
    TBaseSimpleTCPClient();
    // Disconnects and waits for the connect thread. An owner with hooks
    // (the asynchronous kinds) calls Shutdown in its own destructor first.
    virtual ~TBaseSimpleTCPClient();
    TBaseSimpleTCPClient(const TBaseSimpleTCPClient&) = delete;
    TBaseSimpleTCPClient& operator=(const TBaseSimpleTCPClient&) = delete;

    // Applied at the start of every attempt.
    QString Host() const;
    void SetHost(const QString& iValue);
    int Port() const { return fPort.load(); }
    void SetPort(int iValue) { fPort.store(iValue); }
    int ConnectTimeout() const { return fConnectTimeout.load(); }
    void SetConnectTimeout(int iMs) { fConnectTimeout.store(iMs); }
    int ReadTimeout() const { return fReadTimeout.load(); }
    void SetReadTimeout(int iMs) { fReadTimeout.store(iMs); }

    bool Active() const { return fActive.load(); }
    // Switching off waits until the connect thread is idle (csDisabled) and
    // its state change hook has returned, so it must not be called on that
    // thread, and that hook must not wait for a lock the caller may hold.
    void SetActive(bool iValue);
    TTCPConnectionState State() const { return fState.load(); }

    // The connect thread is "ConnectThread " and the postfix.
    QString ThreadNamePostfix() const;
    void SetThreadNamePostfix(const QString& iValue);

    TTCPConnection& Connection() { return fConnection; }

    // Set before switching on.
    TTCPNotifyEvent OnNewConnection;
    TTCPNotifyEvent OnDisconnect;
    TTCPConnectionStateEvent OnStateChange;
    TTCPLogEvent OnLog;
    TTCPExceptionEvent OnHandleException;

protected:
    // On the connect thread once a connection is up / after it ended.
    virtual void DoAfterConnect();
    virtual void DoAfterDisconnect();

    void Log(TTCPLogLevel iLevel, const QString& iText);
    // Stops the connect thread; the first thing of a destructor whose hooks
    // the thread may call.
    void Shutdown();

private:
    void SetState(TTCPConnectionState iState);
    void HandleException(const QString& iHook, const std::exception& iException);
    void ConnectThreadProc();
    void ConnectionLoop();

    std::atomic<bool> fActive{false};
    std::atomic<TTCPConnectionState> fState{csDisabled};
    // State changes in progress (their hook may still run after the state
    // is visible).
    std::atomic<int> fStateChanges{0};
    mutable std::mutex fSettingsLock;
    QString fHost;
    QString fThreadNamePostfix;
    std::atomic<int> fPort{0};
    std::atomic<int> fConnectTimeout{10000};
    std::atomic<int> fReadTimeout{0};
    TTCPConnection fConnection;
    std::unique_ptr<TSimpleThread> fConnectThread;
    // What the body uses: valid until the thread has been joined, while
    // the owning pointer is already cleared during Shutdown.
    TSimpleThread* fConnectThreadBody = nullptr;
};

class TBaseSimpleAsyncTCPClient : public TBaseSimpleTCPClient
{
public:
    // The most bytes waiting for the write thread; more are dropped.
    static constexpr qsizetype cMaxWriteBuffer = 4 * 1024 * 1024;

    TBaseSimpleAsyncTCPClient();
    ~TBaseSimpleAsyncTCPClient() override;

    // Queues the bytes and returns at once; bytes queued while no
    // connection is up go out right after the next one is made. Bytes
    // beyond the bound are dropped with a warning line.
    void Write(const QByteArray& iData);

protected:
    void DoAfterConnect() override;
    void DoAfterDisconnect() override;
    virtual void ReadThreadProc(TSimpleThread& iThread) = 0;

private:
    void WriteThreadProc();

    std::mutex fWriteBufferLock;
    QByteArray fWriteBuffer;
    std::unique_ptr<TSimpleThread> fReadThread;
    std::unique_ptr<TSimpleThread> fWriteThread;
    TSimpleThread* fReadThreadBody = nullptr;
    TSimpleThread* fWriteThreadBody = nullptr;
};

class TSimpleAsyncTCPClient final : public TBaseSimpleAsyncTCPClient
{
public:
    ~TSimpleAsyncTCPClient() override;

    // Must be set: called over and over on the read thread; it reads from
    // Connection() itself.
    TTCPNotifyEvent OnReceive;

protected:
    void ReadThreadProc(TSimpleThread& iThread) override;
};

class TSimpleBufferedAsyncTCPClient final : public TBaseSimpleAsyncTCPClient
{
public:
    ~TSimpleBufferedAsyncTCPClient() override;

    TTCPDataEvent OnData;
    // The same bytes as OnData, called right after it.
    TTCPDataEvent OnDataString;
    TTCPNotifyEvent OnNoData;

protected:
    void ReadThreadProc(TSimpleThread& iThread) override;
};
