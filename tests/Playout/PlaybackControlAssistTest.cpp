/*
 * Runs a playback control in assist mode and checks which item each player holds, in which state,
 * and what becomes of the list. A typical test adds items, waits in Loaded until automatic loading
 * has come to rest, then sends a text command or calls a player directly and compares the players,
 * item states and titles. Changes made by a player reach the rules through the control's queue, so
 * tests drain that queue or poll before they look. The last two tests use an item whose open
 * blocks on a condition variable, which lets them act while a player is still loading.
 */
#include "Playout/PlaybackControlTestSupport.h"

#include "Classes/Fakes/FakeDatabases.h"
#include "Foundation/FileTools.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"

#include <condition_variable>
#include <future>
#include <mutex>

namespace {

class PlaybackControlAssistTest : public PlaybackControlTestBase
{
protected:
    // Waits until no player of the control is loading any more.
    static bool Loaded(TPlaybackControl& iControl)
    {
        // Pending rules count as busy even when no player is loading, because the pass still to
        // come may start the next load.
        const auto idle = [&] {
            if (iControl.RulesPending())
                return false;
            for (int player = 0; player < iControl.GetPlayerCount(); ++player)
                if (iControl.Player(player)->GetState() == psLoading)
                    return false;
            return true;
        };
        // One quiet moment is not enough, since the next pass may find another player to fill. A
        // further pass is forced after the first wait, and the second wait covers whatever that
        // pass began. The result is false if either wait fails.
        const bool done = WaitFor(idle);
        iControl.Invalidate();
        Rules(iControl);
        return done && WaitFor(idle);
    }

    // A playlist file in the root folder holding plain items of these titles.
    QString PlaylistFile(const QString& iName, const QStringList& iTitles)
    {
        RegisterPlaylistStorageClasses(*fFactory);
        // A playlist file read back gets its items from the factory, so the item interface is
        // bound to the fake item here. The binding stays with the test's factory after the file is
        // written, and later LOAD commands use it.
        fFactory->RegisterClass(IPlaylistItem::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TFakePlaylistItem>()), 0);
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const QString& title : iTitles)
            playlist->Add(Plain(title).Get());
        const QString path = fRootFolder.filePath(iName);
        playlist->SaveToFile(path);
        return path;
    }
};

} // namespace

TEST_F(PlaybackControlAssistTest, EachPassLoadsOnePlayerInTheOrderOfTheList)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone("A"), Tone("B"), Tone("C")});
    // With two players and three items, A and B each get a player and C stays in the list without
    // one.
    ASSERT_TRUE(Loaded(control));
    EXPECT_EQ(Held(control, 0), QStringLiteral("A"));
    EXPECT_EQ(Held(control, 1), QStringLiteral("B"));
    EXPECT_TRUE(control.Player(0)->GetIsNext());
}

TEST_F(PlaybackControlAssistTest, ASingleLoadPlayerWaitsWhileAnotherAutoLoadPlayerIsLoaded)
{
    TPlaybackControl& control = MakeControl();
    // Only the second player has the single option. The first one already holds A, so the second
    // stays empty although B is waiting; Held reports an empty player as "-".
    SetPlayerOption(control, 1, poAutoLoadSingle, true);
    Add(control, {Tone("A"), Tone("B")});
    ASSERT_TRUE(Loaded(control));
    EXPECT_EQ(Held(control, 0), QStringLiteral("A"));
    EXPECT_EQ(Held(control, 1), QStringLiteral("-"));
}

TEST_F(PlaybackControlAssistTest, NextStartsTheEarliestLoadedItemAndFadesOutWhatPlays)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone("A"), Tone("B"), Tone("C")});
    ASSERT_TRUE(Loaded(control));
    // The earlier item is in the second player.
    Command(control, QStringLiteral("PLAYLIST 1 SWAP 1 2"));
    // The swap puts A in the second player and B in the first. Player order and list order now
    // disagree, so the NEXT below shows that the list position decides: A starts, not the item of
    // player 1.
    ASSERT_EQ(Held(control, 1), QStringLiteral("A"));
    Command(control, QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_EQ(control.Player(1)->GetState(), psPlaying);
    EXPECT_EQ(control.Player(0)->GetState(), psLoaded);
    EXPECT_EQ(State(control, 0), pisPlaying);

    // The second NEXT finds B as the only loaded item. It starts B in the first player and sends
    // A, still playing in the second, into its fade.
    Command(control, QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_EQ(control.Player(0)->GetState(), psPlaying);
    EXPECT_EQ(Held(control, 0), QStringLiteral("B"));
    EXPECT_EQ(control.Player(1)->GetState(), psFading);

    // In automation the assist NEXT does nothing.
    Command(control, QStringLiteral("PLAYLIST 1 OPTION AutomationSinglePlayer OFF"));
    control.SetAutomation(true);
    // The state is read after automation was switched on, so the comparison shows the effect of
    // NEXT alone and not that of the switch.
    const TPlayerState before = control.Player(0)->GetState();
    Command(control, QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_EQ(control.Player(0)->GetState(), before);
}

TEST_F(PlaybackControlAssistTest, SwapExchangesTheItemsUnlessOnePlaysAndIgnoresPlayerZero)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone("A"), Tone("B")});
    ASSERT_TRUE(Loaded(control));
    Command(control, QStringLiteral("PLAYLIST 1 SWAP 1 2"));
    EXPECT_EQ(Held(control, 0), QStringLiteral("B"));
    EXPECT_EQ(Held(control, 1), QStringLiteral("A"));
    EXPECT_EQ(control.Player(0)->GetState(), psLoaded);
    // Player numbers start at 1: 0 names no player, and nothing moves.
    Command(control, QStringLiteral("PLAYLIST 1 SWAP 0 1"));
    // The control has two players, so number 3 names none either. Neither command may change the
    // B, A order left by the first swap.
    Command(control, QStringLiteral("PLAYLIST 1 SWAP 1 3"));
    EXPECT_EQ(Held(control, 0), QStringLiteral("B"));
    EXPECT_EQ(Held(control, 1), QStringLiteral("A"));
    control.Player(0)->Start();
    // The playing player is named second here, so the refusal has to look at both players and not
    // just the first one named.
    Command(control, QStringLiteral("PLAYLIST 1 SWAP 2 1"));
    EXPECT_EQ(Held(control, 0), QStringLiteral("B"));
    EXPECT_EQ(Held(control, 1), QStringLiteral("A"));
}

TEST_F(PlaybackControlAssistTest, OptionCommandsSwitchEveryOptionButAllowAutomation)
{
    TPlaybackControl& control = MakeControl();
    // The option must be on at the start, or the OFF below would prove nothing. The lower-case
    // name in that command shows that case does not matter.
    ASSERT_TRUE(control.GetOptions().Contains(plcoCleanUpHistory));
    Command(control, QStringLiteral("PLAYLIST 1 OPTION cleanuphistory OFF"));
    EXPECT_FALSE(control.GetOptions().Contains(plcoCleanUpHistory));
    Command(control, QStringLiteral("PLAYLIST 1 OPTION RepeatMode ON/OFF"));
    EXPECT_TRUE(control.GetOptions().Contains(plcoRepeatMode));
    // ON/OFF toggles: the first command turned RepeatMode on from its off state, and the same text
    // now turns it off again.
    Command(control, QStringLiteral("PLAYLIST 1 OPTION RepeatMode ON/OFF"));
    EXPECT_FALSE(control.GetOptions().Contains(plcoRepeatMode));
    // This one option is out of reach for commands: the OFF is ignored and the option stays in the
    // set.
    Command(control, QStringLiteral("PLAYLIST 1 OPTION ALLOWAUTOMATION OFF"));
    EXPECT_TRUE(control.GetOptions().Contains(plcoAllowAutomation));
    // Another playlist's command is not this one's.
    Command(control, QStringLiteral("PLAYLIST 2 OPTION CleanUpHistory ON"));
    EXPECT_FALSE(control.GetOptions().Contains(plcoCleanUpHistory));
    Command(control, QStringLiteral("AUTOMATION 1 ON"));
    EXPECT_TRUE(control.GetAutomation());
    Command(control, QStringLiteral("AUTOMATION 1 ON/OFF"));
    EXPECT_FALSE(control.GetAutomation());
}

TEST_F(PlaybackControlAssistTest, FileCommandsLoadInsertAndAppendAndLogWhatFailed)
{
    TPlaybackControl& control = MakeControl();
    PlaylistFile(QStringLiteral("morning.kvp"), {"m1", "m2"});
    Command(control, QStringLiteral("PLAYLIST 1 LOAD morning.kvp"));
    EXPECT_EQ(Titles(control), QStringList({"m1", "m2"}));
    EXPECT_TRUE(Logged(QStringLiteral("Loaded morning.kvp")));

    PlaylistFile(QStringLiteral("jingles.kvp"), {"j1"});
    // With m1 played, the insert position lies behind it and before the first item still to come.
    // INSERT therefore gives m1, j1, m2, while APPEND goes to the end of the list.
    SetState(control, 0, pisPlayed);
    Command(control, QStringLiteral("PLAYLIST 1 INSERT jingles.kvp"));
    EXPECT_EQ(Titles(control), QStringList({"m1", "j1", "m2"}));
    Command(control, QStringLiteral("PLAYLIST 1 APPEND jingles.kvp"));
    EXPECT_EQ(Titles(control), QStringList({"m1", "j1", "m2", "j1"}));
    EXPECT_TRUE(Logged(QStringLiteral("Appended jingles.kvp")));

    Command(control, QStringLiteral("PLAYLIST 1 LOAD missing.kvp"));
    // A failed LOAD must not empty the list first: the four items from the steps before are still
    // there.
    EXPECT_EQ(control.GetCount(), 4);
    bool failureLogged = false;
    // The whole log is searched, and only the start of the message is compared, because the reason
    // after the colon comes from whatever failed.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        failureLogged |= entry.Message.startsWith(QStringLiteral("Error loading missing.kvp: "));
    EXPECT_TRUE(failureLogged);
}

// A remote may load a playlist inside the allowed folders (the root folder
// here); what that playlist includes from elsewhere stays unread.
TEST_F(PlaybackControlAssistTest, ARemotesLoadIncludesOnlyFilesInsideTheAllowedFolders)
{
    TPlaybackControl& control = MakeControl();
    // The call is made for the classes it registers, which the loads below need. No command names
    // the file itself.
    PlaylistFile(QStringLiteral("unused.kvp"), {});
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString secret = elsewhere.filePath(QStringLiteral("secret.m3u"));
    WriteFileBytes(secret, "#Kestrova DUMMY 1 secret\r\n");
    WriteFileBytes(fRootFolder.filePath(QStringLiteral("inner.m3u")), "#Kestrova DUMMY 1 inner\r\n");
    // The playlist itself lies in the root folder and includes one file by relative name from
    // there and one by full path from the other temporary folder. Only the second include may be
    // refused.
    WriteFileBytes(fRootFolder.filePath(QStringLiteral("show.m3u")),
                   ("#Kestrova INCLUDE inner.m3u\r\n#Kestrova INCLUDE " + secret + "\r\n").toUtf8());

    fController->ExecuteCommandWithPolicy(QStringLiteral("PLAYLIST 1 LOAD show.m3u"),
                                          TCommandPolicy{true, QStringLiteral("Test remote")});
    Drain(control);
    const QStringList remote = Titles(control);
    // A refused include does not vanish: it leaves an item whose title tells the reason. That is
    // why two items are expected although only one file was read.
    ASSERT_EQ(remote.size(), 2) << remote.join(u'\n').toStdString();
    EXPECT_EQ(remote.at(0), QStringLiteral("inner"));
    EXPECT_TRUE(remote.at(1).endsWith(QStringLiteral("is not a file inside the allowed folders")))
        << remote.at(1).toStdString();

    // The same command typed on this machine reads both.
    Command(control, QStringLiteral("PLAYLIST 1 LOAD show.m3u"));
    EXPECT_EQ(Titles(control), QStringList({"inner", "secret"}));
}

TEST_F(PlaybackControlAssistTest, DatabaseCommandsTakeTheItemsOfTheFirstDatabase)
{
    TFakeDatabaseList databases;
    const TRef<TFakeDatabase> database = MakeInstanceObject<TFakeDatabase>(&fInstance, QStringLiteral("db"), TDatabaseCapabilities{});
    database->AddItemWithID(QStringLiteral("17"), Plain("from db"));
    databases.Add(database);
    fInstance.SetDatabases(&databases);
    TPlaybackControl& control = MakeControl();
    Add(control, {Plain("a"), Plain("b")});
    // The position counts from 0, unlike player numbers: position 1 lies between a (0) and b,
    // which moves on to 2.
    Command(control, QStringLiteral("PLAYLIST 1 INSERTIDAT 1 17"));
    EXPECT_EQ(Titles(control), QStringList({"a", "from db", "b"}));
    // The database holds only the ID 17, so 18 is logged as an error and the count stays at 3.
    Command(control, QStringLiteral("PLAYLIST 1 ADDID 18"));
    EXPECT_TRUE(Logged(QStringLiteral("Error adding 18: Item 18 not found")));
    EXPECT_EQ(control.GetCount(), 3);
    // The database list is a local of this test. The controls go first, then the instance lets go
    // of the list, so nothing is left pointing to it when the test returns.
    fControls.clear();
    fInstance.SetDatabases(nullptr);
}

TEST_F(PlaybackControlAssistTest, AllPlayersReachesThePlayersOfEveryPlaylist)
{
    TPlaybackControl& first = MakeControl(0);
    TPlaybackControl& second = MakeControl(1);
    Add(first, {Tone("A")});
    Add(second, {Tone("B")});
    ASSERT_TRUE(Loaded(first));
    ASSERT_TRUE(Loaded(second));
    Command(first, QStringLiteral("ALL PLAYERS START"));
    // The command went in through the first control, but the second has a queue of its own that
    // must be drained before its players are checked.
    Drain(second);
    EXPECT_EQ(first.Player(0)->GetState(), psPlaying);
    EXPECT_EQ(second.Player(0)->GetState(), psPlaying);
    Command(first, QStringLiteral("ALL PLAYERS STOP"));
    Drain(second);
    // Stopped players close with their item played.
    EXPECT_EQ(State(first, 0), pisPlayed);
    EXPECT_EQ(State(second, 0), pisPlayed);
    EXPECT_NE(first.Player(0)->GetState(), psPlaying);
    EXPECT_NE(second.Player(0)->GetState(), psPlaying);
}

TEST_F(PlaybackControlAssistTest, AStopWithinTheGracePeriodRewindsAndTheItemStaysPending)
{
    // The stop comes after 2 s of a 6 s tone and so within the period of 5. The player goes back
    // to 0 and keeps the item loaded, and the item is not marked as played.
    Configure(QStringLiteral("GracePeriod"), 5);
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone("A", 6.0)});
    ASSERT_TRUE(Loaded(control));
    control.Player(0)->Start();
    PlayFor(2.0);
    control.Player(0)->Stop();
    Drain(control);
    EXPECT_EQ(control.Player(0)->GetState(), psLoaded);
    EXPECT_NEAR(control.Player(0)->GetPosition(), 0.0, 1e-6);
    EXPECT_EQ(State(control, 0), pisNormal);
}

TEST_F(PlaybackControlAssistTest, ALinkedItemStartsItsSlaveInItsPlayerAndPlaysOnInTheBackground)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TPrerollTestItem> master = Tone("A", 3.0, 500);
    master->SetOptions({pioLinked});
    // The slave starts 1 s into the 3 s master, so the master still has about 2 s to sound when it
    // gives up the player.
    master->SetCuePosition(ptStartNext, 1.0);
    Add(control, {master, Tone("B", 3.0, 800), Tone("C")});
    ASSERT_TRUE(Loaded(control));
    // The slave is never preloaded: the second player takes what follows it.
    EXPECT_TRUE(control.GetMetadata(1)->GetStatusFlags().Contains(pisfLinkSlave));
    EXPECT_EQ(Held(control, 0), QStringLiteral("A"));
    EXPECT_EQ(Held(control, 1), QStringLiteral("C"));
    EXPECT_TRUE(control.Player(0)->GetAutoFadeOut());

    control.Player(0)->Start();
    // The changeover at 1.0 s is due around the tenth block of 0.1 s, and the loop ends as soon as
    // it is seen. Even its limit of 20 blocks, 2 s, lies before the end of the master, so the
    // master can still be found in the background.
    for (int block = 0; block < 20 && Held(control, 0) != QStringLiteral("B"); ++block) {
        PlayFor(0.1);
        Drain(control);
    }
    EXPECT_EQ(Held(control, 0), QStringLiteral("B"));
    EXPECT_EQ(control.Player(0)->GetState(), psPlaying);
    // The master counts as played from the moment the slave takes its player, although it still
    // sounds as a background source.
    EXPECT_EQ(State(control, 0), pisPlayed);
    EXPECT_EQ(State(control, 1), pisPlaying);
    ASSERT_EQ(control.GetBackgroundSourceControls().size(), 1u);
    EXPECT_EQ(control.GetBackgroundSourceControls()[0].SourceControl->GetItem().Get(),
              static_cast<IPlaylistItem*>(master.Get()));
}

TEST_F(PlaybackControlAssistTest, ItemStatesChangeOnlyWhereThePlayersAllowIt)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone("A"), Tone("B"), Plain("c")});
    ASSERT_TRUE(Loaded(control));
    control.Player(0)->Start();
    Drain(control);
    // The item is playing, so the request to mark it as played is refused and its state stays with
    // the player.
    control.SetItemState(control.GetItem(0).Get(), pisPlayed);
    Rules(control);
    EXPECT_EQ(State(control, 0), pisPlaying);

    // Skipping to the last item closes the loaded player on the way.
    control.SkipTo(control.GetItem(2).Get());
    Rules(control);
    EXPECT_EQ(State(control, 0), pisPlaying);
    EXPECT_EQ(State(control, 1), pisSkipped);
    // The plain item c, now next in line, is not loaded into the player that B left.
    EXPECT_EQ(Held(control, 1), QStringLiteral("-"));

    // The player's change reaches the rules through the control's queue.
    control.Player(0)->Stop();
    Drain(control);
    ASSERT_EQ(State(control, 0), pisPlayed);
    // Recycling from the first item resets the played A, the skipped B and c alike. Automatic
    // loading then finds A as the first pending item and puts it back in the first player.
    control.RecycleFrom(control.GetItem(0).Get());
    ASSERT_TRUE(Loaded(control));
    for (int index = 0; index < control.GetCount(); ++index)
        EXPECT_EQ(State(control, index), pisNormal) << index;
    EXPECT_EQ(Held(control, 0), QStringLiteral("A"));
}

TEST_F(PlaybackControlAssistTest, OpeningAnItemOfAnotherListInsertsACopyAtTheNextPosition)
{
    Configure(QStringLiteral("PrebufferCount"), 0);
    TPlaybackControl& control = MakeControl();
    // With automatic loading off for both players and nothing prebuffered, the open below is the
    // only thing that can fill a player.
    SetPlayerOption(control, 0, poAutoLoad, false);
    SetPlayerOption(control, 1, poAutoLoad, false);
    Add(control, {Tone("A"), Tone("B")});
    // A played first item makes index 1 the next position, which is where the copy of F must
    // appear.
    SetState(control, 0, pisPlayed);
    const TRef<TFakePlaylistItem> foreign =
        MakeInstanceObject<TFakePlaylistItem>(&fInstance, TPlaylistItemCapabilities{picPlayable});
    foreign->SetTitle(QStringLiteral("F"));
    control.Player(1)->OpenSync(foreign.Get(), nullptr, nullptr);
    ASSERT_EQ(Titles(control), QStringList({"A", "F", "B"}));
    // The list holds a copy, not the foreign item itself, and the player is tied to that copy.
    EXPECT_NE(control.GetItem(1).Get(), static_cast<IPlaylistItem*>(foreign.Get()));
    EXPECT_EQ(control.GetPlayerOfItem(control.GetItem(1).Get()), 1);

    // Automation refuses every open from outside.
    control.SetAutomation(true);
    try {
        control.Player(0)->OpenSync(Tone("G").Get(), nullptr, nullptr);
        ADD_FAILURE() << "opened in automation";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Cannot open item."));
    }
}

namespace {

// A tone whose open waits until the test lets it go, as a file on a slow
// share does.
class TGatedToneItem : public TPrerollTestItem
{
    // Works as a gate between two threads: the loading thread counts its open and waits, while the
    // test waits for that count and later opens the gate. Both directions share one mutex and one
    // condition variable. Each wait checks a stored value, so a signal sent before the wait began
    // is not lost.
    KV_CLASS(TGatedToneItem, TPrerollTestItem)

public:
    using TPrerollTestItem::TPrerollTestItem;

    TRef<IAudioSource> BuildSource(TAudioPurpose iPurpose) override
    {
        {
            std::unique_lock lock(fLock);
            ++fOpens;
            fChanged.notify_all();
            // The wait is limited to 20 s, after which the source is built anyway, so a test that
            // ends early does not block the loading thread for good. The lock is released before
            // the source is built.
            fChanged.wait_for(lock, std::chrono::seconds(20), [&] { return fOpen; });
        }
        return TPrerollTestItem::BuildSource(iPurpose);
    }
    // The gate never closes again: later builds of the same item pass straight through.
    void Open()
    {
        const std::lock_guard lock(fLock);
        fOpen = true;
        fChanged.notify_all();
    }
    bool WaitForOpenStarted()
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fOpens > 0; });
    }

protected:
    ~TGatedToneItem() override = default;

private:
    std::mutex fLock;
    std::condition_variable fChanged;
    int fOpens = 0;
    bool fOpen = false;
};
KV_DEFINE_CLASS(TGatedToneItem, [](TClassInfoBuilder<TGatedToneItem>&) {})

} // namespace

TEST_F(PlaybackControlAssistTest, AStartOnAnEmptyPlayerOpensOffTheLockAndStartsOnceLoaded)
{
    // Nothing built ahead: the player opens the item itself.
    Configure(QStringLiteral("PrebufferCount"), 0);
    TPlaybackControl& control = MakeControl();
    // Without automatic loading the players stay empty, and with loading on demand a start may
    // fetch the item itself. The check for psEmpty below makes sure the start really meets an
    // empty player.
    for (int player = 0; player < control.GetPlayerCount(); ++player) {
        SetPlayerOption(control, player, poAutoLoad, false);
        SetPlayerOption(control, player, poAutoLoadOnDemand, true);
    }
    const TRef<TGatedToneItem> item = MakeInstanceObject<TGatedToneItem>(
        &fInstance, fFactory.get(), MakeTone(QStringLiteral("gated.wav"), 3.0, 440, -6));
    item->SetTitle(QStringLiteral("Gated"));
    item->SetDuration(3.0);
    Add(control, {TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get()))});
    ASSERT_TRUE(Loaded(control));
    ASSERT_EQ(control.Player(0)->GetState(), psEmpty);

    // The command returns while the open is held: nothing waits for it.
    auto command = std::async(std::launch::async, [&] { control.Player(0)->ExecutePlayerCommand(pcStart); });
    // The 5 s allowed here are well below the 20 s of the gate. A start that waited for the open
    // would still be blocked and show up as not returned.
    const bool returned = command.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    ASSERT_TRUE(item->WaitForOpenStarted());
    EXPECT_TRUE(returned) << "the start waited for the item's open";
    EXPECT_EQ(control.Player(0)->GetState(), psLoading);
    // Reading the playlist meanwhile takes its lock at once.
    EXPECT_EQ(State(control, 0), pisNormal);

    // The gate is opened before the wait for the command; the other way round, a start stuck in
    // the open would hold the test until the gate's own time limit.
    item->Open();
    command.wait();
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetState() == psPlaying; }));
    EXPECT_EQ(State(control, 0), pisPlaying);
}

TEST_F(PlaybackControlAssistTest, AStopWhileTheOpenIsHeldTakesTheWaitingStartBack)
{
    Configure(QStringLiteral("PrebufferCount"), 0);
    TPlaybackControl& control = MakeControl();
    SetPlayerOption(control, 0, poAutoLoad, false);
    SetPlayerOption(control, 1, poAutoLoad, false);
    // Only the first player loads on demand, so the start below has one player to work with.
    SetPlayerOption(control, 0, poAutoLoadOnDemand, true);
    const TRef<TGatedToneItem> item = MakeInstanceObject<TGatedToneItem>(
        &fInstance, fFactory.get(), MakeTone(QStringLiteral("gated.wav"), 3.0, 440, -6));
    item->SetTitle(QStringLiteral("Gated"));
    item->SetDuration(3.0);
    Add(control, {TRef<IPlaylistItem>(static_cast<IPlaylistItem*>(item.Get()))});
    ASSERT_TRUE(Loaded(control));
    control.Player(0)->ExecutePlayerCommand(pcStart);
    ASSERT_TRUE(item->WaitForOpenStarted());
    // The start has not taken effect yet, as its item is still opening. The stop has to cancel
    // that waiting start but not the load itself, which ends in psLoaded.
    control.Player(0)->ExecutePlayerCommand(pcStop);
    item->Open();
    EXPECT_TRUE(WaitFor([&] { return control.Player(0)->GetState() == psLoaded; }));
    // Loaded could also be a passing state just before a late start. The state is therefore
    // checked again after things have settled, and the item must still be pending.
    Settle();
    EXPECT_EQ(control.Player(0)->GetState(), psLoaded);
    EXPECT_EQ(State(control, 0), pisNormal);
}
