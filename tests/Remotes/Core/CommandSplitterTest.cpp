/*
 * Runs texts through SplitCommands and SplitCommandText and compares the lists that come back. The
 * first skips empty parts, trims blanks and control characters and lets a quoted part keep its
 * separators, while the second keeps empty parts and outer blanks.
 */
#include "Remotes/Core/CommandSplitter.h"

#include <gtest/gtest.h>

// A quote opens a quoted part only as the first character of that part. In the row with "; "
// before the quote, the blank comes first, so the text splits at both semicolons and the quotes
// stay in the results.
TEST(CommandSplitterTest, TextsSplitIntoTheirCommands)
{
    const struct
    {
        const char* Name;
        QString Text;
        QStringList Commands;
    } rows[] = {
        {"one command", QStringLiteral("PLAYLIST 1 NEXT"), {QStringLiteral("PLAYLIST 1 NEXT")}},
        {"trimmed without a separator", QStringLiteral("  PLAYLIST 1 NEXT \t"), {QStringLiteral("PLAYLIST 1 NEXT")}},
        {"quotes stay without a separator", QStringLiteral("SYSTEMLOG \"x\""), {QStringLiteral("SYSTEMLOG \"x\"")}},
        {"empty parts skipped", QStringLiteral("A; ;B;"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"a quoted part keeps its separator", QStringLiteral("\"X;Y\";Z"), {QStringLiteral("X;Y"), QStringLiteral("Z")}},
        {"a quoted part alone", QStringLiteral("\"X;Y\""), {QStringLiteral("X;Y")}},
        {"doubled quotes stand for one", QStringLiteral("\"A\"\"B\";C"), {QStringLiteral("A\"B"), QStringLiteral("C")}},
        {"a quote after a blank opens nothing", QStringLiteral("; \"X;Y\""),
         {QStringLiteral("\"X"), QStringLiteral("Y\"")}},
        {"after the closing quote a part of its own", QStringLiteral("\"A\"bc;D"),
         {QStringLiteral("A"), QStringLiteral("bc"), QStringLiteral("D")}},
        {"an unclosed quote runs to the end", QStringLiteral("A;\"B;C"), {QStringLiteral("A"), QStringLiteral("B;C")}},
        {"control characters trimmed", QStringLiteral("\r\nA\x01;\tB\n"), {QStringLiteral("A"), QStringLiteral("B")}},
        {"blanks only", QStringLiteral("   "), {}},
        {"empty", QString(), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(SplitCommands(row.Text), row.Commands);
    }
}

// Without quotes, n separators give n + 1 parts: "A;;B" has two and gives three, a lone ";" gives
// two empty ones.
TEST(CommandSplitterTest, EveryEmptyPartCounts)
{
    EXPECT_EQ(SplitCommandText(QStringLiteral("A;;B")), (QStringList{"A", "", "B"}));
    EXPECT_EQ(SplitCommandText(QStringLiteral("A;")), (QStringList{"A", ""}));
    EXPECT_EQ(SplitCommandText(QStringLiteral(";")), (QStringList{"", ""}));
    EXPECT_EQ(SplitCommandText(QStringLiteral(" A ")), (QStringList{" A "}));
}
