/*
 * Drives TAsyncQueue from the outside to pin down item order, the retry of refused items and
 * shutdown. The usual path is that the handler records what it gets and fulfils a promise, while
 * the test thread waits on the matching future before it looks at the record. That wait is what
 * orders the handler's writes before the test's reads where no lock is used. State a handler
 * touches is declared before the queue, so that it outlives the queue and a late call.
 */
#include "Foundation/AsyncQueue.h"

#include <QString>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A wait ends as soon as its future is ready, so the full time is spent only when a test is
// failing.
constexpr auto cDeadline = std::chrono::seconds(5);

// Waits without taking the value, so get() may still be called afterwards. A timeout gives false.
template <class T>
bool IsReady(std::future<T>& iFuture)
{
    return iFuture.wait_for(cDeadline) == std::future_status::ready;
}

TEST(AsyncQueueTest, ItemsFromTwoProducersAreProcessedInFifoOrder)
{
    constexpr int cPerProducer = 1000;
    std::vector<int> processed;
    std::promise<void> allProcessed;
    TAsyncQueue<int> queue(true, QStringLiteral("OrderQueue"));
    queue.SetOnProcessItem([&](TAsyncQueue<int>&, const int& iItem, bool&) {
        processed.push_back(iItem);
        // The size grows by one per call, so it equals 2000 just once; a second set_value would
        // throw.
        if (processed.size() == 2 * cPerProducer)
            allProcessed.set_value();
    });
    queue.Start();

    // Enqueued under a lock of the test's own, so `enqueued` is the FIFO's order.
    std::mutex enqueueLock;
    std::vector<int> enqueued;
    const auto produce = [&](int iFirst) {
        for (int i = 0; i < cPerProducer; ++i) {
            // Held across both the record and the Enqueue. Released in between, the other producer
            // could get its item in first and the two orders would differ.
            std::lock_guard lock(enqueueLock);
            enqueued.push_back(iFirst + i);
            queue.Enqueue(iFirst + i);
        }
    };
    std::thread first(produce, 0);
    // The ranges 0 to 999 and 100000 to 100999 do not overlap, so a value in a failure message
    // tells its producer.
    std::thread second(produce, 100000);
    first.join();
    second.join();

    // Taking the future this late is fine: the promise keeps its result even if the handler has
    // already fulfilled it.
    std::future<void> done = allProcessed.get_future();
    ASSERT_TRUE(IsReady(done));
    EXPECT_EQ(processed, enqueued);
}

TEST(AsyncQueueTest, RefusedItemIsRetriedBeforeLaterItems)
{
    constexpr quint32 cRetryDelay = 10;
    int refusalsLeft = 2;
    std::vector<QString> calls;
    std::promise<void> lastProcessed;
    TAsyncQueue<QString> queue(true, QStringLiteral("RetryQueue"), TAsyncQueue<QString>::cIdleWait, cRetryDelay);
    queue.SetOnProcessItem([&](TAsyncQueue<QString>&, const QString& iItem, bool& ioProcessed) {
        calls.push_back(iItem);
        if (iItem == QLatin1String("A") && refusalsLeft > 0) {
            --refusalsLeft;
            ioProcessed = false;
            return;
        }
        if (iItem == QLatin1String("C"))
            lastProcessed.set_value();
    });
    // Queued before Start, so B and C are already waiting when A is refused and could overtake it.
    for (const char* item : {"A", "B", "C"})
        queue.Enqueue(QString::fromLatin1(item));
    queue.Start();

    std::future<void> done = lastProcessed.get_future();
    ASSERT_TRUE(IsReady(done));
    // A is refused with 2 and then 1 refusals left, accepted on the third call, and only then do B
    // and C follow.
    EXPECT_EQ(calls, (std::vector<QString>{"A", "A", "A", "B", "C"}));
}

// Items enqueued while the head waits for its retry do not cut the wait
// short, so a handler that keeps refusing never runs hot.
TEST(AsyncQueueTest, EnqueueingDoesNotShortenTheRetryDelay)
{
    using TClock = std::chrono::steady_clock;
    constexpr quint32 cRetryDelay = 300;
    std::mutex callLock;
    std::vector<TClock::time_point> calls;
    std::promise<void> retried;
    std::promise<void> refused;
    TAsyncQueue<int> queue(true, QStringLiteral("DelayQueue"), TAsyncQueue<int>::cIdleWait, cRetryDelay);
    queue.SetOnProcessItem([&](TAsyncQueue<int>&, const int& iItem, bool& ioProcessed) {
        std::lock_guard lock(callLock);
        if (iItem != 1)
            return;
        calls.push_back(TClock::now());
        // The first call refuses item 1 and the second accepts it, so each of the two promises is
        // fulfilled once.
        ioProcessed = calls.size() > 1;
        (calls.size() == 1 ? refused : retried).set_value();
    });
    queue.Enqueue(1);
    queue.Start();
    std::future<void> firstCall = refused.get_future();
    ASSERT_TRUE(IsReady(firstCall));
    // Items 2 to 49 arrive over at least 48 * 2 = 96 ms, aimed at the 300 ms wait; if an Enqueue
    // woke the retry, the second call would come too early.
    for (int item = 2; item < 50; ++item) {
        queue.Enqueue(item);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    std::future<void> done = retried.get_future();
    ASSERT_TRUE(IsReady(done));
    // The handler may still be working through the later items. Locals die in reverse order, so
    // this lock is released before the queue is destroyed.
    std::lock_guard lock(callLock);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_GE(calls[1] - calls[0], std::chrono::milliseconds(cRetryDelay));
}

TEST(AsyncQueueTest, HandlerMayEnqueue)
{
    std::promise<void> followUpProcessed;
    TAsyncQueue<QString> queue(true, QStringLiteral("ChainQueue"));
    // A queue that held a plain lock while calling the handler would deadlock on this Enqueue, and
    // the wait below would time out.
    queue.SetOnProcessItem([&](TAsyncQueue<QString>& iSender, const QString& iItem, bool&) {
        if (iItem == QLatin1String("first"))
            iSender.Enqueue(QStringLiteral("follow-up"));
        else
            followUpProcessed.set_value();
    });
    queue.Start();
    queue.Enqueue(QStringLiteral("first"));

    std::future<void> done = followUpProcessed.get_future();
    EXPECT_TRUE(IsReady(done));
}

TEST(AsyncQueueTest, DestroyingWithItemsPendingProcessesNone)
{
    std::atomic<int> calls{0};
    {
        TAsyncQueue<int> queue(true, QStringLiteral("NeverStarted"));
        queue.Enqueue(1);
        queue.SetOnProcessItem([&calls](TAsyncQueue<int>&, const int&, bool&) { ++calls; });
    }
    EXPECT_EQ(calls, 0);

    // Item 1 is refused every time, so 2 and 3 stay queued behind it; the
    // queue is destroyed during the first call.
    std::vector<int> seen;
    // Set as the last step of a call, so reading true after reset() shows that the destructor
    // waited for the running call.
    std::atomic<bool> callReturned{false};
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto queue = std::make_unique<TAsyncQueue<int>>(true, QStringLiteral("Pending"));
    queue->SetOnProcessItem([&](TAsyncQueue<int>&, const int& iItem, bool& ioProcessed) {
        seen.push_back(iItem);
        // Just the first call signals and blocks; a retry must pass straight through, as `entered`
        // can be fulfilled only once.
        if (seen.size() == 1) {
            entered.set_value();
            released.wait();
        }
        ioProcessed = false;
        callReturned = true;
    });
    for (int item : {1, 2, 3})
        queue->Enqueue(item);
    queue->Start();
    std::future<void> inCall = entered.get_future();
    ASSERT_TRUE(IsReady(inCall));

    // Runs on a thread of its own because the destructor waits for the handler, which in turn
    // waits for the release given below.
    std::future<bool> destroyed = std::async(std::launch::async, [&] {
        queue.reset();
        return callReturned.load();
    });
    release.set_value();
    ASSERT_TRUE(IsReady(destroyed));
    EXPECT_TRUE(destroyed.get());
    // The number of retries is left open: the expected list is as long as `seen` and all ones, so
    // any 2 or 3 fails.
    EXPECT_EQ(seen, std::vector<int>(seen.size(), 1));
}

} // namespace
