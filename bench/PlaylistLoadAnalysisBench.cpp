// A 500-line M3U of distinct 4-minute MP3 files loaded into a playback
// control of real file items, with the program's import tasks (sidecar,
// tags, duration, automatic cue points):
// - load_s: from the load's start until all 500 items are in the list and
//   the first player has loaded its item (goal: under 2 s);
// - analysis_s: from the load's start until the analysis pool has found
//   every file's cue points;
// - ffmpeg_s: ffmpeg decoding the same files (`ffmpeg -i <file> -f null -`),
//   as many at once as the pool has workers; ratio = analysis_s / ffmpeg_s
//   (goal: under 2);
// - reload_s and reload_decoded: the same list loaded again (the files
//   unchanged: their kept results, no decode).
// The files are made in the set-up: eight encodes by ffmpeg (a second of
// silence, a tone with a 2 s fade, 2 s of silence), each copied under 62
// or 63 names with a tag of its own (ID3v1 title), so every file differs.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/FileAccess/FileManager.h"
#include "Classes/Objects/Module.h"
#include "Foundation/FileTools.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "modules/BassAudio/Analysis/AudioAnalysisClasses.h"
#include "modules/BassAudio/Analysis/AutoCueAnalysisPool.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int cFiles = 500;
constexpr int cEncodes = 8;

bool RunFFmpeg(const QStringList& iArguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral("ffmpeg"), iArguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class TLoadBed : public PlaybackControlTestBase
{
public:
    void TestBody() override {}
    void Up()
    {
        SetUp();
        RegisterPlaylistStorageClasses(*fFactory);
        RegisterPlaylistItemClasses(*fFactory);
        for (const TClass analysisClass : AudioAnalysisClasses())
            ProvideClass(fFactory.get(), analysisClass, 0);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }
    void Down()
    {
        TAutoCueAnalysisPool::Instance().Stop();
        fControls.clear();
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        TearDown();
    }

    // The files and the list; empty when ffmpeg failed.
    QString MakeList()
    {
        std::vector<QProcess*> encodes;
        QStringList bases;
        for (int k = 0; k < cEncodes; ++k) {
            const QString base = fRootFolder.filePath(QStringLiteral("base%1.mp3").arg(k));
            bases.append(base);
            auto* process = new QProcess;
            process->setStandardOutputFile(QProcess::nullDevice());
            process->setStandardErrorFile(QProcess::nullDevice());
            process->start(QStringLiteral("ffmpeg"),
                           {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                            QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=237").arg(220 + 40 * k),
                            QStringLiteral("-af"),
                            QStringLiteral("volume=-6dB,afade=t=out:st=235:d=2,adelay=1000:all=1,apad=pad_dur=2"),
                            QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("128k"),
                            base});
            encodes.push_back(process);
        }
        bool ok = true;
        for (QProcess* process : encodes) {
            ok = process->waitForFinished(600000) && process->exitCode() == 0 && ok;
            delete process;
        }
        if (!ok)
            return {};
        QByteArray list;
        for (int k = 0; k < cFiles; ++k) {
            QByteArray bytes = ReadFileBytes(bases[k % cEncodes], 64 * 1024 * 1024);
            QByteArray tag(128, '\0');
            tag.replace(0, 3, "TAG");
            const QByteArray title = QStringLiteral("Song %1").arg(k).toLatin1();
            tag.replace(3, title.size(), title);
            bytes += tag;
            const QString file = fRootFolder.filePath(QStringLiteral("songs/Artist %1 - Song %2.mp3").arg(k % 37).arg(k));
            QDir().mkpath(QFileInfo(file).path());
            WriteFileBytes(file, bytes);
            fFiles.append(file);
            list += file.toUtf8() + "\r\n";
        }
        const QString path = fRootFolder.filePath(QStringLiteral("500.m3u"));
        WriteFileBytes(path, list);
        return path;
    }

    // Seconds until the list holds every file and player 0 has loaded.
    double Load(TPlaybackControl& iControl, const QString& iList)
    {
        QElapsedTimer timer;
        timer.start();
        iControl.ContentLoadFile(iList, nullptr);
        IPlayerControl& player = *iControl.Player(0);
        WaitFor([&] { return iControl.GetCount() == cFiles && player.GetState() == psLoaded; });
        return double(timer.nsecsElapsed()) / 1e9;
    }

    // Seconds ffmpeg takes to decode every file, iParallel at a time.
    double FFmpegDecode(int iParallel) const
    {
        QElapsedTimer timer;
        timer.start();
        std::vector<std::thread> threads;
        std::atomic<int> next{0};
        for (int worker = 0; worker < iParallel; ++worker)
            threads.emplace_back([&] {
                for (int k = next++; k < fFiles.size(); k = next++)
                    RunFFmpeg({QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), fFiles[k],
                               QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
            });
        for (std::thread& thread : threads)
            thread.join();
        return double(timer.nsecsElapsed()) / 1e9;
    }

    TPlaybackControl& Control() { return MakeControl(); }

private:
    TRef<TFileManager> fFileManager;
    QStringList fFiles;
};

void BM_PlaylistLoad500MP3WithAnalysis(benchmark::State& ioState)
{
    static int argc = 1;
    static char name[] = "PlaylistLoadAnalysisBench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    BuildEnumerationTables();
    TLoadBed bed;
    bed.Up();
    const QString list = bed.MakeList();
    if (list.isEmpty()) {
        ioState.SkipWithError("ffmpeg could not make the files");
        bed.Down();
        return;
    }
    TAutoCueAnalysisPool& pool = TAutoCueAnalysisPool::Instance();
    pool.ForgetResults();
    for (auto _ : ioState) {
        TPlaybackControl& control = bed.Control();
        const TAutoCueAnalysisCounts before = pool.Counts();
        QElapsedTimer timer;
        timer.start();
        ioState.counters["load_s"] = bed.Load(control, list);
        pool.WaitUntilIdle(600000);
        ioState.counters["analysis_s"] = double(timer.nsecsElapsed()) / 1e9;
        ioState.counters["decoded"] = double(pool.Counts().Decoded - before.Decoded);
        ioState.counters["applied"] = double(pool.Counts().Applied - before.Applied);
        ioState.counters["workers"] = pool.WorkerCount();
        int withCueIn = 0;
        for (int index = 0; index < control.GetCount(); ++index)
            if (control.GetItem(index)->GetCuePosition(ptCueIn) > 0.5)
                ++withCueIn;
        ioState.counters["items_with_cue_in"] = withCueIn;

        TPlaybackControl& again = bed.Control();
        const TAutoCueAnalysisCounts beforeReload = pool.Counts();
        ioState.counters["reload_s"] = bed.Load(again, list);
        pool.WaitUntilIdle(600000);
        ioState.counters["reload_decoded"] = double(pool.Counts().Decoded - beforeReload.Decoded);

        const double ffmpeg = bed.FFmpegDecode(pool.WorkerCount());
        ioState.counters["ffmpeg_s"] = ffmpeg;
        ioState.counters["ratio"] = ioState.counters["analysis_s"] / ffmpeg;
    }
    bed.Down();
}
BENCHMARK(BM_PlaylistLoad500MP3WithAnalysis)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
