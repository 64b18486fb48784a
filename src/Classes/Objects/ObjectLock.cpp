#include "Classes/Objects/ObjectLock.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace {

// How long a wait for a mutex goes before it looks whether the lock has
// switched to another.
constexpr quint32 cSwitchCheckInterval = 10;

// The mutexes the calling thread holds through the record of an object
// lock, once per record. Only a held mutex is looked for, so an entry never
// outlives its mutex: a record ends before its lock can drop the mutex.
std::vector<IMutex*>& HeldMutexes()
{
    thread_local std::vector<IMutex*> held;
    return held;
}

bool ThisThreadHolds(IMutex* iMutex)
{
    const std::vector<IMutex*>& held = HeldMutexes();
    return std::find(held.rbegin(), held.rend(), iMutex) != held.rend();
}

void RemoveHeld(IMutex* iMutex)
{
    std::vector<IMutex*>& held = HeldMutexes();
    const auto entry = std::find(held.rbegin(), held.rend(), iMutex);
    if (entry != held.rend())
        held.erase(std::next(entry).base());
}

// Levels the calling thread took through a lock before that lock switched
// to another mutex (Replace on the thread that was inside it): they are held
// on the old mutex, and the thread's next unlocks through the lock go there.
struct TOrphanedLevels
{
    const TObjectLock* Lock;
    TRef<IMutex> Mutex;
    int Levels;
};

std::vector<TOrphanedLevels>& OrphanedLevels()
{
    thread_local std::vector<TOrphanedLevels> orphaned;
    return orphaned;
}

bool ReleaseOrphanedLevel(const TObjectLock* iLock)
{
    std::vector<TOrphanedLevels>& orphaned = OrphanedLevels();
    const auto entry = std::find_if(orphaned.rbegin(), orphaned.rend(),
                                    [&](const TOrphanedLevels& iEntry) { return iEntry.Lock == iLock; });
    if (entry == orphaned.rend())
        return false;
    const TRef<IMutex> mutex = entry->Mutex;
    if (--entry->Levels == 0)
        orphaned.erase(std::next(entry).base());
    mutex->Unlock();
    return true;
}

} // namespace

TObjectLock::TObjectLock() : TObjectLock(TRef<IMutex>()) {}

TObjectLock::TObjectLock(TRef<IMutex> iMutex)
    : fMutex(iMutex ? std::move(iMutex) : MakeRef<TMutex>())
    , fCurrent(fMutex.Get())
{
}

TObjectLock::~TObjectLock()
{
    if (HeldByThisThread())
        RemoveHeld(fCurrent.load(std::memory_order_relaxed));
    std::erase_if(OrphanedLevels(), [&](const TOrphanedLevels& iEntry) { return iEntry.Lock == this; });
}

void TObjectLock::Lock()
{
    LockWithTimeout(cInfiniteTimeout);
}

bool TObjectLock::LockWithTimeout(quint32 iTimeout)
{
    if (!HeldByThisThread())
        return AcquireCurrent(iTimeout);
    ++fDepth;
    return true;
}

bool TObjectLock::TryLock()
{
    return LockWithTimeout(0);
}

void TObjectLock::Unlock()
{
    if (!HeldByThisThread()) {
        // Taken before a switch: released on the mutex it was taken on.
        if (ReleaseOrphanedLevel(this))
            return;
        // Not taken through this lock: the mutex decides (it raises unless
        // this thread holds it by reference or through another object sharing it).
        Get()->Unlock();
        return;
    }
    if (--fDepth > 0)
        return;
    IMutex* mutex = fCurrent.load(std::memory_order_relaxed);
    // Dropped before the mutex: the next holder writes its own record.
    RemoveHeld(mutex);
    fHolder.store(std::thread::id(), std::memory_order_relaxed);
    mutex->Unlock();
}

TRef<IMutex> TObjectLock::Get() const
{
    if (HeldByThisThread())
        ForgetHolder();
    std::lock_guard guard(fReferenceGuard);
    return fMutex;
}

TRef<IMutex> TObjectLock::Share() const
{
    std::lock_guard guard(fReferenceGuard);
    return fMutex;
}

void TObjectLock::Replace(TRef<IMutex> iMutex)
{
    if (!iMutex)
        iMutex = MakeRef<TMutex>();
    Lock();
    // Levels this thread had before stay with the old mutex, and its next
    // unlocks through this lock release them there.
    const int levelsBefore = fDepth - 1;
    ForgetHolder();
    TRef<IMutex> old;
    {
        std::lock_guard guard(fReferenceGuard);
        old = std::exchange(fMutex, std::move(iMutex));
        fCurrent.store(fMutex.Get(), std::memory_order_release);
    }
    if (levelsBefore > 0)
        OrphanedLevels().push_back({this, old, levelsBefore});
    old->Unlock();
}

bool TObjectLock::AcquireCurrent(quint32 iTimeout)
{
    // A mutex this thread holds cannot be switched by anyone, nor can it go
    // away; only the mutex this lock uses now can be one this thread holds.
    IMutex* current = fCurrent.load(std::memory_order_acquire);
    if (ThisThreadHolds(current)) {
        current->Lock();
        StartRecord(current);
        return true;
    }
    using TClock = std::chrono::steady_clock;
    const bool infinite = iTimeout == cInfiniteTimeout;
    // Only a limited wait that may have to go on needs the clock.
    const bool timed = iTimeout != 0 && !infinite;
    const TClock::time_point deadline =
        timed ? TClock::now() + std::chrono::milliseconds(iTimeout) : TClock::time_point();
    quint32 remaining = iTimeout;
    for (;;) {
        // Counted while waiting: a switch drops the lock's own reference.
        const TRef<IMutex> mutex = Get();
        // Waits in slices, looking again which mutex the lock uses: whoever
        // switches it (a parent giving a child a lock of its own) may hold
        // the old one for the rest of a long update, and the new one may be
        // this thread's already.
        const quint32 slice = infinite ? cSwitchCheckInterval : std::min(remaining, cSwitchCheckInterval);
        const bool locked = mutex->LockWithTimeout(slice);
        // The holder of a mutex sees every switch made before it got it.
        if (locked && fCurrent.load(std::memory_order_acquire) == mutex.Get()) {
            StartRecord(mutex.Get());
            return true;
        }
        // Replaced while this thread waited: the old lock guards nothing now.
        if (locked)
            mutex->Unlock();
        if (!infinite) {
            if (timed) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
                remaining = left.count() > 0 ? static_cast<quint32>(left.count()) : 0;
            } else {
                remaining = 0;
            }
            // Out of time; a switch seen just now still gets its one try.
            if (remaining == 0 && !locked)
                return false;
        }
    }
}

void TObjectLock::StartRecord(IMutex* iMutex)
{
    HeldMutexes().push_back(iMutex);
    fHolder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    fDepth = 1;
}

bool TObjectLock::HeldByThisThread() const
{
    return fHolder.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void TObjectLock::ForgetHolder() const
{
    // The record holds one level of the mutex; the others are taken now,
    // which cannot wait, since this thread holds it.
    IMutex* mutex = fCurrent.load(std::memory_order_relaxed);
    for (int level = 1; level < fDepth; ++level)
        mutex->Lock();
    RemoveHeld(mutex);
    fDepth = 0;
    fHolder.store(std::thread::id(), std::memory_order_relaxed);
}
