// The playlist grid with 10,000 items at 1920 x 1080:
// - the first synchronisation and layout (goal: under 300 ms);
// - one move re-synced (goal: under 30 ms);
// - scrolling page by page with 4 players playing, one frame painted per
//   page (goal: p99 frame time under 16 ms; the counter "p99_ms").

#include "Classes/Config/EnumerationTables.h"
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "PlaybackTreeViewBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

struct TBed
{
    TBed()
    {
        Application();
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
    }
    TRef<TTestPlaybackControl> Control(int iCount)
    {
        const TRef<TTestPlaybackControl> control =
            MakeInstanceObject<TTestPlaybackControl>(&Environment.Instance(), 0, 4);
        // Times are calculated as in the playout.
        control->CalculatesTimes = true;
        const TUpdateScope<TTestPlaybackControl> update(*control);
        for (int k = 0; k < iCount; ++k) {
            const TRef<IPlaylistItem> item = Environment.NewItem(QStringLiteral("Title %1").arg(k));
            item->SetArtist(QStringLiteral("Artist %1").arg(k % 97));
            item->SetDuration(180 + k % 60);
            control->Add(item.Get());
        }
        return control;
    }
    TListTestEnvironment Environment;
};

void BM_PlaybackTreeView_FirstSyncAndLayout(benchmark::State& ioState)
{
    TBed bed;
    const TRef<TTestPlaybackControl> control = bed.Control(int(ioState.range(0)));
    for (auto _ : ioState) {
        auto view = std::make_unique<TPlaybackTreeView>(nullptr, control.Get(), nullptr, &bed.Environment.Instance());
        view->resize(1920, 1080);
        benchmark::DoNotOptimize(view->Heights().Total());
        ioState.PauseTiming();
        view.reset();
        ioState.ResumeTiming();
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PlaybackTreeView_FirstSyncAndLayout)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlaybackTreeView_ResyncAfterOneMove(benchmark::State& ioState)
{
    TBed bed;
    const int count = int(ioState.range(0));
    const TRef<TTestPlaybackControl> control = bed.Control(count);
    {
        TPlaybackTreeView view(nullptr, control.Get(), nullptr, &bed.Environment.Instance());
        view.resize(1920, 1080);
        view.SetFocusedNode(view.GetPlaylistNodeData(0));
        for (auto _ : ioState) {
            ioState.PauseTiming();
            control->Move(0, count - 1);
            ioState.ResumeTiming();
            view.ForceUpdate();
        }
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PlaybackTreeView_ResyncAfterOneMove)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlaybackTreeView_PageByPageWithFourPlayers(benchmark::State& ioState)
{
    TBed bed;
    const int count = int(ioState.range(0));
    const TRef<TTestPlaybackControl> control = bed.Control(count);
    for (int player = 0; player < 4; ++player) {
        control->Players[player]->Item = control->GetItem(player * 7);
        control->Players[player]->State = psPlaying;
    }
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &bed.Environment.Instance());
    view.resize(1920, 1080);
    view.UpdateTimer()->stop();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : ioState) {
        QElapsedTimer timer;
        timer.start();
        view.UpdateTimerTick();
        frame.fill(Qt::white);
        view.viewport()->render(&frame);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        ioState.counters["p99_ms"] = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
}
BENCHMARK(BM_PlaybackTreeView_PageByPageWithFourPlayers)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
