#pragma once

// Runs a step on a thread of its own and waits for its result: how lock
// tests ask whether another thread could get in.

#include <future>

template <class F>
auto OnOtherThread(F iProc)
{
    return std::async(std::launch::async, iProc).get();
}

// Whether another thread can take iLock (any type with TryLock and Unlock)
// now; it lets go at once.
template <class L>
bool TryLockOnOtherThread(L& iLock)
{
    return OnOtherThread([&iLock] {
        const bool locked = iLock.TryLock();
        if (locked)
            iLock.Unlock();
        return locked;
    });
}
