#include "Actions/BackgroundActionLists.h"

#include <condition_variable>
#include <mutex>

namespace {

struct TRunCount
{
    std::mutex Lock;
    std::condition_variable Ended;
    int Count = 0;
};

// Never destroyed: a run's thread is not joined, and its last notify may
// still be under way while the program's static objects go at exit.
TRunCount& Runs()
{
    static TRunCount* const runs = new TRunCount;
    return *runs;
}

} // namespace

TBackgroundActionListRun::TBackgroundActionListRun()
{
    std::lock_guard lock(Runs().Lock);
    ++Runs().Count;
}

TBackgroundActionListRun::~TBackgroundActionListRun()
{
    {
        std::lock_guard lock(Runs().Lock);
        --Runs().Count;
    }
    Runs().Ended.notify_all();
}

int BackgroundActionListRunCount()
{
    std::lock_guard lock(Runs().Lock);
    return Runs().Count;
}

bool WaitForBackgroundActionLists(std::chrono::milliseconds iTimeout)
{
    std::unique_lock lock(Runs().Lock);
    return Runs().Ended.wait_for(lock, iTimeout, [] { return Runs().Count == 0; });
}
