#pragma once

// CPU seconds (user and system) of the process (RUSAGE_SELF) or of the
// calling thread (RUSAGE_THREAD), for benchmarks that report the cost of
// work done on other threads.

#include <sys/resource.h>
#include <sys/types.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>

#include <ctime>
#include <unistd.h>

inline double CpuSeconds(int iWho)
{
    rusage usage{};
    getrusage(iWho, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of one thread of this process by its kernel thread ID (the
// clock glibc's pthread_getcpuclockid makes, nanosecond resolution).
inline double ThreadCpuSeconds(pid_t iTid)
{
    const clockid_t clock = clockid_t((~unsigned(iTid) << 3) | 6u);
    timespec time{};
    if (clock_gettime(clock, &time) != 0)
        return 0.0;
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The kernel thread IDs of this process.
inline QSet<pid_t> ThreadIDs()
{
    QSet<pid_t> result;
    for (const QString& name : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        result.insert(pid_t(name.toInt()));
    return result;
}

// A thread's kernel name (at most 15 characters).
inline QString ThreadName(pid_t iTid)
{
    QFile file(QStringLiteral("/proc/self/task/%1/comm").arg(iTid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).trimmed();
}
