#include "Foundation/BlockingCall.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A QObject living on a thread of its own with its event loop running.
class BlockingCallTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fThread.start();
        fContext = std::make_unique<QObject>();
        fContext->moveToThread(&fThread);
    }

    void TearDown() override
    {
        QObject* context = fContext.release();
        RunAndWait(context, [context] { delete context; });
        fThread.quit();
        fThread.wait();
    }

    QThread fThread;
    std::unique_ptr<QObject> fContext;
};

TEST_F(BlockingCallTest, RunsOnTheContextsThreadAndReturnsOnceItRan)
{
    // Plain fields both ways: a sanitized build checks that the hand-offs
    // order them.
    for (int round = 0; round < 100; ++round) {
        int written = 0;
        QThread* ranOn = nullptr;
        const int input = round;
        RunAndWait(fContext.get(), [&] {
            ranOn = QThread::currentThread();
            written = input + 1;
        });
        ASSERT_EQ(ranOn, &fThread);
        ASSERT_EQ(written, round + 1);
    }
}

TEST_F(BlockingCallTest, RaisesWhatTheCallRaisedOnTheCallingThread)
{
    try {
        RunAndWait(fContext.get(), [] { throw std::runtime_error("refused"); });
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "refused");
    }
}

TEST_F(BlockingCallTest, ACallFromTheContextsOwnThreadRunsAtOnce)
{
    QObject* context = fContext.get();
    std::vector<int> order;
    RunAndWait(context, [&, context] {
        order.push_back(1);
        // Waiting for its own thread's event loop would never end.
        RunAndWait(context, [&] { order.push_back(2); });
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(BlockingCallTest, PostedCallsRunInOrderOnTheContextsThreadAfterWhatThePosterWrote)
{
    constexpr int cCalls = 200;
    QObject* context = fContext.get();
    // Each slot is written by the poster just before its post and read by
    // the call only; nothing is resized meanwhile.
    std::vector<int> input(cCalls, -1);
    std::vector<int> seen;
    std::vector<QThread*> threads;
    for (int index = 0; index < cCalls; ++index) {
        input[size_t(index)] = 3 * index;
        PostCall(context, [&, index] {
            seen.push_back(input[size_t(index)]);
            threads.push_back(QThread::currentThread());
        });
    }
    // Runs after every call posted before it.
    RunAndWait(context, [] {});
    std::vector<int> expected;
    for (int index = 0; index < cCalls; ++index)
        expected.push_back(3 * index);
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(threads.size(), size_t(cCalls));
    for (QThread* thread : threads)
        EXPECT_EQ(thread, &fThread);
}

} // namespace
