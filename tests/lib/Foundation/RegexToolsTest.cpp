/*
 * Checks the regular expression helpers: matching with captured groups, plain matching, groups
 * returned as a string list, and splitting. Captures start with the whole match, and groups that
 * took no part become empty strings. A failed match leaves an empty result, even if the caller's
 * variable held something before. A pattern that can't be compiled raises an exception rather than
 * counting as no match.
 */
#include "Foundation/RegexTools.h"

#include "Foundation/StringsAdapter.h"

#include <gtest/gtest.h>

namespace {

TEST(RegexToolsTest, MatchValuesHoldEveryGroupWholeMatchFirst)
{
    TRegExValues values;
    ASSERT_TRUE(RegExMatchValues(QStringLiteral("track 12 of 30"), QStringLiteral("(\\d+) of (\\d+)"), values));
    EXPECT_EQ(values.Strings, (QStringList{"12 of 30", "12", "30"}));
    // The whole match and two groups give the indexes 0 to 2. An index outside that range, above
    // or below, gives an empty string instead of an error.
    EXPECT_EQ(values.GetCount(), 3);
    EXPECT_EQ(values.GetString(2), "30");
    EXPECT_EQ(values.GetString(3), "");
    EXPECT_EQ(values.GetString(-1), "");
}

TEST(RegexToolsTest, GroupsOutsideTheMatchAreEmpty)
{
    TRegExValues values;
    ASSERT_TRUE(RegExMatchValues(QStringLiteral("ab"), QStringLiteral("(a)(x)?(y)?"), values));
    // The pattern has three groups, so four entries are expected. Those for x and y stay in the
    // list as empty strings, though neither took part in the match, so indexes keep their meaning.
    EXPECT_EQ(values.Strings, (QStringList{"a", "a", "", ""}));
}

TEST(RegexToolsTest, NoMatchClearsTheValues)
{
    TRegExValues values;
    // Old content is put in first to show that a failed match removes it.
    values.Strings = {"stale"};
    EXPECT_FALSE(RegExMatchValues(QStringLiteral("abc"), QStringLiteral("^b"), values));
    EXPECT_EQ(values.GetCount(), 0);
}

TEST(RegexToolsTest, OptionsApply)
{
    TRegExValues values;
    // Without options matching is case sensitive. With the option the captured text keeps the case
    // of the input, "B", not that of the pattern.
    EXPECT_FALSE(RegExMatchValues(QStringLiteral("ABC"), QStringLiteral("b"), values));
    EXPECT_TRUE(RegExMatchValues(QStringLiteral("ABC"), QStringLiteral("b"),
                                 QRegularExpression::CaseInsensitiveOption, values));
    EXPECT_EQ(values.Strings, QStringList{"B"});
}

TEST(RegexToolsTest, MatchesSearchesAnywhereUnlessAnchored)
{
    EXPECT_TRUE(RegexMatches(QStringLiteral("b+"), QStringLiteral("abbc")));
    EXPECT_FALSE(RegexMatches(QStringLiteral("^b+"), QStringLiteral("abbc")));
    // A letter outside ASCII has to work in both the pattern and the text.
    EXPECT_TRUE(RegexMatches(QStringLiteral("\u00E9"), QStringLiteral("caf\u00E9")));
}

TEST(RegexToolsTest, InvalidPatternRaisesNamingIt)
{
    try {
        RegexMatches(QStringLiteral("(unclosed"), QStringLiteral("x"));
        FAIL() << "no exception";
    } catch (const ERegularExpressionError& error) {
        EXPECT_TRUE(error.Message().contains("(unclosed")) << error.Message().toStdString();
    }
    TRegExValues values;
    EXPECT_THROW(RegExMatchValues(QStringLiteral("x"), QStringLiteral("[a-"), values), ERegularExpressionError);
}

TEST(RegexToolsTest, MatchGroupsAlwaysGiveANewList)
{
    TRef<IStrings> groups;
    ASSERT_TRUE(RegexMatchGroups(QStringLiteral("(\\w+)=(\\d+)?"), QStringLiteral("x: gain="), groups));
    // The search skips "x: ", and the optional number after "=" is missing, so its group is an
    // empty string at the end of the list.
    EXPECT_EQ(groups->ToStringArray(), (QStringList{"gain=", "gain", ""}));

    // Holding on to the first list keeps its address in use, so the comparison below can't mistake
    // a new list for the old one.
    const TRef<IStrings> previous = groups;
    EXPECT_FALSE(RegexMatchGroups(QStringLiteral("^\\d"), QStringLiteral("x"), groups));
    ASSERT_TRUE(groups);
    EXPECT_FALSE(groups == previous);
    EXPECT_EQ(groups->GetCount(), 0);
}

TEST(RegexToolsTest, SplitKeepsEmptyPartsButNotForAnEmptyText)
{
    struct TRow { const char* Name; QString Text; QStringList Expected; };
    // Three separators in "a;; b;" give four parts, including the empty one at the end, and the
    // blank before b stays. An empty text gives no parts at all, not one empty part.
    const TRow rows[] = {
        {"plain", "a;b", {"a", "b"}},
        {"empty parts and blanks kept", "a;; b;", {"a", "", " b", ""}},
        {"no match", "ab", {"ab"}},
        {"empty text", "", {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(RegexSplit(QStringLiteral(";"), row.Text)->ToStringArray(), row.Expected);
    }
    // Here the blanks belong to the separator, so they vanish from the parts.
    EXPECT_EQ(RegexSplit(QStringLiteral("\\s*,\\s*"), QStringLiteral("1 , 2,3"))->ToStringArray(),
              (QStringList{"1", "2", "3"}));
    EXPECT_THROW(RegexSplit(QStringLiteral("("), QStringLiteral("x")), ERegularExpressionError);
}

} // namespace
