/*
 * Tests the importers whose log lines hold a time and an item ID, and which get the items
 * themselves from a lookup. A table runs many small logs through one loop and compares both the
 * resulting titles and the lookup calls, which shows what kind of ID each format uses and which
 * lines never reach the lookup. Separate tests cover which items get a fixed start time and what
 * happens when there is no database.
 */
#include "Playlist/Importers/SchedulerPlaylistImporters.h"

#include "Playlist/SchedulerImportTestSupport.h"

namespace {

// One table row: a log, the filters to load it with, and what must come out. Calls lists the
// expected lookups in order, each with the kind of ID before the colon.
struct TIDLogCase
{
    const char* ClassID;
    QByteArray Log;
    // For both filters -1 means that nothing is filtered out.
    int Hour;
    int Block;
    QStringList Titles;
    QStringList Calls;
};

// Fills a column up to its width. Text that is already longer is returned whole, not cut, which
// would shift the columns after it.
QByteArray Padded(const QByteArray& iText, int iWidth)
{
    return iText + QByteArray(qMax(0, iWidth - int(iText.size())), ' ');
}

} // namespace

class SchedulerPlaylistImportersTest : public TSchedulerImportTest
{
};

TEST_F(SchedulerPlaylistImportersTest, EachLogFindsItsItemsByKeyUnderTheFilters)
{
    // The ID takes the first ten columns and the time comes after the filler. The line too short
    // for this layout is skipped here without an error item.
    const QByteArray aas = Padded("1", 10) + " " + QByteArray(30, 'x') + "01 10:15:00\r\n" + Padded("2", 10) + " " +
                           QByteArray(30, 'x') + "01 11:15:00\r\nshort line\r\n";
    // The number in the log is not the whole key: 42 is looked up as "CB 42".
    const QByteArray talpa = Padded("42", 7) + " " + QByteArray(60, '.') + "01 10:15:00 5\r\nnothing\r\n";
    // Unreadable lines become error items in most of these formats and get past the filters, as
    // the Powergold row for hour 7 shows. Lines that a filter rejects are not looked up at all:
    // the DutchDalet row for 11:15 under hour 10 expects no calls.
    const QList<TIDLogCase> cases{
        {"Powergold", "06:00:00  1\r\n06:03:00 2\r\nbad\r\n07:00:00 3\r\n", -1, -1,
         {"item 1", "item 2", "!", "item 3"}, {"ID:1", "ID:2", "ID:3"}},
        {"Powergold", "06:00:00  1\r\n06:03:00 2\r\nbad\r\n07:00:00 3\r\n", 7, -1, {"!", "item 3"}, {"ID:3"}},
        // A time the day does not have fixes nothing: the line fails.
        {"Powergold", "25:00:00 1\r\n", -1, -1, {"!"}, {}},
        {"MusicMaster", "08:00,1\r\n08:10\r\n8:20,2\r\n\"09:00\" 3\r\n", -1, -1, {"item 1", "!", "!", "item 3"},
         {"ID:1", "ID:3"}},
        {"MusicGen", "1 08:00:00\r\n2   08 05 00 more\r\n3 x\r\n", 8, -1, {"item 1", "item 2", "!"}, {"ID:1", "ID:2"}},
        {"Ukimedia", "08:00,a,1,b,c,d\r\n08:30,a,2,b,c\r\n8:30,a,2,b,c,d\r\n", -1, -1, {"item 1", "!", "!"}, {"ID:1"}},
        {"RadiohostCSCInternalID", "1015 5 1\r\n1030 7 2\r\nxx\r\n", -1, -1,
         {"item 1", "item 2", "!Unable to parse line"}, {"Internal:1", "Internal:2"}},
        {"RadiohostCSCExternalID", "1015 5 1\r\n1030 7 2\r\nxx\r\n", 10, 30, {"item 2", "!Unable to parse line"},
         {"External:2"}},
        {"NaturalLogInternalID", "10:15:00 " + Padded("1", 20) + "rest\r\n10:20:00 " + Padded("2", 20) + "\r\n", 10,
         15, {"item 1"}, {"Internal:1"}},
        {"NaturalLogExternalID", "10:15:00 " + Padded("3", 20) + "\r\n10:15:00 short\r\n", -1, -1,
         {"item 3", "!Unable to parse line"}, {"External:3"}},
        {"DutchDaletInternalID", "10:15:00  " + Padded("2", 15) + "x\r\n10:15:00 " + Padded("2", 15) + "\r\n", -1, -1,
         {"item 2", "!Unable to parse line"}, {"Internal:2"}},
        {"DutchDaletExternalID", "11:15:00  " + Padded("2", 15) + "\r\n", 10, -1, {}, {}},
        {"TLFInternalID", "Starttime\tLength\tTitle\tA\tB\tID\r\n10:15:00\t03:00\tSong\tX\tY\t3\r\nbroken\r\n", -1, -1,
         {"item 3", "!Unable to parse line"}, {"Internal:3"}},
        {"TLFExternalID", "10:15:00\t03:00\tSong\tX\tY\t3\r\n10:16:00\t03:00\tSong\tX\tY\t1\r\n", 10, 16, {"item 1"},
         {"External:1"}},
        {"AAS", aas, 10, -1, {"item 1"}, {"External:1"}},
        {"EPower", "31/12/26 10:15:00 " + Padded("2", 8) + "\r\nother\r\n", -1, -1, {"item 2"}, {"External:2"}},
        {"TalpaOMS", talpa, 10, 15, {"item CB 42"}, {"External:CB 42"}},
    };
    for (const TIDLogCase& row : cases) {
        // Names the class and the filters in a failure message, as the rows share the same checks.
        SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(row.ClassID).arg(row.Hour).arg(row.Block).toStdString());
        // The lookup records its calls, so each row needs a new one; otherwise the calls of
        // earlier rows would be compared as well. It has to be filled before Load runs.
        fLookup = MakeRef<TFakeItemLookup>();
        for (const QString id : {"1", "2", "3", "CB 42"})
            fLookup->Add(id, fEnvironment.BreaksTitled({"item " + id})->GetItem(0));
        const QString file = Write(QStringLiteral("log.txt"), row.Log);
        const TRef<IPlaylist> playlist = Load(QString::fromLatin1(row.ClassID), file, row.Hour, row.Block);
        EXPECT_EQ(Titles(playlist.Get()), row.Titles);
        EXPECT_EQ(fLookup->Calls(), row.Calls);
    }
}

TEST_F(SchedulerPlaylistImportersTest, MusicLogsFixTheFirstItemOfEachHourOnlyWhenImportedWhole)
{
    const QString file = Write(QStringLiteral("day.ptm"), "06:00:00 1\r\n06:03:00 2\r\n07:00:00 3\r\n");
    const TRef<IPlaylist> day = Load(QStringLiteral("Powergold"), file, -1, -1);
    ASSERT_EQ(day->GetCount(), 3);
    // The first item of an hour gets a hard start at the time in the log, 06:00 being 6/24 of a
    // day. The item at 06:03 lies in the same hour and stays normal.
    EXPECT_EQ(day->GetItem(0)->GetTiming(), timHard);
    EXPECT_NEAR(day->GetItem(0)->GetFixTime().Value(), 6.0 / 24.0, 1e-9);
    EXPECT_TRUE(day->GetItem(0)->GetCustomized());
    EXPECT_EQ(day->GetItem(1)->GetTiming(), timNormal);
    EXPECT_EQ(day->GetItem(2)->GetTiming(), timHard);
    EXPECT_NEAR(day->GetItem(2)->GetFixTime().Value(), 7.0 / 24.0, 1e-9);

    // A new lookup supplies an item 3 that the first import has not touched. Its hard timing from
    // that import could otherwise be mistaken for a result of the second one.
    fLookup = MakeRef<TFakeItemLookup>();
    fLookup->Add(QStringLiteral("3"), fEnvironment.BreaksTitled({"item 3"})->GetItem(0));
    const TRef<IPlaylist> seven = Load(QStringLiteral("Powergold"), file, 7, -1);
    ASSERT_EQ(seven->GetCount(), 1);
    EXPECT_EQ(seven->GetItem(0)->GetTiming(), timNormal);
}

TEST_F(SchedulerPlaylistImportersTest, UkimediaFixesEveryNewMinute)
{
    // The first two lines share a minute, so only the first of them is fixed. 08:30 is a new
    // minute within the same hour and is fixed too, at 8.5/24 of a day, where the Powergold import
    // above leaves such an item normal.
    const QString file =
        Write(QStringLiteral("uki.txt"), "08:00,a,1,b,c,d\r\n08:00,a,2,b,c,d\r\n08:30,a,3,b,c,d\r\n");
    const TRef<IPlaylist> day = Load(QStringLiteral("Ukimedia"), file, -1, -1);
    ASSERT_EQ(day->GetCount(), 3);
    EXPECT_EQ(day->GetItem(0)->GetTiming(), timHard);
    EXPECT_NEAR(day->GetItem(0)->GetFixTime().Value(), 8.0 / 24.0, 1e-9);
    EXPECT_EQ(day->GetItem(1)->GetTiming(), timNormal);
    EXPECT_EQ(day->GetItem(2)->GetTiming(), timHard);
    EXPECT_NEAR(day->GetItem(2)->GetFixTime().Value(), 8.5 / 24.0, 1e-9);
}

TEST_F(SchedulerPlaylistImportersTest, WithoutADatabaseEveryLineBecomesAnErrorItem)
{
    const QString file = Write(QStringLiteral("day.ptm"), "06:00:00 1\r\n06:03:00 2\r\n");
    // The importer is created without a database connection. Loading does not throw: each line
    // yields an error item in its place and one warning, so two lines give two of both.
    const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(QStringLiteral("Powergold"));
    const TRef<IPlaylist> day = importer->LoadPlaylist(file, nullptr);
    EXPECT_EQ(Titles(day.Get()),
              QStringList({"!No active database connection found.", "!No active database connection found."}));
    EXPECT_EQ(importer->GetWarnings()->GetCount(), 2);
}
