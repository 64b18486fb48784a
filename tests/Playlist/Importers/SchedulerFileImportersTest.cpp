/*
 * Loads Zillenbiller logs, EDT lists and Carmen break files from text written by each test, and
 * checks the resulting items. Write puts the text on disk and Load runs the importer named by its
 * class ID, with an hour and a block as filters and -1 for no filter. Some tests also attach an
 * INI configuration to the shared instance before loading and detach it afterwards. EDT fades are
 * tested on their own, by reading the fade text straight into an envelope.
 */
#include "Playlist/Importers/SchedulerFileImporters.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Playlist/Items/Envelope.h"
#include "Playlist/SchedulerImportTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

class SchedulerFileImportersTest : public TSchedulerImportTest
{
protected:
    SchedulerFileImportersTest() : TSchedulerImportTest(AddTestContainers) {}

    // Turns the two parallel arrays into "position/value" strings, so a whole envelope can be
    // compared in one step; a point at 60 s with level -200 reads "60/-200".
    static QStringList Points(const IEnvelope& iEnvelope)
    {
        TTimeValueArray positions;
        TEnvelopeValueArray values;
        iEnvelope.GetSortedPoints(positions, values);
        QStringList result;
        for (int index = 0; index < positions.size(); ++index)
            result.append(QStringLiteral("%1/%2").arg(positions.at(index)).arg(values.at(index)));
        return result;
    }

    // Reads one fade text into a new, empty envelope. The point class is registered with the
    // factory first, so that the reader can have envelope points created. iDuration is the time in
    // seconds at which the closing point is expected.
    QStringList FadePoints(const QString& iValue, double iDuration)
    {
        fEnvironment.Factory().RegisterClass(IEnvelopePoint::InterfaceID(),
                                             TInstanceObject::CreateAdapter(ClassOf<TEnvelopePoint>()), 0);
        const TRef<TEnvelope> envelope = MakeInstanceObject<TEnvelope>(&fEnvironment.Instance());
        ReadEDTFadeEnvelope(iValue, iDuration, envelope.Get());
        return Points(*envelope);
    }
};

TEST_F(SchedulerFileImportersTest, ZillenbillerLogsReadEachFormAndPutTheBreaksInByTime)
{
    QTemporaryDir configFolder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    fEnvironment.Instance().SetConfig(config.Get());
    // The music folder is the root for numbered entries: D-M-1234-56 becomes /music/1234/56.mp3.
    // An entry that gives its own path, such as /jingles/id.mp3, does not get this prefix.
    config->WriteString(QStringLiteral("Kestrova"), QStringLiteral("Zillenbiller"), QStringLiteral("MusicFolder"),
                        QStringLiteral("/music"));
    // The entries come in two layouts, with tabs or with spaces between the fields; in the spaced
    // one the artist takes 21 characters and the title follows. Times in parentheses are minutes,
    // seconds and hundredths, so 00:01:50 is 1.5 s and 03:15:25 is 195.25 s.
    const QString log = Write(QStringLiteral("day.pl1"),
                              "10:00:00M--- hour\r\n"
                              "10:00:00D-M-1234-56\t<03:20>\t\t12\t(00:01:50 - 03:15:25)\tThe Band\tThe Song\r\n"
                              "10:03:20D-M-2222-01 <02:00>  08\t(00:00:00 - 01:58:00)  " +
                                  QByteArray("Blank Artist").leftJustified(21) + "Blank Title\r\n"
                              "10:05:20X-B  <00:10>  03  (00:00:10 - 00:09:90)  /jingles/id.mp3\r\n"
                              "what is this\r\n");
    // The breaks have the same base name as the log and are found through it, as only the path of
    // day.pl1 is passed to Load. The blank line ends the morning break, so the stray line after it
    // gives no item.
    Write(QStringLiteral("day.sa1"),
          "10:04 Morning break   10:04\r\n"
          "          " + QByteArray("Spot One").leftJustified(26) + "/ads/one.mp3\r\n"
          "\r\n"
          "stray line outside a break\r\n"
          "23:00 Late break  23:00\r\n");
    const TRef<IPlaylist> day = Load(QStringLiteral("Zillenbiller"), log, -1, -1);
    // Detaches the configuration while it and its temporary folder still exist; both are locals
    // and end before the fixture's environment does.
    fEnvironment.Instance().SetConfig(nullptr);
    // The morning break goes before the first item starting after 10:04.
    EXPECT_EQ(Titles(day.Get()), QStringList({"Top of the hour", "The Song", "Morning break", "Blank Title", "id",
                                              "what is this", "Late break"}));
    const TRef<IPlaylistItem> hour = day->GetItem(0);
    EXPECT_EQ(hour->GetTiming(), timHard);
    // Fix times are fractions of a day, so 10:00 is 10/24. The tolerance of 1e-9 days is less than
    // a tenth of a millisecond.
    EXPECT_NEAR(hour->GetFixTime().Value(), 10.0 / 24.0, 1e-9);
    EXPECT_DOUBLE_EQ(hour->GetDuration(), 210.0);
    EXPECT_EQ(hour->GetColor(), 0x00FF00);
    const TRef<IPlaylistItem> song = day->GetItem(1);
    EXPECT_EQ(FilenameOf(song.Get()), QStringLiteral("/music/1234/56.mp3"));
    EXPECT_EQ(song->GetArtist(), QStringLiteral("The Band"));
    EXPECT_DOUBLE_EQ(song->GetDuration(), 200.0);
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptRamp1), 12.0);
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptCueIn), 1.5);
    EXPECT_DOUBLE_EQ(song->GetCuePosition(ptFadeOut), 195.25);
    EXPECT_EQ(day->GetItem(3)->GetArtist(), QStringLiteral("Blank Artist"));
    // A break is a container: its spots sit in its own playlist and do not show among the day's
    // titles.
    const TRef<IContainerPlaylistItem> morning = QueryForced<IContainerPlaylistItem>(day->GetItem(2));
    EXPECT_EQ(morning->GetTiming(), timSoft);
    EXPECT_EQ(morning->GetColor(), 0x0000FF);
    ASSERT_EQ(morning->GetPlaylist()->GetCount(), 1);
    EXPECT_EQ(morning->GetPlaylist()->GetItem(0)->GetTitle(), QStringLiteral("Spot One"));
    EXPECT_EQ(FilenameOf(morning->GetPlaylist()->GetItem(0).Get()), QStringLiteral("/ads/one.mp3"));
    EXPECT_EQ(FilenameOf(day->GetItem(4).Get()), QStringLiteral("/jingles/id.mp3"));
    EXPECT_EQ(day->GetItem(4)->GetColor(), 0x00FFFF);
    // A line that fits no known form is kept as an item, with its text as title and a question
    // mark as artist, and does not stop the import.
    EXPECT_EQ(day->GetItem(5)->GetArtist(), QStringLiteral("?"));
}

TEST_F(SchedulerFileImportersTest, EDTEntriesPlayNumberedFilesWithStartNextFromPositions)
{
    // Here a Mark line stands between two entries, and the keys of an entry may come in different
    // orders: Position is last in the first entry and first in the second. The last entry has no
    // Mark after it and still counts. The unknown key changes nothing.
    const QString file = Write(QStringLiteral("show.edt"),
                               QStringLiteral("Name=Artist A - Song A\r\nLength=185000\r\nPosition=0\r\n"
                                              "Mark=\r\nPosition=185000\r\nName=Only Title\r\nLength=99999999999999\r\n"
                                              "Fade=~1000!-6~\r\nMark=1\r\nUnknown=x\r\nPosition=370000\r\n")
                                   .toUtf8());
    const TRef<IPlaylistImporter> importer = Importer(QStringLiteral("EDT"));
    // The entries name no audio files. Each path is built from a folder named after the list, the
    // zero-based index of the entry and this extension, for example show/0.mp3, so the extension
    // has to be set before loading.
    importer->SetAudioFileExtension(QStringLiteral(".mp3"));
    const TRef<IPlaylist> show = importer->LoadPlaylist(file, nullptr);
    ASSERT_EQ(show->GetCount(), 3);
    const QString folder = QFileInfo(file).absolutePath() + QStringLiteral("/show/");
    EXPECT_EQ(FilenameOf(show->GetItem(0).Get()), folder + QStringLiteral("0.mp3"));
    EXPECT_EQ(FilenameOf(show->GetItem(2).Get()), folder + QStringLiteral("2.mp3"));
    EXPECT_EQ(show->GetItem(0)->GetArtist(), QStringLiteral("Artist A"));
    EXPECT_EQ(show->GetItem(0)->GetTitle(), QStringLiteral("Song A"));
    EXPECT_DOUBLE_EQ(show->GetItem(0)->GetDuration(), 185.0);
    EXPECT_EQ(show->GetItem(1)->GetTitle(), QStringLiteral("Only Title"));
    // A length beyond any audio counts as none.
    EXPECT_DOUBLE_EQ(show->GetItem(1)->GetDuration(), 0.0);
    // Start next is the distance to the following entry's position: (370000 - 185000) ms gives 185
    // s for the second one. The last entry has no successor and stays at 0.
    EXPECT_DOUBLE_EQ(show->GetItem(0)->GetCuePosition(ptStartNext), 185.0);
    EXPECT_DOUBLE_EQ(show->GetItem(1)->GetCuePosition(ptStartNext), 185.0);
    EXPECT_DOUBLE_EQ(show->GetItem(2)->GetCuePosition(ptStartNext), 0.0);
}

TEST_F(SchedulerFileImportersTest, EDTFadesCloseTheEnvelopeWithOnePointPerPosition)
{
    // Each point is written as milliseconds, an exclamation mark and a level, between tildes.
    // Points at -200 are added at 0 s and at the duration, so the two given points become four.
    EXPECT_EQ(FadePoints(QStringLiteral("~1000!-6~2000!-3~"), 60), QStringList({"0/-200", "1/-6", "2/-3", "60/-200"}));
    // A first point at 0 s keeps its own level: no second point there.
    EXPECT_EQ(FadePoints(QStringLiteral("~0!-10~5000!0~"), 60), QStringList({"0/-10", "5/0"}));
    // The last point counts only when text follows it; levels are bounded.
    EXPECT_EQ(FadePoints(QStringLiteral("~0!0~3000!-99999~4000!5"), 10), QStringList({"0/0", "3/-200", "10/-200"}));
    // Without a readable point the closing points are left out too, and the envelope stays empty.
    EXPECT_EQ(FadePoints(QStringLiteral("no points"), 10), QStringList());
}

TEST_F(SchedulerFileImportersTest, CarmenBreaksLookUpTheirIDsByHourAndBlockFromTheConfiguration)
{
    // A zero and an empty ID are skipped and spaces around an ID are trimmed, so the first two
    // breaks give 1, 2 and 3. The line without an equals sign adds nothing.
    const QString file = Write(QStringLiteral("day.rec"), "B0600=1;0;2\r\nB0630=3 ; \r\nB0700=1\r\nnoequals\r\n");
    EXPECT_EQ(Titles(Load(QStringLiteral("CarmenCommercial"), file, -1, -1).Get()),
              QStringList({"item 1", "item 2", "item 3", "item 1"}));
    // Item 1 appears in two breaks and is looked up twice; results are not reused between breaks.
    EXPECT_EQ(fLookup->Calls(), QStringList({"ID:1", "ID:2", "ID:3", "ID:1"}));

    QTemporaryDir configFolder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    fEnvironment.Instance().SetConfig(config.Get());
    const QString section = QStringLiteral("CarmenCommercialImport");
    // The value is the hour and the block of the break: 6-2 puts B0630 into the second block of
    // hour 6, whatever the digits in its name say. 7-1x does not parse, so B0700 matches no filter
    // and hour 7 comes out empty.
    config->WriteString(QStringLiteral("Kestrova"), section, QStringLiteral("B0600"), QStringLiteral("6-1"));
    config->WriteString(QStringLiteral("Kestrova"), section, QStringLiteral("B0630"), QStringLiteral("6-2"));
    config->WriteString(QStringLiteral("Kestrova"), section, QStringLiteral("B0700"), QStringLiteral("7-1x"));
    EXPECT_EQ(Titles(Load(QStringLiteral("CarmenCommercial"), file, 6, -1).Get()),
              QStringList({"item 1", "item 2", "item 3"}));
    EXPECT_EQ(Titles(Load(QStringLiteral("CarmenCommercial"), file, 6, 2).Get()), QStringList({"item 3"}));
    EXPECT_EQ(Load(QStringLiteral("CarmenCommercial"), file, 7, -1)->GetCount(), 0);
    fEnvironment.Instance().SetConfig(nullptr);

    // This importer is created without the database connection that the other loads have. The
    // exception is expected from LoadPlaylist; without the ADD_FAILURE after it, a load that
    // throws nothing would pass unnoticed.
    const TRef<IPlaylistImporter> unconnected = fEnvironment.ImporterOf(QStringLiteral("CarmenCommercial"));
    try {
        unconnected->LoadPlaylist(file, nullptr);
        ADD_FAILURE() << "loaded without a database";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This import filter needs a working database connection."));
    }
}
