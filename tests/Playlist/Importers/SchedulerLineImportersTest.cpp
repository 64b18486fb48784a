/*
 * Runs the importers that read a log line by line, from TPI and CSV to fixed-column formats, and
 * first tests the two text helpers for splitting fields and making file names. Each test writes a
 * small log that mixes good, odd and broken lines, loads it whole, and in most cases loads it
 * again with hour and block filters. Titles reduces a playlist to strings in which a leading
 * exclamation mark stands for an error item, so one comparison covers content, order and failures.
 * What a block number means differs between the formats.
 */
#include "Playlist/Importers/SchedulerLineImporters.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Playlist/SchedulerImportTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

class SchedulerLineImportersTest : public TSchedulerImportTest
{
protected:
    // Gives the folder the test logs are written to. The name x only serves to form a path; no
    // such file has to exist.
    QString Folder() const { return QFileInfo(fEnvironment.Path(QStringLiteral("x"))).absolutePath(); }
};

TEST(SchedulerLineFieldsTest, DelimitedFieldsSplitAtTabsElseCommasOutsideQuotes)
{
    // Quotes protect the comma in the second field, and the two commas in a row give an empty
    // field.
    EXPECT_EQ(SplitDelimitedFields(QStringLiteral("a,\"b,c\",,d")), QStringList({"a", "b,c", "", "d"}));
    // One tab anywhere makes the tab the separator for the whole line, so the comma in the first
    // field is plain text. A doubled quote inside quotes stands for one quote, and the tab at the
    // end yields an empty last field.
    EXPECT_EQ(SplitDelimitedFields(QStringLiteral("a,b\t\"c\"\"d\"\t")), QStringList({"a,b", "c\"d", ""}));
    // Letters and the hyphen stay, while the space, the slash, both dots and the accented letter
    // each become an underscore. The last three characters together turn into a single a.
    EXPECT_EQ(FilenameSafeForm(QStringLiteral("Ab-c d/..\u00E9\u00EF\u00BF\u00BD")), QStringLiteral("Ab-c_d____a"));
}

TEST_F(SchedulerLineImportersTest, TPILinesGiveTimedItemsOptionsAndBlocks)
{
    const QString song = Folder() + QStringLiteral("/song.mp3");
    // The fields are start time, timing, line type and then values that depend on the type. A B
    // line without a number moves on to the next block and one with a number sets it. The blank
    // line and the R line give no item and no error.
    const QString file = Write(QStringLiteral("day.tpi"),
                               ("08:00:30\tH\tF\t" + song + "\tMy Title\tMy Artist\tMusic\r\n"
                                "\r\n"
                                "\t\tO\tItemType\tJingle\r\n"
                                "08:10\t\tF\t" + song + "\r\n"
                                "\tS\tD\tno time\r\n"
                                "\t\tB\r\n"
                                "\t\tI\t1\r\n"
                                "\t\tB\r\n"
                                "\tN\tE\t 2 \r\n"
                                "\t\tB\t5\r\n"
                                "\t\tD\tin five\r\n"
                                "\t\tE\t\r\n"
                                "\t\tR\tremark\r\n"
                                "\t\tX\tvalue\r\n"
                                "09:00\tF\tD\tnine\r\n")
                                   .toUtf8());
    const TRef<IPlaylist> day = Load(QStringLiteral("TPI"), file, -1, -1);
    // The second title comes from the file name, as that line gives none. The ID " 2 " is found
    // despite the spaces around it.
    EXPECT_EQ(Titles(day.Get()),
              QStringList({"My Title", "song", "!Start time must be given if timing is H or S", "item 1", "item 2",
                           "in five", "!ID field missing", "!Unsupported line type: X", "nine"}));
    const TRef<IPlaylistItem> first = day->GetItem(0);
    EXPECT_EQ(FilenameOf(first.Get()), song);
    EXPECT_EQ(first->GetArtist(), QStringLiteral("My Artist"));
    EXPECT_EQ(first->GetItemType(), pitMusic);
    EXPECT_EQ(first->GetTiming(), timHard);
    // 08:00:30 is 8 * 3600 + 30 = 28830 seconds out of 86400.
    EXPECT_NEAR(first->GetFixTime().Value(), (8 * 3600 + 30) / 86400.0, 1e-9);
    EXPECT_TRUE(first->GetCustomized());
    // The option makes later file items jingles.
    EXPECT_EQ(day->GetItem(1)->GetItemType(), pitJingle);
    EXPECT_FALSE(day->GetItem(1)->GetCustomized());
    EXPECT_EQ(day->GetItem(4)->GetTiming(), timNormal);
    // An item counts as customized when its line names a timing, even N for normal; the second
    // item, whose timing field is empty, does not.
    EXPECT_TRUE(day->GetItem(4)->GetCustomized());
    EXPECT_EQ(day->GetItem(8)->GetTiming(), timFixed);

    // Blocks 1, 2 and then 5 by number; the hour filter follows the last start time.
    // A timing without a start time fails before the block filter is asked.
    EXPECT_EQ(Titles(Load(QStringLiteral("TPI"), file, 8, 2).Get()),
              QStringList({"!Start time must be given if timing is H or S", "item 2"}));
    EXPECT_EQ(Titles(Load(QStringLiteral("TPI"), file, 8, 5).Get()),
              QStringList({"!Start time must be given if timing is H or S", "in five", "!ID field missing",
                           "!Unsupported line type: X"}));
    // The failed line without a start time is absent here, because the last start time before it
    // was 08:10 and it therefore belongs to hour 8.
    EXPECT_EQ(Titles(Load(QStringLiteral("TPI"), file, 9, -1).Get()), QStringList({"nine"}));
}

TEST_F(SchedulerLineImportersTest, SimpleCSVFindsItsKeyAndReadsItsOptions)
{
    const QString song = Folder() + QStringLiteral("/song.mp3");
    // Both separators occur in one file, since each line is split on its own. The time needs two
    // digits for the hour: 7:20 becomes an error item and its ID is not looked up, so the single
    // call for 3 stems from the 08:15 line.
    const QString file = Write(QStringLiteral("day.csv"),
                               "# a comment\r\n"
                               "07:00,1\r\n"
                               "07:15:30\t2\tTitled\r\n"
                               "7:20,3\r\n"
                               "\r\n"
                               "08:15,3\r\n");
    EXPECT_EQ(Titles(Load(QStringLiteral("SimpleCSVInternalID"), file, -1, -1).Get()),
              QStringList({"item 1", "item 2", "!", "item 3"}));
    EXPECT_EQ(fLookup->Calls(), QStringList({"Internal:1", "Internal:2", "Internal:3"}));
    // The block is the minute here, so 7 and 15 select the line at 07:15:30. The broken line has
    // no usable time to filter by and is reported under this filter as well.
    EXPECT_EQ(Titles(Load(QStringLiteral("SimpleCSVExternalID"), file, 7, 15).Get()), QStringList({"item 2", "!"}));
    EXPECT_EQ(fLookup->Calls().last(), QStringLiteral("External:2"));

    // A comment line of the form key=value sets an option for the lines that follow, while a plain
    // comment is ignored. The second entry has an empty title and takes the base name of its file.
    const QString files = Write(QStringLiteral("files.csv"),
                                ("# ItemType=News\r\n# ImportTasks=-\r\n07:00," + song + ",Headlines\r\n07:05,\"" +
                                 song + "\",\r\n")
                                    .toUtf8());
    const TRef<IPlaylist> news = Load(QStringLiteral("SimpleCSVFilename"), files, -1, -1);
    EXPECT_EQ(Titles(news.Get()), QStringList({"Headlines", "song"}));
    EXPECT_EQ(news->GetItem(0)->GetItemType(), pitNews);
    EXPECT_EQ(FilenameOf(news->GetItem(1).Get()), song);
    // The time in a line serves the filters only and does not fix the item's start.
    EXPECT_EQ(news->GetItem(0)->GetTiming(), timNormal);
}

TEST_F(SchedulerLineImportersTest, DynaMixLogsTakeTheBlockAsMinuteAndSecond)
{
    // Spaces before the time and before the length are accepted. Minute 61 and a length of 60
    // minutes are out of range and become error items, whereas a line without the shape of an
    // entry is passed over.
    const QString file = Write(QStringLiteral("day.log"),
                               "  8:15:30\tC:\\a.mp3\t 3:20\tFirst\r\n"
                               "8:15:31\tb.mp3\t3:20\tSecond\r\n"
                               "8:61:00\tc.mp3\t3:20\tBad minute\r\n"
                               "8:16:00\td.mp3\t60:00\tBad length\r\n"
                               "a header\r\n");
    const TRef<IPlaylist> day = Load(QStringLiteral("DynaMix"), file, -1, -1);
    // Stops the test if the count is off, because the checks below read items up to index 3.
    ASSERT_EQ(day->GetCount(), 4);
    EXPECT_EQ(day->GetItem(0)->GetTitle(), QStringLiteral("First"));
    EXPECT_EQ(FilenameOf(day->GetItem(0).Get()), QStringLiteral("C:\\a.mp3"));
    EXPECT_DOUBLE_EQ(day->GetItem(0)->GetDuration(), 200.0);
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(day->GetItem(2)));
    EXPECT_TRUE(Supports<IErrorPlaylistItem>(day->GetItem(3)));
    // The block joins minute and second, 15 * 100 + 30 = 1530, so the entry one second later is
    // left out. Lines with invalid values are still reported.
    EXPECT_EQ(Titles(Load(QStringLiteral("DynaMix"), file, 8, 1530).Get()),
              QStringList({"First", "!Invalid minute: 61", "!Invalid length: 60"}));

    // An entry takes two lines, the time with the title and then the file name. The line after a
    // title is taken as the file name whatever it looks like, so "9:00:00 x.mp3" belongs to Second
    // and does not start an entry. A stray line between entries is skipped.
    const QString list = Write(QStringLiteral("day.lst"),
                               "8:15:30 First title\r\n"
                               "a.mp3\r\n"
                               "stray line\r\n"
                               "8:20:00 Second\r\n"
                               "9:00:00 x.mp3\r\n");
    const TRef<IPlaylist> lst = Load(QStringLiteral("DynaMixLST"), list, -1, -1);
    EXPECT_EQ(Titles(lst.Get()), QStringList({"First title", "Second"}));
    EXPECT_EQ(FilenameOf(lst->GetItem(1).Get()), QStringLiteral("9:00:00 x.mp3"));
    EXPECT_EQ(Titles(Load(QStringLiteral("DynaMixLST"), list, 8, 2000).Get()), QStringList({"Second"}));
}

TEST_F(SchedulerLineImportersTest, SRTextNamesSafeFilesInTheLogsFolder)
{
    // Neither of the first two lines gives an item, although the second has the shape of an entry.
    const QString file = Write(QStringLiteral("sr.txt"),
                               QStringLiteral("header\r\n10:00 skipped 1 / 00:10 / x\r\n"
                                              "10:05 Artist-Song Title 12,5 / 03:10 / x\r\n"
                                              "11:00 Caf\u00E9 3 / 00:05 / y\r\nno match\r\n")
                                   .toUtf8());
    const TRef<IPlaylist> day = Load(QStringLiteral("SRText"), file, -1, -1);
    ASSERT_EQ(day->GetCount(), 2);
    const TRef<IPlaylistItem> song = day->GetItem(0);
    // The file name is formed from the artist and title text in its safe form, with .wav added,
    // while the title itself keeps its space.
    EXPECT_EQ(FilenameOf(song.Get()), Folder() + QStringLiteral("/Artist-Song_Title.wav"));
    EXPECT_EQ(song->GetArtist(), QStringLiteral("Artist"));
    EXPECT_EQ(song->GetTitle(), QStringLiteral("Song Title"));
    // The number before the first slash is the ramp, written with a decimal comma. The time after
    // it sets the fade-out: 03:10 is 190 s.
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptRamp1), 12.5);
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptFadeOut), 190.0);
    EXPECT_EQ(FilenameOf(day->GetItem(1).Get()), Folder() + QStringLiteral("/Caf_.wav"));
    EXPECT_EQ(Titles(Load(QStringLiteral("SRText"), file, 11, -1).Get()), QStringList({"Caf\u00E9"}));
}

TEST_F(SchedulerLineImportersTest, RAMCOMMBreaksHoldCommercialsFromTheBaseFolder)
{
    // Type 20 opens a break at a time, 21 closes it, and 11 is a commercial with its number and an
    // optional title. A bare 11 and the unknown type 99 give nothing. Commercial 102 has no title
    // and shows its number instead.
    const QString file = Write(QStringLiteral("ads.txt"),
                               "11,100,x,y,Before\r\n"
                               "20,10:30\r\n"
                               "11,101,x,y,\"Spot, one\"\r\n"
                               "11\r\n"
                               "21\r\n"
                               "11,102\r\n"
                               "99,whatever\r\n");
    const TRef<IPlaylist> day = Load(QStringLiteral("RAMCOMM"), file, -1, -1);
    EXPECT_EQ(Titles(day.Get()), QStringList({"Before", "Spot, one", "102"}));
    EXPECT_EQ(FilenameOf(day->GetItem(0).Get()), Folder() + QStringLiteral("/100.mp3"));
    EXPECT_EQ(day->GetItem(1)->GetItemType(), pitAdvertising);
    // Commercials ahead of the first break count as hour 0, block 1. The one after the closing 21
    // matches neither this filter nor that of the break at 10:30.
    EXPECT_EQ(Titles(Load(QStringLiteral("RAMCOMM"), file, 0, 1).Get()), QStringList({"Before"}));
    EXPECT_EQ(Titles(Load(QStringLiteral("RAMCOMM"), file, 10, 30).Get()), QStringList({"Spot, one"}));

    QTemporaryDir configFolder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    fEnvironment.Instance().SetConfig(config.Get());
    // Both settings replace defaults: without them the files are looked for next to the log and
    // end in .mp3.
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("RAM-COMM"), QStringLiteral("BaseDir"),
                        QStringLiteral("/spots"));
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("RAM-COMM"), QStringLiteral("FileExtension"),
                        QStringLiteral(".wav"));
    EXPECT_EQ(FilenameOf(Load(QStringLiteral("RAMCOMM"), file, -1, -1)->GetItem(0).Get()),
              QStringLiteral("/spots/100.wav"));
    fEnvironment.Instance().SetConfig(nullptr);
}

TEST_F(SchedulerLineImportersTest, MeridianAndSA1ReadFixedColumns)
{
    // The file name column is 21 characters wide and the title column 30, filled up with hyphens
    // that do not end up in the title.
    const QByteArray meridian = "10:15|" + QByteArray("song.mp3").leftJustified(21) + "|" +
                                QByteArray("Title").leftJustified(30, '-') + "|03:20\r\n10:30|short|x|00:00\r\n";
    const TRef<IPlaylistImporter> importer = Importer(QStringLiteral("Meridian"));
    const QString log = Write(QStringLiteral("m.txt"), meridian);
    // The file's own duration is read when the import tasks ask for it.
    importer->SetFileImportTasks({fitKMD});
    const TRef<IPlaylist> day = importer->LoadPlaylistBlock(log, 10, 15, nullptr);
    ASSERT_EQ(day->GetCount(), 1);
    EXPECT_EQ(day->GetItem(0)->GetTitle(), QStringLiteral("Title"));
    EXPECT_EQ(FilenameOf(day->GetItem(0).Get()), QStringLiteral("song.mp3"));
    EXPECT_DOUBLE_EQ(day->GetItem(0)->GetDuration(), 200.0);
    // The tasks can be changed between two loads of the same importer. With fitKMD the log's 03:20
    // gives 200 s; with fitDuration that value is not used and the duration stays 0.
    importer->SetFileImportTasks({fitDuration});
    EXPECT_DOUBLE_EQ(importer->LoadPlaylist(log, nullptr)->GetItem(0)->GetDuration(), 0.0);

    // The columns are two spaces, a number of 7 characters, a title of 25 and two more spaces, so
    // the file name starts at offset 36. Underscores in the title are read as spaces.
    const QByteArray spot = "  " + QByteArray("1234567").leftJustified(7) + QByteArray("Big_Sale").leftJustified(25) +
                            QByteArray(2, ' ') + "spot.mp3\r\n";
    const QString sa1 = Write(QStringLiteral("ads.sa1"), "10:30 break\r\n" + spot + "other\r\n11:00\r\n" + spot);
    const TRef<IPlaylist> ads = Load(QStringLiteral("ZillenbillerSA1"), sa1, -1, -1);
    EXPECT_EQ(Titles(ads.Get()), QStringList({"Big Sale", "Big Sale"}));
    EXPECT_EQ(FilenameOf(ads->GetItem(0).Get()), QStringLiteral("spot.mp3"));
    EXPECT_EQ(ads->GetItem(0)->GetItemType(), pitAdvertising);
    // The second spot belongs to the 11:00 line, which opens a break even without any text after
    // the time; its minute is the block.
    EXPECT_EQ(Load(QStringLiteral("ZillenbillerSA1"), sa1, 11, 0)->GetCount(), 1);
}
