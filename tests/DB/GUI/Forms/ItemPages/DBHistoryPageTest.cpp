// The History page of the item properties dialog over a library on SQLite
// whose play log the test writes: the rows, their sorting and formats, and
// the exported report, plus the report's totals as a table of cases.

#include "DB/GUI/Forms/ItemPages/DBHistoryEditPlaylistItemPageForm.h"

#include "modules/DBServer/DBServerTestHost.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBAccess.h"
#include "Foundation/FileTools.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Tests the play history at two levels. DBPlayHistoryReport gets entries built by hand and returns
// lines of text, whose totals and column positions are checked. The page runs over an SQLite
// library: LogPlay writes rows into the log table, Info wraps the item with its database access,
// LoadItem fills the list, and Export writes a report file that is read back. Export asks for the
// period and opens the file through hooks, which must be set before it is called.
TDBPlayHistoryEntry Entry(const char* iTime, double iDuration, const char* iStudio = "Studio A")
{
    TDBPlayHistoryEntry entry;
    entry.Time = ISOToDateTimeDef(QString::fromUtf8(iTime), TDateTime());
    entry.Duration = iDuration;
    entry.Studio = QString::fromUtf8(iStudio);
    return entry;
}

TEST(DBPlayHistoryReportTest, TotalsCountThePlaysOfThePeriodAndTheirKnownDurations)
{
    // The totals add up in seconds: 50000 + 40000 is 90000, a day of 86400 and an hour of 3600,
    // hence "1 days, 01:00:00". The period includes both its days: from 2 March to 2 March it
    // takes the play at 00:00:00 of that day, but neither 23:59 the evening before nor the next
    // midnight, leaving 20 seconds.
    const struct
    {
        const char* Case;
        QList<TDBPlayHistoryEntry> Entries;
        // When true, the whole log counts and the two dates are passed as null dates.
        bool All;
        QDate First;
        QDate Last;
        const char* Plays;
        const char* Duration;
    } cases[] = {
        {"never played", {}, true, {}, {}, "0", "00:00:00"},
        {"a play of unknown length counts, its length does not", {Entry("2026-03-02T10:00:00", 0), Entry("2026-03-02T11:00:00", 65)},
         true, {}, {}, "2", "00:01:05"},
        {"a day and an hour", {Entry("2026-03-02T10:00:00", 50000), Entry("2026-03-03T10:00:00", 40000)}, true, {}, {},
         "2", "1 days, 01:00:00"},
        // Monday 2 March to the same Monday.
        {"one day of three", {Entry("2026-03-01T23:59:00", 10), Entry("2026-03-02T00:00:00", 20), Entry("2026-03-03T00:00:00", 30)},
         false, QDate(2026, 3, 2), QDate(2026, 3, 2), "1", "00:00:20"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Case);
        const QStringList lines =
            DBPlayHistoryReport(QStringLiteral("7"), QStringLiteral("Abba"), QStringLiteral("Waterloo"), row.Entries,
                                row.All, row.First, row.Last);
        // The totals are the last two lines, found from the end because the number of plays above
        // them varies.
        EXPECT_EQ(lines.at(lines.size() - 2), QStringLiteral("Total plays:    ") + QString::fromUtf8(row.Plays));
        EXPECT_EQ(lines.last(), QStringLiteral("Total duration: ") + QString::fromUtf8(row.Duration));
    }
}

TEST(DBPlayHistoryReportTest, TheLinesFollowTheColumnsOfTheReport)
{
    const QStringList lines =
        DBPlayHistoryReport(QStringLiteral("7"), QStringLiteral("Abba"), QStringLiteral("Waterloo"),
                            {Entry("2026-03-02T10:00:00", 0, "Studio A"), Entry("2026-03-02T11:00:00", 205.12, "Studio B")},
                            true, {}, {});
    // Stops here if lines are lacking, since the indexes below would run past the end of the list.
    ASSERT_GE(lines.size(), 14);
    EXPECT_EQ(lines[0], QStringLiteral("ID:             7"));
    EXPECT_EQ(lines[1], QStringLiteral("Artist:         Abba"));
    EXPECT_EQ(lines[2], QStringLiteral("Title:          Waterloo"));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], QStringLiteral("Period:         Entire period"));
    // The columns are padded to fixed widths with one blank between them, so the duration starts
    // at 30 + 1 + 15 + 1 = 47. Changing a width moves the positions used below.
    EXPECT_EQ(lines[7], QStringLiteral("Day").leftJustified(30) + u' ' + QStringLiteral("Start Time").leftJustified(15) +
                            u' ' + QStringLiteral("On Air Duration").leftJustified(20) + QStringLiteral(" Studio"));
    // Day 30 wide, start time 15, duration 20, then the studio.
    EXPECT_EQ(lines[9].mid(47, 21), QStringLiteral("?").leftJustified(20) + u' ');
    EXPECT_TRUE(lines[9].endsWith(QStringLiteral(" Studio A")));
    // 205.12 seconds are 3 * 60 + 25 and a fraction, which the report drops.
    EXPECT_EQ(lines[10].mid(47, 20).trimmed(), QStringLiteral("3:25"));
    EXPECT_TRUE(lines[10].endsWith(QStringLiteral(" Studio B")));
}

// A library with a single item, "Waterloo", and an empty play log that the test fills through
// LogPlay.
class DBHistoryPageTest : public ::testing::Test
{
protected:
    DBHistoryPageTest()
        : fServed(fProgram, seSQLite)
    {
        fAccess = fServed.Connection().CreateAccess(false);
        // The sound file is put into the storage folder before the item that names it is added.
        // The check is an EXPECT because a fatal ASSERT returns from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(MakeTone(fServed.StorageFolder() + QStringLiteral("w.wav"), 1));
        fItemID = fServed.AddItem(QStringLiteral("w.wav"), QStringLiteral("Waterloo"));
    }
    // The first arg call fills %1 to %3 together; the later ones each take the lowest number left,
    // so their order must follow the column list. The listeners at the stop are one more than at
    // the start, which tells the two columns apart: 10 gives 11.
    void LogPlay(const char* iTime, double iDuration, const char* iStudio, int iListeners)
    {
        fServed.Library().Execute(QStringLiteral("INSERT INTO playlistlog (starttime, station, studio, item, duration, "
                                                 "listeners_start, listeners_stop) VALUES ('%1', 1, '%2', %3, %4, %5, %6)")
                                      .arg(QString::fromUtf8(iTime), QString::fromUtf8(iStudio), fItemID)
                                      .arg(iDuration)
                                      .arg(iListeners)
                                      .arg(iListeners + 1));
    }
    TEditPlaylistItemPageItemInfo Info() const
    {
        TEditPlaylistItemPageItemInfo info;
        info.Item = fAccess->CreatePlaylistItem(fItemID, false);
        info.OriginalItem = info.Item;
        info.DBAccess = fAccess;
        return info;
    }
    // Reads the rows in the order shown, so that comparing the list checks the sorting as well as
    // the texts.
    static QStringList Column(const QTreeWidget* iList, int iColumn)
    {
        QStringList texts;
        for (int row = 0; row < iList->topLevelItemCount(); ++row)
            texts << iList->topLevelItem(row)->text(iColumn);
        return texts;
    }

    // fServed is built from fProgram, so fProgram must stay declared before it; it is then also
    // destroyed after it.
    TTestProgram fProgram;
    TServedLibrary fServed;
    TRef<IDBAccess> fAccess;
    QString fItemID;
};

} // namespace

TEST_F(DBHistoryPageTest, ThePlaysShowNewestFirstSortByColumnAndGoIntoTheReport)
{
    // Logged out of order, 2 March, 3 March and 1 March, so that newest first differs from the
    // order of insertion.
    LogPlay("2026-03-02 10:00:00", 0, "Studio B", 10);
    LogPlay("2026-03-03 11:00:00", 205.12, "Studio A", 20);
    LogPlay("2026-03-01 09:00:00", 61, "Studio C", 5);
    TDBHistoryEditPlaylistItemPageForm page(nullptr, nullptr, fProgram.Instance());
    ASSERT_TRUE(page.SupportsItem(Info()));
    EXPECT_FALSE(page.SupportsItem(TEditPlaylistItemPageItemInfo{Info().Item, Info().Item, nullptr})) << "no database";
    page.LoadItem(Info());
    QTreeWidget* list = page.HistoryList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(Column(list, TDBHistoryEditPlaylistItemPageForm::colStudio), (QStringList{"Studio A", "Studio B", "Studio C"}))
        << "newest first";
    // An unknown length of 0 leaves the cell empty, and the list keeps the milliseconds that the
    // report leaves out.
    EXPECT_EQ(Column(list, TDBHistoryEditPlaylistItemPageForm::colDuration), (QStringList{"3:25.120", "", "1:01.000"}));
    EXPECT_EQ(Column(list, TDBHistoryEditPlaylistItemPageForm::colListenersStop), (QStringList{"21", "11", "6"}));
    page.SortByColumn(TDBHistoryEditPlaylistItemPageForm::colStudio);
    EXPECT_EQ(Column(list, TDBHistoryEditPlaylistItemPageForm::colStudio), (QStringList{"Studio A", "Studio B", "Studio C"}));
    page.SortByColumn(TDBHistoryEditPlaylistItemPageForm::colStudio);
    EXPECT_EQ(Column(list, TDBHistoryEditPlaylistItemPageForm::colStudio), (QStringList{"Studio C", "Studio B", "Studio A"}))
        << "the second click reverses";

    QString opened;
    // The comma expression sets oAll and then returns true, meaning that the period was confirmed.
    page.Hooks.AskPeriod = [](bool& oAll, QDate&, QDate&) { return oAll = true, true; };
    page.Hooks.OpenReport = [&opened](const QString& iFile) { opened = iFile; };
    page.Export();
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/logexport.txt")));
    EXPECT_NE(QFileInfo(opened).path(), QDir::tempPath()) << "a folder of its own, not the shared one";
    const QString text = QString::fromUtf8(ReadFileBytes(opened, 1 << 20));
    const QStringList lines = text.split(u'\n');
    EXPECT_TRUE(lines.at(9).endsWith(QStringLiteral(" Studio C"))) << "the report keeps the database's order";
    EXPECT_TRUE(text.contains(QStringLiteral("Total plays:    3")));
    // 0 + 205.12 + 61 is 266.12 seconds, or 4 minutes and 26 seconds; the play of unknown length
    // is among the three plays but adds nothing.
    EXPECT_TRUE(text.contains(QStringLiteral("Total duration: 00:04:26")));

    // Cancelling the period writes nothing new.
    QFile::remove(opened);
    // False from the hook means cancelled.
    page.Hooks.AskPeriod = [](bool&, QDate&, QDate&) { return false; };
    page.Export();
    EXPECT_FALSE(QFile::exists(opened));

    // The global option hides the page.
    const TGlobalOptions options = fProgram.Instance()->GetOptions();
    // The flag is added to a copy, so the saved options can be put back below. The check between
    // is an EXPECT, which lets the test go on to that step even when it fails.
    fProgram.Instance()->SetOptions(TGlobalOptions(options).Include(goDisableHistoryTab));
    EXPECT_FALSE(page.SupportsItem(Info()));
    fProgram.Instance()->SetOptions(options);
}
