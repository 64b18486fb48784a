// The multi-waveform editor over a 3-hour show: 60 items of three minutes
// (one pink-noise WAV made by sox, each item with an analyzer of its own),
// on a 1920 x 1080 control whose peaks are all known before timing.
//
// BM_MultiWaveform_FullRepaint/Z: every row's image invalid (what a skin or
// focus change and every play-position step do), then the control renders
// into an image, at vertical zoom Z (-2: 25-pixel rows, about forty in
// view; 0: 100-pixel rows). Goal: p99 under 16 ms.
// BM_MultiWaveform_ZoomScroll: zoom in, scroll by a page, zoom out and so
// on around the middle of the show, each followed by a render (the rows'
// peaks fetched for the new window and drawn). Goal: p99 under 8 ms.
// BM_MultiWaveform_UpdatePositions: the rows of 1,000 items placed on the
// axis. Goal: under 1 ms.
//
// Counters: p50_ms, p99_ms, max_ms (wall clock), cpu_p99_ms (the GUI
// thread's CPU time, which a loaded machine does not stretch), incomplete
// (rows whose peaks were still missing at the end) and load_1min.
//
// Runs on the offscreen platform.

#include "GUI/Waveform/MultiWaveformEditor.h"
#include "GUI/Waveform/WaveformTestBed.h"

#include "GUIBenchSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScrollBar>
#include <QStyle>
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
constexpr int cHeight = 1080;
constexpr int cItems = 60;
constexpr double cItemDuration = 180.0;

void EnsureApplication()
{
    static char name[] = "MultiWaveformBench";
    EnsureOffscreenApplication(name);
}

struct TShowBed
{
    TShowBed() : Bed(true, true)
    {
        File = Dir.filePath(QStringLiteral("part.wav"));
        QProcess sox;
        sox.start(QStringLiteral("sox"),
                  {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                   QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), File, QStringLiteral("synth"),
                   QString::number(cItemDuration), QStringLiteral("pinknoise"), QStringLiteral("vol"),
                   QStringLiteral("0.3")});
        Valid = sox.waitForFinished(-1) && sox.exitCode() == 0;
        if (!Valid)
            return;
        List = Bed.Factory->CreatePlaylist();
        for (int i = 0; i < cItems; ++i) {
            const TRef<IPlaylistItem> item = Bed.NewItem(cItemDuration, File);
            item->SetCuePosition(ptCueIn, 1.0);
            item->SetCuePosition(ptStartNext, -8.0);
            item->SetCuePosition(ptFadeOut, -6.0);
            List->Add(item.Get());
        }
        Editor = std::make_unique<TMultiWaveformEditor>(nullptr, &Bed.Instance);
        Editor->show();
        Editor->resize(cWidth, cHeight);
        QCoreApplication::processEvents();
        Editor->SetPlaylist(List.Get());
        Image = QImage(Editor->size(), QImage::Format_RGB32);
    }
    int Incomplete() const
    {
        return int(std::count_if(Editor->Info().begin(), Editor->Info().end(),
                                 [](const std::unique_ptr<TWaveformInfo>& iInfo) {
                                     return iInfo->DataValid && iInfo->IncompleteData;
                                 }));
    }
    // Renders until every row in view has its peaks (not timed).
    void RenderComplete()
    {
        QDeadlineTimer deadline(600000);
        do {
            QCoreApplication::processEvents();
            Editor->InvalidateData();
            Editor->render(&Image);
            bool missing = false;
            for (const std::unique_ptr<TWaveformInfo>& info : Editor->Info())
                missing = missing || (info->DataValid && info->IncompleteData);
            if (!missing)
                return;
            QThread::msleep(20);
        } while (!deadline.hasExpired());
    }

    TWaveformTestBed Bed;
    QTemporaryDir Dir;
    QString File;
    bool Valid = false;
    TRef<IPlaylist> List;
    std::unique_ptr<TMultiWaveformEditor> Editor;
    QImage Image;
};

TShowBed& ShowBed()
{
    static TShowBed* bed = new TShowBed;
    return *bed;
}


void BM_MultiWaveform_FullRepaint(benchmark::State& ioState)
{
    EnsureApplication();
    TShowBed& bed = ShowBed();
    if (!bed.Valid) {
        ioState.SkipWithError("sox is needed");
        return;
    }
    bed.Editor->SetVerticalZoom(int(ioState.range(0)));
    bed.Editor->ZoomOutFull();
    bed.RenderComplete();
    TTimes times;
    for (auto _ : ioState)
        times.Measure([&] {
            bed.Editor->InvalidateImages();
            bed.Editor->render(&bed.Image);
        });
    times.Report(ioState);
    ioState.counters["incomplete"] = bed.Incomplete();
}
BENCHMARK(BM_MultiWaveform_FullRepaint)->Arg(-2)->Arg(0)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_MultiWaveform_ZoomScroll(benchmark::State& ioState)
{
    EnsureApplication();
    TShowBed& bed = ShowBed();
    if (!bed.Valid) {
        ioState.SkipWithError("sox is needed");
        return;
    }
    TMultiWaveformEditor& editor = *bed.Editor;
    editor.SetVerticalZoom(-2);
    const double middle = cItems * cItemDuration / 2;
    // One cycle: three zooms in at the middle, four pages on, three out.
    std::vector<std::function<void()>> steps;
    for (int i = 0; i < 3; ++i)
        steps.emplace_back([&editor] { editor.ZoomIn(-1); });
    for (int i = 0; i < 4; ++i)
        steps.emplace_back([&editor] {
            editor.HorizontalScrollBar()->setValue(editor.Offset() + editor.TotalWidth());
        });
    for (int i = 0; i < 3; ++i)
        steps.emplace_back([&editor] { editor.ZoomOut(-1); });
    const auto start = [&] {
        editor.ZoomTo(middle - 1800.0, 3600.0);
    };
    // Every window of the cycle once with all its peaks, before timing.
    start();
    bed.RenderComplete();
    for (const auto& step : steps) {
        step();
        bed.RenderComplete();
    }
    start();
    TTimes times;
    std::size_t index = 0;
    for (auto _ : ioState) {
        if (index % steps.size() == 0)
            start();
        const auto& step = steps[index++ % steps.size()];
        times.Measure([&] {
            step();
            editor.render(&bed.Image);
        });
    }
    times.Report(ioState);
    ioState.counters["incomplete"] = bed.Incomplete();
}
BENCHMARK(BM_MultiWaveform_ZoomScroll)->Iterations(400)->Unit(benchmark::kMillisecond);

void BM_MultiWaveform_UpdatePositions(benchmark::State& ioState)
{
    EnsureApplication();
    TWaveformTestBed bed(false, true);
    const TRef<IPlaylist> list = bed.Factory->CreatePlaylist();
    for (int i = 0; i < 1000; ++i) {
        const TRef<IPlaylistItem> item = bed.NewItem(180.0 + i % 7);
        item->SetCuePosition(ptCueIn, 1.0);
        item->SetCuePosition(ptStartNext, -8.0 - i % 3);
        item->SetCuePosition(ptFadeOut, -6.0);
        if (i % 10 == 5)
            item->SetPadding(2.5);
        list->Add(item.Get());
    }
    TMultiWaveformEditor editor(nullptr, &bed.Instance);
    editor.resize(cWidth, cHeight);
    editor.SetPlaylist(list.Get());
    TTimes times;
    for (auto _ : ioState)
        times.Measure([&] { editor.UpdatePositions(); });
    times.Report(ioState);
    editor.SetPlaylist(nullptr);
}
BENCHMARK(BM_MultiWaveform_UpdatePositions)->Iterations(500)->Unit(benchmark::kMillisecond);

} // namespace
