#pragma once

// Hands records from any number of producer threads to one worker thread
// that processes them strictly in order. The handler may refuse an item for
// the moment; it is then retried, and the items behind it wait.

#include "Foundation/SimpleThread.h"

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

template <class T>
class TAsyncQueue
{
public:
    // Leaving ioProcessed true (its preset) removes the item; false keeps it
    // at the head to be retried.
    using TProcessItemEvent = std::function<void(TAsyncQueue& iSender, const T& iItem, bool& ioProcessed)>;

    static constexpr quint32 cIdleWait = 10000;
    static constexpr quint32 cRetryDelay = 1000;

    // A suspended queue lets the creator set the handler before Start.
    // iIdleWait and iRetryDelay (ms) bound the worker's sleeps when the FIFO
    // is empty and after a refusal.
    TAsyncQueue(bool iCreateSuspended, QString iName, quint32 iIdleWait = cIdleWait,
                quint32 iRetryDelay = cRetryDelay)
        : fIdleWait(iIdleWait)
        , fRetryDelay(iRetryDelay)
        , fProcessThread(true, [this] { ProcessItems(); }, std::move(iName))
    {
        if (!iCreateSuspended)
            fProcessThread.Start();
    }

    // Waits for the item in progress; items still queued are dropped.
    ~TAsyncQueue() = default;
    TAsyncQueue(const TAsyncQueue&) = delete;
    TAsyncQueue& operator=(const TAsyncQueue&) = delete;

    void SetOnProcessItem(TProcessItemEvent iHandler)
    {
        {
            std::lock_guard lock(fQueueLock);
            fOnProcessItem = std::move(iHandler);
        }
        fProcessThread.SignalEvent();
    }

    void Start() { fProcessThread.Start(); }

    // Enqueue wakes the worker only once iCount items wait (1, the preset:
    // always); below that the worker finds them at its next idle wake-up,
    // at most iIdleWait later. For producers that must not pay for waking
    // a thread (and for being preempted by it) on every item.
    void SetWakeThreshold(std::size_t iCount)
    {
        std::lock_guard lock(fQueueLock);
        fWakeThreshold = iCount > 0 ? iCount : 1;
    }

    // Wakes the worker and waits until every queued item was processed, at
    // most iTimeoutMs; false when items still wait. Not from the handler.
    bool Drain(quint32 iTimeoutMs)
    {
        fProcessThread.SignalEvent();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
        while (true) {
            {
                std::lock_guard lock(fQueueLock);
                if (fQueue.empty())
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline || fProcessThread.IsTerminated())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // May be called from any thread, the handler included.
    void Enqueue(T iItem)
    {
        {
            std::lock_guard lock(fQueueLock);
            fQueue.push_back(std::move(iItem));
            if (fQueue.size() < fWakeThreshold)
                return;
        }
        fProcessThread.SignalEvent();
    }

private:
    void ProcessItems()
    {
        while (!fProcessThread.IsTerminated()) {
            std::optional<T> head;
            TProcessItemEvent handler;
            {
                std::lock_guard lock(fQueueLock);
                // Without a handler the items wait for one.
                if (!fQueue.empty() && fOnProcessItem) {
                    head = fQueue.front();
                    handler = fOnProcessItem;
                }
            }
            if (!head) {
                fProcessThread.WaitForEvent(fIdleWait);
                continue;
            }
            // Called without the lock, so the handler may enqueue.
            bool processed = true;
            handler(*this, *head, processed);
            if (!processed) {
                WaitRetryDelay();
                continue;
            }
            std::lock_guard lock(fQueueLock);
            fQueue.pop_front();
        }
    }

    // The whole delay, whatever is enqueued meanwhile: a wake-up would retry
    // the refused head at once, and a handler that keeps refusing would run
    // hot. Only a stop ends the wait early.
    void WaitRetryDelay()
    {
        using TClock = std::chrono::steady_clock;
        const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(fRetryDelay);
        while (!fProcessThread.IsTerminated()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
            if (left.count() <= 0)
                return;
            fProcessThread.WaitForEvent(static_cast<quint32>(left.count()));
        }
    }

    const quint32 fIdleWait;
    const quint32 fRetryDelay;
    std::mutex fQueueLock;
    std::deque<T> fQueue;
    std::size_t fWakeThreshold = 1;
    TProcessItemEvent fOnProcessItem;
    // Declared last, so the worker is stopped before the FIFO and the
    // handler go.
    TSimpleThread fProcessThread;
};
