// The Scheduling page of the item properties dialog over a library on
// SQLite: the folder tree's states, the hour grid, and what a save writes
// into the library's tables (checked in SQL), for one station or all; and
// through the database server on PostgreSQL, its requests per station.

#include "DB/GUI/Forms/ItemPages/DBEditPlaylistItemPageForm.h"

#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "DB/SQL/SQLConnection.h"
#include "modules/DBClient/DBClientDatabase.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// Checks the page by operating it and then reading the library's tables directly. In the SQLite
// tests, the fixture builds an item, a folder tree and extra stations; a test loads the item with
// the access of a chosen user, clicks, calls SaveItem and queries item_folders or
// item_restrictions. The PostgreSQL test does the same from a second program instance over HTTP,
// and also counts the requests in the server's log. Clicks change just the page's own state, so
// the tables are compared only after SaveItem.
class DBSchedulingPageTest : public ::testing::Test
{
protected:
    DBSchedulingPageTest()
        : fServed(fProgram, seSQLite)
    {
        EXPECT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("w.wav"), 1));
        fItemID = fServed.AddItem(QStringLiteral("w.wav"), QStringLiteral("Waterloo"));
        // Music > Pop > Seventies, and a smart folder beside them.
        Execute("INSERT INTO folders (idx, parent, name) VALUES (10, NULL, 'Music'), (11, 10, 'Pop'), (12, 11, 'Seventies')");
        // Rock is a second branch under Music, so Music's state depends on more than Pop and what
        // lies below it.
        Execute("INSERT INTO folders (idx, parent, name) VALUES (13, 10, 'Rock')");
        // Only 2 and 3 are added, as station 1 is there already: saving for all stations yields
        // rows for 1, 2 and 3.
        Execute("INSERT INTO stations (idx, name) VALUES (2, 'North'), (3, 'South')");
    }
    void Execute(const char* iSQL) { fServed.Library().Execute(QString::fromUtf8(iSQL)); }
    // Gives the first column of the result, rows joined by commas, with NULL written as a word. No
    // rows give an empty string, which the tests use as the sign that nothing was stored.
    QString Query(const QString& iSQL) const
    {
        // The cast is there because this method is const while the library is reached through a
        // non-const object. Column numbers start at 1.
        const TRef<ISQLResultSet> rows =
            const_cast<TServedLibrary&>(fServed).Library().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        QStringList values;
        while (rows->Next())
            values << (rows->IsNull(1) ? QStringLiteral("NULL") : rows->GetString(1));
        return values.join(u',');
    }
    // The access is a parameter because it decides the rights: the same item is loaded once for an
    // administrator and once for a reader.
    TEditPlaylistItemPageItemInfo Info(const TRef<IDBAccess>& iAccess) const
    {
        TEditPlaylistItemPageItemInfo info;
        info.Item = iAccess->CreatePlaylistItem(fItemID, false);
        info.OriginalItem = info.Item;
        info.DBAccess = iAccess;
        return info;
    }
    TRef<IDBAccess> AdminAccess() { return fServed.Connection().CreateAccess(false); }

    TTestProgram fProgram;
    TServedLibrary fServed;
    QString fItemID;
};

} // namespace

TEST_F(DBSchedulingPageTest, FoldersShowTheirStatesAndOnlyCheckedOnesAreSaved)
{
    const TRef<IDBAccess> access = AdminAccess();
    TDBEditPlaylistItemPageForm page(nullptr, nullptr, fProgram.Instance());
    ASSERT_TRUE(page.SupportsItem(Info(access)));
    page.LoadItem(Info(access));
    ASSERT_TRUE(page.CanEdit());
    EXPECT_EQ(page.FolderState(QStringLiteral("12")), Qt::Unchecked);
    // A save without any change must not write assignments.
    page.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT folder FROM item_folders WHERE item=%1").arg(fItemID)), QString())
        << "nothing touched, nothing sent";

    // A checked folder makes its ancestors partially checked, level by level: Seventies marks Pop,
    // and Pop marks Music.
    page.SetFolderChecked(QStringLiteral("12"), true);
    EXPECT_EQ(page.FolderState(QStringLiteral("11")), Qt::PartiallyChecked);
    EXPECT_EQ(page.FolderState(QStringLiteral("10")), Qt::PartiallyChecked);
    page.SetFolderChecked(QStringLiteral("13"), true);
    // With Seventies off, Pop has no checked folder below it and clears, while Music still has
    // Rock.
    page.SetFolderChecked(QStringLiteral("12"), false);
    EXPECT_EQ(page.FolderState(QStringLiteral("11")), Qt::Unchecked);
    EXPECT_EQ(page.FolderState(QStringLiteral("10")), Qt::PartiallyChecked) << "Rock still holds it";
    page.SetFolderChecked(QStringLiteral("12"), true);
    page.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT folder FROM item_folders WHERE item=%1 ORDER BY folder").arg(fItemID)),
              QStringLiteral("12,13"))
        << "only the checked folders, not the mixed ones";

    // Read again, the assignments show, their parents mixed.
    page.LoadItem(Info(access));
    EXPECT_EQ(page.FolderState(QStringLiteral("12")), Qt::Checked);
    EXPECT_EQ(page.FolderState(QStringLiteral("11")), Qt::PartiallyChecked);
}

// The hours are stored as text, one character per hour and 24 per day from Monday on, with 1 for
// allowed. A text that ends early leaves the remaining days allowed. The steps build on each
// other's rows: a stored restriction is read, removed, replaced for all stations, then read by a
// second page and removed again for station 1.
TEST_F(DBSchedulingPageTest, HourRestrictionsAreReadWrittenAndGoToEveryStationOnRequest)
{
    // 24 characters: Monday only, and only 6:00 to 9:59 of it.
    Execute(QStringLiteral("INSERT INTO item_restrictions (item, station, hours) VALUES (%1, 1, '%2')")
                .arg(fItemID, QStringLiteral("000000111100000000000000"))
                .toUtf8()
                .constData());
    const TRef<IDBAccess> access = AdminAccess();
    TDBEditPlaylistItemPageForm page(nullptr, nullptr, fProgram.Instance());
    page.LoadItem(Info(access));
    // The first index is the day, with 0 for Monday, and the second the hour. The click methods
    // count days from 1 instead, keeping 0 for the title that stands for the whole week.
    EXPECT_FALSE(page.RestrictionHours()[0][5]);
    EXPECT_TRUE(page.RestrictionHours()[0][6]);
    EXPECT_TRUE(page.RestrictionHours()[1][5]) << "the other days are fully allowed";
    EXPECT_FALSE(page.NotBeforeCheck()->isChecked());

    // Allowing all of Monday writes no hours at all.
    page.ClickDayTitle(1);
    // Monday had 4 of its 24 hours allowed, so the click on its title allowed them all. With no
    // hours forbidden and no dates set, the save has to delete the row and not keep an empty one.
    page.SaveItem();
    // COALESCE would make a row without hours answer with the word NULL, so an empty answer proves
    // that the row is gone.
    EXPECT_EQ(Query(QStringLiteral("SELECT COALESCE(hours, 'NULL') FROM item_restrictions WHERE item=%1").arg(fItemID)),
              QString()) << "nothing left to restrict: the row goes";

    // Shift on the hour cell: only 14:00, every day; and a first date; for all stations.
    page.ClickHourCell(14, 0, true);
    page.NotBeforeCheck()->setChecked(true);
    page.NotBeforeDate()->setDate(QDate(2027, 2, 1));
    page.NotBeforeTime()->setTime(QTime(6, 30, 0));
    page.ApplyToAllCheck()->setChecked(true);
    page.SaveItem();
    // The literal has 23 characters with the 1 at index 14, for 14:00; the appended 0 completes
    // the day, and seven repeats give the 168 characters of a week.
    const QString expected = QString(QStringLiteral("00000000000000100000000")).append(u'0').repeated(7);
    EXPECT_EQ(Query(QStringLiteral("SELECT station FROM item_restrictions WHERE item=%1 ORDER BY station").arg(fItemID)),
              QStringLiteral("1,2,3"))
        << "one per station";
    // DISTINCT folds equal rows into one, so a station with other hours would add a second value
    // after a comma.
    EXPECT_EQ(Query(QStringLiteral("SELECT DISTINCT hours FROM item_restrictions WHERE item=%1").arg(fItemID)), expected);
    // Compares the date alone; the time of day is checked below, when the second page reads it
    // back.
    EXPECT_TRUE(Query(QStringLiteral("SELECT DISTINCT not_before FROM item_restrictions WHERE item=%1").arg(fItemID))
                    .startsWith(QStringLiteral("2027-02-01")));

    // Forbidding an hour and allowing it again restricts nothing.
    TDBEditPlaylistItemPageForm again(nullptr, nullptr, fProgram.Instance());
    again.LoadItem(Info(access));
    EXPECT_TRUE(again.NotBeforeCheck()->isChecked());
    EXPECT_EQ(again.NotBeforeTime()->time(), QTime(6, 30, 0));
    // Day 0 without Shift switches the hour for the whole week at once. 14:00 is allowed on all
    // seven days, so the first click forbids it on all of them and the second allows it again.
    again.ClickHourCell(14, 0, false);
    EXPECT_FALSE(again.RestrictionHours()[3][14]) << "every day allowed it: now none does";
    again.ClickHourCell(14, 0, false);
    EXPECT_TRUE(again.RestrictionHours()[3][14]);
    // The first title: not all allowed, so all are.
    again.ClickDayTitle(0);
    // Sunday 23:00, the last cell of the grid, was forbidden until the title was clicked.
    EXPECT_TRUE(again.RestrictionHours()[6][23]);
    // A first date alone would still be a restriction, so the box must be cleared too before the
    // row can go.
    again.NotBeforeCheck()->setChecked(false);
    again.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM item_restrictions WHERE item=%1 AND station=1").arg(fItemID)),
              QStringLiteral("0"));
}

TEST_F(DBSchedulingPageTest, BelowManagersTheStationIsTheDefaultAndNothingIsWritten)
{
    // Signs in as the reader, whose rights do not allow editing; the other SQLite tests use the
    // connection's own access.
    const TRef<IDBAccess> reader = fServed.Connection().CreateAccessWithAuthentication(
        TDBAuthData::NewCredentials(TServedLibrary::cReader.Name, TServedLibrary::cReader.Password), false);
    TDBEditPlaylistItemPageForm page(nullptr, nullptr, fProgram.Instance());
    page.LoadItem(Info(reader));
    EXPECT_FALSE(page.CanEdit());
    EXPECT_EQ(page.EffectiveStation(), reader->GetDefaultStation());
    EXPECT_FALSE(page.NotBeforeCheck()->isEnabled());
    // Calls the click methods directly, so the page itself has to refuse the change and not rely
    // on disabled widgets. Day 2 at 3:00 is cell [1][3], which must stay allowed.
    page.ClickHourCell(3, 2, false);
    page.SetFolderChecked(QStringLiteral("12"), true);
    EXPECT_TRUE(page.RestrictionHours()[1][3]) << "read-only";
    page.SaveItem();
    // The whole tables can be counted, since the fixture puts no rows into either of them.
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM item_restrictions")), QStringLiteral("0"));
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM item_folders")), QStringLiteral("0"));
}

namespace {

// Counts the lines that hold both parts, wherever they stand in the line. The blank after the
// method keeps a longer word that begins with it from matching.
int CountRequests(const QStringList& iLog, const QString& iMethod, const QString& iPathPart)
{
    int count = 0;
    for (const QString& line : iLog)
        if (line.contains(iMethod + u' ') && line.contains(iPathPart))
            ++count;
    return count;
}

// The server writes a request's line after its answer: the count as soon
// as it reaches iExpected, or what it is after 30 s.
int WaitForRequests(const TServedLibrary& iServed, const QString& iMethod, const QString& iPathPart, int iExpected)
{
    QElapsedTimer timer;
    timer.start();
    int count = CountRequests(iServed.Log(), iMethod, iPathPart);
    while (count < iExpected && timer.elapsed() < 30000) {
        // Runs this thread's pending events between two counts, for at most 20 ms a pass; a plain
        // sleep would hold them up.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        count = CountRequests(iServed.Log(), iMethod, iPathPart);
    }
    return count;
}

// The counterpart of the fixture's Query for the test below, which has no fixture: first column,
// joined by commas, empty when there are no rows.
QString QueryServed(TServedLibrary& iServed, const QString& iSQL)
{
    const TRef<ISQLResultSet> rows = iServed.Library().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
    QStringList values;
    while (rows->Next())
        values << (rows->IsNull(1) ? QStringLiteral("NULL") : rows->GetString(1));
    return values.join(u',');
}

} // namespace

// The page of a second program instance on a PostgreSQL library served over
// HTTP: a save for the page's station is one request, "Apply to all
// stations" one request per station, as the server's access log shows,
// and the rows are in the library's table.
TEST(DBSchedulingPageOverServerTest, ApplyToAllStationsSendsOneRequestPerStation)
{
    // Server and client are separate program instances, so the client's list of databases is its
    // own and it reaches the library through the connection configured below.
    TTestProgram serverProgram;
    TTestProgram clientProgram;
    TServedLibrary served(serverProgram, sePostgreSQL);
    ASSERT_TRUE(MakeTone(served.StorageFolder() + QStringLiteral("w.wav"), 1));
    const QString itemID = served.AddItem(QStringLiteral("w.wav"), QStringLiteral("Waterloo"));
    served.Library().Execute(QStringLiteral("INSERT INTO stations (idx, name) VALUES (2, 'North'), (3, 'South')"));
    served.Start();
    // Port 0 means that the server is not listening. The port is also needed for the client's
    // settings, so they can be written only after Start.
    ASSERT_NE(served.Port(), 0) << served.Log().join(u'\n').toStdString();

    const TRef<IConfigValues> section = MakeRef<TConfigStringList>();
    section->WriteString(QStringLiteral("Type"), QStringLiteral("DBClient"));
    section->WriteString(QStringLiteral("Host"), QStringLiteral("127.0.0.1"));
    section->WriteInteger(QStringLiteral("Port"), served.Port());
    section->WriteString(QStringLiteral("DatabaseID"), served.DatabaseID());
    section->WriteString(QStringLiteral("AuthMethod"), QStringLiteral("Credentials"));
    section->WriteString(QStringLiteral("AuthUser"), TServedLibrary::cManager.Name);
    section->WritePassword(QStringLiteral("AuthPassword"), TServedLibrary::cManager.Password);
    const TRef<IConfigValuesList> list = MakeRef<TConfigStringListList>();
    list->Add(section);
    IInstanceData* client = clientProgram.Instance();
    IDatabaseList* databases = client->GetDatabases();
    // The configuration creates the client's database entry, which is why GetItem(0) can fetch it
    // on the next line.
    QueryForced<IConfigObjectList>(databases)->SetConfig(list.Get());
    const TRef<TDBClientDatabase> connection = QueryForced<TDBClientDatabase>(databases->GetItem(0).Get());
    // Connects before going on, because the access created below works over this connection.
    connection->ConnectSync(amCredentials, TServedLibrary::cManager.Name, TServedLibrary::cManager.Password);

    {
        // The block limits the lifetime of the access, the item and the page, so that they are
        // gone before the connection is closed.
        const TRef<IDBAccess> access = connection->CreateAccess(false);
        TEditPlaylistItemPageItemInfo info;
        info.Item = access->CreatePlaylistItem(itemID, false);
        info.OriginalItem = info.Item;
        info.DBAccess = access;
        // The part of the path that picks this item's restriction requests out of the log, leaving
        // other traffic uncounted.
        const QString restrictions = QStringLiteral("/items/%1/restrictions").arg(itemID);

        TDBEditPlaylistItemPageForm page(nullptr, nullptr, client);
        ASSERT_TRUE(page.SupportsItem(info));
        page.LoadItem(info);
        ASSERT_TRUE(page.CanEdit());
        EXPECT_FALSE(page.ApplyToAllCheck()->isHidden()) << "the server lists the stations";
        const QString station = page.EffectiveStation();

        // Friday 18:00 forbidden: the page's own station only.
        page.ClickHourCell(18, 5, false);
        page.SaveItem();
        EXPECT_EQ(WaitForRequests(served, QStringLiteral("PUT"), restrictions, 1), 1)
            << served.Log().join(u'\n').toStdString();
        // One station in the answer also means one row: the other two stations were not touched.
        EXPECT_EQ(QueryServed(served, QStringLiteral("SELECT station FROM item_restrictions WHERE item=%1").arg(itemID)),
                  station);

        // The same restriction with a last date, for all three stations.
        page.NotAfterCheck()->setChecked(true);
        page.NotAfterDate()->setDate(QDate(2027, 3, 1));
        page.NotAfterTime()->setTime(QTime(23, 0, 0));
        page.ApplyToAllCheck()->setChecked(true);
        page.SaveItem();
        // The log keeps growing, so the count includes the first save: 1 request from before and 3
        // for the three stations make 4.
        EXPECT_EQ(WaitForRequests(served, QStringLiteral("PUT"), restrictions, 4), 4)
            << served.Log().join(u'\n').toStdString();
        EXPECT_EQ(QueryServed(served, QStringLiteral("SELECT station FROM item_restrictions WHERE item=%1 "
                                                     "ORDER BY station")
                                          .arg(itemID)),
                  QStringLiteral("1,2,3"));
        // Shows that the three rows agree on the hours, which lets the next query treat its answer
        // as a single text.
        EXPECT_EQ(QueryServed(served, QStringLiteral("SELECT COUNT(DISTINCT hours) FROM item_restrictions WHERE item=%1")
                                          .arg(itemID)),
                  QStringLiteral("1"));
        const QString hours =
            QueryServed(served, QStringLiteral("SELECT DISTINCT hours FROM item_restrictions WHERE item=%1").arg(itemID));
        EXPECT_EQ(hours.size(), 24 * 7) << hours.toStdString();
        EXPECT_EQ(hours.count(u'0'), 1) << "only Friday 18:00 is forbidden: " << hours.toStdString();
        // Friday is day 4 counted from 0, so 18:00 is the character at 4 * 24 + 18 = 114. Together
        // with the single 0 found above, this fixes which hour is forbidden.
        EXPECT_EQ(StringToHourGrid(hours, true)[4][18], false) << hours.toStdString();
        // The cast turns the column into text, so that its start can be compared with the date.
        EXPECT_TRUE(QueryServed(served, QStringLiteral("SELECT DISTINCT CAST(not_after AS TEXT) FROM item_restrictions "
                                                       "WHERE item=%1")
                                            .arg(itemID))
                        .startsWith(QStringLiteral("2027-03-01")));
    }
    // Closes the connection while the server still runs: served was declared earlier and is
    // destroyed later.
    connection->SetActive(false);
}
