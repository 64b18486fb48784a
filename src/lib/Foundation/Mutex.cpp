#include "Foundation/Mutex.h"

#include <chrono>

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
    if (iTimeout == 0)
        return TryLock();
    if (!fMutex.try_lock_for(std::chrono::milliseconds(iTimeout)))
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
