#include "Classes/Messaging/MessageDispatcher.h"

#include "Foundation/TickCount.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace {

// The delay thread looks at its list at least this often, so an earlier entry
// whose wake-up it missed is picked up within a second.
constexpr qint64 cMaxDelayWait = 1000;

qint64 Now()
{
    return static_cast<qint64>(TickCount64());
}

// Ends a counted hand-over also when the enqueue procedure throws, so
// DeleteQueue never waits for it in vain.
class THandOverGuard
{
public:
    explicit THandOverGuard(std::atomic<int>& ioPosting) : fPosting(ioPosting) {}
    ~THandOverGuard() { fPosting.fetch_sub(1, std::memory_order_release); }
    THandOverGuard(const THandOverGuard&) = delete;
    THandOverGuard& operator=(const THandOverGuard&) = delete;

private:
    std::atomic<int>& fPosting;
};

} // namespace

TMessageDispatcher::TMessageDispatcher()
    : fMutex(MakeRef<TMutex>())
    , fDelayMutex(MakeRef<TMutex>())
    , fDelayThread(true, [this] { DelayThreadProc(); }, QStringLiteral("DelayThread"))
{
    fDelayThread.Start();
}

TMessageDispatcher::~TMessageDispatcher() = default;

TMessageHandle TMessageDispatcher::CreateQueue(TMessageProc iProc, bool iCatchAll)
{
    return AddQueue(std::move(iProc), iCatchAll, false);
}

TMessageHandle TMessageDispatcher::CreateStoringQueue(TMessageProc iProc, bool iCatchAll)
{
    return AddQueue(std::move(iProc), iCatchAll, true);
}

TMessageHandle TMessageDispatcher::AddQueue(TMessageProc iProc, bool iCatchAll, bool iStores)
{
    TMutexLocker lock(*fMutex);
    // 64 bits never wrap: a handle is never given twice, so nothing left
    // for a queue that went (an observation, a delayed message) reaches another.
    const TMessageHandle handle = ++fLastHandle;
    auto queue = std::make_unique<TMessageQueueInfo>();
    queue->MessageProc = std::move(iProc);
    queue->Stores = iStores;
    fMessageQueues.emplace(handle, std::move(queue));
    if (iCatchAll) {
        fCatchAllQueues.push_back(handle);
        PublishCounts(MSG_NONE);
    }
    return handle;
}

void TMessageDispatcher::DeleteQueue(TMessageHandle iHandle)
{
    std::unique_ptr<TMessageQueueInfo> removed;
    {
        TMutexLocker lock(*fMutex);
        const auto catchAll = std::find(fCatchAllQueues.begin(), fCatchAllQueues.end(), iHandle);
        if (catchAll != fCatchAllQueues.end()) {
            fCatchAllQueues.erase(catchAll);
            PublishCounts(MSG_NONE);
        }
        auto node = fMessageQueues.extract(iHandle);
        if (node.empty())
            return;
        removed = std::move(node.mapped());
    }
    // A post that found the queue before it left may still be handing its
    // message over; that takes microseconds.
    while (removed->Posting.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

void TMessageDispatcher::SubscribeToMessage(TMessageHandle iHandle, TMessageType iMessage)
{
    TMutexLocker lock(*fMutex);
    std::vector<TMessageHandle>& subscribers = fSubscriptions[iMessage];
    if (std::find(subscribers.begin(), subscribers.end(), iHandle) == subscribers.end())
        subscribers.push_back(iHandle);
    PublishCounts(iMessage);
}

void TMessageDispatcher::PublishCounts(TMessageType iMessage)
{
    fCatchAllCount.store(fCatchAllQueues.size(), std::memory_order_relaxed);
    const auto index = static_cast<std::size_t>(iMessage);
    if (index < fSubscriberCounts.size()) {
        const auto subscribers = fSubscriptions.find(iMessage);
        fSubscriberCounts[index].store(subscribers == fSubscriptions.end() ? 0 : subscribers->second.size(),
                                       std::memory_order_relaxed);
    }
}

bool TMessageDispatcher::HasBroadcastReceivers(TMessageType iMessage) const
{
    if (fCatchAllCount.load(std::memory_order_relaxed) != 0)
        return true;
    const auto index = static_cast<std::size_t>(iMessage);
    // A kind outside the known ones is never left out.
    return index >= fSubscriberCounts.size() || fSubscriberCounts[index].load(std::memory_order_relaxed) != 0;
}

bool TMessageDispatcher::PostMessage(TMessageHandle iHandle, const TMessageRec& iMessage)
{
    return DeliverToQueue(iHandle, iMessage);
}

bool TMessageDispatcher::PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                                     const TVariantArray& iData, const TRef<IInterface>& iExtData)
{
    return DeliverToQueue(iHandle, TMessageRec::Create(iSender, iMessageType, iData, iExtData));
}

bool TMessageDispatcher::PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                                     const TRef<IInterface>& iExtData)
{
    return DeliverToQueue(iHandle, TMessageRec::Create(iSender, iMessageType, iExtData));
}

void TMessageDispatcher::PostMessageDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage)
{
    if (iDelay == 0) {
        DeliverToQueue(iHandle, iMessage);
        return;
    }
    {
        TMutexLocker lock(*fDelayMutex);
        const qint64 due = Now() + iDelay;
        // Before the first entry due strictly later: entries due together keep their posting order.
        const auto isLater = [](qint64 iDue, const TDelayQueueEntry& iEntry) { return iDue < iEntry.Time; };
        const auto position = std::upper_bound(fDelayQueue.begin(), fDelayQueue.end(), due, isLater);
        fDelayQueue.insert(position, TDelayQueueEntry{iHandle, iMessage, due});
    }
    fDelayThread.SignalEvent();
}

void TMessageDispatcher::PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay,
                                            TMessageType iMessageType, const TVariantArray& iData,
                                            const TRef<IInterface>& iExtData)
{
    PostMessageDelayed(iHandle, iDelay, TMessageRec::Create(iSender, iMessageType, iData, iExtData));
}

void TMessageDispatcher::PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay,
                                            TMessageType iMessageType, const TRef<IInterface>& iExtData)
{
    PostMessageDelayed(iHandle, iDelay, TMessageRec::Create(iSender, iMessageType, iExtData));
}

void TMessageDispatcher::BroadcastMessage(const TMessageRec& iMessage)
{
    TMutexLocker lock(*fMutex);
    // Indexes, not iterators: the lock is recursive, so an enqueue procedure
    // may change the lists while we walk them.
    const auto subscribers = fSubscriptions.find(iMessage.MessageType);
    if (subscribers != fSubscriptions.end()) {
        std::vector<TMessageHandle>& handles = subscribers->second;
        for (std::size_t i = 0; i < handles.size();) {
            if (DeliverToQueue(handles[i], iMessage))
                ++i;
            else
                handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(i));
        }
        PublishCounts(iMessage.MessageType);
    }
    for (std::size_t i = 0; i < fCatchAllQueues.size(); ++i)
        DeliverToQueue(fCatchAllQueues[i], iMessage);
}

void TMessageDispatcher::ClearDelayQueue()
{
    std::deque<TDelayQueueEntry> dropped;
    {
        TMutexLocker lock(*fDelayMutex);
        dropped.swap(fDelayQueue);
    }
    // The messages' data and payloads are released here, after the lock.
}

bool TMessageDispatcher::DeliverToQueue(TMessageHandle iHandle, const TMessageRec& iMessage)
{
    TMessageQueueInfo* queue = nullptr;
    {
        TMutexLocker lock(*fMutex);
        const auto found = fMessageQueues.find(iHandle);
        if (found == fMessageQueues.end())
            return false;
        queue = found->second.get();
        // Counted under the lock, so DeleteQueue cannot miss it.
        queue->Posting.fetch_add(1, std::memory_order_relaxed);
    }
    // Outside the bus lock (unless a broadcast holds it): posters to
    // different queues do not wait behind each other's hand-over and wake-up.
    const THandOverGuard handOver(queue->Posting);
    if (iMessage.PendingChanges && !queue->Stores) {
        TMessageRec taken = iMessage;
        taken.TakePendingChanges();
        queue->MessageProc(taken);
    } else {
        queue->MessageProc(iMessage);
    }
    return true;
}

void TMessageDispatcher::DelayThreadProc()
{
    while (!fDelayThread.IsTerminated())
        fDelayThread.WaitForEvent(DeliverDueMessages());
}

quint32 TMessageDispatcher::DeliverDueMessages()
{
    // Held while delivering, so nothing is delivered once ClearDelayQueue has returned.
    TMutexLocker lock(*fDelayMutex);
    const qint64 now = Now();
    while (!fDelayQueue.empty() && fDelayQueue.front().Time <= now) {
        // A queue gone by the due time just loses the message.
        DeliverToQueue(fDelayQueue.front().Handle, fDelayQueue.front().TheMessage);
        fDelayQueue.pop_front();
    }
    if (fDelayQueue.empty())
        return static_cast<quint32>(cMaxDelayWait);
    return static_cast<quint32>(std::min(fDelayQueue.front().Time - now, cMaxDelayWait));
}
