#include "Classes/Messaging/MessageQueue.h"

#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/MessageDebugText.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgramIdentity.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <memory>
#include <utility>

namespace {

// Idle delivery threads wake this often at most.
constexpr quint32 cIdleWait = 10000;
constexpr int cPollInterval = 1000;
constexpr std::size_t cInitialFifoSize = 16;

// Set for the life of a shared dispatch thread's body.
thread_local bool tOnSharedDispatchThread = false;

[[noreturn]] void RaiseAssertion(const QString& iWhat)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/MessageQueue): %1").arg(iWhat));
}

// Linux keeps a nice value per thread. One step above the process's own is
// the "one below normal" of objects with a thread of their own. A thread
// created by one that already runs lower cannot come back up unprivileged;
// it then stays where it is.
void LowerCurrentThreadPriority()
{
    errno = 0;
    const int processNice = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (errno != 0)
        return;
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), processNice + 1);
}

QEvent::Type WakeUpEventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

// Passed over this often in a row by every waiting entry, a dispatch thread
// rests for this long (or until a new message arrives) before trying again.
constexpr quint32 cBusyRetryWait = 1;

// The queues whose delivery runs on this thread, innermost last (a GUI
// handler may run a nested event loop that delivers again).
std::vector<const TMessageQueue*>& DeliveringQueues()
{
    thread_local std::vector<const TMessageQueue*> queues;
    return queues;
}

class TDeliveringScope
{
public:
    explicit TDeliveringScope(const TMessageQueue* iQueue) { DeliveringQueues().push_back(iQueue); }
    ~TDeliveringScope() { DeliveringQueues().pop_back(); }
    TDeliveringScope(const TDeliveringScope&) = delete;
    TDeliveringScope& operator=(const TDeliveringScope&) = delete;
};

// Index: queue type - mqtDefault. Constant-initialised; filled and emptied
// only by the unit start-up and shutdown, before and after other threads.
std::array<std::unique_ptr<TSharedMessageDispatcher>, 3> gSharedDispatchers;

} // namespace

void TMessageQueue::TMessageFifo::Push(const TMessageRec& iMessage)
{
    if (fCount == fSlots.size())
        Grow();
    fSlots[(fHead + fCount) & (fSlots.size() - 1)] = iMessage;
    ++fCount;
}

TMessageRec TMessageQueue::TMessageFifo::Pop()
{
    Q_ASSERT(fCount > 0);
    // Moving out leaves the slot empty, so the message's data is released with the copy.
    TMessageRec message = std::move(fSlots[fHead]);
    fHead = (fHead + 1) & (fSlots.size() - 1);
    --fCount;
    return message;
}

// Sizes stay powers of two so that positions wrap with a mask.
void TMessageQueue::TMessageFifo::Grow()
{
    std::vector<TMessageRec> grown(std::max(cInitialFifoSize, fSlots.size() * 2));
    for (std::size_t i = 0; i < fCount; ++i)
        grown[i] = std::move(fSlots[(fHead + i) & (fSlots.size() - 1)]);
    fSlots.swap(grown);
    fHead = 0;
}

TMessageQueue::TMessageQueue(IInstanceData* iInstance, QString iOwnerClassName, bool iCatchAll,
                             TMessageEvent iOnMessage, TMessageExEvent iOnMessageEx, TMessageGate iGate)
    : fInstance(iInstance)
    , fOwnerClassName(std::move(iOwnerClassName))
    , fCatchAll(iCatchAll)
    , fOnMessage(std::move(iOnMessage))
    , fOnMessageEx(std::move(iOnMessageEx))
    , fGate(std::move(iGate))
    , fQueueMutex(MakeRef<TMutex>())
{
    Q_ASSERT(fInstance && fInstance->GetMessageDispatcher());
}

TMessageQueue::~TMessageQueue()
{
    // The concrete queue's destructor has unregistered and stopped delivery;
    // what is still queued is dropped with the FIFO.
    Q_ASSERT_X(!fRegistered, "TMessageQueue", "destroyed without Shutdown");
}

void TMessageQueue::Register()
{
    fHandle = fInstance->GetMessageDispatcher()->CreateStoringQueue(
        [this](const TMessageRec& iMessage) { EnqueueMessage(iMessage); }, fCatchAll);
    fRegistered = true;
}

void TMessageQueue::Shutdown()
{
    fDeleting.store(true, std::memory_order_release);
    if (fRegistered) {
        // Waits for enqueues in progress: none runs afterwards.
        fInstance->GetMessageDispatcher()->DeleteQueue(fHandle);
        fRegistered = false;
    }
    StopDelivery();
}

void TMessageQueue::SubscribeToMessage(TMessageType iMessage)
{
    fInstance->GetMessageDispatcher()->SubscribeToMessage(fHandle, iMessage);
}

void TMessageQueue::BeginObserve(IObservable* iObject)
{
    if (iObject)
        iObject->AddObserver(fHandle);
}

void TMessageQueue::EndObserve(IObservable* iObject)
{
    if (iObject)
        iObject->RemoveObserver(fHandle);
}

void TMessageQueue::EnqueueMessage(const TMessageRec& iMessage)
{
    if (IsDeleting())
        return;
    bool wasEmpty = false;
    {
        TMutexLocker lock(*fQueueMutex);
        wasEmpty = fQueue.IsEmpty();
        fQueue.Push(iMessage);
    }
    MessageArrived(wasEmpty);
}

bool TMessageQueue::DeliverNextMessage(bool iHandleExceptions)
{
    const TDeliveryResult result = TryDeliverNextMessage(iHandleExceptions);
    return result == TDeliveryResult::Delivered || result == TDeliveryResult::Busy;
}

TDeliveryResult TMessageQueue::TryDeliverNextMessage(bool iHandleExceptions)
{
    if (IsDeleting())
        return TDeliveryResult::Empty;
    {
        TMutexLocker lock(*fQueueMutex);
        if (fQueue.IsEmpty())
            return TDeliveryResult::Empty;
    }
    // Entered before the message is taken, so a busy owner keeps its order.
    bool entered = false;
    bool enterFailed = false;
    QString enterError;
    if (fGate.TryEnter) {
        try {
            if (!fGate.TryEnter())
                return TDeliveryResult::Busy;
            entered = true;
        } catch (const Exception& e) {
            enterFailed = true;
            enterError = e.Message();
        } catch (const std::exception& e) {
            enterFailed = true;
            enterError = QString::fromUtf8(e.what());
        } catch (...) {
            enterFailed = true;
            enterError = QStringLiteral("Unknown exception");
        }
    }
    TMessageRec message;
    int remaining = 0;
    bool isLast = false;
    {
        TMutexLocker lock(*fQueueMutex);
        // Only the delivering thread takes messages out, so the one seen above is still there.
        message = fQueue.Pop();
        // Now, not when it arrived: changes the sender made while it waited join it.
        message.TakePendingChanges();
        remaining = static_cast<int>(fQueue.Size());
        // A batch ends when the queue runs dry, and at the latest after
        // fStarveProtection deliveries, so the owner's batch-end work is never
        // starved by a constant stream.
        if (remaining == 0 || ++fBatchCount >= fStarveProtection) {
            isLast = true;
            fBatchCount = 0;
        }
    }
    if (enterFailed) {
        // As a handler that failed to lock: the message is reported, not retried for ever.
        ReportHandlerException(message, enterError, iHandleExceptions);
        return IsDeleting() ? TDeliveryResult::Empty : TDeliveryResult::Delivered;
    }
    {
        const TDeliveringScope delivering(this);
        RunHandlers(message, remaining, isLast, iHandleExceptions);
        if (entered) {
            try {
                fGate.Leave();
            } catch (const EMessage& e) {
                LogError(e.Message());
            } catch (const Exception& e) {
                ReportHandlerException(message, e.Message(), iHandleExceptions);
            } catch (const std::exception& e) {
                ReportHandlerException(message, QString::fromUtf8(e.what()), iHandleExceptions);
            } catch (...) {
                ReportHandlerException(message, QStringLiteral("Unknown exception"), iHandleExceptions);
            }
        }
    }
    if (fAfterDelivery) {
        // May free this queue: nothing of it is touched afterwards.
        const std::function<void()> action = std::exchange(fAfterDelivery, nullptr);
        action();
        return TDeliveryResult::Destroyed;
    }
    return IsDeleting() ? TDeliveryResult::Empty : TDeliveryResult::Delivered;
}

void TMessageQueue::RunHandlers(const TMessageRec& iMessage, int iRemaining, bool iIsLast,
                                bool iHandleExceptions) noexcept
{
    try {
        if (fOnMessage)
            fOnMessage(iMessage);
        if (fOnMessageEx)
            fOnMessageEx(iMessage, iRemaining, iIsLast);
    } catch (const EMessage& e) {
        // Meant for the operator as it stands.
        LogError(e.Message());
    } catch (const Exception& e) {
        ReportHandlerException(iMessage, e.Message(), iHandleExceptions);
    } catch (const std::exception& e) {
        ReportHandlerException(iMessage, QString::fromUtf8(e.what()), iHandleExceptions);
    } catch (...) {
        ReportHandlerException(iMessage, QStringLiteral("Unknown exception"), iHandleExceptions);
    }
}

bool TMessageQueue::IsDeliveringOnThisThread() const
{
    const std::vector<const TMessageQueue*>& queues = DeliveringQueues();
    return std::find(queues.begin(), queues.end(), this) != queues.end();
}

void TMessageQueue::DeferUntilDelivered(std::function<void()> iAction)
{
    Q_ASSERT_X(IsDeliveringOnThisThread() && CanDestroyAfterDelivery() && !fAfterDelivery, "TMessageQueue",
               "deferred outside its delivery");
    fAfterDelivery = std::move(iAction);
}

void TMessageQueue::LogError(const QString& iText) noexcept
{
    // Reporting must not end the delivery thread either.
    try {
        if (ISystemLog* log = fInstance->GetSystemLog())
            log->Log(lcError, iText);
    } catch (...) {
    }
}

void TMessageQueue::ReportHandlerException(const TMessageRec& iMessage, const QString& iError,
                                           bool iHandleExceptions) noexcept
{
    try {
        if (iHandleExceptions) {
            LogError(QStringLiteral("Exception in passing %1 to %2: %3")
                         .arg(MessageToString(iMessage), fOwnerClassName, iError));
            // Called inside the catch block, so the report shows the exception.
            SaveBugReport(fInstance, false);
            return;
        }
        if (DebugOutputCategory().isDebugEnabled())
            DebugOutput(QStringLiteral("%1: Exception in %2: %3")
                            .arg(QueueClassName(), MessageToString(iMessage), iError));
    } catch (...) {
    }
}

TThreadMessageQueue::TThreadMessageQueue(IInstanceData* iInstance, QString iOwnerClassName, bool iCatchAll,
                                         TMessageEvent iOnMessage, TMessageExEvent iOnMessageEx)
    : TMessageQueue(iInstance, std::move(iOwnerClassName), iCatchAll, std::move(iOnMessage), std::move(iOnMessageEx))
    , fThread(true, [this] { MessageThreadProc(); }, QStringLiteral("MessageThread %1").arg(OwnerClassName()))
{
    fThread.Start();
    Register();
}

TThreadMessageQueue::~TThreadMessageQueue()
{
    Shutdown();
    // fThread, destroyed next, waits for the delivery in progress.
}

// The thread sleeps only after it found the FIFO empty, so the message that
// ends an empty spell is the one that has to wake it; the rest find it busy.
void TThreadMessageQueue::MessageArrived(bool iQueueWasEmpty)
{
    if (iQueueWasEmpty)
        fThread.SignalEvent();
}

void TThreadMessageQueue::StopDelivery()
{
    if (fThread.CurrentThreadIsThis())
        RaiseAssertion(QStringLiteral("%1 destroyed on its own delivery thread").arg(fThread.Name()));
    fThread.Terminate();
}

QString TThreadMessageQueue::QueueClassName() const
{
    return QStringLiteral("TThreadMessageQueue");
}

void TThreadMessageQueue::MessageThreadProc()
{
    LowerCurrentThreadPriority();
    while (!fThread.IsTerminated()) {
        while (DeliverNextMessage(true)) {
        }
        // A signal given while delivering is kept, so this returns at once then.
        fThread.WaitForEvent(cIdleWait);
    }
}

TSharedMessageDispatcher::TSharedMessageDispatcher(QString iID)
    : fID(std::move(iID))
    , fDispatchThread(true, [this] { DispatchThreadProc(); }, QStringLiteral("DispatchThread %1").arg(fID))
{
    fDispatchThread.Start();
}

void TSharedMessageDispatcher::AddToQueue(TSharedMessageQueue* iMessageQueue)
{
    {
        std::lock_guard lock(fDispatchMutex);
        fDispatchQueue.push_back(iMessageQueue);
    }
    fDispatchThread.SignalEvent();
}

void TSharedMessageDispatcher::RemoveFromQueue(TSharedMessageQueue* iMessageQueue)
{
    std::unique_lock lock(fDispatchMutex);
    // On the dispatch thread the delivery running is the caller's own.
    if (!fDispatchThread.CurrentThreadIsThis())
        fCallbackEnded.wait(lock, [&] { return fCallbackObject != iMessageQueue; });
    // After the wait: a delivery that found its owner busy has put the entry back.
    std::erase(fDispatchQueue, iMessageQueue);
}

void TSharedMessageDispatcher::DispatchThreadProc()
{
    tOnSharedDispatchThread = true;
    std::unique_lock lock(fDispatchMutex);
    // Entries passed over in a row because their owner was busy.
    std::size_t passedOver = 0;
    while (!fDispatchThread.IsTerminated()) {
        // One entry, one message: the queues of this type are served in arrival order.
        while (!fDispatchQueue.empty() && !fDispatchThread.IsTerminated()) {
            TSharedMessageQueue* queue = fDispatchQueue.front();
            fDispatchQueue.pop_front();
            fCallbackObject = queue;
            lock.unlock();
            TDeliveryResult result = TDeliveryResult::Delivered;
            try {
                result = queue->TryDeliverNextMessage(true);
            } catch (...) {
            }
            lock.lock();
            if (result == TDeliveryResult::Busy) {
                // Tried again after the others; its remover waits until this is done.
                fDispatchQueue.push_back(queue);
                ++passedOver;
            } else {
                passedOver = 0;
            }
            fCallbackObject = nullptr;
            fCallbackEnded.notify_all();
            if (passedOver > 0 && passedOver >= fDispatchQueue.size()) {
                // Every owner waiting is busy: rest instead of spinning.
                passedOver = 0;
                lock.unlock();
                fDispatchThread.WaitForEvent(cBusyRetryWait);
                lock.lock();
            }
        }
        lock.unlock();
        fDispatchThread.WaitForEvent(cIdleWait);
        lock.lock();
    }
}

bool CurrentThreadIsSharedDispatchThread()
{
    return tOnSharedDispatchThread;
}

TSharedMessageQueue::TSharedMessageQueue(IInstanceData* iInstance, TSharedMessageDispatcher* iDispatcher,
                                         QString iOwnerClassName, bool iCatchAll, TMessageEvent iOnMessage,
                                         TMessageExEvent iOnMessageEx, TMessageGate iGate)
    : TMessageQueue(iInstance, std::move(iOwnerClassName), iCatchAll, std::move(iOnMessage), std::move(iOnMessageEx),
                    std::move(iGate))
    , fDispatcher(iDispatcher)
{
    Q_ASSERT(fDispatcher);
    Register();
}

TSharedMessageQueue::~TSharedMessageQueue()
{
    Shutdown();
}

// One dispatch entry per message, whatever was queued before.
void TSharedMessageQueue::MessageArrived(bool /*iQueueWasEmpty*/)
{
    if (!IsDeleting())
        fDispatcher->AddToQueue(this);
}

void TSharedMessageQueue::StopDelivery()
{
    fDispatcher->RemoveFromQueue(this);
}

QString TSharedMessageQueue::QueueClassName() const
{
    return QStringLiteral("TSharedMessageQueue");
}

void InitializeSharedMessageDispatchers()
{
    const std::array<QString, 3> ids{QStringLiteral("Default"), QStringLiteral("Audio"), QStringLiteral("Logging")};
    for (std::size_t i = 0; i < ids.size(); ++i) {
        Q_ASSERT_X(!gSharedDispatchers[i], "InitializeSharedMessageDispatchers", "already initialised");
        if (!gSharedDispatchers[i])
            gSharedDispatchers[i] = std::make_unique<TSharedMessageDispatcher>(ids[i]);
    }
}

void FinalizeSharedMessageDispatchers()
{
    for (auto dispatcher = gSharedDispatchers.rbegin(); dispatcher != gSharedDispatchers.rend(); ++dispatcher)
        dispatcher->reset();
}

TSharedMessageDispatcher* GetSharedMessageDispatcher(TMessageQueueType iType)
{
    if (iType < mqtDefault || iType > mqtLogging)
        throw EArgumentOutOfRangeException(
            QStringLiteral("No shared message dispatcher for queue type %1").arg(EnumName(iType)));
    TSharedMessageDispatcher* dispatcher = gSharedDispatchers[iType - mqtDefault].get();
    if (!dispatcher)
        RaiseAssertion(QStringLiteral("shared message dispatchers used before start-up or after shutdown"));
    return dispatcher;
}

// The GUI queue's hidden receiver on the application's thread. Deliveries
// run under fDeliveryLock, so a queue going on another thread can wait for
// the one in progress; the lock is recursive because a handler may run a
// nested event loop that delivers again.
class TVCLMessageQueue::TReceiver final : public QObject
{
public:
    explicit TReceiver(TVCLMessageQueue* iQueue) : fQueue(iQueue) {}

    void StartPolling() { startTimer(cPollInterval); }

    // Counted before posting, so a delivery that sees a wake-up pending can
    // rely on it arriving.
    void PostWakeUp()
    {
        fPendingWakeUps.fetch_add(1, std::memory_order_acq_rel);
        QCoreApplication::postEvent(this, new QEvent(WakeUpEventType()));
    }

    // On the receiver's thread only.
    bool IsDelivering() const { return fDeliveryDepth > 0; }

    // Waits for a delivery in progress; afterwards nothing more is delivered.
    void Detach()
    {
        std::lock_guard lock(fDeliveryLock);
        fQueue = nullptr;
    }

protected:
    bool event(QEvent* iEvent) override
    {
        if (iEvent->type() == WakeUpEventType()) {
            fPendingWakeUps.fetch_sub(1, std::memory_order_acq_rel);
            DeliverMessages();
            return true;
        }
        if (iEvent->type() == QEvent::Timer) {
            DeliverMessages();
            return true;
        }
        return QObject::event(iEvent);
    }

private:
    // Stops when the queue is empty or another wake-up is pending: the event
    // loop then runs (painting, input) before the next message.
    void DeliverMessages()
    {
        ++fDeliveryDepth;
        while (DeliverOne() && fPendingWakeUps.load(std::memory_order_acquire) == 0) {
        }
        --fDeliveryDepth;
    }

    bool DeliverOne()
    {
        std::lock_guard lock(fDeliveryLock);
        return fQueue && fQueue->DeliverNextMessage(false);
    }

    std::recursive_mutex fDeliveryLock;
    TVCLMessageQueue* fQueue;
    std::atomic<int> fPendingWakeUps{0};
    int fDeliveryDepth = 0;
};

TVCLMessageQueue::TVCLMessageQueue(IInstanceData* iInstance, QString iOwnerClassName, bool iCatchAll, bool iPolling,
                                   TMessageEvent iOnMessage, TMessageExEvent iOnMessageEx)
    : TMessageQueue(iInstance, std::move(iOwnerClassName), iCatchAll, std::move(iOnMessage), std::move(iOnMessageEx))
{
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        RaiseAssertion(QStringLiteral("the GUI message queue of %1 needs a QCoreApplication").arg(OwnerClassName()));
    fReceiver = new TReceiver(this);
    if (fReceiver->thread() != application->thread())
        fReceiver->moveToThread(application->thread());
    if (iPolling) {
        TReceiver* receiver = fReceiver;
        QMetaObject::invokeMethod(receiver, [receiver] { receiver->StartPolling(); }, Qt::AutoConnection);
    }
    Register();
}

TVCLMessageQueue::~TVCLMessageQueue()
{
    Shutdown();
}

// One wake-up per message, whatever was queued before.
void TVCLMessageQueue::MessageArrived(bool /*iQueueWasEmpty*/)
{
    fReceiver->PostWakeUp();
}

void TVCLMessageQueue::StopDelivery()
{
    if (QThread::currentThread() == fReceiver->thread()) {
        // The handler on the stack would return into a freed queue.
        if (fReceiver->IsDelivering())
            RaiseAssertion(
                QStringLiteral("the GUI message queue of %1 destroyed by its own delivery").arg(OwnerClassName()));
        // Deleting it here also discards its pending wake-ups.
        delete fReceiver;
    } else {
        fReceiver->Detach();
        fReceiver->deleteLater();
    }
    fReceiver = nullptr;
}

QString TVCLMessageQueue::QueueClassName() const
{
    return QStringLiteral("TVCLMessageQueue");
}
