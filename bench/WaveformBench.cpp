// The waveform display over a 3-hour stereo MP3 (three minutes of pink
// noise encoded by lame, joined 60 times by ffmpeg without re-encoding).
//
// BM_Waveform_FirstAnalysis: a new peak analyzer (no peak cache) fetches
// the whole-file view of a 1920-pixel display until every peak is exact,
// which decodes the whole file once; BM_Waveform_FfmpegNullDecode is the
// same file decoded by `ffmpeg -f null` beside it. Goal: the analysis takes
// at most 1.5 times the decode.
//
// BM_Waveform_Repaint/L: a 1920 x 200 display at zoom level L (1 .. 4096)
// whose peaks are all known: each iteration scrolls by a page (or zooms,
// every eighth) and renders the control into an image, which fetches the
// peaks of the new window and draws them with the timeline, markers and
// envelope. Goal: p99 under 8 ms at every level. Counters: p50_ms, p99_ms,
// max_ms (wall clock), cpu_p99_ms (the GUI thread's CPU time, which a
// loaded machine does not stretch), incomplete (1 when peaks were still
// missing at the end) and load_1min, the load average when the level ran.
//
// Runs on the offscreen platform.

#include "GUI/Waveform/WaveformDisplay.h"
#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/EnvelopeIntf.h"

#include "GUIBenchSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <ctime>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int cWidth = 1920;
constexpr int cHeight = 200;
constexpr double cDuration = 3 * 3600.0;

bool Run(const QString& iProgram, const QStringList& iArguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(iProgram, iArguments);
    return process.waitForStarted() && process.waitForFinished(-1) && process.exitCode() == 0;
}

void EnsureApplication()
{
    static char name[] = "WaveformBench";
    EnsureOffscreenApplication(name);
}

struct TMaterial
{
    TMaterial()
    {
        const QString wav = Dir.filePath(QStringLiteral("part.wav"));
        const QString part = Dir.filePath(QStringLiteral("part.mp3"));
        Valid = Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                            QStringLiteral("-c"), QStringLiteral("2"), QStringLiteral("-b"),
                                            QStringLiteral("16"), wav, QStringLiteral("synth"), QStringLiteral("180"),
                                            QStringLiteral("pinknoise"), QStringLiteral("vol"), QStringLiteral("0.3")}) &&
                Run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, part});
        QFile list(Dir.filePath(QStringLiteral("parts.txt")));
        Valid = Valid && list.open(QIODevice::WriteOnly);
        for (int i = 0; Valid && i < 60; ++i)
            list.write("file 'part.mp3'\n");
        list.close();
        File = Dir.filePath(QStringLiteral("long.mp3"));
        Valid = Valid && Run(QStringLiteral("ffmpeg"),
                             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("concat"),
                              QStringLiteral("-safe"), QStringLiteral("0"), QStringLiteral("-i"), list.fileName(),
                              QStringLiteral("-c"), QStringLiteral("copy"), File});
    }
    QTemporaryDir Dir;
    QString File;
    bool Valid = false;
};

TMaterial& Material()
{
    static TMaterial material;
    return material;
}

// Renders until the analyzer has every peak of the window (not timed).
void RenderComplete(TWaveformDisplay& ioDisplay, QImage& ioImage)
{
    QDeadlineTimer deadline(600000);
    do {
        QCoreApplication::processEvents();
        ioDisplay.render(&ioImage);
        if (!ioDisplay.HasIncompleteData())
            return;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
}

// The bed and the display live for all levels: the peaks of each level
// stay known once computed.
struct TDisplayBed
{
    TDisplayBed()
        : Bed(true)
    {
        Item = Bed.NewItem(cDuration, Material().File);
        for (int i = 1; i <= 20; ++i)
            Item->GetVolumeEnvelope()->AddPoint(i * 500.0, -3.0 * (i % 3), QString());
        Item->SetCuePosition(ptCueIn, 1.0);
        Item->SetCuePosition(ptStartNext, -8.0);
        Item->SetCuePosition(ptFadeOut, -6.0);
        Display = std::make_unique<TWaveformDisplay>(nullptr, &Bed.Instance);
        Display->resize(cWidth, cHeight);
        Display->SetItem(Item.Get());
        Image = QImage(Display->size(), QImage::Format_RGB32);
    }
    TWaveformTestBed Bed;
    TRef<IPlaylistItem> Item;
    std::unique_ptr<TWaveformDisplay> Display;
    QImage Image;
};

TDisplayBed& DisplayBed()
{
    static TDisplayBed* bed = new TDisplayBed;
    return *bed;
}

void BM_Waveform_FirstAnalysis(benchmark::State& ioState)
{
    EnsureApplication();
    if (!Material().Valid) {
        ioState.SkipWithError("sox, lame and ffmpeg are needed");
        return;
    }
    for (auto _ : ioState) {
        TWaveformTestBed bed(true);
        const TRef<IPlaylistItem> item = bed.NewItem(cDuration, Material().File);
        TWaveformDisplay display(nullptr, &bed.Instance);
        display.resize(cWidth, cHeight);
        display.SetItem(item.Get());
        QImage image(display.size(), QImage::Format_RGB32);
        RenderComplete(display, image);
        benchmark::DoNotOptimize(image.bits());
    }
    ioState.counters["load_1min"] = LoadAverage();
}
BENCHMARK(BM_Waveform_FirstAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Waveform_FfmpegNullDecode(benchmark::State& ioState)
{
    if (!Material().Valid) {
        ioState.SkipWithError("sox, lame and ffmpeg are needed");
        return;
    }
    for (auto _ : ioState)
        Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                       Material().File, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    ioState.counters["load_1min"] = LoadAverage();
}
BENCHMARK(BM_Waveform_FfmpegNullDecode)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_Waveform_Repaint(benchmark::State& ioState)
{
    EnsureApplication();
    if (!Material().Valid) {
        ioState.SkipWithError("sox, lame and ffmpeg are needed");
        return;
    }
    TDisplayBed& bed = DisplayBed();
    TWaveformDisplay& display = *bed.Display;
    const int level = int(ioState.range(0));
    // Three pages around the middle of the show, known before timing.
    display.ZoomTo(cDuration / 2, cDuration / level);
    const int first = display.Offset();
    QList<int> offsets;
    for (int page = 0; page < 3; ++page)
        offsets.append(level == 1 ? 0 : std::min(first + page * cWidth, (level - 1) * cWidth));
    for (const int offset : offsets) {
        display.ScrollBar()->setValue(offset);
        RenderComplete(display, bed.Image);
    }
    std::vector<double> times;
    std::vector<double> cpuTimes;
    QElapsedTimer clock;
    const auto timed = [&](const std::function<void()>& iChange) {
        const double cpu = ThreadCpuMs();
        clock.start();
        iChange();
        display.render(&bed.Image);
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
        cpuTimes.push_back(ThreadCpuMs() - cpu);
    };
    int step = 0;
    for (auto _ : ioState) {
        if (level == 1 || ++step % 8 == 0) {
            // A zoom and back at the middle of the view.
            const bool out = level > 1;
            timed([&] { out ? display.ZoomOut(-1) : display.ZoomIn(-1); });
            timed([&] { out ? display.ZoomIn(-1) : display.ZoomOut(-1); });
        } else {
            timed([&] { display.ScrollBar()->setValue(offsets[step % offsets.size()]); });
        }
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const auto at = [](const std::vector<double>& iTimes, double iShare) {
        return iTimes[std::min(iTimes.size() - 1, std::size_t(iShare * iTimes.size()))];
    };
    ioState.counters["p50_ms"] = at(times, 0.5);
    ioState.counters["p99_ms"] = at(times, 0.99);
    ioState.counters["max_ms"] = times.back();
    ioState.counters["cpu_p99_ms"] = at(cpuTimes, 0.99);
    ioState.counters["incomplete"] = display.HasIncompleteData() ? 1 : 0;
    ioState.counters["load_1min"] = LoadAverage();
}
BENCHMARK(BM_Waveform_Repaint)->RangeMultiplier(2)->Range(1, 4096)->Iterations(400)->Unit(benchmark::kMillisecond);

} // namespace
