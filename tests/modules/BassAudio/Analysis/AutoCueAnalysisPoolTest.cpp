/*
 * Checks the shared pool that finds cue markers for queued playlist items on worker threads. A
 * test makes a tone with sox, sets the item's markers to 99, beyond the end of the file, and
 * queues it through the engine, so a marker still at 99 has not been written. Holding the pool
 * keeps the work pending while a test arranges its case; WaitUntilIdle then lets it look at
 * finished results. The pool is one instance for all tests, so the fixture resets it around each
 * one and measures its counters against a snapshot.
 */
#include "modules/BassAudio/Analysis/AutoCueAnalysisPool.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/ObjectTestSupport.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PendingItemWorkIntf.h"
#include "modules/BassAudio/AnalysisTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

namespace {

// Polls every 2 ms for at most 10 s. The condition is looked at before the deadline, so one that
// already holds succeeds at once. Needed for messages, which can still be on their way when the
// pool is already idle.
template <class F>
bool WaitFor(F&& iCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Adds the pool's reset, the test tones and the counter differences to the base fixture, which
// supplies the instance, the files and the items.
class AutoCueAnalysisPoolTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        // Stopping comes before forgetting, so that a worker left busy by an earlier test cannot
        // add a result after the clearing. The hold is lifted too, as a held pool would make
        // WaitUntilIdle run into its timeout.
        Pool().Stop();
        Pool().ForgetResults();
        Pool().SetHeld(false);
        // The counters go on counting from test to test, so the values at the start are kept and
        // subtracted in Decoded, Applied and Dropped.
        fStart = Pool().Counts();
    }
    void TearDown() override
    {
        // A test that ends early through an ASSERT may leave the pool held or with another number
        // of workers; both are put back here for the next test.
        Pool().SetHeld(false);
        Pool().Stop();
        Pool().SetWorkerCount(2);
        AnalysisTestBase::TearDown();
    }

    static TAutoCueAnalysisPool& Pool() { return TAutoCueAnalysisPool::Instance(); }

    // iLead seconds of silence, then 2 s of a tone, then 1 s of silence.
    QString Tone(const QString& iName, double iLead)
    {
        // With a lead of 1.0 the tone sounds from 1.0 to 3.0 s in a file of 4 s, which is where
        // the expected cue-in and cue-out values come from.
        return Sox(iName, {QStringLiteral("synth"), QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("440"),
                           QStringLiteral("pad"), QString::number(iLead), QStringLiteral("1")});
    }

    // An item of the file with its markers at 99, queued for the three markers.
    TRef<IFilePlaylistItem> Queued(const QString& iFile, bool* oAtOnce = nullptr)
    {
        const TRef<IFilePlaylistItem> item = NewItem(iFile);
        for (TCuePositionType type : TAutoCueAnalysisPool::cAutoCueMarkers)
            item->SetCuePosition(type, 99.0);
        // The result tells whether a kept result filled the item before the call returned; false
        // means that the item has gone to the pool.
        const bool atOnce = Engine()->QueueAutoCue(item.Get(), {ptCueIn, ptFadeOut, ptCueOut}, false);
        if (oAtOnce)
            *oAtOnce = atOnce;
        return item;
    }

    // A new engine for each call is enough, since the queue and the kept results are in the pool
    // and not in the engine.
    TRef<TBassAutoCueEngine> Engine() { return MakeInstanceObject<TBassAutoCueEngine>(&fInstance); }

    quint64 Decoded() const { return Pool().Counts().Decoded - fStart.Decoded; }
    quint64 Applied() const { return Pool().Counts().Applied - fStart.Applied; }
    quint64 Dropped() const { return Pool().Counts().Dropped - fStart.Dropped; }

    TAutoCueAnalysisCounts fStart;
};

TEST_F(AutoCueAnalysisPoolTest, AQueuedItemGetsItsMarkersLaterWithAChangeMessage)
{
    const QString file = Tone(QStringLiteral("lead.wav"), 1.0);
    // Held, so that no worker can set the markers before the observer is attached and the
    // untouched value has been checked.
    Pool().SetHeld(true);
    // Starts as true, so the expected false must have been written by the queuing call.
    bool atOnce = true;
    const TRef<IFilePlaylistItem> item = Queued(file, &atOnce);
    EXPECT_FALSE(atOnce);
    TPostRecorder recorder(*fInstance.GetMessageDispatcher());
    item->AddObserver(recorder.Handle());
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 99.0) << "nothing decoded on the queuing thread";
    EXPECT_TRUE(Pool().Pending());

    Pool().SetHeld(false);
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    EXPECT_FALSE(Pool().Pending());
    EXPECT_NEAR(item->GetCuePosition(ptCueIn), 1.0, 0.005);
    // 1 s of lead and 2 s of tone put the end of the last sound at 3.0 s.
    EXPECT_NEAR(item->GetCuePosition(ptCueOut), 3.0, 0.005);
    EXPECT_GT(item->GetCuePosition(ptFadeOut), 2.5);
    EXPECT_EQ(Applied(), 1u);
    // The pool can be idle before the dispatcher has delivered the change message, so its arrival
    // is waited for separately.
    ASSERT_TRUE(WaitFor([&] { return !recorder.MessagesOf(item->GetChangeMessage()).isEmpty(); }));
    // The recorder is declared after the item and so is destroyed first; the item must not keep
    // its handle beyond that.
    item->RemoveObserver(recorder.Handle());
}

// The pool is not held here, so either side may get the item's lock first. If the worker wins, the
// edit overwrites its marker; if the edit wins, the worker has to leave the changed marker alone.
// Both orders must end with 0.25.
TEST_F(AutoCueAnalysisPoolTest, AMarkerSetMeanwhileStaysAndTheOthersArrive)
{
    const TRef<IFilePlaylistItem> item = Queued(Tone(QStringLiteral("lead.wav"), 1.0));
    {
        // The worker needs the item's lock to open the file and to set the
        // markers: while the user edits, it waits.
        const TUpdateScope update(*item);
        item->SetCuePosition(ptCueIn, 0.25);
    }
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    EXPECT_EQ(item->GetCuePosition(ptCueIn), 0.25) << "the user's marker stays";
    EXPECT_NEAR(item->GetCuePosition(ptCueOut), 3.0, 0.005);
}

TEST_F(AutoCueAnalysisPoolTest, AnUnchangedFileIsTakenFromTheKeptResultAndAChangedOneIsDecodedAgain)
{
    struct TCase
    {
        const char* Name;
        // Changes the file after its first analysis.
        std::function<void(const QString&)> Change;
        double CueIn;
    };
    const TCase cases[] = {
        {"size", [this](const QString& iFile) { QFile::remove(iFile); Tone(QFileInfo(iFile).fileName(), 0.5); }, 0.5},
        {"time",
         [](const QString& iFile) {
             QFile file(iFile);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             // Only the modification time moves, back by an hour. The samples stay the same, so
             // the cue-in is still 1.0 and only the decode counter shows that the file was read
             // again.
             ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
         },
         1.0},
    };
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        const QString file = Tone(QStringLiteral("%1.wav").arg(QLatin1String(testCase.Name)), 1.0);
        // Taken anew in each round, because the decodes of the round before are already in the
        // counter.
        const quint64 decodedBefore = Decoded();
        const TRef<IFilePlaylistItem> first = Queued(file);
        ASSERT_TRUE(Pool().WaitUntilIdle(30000));
        EXPECT_EQ(Decoded(), decodedBefore + 1);

        bool atOnce = false;
        const TRef<IFilePlaylistItem> second = Queued(file, &atOnce);
        EXPECT_TRUE(atOnce) << "the kept result fills the item before the queue returns";
        EXPECT_EQ(second->GetCuePosition(ptCueIn), first->GetCuePosition(ptCueIn));
        EXPECT_EQ(second->GetCuePosition(ptCueOut), first->GetCuePosition(ptCueOut));
        EXPECT_EQ(Decoded(), decodedBefore + 1) << "no second decode";

        testCase.Change(file);
        const TRef<IFilePlaylistItem> third = Queued(file, &atOnce);
        // The variable still holds true from the second item, so false shows that the changed file
        // was not answered from the kept result.
        EXPECT_FALSE(atOnce);
        ASSERT_TRUE(Pool().WaitUntilIdle(30000));
        EXPECT_EQ(Decoded(), decodedBefore + 2);
        EXPECT_NEAR(third->GetCuePosition(ptCueIn), testCase.CueIn, 0.005);
    }
}

TEST_F(AutoCueAnalysisPoolTest, ItemsAskedForFirstAreAnalysedFirst)
{
    // With a single worker the items are finished one after the other, which makes the order of
    // the messages the order of the analysis. The hold keeps the worker from starting on item 0
    // before all four are queued.
    Pool().SetWorkerCount(1);
    Pool().SetHeld(true);
    TPostRecorder recorder(*fInstance.GetMessageDispatcher());
    QList<TRef<IFilePlaylistItem>> items;
    for (int k = 0; k < 4; ++k) {
        items.append(Queued(Tone(QStringLiteral("t%1.wav").arg(k), 0.5 + 0.1 * k)));
        items.back()->AddObserver(recorder.Handle());
    }
    // Item 3 is about to play, then item 2.
    Pool().Hurry({items[3].Get(), items[2].Get()});
    Pool().SetHeld(false);
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    const TMessageType change = items[0]->GetChangeMessage();
    ASSERT_TRUE(WaitFor([&] { return recorder.MessagesOf(change).size() >= 4; }));
    QList<TObjectID> order;
    // Each sender is entered at its first message only, so an item that reports more than one
    // change does not disturb the order.
    for (const TMessageRec& message : recorder.MessagesOf(change))
        if (!order.contains(message.Sender))
            order.append(message.Sender);
    // The hurried items come first in the order given to Hurry, then the others in the order they
    // were queued: 3, 2, 0, 1.
    const QList<TObjectID> expected{items[3]->GetObjectID(), items[2]->GetObjectID(), items[0]->GetObjectID(),
                                    items[1]->GetObjectID()};
    EXPECT_EQ(order, expected);
    for (const TRef<IFilePlaylistItem>& item : items)
        item->RemoveObserver(recorder.Handle());
}

TEST_F(AutoCueAnalysisPoolTest, AnItemThatGoesOrIsCalledOffBeforeItsResultIsNotTouched)
{
    const QString file = Tone(QStringLiteral("lead.wav"), 1.0);
    Pool().SetHeld(true);
    TRef<IFilePlaylistItem> gone = Queued(file);
    const TRef<IFilePlaylistItem> calledOff = Queued(file);
    const TRef<IFilePlaylistItem> kept = Queued(file);
    // The last reference: the item is destroyed now, the pool holds none.
    gone = nullptr;
    // The item itself stays alive; only its pending work is withdrawn, so its markers must keep
    // the value 99.
    Query<IPendingItemWorkHolder>(calledOff)->CancelPendingWork();
    Pool().SetHeld(false);
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    EXPECT_EQ(Decoded(), 1u) << "three items of one file, one decode";
    EXPECT_EQ(calledOff->GetCuePosition(ptCueIn), 99.0);
    EXPECT_NEAR(kept->GetCuePosition(ptCueIn), 1.0, 0.005);
    EXPECT_EQ(Applied(), 1u);
    // The three queued items add up: one applied, and two dropped, the destroyed one and the one
    // called off.
    EXPECT_EQ(Dropped(), 2u);
}

TEST_F(AutoCueAnalysisPoolTest, StoppingWithWorkQueuedEndsCleanly)
{
    Pool().SetWorkerCount(2);
    QList<TRef<IFilePlaylistItem>> items;
    // A copy queued after its file's first one has finished takes the kept
    // result at once and never waits in the pool.
    quint64 atOnceCount = 0;
    // Six files with three copies each give 18 items, some of which may be finished, some in work
    // and some waiting when the pool is stopped.
    for (int k = 0; k < 6; ++k) {
        const QString file = Tone(QStringLiteral("s%1.wav").arg(k), 0.5);
        for (int copy = 0; copy < 3; ++copy) {
            bool atOnce = false;
            items.append(Queued(file, &atOnce));
            atOnceCount += atOnce ? 1 : 0;
        }
    }
    Pool().Stop();
    EXPECT_FALSE(Pool().Pending());
    const TAutoCueAnalysisCounts counts = Pool().Counts();
    // Each item that went to the pool must be counted once, as applied or as dropped. If 2 of the
    // 18 were filled at once, the two counters must have grown by 16 together.
    EXPECT_EQ(counts.Applied - fStart.Applied + counts.Dropped - fStart.Dropped, quint64(items.size()) - atOnceCount);
    // What was dropped is left as it was; the items go after the pool.
    for (const TRef<IFilePlaylistItem>& item : items) {
        const double cueIn = item->GetCuePosition(ptCueIn);
        // How far the workers got is a matter of timing, so both outcomes are allowed, but no
        // half-written value between them.
        EXPECT_TRUE(cueIn == 99.0 || std::abs(cueIn - 0.5) < 0.005) << cueIn;
    }
    items.clear();
    // The pool takes work again after a stop.
    const TRef<IFilePlaylistItem> again = Queued(Tone(QStringLiteral("again.wav"), 1.0));
    ASSERT_TRUE(Pool().WaitUntilIdle(30000));
    EXPECT_NEAR(again->GetCuePosition(ptCueIn), 1.0, 0.005);
}

} // namespace
