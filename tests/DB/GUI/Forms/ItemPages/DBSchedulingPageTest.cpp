// The Scheduling page of the item properties dialog over a library on
// SQLite: the folder tree's states, the hour grid, and what a save writes
// into the library's tables (checked in SQL), for one station or all.

#include "DB/GUI/Forms/ItemPages/DBEditPlaylistItemPageForm.h"

#include "modules/DBServer/DBServerTestHost.h"

#include "DB/DBAccessIntf.h"
#include "DB/SQL/SQLConnection.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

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
        Execute("INSERT INTO folders (idx, parent, name) VALUES (13, 10, 'Rock')");
        Execute("INSERT INTO stations (idx, name) VALUES (2, 'North'), (3, 'South')");
    }
    void Execute(const char* iSQL) { fServed.Library().Execute(QString::fromUtf8(iSQL)); }
    QString Query(const QString& iSQL) const
    {
        const TRef<ISQLResultSet> rows =
            const_cast<TServedLibrary&>(fServed).Library().Raw().PrepareStatement(iSQL)->ExecuteQueryPrepared();
        QStringList values;
        while (rows->Next())
            values << (rows->IsNull(1) ? QStringLiteral("NULL") : rows->GetString(1));
        return values.join(u',');
    }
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
    page.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT folder FROM item_folders WHERE item=%1").arg(fItemID)), QString())
        << "nothing touched, nothing sent";

    page.SetFolderChecked(QStringLiteral("12"), true);
    EXPECT_EQ(page.FolderState(QStringLiteral("11")), Qt::PartiallyChecked);
    EXPECT_EQ(page.FolderState(QStringLiteral("10")), Qt::PartiallyChecked);
    page.SetFolderChecked(QStringLiteral("13"), true);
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
    EXPECT_FALSE(page.RestrictionHours()[0][5]);
    EXPECT_TRUE(page.RestrictionHours()[0][6]);
    EXPECT_TRUE(page.RestrictionHours()[1][5]) << "the other days are fully allowed";
    EXPECT_FALSE(page.NotBeforeCheck()->isChecked());

    // Allowing all of Monday writes no hours at all.
    page.ClickDayTitle(1);
    page.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT COALESCE(hours, 'NULL') FROM item_restrictions WHERE item=%1").arg(fItemID)),
              QString()) << "nothing left to restrict: the row goes";

    // Shift on the hour cell: only 14:00, every day; and a first date; for all stations.
    page.ClickHourCell(14, 0, true);
    page.NotBeforeCheck()->setChecked(true);
    page.NotBeforeDate()->setDate(QDate(2027, 2, 1));
    page.NotBeforeTime()->setTime(QTime(6, 30, 0));
    page.ApplyToAllCheck()->setChecked(true);
    page.SaveItem();
    const QString expected = QString(QStringLiteral("00000000000000100000000")).append(u'0').repeated(7);
    EXPECT_EQ(Query(QStringLiteral("SELECT station FROM item_restrictions WHERE item=%1 ORDER BY station").arg(fItemID)),
              QStringLiteral("1,2,3"))
        << "one per station";
    EXPECT_EQ(Query(QStringLiteral("SELECT DISTINCT hours FROM item_restrictions WHERE item=%1").arg(fItemID)), expected);
    EXPECT_TRUE(Query(QStringLiteral("SELECT DISTINCT not_before FROM item_restrictions WHERE item=%1").arg(fItemID))
                    .startsWith(QStringLiteral("2027-02-01")));

    // Forbidding an hour and allowing it again restricts nothing.
    TDBEditPlaylistItemPageForm again(nullptr, nullptr, fProgram.Instance());
    again.LoadItem(Info(access));
    EXPECT_TRUE(again.NotBeforeCheck()->isChecked());
    EXPECT_EQ(again.NotBeforeTime()->time(), QTime(6, 30, 0));
    again.ClickHourCell(14, 0, false);
    EXPECT_FALSE(again.RestrictionHours()[3][14]) << "every day allowed it: now none does";
    again.ClickHourCell(14, 0, false);
    EXPECT_TRUE(again.RestrictionHours()[3][14]);
    // The first title: not all allowed, so all are.
    again.ClickDayTitle(0);
    EXPECT_TRUE(again.RestrictionHours()[6][23]);
    again.NotBeforeCheck()->setChecked(false);
    again.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM item_restrictions WHERE item=%1 AND station=1").arg(fItemID)),
              QStringLiteral("0"));
}

TEST_F(DBSchedulingPageTest, BelowManagersTheStationIsTheDefaultAndNothingIsWritten)
{
    const TRef<IDBAccess> reader = fServed.Connection().CreateAccessWithAuthentication(
        TDBAuthData::NewCredentials(TServedLibrary::cReader.Name, TServedLibrary::cReader.Password), false);
    TDBEditPlaylistItemPageForm page(nullptr, nullptr, fProgram.Instance());
    page.LoadItem(Info(reader));
    EXPECT_FALSE(page.CanEdit());
    EXPECT_EQ(page.EffectiveStation(), reader->GetDefaultStation());
    EXPECT_FALSE(page.NotBeforeCheck()->isEnabled());
    page.ClickHourCell(3, 2, false);
    page.SetFolderChecked(QStringLiteral("12"), true);
    EXPECT_TRUE(page.RestrictionHours()[1][3]) << "read-only";
    page.SaveItem();
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM item_restrictions")), QStringLiteral("0"));
    EXPECT_EQ(Query(QStringLiteral("SELECT COUNT(*) FROM item_folders")), QStringLiteral("0"));
}
