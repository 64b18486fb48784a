#include "Foundation/BlockingCall.h"

#include "Foundation/ThreadSanitizer.h"

#include <QObject>
#include <QThread>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace {

struct TCallState
{
    std::mutex Lock;
    std::condition_variable Changed;
    bool Posted = false;
    bool Finished = false;
    std::exception_ptr Failure;
};

// Owned by the posted call: its end, whether the call ran or was dropped
// unrun, lets the poster go on.
class TFinishOnDestroy
{
public:
    explicit TFinishOnDestroy(TCallState& iState) : fState(iState) {}
    TFinishOnDestroy(const TFinishOnDestroy&) = delete;
    TFinishOnDestroy& operator=(const TFinishOnDestroy&) = delete;
    ~TFinishOnDestroy()
    {
        const std::lock_guard lock(fState.Lock);
        fState.Finished = true;
        fState.Changed.notify_all();
    }
private:
    TCallState& fState;
};

} // namespace

void RunAndWait(QObject* iContext, const std::function<void()>& iAction)
{
    if (QThread::currentThread() == iContext->thread()) {
        iAction();
        return;
    }
    TCallState state;
    auto finish = std::make_shared<TFinishOnDestroy>(state);
    // What was set up for the call so far; the post follows below.
    ReleaseHandOff(&state);
    QMetaObject::invokeMethod(
        iContext,
        [finish = std::move(finish), state = &state, &iAction] {
            // First of all: nothing set up before the post is read before it.
            AcquireHandOff(state);
            TCallState& call = *state;
            {
                std::unique_lock lock(call.Lock);
                call.Changed.wait(lock, [&] { return call.Posted; });
            }
            try {
                iAction();
            } catch (...) {
                call.Failure = std::current_exception();
            }
        },
        Qt::QueuedConnection);
    std::unique_lock lock(state.Lock);
    state.Posted = true;
    state.Changed.notify_all();
    state.Changed.wait(lock, [&] { return state.Finished; });
    if (state.Failure)
        std::rethrow_exception(state.Failure);
}

void PostCall(QObject* iContext, std::function<void()> iAction)
{
    auto posting = std::make_shared<std::mutex>();
    const std::lock_guard lock(*posting);
    // What was set up for the call so far; the post follows below.
    ReleaseHandOff(posting.get());
    QMetaObject::invokeMethod(
        iContext,
        [posting, action = std::move(iAction)] {
            AcquireHandOff(posting.get());
            { const std::lock_guard posted(*posting); }
            action();
        },
        Qt::QueuedConnection);
}
