// Applying a free layout on the first show: 40 controls registered from a
// layout file with a section each (one fallback section for every fourth),
// then the stacking order. Goal: under 50 ms.

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Foundation/FileTools.h"
#include "GUI/Layout/LayoutControls.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QApplication& Application()
{
    // These must outlive the application, which holds references to them.
    static int argc = 1;
    static char name[] = "LayoutBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never deleted, so it remains valid for every widget up to the end of the process.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

void BM_Layout_ApplyOnFirstShow(benchmark::State& ioState)
{
    Application();
    const int count = int(ioState.range(0));
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("config"));
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // ZOrder runs against the order of registration: with 40 controls, Control0 gets 40 and
        // Control39 gets 1. Stacking therefore cannot be left as the widgets were created.
        text += "[Control" + QByteArray::number(i) + "]\r\nLeft=" + QByteArray::number(i * 7) + "\r\nTop=" +
                QByteArray::number(i * 5) + "\r\nWidth=150\r\nHeight=90\r\nZOrder=" + QByteArray::number(count - i) +
                "\r\nDetached=off\r\n\r\n";
        // With 40 controls this gives ten extra sections, ScreenObject0, ScreenObject4 and so on
        // up to ScreenObject36, each with nothing but a width.
        if (i % 4 == 0)
            text += "[ScreenObject" + QByteArray::number(i) + "]\r\nWidth=80\r\n\r\n";
    }
    WriteFileBytes(folder.path() + QStringLiteral("/config/layout.ini"), text);
    TFakeInstanceData instance;
    instance.SetRootFolder(folder.path() + u'/');
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path() + QStringLiteral("/config"));
    instance.SetConfig(config.Get());

    std::unique_ptr<TLayoutControls> controls;
    std::unique_ptr<QWidget> host;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        // A fresh window with its controls and the file read anew, as at start.
        controls.reset();
        // Replacing the host deletes the previous window and its child widgets, so the layout
        // object that was built on them had to be released first.
        host = std::make_unique<QWidget>();
        host->resize(1280, 1024);
        QList<QWidget*> widgets;
        for (int i = 0; i < count; ++i)
            widgets.append(new QWidget(host.get()));
        // Drops what the configuration holds of the file, so that reading and parsing it falls
        // into the timed part of each pass.
        config->ReleaseAllFiles();
        ioState.ResumeTiming();
        // Timing covers building the layout object, registering all controls and the final
        // stacking, but not creating the widgets.
        controls = std::make_unique<TLayoutControls>(host.get(), &instance);
        for (int i = 0; i < count; ++i) {
            // Every control names a fallback, though only each fourth has such a section in the
            // file, so the lookup of an absent one is measured too.
            const QString fallback = QStringLiteral("ScreenObject%1").arg(i);
            controls->RegisterControl(QStringLiteral("Control%1").arg(i), {fallback}, false, widgets[i]);
        }
        controls->ApplyStackingOrder();
    }
    // Same order as in the loop: the layout object goes before the window it refers to, and the
    // instance then drops its configuration.
    controls.reset();
    host.reset();
    instance.SetConfig(nullptr);
    ioState.SetItemsProcessed(ioState.iterations() * count);
}
BENCHMARK(BM_Layout_ApplyOnFirstShow)->Arg(40)->Unit(benchmark::kMillisecond);

} // namespace
