#include "modules/BassAudio/DSP/DSPWatcher.h"

#include "Foundation/SimpleThread.h"

#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

constexpr quint32 cPollMs = 20;

struct TWatcherState
{
    // Held while a poll runs, so Unregister waits for it.
    std::mutex Mutex;
    std::map<int, TDSPWatcher::TPoll> Watches;
    int NextHandle = 1;
    std::unique_ptr<TSimpleThread> Thread;
};

TWatcherState& State()
{
    static TWatcherState state;
    return state;
}

void RunWatches(TWatcherState& iState)
{
    const std::lock_guard lock(iState.Mutex);
    for (auto& [handle, poll] : iState.Watches)
        poll();
}

} // namespace

int TDSPWatcher::Register(TPoll iPoll)
{
    TWatcherState& state = State();
    const std::lock_guard lock(state.Mutex);
    const int handle = state.NextHandle++;
    state.Watches.emplace(handle, std::move(iPoll));
    if (!state.Thread) {
        // The body reads its own thread through this, not through the state,
        // which a later Unregister empties while the body still runs.
        auto self = std::make_shared<TSimpleThread*>(nullptr);
        state.Thread = std::make_unique<TSimpleThread>(
            true,
            [&state, self] {
                TSimpleThread* const thread = *self;
                while (!thread->IsTerminated()) {
                    RunWatches(state);
                    thread->WaitForEvent(cPollMs);
                }
            },
            QStringLiteral("DSPWatcher"));
        *self = state.Thread.get();
        state.Thread->Start();
    }
    return handle;
}

void TDSPWatcher::Unregister(int iHandle)
{
    TWatcherState& state = State();
    std::unique_ptr<TSimpleThread> stopped;
    {
        const std::lock_guard lock(state.Mutex);
        state.Watches.erase(iHandle);
        if (state.Watches.empty())
            stopped = std::move(state.Thread);
    }
    // Joined outside the lock, which its last poll may still want.
    stopped.reset();
}

void TDSPWatcher::PollNow(int iHandle)
{
    TWatcherState& state = State();
    const std::lock_guard lock(state.Mutex);
    const auto found = state.Watches.find(iHandle);
    if (found != state.Watches.end())
        found->second();
}
