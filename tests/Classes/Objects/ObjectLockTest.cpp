#include "Classes/Objects/ObjectLock.h"

#include "Support/OtherThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <utility>
#include <vector>

TEST(ObjectLockTest, NestedLevelsKeepOtherThreadsOutUntilTheLastUnlock)
{
    TObjectLock lock;
    lock.Lock();
    EXPECT_TRUE(lock.TryLock());
    EXPECT_TRUE(lock.LockWithTimeout(10));
    EXPECT_FALSE(TryLockOnOtherThread(lock));
    EXPECT_FALSE(TryLockOnOtherThread(*lock.Get()));
    EXPECT_THROW(OnOtherThread([&] { lock.Unlock(); }), ELockNotOwned);
    lock.Unlock();
    lock.Unlock();
    EXPECT_FALSE(TryLockOnOtherThread(lock));
    lock.Unlock();
    EXPECT_TRUE(TryLockOnOtherThread(lock));
    EXPECT_THROW(lock.Unlock(), ELockNotOwned);
}

TEST(ObjectLockTest, ALimitedWaitGivesUpOrGetsTheLockWhenItIsFreed)
{
    TObjectLock lock;
    std::promise<void> held;
    std::promise<void> release;
    std::thread holder([&] {
        lock.Lock();
        held.set_value();
        release.get_future().wait();
        lock.Unlock();
    });
    held.get_future().wait();
    EXPECT_FALSE(lock.LockWithTimeout(20));
    release.set_value();
    EXPECT_TRUE(lock.LockWithTimeout(10000));
    lock.Unlock();
    holder.join();
}

TEST(ObjectLockTest, LocksSharingAMutexExcludeEachOtherAndReleaseInAnyOrder)
{
    TObjectLock list;
    TObjectLock item;
    TObjectLock other;
    item.Replace(list.Get());
    other.Replace(list.Get());

    list.Lock();
    EXPECT_FALSE(TryLockOnOtherThread(item));
    item.Lock();
    other.Lock();
    item.Lock();
    // Not in the order they were taken.
    list.Unlock();
    EXPECT_FALSE(TryLockOnOtherThread(list));
    item.Unlock();
    item.Unlock();
    EXPECT_FALSE(TryLockOnOtherThread(item));
    EXPECT_TRUE(other.TryLock());
    other.Unlock();
    other.Unlock();
    EXPECT_TRUE(TryLockOnOtherThread(list));
    EXPECT_TRUE(TryLockOnOtherThread(item));
    EXPECT_TRUE(TryLockOnOtherThread(other));
}

// A list hands its mutex to items added while it is inside its own update.
TEST(ObjectLockTest, AMutexSharedByItsHolderStaysHeldUntilEveryLevelIsReleased)
{
    TObjectLock list;
    TObjectLock item;
    list.Lock();
    list.Lock();
    item.Replace(list.Share());
    EXPECT_TRUE(list.SharesMutexWith(item));
    item.Lock();
    EXPECT_TRUE(list.TryLock());
    EXPECT_FALSE(TryLockOnOtherThread(item));
    list.Unlock();
    list.Unlock();
    EXPECT_FALSE(TryLockOnOtherThread(list));
    item.Unlock();
    EXPECT_FALSE(TryLockOnOtherThread(item));
    list.Unlock();
    EXPECT_TRUE(TryLockOnOtherThread(list));
    EXPECT_TRUE(TryLockOnOtherThread(item));
    EXPECT_THROW(list.Unlock(), ELockNotOwned);
}

namespace {

// A thread that takes the lock and holds it until it is released; it is
// on its way to the lock when the constructor returns.
class TLockTaker
{
public:
    explicit TLockTaker(TObjectLock& iLock)
        : fThread([this, &iLock] {
              fStarted = true;
              iLock.Lock();
              fLocked.set_value();
              fRelease.get_future().wait();
              iLock.Unlock();
          })
    {
        while (!fStarted)
            std::this_thread::yield();
    }
    ~TLockTaker() { Release(); }
    TLockTaker(const TLockTaker&) = delete;
    TLockTaker& operator=(const TLockTaker&) = delete;

    // Whether it has the lock within 10 s.
    bool WaitUntilLocked() { return fLockedFuture.wait_for(std::chrono::seconds(10)) == std::future_status::ready; }
    void Release()
    {
        if (!std::exchange(fReleased, true))
            fRelease.set_value();
        if (fThread.joinable())
            fThread.join();
    }

private:
    std::promise<void> fLocked;
    std::future<void> fLockedFuture = fLocked.get_future();
    std::promise<void> fRelease;
    std::atomic<bool> fStarted = false;
    bool fReleased = false;
    std::thread fThread;
};

} // namespace

TEST(ObjectLockTest, AThreadWaitingForTheOldMutexGoesOnToTheNewOne)
{
    TObjectLock lock;
    const TRef<IMutex> old = lock.Get();
    const TRef<IMutex> shared = MakeRef<TMutex>();
    old->Lock();
    TLockTaker waiter(lock);
    // This thread holds the old mutex by reference, not through the lock,
    // so it may switch it; the waiter then finds the old one guarding nothing.
    lock.Replace(shared);
    old->Unlock();
    ASSERT_TRUE(waiter.WaitUntilLocked());
    EXPECT_EQ(lock.Get(), shared);
    EXPECT_FALSE(TryLockOnOtherThread(*shared));
    EXPECT_TRUE(TryLockOnOtherThread(*old));
    waiter.Release();
    EXPECT_TRUE(TryLockOnOtherThread(*shared));
}

// A parent that gives a child a lock of its own goes on with its update,
// holding the old mutex: a thread already waiting for the child must not
// wait for the parent's update.
TEST(ObjectLockTest, AWaiterGoesOnToTheNewMutexWhileTheOldOneStaysHeld)
{
    TObjectLock lock;
    const TRef<IMutex> old = lock.Get();
    old->Lock();
    TLockTaker waiter(lock);
    // Most often inside its wait for the old mutex by then.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    lock.Replace(MakeRef<TMutex>());
    const bool lockedWhileHeld = waiter.WaitUntilLocked();
    old->Unlock();
    EXPECT_TRUE(lockedWhileHeld);
    EXPECT_TRUE(TryLockOnOtherThread(*old));
}

TEST(ObjectLockTest, LevelsReleasedByReference)
{
    struct TCase
    {
        const char* Name;
        bool Replace;
    };
    for (const TCase& row : {TCase{"kept mutex", false}, TCase{"switched inside the lock", true}}) {
        SCOPED_TRACE(row.Name);
        TObjectLock lock;
        const TRef<IMutex> shared = MakeRef<TMutex>();
        lock.Lock();
        lock.Lock();
        const TRef<IMutex> held = lock.Get();
        if (row.Replace)
            lock.Replace(shared);
        EXPECT_FALSE(TryLockOnOtherThread(*held));
        held->Unlock();
        EXPECT_FALSE(TryLockOnOtherThread(*held));
        held->Unlock();
        EXPECT_TRUE(TryLockOnOtherThread(*held));
        EXPECT_TRUE(TryLockOnOtherThread(lock));
        EXPECT_EQ(lock.Get(), row.Replace ? shared : held);
        lock.Lock();
        EXPECT_FALSE(TryLockOnOtherThread(*lock.Get()));
        lock.Unlock();
        EXPECT_THROW(lock.Unlock(), ELockNotOwned);
    }
}

// Threads count under nested locks of two objects sharing a mutex while
// another thread keeps switching one of them between mutexes.
TEST(ObjectLockTest, CountsStayExactWhileTheMutexIsSwitched)
{
    constexpr int cThreads = 4;
    constexpr int cRounds = 2000;
    TObjectLock list;
    TObjectLock item;
    item.Replace(list.Get());
    const TRef<IMutex> spare = MakeRef<TMutex>();
    int itemCount = 0;
    std::atomic<bool> done = false;
    std::thread switcher([&] {
        bool toSpare = true;
        while (!done) {
            item.Replace(toSpare ? spare : list.Get());
            toSpare = !toSpare;
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> workers;
    for (int thread = 0; thread < cThreads; ++thread) {
        workers.emplace_back([&] {
            for (int round = 0; round < cRounds; ++round) {
                list.Lock();
                item.Lock();
                item.Lock();
                ++itemCount;
                item.Unlock();
                list.Unlock();
                item.Unlock();
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    done = true;
    switcher.join();
    EXPECT_EQ(itemCount, cThreads * cRounds);
    EXPECT_TRUE(TryLockOnOtherThread(item));
    EXPECT_TRUE(TryLockOnOtherThread(list));
}
