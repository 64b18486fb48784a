/*
 * Polls the tick counter until it moves, checks that no reading is lower than the one before, and
 * gives up after five seconds by the steady clock.
 */
#include "Foundation/TickCount.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(TickCountTest, NeverGoesBackAndAdvances)
{
    const std::uint64_t start = TickCount64();
    EXPECT_GT(start, 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::uint64_t previous = start;
    std::uint64_t now = start;
    while (now == start && std::chrono::steady_clock::now() < deadline) {
        now = TickCount64();
        ASSERT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(now, start);
}

} // namespace
