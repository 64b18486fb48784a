#pragma once

// What the benchmarks of GUI controls share: the GUI thread's own CPU time,
// the load average to report beside the figures, and an application on the
// offscreen platform.

#include <QApplication>
#include <QFile>

#include <ctime>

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
