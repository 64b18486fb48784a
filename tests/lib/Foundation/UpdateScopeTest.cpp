/*
 * Checks that the update and read scopes close their brackets on a normal exit and on an
 * exception, using an object that counts its open levels. It also settles which error reaches the
 * caller when closing the bracket itself fails.
 */
#include "Foundation/UpdateScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts its open brackets; EndUpdate raises when told to.
class TBracketed
{
public:
    void BeginUpdate() { ++Updates; }
    void EndUpdate()
    {
        --Updates;
        if (FailEnd)
            throw std::runtime_error("end failed");
    }
    // Const, with a mutable counter, so a read bracket can also be opened on a const object.
    void BeginRead() const { ++Reads; }
    void EndRead() const { --Reads; }

    int Updates = 0;
    mutable int Reads = 0;
    bool FailEnd = false;
};

TEST(UpdateScopeTest, TheBracketClosesHoweverTheScopeIsLeft)
{
    TBracketed object;
    {
        const TUpdateScope update(object);
        const TReadScope read(object);
        EXPECT_EQ(object.Updates, 1);
        EXPECT_EQ(object.Reads, 1);
    }
    EXPECT_EQ(object.Updates, 0);
    EXPECT_EQ(object.Reads, 0);

    // A setter that raises inside the update leaves no level behind.
    EXPECT_THROW(
        {
            const TUpdateScope update(object);
            const TReadScope read(object);
            throw std::logic_error("setter failed");
        },
        std::logic_error);
    EXPECT_EQ(object.Updates, 0);
    EXPECT_EQ(object.Reads, 0);
}

TEST(UpdateScopeTest, AFailingEndIsPassedOnUnlessAnotherErrorLeavesTheScope)
{
    TBracketed object;
    object.FailEnd = true;
    EXPECT_THROW({ const TUpdateScope update(object); }, std::runtime_error);
    // The end still raises here, during unwinding; letting that second error out of the destructor
    // would terminate the program, so the setter's error must win.
    EXPECT_THROW(
        {
            const TUpdateScope update(object);
            throw std::logic_error("setter failed");
        },
        std::logic_error);
    EXPECT_EQ(object.Updates, 0);
}

} // namespace
