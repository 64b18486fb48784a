// The mixdown of an hour: 20 MP3 files of 3 minutes each (sine tones made
// by ffmpeg, 44.1 kHz stereo, 128 kbit/s) rendered by RenderMixdown into
// one MP3 at 128 kbit/s, against ffmpeg joining the same files with its
// concat demuxer and encoding them with LAME at the same bitrate. One run
// each (the files stay in the page cache for both).
//
// Goal: the mixdown takes at most 1.2 times ffmpeg's time (counter
// ratio_to_ffmpeg of BM_Mixdown_TwentyMP3sToMP3, set once the ffmpeg run
// has been measured; run the binary without a filter so both run, ffmpeg's
// first).

#include "modules/Mixdown/Mixdown.h"

#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/FileEncoderIntf.h"
#include "modules/Mixdown/MixdownTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

// Twenty files of 180 seconds make 3600 seconds of audio, the figure behind both audio_seconds
// counters and both x_real_time counters.
constexpr int cFileCount = 20;
constexpr int cFileSeconds = 180;

// Seconds of the last ffmpeg run. Zero means that it has not been measured, and the mixdown
// benchmark then leaves its ratio out.
std::atomic<double> gFFmpegSeconds{0};

// The test fixture, driven by hand.
class TMixdownBed : public MixdownTestBase
{
public:
    using MixdownTestBase::RunTool;

    // No test runner drives this object, so main calls these two itself, around all use of the
    // bed. The empty TestBody only makes the class concrete.
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}

    // Makes song00.mp3 to song19.mp3 with tones 20 Hz apart: file 0 has 220 Hz, file 19 has 220 +
    // 20 * 19 = 600 Hz.
    QStringList MakeFiles()
    {
        QStringList files;
        for (int i = 0; i < cFileCount; ++i) {
            const QString path = Path(QStringLiteral("song%1.mp3").arg(i, 2, 10, QLatin1Char('0')));
            RunTool(QStringLiteral("ffmpeg"),
                    {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                     QStringLiteral("-i"),
                     QStringLiteral("sine=frequency=%1:sample_rate=44100:duration=%2").arg(220 + 20 * i).arg(cFileSeconds),
                     QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                     QStringLiteral("-b:a"), QStringLiteral("128k"), path});
            files.append(path);
        }
        return files;
    }

    // Reads whole files into memory and wraps each in a fake item, so the list must be built
    // outside the timed part. A file that cannot be opened is left out, which makes the playlist
    // shorter than iFiles.
    TRef<IPlaylist> Playlist(const QStringList& iFiles)
    {
        const TRef<IPlaylist> playlist = fFactory->CreatePlaylist();
        for (const QString& path : iFiles) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
            // The narrowing to qint32 holds at this size: 180 seconds at 128 kbit/s are about 2.9
            // MB.
            data->Append(bytes.constData(), qint32(bytes.size()));
            auto item = MakeInstanceObject<TFakeFilePlaylistItem>(&fInstance);
            item->SetTitle(QFileInfo(path).baseName());
            // Both durations are the nominal length from the constant, not one measured from the
            // MP3, so they must change together with what MakeFiles renders.
            item->SetDuration(cFileSeconds);
            item->SetEffectivePlaybackDuration(cFileSeconds);
            item->SetAudioData(data);
            item->SetVolumeEnvelope(MakeInstanceObject<TEnvelope>(&fInstance));
            playlist->Add(item.Get());
        }
        return playlist;
    }

    QString Target(const QString& iName) const { return Path(iName); }

    IInstanceData* Instance() { return &fInstance; }
};

// Benchmark functions receive nothing but their state, so the bed and the file paths reach them
// through these globals. main sets both before the run.
TMixdownBed* gBed = nullptr;
QStringList gFiles;

void BM_FFmpegConcat_TwentyMP3sToMP3(benchmark::State& ioState)
{
    QString list;
    for (const QString& file : gFiles)
        list += QStringLiteral("file '%1'\n").arg(file);
    const QString listFile = gBed->Target(QStringLiteral("list.txt"));
    QFile out(listFile);
    out.open(QIODevice::WriteOnly);
    out.write(list.toUtf8());
    // Closing flushes the list to disk; ffmpeg is another process and could otherwise read an
    // incomplete file.
    out.close();
    for (auto _ : ioState) {
        QElapsedTimer timer;
        timer.start();
        // "-safe 0" lets the concat demuxer take absolute paths, and "-y" overwrites an earlier
        // result instead of asking. The measured time includes starting the process.
        TMixdownBed::RunTool(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-y"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                              QStringLiteral("concat"), QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"),
                              listFile, QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                              QStringLiteral("128k"), gBed->Target(QStringLiteral("ffmpeg.mp3"))});
        gFFmpegSeconds = double(timer.nsecsElapsed()) / 1e9;
    }
    ioState.counters["audio_seconds"] = double(cFileCount * cFileSeconds);
    ioState.counters["x_real_time"] = double(cFileCount * cFileSeconds) / gFFmpegSeconds.load();
}

void BM_Mixdown_TwentyMP3sToMP3(benchmark::State& ioState)
{
    const TRef<IPlaylist> playlist = gBed->Playlist(gFiles);
    double seconds = 0;
    for (auto _ : ioState) {
        // The options are built anew for each pass, before the timer starts. The counters
        // therefore cover RenderMixdown alone, while the benchmark's own time includes this setup.
        TMixdownOptions options = DefaultMixdownOptions(gBed->Instance());
        options.SampleRate = 44100;
        options.EncoderSettings->SetAudioFormat(effMP3);
        options.EncoderSettings->SetBitrate(128);
        QElapsedTimer timer;
        timer.start();
        RenderMixdown(gBed->Instance(), playlist.Get(), gBed->Target(QStringLiteral("mixdown.mp3")), nullptr, options);
        seconds = double(timer.nsecsElapsed()) / 1e9;
    }
    ioState.counters["audio_seconds"] = double(cFileCount * cFileSeconds);
    ioState.counters["x_real_time"] = double(cFileCount * cFileSeconds) / seconds;
    // With 30 seconds for ffmpeg and 36 for the mixdown the ratio is 1.2, just at the goal. The
    // test also prevents a division by zero when a filter has left the ffmpeg run out.
    if (gFFmpegSeconds.load() > 0)
        ioState.counters["ratio_to_ffmpeg"] = seconds / gFFmpegSeconds.load();
}

// Registration order is run order, so ffmpeg has to stay first for the ratio to exist. Real time
// is needed because ffmpeg's work happens in a child process, whose CPU time would not be counted
// here.
BENCHMARK(BM_FFmpegConcat_TwentyMP3sToMP3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_Mixdown_TwentyMP3sToMP3)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TMixdownBed bed;
    bed.Start();
    gBed = &bed;
    gFiles = bed.MakeFiles();
    benchmark::RunSpecifiedBenchmarks();
    // The pointer is cleared before Stop, since the bed is a local of main and is torn down next.
    gBed = nullptr;
    bed.Stop();
    benchmark::Shutdown();
    return 0;
}
