#pragma once

// Helpers for tests of program objects: a handle that records what the bus
// hands it on the posting thread, a gate that holds a handler, and the
// application object the GUI queue needs.

#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/MessageTestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// A bus handle whose enqueue procedure records each message at once, on the
// posting thread: when a post returns, the test sees what was posted.
class TPostRecorder
{
public:
    explicit TPostRecorder(IMessageDispatcher& iBus)
        : fBus(iBus)
        , fHandle(iBus.CreateQueue([this](const TMessageRec& iMessage) { fMessages.Append(iMessage); }, false))
    {
    }
    ~TPostRecorder() { Close(); }
    TPostRecorder(const TPostRecorder&) = delete;
    TPostRecorder& operator=(const TPostRecorder&) = delete;

    TMessageHandle Handle() const { return fHandle; }
    // The handle leaves the bus: posts to it fail from now on.
    void Close()
    {
        if (!fClosed)
            fBus.DeleteQueue(fHandle);
        fClosed = true;
    }

    QList<TMessageRec> Messages() const { return fMessages.Items(); }
    QList<TMessageRec> MessagesOf(TMessageType iType) const
    {
        QList<TMessageRec> result;
        for (const TMessageRec& message : fMessages.Items()) {
            if (message.MessageType == iType)
                result.append(message);
        }
        return result;
    }
    bool WaitForCount(qsizetype iCount) const { return fMessages.WaitForCount(iCount); }

private:
    IMessageDispatcher& fBus;
    TRecorder<TMessageRec> fMessages;
    const TMessageHandle fHandle;
    bool fClosed = false;
};

// Holds a handler until the test lets it through (at most 10 s, so a broken
// test fails instead of hanging).
class TTestGate
{
public:
    // In the handler.
    void Pass()
    {
        std::unique_lock lock(fLock);
        fEntered = true;
        fChanged.notify_all();
        fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fOpen; });
    }

    bool WaitUntilEntered()
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fEntered; });
    }

    // Notifies under the lock: the handler may free the gate as soon as it passed.
    void Open()
    {
        std::lock_guard lock(fLock);
        fOpen = true;
        fChanged.notify_all();
    }

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fEntered = false;
    bool fOpen = false;
};

// The GUI queue needs the application object; one serves the whole test run.
inline void EnsureTestApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "ClassesTests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt objects must not outlive it at exit.
    new QCoreApplication(argc, argv);
}

// Runs the event loop until iDone or the deadline.
inline bool RunEventLoopUntil(const std::function<bool()>& iDone,
                              std::chrono::milliseconds iTimeout = std::chrono::seconds(10))
{
    if (iDone())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (iDone())
            loop.quit();
    });
    check.start(5);
    QTimer::singleShot(iTimeout, &loop, &QEventLoop::quit);
    loop.exec();
    return iDone();
}
