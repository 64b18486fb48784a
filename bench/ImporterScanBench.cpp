// One scan of the importer's monitor over a folder of 10,000 audio files
// that it already knows (10,000 rows, none ready), against `find -maxdepth 1
// -type f` over the same folder. The goal: the scan takes at most three
// times what find takes.

#include "modules/DBImporter/DBImporterFolder.h"
#include "modules/DBImporter/DBImporterFolderList.h"
#include "modules/DBImporter/DBImporterMonitor.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cFiles = 10000;

struct TScanBed
{
    TScanBed()
    {
        for (int index = 0; index < cFiles; ++index) {
            QFile file(Folder.filePath(QStringLiteral("track%1.wav").arg(index)));
            if (file.open(QIODevice::WriteOnly))
                file.write("RIFF");
        }
        Folders = MakeInstanceObject<TDBImporterFolderList>(Program.Instance());
        const TRef<TDBImporterFolder> folder = MakeInstanceObject<TDBImporterFolder>(Program.Instance());
        folder->SetFolder(Folder.path());
        Folders->Add(folder.Get());
        TDBImporterMonitorHooks hooks;
        hooks.Folders = [this] { return TRef<IDBImporterFolderList>(Folders.Get()); };
        Monitor = std::make_unique<TDBImporterMonitor>(Program.Instance(), nullptr, Status, hooks);
        // Nothing settles: every scan meets 10,000 waiting rows.
        Monitor->SetTimings(qint64(1) << 40, qint64(1) << 40, 5000);
        Monitor->RunCycle();
    }

    TTestProgram Program;
    QTemporaryDir Folder;
    TRef<TDBImporterFolderList> Folders;
    TDBImporterStatus Status;
    std::unique_ptr<TDBImporterMonitor> Monitor;
};

// Made on first use, gone before the application object.
std::unique_ptr<TScanBed> gBed;

TScanBed& Bed()
{
    if (!gBed)
        gBed = std::make_unique<TScanBed>();
    return *gBed;
}

void BM_ImporterScan(benchmark::State& state)
{
    TScanBed& bed = Bed();
    for (auto _ : state)
        bed.Monitor->RunCycle();
    const std::lock_guard lock(bed.Status.Mutex);
    state.counters["rows"] = bed.Status.Count();
}
BENCHMARK(BM_ImporterScan)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_FindMaxdepth1(benchmark::State& state)
{
    TScanBed& bed = Bed();
    for (auto _ : state) {
        QProcess find;
        find.setStandardOutputFile(QProcess::nullDevice());
        find.start(QStringLiteral("find"), {bed.Folder.path(), QStringLiteral("-maxdepth"), QStringLiteral("1"),
                                            QStringLiteral("-type"), QStringLiteral("f")});
        find.waitForFinished(60000);
    }
}
BENCHMARK(BM_FindMaxdepth1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gBed.reset();
    return 0;
}
