/*
 * Exercises the playlist class through its public calls: copying, syncing and assigning between
 * lists, time calculation, files, IDs, traversal, error checks and the clipboard. The fixture
 * builds small lists titled "A", "B" and so on within one update, so a test can give expected
 * times as plain sums of durations. The calculation tests use a subclass that counts runs and can
 * stop one in its compute step; they edit while it is stopped, open the gate and wait for the
 * change messages. The deadlock tests run mirrored actions on two threads against a deadline and
 * end the process when it passes.
 */
#include "Playlist/Playlists/Playlist.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/SXMLDocument.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/ClipboardFileList.h"
#include "Playlist/PlaylistTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Counts the calculations; a gate given to HoldNextCompute holds the next
// one in its compute step.
class TCountingPlaylist final : public TPlaylist
{
public:
    explicit TCountingPlaylist(IInstanceData* iInstance, bool iOwnsObjects = true)
        : TPlaylist(iInstance, iOwnsObjects)
    {
    }

    int Runs() const { return fRuns.load(); }
    // Set the gate before the edit whose calculation it should catch. The pointer is borrowed, so
    // the gate must live until that run has passed it.
    void HoldNextCompute(TTestGate* iGate) { fGate.store(iGate); }

protected:
    // Protected, so code outside the class can neither delete such a list nor put one on the
    // stack; the tests hold it through TRef.
    ~TCountingPlaylist() override = default;

    // Called from the calculation at its compute step. It is const, which is why the counter and
    // the gate are mutable.
    void ComputingTimes() const override
    {
        // Counted before the gate, so a run that is being held is already included in Runs().
        ++fRuns;
        // The exchange takes the gate and clears it in one step, so a single run is held and later
        // ones pass freely, even if two runs arrive together.
        if (TTestGate* gate = fGate.exchange(nullptr))
            gate->Pass();
    }

private:
    // Atomic because a calculation may run on another thread while the test reads the count or
    // sets the gate.
    mutable std::atomic<int> fRuns{0};
    mutable std::atomic<TTestGate*> fGate{nullptr};
};

// The change messages of iRecorder that announce new times alone.
qsizetype TimesOnlyChanges(const TPostRecorder& iRecorder)
{
    qsizetype count = 0;
    for (const TMessageRec& message : iRecorder.MessagesOf(MSG_PLAYLIST_CHANGE)) {
        if (IsTimesOnlyChange(message))
            ++count;
    }
    return count;
}

class PlaylistTest : public testing::Test
{
protected:
    // The list owns its items, the true passed here; that decides whether inserted items are
    // copied and when times are calculated.
    TRef<TPlaylist> NewPlaylist() { return MakeInstanceObject<TPlaylist>(&fEnvironment.Instance(), true); }

    // Items "A", "B", ... of iDuration seconds each.
    TRef<TPlaylist> NewPlaylistOf(int iCount, double iDuration)
    {
        const TRef<TPlaylist> playlist = NewPlaylist();
        // One update around all the adds makes them a single change instead of one for each item.
        playlist->BeginUpdate();
        for (int index = 0; index < iCount; ++index)
            playlist->Add(fEnvironment.NewItem(QString(QChar(u'A' + index)), iDuration).Get());
        playlist->EndUpdate();
        return playlist;
    }

    // Creates an empty file and the folders above it. The function returns void because the ASSERT
    // macros need that; a failed one leaves this helper, while the calling test goes on.
    static void Touch(const QString& iFilename)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(iFilename).absolutePath()));
        QFile file(iFilename);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Turns a raised Exception into its text, so a test can compare it directly. The text for no
    // exception differs from the expected messages, so a missing one fails the comparison;
    // exceptions of other types pass through.
    template <class F>
    static QString MessageOf(F&& iAction)
    {
        try {
            iAction();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(nothing raised)");
    }

    // Items "A", "B", ... of iDuration seconds each, made in one update.
    TRef<TCountingPlaylist> NewCountingPlaylistOf(int iCount, double iDuration)
    {
        const TRef<TCountingPlaylist> playlist = MakeInstanceObject<TCountingPlaylist>(&fEnvironment.Instance());
        {
            // The inner block ends the update before the list is returned, so the caller gets a
            // list that is no longer locked by it.
            const TUpdateScope update(*playlist);
            for (int index = 0; index < iCount; ++index)
                playlist->Add(fEnvironment.NewItem(QString(QChar(u'A' + index)), iDuration).Get());
        }
        return playlist;
    }

    // One outermost update: item iIndex gets iDuration.
    static void SetDurationOf(TPlaylist& ioPlaylist, int iIndex, double iDuration)
    {
        // The duration is set on the item itself, so Invalidate tells the list that its times are
        // out of date; both happen before the update ends.
        const TUpdateScope update(ioPlaylist);
        ioPlaylist.GetItem(iIndex)->SetDuration(iDuration);
        ioPlaylist.Invalidate();
    }

    // A fixture member outlives the locals of the test body, so the lists and items a test holds
    // are released before their environment goes.
    TPlaylistTestEnvironment fEnvironment;
};

// Two threads copy two playlists into each other at once, by appending and
// inserting. A copy that held the target's lock while it waited for
// the source's would deadlock with the opposite one.
TEST_F(PlaylistTest, OppositeCopiesBetweenTwoListsDoNotDeadlock)
{
    const TRef<TPlaylist> first = NewPlaylistOf(2, 60.0);
    const TRef<TPlaylist> second = NewPlaylistOf(2, 60.0);
    const auto copyInto = [](TPlaylist* iTarget, TPlaylist* iSource) {
        for (int round = 0; round < 300; ++round) {
            // Even rounds append and odd ones insert at the front, so both ways of copying meet
            // the opposite thread.
            if (round % 2 == 0)
                iTarget->Append(iSource, true);
            else
                iTarget->InsertList(0, iSource, true);
            // Cuts the target back to two items, so the lists don't grow over the rounds. With two
            // copied items the count is 4 and the call deletes 2 to 3. The copy and the cut are
            // separate calls, so the other thread may read the longer list in between.
            iTarget->DeleteRange(2, iTarget->GetCount() - 1);
        }
    };
    // The threads get raw pointers; first and second keep the lists alive until both futures are
    // done.
    auto one = std::async(std::launch::async, copyInto, first.Get(), second.Get());
    auto other = std::async(std::launch::async, copyInto, second.Get(), first.Get());
    // One point in time for both waits, so together they take at most 30 seconds, not 30 each.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (one.wait_until(deadline) != std::future_status::ready
        || other.wait_until(deadline) != std::future_status::ready) {
        // The threads cannot be ended: report and leave.
        ADD_FAILURE() << "the opposite copies deadlocked";
        // A normal exit or return would hang: the destructor of a future from std::async waits for
        // its thread, and a deadlocked thread doesn't end. _Exit skips destructors.
        std::_Exit(1);
    }
    // get() also rethrows an exception that ended the thread, so a failed copy doesn't go
    // unnoticed.
    one.get();
    other.get();
    EXPECT_EQ(first->GetCount(), 2);
    EXPECT_EQ(second->GetCount(), 2);
}

// Runs iOne and iOther on two threads at once, many rounds each; a pair
// that waits for each other's locks never ends, which ends the test binary.
template <class F, class G>
void RunOppositeRounds(const char* iWhat, int iRounds, F iOne, G iOther)
{
    // Each thread works on its own copy of the action and passes it the round number, from which
    // the action picks its variant.
    const auto rounds = [iRounds](auto iAction) {
        for (int round = 0; round < iRounds; ++round)
            iAction(round);
    };
    auto one = std::async(std::launch::async, rounds, iOne);
    auto other = std::async(std::launch::async, rounds, iOther);
    // Both waits share this deadline. When it passes, the process has to end here, as the futures'
    // destructors would wait for the stuck threads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    if (one.wait_until(deadline) != std::future_status::ready
        || other.wait_until(deadline) != std::future_status::ready) {
        ADD_FAILURE() << iWhat << " deadlocked";
        std::_Exit(1);
    }
    one.get();
    other.get();
}

// Synchronising two lists with each other (whole or a range) and assigning
// an item of one to an item of the other, from two threads at once: each
// reads its source before it locks its target.
TEST_F(PlaylistTest, OppositeSyncsAndAssignsBetweenTwoListsDoNotDeadlock)
{
    const TRef<TPlaylist> first = NewPlaylistOf(3, 60.0);
    const TRef<TPlaylist> second = NewPlaylistOf(3, 30.0);
    const auto sync = [](TPlaylist* iTarget, TPlaylist* iSource) {
        // Captures by value, because the returned lambda outlives this call and references to the
        // two pointer parameters would dangle.
        return [=](int iRound) {
            if (iRound % 2 == 0)
                iTarget->Sync(iSource, true);
            else
                iTarget->SyncPart(0, iTarget->GetCount() - 1, iSource);
        };
    };
    RunOppositeRounds("opposite syncs", 300, sync(first.Get(), second.Get()), sync(second.Get(), first.Get()));
    // Fatal checks, since the assigns below index items 0 to 2 in both lists.
    ASSERT_EQ(first->GetCount(), 3);
    ASSERT_EQ(second->GetCount(), 3);

    const auto assign = [](TPlaylist* iTarget, TPlaylist* iSource) {
        return [=](int iRound) {
            // Source and target positions differ by one: round 0 writes item 0 from item 1, round
            // 1 item 1 from item 2, round 2 item 2 from item 0. Only item contents change, so the
            // counts stay at 3.
            iTarget->GetItem(iRound % 3)->Assign(iSource->GetItem((iRound + 1) % 3).Get());
        };
    };
    RunOppositeRounds("opposite assigns", 5000, assign(first.Get(), second.Get()), assign(second.Get(), first.Get()));
    EXPECT_EQ(first->GetCount(), 3);
}

// Assigning whole lists to each other (sharing the items, cloning them, or
// the list's own Copy), from two threads at once: each list is read before
// the other one is locked.
TEST_F(PlaylistTest, OppositeAssignsOfWholeListsDoNotDeadlock)
{
    const TRef<TPlaylist> first = NewPlaylistOf(3, 60.0);
    const TRef<TPlaylist> second = NewPlaylistOf(3, 30.0);
    first->SetTitle(QStringLiteral("first"));
    second->SetTitle(QStringLiteral("second"));
    const auto assign = [](TPlaylist* iTarget, TPlaylist* iSource) {
        return [=](int iRound) {
            // The 300 rounds give 100 of each kind, and the two threads may be in different kinds
            // at the same moment, so mixed pairs are covered as well.
            switch (iRound % 3) {
            case 0: iTarget->Assign(iSource); break;
            case 1: iTarget->AssignCopy(iSource); break;
            default: iTarget->Copy(iSource); break;
            }
        };
    };
    RunOppositeRounds("opposite list assigns", 300, assign(first.Get(), second.Get()),
                      assign(second.Get(), first.Get()));
    EXPECT_EQ(first->GetCount(), 3);
    EXPECT_EQ(second->GetCount(), 3);
}

// A whole-list assign takes the other list's fields, items and metadata.
TEST_F(PlaylistTest, AssignsOfWholeListsTakeTheSourcesFieldsItemsAndMetadata)
{
    const TRef<TPlaylist> source = NewPlaylistOf(2, 30.0);
    source->SetTitle(QStringLiteral("Source"));
    source->SetBaseTime(TDateTime(45000.5));
    // The state belongs to the list's metadata, not to the item, so finding it in the target later
    // proves that metadata is taken over too.
    source->GetMetadata(1)->SetState(pisPlayed);
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "AssignCopy" : "Assign");
        // A new target for each pass, with more and longer items than the source: an item left
        // over would show in the titles, an old duration in the total.
        const TRef<TPlaylist> target = NewPlaylistOf(3, 60.0);
        if (copy)
            target->AssignCopy(source.Get());
        else
            target->Assign(source.Get());
        EXPECT_EQ(target->GetTitle(), QStringLiteral("Source"));
        EXPECT_EQ(target->GetBaseTime(), TDateTime(45000.5));
        ASSERT_EQ(TitlesOf(*target), QStringList({"A", "B"}));
        // An owning list takes copies either way; the source keeps its items.
        EXPECT_NE(target->GetItem(0), source->GetItem(0));
        EXPECT_EQ(source->GetCount(), 2);
        EXPECT_EQ(target->GetMetadata(1)->GetState(), pisPlayed);
        // The ID travels with the metadata, so an item and its copy in another list share it; IDs
        // are unique within one list.
        EXPECT_EQ(target->GetMetadata(1)->GetUniqueID(), source->GetMetadata(1)->GetUniqueID());
        // Two items of 30 seconds; the target had 180 before.
        EXPECT_DOUBLE_EQ(target->GetDuration(), 60.0);
    }
}

// What a sync and an assign give is what the source holds.
TEST_F(PlaylistTest, SyncAndAssignTakeTheSourcesContent)
{
    const TRef<TPlaylist> target = NewPlaylistOf(3, 60.0);
    // One item more than the target and other durations, so the sync has to add an item as well as
    // change the times.
    const TRef<TPlaylist> source = NewPlaylistOf(4, 30.0);
    source->GetMetadata(1)->SetState(pisPlayed);
    target->Sync(source.Get(), true);
    ASSERT_EQ(target->GetCount(), 4);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(target->GetItem(index)->GetTitle(), source->GetItem(index)->GetTitle());
        // Equal titles but different objects: the target got copies, so a later edit of a source
        // item doesn't reach it.
        EXPECT_NE(target->GetItem(index), source->GetItem(index));
        EXPECT_EQ(target->GetMetadata(index)->GetState(), source->GetMetadata(index)->GetState());
    }
    // Four items of 30 seconds, where the target had three of 60.
    EXPECT_DOUBLE_EQ(target->GetDuration(), 120.0);

    // Held from before the assign, to show below that Assign writes into the existing item and the
    // list keeps the same object at index 0.
    const TRef<IPlaylistItem> item = target->GetItem(0);
    source->GetItem(2)->SetTitle(QStringLiteral("Assigned"));
    item->Assign(source->GetItem(2).Get());
    EXPECT_EQ(item->GetTitle(), QStringLiteral("Assigned"));
    EXPECT_EQ(target->GetItem(0), item);
}

TEST_F(PlaylistTest, HistoryNeighboursAndAnEmptyList)
{
    // The queries on an empty list give zero, an empty set or a zero time instead of raising.
    const TRef<TPlaylist> empty = NewPlaylist();
    EXPECT_EQ(empty->GetHistoryCount(), 0);
    EXPECT_TRUE(empty->GetRegions(0).none());
    EXPECT_TRUE(empty->IsContentEmpty(false));
    EXPECT_EQ(empty->GetEndTime(), TDateTime(0.0));

    const TRef<TPlaylist> playlist = NewPlaylistOf(3, 60.0);
    // Both states are set inside one update, so the list sees them as a single change.
    playlist->BeginUpdate();
    playlist->GetMetadata(0)->SetState(pisPlayed);
    playlist->GetMetadata(2)->SetState(pisSkipped);
    playlist->EndUpdate();
    // A is played and C is skipped, with B still to come between them. The total counts both, the
    // plain history count gives 1.
    EXPECT_EQ(playlist->GetHistoryCount(), 1);
    EXPECT_EQ(playlist->GetTotalHistoryCount(), 2);
    EXPECT_EQ(playlist->GetNext(playlist->GetItem(0).Get()), playlist->GetItem(1));
    EXPECT_EQ(playlist->GetNext(playlist->GetItem(2).Get()), nullptr);
    // An item that isn't in the list gives null for its neighbour and its metadata, just as the
    // last item has no next one; callers have to check for that.
    EXPECT_EQ(playlist->GetNext(fEnvironment.NewItem(QStringLiteral("X"), 1.0).Get()), nullptr);
    EXPECT_EQ(playlist->GetMetadataOfItem(fEnvironment.NewItem(QStringLiteral("X"), 1.0).Get()), nullptr);
}

// A state set from outside the playlist's update is a change of the times too.
TEST_F(PlaylistTest, AStateChangeRecalculatesAtOnce)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(3, 60.0);
    EXPECT_EQ(playlist->GetRemainingCount(), 3);
    EXPECT_DOUBLE_EQ(playlist->GetActiveDuration(), 180.0);
    playlist->GetMetadata(0)->SetState(pisPlayed);
    EXPECT_EQ(playlist->GetRemainingCount(), 2);
    // The played item leaves the active duration, 180 - 60 = 120, but stays in the full duration,
    // which is still 180.
    EXPECT_DOUBLE_EQ(playlist->GetActiveDuration(), 120.0);
    EXPECT_DOUBLE_EQ(playlist->GetDuration(), 180.0);
}

// Edits leave the calculation to one request: a hundred edits while it
// computes cost one more run, not a hundred.
TEST_F(PlaylistTest, ABurstOfEditsIsCalculatedOnceAfterwards)
{
    const TRef<TCountingPlaylist> playlist = NewCountingPlaylistOf(3, 60.0);
    // Reading a calculated value brings the times up to date first, so the run held below belongs
    // to the edit and not to the building of the list.
    playlist->GetEndTime();
    TTestGate gate;
    playlist->HoldNextCompute(&gate);
    SetDurationOf(*playlist, 0, 61.0);
    // From here the calculation stands in its compute step, so the edits below fall into a run
    // that has already started.
    ASSERT_TRUE(gate.WaitUntilEntered());
    // Read while the run is held, so that run is already in the count and the difference covers
    // later ones.
    const int runsBefore = playlist->Runs();
    TPostRecorder recorder(fEnvironment.Instance().Dispatcher());
    playlist->AddObserver(recorder.Handle());

    // Each pass is an outermost update of its own, a full edit. The last one sets 62 + 99 = 161
    // seconds, the value the final times are built on.
    for (int edit = 0; edit < 100; ++edit)
        SetDurationOf(*playlist, 0, 62.0 + edit);
    EXPECT_EQ(playlist->Runs(), runsBefore);
    gate.Open();
    // The times arrive from another thread, so the test waits for their message before it looks at
    // the counts.
    ASSERT_TRUE(WaitUntil([&] { return TimesOnlyChanges(recorder) >= 1; }));

    // The held run and the one that took the edits, and a few more for the
    // items' own change messages at most.
    EXPECT_LE(playlist->Runs() - runsBefore, 5);
    // C starts after A with its last duration of 161 and B with 60, at 221 seconds. The full list
    // is 161 + 120 = 281.
    EXPECT_DOUBLE_EQ(DateTimeToSeconds(playlist->GetStartTime(2, sttCalculated)), 161.0 + 60.0);
    EXPECT_DOUBLE_EQ(playlist->GetDuration(), 161.0 + 120.0);
}

// Whoever reads calculated values right after an edit gets them current,
// without waiting for the request.
TEST_F(PlaylistTest, AReaderRightAfterAnEditSeesTheNewTimes)
{
    const TRef<TCountingPlaylist> playlist = NewCountingPlaylistOf(3, 60.0);
    // With edit = 5, B lasts 65 seconds, so C starts at 60 + 65 = 125 and the list lasts 185. No
    // wait stands between edit and read, so a stale value fails at once.
    for (int edit = 1; edit <= 20; ++edit) {
        SetDurationOf(*playlist, 1, 60.0 + edit);
        const TRef<IPlaylistItemMetadata> last = playlist->GetMetadata(2);
        ASSERT_DOUBLE_EQ(DateTimeToSeconds(last->GetStartTime(sttCalculated)), 120.0 + edit) << edit;
        ASSERT_DOUBLE_EQ(last->GetCalculatedDuration(cdtOffset), 120.0 + edit) << edit;
        ASSERT_DOUBLE_EQ(playlist->GetDuration(), 180.0 + edit) << edit;
    }
    // A value set from outside after an edit is not written over by that
    // edit's calculation. Checked under the list's lock: the item's own change
    // message, delivered later, asks for a calculation of its own.
    SetDurationOf(*playlist, 1, 90.0);
    {
        const TUpdateScope update(*playlist);
        // No calculation would give this value, so finding it again proves that nothing was
        // written over it.
        playlist->GetMetadata(2)->SetStartTime(sttCalculated, TDateTime(-1.0));
        EXPECT_EQ(playlist->GetStartTime(2, sttCalculated), TDateTime(-1.0));
    }
}

// The compute step holds no lock: another thread edits meanwhile, and the
// results of the held run, which miss that edit, are never written.
TEST_F(PlaylistTest, TheComputeRunsOutsideTheLockAndAChangeMeanwhileDiscardsItsResults)
{
    const TRef<TCountingPlaylist> playlist = NewCountingPlaylistOf(3, 60.0);
    const TRef<IPlaylistItemMetadata> last = playlist->GetMetadata(2);
    EXPECT_DOUBLE_EQ(last->GetCalculatedDuration(cdtOffset), 120.0);
    // The callback below may run on the thread that writes the times, so the vector it shares with
    // the test needs a lock.
    std::mutex offsetsLock;
    std::vector<double> offsets;
    // Records C's offset whenever its status changes, which shows each set of times that was
    // really written and not just the last one.
    last->SetOnSyncChange([&](TInstanceObject*, TObjectID, TMessageType, quint32 iChanges) {
        if ((iChanges & cdMDStatus) == 0)
            return;
        // Read before offsetsLock is taken, so the callback doesn't call into the list while
        // holding the test's lock.
        const double offset = last->GetCalculatedDuration(cdtOffset);
        const std::lock_guard lock(offsetsLock);
        offsets.push_back(offset);
    });
    TPostRecorder recorder(fEnvironment.Instance().Dispatcher());
    playlist->AddObserver(recorder.Handle());

    TTestGate gate;
    playlist->HoldNextCompute(&gate);
    // The run held here has A at 90 seconds and B still at 60; its result for C would be 150.
    SetDurationOf(*playlist, 0, 90.0);
    ASSERT_TRUE(gate.WaitUntilEntered());
    // A timeout of 0 succeeds only if the lock is free right now, which proves that the held
    // compute step doesn't keep it.
    ASSERT_TRUE(playlist->BeginUpdateWithTimeout(0));
    // With this edit C's offset becomes 90 + 120 = 210, so the held run's 150 is out of date
    // before it can be written.
    playlist->GetItem(1)->SetDuration(120.0);
    playlist->Invalidate();
    playlist->EndUpdate();
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return TimesOnlyChanges(recorder) >= 1; }));

    const std::lock_guard lock(offsetsLock);
    // Exactly one entry: a 150 in front of it would mean that the discarded run had been written
    // after all.
    EXPECT_EQ(offsets, std::vector<double>{210.0});
}

// Observers hear of new times from the write that follows the edit; a run
// whose times came out the same sends nothing.
TEST_F(PlaylistTest, ObserversGetNewTimesAfterTheEditAndNothingForTheSameTimes)
{
    const TRef<TCountingPlaylist> playlist = NewCountingPlaylistOf(2, 60.0);
    // Settles the times before the recorder is attached, so messages about the first calculation
    // don't count below.
    playlist->GetEndTime();
    TPostRecorder recorder(fEnvironment.Instance().Dispatcher());
    playlist->AddObserver(recorder.Handle());

    SetDurationOf(*playlist, 0, 70.0);
    ASSERT_TRUE(WaitUntil([&] { return TimesOnlyChanges(recorder) == 1; }));
    // The first message is the edit itself, which changes more than times; the message with the
    // new times comes after it.
    EXPECT_FALSE(IsTimesOnlyChange(recorder.MessagesOf(MSG_PLAYLIST_CHANGE).front()));

    const int runs = playlist->Runs();
    // Asks for a calculation without changing anything, so the run gives the same times as before.
    playlist->Invalidate();
    // The count goes up when the compute step starts, so at this point the run has begun but may
    // not have finished.
    ASSERT_TRUE(WaitUntil([&] { return playlist->Runs() > runs; }));
    // The dispatch thread runs one calculation after the other: once the
    // next is held, the one for the same times has written all it would.
    TTestGate gate;
    playlist->HoldNextCompute(&gate);
    SetDurationOf(*playlist, 0, 80.0);
    ASSERT_TRUE(gate.WaitUntilEntered());
    // Still the one message from the first edit: the run with unchanged times sent none, and the
    // held one hasn't written yet.
    EXPECT_EQ(TimesOnlyChanges(recorder), 1);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return TimesOnlyChanges(recorder) == 2; }));
    EXPECT_DOUBLE_EQ(playlist->GetDuration(), 140.0);
}

// A list that calculates at the end of every edit (one that does not own
// its items) leaves its times to the first reader while a times-on-demand
// scope lives; whichever reader comes first gets what the edits would
// have given. Once the scope is gone, edits calculate at once again.
TEST_F(PlaylistTest, InsideATakeoverScopeTheFirstReaderCalculatesTheTimesOnce)
{
    // Each row is one way to be the first reader; the checks after it are the same for both.
    struct TRow
    {
        const char* Name;
        std::function<void(TPlaylist&)> Read;
    };
    const QList<TRow> rows{
        {"the list's duration", [](TPlaylist& p) { EXPECT_DOUBLE_EQ(p.GetDuration(), 210.0); }},
        {"an item's calculated start",
         [](TPlaylist& p) {
             EXPECT_DOUBLE_EQ(DateTimeToSeconds(p.GetMetadata(2)->GetStartTime(sttCalculated)), 150.0);
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // The false makes a list that doesn't own its items, the kind that calculates at the end
        // of each edit and is affected by the scope.
        const TRef<TCountingPlaylist> playlist = MakeInstanceObject<TCountingPlaylist>(&fEnvironment.Instance(), false);
        {
            const TPlaylistTakeoverScope onDemand;
            // Starts are 0, 60 and 150 seconds and the total is 210, which are the values the rows
            // expect.
            for (const double duration : {60.0, 90.0, 60.0})
                playlist->Add(fEnvironment.NewItem(QStringLiteral("A"), duration).Get());
            // Three adds without a run: inside the scope the edits leave the times out of date.
            EXPECT_EQ(playlist->Runs(), 0);
            row.Read(*playlist);
            EXPECT_EQ(playlist->Runs(), 1);
            EXPECT_DOUBLE_EQ(DateTimeToSeconds(playlist->GetStartTime(1, sttCalculated)), 60.0);
            EXPECT_DOUBLE_EQ(playlist->GetDuration(), 210.0);
            // The second and third reads use the times the first one calculated, so the count
            // stays at 1.
            EXPECT_EQ(playlist->Runs(), 1);
        }
        playlist->Add(fEnvironment.NewItem(QStringLiteral("D"), 30.0).Get());
        // Checked without a wait, because with the scope gone the add has calculated before it
        // returns.
        EXPECT_EQ(playlist->Runs(), 2);
        EXPECT_DOUBLE_EQ(playlist->GetDuration(), 240.0);
    }
}

// A temporary list calculates nothing: its second item keeps the value for no start time and its
// duration stays 0, while a plain list with the same items gets 60 and 120 seconds.
TEST_F(PlaylistTest, TemporaryPlaylistsKeepTheTimesTheirItemsCarry)
{
    const TRef<IPlaylist> temporary = fEnvironment.Factory().CreateTemporaryPlaylist();
    const TRef<IPlaylist> plain = fEnvironment.Factory().CreatePlaylist();
    for (const TRef<IPlaylist>& playlist : {temporary, plain}) {
        playlist->Add(fEnvironment.NewItem(QStringLiteral("A"), 60.0).Get());
        playlist->Add(fEnvironment.NewItem(QStringLiteral("B"), 60.0).Get());
    }
    EXPECT_EQ(temporary->GetStartTime(1, sttCalculated), cNoStartTime);
    EXPECT_DOUBLE_EQ(temporary->GetDuration(), 0.0);
    EXPECT_DOUBLE_EQ(DateTimeToSeconds(plain->GetStartTime(1, sttCalculated)), 60.0);
    EXPECT_DOUBLE_EQ(plain->GetDuration(), 120.0);
}

TEST_F(PlaylistTest, SkipToTimeDropsWhatWouldHavePlayed)
{
    // A fixed clock, so the result doesn't depend on when the test runs.
    fEnvironment.Instance().SetNow(ISOToDateTimeDef(QStringLiteral("2026-06-01T10:00:00"), TDateTime()));
    const TDateTime elevenOClock = ISOToDateTimeDef(QStringLiteral("2026-06-01T11:00:00"), TDateTime());
    const TRef<TPlaylist> playlist = NewPlaylistOf(4, 60.0);
    // The base time is a time of day without a date; the list combines it with the day set above.
    playlist->SetBaseTime(elevenOClock.TimePart());

    // One minute before the start, as a day has 1440 minutes. Nothing would have played yet, so
    // nothing is dropped.
    playlist->SkipToTime(elevenOClock - 1.0 / 1440.0);
    EXPECT_EQ(TitlesOf(*playlist), (QStringList{"A", "B", "C", "D"}));

    // 150 seconds after the start: A (0 to 60) and B (60 to 120) are over and C has played for 30.
    // So A and B go, and C gets a cue-in of 30 seconds.
    playlist->SkipToTime(elevenOClock + 150.0 / 86400.0);
    EXPECT_EQ(TitlesOf(*playlist), (QStringList{"C", "D"}));
    EXPECT_NEAR(playlist->GetItem(0)->GetCuePosition(ptCueIn), 30.0, 0.001);
    // The shortened C moves to the front and starts at the base time, not at the time skipped to.
    EXPECT_EQ(DateTimeToISO(playlist->GetStartTime(0, sttCalculated)), QStringLiteral("2026-06-01T11:00:00"));
}

TEST_F(PlaylistTest, InsertedFilesArriveInOneChange)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Touch(folder.filePath(QStringLiteral("one.mp3")));
    Touch(folder.filePath(QStringLiteral("show/b.wav")));
    Touch(folder.filePath(QStringLiteral("show/a.mp3")));
    Touch(folder.filePath(QStringLiteral("show/notes.txt")));
    Touch(folder.filePath(QStringLiteral("show/deep/c.mp3")));

    const TRef<TPlaylist> playlist = NewPlaylistOf(1, 60.0);
    TPostRecorder recorder(fEnvironment.Instance().Dispatcher());
    playlist->AddObserver(recorder.Handle());
    // Takes a file and a folder together. The folder is searched with its subfolders and notes.txt
    // is left out, which makes 1 + 3 = 4 items, in order of their paths.
    const int count = playlist->InsertFiles(
        0, {folder.filePath(QStringLiteral("one.mp3")), folder.filePath(QStringLiteral("show"))}, {});
    playlist->RemoveObserver(recorder.Handle());

    EXPECT_EQ(count, 4);
    QStringList files;
    // Relative paths, as the temporary folder has another name in every run.
    for (int index = 0; index < 4; ++index)
        files.append(QDir(folder.path()).relativeFilePath(playlist->GetItem(index)->AsFile()->GetFilename()));
    EXPECT_EQ(files, (QStringList{"one.mp3", "show/a.mp3", "show/b.wav", "show/deep/c.mp3"}));
    EXPECT_EQ(playlist->GetItem(4)->GetTitle(), QStringLiteral("A"));
    // The items' own changes (their new owner) may follow as item changes.
    int membershipChanges = 0;
    for (const TMessageRec& message : recorder.MessagesOf(MSG_PLAYLIST_CHANGE)) {
        // The first value of the message holds the change flags. Only messages with the membership
        // flag count, so changes of the items themselves don't disturb the result.
        if ((message.Data.value(0).toUInt() & cdListMembership) != 0)
            ++membershipChanges;
    }
    EXPECT_EQ(membershipChanges, 1);
}

TEST_F(PlaylistTest, InsertDirectoryTakesTheFolderAlone)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Even when the sidecars' extension counts as audio, they are left out.
    fEnvironment.Factory().RegisterAudioFileExtension(QStringLiteral("kmd"));
    for (const char* name : {"b.mp3", "A.wav", "a.mp3.kmd", "notes.txt", "sub/c.mp3"})
        Touch(folder.filePath(QString::fromLatin1(name)));

    const TRef<TPlaylist> playlist = NewPlaylist();
    // Leaves A.wav and b.mp3: the sidecar and the text file are no audio files, and the file in
    // sub is not reached, unlike with InsertFiles.
    EXPECT_EQ(playlist->InsertDirectory(0, folder.path(), {}), 2);
    ASSERT_EQ(playlist->GetCount(), 2);
    EXPECT_EQ(QFileInfo(playlist->GetItem(0)->AsFile()->GetFilename()).fileName(), QStringLiteral("A.wav"));
    EXPECT_EQ(QFileInfo(playlist->GetItem(1)->AsFile()->GetFilename()).fileName(), QStringLiteral("b.mp3"));
}

TEST_F(PlaylistTest, EveryItemGetsAUniqueID)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(2, 60.0);
    // Generated IDs are GUIDs in braces with uppercase hex digits; the anchors refuse anything
    // around them.
    const QRegularExpression guid(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    const QString first = playlist->GetMetadata(0)->GetUniqueID();
    EXPECT_TRUE(guid.match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(playlist->GetMetadata(1)->GetUniqueID(), first);

    // Pasted twice: the second copy gets an ID of its own.
    const TRef<TPlaylist> pasted = NewPlaylistOf(2, 30.0);
    pasted->GetMetadata(0)->SetUniqueID(QStringLiteral("show-1"));
    pasted->GetMetadata(1)->SetUniqueID(QStringLiteral("show-1"));
    // The list becomes A, first copy, second copy, B. The first copy finds "show-1" free and keeps
    // it; the second finds it taken and gets a new GUID.
    playlist->InsertList(1, pasted.Get(), true);
    ASSERT_EQ(playlist->GetCount(), 4);
    EXPECT_EQ(playlist->GetMetadata(1)->GetUniqueID(), QStringLiteral("show-1"));
    EXPECT_TRUE(guid.match(playlist->GetMetadata(2)->GetUniqueID()).hasMatch());
    EXPECT_EQ(playlist->IndexOfUniqueID(QStringLiteral("show-1")), 1);
    // IDs are compared with case, so the uppercase form is a different ID, and -1 means not found.
    EXPECT_EQ(playlist->IndexOfUniqueID(QStringLiteral("SHOW-1")), -1);

    // A cleared list holds no ID any more: pasted again, the first copy keeps it.
    playlist->Clear();
    playlist->InsertList(0, pasted.Get(), true);
    ASSERT_EQ(playlist->GetCount(), 2);
    EXPECT_EQ(playlist->GetMetadata(0)->GetUniqueID(), QStringLiteral("show-1"));
    EXPECT_NE(playlist->GetMetadata(1)->GetUniqueID(), QStringLiteral("show-1"));
}

// Stored IDs are kept unless empty or taken by an item before.
TEST_F(PlaylistTest, LoadingKeepsStoredIDsThatAreUnique)
{
    const TRef<TPlaylist> playlist = NewPlaylist();
    // The four items cover the cases in turn: a free ID, the same one again, no ID, and another
    // free one on an item of a different class.
    playlist->LoadFromXML(CreateXMLDocFromXML(QStringLiteral(
                              "<Playlist Title=\"Morning\"><PlaylistItem Class=\"Dummy\" ID=\"one\"/>"
                              "<PlaylistItem Class=\"Dummy\" ID=\"one\"/><PlaylistItem Class=\"Dummy\"/>"
                              "<PlaylistItem Class=\"Break\" ID=\"two\"/></Playlist>"))
                              ->GetDocumentElement()
                              .Get());
    ASSERT_EQ(playlist->GetCount(), 4);
    EXPECT_EQ(playlist->GetTitle(), QStringLiteral("Morning"));
    EXPECT_EQ(playlist->GetMetadata(0)->GetUniqueID(), QStringLiteral("one"));
    EXPECT_NE(playlist->GetMetadata(1)->GetUniqueID(), QStringLiteral("one"));
    EXPECT_FALSE(playlist->GetMetadata(2)->GetUniqueID().isEmpty());
    EXPECT_EQ(playlist->GetMetadata(3)->GetUniqueID(), QStringLiteral("two"));
}

TEST_F(PlaylistTest, TraversalStepsAsTheCallbackSays)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(4, 60.0);
    QStringList visited;
    // The step tells the traversal how far to move on from the current index. Left alone, as for
    // A, it goes to the next item.
    playlist->TraverseEx(
        [&](IPlaylist* iPlaylist, int iIndex, IPlaylistItem* iItem, const TPlaylistItemPath&, int& ioStep) {
            visited.append(QStringLiteral("%1@%2").arg(iItem->GetTitle()).arg(iIndex));
            // B leaves the list: its place is visited again; C skips D.
            if (iItem->GetTitle() == QStringLiteral("B")) {
                // Deleting B moves C to index 1. A normal step would go on to index 2 and miss C,
                // so the step has to be 0.
                iPlaylist->Delete(iIndex);
                ioStep = 0;
            } else if (iItem->GetTitle() == QStringLiteral("C")) {
                ioStep = 2;
            }
        },
        nullptr, TPlaylistItemPath(), TSetOfByte().set());
    // A at 0, B at 1 and deleted, then C at 1; its step of 2 leads to index 3, past the end of the
    // three items left, so D stays unvisited.
    EXPECT_EQ(visited, (QStringList{"A@0", "B@1", "C@1"}));
    EXPECT_EQ(TitlesOf(*playlist), (QStringList{"A", "C", "D"}));
}

TEST_F(PlaylistTest, SlotsMatchToTheSecond)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(2, 60.0);
    // The slot is stored as ISO text in an attribute of the item, so the list has to parse it
    // before comparing.
    playlist->GetItem(1)->GetAttributes()->SetValue(QStringLiteral("$PLAYLISTSLOT"),
                                                    QStringLiteral("2026-06-01T07:00:00"));
    const TDateTime slot = ISOToDateTimeDef(QStringLiteral("2026-06-01T07:00:00"), TDateTime());
    EXPECT_TRUE(playlist->ContainsSlot(slot));
    // Times are fractions of a day with 86400 seconds: 0.4 seconds off still matches, a whole
    // second off doesn't.
    EXPECT_TRUE(playlist->ContainsSlot(slot + 0.4 / 86400.0));
    EXPECT_FALSE(playlist->ContainsSlot(slot + 1.0 / 86400.0));
}

TEST_F(PlaylistTest, ErrorsAreCheckedCountedAndFlagged)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(3, 60.0);
    // This item counts as an error as soon as it is in the list, without a check being run.
    playlist->Add(MakeInstanceObject<TTestErrorItem>(&fEnvironment.Instance()).Get());
    EXPECT_EQ(playlist->GetErrorCount(), 1);

    const TRef<TTestTimingItem> broken = fEnvironment.NewItem(QStringLiteral("Broken"), 10.0);
    broken->SetErrorText(QStringLiteral("File not found"));
    playlist->Insert(1, broken.Get());
    const TRef<IStrings> messages = MakeRef<TStringsAdapter>();
    // The check asks the items, adds a line of summary and text for an item that reports an error,
    // and returns the number found. Here that is Broken alone; the error item added before gives
    // no line.
    EXPECT_EQ(playlist->ErrorCheck(messages.Get(), nullptr), 1);
    EXPECT_EQ(messages->ToStringArray(), QStringList{broken->GetSummary() + QStringLiteral(": File not found")});
    // The check leaves its result as a status flag in the metadata, so it can be read later
    // without checking again.
    EXPECT_TRUE(playlist->GetMetadata(1)->GetStatusFlags().Contains(pisfError));

    broken->SetErrorText(QString());
    // Checking the item again gives an empty text and also takes the flag away; clearing the error
    // text alone is not what the test relies on.
    EXPECT_EQ(playlist->ErrorCheckItem(1), QString());
    EXPECT_FALSE(playlist->GetMetadata(1)->GetStatusFlags().Contains(pisfError));
}

TEST_F(PlaylistTest, DynamicContentIsAskedForOutsideTheLock)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(2, 60.0);
    const TRef<TTestTimingItem> dynamic = fEnvironment.NewItem(QStringLiteral("Dynamic"), 10.0);
    dynamic->SetOptions({pioDynamicContent});
    playlist->Add(dynamic.Get());
    // The result says whether content changed, not whether items were asked: the dynamic item was
    // asked once, as its count shows, and reported no change.
    EXPECT_FALSE(playlist->HandleDynamicContent(false));
    EXPECT_EQ(dynamic->UpdateCount(), 1);
    dynamic->SetContentChanges(true);
    EXPECT_TRUE(playlist->HandleDynamicContent(false));
    EXPECT_EQ(dynamic->UpdateCount(), 2);
}

// Playlist files among inserted files are unpacked into their items when asked.
TEST_F(PlaylistTest, PlaylistFilesAreUnpackedOnRequest)
{
    // Stands in for a reader of playlist files. It ignores the name and returns three dummy items,
    // so the paths used below needn't exist.
    class TImporter final : public TFakePlaylistImporterBase
    {
    public:
        explicit TImporter(IInstanceData* iInstance)
            : fInstance(iInstance)
        {
        }
        void SetItemLookup(IItemLookup*) override {}
        TRef<IPlaylist> LoadPlaylist(const QString&, IProgressIndicator*) override
        {
            const TRef<TPlaylist> result = MakeInstanceObject<TPlaylist>(fInstance, true);
            for (int count = 0; count < 3; ++count)
                result->Add(fInstance->GetFactory()->CreateDummyPlaylistItem().Get());
            result->GetItem(0)->SetTitle(QStringLiteral("First of the file"));
            return result;
        }

    private:
        ~TImporter() override = default;
        // Borrowed from the environment, which has to outlive the importer.
        IInstanceData* fInstance;
    };
    class TImporterClass final : public TFakeFactoryClass, public TFakeFileStorageClassMixin
    {
    public:
        TImporterClass()
            : TFakeFactoryClass(QStringLiteral("M3U"), [](IInstanceData* iInstance) {
                return TRef<IInterface>(MakeRef<TImporter>(iInstance));
            })
        {
        }
        TRef<IStrings> GetExtensions() const override { return MakeRef<TStringsAdapter>(QStringList{"m3u"}); }
        // Compares without case, which is what lets the load of "other.M3U" below find this
        // importer.
        bool SupportsExtension(const QString& iExtension) const override
        {
            return iExtension.compare(QStringLiteral("m3u"), Qt::CaseInsensitive) == 0;
        }

    private:
        ~TImporterClass() override = default;
    };
    // Registered with this test's environment, under the importer interface, where the list looks
    // for a class that supports the extension.
    fEnvironment.Factory().RegisterClass(IPlaylistImporter::InterfaceID(), MakeRef<TImporterClass>(), 0);

    const TRef<TPlaylist> playlist = NewPlaylistOf(1, 60.0);
    // With the unpack flag the file is replaced by its three items and the return value counts
    // those; A moves to index 3.
    EXPECT_EQ(playlist->InsertFile(0, QStringLiteral("/lists/hour.m3u"), {fitUnpackPlaylists}), 3);
    ASSERT_EQ(playlist->GetCount(), 4);
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("First of the file"));
    // Without the flag the same file becomes one ordinary file item at the end.
    EXPECT_EQ(playlist->InsertFile(4, QStringLiteral("/lists/hour.m3u"), {}), 1);
    EXPECT_EQ(playlist->GetItem(4)->AsFile()->GetFilename(), QStringLiteral("/lists/hour.m3u"));

    // Loading replaces the content rather than adding to it: the five items give way to the three
    // of the file.
    playlist->LoadFromFile(QStringLiteral("/lists/other.M3U"));
    EXPECT_EQ(playlist->GetCount(), 3);
}

TEST_F(PlaylistTest, FilesOfUnknownFormatsAreRefused)
{
    const TRef<TPlaylist> playlist = NewPlaylistOf(2, 60.0);
    // A filter given by name is looked up by that name and the extension isn't used; without one,
    // as in the next call, the extension decides.
    EXPECT_EQ(MessageOf([&] { playlist->SaveToFileWithFilter(QStringLiteral("/tmp/x.kvp"), QStringLiteral("XYZ")); }),
              QStringLiteral("Error saving playlist: Unknown file filter: XYZ"));
    EXPECT_EQ(MessageOf([&] { playlist->SaveToFile(QStringLiteral("/tmp/x.kvp")); }),
              QStringLiteral("Error saving playlist: Unknown file extension: .kvp"));
    EXPECT_EQ(MessageOf([&] { playlist->LoadFromFile(QStringLiteral("/tmp/x.xyz")); }),
              QStringLiteral("Unknown file extension: .xyz"));
    // The load is refused before the list is touched, so its items are still there.
    EXPECT_EQ(playlist->GetCount(), 2);
}

// Copied, a playlist offers its local files to file windows; files copied
// there paste into a playlist as items.
TEST_F(PlaylistTest, TheClipboardCarriesFileLists)
{
    const TRef<TPlaylist> copied = NewPlaylist();
    // Two local files with a network stream between them; with the item without a file added
    // below, two of the four entries can go to file windows.
    for (const char* name : {"/audio/one.mp3", "http://radio.example/live.mp3", "/audio/two.wav"}) {
        const TRef<TTestFileItem> item = MakeInstanceObject<TTestFileItem>(&fEnvironment.Instance());
        item->SetFilename(QString::fromLatin1(name));
        copied->Add(item.Get());
    }
    copied->Add(fEnvironment.NewItem(QStringLiteral("Jingle"), 5.0).Get());
    copied->CopyToClipboard();
    TRef<IStrings> files;
    GetClipboardFiles(files);
    EXPECT_EQ(files->ToStringArray(), (QStringList{"/audio/one.mp3", "/audio/two.wav"}));

    // Removes what the copy above left, so the check below sees an empty clipboard and not the
    // list just copied.
    QGuiApplication::clipboard()->clear();
    const TRef<TPlaylist> pasted = NewPlaylistOf(1, 60.0);
    EXPECT_FALSE(pasted->CanPasteFromClipboard());
    {
        // Keeps the clipboard open for the write; the block closes it before the list looks at it.
        const TOpenedClipboard opened;
        SetClipboardFiles(MakeRef<TStringsAdapter>(QStringList{"/audio/three.mp3", "/audio/four.mp3"}).Get());
    }
    EXPECT_TRUE(pasted->CanPasteFromClipboard());
    EXPECT_TRUE(pasted->PasteFromClipboard(nullptr));
    // The list had one item of its own, so a count of 2 shows that this paste replaced the content
    // with the two files, in their order on the clipboard.
    ASSERT_EQ(pasted->GetCount(), 2);
    EXPECT_EQ(pasted->GetItem(0)->AsFile()->GetFilename(), QStringLiteral("/audio/three.mp3"));
    EXPECT_EQ(pasted->GetItem(1)->AsFile()->GetFilename(), QStringLiteral("/audio/four.mp3"));
}

} // namespace
