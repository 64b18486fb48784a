/*
 * Pins down the text forms of byte sets, byte maps and hour grids, mostly through tables of input
 * and expected result. Sets are built from plain numbers by one helper, so the rows stay readable.
 * The cases dwell on the edges: empty text, values beyond a byte, parts that are not numbers, and
 * texts that are too short or too long for their target.
 */
#include "Foundation/ValueFormats.h"

#include "Foundation/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace {

// Members and inclusive ranges of members.
TSetOfByte ByteSet(std::initializer_list<int> iMembers, std::initializer_list<std::pair<int, int>> iRanges = {})
{
    TSetOfByte set;
    for (int member : iMembers)
        set.set(member);
    for (const auto& [first, last] : iRanges) {
        // An int counter can pass 255 and end the loop; a byte counter would wrap to 0 and run on
        // for a range such as 0 to 255.
        for (int member = first; member <= last; ++member)
            set.set(member);
    }
    return set;
}

TEST(ValueFormatsTest, ByteSetsAsTextJoinRuns)
{
    struct TRow
    {
        TSetOfByte Set;
        const char* Text;
    };
    const TRow rows[] = {
        {ByteSet({}), ""},
        {ByteSet({1, 2, 3, 5}), "1-3, 5"},
        {ByteSet({}, {{0, 255}}), "0-255"},
        {ByteSet({0, 255}), "0, 255"},
        {ByteSet({7, 8}), "7-8"},
        {ByteSet({42}), "42"},
        {ByteSet({0, 2, 4}, {{250, 255}}), "0, 2, 4, 250-255"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ByteSetToStr(row.Set), QString::fromLatin1(row.Text));
    }
}

TEST(ValueFormatsTest, TextToByteSetTakesNumbersAndRisingRanges)
{
    const TSetOfByte all = ByteSet({}, {{0, 255}});
    struct TRow
    {
        const char* Text;
        // The result is cut down to these members: 1-5 and 9 against 2, 9 and 200 leaves 2 and 9.
        TSetOfByte Allowed;
        TSetOfByte Expected;
    };
    // A range has to rise, so 5-5 and 7-3 add nothing, and 250-300 is refused whole instead of
    // being cut at 255. The comma at the end of "1-3," makes an empty last part, which clears the
    // set like any other unreadable part.
    const TRow rows[] = {
        {"1-5, 7", all, ByteSet({7}, {{1, 5}})},
        {" 4 , 6 - 8 ", all, ByteSet({4, 6, 7, 8})},
        {"0-255", all, all},
        {"5-5", all, ByteSet({})},
        {"7-3", all, ByteSet({})},
        {"300", all, ByteSet({})},
        {"250-300", all, ByteSet({})},
        {"99999999999999999999", all, ByteSet({})},
        // A part that is neither number nor range empties what came before
        // it; the parts after it still count.
        {"0, x", all, ByteSet({})},
        {"1, x, 3", all, ByteSet({3})},
        {"1-3,", all, ByteSet({})},
        {"", all, ByteSet({})},
        {"1-5, 9", ByteSet({2, 9, 200}), ByteSet({2, 9})},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(StrToByteSet(QString::fromLatin1(row.Text), row.Allowed), row.Expected);
    }
}

TEST(ValueFormatsTest, ByteSetQueries)
{
    const TSetOfByte set = ByteSet({3, 9});
    EXPECT_EQ(FirstInByteSet(set), 3);
    EXPECT_EQ(LastInByteSet(set), 9);
    EXPECT_EQ(NextInByteSet(set, 0), 3);
    // The search includes the starting number: from 4 it moves up to 9, and from 9 it stays there.
    EXPECT_EQ(NextInByteSet(set, 4), 9);
    EXPECT_EQ(NextInByteSet(set, 9), 9);
    // With no member left the search does not wrap round to 3. It gives 0, the same number a real
    // member 0 would give.
    EXPECT_EQ(NextInByteSet(set, 10), 0);
    EXPECT_EQ(ByteSetCount(set), 2);
    EXPECT_EQ(ByteSetCount(ByteSet({}, {{0, 255}})), 256);
    EXPECT_EQ(LastInByteSet(ByteSet({0, 255})), 255);
}

TEST(ValueFormatsTest, QueriesOnAnEmptySetRaise)
{
    const TSetOfByte empty;
    EXPECT_THROW(FirstInByteSet(empty), EContainerIsEmpty);
    EXPECT_THROW(LastInByteSet(empty), EContainerIsEmpty);
    // Caught by hand because the message is checked as well as the type.
    try {
        NextInByteSet(empty, 0);
        FAIL() << "an empty set has no next member";
    } catch (const EContainerIsEmpty& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Set is empty"));
    }
    EXPECT_EQ(ByteSetCount(empty), 0);
}

TEST(ValueFormatsTest, ByteMaps)
{
    // Empty text means that each entry maps to itself, whereas entries left out of a text with
    // content become 0.
    const TByteMap identity = ParseByteMap(QString());
    for (int k = 0; k < 256; ++k)
        ASSERT_EQ(identity[k], k);

    struct TRow
    {
        const char* Text;
        std::initializer_list<std::pair<int, int>> Entries; // all others 0
    };
    // In a list the first part fills entry 1, and values are held to 0 to 255, so -3 gives 0 and
    // 999 gives 255. A lone number goes to entry 0 and keeps its low byte: 300 gives 44.
    const TRow rows[] = {
        {"4, 5", {{1, 4}, {2, 5}}},
        {"300", {{0, 300 & 0xFF}}},
        {"1,x , -3,999", {{1, 1}, {2, 0}, {3, 0}, {4, 255}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        TByteMap expected{};
        for (const auto& [index, value] : row.Entries)
            expected[index] = static_cast<quint8>(value);
        EXPECT_EQ(ParseByteMap(QString::fromLatin1(row.Text)), expected);
    }

    // Parts beyond entry 255 are dropped.
    QStringList parts;
    for (int i = 1; i <= 300; ++i)
        parts.append(QString::number(i % 200));
    const TByteMap map = ParseByteMap(parts.join(QLatin1Char(',')));
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 1);
    // Entry 255 holds part 255, which is 255 % 200 = 55; parts 256 to 300 have no entry.
    EXPECT_EQ(map[255], 55);
}

TEST(ValueFormatsTest, HourGridsAreDayMajorAndEmptyWhenAllDefault)
{
    THourGrid grid;
    for (auto& day : grid)
        day.fill(true);
    EXPECT_EQ(HourGridToString(grid, true), QString());

    grid[1][3] = false; // Tuesday 03:00 is character 27
    const QString text = HourGridToString(grid, true);
    ASSERT_EQ(text.size(), 168);
    EXPECT_EQ(text.count(QLatin1Char('0')), 1);
    EXPECT_EQ(text[27], QLatin1Char('0'));
    // Read back with the opposite default, so a cell the text failed to set would show up as
    // false.
    EXPECT_EQ(StringToHourGrid(text, false), grid);
    // Measured against false the grid is not uniform either, so all 7 * 24 = 168 cells are
    // written.
    EXPECT_EQ(HourGridToString(grid, false).size(), 168);
}

TEST(ValueFormatsTest, ShortOrOddHourGridTextsKeepTheDefault)
{
    const THourGrid grid = StringToHourGrid(QStringLiteral("1x0"), true);
    EXPECT_TRUE(grid[0][0]);
    // The x turns its cell off although the default is true; the default applies from cell 3 on,
    // where the text has ended.
    EXPECT_FALSE(grid[0][1]);
    EXPECT_FALSE(grid[0][2]);
    EXPECT_TRUE(grid[0][3]);
    EXPECT_TRUE(grid[6][23]);

    // Characters beyond the 168 cells are ignored.
    const THourGrid full = StringToHourGrid(QString(200, QLatin1Char('1')), false);
    // Empty text against true proves that all the cells were switched on.
    EXPECT_EQ(HourGridToString(full, true), QString());
}

} // namespace
