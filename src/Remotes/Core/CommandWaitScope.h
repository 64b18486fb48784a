#pragma once

// TCommandWaitScope: for its lifetime the calling thread lends itself to the
// SLEEPs of the command texts it runs, which then wait right there (an
// "Execute command" action, whose list goes on only after the text). Without
// one, and always on a shared dispatch thread, a SLEEP never holds the
// caller: the rest of the text comes back through the bus's delay queue.

class TCommandWaitScope
{
public:
    TCommandWaitScope() noexcept : fPrevious(sMayWait) { sMayWait = true; }
    ~TCommandWaitScope() { sMayWait = fPrevious; }
    TCommandWaitScope(const TCommandWaitScope&) = delete;
    TCommandWaitScope& operator=(const TCommandWaitScope&) = delete;

    static bool Active() noexcept { return sMayWait; }

private:
    static inline thread_local bool sMayWait = false;
    bool fPrevious;
};
