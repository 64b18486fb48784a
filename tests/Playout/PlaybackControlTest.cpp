/*
 * Runs a playback control end to end against real audio files while the mixer is rendered offline,
 * and checks what plays, when it starts and what is heard. Time is not real: each rendered block
 * advances a frame count, the instance's clock is set from that count, and fixed times and
 * start-next points fall due on it. A test builds items, makes the control, adds the items, starts
 * a render, switches automation on and plays, then alternates between rendering to a point and
 * waiting for the control's own threads to react. Waiting renders nothing, so the clock stands
 * still meanwhile. Results are read from item states, log entries, recorded messages, action
 * counters and, in some tests, the samples of the rendered file.
 */
#include "Playout/PlaybackControl.h"

#include "AudioLayer/AlTyped.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/DateTimeFormat.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "Playout/PlayoutTestSupport.h"
#include "Remotes/Core/RemoteController.h"
#include "modules/BassAudio/Sources/BassAudioSource.h"

#include <gtest/gtest.h>

#include <QFile>

#include <atomic>
#include <cmath>
#include <numbers>

namespace {

// How often the action lists the factory made ran, by kind of run.
struct TActionRuns
{
    // Atomic because the control works through its rules on its own thread while the test thread
    // reads the counts.
    std::atomic<int> Sync{0};
    std::atomic<int> Async{0};
};

// Stands in for the action list the control gets from the factory. It holds no actions and only
// counts how it was run, so a test can tell whether the empty actions ran, how often, and whether
// the control waited for them.
class TCountingActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TCountingActionList, TSerializableList)

public:
    TCountingActionList(IInstanceData* iInstance, TActionRuns* iRuns) : TSerializableList(iInstance), fRuns(iRuns) {}

    // The list is empty for every index, so a caller gets a null reference and must not count on
    // an action being there.
    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return QString(); }
    void Execute(int, double) override { ++fRuns->Sync; }
    void ExecuteAsync(int, double) override { ++fRuns->Async; }

private:
    // Not public, so outside code can neither delete a list nor put one on the stack; lifetime
    // goes through the references that hold it.
    ~TCountingActionList() override = default;

    // Not owned. It points at the fixture's fActionRuns, which has to outlive every list the
    // factory hands out.
    TActionRuns* fRuns;
};

// A file item that reports its changes as playlist items do, so the
// playlist holding it hears them.
class TTestPlaylistFileItem : public TTestFileItem
{
    KV_CLASS(TTestPlaylistFileItem, TTestFileItem)

public:
    using TTestFileItem::TTestFileItem;

protected:
    ~TTestPlaylistFileItem() override = default;
};

// The left channel of a float WAV file as the file sink writes it.
std::vector<float> ReadLeftChannel(const QString& iPath)
{
    // Walks the chunks of the RIFF file instead of assuming a fixed header length. A file that
    // can't be opened or has no data chunk gives an empty vector, which the level and edge checks
    // then read as silence or as no edge.
    QFile file(iPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // Skips the RIFF tag, the size field and the WAVE tag, four bytes each, to reach the first
    // chunk.
    qsizetype at = 12;
    // A chunk header is an id and a size of four bytes each; the loop ends when fewer than eight
    // bytes are left, so the copy of the size stays inside the buffer.
    while (at + 8 <= bytes.size()) {
        const QByteArray id = bytes.mid(at, 4);
        quint32 size = 0;
        std::memcpy(&size, bytes.constData() + at + 4, 4);
        if (id == "data") {
            std::vector<float> left;
            // A frame is two 4-byte floats, hence the 8. The count is limited to the bytes really
            // present, so a size field larger than the file can't lead to reads past its end: a
            // size of 800 with 400 bytes left gives 50 frames.
            const qsizetype frames = std::min<qsizetype>(size, bytes.size() - at - 8) / 8;
            left.resize(size_t(frames));
            for (qsizetype frame = 0; frame < frames; ++frame)
                std::memcpy(&left[size_t(frame)], bytes.constData() + at + 8 + frame * 8, 4);
            return left;
        }
        // Chunks are padded to an even length and the size field leaves the pad byte out: a chunk
        // of size 5 takes 8 + 5 + 1 = 14 bytes. Without the pad the next id would be read one byte
        // too early.
        at += 8 + size + (size & 1);
    }
    return {};
}

// The amplitude of iFrequency in iSamples[iStart, iStart + iCount) (Goertzel).
double ToneLevel(const std::vector<float>& iSamples, qint64 iStart, qint64 iCount, double iFrequency, int iRate)
{
    // The recurrence below is a resonator tuned to iFrequency. It measures cleanly when the window
    // holds whole periods of each tone present, as 500 Hz does with 5 periods in 10 ms; other
    // tones then cancel out.
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * iFrequency / iRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    // Stops at the end of the recording, but the result is still divided by the full iCount, so a
    // window that runs past the end reads lower than the tone really is.
    for (qint64 index = iStart; index < iStart + iCount && index < qint64(iSamples.size()); ++index) {
        const double value = iSamples[size_t(index)] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = value;
    }
    // The squared magnitude of the frequency bin, taken from the last two states of the
    // recurrence.
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A sine of amplitude A over N samples has a bin magnitude of A * N / 2, so doubling and
    // dividing by N gives A back. Rounding can leave the power of silence slightly below zero,
    // which the square root would turn into NaN.
    return 2.0 * std::sqrt(std::max(power, 0.0)) / double(iCount);
}

class PlaybackControlTest : public PlayoutTestBase
{
protected:
    // Noon of a fixed day: the clock moves only with what was rendered.
    static constexpr double cStart = 46000.5;
    // The default render step, and so the precision with which tests in the base fixture know a
    // start: RenderTo can end up to 1023 frames after the frame asked for.
    static constexpr int cBlock = 1024;

    void SetUp() override
    {
        // The base fixture comes first because fInstance and the audio set-up are used from here
        // on. Config, root folder and remote controller are in place before a test calls
        // MakeControl, and the clock starts at noon.
        PlayoutTestBase::SetUp();
        ASSERT_TRUE(fConfigFolder.isValid());
        fConfig = MakeRef<TIniFileConfiguration>(fConfigFolder.path());
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetRootFolder(fConfigFolder.path() + QStringLiteral("/"));
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
        fController->AddObserver(fCommands.Handle());
        fInstance.SetNow(TDateTime(cStart));
    }

    void TearDown() override
    {
        // Several tests end without calling FinishRender, so a sink may still be open here.
        // FinishRender zeroes the handle, which keeps a sink from being closed twice.
        if (fSinkHandle != 0)
            AlFileSinkClose(fSinkHandle);
        // The control goes first, while the instance still has its remote controller and its
        // configuration; each of those is detached from the instance before or as its own
        // reference is given up.
        fControl = nullptr;
        fInstance.SetRemoteController(nullptr);
        fController = nullptr;
        fInstance.SetConfig(nullptr);
        PlayoutTestBase::TearDown();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        // The base constructors are registered first, then the one for action lists is replaced.
        // The lambda keeps this fixture's address, so the factory must not make lists after the
        // fixture is gone.
        PlayoutTestBase::AddConstructors(ioConstructors);
        ioConstructors.ActionList = [this](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TCountingActionList>(iInstance, &fActionRuns);
        };
    }

    void Configure(const QString& iKey, int iValue)
    {
        // Writes to the section of playlist 0, the index MakeControl uses. Tests call this before
        // MakeControl, so that the control is created with the value in place.
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("Playlist0"), iKey, iValue);
    }

    TPlaybackControl& MakeControl()
    {
        // Replaces any control made earlier in the test. The returned reference is valid only as
        // long as fControl holds this control, so it must not be used after fControl is cleared or
        // MakeControl is called again.
        fControl = CreatePlaybackControl(&fInstance, 0);
        // Automation loads its players itself; in assist mode nothing is
        // loaded ahead here, so what a test adds waits in no player.
        for (int player = 0; player < fControl->GetPlayerCount(); ++player) {
            TOrdinaryPlayerControl& control = *fControl->Player(player);
            control.SetOptions(TPlayerControlOptions(control.GetOptions()).Exclude(poAutoLoad));
        }
        // Observed from here on, so messages the control sent while it was being created are not
        // in the counts.
        fControl->AddObserver(fObserver.Handle());
        return *fControl;
    }

    TRef<TTestFileItem> Tone(const QString& iName, double iSeconds, int iFrequency, double iStartNext)
    {
        // The name serves as file name and title, so tones that are used together need different
        // names. A start-next point before the end makes an overlap: with 3.0 s and a point at 2.0
        // s, the next item sounds over the last second of this one.
        const TRef<TTestFileItem> item = MakeInstanceObject<TTestPlaylistFileItem>(
            &fInstance, fFactory.get(), MakeTone(iName + QStringLiteral(".wav"), iSeconds, iFrequency, -6));
        item->SetTitle(iName);
        item->SetDuration(iSeconds);
        item->SetCuePosition(ptStartNext, iStartNext);
        return item;
    }

    void Add(const QList<TRef<IPlaylistItem>>& iItems)
    {
        // One update scope around the whole batch lets the control take the items as a single
        // change and not react to a half-filled list. It needs the control from MakeControl.
        const TUpdateScope<TPlaybackControl> update(*fControl);
        for (const TRef<IPlaylistItem>& item : iItems)
            fControl->Add(item.Get());
    }

    TPlaylistItemState State(IPlaylistItem* iItem) const
    {
        // An item without metadata, such as one that is not in the list, also reads as pisNormal.
        // A check for pisNormal therefore says that the item has not started, not that it is still
        // listed.
        const TRef<IPlaylistItemMetadata> metadata = fControl->GetMetadataOfItem(iItem);
        return metadata ? metadata->GetState() : pisNormal;
    }

    // Renders the mixer offline into one WAV file, block by block, with the
    // clock following the frames rendered.
    void StartRender()
    {
        // The path is kept because FinishRender reads the file back after the sink is closed.
        fWavPath = Path(QStringLiteral("played.wav"));
        fSinkHandle = AlFileSinkCreate(fMixerChannel, fWavPath.toStdString());
        ASSERT_NE(fSinkHandle, 0u);
    }

    void RenderBlock()
    {
        // The order matters: render, count, move the clock, then flush. What runs during the flush
        // finds the clock at the end of the block just rendered. With 1024 frames at 44100 Hz,
        // each call moves the clock on by about 23.2 ms.
        AlFileSinkRender(fSinkHandle, fBlock);
        fFrames += fBlock;
        // The cast keeps the division from being done in integers, which would freeze the clock
        // within each second. The clock counts in days, hence the second division.
        fInstance.SetNow(TDateTime(cStart + double(fFrames) / fRate / cSecondsPerDay));
        EXPECT_TRUE(AlSyncFlush(10000));
    }

    // Renders until iFrame is reached.
    void RenderTo(qint64 iFrame)
    {
        // Renders whole blocks, so it can go past the target: for frame 44100 in steps of 1024 it
        // stops at 45056. A target already reached renders nothing.
        while (fFrames < iFrame)
            RenderBlock();
    }

    std::vector<float> FinishRender()
    {
        // The sink is closed before the file is read, so the samples are complete. Zeroing the
        // handle tells TearDown that nothing is left to close.
        EXPECT_TRUE(AlFileSinkClose(fSinkHandle));
        fSinkHandle = 0;
        return ReadLeftChannel(fWavPath);
    }

    // Rounded to the nearest frame, so a decimal fraction of a second that has no exact binary
    // form does not come out one frame short.
    qint64 Frame(double iSeconds) const { return qint64(std::llround(iSeconds * fRate)); }

    // Counts entries whose whole text matches; a message with a variable part has to be built in
    // full or searched for by its beginning.
    int LogCount(const QString& iText) const
    {
        int count = 0;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Message == iText)
                ++count;
        return count;
    }

    int MessageCount(TMessageType iType) const
    {
        // Counts over the whole test. The recorder is not cleared between controls, so a second
        // control made in the same test adds to the same total.
        int count = 0;
        for (const TMessageRec& message : fObserver.Messages())
            if (message.MessageType == iType)
                ++count;
        return count;
    }

    QTemporaryDir fConfigFolder;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TRemoteController> fController;
    TActionRuns fActionRuns;
    // One recorder listens to the control and the other to the remote controller, so a command
    // that is sent out is not mixed up with the control's own messages.
    TPostRecorder fObserver{fInstance.Dispatcher()};
    TPostRecorder fCommands{fInstance.Dispatcher()};
    TRef<TPlaybackControl> fControl;
    QString fWavPath;
    TBassHandle fSinkHandle = 0;
    // The position of the render and the source of the clock. Whoever sets it back must set the
    // clock back too, or the next block makes the time jump.
    qint64 fFrames = 0;
    // Frames a render block takes.
    int fBlock = cBlock;
};

// The same, rendered in blocks of GetParam() frames.
class PlaybackControlBlockTest : public PlaybackControlTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the block size is then replaced before any test body
        // renders.
        PlaybackControlTest::SetUp();
        fBlock = GetParam();
    }

    // Item i has the level cLevelUnit * 2^i, so overlapping items add up to
    // a sum that still tells each one.
    static constexpr float cLevelUnit = 1.0f / 64.0f;

    TRef<TTestFileItem> LevelItem(int iIndex, double iSeconds, double iStartNext)
    {
        const QString name = QStringLiteral("level%1").arg(iIndex);
        // Items 0, 1 and 2 have constant levels of 1/64, 2/64 and 4/64. Together they reach 7/64,
        // far below full scale, so no sum is clipped and each item can be read out of the mix
        // again.
        const TRef<TTestFileItem> item = MakeInstanceObject<TTestPlaylistFileItem>(
            &fInstance, fFactory.get(),
            MakeLevelFile(name + QStringLiteral(".wav"), iSeconds, cLevelUnit * float(1 << iIndex)));
        item->SetTitle(name);
        item->SetDuration(iSeconds);
        item->SetCuePosition(ptStartNext, iStartNext);
        return item;
    }

    // The first frame from iFrom where item iIndex sounds (iOn) or is
    // silent again (!iOn); -1 when none.
    static qint64 FindEdge(const std::vector<float>& iLeft, int iIndex, bool iOn, qint64 iFrom = 0)
    {
        // Dividing by the unit and rounding gives a number whose bit i says whether item i sounds.
        // Items 0 and 1 together give 3/64, so 3, binary 011: bits 0 and 1 are set and item 2 is
        // silent. Rounding absorbs errors below half a unit.
        for (qint64 frame = std::max<qint64>(0, iFrom); frame < qint64(iLeft.size()); ++frame)
            if (((std::lround(iLeft[size_t(frame)] / cLevelUnit) >> iIndex) & 1) == int(iOn))
                return frame;
        return -1;
    }

    // The mixer frame the on-air source of iControl's first frame went out
    // on, as the layer's clock of its mixer input says; -1 when unknown.
    static qint64 OnsetFrame(const TRef<ISourceControl>& iControl)
    {
        // With no control on air, or a source that has no Bass channel, there is no clock to ask
        // and the result is -1.
        const TRef<IBassAudioSource> source =
            iControl ? Query<IBassAudioSource>(iControl->GetSource().Get()) : TRef<IBassAudioSource>();
        if (!source)
            return -1;
        const TAlValueResult<TAlMixerClock> clock = AlMixerChannelClock(TAlChannelId(source->GetChannel()));
        // Both positions belong to the same moment, so their difference is the mixer frame of the
        // source's frame 0: mixer frame 50000 with source frame 5900 gives an onset of 44100. A
        // failed query gives -1, which no expected onset equals.
        return clock ? clock.Value.MixerFrame - clock.Value.SourceFrame : -1;
    }

    // Runs the rules once on the control's thread and waits for them: the
    // end of a run plans the next start.
    static void RunRules(TPlaybackControl& iControl)
    {
        // Invalidate only asks for a run; the wait makes sure that the next start is planned
        // before the caller renders on.
        iControl.Invalidate();
        WaitForRules(iControl);
    }
};

} // namespace

inline KV_DEFINE_CLASS(TCountingActionList, [](TClassInfoBuilder<TCountingActionList>&) {})
inline KV_DEFINE_CLASS(TTestPlaylistFileItem, [](TClassInfoBuilder<TTestPlaylistFileItem>& b) {
    // Puts the change message on the class, which is what sets this item apart from its base: the
    // playlist hears a change and can drop a prebuffered control that no longer fits.
    b.Attribute(ChangeMessageAttribute(MSG_PLAYLISTITEM_CHANGE));
})

TEST_F(PlaybackControlTest, ThreeItemsPlayByThemselvesEachStartingAtTheStartNextPointWithTheOverlapHeard)
{
    TPlaybackControl& control = MakeControl();
    // Whole bins of a 10 ms window, so one tone does not leak into the others.
    const QList<int> frequencies{500, 800, 1100};
    QList<TRef<IPlaylistItem>> items;
    for (int index = 0; index < 3; ++index)
        items.append(Tone(QStringLiteral("Tone%1").arg(index), 3.0, frequencies[index], 2.0));
    Add(items);
    // Every item is prebuffered ahead.
    ASSERT_TRUE(WaitFor([&] {
        for (int index = 0; index < 3; ++index)
            if (!control.GetSourceControl(index))
                return false;
        return true;
    }));
    // The references are kept so that the test can compare identity later: the same object must go
    // on air, not an equal one built at the start.
    QList<TRef<ISourceControl>> prebuffered;
    for (int index = 0; index < 3; ++index)
        prebuffered.append(control.GetSourceControl(index));

    StartRender();
    // Switching automation on with nothing playing does not start anything; AutomationPlay does,
    // as the two checks in between show.
    control.SetAutomation(true);
    EXPECT_TRUE(control.GetAutomation());
    EXPECT_FALSE(control.GetAutomationPlaying());
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    ASSERT_EQ(State(items[0].Get()), pisPlaying);
    // Started without a build: the player took over the prebuffered control.
    EXPECT_EQ(control.Player(0)->GetOnAirSourceControl(), prebuffered[0]);

    QList<qint64> starts{0};
    for (int next = 1; next < 3; ++next) {
        const qint64 startNext = starts.last() + Frame(2.0);
        RenderTo(startNext);
        ASSERT_TRUE(WaitFor([&] { return State(items[next].Get()) == pisPlaying; })) << "item " << next;
        // Read while nothing renders, so this is the end of the block in which the item started.
        // The audible onset may be up to a block earlier, and the level checks further down allow
        // for that.
        starts.append(fFrames);
        EXPECT_LT(starts.last() - startNext, cBlock) << "item " << next;
        EXPECT_EQ(control.Player(0)->GetOnAirSourceControl(), prebuffered[next]) << "item " << next;
        EXPECT_EQ(State(items[next - 1].Get()), pisPlayed);
        // The previous item plays on in the background.
        EXPECT_EQ(control.GetBackgroundSourceControls().size(), 1u);
    }
    // Half a second past the end of the last 3.0 s item, so the list has run out for certain.
    RenderTo(starts.last() + Frame(3.5));
    ASSERT_TRUE(WaitFor([&] { return LogCount(QStringLiteral("Playlist 1 ran empty.")) == 1; }));
    ASSERT_TRUE(WaitFor([&] { return control.Player(0)->GetState() == psEmpty; }));
    Settle();
    control.Invalidate();
    EXPECT_EQ(LogCount(QStringLiteral("Playlist 1 ran empty.")), 1);
    EXPECT_EQ(MessageCount(MSG_PLAYBACKCONTROL_PLAYLISTEMPTY), 1);
    // Running empty starts the actions asynchronously, whereas a gap before a fixed time runs them
    // synchronously; the tests with fixed times look at the other counter.
    EXPECT_EQ(fActionRuns.Async.load(), 1);
    EXPECT_TRUE(control.GetBackgroundSourceControls().empty());
    EXPECT_EQ(MessageCount(MSG_PLAYBACKCONTROL_AUTOMATIONON), 1);

    const std::vector<float> left = FinishRender();
    // 10 ms of frames, 441 at 44100 Hz, in which the three tones make 5, 8 and 11 whole periods.
    const qint64 window = fRate / 100;
    const auto level = [&](int iItem, qint64 iFrame) {
        return ToneLevel(left, iFrame, window, frequencies[iItem], fRate);
    };
    for (int item = 0; item < 3; ++item) {
        const qint64 start = starts[item];
        // Silent before its start, heard from its start to its end.
        if (start > window) {
            // The window moves back by a further block because the recorded start can be that much
            // later than the audible one. The first item starts at frame 0 and has nothing before
            // it to measure.
            EXPECT_LT(level(item, start - window - cBlock), 0.01) << "item " << item;
        }
        EXPECT_GT(level(item, start + window), 0.2) << "item " << item;
        // The recorded start can be late by less than a block, about 23 ms at 44100 Hz, so the
        // real end comes that much early too. Measuring at 2.9 s leaves 100 ms of room for it.
        EXPECT_GT(level(item, start + Frame(2.9) - window), 0.2) << "item " << item;
        EXPECT_LT(level(item, start + Frame(3.0) + window), 0.01) << "item " << item;
    }
    // The overlap: the first item is still heard after the second started.
    EXPECT_GT(level(0, starts[1] + window), 0.2);
    EXPECT_GT(level(1, starts[1] + window), 0.2);
}

// The operator had the first two items loaded in the two players when the
// automation took over: the rules play both in the automation's player.
// The second's start is planned on the first's start-next frame while it
// still waits in the other player's output; it is moved to the automation
// player's output before that, never after it sounds (leaving the mixer and
// joining it again would drop what a live output renders meanwhile, and the
// layer's record of its onset, on which the third item's start is planned).
TEST_P(PlaybackControlBlockTest, AnItemLoadedInTheOtherPlayerBeforeTheAutomationStartsOnItsStartNextFrame)
{
    // With 1.5 s items and start-next points at 1.0 s, the onsets are at 0, 1 and 2 s, and at most
    // two items sound at once.
    constexpr double cSeconds = 1.5;
    constexpr double cStartNext = 1.0;
    TPlaybackControl& control = MakeControl();
    for (int player = 0; player < control.GetPlayerCount(); ++player) {
        TOrdinaryPlayerControl& playerControl = *control.Player(player);
        // Turns back on what MakeControl switched off, since this test needs the players to load
        // the first two items before automation begins.
        playerControl.SetOptions(TPlayerControlOptions(playerControl.GetOptions()).Include(poAutoLoad));
    }
    QList<TRef<IPlaylistItem>> items;
    for (int index = 0; index < 3; ++index)
        items.append(LevelItem(index, cSeconds, cStartNext));
    Add(items);
    ASSERT_TRUE(WaitFor([&] {
        return control.Player(0)->GetItem() == items[0] && control.Player(1)->GetItem() == items[1]
               && control.Player(0)->GetState() == psLoaded && control.Player(1)->GetState() == psLoaded;
    }));

    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    ASSERT_EQ(State(items[0].Get()), pisPlaying);
    // One block has to be rendered before the layer can report a clock for the first source.
    RenderBlock();
    EXPECT_EQ(OnsetFrame(control.Player(0)->GetOnAirSourceControl()), 0);
    qint64 onset = 0;
    for (int next = 1; next < 3; ++next) {
        SCOPED_TRACE(next);
        // The plan is made on the frames the current item has rendered.
        RunRules(control);
        // Counted from the expected onset, not a measured one, so a small error can't carry over
        // unnoticed from one item to the next.
        const qint64 point = onset + Frame(cStartNext);
        // One frame more, so that the frame of the onset itself is rendered. At 44100 Hz with
        // blocks of 441, the point at frame 44100 is a block boundary, and rendering just to it
        // would stop right before the start.
        RenderTo(point + 1);
        ASSERT_TRUE(WaitFor([&] { return State(items[next].Get()) == pisPlaying; }));
        // The second item was loaded in player 1, so this proves that it was moved to the
        // automation's player.
        ASSERT_EQ(control.GetPlayerOfItem(items[next].Get()), 0);
        // Nothing rendered since: what the layer knows of its onset.
        EXPECT_EQ(OnsetFrame(control.Player(0)->GetOnAirSourceControl()), point);
        onset = point;
    }
    // Past the end of the last item by a block, so its falling edge is in the recording; otherwise
    // FindEdge would return -1 for it.
    RenderTo(onset + Frame(cSeconds) + fBlock);

    const std::vector<float> left = FinishRender();
    qint64 start = 0;
    for (int index = 0; index < 3; ++index) {
        SCOPED_TRACE(index);
        // Exact equality, whatever the block size: the start must fall on its frame even in the
        // middle of a block. The first silent frame after it must come a full item length later,
        // so a gap of a single frame shows as well.
        const qint64 on = FindEdge(left, index, true);
        EXPECT_EQ(on, start);
        // Heard without a break to its end.
        EXPECT_EQ(FindEdge(left, index, false, on), on + Frame(cSeconds));
        start += Frame(cStartNext);
    }
}

// The sizes put the start-next frame at different places in a block. At 44100 Hz, frame 44100 is 4
// frames into a block of 64, on the boundary of a block of 441, and 3140 frames into a block of
// 4096.
INSTANTIATE_TEST_SUITE_P(BlockSizes, PlaybackControlBlockTest, ::testing::Values(64, 441, 4096));

TEST_F(PlaybackControlTest, AFixedTimeJustAheadIsWaitedForWithoutHoldingTheLockAndStartsOnTime)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> opener = Tone(QStringLiteral("Opener"), 1.0, 440, 0.7);
    const TRef<TTestFileItem> fixed = Tone(QStringLiteral("Fixed"), 2.0, 660, 1.5);
    fixed->SetTiming(timHard);
    // A time of day without a date: 0.5 is noon, where the clock starts, so this falls due after
    // one second of rendering. The opener's start-next point at 0.7 s leaves a gap of 0.3 s.
    fixed->SetFixTime(TDateTime(0.5 + 1.0 / cSecondsPerDay));
    Add({opener, fixed});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    RenderTo(Frame(0.75));
    Settle();
    // 0.3 s early: it waits, and the lock is free meanwhile.
    EXPECT_EQ(State(fixed.Get()), pisNormal);
    // Still two items: for a gap this short no silence is put in, and the empty actions are not
    // run either.
    EXPECT_EQ(control.GetCount(), 2);
    std::atomic<bool> locked{false};
    // The read lock is taken on another thread, since the test thread might already be allowed in.
    // The join returns only after the lock was obtained and released again.
    std::thread reader([&] {
        control.BeginRead();
        control.EndRead();
        locked = true;
    });
    reader.join();
    EXPECT_TRUE(locked.load());
    EXPECT_EQ(fActionRuns.Sync.load(), 0);
    RenderTo(Frame(1.0));
    ASSERT_TRUE(WaitFor([&] { return State(fixed.Get()) == pisPlaying; }));
    EXPECT_EQ(fActionRuns.Sync.load(), 0);
}

TEST_F(PlaybackControlTest, AHardFixedTimeFarAheadRunsTheEmptyActionsThenFillsWithSilenceAndJumpsAtItsTime)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> opener = Tone(QStringLiteral("Opener"), 2.0, 440, 1.0);
    const TRef<TTestFileItem> fixed = Tone(QStringLiteral("News"), 2.0, 660, 1.5);
    fixed->SetTiming(timHard);
    // Due at 6 s while the opener hands over at 1 s. The gap of 5 s is long enough for the empty
    // actions and the silence, unlike the 0.3 s in the test before.
    fixed->SetFixTime(TDateTime(0.5 + 6.0 / cSecondsPerDay));
    Add({opener, fixed});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    RenderTo(Frame(1.0));
    // The actions once, then an endless silence before the fixed item.
    ASSERT_TRUE(WaitFor([&] {
        return control.GetCount() == 3 && Supports<IInfiniteSilencePlaylistItem>(control.GetItem(1).Get())
               && State(control.GetItem(1).Get()) == pisPlaying;
    }));
    EXPECT_EQ(fActionRuns.Sync.load(), 1);
    EXPECT_EQ(State(fixed.Get()), pisNormal);
    RenderTo(Frame(5.5));
    Settle();
    EXPECT_EQ(State(fixed.Get()), pisNormal);
    // Still one: the rules ran again during the wait, and the actions belong to the gap, not to
    // each run.
    EXPECT_EQ(fActionRuns.Sync.load(), 1);
    // At its time the update thread jumps to it; the silence gives way.
    RenderTo(Frame(6.0));
    ASSERT_TRUE(WaitFor([&] { return State(fixed.Get()) == pisPlaying; }));
    EXPECT_EQ(State(control.GetItem(1).Get()), pisPlayed);
    // The log shows a full date although the item was given only a time of day, so the expected
    // text is built from cStart plus 6 s. LogCount compares whole messages, so the format must
    // match to the millisecond.
    EXPECT_GE(LogCount(QStringLiteral("Fixed time reached, jump to: %1 - News")
                           .arg(FormatDateTimeEx(QStringLiteral("ddddd hh:nn:ss.zzz"), false,
                                                 TDateTime(cStart + 6.0 / cSecondsPerDay)))),
              1);
}

TEST_F(PlaybackControlTest, AHardFixedTimeCutsInSkippingWhatIsPendingBeforeIt)
{
    TPlaybackControl& control = MakeControl();
    // Its own start-next point is at 7 s, so the start at 3 s can only come from the fixed time.
    const TRef<TTestFileItem> longItem = Tone(QStringLiteral("Long"), 8.0, 440, 7.0);
    const TRef<TTestFileItem> pending = Tone(QStringLiteral("Pending"), 2.0, 550, 1.0);
    const TRef<TTestFileItem> fixed = Tone(QStringLiteral("Fixed"), 2.0, 660, 1.0);
    fixed->SetTiming(timHard);
    fixed->SetFixTime(TDateTime(0.5 + 3.0 / cSecondsPerDay));
    Add({longItem, pending, fixed});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    RenderTo(Frame(3.0));
    ASSERT_TRUE(WaitFor([&] { return State(fixed.Get()) == pisPlaying; }));
    EXPECT_EQ(State(pending.Get()), pisSkipped);
    EXPECT_EQ(State(longItem.Get()), pisPlayed);
    // What played fades out in the background.
    ASSERT_EQ(control.GetBackgroundSourceControls().size(), 1u);
    // Fading, not playing on to its end as after a normal start-next, where the previous item
    // keeps its level.
    EXPECT_EQ(control.GetBackgroundSourceControls()[0].SourceControl->GetState(), scsFading);
}

TEST_F(PlaybackControlTest, ACommandItemRunsItsCommandAndABreakStopsAutomationUntilPlay)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> first = Tone(QStringLiteral("First"), 2.0, 440, 1.0);
    const TRef<IPlaylistItem> command = fFactory->CreateCommandPlaylistItem();
    QueryForced<ICommandPlaylistItem>(command)->SetCommand(QStringLiteral("TEST COMMAND"));
    const TRef<TTestFileItem> second = Tone(QStringLiteral("Second"), 2.0, 550, 1.0);
    const TRef<IPlaylistItem> pause = fFactory->CreateBreakPlaylistItem();
    const TRef<TTestFileItem> third = Tone(QStringLiteral("Third"), 2.0, 660, 1.0);
    Add({first, command, second, pause, third});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    // The start-next point of the first item triggers two steps in one go: the command is carried
    // out and marked as played, and the second item starts without a further point being reached.
    RenderTo(Frame(1.0));
    ASSERT_TRUE(WaitFor([&] { return State(second.Get()) == pisPlaying; }));
    EXPECT_EQ(State(command.Get()), pisPlayed);
    EXPECT_TRUE(WaitForMessage(fCommands, MSG_EXECUTE, QStringLiteral("TEST COMMAND")));
    // The command used no player: the second item took the first's.
    EXPECT_EQ(control.GetPlayerOfItem(second.Get()), 0);

    RenderTo(Frame(2.0));
    ASSERT_TRUE(WaitFor([&] { return State(pause.Get()) == pisPlayed; }));
    EXPECT_FALSE(control.GetAutomationPlaying());
    // Well past the end of the second item, so the third stays unplayed because of the break and
    // not because its turn has not come.
    RenderTo(Frame(3.5));
    Settle();
    EXPECT_EQ(State(third.Get()), pisNormal);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    EXPECT_TRUE(WaitFor([&] { return State(third.Get()) == pisPlaying; }));
}

TEST_F(PlaybackControlTest, PrebufferingKeepsItsCountAndFlagsAnItemThatCannotBeBuiltOnce)
{
    Configure(QStringLiteral("PrebufferCount"), 2);
    TPlaybackControl& control = MakeControl();
    EXPECT_EQ(control.GetPrebufferCount(), 2);
    // The base item class on a file that does not exist, so building its control fails.
    const TRef<TTestFileItem> missing =
        MakeInstanceObject<TTestFileItem>(&fInstance, fFactory.get(), Path(QStringLiteral("missing.wav")));
    missing->SetTitle(QStringLiteral("Missing"));
    Add({missing, Tone(QStringLiteral("A"), 1.0, 440, 0.5), Tone(QStringLiteral("B"), 1.0, 550, 0.5),
         Tone(QStringLiteral("C"), 1.0, 660, 0.5)});
    // The failed item does not use up the count of 2: the two items after it are both prebuffered.
    ASSERT_TRUE(WaitFor([&] { return control.GetSourceControl(1) && control.GetSourceControl(2); }));
    ASSERT_TRUE(WaitFor([&] { return control.GetMetadata(0)->GetStatusFlags().Contains(pisfPrebufferError); }));
    Settle();
    EXPECT_FALSE(control.GetSourceControl(0));
    // Two idle ones are enough.
    EXPECT_FALSE(control.GetSourceControl(3));
    EXPECT_FALSE(control.GetMetadata(1)->GetStatusFlags().Contains(pisfPrebuffering));
    int errors = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Message.startsWith(QStringLiteral("Error prebuffering item \"Missing\": ")))
            ++errors;
    // The flag stays on the item, so later runs of the rules neither try it again nor log it
    // again.
    EXPECT_EQ(errors, 1);
    // A changed item loses its prebuffered control and gets a new one.
    const TRef<ISourceControl> before = control.GetSourceControl(1);
    control.GetItem(1)->InvalidateEx(cdPIContent);
    ASSERT_TRUE(WaitFor([&] {
        // Holding the old control in before keeps its address from being reused, so a different
        // pointer really means a new object.
        const TRef<ISourceControl> now = control.GetSourceControl(1);
        return now && now != before;
    }));
}

TEST_F(PlaybackControlTest, PrebufferCountZeroPrebuffersNothing)
{
    Configure(QStringLiteral("PrebufferCount"), 0);
    TPlaybackControl& control = MakeControl();
    Add({Tone(QStringLiteral("A"), 1.0, 440, 0.5), Tone(QStringLiteral("B"), 1.0, 550, 0.5)});
    // There is no event to wait for when nothing should happen, so the test gives the threads time
    // before it looks.
    Settle();
    EXPECT_FALSE(control.GetSourceControl(0));
    EXPECT_FALSE(control.GetSourceControl(1));
}

TEST_F(PlaybackControlTest, SwitchingAutomationFollowsTheOptionsAndReportsItself)
{
    fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("Playlist0"), QStringLiteral("AllowAutomation"),
                        false);
    // More than the control allows: the count is limited to 8.
    Configure(QStringLiteral("PlayerCount"), 12);
    {
        TPlaybackControl& control = MakeControl();
        EXPECT_EQ(control.GetPlayerCount(), 8);
        control.SetAutomation(true);
        EXPECT_FALSE(control.GetAutomation());
        Settle();
        EXPECT_EQ(MessageCount(MSG_PLAYBACKCONTROL_AUTOMATIONON), 0);
    }
    fControl = nullptr;
    // Written after the first control is gone, so the second one is created with automation
    // allowed. The block above ends its reference before fControl is cleared.
    fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("Playlist0"), QStringLiteral("AllowAutomation"),
                        true);
    TPlaybackControl& control = MakeControl();
    EXPECT_EQ(control.GetOptions(), DefaultPlaybackControlOptions());
    // Pins the default set as a number, so that a changed default or a moved option bit shows up
    // here.
    EXPECT_EQ(DefaultPlaybackControlOptions().Mask(), 6415u);
    // The logic engine takes values on its own queue.
    const auto modeIs = [&](const QString& iValue) {
        return WaitFor([&] {
            TParameterValue mode;
            return fLogicEngine->TryGetParameterValue(QStringLiteral("Playlist/Playlist 1/Mode"), mode)
                   && mode.ToString() == iValue;
        });
    };
    EXPECT_TRUE(modeIs(QStringLiteral("ASSIST")));
    control.SetAutomation(true);
    EXPECT_EQ(control.GetAutomationPlayer(), 0);
    EXPECT_TRUE(modeIs(QStringLiteral("AUTO")));
    ASSERT_TRUE(WaitForMessage(fObserver, MSG_PLAYBACKCONTROL_AUTOMATIONON, 0));
    control.SetAutomation(false);
    ASSERT_TRUE(WaitForMessage(fObserver, MSG_PLAYBACKCONTROL_AUTOMATIONOFF, 0));
    // An item in no player.
    Add({Tone(QStringLiteral("A"), 1.0, 440, 0.5)});
    // The three variables begin with values that differ from the expected ones, so the checks pass
    // only if the call writes each of them.
    TPlaybackState state = pbsPlaying;
    int player = 5;
    double position = 0.0;
    control.GetItemPlaybackState(0, state, player, position);
    EXPECT_EQ(state, pbsNone);
    EXPECT_EQ(player, -1);
    EXPECT_EQ(position, -1.0);
    EXPECT_EQ(control.GetNextIndex(), 0);
}

TEST_F(PlaybackControlTest, SwitchingAutomationOnTakesThePlayerWithMostTimeLeftAndSkipsWhatEnded)
{
    Configure(QStringLiteral("PlayerCount"), 3);
    // Without prebuffering, the sources on air come from the DoOpen calls below and nothing else.
    Configure(QStringLiteral("PrebufferCount"), 0);
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> shorter = Tone(QStringLiteral("Shorter"), 3.0, 440, 2.5);
    const TRef<TTestFileItem> longer = Tone(QStringLiteral("Longer"), 6.0, 550, 5.5);
    const TRef<TTestFileItem> ended = Tone(QStringLiteral("Ended"), 0.3, 660, 0.2);
    // Assist mode would unload (or rewind) the player at its end itself.
    TOrdinaryPlayerControl& endingPlayer = *control.Player(2);
    endingPlayer.SetOptions(
        TPlayerControlOptions(endingPlayer.GetOptions()).Exclude(poAutoUnloadEOF).Exclude(poAutoStopOnEOF));
    Add({shorter, longer, ended});
    StartRender();
    const QList<TRef<TTestFileItem>> held{shorter, longer, ended};
    for (int player = 0; player < 3; ++player) {
        // Opens and starts the players directly, as in assist mode, so automation finds three
        // players that are already in use.
        control.Player(player)->DoOpen(held[player].Get(), control.GetMetadata(player).Get(), nullptr, false);
        ASSERT_TRUE(control.Player(player)->DoStart());
    }
    RenderTo(Frame(0.5));
    ASSERT_TRUE(WaitFor([&] { return control.Player(2)->GetState() == psEOF; }));
    control.SetAutomation(true);
    // At 0.5 s, about 2.5 s of the shorter item and 5.5 s of the longer one are left, so player 1
    // is taken over and keeps playing without a call to AutomationPlay.
    EXPECT_EQ(control.GetAutomationPlayer(), 1);
    EXPECT_TRUE(control.GetAutomationPlaying());
    EXPECT_EQ(State(ended.Get()), pisSkipped);
    EXPECT_EQ(control.Player(2)->GetState(), psEmpty);
    TPlaybackState state = pbsNone;
    int player = -1;
    double position = 0.0;
    control.GetItemPlaybackState(1, state, player, position);
    EXPECT_EQ(state, pbsPlaying);
    EXPECT_EQ(player, 1);
    // All three players started at frame 0, so the position is the rendered time, here about 0.5
    // s.
    EXPECT_NEAR(position, double(fFrames) / fRate, 0.05);
}

TEST_F(PlaybackControlTest, AnOverflowedItemIsPassedByTheAutomaticStartButStartsOnAnExplicitNext)
{
    for (const bool explicitNext : {false, true}) {
        SCOPED_TRACE(explicitNext ? "explicit next" : "automatic start");
        TPlaybackControl& control = MakeControl();
        const TRef<TTestFileItem> running = Tone(QStringLiteral("Running"), 10.0, 440, 1.0);
        const TRef<TTestFileItem> overflow = Tone(QStringLiteral("Overflow"), 5.0, 550, 4.0);
        const TRef<TTestFileItem> fixed = Tone(QStringLiteral("Fixed"), 2.0, 660, 1.0);
        fixed->SetTiming(timHard);
        fixed->SetFixTime(TDateTime(0.5 + 8.0 / cSecondsPerDay));
        Add({running, overflow, fixed});
        control.SetAutomation(true);
        RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
        ASSERT_EQ(State(running.Get()), pisPlaying);
        // What follows depends on this flag; without it both passes would test an ordinary start.
        ASSERT_TRUE(control.GetMetadataOfItem(overflow.Get())->GetStatusFlags().Contains(pisfOverflow));
        if (explicitNext) {
            // No frame is rendered in this pass, so the start can come only from the call and not
            // from the start-next point.
            control.AutomationNext();
            EXPECT_TRUE(WaitFor([&] { return State(overflow.Get()) == pisPlaying; }))
                << "overflow " << int(State(overflow.Get())) << ", running " << int(State(running.Get()))
                << ", players " << int(control.Player(0)->GetState()) << " " << int(control.Player(1)->GetState());
        } else {
            StartRender();
            RenderTo(Frame(1.0));
            ASSERT_TRUE(WaitFor([&] { return State(overflow.Get()) == pisSkipped; }));
            EXPECT_EQ(State(fixed.Get()), pisNormal);
            // The silence put in before the fixed item overflows too: it is
            // passed over once, and no other follows it.
            ASSERT_TRUE(WaitFor([&] { return control.GetCount() == 4; }));
            Settle();
            EXPECT_EQ(control.GetCount(), 4);
            EXPECT_EQ(State(control.GetItem(2).Get()), pisSkipped);
            EXPECT_EQ(State(running.Get()), pisPlaying);
            EXPECT_EQ(State(fixed.Get()), pisNormal);
            FinishRender();
        }
        fControl = nullptr;
        // The clock is derived from the frame count, so both go back together and the fixed time
        // of 8 s lies ahead again in the second pass.
        fFrames = 0;
        fInstance.SetNow(TDateTime(cStart));
    }
}

TEST_F(PlaybackControlTest, AForcedNextStartsAFixedItemAtOnceAndTheWaitHoldsAgainAfterwards)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> opener = Tone(QStringLiteral("Opener"), 3.0, 440, 2.5);
    const TRef<TTestFileItem> fixed = Tone(QStringLiteral("Fixed"), 2.0, 550, 1.0);
    fixed->SetTiming(timHard);
    // Far ahead at 20 s, so a start at 0.5 s shows that the forced call ignored the fixed time and
    // did not run the empty actions.
    fixed->SetFixTime(TDateTime(0.5 + 20.0 / cSecondsPerDay));
    const TRef<TTestFileItem> later = Tone(QStringLiteral("Later"), 2.0, 660, 1.0);
    later->SetTiming(timHard);
    later->SetFixTime(TDateTime(0.5 + 40.0 / cSecondsPerDay));
    Add({opener, fixed, later});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    RenderTo(Frame(0.5));
    control.AutomationForceNext();
    EXPECT_TRUE(WaitFor([&] { return State(fixed.Get()) == pisPlaying; }));
    EXPECT_EQ(fActionRuns.Sync.load(), 0);
    // The forced item started at about 0.5 s with its start-next point at 1.0 s, so by 1.6 s the
    // next item is due and meets its own fixed time at 40 s.
    RenderTo(Frame(1.6));
    // The next fixed item waits again: the empty actions run for it.
    ASSERT_TRUE(WaitFor([&] { return fActionRuns.Sync.load() == 1; }));
    EXPECT_EQ(State(later.Get()), pisNormal);
}

TEST_F(PlaybackControlTest, AnItemWithoutOverlapWaitsForThePreviousItemToEnd)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> first = Tone(QStringLiteral("First"), 1.0, 440, 0.5);
    const TRef<TTestFileItem> second = Tone(QStringLiteral("Second"), 1.0, 550, 0.5);
    TPlaylistItemOptions options = second->GetOptions();
    second->SetOptions(options.Include(pioNoOverlap));
    Add({first, second});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    // The first item's start-next point was at 0.5 s. At 0.9 s an ordinary item would already be
    // playing.
    RenderTo(Frame(0.9));
    Settle();
    EXPECT_EQ(State(second.Get()), pisNormal);
    RenderTo(Frame(1.1));
    ASSERT_TRUE(WaitFor([&] { return State(second.Get()) == pisPlaying; }));
    EXPECT_EQ(State(first.Get()), pisPlayed);
    EXPECT_TRUE(control.GetBackgroundSourceControls().empty());
}

TEST_F(PlaybackControlTest, NoFreePlayerIsLoggedOnceAndTheListPlaysOnOnceOneIsFree)
{
    Configure(QStringLiteral("PlayerCount"), 1);
    // Keeps automation from simply claiming the one player there is, so it has to look for a free
    // one.
    fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("Playlist0"),
                        QStringLiteral("AutomationSinglePlayer"), false);
    TPlaybackControl& control = MakeControl();
    const TRef<TTestFileItem> listed = Tone(QStringLiteral("Listed"), 1.0, 550, 0.5);
    Add({listed});
    // A player busy with an item that is not in the list.
    const TRef<TTestFileItem> foreign = Tone(QStringLiteral("Foreign"), 1.0, 440, 0.2);
    StartRender();
    // No metadata is passed because the item does not belong to the list.
    control.Player(0)->DoOpen(foreign.Get(), nullptr, nullptr, false);
    ASSERT_TRUE(control.Player(0)->DoStart());
    control.SetAutomation(true);
    EXPECT_EQ(control.GetAutomationPlayer(), -1);
    RenderTo(Frame(0.6));
    ASSERT_TRUE(WaitFor([&] { return LogCount(QStringLiteral("Fatal error: Did not find a player!")) == 1; }));
    // Another run of the rules finds the same shortage and must not log it a second time.
    control.Invalidate();
    Settle();
    EXPECT_EQ(LogCount(QStringLiteral("Fatal error: Did not find a player!")), 1);
    EXPECT_EQ(State(listed.Get()), pisNormal);
    // The foreign item ends at 1.0 s and frees the player; the listed item then starts without
    // another call to play.
    RenderTo(Frame(1.1));
    ASSERT_TRUE(WaitFor([&] { return State(listed.Get()) == pisPlaying; }));
}

// A list that ran empty in automation, then a list loaded into it: the
// load starts its first item only while automation is on and playing; in
// assist mode and with automation stopped it waits, and what the buttons
// read (the control's snapshot) says so.
TEST_F(PlaybackControlTest, AListLoadedAfterTheListRanEmptyStartsOnlyWhileAutomationPlays)
{
    TPlaybackControl& control = MakeControl();
    Add({Tone(QStringLiteral("Opener"), 0.5, 440, 0.5)});
    StartRender();
    control.SetAutomation(true);
    RunAndWaitForRules(control, [&] { control.AutomationPlay(); });
    RenderTo(Frame(1.0));
    ASSERT_TRUE(WaitFor([&] { return !control.IsPlaying(); }));
    WaitForRules(control);

    // New content in one update, as a load replaces it.
    const auto load = [&](const QString& iTitle, bool iStarts) {
        {
            // The list is cleared and filled inside one scope, so the control sees one list
            // replaced by another and not an empty list in between.
            const TUpdateScope<TPlaybackControl> update(control);
            control.Clear();
            control.Add(Tone(iTitle, 2.0, 660, 1.5).Get());
        }
        WaitForRules(control);
        // Relative to the current position, because the helper runs once for each row and the
        // render goes on from row to row.
        RenderTo(fFrames + Frame(0.3));
        WaitForRules(control);
        // A start may wait for the player's load on its own thread, which a
        // loaded machine delays past the rules' quiet moment.
        return iStarts ? WaitFor([&] { return control.IsPlaying(); }) : control.IsPlaying();
    };
    struct TRow
    {
        const char* Name;
        std::function<void()> Mode;
        bool Starts;
    };
    const TRow rows[] = {
        {"assist mode", [&] { control.SetAutomation(false); }, false},
        {"automation stopped", [&] { control.SetAutomation(true); }, false},
        {"automation playing", [&] { control.AutomationPlay(); }, true},
    };
    // The rows build on each other and must stay in this order: the first turns automation off,
    // the second turns it on without playing, and the third starts it.
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        row.Mode();
        WaitForRules(control);
        const TPlaybackControlSnapshot snapshot = control.GetControlSnapshot();
        EXPECT_EQ(snapshot.AutomationPlaying, row.Starts);
        EXPECT_EQ(load(QString::fromLatin1(row.Name), row.Starts), row.Starts);
    }
    FinishRender();
}
