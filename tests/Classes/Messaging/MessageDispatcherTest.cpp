/*
 * Tests the message bus by itself: direct posts, broadcasts, delayed posts and the removal of
 * queues. The fixture registers procedures that append each message to a shared recorder with the
 * queue's name and the tick of arrival, and the tests read order, content and timing from there.
 * Posts and broadcasts are handed over before the call returns, so their results are checked at
 * once. Delayed ones arrive on another thread and must be waited for.
 */
#include "Classes/Messaging/MessageDispatcher.h"

#include "Classes/MessageTestSupport.h"
#include "Foundation/TickCount.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct TArrival
{
    QString Queue;
    TMessageRec Message;
    qint64 Tick;
};

// Registers enqueue procedures that only record what the bus hands them, so
// the bus is tested without any queue or delivery thread.
class MessageDispatcherTest : public ::testing::Test
{
protected:
    // The procedure captures the fixture by pointer but the name by value, so the name stays valid
    // after this call. It may run on any thread that hands a message over, which the recorder's
    // lock allows for.
    TMessageHandle AddQueue(const QString& iName, bool iCatchAll = false)
    {
        return fDispatcher->CreateQueue(
            [this, iName](const TMessageRec& iMessage) {
                fArrivals.Append({iName, iMessage, static_cast<qint64>(TickCount64())});
            },
            iCatchAll);
    }

    // Names are listed in order of arrival and once per delivery, so a queue served twice appears
    // twice.
    QStringList Receivers() const
    {
        QStringList names;
        for (const TArrival& arrival : fArrivals.Items())
            names.append(arrival.Queue);
        return names;
    }

    TRecorder<TArrival> fArrivals;
    // Declared after fArrivals and therefore destroyed before it, so a message handed over while
    // the dispatcher shuts down still finds the recorder.
    std::unique_ptr<TMessageDispatcher> fDispatcher = std::make_unique<TMessageDispatcher>();
};

// The tag becomes the first data value, by which the delay tests tell their messages apart.
TMessageRec Message(TMessageType iType, int iTag = 0)
{
    return TMessageRec::Create(77, iType, {QVariant(iTag)}, nullptr);
}

} // namespace

TEST_F(MessageDispatcherTest, PostReachesOnlyARegisteredHandle)
{
    const TMessageHandle a = AddQueue("a");
    const TMessageHandle b = AddQueue("b");
    EXPECT_NE(a, b);

    EXPECT_TRUE(fDispatcher->PostMessage(a, 9, MSG_EXECUTE, {QVariant(1)}, nullptr));
    ASSERT_EQ(fArrivals.Count(), 1); // handed over on the posting thread
    const TArrival arrival = fArrivals.Items().first();
    EXPECT_EQ(arrival.Queue, "a");
    EXPECT_EQ(arrival.Message.Sender, 9);
    EXPECT_EQ(arrival.Message.MessageType, MSG_EXECUTE);
    EXPECT_EQ(arrival.Message.Data, TVariantArray({QVariant(1)}));

    fDispatcher->DeleteQueue(b);
    // Posting to a deleted handle or an unknown one returns false, and the unchanged count below
    // shows that nothing was delivered.
    EXPECT_FALSE(fDispatcher->PostMessage(b, Message(MSG_EXECUTE)));
    EXPECT_FALSE(fDispatcher->PostMessage(b ^ 1, 0, MSG_EXECUTE, nullptr));
    EXPECT_EQ(fArrivals.Count(), 1);
}

// One thread is held inside the enqueue procedure while a second deletes the queue. DeleteQueue
// must unregister the handle first, so that new posts fail, and then return only after the running
// procedure has ended. Otherwise the procedure could still use objects that its owner frees after
// the deletion.
TEST_F(MessageDispatcherTest, DeleteQueueWaitsForAHandOverInProgress)
{
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool open = false;
    TRecorder<QString> events;
    const TMessageHandle handle = fDispatcher->CreateQueue(
        [&](const TMessageRec& iMessage) {
            // WaitUntilUnregistered probes the handle with empty messages of type MSG_NONE. They
            // must pass straight through here, or they would block the probe and add events of
            // their own.
            if (iMessage.MessageType != MSG_EXECUTE)
                return;
            std::unique_lock guard(lock);
            entered = true;
            changed.notify_all();
            // Waiting releases the mutex, so the test can set the flag. The time limit keeps a
            // failure from hanging the run.
            changed.wait_for(guard, std::chrono::seconds(10), [&] { return open; });
            events.Append(QStringLiteral("enqueued"));
        },
        false);

    std::thread poster([&] { fDispatcher->PostMessage(handle, Message(MSG_EXECUTE)); });
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(10), [&] { return entered; }));
    }
    std::thread deleter([&] {
        fDispatcher->DeleteQueue(handle);
        events.Append(QStringLiteral("deleted"));
    });
    EXPECT_TRUE(WaitUntilUnregistered(*fDispatcher, handle));
    // Unregistered, but the hand-over still runs: DeleteQueue must not return yet.
    EXPECT_FALSE(events.WaitForCount(1, std::chrono::milliseconds(100)));
    {
        // The flag is set under the mutex, so the waiting procedure cannot miss the change between
        // its check and its sleep.
        std::lock_guard guard(lock);
        open = true;
    }
    changed.notify_all();
    poster.join();
    deleter.join();
    EXPECT_EQ(events.Items(), QStringList({"enqueued", "deleted"}));
}

// A handle is never given twice, so an observation or a delayed message left
// for a queue that went can never reach a queue made later.
TEST_F(MessageDispatcherTest, HandlesAreNeverReused)
{
    TMessageHandle last = 0;
    for (int i = 0; i < 2000; ++i) {
        const TMessageHandle handle = AddQueue("q");
        EXPECT_GT(handle, last);
        last = handle;
        // Every second queue is deleted, so numbers keep growing both after a deletion and while
        // older queues remain.
        if (i % 2 == 0)
            fDispatcher->DeleteQueue(handle);
    }
    static_assert(sizeof(TMessageHandle) == 8, "a 64-bit counter never wraps");
}

TEST_F(MessageDispatcherTest, BroadcastServesSubscribersThenCatchAllQueues)
{
    const TMessageHandle first = AddQueue("first");
    const TMessageHandle stale = AddQueue("stale");
    const TMessageHandle second = AddQueue("second");
    AddQueue("catch-all 1", true);
    const TMessageHandle catchAllSubscriber = AddQueue("catch-all 2", true);
    AddQueue("bystander");

    fDispatcher->SubscribeToMessage(first, MSG_CHANGE);
    fDispatcher->SubscribeToMessage(stale, MSG_CHANGE);
    fDispatcher->SubscribeToMessage(second, MSG_CHANGE);
    // Subscribing the same queue twice must not deliver twice: first appears once in the expected
    // list.
    fDispatcher->SubscribeToMessage(first, MSG_CHANGE);
    // This queue is served in both roles, once in its place among the subscribers and once among
    // the catch-all queues, which follow in the order they were created.
    fDispatcher->SubscribeToMessage(catchAllSubscriber, MSG_CHANGE);
    // Deleted while still subscribed, so the first broadcast has to pass over a handle that is no
    // longer registered.
    fDispatcher->DeleteQueue(stale);

    fDispatcher->BroadcastMessage(Message(MSG_CHANGE));
    EXPECT_EQ(Receivers(), QStringList({"first", "second", "catch-all 2", "catch-all 1", "catch-all 2"}));

    // Without the stale handle the list keeps its order.
    fDispatcher->BroadcastMessage(Message(MSG_CHANGE));
    // The first broadcast made five deliveries, so mid(5) leaves those of the second.
    EXPECT_EQ(Receivers().mid(5), QStringList({"first", "second", "catch-all 2", "catch-all 1", "catch-all 2"}));
}

TEST_F(MessageDispatcherTest, CatchAllQueueGetsEveryBroadcastButNoDirectPosts)
{
    const TMessageHandle target = AddQueue("target");
    AddQueue("catch-all", true);

    fDispatcher->BroadcastMessage(Message(MSG_TIMER));
    fDispatcher->BroadcastMessage(Message(MSG_DHD_LOGIC));
    fDispatcher->PostMessage(target, Message(MSG_EXECUTE));

    // Two broadcasts without any subscriber reach the catch-all queue, while the direct post goes
    // to its target alone.
    EXPECT_EQ(Receivers(), QStringList({"catch-all", "catch-all", "target"}));
}

// Senders skip building a broadcast that would reach nobody.
TEST_F(MessageDispatcherTest, BroadcastReceiversAreKnownPerKind)
{
    EXPECT_FALSE(fDispatcher->HasBroadcastReceivers(MSG_CHANGE));
    const TMessageHandle subscriber = AddQueue("subscriber");
    fDispatcher->SubscribeToMessage(subscriber, MSG_CHANGE);
    EXPECT_TRUE(fDispatcher->HasBroadcastReceivers(MSG_CHANGE));
    EXPECT_FALSE(fDispatcher->HasBroadcastReceivers(MSG_TIMER));
    // A kind beyond the known ones is always broadcast.
    EXPECT_TRUE(fDispatcher->HasBroadcastReceivers(static_cast<TMessageType>(cMessageTypeCount + 5)));

    // A gone subscriber counts until a broadcast of its kind drops it.
    fDispatcher->DeleteQueue(subscriber);
    EXPECT_TRUE(fDispatcher->HasBroadcastReceivers(MSG_CHANGE));
    fDispatcher->BroadcastMessage(Message(MSG_CHANGE));
    EXPECT_FALSE(fDispatcher->HasBroadcastReceivers(MSG_CHANGE));

    const TMessageHandle catchAll = AddQueue("catch-all", true);
    // A catch-all queue counts as a receiver for a kind that nobody subscribed to. Unlike a
    // subscriber, it stops counting as soon as it is deleted.
    EXPECT_TRUE(fDispatcher->HasBroadcastReceivers(MSG_TIMER));
    fDispatcher->DeleteQueue(catchAll);
    EXPECT_FALSE(fDispatcher->HasBroadcastReceivers(MSG_TIMER));
}

// Tag 1 is posted first but is due after 300 ms. Tags 2 and 3 are due after 100 ms each and keep
// their posting order, which gives 2, 3, 1.
TEST_F(MessageDispatcherTest, DelayedPostsArriveByDueTimeThenPostingOrder)
{
    const TMessageHandle queue = AddQueue("q");
    struct TPost
    {
        int Tag;
        qint32 Delay;
        qint64 Posted;
    };
    QList<TPost> posts{{1, 300, 0}, {2, 100, 0}, {3, 100, 0}};
    for (TPost& post : posts) {
        // Read before posting, so the time measured up to arrival can only be longer than the true
        // delay, never shorter.
        post.Posted = static_cast<qint64>(TickCount64());
        fDispatcher->PostMessageDelayed(queue, 77, post.Delay, MSG_TIMER, {QVariant(post.Tag)}, nullptr);
    }

    ASSERT_TRUE(fArrivals.WaitForCount(3));
    const QList<TArrival> arrivals = fArrivals.Items();
    ASSERT_EQ(arrivals.size(), 3);
    const int expectedOrder[] = {2, 3, 1};
    for (int i = 0; i < 3; ++i) {
        const int tag = arrivals[i].Message.Data.value(0).toInt();
        EXPECT_EQ(tag, expectedOrder[i]);
        // Tags start at 1 and positions at 0.
        const TPost& post = posts[tag - 1];
        EXPECT_GE(arrivals[i].Tick - post.Posted, post.Delay) << "delivered before its due time";
        // Built when posted, not when released.
        EXPECT_LE(arrivals[i].Message.Created, post.Posted + 50);
    }
}

TEST_F(MessageDispatcherTest, DelayZeroPostsAtOnce)
{
    const TMessageHandle queue = AddQueue("q");
    fDispatcher->PostMessageDelayed(queue, 0, Message(MSG_EXECUTE));
    // Checked without waiting: a delay of zero must hand the message over before the call returns.
    EXPECT_EQ(fArrivals.Count(), 1);
}

TEST_F(MessageDispatcherTest, NegativeDelayIsDueAtOnceButGoesThroughTheDelayThread)
{
    const TMessageHandle queue = AddQueue("q");
    fDispatcher->PostMessageDelayed(queue, 5, -50, MSG_EXECUTE, nullptr);
    // Unlike the zero delay, this one may arrive from another thread, so the test waits for it, up
    // to 900 ms.
    EXPECT_TRUE(fArrivals.WaitForCount(1, std::chrono::milliseconds(900)));
}

// Message 1 is due 100 ms before message 2, so it would be the first arrival if clearing had left
// it behind. Message 2 also shows that the delay queue still works after being cleared.
TEST_F(MessageDispatcherTest, ClearedOrDestroyedDelayQueueDeliversNothing)
{
    const TMessageHandle queue = AddQueue("q");
    fDispatcher->PostMessageDelayed(queue, 50, Message(MSG_TIMER, 1));
    fDispatcher->ClearDelayQueue();
    fDispatcher->PostMessageDelayed(queue, 150, Message(MSG_TIMER, 2));
    ASSERT_TRUE(fArrivals.WaitForCount(1));
    EXPECT_EQ(fArrivals.Items().first().Message.Data.value(0).toInt(), 2);

    fDispatcher->PostMessageDelayed(queue, 100, Message(MSG_TIMER, 3));
    fDispatcher->PostMessageDelayed(queue, 200, Message(MSG_TIMER, 4));
    // Messages 3 and 4 are still pending when the dispatcher is destroyed. They must be dropped,
    // not delivered early, so the count stays at the one arrival from before.
    fDispatcher.reset();
    EXPECT_EQ(fArrivals.Count(), 1);
}
