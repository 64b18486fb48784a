/*
 * Runs queued tasks, at once or after a delay, on a bounded set of threads that are started on
 * demand and then reused. Run inserts into a queue sorted by due time, and each worker in Work
 * sleeps until the front task is due, then runs it with the lock released. Shutdown discards what
 * is still waiting, joins the workers and reopens the pool.
 */
#include "Classes/FileAccess/HTTPTaskPool.h"

#include "Foundation/Exceptions.h"

#include <QtGlobal>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

struct TTask
{
    std::function<void()> Proc;
    QString Name;
    TClock::time_point Due;
};

void SetCurrentThreadName(const QString& iName)
{
    // Linux keeps 15 bytes.
    pthread_setname_np(pthread_self(), iName.toUtf8().left(15).constData());
}

class TPool
{
public:
    ~TPool() { Shutdown(); }

    bool Run(std::function<void()> iProc, const QString& iName, qint32 iDelay)
    {
        std::lock_guard lock(fLock);
        // Delayed tasks count towards the limit too. On false the task has not been queued and
        // will not run.
        if (fShutdown || qsizetype(fTasks.size()) >= THTTPTaskPool::cMaxPending)
            return false;
        // A negative delay counts as 0; the steady clock keeps due times unaffected by changes to
        // the system time.
        const TClock::time_point due = TClock::now() + std::chrono::milliseconds(std::max(iDelay, 0));
        // Kept in order of due time; equal times keep the order of arrival.
        const auto at = std::upper_bound(fTasks.begin(), fTasks.end(), due,
                                         [](TClock::time_point iDue, const TTask& iTask) { return iDue < iTask.Due; });
        fTasks.insert(at, TTask{std::move(iProc), iName, due});
        // Waiting tasks are compared with idle workers: with one idle worker and one delayed task
        // queued, a second task makes 2 > 1 and starts another thread. At the thread limit the
        // task waits for a worker to come free.
        if (qsizetype(fTasks.size()) > fIdle && int(fThreads.size()) < THTTPTaskPool::cMaxThreads)
            fThreads.emplace_back([this] { Work(); });
        // Wakes all workers, since the new task may be due before the one they are timing their
        // sleep by.
        fChanged.notify_all();
        return true;
    }

    bool IsShuttingDown() const { return fShutdownFlag.load(std::memory_order_acquire); }

    // Must not be called from a task, as the worker would then join itself. Tasks already running
    // are waited for, so long ones should poll IsShuttingDown.
    void Shutdown()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(fLock);
            fShutdown = true;
            fShutdownFlag.store(true, std::memory_order_release);
            fTasks.clear();
            // Taking the threads out under the lock allows joining without it; workers need the
            // lock to see fShutdown and leave.
            threads.swap(fThreads);
        }
        fChanged.notify_all();
        for (std::thread& thread : threads)
            thread.join();
        // A program that starts its units again (tests do) gets a working pool.
        std::lock_guard lock(fLock);
        fShutdown = false;
        fShutdownFlag.store(false, std::memory_order_release);
    }

private:
    void Work()
    {
        std::unique_lock lock(fLock);
        for (;;) {
            // Counts this worker as idle only while it waits or picks a task; Run relies on this
            // number.
            ++fIdle;
            // The condition is checked afresh after every wake-up, because another worker may have
            // taken the task or an earlier one may have moved to the front.
            while (!fShutdown && (fTasks.empty() || fTasks.front().Due > TClock::now())) {
                if (fTasks.empty())
                    fChanged.wait(lock);
                else
                    fChanged.wait_until(lock, fTasks.front().Due);
            }
            --fIdle;
            if (fShutdown)
                return;
            TTask task = std::move(fTasks.front());
            fTasks.pop_front();
            // Released so that other workers can proceed and the task itself may call Run.
            lock.unlock();
            SetCurrentThreadName(task.Name);
            try {
                task.Proc();
            } catch (const std::exception& e) {
                // The tasks report their own failures; this is the last net.
                qWarning("%s: %s", qUtf8Printable(task.Name), e.what());
            }
            SetCurrentThreadName(QStringLiteral("HTTP idle"));
            lock.lock();
        }
    }

    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<TTask> fTasks;
    std::vector<std::thread> fThreads;
    int fIdle = 0;
    bool fShutdown = false;
    // Mirrors fShutdown so that tasks can poll it without taking fLock.
    std::atomic<bool> fShutdownFlag{false};
};

TPool& Pool()
{
    // Created on first use; its destructor shuts the pool down at program exit.
    static TPool pool;
    return pool;
}

} // namespace

bool THTTPTaskPool::Run(std::function<void()> iTask, const QString& iName, qint32 iDelay)
{
    return Pool().Run(std::move(iTask), iName, iDelay);
}

bool THTTPTaskPool::IsShuttingDown()
{
    return Pool().IsShuttingDown();
}

void THTTPTaskPool::Shutdown()
{
    Pool().Shutdown();
}
