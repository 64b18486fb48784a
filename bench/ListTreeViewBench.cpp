// A list view's synchronisation after one edit of a long list: a 10,000-row
// playlist view after its first item moved to the end (one row removed, one
// inserted, the longest common subsequence of the two orders computed).
// Goal: under 20 ms.

#include "Classes/Config/EnumerationTables.h"
#include "GUI/Controls/ListViewTestSupport.h"
#include "GUI/GUIEnumerationTables.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "ListTreeViewBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

void BM_ListTreeView_ResyncAfterOneMove(benchmark::State& ioState)
{
    Application();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TListTestEnvironment environment;
    const int count = int(ioState.range(0));
    QStringList titles;
    for (int k = 0; k < count; ++k)
        titles.append(QString::number(k));
    const TRef<IPlaylist> playlist = environment.PlaylistOf(titles);
    {
        TTitleListTreeView view(nullptr, &environment.Instance());
        view.SetList(playlist.Get());
        view.selectionModel()->setCurrentIndex(view.Model()->index(0, 0), QItemSelectionModel::Select);
        for (auto _ : ioState) {
            ioState.PauseTiming();
            playlist->Move(0, count - 1);
            ioState.ResumeTiming();
            view.SyncNodes();
        }
        view.SetList(nullptr);
    }
    QCoreApplication::processEvents();
    ioState.SetItemsProcessed(ioState.iterations() * count);
}
BENCHMARK(BM_ListTreeView_ResyncAfterOneMove)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
