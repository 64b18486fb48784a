// The live system log viewer fed 200 entries a second from another thread
// (as the program's parts log) for SYSTEMLOG_BENCH_SECONDS (default 60)
// seconds, with the log keeping its last 10,000 entries. A 10 ms timer
// probes the GUI thread: the counters give how late it fired at worst and
// at the 99th percentile. Goal: never later than 50 ms.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Support/ListSystemLog.h"
#include "GUI/Windows/SystemLogViewerForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "SystemLogViewerBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

void BM_SystemLogViewer_LiveFeed200PerSecond(benchmark::State& ioState)
{
    Application();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    InitializeSharedMessageDispatchers();
    const int seconds = std::max(1, qEnvironmentVariableIntValue("SYSTEMLOG_BENCH_SECONDS") > 0
                                        ? qEnvironmentVariableIntValue("SYSTEMLOG_BENCH_SECONDS")
                                        : 60);
    {
        TFakeInstanceData instance;
        TListSystemLog log(instance.Dispatcher());
        instance.SetSystemLog(&log);
        std::vector<qint64> lateness;
        qint64 fed = 0;
        for (auto _ : ioState) {
            TLiveSystemLogViewerForm viewer(nullptr, nullptr, &instance);
            viewer.show();
            std::atomic<bool> stop{false};
            std::thread feeder([&] {
                QElapsedTimer clock;
                clock.start();
                qint64 next = 0;
                while (!stop.load()) {
                    // 200 a second, evenly.
                    while (next * 5 <= clock.elapsed()) {
                        log.Log(next % 10 == 0 ? lcError : lcInfo,
                                QStringLiteral("Entry %1 of the benchmark feed").arg(next));
                        ++next;
                        if (next > 10000)
                            log.DropBefore(next - 10000);
                    }
                    QThread::msleep(1);
                }
                fed = next;
            });
            QElapsedTimer clock;
            clock.start();
            qint64 expected = 10;
            QTimer probe;
            probe.setTimerType(Qt::PreciseTimer);
            QObject::connect(&probe, &QTimer::timeout, [&] {
                const qint64 now = clock.elapsed();
                lateness.push_back(std::max<qint64>(0, now - expected));
                expected = now + 10;
            });
            probe.start(10);
            // The purge runs as often as the test's seconds allow.
            viewer.PurgeTimer()->setInterval(std::min(10000, seconds * 1000 / 3));
            // The event loop waits for events, as the program's does.
            QEventLoop loop;
            QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
            loop.exec();
            stop = true;
            feeder.join();
            probe.stop();
        }
        std::sort(lateness.begin(), lateness.end());
        const auto at = [&](double iFraction) {
            return lateness.empty() ? 0.0 : double(lateness[size_t(iFraction * double(lateness.size() - 1))]);
        };
        ioState.counters["max_late_ms"] = lateness.empty() ? 0.0 : double(lateness.back());
        ioState.counters["p99_late_ms"] = at(0.99);
        ioState.counters["entries"] = double(fed);
        ioState.SetItemsProcessed(fed);
        instance.SetSystemLog(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_SystemLogViewer_LiveFeed200PerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
