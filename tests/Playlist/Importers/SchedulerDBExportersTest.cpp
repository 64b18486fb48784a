/*
 * Exports one fixed list of three items through the Powergold, MusicMaster and MusicGen exporters
 * and compares the text they write. The fixture builds the items anew for each test: a complete
 * song, a stream without a length, and an item that is playable but not cueable. Export creates
 * the exporter by class ID, gives it a fake database that carries the options, and returns the
 * written file as lines. Lines follow the item order, so the tests pick items by index.
 */
#include "Playlist/Importers/SchedulerDBExporters.h"

#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Playlist/SchedulerImportTestSupport.h"

namespace {

// Only the options vary; the other calls return the given default, a fixed ID or empty results.
// The private destructor rules out a stack instance, so it has to live under a TRef.
class TFakeDBAccess final : public TFakeDBAccessBase
{
public:
    explicit TFakeDBAccess(TDBOptions iOptions) : fOptions(iOptions) {}

    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("db"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return fOptions; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}

private:
    ~TFakeDBAccess() override = default;
    TDBOptions fOptions;
};

} // namespace

class SchedulerDBExportersTest : public TSchedulerImportTest
{
protected:
    SchedulerDBExportersTest()
    {
        // 215.5 s and 12.7 s carry fractions, ramp 3 lies beyond an hour, and the external ID has
        // leading zeros that a conversion to a number would lose. The title holds both a comma and
        // quotes, which comma text must escape.
        const TRef<TTestFileItem> song = MakeInstanceObject<TTestFileItem>(&fEnvironment.Instance());
        song->SetFilename(QStringLiteral("C:\\Music\\song.mp3"));
        song->SetTitle(QStringLiteral("Song, \"live\""));
        song->SetArtist(QStringLiteral("Band"));
        song->SetDuration(215.5);
        song->SetCuePosition(ptRamp1, 12.7);
        song->SetCuePosition(ptRamp3, 3725);
        song->SetDatabaseID(QStringLiteral("123"));
        song->SetExternalID(QStringLiteral("0042"));
        const TRef<TTestTimingItem> stream = fEnvironment.NewItem(QStringLiteral("Stream"), 0);
        stream->SetDatabaseID(QStringLiteral("x7"));
        const TRef<TTestTimingItem> dummy = fEnvironment.NewItem(QString(50, u'T'), 60);
        dummy->SetCapabilities({picPlayable});
        dummy->SetCuePosition(ptRamp1, 5);
        dummy->SetDatabaseID(QStringLiteral("9"));
        fItems = {TRef<IPlaylistItem>(song.Get()), TRef<IPlaylistItem>(stream.Get()),
                  TRef<IPlaylistItem>(dummy.Get())};
    }

    QStringList Export(const QString& iClassID, TDBOptions iOptions)
    {
        const TRef<IDBLibraryExporter> exporter = QueryForced<IDBLibraryExporter>(
            fEnvironment.Factory().CreateObjectByClassID(IDBLibraryExporter::InterfaceID(), iClassID));
        const QString target = fEnvironment.Path(QStringLiteral("export.txt"));
        // The temporary reference keeps the fake database alive until ExportItems returns. A
        // second export in the same test goes to the same path, so its first line is the expected
        // one only if the old text is replaced.
        exporter->ExportItems(MakeRef<TFakeDBAccess>(iOptions).Get(), fItems, target, nullptr);
        const QByteArray bytes = ReadTestFile(target);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        // The closing line break would add an empty last entry, so empty parts are dropped; a
        // blank line inside an export would vanish here too.
        return QString::fromLatin1(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QList<TRef<IPlaylistItem>> fItems;
};

TEST_F(SchedulerDBExportersTest, PowergoldWritesCommaTextWithPaddedDatabaseIDs)
{
    // Database IDs are padded to eight digits: 123 becomes 00000123, and x7, which is no number,
    // becomes 00000000. Lengths are in milliseconds, and a zero length leaves its field empty.
    EXPECT_EQ(Export(QStringLiteral("Powergold"), {}),
              QStringList({"00000123,\"Song, \"\"live\"\"\",Band,C:\\Music\\song.mp3,215500", "00000000,Stream,,,",
                           "00000009," + QString(50, u'T') + ",,,60000"}));
    // An external ID goes out as stored, without padding to eight digits.
    EXPECT_EQ(Export(QStringLiteral("Powergold"), {dboUseExternalIDs}).first(),
              QStringLiteral("0042,\"Song, \"\"live\"\"\",Band,C:\\Music\\song.mp3,215500"));
}

TEST_F(SchedulerDBExportersTest, MusicMasterWritesNineTabbedFields)
{
    const QStringList lines = Export(QStringLiteral("MusicMaster"), {});
    ASSERT_EQ(lines.size(), 3);
    // Ramp 3 at 1:02:05 shows its minute within the hour.
    EXPECT_EQ(lines.at(0), QStringLiteral("123\tBand\tSong, \"live\"\t03:35\t03:35\t00:12\t\t02:05\tC:\\Music\\song.mp3"));
    // Eight tabs keep the nine fields in place even when the last four are empty. A zero length is
    // written as 00:00 here.
    EXPECT_EQ(lines.at(1), QStringLiteral("x7\t\tStream\t00:00\t00:00\t\t\t\t"));
    EXPECT_EQ(lines.at(2), QStringLiteral("9\t\t") + QString(50, u'T') + QStringLiteral("\t01:00\t01:00\t\t\t\t"));
    EXPECT_TRUE(Export(QStringLiteral("MusicMaster"), {dboUseExternalIDs}).first().startsWith(QStringLiteral("0042\t")));
}

TEST_F(SchedulerDBExportersTest, MusicGenWritesFixedColumnsUnderItsHeader)
{
    const QStringList lines = Export(QStringLiteral("MusicGen"), {});
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), QStringLiteral("IDENT_____ ") + QStringLiteral("TITEL").leftJustified(40, u'_') + u' ' +
                               QStringLiteral("INTERPRET").leftJustified(40, u'_') + u' ' +
                               QStringLiteral("KATEGORIE").leftJustified(20, u'_') + QStringLiteral(" RAMP_ IC-EOM__ ") +
                               QStringLiteral("FILENAME").leftJustified(255, u'_') + QStringLiteral(" TT______ EOM_MS"));
    // The columns checked below, each with its separating space, add up to 403 characters; the row
    // is longer than that and also longer than the header.
    for (int line = 1; line < lines.size(); ++line)
        EXPECT_EQ(lines.at(line).size(), 449) << line;
    const QString song = lines.at(1);
    EXPECT_EQ(song.left(11), QStringLiteral("123        "));
    EXPECT_EQ(song.mid(11, 41), QStringLiteral("Song, \"live\"").leftJustified(40) + u' ');
    EXPECT_EQ(song.mid(52, 41), QStringLiteral("Band").leftJustified(40) + u' ');
    // The ramp of 12.7 s is cut to whole seconds before it becomes milliseconds, hence 12000 and
    // not 12700.
    EXPECT_EQ(song.mid(114, 6), QStringLiteral("12000 "));
    EXPECT_EQ(song.mid(120, 9), QStringLiteral("00:03:35 "));
    EXPECT_EQ(song.mid(129, 256).trimmed(), QStringLiteral("C:\\Music\\song.mp3"));
    EXPECT_EQ(song.mid(385, 18), QStringLiteral("00:03:35 00215500 "));
    // A long title is cut to its column; an item that is not cueable has no ramp.
    EXPECT_EQ(lines.at(3).mid(11, 41), QString(40, u'T') + u' ');
    EXPECT_EQ(lines.at(3).mid(114, 6), QStringLiteral("      "));
    EXPECT_TRUE(Export(QStringLiteral("MusicGen"), {dboUseExternalIDs}).at(1).startsWith(QStringLiteral("0042       ")));
}
