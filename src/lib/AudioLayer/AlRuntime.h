#pragma once

// Process-wide state of the layer: the handle table and its lock, the
// retire list, the sync dispatcher and the decode workers.

#include "AudioLayer/AlChannel.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

// Sets the calling thread's last error and forgets any text of the one before.
void AlSetError(TAlError iError) noexcept;
// The same with what more there is to say about it.
void AlSetError(TAlError iError, const std::string& iText);

struct TAlEvent {
    enum TKind : uint8_t { ekSync, ekAutoFree };
    TKind Kind = ekSync;
    TAlHandle Sync = 0;
    TAlHandle Channel = 0;
    int64_t Data = 0;
};

// Something a decode worker keeps filled.
class TAlWorkItem : public TAlObject {
public:
    // Decodes what fits; true when it did any work.
    virtual bool Fill() = 0;
};

class TAlWorkerPool {
public:
    TAlWorkerPool(uint32_t iThreads, uint32_t iPeriodMs);
    ~TAlWorkerPool();
    // iDedicated: a thread of its own (sources that may block, networks).
    void Add(TAlRef<TAlWorkItem> iItem, bool iDedicated);
    // Returns once the item is not being filled and never will be again.
    void Remove(TAlWorkItem* iItem);
    // Wakes idle workers (never from the real-time path).
    void Wake() noexcept;
    // control side
    void SetPeriod(uint32_t iPeriodMs) noexcept { fPeriodMs.store(iPeriodMs); }

private:
    struct TWorker {
        std::mutex Lock;
        std::condition_variable Done;
        std::vector<TAlRef<TAlWorkItem>> Items;
        TAlWorkItem* Busy = nullptr; // the item being filled
        std::thread Thread;
        bool Dedicated = false;
    };
    void Run(TWorker* iWorker);

    std::mutex fLock;
    std::vector<std::unique_ptr<TWorker>> fWorkers;
    size_t fShared = 0;
    size_t fNext = 0;
    std::atomic<bool> fStop{false};
    std::atomic<uint32_t> fSignal{0};
    std::atomic<uint32_t> fPeriodMs;
};

class TAlRuntime {
public:
    explicit TAlRuntime(const TAlInitOptions& iOptions);
    ~TAlRuntime();

    static TAlRuntime* Get() noexcept;
    static void Set(TAlRuntime* iRuntime) noexcept;

    // The layer lock: every control-side call holds it.
    std::recursive_mutex Lock;
    // Set (under the lock) once AlFree has freed every object: calls that
    // still come in fail with aleInit.
    std::atomic<bool> Closing{false};

    TAlHandle Register(TAlRef<TAlObject> iObject);
    TAlRef<TAlObject> Find(TAlHandle iHandle) const;
    // control side
    template <class T>
    TAlRef<T> FindAs(TAlHandle iHandle) const
    {
        return TAlRef<T>(dynamic_cast<T*>(Find(iHandle).Get()));
    }
    void Unregister(TAlHandle iHandle);
    std::vector<TAlRef<TAlObject>> Objects() const;

    // Frees iRetired once every render of iOwner that could read it is done.
    void Retire(TAlChannel* iOwner, std::unique_ptr<TAlRetired> iRetired);
    void Reclaim();

    // Render path: hands an event to the dispatcher; false when the queue
    // is full (the caller marks the sync missed and calls NoteMissed).
    bool Post(const TAlEvent& iEvent) noexcept;
    // Render path: a missed event waits on its sync record or channel; the
    // dispatcher looks for them once the queue is drained.
    void NoteMissed() noexcept;
    bool FlushEvents(uint32_t iTimeoutMs);
    // Waits until no callback of these (already unregistered) syncs runs;
    // none starts afterwards. Returns at once on the dispatcher thread,
    // where the only callback running is the caller's own.
    void ForgetSyncs(const std::vector<TAlHandle>& iSyncs);

    // render path
    TAlWorkerPool& Workers() noexcept { return fWorkers; }

    const uint32_t SampleRate;
    std::atomic<uint32_t> BufferMs;
    std::atomic<uint32_t> UpdatePeriodMs;
    const uint32_t UpdateThreads;
    std::atomic<uint32_t> SplitBufferMs;
    std::atomic<int64_t> NetBufferMs{5000};
    std::atomic<int64_t> NetPrebuffer{75};
    std::atomic<int64_t> NetTimeoutMs{5000};
    std::atomic<int64_t> NetReadTimeoutMs{0};
    std::atomic<int64_t> NetPlaylist{0};
    std::atomic<int64_t> DeviceBufferMs{40};
    std::atomic<int64_t> DevicePeriodMs{10};
    std::atomic<int64_t> AsyncFileBuffer{65536};
    std::string NetAgent; // layer lock

private:
    struct TRetiredEntry {
        TAlRef<TAlChannel> Owner;
        uint64_t Mark = 0;
        std::unique_ptr<TAlRetired> Object;
    };
    void Dispatch();
    void Deliver(const TAlEvent& iEvent);
    void Handled(uint64_t iEvents);
    // The events the full queue could not take (layer lock taken here);
    // oNotes: the misses they answer (a sync freed since has no event).
    std::vector<TAlEvent> TakeMissed(uint64_t& oNotes);

    std::unordered_map<TAlHandle, TAlRef<TAlObject>> fObjects;
    TAlHandle fNextHandle = 1;
    std::vector<TRetiredEntry> fRetired;

    TAlBoundedQueue<TAlEvent> fEvents;
    std::atomic<uint64_t> fPosted{0};
    std::atomic<uint64_t> fMissedNotes{0};
    std::atomic<uint32_t> fEventSignal{0};
    std::mutex fDispatchLock;
    std::condition_variable fDispatchChanged;
    uint64_t fHandled = 0;       // dispatch lock
    TAlHandle fRunningSync = 0;  // dispatch lock
    std::thread::id fDispatcherId;
    std::atomic<bool> fStop{false};
    TAlWorkerPool fWorkers;
    std::thread fDispatcher;
};
