/*
 * Checks a queue that hands posted jobs, each with an outcome, to a worker. The journal's jobs and
 * a few promises carry what the worker saw back to the test thread. Both tests first park a job on
 * the worker, so the jobs posted behind it have to wait, then cancel them or let them grow stale.
 */
#include "Remotes/REST/RESTRequestQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TOutcome = TRESTRequestQueue::TOutcome;

// Records each job's outcome in the order the jobs ran.
struct TJournal
{
    std::mutex Lock;
    std::vector<std::pair<int, TOutcome>> Entries;
    TRESTRequestQueue::TJob Job(int iNumber)
    {
        return [this, iNumber](TOutcome iOutcome) {
            std::lock_guard lock(Lock);
            Entries.emplace_back(iNumber, iOutcome);
        };
    }
    // Cancelled jobs keep their places until the worker hands them their outcome.
    bool WaitForEntries(size_t iCount)
    {
        // The deadline turns an outcome that never comes into a false result instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            {
                std::lock_guard lock(Lock);
                if (Entries.size() >= iCount)
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

} // namespace

// One job runs, iMaxWaiting wait, more are refused; a cancel answers those
// waiting and stops the one running; jobs after it run as usual.
TEST(RESTRequestQueueTest, TheQueueBoundsTheWaitingAndCancelReachesWhatIsThere)
{
    TJournal journal;
    std::promise<void> started;
    std::promise<bool> sawStop;
    {
        TRESTRequestQueue queue(QStringLiteral("test handlers"), 2, 0);
        ASSERT_TRUE(queue.Post([&](TOutcome) {
            started.set_value();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!queue.StopFlag() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            sawStop.set_value(queue.StopFlag());
        }));
        // The first job must be running before the others are posted. Still waiting, it would take
        // one of the two places and job 2 would be refused.
        started.get_future().wait();
        EXPECT_TRUE(queue.Post(journal.Job(1)));
        EXPECT_TRUE(queue.Post(journal.Job(2)));
        EXPECT_FALSE(queue.Post(journal.Job(3)));
        queue.CancelAll();
        EXPECT_TRUE(sawStop.get_future().get());
        ASSERT_TRUE(journal.WaitForEntries(2));
        // A cancel must not outlast the jobs it hit: this one has to get Run and find the stop
        // flag down again.
        std::promise<bool> next;
        ASSERT_TRUE(queue.Post([&](TOutcome iOutcome) { next.set_value(iOutcome == TOutcome::Run && !queue.StopFlag()); }));
        EXPECT_TRUE(next.get_future().get());
    }
    EXPECT_EQ(journal.Entries, (std::vector<std::pair<int, TOutcome>>{{1, TOutcome::Cancelled}, {2, TOutcome::Cancelled}}));
}

TEST(RESTRequestQueueTest, AJobThatWaitedTooLongIsHandedItsOutcomeInsteadOfRunning)
{
    TJournal journal;
    std::promise<void> release;
    // A shared_future can be copied into the job's lambda, which a plain future cannot.
    std::shared_future<void> released = release.get_future().share();
    {
        TRESTRequestQueue queue(QStringLiteral("test handlers"), 4, 50);
        ASSERT_TRUE(queue.Post([released](TOutcome) { released.wait(); }));
        ASSERT_TRUE(queue.Post(journal.Job(1)));
        // Past the queue's limit of 50 ms (the wait is all the test needs).
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        release.set_value();
        std::promise<TOutcome> second;
        ASSERT_TRUE(queue.Post([&](TOutcome iOutcome) { second.set_value(iOutcome); }));
        // Job 1 was posted earlier, so once this outcome is here the stale job has had its own.
        EXPECT_EQ(second.get_future().get(), TOutcome::Run);
    }
    EXPECT_EQ(journal.Entries, (std::vector<std::pair<int, TOutcome>>{{1, TOutcome::TimedOut}}));
}
