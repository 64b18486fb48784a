/*
 * Pins down the text form of channel groups and the channel bit mask: semicolons part groups,
 * commas part channels, and numbers count from one in the text but from zero in the result.
 */
#include "modules/BassAudio/Mixers/ChannelGroups.h"

#include "Foundation/Exceptions.h"

#include <gtest/gtest.h>

TEST(ChannelGroups, ParsesGroupsToZeroBasedChannels)
{
    EXPECT_EQ(ParseChannelGroups(QStringLiteral("1,2; 3,4")), (TChannelGroups{{0, 1}, {2, 3}}));
    EXPECT_EQ(ParseChannelGroups(QStringLiteral(" 5 ,6 ;7; 8 , 9 , 10")), (TChannelGroups{{4, 5}, {6}, {7, 8, 9}}));
    EXPECT_TRUE(ParseChannelGroups(QStringLiteral("-")).isEmpty());
}

TEST(ChannelGroups, BadNumberNamesTheTextAndTheNumber)
{
    // A letter and the gap between two commas both fail as numbers, and the error quotes the whole
    // text.
    for (const QString& text : {QStringLiteral("1,2;3,x"), QStringLiteral("1,,2"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        try {
            ParseChannelGroups(text);
            FAIL() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(e.Message().startsWith(
                QStringLiteral("Error parsing channel group configuration \"%1\": ").arg(text)));
            EXPECT_TRUE(e.Message().contains(QStringLiteral("is not a valid integer value")));
        }
    }
}

TEST(ChannelGroups, ChannelMask)
{
    EXPECT_EQ(ChannelNumberToMask(1), 1u);
    EXPECT_EQ(ChannelNumberToMask(3), 4u);
    EXPECT_EQ(ChannelNumberToMask(32), 0x80000000u);
    // The bit is the number less one, modulo 32: 33 - 1 = 32 wraps round to bit 0.
    EXPECT_EQ(ChannelNumberToMask(33), 1u);
}
