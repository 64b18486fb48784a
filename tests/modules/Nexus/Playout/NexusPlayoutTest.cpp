#include "modules/Nexus/NexusDatabase.h"

#include "Classes/Config/DatabaseList.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "modules/Nexus/NexusActions.h"
#include "logging/Logger.h"
#include "modules/Nexus/MockNexusServer.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusEnumerationTables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QString cSlot = QStringLiteral("2027-01-02T10:00:00");

class NexusPlayoutTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        ASSERT_TRUE(fServer.Available()) << fServer.Error().toStdString();
        RegisterNexusEnumerationTables();
        QJsonObject songs;
        for (int n = 1; n <= 5; ++n)
            songs.insert(QString::number(n), QJsonObject{{"fields", QJsonObject{{"103", QStringLiteral("T%1").arg(n)}}}});
        fSongs = songs;
        Schedule({1, 2, 3});
        fCore = MakeInstanceObject<TNexusCoreModule>(&fInstance);
        fModules->Add(fCore.Get());
        const TRef<TNexusBackendSettings> connection = MakeInstanceObject<TNexusBackendSettings>(&fInstance);
        connection->SetURL(fServer.URL());
        TNexusStationConfig station = connection->GetStationConfig(nstDefault);
        station.ID = QStringLiteral("FM1");
        connection->SetStationConfig(nstDefault, station);
        fCore->GetBackends()->Add(connection.Get());
        fLogger = MakeInstanceObject<TLogger>(&fInstance);
        fInstance.SetLogger(fLogger.Get());
        fInstance.SetOnAir(true);
        fDatabase = MakeInstanceObject<TNexusDatabase>(&fInstance);
        fDatabase->SetNexusURL(fServer.URL());
        fDatabase->SetNexusStation(QStringLiteral("FM1"));
        fDatabase->SetOptions(TNexusOptions{noReconciliation});
        fDatabase->SetActiveSync();
        ASSERT_EQ(fDatabase->GetState(), dsConnected) << fDatabase->GetErrorMessage().toStdString();
        fServer.ClearRequests();
    }

    void TearDown() override
    {
        fDatabase = {};
        fInstance.SetLogger(nullptr);
        fLogger = {};
        DropTestModules();
        // Its connection list has a message queue: gone before the shared dispatchers are.
        fCore = {};
        PlaybackControlTestBase::TearDown();
    }

    void Schedule(const QList<int>& iSongs)
    {
        QJsonArray elements;
        for (const int song : iSongs)
            elements.append(QJsonObject{{"class", "M"}, {"songId", QString::number(song)}, {"historyId", QString::number(100 + song)}});
        fServer.SetScenario({{"songs", fSongs}, {"schedules", QJsonObject{{cSlot, elements}}}});
    }

    // A tone standing for song iSong of the hour.
    TRef<IPlaylistItem> ScheduledTone(int iSong, double iSeconds)
    {
        const TRef<IPlaylistItem> item = Tone(QStringLiteral("T%1").arg(iSong), iSeconds);
        item->SetTitle(QStringLiteral("T%1").arg(iSong));
        item->SetDatabaseID(QString::number(iSong));
        item->GetAttributes()->SetValue(QStringLiteral("$NEXUS_HISTORY_ID"),
                                        QStringLiteral("FM1/%1/%2").arg(cSlot).arg(100 + iSong));
        return item;
    }

    // Every player has finished loading.
    static bool Loaded(TPlaybackControl& iControl)
    {
        const auto idle = [&] {
            if (iControl.RulesPending())
                return false;
            for (int player = 0; player < iControl.GetPlayerCount(); ++player)
                if (iControl.Player(player)->GetState() == psLoading)
                    return false;
            return true;
        };
        const bool done = WaitFor(idle);
        iControl.Invalidate();
        Rules(iControl);
        return done && WaitFor(idle);
    }

    static QStringList Titles(TPlaybackControl& iControl)
    {
        QStringList titles;
        for (int i = 0; i < iControl.GetCount(); ++i)
            titles.append(iControl.GetItem(i)->GetTitle());
        return titles;
    }

    TMockNexusServer fServer;
    QJsonObject fSongs;
    TRef<TNexusCoreModule> fCore;
    TRef<TLogger> fLogger;
    TRef<TNexusDatabase> fDatabase;
};

TEST_F(NexusPlayoutTest, AnItemPlayedOnAirIsReportedAtItsStartAndEnd)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {ScheduledTone(1, 6.0)});
    ASSERT_TRUE(Loaded(control));
    control.Player(0)->Start();
    PlayFor(2.0);
    control.Player(0)->Stop();
    Drain(control);

    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(2);
    ASSERT_EQ(requests.size(), 2);
    QStringList modes;
    for (const TNexusServerRequest& request : requests) {
        EXPECT_EQ(request.Command, QStringLiteral("reconcileElements"));
        EXPECT_TRUE(request.WellFormed);
        const TRef<ISXMLDocument> document = MakeRef<TSXMLDocument>();
        document->SetXMLUTF8(request.Body);
        const TRef<ISXMLNode> element = document->GetDocumentElement()->SelectNode(QStringLiteral("contents/elements/element"));
        modes.append(element->GetAttribute(QStringLiteral("mode")));
        EXPECT_EQ(element->GetChildNodeText(QStringLiteral("historyId"), QString()), QStringLiteral("101"));
        // The logger times the play by the system's clock, which the test's audio clock outruns.
        if (modes.last() == QStringLiteral("playEnd"))
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$"))
                            .match(element->GetChildNodeText(QStringLiteral("runtime"), QString()))
                            .hasMatch());
    }
    EXPECT_EQ(modes, (QStringList{"playStart", "playEnd"}));
}

TEST_F(NexusPlayoutTest, TheRunningControlFollowsTheScheduleAroundThePlayingItem)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {ScheduledTone(1, 20.0), ScheduledTone(2, 5.0), ScheduledTone(3, 5.0), ScheduledTone(4, 5.0)});
    ASSERT_TRUE(Loaded(control));
    control.Player(0)->Start();
    PlayFor(0.5);
    // The hour lost song 2 and got song 5 before song 4.
    Schedule({1, 3, 5, 4});
    fDatabase->SyncPlaybackControl(&control);
    Drain(control);
    EXPECT_EQ(Titles(control), (QStringList{"T1", "T3", "T5", "T4"}));
    EXPECT_EQ(control.Player(0)->GetState(), psPlaying);
    control.Player(0)->Stop();
    Drain(control);
}

// The two actions of action lists: the first Nexus database of the list,
// the first playlist, whatever the action names.
class NexusActionsTest : public NexusPlayoutTest
{
protected:
    void TearDown() override
    {
        if (fEngine)
            fEngine->Forget();
        fInstance.SetDatabases(nullptr);
        fDatabases = {};
        fSecond = {};
        NexusPlayoutTest::TearDown();
    }

    // A second Nexus database on another station of the same server, both in the list.
    void AddDatabases()
    {
        const TRef<TNexusBackendSettings> connection = MakeInstanceObject<TNexusBackendSettings>(&fInstance);
        connection->SetURL(fServer.URL());
        TNexusStationConfig station = connection->GetStationConfig(nstDefault);
        station.ID = QStringLiteral("FM2");
        connection->SetStationConfig(nstDefault, station);
        fCore->GetBackends()->Add(connection.Get());
        fSecond = MakeInstanceObject<TNexusDatabase>(&fInstance);
        fSecond->SetNexusURL(fServer.URL());
        fSecond->SetNexusStation(QStringLiteral("FM2"));
        fDatabases = MakeInstanceObject<TDatabaseList>(&fInstance, false);
        fDatabases->Add(fDatabase.Get());
        fDatabases->Add(fSecond.Get());
        fInstance.SetDatabases(fDatabases.Get());
        for (TNexusDatabase* database : {fDatabase.Get(), fSecond.Get()}) {
            database->SetActiveSync();
            ASSERT_EQ(database->GetState(), dsConnected) << database->GetErrorMessage().toStdString();
        }
    }

    void AddEngine(const QList<TRef<IPlaybackControl>>& iControls)
    {
        fEngine = MakeRef<TFakePlayoutEngine>(iControls);
        fModules->Add(MakeInstanceObject<TFakePlayoutModule>(&fInstance, fEngine).Get());
    }

    static QString FailureOf(IAction* iAction)
    {
        try {
            iAction->Execute(-1, 0);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("(no failure)");
    }

    TRef<TNexusDatabase> fSecond;
    TRef<TDatabaseList> fDatabases;
    TRef<TFakePlayoutEngine> fEngine;
};

TEST_F(NexusActionsTest, SyncBringsTheFirstPlaylistInStepWithTheFirstNexusDatabase)
{
    AddDatabases();
    TPlaybackControl& first = MakeControl(0);
    TPlaybackControl& second = MakeControl(1);
    AddEngine({TRef<IPlaybackControl>(&first), TRef<IPlaybackControl>(&second)});
    Add(first, {ScheduledTone(1, 5.0), ScheduledTone(2, 5.0), ScheduledTone(3, 5.0)});
    Add(second, {ScheduledTone(1, 5.0), ScheduledTone(2, 5.0), ScheduledTone(3, 5.0)});
    Schedule({1, 3, 4});
    fServer.ClearRequests();

    const TRef<TNexusSyncAction> action = MakeInstanceObject<TNexusSyncAction>(&fInstance);
    // The action names the second playlist: the schedule still goes to the first.
    action->SetPlaylist(1);
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Synchronize Playlist"));
    action->Execute(-1, 0);
    Drain(first);

    EXPECT_EQ(Titles(first), (QStringList{"T1", "T3", "T4"}));
    EXPECT_EQ(Titles(second), (QStringList{"T1", "T2", "T3"}));
    const QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_FALSE(requests.isEmpty());
    for (const TNexusServerRequest& request : requests) {
        EXPECT_EQ(request.Station, QStringLiteral("FM1")) << "only the first database asks";
        EXPECT_TRUE(request.WellFormed);
    }
}

TEST_F(NexusActionsTest, AnUnscheduledPositionOfTheFirstPlaylistTakesTheSongScheduledSince)
{
    AddDatabases();
    TPlaybackControl& first = MakeControl(0);
    AddEngine({TRef<IPlaybackControl>(&first)});
    const TRef<TFakePlaylistItem> open = Plain(QStringLiteral("open"));
    open->GetAttributes()->SetValue(QStringLiteral("$NEXUS_CLASS"), QStringLiteral("U"));
    open->GetAttributes()->SetValue(QStringLiteral("$NEXUS_HISTORY_ID"), QStringLiteral("FM1/%1/102").arg(cSlot));
    Add(first, {ScheduledTone(1, 5.0), open});
    Schedule({1, 2});

    const TRef<TNexusUpdateUnscheduledPositionsAction> action =
        MakeInstanceObject<TNexusUpdateUnscheduledPositionsAction>(&fInstance);
    EXPECT_EQ(action->GetCaption(), QStringLiteral("Update unscheduled positions"));
    action->Execute(-1, 0);
    Drain(first);
    EXPECT_EQ(Titles(first), (QStringList{"T1", "T2"}));
}

TEST_F(NexusActionsTest, AMissingDatabaseIsReportedBeforeAMissingEngine)
{
    for (const TRef<IAction>& action : {TRef<IAction>(MakeInstanceObject<TNexusSyncAction>(&fInstance)),
                                        TRef<IAction>(MakeInstanceObject<TNexusUpdateUnscheduledPositionsAction>(&fInstance))}) {
        // Neither a Nexus database nor an engine.
        fDatabases = MakeInstanceObject<TDatabaseList>(&fInstance, false);
        fInstance.SetDatabases(fDatabases.Get());
        EXPECT_EQ(FailureOf(action.Get()), QStringLiteral("Nexus database not found"));
        fInstance.SetDatabases(nullptr);
        EXPECT_EQ(FailureOf(action.Get()), QStringLiteral("Nexus database not found"));
        // A database but no engine.
        fDatabases->Add(fDatabase.Get());
        fInstance.SetDatabases(fDatabases.Get());
        EXPECT_EQ(FailureOf(action.Get()), QStringLiteral("Engine not found"));
    }
    EXPECT_TRUE(fServer.Requests().isEmpty()) << "nothing is asked before both are found";
}

} // namespace
