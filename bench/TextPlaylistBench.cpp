// The text-mode playlist grid over 100,000 items in a 1920x1080 window, and
// the mass edit of a title over 10,000 items.
// Goals: first synchronisation and layout under 300 ms; scrolling page by
// page with a frame time p99 under 16 ms; one move re-synchronised under
// 30 ms; the mass edit under 1 s, in one update of the list.

#include "Classes/Config/EnumerationTables.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/ItemEditing/MassEditItemForm.h"
#include "GUI/TextPlaylistTreeView.h"
#include "Foundation/ProgressIndicator.h"
#include "Foundation/UpdateScope.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Creates the one QApplication at the first call; later calls return the same object. It is never
// deleted, and argc and argv are static because Qt refers to them as long as it lives.
QApplication& Application()
{
    static int argc = 1;
    static char name[] = "TextPlaylistBench";
    static char* argv[] = {name, nullptr};
    // The platform plugin is chosen when QApplication is constructed, so the variable must be set
    // before that. A platform already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

struct TBenchBed
{
    TBenchBed()
    {
        Application();
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
    }
    // Builds a list of iCount items titled "Track 0", "Track 1" and so on, all by the same artist.
    TRef<IPlaylist> Playlist(int iCount)
    {
        QStringList titles;
        titles.reserve(iCount);
        for (int k = 0; k < iCount; ++k)
            titles.append(QStringLiteral("Track %1").arg(k));
        const TRef<IPlaylist> result = Environment.PlaylistOf({});
        // Holds all the additions in one update of the list. Declared after result, it ends first,
        // while the list is still referenced.
        const TUpdateScope update(*result);
        for (const QString& title : titles) {
            const TRef<IPlaylistItem> item = Environment.NewItem(title);
            item->SetArtist(QStringLiteral("Artist"));
            result->Add(item.Get());
        }
        return result;
    }
    TListTestEnvironment Environment;
};

// Gives a view that is visible but has no list yet. Handling the pending events here keeps the
// work of showing the window out of what the callers measure later.
std::unique_ptr<TTextPlaylistTreeView> ShownView(TBenchBed& iBed)
{
    auto view = std::make_unique<TTextPlaylistTreeView>(nullptr, &iBed.Environment.Instance());
    view->resize(1920, 1080);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

void BM_TextPlaylist_FirstSyncAndLayout(benchmark::State& ioState)
{
    TBenchBed bed;
    const TRef<IPlaylist> playlist = bed.Playlist(int(ioState.range(0)));
    for (auto _ : ioState) {
        ioState.PauseTiming();
        const auto view = ShownView(bed);
        ioState.ResumeTiming();
        // The timed part is setting the list and the first paint. repaint() draws at once, whereas
        // update() would leave the drawing to an event loop that does not run here.
        view->SetList(playlist.Get());
        view->viewport()->repaint();
        ioState.PauseTiming();
        // Taking the list away again is not timed; the next iteration starts with a new view.
        view->SetList(nullptr);
        ioState.ResumeTiming();
    }
}
BENCHMARK(BM_TextPlaylist_FirstSyncAndLayout)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TextPlaylist_ScrollPageByPage(benchmark::State& ioState)
{
    TBenchBed bed;
    const TRef<IPlaylist> playlist = bed.Playlist(int(ioState.range(0)));
    const auto view = ShownView(bed);
    view->SetList(playlist.Get());
    // The first synchronisation and paint happen before the loop, so that they do not appear as
    // one slow frame among the scrolled ones.
    view->viewport()->repaint();
    QScrollBar* bar = view->verticalScrollBar();
    std::vector<double> frames;
    for (auto _ : ioState) {
        QElapsedTimer timer;
        timer.start();
        // Goes one page down, or back to the top when the step would reach the end: with a page of
        // 40 and a maximum of 1,000, position 960 is followed by 0. The bar therefore moves as
        // long as the list is longer than two pages.
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        view->viewport()->repaint();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        frames.push_back(seconds);
        // The benchmark runs on manual time, so this value is what it reports; sorting and storing
        // the frames are not in it.
        ioState.SetIterationTime(seconds);
    }
    // The percentile is read by rank from the sorted frames: 500 frames give index 495, so four
    // frames are slower or equal.
    std::sort(frames.begin(), frames.end());
    if (!frames.empty())
        ioState.counters["p99_ms"] = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))] * 1000;
    view->SetList(nullptr);
}
BENCHMARK(BM_TextPlaylist_ScrollPageByPage)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(500);

void BM_TextPlaylist_ResyncAfterOneMove(benchmark::State& ioState)
{
    TBenchBed bed;
    const int count = int(ioState.range(0));
    const TRef<IPlaylist> playlist = bed.Playlist(count);
    const auto view = ShownView(bed);
    view->SetList(playlist.Get());
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // Each round moves the item that is first at that moment to the end, so the order really
        // changes every time. The move itself is not timed.
        playlist->Move(0, count - 1);
        ioState.ResumeTiming();
        // Called directly because no events are processed in this loop; the synchronisation thus
        // falls into the timed part.
        view->SyncNodes();
        view->viewport()->repaint();
    }
    view->SetList(nullptr);
}
BENCHMARK(BM_TextPlaylist_ResyncAfterOneMove)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MassEdit_Title(benchmark::State& ioState)
{
    TBenchBed bed;
    const TRef<IPlaylist> playlist = bed.Playlist(int(ioState.range(0)));
    TMassEditItemForm form(nullptr, &bed.Environment.Instance(), playlist.Get(), false, nullptr);
    // An empty reference instead of an indicator, so the edit is measured without a progress
    // display.
    form.MakeProgress = [](const QString&, int) { return TRef<IProgressIndicator>(); };
    int round = 0;
    for (auto _ : ioState) {
        // The counter makes the title new in each round ("Title 1", "Title 2"), so no iteration
        // writes a title the items already have.
        form.TitleEdit()->setText(QStringLiteral("Title %1").arg(++round));
        form.ApplyTitle();
        // The grid's one change after the list's update.
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_MassEdit_Title)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
