#include "Classes/Lists/ContiguousDeque.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <random>

namespace {

// Elements that own something, so a slot left holding a moved-from or stale
// value shows.
using TElement = std::shared_ptr<int>;

::testing::AssertionResult SameAs(const TContiguousDeque<TElement>& iActual, const std::deque<TElement>& iExpected)
{
    if (iActual.size() != iExpected.size())
        return ::testing::AssertionFailure() << "size " << iActual.size() << " instead of " << iExpected.size();
    for (std::size_t index = 0; index < iExpected.size(); ++index)
        if (iActual[index] != iExpected[index])
            return ::testing::AssertionFailure() << "element " << index;
    return ::testing::AssertionSuccess();
}

// Random inserts, erases (near the front, the middle and the back), resizes
// and clears, after each of which it holds what a deque holds.
TEST(ContiguousDequeTest, EveryEditLeavesTheElementsOfADequeInTheirOrder)
{
    std::mt19937 random(11);
    TContiguousDeque<TElement> actual;
    std::deque<TElement> expected;
    int serial = 0;
    for (int step = 0; step < 20000; ++step) {
        const unsigned kind = random() % 100;
        const std::size_t size = expected.size();
        // Positions cluster at both ends, where the room matters.
        const auto position = [&](std::size_t iLimit) -> std::size_t {
            if (iLimit == 0)
                return 0;
            switch (random() % 3) {
                case 0: return random() % std::min<std::size_t>(iLimit, 3);
                case 1: return iLimit - 1 - random() % std::min<std::size_t>(iLimit, 3);
                default: return random() % iLimit;
            }
        };
        if (kind < 50) {
            const std::size_t index = position(size + 1);
            const TElement value = std::make_shared<int>(++serial);
            actual.insert(index, value);
            expected.insert(expected.begin() + std::ptrdiff_t(index), value);
        } else if (kind < 97 && size > 0) {
            const std::size_t index = position(size);
            actual.erase(index);
            expected.erase(expected.begin() + std::ptrdiff_t(index));
        } else if (kind < 99) {
            const std::size_t count = random() % (size + 5);
            actual.resize(count);
            expected.resize(count);
        } else {
            actual.clear();
            expected.clear();
        }
        ASSERT_TRUE(SameAs(actual, expected)) << "step " << step;
    }
}

// Erased elements are let go of at once, also those erased near the front,
// whose slots stay as room.
TEST(ContiguousDequeTest, AnErasedElementIsReleased)
{
    TContiguousDeque<TElement> sequence;
    std::vector<std::weak_ptr<int>> watched;
    for (int index = 0; index < 10; ++index) {
        const TElement value = std::make_shared<int>(index);
        watched.push_back(value);
        sequence.insert(sequence.size(), value);
    }
    sequence.erase(0);
    sequence.erase(1);
    sequence.erase(7);
    EXPECT_TRUE(watched[0].expired());
    EXPECT_TRUE(watched[2].expired());
    EXPECT_TRUE(watched[9].expired());
    EXPECT_FALSE(watched[1].expired());
    EXPECT_EQ(*sequence[0], 1);
    EXPECT_EQ(*sequence[1], 3);
}

} // namespace
