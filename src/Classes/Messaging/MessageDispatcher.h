#pragma once

// The message bus of one running instance: it knows every message queue by
// its handle, remembers subscriptions and catch-all queues, and hands
// messages to queues directly, by broadcast or after a delay. It never runs a
// receiver's code: it only calls the enqueue procedure a queue registered, so
// every post returns quickly.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Foundation/SimpleThread.h"

#include <QtGlobal>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

class IMessageDispatcher : public virtual IInterface
{
    KV_INTERFACE_ID("{0A652A32-EEE1-4C97-A25E-1C484970F21A}")
public:
    // Registers a queue's enqueue procedure under a new handle, never given
    // before (never 0); a catch-all queue also receives every broadcast. The
    // procedure gets change messages with their bits in Data[0]: the bus
    // takes what the sender collected (TMessageRec::PendingChanges) as it
    // hands a message over.
    virtual TMessageHandle CreateQueue(TMessageProc iProc, bool iCatchAll) = 0;
    // The same for a queue that stores its messages and takes a change
    // message's bits itself when it delivers it (TakePendingChanges), so the
    // changes made while the message waits join it. A bus that does not
    // tell the two apart registers it as CreateQueue does, which only costs
    // the joining.
    virtual TMessageHandle CreateStoringQueue(TMessageProc iProc, bool iCatchAll)
    {
        return CreateQueue(std::move(iProc), iCatchAll);
    }
    // Unregisters the handle; once it returns, no enqueue procedure of the
    // queue runs or will run. Its subscriptions go at the next broadcast of their kind.
    virtual void DeleteQueue(TMessageHandle iHandle) = 0;
    // Adds the handle to the subscribers of iMessage unless it is already there.
    virtual void SubscribeToMessage(TMessageHandle iHandle, TMessageType iMessage) = 0;

    // Hands the message to one queue; false when the handle is not registered.
    // True means that the queue has the message, not that it was handled.
    virtual bool PostMessage(TMessageHandle iHandle, const TMessageRec& iMessage) = 0;
    virtual bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                             const TVariantArray& iData, const TRef<IInterface>& iExtData) = 0;
    virtual bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                             const TRef<IInterface>& iExtData) = 0;

    // Posts the message iDelay ms from now (0: at once). Never delivered
    // early; messages due at the same moment keep their posting order. A
    // message whose queue has gone by then is dropped.
    virtual void PostMessageDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage) = 0;
    // The message is built now, so its Created stamp is the time of posting.
    virtual void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay,
                                    TMessageType iMessageType, const TVariantArray& iData,
                                    const TRef<IInterface>& iExtData) = 0;
    virtual void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay,
                                    TMessageType iMessageType, const TRef<IInterface>& iExtData) = 0;

    // Hands the message to every subscriber of its kind (in order of first
    // subscription), then to every catch-all queue (in order of creation).
    virtual void BroadcastMessage(const TMessageRec& iMessage) = 0;
    // False when a broadcast of the kind would reach nobody now, so the
    // sender need not build it. A hint: a queue may subscribe right after.
    virtual bool HasBroadcastReceivers(TMessageType iMessage) const
    {
        Q_UNUSED(iMessage);
        return true;
    }

protected:
    ~IMessageDispatcher() override = default;
};

// Owned by the instance, not reference counted: AddRef and Release do
// nothing, and the owner holds it in a std::unique_ptr, so interface
// references handed out never keep it alive or free it.
//
// A post looks the queue up under the bus lock and hands the message over
// after releasing it, so posters to different queues never wait on each
// other's hand-over; DeleteQueue waits for hand-overs in progress. A
// broadcast holds the bus lock throughout, so concurrent broadcasts reach
// every queue in the same order. Lock order: the delay list's lock, the bus
// lock, the queue's own locks.
class TMessageDispatcher final : public IMessageDispatcher
{
public:
    // The delay thread runs at normal priority.
    TMessageDispatcher();
    // Stops the delay thread first; pending delayed messages are dropped undelivered.
    ~TMessageDispatcher() override;
    TMessageDispatcher(const TMessageDispatcher&) = delete;
    TMessageDispatcher& operator=(const TMessageDispatcher&) = delete;

    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    TMessageHandle CreateQueue(TMessageProc iProc, bool iCatchAll) override;
    TMessageHandle CreateStoringQueue(TMessageProc iProc, bool iCatchAll) override;
    void DeleteQueue(TMessageHandle iHandle) override;
    void SubscribeToMessage(TMessageHandle iHandle, TMessageType iMessage) override;

    bool PostMessage(TMessageHandle iHandle, const TMessageRec& iMessage) override;
    bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                     const TVariantArray& iData, const TRef<IInterface>& iExtData) override;
    bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                     const TRef<IInterface>& iExtData) override;

    void PostMessageDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage) override;
    void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay, TMessageType iMessageType,
                            const TVariantArray& iData, const TRef<IInterface>& iExtData) override;
    void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay, TMessageType iMessageType,
                            const TRef<IInterface>& iExtData) override;

    void BroadcastMessage(const TMessageRec& iMessage) override;
    bool HasBroadcastReceivers(TMessageType iMessage) const override;

    // Drops every pending delayed message (at the instance's shutdown).
    void ClearDelayQueue();

private:
    struct TMessageQueueInfo
    {
        TMessageProc MessageProc;
        // Takes change bits itself, at delivery (CreateStoringQueue).
        bool Stores = false;
        // Posts handing a message over outside the bus lock; DeleteQueue
        // waits for them, so no enqueue runs once it has returned.
        std::atomic<int> Posting{0};
    };

    struct TDelayQueueEntry
    {
        TMessageHandle Handle;
        TMessageRec TheMessage;
        // Due value of the tick counter.
        qint64 Time;
    };

    TMessageHandle AddQueue(TMessageProc iProc, bool iCatchAll, bool iStores);
    bool DeliverToQueue(TMessageHandle iHandle, const TMessageRec& iMessage);
    void DelayThreadProc();
    // Delivers every due entry; returns how long to sleep before the next round.
    quint32 DeliverDueMessages();

    // Guards the registry, the catch-all list and the subscriptions.
    TRef<IMutex> fMutex;
    std::unordered_map<TMessageHandle, std::unique_ptr<TMessageQueueInfo>> fMessageQueues;
    std::vector<TMessageHandle> fCatchAllQueues;
    TMessageHandle fLastHandle = 0;
    std::unordered_map<TMessageType, std::vector<TMessageHandle>> fSubscriptions;
    // What the two hold, readable without the bus lock; written under it.
    std::atomic<std::size_t> fCatchAllCount{0};
    std::array<std::atomic<std::size_t>, cMessageTypeCount> fSubscriberCounts{};
    void PublishCounts(TMessageType iMessage);

    TRef<IMutex> fDelayMutex;
    // Sorted by due time.
    std::deque<TDelayQueueEntry> fDelayQueue;

    // Declared last: destroyed first, so the thread has stopped before the
    // tables it uses go.
    TSimpleThread fDelayThread;
};
