#pragma once

// CPU seconds (user and system) of the process (RUSAGE_SELF) or of the
// calling thread (RUSAGE_THREAD), for benchmarks that report the cost of
// work done on other threads.

#include <sys/resource.h>

inline double CpuSeconds(int iWho)
{
    rusage usage{};
    getrusage(iWho, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
