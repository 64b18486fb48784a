#pragma once

// What the render path of DSP plug-ins leaves for others to do: logging a
// plug-in that was bypassed for invalid samples, and passing on the
// silence detector's transitions as messages. One process-wide thread
// ("DSPWatcher") polls every registered watch every 20 ms; it runs while
// any watch is registered.
//
// A watch's Poll runs on that thread and must not take object locks (a
// plug-in holds its own while it unregisters): it uses only what it was
// given when it was made. Once Unregister returns, Poll no longer runs.

#include <functional>

class TDSPWatcher
{
public:
    using TPoll = std::function<void()>;

    // A handle for Unregister.
    static int Register(TPoll iPoll);
    // Waits for a poll in progress; stops the thread after the last watch.
    static void Unregister(int iHandle);
    // Runs every watch once now on the calling thread (tests, and before a
    // plug-in stops, so nothing it found is lost).
    static void PollNow(int iHandle);
};
