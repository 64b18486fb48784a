// SIGTERM and SIGINT reach the event loop as a call, and the handlers that
// were there before come back when the watcher goes.

#include "Foundation/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>

namespace {

// Atomic because signal handlers change these counters while interrupting other code.
std::atomic<int> sInHandlerCalls{0};
std::atomic<int> sPreviousHandlerCalls{0};

void CountInHandler() { ++sInHandlerCalls; }
void PreviousHandler(int) { ++sPreviousHandlerCalls; }

TEST(TerminationSignalsTest, EachSignalIsCalledBackInTheLoopAndThePreviousHandlerReturns)
{
    // Installs a known handler for both signals first, so the test can tell whether the watcher
    // puts it back. The handlers found at the start are saved and restored at the end.
    struct sigaction previous = {};
    previous.sa_handler = &PreviousHandler;
    sigemptyset(&previous.sa_mask);
    struct sigaction savedTerm = {};
    struct sigaction savedInt = {};
    sigaction(SIGTERM, &previous, &savedTerm);
    sigaction(SIGINT, &previous, &savedInt);
    {
        int calls = 0;
        const TTerminationSignalWatcher watcher([&] { ++calls; }, &CountInHandler);
        for (const int signal : {SIGTERM, SIGINT}) {
            const int before = calls;
            ASSERT_EQ(::raise(signal), 0);
            const QDeadlineTimer deadline(30000);
            // raise() returns after the handler has run, but the callback needs the event loop, so
            // the loop is pumped in slices of up to 20 ms.
            while (calls == before && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(calls, before + 1) << signal;
        }
        EXPECT_EQ(sInHandlerCalls, 2);
        EXPECT_EQ(sPreviousHandlerCalls, 0);
    }
    // The watcher's scope has ended, so this signal must reach PreviousHandler.
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(sPreviousHandlerCalls, 1);
    sigaction(SIGTERM, &savedTerm, nullptr);
    sigaction(SIGINT, &savedInt, nullptr);
}

} // namespace
