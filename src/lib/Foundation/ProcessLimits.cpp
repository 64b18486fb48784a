/*
 * Raises the soft descriptor limit of the process, never lowering it.
 */
#include "Foundation/ProcessLimits.h"

#include <sys/resource.h>

#include <algorithm>

qint64 RaiseOpenFileLimit(qint64 iMost)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? rlim_t(iMost) : std::min(limit.rlim_max, rlim_t(iMost));
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= wanted)
        return qint64(limit.rlim_cur);
    limit.rlim_cur = wanted;
    // After a failed call limit still holds the wanted value, so the one in force is read again.
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        getrlimit(RLIMIT_NOFILE, &limit);
    return qint64(limit.rlim_cur);
}
