// The importer's monitor over a SQLite library: settling, natural order,
// what it takes from a folder, retries, skips, deletion of the source and
// its sidecars, and the folders it must never read.

#include "modules/DBImporter/DBImporterTestHost.h"

#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Support/ExternalProcess.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Drives the importer's monitor one cycle at a time and checks what it leaves behind: the rows'
// states, the log lines and the files on disk. Each test on this fixture gets a host of its own,
// puts files into the watched folder and calls RunCycle or CycleUntil on its own thread, so scans
// happen at known moments. Rows are read through the host, which takes the status mutex and
// answers -1 for a file without a row. The short times, 400 ms to settle and 1500 ms to a retry,
// are what the tests measure against.
class DBImporterMonitorTest : public ::testing::Test
{
protected:
    TImporterHost fHost;
};

TEST_F(DBImporterMonitorTest, AGrowingFileWaitsAndIsImportedWhenItHeldStill)
{
    const QString name = fHost.Watched(QStringLiteral("slow.wav"));
    QTemporaryDir elsewhere;
    ASSERT_TRUE(MakeTone(elsewhere.filePath(QStringLiteral("tone.wav")), 1.0));
    QFile source(elsewhere.filePath(QStringLiteral("tone.wav")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray data = source.readAll();
    const int blocks = 4;
    // The + 1 makes up for the division's remainder: 10 bytes would give blocks of 3 and writes of
    // 3, 3, 3 and 1, where blocks of 2 would lose the last two bytes. mid() cuts the last block at
    // the end of the data.
    const qsizetype block = data.size() / blocks + 1;
    for (int index = 0; index < blocks; ++index) {
        // The first block creates the file and the later ones append, with one cycle after each.
        // Every scan so finds another size, and the row has to stay in waiting.
        TImporterHost::WriteFile(name, data.mid(index * block, block), index > 0);
        fHost.Monitor().RunCycle();
        EXPECT_EQ(fHost.StateOf(QStringLiteral("slow.wav")), int(isWaiting)) << "block " << index;
    }
    EXPECT_EQ(fHost.LogWith(QStringLiteral("discovered")).size(), 1);
    EXPECT_EQ(fHost.LogWith(QStringLiteral("changed")).size(), blocks - 1) << "one line per scan that saw it grow";
    QElapsedTimer sinceLastBlock;
    sinceLastBlock.start();
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.StateOf(QStringLiteral("slow.wav")) == int(isDone); }))
        << fHost.Log().join(u'\n').toStdString();
    // The clock started after the scan that saw the last block, so an import that counted the
    // settle time from the discovery could end too early here.
    EXPECT_GE(sinceLastBlock.elapsed(), TImporterHost::cSettleMs);
    const QStringList ready = fHost.LogWith(QStringLiteral("ready"));
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.first(), QStringLiteral("%1: ready, %2 bytes").arg(name).arg(data.size()));
    EXPECT_FALSE(fHost.IDOf(QStringLiteral("slow.wav")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(name));
}

TEST_F(DBImporterMonitorTest, FilesGoInNaturalOrderWithoutSubfoldersAndTakeTheirSidecarsAlong)
{
    // As plain text "track10" sorts before "track2", because '1' comes before '2'; natural order
    // compares 2 with 10 and puts track2 first.
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("track10.wav")), 0.3));
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("track2.wav")), 0.3));
    ASSERT_TRUE(QDir(fHost.Watched()).mkdir(QStringLiteral("sub")));
    // By its name this file would come before both others, so a scan that went into subfolders
    // would show up in the count and in the first line.
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("sub/track1.wav")), 0.3));
    const QStringList sidecars{QStringLiteral("track2.wav.kmd"), QStringLiteral("track2.wav.pfmd"),
                               QStringLiteral("track2.dbe"),     QStringLiteral("track2.dbx"),
                               QStringLiteral("track2.xml"),     QStringLiteral("track2.txt")};
    for (const QString& sidecar : sidecars)
        TImporterHost::WriteFile(fHost.Watched(sidecar), "side");
    // These two must survive: one has the right base name but an extension that is no sidecar's,
    // the other a sidecar extension but another base name.
    TImporterHost::WriteFile(fHost.Watched(QStringLiteral("track2.doc")), "stays");
    TImporterHost::WriteFile(fHost.Watched(QStringLiteral("other.txt")), "stays");

    ASSERT_TRUE(fHost.CycleUntil([&] {
        return fHost.StateOf(QStringLiteral("track2.wav")) == int(isDone) &&
               fHost.StateOf(QStringLiteral("track10.wav")) == int(isDone);
    })) << fHost.Log().join(u'\n').toStdString();
    const QStringList discovered = fHost.LogWith(QStringLiteral("discovered"));
    ASSERT_EQ(discovered.size(), 2) << "nothing of the subfolder, no other files";
    EXPECT_TRUE(discovered[0].contains(QStringLiteral("track2.wav")));
    const QStringList done = fHost.LogWith(QStringLiteral(": done, ID: "));
    ASSERT_EQ(done.size(), 2);
    EXPECT_TRUE(done[0].startsWith(fHost.Watched(QStringLiteral("track2.wav"))));
    const QStringList uploading = fHost.LogWith(QStringLiteral("uploading"));
    ASSERT_FALSE(uploading.isEmpty());
    EXPECT_EQ(uploading[0], QStringLiteral("%1: uploading: storage 1, filename track2.wav, folder , policy Rename")
                                .arg(fHost.Watched(QStringLiteral("track2.wav"))));
    for (const QString& sidecar : sidecars)
        EXPECT_FALSE(QFileInfo::exists(fHost.Watched(sidecar))) << sidecar.toStdString();
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("track2.doc"))));
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("other.txt"))));
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("sub/track1.wav"))));
    EXPECT_TRUE(QFileInfo::exists(fHost.Served().StorageFolder() + QStringLiteral("track2.wav")));
}

TEST_F(DBImporterMonitorTest, PlaylistFilesOnlyWithTheOptionAndNeverDeletedAsSidecars)
{
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("show.wav")), 0.3));
    TImporterHost::WriteFile(fHost.Watched(QStringLiteral("show.m3u")),
                             fHost.Watched(QStringLiteral("show.wav")).toUtf8() + "\n");
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.StateOf(QStringLiteral("show.wav")) == int(isDone); }));
    EXPECT_EQ(fHost.StateOf(QStringLiteral("show.m3u")), -1) << "never listed without the option";
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("show.m3u"))));

    // With the option a playlist beside an audio file of the same name is an
    // import of its own, not the audio file's sidecar.
    fHost.Folder().SetOptions({ifoEmbeddedPlaylists});
    QString tracked;
    // Takes the first derived sidecar extension that the factory also knows as a playlist format.
    // This depends on the playlist importers registered by RegisterImporterModules; without them
    // tracked could stay empty and the test would stop at the next check.
    for (const QString& extension : TDBImporterMonitor::DerivedSidecarExtensions())
        if (tracked.isEmpty() && fHost.Instance()->GetFactory()->IsPlaylistFile(QStringLiteral("a") + extension))
            tracked = QStringLiteral("a") + extension;
    ASSERT_FALSE(tracked.isEmpty()) << "a sidecar extension that is also a playlist format";
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("a.wav")), 0.3));
    TImporterHost::WriteFile(fHost.Watched(tracked), fHost.Watched(QStringLiteral("show.wav")).toUtf8() + "\n");
    ASSERT_TRUE(fHost.CycleUntil([&] {
        // The outcome of this playlist is left open, because its only entry, show.wav, was deleted
        // by the first import. The wait only asks that its row is past waiting and ready, and the
        // checks below cover success and failure.
        const int own = fHost.StateOf(tracked);
        return fHost.StateOf(QStringLiteral("a.wav")) == int(isDone) &&
               fHost.StateOf(QStringLiteral("show.m3u")) == int(isDone) && own != int(isWaiting) &&
               own != int(isReady);
    })) << fHost.Log().join(u'\n').toStdString();
    EXPECT_FALSE(fHost.IDOf(QStringLiteral("show.m3u")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fHost.Watched(QStringLiteral("show.m3u"))));
    // Gone only through an import of its own.
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(tracked)) || fHost.StateOf(tracked) == int(isDone))
        << fHost.Log().join(u'\n').toStdString();
    EXPECT_TRUE(fHost.LogWith(fHost.Watched(tracked) + QStringLiteral(": error: ")).isEmpty() ||
                QFileInfo::exists(fHost.Watched(tracked)));
}

TEST_F(DBImporterMonitorTest, AFileTheLibraryHoldsUnderSkipStaysSkippedUntilItChanges)
{
    fHost.Folder().GetImportSettings()->SetOverwritePolicy(opSkip);
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("dup.wav")), 0.3));
    QFile::copy(fHost.Watched(QStringLiteral("dup.wav")), fHost.Watched(QStringLiteral("dup.keep")));
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.StateOf(QStringLiteral("dup.wav")) == int(isDone); }));
    // QFile::copy refuses to overwrite, so this also shows that the first import removed the
    // source.
    ASSERT_TRUE(QFile::copy(fHost.Watched(QStringLiteral("dup.keep")), fHost.Watched(QStringLiteral("dup.wav"))));
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.StateOf(QStringLiteral("dup.wav")) == int(isSkipped); }))
        << fHost.Log().join(u'\n').toStdString();
    const int discovered = fHost.LogWith(QStringLiteral("discovered")).size();
    for (int cycle = 0; cycle < 5; ++cycle)
        fHost.Monitor().RunCycle();
    EXPECT_EQ(fHost.StateOf(QStringLiteral("dup.wav")), int(isSkipped));
    EXPECT_EQ(fHost.LogWith(QStringLiteral("discovered")).size(), discovered) << "not tried again";
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("dup.wav"))));
    TImporterHost::WriteFile(fHost.Watched(QStringLiteral("dup.wav")), "x", true);
    fHost.Monitor().RunCycle();
    EXPECT_EQ(fHost.StateOf(QStringLiteral("dup.wav")), int(isWaiting)) << "a touched file is new";
    EXPECT_EQ(fHost.LogWith(QStringLiteral("discovered")).size(), discovered + 1);
}

TEST_F(DBImporterMonitorTest, AFailureIsRetriedNoSoonerThanTheRetryTime)
{
    fHost.Folder().GetImportSettings()->SetStorage(QStringLiteral("99"));
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("fail.wav")), 0.3));
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.StateOf(QStringLiteral("fail.wav")) == int(isError); }));
    QElapsedTimer sinceError;
    sinceError.start();
    ASSERT_EQ(fHost.LogWith(QStringLiteral(": error: ")).size(), 1);
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("fail.wav")))) << "the source stays";
    const int discovered = fHost.LogWith(QStringLiteral("discovered")).size();
    ASSERT_TRUE(fHost.CycleUntil(
        [&] { return fHost.LogWith(QStringLiteral("discovered")).size() > discovered; }, 20000));
    // The clock starts only after the failing cycle has returned, a little later than the
    // monitor's own, and 100 ms allow for that: 1420 ms measured still pass as 1520, while 1390
    // fail as 1490.
    EXPECT_GE(sinceError.elapsed() + 100, TImporterHost::cRetryMs);
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.LogWith(QStringLiteral(": error: ")).size() == 2; }));
}

TEST_F(DBImporterMonitorTest, PathsThatDifferInCaseAreTwoFiles)
{
    // An upload to storage 99 cannot succeed, so neither source is deleted and both rows last
    // through all cycles.
    fHost.Folder().GetImportSettings()->SetStorage(QStringLiteral("99"));
    // The tones differ in length and so in size. If rows were looked up without regard to case,
    // both files would share one row whose size flips between the two, and every scan would log a
    // change. The test needs a file system that tells the two names apart, or the second tone
    // would replace the first.
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("A.WAV")), 0.2));
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("a.wav")), 0.3));
    fHost.Monitor().RunCycle();
    EXPECT_EQ(fHost.RowCount(), 2);
    EXPECT_EQ(fHost.StateOf(QStringLiteral("A.WAV")), int(isWaiting));
    EXPECT_EQ(fHost.StateOf(QStringLiteral("a.wav")), int(isWaiting));
    for (int cycle = 0; cycle < 3; ++cycle)
        fHost.Monitor().RunCycle();
    EXPECT_EQ(fHost.LogWith(QStringLiteral("changed")).size(), 0) << "each row keeps its own size";
}

TEST_F(DBImporterMonitorTest, AFolderWithoutAPathOrDirectoryIsSkippedAndLoggedOnce)
{
    QTemporaryDir working;
    ASSERT_TRUE(MakeTone(working.filePath(QStringLiteral("here.wav")), 0.2));
    const QString previous = QDir::currentPath();
    // An empty path given to QDir means the current directory. With an importable file in that
    // directory, a monitor that read the empty path would show a row for here.wav.
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    fHost.Folder().SetFolder(QString());
    const TRef<TDBImporterFolder> missing = MakeInstanceObject<TDBImporterFolder>(fHost.Instance());
    missing->SetFolder(working.filePath(QStringLiteral("gone")));
    fHost.Folders().Add(missing.Get());
    for (int cycle = 0; cycle < 4; ++cycle)
        fHost.Monitor().RunCycle();
    // Put back before the checks and before the temporary directory is removed, since the current
    // directory belongs to the whole process.
    QDir::setCurrent(previous);
    EXPECT_EQ(fHost.RowCount(), 0);
    EXPECT_EQ(fHost.Log().size(), 2) << fHost.Log().join(u'\n').toStdString();
    EXPECT_TRUE(QFileInfo::exists(working.filePath(QStringLiteral("here.wav"))));
    EXPECT_EQ(fHost.Log().filter(working.filePath(QStringLiteral("gone"))).size(), 1);
}

TEST_F(DBImporterMonitorTest, AVanishedFileIsForgottenButADoneRowStays)
{
    fHost.Folder().GetImportSettings()->SetStorage(QStringLiteral("1"));
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("keep.wav")), 0.2));
    // This file only needs a row. It is removed after one cycle, before it can have held still for
    // the settle time, so its content does not matter.
    TImporterHost::WriteFile(fHost.Watched(QStringLiteral("gone.wav")), "RIFF");
    fHost.Monitor().RunCycle();
    EXPECT_EQ(fHost.RowCount(), 2);
    QFile::remove(fHost.Watched(QStringLiteral("gone.wav")));
    ASSERT_TRUE(fHost.CycleUntil([&] { return fHost.StateOf(QStringLiteral("keep.wav")) == int(isDone); }));
    EXPECT_EQ(fHost.StateOf(QStringLiteral("gone.wav")), -1);
    // The importer has deleted keep.wav by now, so this scan misses both files, yet the done row
    // must survive it.
    fHost.Monitor().RunCycle();
    EXPECT_EQ(fHost.StateOf(QStringLiteral("keep.wav")), int(isDone));
}

TEST(DBImporterStatusTest, PruningRemovesFinishedRowsFromTheFrontDownTo200)
{
    // The captions' tables.
    RegisterImporterModules();
    TDBImporterStatus status;
    const std::lock_guard lock(status.Mutex);
    const TImportState finished[] = {isDone, isError, isSkipped};
    for (int index = 0; index < 250; ++index) {
        auto row = std::make_unique<TImportInfo>();
        row->Filename = QStringLiteral("/w/%1.wav").arg(index);
        // Rows 0 to 29 are finished, ten each of done, error and skipped. The 220 after them
        // alternate between uploading and waiting, beginning with uploading at row 30.
        row->State = index < 30 ? finished[index % 3] : (index % 2 ? isWaiting : isUploading);
        status.Append(std::move(row));
    }
    status.Prune();
    // Getting down to 200 would take 50 removals, but only 30 rows are finished, so pruning stops
    // at 220 and row 30 becomes the first.
    ASSERT_EQ(status.Count(), 220);
    EXPECT_EQ(status.Row(0).Filename, QStringLiteral("/w/30.wav"));
    EXPECT_EQ(status.Find(QStringLiteral("/w/0.wav")), nullptr);
    // The last row is now finished and the count is still above 200, so this one goes although
    // unfinished rows stand before it.
    status.Row(219).State = isDone;
    status.Prune();
    EXPECT_EQ(status.Count(), 219) << "only finished rows go, wherever they are";

    struct TCase
    {
        TImportState State;
        QString Expected;
    };
    for (const TCase& test : {TCase{isDone, QStringLiteral("Done, ID: 42")}, TCase{isError, QStringLiteral("Error: bad")},
                              TCase{isSkipped, QStringLiteral("Skipped: bad")},
                              TCase{isWaiting, QStringLiteral("Waiting...")},
                              TCase{isReady, QStringLiteral("Ready for upload")}}) {
        TImportInfo row;
        row.State = test.State;
        row.ID = QStringLiteral("42");
        row.ErrorMessage = QStringLiteral("bad");
        EXPECT_EQ(TDBImporterStatus::StatusText(row), test.Expected);
    }
}

} // namespace

namespace {

TEST_F(DBImporterMonitorTest, AConvertedUploadCarriesTheEncodersExtension)
{
    const TRef<IDBImportSettings> settings = fHost.Folder().GetImportSettings();
    ASSERT_TRUE(settings->GetTranscodeSettings()) << "the audio engine's encoder settings";
    settings->SetTranscodeCondition(tcAlways);
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("convert.wav")), 0.5));
    // An error ends the wait too, so that a failed conversion is reported at once with the log and
    // not after the 30 second limit.
    ASSERT_TRUE(fHost.CycleUntil([&] {
        const int state = fHost.StateOf(QStringLiteral("convert.wav"));
        return state == int(isDone) || state == int(isError);
    })) << fHost.Log().join(u'\n').toStdString();
    ASSERT_EQ(fHost.StateOf(QStringLiteral("convert.wav")), int(isDone)) << fHost.Log().join(u'\n').toStdString();
    EXPECT_EQ(fHost.LogWith(QStringLiteral("convert.wav: converting")).size(), 1);
    const QStringList stored = QDir(fHost.Served().StorageFolder()).entryList({QStringLiteral("convert.*")}, QDir::Files);
    ASSERT_EQ(stored.size(), 1) << stored.join(u',').toStdString();
    EXPECT_NE(QFileInfo(stored.first()).suffix().toLower(), QStringLiteral("wav"));
    // ffprobe tells the format from the content, so WAV data stored under another extension would
    // be caught. The output options leave only the bare format name. The program has to be
    // installed where the test runs.
    const TProcessResult probe = RunExternal(
        QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
         QStringLiteral("format=format_name"), QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"),
         fHost.Served().StorageFolder() + stored.first()},
        {}, 60000);
    ASSERT_EQ(probe.ExitCode, 0) << probe.Errors.toStdString();
    EXPECT_FALSE(QString::fromUtf8(probe.Output).contains(QStringLiteral("wav"))) << probe.Output.toStdString();
    const QStringList uploading = fHost.LogWith(QStringLiteral("uploading"));
    ASSERT_EQ(uploading.size(), 1);
    EXPECT_TRUE(uploading.first().contains(QStringLiteral("filename ") + stored.first()));
}

} // namespace

namespace {

TEST_F(DBImporterMonitorTest, NoConversionFolderIsLeftBehindAfterAnImportOrAFailure)
{
    QTemporaryDir temporary;
    const QByteArray previous = qgetenv("TMPDIR");
    // The host made its temporary directory for the watched folder before this, in the fixture, so
    // it does not appear here. On Unix, Qt takes the path for temporary files from TMPDIR.
    qputenv("TMPDIR", temporary.path().toUtf8());
    fHost.Folder().GetImportSettings()->SetTranscodeCondition(tcAlways);
    TImporterHost::WriteFile(fHost.Watched(QStringLiteral("broken.wav")), QByteArray(4096, 'x'));
    ASSERT_TRUE(MakeTone(fHost.Watched(QStringLiteral("fine.wav")), 0.3));
    // The result is kept and checked only after TMPDIR is put back; a failed ASSERT here would
    // leave the test with the variable still changed.
    const bool finished = fHost.CycleUntil([&] {
        return fHost.StateOf(QStringLiteral("broken.wav")) == int(isError) &&
               fHost.StateOf(QStringLiteral("fine.wav")) == int(isDone);
    });
    qputenv("TMPDIR", previous);
    ASSERT_TRUE(finished) << fHost.Log().join(u'\n').toStdString();
    EXPECT_EQ(fHost.LogWith(QStringLiteral("fine.wav: converting")).size(), 1);
    EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
        << QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u',').toStdString();
    EXPECT_TRUE(QFileInfo::exists(fHost.Watched(QStringLiteral("broken.wav")))) << "a failed file stays";
}

} // namespace
