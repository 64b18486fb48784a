/*
 * Runs bodies on threads and timers and hands results back through promises, so the tests wait for
 * events up to a deadline instead of sleeping. With true as first argument a TSimpleThread holds
 * its body back until Start(); with false the body runs without that call. Bodies that use their
 * own thread object rely on the first form. Exceptions that leave a body are observed through the
 * qWarning text TWarningCapture collects.
 */
#include "Foundation/SimpleThread.h"

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

using namespace std::chrono_literals;

// An upper bound, not a delay: a wait ends as soon as its event comes, so a generous value costs
// time only when a test fails.
constexpr auto cDeadline = 5s;
// Far longer than any deadline: a wait of this length that ends in time was woken.
constexpr quint32 cLongWait = 60000;

// Leaves the value in the future for a later get(). Because get() would block without limit after
// a false result, callers that need the value use ASSERT_TRUE here.
template <class T>
bool IsReady(std::future<T>& iFuture)
{
    return iFuture.wait_for(cDeadline) == std::future_status::ready;
}

QByteArray SystemNameOfCurrentThread()
{
    // Linux limits a thread name to 16 bytes including the terminating zero, which leaves 15 for
    // text.
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return QByteArray(name);
}

// Collects qWarning output while alive.
class TWarningCapture
{
public:
    TWarningCapture()
    {
        // Set before the handler is installed, since a warning from another thread may call
        // Handler at once and Handler uses sActive unchecked. The destructor goes the opposite way
        // for the same reason. With one static pointer, captures must not overlap.
        sActive = this;
        fPrevious = qInstallMessageHandler(&TWarningCapture::Handler);
    }
    ~TWarningCapture()
    {
        qInstallMessageHandler(fPrevious);
        sActive = nullptr;
    }

    // The first warning, or an empty string when none came in time.
    QString WaitForWarning()
    {
        std::unique_lock lock(fLock);
        // The predicate is tested before sleeping, so a warning that came before this call is
        // found too.
        fArrived.wait_for(lock, cDeadline, [this] { return !fWarnings.isEmpty(); });
        return fWarnings.value(0);
    }

private:
    static void Handler(QtMsgType iType, const QMessageLogContext&, const QString& iText)
    {
        // Other message types are dropped while the capture lives; they are not passed on to
        // fPrevious.
        if (iType != QtWarningMsg)
            return;
        // Notified under the lock: the capture may go as soon as the waiter wakes.
        std::lock_guard lock(sActive->fLock);
        sActive->fWarnings.append(iText);
        sActive->fArrived.notify_all();
    }

    static inline TWarningCapture* sActive = nullptr;
    QtMessageHandler fPrevious = nullptr;
    std::mutex fLock;
    std::condition_variable fArrived;
    QStringList fWarnings;
};

TEST(SimpleThreadTest, BodyRunsOnItsOwnThreadAndKnowsIt)
{
    std::promise<std::thread::id> bodyThread;
    bool bodySawItself = false;
    std::unique_ptr<TSimpleThread> thread;
    // The body reads the variable being assigned here. Holding it back until Start() ensures that
    // thread is already set by then; a body started at once could find it null.
    thread = std::make_unique<TSimpleThread>(true, [&] {
        bodySawItself = thread->CurrentThreadIsThis();
        bodyThread.set_value(std::this_thread::get_id());
    }, QStringLiteral("Worker"));
    EXPECT_EQ(thread->ThreadID(), std::thread::id());

    thread->Start();
    std::future<std::thread::id> ran = bodyThread.get_future();
    ASSERT_TRUE(IsReady(ran));
    const std::thread::id id = ran.get();
    EXPECT_EQ(id, thread->ThreadID());
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_TRUE(bodySawItself);
    EXPECT_FALSE(thread->CurrentThreadIsThis());
}

TEST(SimpleThreadTest, ThreadNeverStartedRunsNoBody)
{
    std::atomic<bool> ran{false};
    {
        TSimpleThread thread(true, [&ran] { ran = true; }, QStringLiteral("Idle"));
    }
    // Checked after the inner block, so that destroying an unstarted thread is covered as well.
    EXPECT_FALSE(ran);
}

TEST(SimpleThreadTest, WaitReturnsAtOnceAfterStopRequest)
{
    std::promise<bool> waited;
    std::unique_ptr<TSimpleThread> thread;
    thread = std::make_unique<TSimpleThread>(true, [&] {
        thread->WaitForEvent(cLongWait);
        waited.set_value(thread->IsTerminated());
    }, QStringLiteral("Stopped"));
    // Terminate() before Start() does not suppress the body: it runs, its 60-second wait returns
    // at once and IsTerminated() is already true.
    thread->Terminate();
    thread->Start();

    std::future<bool> returned = waited.get_future();
    ASSERT_TRUE(IsReady(returned));
    EXPECT_TRUE(returned.get());
}

TEST(SimpleThreadTest, SignalEndsLongWait)
{
    std::promise<void> waiting;
    std::promise<void> woken;
    std::unique_ptr<TSimpleThread> thread;
    thread = std::make_unique<TSimpleThread>(true, [&] {
        // Announced just before the wait, so SignalEvent() may still arrive ahead of it. The test
        // passes either way, because a signal is kept for the next wait.
        waiting.set_value();
        thread->WaitForEvent(cLongWait);
        woken.set_value();
    }, QStringLiteral("Sleeper"));
    thread->Start();
    std::future<void> isWaiting = waiting.get_future();
    ASSERT_TRUE(IsReady(isWaiting));

    thread->SignalEvent();
    std::future<void> isWoken = woken.get_future();
    EXPECT_TRUE(IsReady(isWoken));
}

// A signal given while the body is busy must not be lost: the next wait
// returns at once and consumes it, however many signals came.
TEST(SimpleThreadTest, SignalWhileNotWaitingIsKeptForTheNextWait)
{
    constexpr auto cShortWait = 50ms;
    std::promise<void> firstWaitReturned;
    std::promise<std::chrono::steady_clock::duration> secondWait;
    std::unique_ptr<TSimpleThread> thread;
    thread = std::make_unique<TSimpleThread>(true, [&] {
        thread->WaitForEvent(cLongWait);
        firstWaitReturned.set_value();
        const auto start = std::chrono::steady_clock::now();
        thread->WaitForEvent(static_cast<quint32>(cShortWait.count()));
        secondWait.set_value(std::chrono::steady_clock::now() - start);
    }, QStringLiteral("Busy"));
    // Both signals precede the first wait, which must take them together. If they were counted,
    // the second wait would return almost immediately and miss the 50 ms lower bound.
    thread->SignalEvent();
    thread->SignalEvent();
    thread->Start();

    std::future<void> first = firstWaitReturned.get_future();
    ASSERT_TRUE(IsReady(first));
    std::future<std::chrono::steady_clock::duration> second = secondWait.get_future();
    ASSERT_TRUE(IsReady(second));
    EXPECT_GE(second.get(), cShortWait);
}

TEST(SimpleThreadTest, SystemKeepsShortenedNameObjectKeepsFullName)
{
    struct TRow
    {
        const char* name;
        const char* systemName;
    };
    // A leading "DispatchThread" or "MessageThread" shrinks to DT or MT, then the result is cut to
    // 15 bytes: "MT TPlaybackControl" has 19 and loses "trol". The umlauts take 16 bytes, and
    // since byte 15 would be half a character, seven of them (14 bytes) remain.
    const TRow rows[] = {
        {"DelayThread", "DelayThread"},
        {"DispatchThread Default", "DT Default"},
        {"MessageThread TPlaybackControl", "MT TPlaybackCon"},
        {"LogicEngineSetParameterQueueThread", "LogicEngineSetP"},
        // 16 bytes of two-byte characters: the cut must not split one.
        {"ÄÄÄÄÄÄÄÄ", "ÄÄÄÄÄÄÄ"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        std::promise<QByteArray> systemName;
        // Declared after the promise its body uses, so it is destroyed before it.
        TSimpleThread thread(false, [&systemName] { systemName.set_value(SystemNameOfCurrentThread()); }, name);
        std::future<QByteArray> result = systemName.get_future();
        ASSERT_TRUE(IsReady(result));
        EXPECT_EQ(result.get(), QByteArray(row.systemName));
        EXPECT_EQ(thread.Name(), name);
    }
}

TEST(SimpleThreadTest, RenameReachesTheSystem)
{
    std::promise<QByteArray> renamed;
    std::unique_ptr<TSimpleThread> thread;
    thread = std::make_unique<TSimpleThread>(true, [&] {
        thread->WaitForEvent(cLongWait);
        renamed.set_value(SystemNameOfCurrentThread());
    }, QStringLiteral("Before"));
    thread->Start();
    // The rename has to come before the signal: the body reads its system name only after waking,
    // and would otherwise possibly still see "Before".
    thread->SetThreadName(QStringLiteral("After"));
    thread->SignalEvent();
    std::future<QByteArray> name = renamed.get_future();
    ASSERT_TRUE(IsReady(name));
    EXPECT_EQ(name.get(), QByteArray("After"));
}

TEST(SimpleThreadTest, ExceptionEndsTheThreadNotTheProcess)
{
    // Outside the inner block, so the handler stays installed until the thread object is gone.
    TWarningCapture warnings;
    {
        TSimpleThread thread(false, [] { throw std::runtime_error("disk full"); }, QStringLiteral("Failing"));
        const QString warning = warnings.WaitForWarning();
        EXPECT_TRUE(warning.contains(QStringLiteral("Failing"))) << warning.toStdString();
        EXPECT_TRUE(warning.contains(QStringLiteral("disk full"))) << warning.toStdString();
    }
}

TEST(SimpleTimerTest, CallsAtOnceThenAfterEachInterval)
{
    {
        std::promise<void> called;
        // The interval is 60 seconds and the deadline 5, so a call seen in time cannot be one that
        // followed an interval.
        TSimpleTimer timer(cLongWait, [&called] { called.set_value(); }, QStringLiteral("SlowTimer"));
        std::future<void> first = called.get_future();
        EXPECT_TRUE(IsReady(first));
    }
    std::atomic<int> calls{0};
    std::promise<void> thirdCall;
    TSimpleTimer timer(10, [&] {
        // Tests for exactly 3 because the timer goes on calling, and a second set_value on the
        // same promise would throw.
        if (++calls == 3)
            thirdCall.set_value();
    }, QStringLiteral("FastTimer"));
    std::future<void> third = thirdCall.get_future();
    EXPECT_TRUE(IsReady(third));
}

TEST(SimpleTimerTest, DestroyDuringCallWaitsForItAndCallsNoMore)
{
    std::atomic<int> calls{0};
    std::atomic<bool> callReturned{false};
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The first call blocks until released, which keeps it in progress while another thread
    // destroys the timer. The long interval keeps a regular second call out of the test, so calls
    // must stay at 1.
    auto timer = std::make_unique<TSimpleTimer>(cLongWait, [&] {
        if (++calls == 1) {
            entered.set_value();
            released.wait();
        }
        callReturned = true;
    }, QStringLiteral("BlockedTimer"));
    std::future<void> inCall = entered.get_future();
    ASSERT_TRUE(IsReady(inCall));

    // launch::async is required: a deferred task would not start before get(), and IsReady would
    // report false. callReturned is read right after reset(), so it is true only if the destructor
    // waited for the running call.
    std::future<bool> destroyed = std::async(std::launch::async, [&] {
        timer.reset();
        return callReturned.load();
    });
    release.set_value();
    ASSERT_TRUE(IsReady(destroyed));
    EXPECT_TRUE(destroyed.get());
    EXPECT_EQ(calls, 1);
}

TEST(AsyncThreadTest, RunsClosureOnANamedThread)
{
    // Shared: nobody waits for the thread, so it must not outlive what it uses.
    auto ran = std::make_shared<std::promise<std::pair<std::thread::id, QByteArray>>>();
    std::future<std::pair<std::thread::id, QByteArray>> result = ran->get_future();
    TAsyncThread::Run([ran] {
        ran->set_value({std::this_thread::get_id(), SystemNameOfCurrentThread()});
    }, QStringLiteral("HttpRequest"));
    ASSERT_TRUE(IsReady(result));
    const auto [id, name] = result.get();
    EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(name, QByteArray("HttpRequest"));
}

TEST(AsyncThreadTest, EscapedExceptionIsWrittenNotFatal)
{
    TWarningCapture warnings;
    TAsyncThread::Run([] { throw std::runtime_error("no route to host"); }, QStringLiteral("HttpRequest"));
    // There is no thread object to join here, so the arrival of the warning is the test's sole
    // sign that the closure ran and threw.
    const QString warning = warnings.WaitForWarning();
    EXPECT_TRUE(warning.contains(QStringLiteral("HttpRequest"))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("no route to host"))) << warning.toStdString();
}

} // namespace
