/*
 * Tests the state handling that audio sources share, without any real audio. TJournalSource
 * records the hooks the base class calls and exposes its protected end, cue and message functions,
 * so a test can play the part of the audio engine. The fixture's item, action lists and logger
 * count what a play causes: tickets opened and closed, actions run, ItemStarted calls. A test
 * usually makes a source, drives it through starts, stops and ends, and compares these records
 * with the source's playing state and the messages its observers received.
 */
#include "Playlist/Sources/BaseAudioSource.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/AudioSourceTestSupport.h"
#include "Playlist/Items/DummyPlaylistItem.h"
#include "Playlist/Fakes/FakeCueDataItems.h"
#include "Playlist/PlaylistItemTestSupport.h"
#include "Playlist/Items/CueData/TrackCueDataItem.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"

#include <QStringList>

#include <functional>

#include <gtest/gtest.h>

namespace {

// An item that hears when a logged play starts.
class TNotifiedItem final : public TDummyPlaylistItem, public virtual INotifyItemStarted
{
    KV_CLASS(TNotifiedItem, TDummyPlaylistItem)

public:
    using TDummyPlaylistItem::TDummyPlaylistItem;

    // Counts the calls only; the test class compares this with the number of plays it started.
    void ItemStarted(IAudioSource*) override { ++StartedCount; }
    int StartedCount = 0;

private:
    ~TNotifiedItem() override = default;
};
KV_DEFINE_CLASS(TNotifiedItem, [](TClassInfoBuilder<TNotifiedItem>& b) {
    // The fixture asks the factory for the item by this ID, so the two strings have to agree.
    b.Attribute(ClassIDAttribute(QStringLiteral("NotifiedItem")));
})

// Writes each hook it runs to a journal; a hook named in Failing raises.
class TJournalSource : public TBaseAudioSource
{
    KV_CLASS(TJournalSource, TBaseAudioSource)

public:
    using TBaseAudioSource::TBaseAudioSource;

    // Holds the hooks in the order they ran, each with its argument, such as "FadeOut 2.5".
    QStringList Journal;
    // Entries are compared with the whole journal text, so a hook with an argument has to be
    // listed with it: "Volume -3", not "Volume".
    QStringList Failing;

    // What a sync of the audio engine would end in.
    void ReachEndOfFile() { EndOfFile(); }
    void ReachEndOfFade() { EndOfFade(); }
    void Reach(ICueDataItem* iItem) { CueDataItemReached(iItem); }
    void Queue(TMessageType iType) { QueueMessage(iType); }
    void Disable(TAudioSourceOptions iOptions) { SetDisabledOptions(iOptions); }

protected:
    void DoStart() override { Note(QStringLiteral("Start")); }
    void DoPause() override { Note(QStringLiteral("Pause")); }
    void DoStop() override { Note(QStringLiteral("Stop")); }
    void DoFadeOut(double iDuration) override { Note(QStringLiteral("FadeOut %1").arg(iDuration)); }
    void DoSetVolume(double iValue) override { Note(QStringLiteral("Volume %1").arg(iValue)); }
    void DoSetAmplification(double iValue) override { Note(QStringLiteral("Amplification %1").arg(iValue)); }
    void DoSetTempo(double iValue) override { Note(QStringLiteral("Tempo %1").arg(iValue)); }
    void DoSetPitch(double iValue) override { Note(QStringLiteral("Pitch %1").arg(iValue)); }
    void DoSetPreroll(double iValue) override { Note(QStringLiteral("Preroll %1").arg(iValue)); }
    void DoSetNextItemPreroll(double iValue) override { Note(QStringLiteral("NextItemPreroll %1").arg(iValue)); }
    void DoSetOptions(TAudioSourceOptions iValue) override
    {
        // The base class does its part first, so the options are already applied when the hook is
        // noted or raises.
        TBaseAudioSource::DoSetOptions(iValue);
        Note(QStringLiteral("Options %1").arg(iValue.Mask()));
    }

private:
    // The entry is written before the exception is thrown, so a failing hook still shows up in the
    // journal.
    void Note(const QString& iHook)
    {
        Journal.append(iHook);
        if (Failing.contains(iHook))
            throw EMessage(iHook + QStringLiteral(" failed"));
    }
};
KV_DEFINE_CLASS(TJournalSource, [](TClassInfoBuilder<TJournalSource>&) {})

// A device whose sinks are muted or not; it may fail to open.
class TFakeDevice final : public TRefCounted, public IPlaybackDevice
{
public:
    explicit TFakeDevice(bool iOpens) : fOpens(iOpens) {}

    QString GetDeviceClass() const override { return QStringLiteral("NOAUDIO"); }
    QString GetID() const override { return QStringLiteral("NOAUDIO:test"); }
    QString GetDisplayName() const override { return GetID(); }
    QString GetSummary() const override { return GetID(); }
    int GetSortOrder() const override { return 0; }
    TPlaybackDeviceCapabilities GetCapabilities() const override { return {}; }
    int GetChannelCount() const override { return 2; }
    int GetRegionCount() const override { return 1; }
    TRef<IInterface> GetLocker() override { return {}; }
    // Each successful call returns a new sink, which lets a test tell a changed device from a kept
    // one by comparing pointers.
    TRef<IAudioSink> Open() override
    {
        if (!fOpens)
            throw EMessage(QStringLiteral("Device cannot be opened"));
        return MakeRef<TFakeSink>();
    }
    bool IsMuted() const override { return false; }

private:
    ~TFakeDevice() override = default;

    bool fOpens;
};

class BaseAudioSourceTest : public ::testing::Test
{
protected:
    BaseAudioSourceTest()
    {
        // The logger is connected before any source exists, so the sources made by the tests
        // report to it.
        fEnvironment.Instance().SetLogger(fLogger.Get());
        // The class has to be provided before the Create call below can find it.
        ProvideClass(&fEnvironment.Factory(), ClassOf<TNotifiedItem>(), 0);
        fItem = QueryForced<TNotifiedItem>(fEnvironment.Create(QStringLiteral("NotifiedItem")));
        fItem->SetTitle(QStringLiteral("Song"));
        fItem->SetItemType(pitMusic);
        StartActions().SetName(QStringLiteral("on"));
        StopActions().SetName(QStringLiteral("off"));
    }
    // Runs before the members are destroyed, so the instance lets go of the logger while both
    // still exist.
    ~BaseAudioSourceTest() override { fEnvironment.Instance().SetLogger(nullptr); }

    // By default both logging and action lists are on; a test that wants a source without these
    // effects passes an empty set.
    TRef<TJournalSource> MakeSource(TAudioSourceOptions iOptions = {asoLogging, asoWorkActionLists})
    {
        const TRef<TJournalSource> source = MakeInstanceObject<TJournalSource>(&fEnvironment.Instance(),
                                                                               TRef<IPlaylistItem>(fItem));
        source->SetOptions(iOptions);
        // SetOptions has just run a hook if it changed anything, and that entry would otherwise
        // head every journal a test compares.
        source->Journal.clear();
        return source;
    }
    // The cast to a reference throws std::bad_cast if the environment ever supplies another kind
    // of action list, instead of giving a null pointer.
    TFakeActionList& StartActions() { return dynamic_cast<TFakeActionList&>(*fItem->GetStartActions()); }
    TFakeActionList& StopActions() { return dynamic_cast<TFakeActionList&>(*fItem->GetStopActions()); }
    TRef<TTrackCueDataItem> MakeTrack(const QString& iTitle, TPlaylistItemType iType)
    {
        const TRef<TTrackCueDataItem> track = MakeInstanceObject<TTrackCueDataItem>(&fEnvironment.Instance());
        track->SetTitle(iTitle);
        track->SetFilename(QStringLiteral("/music/") + iTitle + QStringLiteral(".wav"));
        track->SetItemType(iType);
        return track;
    }

    TItemTestEnvironment fEnvironment;
    TRef<TRecordingLogger> fLogger = MakeRef<TRecordingLogger>();
    TRef<TNotifiedItem> fItem;
};

} // namespace

TEST_F(BaseAudioSourceTest, HooksRunOnlyWhenTheValueChanges)
{
    const TRef<TJournalSource> source = MakeSource({});
    // The second round sets the same values again and must add nothing, so 14 calls leave seven
    // journal entries.
    for (int round = 0; round < 2; ++round) {
        source->SetVolume(-3.0);
        source->SetAmplification(2.0);
        source->SetTempo(5.0);
        source->SetPitch(-1.0);
        source->SetPreroll(0.5);
        source->SetNextItemPreroll(1.5);
        source->SetOptions({asoLoop});
    }
    EXPECT_EQ(source->Journal, (QStringList{"Volume -3", "Amplification 2", "Tempo 5", "Pitch -1", "Preroll 0.5",
                                            "NextItemPreroll 1.5", "Options 4"}));
    EXPECT_EQ(source->GetVolume(), -3.0);
    EXPECT_EQ(source->GetNextItemPreroll(), 1.5);
    source->SetRegion(7);
    EXPECT_EQ(source->GetRegion(), 7);
}

// The state table: only changes of the playing state have effects, and the
// play's ticket and actions follow them.
TEST_F(BaseAudioSourceTest, TheStateTableTakesTicketsAndRunsActionsOncePerPlay)
{
    const TRef<TJournalSource> source = MakeSource();
    // The region is part of the log entry: 3 appears as "r3" below, while a source left alone logs
    // "r0".
    source->SetRegion(3);
    // Nothing is playing yet, so none of these three calls may reach its hook.
    source->FadeOut(2.5);
    source->Stop();
    source->Pause();
    EXPECT_TRUE(source->Journal.isEmpty());

    source->Start();
    // Starting a playing source has no effect: one ticket, one ItemStarted and one run of the
    // start actions.
    source->Start();
    // A fade-out reaches its hook but does not end the play; only the end of the fade would.
    source->FadeOut(2.5);
    EXPECT_TRUE(source->GetIsPlaying());
    EXPECT_EQ(fItem->StartedCount, 1);
    EXPECT_EQ(fLogger->Journal(), QStringList{"start Song r3"});
    EXPECT_EQ(StartActions().RunCount(), 1);

    // A pause ends the play for the log and the actions just as a stop does.
    source->Pause();
    EXPECT_FALSE(source->GetIsPlaying());
    EXPECT_EQ(fLogger->Journal(), (QStringList{"start Song r3", "stop Song"}));
    EXPECT_EQ(StopActions().RunCount(), 1);
    // The source already counts as stopped after the pause, so the Stop hook is not called and the
    // stop actions do not run again.
    source->Stop();
    EXPECT_EQ(StopActions().RunCount(), 1);

    // Starting after a pause is a new play with its own ticket, which brings both action counts to
    // two.
    source->Start();
    source->Stop();
    EXPECT_EQ(source->Journal, (QStringList{"Start", "FadeOut 2.5", "Pause", "Start", "Stop"}));
    EXPECT_EQ(fLogger->OpenTickets(), 0);
    EXPECT_EQ(StartActions().RunCount(), 2);
    EXPECT_EQ(StopActions().RunCount(), 2);
}

TEST_F(BaseAudioSourceTest, EndsSendTheirMessageAlsoWhenNotPlaying)
{
    TPostRecorder observer(fEnvironment.Instance().Dispatcher());
    const TRef<TJournalSource> source = MakeSource();
    source->AddObserver(observer.Handle());
    // With nothing playing, an end only sends its message; it calls no hook and runs no stop
    // actions.
    source->ReachEndOfFile();
    source->ReachEndOfFade();
    EXPECT_EQ(StopActions().RunCount(), 0);
    EXPECT_TRUE(source->Journal.isEmpty());

    source->Start();
    // While playing, the end of the file goes through the Stop hook and closes the play like a
    // stop.
    source->ReachEndOfFile();
    EXPECT_FALSE(source->GetIsPlaying());
    EXPECT_EQ(source->Journal, (QStringList{"Start", "Stop"}));
    EXPECT_EQ(StopActions().RunCount(), 1);
    EXPECT_EQ(fLogger->OpenTickets(), 0);
    const QList<TMessageRec> messages = observer.Messages();
    // Two messages come from the ends of the idle source and one from the end of the play, in that
    // order.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[0].MessageType, MSG_AUDIOSOURCE_EOF);
    EXPECT_EQ(messages[1].MessageType, MSG_AUDIOSOURCE_ENDOFFADE);
    EXPECT_EQ(messages[2].MessageType, MSG_AUDIOSOURCE_EOF);
    EXPECT_EQ(messages[2].Sender, source->GetObjectID());
}

// Observers hear nothing before the outermost update ends, then every
// queued message in order, the source already in its new state.
TEST_F(BaseAudioSourceTest, QueuedMessagesLeaveInOrderAfterTheOutermostUpdate)
{
    TPostRecorder observer(fEnvironment.Instance().Dispatcher());
    const TRef<TJournalSource> source = MakeSource();
    source->AddObserver(observer.Handle());
    source->Start();
    {
        // The scope ends the update in its destructor, so the surrounding braces decide when the
        // messages leave.
        const TUpdateScope<TJournalSource> update(*source);
        source->Queue(MSG_AUDIOSOURCE_MARKER);
        source->Reach(MakeCueDataItem<TFakeEOFWarningCueDataItem>(&fEnvironment.Instance(), 1.0).Get());
        // The play ends inside the update, but its message has to wait behind the two queued
        // before it.
        source->ReachEndOfFile();
        source->Reach(MakeCueDataItem<TFakeNextItemPrerollCueDataItem>(&fEnvironment.Instance(), 2.0).Get());
        EXPECT_TRUE(observer.Messages().isEmpty());
    }
    QList<TMessageType> types;
    for (const TMessageRec& message : observer.Messages())
        types.append(message.MessageType);
    // Each kind of cue item turns into its own message type, and the marker queued directly keeps
    // its place at the front.
    EXPECT_EQ(types, (QList<TMessageType>{MSG_AUDIOSOURCE_MARKER, MSG_AUDIOSOURCE_CUEDATA_EOFWARNING,
                                          MSG_AUDIOSOURCE_EOF, MSG_AUDIOSOURCE_CUEDATA_NEXTITEMPREROLL}));
    EXPECT_EQ(fLogger->OpenTickets(), 0);
}

TEST_F(BaseAudioSourceTest, TrackMarkersAreLoggedFromOneToTheNext)
{
    const TRef<TJournalSource> source = MakeSource();
    // An unmuted sink is needed here, because without one track markers are not logged at all.
    source->Attach(MakeRef<TFakeSink>(false).Get());
    source->Start();
    source->Reach(MakeTrack(QStringLiteral("First"), pitUnknown).Get());
    // The second track closes the first one's ticket before opening its own; the ticket of the
    // song stays open throughout.
    source->Reach(MakeTrack(QStringLiteral("Second"), pitJingle).Get());
    EXPECT_EQ(fLogger->Journal(), (QStringList{"start Song r0", "start First r0", "stop First", "start Second r0"}));
    // An unknown type is the played item's.
    EXPECT_EQ(fLogger->Types(), (QList<TPlaylistItemType>{pitMusic, pitMusic, pitJingle}));

    // The item says it is not to be logged: the current track goes on.
    fItem->SetOptions({pioNoLogging});
    // The two open tickets are those of the song and of "Second"; "Third" neither opens one nor
    // closes the current track.
    source->Reach(MakeTrack(QStringLiteral("Third"), pitMusic).Get());
    EXPECT_EQ(fLogger->OpenTickets(), 2);

    // The track is closed before the song that contains it. The first four journal entries were
    // compared above, hence mid(4).
    source->Stop();
    EXPECT_EQ(fLogger->OpenTickets(), 0);
    EXPECT_EQ(fLogger->Journal().mid(4), (QStringList{"stop Second", "stop Song"}));
}

TEST_F(BaseAudioSourceTest, AMutedSinkLogsThePlayUnforwardedAndNoTracks)
{
    const TRef<TJournalSource> source = MakeSource();
    source->Start();
    // No sink is attached yet, so the track is not logged, although the play itself is.
    source->Reach(MakeTrack(QStringLiteral("NoSink"), pitMusic).Get());
    source->Stop();
    // A muted sink still logs the play, marked as muted, but again no track.
    source->Attach(MakeRef<TFakeSink>(true).Get());
    source->Start();
    source->Reach(MakeTrack(QStringLiteral("Muted"), pitMusic).Get());
    EXPECT_EQ(fLogger->Journal(), (QStringList{"start Song r0", "stop Song", "start Song r0 muted"}));
}

TEST_F(BaseAudioSourceTest, DisabledOptionsAreReportedButNeverTakeEffect)
{
    const TRef<TJournalSource> source = MakeSource({});
    // Disabling comes before setting, and yet GetOptions returns the full set: what was asked for
    // and what takes effect are kept apart.
    source->Disable({asoLogging, asoWorkActionLists});
    source->SetOptions({asoLogging, asoWorkActionLists});
    EXPECT_EQ(source->GetOptions(), (TAudioSourceOptions{asoLogging, asoWorkActionLists}));
    source->Start();
    const TRef<TFakeActionsCueDataItem> actions =
        MakeCueDataItem<TFakeActionsCueDataItem>(&fEnvironment.Instance(), 1.0);
    // A disabled option also has to silence cue items: this one would run its action list, the
    // next would open a track ticket.
    source->Reach(actions.Get());
    source->Reach(MakeTrack(QStringLiteral("Track"), pitMusic).Get());
    source->Stop();
    EXPECT_EQ(fItem->StartedCount, 0);
    EXPECT_TRUE(fLogger->Journal().isEmpty());
    // Run counts cannot be negative, so a sum of zero means that none of the three lists ran.
    EXPECT_EQ(StartActions().RunCount() + StopActions().RunCount() + actions->RunCount(), 0);
}

TEST_F(BaseAudioSourceTest, ActionMarkersRunTheirListWithActionLists)
{
    // Logging is left out on purpose of the set, which shows that action lists work without it.
    const TRef<TJournalSource> source = MakeSource({asoWorkActionLists});
    const TRef<TFakeActionsCueDataItem> actions =
        MakeCueDataItem<TFakeActionsCueDataItem>(&fEnvironment.Instance(), 1.0);
    source->Start();
    source->Reach(actions.Get());
    EXPECT_EQ(actions->RunCount(), 1);
}

TEST_F(BaseAudioSourceTest, ThePublicLevelInfoShowsOneSilentChannelWhilePlaying)
{
    const TRef<TJournalSource> source = MakeSource();
    const TRef<ILevelInfo> levels = source->GetLevelInfo();
    // The same level object is asked before and after the start; it follows the source's state
    // rather than a copy taken when it was made.
    EXPECT_TRUE(levels->GetLevels().ChannelLevels.isEmpty());
    source->Start();
    const TLevelState playing = levels->GetLevels();
    // The base class measures nothing, so a playing source shows one channel with a peak of 0.
    ASSERT_EQ(playing.ChannelLevels.size(), 1);
    EXPECT_EQ(playing.ChannelLevels[0].Peak, 0.0f);
}

TEST(AudioSourceLevelInfoTest, ReportsNothingOnceItsSourceIsGone)
{
    TItemTestEnvironment environment;
    // The source has no item here, and it can still be started.
    TRef<TJournalSource> source = MakeInstanceObject<TJournalSource>(&environment.Instance(), TRef<IPlaylistItem>());
    const TRef<ILevelInfo> levels = source->GetLevelInfo();
    source->Start();
    EXPECT_EQ(levels->GetLevels().ChannelLevels.size(), 1);
    // Drops the only reference to the source. The level object does not keep the source alive and
    // has to answer with an empty list from then on.
    source = nullptr;
    EXPECT_TRUE(levels->GetLevels().ChannelLevels.isEmpty());
}

// A hook that raises while stopping must not leave the play open: the
// ticket goes (so the log counts the play up to now), the stop actions run,
// the end is still announced, and then the error reaches the caller.
TEST_F(BaseAudioSourceTest, ARaisingStopHookStillFinishesThePlay)
{
    // One way of ending a play: the hook that is made to fail, the call that leads to it, and the
    // message expected in spite of the failure. MSG_NONE stands for a call that announces nothing.
    struct TCase
    {
        const char* Name;
        QString Hook;
        std::function<void(TJournalSource&)> Call;
        TMessageType Message;
    };
    // Both ends of the engine run the Stop hook, so their rows name "Stop" as the failing hook;
    // only Pause has a hook of its own.
    const QList<TCase> cases{
        {"Stop", QStringLiteral("Stop"), [](TJournalSource& s) { s.Stop(); }, MSG_NONE},
        {"Pause", QStringLiteral("Pause"), [](TJournalSource& s) { s.Pause(); }, MSG_NONE},
        {"EndOfFile", QStringLiteral("Stop"), [](TJournalSource& s) { s.ReachEndOfFile(); }, MSG_AUDIOSOURCE_EOF},
        {"EndOfFade", QStringLiteral("Stop"), [](TJournalSource& s) { s.ReachEndOfFade(); },
         MSG_AUDIOSOURCE_ENDOFFADE},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPostRecorder observer(fEnvironment.Instance().Dispatcher());
        // Logger and action lists are shared by all cases. The log can be cleared, but the stop
        // count goes on, so it is compared with its value at the start of the case.
        fLogger->Clear();
        const int stopRuns = StopActions().RunCount();
        const TRef<TJournalSource> source = MakeSource();
        source->AddObserver(observer.Handle());
        source->Start();
        // No sink is attached, so this track leaves no entry and the journal holds just the start
        // and the stop of the song.
        source->Reach(MakeTrack(QStringLiteral("Track"), pitMusic).Get());
        // Set only after the start, so that the play is open when the hook raises.
        source->Failing = QStringList{c.Hook};
        EXPECT_THROW(c.Call(*source), EMessage);
        EXPECT_FALSE(source->GetIsPlaying());
        EXPECT_EQ(fLogger->OpenTickets(), 0);
        EXPECT_EQ(fLogger->Journal().mid(1), QStringList{"stop Song"});
        EXPECT_EQ(StopActions().RunCount(), stopRuns + 1);
        // An end still sends its message exactly once, while Stop and Pause send none.
        EXPECT_EQ(observer.MessagesOf(c.Message).size(), c.Message == MSG_NONE ? 0 : 1);
        // The source plays again as usual.
        source->Failing.clear();
        // Shows that the failure left no half-finished state behind that would make the source
        // ignore a new start.
        source->Start();
        EXPECT_TRUE(source->GetIsPlaying());
    }
}

TEST_F(BaseAudioSourceTest, ARaisingStartHookLeavesTheSourceStopped)
{
    const TRef<TJournalSource> source = MakeSource();
    source->Failing = QStringList{QStringLiteral("Start")};
    // The ticket and the start actions come after the hook, so a hook that raises leaves nothing
    // to close or undo, and no stop entry is expected.
    EXPECT_THROW(source->Start(), EMessage);
    EXPECT_FALSE(source->GetIsPlaying());
    EXPECT_TRUE(fLogger->Journal().isEmpty());
    EXPECT_EQ(StartActions().RunCount(), 0);
    // ItemStarted comes before the hook.
    EXPECT_EQ(fItem->StartedCount, 1);
}

TEST_F(BaseAudioSourceTest, WithoutPositionItIsNotCueable)
{
    const TRef<TJournalSource> source = MakeSource();
    EXPECT_FALSE(source->IsCueable());
    // Pairs each call with the exact message it has to raise; asking for a dynamic title has a
    // message of its own.
    const QList<std::pair<QString, std::function<void()>>> calls{
        {QStringLiteral("Source is not cueable"), [&] { source->GetPosition(); }},
        {QStringLiteral("Source is not cueable"), [&] { source->GetDuration(); }},
        {QStringLiteral("Source is not cueable"), [&] { source->SetPosition(1.0); }},
        {QStringLiteral("Source does not support dynamic titles."), [&] { source->GetDynamicTitle(); }},
    };
    for (const auto& [message, call] : calls) {
        try {
            call();
            // Records the failure and goes on, so the remaining calls are checked as well.
            ADD_FAILURE() << "no exception for " << message.toStdString();
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    // A dummy item is not cueable: there is nowhere to go back to.
    EXPECT_NO_THROW(source->Reset());
    // A file item is cueable, so Reset does try to go back to its start, and this source, which
    // has no position, raises.
    const TRef<IPlaylistItem> file = fEnvironment.Factory().CreateFilePlaylistItem(QStringLiteral("/a.wav"), {});
    const TRef<TJournalSource> ofFile = MakeInstanceObject<TJournalSource>(&fEnvironment.Instance(), file);
    EXPECT_THROW(ofFile->Reset(), EMessage);
}

TEST_F(BaseAudioSourceTest, ChangeDeviceMovesToANewSinkOrKeepsTheOld)
{
    const TRef<TJournalSource> source = MakeSource();
    const TRef<TFakeSink> first = MakeRef<TFakeSink>();
    source->Attach(first.Get());
    // Opening the new device fails, and the source must still hold its old sink afterwards. The
    // new sink therefore has to be open before the old one is given up.
    EXPECT_THROW(source->ChangeDevice(MakeRef<TFakeDevice>(false).Get()), EMessage);
    EXPECT_EQ(source->GetAttachedSink().Get(), first.Get());
    source->ChangeDevice(MakeRef<TFakeDevice>(true).Get());
    EXPECT_TRUE(source->GetAttachedSink());
    // Comparing with the first sink proves that the source really moved and did not just keep what
    // it had.
    EXPECT_NE(source->GetAttachedSink().Get(), first.Get());
    source->Detach();
    EXPECT_FALSE(source->GetAttachedSink());
}
