#pragma once

// The recursive lock of one program object. An object in a list usually
// gives up its own lock and uses the list's (so one lock covers the list and
// its items); the switch may happen while other threads wait for the old
// lock: they notice it once they get the old lock and go on to wait for the
// new one.
//
// Objects are locked far more often by a thread that is already inside
// (nested reads and updates) than otherwise, so the lock keeps a record of
// its holder and of its levels: the mutex is taken once for the outermost
// level, and nested levels only count, without the guard, reference
// counting, the clock or the mutex. While the holder is inside, nobody can
// switch the mutex; so a thread that holds a mutex through one object's
// lock takes the lock of every other object sharing it without the guard
// (what reading the items of a locked list does).

#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

class TObjectLock
{
public:
    // Starts with a private lock of its own, or with iMutex, shared with the
    // objects of a document from the start.
    TObjectLock();
    explicit TObjectLock(TRef<IMutex> iMutex);
    ~TObjectLock();
    TObjectLock(const TObjectLock&) = delete;
    TObjectLock& operator=(const TObjectLock&) = delete;

    void Lock();
    // False when the lock could not be had within iTimeout ms (cInfiniteTimeout: no limit).
    bool LockWithTimeout(quint32 iTimeout);
    bool TryLock();
    // Raises ELockNotOwned when the calling thread does not hold the lock.
    void Unlock();

    // Inside the lock, the calling thread may release its levels through
    // the returned reference: from then on they are held on the mutex itself.
    TRef<IMutex> Get() const;
    // The mutex, for another object's lock to use as well (objects of one
    // document). Unlike Get, a holder keeps its levels on this lock, so its
    // nested locking stays cheap; it must not release them through the result.
    TRef<IMutex> Share() const;
    // Uses iMutex from now on (a new private lock when it is null). The
    // switch happens while the current lock is held, so nobody is inside.
    // A thread that is inside the lock itself keeps its levels on the old
    // mutex, and its next unlocks through this lock release those first
    // (so a reader of an item that leaves its list meanwhile ends its read
    // as it began it). Levels handed to the mutex by Get stay there.
    void Replace(TRef<IMutex> iMutex);

    // Whether both locks use one mutex now (objects of one document); a
    // hint only, since either may switch right after.
    bool SharesMutexWith(const TObjectLock& iOther) const
    {
        return fCurrent.load(std::memory_order_relaxed) == iOther.fCurrent.load(std::memory_order_relaxed);
    }

private:
    // Waits for the current mutex, following switches that happen meanwhile.
    bool AcquireCurrent(quint32 iTimeout);
    bool HeldByThisThread() const;
    // The holder's record of its first level, taken on iMutex.
    void StartRecord(IMutex* iMutex);
    // Hands the recorded levels to the mutex and drops the record; only the
    // holder calls it.
    void ForgetHolder() const;

    // Guards only the reference, never held while waiting for a lock.
    mutable std::mutex fReferenceGuard;
    TRef<IMutex> fMutex;
    // fMutex without its reference: compared by waiters, used by the holder.
    std::atomic<IMutex*> fCurrent;
    // Relaxed access suffices: a thread only has to recognise its own ID,
    // and it always sees its own last store.
    mutable std::atomic<std::thread::id> fHolder;
    // The levels fHolder holds through this lock, on one level of the
    // mutex; touched only by the holder.
    mutable int fDepth = 0;
};
