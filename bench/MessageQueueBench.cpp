/*
 * Posts messages through a fake instance's dispatcher to thread queues and measures how soon their
 * handlers have run. Poster and handler meet at an atomic counter: the handler adds to it and
 * notifies, the poster sleeps until the count reaches its own running total. The counters are not
 * reset between iterations, so that total keeps growing. The throughput cases wait once per batch,
 * the latency case after each message.
 */
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Foundation/StringsAdapter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A thread queue whose handler only counts; lets the poster wait for the count.
class TCountingQueue
{
public:
    explicit TCountingQueue(IInstanceData* iInstance)
        : fQueue(iInstance, QStringLiteral("TBenchOwner"), false, nullptr,
                 [this](const TMessageRec&, int, bool) {
                     fDelivered.fetch_add(1, std::memory_order_release);
                     // Waking one thread is enough, as each queue has a single waiter.
                     fDelivered.notify_one();
                 })
    {
    }

    TMessageHandle Handle() const { return fQueue.GetHandle(); }

    void WaitForDelivered(qint64 iCount)
    {
        // wait returns at once if the count no longer equals seen, so a delivery between the load
        // and the wait is not missed. The loop is needed because a wake-up may come well short of
        // iCount.
        for (qint64 seen = fDelivered.load(std::memory_order_acquire); seen < iCount;
             seen = fDelivered.load(std::memory_order_acquire))
            fDelivered.wait(seen, std::memory_order_acquire);
    }

private:
    // Declared before fQueue, so it exists before the handler can run and outlives the queue whose
    // handler uses it.
    std::atomic<qint64> fDelivered{0};
    TThreadMessageQueue fQueue;
};

constexpr int cBatch = 100000;

void PostBatch(IMessageDispatcher& iDispatcher, TMessageHandle iHandle)
{
    const TMessageRec message = TMessageRec::Create(1, MSG_CHANGE, {QVariant(4)}, nullptr);
    for (int i = 0; i < cBatch; ++i)
        iDispatcher.PostMessage(iHandle, message);
}

// One poster, one thread queue: posted and delivered per second.
void BM_MessageQueue_OnePosterOneQueue(benchmark::State& ioState)
{
    TFakeInstanceData instance;
    TCountingQueue queue(&instance);
    qint64 posted = 0;
    for (auto _ : ioState) {
        PostBatch(*instance.GetMessageDispatcher(), queue.Handle());
        posted += cBatch;
        // Waits for the total so far: the third iteration waits for 300,000.
        queue.WaitForDelivered(posted);
    }
    ioState.SetItemsProcessed(posted);
}
// Wall-clock time, because the poster sleeps while the handlers work and its CPU time would leave
// that out.
BENCHMARK(BM_MessageQueue_OnePosterOneQueue)->Unit(benchmark::kMillisecond)->UseRealTime();

// N posters, each to its own thread queue, all on one bus (the goal case is 8).
void BM_MessageQueue_PostersToOwnQueues(benchmark::State& ioState)
{
    const int cPairs = static_cast<int>(ioState.range(0));
    TFakeInstanceData instance;
    std::vector<std::unique_ptr<TCountingQueue>> queues;
    for (int i = 0; i < cPairs; ++i)
        queues.push_back(std::make_unique<TCountingQueue>(&instance));
    qint64 rounds = 0;
    for (auto _ : ioState) {
        // Raised before the threads start and left alone until they are joined, so they may read
        // it by reference without a lock.
        ++rounds;
        std::vector<std::thread> posters;
        for (int i = 0; i < cPairs; ++i) {
            // i is captured by value, since the loop moves on while the thread runs.
            posters.emplace_back([&, i] {
                PostBatch(*instance.GetMessageDispatcher(), queues[i]->Handle());
                queues[i]->WaitForDelivered(rounds * cBatch);
            });
        }
        for (std::thread& poster : posters)
            poster.join();
    }
    // With 8 pairs, 10 rounds count as 8,000,000 messages.
    ioState.SetItemsProcessed(rounds * cBatch * cPairs);
}
BENCHMARK(BM_MessageQueue_PostersToOwnQueues)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// From the post to the handler on an idle thread queue, one message at a time.
void BM_MessageQueue_IdleLatency(benchmark::State& ioState)
{
    using TClock = std::chrono::steady_clock;
    TFakeInstanceData instance;
    std::atomic<qint64> delivered{0};
    std::atomic<TClock::rep> handledAt{0};
    // Declared after the two atomics its handler writes to, so it is destroyed before them.
    TThreadMessageQueue queue(&instance, QStringLiteral("TBenchOwner"), false, nullptr,
                              [&](const TMessageRec&, int, bool) {
                                  // Relaxed is enough: the release increment that follows
                                  // publishes this time to the poster, which reads it only after
                                  // its acquire load has seen the new count.
                                  handledAt.store(TClock::now().time_since_epoch().count(), std::memory_order_relaxed);
                                  delivered.fetch_add(1, std::memory_order_release);
                                  delivered.notify_one();
                              });
    const TMessageRec message = TMessageRec::Create(1, MSG_CHANGE, {QVariant(4)}, nullptr);
    std::vector<double> latencies;
    qint64 posted = 0;
    for (auto _ : ioState) {
        const TClock::rep postedAt = TClock::now().time_since_epoch().count();
        instance.GetMessageDispatcher()->PostMessage(queue.GetHandle(), message);
        ++posted;
        for (qint64 seen = delivered.load(std::memory_order_acquire); seen < posted;
             seen = delivered.load(std::memory_order_acquire))
            delivered.wait(seen, std::memory_order_acquire);
        latencies.push_back(std::chrono::duration<double, std::micro>(
                                TClock::duration(handledAt.load(std::memory_order_relaxed) - postedAt))
                                .count());
    }
    std::sort(latencies.begin(), latencies.end());
    // Needs sorted, non-empty latencies. With 20,000 samples the median is index 9,999 (0.5 *
    // 19,999, cut down) and p99 index 19,799.
    const auto percentile = [&](double iFraction) {
        return latencies[static_cast<std::size_t>(iFraction * static_cast<double>(latencies.size() - 1))];
    };
    ioState.counters["median_us"] = percentile(0.5);
    ioState.counters["p99_us"] = percentile(0.99);
    ioState.counters["max_us"] = latencies.back();
}
BENCHMARK(BM_MessageQueue_IdleLatency)->Iterations(20000)->UseRealTime();

} // namespace
