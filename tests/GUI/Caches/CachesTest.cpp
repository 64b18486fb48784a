/*
 * Runs the album art cache and the peak data cache against real SQLite files in the test
 * instance's root folder, with the clock, the tag reader and the log under the test's control.
 * Rows are aged by moving the instance's time and audio files by setting their modification time.
 * The count of ReadAlbumArt calls tells whether a picture came from a row or from the file.
 * Failures of the database are expected as warnings in the instance's log, while the calls
 * themselves return normally. A second service made on the same instance works on the same file,
 * which is how pruning is tested.
 */
#include "GUI/Caches/AlbumArtService.h"
#include "GUI/Caches/PeakDataService.h"

#include "Classes/Fakes/FakeFactoryClass.h"
#include "Classes/Fakes/FakeMetadataHandler.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Objects/Factory.h"
#include "DB/SQL/SQLConnection.h"
#include "GUI/GUITestSupport.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Reads the tables with the sqlite3 command line tool, independently of the service's own
// connection. When the tool cannot start or takes more than 30 seconds the result is empty, and
// the checks on it fail.
QString Schema(const QString& iDatabase)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {iDatabase, QStringLiteral(".schema")});
    if (!sqlite.waitForFinished(30000))
        return {};
    return QString::fromUtf8(sqlite.readAllStandardOutput());
}

// One value throughout, so a single element is enough to tell which block came back.
TPeakData Block(float iValue)
{
    TPeakData block;
    block.fill(iValue);
    return block;
}

class TRecordingAnalyzer final : public TRefCounted, public IPeakAnalyzer
{
public:
    void Initialize(IPlaylistItem*) override {}
    bool GetData(double, double, std::vector<float>&) override { return true; }
    // Keeps only the first value, which is enough for blocks made by Block. The map sorts by level
    // and index, so the order in which the rows arrive does not matter.
    void SetCacheData(int iLevel, int iIndex, const TPeakData& iData) override { Blocks[{iLevel, iIndex}] = iData[0]; }
    void ClearCache() override {}

    std::map<std::pair<int, int>, float> Blocks;
};

class CachesTest : public testing::Test
{
protected:
    // The time is set before any service exists, because rows are stamped with it.
    CachesTest()
    {
        fTest.Instance().SetNow(cNow);
        fFactory = std::make_unique<TFactory>(&fTest.Instance(), RealPlaylistConstructors());
        fFactory->RegisterClass(IMetadataHandler::InterfaceID(),
                                MakeRef<TFakeFactoryClass>(QStringLiteral("FakeMetadata"),
                                                           [this](IInstanceData*) -> TRef<IInterface> {
                                                               // Every reader made here shares fSource, so a test
                                                               // sets the picture and counts the calls in one
                                                               // place, whichever reader the service used.
                                                               return MakeRef<TFakeMetadataHandler>(fSource);
                                                           }),
                                0);
        fTest.Instance().SetFactory(fFactory.get());
    }
    // This body runs before the members are destroyed, so the instance lets go of the factory
    // while it is still alive.
    ~CachesTest() override { fTest.Instance().SetFactory(nullptr); }

    QString AudioFile(const QString& iName)
    {
        const QString path = fTest.RootFolder() + iName;
        WriteFileBytes(path, "not really audio");
        return path;
    }

    // Returns void because the ASSERT macros need that; a failure ends only this helper, not the
    // calling test. The file is opened since setFileTime() works only on an open file.
    static void SetModified(const QString& iFilename, const QDateTime& iTime)
    {
        QFile file(iFilename);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(iTime, QFileDevice::FileModificationTime));
    }

    QList<TFakeLogEntry> Warnings()
    {
        QList<TFakeLogEntry> warnings;
        for (const TFakeLogEntry& entry : fTest.Instance().SystemLog().Entries())
            if (entry.Category == lcWarning)
                warnings.append(entry);
        return warnings;
    }

    // Counted in days, so cNow - 15 is fifteen days earlier and the .5 is half a day.
    static constexpr TDateTime cNow = TDateTime(46000.5);
    TGUITestInstance fTest;
    TFakeMetadataSource fSource;
    // Declared last and so destroyed first, while the instance and the source it refers to still
    // exist.
    std::unique_ptr<TFactory> fFactory;
};

TEST_F(CachesTest, TheDatabasesHaveTheirTables)
{
    const TRef<TAlbumArtService> albumArt = MakeInstanceObject<TAlbumArtService>(&fTest.Instance());
    const QString schema = Schema(albumArt->GetFilename());
    EXPECT_TRUE(schema.contains(QStringLiteral("CREATE TABLE albumart (filename VARCHAR NOT NULL PRIMARY KEY, mimetype "
                                               "VARCHAR NOT NULL, lastaccess TIMESTAMP NOT NULL, data BLOB)")))
        << schema.toStdString();
    EXPECT_TRUE(schema.contains(QStringLiteral("CREATE INDEX albumart_lastaccess_idx ON albumart(lastaccess)")));

    const TRef<TPeakDataService> peaks = MakeInstanceObject<TPeakDataService>(&fTest.Instance());
    EXPECT_EQ(peaks->GetFilename(), fTest.RootFolder() + QStringLiteral("peakdata.db"));
    // No row has this address, so nothing is deleted, but the service has worked on its database
    // before the schema is read.
    peaks->DeletePeakData(QStringLiteral("file:///none"));
    const QString peakSchema = Schema(peaks->GetFilename());
    EXPECT_TRUE(peakSchema.contains(QStringLiteral("CREATE TABLE peakdata2 (url VARCHAR NOT NULL, level INT NOT NULL, "
                                                   "idx INT NOT NULL, lastaccess TIMESTAMP NOT NULL, data BLOB, "
                                                   "PRIMARY KEY (url,level,idx))")))
        << peakSchema.toStdString();
    EXPECT_TRUE(peakSchema.contains(QStringLiteral("peakdata2_lastaccess")));
    EXPECT_DOUBLE_EQ(peaks->GetCacheThreshold(), 120.0);
}

TEST_F(CachesTest, APictureBesideTheFileNeedsNoRow)
{
    const TRef<TAlbumArtService> albumArt = MakeInstanceObject<TAlbumArtService>(&fTest.Instance());
    const QString audio = AudioFile(QStringLiteral("song.mp3"));
    WriteFileBytes(audio + QStringLiteral(".png"), "late png");
    QString mime;
    QByteArray picture;
    ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    EXPECT_EQ(mime, QStringLiteral("image/png"));
    EXPECT_EQ(picture, QByteArray("late png"));
    // Now song.mp3.png and song.jpg both lie beside the audio file, and song.jpg wins. That it is
    // found at all shows that the first answer was not kept.
    WriteFileBytes(fTest.RootFolder() + QStringLiteral("song.jpg"), "jpeg beside");
    ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    EXPECT_EQ(mime, QStringLiteral("image/jpeg"));
    EXPECT_EQ(picture, QByteArray("jpeg beside"));
    EXPECT_TRUE(fSource.Calls.isEmpty()) << "no tag was read";
    EXPECT_FALSE(Schema(albumArt->GetFilename()).isEmpty());

    // Not a local file: the call returns false and also empties both results, which still held the
    // JPEG.
    EXPECT_FALSE(albumArt->ExtractArtwork(QStringLiteral("http://example.invalid/stream"), mime, picture));
    EXPECT_TRUE(mime.isEmpty());
    EXPECT_TRUE(picture.isEmpty());
}

TEST_F(CachesTest, TagsAreReadOnceAndAgainWhenTheFileIsNewer)
{
    const TRef<TAlbumArtService> albumArt = MakeInstanceObject<TAlbumArtService>(&fTest.Instance());
    const QString audio = AudioFile(QStringLiteral("tagged.mp3"));
    // A day older than the row about to be written, so the row counts as up to date.
    SetModified(audio, cNow.ToQDateTime().addDays(-1));
    fSource.PictureMimeType = QStringLiteral("image/png");
    // The length is given because of the zero byte in the middle: 1 + 3 + 1 + 5 = 10 bytes.
    // Without it the array would end after "PNG".
    fSource.Picture = QByteArray("\x89PNG\0first", 10);
    QString mime;
    QByteArray picture;
    ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    EXPECT_EQ(picture, fSource.Picture);
    ASSERT_EQ(fSource.Calls.count(QStringLiteral("ReadAlbumArt")), 1);

    // The source changes but the file does not, so getting the old picture proves that it came
    // from the row.
    fSource.Picture = QByteArray("second");
    ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    EXPECT_EQ(picture, QByteArray("\x89PNG\0first", 10)) << "the row, with its bytes as stored";
    EXPECT_EQ(fSource.Calls.count(QStringLiteral("ReadAlbumArt")), 1);

    // The file changed after the row was last used.
    SetModified(audio, cNow.ToQDateTime().addSecs(60));
    ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    EXPECT_EQ(picture, QByteArray("second"));
    EXPECT_EQ(fSource.Calls.count(QStringLiteral("ReadAlbumArt")), 2);
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(CachesTest, PeakBlocksComeBackUntilTheFileIsNewer)
{
    const TRef<TPeakDataService> peaks = MakeInstanceObject<TPeakDataService>(&fTest.Instance());
    // The apostrophe would end the string early in SQL pasted together as text, so the address
    // also checks that values are passed properly.
    const QString url = QStringLiteral("file:///music/a'b.mp3");
    peaks->SetPeakData(url, 2, Block(0.5f), 7);
    peaks->SetPeakData(url, 3, Block(0.25f), 1);
    TPeakData block{};
    // The fourth argument is the file's time. The row was written at cNow, so a file from cNow - 1
    // accepts it and one from cNow + 1 does not.
    ASSERT_TRUE(peaks->GetPeakData(url, 2, block, cNow - 1, 7));
    EXPECT_EQ(block[4095], 0.5f);
    EXPECT_FALSE(peaks->GetPeakData(url, 2, block, cNow + 1, 7)) << "a block older than the file";
    EXPECT_FALSE(peaks->GetPeakData(url, 2, block, cNow - 1, 8));

    const TRef<TRecordingAnalyzer> analyzer = MakeRef<TRecordingAnalyzer>();
    peaks->FillCache(url, analyzer.Get(), cNow - 1);
    EXPECT_EQ(analyzer->Blocks, (std::map<std::pair<int, int>, float>{{{2, 7}, 0.5f}, {{3, 1}, 0.25f}}));

    peaks->DeletePeakData(url);
    EXPECT_FALSE(peaks->GetPeakData(url, 2, block, cNow - 1, 7));
    EXPECT_TRUE(Warnings().isEmpty());
}

TEST_F(CachesTest, AShortPeakBlockIsAWarning)
{
    const TRef<TPeakDataService> peaks = MakeInstanceObject<TPeakDataService>(&fTest.Instance());
    const QString url = QStringLiteral("file:///short.mp3");
    peaks->SetPeakData(url, 1, Block(1), 0);
    {
        // A second connection cuts the stored block to 100 bytes behind the service's back. The
        // UPDATE needs no WHERE, as the table holds just the one row, and the braces release the
        // connection before the service reads.
        const TRef<ISQLConnection> connection =
            CreateSQLConnection(QStringLiteral("Database=") + peaks->GetFilename() + QStringLiteral(";DriverID=SQLite"));
        const TRef<ISQLPreparedStatement> shorten =
            connection->PrepareStatement(QStringLiteral("UPDATE peakdata2 SET data=:data"));
        shorten->SetBinaryStreamByName(QStringLiteral("data"), QByteArray(100, 'x'));
        shorten->ExecuteUpdatePrepared();
    }
    TPeakData block{};
    // A default TDateTime lies before the row's time, so age cannot be the reason for the refusal;
    // only the size can.
    EXPECT_FALSE(peaks->GetPeakData(url, 1, block, TDateTime(), 0));
    ASSERT_EQ(Warnings().size(), 1);
    EXPECT_EQ(Warnings().at(0).Message,
              QStringLiteral("Error reading peak data for file:///short.mp3: Invalid peak data size: 100"));
}

TEST_F(CachesTest, UnusedRowsGoAfterTheirLifetime)
{
    const QString url = QStringLiteral("file:///old.mp3");
    {
        const TRef<TPeakDataService> peaks = MakeInstanceObject<TPeakDataService>(&fTest.Instance());
        fTest.Instance().SetNow(cNow - 15);
        peaks->SetPeakData(url, 1, Block(1), 0);
        fTest.Instance().SetNow(cNow - 13);
        peaks->SetPeakData(url, 1, Block(2), 1);
        // The first write of a service prunes; 13 and 15 days are both inside the hour's check here.
    }
    fTest.Instance().SetNow(cNow);
    const TRef<TPeakDataService> peaks = MakeInstanceObject<TPeakDataService>(&fTest.Instance());
    // The first write of this new service prunes as of cNow. Block 0 was last used 15 days ago and
    // goes, block 1 with its 13 days stays, so the lifetime lies between the two.
    peaks->SetPeakData(QStringLiteral("file:///new.mp3"), 1, Block(3), 0);
    TPeakData block{};
    EXPECT_FALSE(peaks->GetPeakData(url, 1, block, TDateTime(), 0)) << "15 days unused";
    EXPECT_TRUE(peaks->GetPeakData(url, 1, block, TDateTime(), 1)) << "13 days unused";

    const QString audio = AudioFile(QStringLiteral("art.mp3"));
    fSource.PictureMimeType = QStringLiteral("image/jpeg");
    fSource.Picture = QByteArray("cover");
    // The file is 40 days old and the row will be 31, so the file is never newer than the row. A
    // second reading of the tags can then come only from pruning.
    SetModified(audio, (cNow - 40).ToQDateTime());
    fTest.Instance().SetNow(cNow - 31);
    QString mime;
    QByteArray picture;
    {
        const TRef<TAlbumArtService> albumArt = MakeInstanceObject<TAlbumArtService>(&fTest.Instance());
        ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    }
    fTest.Instance().SetNow(cNow);
    // A new service again, as pruning goes with a service's first write.
    const TRef<TAlbumArtService> albumArt = MakeInstanceObject<TAlbumArtService>(&fTest.Instance());
    ASSERT_TRUE(albumArt->ExtractArtwork(audio, mime, picture));
    EXPECT_EQ(fSource.Calls.count(QStringLiteral("ReadAlbumArt")), 2) << "the 31-day-old row was pruned";
}

TEST_F(CachesTest, ALockedCacheIsAWarningAfterAShortWait)
{
    const TRef<TPeakDataService> peaks = MakeInstanceObject<TPeakDataService>(&fTest.Instance());
    const QString url = QStringLiteral("file:///locked.mp3");
    // Written before the lock is taken, so the tables exist and the one warning expected below
    // belongs to the second write.
    peaks->SetPeakData(url, 1, Block(1), 0);
    const TRef<ISQLConnection> locker =
        CreateSQLConnection(QStringLiteral("Database=") + peaks->GetFilename() + QStringLiteral(";DriverID=SQLite"));
    // Until the ROLLBACK, SQLite lets no other connection write. The test runs in one thread, so
    // the lock cannot go away during the next call, and the service has to give up waiting by
    // itself.
    locker->PrepareStatement(QStringLiteral("BEGIN EXCLUSIVE"))->ExecuteUpdatePrepared();
    peaks->SetPeakData(url, 1, Block(2), 1);
    locker->PrepareStatement(QStringLiteral("ROLLBACK"))->ExecuteUpdatePrepared();
    ASSERT_EQ(Warnings().size(), 1);
    // Only the beginning is compared, since the rest is the database's own error text.
    EXPECT_TRUE(Warnings().at(0).Message.startsWith(QStringLiteral("Error writing peak data for file:///locked.mp3: ")));
}

} // namespace
