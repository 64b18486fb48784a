/*
 * Locks through a mutex that may be exchanged while threads wait for it. LockWithTimeout accepts a
 * mutex only if it is still the current one after the wait, and Replace makes the exchange while
 * holding the old one.
 */
#include "Classes/ObjectLock.h"

#include <chrono>
#include <utility>

TObjectLock::TObjectLock()
    : fMutex(MakeRef<TMutex>())
{
}

void TObjectLock::Lock()
{
    LockWithTimeout(cInfiniteTimeout);
}

bool TObjectLock::LockWithTimeout(quint32 iTimeout)
{
    using TClock = std::chrono::steady_clock;
    const auto deadline = TClock::now() + std::chrono::milliseconds(iTimeout);
    quint32 remaining = iTimeout;
    for (;;) {
        const TRef<IMutex> mutex = Get();
        if (!mutex->LockWithTimeout(remaining))
            return false;
        if (Get() == mutex)
            return true;
        // Replaced while this thread waited: the old lock guards nothing now.
        mutex->Unlock();
        if (iTimeout != cInfiniteTimeout) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
            // The retry gets what is left of the limit: 500 ms with 200 spent leaves 300.
            remaining = left.count() > 0 ? static_cast<quint32>(left.count()) : 0;
        }
    }
}

bool TObjectLock::TryLock()
{
    return LockWithTimeout(0);
}

void TObjectLock::Unlock()
{
    Get()->Unlock();
}

TRef<IMutex> TObjectLock::Get() const
{
    std::lock_guard guard(fReferenceGuard);
    return fMutex;
}

void TObjectLock::Replace(TRef<IMutex> iMutex)
{
    if (!iMutex)
        iMutex = MakeRef<TMutex>();
    Lock();
    TRef<IMutex> old;
    {
        std::lock_guard guard(fReferenceGuard);
        old = std::exchange(fMutex, std::move(iMutex));
    }
    // Released through the saved reference, because Unlock() would now reach the new mutex.
    old->Unlock();
}
