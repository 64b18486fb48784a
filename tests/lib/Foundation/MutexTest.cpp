/*
 * Checks that a mutex can be locked repeatedly by one thread while shutting out the others,
 * honours its timeouts and refuses an unlock from a thread that does not hold it. Contention comes
 * from TLockHolder, which keeps the lock on its own thread, or from helpers that try the lock
 * elsewhere and hand back the result. Promises order the threads, so no test relies on sleeping
 * for a guessed time.
 */
#include "Foundation/Mutex.h"

#include "Support/OtherThread.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

constexpr auto cDeadline = std::chrono::seconds(5);

// Holds a mutex on a thread of its own until released.
class TLockHolder
{
public:
    explicit TLockHolder(IMutex& iMutex)
        : fThread([this, &iMutex] {
            iMutex.Lock();
            fHeld.set_value();
            fReleased.get_future().wait();
            iMutex.Unlock();
        })
    {
        // Returning before the thread has the lock would let a test's own attempt win the race.
        fHeld.get_future().wait();
    }
    ~TLockHolder()
    {
        Release();
        fThread.join();
    }

    // Tests may release early and the destructor releases again; a second set_value on the promise
    // would throw.
    void Release()
    {
        if (!std::exchange(fReleaseGiven, true))
            fReleased.set_value();
    }

private:
    std::promise<void> fHeld;
    std::promise<void> fReleased;
    bool fReleaseGiven = false;
    // Declared last because members are initialized in this order and the thread uses both
    // promises at once.
    std::thread fThread;
};

TEST(MutexTest, RecursiveLockKeepsOtherThreadsOutUntilFullyReleased)
{
    const TRef<IMutex> mutex = MakeRef<TMutex>();
    mutex->Lock();
    // The depth is now two, so the first Unlock below still leaves one.
    EXPECT_TRUE(mutex->TryLock());
    EXPECT_FALSE(TryLockOnOtherThread(*mutex));

    mutex->Unlock();
    EXPECT_FALSE(TryLockOnOtherThread(*mutex));

    mutex->Unlock();
    EXPECT_TRUE(TryLockOnOtherThread(*mutex));
}

TEST(MutexTest, LockWithTimeoutZeroActsAsTryLock)
{
    const TRef<IMutex> mutex = MakeRef<TMutex>();
    EXPECT_TRUE(mutex->LockWithTimeout(0));
    mutex->Unlock();

    TLockHolder holder(*mutex);
    EXPECT_FALSE(mutex->LockWithTimeout(0));
    EXPECT_FALSE(mutex->TryLock());
    EXPECT_FALSE(mutex->LockWithTimeout(20));
}

TEST(MutexTest, InfiniteTimeoutWaitsUntilReleased)
{
    const TRef<IMutex> mutex = MakeRef<TMutex>();
    TLockHolder holder(*mutex);
    std::future<bool> locked = std::async(std::launch::async, [&mutex] {
        const bool result = mutex->LockWithTimeout(cInfiniteTimeout);
        if (result)
            mutex->Unlock();
        return result;
    });
    holder.Release();
    ASSERT_EQ(locked.wait_for(cDeadline), std::future_status::ready);
    EXPECT_TRUE(locked.get());
}

TEST(MutexTest, UnlockByThreadNotHoldingItRaises)
{
    const TRef<IMutex> mutex = MakeRef<TMutex>();
    EXPECT_THROW(mutex->Unlock(), ELockNotOwned);

    mutex->Lock();
    // The exception is caught on the other thread and travels back as a plain bool.
    EXPECT_TRUE(OnOtherThread([&mutex] {
        try {
            mutex->Unlock();
        } catch (const ELockNotOwned&) {
            return true;
        }
        return false;
    }));
    // The failed release left the lock with its holder.
    EXPECT_FALSE(TryLockOnOtherThread(*mutex));
    mutex->Unlock();
    EXPECT_THROW(mutex->Unlock(), ELockNotOwned);
    EXPECT_TRUE(TryLockOnOtherThread(*mutex));
}

TEST(MutexTest, LockerHoldsForItsScope)
{
    const TRef<IMutex> mutex = MakeRef<TMutex>();
    {
        TMutexLocker locker(*mutex);
        EXPECT_FALSE(TryLockOnOtherThread(*mutex));
    }
    EXPECT_TRUE(TryLockOnOtherThread(*mutex));
}

} // namespace
