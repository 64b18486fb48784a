/*
 * Runs a playout engine with fake playback controls, a settable clock and a temporary root folder,
 * and checks how it starts, loads and saves events, runs them and keeps track of active players. A
 * test writes its configuration and event files first and then calls StartEngine, which reads
 * them. Messages posted to the engine are handled later, so the tests wait for a log entry, for a
 * run or for a short pause before they look. The action in the event files notes each run in a
 * journal shared by the whole process, which SetUp empties for every test.
 */
#include "Playout/PlayoutEngine.h"

#include "Actions/ActionList.h"
#include "Actions/BackgroundActionLists.h"
#include "Actions/BaseAction.h"
#include "Actions/EventList.h"
#include "Actions/EventListItem.h"
#include "Playout/PlayoutEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Module.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayoutModule.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRouting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Default playlists of the actions that ran, in order.
class TRunJournal
{
public:
    void Append(int iDefaultPlaylist)
    {
        {
            std::lock_guard lock(fLock);
            fRuns.append(iDefaultPlaylist);
        }
        // Notified after the lock is released, so a woken waiter does not have to block on it at
        // once.
        fChanged.notify_all();
    }
    // Returns a copy made under the lock, because actions append from other threads while a test
    // reads.
    QList<int> Runs() const
    {
        std::lock_guard lock(fLock);
        return fRuns;
    }
    // Waits for at least iCount runs and gives up after 10 seconds with false. The count is tested
    // under the lock before waiting, so a run that came earlier is not missed.
    bool WaitFor(qsizetype iCount) const
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, std::chrono::seconds(10), [&] { return fRuns.size() >= iCount; });
    }
    void Clear()
    {
        std::lock_guard lock(fLock);
        fRuns.clear();
    }

private:
    // Mutable because the const readers have to lock and wait as well.
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    QList<int> fRuns;
};

// Actions are made from a class name in an event file and know nothing of the fixture, so they
// reach the journal through this function. It is created on first use and lives on across tests.
TRunJournal& Runs()
{
    static TRunJournal journal;
    return journal;
}

// Does nothing but note the default playlist it was run with, which shows both that an event ran
// and what it passed on.
class TEngineTestAction final : public TBaseAction
{
    KV_CLASS(TEngineTestAction, TBaseAction)

public:
    using TBaseAction::TBaseAction;

protected:
    ~TEngineTestAction() override = default;
    void DoExecute(int iDefaultPlaylist, double) override { Runs().Append(iDefaultPlaylist); }
};

} // namespace

// The ID has to stay the same as the Class attribute in the event file text below; it is the link
// from the file to this class.
KV_DEFINE_CLASS(TEngineTestAction, [](TClassInfoBuilder<TEngineTestAction>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("EngineTestAction")));
})

namespace {

// The date is fixed so that only the time of day differs between the clock settings.
TDateTime At(int iHour, int iMinute, int iSecond, int iMillisecond = 0)
{
    return TDateTime::Encode({2026, 5, 6, iHour, iMinute, iSecond, iMillisecond});
}

const char* cEventFile = R"(<EventList>
  <Event><Hour>%1</Hour><Minute>%2</Minute><Description>%3</Description><Playlist>%4</Playlist>%5
    <ActionList><Action Class="EngineTestAction"/></ActionList></Event>
</EventList>)";

QByteArray EventFile(int iHour, int iMinute, const QString& iDescription, int iPlaylist = 0,
                     const QString& iFlags = QString())
{
    // Each arg call fills the lowest marker still left, so the calls have to stay in the order of
    // %1 to %5. Empty flags leave nothing in the place of %5.
    return QString::fromLatin1(cEventFile).arg(iHour).arg(iMinute).arg(iDescription).arg(iPlaylist).arg(iFlags).toUtf8();
}

class PlayoutEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterPlayoutEnumerationTables();
        InitializeSharedMessageDispatchers();
        ASSERT_TRUE(fRoot.isValid());
        // The configuration and the saved event list both live in this folder, so it has to exist
        // before either is used.
        ASSERT_TRUE(QDir().mkpath(fRoot.filePath(QStringLiteral("config"))));
        fInstance.SetRootFolder(fRoot.path() + u'/');
        fConfig = MakeRef<TIniFileConfiguration>(fRoot.filePath(QStringLiteral("config")));
        fInstance.SetConfig(fConfig.Get());
        // Only the constructors for action lists, event lists and their items are supplied; a test
        // that needs another kind of object has to add its constructor here.
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TActionList>(iInstance);
        };
        constructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
            return MakeInstanceObject<TEventList>(iInstance);
        };
        constructors.EventListItem = [](IInstanceData* iInstance) -> TRef<IEventListItem> {
            return MakeInstanceObject<TEventListItem>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        ProvideClass(fFactory.get(), ClassOf<TEngineTestAction>(), 0);
        // The clock stands at 11:00:00 until a test moves it. The events in these tests are set
        // for 11:30 or later, so none comes due by itself.
        fInstance.SetNow(At(11, 0, 0));
        Runs().Clear();
    }
    void TearDown() override
    {
        // An event's actions run on a thread of their own and keep the
        // instance, which is this fixture's, until they are done.
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(10)));
        // The engine goes first because it uses all that follows: the controls, the factory, the
        // configuration and last the shared dispatchers.
        fEngine.Reset();
        fControls.clear();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        fInstance.SetConfig(nullptr);
        FinalizeSharedMessageDispatchers();
    }

    // Written to the configuration only, so it counts for the next StartEngine and not for an
    // engine already running.
    void SetPlaylistCount(int iCount)
    {
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"), iCount);
    }
    void Write(const QString& iRelativePath, const QByteArray& iContent)
    {
        WriteFileBytes(fRoot.filePath(iRelativePath), iContent);
    }
    // May be called several times in a test. The new engine is built before the assignment
    // releases the previous one.
    TRef<TPlayoutEngine> StartEngine(TCartwallControlConstructor iCartwall = {})
    {
        fEngine = MakeInstanceObject<TPlayoutEngine>(
            &fInstance,
            [this](IInstanceData*, int) -> TRef<IPlaybackControl> {
                const TRef<TFakePlaybackControl> control = MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), 2);
                // Controls are only ever added, so after a second start index 0 still belongs to
                // the first engine. The tests that use fControls start just one engine.
                fControls.append(control);
                return control;
            },
            std::move(iCartwall));
        return fEngine;
    }
    void Post(TMessageType iType, const TVariantArray& iData)
    {
        // Success means the message was queued, not that it was handled; callers have to wait for
        // its effect.
        ASSERT_TRUE(fInstance.Dispatcher().PostMessage(fEngine->GetMessageHandle(),
                                                       TMessageRec::Create(0, iType, iData, {})));
    }
    // Waits until the engine's queue has handled everything posted so far.
    void Settle()
    {
        // A fixed pause, for results that give no signal to wait on, above all that nothing
        // happened.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    QStringList LogTexts() const
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            result.append(entry.Message);
        return result;
    }
    bool WaitForLog(const QString& iText) const
    {
        // Measured on the steady clock, since the instance's clock stands still unless a test sets
        // it. The log is polled every 5 ms for an entry with exactly this text.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!LogTexts().contains(iText)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    QTemporaryDir fRoot;
    TFakeInstanceData fInstance;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TFactory> fFactory;
    QList<TRef<TFakePlaybackControl>> fControls;
    TRef<TPlayoutEngine> fEngine;
};

TEST_F(PlayoutEngineTest, ThePlaylistCountIsClamped)
{
    struct TCase
    {
        int Configured;
        int Expected;
    };
    // With no count configured there is one playlist. After that the range is 0 to 32: 40 becomes
    // 32 and -3 becomes 0.
    EXPECT_EQ(StartEngine()->GetPlaybackControlCount(), 1);
    for (const TCase& c : {TCase{0, 0}, TCase{40, 32}, TCase{-3, 0}, TCase{3, 3}}) {
        SetPlaylistCount(c.Configured);
        EXPECT_EQ(StartEngine()->GetPlaybackControlCount(), c.Expected) << c.Configured;
    }
    // Depends on 3 being the last case above: the controls are then 0 to 2 and index 3 is the
    // first one out of range.
    EXPECT_THROW(fEngine->GetPlaybackControl(3), EListError);
    EXPECT_FALSE(fEngine->GetCartwallControl());
    EXPECT_TRUE(fEngine->GetEventList());
    EXPECT_TRUE(fEngine->GetEventList()->GetEnabled());
    const QStringList log = LogTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Starting Engine...")));
    EXPECT_TRUE(log.contains(QStringLiteral("Initializing Players...")));
}

TEST_F(PlayoutEngineTest, TheCartwallComesWithTheProgramsCartwallUnlessSwitchedOff)
{
    const auto cartwall = [](IInstanceData*) -> TRef<ICartwallControl> { return MakeRef<TFakeCartwallControl>(); };
    EXPECT_TRUE(StartEngine(cartwall)->GetCartwallControl());
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Initializing Cartwall...")));
    // The setting wins over the constructor: the same cartwall function is passed again, but no
    // cartwall comes of it.
    fConfig->WriteOnOff(QStringLiteral("Kestrova"), QStringLiteral("Cartwall"), QStringLiteral("Enabled"), false);
    EXPECT_FALSE(StartEngine(cartwall)->GetCartwallControl());
}

TEST_F(PlayoutEngineTest, EventFilePrecedence)
{
    // With no event file at all the list exists but is empty, and no file name is reported.
    EXPECT_EQ(StartEngine()->GetEventList()->GetCount(), 0);
    EXPECT_TRUE(fEngine->LoadedEventFile().isEmpty());

    // Both standard files are present, and the one with the 0 wins. Once it is removed, the plain
    // one is used.
    Write(QStringLiteral("standard.kve"), EventFile(12, 0, QStringLiteral("standard")));
    Write(QStringLiteral("standard0.kve"), EventFile(12, 0, QStringLiteral("standard0")));
    EXPECT_EQ(StartEngine()->GetEventList()->GetItem(0)->GetDescription(), QStringLiteral("standard0"));
    QFile::remove(fRoot.filePath(QStringLiteral("standard0.kve")));
    EXPECT_EQ(StartEngine()->GetEventList()->GetItem(0)->GetDescription(), QStringLiteral("standard"));

    // Saved, the list is what the next start loads.
    fEngine->GetEventList()->GetItem(0)->SetDescription(QStringLiteral("saved"));
    // This engine loaded standard.kve but saves to config/events.kve, which from then on comes
    // before both standard files.
    fEngine->SaveEventList();
    EXPECT_EQ(StartEngine()->GetEventList()->GetItem(0)->GetDescription(), QStringLiteral("saved"));
    EXPECT_EQ(fEngine->LoadedEventFile(), fRoot.filePath(QStringLiteral("config/events.kve")));

    // A damaged file ends the search: the standard files stay unread and untouched.
    const QByteArray standard = ReadFileBytes(fRoot.filePath(QStringLiteral("standard.kve")));
    Write(QStringLiteral("config/events.kve"), "<EventList><Event>");
    // standard.kve still holds a valid event, so a count of 0 shows that it was not used as a
    // substitute.
    EXPECT_EQ(StartEngine()->GetEventList()->GetCount(), 0);
    EXPECT_EQ(ReadFileBytes(fRoot.filePath(QStringLiteral("standard.kve"))), standard);
    // Only the start of the entry is compared, because the rest depends on the error that was met.
    bool logged = false;
    for (const QString& text : LogTexts())
        logged = logged || text.startsWith(QStringLiteral("Error loading event list: "));
    EXPECT_TRUE(logged);
}

// How the playout starts: the remotes come up between the engine and its
// event list, so a long event file keeps nobody waiting for them.
TEST_F(PlayoutEngineTest, AnEngineMadeToLoadItsEventsLaterLoadsThemOnRequest)
{
    Write(QStringLiteral("config/events.kve"), EventFile(12, 0, QStringLiteral("later")));
    // The last argument holds the loading back. The controls are null here because the test is
    // only about the event list.
    fEngine = MakeInstanceObject<TPlayoutEngine>(
        &fInstance, [](IInstanceData*, int) { return TRef<IPlaybackControl>(); }, TCartwallControlConstructor(), true);
    // The file is already there, yet the list stays empty until the load is requested; the list
    // itself exists and is enabled from the start.
    EXPECT_EQ(fEngine->GetEventList()->GetCount(), 0);
    EXPECT_TRUE(fEngine->GetEventList()->GetEnabled());
    fEngine->LoadEventList();
    ASSERT_EQ(fEngine->GetEventList()->GetCount(), 1);
    EXPECT_EQ(fEngine->GetEventList()->GetItem(0)->GetDescription(), QStringLiteral("later"));
}

TEST_F(PlayoutEngineTest, SavingToAnUnwritablePlaceIsLogged)
{
    StartEngine();
    // The engine is started while the folder still exists, so only the save meets the obstacle.
    // With a plain file named config, config/events.kve cannot be created. The save has to log
    // this and return, since an exception would fail the test.
    ASSERT_TRUE(QDir(fRoot.filePath(QStringLiteral("config"))).removeRecursively());
    // A file where the folder should be.
    Write(QStringLiteral("config"), "not a folder");
    fEngine->SaveEventList();
    bool logged = false;
    for (const QString& text : LogTexts())
        logged = logged || text.startsWith(QStringLiteral("Error saving event list: "));
    EXPECT_TRUE(logged);
}

TEST_F(PlayoutEngineTest, AnEventFromTheFileRunsOnTheInjectedClock)
{
    Write(QStringLiteral("config/events.kve"), EventFile(11, 30, QStringLiteral("Half past"), 0));
    StartEngine();
    fControls.at(0)->SetAutomation(true);
    // Moves the clock from 11:00 to 10 ms past the event's time, so the next look at the list
    // finds it due. The delay is measured in real time on the steady clock.
    fInstance.SetNow(At(11, 30, 0, 10));
    const auto set = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForLog(QStringLiteral("Executing event Half past")));
    // One poll of the list (100 ms); the bound leaves room for a loaded machine.
    EXPECT_LT(std::chrono::steady_clock::now() - set, std::chrono::seconds(1));
    // The log entry does not show that the action is done, as it runs on another thread, so the
    // run is waited for separately.
    ASSERT_TRUE(Runs().WaitFor(1));
    EXPECT_EQ(Runs().Runs(), QList<int>{0});
}

TEST_F(PlayoutEngineTest, RunConditions)
{
    SetPlaylistCount(2);
    // Set for 23:00, which the clock does not reach, so the event runs only through the messages
    // posted below.
    Write(QStringLiteral("config/events.kve"), EventFile(23, 0, QStringLiteral("e")));
    StartEngine();
    const TRef<IEventListItem> event = fEngine->GetEventList()->GetItem(0);
    struct TCase
    {
        const char* Name;
        int Playlist;
        bool Automation;
        bool RunInAutomation;
        bool RunInAssist;
        bool OnAir;
        bool RunOnAir;
        bool RunOffAir;
        bool Forced;
        bool Runs;
    };
    // Forcing lifts the automation and assist conditions but not the on-air ones: the third row
    // runs with RunInAutomation off, while the forced row without RunOffAir stays out. The
    // playlists -1 and 5 have no control, so there is no mode to compare, and both run with the
    // two mode flags off.
    const TCase cases[] = {
        {"automation, run in automation", 0, true, true, false, false, true, true, false, true},
        {"automation, only run in assist", 0, true, false, true, false, true, true, false, false},
        {"the same, forced", 0, true, false, true, false, true, true, true, true},
        {"assist, run in assist", 1, false, false, true, false, true, true, false, true},
        {"assist, only run in automation", 1, false, true, false, false, true, true, false, false},
        {"no playlist: any mode", -1, false, false, false, false, true, true, false, true},
        {"no playlist, on air without RunOnAir", -1, false, false, false, true, false, true, false, false},
        {"forced, off air without RunOffAir", 0, true, true, false, false, true, false, true, false},
        {"playlist beyond the count", 5, false, false, false, true, true, false, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Cleared for each row, so that a run from an earlier row cannot satisfy this one.
        Runs().Clear();
        {
            const TUpdateScope<IEventListItem> update(*event);
            event->SetPlaylist(c.Playlist);
            event->SetRunInAutomation(c.RunInAutomation);
            event->SetRunInAssist(c.RunInAssist);
            event->SetRunOnAir(c.RunOnAir);
            event->SetRunOffAir(c.RunOffAir);
        }
        for (const TRef<TFakePlaybackControl>& control : fControls)
            control->SetAutomation(c.Automation);
        fInstance.SetOnAir(c.OnAir);
        // The message names the event by its object ID, sent as a 64-bit number, and says whether
        // it is forced.
        Post(MSG_EVENTLIST_EVENT, {QVariant::fromValue<qint64>(event->GetObjectID()), c.Forced});
        if (c.Runs) {
            ASSERT_TRUE(Runs().WaitFor(1));
            // The action receives the event's own playlist number unchanged, also when it is -1 or
            // 5.
            EXPECT_EQ(Runs().Runs(), QList<int>{c.Playlist});
        } else {
            // A run that must not happen cannot be waited for, so the engine is given time to make
            // the mistake.
            Settle();
            EXPECT_TRUE(Runs().Runs().isEmpty());
        }
    }
    // An unknown object is no event.
    Post(MSG_EVENTLIST_EVENT, {QVariant::fromValue<qint64>(-5), true});
    Settle();
}

TEST_F(PlayoutEngineTest, NoLoggingLeavesTheLogEntryOut)
{
    Write(QStringLiteral("config/events.kve"), EventFile(23, 0, QStringLiteral("quiet"), 0, QStringLiteral("<NoLogging>on</NoLogging>")));
    StartEngine();
    fControls.at(0)->SetAutomation(true);
    Post(MSG_EVENTLIST_EVENT, {QVariant::fromValue<qint64>(fEngine->GetEventList()->GetItem(0)->GetObjectID()), false});
    ASSERT_TRUE(Runs().WaitFor(1));
    // The text has the same form as the entry the clock test waits for, so only the NoLogging flag
    // accounts for its absence.
    EXPECT_FALSE(LogTexts().contains(QStringLiteral("Executing event quiet")));
}

TEST_F(PlayoutEngineTest, ActivePlayersTheLatestFirst)
{
    StartEngine();
    IPlayerControl* first = fControls.at(0)->Player(0);
    IPlayerControl* second = fControls.at(0)->Player(1);
    // Player 0 starts before player 1, so the list has to come out as player 1, then player 0. The
    // refused PFL start must not make it three.
    Post(MSG_PLAYERCONTROL_START, {int(ptOrdinaryPlayer), 0, 0, QVariant()});
    Post(MSG_PLAYERCONTROL_START, {int(ptOrdinaryPlayer), 0, 1, QVariant()});
    // Not an ordinary player: refused.
    Post(MSG_PLAYERCONTROL_START, {int(ptPFLPlayer), 0, 0, QVariant()});
    Settle();
    QList<TRef<IPlayerControl>> active = fEngine->GetActivePlayers();
    ASSERT_EQ(active.size(), 2);
    EXPECT_EQ(active[0].Get(), second);
    EXPECT_EQ(active[1].Get(), first);

    Post(MSG_PLAYERCONTROL_STOP, {int(ptOrdinaryPlayer), 0, 1, 3.5, QVariant()});
    // This stop carries the numbers of player 0 but another player type. Player 0 has to stay in
    // the list, and the refusal shows up in the log.
    Post(MSG_PLAYERCONTROL_STOP, {int(ptPFLPlayer), 0, 0, 1.0, QVariant()});
    Settle();
    active = fEngine->GetActivePlayers();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(active[0].Get(), first);
    EXPECT_TRUE(LogTexts().contains(QStringLiteral("Invalid sender")));
}

TEST_F(PlayoutEngineTest, PlayerRoutingNodes)
{
    const TRef<TPlaybackDeviceList> devices = MakeInstanceObject<TPlaybackDeviceList>(&fInstance);
    const TRef<TPlaybackAudioRouting> routing =
        MakeInstanceObject<TPlaybackAudioRouting>(&fInstance, TRef<IPlaybackDeviceList>(devices), QStringList(), TPlaylistItemTypes());
    // A playback node for a player the configuration below does not have; declaring the nodes has
    // to remove it. The second node is of another kind and has to survive.
    routing->AddPlaybackNode(QStringLiteral("Player7_7"), QStringLiteral("Default"), QString(), QStringLiteral("Old"), 1,
                             ncPlayback, {});
    routing->AddPlaybackNode(QStringLiteral("Other"), QStringLiteral("Default"), QString(), QStringLiteral("Other"), 1,
                             ncOther, {});
    TPlayoutConfig config;
    // Two players in the first playlist and one in the second make three, each with a PFL node
    // beside it, so six nodes are expected.
    config.PlaybackControlCount = 2;
    config.PlayerCount[0] = 2;
    config.PlayerCount[1] = 1;
    DeclarePlayerRoutingNodes(*routing, config);
    QStringList players;
    for (const TAudioRoutingNode& node : routing->GetNodes()) {
        if (node.NodeID.startsWith(QStringLiteral("Player")))
            players.append(node.NodeID);
    }
    // Sorted because the order in which the routing lists its nodes is not part of the check.
    players.sort();
    EXPECT_EQ(players, (QStringList{QStringLiteral("Player0_0"), QStringLiteral("Player0_0_PFL"),
                                    QStringLiteral("Player0_1"), QStringLiteral("Player0_1_PFL"),
                                    QStringLiteral("Player1_0"), QStringLiteral("Player1_0_PFL")}));
    TAudioRoutingNode pfl;
    ASSERT_TRUE(routing->TryGetNode(QStringLiteral("Player0_1_PFL"), pfl));
    // A PFL node falls back to its own player's node. IDs count from 0 and the readable path from
    // 1, so Player0_1 reads as playlist 1, player 2.
    EXPECT_EQ(pfl.DefaultNodeID, QStringLiteral("Player0_1"));
    EXPECT_EQ(pfl.ReadablePath, QStringLiteral("Playlist 1\\Player 2\\PFL"));
    EXPECT_TRUE(routing->TryGetNode(QStringLiteral("Other"), pfl));
}

} // namespace
