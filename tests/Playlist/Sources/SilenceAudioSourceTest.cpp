/*
 * Drives a silent audio source, and a wrapper that runs a slave source beside its own silent
 * clock, with a time the tests set by hand. A test moves the clock, a cycle of the source turns
 * the new time into a position, and the points passed since the last cycle arrive as messages at
 * the observer. Because cycles run in the background, tests poll for a result and then let more
 * cycles pass to catch repeated reports. The journal slave shows which calls the wrapper hands on.
 */
#include "Playlist/Sources/SilenceAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "Playlist/AudioSourceTestSupport.h"
#include "Playlist/Fakes/FakeCueDataItems.h"
#include "Playlist/PlaylistItemTestSupport.h"
#include "Playlist/Sources/SlaveAudioSource.h"

#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A clock the test moves by hand, in milliseconds.
struct TManualClock
{
    // Shared and atomic: the function given to a source keeps its own reference to the value, so
    // it stays valid whichever goes first, and a cycle may read it while the test sets it.
    std::shared_ptr<std::atomic<qint64>> Now = std::make_shared<std::atomic<qint64>>(100000);

    TSilenceAudioSource::TTickClock Function() const
    {
        return [now = Now] { return now->load(); };
    }
    void Set(qint64 iValue) { Now->store(iValue); }
};

// True once iCondition holds (polled, at most 10 s).
bool WaitFor(const std::function<bool()>& iCondition)
{
    QElapsedTimer timer;
    timer.start();
    while (!iCondition()) {
        if (timer.elapsed() > 10000)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Some clock cycles, to see that nothing more comes.
void LetTheClockRun()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

QList<TMessageType> TypesOf(const QList<TMessageRec>& iMessages)
{
    QList<TMessageType> result;
    for (const TMessageRec& message : iMessages)
        result.append(message.MessageType);
    return result;
}

// A marker whose position cannot be read while Fail is set.
class TRaisingCueDataItem final : public TBaseCueDataItem
{
    KV_CLASS(TRaisingCueDataItem, TBaseCueDataItem)

public:
    using TBaseCueDataItem::TBaseCueDataItem;

    // Lets a test make a cycle fail while it walks the cue data. Fail is atomic because the test
    // switches it while cycles are running.
    double GetPosition() const override
    {
        if (Fail.load())
            throw EMessage(QStringLiteral("marker unreadable"));
        return TBaseCueDataItem::GetPosition();
    }
    std::atomic<bool> Fail{false};

private:
    ~TRaisingCueDataItem() override = default;
};
KV_DEFINE_CLASS(TRaisingCueDataItem, [](TClassInfoBuilder<TRaisingCueDataItem>&) {})

// The slave: a source of open length that writes its calls to a journal.
class TJournalSlave final : public TBaseAudioSource
{
    KV_CLASS(TJournalSlave, TBaseAudioSource)

public:
    TJournalSlave(IInstanceData* iInstance, TRef<IPlaylistItem> iItem, bool iTitles)
        : TBaseAudioSource(iInstance, std::move(iItem))
        , fTitles(iTitles)
    {
    }

    // Capability and title go together: without titles the set is empty and DoGetDynamicTitle
    // falls back to the base class, which lets a test see the wrapper's refusal.
    TAudioSourceCapabilities GetCapabilities() const override
    {
        return fTitles ? TAudioSourceCapabilities{ascDynamicTitle} : TAudioSourceCapabilities{};
    }
    // Takes a copy inside RunInRead, so the caller compares a snapshot and not a list that the
    // hooks may still append to.
    QStringList Journal() const
    {
        return RunInRead([&] { return fJournal; });
    }
    // The stream ended on its own.
    void ReachEndOfFile() { EndOfFile(); }

protected:
    void DoStart() override { fJournal.append(QStringLiteral("Start")); }
    void DoPause() override { fJournal.append(QStringLiteral("Pause")); }
    void DoStop() override { fJournal.append(QStringLiteral("Stop")); }
    void DoFadeOut(double iDuration) override { fJournal.append(QStringLiteral("FadeOut %1").arg(iDuration)); }
    void DoSetVolume(double iValue) override { fJournal.append(QStringLiteral("Volume %1").arg(iValue)); }
    void DoSetAmplification(double iValue) override
    {
        fJournal.append(QStringLiteral("Amplification %1").arg(iValue));
    }
    void DoAttach(IAudioSink*) override { fJournal.append(QStringLiteral("Attach")); }
    void DoDetach(IAudioSink*) override { fJournal.append(QStringLiteral("Detach")); }
    QString DoGetDynamicTitle() const override
    {
        return fTitles ? QStringLiteral("Now playing") : TBaseAudioSource::DoGetDynamicTitle();
    }
    // Two channels, so that a test can tell by the count that the wrapper passes on these levels.
    TLevelState DoGetLevels() const override { return TLevelState::Silence(2); }

private:
    ~TJournalSlave() override = default;

    bool fTitles;
    QStringList fJournal;
};
KV_DEFINE_CLASS(TJournalSlave, [](TClassInfoBuilder<TJournalSlave>&) {})

class SilenceAudioSourceTest : public ::testing::Test
{
protected:
    // The cue points lie inside the 10 seconds that most sources here last, so a run to the end
    // passes them.
    SilenceAudioSourceTest()
    {
        fEnvironment.Instance().SetLogger(fLogger.Get());
        fItem = fEnvironment.Factory().CreateFilePlaylistItem(QStringLiteral("/music/show.wav"), {});
        fItem->SetTitle(QStringLiteral("Show"));
        fItem->SetDuration(10.0);
        fItem->SetCuePosition(ptCueIn, 1.0);
        fItem->SetCuePosition(ptFadeOut, 8.0);
        fItem->SetCuePosition(ptCueOut, 9.0);
    }
    // Members are destroyed in reverse order, so fLogger goes before fEnvironment. Taking the
    // logger off first keeps the instance from using it after that.
    ~SilenceAudioSourceTest() override { fEnvironment.Instance().SetLogger(nullptr); }

    // Sets the manual clock and the observer before the caller gets the source, so that no cycle
    // runs on another clock and no message is missed.
    template <class T, class... A>
    TRef<T> MakeClocked(A&&... iArgs)
    {
        const TRef<T> source = MakeInstanceObject<T>(&fEnvironment.Instance(), std::forward<A>(iArgs)...);
        source->SetTickClock(fClock.Function());
        source->AddObserver(fObserver.Handle());
        return source;
    }
    // Starts at the clock's time and waits until the first cycle has run.
    void StartAndSettle(TSilenceAudioSource& iSource, double iStartPosition = 0.0)
    {
        // Start takes the clock's present value as its origin, so one millisecond more must give
        // iStartPosition + 0.001. The position itself is not set here; a caller that passes one
        // must have set it on the source. A failed ASSERT leaves just this helper, and the test
        // goes on.
        iSource.Start();
        fClock.Set(fClock.Now->load() + 1);
        ASSERT_TRUE(WaitFor([&] { return iSource.GetPosition() == iStartPosition + 0.001; }));
    }
    // The markers the item's effective cue positions give in (iFrom, iTo], in type order.
    QList<TMessageType> MarkersBetween(double iFrom, double iTo) const
    {
        // Computed from the item instead of written out, since effective positions may also exist
        // for types the fixture does not set. The lower bound is excluded and the upper included,
        // as in the walk: a marker at 2.5 belongs to (0.001, 2.5] and not to (2.5, 12.0].
        QList<TMessageType> result;
        for (int type = 0; type < cCuePositionCount; ++type) {
            const double position = fItem->GetEffectiveCuePosition(static_cast<TCuePositionType>(type));
            if (position > iFrom && position <= iTo)
                result.append(MSG_AUDIOSOURCE_MARKER);
        }
        return result;
    }

    TItemTestEnvironment fEnvironment;
    TRef<TRecordingLogger> fLogger = MakeRef<TRecordingLogger>();
    TManualClock fClock;
    TPostRecorder fObserver{fEnvironment.Instance().Dispatcher()};
    TRef<IPlaylistItem> fItem;
};

} // namespace

// The walk: markers and cue data items once each when the clock passes
// them, and in the cycle that passes both the fade end and the duration,
// the end of the fade first and then the end of file.
TEST_F(SilenceAudioSourceTest, TheClockReportsEachPointOnceThenTheFadeEndThenTheEnd)
{
    const TRef<TSilenceAudioSource> source = MakeClocked<TSilenceAudioSource>(fItem, 10.0);
    source->GetCueData()->Add(MakeCueDataItem<TFakeEOFWarningCueDataItem>(&fEnvironment.Instance(), 2.0).Get());
    source->GetCueData()->Add(MakeCueDataItem<TFakeNextItemPrerollCueDataItem>(&fEnvironment.Instance(), 5.0).Get());
    const qint64 start = fClock.Now->load();
    StartAndSettle(*source);
    EXPECT_TRUE(fObserver.Messages().isEmpty());

    // Within a cycle the markers come first and the cue data items after them. In the second jump
    // below, the markers at 8.0 and 9.0 therefore precede the preroll item at 5.0.
    QList<TMessageType> expected = MarkersBetween(0.001, 2.5) + QList<TMessageType>{MSG_AUDIOSOURCE_CUEDATA_EOFWARNING};
    fClock.Set(start + 2500);
    ASSERT_TRUE(WaitFor([&] { return source->GetPosition() == 2.5; }));
    LetTheClockRun();
    EXPECT_EQ(TypesOf(fObserver.Messages()), expected);

    // Begun at 2.5, the fade is due at 3.5. The jump to 12.0 passes that and the duration of 10.0
    // in one cycle, which is what puts the order of the two messages to the test.
    source->FadeOut(1.0);
    fClock.Set(start + 12000);
    expected += MarkersBetween(2.5, 12.0);
    expected += {MSG_AUDIOSOURCE_CUEDATA_NEXTITEMPREROLL, MSG_AUDIOSOURCE_ENDOFFADE, MSG_AUDIOSOURCE_EOF};
    ASSERT_TRUE(WaitFor([&] { return !fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).isEmpty(); }));
    LetTheClockRun();
    EXPECT_EQ(TypesOf(fObserver.Messages()), expected);
    EXPECT_FALSE(source->GetIsPlaying());
    // The clock stands at 12.0, but the position stops at the duration.
    EXPECT_EQ(source->GetPosition(), 10.0);
    // Markers carry their type.
    EXPECT_EQ(fObserver.MessagesOf(MSG_AUDIOSOURCE_MARKER).front().Data.value(0).toInt(), int(ptCueIn));
}

TEST_F(SilenceAudioSourceTest, APositionSetIsTheLowerBoundOfWhatIsReported)
{
    const TRef<TSilenceAudioSource> source = MakeClocked<TSilenceAudioSource>(fItem, 10.0);
    // The item exactly at the set position of 5.0 counts as already passed. The one at 5.01 lies
    // in (5.0, 5.02] and is reported.
    source->GetCueData()->Add(MakeCueDataItem<TFakeEOFWarningCueDataItem>(&fEnvironment.Instance(), 5.0).Get());
    source->GetCueData()->Add(MakeCueDataItem<TFakeNextItemPrerollCueDataItem>(&fEnvironment.Instance(), 5.01).Get());
    source->SetPosition(5.0);
    const qint64 start = fClock.Now->load();
    source->Start();
    fClock.Set(start + 20);
    ASSERT_TRUE(WaitFor([&] { return !fObserver.Messages().isEmpty(); }));
    LetTheClockRun();
    EXPECT_EQ(TypesOf(fObserver.Messages()), QList<TMessageType>{MSG_AUDIOSOURCE_CUEDATA_NEXTITEMPREROLL});
    EXPECT_DOUBLE_EQ(source->GetPosition(), 5.02);
    EXPECT_TRUE(source->IsCueable());
    EXPECT_EQ(source->GetDuration(), 10.0);
}

TEST_F(SilenceAudioSourceTest, ACycleThatFailsIsLoggedOnceAndTheClockGoesOn)
{
    const TRef<TSilenceAudioSource> source = MakeClocked<TSilenceAudioSource>(fItem, 10.0);
    const TRef<TRaisingCueDataItem> marker = MakeCueDataItem<TRaisingCueDataItem>(&fEnvironment.Instance(), 3.0);
    source->GetCueData()->Add(marker.Get());
    const qint64 start = fClock.Now->load();
    StartAndSettle(*source);
    // Set only after the first cycle has run, so the failure hits a clock that is already going.
    marker->Fail = true;
    fClock.Set(start + 2000);
    const auto clockErrors = [&] {
        int count = 0;
        for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries())
            count += entry.Message == QStringLiteral("Error in the silence clock: marker unreadable") ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(WaitFor([&] { return clockErrors() > 0; }));
    // Fail stays set meanwhile, so later cycles can fail as well; the count must remain at one.
    LetTheClockRun();
    EXPECT_EQ(clockErrors(), 1);

    marker->Fail = false;
    // Eleven seconds lie past the duration of 10.0, so the end of file can arrive only if cycles
    // still run after the exception.
    fClock.Set(start + 11000);
    EXPECT_TRUE(WaitFor([&] { return !fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).isEmpty(); }));
}

TEST_F(SilenceAudioSourceTest, ADurationOfZeroEndsOnceAMillisecondHasPassed)
{
    const TRef<TSilenceAudioSource> source = MakeClocked<TSilenceAudioSource>(TRef<IPlaylistItem>(), 0.0);
    source->Start();
    // With the clock standing still the position equals the duration of 0.0, yet the source must
    // keep playing until time has moved.
    LetTheClockRun();
    EXPECT_TRUE(source->GetIsPlaying());
    fClock.Set(fClock.Now->load() + 1);
    EXPECT_TRUE(WaitFor([&] { return !source->GetIsPlaying(); }));
    EXPECT_EQ(fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).size(), 1);
}

TEST_F(SilenceAudioSourceTest, TheWrapperDrivesItsSlaveAndEndsAtItsDuration)
{
    const TRef<TJournalSlave> slave = MakeInstanceObject<TJournalSlave>(&fEnvironment.Instance(), fItem, true);
    const TRef<TSlaveAudioSource> wrapper =
        MakeClocked<TSlaveAudioSource>(fItem, 10.0, TRef<IAudioSource>(slave), true);
    EXPECT_EQ(wrapper->GetCapabilities(), (TAudioSourceCapabilities{ascCueable, ascDynamicTitle}));
    EXPECT_EQ(wrapper->GetDynamicTitle(), QStringLiteral("Now playing"));

    wrapper->SetOptions({asoLogging, asoWorkActionLists, asoLoop});
    // The loop option stays with the wrapper; the slave gets the other two.
    EXPECT_EQ(slave->GetOptions(), (TAudioSourceOptions{asoLogging, asoWorkActionLists}));
    wrapper->Attach(MakeRef<TFakeSink>().Get());
    wrapper->SetVolume(-6.0);
    wrapper->SetAmplification(1.5);
    // The tempo does not speed up the wrapper's clock: StartAndSettle still expects 0.001 after
    // one millisecond, not 0.003.
    wrapper->SetTempo(3.0);
    const qint64 start = fClock.Now->load();
    StartAndSettle(*wrapper);
    EXPECT_TRUE(slave->GetIsPlaying());
    // Only the slave logs the play.
    EXPECT_EQ(fLogger->Journal(), QStringList{"start Show r0"});
    // The slave's levels while the wrapper plays.
    EXPECT_EQ(wrapper->GetLevelInfo()->GetLevels().ChannelLevels.size(), 2);

    // A slave that cannot be positioned stays where it is.
    wrapper->SetPosition(4.0);
    EXPECT_EQ(wrapper->GetPosition(), 4.0);
    // A fade of 30 seconds cannot finish before the duration does, so the end below comes from the
    // duration. The clock stood at start + 1 when the position became 4.0, so it now reaches 4.0 +
    // 10.999 = 14.999, past 10.0.
    wrapper->FadeOut(30.0);
    fClock.Set(start + 4000 + 7000);
    ASSERT_TRUE(WaitFor([&] { return !fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).isEmpty(); }));
    EXPECT_FALSE(slave->GetIsPlaying());
    EXPECT_EQ(fLogger->OpenTickets(), 0);
    // The position change leaves no entry, and the slave is stopped once although its fade was
    // still running.
    EXPECT_EQ(slave->Journal(), (QStringList{"Attach", "Volume -6", "Amplification 1.5", "Start", "FadeOut 30", "Stop"}));
}

TEST_F(SilenceAudioSourceTest, TheSlavesEndEndsTheWrapperAlsoWhenItHasStopped)
{
    const TRef<TJournalSlave> slave = MakeInstanceObject<TJournalSlave>(&fEnvironment.Instance(), fItem, false);
    const TRef<TSlaveAudioSource> wrapper =
        MakeClocked<TSlaveAudioSource>(fItem, 30.0, TRef<IAudioSource>(slave), true);
    EXPECT_EQ(wrapper->GetCapabilities(), TAudioSourceCapabilities{ascCueable});
    EXPECT_THROW(wrapper->GetDynamicTitle(), EMessage);
    wrapper->Start();
    // The manual clock has not moved, so the wrapper's own 30 seconds cannot be what ends it.
    slave->ReachEndOfFile();
    ASSERT_TRUE(WaitFor([&] { return !fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).isEmpty(); }));
    EXPECT_FALSE(wrapper->GetIsPlaying());

    // Stopped already: the slave's end still comes through.
    slave->ReachEndOfFile();
    ASSERT_TRUE(WaitFor([&] { return fObserver.MessagesOf(MSG_AUDIOSOURCE_EOF).size() == 2; }));
    // The second end adds no further Stop, since neither source was playing any more.
    EXPECT_EQ(slave->Journal(), (QStringList{"Start", "Stop"}));
}

TEST_F(SilenceAudioSourceTest, AWrapperWithoutLoggingReportsItsMarkersAllTheSame)
{
    const TRef<TJournalSlave> slave = MakeInstanceObject<TJournalSlave>(&fEnvironment.Instance(), fItem, false);
    const TRef<TSlaveAudioSource> wrapper =
        MakeClocked<TSlaveAudioSource>(fItem, 10.0, TRef<IAudioSource>(slave), true);
    // Lies before the warning at 2.5 and is added first, so the jump to 3.0 passes both. Once the
    // warning has arrived, a run count of 0 means that the wrapper left the actions alone.
    const TRef<TFakeActionsCueDataItem> actions =
        MakeCueDataItem<TFakeActionsCueDataItem>(&fEnvironment.Instance(), 2.0);
    wrapper->GetCueData()->Add(actions.Get());
    wrapper->GetCueData()->Add(MakeCueDataItem<TFakeEOFWarningCueDataItem>(&fEnvironment.Instance(), 2.5).Get());
    wrapper->SetOptions({asoWorkActionLists});
    const qint64 start = fClock.Now->load();
    StartAndSettle(*wrapper);
    fClock.Set(start + 3000);
    ASSERT_TRUE(WaitFor([&] { return !fObserver.MessagesOf(MSG_AUDIOSOURCE_CUEDATA_EOFWARNING).isEmpty(); }));
    EXPECT_EQ(actions->RunCount(), 0);
    EXPECT_EQ(fObserver.MessagesOf(MSG_AUDIOSOURCE_MARKER).size(), MarkersBetween(0.001, 3.0).size());
}
