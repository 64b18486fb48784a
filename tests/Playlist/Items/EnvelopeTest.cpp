/*
 * Checks a volume envelope: a list of points in dB with a begin and an end gain, from which the
 * gain at a position is computed. Points keep the order in which they were added, while a second
 * view sorted by position serves lookups of position and value by index. The tests cover both
 * views, interpolation, merging, removal by tag, storage, change messages and locking. The fixture
 * sets up the message dispatchers and a factory that knows the point class, and takes them down in
 * reverse order.
 */
#include "Playlist/Items/Envelope.h"

#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/Mutex.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/SXMLDocument.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <thread>

namespace {

struct TPoint
{
    TTimeValue Position;
    TEnvelopeValue Value;
    QString Tag;
};

class EnvelopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeSharedMessageDispatchers();
        fFactory = std::make_unique<TFactory>(&fInstance, TFactoryConstructors());
        fInstance.SetFactory(fFactory.get());
        fFactory->RegisterClass(IEnvelopePoint::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TEnvelopePoint>()),
                                0);
    }
    void TearDown() override
    {
        // The instance must let go of the factory before it is destroyed, or it would keep a
        // dangling pointer.
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    // The points are added one by one, which fixes their list order. Both gains default to 0 dB,
    // which is full level.
    TRef<TEnvelope> MakeEnvelope(const QList<TPoint>& iPoints, double iBegin = 0, double iEnd = 0)
    {
        const TRef<TEnvelope> envelope = MakeInstanceObject<TEnvelope>(&fInstance, iBegin, iEnd);
        for (const TPoint& point : iPoints)
            envelope->AddPoint(point.Position, point.Value, point.Tag);
        return envelope;
    }

    // "position/value/tag" per point in list order.
    static QStringList Points(const IEnvelope& iEnvelope)
    {
        QStringList result;
        for (int index = 0; index < iEnvelope.GetCount(); ++index) {
            const TRef<IEnvelopePoint> point = iEnvelope.GetItem(index);
            // The tag is filled in last, so a percent sign in it cannot be taken for a place
            // marker.
            result.append(QStringLiteral("%1/%2/%3").arg(point->GetPosition()).arg(point->GetValue()).arg(point->GetTag()));
        }
        return result;
    }

    // Declared before the factory, which is built with its address, and therefore destroyed after
    // it.
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
};

// Interpolation works on the linear factor, not on dB. Halfway to a point of -10 dB: 10^(-10/20) =
// 0.3162, the mean with 1 is 0.6581, and 20 * log10(0.6581) = -3.634 dB, where averaging the dB
// values would give -5. Begin and end gain act like points at 0 and at the duration.
TEST_F(EnvelopeTest, GainIsInterpolatedLinearlyInGainBetweenNeighbours)
{
    struct TRow
    {
        const char* Name;
        QList<TPoint> Points;
        double Begin;
        double End;
        TTimeValue Position;
        TTimeValue Duration;
        TEnvelopeValue Expected;
    };
    const QList<TPoint> oneDip{{10, -10, {}}};
    // Two points at one position make a jump: at 20 the first one answers with -3, and from there
    // on the later one, -9, starts the next stretch. At 60, halfway to the end, (0.3548 + 1) / 2 =
    // 0.6774, or -3.383 dB.
    const QList<TPoint> samePosition{{20, -3, {}}, {20, -9, {}}};
    // A position beyond the duration is held at the duration. The result has a floor of -200, also
    // where a point is lower (-250) or where extending the line to before 0 would give a negative
    // factor, which has no logarithm.
    const QList<TRow> rows{
        {"no points", {}, 0, 0, 37, 100, 0},
        {"begin gain at 0", {}, -6, -12, 0, 10, -6},
        {"end gain at the duration", {}, -6, -12, 10, 10, -12},
        {"start", oneDip, 0, 0, 0, 100, 0},
        {"on the point", oneDip, 0, 0, 10, 100, -10},
        {"halfway before the point", oneDip, 0, 0, 5, 100, -3.633979},
        {"halfway after the point", oneDip, 0, 0, 55, 100, -3.633979},
        {"end", oneDip, 0, 0, 100, 100, 0},
        {"clamped to the duration", oneDip, 0, 0, 150, 100, 0},
        {"short span to silence", {{0, 0, {}}, {0.4, -200, {}}}, 0, 0, 0.2, 100, -6.020600},
        {"same position: first point", samePosition, 0, 0, 20, 100, -3},
        {"same position: later point goes on", samePosition, 0, 0, 60, 100, -3.383010},
        {"silence", {{10, -250, {}}}, -200, -200, 5, 100, -200},
        {"before 0 never below silence", {{10, 0, {}}}, -200, 0, -5, 100, -200},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TEnvelope> envelope = MakeEnvelope(row.Points, row.Begin, row.End);
        EXPECT_NEAR(envelope->GetValueAtPosition(row.Position, row.Duration), row.Expected, 1e-4);
    }
}

// GetPosition and GetValue count in the sorted view, GetItem in list order, so index 0 means 5 in
// one and 30 in the other. Points of equal position keep their list order when sorted: at 30, -1
// stays before -3.
TEST_F(EnvelopeTest, PositionalAccessIsSortedAndItemAccessInListOrder)
{
    const TRef<TEnvelope> envelope = MakeEnvelope({{30, -1, {}}, {20, -2, {}}, {30, -3, {}}, {5, -4, {}}});
    TTimeValueArray positions;
    TEnvelopeValueArray values;
    envelope->GetSortedPoints(positions, values);
    EXPECT_EQ(positions, (TTimeValueArray{5, 20, 30, 30}));
    EXPECT_EQ(values, (TEnvelopeValueArray{-4, -2, -1, -3}));
    EXPECT_EQ(envelope->GetPosition(0), 5);
    EXPECT_EQ(envelope->GetValue(3), -3);
    EXPECT_EQ(envelope->GetItem(0)->GetPosition(), 30);

    envelope->AddPoint(1, -5, QString());
    EXPECT_EQ(positions.size(), 4) << "copies do not follow the envelope";
    // The new point has to appear at the front of the sorted view at once.
    EXPECT_EQ(envelope->GetPosition(0), 1);
    // There are five points by now, so 5 is the first index past the end.
    for (const int index : {-1, 5}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(envelope->GetPosition(index), EArgumentOutOfRangeException);
        EXPECT_THROW(envelope->GetValue(index), EArgumentOutOfRangeException);
        EXPECT_THROW(envelope->GetItem(index), EArgumentOutOfRangeException);
    }
}

// Tags are matched exactly, including case, so #RAMP_IN# survives the removal of #ramp_in#. An
// empty tag removes the untagged points, not the whole list.
TEST_F(EnvelopeTest, RemoveByTagTakesOutExactlyThoseTagsInOneChange)
{
    struct TRow
    {
        const char* Name;
        QString Tag;
        QStringList Left;
    };
    const QList<TRow> rows{
        {"generated points", QStringLiteral("#ramp_in#"), {QStringLiteral("20/-2/"), QStringLiteral("40/-4/#RAMP_IN#")}},
        {"hand-set points", QString(),
         {QStringLiteral("10/-1/#ramp_in#"), QStringLiteral("30/-3/#ramp_in#"), QStringLiteral("40/-4/#RAMP_IN#")}},
        {"no match", QStringLiteral("#ramp_full#"),
         {QStringLiteral("10/-1/#ramp_in#"), QStringLiteral("20/-2/"), QStringLiteral("30/-3/#ramp_in#"),
          QStringLiteral("40/-4/#RAMP_IN#")}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TEnvelope> envelope =
            MakeEnvelope({{10, -1, QStringLiteral("#ramp_in#")},
                          {20, -2, QString()},
                          {30, -3, QStringLiteral("#ramp_in#")},
                          {40, -4, QStringLiteral("#RAMP_IN#")}});
        // The observer is attached once the points are in, so their additions are not counted.
        TPostRecorder observer(fInstance.Dispatcher());
        envelope->AddObserver(observer.Handle());
        const qint32 updateState = envelope->GetUpdateState();

        envelope->RemoveByTag(row.Tag);

        EXPECT_EQ(Points(*envelope), row.Left);
        TTimeValueArray positions;
        TEnvelopeValueArray values;
        envelope->GetSortedPoints(positions, values);
        EXPECT_EQ(positions.size(), row.Left.size());
        // Four points are put in, so a shorter rest means a change. Taking out two points still
        // counts as one update step and one message; no match counts as none.
        const bool changed = row.Left.size() != 4;
        EXPECT_EQ(envelope->GetUpdateState(), changed ? updateState + 1 : updateState);
        EXPECT_EQ(observer.MessagesOf(MSG_ENVELOPE_CHANGE).size(), changed ? 1 : 0);
    }
}

// A merged point keeps its position and tag and gets the other envelope's gain at that position
// added in dB. The points of the first envelope come first, then those of the second in their list
// order.
TEST_F(EnvelopeTest, MergeAddsTheOtherEnvelopesGainAtEachPoint)
{
    const TRef<TEnvelope> first = MakeEnvelope({{10, -10, QStringLiteral("a")}}, 0, 0);
    const TRef<TEnvelope> second = MakeEnvelope({{20, -6, QStringLiteral("b")}, {10, -1, QString()}}, 0, 0);

    const TRef<IEnvelope> merged = first->Merge(second.Get(), 100);

    ASSERT_EQ(merged->GetCount(), 3);
    const double secondAt10 = second->GetValueAtPosition(10, 100);
    const double firstAt20 = first->GetValueAtPosition(20, 100);
    // Position 20 is one ninth of the way from 10 to the end at 100: 0.3162 + 0.6838 / 9 = 0.3922,
    // or -8.13 dB.
    EXPECT_NEAR(firstAt20, -8.129794, 1e-4);
    // The sum is -10 + -1 = -11; the second envelope's own point at 10 gives the same, -1 + -10.
    EXPECT_DOUBLE_EQ(merged->GetItem(0)->GetValue(), -10 + secondAt10);
    EXPECT_EQ(merged->GetItem(0)->GetTag(), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(merged->GetItem(1)->GetValue(), -6 + firstAt20);
    EXPECT_EQ(merged->GetItem(1)->GetTag(), QStringLiteral("b"));
    // The same position in both gives the same point twice.
    EXPECT_EQ(merged->GetItem(2)->GetPosition(), 10);
    EXPECT_DOUBLE_EQ(merged->GetItem(2)->GetValue(), merged->GetItem(0)->GetValue());
    EXPECT_EQ(merged->GetPosition(0), 10);
    // Merge builds a new envelope and leaves both sources as they were.
    EXPECT_EQ(Points(*first), QStringList{QStringLiteral("10/-10/a")});
    EXPECT_EQ(second->GetCount(), 2);

    const TRef<TEnvelope> withGains = MakeEnvelope({}, -6, -12);
    EXPECT_NEAR(withGains->Merge(first.Get(), 100)->GetValueAtPosition(100, 100), -12, 1e-4)
        << "the result keeps the gains of the envelope merged into";
    EXPECT_THROW(first->Merge(nullptr, 100), EAssertionFailed);
}

// Fields at their default are left out, so the point at 0 with 0 dB and no tag becomes an empty
// element or object. It still has to be written, or the loaded list would be one point short.
TEST_F(EnvelopeTest, StoredFormsHoldThePointsButNotTheGains)
{
    const TRef<TEnvelope> original =
        MakeEnvelope({{20.5, -6, QStringLiteral("#ramp_fade#")}, {3, -1.5, QString()}, {0, 0, QString()}});
    EXPECT_EQ(original->GetXML(false),
              QStringLiteral("<VolumeEnvelope><EnvelopePoint Position=\"20.500\" Value=\"-6\" Tag=\"#ramp_fade#\"/>"
                             "<EnvelopePoint Position=\"3.000\" Value=\"-1.5\"/><EnvelopePoint/></VolumeEnvelope>"));
    EXPECT_EQ(original->Save(0)->AsJSon(false, false).toStdString(),
              std::string("{\"Items\":[{\"Position\":20.5,\"Value\":-6.0,\"Tag\":\"#ramp_fade#\"},"
                             "{\"Position\":3.0,\"Value\":-1.5},{}]}"));

    struct TRow
    {
        const char* Name;
        std::function<void(TEnvelope& iTarget)> Load;
    };
    const QList<TRow> rows{
        {"XML",
         [&](TEnvelope& iTarget) { iTarget.LoadFromXML(original->GetXMLDoc()->GetDocumentElement().Get()); }},
        {"JSON",
         [&](TEnvelope& iTarget) {
             iTarget.Load(JSONToPersistentStorage(original->Save(0)->AsJSon(false, true)).Get());
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The target starts with a point and gains of its own. Loading must replace 99/-99 but
        // keep the gains of -3, since the stored forms do not hold any.
        const TRef<TEnvelope> loaded = MakeEnvelope({{99, -99, QString()}}, -3, -3);
        row.Load(*loaded);
        EXPECT_EQ(Points(*loaded), Points(*original));
        // The points arrive as 20.5, 3, 0, so the sorted view has to be rebuilt after loading.
        EXPECT_EQ(loaded->GetPosition(0), 0);
        EXPECT_EQ(loaded->GetPosition(2), 20.5);
        EXPECT_NEAR(loaded->GetValueAtPosition(100, 100), -3, 1e-4) << "the end gain stays";
    }

    // A clone, unlike the stored forms, takes the begin and end gains along, and it has point
    // objects of its own.
    const TRef<TEnvelope> withGains = MakeEnvelope({{10, -10, QString()}}, -6, -12);
    const TRef<IEnvelope> clone = QueryForced<IEnvelope>(withGains->Clone());
    EXPECT_EQ(Points(*clone), Points(*withGains));
    EXPECT_NE(clone->GetItem(0).Get(), withGains->GetItem(0).Get());
    EXPECT_NEAR(clone->GetValueAtPosition(0, 100), -6, 1e-4);
    EXPECT_NEAR(clone->GetValueAtPosition(100, 100), -12, 1e-4);
}

// A caller may hold a point and change it without going through the envelope. The envelope then
// has to sort again, which moves 5/-2 to the front, and has to report an envelope change in place
// of the list's item message.
TEST_F(EnvelopeTest, APointChangedDirectlyReachesTheEnvelopeAsOneEnvelopeChange)
{
    const TRef<TEnvelope> envelope = MakeEnvelope({{10, -1, QString()}, {20, -2, QString()}});
    TRecorder<quint32> syncChanges;
    envelope->SetOnSyncChange([&](TInstanceObject*, TObjectID, TMessageType iMessage, quint32 iChanges) {
        if (iMessage == MSG_ENVELOPE_CHANGE)
            syncChanges.Append(iChanges);
    });
    TPostRecorder observer(fInstance.Dispatcher());
    envelope->AddObserver(observer.Handle());

    envelope->GetItem(1)->SetPosition(5);

    ASSERT_TRUE(syncChanges.WaitForCount(1));
    EXPECT_EQ(syncChanges.Items().first(), cAllChanges);
    EXPECT_EQ(envelope->GetPosition(0), 5);
    EXPECT_EQ(envelope->GetValue(0), -2);
    // WaitForCount makes the check independent of whether the message is delivered before
    // SetPosition returns.
    ASSERT_TRUE(observer.WaitForCount(1));
    EXPECT_EQ(observer.MessagesOf(MSG_ENVELOPE_CHANGE).size(), 1);
    EXPECT_TRUE(observer.MessagesOf(MSG_LIST_ITEMCHANGE).isEmpty());
}

TEST_F(EnvelopeTest, TheOwnersLockCoversTheEnvelopeAndItsPoints)
{
    const TRef<IMutex> ownerLock = MakeRef<TMutex>();
    const TRef<TEnvelope> envelope = MakeInstanceObject<TEnvelope>(&fInstance, 0.0, 0.0, ownerLock);
    const TRef<IEnvelopePoint> point = envelope->AddPoint(1, -1, QString());

    // stateLock guards just the two flags. Waiting on the condition releases stateLock but not
    // ownerLock, which stays held until release is set. The flags make an early notification or a
    // spurious wake-up harmless.
    std::mutex stateLock;
    std::condition_variable stateChanged;
    bool held = false;
    bool release = false;
    std::thread owner([&] {
        ownerLock->Lock();
        {
            std::unique_lock lock(stateLock);
            held = true;
            stateChanged.notify_all();
            stateChanged.wait(lock, [&] { return release; });
        }
        ownerLock->Unlock();
    });
    {
        std::unique_lock lock(stateLock);
        stateChanged.wait(lock, [&] { return held; });
    }
    // Has to stay non-fatal, so that the release and the join below are reached.
    EXPECT_FALSE(envelope->BeginUpdateWithTimeout(1));
    EXPECT_FALSE(point->BeginUpdateWithTimeout(1));
    {
        std::lock_guard lock(stateLock);
        release = true;
    }
    stateChanged.notify_all();
    owner.join();
    ASSERT_TRUE(point->BeginUpdateWithTimeout(1000));
    point->EndUpdate();
}

} // namespace
