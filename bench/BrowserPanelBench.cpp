// The folder pane of the browser panel over a folder of 10,000 audio
// files: listing and sorting it (goal: under 300 ms), and scrolling it page
// by page with durations shown while they are read off the GUI thread
// (goal: every frame under 16 ms, p99 reported as "p99_ms").

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/RealPlaylists.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "GUI/Browsers/BaseDirectoryBrowserForm.h"
#include "GUI/Browsers/FileSystemTreeView.h"
#include "GUI/GUIEnumerationTables.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "BrowserPanelBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// 10,000 empty ".mp3" files with names that need the natural order.
const QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    static const bool filled = [] {
        for (int k = 0; k < 10000; ++k) {
            QFile file(folder.filePath(QStringLiteral("track %1 take %2.mp3").arg(k % 997).arg(k)));
            file.open(QIODevice::WriteOnly);
        }
        return true;
    }();
    Q_UNUSED(filled);
    return folder;
}

struct TBenchInstance
{
    TBenchInstance()
    {
        InitializeSharedMessageDispatchers();
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
        factory = std::make_unique<TFactory>(&instance, RealPlaylistConstructors());
        factory->RegisterAudioFileExtension(QStringLiteral("mp3"));
        instance.SetFactory(factory.get());
    }
    ~TBenchInstance()
    {
        instance.SetFactory(nullptr);
        FinalizeSharedMessageDispatchers();
    }
    TFakeInstanceData instance;
    std::unique_ptr<TFactory> factory;
};

void BM_BrowserPanel_ListAndSortFolder(benchmark::State& ioState)
{
    Application();
    const QString root = Folder().path();
    TFileSystemTreeView tree(nullptr);
    tree.SetFoldersExpandable(false);
    for (auto _ : ioState) {
        tree.SetRootPath(root);
        benchmark::DoNotOptimize(tree.model()->rowCount());
    }
    ioState.SetItemsProcessed(ioState.iterations() * tree.model()->rowCount());
}
BENCHMARK(BM_BrowserPanel_ListAndSortFolder)->Unit(benchmark::kMillisecond);

void BM_BrowserPanel_ScrollWithDurations(benchmark::State& ioState)
{
    Application();
    const QString root = Folder().path();
    TBenchInstance bench;
    std::vector<double> frames;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        auto pane = std::make_unique<TDirectoryBrowserForm>(nullptr, root, QString(), nullptr, &bench.instance);
        pane->resize(320, 700);
        pane->show();
        QCoreApplication::processEvents();
        ioState.ResumeTiming();
        QScrollBar* bar = pane->Tree()->verticalScrollBar();
        QElapsedTimer frame;
        // Page by page to the end, one frame per page (the durations of the
        // rows shown are asked for as they paint and arrive meanwhile).
        while (bar->value() < bar->maximum()) {
            frame.start();
            bar->setValue(bar->value() + bar->pageStep());
            pane->Tree()->viewport()->repaint();
            QCoreApplication::processEvents();
            frames.push_back(double(frame.nsecsElapsed()) / 1e6);
        }
        ioState.PauseTiming();
        pane->WaitForDurations();
        pane.reset();
        ioState.ResumeTiming();
    }
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        ioState.counters["frames"] = double(frames.size());
        ioState.counters["p99_ms"] = frames[std::min(frames.size() - 1, size_t(double(frames.size()) * 0.99))];
        ioState.counters["max_ms"] = frames.back();
    }
}
BENCHMARK(BM_BrowserPanel_ScrollWithDurations)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
