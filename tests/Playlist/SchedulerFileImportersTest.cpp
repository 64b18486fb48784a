/*
 * Feeds small hand-written logs to the EDT and Carmen importers and compares the resulting
 * playlists. The EDT tests cover how entries become numbered audio files with lengths, start-next
 * positions and fade envelopes. The Carmen test covers how IDs are resolved through the fixture's
 * lookup double and how the configuration assigns breaks to hours and blocks.
 */
#include "Playlist/SchedulerFileImporters.h"

#include "Classes/IniFileConfiguration.h"
#include "Playlist/Envelope.h"
#include "Playlist/SchedulerImportTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

class SchedulerFileImportersTest : public TSchedulerImportTest
{
protected:
    // Renders an envelope as "position/value" strings, so that a failing comparison prints
    // readable points.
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

    QStringList FadePoints(const QString& iValue, double iDuration)
    {
        // The point class is registered before the envelope is made, so that the factory can
        // supply points when the fade is read into it.
        fEnvironment.Factory().RegisterClass(IEnvelopePoint::InterfaceID(),
                                             TInstanceObject::CreateAdapter(ClassOf<TEnvelopePoint>()), 0);
        const TRef<TEnvelope> envelope = MakeInstanceObject<TEnvelope>(&fEnvironment.Instance());
        ReadEDTFadeEnvelope(iValue, iDuration, envelope.Get());
        return Points(*envelope);
    }
};

TEST_F(SchedulerFileImportersTest, EDTEntriesPlayNumberedFilesWithStartNextFromPositions)
{
    // A Mark line ends an entry, with or without a value, and Name may stand before or after
    // Position. The third entry has neither name nor Mark and still counts, and the unknown key is
    // passed over.
    const QString file = Write(QStringLiteral("show.edt"),
                               QStringLiteral("Name=Artist A - Song A\r\nLength=185000\r\nPosition=0\r\n"
                                              "Mark=\r\nPosition=185000\r\nName=Only Title\r\nLength=99999999999999\r\n"
                                              "Fade=~1000!-6~\r\nMark=1\r\nUnknown=x\r\nPosition=370000\r\n")
                                   .toUtf8());
    const TRef<IPlaylistImporter> importer = Importer(QStringLiteral("EDT"));
    importer->SetAudioFileExtension(QStringLiteral(".mp3"));
    const TRef<IPlaylist> show = importer->LoadPlaylist(file, nullptr);
    ASSERT_EQ(show->GetCount(), 3);
    // Files are numbered from 0 in a folder named after the log without its extension, so show.edt
    // leads to show/0.mp3.
    const QString folder = QFileInfo(file).absolutePath() + QStringLiteral("/show/");
    EXPECT_EQ(FilenameOf(show->GetItem(0).Get()), folder + QStringLiteral("0.mp3"));
    EXPECT_EQ(FilenameOf(show->GetItem(2).Get()), folder + QStringLiteral("2.mp3"));
    EXPECT_EQ(show->GetItem(0)->GetArtist(), QStringLiteral("Artist A"));
    EXPECT_EQ(show->GetItem(0)->GetTitle(), QStringLiteral("Song A"));
    EXPECT_DOUBLE_EQ(show->GetItem(0)->GetDuration(), 185.0);
    EXPECT_EQ(show->GetItem(1)->GetTitle(), QStringLiteral("Only Title"));
    // A length beyond any audio counts as none.
    EXPECT_DOUBLE_EQ(show->GetItem(1)->GetDuration(), 0.0);
    // Start-next is the distance to the following entry's position: 185000 - 0 and 370000 - 185000
    // ms both give 185 s. The second item gets it even though its length was rejected; the last
    // has no successor and stays at 0.
    EXPECT_DOUBLE_EQ(show->GetItem(0)->GetCuePosition(ptStartNext), 185.0);
    EXPECT_DOUBLE_EQ(show->GetItem(1)->GetCuePosition(ptStartNext), 185.0);
    EXPECT_DOUBLE_EQ(show->GetItem(2)->GetCuePosition(ptStartNext), 0.0);
}

TEST_F(SchedulerFileImportersTest, EDTFadesCloseTheEnvelopeWithOnePointPerPosition)
{
    // Each point is milliseconds, "!" and a level. The first point lies at 1 s, so a point of -200
    // is put at 0 s, and another closes the envelope at the duration of 60 s.
    EXPECT_EQ(FadePoints(QStringLiteral("~1000!-6~2000!-3~"), 60), QStringList({"0/-200", "1/-6", "2/-3", "60/-200"}));
    // A first point at 0 s keeps its own level: no second point there.
    EXPECT_EQ(FadePoints(QStringLiteral("~0!-10~5000!0~"), 60), QStringList({"0/-10", "5/0"}));
    // The last point counts only when text follows it; levels are bounded.
    EXPECT_EQ(FadePoints(QStringLiteral("~0!0~3000!-99999~4000!5"), 10), QStringList({"0/0", "3/-200", "10/-200"}));
    EXPECT_EQ(FadePoints(QStringLiteral("no points"), 10), QStringList());
}

TEST_F(SchedulerFileImportersTest, CarmenBreaksLookUpTheirIDsByHourAndBlockFromTheConfiguration)
{
    const QString file = Write(QStringLiteral("day.rec"), "B0600=1;0;2\r\nB0630=3 ; \r\nB0700=1\r\nnoequals\r\n");
    // Spaces around an ID and an empty ID after the semicolon are ignored, as is the line without
    // "=". ID 1 occurs in two breaks and is looked up both times.
    EXPECT_EQ(Titles(Load(QStringLiteral("CarmenCommercial"), file, -1, -1).Get()),
              QStringList({"item 1", "item 2", "item 3", "item 1"}));
    EXPECT_EQ(fLookup->Calls(), QStringList({"ID:1", "ID:2", "ID:3", "ID:1"}));

    QTemporaryDir configFolder;
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(configFolder.path());
    fEnvironment.Instance().SetConfig(config.Get());
    const QString section = QStringLiteral("CarmenCommercialImport");
    // A break's entry reads hour, dash, block: B0600 becomes block 1 of hour 6, and B0630 block 2
    // of the same hour.
    config->WriteString(QStringLiteral("Kestrova"), section, QStringLiteral("B0600"), QStringLiteral("6-1"));
    config->WriteString(QStringLiteral("Kestrova"), section, QStringLiteral("B0630"), QStringLiteral("6-2"));
    // "7-1x" is no valid hour and block, so B0700 belongs to no hour and loading hour 7 gives an
    // empty list.
    config->WriteString(QStringLiteral("Kestrova"), section, QStringLiteral("B0700"), QStringLiteral("7-1x"));
    EXPECT_EQ(Titles(Load(QStringLiteral("CarmenCommercial"), file, 6, -1).Get()),
              QStringList({"item 1", "item 2", "item 3"}));
    EXPECT_EQ(Titles(Load(QStringLiteral("CarmenCommercial"), file, 6, 2).Get()), QStringList({"item 3"}));
    EXPECT_EQ(Load(QStringLiteral("CarmenCommercial"), file, 7, -1)->GetCount(), 0);
    fEnvironment.Instance().SetConfig(nullptr);

    // Taken straight from the environment, because the fixture's Importer would connect the lookup
    // whose absence is tested here.
    const TRef<IPlaylistImporter> unconnected = fEnvironment.ImporterOf(QStringLiteral("CarmenCommercial"));
    try {
        unconnected->LoadPlaylist(file, nullptr);
        ADD_FAILURE() << "loaded without a database";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("This import filter needs a working database connection."));
    }
}
