// On-air timing in real time: the no-audio device renders on its own
// thread at the pace of the system clock, in blocks of about 21 ms, while
// the playback control runs five items in automation. The test taps what
// the players' mixer rendered and finds each item's frames by its level, so
// it sees where every transition landed in the audio, not when a handler ran.

#include "Playout/PlaybackControlTestSupport.h"
#include "modules/BassAudio/Sources/BassAudioSource.h"
#include "AudioLayer/AlTyped.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// What the no-audio device renders at most at once, ms.
constexpr int cBlockMs = 21;

// An item of constant level: its frames are found in the mix by their value.
class TLevelItem : public TPrerollTestItem
{
    KV_CLASS(TLevelItem, TPrerollTestItem)

public:
    using TPrerollTestItem::TPrerollTestItem;

    // A slow open (a file on a busy share, say).
    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override
    {
        ++fOpens;
        {
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof(name));
            const std::lock_guard lock(fThreadsLock);
            fOpenThreads.append(QString::fromUtf8(name));
        }
        if (fOpenDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fOpenDelayMs));
        return TPrerollTestItem::BuildSource(iPurpose);
    }
    void SetOpenDelay(int iMs) { fOpenDelayMs = iMs; }
    int Opens() const { return fOpens; }
    QStringList OpenThreads() const
    {
        const std::lock_guard lock(fThreadsLock);
        return fOpenThreads;
    }
    double GetFadeEnd() const override { return fFadeEnd > 0 ? fFadeEnd.load() : TPrerollTestItem::GetFadeEnd(); }
    void SetFadeEnd(double iValue) { fFadeEnd = iValue; }
    // The last thing a source control's set-up asks of its item: on a
    // player's build thread, the open's end.
    TRef<IEnvelope> GetVolumeEnvelope() override
    {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        if (fOnBuilt && QString::fromUtf8(name) == QStringLiteral("PlayerControl B"))
            fOnBuilt();
        return TPrerollTestItem::GetVolumeEnvelope();
    }
    // Set before the item is opened.
    void SetOnBuilt(std::function<void()> iValue) { fOnBuilt = std::move(iValue); }

protected:
    ~TLevelItem() override = default;

private:
    std::atomic<int> fOpenDelayMs{0};
    std::atomic<int> fOpens{0};
    std::atomic<double> fFadeEnd{0.0};
    std::function<void()> fOnBuilt;
    mutable std::mutex fThreadsLock;
    QStringList fOpenThreads;
};

} // namespace

KV_DEFINE_CLASS(TLevelItem, [](TClassInfoBuilder<TLevelItem>&) {})

namespace {

class PlaybackControlOnAirTimingTest : public PlaybackControlTestBase
{
protected:
    // A fixed time a quarter of a day away, where the test sets its real
    // time later: left at 00:00, it would have just passed in the first
    // hours after midnight and the item would take over at once.
    TDateTime TimeOfDayFarFromNow()
    {
        return TDateTime(std::fmod(fInstance.FakeNow().TimePart().Value() + 0.25, 1.0));
    }

    void TearDown() override
    {
        StopLockHolder();
        if (fRealTime) {
            AlMixerRemoveChannel(fMixerChannel);
            fRealTimeOutput = nullptr;
            fRealTime = nullptr;
        }
        PlaybackControlTestBase::TearDown();
    }

    // Item i has the level cLevelUnit * 2^i, so overlapping items add up to
    // a sum that still tells each one.
    static constexpr float cLevelUnit = 1.0f / 64.0f;

    // A first item with its start-next point at iStartNext and a second
    // that is not prebuffered and takes iOpenMs to open; neither player
    // loads before the automation. Returns once the first is ready.
    std::pair<TRef<TLevelItem>, TRef<TLevelItem>> AddFirstAndLateItem(TPlaybackControl& ioControl, double iFirstSeconds,
                                                                      double iStartNext, int iOpenMs)
    {
        SetPlayerOption(ioControl, 0, poAutoLoad, false);
        SetPlayerOption(ioControl, 1, poAutoLoad, false);
        const TRef<TLevelItem> first = LevelItem(0, iFirstSeconds);
        first->SetCuePosition(ptStartNext, iStartNext);
        const TRef<TLevelItem> late = LevelItem(1, 1.0);
        late->SetOptions(late->GetOptions().Include(pioNoPrebuffering));
        late->SetOpenDelay(iOpenMs);
        const QList<TRef<IPlaylistItem>> items{TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(first.Get())),
                                               TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(late.Get()))};
        Add(ioControl, items);
        EXPECT_TRUE(WaitFor([&] { return Ready(ioControl, items, 1); }));
        return {first, late};
    }

    TRef<TLevelItem> LevelItem(int iIndex, double iSeconds)
    {
        const QString name = QStringLiteral("level%1").arg(iIndex);
        const TRef<TLevelItem> item = MakeInstanceObject<TLevelItem>(
            &fInstance, fFactory.get(),
            MakeLevelFile(name + QStringLiteral(".wav"), iSeconds, cLevelUnit * float(1 << iIndex)));
        item->SetTitle(name);
        item->SetDuration(iSeconds);
        return item;
    }

    // The mixer of the players on the no-audio device with its own pull
    // thread, paced by the system clock; a tap records what it renders.
    void StartRealTimeOutput()
    {
        fConfig->WriteInteger(QStringLiteral("bass"), QStringLiteral("NoAudio"), QStringLiteral("BufferSize"), cBlockMs);
        fConfig->WriteInteger(QStringLiteral("bass"), QStringLiteral("NoAudio"), QStringLiteral("UpdateInterval"),
                              cBlockMs);
        fTap = AlChannelSetTap(fMixerChannel, uint32_t(fRate) * 8 * 4);
        ASSERT_NE(fTap, 0u);
        // Nothing pulls the mixer yet: what the tap records begins here.
        const TAlValueResult<TAlFrame> start = AlChannelFrame(TAlChannelId(fMixerChannel));
        ASSERT_TRUE(bool(start));
        fTapStartFrame = start.Value;
        fRealTime = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance, TNoAudioPacing{{}, true});
        fRealTimeOutput = fRealTime->Open();
        ASSERT_TRUE(AlMixerAddChannel(fRealTimeOutput->GetHandle(), fMixerChannel, 0));
    }

    // Reads the tap until iDone holds for what was read, or iSeconds of
    // wall time passed; the left channel's samples.
    template <class F>
    std::vector<float> Record(double iSeconds, F&& iDone)
    {
        std::vector<float> left;
        std::vector<float> buffer(size_t(fRate) * 2);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(iSeconds);
        while (std::chrono::steady_clock::now() < deadline && !iDone(left)) {
            const int64_t bytes = AlTapRead(fTap, buffer.data(), uint32_t(buffer.size() * sizeof(float)), 50);
            for (int64_t sample = 0; sample < bytes / int64_t(sizeof(float)); sample += 2)
                left.push_back(buffer[size_t(sample)]);
        }
        EXPECT_EQ(AlTapDropped(fTap), 0u);
        return left;
    }

    // Whether item iIndex sounds in iSample.
    static bool Sounds(float iSample, int iIndex) { return (std::lround(iSample / cLevelUnit) >> iIndex) & 1; }

    // The first frame from iFrom where item iIndex sounds (iOn) or is
    // silent again (!iOn); -1 when none.
    static qint64 FindEdge(const std::vector<float>& iLeft, int iIndex, bool iOn, qint64 iFrom = 0)
    {
        for (qint64 frame = std::max<qint64>(0, iFrom); frame < qint64(iLeft.size()); ++frame)
            if (Sounds(iLeft[size_t(frame)], iIndex) == iOn)
                return frame;
        return -1;
    }

    // Holds the control's lock 30 ms in every 40, as a busy window or a
    // slow database sync would.
    void StartLockHolder(TPlaybackControl& iControl)
    {
        fLockHolder = std::thread([this, &iControl] {
            while (!fStopLockHolder) {
                {
                    const TReadScope<TPlaybackControl> read(iControl);
                    std::this_thread::sleep_for(std::chrono::milliseconds(30));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    void StopLockHolder()
    {
        fStopLockHolder = true;
        if (fLockHolder.joinable())
            fLockHolder.join();
    }

    // The first iCount items are prebuffered or loaded in a player.
    static bool Ready(const TPlaybackControl& iControl, const QList<TRef<IPlaylistItem>>& iItems, int iCount)
    {
        for (int index = 0; index < iCount; ++index) {
            bool loaded = false;
            for (int player = 0; player < iControl.GetPlayerCount(); ++player)
                loaded = loaded || iControl.Player(player)->GetItem() == iItems[index];
            if (!loaded && !iControl.GetSourceControl(index))
                return false;
        }
        return true;
    }

    qint64 Frames(double iSeconds) const { return std::llround(iSeconds * fRate); }

    TRef<TBassNoAudioSinkProvider> fRealTime;
    TRef<IAudioSink> fRealTimeOutput;
    TBassHandle fTap = 0;
    // The mixer's frame of the tap's first sample.
    qint64 fTapStartFrame = 0;
    std::thread fLockHolder;
    std::atomic<bool> fStopLockHolder{false};
};

TEST_F(PlaybackControlOnAirTimingTest, FiveItemsStartOnTheirStartNextFramesAndEndOnTheirCueOuts)
{
    constexpr int cItems = 5;
    constexpr double cSeconds = 1.5;
    constexpr double cStartNext = 1.0;
    constexpr double cCueOut = 1.2;
    TPlaybackControl& control = MakeControl();
    QList<TRef<IPlaylistItem>> items;
    for (int index = 0; index < cItems; ++index) {
        const TRef<TLevelItem> item = LevelItem(index, cSeconds);
        item->SetCuePosition(ptStartNext, cStartNext);
        item->SetCuePosition(ptCueOut, cCueOut);
        if (index == 3)
            item->SetOpenDelay(800);
        items.append(TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get())));
    }
    Add(control, items);
    ASSERT_TRUE(WaitFor([&] { return Ready(control, items, 2); }));
    StartRealTimeOutput();
    StartLockHolder(control);
    control.SetAutomation(true);
    control.AutomationPlay();

    const std::vector<float> left = Record(15.0, [&](const std::vector<float>& iLeft) {
        const qint64 last = FindEdge(iLeft, cItems - 1, true);
        return last >= 0 && FindEdge(iLeft, cItems - 1, false, last) >= 0;
    });
    StopLockHolder();

    const qint64 block = Frames(cBlockMs / 1000.0) + 1;
    qint64 onset = FindEdge(left, 0, true);
    ASSERT_GE(onset, 0);
    for (int index = 0; index < cItems; ++index) {
        SCOPED_TRACE(index);
        const qint64 end = FindEdge(left, index, false, onset);
        ASSERT_GE(end, 0);
        // Nothing past the cue-out frame, and nothing missing before it.
        EXPECT_EQ(end - onset, Frames(cCueOut));
        if (index + 1 == cItems)
            break;
        const qint64 next = FindEdge(left, index + 1, true, onset);
        ASSERT_GE(next, 0);
        EXPECT_LE(std::abs(next - onset - Frames(cStartNext)), block);
        onset = next;
    }
}

TEST_F(PlaybackControlOnAirTimingTest, AMoveBeforeTheStartNextPointPlansTheNewNextItemInstead)
{
    TPlaybackControl& control = MakeControl();
    QList<TRef<IPlaylistItem>> items;
    for (int index = 0; index < 3; ++index) {
        const TRef<TLevelItem> item = LevelItem(index, 1.5);
        item->SetCuePosition(ptStartNext, 1.0);
        items.append(TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get())));
    }
    Add(control, items);
    ASSERT_TRUE(WaitFor([&] { return Ready(control, items, 3); }));
    StartRealTimeOutput();
    control.SetAutomation(true);
    control.AutomationPlay();
    // The first item plays, the second is planned; then the third moves ahead of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    {
        const TUpdateScope<TPlaybackControl> update(control);
        control.Move(2, 1);
    }
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 third = FindEdge(iLeft, 2, true);
        return third >= 0 && FindEdge(iLeft, 1, true, third) >= 0;
    });
    const qint64 first = FindEdge(left, 0, true);
    const qint64 moved = FindEdge(left, 2, true);
    ASSERT_GE(first, 0);
    ASSERT_GE(moved, 0);
    EXPECT_LE(std::abs(moved - first - Frames(1.0)), Frames(cBlockMs / 1000.0) + 1);
    // The one taken back did not sound at the point it was planned for.
    EXPECT_GT(FindEdge(left, 1, true), moved);
}

TEST_F(PlaybackControlOnAirTimingTest, TheAutomaticFadeRunsOnTheFramesOfItsPointsAndNothingSoundsAfterItsEnd)
{
    constexpr double cFadeOut = 0.6;
    constexpr double cFadeEnd = 1.1;
    TPlaybackControl& control = MakeControl();
    SetPlayerOption(control, 0, poAutoFadeOut, true);
    SetPlayerOption(control, 1, poAutoFadeOut, true);
    const TRef<TLevelItem> item = LevelItem(0, 1.5);
    item->SetCuePosition(ptFadeOut, cFadeOut);
    item->SetFadeEnd(cFadeEnd);
    const QList<TRef<IPlaylistItem>> items{TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get()))};
    Add(control, items);
    ASSERT_TRUE(WaitFor([&] { return Ready(control, items, 1); }));
    StartRealTimeOutput();
    StartLockHolder(control);
    control.SetAutomation(true);
    control.AutomationPlay();
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 onset = FindEdge(iLeft, 0, true);
        return onset >= 0 && qint64(iLeft.size()) > onset + Frames(cFadeEnd) + Frames(0.2);
    });
    StopLockHolder();

    const qint64 onset = FindEdge(left, 0, true);
    ASSERT_GE(onset, 0);
    ASSERT_GT(qint64(left.size()), onset + Frames(cFadeEnd) + Frames(0.2));
    const float level = cLevelUnit;
    const auto at = [&](double iSeconds) { return left[size_t(onset + Frames(iSeconds))]; };
    // Full up to the fade-out point, then a straight fall that began on its
    // frame: a fade started by the marker's message lands a block or more
    // late, which shifts the fall by several per cent.
    EXPECT_FLOAT_EQ(at(cFadeOut - 0.01), level);
    for (const double part : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(part);
        EXPECT_NEAR(at(cFadeOut + part * (cFadeEnd - cFadeOut)), level * float(1.0 - part), level * 0.005f);
    }
    // Silent from the fade's end on, and nothing after it.
    for (qint64 frame = onset + Frames(cFadeEnd); frame < qint64(left.size()); ++frame)
        ASSERT_EQ(left[size_t(frame)], 0.0f) << frame - onset;
    ASSERT_TRUE(WaitFor([&] { return State(control, 0) == pisPlayed; }));
}

TEST_F(PlaybackControlOnAirTimingTest, AnItemThatIsNotPrebufferedOpensOnceOffTheLockAndIsReportedNotReady)
{
    TPlaybackControl& control = MakeControl();
    // The first is prebuffered, the second opens in automation and takes
    // longer than the first plays before its start-next point.
    const auto [first, late] = AddFirstAndLateItem(control, 1.5, 0.5, 800);
    StartRealTimeOutput();
    StartLockHolder(control);
    control.SetAutomation(true);
    control.AutomationPlay();
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 onset = FindEdge(iLeft, 1, true);
        return onset >= 0 && FindEdge(iLeft, 1, false, onset) >= 0;
    });
    StopLockHolder();
    ASSERT_GE(FindEdge(left, 1, true), 0);
    // Built by a player's build thread, never under the playlist's lock on
    // the thread that asked, and only once.
    EXPECT_EQ(late->Opens(), 1);
    EXPECT_EQ(late->OpenThreads(), QStringList{QStringLiteral("PlayerControl B")});
    int reports = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Message == QStringLiteral("\"level1\" not ready at start-next"))
            ++reports;
    EXPECT_EQ(reports, 1);
}

TEST_F(PlaybackControlOnAirTimingTest, AnItemNotReadyAtItsStartNextPointStartsOnTheBlockAfterItsOpenEnds)
{
    TPlaybackControl& control = MakeControl();
    const auto [first, late] = AddFirstAndLateItem(control, 2.0, 0.3, 700);
    // When the open ends, a window (say) takes the playlist's lock for a
    // long while: a start that waits to hear of the open on the lock's
    // side comes that much later.
    std::atomic<qint64> builtFrame{-1};
    std::atomic<bool> hold{false};
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!hold && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!hold)
            return;
        const TReadScope<TPlaybackControl> read(control);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    struct TJoin
    {
        std::thread& Thread;
        ~TJoin()
        {
            if (Thread.joinable())
                Thread.join();
        }
    } joinHolder{holder};
    late->SetOnBuilt([&] {
        hold = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!holding && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const TAlValueResult<TAlFrame> frame = AlChannelFrame(TAlChannelId(fMixerChannel));
        builtFrame = frame ? frame.Value : -1;
    });
    StartRealTimeOutput();
    control.SetAutomation(true);
    control.AutomationPlay();
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 onset = FindEdge(iLeft, 1, true);
        return onset >= 0 && FindEdge(iLeft, 1, false, onset) >= 0;
    });
    holder.join();
    ASSERT_TRUE(holding);
    const qint64 firstOnset = FindEdge(left, 0, true);
    const qint64 onset = FindEdge(left, 1, true);
    ASSERT_GE(firstOnset, 0);
    ASSERT_GE(onset, 0);
    ASSERT_GE(builtFrame.load(), 0);
    // The open ended well after the point, and the item came in on the
    // next block the output rendered after it: not when the rules heard of
    // the open, with the lock taken.
    EXPECT_GT(onset - firstOnset, Frames(0.3) + Frames(0.2));
    const qint64 afterOpen = fTapStartFrame + onset - builtFrame.load();
    EXPECT_GE(afterOpen, 0);
    EXPECT_LE(afterOpen, Frames(cBlockMs / 1000.0) + 1);
    // The rules' start only confirmed it: it plays through, once, from its
    // beginning.
    const qint64 end = FindEdge(left, 1, false, onset);
    ASSERT_GE(end, 0);
    EXPECT_EQ(end - onset, Frames(1.0));
    EXPECT_EQ(late->Opens(), 1);
    EXPECT_TRUE(WaitFor([&] { return State(control, 1) == pisPlayed; }));
}

TEST_F(PlaybackControlOnAirTimingTest, AnItemStillOpeningWhenTheAutomationStopsDoesNotStartWhenItsOpenEnds)
{
    TPlaybackControl& control = MakeControl();
    const auto [first, late] = AddFirstAndLateItem(control, 2.0, 0.3, 900);
    StartRealTimeOutput();
    control.SetAutomation(true);
    control.AutomationPlay();
    const auto reported = [&] {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Message == QStringLiteral("\"level1\" not ready at start-next"))
                return true;
        return false;
    };
    // The state of the player that opens the item.
    const auto lateState = [&] {
        for (int player = 0; player < control.GetPlayerCount(); ++player)
            if (control.Player(player)->GetItem().Get() == static_cast<IPlaylistItem*>(late.Get()))
                return control.Player(player)->GetState();
        return psEmpty;
    };
    // Past the point, with the start waiting for the open: stopped.
    ASSERT_TRUE(WaitFor(reported));
    ASSERT_EQ(lateState(), psLoading);
    control.AutomationStop();
    bool loaded = false;
    qint64 loadedAt = -1;
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        if (!loaded && lateState() == psLoaded) {
            loaded = true;
            loadedAt = qint64(iLeft.size());
        }
        return loaded && qint64(iLeft.size()) > loadedAt + Frames(0.5);
    });
    ASSERT_TRUE(loaded);
    EXPECT_GE(FindEdge(left, 0, true), 0);
    EXPECT_LT(FindEdge(left, 1, true), 0);
    EXPECT_EQ(State(control, 1), pisNormal);
}

TEST_F(PlaybackControlOnAirTimingTest, AHardFixedTimeStartsOnTheFrameHeardAtItsTime)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TLevelItem> running = LevelItem(0, 4.0);
    running->SetCuePosition(ptStartNext, 3.5);
    const TRef<TLevelItem> pending = LevelItem(1, 1.0);
    const TRef<TLevelItem> fixed = LevelItem(2, 1.0);
    fixed->SetTiming(timHard);
    fixed->SetFixTime(TimeOfDayFarFromNow());
    const QList<TRef<IPlaylistItem>> items{TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(running.Get())),
                                           TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(pending.Get())),
                                           TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(fixed.Get()))};
    Add(control, items);
    ASSERT_TRUE(WaitFor([&] { return Ready(control, items, 3); }));
    StartRealTimeOutput();
    StartLockHolder(control);
    control.SetAutomation(true);
    control.AutomationPlay();
    ASSERT_TRUE(WaitFor([&] { return State(control, 0) == pisPlaying; }));
    // Its time: 1.5 s from now, by the instance's clock (wall time, here
    // also the steady clock's pace).
    const TDateTime wallNow = fInstance.FakeNow();
    const qint64 steadyNow = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    constexpr double cAhead = 1.5;
    {
        const TUpdateScope<TPlaybackControl> update(control);
        fixed->SetFixTime(TDateTime(wallNow.TimePart().Value() + cAhead / cSecondsPerDay));
    }
    const qint64 target = steadyNow + qint64(cAhead * 1e9);
    // The frame heard at the target, by the output's clock a little before
    // it (a loaded machine's output may lag the wall clock: read near the
    // time). The tap keeps what renders meanwhile.
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(target))
                                  - std::chrono::milliseconds(100));
    const TAlValueResult<TAlOutputClock> clock = AlMixerOutputClock(TAlMixerId(fMixerChannel));

    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 onset = FindEdge(iLeft, 2, true);
        return onset >= 0 && qint64(iLeft.size()) > onset + Frames(0.2);
    });
    StopLockHolder();
    ASSERT_TRUE(clock.Ok());
    const qint64 expected = clock.Value.MixerFrame
                            + std::llround(double(target - clock.Value.SteadyNs) / 1e9 * clock.Value.Rate)
                            - clock.Value.LatencyFrames;
    ASSERT_TRUE(WaitFor([&] { return State(control, 2) == pisPlaying; }));
    // Where its first frame went out in the mixer.
    TBassHandle channel = 0;
    for (int player = 0; player < control.GetPlayerCount() && !channel; ++player)
        if (control.Player(player)->GetItem() == items[2])
            if (const TRef<IBassAudioSource> source =
                    Query<IBassAudioSource>(control.Player(player)->GetOnAirSourceControl()->GetSource().Get()))
                channel = source->GetChannel();
    ASSERT_NE(channel, 0u);
    const TAlValueResult<TAlMixerClock> input = AlMixerChannelClock(TAlChannelId(channel));
    ASSERT_TRUE(input.Ok());
    const qint64 onset = input.Value.MixerFrame - input.Value.SourceFrame;
    // Within one block; the jump by messages lands 20 to 220 ms late.
    EXPECT_LE(std::abs(onset - expected), Frames(cBlockMs / 1000.0) + 1);
    // What was pending before it never sounded, and what played gave way.
    EXPECT_LT(FindEdge(left, 1, true), 0);
    EXPECT_EQ(State(control, 1), pisSkipped);
    EXPECT_EQ(State(control, 0), pisPlayed);
}

TEST_F(PlaybackControlOnAirTimingTest, ASoftFixedTimeThatHasPassedAtTheStartNextPointStartsOnThatFrame)
{
    constexpr double cStartNext = 1.5;
    ConfigureOption(plcoFixedTimeWaitSoft, true);
    TPlaybackControl& control = MakeControl();
    const TRef<TLevelItem> running = LevelItem(0, 2.0);
    running->SetCuePosition(ptStartNext, cStartNext);
    // What the time calculation counts the item for: to its start-next point.
    running->SetEffectivePlaybackDuration(cStartNext);
    const TRef<TLevelItem> soft = LevelItem(1, 1.0);
    soft->SetTiming(timSoft);
    soft->SetFixTime(TimeOfDayFarFromNow());
    const QList<TRef<IPlaylistItem>> items{TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(running.Get())),
                                           TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(soft.Get()))};
    Add(control, items);
    ASSERT_TRUE(WaitFor([&] { return Ready(control, items, 2); }));
    StartRealTimeOutput();
    StartLockHolder(control);
    control.SetAutomation(true);
    control.AutomationPlay();
    ASSERT_TRUE(WaitFor([&] { return State(control, 0) == pisPlaying; }));
    // Its time comes while the first item plays, well before the point:
    // then it waits for nothing but the point.
    {
        const TUpdateScope<TPlaybackControl> update(control);
        soft->SetFixTime(TDateTime(fInstance.FakeNow().TimePart().Value() + 0.5 / cSecondsPerDay));
    }
    ASSERT_TRUE(WaitFor([&] {
        const TRef<IPlaylistItemMetadata> metadata = control.GetMetadataOfItem(items[1].Get());
        const TPlaylistItemStatusFlags flags = metadata->GetStatusFlags();
        return flags.Contains(pisfFixedStart) && flags.Contains(pisfFixedStartWait)
               && (metadata->GetStartTime(sttCalculated) - fInstance.FakeNow()) * cSecondsPerDay < 5.0;
    }));
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 onset = FindEdge(iLeft, 1, true);
        return onset >= 0 && qint64(iLeft.size()) > onset + Frames(0.2);
    });
    StopLockHolder();
    const qint64 first = FindEdge(left, 0, true);
    const qint64 second = FindEdge(left, 1, true);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Within one block of the point; started by the rules it came late.
    EXPECT_LE(std::abs(second - first - Frames(cStartNext)), Frames(cBlockMs / 1000.0) + 1)
        << "off by " << second - first - Frames(cStartNext);
    EXPECT_TRUE(WaitFor([&] { return State(control, 1) == pisPlaying; }));
}

TEST_F(PlaybackControlOnAirTimingTest, AnItemThatFadesOutAllOthersFadesThemFromItsStartFrame)
{
    constexpr double cStartNext = 1.0;
    constexpr double cFade = 0.4;
    TPlaybackControl& control = MakeControl();
    const TRef<TLevelItem> first = LevelItem(0, 1.5);
    first->SetCuePosition(ptStartNext, cStartNext);
    first->SetFadeDuration(cFade);
    const TRef<TLevelItem> second = LevelItem(1, 1.0);
    second->SetOptions(second->GetOptions().Include(pioFadeOutAll));
    const QList<TRef<IPlaylistItem>> items{TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(first.Get())),
                                           TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(second.Get()))};
    Add(control, items);
    ASSERT_TRUE(WaitFor([&] { return Ready(control, items, 2); }));
    StartRealTimeOutput();
    StartLockHolder(control);
    control.SetAutomation(true);
    control.AutomationPlay();
    const std::vector<float> left = Record(10.0, [&](const std::vector<float>& iLeft) {
        const qint64 onset = FindEdge(iLeft, 1, true);
        return onset >= 0 && qint64(iLeft.size()) > onset + Frames(cFade) + Frames(0.2);
    });
    StopLockHolder();

    const qint64 onset = FindEdge(left, 0, true);
    ASSERT_GE(onset, 0);
    // The second starts on the start-next frame (the first, still at full
    // level, marks it: the sum holds both bits).
    qint64 next = -1;
    for (qint64 frame = onset; frame < qint64(left.size()) && next < 0; ++frame)
        if (left[size_t(frame)] > 1.5f * cLevelUnit)
            next = frame;
    ASSERT_GE(next, 0);
    EXPECT_LE(std::abs(next - onset - Frames(cStartNext)), Frames(cBlockMs / 1000.0) + 1);
    ASSERT_GT(qint64(left.size()), next + Frames(cFade) + Frames(0.2));
    // From that frame the first falls in a straight line to silence: a fade
    // started by the rules' message lands a block or more late.
    const float second_level = 2.0f * cLevelUnit;
    for (const double part : {0.25, 0.5, 0.75}) {
        SCOPED_TRACE(part);
        EXPECT_NEAR(left[size_t(next + Frames(part * cFade))] - second_level, cLevelUnit * float(1.0 - part),
                    cLevelUnit * 0.01f);
    }
    for (qint64 frame = next + Frames(cFade); frame < next + Frames(cFade) + Frames(0.2); ++frame)
        ASSERT_EQ(left[size_t(frame)], second_level) << frame - next;
}

TEST_F(PlaybackControlOnAirTimingTest, AnItemEditWhileThePlaylistIsHeldNeverStallsItsSourceControl)
{
    TPlaybackControl& control = MakeControl();
    SetPlayerOption(control, 0, poAutoLoad, false);
    SetPlayerOption(control, 1, poAutoLoad, false);
    const TRef<TLevelItem> item = LevelItem(0, 1.0);
    Add(control, {TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get()))});
    ASSERT_TRUE(WaitFor([&] { return bool(control.GetSourceControl(0)); }));
    const TRef<ISourceControl> prebuffered = control.GetSourceControl(0);
    // The edit's message reaches the source control on its dispatch thread
    // while this thread still holds the playlist and reads the control, as
    // a player or the prebuffer does: the handler, which reads the item,
    // must not hold the control while it waits for the playlist.
    for (int round = 0; round < 20; ++round) {
        const TUpdateScope<TPlaybackControl> update(control);
        item->SetCuePosition(ptStartNext, 0.1 + 0.01 * round);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
        while (std::chrono::steady_clock::now() < until)
            EXPECT_EQ(prebuffered->GetState(), scsStopped);
    }
    // And the edits arrive once the playlist is free.
    EXPECT_TRUE(WaitFor([&] { return prebuffered->GetState() == scsStopped; }));
}

} // namespace
