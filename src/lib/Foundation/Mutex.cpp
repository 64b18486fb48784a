#include "Foundation/Mutex.h"
#include "Foundation/ThreadSanitizer.h"

#include <chrono>

#ifdef KV_THREAD_SANITIZER
#include <pthread.h>
#include <time.h>

#include <cerrno>
#endif

namespace {

// The thread sanitizer does not see a lock taken by pthread_mutex_clocklock,
// which try_lock_for uses, so it would take every later unlock for a fault
// and miss the ordering the lock gives. Under it, a timed lock goes through
// pthread_mutex_timedlock, which it watches.
bool TryLockFor(std::recursive_timed_mutex& ioMutex, quint32 iTimeout)
{
#ifdef KV_THREAD_SANITIZER
    timespec deadline{};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += iTimeout / 1000;
    deadline.tv_nsec += long(iTimeout % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    int result;
    do
        result = pthread_mutex_timedlock(ioMutex.native_handle(), &deadline);
    while (result == EINTR);
    return result == 0;
#else
    return ioMutex.try_lock_for(std::chrono::milliseconds(iTimeout));
#endif
}

} // namespace

void TMutex::Lock()
{
    fMutex.lock();
    Acquired();
}

bool TMutex::LockWithTimeout(quint32 iTimeout)
{
    if (iTimeout == cInfiniteTimeout) {
        Lock();
        return true;
    }
    // A free mutex needs no deadline: reading the clock for it costs more
    // than the lock itself, and object locks take their mutex this way.
    if (TryLock())
        return true;
    if (iTimeout == 0)
        return false;
    if (!TryLockFor(fMutex, iTimeout))
        return false;
    Acquired();
    return true;
}

bool TMutex::TryLock()
{
    if (!fMutex.try_lock())
        return false;
    Acquired();
    return true;
}

void TMutex::Unlock()
{
    if (fOwner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        throw ELockNotOwned(QStringLiteral("Lock released by a thread that does not hold it"));
    if (--fDepth == 0)
        fOwner.store(std::thread::id(), std::memory_order_relaxed);
    fMutex.unlock();
}

void TMutex::Acquired()
{
    fOwner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++fDepth;
}
