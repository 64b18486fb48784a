/*
 * Keeps per-thread error and render state, runs the worker threads that fill items, and owns the
 * object table with its event dispatcher. Render code posts events to a lock-free queue, and the
 * dispatcher thread delivers them as callbacks, picks up events that found no room, and frees
 * retired data once its owner's guard has passed. Workers and dispatcher sleep alike: they load a
 * signal word, do a pass, and wait on the futex only if that word is unchanged. Where both are
 * needed, Lock is taken before fDispatchLock, and callbacks run with neither held.
 */
#include "AudioLayer/AlRuntime.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

thread_local TAlError tLastError = aleOk;
// Touched only on threads that set a text (openers): a first use of it
// registers its destructor, which may allocate.
thread_local std::string tLastErrorText;
// Tells whether this thread has a text at all, so that setting or reading an error without one
// does not touch tLastErrorText.
thread_local bool tHasErrorText = false;
// True inside a TAlOfflineRenderScope; Post makes its wake-up system call only then.
thread_local bool tMayWait = false;
thread_local int tRenderDepth = 0;

std::atomic<TAlRuntime*> gRuntime{nullptr};

// Post does not wake the dispatcher from a render thread that may not wait, so this timeout bounds
// how long such an event normally sits unnoticed.
constexpr uint32_t cDispatchPollMs = 2;
// Counted in dispatcher passes: about every 20 ms when idle (10 waits of 2 ms), sooner when events
// arrive.
constexpr int cReclaimEveryPolls = 10;

} // namespace

// control side
TAlError AlGetLastError() noexcept
{
    return tLastError;
}

std::string AlGetLastErrorText()
{
    return tHasErrorText ? tLastErrorText : std::string();
}

// control side
void AlSetError(TAlError iError) noexcept
{
    tLastError = iError;
    // Drops the text of an earlier error, so a code and a text from two different errors are never
    // reported together.
    if (tHasErrorText) {
        tLastErrorText.clear();
        tHasErrorText = false;
    }
}

// control side
void AlSetError(TAlError iError, const std::string& iText)
{
    tLastError = iError;
    tLastErrorText = iText;
    tHasErrorText = true;
}

// render path
void AlFutexWait(std::atomic<uint32_t>& iWord, uint32_t iExpected, uint32_t iTimeoutMs) noexcept
{
    // The kernel wants the nanoseconds below one second: 2500 ms becomes 2 s and 500,000,000 ns.
    timespec timeout{static_cast<time_t>(iTimeoutMs / 1000), static_cast<long>(iTimeoutMs % 1000) * 1000000L};
    // Returns at once if the word no longer holds iExpected, so a change made just before the wait
    // is not missed. It can also return on a timeout or a signal, and the result is ignored, so
    // callers must check their condition again.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&iWord), FUTEX_WAIT_PRIVATE, iExpected, &timeout, nullptr, 0);
}

// render path
void AlFutexWakeAll(std::atomic<uint32_t>& iWord) noexcept
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&iWord), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// render path
bool AlRenderMayWait() noexcept
{
    return tMayWait;
}

// control side
bool AlInsideRender() noexcept
{
    return tRenderDepth > 0;
}

// render path
int AlRenderDepth() noexcept
{
    return tRenderDepth;
}

// control side
TAlOfflineRenderScope::TAlOfflineRenderScope() noexcept : fPrevious(tMayWait)
{
    // The old value is kept and put back, so the end of a nested scope does not end the outer one.
    tMayWait = true;
}

// control side
TAlOfflineRenderScope::~TAlOfflineRenderScope()
{
    tMayWait = fPrevious;
}

// control side
TAlInsideRenderScope::TAlInsideRenderScope() noexcept
{
    // A count rather than a flag: with two nested scopes the depth is 2, and the thread still
    // counts as inside after the inner one ends.
    ++tRenderDepth;
}

// control side
TAlInsideRenderScope::~TAlInsideRenderScope()
{
    --tRenderDepth;
}

// ---------------------------------------------------------------- workers

// control side
TAlWorkerPool::TAlWorkerPool(uint32_t iThreads, uint32_t iPeriodMs) : fPeriodMs(iPeriodMs)
{
    // At least one shared worker, because Add takes fNext modulo this number. Shared workers are
    // created first and dedicated ones are appended, so the indices below fShared always mean
    // shared workers.
    fShared = std::max<uint32_t>(1, iThreads);
    for (size_t i = 0; i < fShared; ++i) {
        auto worker = std::make_unique<TWorker>();
        worker->Thread = std::thread(&TAlWorkerPool::Run, this, worker.get());
        fWorkers.push_back(std::move(worker));
    }
}

// control side
TAlWorkerPool::~TAlWorkerPool()
{
    // Set before Wake, so a worker woken by it sees the flag. A worker finishes its current pass
    // over its items before it leaves.
    fStop.store(true);
    Wake();
    for (auto& worker : fWorkers)
        worker->Thread.join();
}

// control side
void TAlWorkerPool::Add(TAlRef<TAlWorkItem> iItem, bool iDedicated)
{
    std::lock_guard lock(fLock);
    if (iDedicated) {
        auto worker = std::make_unique<TWorker>();
        worker->Dedicated = true;
        // The item must be in the list before the thread starts: Run takes an empty list on a
        // dedicated worker as its order to exit.
        worker->Items.push_back(std::move(iItem));
        worker->Thread = std::thread(&TAlWorkerPool::Run, this, worker.get());
        fWorkers.push_back(std::move(worker));
    } else {
        TWorker& worker = *fWorkers[fNext++ % fShared];
        std::lock_guard itemsLock(worker.Lock);
        worker.Items.push_back(std::move(iItem));
    }
    Wake();
}

// control side
void TAlWorkerPool::Remove(TAlWorkItem* iItem)
{
    // Holds a dedicated worker taken out of the pool, so that it is joined after fLock is released
    // and a long Fill does not hold up other calls to Add and Remove. Either way, once Remove
    // returns, the item's Fill is not running and will not start again. Fill must therefore not
    // remove its own item: it would wait for itself.
    std::unique_ptr<TWorker> finished;
    {
        std::lock_guard lock(fLock);
        for (auto it = fWorkers.begin(); it != fWorkers.end(); ++it) {
            TWorker& worker = **it;
            std::unique_lock itemsLock(worker.Lock);
            const auto found = std::find_if(worker.Items.begin(), worker.Items.end(),
                                            // control side
                                            [iItem](const TAlRef<TAlWorkItem>& item) { return item.Get() == iItem; });
            if (found == worker.Items.end())
                continue;
            worker.Items.erase(found);
            if (worker.Dedicated) {
                itemsLock.unlock();
                finished = std::move(*it);
                fWorkers.erase(it);
            } else {
                // control side
                worker.Done.wait(itemsLock, [&] { return worker.Busy != iItem; });
            }
            break;
        }
    }
    if (finished) {
        Wake();
        finished->Thread.join();
    }
}

// control side
void TAlWorkerPool::Wake() noexcept
{
    // The word changes before the wake, so a worker that is just about to sleep on the old value
    // returns instead.
    fSignal.fetch_add(1, std::memory_order_release);
    AlFutexWakeAll(fSignal);
}

// control side
void TAlWorkerPool::Run(TWorker* iWorker)
{
    std::vector<TAlRef<TAlWorkItem>> items;
    while (!fStop.load()) {
        // Loaded before the items are looked at: a Wake during the pass changes the word, and the
        // wait at the end returns at once.
        const uint32_t signal = fSignal.load(std::memory_order_acquire);
        {
            std::lock_guard lock(iWorker->Lock);
            if (iWorker->Dedicated && iWorker->Items.empty())
                return;
            // Works on a copy, so Fill runs without the lock and Add and Remove may change the
            // list meanwhile.
            items = iWorker->Items;
        }
        bool worked = false;
        for (const TAlRef<TAlWorkItem>& item : items) {
            {
                // Checks again that the item is still listed and marks it busy under one lock.
                // Remove erases under the same lock, so either this check misses the item or
                // Remove sees Busy and waits.
                std::lock_guard lock(iWorker->Lock);
                const auto& current = iWorker->Items;
                // control side
                if (std::none_of(current.begin(), current.end(), [&](const TAlRef<TAlWorkItem>& i) { return i.Get() == item.Get(); }))
                    continue;
                iWorker->Busy = item.Get();
            }
            worked |= item->Fill();
            std::lock_guard lock(iWorker->Lock);
            iWorker->Busy = nullptr;
            iWorker->Done.notify_all();
        }
        // Drops the copied references before sleeping, so a removed item is not held through the
        // wait.
        items.clear();
        if (!worked)
            AlFutexWait(fSignal, signal, fPeriodMs.load());
    }
}

// ---------------------------------------------------------------- runtime

// control side
TAlRuntime::TAlRuntime(const TAlInitOptions& iOptions)
    : SampleRate(iOptions.SampleRate), BufferMs(iOptions.BufferMs), UpdatePeriodMs(iOptions.UpdatePeriodMs),
      UpdateThreads(std::max<uint32_t>(1, iOptions.DecodeThreads)), SplitBufferMs(iOptions.SplitBufferMs),
      fEvents(std::max<uint32_t>(16, iOptions.SyncQueueCapacity)), fWorkers(UpdateThreads, iOptions.UpdatePeriodMs)
{
    // Started in the body, when all members are initialised, since the thread uses them at once.
    fDispatcher = std::thread(&TAlRuntime::Dispatch, this);
}

// control side
TAlRuntime::~TAlRuntime()
{
    fStop.store(true);
    fEventSignal.fetch_add(1);
    AlFutexWakeAll(fEventSignal);
    fDispatcher.join();
}

// render path
TAlRuntime* TAlRuntime::Get() noexcept
{
    return gRuntime.load(std::memory_order_acquire);
}

// control side
void TAlRuntime::Set(TAlRuntime* iRuntime) noexcept
{
    gRuntime.store(iRuntime, std::memory_order_release);
}

// control side
TAlHandle TAlRuntime::Register(TAlRef<TAlObject> iObject)
{
    // Zero is never handed out, as fRunningSync uses it for "none". Should the counter wrap,
    // handles still in use are skipped as well. No lock is taken here; the dispatcher holds Lock
    // when it walks fObjects, so callers must hold it too.
    while (fNextHandle == 0 || fObjects.count(fNextHandle))
        ++fNextHandle;
    const TAlHandle handle = fNextHandle++;
    iObject->SetHandle(handle);
    fObjects.emplace(handle, std::move(iObject));
    return handle;
}

// control side
TAlRef<TAlObject> TAlRuntime::Find(TAlHandle iHandle) const
{
    const auto found = fObjects.find(iHandle);
    return found == fObjects.end() ? TAlRef<TAlObject>() : found->second;
}

// control side
void TAlRuntime::Unregister(TAlHandle iHandle)
{
    fObjects.erase(iHandle);
}

// control side
std::vector<TAlRef<TAlObject>> TAlRuntime::Objects() const
{
    std::vector<TAlRef<TAlObject>> objects;
    objects.reserve(fObjects.size());
    for (const auto& entry : fObjects)
        objects.push_back(entry.second);
    return objects;
}

// control side
void TAlRuntime::Retire(TAlChannel* iOwner, std::unique_ptr<TAlRetired> iRetired)
{
    // The mark is taken now and tested later in Reclaim. The entry refers to its owner because
    // Reclaim has to ask that owner's guard.
    fRetired.push_back({TAlRef<TAlChannel>(iOwner), iOwner->Guard().Mark(), std::move(iRetired)});
}

// control side
void TAlRuntime::Reclaim()
{
    // Freed when this goes out of scope, after the list is consistent again.
    std::vector<TRetiredEntry> done;
    for (auto it = fRetired.begin(); it != fRetired.end();) {
        if (it->Owner->Guard().Passed(it->Mark)) {
            done.push_back(std::move(*it));
            it = fRetired.erase(it);
        } else {
            ++it;
        }
    }
}

// render path
bool TAlRuntime::Post(const TAlEvent& iEvent) noexcept
{
    // Only queued events count as posted, or FlushEvents would wait for one that never arrives. On
    // false the event is not in the queue.
    const bool queued = fEvents.Push(iEvent);
    if (queued)
        fPosted.fetch_add(1, std::memory_order_release);
    fEventSignal.fetch_add(1, std::memory_order_release);
    if (AlRenderMayWait())
        AlFutexWakeAll(fEventSignal);
    return queued;
}

// render path
void TAlRuntime::NoteMissed() noexcept
{
    // Counted as posted, so a flush waits for it too.
    fPosted.fetch_add(1, std::memory_order_release);
    fMissedNotes.fetch_add(1, std::memory_order_release);
}

// control side
std::vector<TAlEvent> TAlRuntime::TakeMissed(uint64_t& oNotes)
{
    // Gathers what could not be queued from flags on the objects themselves. Three misses on one
    // sync give a single event but three notes, so the caller reports the notes, not the events,
    // as handled. The events are returned rather than delivered here because Lock is held during
    // the scan.
    std::vector<TAlEvent> missed;
    // Taken before the scan: a miss noted during it is looked for again.
    oNotes = fMissedNotes.exchange(0, std::memory_order_acq_rel);
    if (oNotes == 0)
        return missed;
    std::lock_guard layerLock(Lock);
    for (const auto& [handle, object] : fObjects) {
        if (auto* sync = dynamic_cast<TAlSyncRecord*>(object.Get())) {
            if (sync->Missed.exchange(false, std::memory_order_acq_rel))
                missed.push_back({TAlEvent::ekSync, handle, sync->Channel, sync->MissedData.load(std::memory_order_relaxed)});
        } else if (auto* channel = dynamic_cast<TAlChannel*>(object.Get())) {
            if (channel->TakeMissedAutoFree())
                missed.push_back({TAlEvent::ekAutoFree, 0, handle, 0});
        }
    }
    return missed;
}

// control side
bool TAlRuntime::FlushEvents(uint32_t iTimeoutMs)
{
    // Fixed on entry, so events posted later do not prolong the wait: with 7 posted and 5 handled,
    // it returns true once 7 are handled, or false after iTimeoutMs.
    const uint64_t target = fPosted.load(std::memory_order_acquire);
    fEventSignal.fetch_add(1);
    AlFutexWakeAll(fEventSignal);
    std::unique_lock lock(fDispatchLock);
    // From inside a callback the wait could not succeed, since the event being delivered is
    // counted only after the callback returns.
    if (std::this_thread::get_id() == fDispatcherId)
        return false;
    // control side
    return fDispatchChanged.wait_for(lock, std::chrono::milliseconds(iTimeoutMs), [&] { return fHandled >= target; });
}

// control side
void TAlRuntime::ForgetSyncs(const std::vector<TAlHandle>& iSyncs)
{
    if (iSyncs.empty())
        return;
    // Waits until none of the given syncs has its callback running. Unregister them first: Deliver
    // looks a sync up and sets fRunningSync under one hold of Lock, so a callback is either
    // visible here or no longer starts. The caller must not hold Lock if a callback may need it.
    // On the dispatcher thread it returns at once, so a callback can drop its own sync.
    std::unique_lock lock(fDispatchLock);
    if (std::this_thread::get_id() == fDispatcherId)
        return;
    // control side
    fDispatchChanged.wait(lock, [&] { return std::find(iSyncs.begin(), iSyncs.end(), fRunningSync) == iSyncs.end(); });
}

// control side
void TAlRuntime::Deliver(const TAlEvent& iEvent)
{
    if (iEvent.Kind == TAlEvent::ekAutoFree) {
        AlStreamFree(iEvent.Channel);
        return;
    }
    // Declared outside the block so the reference lasts through the callback, even if the sync is
    // unregistered meanwhile.
    TAlRef<TAlSyncRecord> sync;
    {
        std::lock_guard layerLock(Lock);
        sync = FindAs<TAlSyncRecord>(iEvent.Sync);
        // The sync was unregistered after the event was posted; the event is dropped but still
        // counted as handled by Dispatch.
        if (!sync)
            return;
        std::lock_guard lock(fDispatchLock);
        fRunningSync = iEvent.Sync;
    }
    sync->Proc(iEvent.Sync, iEvent.Channel, iEvent.Data, sync->User);
    std::lock_guard lock(fDispatchLock);
    fRunningSync = 0;
    fDispatchChanged.notify_all();
}

// control side
void TAlRuntime::Handled(uint64_t iEvents)
{
    std::lock_guard lock(fDispatchLock);
    // Raised only after delivery, so a successful flush means the callbacks have returned.
    fHandled += iEvents;
    fDispatchChanged.notify_all();
}

// control side
void TAlRuntime::Dispatch()
{
    {
        // Set before the first delivery, so FlushEvents and ForgetSyncs recognise calls made from
        // a callback.
        std::lock_guard lock(fDispatchLock);
        fDispatcherId = std::this_thread::get_id();
    }
    int polls = 0;
    while (!fStop.load()) {
        // Loaded before the queue is drained, so an event posted after the last Pop changes the
        // word and the wait below ends at once.
        const uint32_t signal = fEventSignal.load(std::memory_order_acquire);
        TAlEvent event;
        bool any = false;
        while (fEvents.Pop(event)) {
            any = true;
            Deliver(event);
            Handled(1);
        }
        uint64_t notes = 0;
        for (const TAlEvent& missed : TakeMissed(notes))
            Deliver(missed);
        if (notes > 0) {
            any = true;
            Handled(notes);
        }
        if (++polls >= cReclaimEveryPolls) {
            polls = 0;
            // Reclaim takes no lock of its own, so Lock is held around it.
            std::lock_guard layerLock(Lock);
            Reclaim();
        }
        if (!any)
            AlFutexWait(fEventSignal, signal, cDispatchPollMs);
    }
}
