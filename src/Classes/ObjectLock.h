#pragma once

// The recursive lock of one program object. An object in a list usually
// gives up its own lock and uses the list's (so one lock covers the list and
// its items); the switch may happen while other threads wait for the old
// lock: they notice it once they get the old lock and go on to wait for the
// new one.

#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"

#include <QtGlobal>

#include <mutex>

class TObjectLock
{
public:
    // Starts with a private lock of its own.
    TObjectLock();
    TObjectLock(const TObjectLock&) = delete;
    TObjectLock& operator=(const TObjectLock&) = delete;

    void Lock();
    // False when the lock could not be had within iTimeout ms (cInfiniteTimeout: no limit).
    bool LockWithTimeout(quint32 iTimeout);
    bool TryLock();
    // Raises ELockNotOwned when the calling thread does not hold the lock.
    void Unlock();

    TRef<IMutex> Get() const;
    // Uses iMutex from now on (a new private lock when it is null). The
    // switch happens while the current lock is held, so nobody is inside.
    // The calling thread must not be inside the lock itself: its pending
    // unlocks would then go to the new lock.
    void Replace(TRef<IMutex> iMutex);

private:
    // Guards only the reference, never held while waiting for a lock.
    mutable std::mutex fReferenceGuard;
    TRef<IMutex> fMutex;
};
