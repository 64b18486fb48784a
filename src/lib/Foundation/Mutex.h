#pragma once

// The recursive lock every object and every queue uses.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QtGlobal>

#include <atomic>
#include <mutex>
#include <thread>

// A timeout of all ones waits without limit.
inline constexpr quint32 cInfiniteTimeout = 0xFFFFFFFF;

// Unlock called by a thread that does not hold the lock.
KV_DECLARE_EXCEPTION(ELockNotOwned, Exception)

class IMutex : public virtual IInterface
{
    KV_INTERFACE_ID("{E222B831-4398-41D5-8848-36B83DA587E8}")
public:
    // Waits without limit until the calling thread holds the lock.
    virtual void Lock() = 0;
    // Waits at most iTimeout ms (cInfiniteTimeout: without limit); false when the time ran out.
    virtual bool LockWithTimeout(quint32 iTimeout) = 0;
    // Takes the lock only if that needs no waiting.
    virtual bool TryLock() = 0;
    // Releases one level; raises ELockNotOwned when the calling thread does not hold the lock.
    virtual void Unlock() = 0;

protected:
    ~IMutex() override = default;
};

// Re-entrant per thread: each Lock needs its Unlock on the same thread.
class TMutex : public TRefCounted, public IMutex
{
public:
    TMutex() = default;

    void Lock() override;
    bool LockWithTimeout(quint32 iTimeout) override;
    bool TryLock() override;
    void Unlock() override;

protected:
    ~TMutex() override = default;

private:
    void Acquired();

    std::recursive_timed_mutex fMutex;
    // Kept beside the mutex because std::recursive_timed_mutex cannot tell
    // who holds it, and unlocking it from another thread is undefined.
    // Relaxed access suffices: a thread only has to recognise its own ID,
    // and it always sees its own last store.
    std::atomic<std::thread::id> fOwner;
    int fDepth = 0; // touched only by the holder
};

// Holds a lock for the length of a scope.
class TMutexLocker
{
public:
    explicit TMutexLocker(IMutex& iMutex) : fMutex(iMutex) { fMutex.Lock(); }
    ~TMutexLocker() { fMutex.Unlock(); }
    TMutexLocker(const TMutexLocker&) = delete;
    TMutexLocker& operator=(const TMutexLocker&) = delete;

private:
    IMutex& fMutex;
};
