/*
 * Checks that a set of enum values is a bit mask indexed by ordinal, and that ordinals past its
 * width are dropped.
 */
#include "Foundation/Set.h"

#include "Foundation/EnumTypeInfo.h"

#include <gtest/gtest.h>

namespace {

KV_ENUM(TSetSample, quint8, ssFirst, ssSecond, ssThird)

enum TWideSample : int
{
    wsLow = 0,
    wsHigh = 32,
};

TEST(SetTest, MembersAreBitsByOrdinal)
{
    TSet<TSetSample> set{ssFirst, ssThird};
    EXPECT_EQ(set.Mask(), 0b101u);
    EXPECT_TRUE(set.Contains(ssThird));
    EXPECT_FALSE(set.Contains(ssSecond));
    set.Include(ssSecond).Exclude(ssFirst);
    EXPECT_EQ(set, TSet<TSetSample>::FromMask(0b110));
    EXPECT_FALSE(set.IsEmpty());
    EXPECT_TRUE(TSet<TSetSample>().IsEmpty());
}

TEST(SetTest, OrdinalsFromThirtyTwoOnAreNeverMembers)
{
    // wsHigh has ordinal 32, so construction skips it and bit 0 alone remains, mask 1.
    TSet<TWideSample> set{wsLow, wsHigh};
    EXPECT_EQ(set.Mask(), 1u);
    EXPECT_FALSE(set.Contains(wsHigh));
    set.Exclude(wsHigh);
    EXPECT_EQ(set.Mask(), 1u);
}

} // namespace
