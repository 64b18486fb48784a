// The clocks and countdowns of the on-air window at their tick.
//
// BM_ClocksAndCountdownsTick: 20 screen objects (10 clocks, 10 hour
// countdowns, each 384 x 216) fill a 1920 x 1080 window; every iteration is
// one tick of their 100 ms timers: each window's update, then the whole
// window painted at once. The instance's clock moves a second per tick, so
// every tick changes every text (the worst case; a real tick changes them
// once a second). Goal: p99 of a tick's GUI-thread CPU time under 2 ms
// (counter p99_ms, by CLOCK_THREAD_CPUTIME_ID, so a loaded machine's
// preemption does not count; mean_ms beside it, and wall_p99_ms, the wall
// time, which does).
//
// BM_LEDClockPaint400: an LED clock of 400 x 400 painted into an image at
// 23:59:59 (the most dots lit). Goal: under 1 ms a paint.
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise.

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Objects/ModuleList.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/ScreenObjects/Clocks/HourCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/LEDClock.h"
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// The calling thread's CPU time.
double ThreadMilliseconds()
{
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return double(time.tv_sec) * 1e3 + double(time.tv_nsec) / 1e6;
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "ScreenObjectsBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

void BM_ClocksAndCountdownsTick(benchmark::State& ioState)
{
    Application();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("config"));
    TFakeInstanceData instance;
    instance.SetRootFolder(folder.path() + u'/');
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path() + QStringLiteral("/config"));
    instance.SetConfig(config.Get());
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    instance.SetModules(modules.Get());
    const TRef<TCoreGUIModule> gui = MakeInstanceObject<TCoreGUIModule>(&instance);
    modules->Add(gui.Get());
    gui->Initialize();
    TDateTime now = TDateTime::Encode({2024, 5, 6, 10, 0, 0, 0});
    instance.SetNow(now);

    {
        QWidget window;
        window.resize(1920, 1080);
        std::vector<TRef<IFormConfigObject>> objects;
        std::vector<TBaseTimeToolWindowForm*> forms;
        for (int i = 0; i < 20; ++i) {
            TRef<IFormConfigObject> object;
            if (i % 2 == 0)
                object = MakeInstanceObject<TTimeToolWindowConfigObject>(&instance);
            else
                object = MakeInstanceObject<THourCountdownToolWindowConfigObject>(&instance);
            auto* form = static_cast<TBaseTimeToolWindowForm*>(object->CreateFormInstance(&window, nullptr));
            form->SetActive(true);
            form->UpdateTimer()->stop();
            form->setGeometry((i % 5) * 384, (i / 5) * 270, 384, 216);
            objects.push_back(object);
            forms.push_back(form);
        }
        window.show();
        QApplication::processEvents();

        std::vector<double> ticks;
        std::vector<double> wallTicks;
        for (auto _ : ioState) {
            now = TDateTime(now.Value() + 1.0 / 86400.0);
            instance.SetNow(now);
            const double cpuStart = ThreadMilliseconds();
            const auto start = std::chrono::steady_clock::now();
            for (TBaseTimeToolWindowForm* form : forms)
                form->Tick();
            window.repaint();
            wallTicks.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            ticks.push_back(ThreadMilliseconds() - cpuStart);
        }
        // Each text moved with the clock.
        if (forms.front()->TextPanel()->text() == QStringLiteral("10:00:00") ||
            forms.back()->TextPanel()->text().isEmpty())
            ioState.SkipWithError("the texts did not follow the clock");
        std::sort(ticks.begin(), ticks.end());
        std::sort(wallTicks.begin(), wallTicks.end());
        if (!ticks.empty()) {
            double sum = 0;
            for (const double tick : ticks)
                sum += tick;
            ioState.counters["p99_ms"] = ticks[std::min(ticks.size() - 1, ticks.size() * 99 / 100)];
            ioState.counters["mean_ms"] = sum / double(ticks.size());
            ioState.counters["wall_p99_ms"] = wallTicks[std::min(wallTicks.size() - 1, wallTicks.size() * 99 / 100)];
        }
    }
    gui->Finalize();
    instance.SetModules(nullptr);
    instance.SetConfig(nullptr);
}
BENCHMARK(BM_ClocksAndCountdownsTick)->Iterations(1000)->Unit(benchmark::kMillisecond);

void BM_LEDClockPaint400(benchmark::State& ioState)
{
    Application();
    QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : ioState) {
        QPainter painter(&image);
        PaintLEDClock(painter, 400, 400, 0x000000, 0x0000FF, 23, 59, 59);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_LEDClockPaint400)->Unit(benchmark::kMicrosecond);

} // namespace
