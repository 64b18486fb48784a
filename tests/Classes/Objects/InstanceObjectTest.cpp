/*
 * Exercises the lifetime, class configuration and message delivery of TInstanceObject through
 * small test classes derived from it. The recording classes append what their hooks see, with the
 * thread that ran them, to a log that the tests wait on and compare, since delivery mostly happens
 * on other threads. The lifetime classes report destruction through a bool owned by the test,
 * which can still be read once the object is gone. Queue kind, ownership and class details are set
 * by attributes, so a test picks a behaviour by picking a class. Where timing matters, a gate
 * holds the delivery thread at a known point, or a delayed marker message shows that nothing more
 * was coming.
 */
#include "Classes/Objects/InstanceObject.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/MessageTestSupport.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TickCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;

// One log entry. The thread is kept next to the text so that a test can check where a hook ran as
// well as in what order.
struct TDelivery
{
    QString What;
    std::thread::id Thread;
};

// Records what its hooks see, from whichever thread runs them.
class TRecordingObject : public TInstanceObject
{
    KV_CLASS(TRecordingObject, TInstanceObject)

public:
    // The log is borrowed and written from delivery threads, so it has to outlive the object.
    TRecordingObject(IInstanceData* iInstance, TRecorder<TDelivery>* iLog)
        : TInstanceObject(iInstance), fLog(iLog)
    {
    }

    // Runs in DoProcessMessage (on the delivery thread) before the message is recorded.
    std::function<void(const TMessageRec&)> OnMessage;
    std::function<void(const QString&)> OnTick;

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override
    {
        if (OnMessage)
            OnMessage(iMessage);
        // Posting the tag "0" as MSG_EXECUTE gives "message MSG_EXECUTE 0". With no data, value(0)
        // yields an invalid QVariant and the tag part stays empty.
        Record(QStringLiteral("message %1 %2").arg(EnumName(iMessage.MessageType), iMessage.Data.value(0).toString()));
        // The inherited call comes after the record, so what it triggers is logged later: "message
        // MSG_TIMER Blink" stands before "timer Blink".
        TInstanceObject::DoProcessMessage(iMessage);
    }
    void DoProcessMessageEx(const TMessageRec& iMessage, int, bool iIsLast) override
    {
        // Gives "ex 1" inside a batch and "ex 2 last" for the message that ends one, so batch
        // borders can be read from the log.
        Record(QStringLiteral("ex %1%2").arg(iMessage.Data.value(0).toString(), iIsLast ? " last" : ""));
    }
    void MessageBatchDone() override { Record(QStringLiteral("batch done")); }
    void DoTimer(const QString& iName) override { Record(QStringLiteral("timer %1").arg(iName)); }
    void DoTicker(const QString& iName) override
    {
        // The entry is written before the callback runs. A test woken by "tick t" may therefore
        // still be ahead of the StopTicker or StartTicker call made in OnTick.
        Record(QStringLiteral("tick %1").arg(iName));
        if (OnTick)
            OnTick(iName);
    }

    // Takes the thread id here, on the calling thread, because the log is read later from the
    // test's thread.
    void Record(const QString& iWhat) { fLog->Append({iWhat, std::this_thread::get_id()}); }

private:
    TRecorder<TDelivery>* fLog;
};

// Declares no queue kind; the classes made by the macro below each add their own.
KV_DEFINE_CLASS(TRecordingObject, [](TClassInfoBuilder<TRecordingObject>&) {})

// One described class per queue kind.
#define KV_QUEUE_TEST_CLASS(Name, QueueType)                                                \
    class Name final : public TRecordingObject                                               \
    {                                                                                        \
        KV_CLASS(Name, TRecordingObject)                                                     \
    public:                                                                                  \
        using TRecordingObject::TRecordingObject;                                            \
    };                                                                                       \
    KV_DEFINE_CLASS(Name, [](TClassInfoBuilder<Name>& b) { b.Attribute(MessageQueueTypeAttribute(QueueType)); })

KV_QUEUE_TEST_CLASS(TDefaultQueueObject, mqtDefault)
KV_QUEUE_TEST_CLASS(TAudioQueueObject, mqtAudio)
KV_QUEUE_TEST_CLASS(TLoggingQueueObject, mqtLogging)
KV_QUEUE_TEST_CLASS(TThreadQueueObject, mqtThread)
KV_QUEUE_TEST_CLASS(TGUIQueueObject, mqtVCL)

// Notes its destruction; its BeforeDestroy takes and drops a reference to itself.
class TLifetimeObject : public TInstanceObject
{
    KV_CLASS(TLifetimeObject, TInstanceObject)

public:
    TLifetimeObject(IInstanceData* iInstance, bool* oDestroyed) : TInstanceObject(iInstance), fDestroyed(oDestroyed) {}

    // Takes a reference to itself in its destructor, which is a mistake.
    bool ReferenceInDestructor = false;

protected:
    // Protected, so a test cannot delete the object directly and has to go through a reference or
    // an owner.
    ~TLifetimeObject() override
    {
        *fDestroyed = true;
        if (ReferenceInDestructor)
            const TRef<IDebugObject> self(this);
    }
    // Dropping this reference must not count as another last release, or destruction would start a
    // second time from within itself.
    void BeforeDestroy() override { const TRef<IDebugObject> self(this); }

private:
    bool* fDestroyed;
};

KV_DEFINE_CLASS(TLifetimeObject, [](TClassInfoBuilder<TLifetimeObject>&) {})

class TUncountedObject final : public TLifetimeObject
{
    KV_CLASS(TUncountedObject, TLifetimeObject)

public:
    using TLifetimeObject::TLifetimeObject;
};

KV_DEFINE_CLASS(TUncountedObject, [](TClassInfoBuilder<TUncountedObject>& b) {
    // Counting is the default a class gets without this attribute, so it has to be switched off
    // explicitly. MakeInstanceObject then refuses the class and MakeOwnedInstanceObject accepts
    // it.
    b.Attribute(IsRefCountedAttribute(false));
})

struct TTries
{
    // Starts as true, so a false seen later proves both that BeforeDestroy ran and that the try
    // was refused.
    bool AtDestruction = true;
};

// Tries to take a reference to itself as its destruction begins.
class TTryingObject final : public TLifetimeObject
{
    KV_CLASS(TTryingObject, TLifetimeObject)

public:
    TTryingObject(IInstanceData* iInstance, bool* oDestroyed, TTries* oTries)
        : TLifetimeObject(iInstance, oDestroyed), fTries(oTries)
    {
    }

protected:
    // Replaces the inherited hook without calling it, so the try is the only access to the count
    // at this point.
    void BeforeDestroy() override { fTries->AtDestruction = TryAddRef(); }

private:
    // Points to a struct owned by the test, because the result is read after the object has been
    // destroyed.
    TTries* fTries;
};

KV_DEFINE_CLASS(TTryingObject, [](TClassInfoBuilder<TTryingObject>&) {})

class TConfiguredObject : public TInstanceObject
{
    KV_CLASS(TConfiguredObject, TInstanceObject)

public:
    using TInstanceObject::TInstanceObject;

    // Reached through the InitializeClassAttribute below, not by a virtual call, hence static.
    static void InitializeClassHook(IInstanceData*) { ++sInitializeClassCount; }
    // Static and never reset, so a test has to compare it with a value taken beforehand instead of
    // with a fixed number.
    static inline std::atomic<int> sInitializeClassCount{0};

    bool AfterConstructionRan() const { return fAfterConstructionRan; }

protected:
    // Asking for the message handle asserts on an object without a queue, so this hook also checks
    // that the queue is set up before it is called.
    void AfterConstruction() override
    {
        TInstanceObject::AfterConstruction();
        // The queue exists by now.
        fAfterConstructionRan = GetMessageHandle() != 0;
    }

private:
    bool fAfterConstructionRan = false;
};

KV_DEFINE_CLASS(TConfiguredObject, [](TClassInfoBuilder<TConfiguredObject>& b) {
    // The class ID, description, colour and queue kind given here are also what the child class
    // below reports, as it declares none.
    b.Attribute(ClassIDAttribute(QStringLiteral("Configured")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("A configured object")));
    b.Attribute(ClassColorAttribute(QStringLiteral("#00FF00")));
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    b.Attribute(InitializeClassAttribute(&TConfiguredObject::InitializeClassHook));
})

// Declares nothing of its own.
class TConfiguredChild final : public TConfiguredObject
{
    KV_CLASS(TConfiguredChild, TConfiguredObject)

public:
    using TConfiguredObject::TConfiguredObject;
};

KV_DEFINE_CLASS(TConfiguredChild, [](TClassInfoBuilder<TConfiguredChild>&) {})

// Its first LockForMessage waits for the test and fails.
class TLateLockObject final : public TRecordingObject
{
    KV_CLASS(TLateLockObject, TRecordingObject)

public:
    using TRecordingObject::TRecordingObject;

    TTestGate FirstLock;

protected:
    // The first call blocks at the gate and then refuses the message; later calls return true at
    // once. The gate and fLocked are members, so the test relies on destruction not getting past
    // them while a call is still waiting here.
    bool LockForMessage() override
    {
        if (fLocked)
            return true;
        FirstLock.Pass();
        fLocked = true;
        return false;
    }

private:
    bool fLocked = false;
};

KV_DEFINE_CLASS(TLateLockObject, [](TClassInfoBuilder<TLateLockObject>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtThread));
    // Uncounted, so that a test can own it and start its destruction at a chosen moment by
    // resetting the owner.
    b.Attribute(IsRefCountedAttribute(false));
})

QStringList WhatOf(const QList<TDelivery>& iDeliveries)
{
    QStringList result;
    for (const TDelivery& delivery : iDeliveries)
        result.append(delivery.What);
    return result;
}

// Compares whole entries: "tick t" does not match "message MSG_TICKER t".
qsizetype CountOf(const QList<TDelivery>& iDeliveries, const QString& iWhat)
{
    return WhatOf(iDeliveries).count(iWhat);
}

// Starts the shared dispatchers before each test and shuts them down after it. Objects made in a
// test body are locals and so are gone before TearDown runs, while the instance and the log they
// point to live on in the fixture.
class InstanceObjectTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeSharedMessageDispatchers(); }
    void TearDown() override { FinalizeSharedMessageDispatchers(); }

    // The tag becomes the first data value, which the recording hooks write into the log. The
    // result tells something only without a delay; a delayed post returns true in any case.
    bool Post(const TInstanceObject& iObject, TMessageType iType, const QString& iTag, qint32 iDelay = 0)
    {
        if (iDelay == 0)
            return fInstance.Dispatcher().PostMessage(iObject.GetMessageHandle(), 1, iType, {QVariant(iTag)}, nullptr);
        fInstance.Dispatcher().PostMessageDelayed(iObject.GetMessageHandle(), 1, iDelay, iType, {QVariant(iTag)},
                                                  nullptr);
        return true;
    }

    // Until the log holds iCount entries iWhat (within 10 s each).
    bool WaitForEntry(const QString& iWhat, qsizetype iCount = 1)
    {
        // Looks at the first 1, 2, 3... entries in turn, waiting for each to arrive. For "tick t"
        // in a log of "message MSG_TICKER t", "tick t", the first pass finds no match and the
        // second returns true. It gives up when the next entry does not come in time.
        for (qsizetype entries = 1;; ++entries) {
            if (!fLog.WaitForCount(entries))
                return false;
            if (CountOf(fLog.Items().mid(0, entries), iWhat) >= iCount)
                return true;
        }
    }

    TFakeInstanceData fInstance;
    TRecorder<TDelivery> fLog;
};

} // namespace

// 20000 IDs make about 2 * 10^8 pairs, which over 2^62 values puts the chance of an accidental
// repeat near 4 in 10^11.
TEST_F(InstanceObjectTest, ObjectIDsAreNeverNegativeAndUseBothHalves)
{
    bool destroyed = false;
    std::set<TObjectID> ids;
    for (int i = 0; i < 20000; ++i)
        ids.insert(MakeInstanceObject<TLifetimeObject>(&fInstance, &destroyed)->GetObjectID());
    // The set is sorted, so its first element is the smallest ID and its last the largest;
    // checking these two covers the whole range.
    EXPECT_GE(*ids.begin(), 0);
    // The smallest ID that passes is 0x100000000, so at least one ID must have a bit set above the
    // low 32.
    EXPECT_GT(*ids.rbegin(), TObjectID(0xFFFFFFFF));
    // Random 62-bit values: a repeat among these few would mean a broken generator.
    EXPECT_EQ(ids.size(), 20000u);
}

TEST_F(InstanceObjectTest, LastReleaseDestroysACountedObjectOnce)
{
    bool destroyed = false;
    TRef<TLifetimeObject> object = MakeInstanceObject<TLifetimeObject>(&fInstance, &destroyed);
    // A second counted reference through another type. Both must act on the same count, so
    // resetting the first leaves the object alive.
    TRef<IDebugObject> second(object.Get());
    object.Reset();
    EXPECT_FALSE(destroyed);
    // The reference BeforeDestroy takes and drops must not destroy it again.
    second.Reset();
    EXPECT_TRUE(destroyed);
}

// A handler on another thread may reach an object whose last reference was
// just dropped: a try then takes nothing, so the object is not brought back.
TEST_F(InstanceObjectTest, TryAddRefTakesAReferenceOnlyBeforeTheDestructionBegins)
{
    bool destroyed = false;
    TTries tries;
    TRef<TTryingObject> object = MakeInstanceObject<TTryingObject>(&fInstance, &destroyed, &tries);
    // Raises the count from 1 to 2 without anything holding the new reference. Adopt takes it over
    // below without adding another, so the resets go from 2 to 1 to 0.
    ASSERT_TRUE(object->TryAddRef());
    // The try counted: two releases are needed now.
    TRef<TTryingObject> second = TRef<TTryingObject>::Adopt(object.Get());
    object.Reset();
    EXPECT_FALSE(destroyed);
    second.Reset();
    EXPECT_TRUE(destroyed);
    // The try made in BeforeDestroy, with the last reference already dropped, had to fail.
    EXPECT_FALSE(tries.AtDestruction);
}

TEST_F(InstanceObjectTest, AReferenceTakenInADestructorAsserts)
{
    bool destroyed = false;
    TRef<TLifetimeObject> object = MakeInstanceObject<TLifetimeObject>(&fInstance, &destroyed);
    // Switched on only here, as the other tests destroy objects of this class in the normal way.
    object->ReferenceInDestructor = true;
#ifdef QT_NO_DEBUG
    // Without assertions the reference is harmless: it cannot destroy the object twice.
    object.Reset();
    EXPECT_TRUE(destroyed);
#else
    // This style runs the test binary anew for the child process instead of continuing from a
    // plain fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The statement runs in the child only, so in this process the object still has its reference
    // afterwards.
    EXPECT_DEATH(object.Reset(), "being destroyed");
    // Only the child process died; here the object goes the proper way.
    object->ReferenceInDestructor = false;
    object.Reset();
#endif
}

TEST_F(InstanceObjectTest, AnUncountedObjectSurvivesItsReferencesUntilItsOwnerFreesIt)
{
    bool destroyed = false;
    TOwnedInstanceObject<TUncountedObject> owner = MakeOwnedInstanceObject<TUncountedObject>(&fInstance, &destroyed);
    {
        // Taken and dropped within this block. A counted object would end here if this were its
        // last reference.
        const TRef<IDebugObject> reference(owner.get());
    }
    ASSERT_FALSE(destroyed);
    EXPECT_EQ(owner->GetObjectInfo(), QStringLiteral("TUncountedObject"));
    owner.reset();
    EXPECT_TRUE(destroyed);
}

TEST_F(InstanceObjectTest, CreationFunctionsRefuseTheWrongOwnershipAndFreeTheObject)
{
    // The flag is set only by the destructor, so true after the throw shows that the refused
    // object was created and then freed rather than leaked.
    bool counted = false;
    EXPECT_THROW(MakeOwnedInstanceObject<TLifetimeObject>(&fInstance, &counted), EAssertionFailed);
    EXPECT_TRUE(counted);
    bool uncounted = false;
    EXPECT_THROW(MakeInstanceObject<TUncountedObject>(&fInstance, &uncounted), EAssertionFailed);
    EXPECT_TRUE(uncounted);
}

TEST_F(InstanceObjectTest, ClassConfigurationComesFromTheAttributesOfTheAncestry)
{
    // TLifetimeObject sets no attributes, so these are the defaults: counted, no queue, no
    // observing of the logic engine.
    const TInstanceObjectClassConfig& plain = TInstanceObject::GetClassConfig(ClassOf<TLifetimeObject>());
    EXPECT_TRUE(plain.IsRefCounted());
    EXPECT_EQ(plain.MessageQueueType(), mqtNone);
    EXPECT_FALSE(plain.ObserveLogicEngine());
    EXPECT_FALSE(TInstanceObject::GetClassConfig(ClassOf<TUncountedObject>()).IsRefCounted());

    const TRef<TConfiguredChild> child = MakeInstanceObject<TConfiguredChild>(&fInstance);
    EXPECT_EQ(child->ClassConfig().MessageQueueType(), mqtThread);
    EXPECT_EQ(child->GetObjectClassID(), QStringLiteral("Configured"));
    EXPECT_EQ(child->GetObjectClassDescription(), QStringLiteral("A configured object"));
    EXPECT_EQ(child->GetObjectClassColor(), QStringLiteral("#00FF00"));
    // The info text uses the object's own class name, unlike the ID, description and colour, which
    // come from the parent's attributes.
    EXPECT_EQ(child->GetObjectInfo(), QStringLiteral("TConfiguredChild"));
    EXPECT_TRUE(child->AfterConstructionRan());
}

TEST_F(InstanceObjectTest, AnObjectWithoutQueueHasNoHandleNorTickers)
{
    bool destroyed = false;
    const TRef<TLifetimeObject> object = MakeInstanceObject<TLifetimeObject>(&fInstance, &destroyed);
    // Written as try and catch because the message text is checked too, which EXPECT_THROW cannot
    // do.
    try {
        object->GetMessageHandle();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Classes/InstanceObject"))) << e.what();
    }
    EXPECT_THROW(object->StartTicker(QStringLiteral("t"), 10), EAssertionFailed);
}

TEST_F(InstanceObjectTest, FactoryAdapterInitialisesTheClassAndCreatesCompletedObjects)
{
    const TRef<IFactoryClass> adapter = TInstanceObject::CreateAdapter(ClassOf<TConfiguredObject>());
    EXPECT_EQ(adapter->GetClassID(), QStringLiteral("Configured"));

    // Other runs in the same process may already have raised the counter, so only the difference
    // of one is checked.
    const int initialized = TConfiguredObject::sInitializeClassCount;
    adapter->InitializeClass(&fInstance);
    EXPECT_EQ(TConfiguredObject::sInitializeClassCount, initialized + 1);

    const TRef<IInterface> created = adapter->CreateInstance(&fInstance);
    const TRef<TConfiguredObject> object = Query<TConfiguredObject>(created);
    ASSERT_TRUE(object);
    // An object that was merely constructed would report false, so this shows that the adapter
    // also completes it.
    EXPECT_TRUE(object->AfterConstructionRan());
}

TEST_F(InstanceObjectTest, ProcessMessageRunsOnTheDeclaredQueueKind)
{
    const auto defaultA = MakeInstanceObject<TDefaultQueueObject>(&fInstance, &fLog);
    const auto defaultB = MakeInstanceObject<TDefaultQueueObject>(&fInstance, &fLog);
    const auto audio = MakeInstanceObject<TAudioQueueObject>(&fInstance, &fLog);
    const auto logging = MakeInstanceObject<TLoggingQueueObject>(&fInstance, &fLog);
    const auto threadA = MakeInstanceObject<TThreadQueueObject>(&fInstance, &fLog);
    const auto threadB = MakeInstanceObject<TThreadQueueObject>(&fInstance, &fLog);
    const QList<std::pair<QString, TInstanceObject*>> objects{
        {"defaultA", defaultA.Get()}, {"defaultB", defaultB.Get()}, {"audio", audio.Get()},
        {"logging", logging.Get()},   {"threadA", threadA.Get()},   {"threadB", threadB.Get()}};
    // Everything is posted before any waiting, so all queues are in use side by side.
    for (const auto& [tag, object] : objects)
        ASSERT_TRUE(Post(*object, MSG_EXECUTE, tag));
    for (const auto& [tag, object] : objects)
        ASSERT_TRUE(WaitForEntry(QStringLiteral("message MSG_EXECUTE %1").arg(tag)));

    // Maps each tag to the thread that handled it. Entries from the other hooks are skipped;
    // section(' ', 2) turns "message MSG_EXECUTE audio" into "audio".
    QHash<QString, std::thread::id> threadOf;
    for (const TDelivery& delivery : fLog.Items()) {
        if (delivery.What.startsWith(QStringLiteral("message")))
            threadOf.insert(delivery.What.section(' ', 2), delivery.Thread);
    }
    // Guards the lookups below, since operator[] on a missing tag would silently insert an empty
    // thread id.
    ASSERT_EQ(threadOf.size(), objects.size());
    EXPECT_EQ(threadOf["defaultA"], threadOf["defaultB"]);
    // Six different threads: this one, the one shared by the default objects, audio, logging, and
    // one for each of the two thread objects. Any sharing among them would make the set smaller.
    const std::set<std::thread::id> distinct{std::this_thread::get_id(), threadOf["defaultA"], threadOf["audio"],
                                             threadOf["logging"],        threadOf["threadA"],  threadOf["threadB"]};
    EXPECT_EQ(distinct.size(), 6u);
}

TEST_F(InstanceObjectTest, ProcessMessageOfAGUIObjectRunsOnTheApplicationThread)
{
    // Delivery to the application thread needs an application object and its event loop.
    EnsureTestApplication();
    const auto object = MakeInstanceObject<TGUIQueueObject>(&fInstance, &fLog);
    // Posted from another thread, so that handling on this one cannot come from a direct call in
    // the poster.
    std::thread poster([&] { Post(*object, MSG_EXECUTE, QStringLiteral("gui")); });
    poster.join();
    // Waits for the "message" and "ex" entries. The loop has to run here, because this is the
    // thread that must handle the message.
    ASSERT_TRUE(RunEventLoopUntil([&] { return fLog.Count() >= 2; }));
    EXPECT_EQ(fLog.Items().first().What, QStringLiteral("message MSG_EXECUTE gui"));
    EXPECT_EQ(fLog.Items().first().Thread, std::this_thread::get_id());
}

TEST_F(InstanceObjectTest, EveryMessagePassesBothPathsAndTheBatchEndsAfterItsLast)
{
    // Declared before the object, so it is destroyed after it; the object's callback uses the gate
    // by reference.
    TTestGate gate;
    const auto object = MakeInstanceObject<TThreadQueueObject>(&fInstance, &fLog);
    object->OnMessage = [&](const TMessageRec& iMessage) {
        if (iMessage.Data.value(0).toString() == QStringLiteral("0"))
            gate.Pass();
    };
    Post(*object, MSG_EXECUTE, QStringLiteral("0"));
    // The delivery thread is now held inside message "0", which it took alone. What is posted
    // until the gate opens piles up and forms the second batch.
    ASSERT_TRUE(gate.WaitUntilEntered());
    for (const char* tag : {"1", "2"})
        Post(*object, MSG_EXECUTE, QString::fromLatin1(tag));
    Post(*object, MSG_TIMER, QStringLiteral("Blink"));
    gate.Open();

    // Three entries for the first batch, then two each for "1" and "2", three for the timer
    // message and one for the end of the batch: 3 + 4 + 3 + 1 = 11.
    ASSERT_TRUE(fLog.WaitForCount(11));
    EXPECT_EQ(WhatOf(fLog.Items()),
              QStringList({"message MSG_EXECUTE 0", "ex 0 last", "batch done", "message MSG_EXECUTE 1", "ex 1",
                           "message MSG_EXECUTE 2", "ex 2", "message MSG_TIMER Blink", "timer Blink", "ex Blink last",
                           "batch done"}));
}

TEST_F(InstanceObjectTest, ATickerStoppedInItsHookFiresOnce)
{
    const auto object = MakeInstanceObject<TThreadQueueObject>(&fInstance, &fLog);
    // Runs on the object's queue thread, within the tick itself, before a further tick can be
    // handled.
    object->OnTick = [&](const QString& iName) { object->StopTicker(iName); };
    object->StartTicker(QStringLiteral("t"), 20);
    ASSERT_TRUE(WaitForEntry(QStringLiteral("tick t")));
    // A second tick would be due long before this marker.
    Post(*object, MSG_EXECUTE, QStringLiteral("marker"), 200);
    ASSERT_TRUE(WaitForEntry(QStringLiteral("message MSG_EXECUTE marker")));
    const QList<TDelivery> log = fLog.Items();
    EXPECT_EQ(CountOf(log, QStringLiteral("tick t")), 1);
    // Counts the ticker messages as well, since one still arriving after the stop would show up
    // here even if no tick came of it.
    EXPECT_EQ(CountOf(log, QStringLiteral("message MSG_TICKER t")), 1);
}

TEST_F(InstanceObjectTest, RestartingOrRetimingATickerKeepsOneChain)
{
    const auto object = MakeInstanceObject<TThreadQueueObject>(&fInstance, &fLog);
    std::atomic<int> ticks{0};
    // On the bus's own clock, the one delays are measured with.
    std::uint64_t firstTickDone = 0;
    std::uint64_t secondTick = 0;
    // Changes the interval from 20 to 60 in the first tick, notes the time of the second and stops
    // in the third, so a single chain gives exactly three ticks.
    object->OnTick = [&](const QString& iName) {
        const int tick = ++ticks;
        if (tick == 1) {
            object->StartTicker(iName, 60);
            // Read after the restart but still inside the hook. The next delay starts no earlier
            // than this, so the gap to the second tick must be at least 60.
            firstTickDone = TickCount64();
        } else if (tick == 2) {
            secondTick = TickCount64();
        } else if (tick == 3) {
            object->StopTicker(iName);
        }
    };
    object->StartTicker(QStringLiteral("t"), 20);
    // Restarted while its first tick is on its way: the chain goes on with that tick.
    object->StopTicker(QStringLiteral("t"));
    object->StartTicker(QStringLiteral("t"), 20);

    ASSERT_TRUE(WaitForEntry(QStringLiteral("tick t"), 3));
    // Later than any leftover 20 or 60 tick would be. A second chain would thus have added its
    // entries before the marker, and the counts of three would be exceeded.
    Post(*object, MSG_EXECUTE, QStringLiteral("marker"), 300);
    ASSERT_TRUE(WaitForEntry(QStringLiteral("message MSG_EXECUTE marker")));
    const QList<TDelivery> log = fLog.Items();
    EXPECT_EQ(CountOf(log, QStringLiteral("tick t")), 3);
    EXPECT_EQ(CountOf(log, QStringLiteral("message MSG_TICKER t")), 3);
    // The new interval counts from the next period; delays are never cut short.
    EXPECT_GE(secondTick - firstTickDone, 60u);
}

TEST_F(InstanceObjectTest, AMessageArrivingWhileTheObjectIsDestroyedIsNotHandled)
{
    auto owner = MakeOwnedInstanceObject<TLateLockObject>(&fInstance, &fLog);
    TLateLockObject* object = owner.get();
    // Fetched while the object is intact, as the handle is needed after its destruction has begun.
    const TMessageHandle handle = object->GetMessageHandle();
    Post(*object, MSG_EXECUTE, QStringLiteral("late"));
    // From here the delivery thread is inside LockForMessage, with the message taken but not yet
    // handled.
    ASSERT_TRUE(object->FirstLock.WaitUntilEntered());

    // Needs a thread of its own, because the reset is held up until the gate opens, and this
    // thread has to open it.
    std::thread destroyer([&] { owner.reset(); });
    // The queue leaves the bus after the object started deleting.
    ASSERT_TRUE(WaitUntilUnregistered(fInstance.Dispatcher(), handle));
    // Using the object here relies on its destruction still waiting for the blocked call. That
    // call now returns false and the message is dropped.
    object->FirstLock.Open();
    destroyer.join();
    // Zero rules out every hook: no "message", no "ex" and no "batch done" entry.
    EXPECT_EQ(fLog.Count(), 0);
}
