// The configuration program on the program's own instance with every
// configuration page the program registers: from creating the form to its
// first paint (goal under 1.5 s), and Save of all pages (goal under 300 ms).

#include "Classes/Instance/BaseMainWindow.h"
#include "Classes/Instance/InstanceData.h"
#include "GUI/BaseConfigForm.h"
#include "GUI/Config/ConfigProgram/ConfigForm.h"
#include "GUI/MainWindow/GUIMainWindows.h"
#include "KestrovaUnits.h"
#include "ProgramInstance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Made on the first call and never deleted, so no QApplication destructor runs while the program's
// statics are torn down. Later calls return the same object.
QApplication& Application()
{
    // QApplication keeps a reference to argc and uses argv as long as it lives, so these are
    // static and not locals of one call.
    static int argc = 1;
    static char name[] = "ConfigProgramBench";
    static char* argv[] = {name, nullptr};
    // Has to come before the constructor, which loads the platform plugin. A platform already set
    // in the environment wins over offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

// Painted is not set back once a paint was seen, so each iteration makes its own watch.
class TPaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject*, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::Paint)
            Painted = true;
        // False lets the event go on to the form, which still has to paint itself.
        return false;
    }
};

// The instance of the configuration run mode on a fresh root, once.
TBaseMainWindow& ConfigWindow()
{
    static QTemporaryDir root;
    static std::unique_ptr<TBaseMainWindow> window = [] {
        Application();
        // The program's start-up: its units, then its services and modules.
        static TUnitTable units(KestrovaUnits(QCoreApplication::arguments()));
        units.Startup();
        FillProgramInstanceServices();
        RegisterProgramModules();
        CreateRootFolder(root.path());
        return TBaseMainWindow::Create(ClassOf<TConfigMainWindow>(), root.path() + u'/', QStringLiteral("config"),
                                       QString(), QString());
    }();
    return *window;
}

void BM_ConfigProgram_CreateToFirstPaint(benchmark::State& ioState)
{
    IInstanceData* instance = ConfigWindow().Instance();
    int pages = 0;
    for (auto _ : ioState) {
        TPaintWatch watch;
        QElapsedTimer timer;
        timer.start();
        auto form = std::make_unique<TConfigForm>(instance);
        form->installEventFilter(&watch);
        form->show();
        // The time is taken after the pass of events that brought the first paint, so whatever
        // else ran in that pass counts too.
        while (!watch.Painted)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ioState.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        pages = form->PageCount();
        // The form goes after its time is set, and the events it leaves are handled at once, so
        // neither weighs on the next iteration.
        form.reset();
        QApplication::processEvents();
    }
    ioState.counters["pages"] = pages;
}
BENCHMARK(BM_ConfigProgram_CreateToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ConfigProgram_SaveAllPages(benchmark::State& ioState)
{
    IInstanceData* instance = ConfigWindow().Instance();
    for (auto _ : ioState) {
        // Building, showing and removing the form happen while the timing is paused, so the figure
        // is that of SaveClicked.
        ioState.PauseTiming();
        auto form = std::make_unique<TConfigForm>(instance);
        QString error;
        // The text of a failed save is kept here and becomes the benchmark's error message below.
        form->ShowError = [&error](const QString& iText) { error = iText; };
        form->show();
        QApplication::processEvents();
        ioState.ResumeTiming();
        if (!form->SaveClicked()) {
            ioState.SkipWithError(error.toStdString().c_str());
            break;
        }
        ioState.PauseTiming();
        form.reset();
        QApplication::processEvents();
        ioState.ResumeTiming();
    }
}
BENCHMARK(BM_ConfigProgram_SaveAllPages)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
