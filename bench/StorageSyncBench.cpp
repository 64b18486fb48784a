// Storage synchronisation: one scan of a storage folder of 100,000 audio
// files (100 folders of 1,000) that no item names, against `find -type f`
// over the same tree (goal: at most three times find); and "Compare
// Filenames" over 2,000 new against 2,000 missing names with the limit 2
// (goal: under 2 s), with a 10 ms timer beside it whose longest wait shows
// that the window keeps answering while it matches.

#include "DB/GUI/Window/FuzzyCompareFilenamesForm.h"

#include "DB/GUI/Window/DBWindowTestAccess.h"

#include "Classes/Objects/FactoryIntf.h"
#include "DB/DatabaseEnumerationTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cFolders = 100;
constexpr int cFilesPerFolder = 1000;
constexpr int cNames = 2000;

// The data the benchmarks share: a test environment, a temporary storage tree and a window access
// object that knows the tree as a storage.
struct TSyncBed
{
    TSyncBed()
    {
        RegisterDatabaseEnumerationTables();
        Environment.Instance().GetFactory()->RegisterAudioFileExtension(QStringLiteral("mp3"));
        // Ends in a slash because the folder paths are made by plain concatenation.
        Root = Folder.path() + QStringLiteral("/storage/");
        for (int folder = 0; folder < cFolders; ++folder) {
            const QString path = Root + QStringLiteral("Folder%1/").arg(folder);
            QDir().mkpath(path);
            for (int index = 0; index < cFilesPerFolder; ++index) {
                QFile file(path + QStringLiteral("Artist %1 - Title %2.mp3").arg(folder).arg(index));
                if (file.open(QIODevice::WriteOnly))
                    file.write("ID3");
            }
        }
        Access = MakeInstanceObject<TWindowTestAccess>(&Environment.Instance());
        // BM_StorageScan asks for this storage by its ID, "1", so the two must agree.
        Access->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, Root, {}, {}}};
    }

    // The order matters: members are destroyed in reverse, so Access is released first, then the
    // folder is removed, and the environment that Access was made with goes last.
    TItemTestEnvironment Environment;
    QTemporaryDir Folder;
    QString Root;
    TRef<TWindowTestAccess> Access;
};

std::unique_ptr<TSyncBed> gBed;

// Creates the bed on first use, before the caller's timed loop, so the 100,000 files are written
// once per process. Even a run of the filename comparison alone pays for them.
TSyncBed& Bed()
{
    if (!gBed)
        gBed = std::make_unique<TSyncBed>();
    return *gBed;
}

void BM_StorageScan(benchmark::State& state)
{
    TSyncBed& bed = Bed();
    qsizetype found = 0;
    for (auto _ : state) {
        TDBSyncItemArray newFiles;
        TDBSyncItemArray missing;
        bed.Access->ScanStorage(QStringLiteral("1"), newFiles, missing, nullptr);
        found = newFiles.size();
    }
    // Should read 100000, as no item names any of the files; a lower number means the scan timed
    // less work than find did.
    state.counters["files"] = double(found);
}
BENCHMARK(BM_StorageScan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_FindTypeF(benchmark::State& state)
{
    TSyncBed& bed = Bed();
    for (auto _ : state) {
        QProcess find;
        // Discarding the output keeps the cost of reading 100,000 paths out of the time.
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {bed.Root, QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished(120000);
    }
}
// Real time matters here, because the work is done in another process and hardly shows in this
// one's CPU time.
BENCHMARK(BM_FindTypeF)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_CompareFilenames(benchmark::State& state)
{
    TSyncBed& bed = Bed();
    QStringList left;
    QStringList right;
    for (int index = 0; index < cNames; ++index) {
        left << QStringLiteral("New\\Artist %1 - Song title number %2.mp3").arg(index % 37).arg(index);
        // Differs from the left names in case and by one dropped letter. 7 and 2000 share no
        // factor, so each number still occurs exactly once, in shuffled order: index 300 gives
        // 2100 % 2000 = 100.
        right << QStringLiteral("Old\\artist %1 - song title numbr %2.MP3").arg(index % 37).arg((index * 7) % cNames);
    }
    // Kept outside the loop, so the counter reports the worst wait of all passes.
    qint64 longestWait = 0;
    qsizetype matches = 0;
    for (auto _ : state) {
        TFuzzyCompareFilenamesForm form(nullptr, &bed.Environment.Instance(), nullptr, left, right);
        QElapsedTimer sinceTick;
        sinceTick.start();
        QTimer ticker;
        ticker.setInterval(10);
        // Ticks arrive only while events are processed. If matching held the thread for 180 ms
        // between two ticks, restart would return about 180 instead of 10.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestWait = std::max(longestWait, sinceTick.restart());
        });
        ticker.start();
        form.SetAccuracy(2);
        matches = form.Matches().size();
        ticker.stop();
    }
    state.counters["matches"] = double(matches);
    state.counters["longest_wait_ms"] = double(longestWait);
}
BENCHMARK(BM_CompareFilenames)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the QApplication is constructed, which is when Qt chooses its platform;
    // no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Frees the bed while the application still exists. Left to static destruction, it would go
    // only after main had destroyed the application.
    gBed.reset();
    return 0;
}
