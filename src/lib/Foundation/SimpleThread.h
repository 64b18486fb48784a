#pragma once

// Worker threads: a named thread with an interruptible sleep, a periodic
// timer on a thread of its own and a fire-and-forget thread for one closure.

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

using TThreadProc = std::function<void()>;
using TAsyncProc = std::function<void()>;

// Runs its body once on a thread of its own. A body that loops tests
// IsTerminated after every WaitForEvent. An exception escaping the body ends
// the thread (written with qWarning), not the process.
//
// A body that uses its own TSimpleThread object must be created suspended and
// started once the owner holds the object.
class TSimpleThread
{
public:
    TSimpleThread(bool iCreateSuspended, TThreadProc iProc, QString iName);
    // Requests the stop, wakes the body and waits until it has returned. Not
    // allowed from the body itself. A thread never started runs no body.
    ~TSimpleThread();
    TSimpleThread(const TSimpleThread&) = delete;
    TSimpleThread& operator=(const TSimpleThread&) = delete;

    // Starts a thread created suspended.
    void Start();
    // Requests the stop and ends a WaitForEvent in progress.
    void Terminate();
    bool IsTerminated() const { return fTerminated.load(std::memory_order_acquire); }

    // The interruptible sleep, called only from the body: returns when
    // iTimeout ms have passed, on SignalEvent or on a stop request. A signal
    // given while the body was not waiting is kept, so the next call returns
    // at once (and consumes it): no wake-up is lost.
    void WaitForEvent(quint32 iTimeout);
    // Wakes the body's WaitForEvent; may be called from any thread.
    void SignalEvent();

    // The full name, for logs. The system keeps a shortened form (Linux
    // allows 15 bytes).
    QString Name() const;
    void SetThreadName(const QString& iName);

    // Empty until the thread has started.
    std::thread::id ThreadID() const { return fThreadID.load(std::memory_order_acquire); }
    bool CurrentThreadIsThis() const { return ThreadID() == std::this_thread::get_id(); }

private:
    void Execute();
    void ApplySystemName();

    TThreadProc fProc;
    std::atomic<bool> fTerminated{false};
    std::atomic<std::thread::id> fThreadID;

    std::mutex fEventLock;
    std::condition_variable fEventChanged;
    bool fEventPending = false;

    mutable std::mutex fNameLock;
    QString fName;
    bool fRunning = false; // fNativeHandle is valid
    std::thread::native_handle_type fNativeHandle{};

    std::thread fThread;
};

// Calls its procedure at once, then again each interval after the previous
// call has returned (the period stretches by the run time), on a thread of
// its own, until destroyed.
class TSimpleTimer
{
public:
    TSimpleTimer(quint32 iInterval, TThreadProc iProc, QString iName);
    // Waits for a call in progress; no call follows.
    ~TSimpleTimer() = default;
    TSimpleTimer(const TSimpleTimer&) = delete;
    TSimpleTimer& operator=(const TSimpleTimer&) = delete;

private:
    void TimerThreadProc();

    quint32 fInterval;
    TThreadProc fProc;
    // Declared last, so it is stopped before the members its body uses go.
    TSimpleThread fThread;
};

// One-off background work. The caller gets no handle, result or completion
// notice: the closure reports its outcome itself (as a rule by posting a
// message). An exception escaping the closure is written with qWarning.
class TAsyncThread
{
public:
    TAsyncThread() = delete;

    static void Run(TAsyncProc iProc, QString iName);
};
