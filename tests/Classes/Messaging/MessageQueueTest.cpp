/*
 * Checks how posted messages reach the handlers of three kinds of queue: one with its own thread,
 * one served by a shared dispatcher's thread, and one served by the GUI event loop. Tests post
 * through the fake instance's dispatcher by queue handle, wait until a recorder holds the expected
 * number of entries, then compare order, thread and batch flags. Gates hold a delivery thread
 * inside a handler, so that posts made meanwhile form a known backlog. Shared dispatchers live
 * from SetUp to TearDown, and queues built on them are locals that end with the test body.
 */
#include "Classes/Messaging/MessageQueue.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One call of the batch callback, copied out on the delivering thread so that the test thread can
// check it later.
struct TDelivery
{
    QString Queue;
    TObjectID Sender;
    int Tag;
    // Messages still queued behind this one, counted over the whole backlog and not just the
    // current batch.
    int Remaining;
    // Marks the end of a batch, which need not be the end of the backlog: the 1000th of 2500
    // messages has IsLast set with 1500 remaining.
    bool IsLast;
    std::thread::id Thread;
};

// The tag is the first data item. A message without data also reads as 0, because value() yields
// an invalid QVariant there and toInt() turns that into 0.
int TagOf(const TMessageRec& iMessage)
{
    return iMessage.Data.value(0).toInt();
}

class MessageQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    // Runs after the test body, when its local queues are gone, but before fInstance is destroyed.
    // One test finalizes the dispatchers itself, so this call can be the second in a row.
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    // Builds a batch callback that stores its arguments under the given queue name. It captures
    // the fixture by pointer, so the queue using it has to go before the fixture does. The thread
    // id is read inside the callback and therefore names the delivering thread.
    TMessageExEvent Recording(const QString& iQueue)
    {
        return [this, iQueue](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
            fDeliveries.Append(
                {iQueue, iMessage.Sender, TagOf(iMessage), iRemaining, iIsLast, std::this_thread::get_id()});
        };
    }

    // Addresses the queue by its handle, so a message takes the dispatcher's path instead of being
    // handed to the queue object. It is also called from several threads at once. The tag becomes
    // the only data item, and the default sender 1 reappears in the expected log texts.
    bool Post(const TMessageQueue& iQueue, int iTag, TMessageType iType = MSG_TIMER, TObjectID iSender = 1)
    {
        return fInstance.Dispatcher().PostMessage(iQueue.GetHandle(),
                                                  TMessageRec::Create(iSender, iType, {QVariant(iTag)}, nullptr));
    }

    // Flattens the deliveries into queue name plus tag, so that tag 2 on queue "a" becomes "a2"
    // and an interleaving can be compared as one list.
    QStringList DeliveredAs() const
    {
        QStringList names;
        for (const TDelivery& delivery : fDeliveries.Items())
            names.append(QStringLiteral("%1%2").arg(delivery.Queue).arg(delivery.Tag));
        return names;
    }

    TFakeInstanceData fInstance;
    TRecorder<TDelivery> fDeliveries;
};

} // namespace

TEST_F(MessageQueueTest, ThreadQueueDeliversPlainThenBatchCallbackOnItsOwnThread)
{
    // The handlers refer to these locals. Being declared before the queue, they are destroyed
    // after it.
    TRecorder<QString> calls;
    std::thread::id plainThread;
    TThreadMessageQueue queue(
        &fInstance, QStringLiteral("TOwner"), false,
        [&](const TMessageRec&) {
            plainThread = std::this_thread::get_id();
            calls.Append(QStringLiteral("plain"));
        },
        [&](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
            // Recorded before "batch" is appended, so once calls holds two entries the delivery is
            // in fDeliveries as well.
            Recording(QStringLiteral("q"))(iMessage, iRemaining, iIsLast);
            calls.Append(QStringLiteral("batch"));
        });

    ASSERT_TRUE(Post(queue, 7));
    ASSERT_TRUE(calls.WaitForCount(2));
    EXPECT_EQ(calls.Items(), QStringList({"plain", "batch"}));
    const TDelivery delivery = fDeliveries.Items().first();
    EXPECT_EQ(delivery.Tag, 7);
    EXPECT_EQ(delivery.Remaining, 0);
    EXPECT_TRUE(delivery.IsLast);
    EXPECT_NE(delivery.Thread, std::this_thread::get_id());
    EXPECT_EQ(plainThread, delivery.Thread);
}

TEST_F(MessageQueueTest, ThreadQueueEndsABatchAfter1000MessagesInARow)
{
    TTestGate gate;
    const TMessageExEvent record = Recording(QStringLiteral("q"));
    TThreadMessageQueue queue(&fInstance, QStringLiteral("TOwner"), false, nullptr,
                              [&](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
                                  // The gate message is not recorded, which keeps the count at
                                  // 2500 and lets each tag equal its index in the list.
                                  if (iMessage.MessageType == MSG_EXECUTE)
                                      gate.Pass();
                                  else
                                      record(iMessage, iRemaining, iIsLast);
                              });

    // All 2500 are queued while the delivery thread is held on the gate message.
    Post(queue, 0, MSG_EXECUTE);
    ASSERT_TRUE(gate.WaitUntilEntered());
    for (int i = 0; i < 2500; ++i)
        Post(queue, i);
    gate.Open();

    ASSERT_TRUE(fDeliveries.WaitForCount(2500));
    const QList<TDelivery> deliveries = fDeliveries.Items();
    QList<int> batchEnds;
    for (int i = 0; i < deliveries.size(); ++i) {
        EXPECT_EQ(deliveries[i].Tag, i);
        // The countdown runs across batch ends: index 999 closes the first batch and still reports
        // 2499 - 999 = 1500.
        EXPECT_EQ(deliveries[i].Remaining, 2499 - i);
        if (deliveries[i].IsLast)
            batchEnds.append(i + 1);
    }
    // Two full batches, then one of 500 that ends because nothing is left. The first end is 1000
    // and not 999, so the gate message, taken while it was alone in the queue, did not count
    // towards that batch.
    EXPECT_EQ(batchEnds, QList<int>({1000, 2000, 2500}));
}

TEST_F(MessageQueueTest, ThreadQueueServesConcurrentPostersOneHandlerAtATime)
{
    constexpr int cPosters = 4;
    constexpr int cPerPoster = 500;
    std::atomic<int> inHandler{0};
    std::atomic<bool> overlapped{false};
    const TMessageExEvent record = Recording(QStringLiteral("q"));
    TThreadMessageQueue queue(&fInstance, QStringLiteral("TOwner"), false, nullptr,
                              [&](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
                                  // fetch_add returns the value before the addition. Anything but
                                  // 0 means that another call is still between its add and its
                                  // sub.
                                  if (inHandler.fetch_add(1) != 0)
                                      overlapped = true;
                                  record(iMessage, iRemaining, iIsLast);
                                  inHandler.fetch_sub(1);
                              });

    std::vector<std::thread> posters;
    for (int poster = 0; poster < cPosters; ++poster) {
        // The poster number is captured by value, since the loop variable changes while the
        // threads run. The other captures are references, which stay valid because the threads are
        // joined below.
        posters.emplace_back([&, poster] {
            for (int i = 0; i < cPerPoster; ++i)
                Post(queue, i, MSG_TIMER, poster);
        });
    }
    for (std::thread& poster : posters)
        poster.join();

    ASSERT_TRUE(fDeliveries.WaitForCount(cPosters * cPerPoster));
    EXPECT_FALSE(overlapped);
    // One expected tag for each poster, indexed by sender. Posters may interleave freely, but each
    // one's own tags have to arrive as 0, 1, 2 and so on, and every counter has to end at 500.
    QList<int> next(cPosters, 0);
    for (const TDelivery& delivery : fDeliveries.Items())
        EXPECT_EQ(delivery.Tag, next[delivery.Sender]++) << "poster " << delivery.Sender;
    EXPECT_EQ(next, QList<int>(cPosters, cPerPoster));
}

TEST_F(MessageQueueTest, SharedQueuesOfOneTypeAreServedInArrivalOrder)
{
    TSharedMessageDispatcher* dispatcher = GetSharedMessageDispatcher(mqtDefault);
    TTestGate gate;
    // Occupies the dispatcher's thread until the gate opens. Without it, the first posts to the
    // other two queues could be delivered before the later ones are queued.
    TSharedMessageQueue held(&fInstance, dispatcher, QStringLiteral("THeld"), false,
                             [&](const TMessageRec&) { gate.Pass(); }, nullptr);
    TSharedMessageQueue a(&fInstance, dispatcher, QStringLiteral("TA"), false, nullptr, Recording(QStringLiteral("a")));
    TSharedMessageQueue b(&fInstance, dispatcher, QStringLiteral("TB"), false, nullptr, Recording(QStringLiteral("b")));

    Post(held, 0);
    ASSERT_TRUE(gate.WaitUntilEntered());
    for (int i = 1; i <= 3; ++i) {
        Post(a, i);
        Post(b, i);
    }
    gate.Open();

    ASSERT_TRUE(fDeliveries.WaitForCount(6));
    // Draining one queue before the next would give a1, a2, a3, b1 and so on. The alternation
    // shows that arrival order counts across queues.
    EXPECT_EQ(DeliveredAs(), QStringList({"a1", "b1", "a2", "b2", "a3", "b3"}));
    const QList<TDelivery> deliveries = fDeliveries.Items();
    for (const TDelivery& delivery : deliveries)
        EXPECT_EQ(delivery.Thread, deliveries.first().Thread);
    EXPECT_NE(deliveries.first().Thread, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, HandlerExceptionsAreLoggedAndDeliveryGoesOn)
{
    // Row i is used by the message with tag i: the handler calls Throw, and Logged is the text
    // expected for it in log entry i.
    struct TRow
    {
        const char* Name;
        std::function<void()> Throw;
        QString Logged;
    };
    // The first placeholder takes the row's index as eight digits, the second the exception's
    // text. An EMessage is logged as its bare text, without this frame.
    const QString passing = QStringLiteral("Exception in passing MSG_EXECUTE 0000000000000001 %1 to TFailingOwner: %2");
    const QList<TRow> rows{
        {"operator message", [] { throw EMessage(QStringLiteral("The cart could not be loaded")); },
         QStringLiteral("The cart could not be loaded")},
        {"program exception", [] { throw EConvertError(QStringLiteral("Invalid data type")); },
         passing.arg(QStringLiteral("00000001"), QStringLiteral("Invalid data type"))},
        {"std exception", [] { throw std::runtime_error("boom"); },
         passing.arg(QStringLiteral("00000002"), QStringLiteral("boom"))},
        {"anything else", [] { throw 42; },
         passing.arg(QStringLiteral("00000003"), QStringLiteral("Unknown exception"))},
    };
    const TMessageExEvent record = Recording(QStringLiteral("q"));
    TSharedMessageQueue queue(&fInstance, GetSharedMessageDispatcher(mqtLogging), QStringLiteral("TFailingOwner"),
                              false, nullptr, [&](const TMessageRec& iMessage, int iRemaining, bool iIsLast) {
                                  // Tags 0 to 3 throw before anything is recorded. Tag 4 has no
                                  // row and becomes the single delivery, which shows that the
                                  // queue outlived the four failures.
                                  if (TagOf(iMessage) < rows.size())
                                      rows[TagOf(iMessage)].Throw();
                                  record(iMessage, iRemaining, iIsLast);
                              });

    // The bound is inclusive on purpose: four failing messages and one that succeeds.
    for (int i = 0; i <= rows.size(); ++i)
        Post(queue, i, MSG_EXECUTE);

    ASSERT_TRUE(fDeliveries.WaitForCount(1));
    ASSERT_TRUE(fInstance.SystemLog().WaitForEntries(rows.size()));
    EXPECT_EQ(fDeliveries.Items().first().Tag, rows.size());
    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    ASSERT_EQ(entries.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].Name);
        EXPECT_EQ(entries[i].Category, lcError);
        EXPECT_EQ(entries[i].Message, rows[i].Logged);
    }
}

// In debug mode a failing handler leaves a report of the exception beside
// the log files; operator messages are no failure of the program.
TEST_F(MessageQueueTest, HandlerExceptionsSaveABugReportInDebugMode)
{
    // Declared before the queue and so removed after it, which keeps the folder in place for as
    // long as a handler may cause a report.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The root folder is set with its trailing slash, and the report is later expected under Log
    // inside it.
    fInstance.SetRootFolder(root.path() + u'/');
    fInstance.SetOptions({goDebugMode});
    TSharedMessageQueue queue(&fInstance, GetSharedMessageDispatcher(mqtLogging), QStringLiteral("TFailingOwner"),
                              false, nullptr, [&](const TMessageRec& iMessage, int, bool) {
                                  if (TagOf(iMessage) == 0)
                                      throw EMessage(QStringLiteral("The cart could not be loaded"));
                                  throw EConvertError(QStringLiteral("Invalid data type %1").arg(TagOf(iMessage)));
                              });

    Post(queue, 0, MSG_EXECUTE);
    Post(queue, 2, MSG_EXECUTE);
    // Two messages give three entries: the operator text, the failure with tag 2, and the note
    // naming the saved report.
    ASSERT_TRUE(fInstance.SystemLog().WaitForEntries(3));

    const QList<TFakeLogEntry> entries = fInstance.SystemLog().Entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_TRUE(entries[1].Message.endsWith(QStringLiteral("Invalid data type 2")));
    const QString saved = QStringLiteral("Bug report saved as ");
    ASSERT_TRUE(entries[2].Message.startsWith(saved)) << entries[2].Message.toStdString();
    EXPECT_EQ(entries[2].Category, lcError);
    // What follows the fixed prefix is the full path of the report, which is opened further down.
    const QString filename = entries[2].Message.mid(saved.size());
    EXPECT_TRUE(filename.startsWith(root.path() + QStringLiteral("/Log/BugReport-"))) << filename.toStdString();
    const QStringList reports = QDir(root.path() + QStringLiteral("/Log")).entryList(QDir::Files);
    EXPECT_EQ(reports.size(), 1) << "none for the operator message";
    QFile report(filename);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Exception: EConvertError: Invalid data type 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Stack:")));
}

TEST_F(MessageQueueTest, DestroyingASharedQueueWaitsForTheDeliveryInProgress)
{
    TTestGate gate;
    TRecorder<QString> events;
    auto queue = std::make_unique<TSharedMessageQueue>(
        &fInstance, GetSharedMessageDispatcher(mqtAudio), QStringLiteral("TSlowOwner"), false,
        [&](const TMessageRec& iMessage) {
            events.Append(QStringLiteral("delivered %1").arg(TagOf(iMessage)));
            gate.Pass();
            events.Append(QStringLiteral("handler done"));
        },
        nullptr);
    // Fetched now because the destroying thread resets the pointer, after which the queue can no
    // longer be asked.
    const TMessageHandle handle = queue->GetHandle();
    // The second message stays pending behind the held handler. It has to be dropped, so
    // "delivered 2" must not appear among the events.
    Post(*queue, 1);
    Post(*queue, 2);
    ASSERT_TRUE(gate.WaitUntilEntered());

    std::thread destroyer([&] {
        queue.reset();
        events.Append(QStringLiteral("destroyed"));
    });
    // Losing the registration shows that destruction has begun. Opening the gate earlier could let
    // the handler finish first, and the test would then prove nothing about waiting. A failed
    // EXPECT carries on to the join, whereas leaving the test with a joinable std::thread would
    // terminate the program.
    EXPECT_TRUE(WaitUntilUnregistered(fInstance.Dispatcher(), handle));
    gate.Open();
    destroyer.join();

    EXPECT_EQ(events.Items(), QStringList({"delivered 1", "handler done", "destroyed"}));
}

TEST_F(MessageQueueTest, SharedDispatchersByQueueType)
{
    const QList<QPair<TMessageQueueType, QString>> rows{
        {mqtDefault, "Default"}, {mqtAudio, "Audio"}, {mqtLogging, "Logging"}};
    for (const auto& [type, id] : rows) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(GetSharedMessageDispatcher(type)->GetID(), id);
    }
    // These two types have no shared dispatcher, so asking for one is an argument error. After
    // finalization even a valid type fails, but with an assertion.
    EXPECT_THROW(GetSharedMessageDispatcher(mqtThread), EArgumentOutOfRangeException);
    EXPECT_THROW(GetSharedMessageDispatcher(mqtNone), EArgumentOutOfRangeException);

    FinalizeSharedMessageDispatchers();
    EXPECT_THROW(GetSharedMessageDispatcher(mqtDefault), EAssertionFailed);
}

TEST(MessageQueueDeathTest, ThreadQueueDestroyedByItsOwnHandlerIsAnAssertionFailure)
{
    // This style starts the test program anew for the dying child instead of going on from a bare
    // fork, which matters because the statement starts threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pointer exists before the queue so that the handler can capture it; its reset then runs
    // the destructor on the queue's own thread. The wait keeps the child alive meanwhile. Should
    // nothing abort it, the child ends after 10 seconds and the test fails.
    EXPECT_DEATH(
        {
            TFakeInstanceData instance;
            std::unique_ptr<TThreadMessageQueue> queue;
            queue = std::make_unique<TThreadMessageQueue>(
                &instance, QStringLiteral("TSelfDestroying"), false, [&](const TMessageRec&) { queue.reset(); },
                nullptr);
            instance.Dispatcher().PostMessage(queue->GetHandle(), TMessageRec());
            std::promise<void>().get_future().wait_for(10s);
        },
        "Classes/MessageQueue");
}

namespace {

class VCLMessageQueueTest : public MessageQueueTest
{
protected:
    void SetUp() override
    {
        // The application object has to exist before any queue that relies on the event loop.
        EnsureTestApplication();
        MessageQueueTest::SetUp();
    }

    // Sets the plain callback only. The queue is created on the test's thread, which here is also
    // the GUI thread.
    std::unique_ptr<TVCLMessageQueue> MakeQueue(TMessageEvent iOnMessage, bool iPolling = false)
    {
        return std::make_unique<TVCLMessageQueue>(&fInstance, QStringLiteral("TForm"), false, iPolling,
                                                  std::move(iOnMessage), nullptr);
    }
};

} // namespace

TEST_F(VCLMessageQueueTest, BurstIsDeliveredOnePerWakeUpWithTheLoopRunningBetween)
{
    TRecorder<QString> events;
    TRecorder<std::thread::id> threads;
    const auto queue = MakeQueue([&](const TMessageRec& iMessage) {
        threads.Append(std::this_thread::get_id());
        events.Append(QStringLiteral("m%1").arg(TagOf(iMessage)));
    });

    QObject context;
    QStringList expected;
    for (int i = 0; i < 10; ++i) {
        Post(*queue, i);
        // Queues a marker behind each post. Emptying the queue at the first wake-up would put m0
        // to m9 ahead of loop0; one message per wake-up gives m0, loop0, m1, loop1.
        QMetaObject::invokeMethod(&context, [&, i] { events.Append(QStringLiteral("loop%1").arg(i)); },
                                  Qt::QueuedConnection);
        expected << QStringLiteral("m%1").arg(i) << QStringLiteral("loop%1").arg(i);
    }

    ASSERT_TRUE(RunEventLoopUntil([&] { return events.Count() >= 20; }));
    EXPECT_EQ(events.Items(), expected);
    for (const std::thread::id thread : threads.Items())
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(VCLMessageQueueTest, MessagesPostedOnOtherThreadsAreDeliveredOnTheGUIThread)
{
    TRecorder<std::thread::id> threads;
    // Needs no lock as long as deliveries happen on the GUI thread, the same one that reads the
    // list below.
    QList<int> tags;
    const auto queue = MakeQueue([&](const TMessageRec& iMessage) {
        tags.append(TagOf(iMessage));
        threads.Append(std::this_thread::get_id());
    });

    std::thread poster([&] {
        for (int i = 0; i < 20; ++i)
            Post(*queue, i);
    });
    // All 20 posts are complete before the event loop runs, so the deliveries depend on that loop
    // alone.
    poster.join();

    ASSERT_TRUE(RunEventLoopUntil([&] { return threads.Count() >= 20; }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(tags.value(i), i);
    for (const std::thread::id thread : threads.Items())
        EXPECT_EQ(thread, std::this_thread::get_id());
}

TEST_F(VCLMessageQueueTest, OnlyOperatorMessagesOfGUIHandlersAreLogged)
{
    QList<int> delivered;
    const auto queue = MakeQueue([&](const TMessageRec& iMessage) {
        // Tag 0 leaves no log entry, unlike the same kind of exception on a shared queue. Tag 1 is
        // logged as its bare text, and tag 2 shows that delivery goes on after both.
        if (TagOf(iMessage) == 0)
            throw std::runtime_error("discarded");
        if (TagOf(iMessage) == 1)
            throw EMessage(QStringLiteral("Shown to the operator"));
        delivered.append(TagOf(iMessage));
    });
    for (int i = 0; i < 3; ++i)
        Post(*queue, i);

    ASSERT_TRUE(RunEventLoopUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(delivered, QList<int>({2}));
    EXPECT_EQ(fInstance.SystemLog().Entries(), QList<TFakeLogEntry>({{lcError, "Shown to the operator"}}));
}

TEST_F(VCLMessageQueueTest, DestroyedQueueDropsItsPendingWakeUps)
{
    int delivered = 0;
    auto queue = MakeQueue([&](const TMessageRec&) { ++delivered; }, true);
    for (int i = 0; i < 3; ++i)
        Post(*queue, i);
    // No event loop has run yet, so all three messages are still pending when the queue goes.
    queue.reset();

    QObject context;
    bool loopRan = false;
    // Queued after the three posts. Once it has run, the loop has had its chance to deliver, and a
    // count of 0 means the messages were dropped rather than late.
    QMetaObject::invokeMethod(&context, [&] { loopRan = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(RunEventLoopUntil([&] { return loopRan; }));
    EXPECT_EQ(delivered, 0);
}

TEST_F(VCLMessageQueueTest, DestroyingOnAnotherThreadWaitsForTheGUIDelivery)
{
    TRecorder<QString> events;
    std::unique_ptr<TVCLMessageQueue> queue;
    std::thread destroyer;
    queue = MakeQueue([&](const TMessageRec& iMessage) {
        events.Append(QStringLiteral("delivered %1").arg(TagOf(iMessage)));
        // Copied before the thread starts, because that thread resets the pointer at once.
        const TMessageHandle handle = queue->GetHandle();
        destroyer = std::thread([&] {
            queue.reset();
            events.Append(QStringLiteral("destroyed"));
        });
        // The handler itself waits for the destruction to begin. At that point events holds one
        // entry, so a second one within 100 ms could only be "destroyed", arriving too early.
        EXPECT_TRUE(WaitUntilUnregistered(fInstance.Dispatcher(), handle));
        // The destruction has begun; it must not end while this handler runs.
        EXPECT_FALSE(events.WaitForCount(2, 100ms));
        events.Append(QStringLiteral("handler done"));
    });
    Post(*queue, 1);
    Post(*queue, 2);

    // The loop has to keep running until the destroying thread reports its end. The second message
    // is never delivered, so three events are the whole record.
    ASSERT_TRUE(RunEventLoopUntil([&] { return events.Count() >= 3; }));
    destroyer.join();
    // The receiver, detached, is deleted on the GUI thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(events.Items(), QStringList({"delivered 1", "handler done", "destroyed"}));
}
