// The Advertising and Reports pages on libraries of the three engines:
// campaigns made in the campaign editor are stored through the spot's
// campaign route and read back through a new access, the scheduler places
// what the week preview shows, a spot change rewrites both spots' lists
// without losing the campaigns other stations keep there, and the play log
// report lists what the engine's own client finds for the period.

#include "modules/DBAdvertising/Forms/DBAdvertisingMainForm.h"

#include "DB/DBAccessIntf.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestDatabases.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBAdvertising/DBAdvertisingScheduler.h"
#include "modules/DBAdvertising/DBCampaign.h"
#include "modules/DBAdvertising/Forms/DBEditCampaignForm.h"
#include "modules/DBReports/Forms/DBReportsForm.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Checks that campaigns and plays entered through the program's own forms and routes are stored in
// a served library and come back the same on each engine. The fixture creates a second station and
// two spots and gives both stations the same block configuration. Tests act through the first
// access, then read through a new one or the engine's command-line client, so a match cannot come
// from state kept in the form. Clock, questions and editor dialogs are replaced by hooks, which
// have to be set before the action that calls them; all dates lie around the week of Monday 6
// January 2025.
TDateTime Day(int iYear, int iMonth, int iDay)
{
    return TDateTime::FromDate(QDate(iYear, iMonth, iDay));
}

// Output of a program run to its end (two minutes at most), or the empty
// text with a test failure.
QString RunProgram(const QString& iProgram, const QStringList& iArguments,
                   const QHash<QString, QString>& iEnvironment = {})
{
    QProcess process;
    // The inherited environment is kept, so the program is still found by its search path; the
    // given values are added or replace what is there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (auto it = iEnvironment.cbegin(); it != iEnvironment.cend(); ++it)
        environment.insert(it.key(), it.value());
    process.setProcessEnvironment(environment);
    process.start(iProgram, iArguments);
    // Starting and finishing each have a limit of 120000 ms of their own.
    if (!process.waitForStarted(120000)) {
        ADD_FAILURE() << iProgram.toStdString() << " did not start";
        return {};
    }
    // Ends the program's standard input, so a client that reads from it sees the end instead of
    // waiting for text.
    process.closeWriteChannel();
    // The exit code is asked only once the process has ended. A failure is recorded without
    // stopping the test, and the caller goes on with the empty text.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        ADD_FAILURE() << iProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The rows of a query through the engine's own client, columns joined by "|".
QStringList QueryWithClient(TSQLEngine iEngine, const QString& iConnectionString, const QString& iQuery)
{
    // Only the database name is taken from the connection text; port, user and password come from
    // the test server settings.
    const TSQLConnectionSettings settings = ParseSQLConnectionString(iConnectionString);
    QString output;
    if (iEngine == seSQLite) {
        // In its default list mode sqlite3 already joins columns with "|", as psql does with -At,
        // so no conversion is needed here.
        output = RunProgram(QStringLiteral("sqlite3"), {settings.Database, iQuery});
    } else {
        const QHash<QString, QString> servers = TestServerSettings();
        if (iEngine == sePostgreSQL)
            output = RunProgram(QStringLiteral("psql"),
                                {QStringLiteral("-h"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                 servers.value(QStringLiteral("PG_PORT")), QStringLiteral("-U"),
                                 servers.value(QStringLiteral("PG_USER")), QStringLiteral("-d"), settings.Database,
                                 QStringLiteral("-At"), QStringLiteral("-c"), iQuery},
                                {{QStringLiteral("PGPASSWORD"), servers.value(QStringLiteral("PG_PASSWORD"))}});
        else
            output = RunProgram(QStringLiteral("mariadb"),
                                {QStringLiteral("--no-defaults"), QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                                 QStringLiteral("-P"), servers.value(QStringLiteral("MARIADB_PORT")),
                                 QStringLiteral("-u"), servers.value(QStringLiteral("MARIADB_USER")),
                                 QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-r"),
                                 QStringLiteral("-e"), iQuery, settings.Database},
                                {{QStringLiteral("MYSQL_PWD"), servers.value(QStringLiteral("MARIADB_PASSWORD"))}});
        // Turns mariadb's tab-separated columns into the common form. The line runs for psql too,
        // where it changes nothing unless a value holds a tab.
        output.replace(u'\t', u'|');
    }
    // The line end after the last row would otherwise give an extra empty entry.
    return output.split(u'\n', Qt::SkipEmptyParts);
}

// Block 1 plays one list everywhere; block 2 is regional with three regions.
const QString cAdConfig =
    QStringLiteral("{\"Blocks\":[{\"AlwaysContainer\":false},{\"AlwaysContainer\":false,\"RegionCount\":3}]}");

class DBAdvertisingEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fLibrary = std::make_unique<TServedLibrary>(fProgram, GetParam().Engine);
        fAccess = fLibrary->Connection().CreateAccess(false);
        fStation = fAccess->GetDefaultStation();
        const TRef<IPersistentObject> body = CreatePersistentObject();
        // The literal holds a single backslash, which puts the station in a group of its own in
        // the campaign editor; the first test finds it there by "Two".
        body->SetString(QStringLiteral("Name"), QStringLiteral("North\\Two"));
        const TRef<IPersistentStorage> reply = fAccess->ProcessRequestForStation(
            QStringLiteral("POST"), QStringLiteral("/stations"), fStation, nullptr, body.Get(), nullptr);
        // A fatal failure here keeps the test body from running, so the tests can rely on both
        // station IDs.
        ASSERT_TRUE(reply && reply->AsObject());
        fOther = reply->AsObject()->FindString(QStringLiteral("ID"), QString());
        ASSERT_FALSE(fOther.isEmpty());
        // Both stations need the blocks, because the second test opens a page for the other
        // station as well.
        for (const QString& station : {fStation, fOther})
            fAccess->SetStationConfigValue(station, QStringLiteral("AdvertisingConfig"), cAdConfig);
        for (const char* name : {"a", "b"}) {
            const QString file = QString::fromLatin1(name) + QStringLiteral(".wav");
            ASSERT_TRUE(MakeTone(fLibrary->StorageFolder() + file, 1));
            // Index 0 is spot a and index 1 spot b; the tests refer to the spots by these
            // positions.
            fSpots.append(fLibrary->AddItem(file, QStringLiteral("Spot ") + QString::fromLatin1(name)));
        }
    }

    // The access is let go before the library that serves it.
    void TearDown() override
    {
        fAccess = nullptr;
        fLibrary.reset();
    }

    std::unique_ptr<TDBAdvertisingMainForm> Page(IDBAccess* iAccess, const QString& iStation)
    {
        // Opens a page with its clock at Wednesday 8 January 2025 and every question answered with
        // yes. The hooks are set before the week is chosen, so nothing done for the week sees the
        // real date.
        auto page = std::make_unique<TDBAdvertisingMainForm>(nullptr, iStation, iAccess, nullptr, fProgram.Instance());
        page->Hooks.Now = [] { return Day(2025, 1, 8); };
        page->Hooks.AskYesNo = [](const QString&) { return true; };
        page->SetWeek(Day(2025, 1, 6)); // a Monday
        return page;
    }

    // The stored campaign documents of the spot as the route returns them
    // (the spot is the route's, the documents do not name it).
    static TDBCampaignList Stored(IDBAccess* iAccess, const QString& iStation, const QString& iSpot)
    {
        // The ID is encoded so that none of its characters can be taken for a part of the path.
        const QString path =
            QStringLiteral("/items/%1/campaigns").arg(QString::fromLatin1(QUrl::toPercentEncoding(iSpot)));
        const TRef<IPersistentStorage> reply =
            iAccess->ProcessRequestForStation(QStringLiteral("GET"), path, iStation, nullptr, nullptr, nullptr);
        TDBCampaignList result;
        // No reply, or one that is not an array, gives an empty list, just as a spot without
        // campaigns does.
        const TRef<IPersistentArray> array = reply ? reply->AsArray() : TRef<IPersistentArray>();
        for (int index = 0; array && index < array->GetCount(); ++index) {
            result.push_back(std::make_unique<TDBCampaign>());
            result.back()->Load(*array->GetItem(index)->AsObject());
        }
        return result;
    }

    // Declared first and so destroyed last: the library is built on it and the pages use its
    // instance.
    TTestProgram fProgram;
    std::unique_ptr<TServedLibrary> fLibrary;
    TRef<IDBAccess> fAccess;
    QString fStation;
    QString fOther;
    QStringList fSpots;
};

TEST_P(DBAdvertisingEnginesTest, TheEditorsCampaignIsStoredAndTheSchedulerPlacesWhatThePreviewShows)
{
    QString editorErrors;
    int weekday = 0;
    {
        const auto page = Page(fAccess.Get(), fStation);
        // The lambda writes to variables outside this block, so they can be checked after the page
        // is gone.
        page->Hooks.RunEditor = [&](TDBEditCampaignForm& iEditor) {
            iEditor.Hooks.ShowMessage = [&](const QString& iMessage) { editorErrors += iMessage; };
            // The other station, in a group of its own.
            bool checked = false;
            // The list shows the stations of the selected tab only, so each group is opened and
            // its rows are counted anew.
            for (int tab = 0; tab < iEditor.StationGroupTabs()->count(); ++tab) {
                iEditor.StationGroupTabs()->setCurrentIndex(tab);
                for (int row = 0; row < iEditor.StationList()->count(); ++row)
                    if (iEditor.StationList()->item(row)->text().contains(QStringLiteral("Two"))) {
                        iEditor.StationList()->item(row)->setCheckState(Qt::Checked);
                        checked = true;
                    }
            }
            EXPECT_TRUE(checked) << "the other station is listed";
            // Weekly: the first column at 08h in both blocks; dated: Wednesday 8 January, 17h, block 2.
            iEditor.ClickWeekCell(iEditor.RowOf(8, 1), 1);
            iEditor.ClickWeekCell(iEditor.RowOf(8, 2), 1);
            // The day behind the first column is looked up from the entry just made instead of
            // being assumed, so the test does not depend on the day the week starts with.
            for (int day = 1; day <= 7; ++day)
                if (iEditor.WeekEntry(day, 8, 1))
                    weekday = day;
            iEditor.ShowMonth(QDate(2025, 1, 1));
            iEditor.ClickMonthCell(iEditor.RowOf(17, 2), 8);
            // Region 3 is left out.
            iEditor.RegionList()->item(2)->setCheckState(Qt::Unchecked);
            return iEditor.Accept();
        };
        // Runs the editor hook before it returns; the error text and the weekday are filled from
        // here on.
        page->CreateCampaignForItem(fSpots[0]);
        ASSERT_TRUE(editorErrors.isEmpty()) << editorErrors.toStdString();
        ASSERT_EQ(page->Campaigns().size(), 1u);
    }
    // Still 0 if the hook did not run or the click made no entry; the checks below would then ask
    // for a day that does not exist.
    ASSERT_GT(weekday, 0);

    // Through a new access the route gives back what the editor made.
    const TRef<IDBAccess> reader = fLibrary->Connection().CreateAccess(false);
    const TDBCampaignList stored = Stored(reader.Get(), fStation, fSpots[0]);
    ASSERT_EQ(stored.size(), 1u);
    const TDBCampaign& campaign = *stored[0];
    // The order counts: the page's own station first, then the one checked in the editor.
    EXPECT_EQ(campaign.Stations->ToStringArray(), (QStringList{fStation, fOther}));
    EXPECT_TRUE(campaign.HasEntry(weekday, 8, 1));
    EXPECT_TRUE(campaign.HasEntry(weekday, 8, 2));
    EXPECT_TRUE(campaign.HasExtEntry(17, 2, Day(2025, 1, 8)));
    // Exactly one, so the weekly clicks have not left dated entries as well.
    ASSERT_EQ(campaign.GetExtEntries().size(), 1);
    // The bits are numbered like the regions, from 1.
    EXPECT_TRUE(campaign.Regions.test(1));
    EXPECT_TRUE(campaign.Regions.test(2));
    EXPECT_FALSE(campaign.Regions.test(3));

    // The scheduler, run on its own over the new access, places per cell and
    // region what the page's preview shows.
    const auto page = Page(reader.Get(), fStation);
    // This page was built over the new access, so its preview rests on the stored campaign and not
    // on what the first page held.
    ASSERT_EQ(page->Campaigns().size(), 1u);
    TDBAdvertisingScheduler scheduler(fProgram.Instance(), reader.Get(), fStation);
    TDBCampaignList campaigns;
    QHash<QString, TRef<IPlaylistItem>> items;
    TDBAdvertisingScheduler::LoadCampaignData(fProgram.Instance(), reader.Get(), fStation, scheduler.AdConfig(),
                                              campaigns, items);
    // Plain pointers into the list above, which has to stay alive and unchanged while they are
    // used.
    std::vector<const TDBCampaign*> loaded;
    for (const auto& c : campaigns)
        loaded.push_back(c.get());
    // Reduces spots to their IDs, so the page's cells and the scheduler's results can be compared
    // as text.
    const auto ids = [](const std::vector<TAdScheduleResultItem>& iSpots) {
        QStringList result;
        for (const TAdScheduleResultItem& spot : iSpots)
            result.append(spot.ID);
        return result;
    };
    int placed = 0;
    for (int day = 1; day <= 7; ++day)
        for (int hour = 0; hour < 24; ++hour) {
            // Day 1 is Monday 6 January, hence 5 + day. Hours are fractions of a day: 6 gives
            // 0.25.
            const TDateTime slot = Day(2025, 1, 5 + day) + hour / 24.0;
            // Block 1 through the playlist the playout would get.
            const TRef<IPlaylist> playlist = scheduler.GetAdBlock(1, slot);
            // Without a playlist this stays empty, which then has to match an empty cell.
            QStringList block1;
            for (int index = 0; playlist && index < playlist->GetCount(); ++index)
                block1.append(playlist->GetItem(index)->GetDatabaseID());
            // A block without regions keeps its spots under index 0.
            EXPECT_EQ(ids(page->Cell(day, hour, 1).Spots(0)).join(u','), block1.join(u',')) << day << " " << hour;
            placed += int(block1.size());
            // Block 2 region by region.
            TAdScheduleResult result;
            // A fresh result is filled for each hour, so spots of an earlier slot cannot show up
            // again.
            TDBAdvertisingScheduler::ScheduleBlock(scheduler.AdConfig().Block(2), fStation, loaded, slot, 2, result);
            for (int region = 1; region <= 3; ++region) {
                const QStringList shown = ids(page->Cell(day, hour, 2).Spots(region));
                EXPECT_EQ(shown.join(u','), ids(result.Items[size_t(region)]).join(u','))
                    << day << " " << hour << " region " << region;
                placed += int(shown.size());
            }
        }
    // Block 1 on one day; block 2 on that day and on Wednesday 17h, in regions 1 and 2.
    EXPECT_EQ(placed, 1 + 2 + 2);
    // Day 3 of the week is Wednesday 8 January; region 2 gets the spot and the excluded region 3
    // stays empty.
    EXPECT_EQ(ids(page->Cell(3, 17, 2).Spots(2)), QStringList{fSpots[0]});
    EXPECT_TRUE(page->Cell(3, 17, 2).Spots(3).empty());
}

TEST_P(DBAdvertisingEnginesTest, ChangingTheSpotRewritesBothListsAndKeepsOtherStationsCampaigns)
{
    // The other station books spot b on its own page.
    {
        const auto other = Page(fAccess.Get(), fOther);
        other->Hooks.RunEditor = [](TDBEditCampaignForm& iEditor) {
            iEditor.ClickWeekCell(iEditor.RowOf(9, 1), 2);
            return iEditor.Accept();
        };
        other->CreateCampaignForItem(fSpots[1]);
        ASSERT_EQ(other->Campaigns().size(), 1u);
    }
    const auto page = Page(fAccess.Get(), fStation);
    page->Hooks.RunEditor = [](TDBEditCampaignForm& iEditor) {
        iEditor.ClickWeekCell(iEditor.RowOf(6, 1), 1);
        return iEditor.Accept();
    };
    page->CreateCampaignForItem(fSpots[0]);
    // The page lists this station's campaigns only: the other station's stays out.
    ASSERT_EQ(page->Campaigns().size(), 1u);
    // Stays -1 when no campaign of spot a is listed, which stops the test before anything is
    // selected.
    int ours = -1;
    for (size_t index = 0; index < page->Campaigns().size(); ++index)
        if (page->Campaigns()[index]->Item == fSpots[0])
            ours = int(index);
    ASSERT_GE(ours, 0);
    page->SelectCampaign(ours);
    // Replaces the hook that created the campaign; from now on the editor only swaps the spot. The
    // campaign must be selected first, because EditSelected works on the selection.
    page->Hooks.RunEditor = [&](TDBEditCampaignForm& iEditor) {
        iEditor.SetSpotID(fSpots[1]);
        return iEditor.Accept();
    };
    page->EditSelected();

    const TRef<IDBAccess> reader = fLibrary->Connection().CreateAccess(false);
    // The campaign has to leave the list of spot a, not just appear in that of spot b.
    EXPECT_TRUE(Stored(reader.Get(), fStation, fSpots[0]).empty());
    const TDBCampaignList spotB = Stored(reader.Get(), fStation, fSpots[1]);
    // Two means that the campaign moved here was added to the one the other station had booked,
    // without replacing it.
    ASSERT_EQ(spotB.size(), 2u);
    QStringList owners;
    for (const auto& campaign : spotB)
        owners.append(campaign->Stations->ToStringArray().join(u','));
    // Both sides are sorted, so the order in which the route returns the campaigns does not
    // matter.
    owners.sort();
    QStringList expected{fStation, fOther};
    expected.sort();
    EXPECT_EQ(owners, expected);
    // A new page over the new access finds this station's campaign, of spot b now.
    const auto fresh = Page(reader.Get(), fStation);
    EXPECT_EQ(fresh->Campaigns().size(), 1u);
    for (const auto& campaign : fresh->Campaigns())
        EXPECT_EQ(campaign->Item, fSpots[1]);
}

TEST_P(DBAdvertisingEnginesTest, TheOnAirLogListsWhatTheEnginesClientFindsForThePeriod)
{
    // Rows as the play logger writes them: a start, then the stop with the duration.
    struct TPlay
    {
        const char* Time;
        bool ThisStation;
        int Spot;
    };
    // The report covers 6 and 7 January, so the plays sit on both sides of each limit. Play 1 is a
    // second too early, play 6 starts just as the period is over, and play 4 belongs to the other
    // station.
    const TPlay plays[] = {
        {"2025-01-05T23:59:59", true, 0},  // the day before
        {"2025-01-06T00:00:00", true, 1},  // the first moment
        {"2025-01-06T08:00:00", true, 0},  //
        {"2025-01-06T09:00:00", false, 0}, // another station
        {"2025-01-07T23:59:30", true, 1},  // the last day is whole
        {"2025-01-08T00:00:00", true, 0},  // the day after
    };
    int number = 0;
    for (const TPlay& play : plays) {
        const QString station = play.ThisStation ? fStation : fOther;
        // Counted up before use, so the first row becomes {play-1}; the expected lines at the end
        // rely on this numbering.
        const QString playback = QStringLiteral("{play-%1}").arg(++number);
        const TRef<IPersistentObject> start = CreatePersistentObject();
        start->SetString(QStringLiteral("Item"), fSpots[play.Spot]);
        start->SetString(QStringLiteral("Time"), QString::fromLatin1(play.Time));
        start->SetString(QStringLiteral("Studio"), QStringLiteral("Studio A"));
        start->SetString(QStringLiteral("Station"), station);
        start->SetString(QStringLiteral("PlaybackID"), playback);
        start->SetNumber(QStringLiteral("Listeners"), 5);
        fAccess->ProcessRequestForStation(QStringLiteral("POST"), QStringLiteral("/playlistlog/start"), station,
                                          nullptr, start.Get(), nullptr);
        const TRef<IPersistentObject> stop = CreatePersistentObject();
        stop->SetString(QStringLiteral("Item"), fSpots[play.Spot]);
        // The stop names the playback ID of its start, which ties the two requests to one play.
        stop->SetString(QStringLiteral("PlaybackID"), playback);
        stop->SetNumber(QStringLiteral("Duration"), 1);
        stop->SetNumber(QStringLiteral("Listeners"), 7);
        fAccess->ProcessRequestForStation(QStringLiteral("POST"), QStringLiteral("/playlistlog/stop"), station,
                                          nullptr, stop.Get(), nullptr);
    }

    QStringList messages;
    TDBReportsForm form(nullptr, fStation, fAccess.Get(), nullptr, fProgram.Instance());
    form.Hooks.ShowMessage = [&](const QString& iMessage) { messages.append(iMessage); };
    // The report's idea of today is held at the day after the period.
    form.Hooks.Today = [] { return QDate(2025, 1, 8); };
    // The last day is given as 7 January and counts in full, so the play at 23:59:30 belongs to
    // the report.
    form.SetParameters(rtLog, Day(2025, 1, 6), Day(2025, 1, 7), QString(), QString(), 0);
    form.GenerateReport();
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    TDBReportTreeView* grid = form.TreeView();
    QStringList shown;
    for (int row = 0; row < grid->RowCount(); ++row) {
        IPersistentObject* object = grid->GetObject(row);
        // Builds the same "item|playback|studio" text the client query yields. The playback ID is
        // read from the row's object, the other two from the displayed cells.
        shown.append(grid->CellText(object, TDBReportTreeView::colID) + u'|'
                     + object->FindString(QStringLiteral("PlaybackID"), QString()) + u'|'
                     + grid->CellText(object, TDBReportTreeView::colStudio));
    }
    // The same period as a half-open range: from the start of the 6th up to, but without, the
    // start of the 8th. The sort order matters, because the lists are compared row by row.
    const QStringList queried = QueryWithClient(
        GetParam().Engine, fLibrary->Library().ConnectionString(),
        QStringLiteral("SELECT item, uniqueid, studio FROM playlistlog WHERE station = %1 AND starttime >= "
                       "'2025-01-06' AND starttime < '2025-01-08' ORDER BY starttime")
            .arg(fStation));
    EXPECT_EQ(shown, queried);
    // Comparing with written-out rows as well rules out that both sides agree on an empty or
    // equally wrong list: of the six plays, 2, 3 and 5 remain.
    EXPECT_EQ(shown, (QStringList{fSpots[1] + QStringLiteral("|{play-2}|Studio A"),
                                  fSpots[0] + QStringLiteral("|{play-3}|Studio A"),
                                  fSpots[1] + QStringLiteral("|{play-5}|Studio A")}));
}

// Runs each test of the fixture once per engine, with the engine in the test name.
INSTANTIATE_TEST_SUITE_P(Engines, DBAdvertisingEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

} // namespace
