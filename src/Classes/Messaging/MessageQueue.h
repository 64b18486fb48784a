#pragma once

// The receiving end of the message bus. Each object that wants messages owns
// one queue: it registers with the bus under a handle, stores what the bus
// hands it and delivers the messages one at a time to its owner's callbacks
// on the thread its kind decides:
//
//   TSharedMessageQueue  mqtDefault/mqtAudio/mqtLogging  a process-wide dispatch thread per type
//   TThreadMessageQueue  mqtThread                       a thread of its own
//   TVCLMessageQueue     mqtVCL                          the GUI (main) thread's event loop
//
// A queue lives as long as its owner. Destroying it stops enqueueing and
// delivery, unregisters it, waits for a delivery in progress and drops what
// is still pending. A shared queue may be destroyed on its dispatch thread
// (by another queue's handler), and its owner's destruction from its own
// handler is put off until the handler has returned (DeferUntilDelivered).
// Destroying a thread or GUI queue from its own delivery is a programming
// error: StopDelivery raises EAssertionFailed, and since that leaves a
// destructor the program ends.
//
// A change message carries the bits its sender is still collecting for this
// queue (TMessageRec::PendingChanges); the queue takes them into Data[0]
// when it delivers the message, so changes made while it waited join it.
//
// A shared dispatch thread serves many owners, so one owner must never hold
// it up: an owner with a gate (TMessageGate) is tried without waiting, and a
// busy one has its message put back and tried again after the others.
//
// Lock order: bus lock (held by broadcasts), queue lock, shared dispatch
// list lock. No lock is held while a handler runs.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Foundation/SimpleThread.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

class IInstanceData;
class IObservable;
class TSharedMessageDispatcher;
class TSharedMessageQueue;

// How an owner is entered for one delivery on a shared thread: TryEnter
// returns false, without waiting, while the owner is busy (its lock held
// elsewhere); Leave follows every TryEnter that returned true, after the
// handlers. Both run on the delivery thread.
struct TMessageGate
{
    std::function<bool()> TryEnter;
    std::function<void()> Leave;
};

enum class TDeliveryResult
{
    Delivered,
    // Nothing waiting, or the queue is deleting.
    Empty,
    // The gate refused: the message stays first in line.
    Busy,
    // A release put off until after the handler (DeferUntilDelivered) ran:
    // the owner and its queue may be gone, so nothing of it is touched.
    Destroyed,
};

class TMessageQueue
{
public:
    virtual ~TMessageQueue();
    TMessageQueue(const TMessageQueue&) = delete;
    TMessageQueue& operator=(const TMessageQueue&) = delete;

    TMessageHandle GetHandle() const { return fHandle; }

    // Delivers at most one message on the calling thread. A handler
    // exception is logged (an EMessage as its bare text; others, with
    // iHandleExceptions, as "Exception in passing ..."), never passed on.
    // False when nothing was delivered or the queue began deleting.
    bool DeliverNextMessage(bool iHandleExceptions);
    // The same through the gate: a busy owner keeps its message.
    TDeliveryResult TryDeliverNextMessage(bool iHandleExceptions);

    // Whether the calling thread is inside a delivery of this queue.
    bool IsDeliveringOnThisThread() const;
    // Whether the owner may be destroyed once its handler has returned, on
    // the delivery thread (shared queues).
    virtual bool CanDestroyAfterDelivery() const { return false; }
    // Inside a delivery on this thread, where CanDestroyAfterDelivery: runs
    // iAction once the handlers of this delivery have returned; iAction may
    // destroy the queue.
    void DeferUntilDelivered(std::function<void()> iAction);

    void SubscribeToMessage(TMessageType iMessage);
    // Registers the queue as an observer of iObject (nothing for null), so
    // the messages iObject sends its observers reach this queue's owner.
    // Observations are not ended when the queue goes: the observed object
    // drops the dead handle at its next failed post.
    void BeginObserve(IObservable* iObject);
    void EndObserve(IObservable* iObject);

protected:
    // iOwnerClassName names the owner in thread names and log lines. The
    // callbacks are fixed here, before any message can arrive; either may
    // be empty. Every message passes iOnMessage first, then iOnMessageEx.
    TMessageQueue(IInstanceData* iInstance, QString iOwnerClassName, bool iCatchAll, TMessageEvent iOnMessage,
                  TMessageExEvent iOnMessageEx, TMessageGate iGate = {});

    // The last step of a concrete queue's constructor: messages can arrive
    // as soon as the handle exists, so the means of waking up must be ready.
    void Register();
    // The first step of a concrete queue's destructor: no more enqueueing or
    // delivery, off the bus (so no enqueue is running or will run), then
    // StopDelivery.
    void Shutdown();

    // Called after a message was stored, on the posting thread.
    // iQueueWasEmpty: the FIFO held nothing before this message.
    virtual void MessageArrived(bool iQueueWasEmpty) = 0;
    // Stops the deliverer. When the concrete queue's destructor has run, a
    // delivery in progress has ended and the deliverer never touches the
    // queue again.
    virtual void StopDelivery() = 0;
    virtual QString QueueClassName() const = 0;

    bool IsDeleting() const { return fDeleting.load(std::memory_order_acquire); }
    const QString& OwnerClassName() const { return fOwnerClassName; }

private:
    // A ring buffer that only grows: enqueueing allocates nothing once it has
    // room for the longest backlog seen.
    class TMessageFifo
    {
    public:
        bool IsEmpty() const { return fCount == 0; }
        std::size_t Size() const { return fCount; }
        void Push(const TMessageRec& iMessage);
        TMessageRec Pop();

    private:
        void Grow();

        std::vector<TMessageRec> fSlots;
        std::size_t fHead = 0;
        std::size_t fCount = 0;
    };

    // The enqueue procedure registered with the bus.
    void EnqueueMessage(const TMessageRec& iMessage);
    void RunHandlers(const TMessageRec& iMessage, int iRemaining, bool iIsLast, bool iHandleExceptions) noexcept;
    void LogError(const QString& iText) noexcept;
    void ReportHandlerException(const TMessageRec& iMessage, const QString& iError, bool iHandleExceptions) noexcept;

    IInstanceData* const fInstance;
    const QString fOwnerClassName;
    const bool fCatchAll;
    const TMessageEvent fOnMessage;
    const TMessageExEvent fOnMessageEx;
    const TMessageGate fGate;
    // Set and run by the delivering thread only.
    std::function<void()> fAfterDelivery;
    // After this many deliveries in a row a batch ends even though more are waiting.
    const int fStarveProtection = 1000;

    // Guards fQueue and fBatchCount.
    TRef<IMutex> fQueueMutex;
    TMessageFifo fQueue;
    int fBatchCount = 0;

    TMessageHandle fHandle = 0;
    bool fRegistered = false;
    // Read without the lock as a stop flag.
    std::atomic<bool> fDeleting{false};
};

// Delivers on a thread of its own, "MessageThread " and the owner's class
// name, one priority step below normal.
class TThreadMessageQueue final : public TMessageQueue
{
public:
    TThreadMessageQueue(IInstanceData* iInstance, QString iOwnerClassName, bool iCatchAll, TMessageEvent iOnMessage,
                        TMessageExEvent iOnMessageEx);
    ~TThreadMessageQueue() override;

private:
    void MessageArrived(bool iQueueWasEmpty) override;
    void StopDelivery() override;
    QString QueueClassName() const override;
    void MessageThreadProc();

    TSimpleThread fThread;
};

// One of the three process-wide dispatch threads ("DispatchThread Default",
// "... Audio", "... Logging"). It serves every shared queue of its type one
// message at a time, in arrival order across the queues.
class TSharedMessageDispatcher
{
public:
    explicit TSharedMessageDispatcher(QString iID);
    // Only once no queue uses it any more.
    ~TSharedMessageDispatcher() = default;
    TSharedMessageDispatcher(const TSharedMessageDispatcher&) = delete;
    TSharedMessageDispatcher& operator=(const TSharedMessageDispatcher&) = delete;

    const QString& GetID() const { return fID; }

    // One entry per arrived message.
    void AddToQueue(TSharedMessageQueue* iMessageQueue);
    // Drops the queue's entries and waits while a delivery to it runs;
    // afterwards the dispatch thread never touches it again. On the
    // dispatch thread itself (a handler destroying another queue, or a
    // deferred destruction after the queue's own delivery) it only drops
    // the entries: no other delivery can be running then.
    void RemoveFromQueue(TSharedMessageQueue* iMessageQueue);

private:
    void DispatchThreadProc();

    const QString fID;
    std::mutex fDispatchMutex;
    std::condition_variable fCallbackEnded;
    std::deque<TSharedMessageQueue*> fDispatchQueue;
    // The queue being delivered, or null.
    TSharedMessageQueue* fCallbackObject = nullptr;
    // Declared last: joined before the list it serves goes.
    TSimpleThread fDispatchThread;
};

class TSharedMessageQueue final : public TMessageQueue
{
public:
    // With iGate, a busy owner is passed over (see TMessageGate).
    TSharedMessageQueue(IInstanceData* iInstance, TSharedMessageDispatcher* iDispatcher, QString iOwnerClassName,
                        bool iCatchAll, TMessageEvent iOnMessage, TMessageExEvent iOnMessageEx,
                        TMessageGate iGate = {});
    ~TSharedMessageQueue() override;

    bool CanDestroyAfterDelivery() const override { return true; }

private:
    friend class TSharedMessageDispatcher;

    void MessageArrived(bool iQueueWasEmpty) override;
    void StopDelivery() override;
    QString QueueClassName() const override;

    TSharedMessageDispatcher* const fDispatcher;
};

// Start-up and shutdown of the three shared dispatchers, run by the unit
// start-up; no queue of a shared type may exist outside that span.
void InitializeSharedMessageDispatchers();
void FinalizeSharedMessageDispatchers();
// The dispatcher of mqtDefault, mqtAudio or mqtLogging; raises
// EArgumentOutOfRangeException for the other types and EAssertionFailed
// outside the start-up span.
TSharedMessageDispatcher* GetSharedMessageDispatcher(TMessageQueueType iType);
// Whether the caller runs on one of the shared dispatch threads, which must
// never be held up by waiting.
bool CurrentThreadIsSharedDispatchThread();

// Delivers on the thread of the QCoreApplication (which must exist) through
// its event loop. Every message that arrives posts a wake-up event; a
// wake-up delivers until the queue is empty or another wake-up for this
// queue is pending, so the event loop runs between messages of a burst.
// With iPolling (the owner's "MessageQueuePolling" setting) a 1000 ms timer
// resumes delivery as well.
class TVCLMessageQueue final : public TMessageQueue
{
public:
    TVCLMessageQueue(IInstanceData* iInstance, QString iOwnerClassName, bool iCatchAll, bool iPolling,
                     TMessageEvent iOnMessage, TMessageExEvent iOnMessageEx);
    ~TVCLMessageQueue() override;

private:
    class TReceiver;

    void MessageArrived(bool iQueueWasEmpty) override;
    void StopDelivery() override;
    QString QueueClassName() const override;

    // Lives on the GUI thread and is deleted there; outlives the queue when
    // the queue goes on another thread.
    TReceiver* fReceiver = nullptr;
};
