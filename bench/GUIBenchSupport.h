#pragma once

// What the benchmarks of GUI controls share: the GUI thread's own CPU time,
// the load average to report beside the figures, the wall and CPU times of
// each run with their percentiles, and an application on the offscreen
// platform.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

// The calling thread's CPU time in milliseconds: what a repaint costs,
// without the waits a loaded machine adds.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

inline double LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().split(' ').value(0).toDouble() : -1.0;
}

// Once per process; iName must live as long as the application.
inline void EnsureOffscreenApplication(char* iName)
{
    static int argc = 1;
    static char* argv[] = {iName, nullptr};
    if (!qApp) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// Wall-clock and GUI-thread CPU milliseconds of each run, reported as
// p50_ms, p99_ms, max_ms, cpu_p99_ms and load_1min.
struct TTimes
{
    std::vector<double> Wall;
    std::vector<double> Cpu;

    // The times of iAction, divided by iDivide (the runs it holds).
    void Measure(const std::function<void()>& iAction, int iDivide = 1)
    {
        QElapsedTimer clock;
        const double cpu = ThreadCpuMs();
        clock.start();
        iAction();
        Wall.push_back(double(clock.nsecsElapsed()) / 1e6 / iDivide);
        Cpu.push_back((ThreadCpuMs() - cpu) / iDivide);
    }
    void Report(benchmark::State& ioState)
    {
        if (Wall.empty())
            return;
        std::sort(Wall.begin(), Wall.end());
        std::sort(Cpu.begin(), Cpu.end());
        const auto at = [](const std::vector<double>& iTimes, double iShare) {
            return iTimes[std::min(iTimes.size() - 1, std::size_t(iShare * double(iTimes.size())))];
        };
        ioState.counters["p50_ms"] = at(Wall, 0.5);
        ioState.counters["p99_ms"] = at(Wall, 0.99);
        ioState.counters["max_ms"] = Wall.back();
        ioState.counters["cpu_p99_ms"] = at(Cpu, 0.99);
        ioState.counters["load_1min"] = LoadAverage();
    }
};
