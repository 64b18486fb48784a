#pragma once

// The bounded pool that runs the HTTP client's fire-and-forget calls: at
// most cMaxThreads transfers at a time and at most cMaxPending calls
// waiting, so a burst of calls to a slow server cannot pile up threads or
// memory. A call may be due later (its sleep); it then waits in the queue,
// not on a thread. Workers take the name of the call they run.
//
// One pool per process. Shutdown (at program end) drops the calls still
// waiting, asks running ones to stop and waits for them; calls made while it
// runs are refused, later ones start new workers.

#include <QString>
#include <QtGlobal>

#include <functional>

class THTTPTaskPool
{
public:
    static constexpr int cMaxThreads = 4;
    static constexpr int cMaxPending = 256;

    // False when the pool refused the call (full or shut down).
    static bool Run(std::function<void()> iTask, const QString& iName, qint32 iDelay);
    // True once Shutdown began: running transfers end at their next block.
    static bool IsShuttingDown();
    static void Shutdown();
};
