/*
 * Drives one playlist player through its life and checks what it reports back. A command takes one
 * of two ways: Start, Pause and the like ask the owner's handler, which answers with the matching
 * Do call, while the tests call the Do methods themselves to skip the owner. Results come back as
 * the player's own state, as messages gathered by an observer, as values in the logic engine and
 * as a snapshot. Messages and logic values arrive on another thread, so the tests wait for them
 * before they compare. Audio time advances through PlayFor, which makes positions predictable to
 * within a small tolerance.
 */
#include "Playout/OrdinaryPlayerControl.h"
#include "Playout/BaseSourceControl.h"

#include "Foundation/LevelTools.h"
#include "Foundation/Vocabularies.h"
#include "Playout/PlayoutTestSupport.h"
#include "Playout/PlayoutEnumerationTables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

// Player 2 of playlist 1, with an owner that carries out every simple
// command at once, as a playlist outside automation does.
class PlayerControlTest : public PlayoutTestBase
{
protected:
    // The base goes first because the player is built on its instance. The observer is attached
    // before the handler and before any open, so it gets the first state change too.
    void SetUp() override
    {
        PlayoutTestBase::SetUp();
        // Both indices count from zero, player first: 1, 0 is the second player of the first
        // playlist, which text commands address as "PLAYER 1-2".
        fPlayer = MakeOwnedInstanceObject<TOrdinaryPlayerControl>(&fInstance, TRef<IMutex>(), 1, 0);
        fPlayer->AddObserver(fObserver.Handle());
        // The player only asks; nothing happens until the handler calls the Do method. Each
        // command is logged before it is carried out. Compound commands are not among the cases,
        // since the player resolves them to simple ones before it asks.
        fPlayer->SetOnPlayerCommand([this](TPlayerControl* iSender, TPlayerCommand iCommand) {
            fCommands.append(iCommand);
            switch (iCommand) {
            case pcStart:
                iSender->DoStart();
                break;
            case pcPause:
                iSender->DoPause();
                break;
            case pcStop:
                iSender->DoStop();
                break;
            case pcFadeOut:
                iSender->DoFadeOut();
                break;
            case pcReset:
                iSender->DoReset();
                break;
            case pcClose:
                iSender->DoClose();
                break;
            case pcPFLOn:
                iSender->DoSetPFL(true);
                break;
            case pcPFLOff:
                iSender->DoSetPFL(false);
                break;
            default:
                break;
            }
        });
    }

    void TearDown() override
    {
        // The player goes before the base tears down what it was built on. Its handler also writes
        // to fCommands, which is declared after fPlayer and so would be destroyed before it.
        fPlayer = {};
        PlayoutTestBase::TearDown();
    }

    // The state changes the observer got, as (old, new).
    QList<QPair<int, int>> StateChanges() const
    {
        // Positions 0 to 2 of the message hold the ids, so the states start at 3. value() gives an
        // invalid variant for a missing entry, which reads as 0 instead of failing on a short
        // message.
        QList<QPair<int, int>> result;
        for (const TMessageRec& message : fObserver.Messages())
            if (message.MessageType == MSG_PLAYERCONTROL_STATECHANGE)
                result.append({message.Data.value(3).toInt(), message.Data.value(4).toInt()});
        return result;
    }

    // Goes through the whole list and keeps the latest match. With no match it returns a default
    // record, so callers assert the size of Data before they index into it.
    TMessageRec Last(TMessageType iType) const
    {
        TMessageRec found;
        for (const TMessageRec& message : fObserver.Messages())
            if (message.MessageType == iType)
                found = message;
        return found;
    }

    QString LogicValue(const QString& iName) const
    {
        TParameterValue value;
        if (!fLogicEngine->TryGetParameterValue(fPlayer->GetLogicEnginePrefix() + iName, value))
            return QStringLiteral("<none>");
        return value.ToString();
    }

    // Declared before the player, so it outlives it when the members are destroyed.
    TPostRecorder fObserver{fInstance.Dispatcher()};
    TOwnedInstanceObject<TOrdinaryPlayerControl> fPlayer;
    // Written by the owner's handler on the thread that delivers the
    // player's messages, read by the test.
    class TCommandLog
    {
    public:
        void append(TPlayerCommand iCommand)
        {
            const std::lock_guard lock(fLock);
            fList.append(iCommand);
        }
        void clear()
        {
            const std::lock_guard lock(fLock);
            fList.clear();
        }
        // Returns a copy made under the lock, so the caller can compare or walk it while the
        // handler goes on appending.
        QList<TPlayerCommand> Get() const
        {
            const std::lock_guard lock(fLock);
            return fList;
        }
        bool isEmpty() const { return Get().isEmpty(); }
        // Needs a log that is not empty; callers check isEmpty first. The two calls lock
        // separately, which works as long as nobody clears the log in between.
        TPlayerCommand first() const { return Get().first(); }

    private:
        mutable std::mutex fLock;
        QList<TPlayerCommand> fList;
    };
    TCommandLog fCommands;
};

} // namespace

TEST_F(PlayerControlTest, ASynchronousOpenWalksTheStatesWithTheirMessages)
{
    // Three seconds of tone: one second is played before the pause and 2.2 after it, 3.2 in total,
    // so the second stretch is sure to run past the end.
    const TRef<TTestFileItem> item = MakeItem(3.0);
    item->SetTitle(QStringLiteral("Tone"));
    fPlayer->DoOpen(item.Get(), nullptr, nullptr, false);
    ASSERT_EQ(fPlayer->GetState(), psLoaded) << fPlayer->GetErrorMessage().toStdString();
    fPlayer->Start();
    EXPECT_EQ(fPlayer->GetState(), psPlaying);
    PlayFor(1.0);
    fPlayer->Pause();
    EXPECT_EQ(fPlayer->GetState(), psPaused);
    EXPECT_NEAR(fPlayer->GetPosition(), 1.0, 0.06);
    fPlayer->Start();
    PlayFor(2.2);
    // The end of the file is noticed in the course of rendering, not by a call from this thread,
    // so the state has to be waited for.
    ASSERT_TRUE(WaitFor([&] { return fPlayer->GetState() == psEOF; }));
    // Start does nothing at the end of the file; after Reset it plays from the cue-in.
    fPlayer->Start();
    EXPECT_EQ(fPlayer->GetState(), psEOF);
    fPlayer->Reset();
    EXPECT_EQ(fPlayer->GetState(), psLoaded);
    EXPECT_NEAR(fPlayer->GetPosition(), 0.0, 1e-6);
    fPlayer->Start();
    fPlayer->FadeOut();
    EXPECT_EQ(fPlayer->GetState(), psFading);
    fPlayer->Stop();
    EXPECT_EQ(fPlayer->GetState(), psStopped);
    fPlayer->Close();
    EXPECT_EQ(fPlayer->GetState(), psEmpty);

    // The states above were read directly, but their messages come later. There are ten, because
    // the Start at the end of the file changes no state and so sends none.
    ASSERT_TRUE(WaitFor([&] { return StateChanges().size() >= 10; }));
    const QList<QPair<int, int>> expected{{psEmpty, psLoaded},   {psLoaded, psPlaying}, {psPlaying, psPaused},
                                          {psPaused, psPlaying}, {psPlaying, psEOF},    {psEOF, psLoaded},
                                          {psLoaded, psPlaying}, {psPlaying, psFading}, {psFading, psStopped},
                                          {psStopped, psEmpty}};
    QList<QPair<int, int>> seen = StateChanges();
    // Only the first ten changes are compared; the order matters as much as the pairs themselves.
    EXPECT_EQ(seen.mid(0, expected.size()), expected);

    // ids first: player type, playlist index, player index.
    const TMessageRec state = Last(MSG_PLAYERCONTROL_STATECHANGE);
    ASSERT_EQ(state.Data.size(), 7);
    EXPECT_EQ(state.Data[0].toInt(), int(ptOrdinaryPlayer));
    EXPECT_EQ(state.Data[1].toInt(), 0);
    EXPECT_EQ(state.Data[2].toInt(), 1);
    const TMessageRec start = Last(MSG_PLAYERCONTROL_START);
    ASSERT_EQ(start.Data.size(), 4);
    // Compared as IInterface pointers because that is the type the message carries; a pointer to
    // the concrete class may have a different address.
    EXPECT_EQ(start.Data[3].value<TRef<IInterface>>().Get(), static_cast<IInterface*>(item.Get()));
    const TMessageRec stop = Last(MSG_PLAYERCONTROL_STOP);
    ASSERT_EQ(stop.Data.size(), 5);
    EXPECT_GE(stop.Data[3].toDouble(), 0.0);
}

TEST_F(PlayerControlTest, AnAsynchronousOpenLoadsOnItsThreadAndAFailureEndsInError)
{
    // The last argument asks for the open on another thread: the call returns while the player is
    // still loading, and the source control is there once it is loaded.
    fPlayer->DoOpen(MakeItem(2.0).Get(), nullptr, nullptr, true);
    EXPECT_EQ(fPlayer->GetState(), psLoading);
    ASSERT_TRUE(WaitFor([&] { return fPlayer->GetState() == psLoaded; }));
    EXPECT_TRUE(fPlayer->GetOnAirSourceControl());
    fPlayer->DoClose();

    // No tone is made under this name, so the item is valid but its file cannot be opened.
    const TRef<TTestFileItem> missing =
        MakeInstanceObject<TTestFileItem>(&fInstance, fFactory.get(), Path(QStringLiteral("missing.wav")));
    fPlayer->DoOpen(missing.Get(), nullptr, nullptr, true);
    ASSERT_TRUE(WaitFor([&] { return fPlayer->GetState() == psError; }));
    EXPECT_FALSE(fPlayer->GetErrorMessage().isEmpty());
    // Opening again straight from the error state is allowed, and the synchronous way ends in the
    // same state as the asynchronous one.
    fPlayer->DoOpen(missing.Get(), nullptr, nullptr, false);
    EXPECT_EQ(fPlayer->GetState(), psError);

    // A build whose player was closed meanwhile changes nothing.
    fPlayer->DoClose();
    fPlayer->DoOpen(MakeItem(2.0, QStringLiteral("late.wav")).Get(), nullptr, nullptr, true);
    fPlayer->DoClose();
    // Gives the abandoned build time to finish and deliver its result. Without this the checks
    // could pass simply because the build had not come back yet.
    Settle();
    EXPECT_EQ(fPlayer->GetState(), psEmpty);
    EXPECT_FALSE(fPlayer->GetOnAirSourceControl());
}

TEST_F(PlayerControlTest, TheEOFWarningAndThePrerollPointReachThePlayerAtTheirTimes)
{
    // Both values are distances back from the end of the item. On 5 seconds, a warning of 2.0
    // falls at 3.0 and a preroll of 0.5 at 4.5.
    fPlayer->SetEOFWarning(2.0);
    fPlayer->SetNextItemPreroll(0.5);
    const TRef<TTestFileItem> item = MakeItem(5.0);
    fPlayer->DoOpen(item.Get(), nullptr, nullptr, false);
    const auto control = QueryForced<TBaseSourceControl>(fPlayer->GetOnAirSourceControl());
    EXPECT_NEAR(control->GetEOFWarningPosition(), 3.0, 1e-6);
    // A new next-item preroll alone moves no point: the next change of the item places it.
    item->SetTitle(QStringLiteral("Tone"));
    // The item's change reaches the player by message, so the new point shows up only after a
    // while.
    ASSERT_TRUE(WaitFor([&] { return std::abs(control->GetNextItemPrerollPosition() - 4.5) < 1e-6; }));
    fPlayer->Start();
    // Stops at 2.9, just short of the warning at 3.0. Settle then lets any message that is under
    // way arrive, so that its absence means something; the next 0.2 seconds cross the point.
    PlayFor(2.9);
    Settle();
    EXPECT_FALSE(Seen(fObserver, MSG_PLAYERCONTROL_EOFWARNING));
    EXPECT_FALSE(fPlayer->IsAfterEOFWarning());
    EXPECT_TRUE(fPlayer->IsActive());
    PlayFor(0.2);
    ASSERT_TRUE(WaitForMessage(fObserver, MSG_PLAYERCONTROL_EOFWARNING));
    EXPECT_TRUE(fPlayer->IsAfterEOFWarning());
    // 2.9 + 0.2 + 1.4 comes to 4.5, the preroll point itself, which does not count as passed yet.
    // Another 0.2 goes to 4.7 and crosses it.
    PlayFor(1.4);
    Settle();
    EXPECT_FALSE(fPlayer->IsAfterStartNext());
    PlayFor(0.2);
    ASSERT_TRUE(WaitFor([&] { return fPlayer->IsAfterStartNext(); }));
    // The player stops counting as active at the start-next point, although 0.3 seconds of the
    // item are still to play.
    EXPECT_FALSE(fPlayer->IsActive());
}

TEST_F(PlayerControlTest, CompoundCommandsResolveByState)
{
    // One row per command: what it resolves to when the player is loaded, playing and paused.
    // pcNone stands for a command that does not reach the owner.
    struct TCase
    {
        TPlayerCommand Command;
        TPlayerCommand Loaded;
        TPlayerCommand Playing;
        TPlayerCommand Paused;
    };
    const TCase cases[] = {
        {pcStartPause, pcStart, pcPause, pcStart},      {pcPauseStop, pcStop, pcPause, pcStop},
        {pcPausePauseStop, pcStop, pcPause, pcNone},    {pcStartPauseStop, pcStart, pcPause, pcStart},
        {pcStartStop, pcStart, pcStop, pcStop},         {pcStartFadeOut, pcStart, pcFadeOut, pcFadeOut},
        {pcPFLOnOff, pcPFLOn, pcPFLOn, pcPFLOn},        {pcReset, pcReset, pcReset, pcReset},
    };
    const TRef<TTestFileItem> item = MakeItem(20.0);
    fPlayer->DoOpen(item.Get(), nullptr, nullptr, false);
    // Only resolve: a handler that records and does nothing.
    fPlayer->SetOnPlayerCommand([this](TPlayerControl*, TPlayerCommand iCommand) { fCommands.append(iCommand); });
    // Clears the log first, so the answer belongs to this command alone. The handler runs within
    // ExecutePlayerCommand, so no wait is needed. As it changes nothing, the PFL row gives pcPFLOn
    // three times: PFL is never really switched on.
    const auto resolved = [&](TPlayerCommand iCommand) {
        fCommands.clear();
        fPlayer->ExecutePlayerCommand(iCommand);
        return fCommands.isEmpty() ? pcNone : fCommands.first();
    };
    // The handler no longer moves the player, so the loop does it with the Do methods. The final
    // DoReset takes the paused player back to loaded, where the next row has to start.
    for (const TCase& c : cases) {
        SCOPED_TRACE(PlayerCommandToStr(c.Command).toStdString());
        EXPECT_EQ(resolved(c.Command), c.Loaded);
        fPlayer->DoStart();
        EXPECT_EQ(resolved(c.Command), c.Playing);
        fPlayer->DoPause();
        EXPECT_EQ(resolved(c.Command), c.Paused);
        fPlayer->DoReset();
    }
    // START/STOP on a player in error is STOP.
    fPlayer->DoClose();
    fPlayer->DoOpen(MakeInstanceObject<TTestFileItem>(&fInstance, fFactory.get(), Path(QStringLiteral("no.wav"))).Get(),
                    nullptr, nullptr, false);
    ASSERT_EQ(fPlayer->GetState(), psError);
    EXPECT_EQ(resolved(pcStartStop), pcStop);
}

TEST_F(PlayerControlTest, VolumeAndOptionTextCommands)
{
    // Before is the level set ahead of the command and matters for relative steps. The rows that
    // must be refused start at -1 and expect -1, a level that none of the accepted rows leads to.
    struct TCase
    {
        const char* Command;
        float Before;
        float Expected;
    };
    // Percentages are linear gain: 50% is 20*log10(0.5) = -6.02 dB. A sign makes them a step: from
    // -6.02 dB, +50% is 0.5 + 0.5 = 1.0, or 0 dB, and -200% drops below zero gain and ends at -200
    // dB. With a range, 5/10 of 0 to 50 is 25%, or -12.04 dB. A slider maximum of 0, as in 3/0,
    // leaves the volume alone.
    const TCase cases[] = {
        {"PLAYER 1-2 VOLUME 50%", 0.0f, -6.0206f},
        {"PLAYER 1-2 VOLUME -200%", 0.0f, -200.0f},
        {"PLAYER 1-2 VOLUME +50%", -6.0206f, 0.0f},
        {"PLAYER 1-2 VOLUME -3.5", 0.0f, -3.5f},
        {"PLAYER 1-2 VOLUME 5/10/dB", 0.0f, -30.0f},
        {"PLAYER 1-2 VOLUME 5/10/%/0/50", 0.0f, -12.0412f},
        {"PLAYER 1-2 VOLUME 5/10", 0.0f, VolumeSliderPositionToDB(0.5f, 0.0f)},
        {"PLAYER 1-2 VOLUME 3/0", -1.0f, -1.0f},
        {"player 1-2 VOLUME 50%", -1.0f, -1.0f},
        {"PLAYER 1-3 VOLUME 50%", -1.0f, -1.0f},
        {"PLAYER 1-2 VOLUME CURVE nocurve 12", -1.0f, -1.0f},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        fPlayer->SetVolume(c.Before);
        // The option's switch afterwards tells that the command was handled.
        const bool wasReset = fPlayer->GetOptions().Contains(poResetLoop);
        // Posts are handled in order, so once the option posted second has flipped, the volume
        // command has been dealt with too. A refused command gives no other sign. The option flips
        // once per row, hence the comparison with its earlier value.
        fInstance.Dispatcher().PostMessage(fPlayer->GetMessageHandle(), 0, MSG_EXECUTE,
                                           {QString::fromLatin1(c.Command)}, {});
        fInstance.Dispatcher().PostMessage(fPlayer->GetMessageHandle(), 0, MSG_EXECUTE,
                                           {QStringLiteral("PLAYER 1-2 OPTION RESETLOOP ON/OFF")}, {});
        ASSERT_TRUE(WaitFor([&] { return fPlayer->GetOptions().Contains(poResetLoop) != wasReset; }));
        EXPECT_NEAR(fPlayer->GetVolume(), c.Expected, 0.01);
    }
    // The name of the option may be in lower case, unlike the command words around it.
    fInstance.Dispatcher().PostMessage(fPlayer->GetMessageHandle(), 0, MSG_EXECUTE,
                                       {QStringLiteral("PLAYER 1-2 OPTION loopaudio ON/OFF")}, {});
    ASSERT_TRUE(WaitFor([&] { return fPlayer->GetOptions().Contains(poLoopAudio); }));
    // Command words are case-sensitive.
    fInstance.Dispatcher().PostMessage(fPlayer->GetMessageHandle(), 0, MSG_EXECUTE,
                                       {QStringLiteral("PLAYER 1-2 start")}, {});
    // Posted after the lower-case word, so by the time this one is logged the other has been
    // handled. Exactly one entry in the log shows that "start" was ignored.
    fInstance.Dispatcher().PostMessage(fPlayer->GetMessageHandle(), 0, MSG_EXECUTE,
                                       {QStringLiteral("PLAYER 1-2 START")}, {});
    ASSERT_TRUE(WaitFor([&] { return !fCommands.isEmpty(); }));
    Settle();
    EXPECT_EQ(fCommands.Get(), QList<TPlayerCommand>{pcStart});
}

TEST_F(PlayerControlTest, APlaylistPlayerTakesItsNamesAndDefaultsAndPublishesItsState)
{
    // Ids for people and commands count from one, those for devices and configuration from zero:
    // the same player is "PLAYER 1-2" and "Player0_1". PFL has a routing of its own.
    EXPECT_EQ(fPlayer->GetCommandID(), QStringLiteral("PLAYER 1-2"));
    EXPECT_EQ(fPlayer->GetDeviceConfigID(), QStringLiteral("Player0_1"));
    EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("Player0_1")));
    EXPECT_TRUE(fRoutingIDs.contains(QStringLiteral("Player0_1_PFL")));
    EXPECT_EQ(fPlayer->GetCaption(), QStringLiteral("B"));
    EXPECT_EQ(fPlayer->GetColor(), QStringLiteral("Blue"));
    EXPECT_EQ(fPlayer->GetEOFWarning(), 0.0);
    EXPECT_EQ(fPlayer->GetFadeDuration(), 0.0);
    EXPECT_EQ(fPlayer->GetOptions().Mask(), 0x258E9u);
    // One bit for each item type, all of them set: with three types this would be (1 << 3) - 1 =
    // 7. By default the player auto-loads every type.
    EXPECT_EQ(fPlayer->GetAutoLoadItemTypes().Mask(), (quint64(1) << cPlaylistItemTypeCount) - 1);
    EXPECT_EQ(fPlayer->GetLogicEnginePrefix(), QStringLiteral("Playlist/Playlist 1/Players/Player 2/"));
    EXPECT_EQ(LogicValue(QStringLiteral("State")), QStringLiteral("Empty"));

    const TRef<TTestFileItem> item = MakeItem(2.0);
    item->SetTitle(QStringLiteral("Tone"));
    item->SetArtist(QStringLiteral("Sox"));
    fPlayer->DoOpen(item.Get(), nullptr, nullptr, false);
    // The logic value PFL switches PFL through the owner.
    fLogicEngine->UpdateParameterValue(fPlayer->GetLogicEnginePrefix() + QStringLiteral("PFL"), TParameterValue(true));
    // The change travels from the logic engine to the player, to the handler as pcPFLOn, and back
    // as DoSetPFL(true). The instance counts the players with PFL on, so the count has to fall to
    // 0 again when it is switched off.
    ASSERT_TRUE(WaitFor([&] { return fPlayer->GetPFL(); }));
    EXPECT_EQ(fInstance.GetPFLCount(), 1);
    ASSERT_TRUE(WaitFor([&] {
        TParameterValue value;
        return fLogicEngine->TryGetParameterValue(fPlayer->GetLogicEnginePrefix() + QStringLiteral("PFL"), value)
               && value.ToBoolean();
    }));
    fPlayer->SetPFL(false);
    EXPECT_FALSE(fPlayer->GetPFL());
    EXPECT_EQ(fInstance.GetPFLCount(), 0);
    fPlayer->DoStart();
    // Only the state is waited for. Title and artist were set before the item was opened, so they
    // are expected to be there by the time "Playing" is.
    ASSERT_TRUE(WaitFor([&] { return LogicValue(QStringLiteral("State")) == QStringLiteral("Playing"); }));
    EXPECT_EQ(LogicValue(QStringLiteral("Title")), QStringLiteral("Tone"));
    EXPECT_EQ(LogicValue(QStringLiteral("Artist")), QStringLiteral("Sox"));
}

TEST(PlaylistPlayerNames, CaptionsColoursAndAutoLoadTypes)
{
    // This test runs without the fixture, so it registers the tables that the names are looked up
    // in itself.
    RegisterPlayoutEnumerationTables();
    EXPECT_EQ(DefaultPlayerCaption(2), QStringLiteral("C"));
    EXPECT_EQ(DefaultPlayerCaption(25), QStringLiteral("Z"));
    // The letters end with Z at index 25; from there on the caption is the zero-based index as a
    // number.
    EXPECT_EQ(DefaultPlayerCaption(26), QStringLiteral("26"));
    EXPECT_EQ(DefaultPlayerColor(2), QStringLiteral("Yellow"));
    EXPECT_EQ(DefaultPlayerColor(7), QStringLiteral("Green"));
    EXPECT_TRUE(PlaylistItemTypesFromText(QStringLiteral("-")).IsEmpty());
    EXPECT_EQ(PlaylistItemTypesFromText(QStringLiteral("All")), PlaylistItemTypesFromText(QString()));
    // A name that is not known is dropped and does not spoil the rest of the list.
    const TPlaylistItemTypes some = PlaylistItemTypesFromText(QStringLiteral("Music,Nonsense,Jingle"));
    EXPECT_EQ(some, (TPlaylistItemTypes{pitMusic, pitJingle}));
}

// A player reset again and again before it starts plays from its cue-in.
TEST_F(PlayerControlTest, APlayerResetSeveralTimesPlaysFromItsCueIn)
{
    fPlayer->DoOpen(MakeItem(4.0).Get(), nullptr, nullptr, false);
    ASSERT_EQ(fPlayer->GetState(), psLoaded);
    fPlayer->Start();
    PlayFor(1.0);
    EXPECT_NEAR(fPlayer->GetPosition(), 1.0, 0.06);
    fPlayer->Stop();
    // Each reset must leave the position at 0, not just the first. If the source kept its old
    // place, the half second played afterwards would end near 1.5 instead of 0.5.
    for (int i = 0; i < 3; ++i) {
        fPlayer->Reset();
        EXPECT_NEAR(fPlayer->GetPosition(), 0.0, 1e-6);
    }
    fPlayer->Start();
    PlayFor(0.5);
    EXPECT_NEAR(fPlayer->GetPosition(), 0.5, 0.06);
}

TEST_F(PlayerControlTest, TheSnapshotShowsStateItemAndTheLastRenderWithoutThePlayersLock)
{
    // An empty player has item serial 0 and frame -1, and FrameAt gives -1 too, as there is no
    // rendered block to reckon from.
    TPlayerSnapshot snapshot = fPlayer->GetSnapshot();
    EXPECT_EQ(snapshot.State, psEmpty);
    EXPECT_EQ(snapshot.ItemSerial, 0u);
    EXPECT_EQ(snapshot.Rendered.Frame, -1);
    EXPECT_EQ(snapshot.FrameAt(0), -1);

    fPlayer->DoOpen(MakeItem(3.0).Get(), nullptr, nullptr, false);
    snapshot = fPlayer->GetSnapshot();
    EXPECT_EQ(snapshot.State, psLoaded);
    const quint64 first = snapshot.ItemSerial;
    EXPECT_NE(first, 0u);
    fPlayer->Start();
    PlayFor(1.0);
    ASSERT_TRUE(WaitFor([&] {
        snapshot = fPlayer->GetSnapshot();
        return snapshot.State == psPlaying && snapshot.Rendered.Frame >= 0;
    }));
    // The last block rendered ends where the second pulled ends (a pull may
    // cut it), in the source's own frames; the tone's peaks are its level.
    const qint64 rate = AlGetSampleRate();
    EXPECT_EQ(snapshot.Rendered.Rate, quint32(rate));
    // Frame is where the block starts, so its end is Frame + Frames. At a rate of 48000, for
    // example, the end after one second must lie above 43200 and at most at 48000.
    const qint64 end = snapshot.Rendered.Frame + snapshot.Rendered.Frames;
    EXPECT_GT(end, rate * 9 / 10);
    EXPECT_LE(end, rate);
    EXPECT_NEAR(snapshot.Rendered.Peaks[0], 0.5, 0.05);
    EXPECT_NEAR(snapshot.Rendered.Peaks[1], 0.5, 0.05);
    // FrameAt reckons forward from the time of the last block: 1000000000 ns later is one second,
    // so at least one more rate's worth of frames.
    EXPECT_GE(snapshot.FrameAt(snapshot.Rendered.TimeNs + 1000000000), snapshot.Rendered.Frame + rate);

    // Read while another thread holds the player's lock.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // BeginUpdate and EndUpdate have to run on the same thread, so this one takes the lock,
    // reports it and holds on until it is released.
    std::thread holder([&] {
        fPlayer->BeginUpdate();
        held = true;
        while (!release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fPlayer->EndUpdate();
    });
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));
    std::atomic<bool> read{false};
    // Reads on a thread of its own: if GetSnapshot did wait for the lock, only this thread would
    // hang, and the test could still time out, release the holder and report it.
    std::thread reader([&] {
        if (fPlayer->GetSnapshot().State == psPlaying)
            read = true;
    });
    // The result is kept and checked only after both joins. The lock must be released first, or
    // the join of the holder would not return.
    const bool readWhileHeld = WaitFor([&] { return read.load(); });
    release = true;
    holder.join();
    reader.join();
    EXPECT_TRUE(readWhileHeld) << "the snapshot waited for the player's lock";

    // Another item, another serial; none while empty.
    fPlayer->DoStop();
    fPlayer->DoClose();
    ASSERT_TRUE(WaitFor([&] { return fPlayer->GetSnapshot().State == psEmpty; }));
    EXPECT_EQ(fPlayer->GetSnapshot().ItemSerial, 0u);
    fPlayer->DoOpen(MakeItem(1.0, QStringLiteral("other.wav")).Get(), nullptr, nullptr, false);
    snapshot = fPlayer->GetSnapshot();
    EXPECT_NE(snapshot.ItemSerial, 0u);
    EXPECT_NE(snapshot.ItemSerial, first);
    // The block from the first item must not linger, or a reader would take its frames for a
    // position in the new one.
    EXPECT_EQ(snapshot.Rendered.Frame, -1) << "the new item's source has not rendered yet";
}
