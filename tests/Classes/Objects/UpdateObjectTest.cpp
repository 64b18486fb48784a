/*
 * Checks how an update object turns changes into messages and how its lock behaves. A write marks
 * a bit, nested updates collect the bits, and the end of the outermost level posts them to the
 * observers and then runs the sync callback. Most tests read the result from the fixture's
 * recorder; the watcher and receiver classes handle messages on dispatch threads instead, with a
 * gate that holds a handler still while messages pile up. The shared dispatchers must run for the
 * whole of a test, so the fixture starts and stops them around it.
 */
#include "Classes/Objects/UpdateObject.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Separate bits, so that one message can name several fields: a change of title and count carries
// 0x1 | 0x2 = 0x3.
constexpr quint32 cdTitle = 0x1;
constexpr quint32 cdCount = 0x2;
constexpr quint32 cdLevel = 0x4;

// Opens the field writers and posting methods of the base class to the tests, and counts the
// update hooks.
class TSample : public TUpdateObject
{
    KV_CLASS(TSample, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    void SetTitle(const QString& iValue) { LockedWrite(fTitle, iValue, cdTitle); }
    void SetCount(qint32 iValue) { LockedWrite(fCount, iValue, cdCount); }
    // Written without a bit of its own. The message for such a change carries 0xFFFFFFFF, all bits
    // set, so observers cannot take it for a change of one particular field.
    void SetLink(const TRef<IInterface>& iValue) { LockedWrite(fLink, iValue); }
    void SetLevel(double iValue, double iTolerance = 0.0) { SetFloatField(fLevel, cdLevel, iValue, iTolerance); }
    double Level() const { return LockedRead(fLevel); }

    void MarkDeletingNow() { MarkDeleting(); }
    bool PostFromHere(TMessageHandle iHandle) { return PostMessageTo(iHandle, MSG_EXECUTE, {QVariant(1)}, nullptr); }
    // A message of another kind to the observers.
    void AnnounceFromHere() { NotifyObservers(MSG_TIMER, {}, nullptr); }
    void PostDelayedFromHere(TMessageHandle iHandle) { PostMessageDelayedIntf(iHandle, 1, MSG_EXECUTE, nullptr); }

    // Atomic because some tests begin and end updates of a sample on another thread.
    std::atomic<int> BeginHooks{0};
    std::atomic<int> EndHooks{0};
    // Raised by the next DoEndUpdate.
    bool FailNextEnd = false;

protected:
    void DoBeginUpdate() override { ++BeginHooks; }
    void DoEndUpdate() override
    {
        // Counted before the failure below, so a hook that throws is still counted as run.
        ++EndHooks;
        // The exchange clears the flag before the throw: one end of an update fails and the next
        // goes through, which lets a test see what became of the bits.
        if (std::exchange(FailNextEnd, false))
            throw std::runtime_error("hook failed");
    }

private:
    QString fTitle;
    qint32 fCount = 0;
    TRef<IInterface> fLink;
    double fLevel = 0.0;
};

KV_DEFINE_CLASS(TSample, [](TClassInfoBuilder<TSample>&) {})

class TSilentSample final : public TSample
{
    KV_CLASS(TSilentSample, TSample)

public:
    using TSample::TSample;
};

KV_DEFINE_CLASS(TSilentSample, [](TClassInfoBuilder<TSilentSample>& b) {
    // With MSG_NONE a change still advances the update state, but no message goes to the
    // observers.
    b.Attribute(ChangeMessageAttribute(MSG_NONE));
})

class TPlaylistSample final : public TSample
{
    KV_CLASS(TPlaylistSample, TSample)

public:
    using TSample::TSample;
};

KV_DEFINE_CLASS(TPlaylistSample, [](TClassInfoBuilder<TPlaylistSample>& b) {
    b.Attribute(ChangeMessageAttribute(MSG_PLAYLIST_CHANGE));
})

// Handles messages on a thread of its own: MSG_EXECUTE defers the bit in
// Data[0] to the end of the batch, MSG_TIMER marks it at once, and a
// MSG_EXECUTE with no bit waits at the gate. Change messages of observed
// objects are recorded by sender.
class TWatcher final : public TUpdateObject
{
    KV_CLASS(TWatcher, TUpdateObject)

public:
    TWatcher(IInstanceData* iInstance, bool iAutoObserveOwner) : TUpdateObject(iInstance)
    {
        // Set before the object is given an owner, because SetOwner is where the observing moves
        // from the old owner to the new one.
        SetAutoObserveOwner(iAutoObserveOwner);
    }

    TTestGate Gate;
    TRecorder<TObjectID> ChangedSenders;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        // A message without data gives 0 here: value(0) of an empty list is an invalid QVariant,
        // which toUInt converts to 0.
        const quint32 bits = iMessage.Data.value(0).toUInt();
        // The order of the branches matters for MSG_EXECUTE: the case with no bit has to be tested
        // before the general one, or the gate would never be reached.
        if (iMessage.MessageType == MSG_CHANGE)
            ChangedSenders.Append(iMessage.Sender);
        else if (iMessage.MessageType == MSG_EXECUTE && bits == 0)
            Gate.Pass();
        else if (iMessage.MessageType == MSG_EXECUTE)
            MarkDeferredChanges(bits);
        else if (iMessage.MessageType == MSG_TIMER)
            MarkChanged(bits);
    }
};

KV_DEFINE_CLASS(TWatcher, [](TClassInfoBuilder<TWatcher>& b) { b.Attribute(MessageQueueTypeAttribute(mqtThread)); })

// Records the change messages of the objects it observes as (kind, bits)
// and every other message's kind with no bits; MSG_EXECUTE waits at the gate.
class TChangeReceiver : public TUpdateObject
{
    KV_CLASS(TChangeReceiver, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;

    TTestGate Gate;
    TRecorder<std::pair<TMessageType, quint32>> Received;

protected:
    // Messages that wait at the gate are not recorded, so the expected lists contain just what the
    // observed object sent.
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        if (iMessage.MessageType == MSG_EXECUTE)
            Gate.Pass();
        else if (iMessage.MessageType == MSG_CHANGE)
            Received.Append({MSG_CHANGE, iMessage.Data.value(0).toUInt()});
        else
            Received.Append({iMessage.MessageType, 0});
    }
};

KV_DEFINE_CLASS(TChangeReceiver, [](TClassInfoBuilder<TChangeReceiver>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
})

// The same on the shared Default dispatch thread, which passes it over while
// its lock is held elsewhere.
class TSharedChangeReceiver final : public TChangeReceiver
{
    KV_CLASS(TSharedChangeReceiver, TChangeReceiver)

public:
    using TChangeReceiver::TChangeReceiver;
};

KV_DEFINE_CLASS(TSharedChangeReceiver, [](TClassInfoBuilder<TSharedChangeReceiver>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtDefault));
})

// The instance's bus, counting the posts that found no queue.
class TCountingDispatcher final : public IMessageDispatcher
{
public:
    // Keeps a reference to a bus it does not own; that bus has to outlive this object.
    explicit TCountingDispatcher(IMessageDispatcher& iBus) : fBus(iBus) {}

    // Counting does nothing because the object is a local variable of a test: dropping the last
    // reference must not delete it.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    int FailedPosts() const { return fFailedPosts; }

    TMessageHandle CreateQueue(TMessageProc iProc, bool iCatchAll) override
    {
        return fBus.CreateQueue(std::move(iProc), iCatchAll);
    }
    void DeleteQueue(TMessageHandle iHandle) override { fBus.DeleteQueue(iHandle); }
    void SubscribeToMessage(TMessageHandle iHandle, TMessageType iMessage) override
    {
        fBus.SubscribeToMessage(iHandle, iMessage);
    }
    bool PostMessage(TMessageHandle iHandle, const TMessageRec& iMessage) override
    {
        // The result is passed on unchanged after counting, since the caller relies on it to drop
        // observers whose queue is gone.
        const bool posted = fBus.PostMessage(iHandle, iMessage);
        fFailedPosts += posted ? 0 : 1;
        return posted;
    }
    bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType, const TVariantArray& iData,
                     const TRef<IInterface>& iExtData) override
    {
        // This overload and the next build a record and go through the one above, so a failed post
        // is counted once whichever of the three is called.
        return PostMessage(iHandle, TMessageRec::Create(iSender, iMessageType, iData, iExtData));
    }
    bool PostMessage(TMessageHandle iHandle, TObjectID iSender, TMessageType iMessageType,
                     const TRef<IInterface>& iExtData) override
    {
        return PostMessage(iHandle, TMessageRec::Create(iSender, iMessageType, iExtData));
    }
    // Delayed posts return no result, so they are forwarded without being counted.
    void PostMessageDelayed(TMessageHandle iHandle, qint32 iDelay, const TMessageRec& iMessage) override
    {
        fBus.PostMessageDelayed(iHandle, iDelay, iMessage);
    }
    void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay, TMessageType iMessageType,
                            const TVariantArray& iData, const TRef<IInterface>& iExtData) override
    {
        fBus.PostMessageDelayed(iHandle, iSender, iDelay, iMessageType, iData, iExtData);
    }
    void PostMessageDelayed(TMessageHandle iHandle, TObjectID iSender, qint32 iDelay, TMessageType iMessageType,
                            const TRef<IInterface>& iExtData) override
    {
        fBus.PostMessageDelayed(iHandle, iSender, iDelay, iMessageType, iExtData);
    }
    void BroadcastMessage(const TMessageRec& iMessage) override { fBus.BroadcastMessage(iMessage); }

private:
    IMessageDispatcher& fBus;
    std::atomic<int> fFailedPosts{0};
};

quint32 BitsOf(const TMessageRec& iMessage)
{
    return iMessage.Data.value(0).toUInt();
}

// Runs iAction on another thread and returns its result.
template <class F>
auto OnOtherThread(F iAction)
{
    // get() waits for the action and rethrows in the calling thread what the action threw. The
    // EXPECT_THROW checks around this helper depend on that.
    return std::async(std::launch::async, std::move(iAction)).get();
}

class UpdateObjectTest : public ::testing::Test
{
protected:
    // TearDown runs after the locals of the test body are destroyed but before the fixture's
    // members are, so the instance and the recorder still exist while the dispatchers shut down.
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    // Has to stay declared before fObserver, which is built from its dispatcher. Members are
    // destroyed in reverse, so the recorder also goes first.
    TFakeInstanceData fInstance;
    TPostRecorder fObserver{fInstance.Dispatcher()};
};

} // namespace

TEST_F(UpdateObjectTest, NestedUpdatesPostOneMessageWithTheBitsOred)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    // No list has this size, so a callback that never ran cannot pass the check below.
    qsizetype postedBeforeCallback = -1;
    quint32 callbackBits = 0;
    sample->SetOnSyncChange([&](TInstanceObject* iSender, TObjectID iID, TMessageType iMessage, quint32 iChanges) {
        // Taken inside the callback: the expected 1 shows that the observers' message is posted
        // before the callback is called.
        postedBeforeCallback = fObserver.Messages().size();
        EXPECT_EQ(iSender, sample.Get());
        EXPECT_EQ(iID, sample->GetObjectID());
        EXPECT_EQ(iMessage, MSG_CHANGE);
        callbackBits = iChanges;
    });

    sample->BeginUpdate();
    sample->SetTitle(QStringLiteral("News"));
    sample->BeginUpdate();
    sample->SetCount(3);
    sample->InvalidateEx(0x100);
    sample->EndUpdate();
    // The inner EndUpdate only lowers the nesting level; the bits stay pending until the outer
    // one.
    EXPECT_TRUE(fObserver.Messages().isEmpty());
    sample->EndUpdate();

    const QList<TMessageRec> messages = fObserver.Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].MessageType, MSG_CHANGE);
    EXPECT_EQ(messages[0].Sender, sample->GetObjectID());
    // 0x1 | 0x2 | 0x100 = 0x103, the union of the marks from both levels.
    EXPECT_EQ(BitsOf(messages[0]), cdTitle | cdCount | 0x100);
    EXPECT_EQ(postedBeforeCallback, 1);
    EXPECT_EQ(callbackBits, cdTitle | cdCount | 0x100);
    // Three changes inside one transaction advance the state by one, not by three.
    EXPECT_EQ(sample->GetUpdateState(), 1);
    // Only the outermost level runs the hooks.
    EXPECT_EQ(sample->BeginHooks, 1);
    EXPECT_EQ(sample->EndHooks, 1);
}

// The callback is foreign code: it runs after the object's lock is released,
// so it may wait for a thread that uses the object.
TEST_F(UpdateObjectTest, TheSyncChangeCallbackRunsOutsideTheLock)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    std::vector<bool> otherThreadCouldUpdate;
    sample->SetOnSyncChange([&](TInstanceObject*, TObjectID, TMessageType, quint32) {
        auto other = std::async(std::launch::async, [&] {
            const bool locked = sample->BeginUpdateWithTimeout(0);
            if (locked)
                sample->EndUpdate();
            return locked;
        });
        // Waits for the other thread inside the callback. With a timeout of 0 that thread gets
        // false at once if the lock is still held, so a failure shows as a wrong value and not as
        // a hang. Its own update changes nothing, so ending it does not call the callback again.
        otherThreadCouldUpdate.push_back(other.get());
    });
    sample->SetTitle(QStringLiteral("News"));
    sample->BeginUpdate();
    sample->SetCount(3);
    sample->EndUpdate();
    // One entry for the single write, one for the explicit transaction: the lock has to be free in
    // both cases.
    EXPECT_EQ(otherThreadCouldUpdate, std::vector<bool>({true, true}));
}

TEST_F(UpdateObjectTest, SettingTheValueAFieldHoldsSendsNothing)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    const TRef<IInterface> link = MakeInstanceObject<TSample>(&fInstance);
    struct TRow
    {
        const char* Name;
        std::function<void()> Set;
    };
    const QList<TRow> rows{
        {"string", [&] { sample->SetTitle(QStringLiteral("A")); }},
        {"integer", [&] { sample->SetCount(7); }},
        {"interface", [&] { sample->SetLink(link); }},
        {"float after rounding", [&] { sample->SetLevel(0.12345); }},
        {"empty transaction",
         [&] {
             sample->BeginUpdate();
             sample->EndUpdate();
         }},
        {"temporary data", [&] { sample->GetTempData(); }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Set();
        // Taken after the first call, which may change the field. Only the repeated call is
        // measured.
        const qsizetype before = fObserver.Messages().size();
        const qint32 state = sample->GetUpdateState();
        // In the float row the field already holds 0.123 when 0.12345 comes in again. The two are
        // equal only if the new value is rounded before the comparison, since the tolerance is 0.
        row.Set();
        EXPECT_EQ(fObserver.Messages().size(), before);
        EXPECT_EQ(sample->GetUpdateState(), state);
    }
    // Each first setting of a field announced itself once, with its own bit.
    QList<quint32> bits;
    for (const TMessageRec& message : fObserver.Messages())
        bits.append(BitsOf(message));
    // Four messages from six rows: the empty transaction and the temporary data send nothing even
    // the first time. The third entry is the link, which has no bit of its own.
    EXPECT_EQ(bits, (QList<quint32>{cdTitle, cdCount, 0xFFFFFFFF, cdLevel}));
}

TEST_F(UpdateObjectTest, FloatFieldsAreRoundedToThreeDecimalsAndCompareWithTheTolerance)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    sample->SetLevel(1.23456);
    EXPECT_DOUBLE_EQ(sample->Level(), 1.235);
    // 1.2351 rounds to the 1.235 already stored, and 1.24 is 0.005 away from it, within the
    // tolerance of 0.01. Neither is stored or announced.
    sample->SetLevel(1.2351);
    sample->SetLevel(1.24, 0.01);
    EXPECT_DOUBLE_EQ(sample->Level(), 1.235);
    EXPECT_EQ(fObserver.Messages().size(), 1);
    // 0.015 away from 1.235 and so beyond the tolerance. The distance counts from the stored
    // value, not from the 1.24 that was turned down.
    sample->SetLevel(1.25, 0.01);
    EXPECT_DOUBLE_EQ(sample->Level(), 1.25);
    EXPECT_EQ(fObserver.Messages().size(), 2);
}

TEST_F(UpdateObjectTest, InvalidatePostsTheForcedBitAndAdvancesTheState)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    sample->Invalidate();
    ASSERT_EQ(fObserver.Messages().size(), 1);
    EXPECT_EQ(BitsOf(fObserver.Messages()[0]), cdForceUpdate);
    EXPECT_EQ(sample->GetUpdateState(), 1);
}

TEST_F(UpdateObjectTest, TheClassDecidesTheChangeMessage)
{
    const auto silent = MakeInstanceObject<TSilentSample>(&fInstance);
    const auto playlist = MakeInstanceObject<TPlaylistSample>(&fInstance);
    silent->AddObserver(fObserver.Handle());
    playlist->AddObserver(fObserver.Handle());

    silent->SetTitle(QStringLiteral("quiet"));
    // The state counts the change although no message was sent for it.
    EXPECT_EQ(silent->GetUpdateState(), 1);
    playlist->SetTitle(QStringLiteral("loud"));
    const QList<TMessageRec> messages = fObserver.Messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].MessageType, MSG_PLAYLIST_CHANGE);
    EXPECT_EQ(messages[0].Sender, playlist->GetObjectID());
    EXPECT_EQ(silent->GetChangeMessage(), MSG_NONE);
}

TEST_F(UpdateObjectTest, ObserversGetTheMessageInOrderThenSubscribersAndDeadOnesAreDropped)
{
    TCountingDispatcher bus(fInstance.Dispatcher());
    fInstance.SetMessageDispatcher(&bus);
    TRecorder<QString> order;
    const auto recordAs = [&](const QString& iName) {
        return [&order, iName](const TMessageRec&) { order.Append(iName); };
    };
    const TMessageHandle first = bus.CreateQueue(recordAs(QStringLiteral("first")), false);
    const TMessageHandle dead = bus.CreateQueue(recordAs(QStringLiteral("dead")), false);
    const TMessageHandle last = bus.CreateQueue(recordAs(QStringLiteral("last")), false);
    const TMessageHandle subscriber = bus.CreateQueue(recordAs(QStringLiteral("subscriber")), false);
    bus.SubscribeToMessage(subscriber, MSG_CHANGE);

    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    // The subscriber is also added as an observer, and one handle is added twice. The expected
    // order shows the first getting two messages a round and the second only one.
    for (const TMessageHandle handle : {subscriber, first, dead, last, first})
        sample->AddObserver(handle);
    // Deleted after it was added, so the sample still holds a handle that no longer has a queue.
    bus.DeleteQueue(dead);

    sample->Invalidate();
    sample->Invalidate();
    EXPECT_EQ(order.Items(), QStringList({"subscriber", "first", "last", "subscriber", "subscriber", "first", "last",
                                          "subscriber"}));
    // Two rounds but one failed post: the first failure removes the dead handle from the
    // observers, and the second round no longer tries it.
    EXPECT_EQ(bus.FailedPosts(), 1);

    sample->RemoveObserver(first);
    sample->Invalidate();
    // Skips the eight entries of the first two rounds, four each. A single removal is enough for
    // the handle that was added twice.
    EXPECT_EQ(order.Items().mid(8), QStringList({"subscriber", "last", "subscriber"}));
    for (const TMessageHandle handle : {first, last, subscriber})
        bus.DeleteQueue(handle);
}

TEST_F(UpdateObjectTest, SetOwnerMarksTheOwnerBitOnlyForAnotherOwner)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    const auto owner = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    sample->SetOwner(owner.Get());
    // The same owner again: no second message may follow.
    sample->SetOwner(owner.Get());
    EXPECT_EQ(sample->GetOwner(), static_cast<IInterface*>(owner.Get()));
    ASSERT_EQ(fObserver.Messages().size(), 1);
    EXPECT_EQ(BitsOf(fObserver.Messages()[0]), cdOwner);
}

TEST_F(UpdateObjectTest, AnObjectThatObservesItsOwnerFollowsTheOwnerChange)
{
    const auto watcher = MakeInstanceObject<TWatcher>(&fInstance, true);
    const auto oldOwner = MakeInstanceObject<TSample>(&fInstance);
    const auto newOwner = MakeInstanceObject<TSample>(&fInstance);
    watcher->SetOwner(oldOwner.Get());
    oldOwner->Invalidate();
    // The first message must have been handled before the owner changes, so that it counts for the
    // old owner.
    ASSERT_TRUE(watcher->ChangedSenders.WaitForCount(1));

    watcher->SetOwner(newOwner.Get());
    // Both go to the same queue in order: the old owner's would arrive first.
    oldOwner->Invalidate();
    newOwner->Invalidate();
    ASSERT_TRUE(watcher->ChangedSenders.WaitForCount(2));
    EXPECT_EQ(watcher->ChangedSenders.Items(), (QList<TObjectID>{oldOwner->GetObjectID(), newOwner->GetObjectID()}));
}

TEST_F(UpdateObjectTest, LockingAcrossThreads)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->BeginRead();
    // A read by this thread keeps updates of other threads out; the timeout of 0 makes the attempt
    // fail at once instead of waiting.
    EXPECT_FALSE(OnOtherThread([&] { return sample->BeginUpdateWithTimeout(0); }));
    // Another thread cannot end this thread's transaction.
    EXPECT_THROW(OnOtherThread([&] { sample->EndUpdate(); }), EAssertionFailed);
    sample->EndRead();
    // The read has ended, so this thread has no open level left to end.
    EXPECT_THROW(sample->EndUpdate(), EAssertionFailed);

    // A shared lock held elsewhere keeps the object locked too; a null one gives it its own again.
    const TRef<IMutex> shared = MakeRef<TMutex>();
    sample->SetSharedLock(shared);
    shared->Lock();
    EXPECT_FALSE(OnOtherThread([&] { return sample->BeginUpdateWithTimeout(0); }));
    // This thread already holds the shared mutex and can enter it again, so the update does not
    // block itself.
    sample->BeginUpdate();
    sample->EndUpdate();
    shared->Unlock();
    sample->SetSharedLock(nullptr);
    // Holding the formerly shared mutex must no longer matter: the other thread now gets the
    // object's own lock.
    shared->Lock();
    EXPECT_TRUE(OnOtherThread([&] {
        const bool locked = sample->BeginUpdateWithTimeout(0);
        if (locked)
            sample->EndUpdate();
        return locked;
    }));
    shared->Unlock();
}

TEST_F(UpdateObjectTest, AFailingHookUnlocksAndTheBitsComeWithTheNextUpdate)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    sample->FailNextEnd = true;
    EXPECT_THROW(sample->SetTitle(QStringLiteral("lost?")), std::runtime_error);
    EXPECT_TRUE(fObserver.Messages().isEmpty());
    // An empty transaction from another thread shows two things: it gets the lock, so the failed
    // update released it, and its end sends the title bit that was still pending.
    EXPECT_TRUE(OnOtherThread([&] {
        const bool locked = sample->BeginUpdateWithTimeout(0);
        if (locked)
            sample->EndUpdate();
        return locked;
    }));
    ASSERT_EQ(fObserver.Messages().size(), 1);
    EXPECT_EQ(BitsOf(fObserver.Messages()[0]), cdTitle);
}

TEST_F(UpdateObjectTest, AnObjectMarkedDeletingNotifiesNobody)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(fObserver.Handle());
    // Marked before the write, so the title changes without any message to the observer.
    sample->MarkDeletingNow();
    sample->SetTitle(QStringLiteral("gone"));
    EXPECT_TRUE(fObserver.Messages().isEmpty());
}

TEST_F(UpdateObjectTest, DeferredChangesGoOutOncePerDeliveryBatch)
{
    const auto watcher = MakeInstanceObject<TWatcher>(&fInstance, false);
    watcher->AddObserver(fObserver.Handle());
    const auto post = [&](TMessageType iType, quint32 iBits) {
        fInstance.Dispatcher().PostMessage(watcher->GetMessageHandle(), 1, iType,
                                           {QVariant(static_cast<qint32>(iBits))}, nullptr);
    };
    // With no bit this message stops the watcher at its gate. The three posted next then queue up
    // behind it and are delivered together.
    post(MSG_EXECUTE, 0);
    ASSERT_TRUE(watcher->Gate.WaitUntilEntered());
    for (const quint32 bits : {0x10u, 0x20u, 0x40u})
        post(MSG_EXECUTE, bits);
    watcher->Gate.Open();
    // The batch must have gone out before the next post, or the MSG_TIMER could fall into the same
    // batch.
    ASSERT_TRUE(fObserver.WaitForCount(1));
    // Changes a handler marks directly go out with its own message.
    post(MSG_TIMER, 0x1000);
    ASSERT_TRUE(fObserver.WaitForCount(2));

    QList<quint32> bits;
    for (const TMessageRec& message : fObserver.Messages())
        bits.append(BitsOf(message));
    // 0x10 | 0x20 | 0x40 = 0x70 in one message for the batch, then the directly marked 0x1000 in
    // another.
    EXPECT_EQ(bits, (QList<quint32>{0x70, 0x1000}));
}

TEST_F(UpdateObjectTest, PostsCarryTheObjectAsSender)
{
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    EXPECT_TRUE(sample->PostFromHere(fObserver.Handle()));
    sample->PostDelayedFromHere(fObserver.Handle());
    // The delayed post arrives later, so both messages have to be waited for before they are read.
    ASSERT_TRUE(fObserver.WaitForCount(2));
    for (const TMessageRec& message : fObserver.Messages())
        EXPECT_EQ(message.Sender, sample->GetObjectID());
}

// A receiver that is busy (in a handler on its own thread, or locked while
// its shared thread tries it) misses changes: they join the one change
// message on its way, which brings the union of their bits. A change after
// the receiver took them sends a new message.
TEST_F(UpdateObjectTest, ChangesWhileTheReceiverIsBusyArriveAsOneMessageWithTheUnionOfTheBits)
{
    struct TRow
    {
        const char* Name;
        std::function<TRef<TChangeReceiver>()> Make;
        // Makes the receiver busy and returns what ends it.
        std::function<std::function<void()>(TChangeReceiver&)> Occupy;
    };
    const QList<TRow> rows{
        {"in a handler on its own thread", [&] { return TRef<TChangeReceiver>(MakeInstanceObject<TChangeReceiver>(&fInstance)); },
         [&](TChangeReceiver& iReceiver) -> std::function<void()> {
             fInstance.Dispatcher().PostMessage(iReceiver.GetMessageHandle(), 1, MSG_EXECUTE, nullptr);
             // Waits until the handler is really running; a change sent earlier could be delivered
             // before the receiver is busy.
             EXPECT_TRUE(iReceiver.Gate.WaitUntilEntered());
             return [&iReceiver] { iReceiver.Gate.Open(); };
         }},
        {"locked while the shared thread tries it",
         [&] { return TRef<TChangeReceiver>(MakeInstanceObject<TSharedChangeReceiver>(&fInstance)); },
         [](TChangeReceiver& iReceiver) -> std::function<void()> {
             // Held by the test thread across the changes, so the dispatch thread cannot enter the
             // receiver. The update marks nothing, so ending it sends no message of its own.
             iReceiver.BeginUpdate();
             return [&iReceiver] { iReceiver.EndUpdate(); };
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TChangeReceiver> receiver = row.Make();
        // A new sample for each row, so the update state checked at the end starts from zero.
        const auto sample = MakeInstanceObject<TSample>(&fInstance);
        sample->AddObserver(receiver->GetMessageHandle());
        const std::function<void()> endBusy = row.Occupy(*receiver);
        sample->SetTitle(QStringLiteral("News"));
        sample->SetCount(3);
        sample->InvalidateEx(0x100);
        sample->SetTitle(QStringLiteral("Weather"));
        // Shared threads retry a busy receiver every millisecond or so: give them the chance.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        endBusy();
        // Needed before the next change: until the receiver has taken the first message, the new
        // bit would join it and no second message would come.
        ASSERT_TRUE(receiver->Received.WaitForCount(1));

        sample->SetCount(4);
        ASSERT_TRUE(receiver->Received.WaitForCount(2));
        using TEntry = std::pair<TMessageType, quint32>;
        // Four changes arrive as 0x1 | 0x2 | 0x100 = 0x103, with the repeated title bit adding
        // nothing, and the fifth as 0x2.
        EXPECT_EQ(receiver->Received.Items(),
                  (QList<TEntry>{{MSG_CHANGE, cdTitle | cdCount | 0x100}, {MSG_CHANGE, cdCount}}));
        // The state advances with each of the five changes, however few messages they were joined
        // into.
        EXPECT_EQ(sample->GetUpdateState(), 5);
    }
}

// Another message the object sends its observers closes the joining: a
// change after it comes in a message after it, as it was posted.
TEST_F(UpdateObjectTest, AChangeAfterAnotherMessageIsNotJoinedToTheChangeBeforeIt)
{
    const auto receiver = MakeInstanceObject<TChangeReceiver>(&fInstance);
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(receiver->GetMessageHandle());
    fInstance.Dispatcher().PostMessage(receiver->GetMessageHandle(), 1, MSG_EXECUTE, nullptr);
    // With the receiver held at the gate, everything sent below is still waiting when the next
    // change is made.
    ASSERT_TRUE(receiver->Gate.WaitUntilEntered());
    sample->SetTitle(QStringLiteral("News"));
    sample->AnnounceFromHere();
    sample->SetCount(3);
    sample->InvalidateEx(0x100);
    receiver->Gate.Open();
    ASSERT_TRUE(receiver->Received.WaitForCount(3));
    using TEntry = std::pair<TMessageType, quint32>;
    // The title stays alone in front of the MSG_TIMER, while the two changes after it join into
    // 0x2 | 0x100 = 0x102.
    EXPECT_EQ(receiver->Received.Items(),
              (QList<TEntry>{{MSG_CHANGE, cdTitle}, {MSG_TIMER, 0}, {MSG_CHANGE, cdCount | 0x100}}));
}

// Many changes from another thread while the receiver keeps taking them:
// every bit arrives, the last change too, and never more messages than changes.
TEST_F(UpdateObjectTest, NoChangeIsLostWhileTheReceiverTakesTheBitsConcurrently)
{
    const auto receiver = MakeInstanceObject<TChangeReceiver>(&fInstance);
    const auto sample = MakeInstanceObject<TSample>(&fInstance);
    sample->AddObserver(receiver->GetMessageHandle());
    constexpr int cChanges = 2000;
    // Outside the sixteen bits used in the loop, so its arrival can only come from the last
    // change.
    constexpr quint32 cLastBit = 0x10000;
    std::thread sender([&] {
        for (int index = 0; index < cChanges; ++index)
            sample->InvalidateEx(1u << (index % 16));
        sample->InvalidateEx(cLastBit);
    });
    // After the join all changes have been made, and only their delivery is still to be waited
    // for.
    sender.join();
    quint32 received = 0;
    bool lastArrived = false;
    // Up to 1000 passes with a pause of 10 ms, about 10 s in all. The number of messages cannot be
    // foreseen because changes may be joined, so the loop waits for the last bit and not for a
    // count.
    for (int waited = 0; waited < 1000 && !lastArrived; ++waited) {
        // Rebuilt from the whole list on each pass, as more entries may have been added since.
        received = 0;
        for (const auto& entry : receiver->Received.Items())
            received |= entry.second;
        lastArrived = (received & cLastBit) != 0;
        if (!lastArrived)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(lastArrived);
    // Index % 16 runs through bits 0 to 15, 125 times each in 2000 changes, which gives 0xFFFF.
    EXPECT_EQ(received, 0xFFFFu | cLastBit);
    // At most one message for each change: 2000 from the loop and one for the last bit. Joining
    // can only make it fewer.
    EXPECT_LE(receiver->Received.Count(), cChanges + 1);
}
