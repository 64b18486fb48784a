#pragma once

// The action lists running on threads of their own (ExecuteAsync). Nothing
// waits for a single run, but the program's end does wait for all of them
// (bounded), so that no run still works on objects whose threads and
// queues are going away.

#include <chrono>

// Counts one run for the life of the scope.
class TBackgroundActionListRun
{
public:
    TBackgroundActionListRun();
    ~TBackgroundActionListRun();
    TBackgroundActionListRun(const TBackgroundActionListRun&) = delete;
    TBackgroundActionListRun& operator=(const TBackgroundActionListRun&) = delete;
};

int BackgroundActionListRunCount();

// False when runs were still going after iTimeout.
bool WaitForBackgroundActionLists(std::chrono::milliseconds iTimeout);
