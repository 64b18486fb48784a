/*
 * Tests the comma-separated and Zara importers and the custom text exporter against files written
 * byte for byte. An imported line names its item by internal ID, external ID or path; a lookup
 * double answers the IDs and logs which kind was asked for. Lines that cannot be resolved must
 * still leave an error item in their place. The export test changes the stored pattern between two
 * saves and compares the resulting bytes.
 */
#include "Playlist/Formats/CSVPlaylistImporter.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Playlist/PlaylistStorageTestSupport.h"
#include "Support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

class CSVPlaylistImporterTest : public testing::Test
{
protected:
    // Runs anew for each test. The titles say which ID led to the item, and 99 is deliberately not
    // registered. The song's name contains a blank, which the tests of quoted and unquoted paths
    // need.
    CSVPlaylistImporterTest()
    {
        fLookup->Add(QStringLiteral("12"), fEnvironment.BreaksTitled({"internal 12"})->GetItem(0));
        fLookup->Add(QStringLiteral("EXT-9"), fEnvironment.BreaksTitled({"external 9"})->GetItem(0));
        fLookup->Add(QStringLiteral("13"), fEnvironment.BreaksTitled({"internal 13"})->GetItem(0));
        fSong = fEnvironment.Path(QStringLiteral("my song.mp3"));
        WriteTestFile(fSong, "audio");
    }

    TRef<IPlaylistImporter> Importer(const QString& iClassID)
    {
        const TRef<IPlaylistImporter> importer = fEnvironment.ImporterOf(iClassID);
        // Attaches the double held at this moment; replacing fLookup later affects only importers
        // made after that.
        importer->SetItemLookup(fLookup.Get());
        return importer;
    }

    QString Write(const QString& iName, const QByteArray& iBytes)
    {
        const QString path = fEnvironment.Path(iName);
        WriteTestFile(path, iBytes);
        return path;
    }

    TPlaylistStorageEnvironment fEnvironment;
    TRef<TFakeItemLookup> fLookup = MakeRef<TFakeItemLookup>();
    QString fSong;
};

TEST_F(CSVPlaylistImporterTest, LinesGiveItemsByInternalIDExternalIDOrFile)
{
    const QString file = Write(QStringLiteral("day.csv"),
                               ("Time,ID,ExternalID,File\r\n"
                                "07:00,12,,\r\n"
                                "07:15,,EXT-9\r\n"
                                "07:30,,,\"" + fSong + "\"\r\n"
                                "07:45,,,"
                                + fSong + "\r\n"
                                "08:00,13,,\r\n"
                                "08:10,99,,\r\n"
                                "08:20,,\r\n")
                                   .toUtf8());
    // One hour of the file: only its lines, no fixed times. (First: the
    // lookup double hands out the same item objects to every load.)
    const TRef<IPlaylist> eight = Importer(QStringLiteral("CSV"))->LoadPlaylistHour(file, 8, nullptr);
    // The header has no time and so is not filtered out by the hour; the three lines from 08:00 to
    // 08:20 follow it.
    ASSERT_EQ(eight->GetCount(), 4);  // the header's error item, 13, 99, the short line
    EXPECT_EQ(eight->GetItem(1)->GetTitle(), QStringLiteral("internal 13"));
    EXPECT_EQ(eight->GetItem(1)->GetTiming(), timNormal);
    // A new double gives the full load items that no earlier load has touched, and an empty call
    // log, so the check of the first two calls at the end starts with this load.
    fLookup = MakeRef<TFakeItemLookup>();
    fLookup->Add(QStringLiteral("12"), fEnvironment.BreaksTitled({"internal 12"})->GetItem(0));
    fLookup->Add(QStringLiteral("EXT-9"), fEnvironment.BreaksTitled({"external 9"})->GetItem(0));
    fLookup->Add(QStringLiteral("13"), fEnvironment.BreaksTitled({"internal 13"})->GetItem(0));

    const TRef<IPlaylistImporter> importer = Importer(QStringLiteral("CSV"));
    const TRef<IPlaylist> day = importer->LoadPlaylist(file, nullptr);
    ASSERT_EQ(day->GetCount(), 8);
    // The header carries no entry: an error item with an empty title.
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(day->GetItem(0)));
    EXPECT_EQ(day->GetItem(0)->GetTitle(), QString());
    const TRef<IPlaylistItem> seven = day->GetItem(1);
    EXPECT_EQ(seven->GetTitle(), QStringLiteral("internal 12"));
    // In a load of the whole file 07:00 and 08:00 come back with a hard time and 07:15 does not.
    // The single-hour load above left 08:00 normal.
    EXPECT_EQ(seven->GetTiming(), timHard);
    // Times are fractions of a day, so 07:00 is 7/24, about 0.2917.
    EXPECT_NEAR(seven->GetFixTime().Value(), 7.0 / 24.0, 1e-9);
    EXPECT_TRUE(seven->GetCustomized());
    EXPECT_EQ(day->GetItem(2)->GetTitle(), QStringLiteral("external 9"));
    EXPECT_EQ(day->GetItem(2)->GetTiming(), timNormal);
    // A quoted path keeps its blank; unquoted it ends at the blank.
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(day->GetItem(3))->GetFilename(), fSong);
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(day->GetItem(4))->GetFilename(), fEnvironment.Path(QStringLiteral("my")));
    EXPECT_EQ(day->GetItem(5)->GetTiming(), timHard);
    EXPECT_NEAR(day->GetItem(5)->GetFixTime().Value(), 8.0 / 24.0, 1e-9);
    EXPECT_EQ(day->GetItem(6)->GetTitle(), QStringLiteral("Item 99 not found"));
    // A line without the file field fails instead of counting it as empty.
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(day->GetItem(7)));
    EXPECT_EQ(day->GetItem(7)->GetArtist(), QStringLiteral("Error"));
    // One warning is for the unknown ID 99 and one for the short last line; the header's error
    // item adds none.
    EXPECT_EQ(importer->GetWarnings()->GetCount(), 2);
    EXPECT_EQ(fLookup->Calls().mid(0, 2), QStringList({"Internal:12", "External:EXT-9"}));

}

// A line that ends before the file field fails: an error item titled with
// the message, and a warning; never a file item without a name.
TEST_F(CSVPlaylistImporterTest, ALineThatLacksAFieldIsAFailure)
{
    const struct
    {
        const char* Line;
        const char* Message;
    } rows[] = {
        {"07:00,", "Line has no field 2"},
        {"07:00,,", "Line has no field 3"},
        {"07:00,\"\"", "Line has no field 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Line);
        const QString file = Write(QStringLiteral("short.csv"), QByteArray(row.Line) + "\r\n");
        const TRef<IPlaylistImporter> importer = Importer(QStringLiteral("CSV"));
        const TRef<IPlaylist> playlist = importer->LoadPlaylist(file, nullptr);
        ASSERT_EQ(playlist->GetCount(), 1);
        const TRef<IPlaylistItem> item = playlist->GetItem(0);
        EXPECT_TRUE(Supports<IErrorPlaylistItem>(item));
        EXPECT_FALSE(Supports<IFilePlaylistItem>(item));
        EXPECT_EQ(item->GetTitle(), QString::fromLatin1(row.Message));
        EXPECT_EQ(item->GetArtist(), QStringLiteral("Error"));
        EXPECT_EQ(importer->GetWarnings()->ToStringArray(), QStringList({QString::fromLatin1(row.Message)}));
    }
}

TEST_F(CSVPlaylistImporterTest, ZaraStudioListsTakeTheSecondField)
{
    const QString file =
        Write(QStringLiteral("list.lst"), ("0\t" + fSong + "\t12:00\r\nno tab here\r\n1\t" + fSong + "\r\n").toUtf8());
    const TRef<IPlaylist> playlist = Importer(QStringLiteral("Zara"))->LoadPlaylistHour(file, 5, nullptr);
    // These lines carry no time of day, so asking for hour 5 still returns both entries. The line
    // without a tab is skipped without an error item, and the blank in the path does not end the
    // field.
    ASSERT_EQ(playlist->GetCount(), 2);
    EXPECT_EQ(QueryForced<IFilePlaylistItem>(playlist->GetItem(0))->GetFilename(), fSong);
}

TEST_F(CSVPlaylistImporterTest, CustomTextWritesThePatternPerItem)
{
    QTemporaryDir configFolder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    fEnvironment.Instance().SetConfig(config.Get());
    const TRef<IPlaylist> playlist = fEnvironment.BreaksTitled({"Café", "News"});
    const QString target = fEnvironment.Path(QStringLiteral("list.txt"));
    const TRef<IPlaylistExporter> exporter = fEnvironment.ExporterOf(QStringLiteral("CustomText"));
    exporter->SavePlaylist(playlist.Get(), target, nullptr);
    // With no pattern stored, each of the two items still gets its line end.
    EXPECT_EQ(ReadTestFile(target), "\r\n\r\n");
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("CustomTextExport"), QStringLiteral("Format"),
                        QStringLiteral("%b"));
    // The same exporter object is used again, so the pattern has to be read at each save, and the
    // second save replaces the first file's content.
    exporter->SavePlaylist(playlist.Get(), target, nullptr);
    // The accented letter is the single byte E9; in UTF-8 it would be the two bytes C3 A9.
    EXPECT_EQ(ReadTestFile(target), "Caf\xE9\r\nNews\r\n");
    // The instance belongs to the fixture and outlives this body, so the configuration is detached
    // before its folder is removed.
    fEnvironment.Instance().SetConfig(nullptr);
}
