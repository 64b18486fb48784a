/*
 * Runs two tables of values through EncodeIniValue and DecodeIniValue. The first encodes a value,
 * compares the stored text and decodes that same text again, so each row pins both directions. The
 * second gives the decoder hand-written text alone. A value with line breaks is stored on a single
 * line, as the mark **multiline** and a comma list with an item for each line.
 */
#include "Classes/Config/IniValueEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(IniValueEncodingTest, EncodesAndDecodesTheStoredForms)
{
    struct Row
    {
        const char* Name;
        QString Value;
        QString Stored;
        // Separate from Value because a round trip need not be exact: multi-line text comes back
        // with CRLF after each line, the last included, so "a\rb" would return as "a\r\nb\r\n".
        QString ReadBack;
    };
    // Outer quotes appear on a single-line value where bare text would read back differently: " x"
    // has an outer blank and "\"q\"" already has quotes at both ends. Within the comma list,
    // quotes in an item are doubled as well.
    const Row rows[] = {
        {"plain", QStringLiteral("plain text"), QStringLiteral("plain text"), QStringLiteral("plain text")},
        {"empty", QString(), QString(), QString()},
        {"leading blank", QStringLiteral(" x"), QStringLiteral("\" x\""), QStringLiteral(" x")},
        {"trailing tab", QStringLiteral("x\t"), QStringLiteral("\"x\t\""), QStringLiteral("x\t")},
        {"quoted", QStringLiteral("\"q\""), QStringLiteral("\"\"q\"\""), QStringLiteral("\"q\"")},
        {"two quotes", QStringLiteral("\"\""), QStringLiteral("\"\"\"\""), QStringLiteral("\"\"")},
        {"one quote", QStringLiteral("\""), QStringLiteral("\""), QStringLiteral("\"")},
        {"inner quote", QStringLiteral("a\"b"), QStringLiteral("a\"b"), QStringLiteral("a\"b")},
        {"multi-line without final break", QStringLiteral("one\r\ntwo words\rthree,four"),
         QStringLiteral("**multiline**one,\"two words\",\"three,four\""),
         QStringLiteral("one\r\ntwo words\r\nthree,four\r\n")},
        {"multi-line with final break", QStringLiteral("a\r\n"), QStringLiteral("**multiline**a"), QStringLiteral("a\r\n")},
        {"only a line break", QStringLiteral("\r\n"), QStringLiteral("**multiline**\"\""), QStringLiteral("\r\n")},
        {"empty lines inside", QStringLiteral("a\r\n\r\n\"b\""), QStringLiteral("**multiline**a,,\"\"\"b\"\"\""),
         QStringLiteral("a\r\n\r\n\"b\"\r\n")},
        {"leading blank line", QStringLiteral(" a\rb"), QStringLiteral("**multiline**\" a\",b"), QStringLiteral(" a\r\nb\r\n")},
        // A bare LF is a line break too, so it cannot split the stored line.
        {"bare line feed", QStringLiteral("x\n[Injected]\nKey=1"), QStringLiteral("**multiline**x,[Injected],Key=1"),
         QStringLiteral("x\r\n[Injected]\r\nKey=1\r\n")},
        // A NUL is a blank to the comma form: unquoted it would split its line.
        {"NUL inside a line", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b\r\nc"),
         QStringLiteral("**multiline**\"a") + QChar(u'\0') + QStringLiteral("b\",c"),
         QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b\r\nc\r\n")},
        {"single line that looks multi-line", QStringLiteral("**multiline**a,b"), QStringLiteral("**multiline**a,b"),
         QStringLiteral("a\r\nb\r\n")},
    };
    for (const Row& row : rows) {
        // A failed EXPECT does not end the loop, so the trace is what names the failing row.
        SCOPED_TRACE(row.Name);
        const QString stored = EncodeIniValue(row.Value);
        EXPECT_EQ(stored, row.Stored);
        EXPECT_FALSE(stored.contains(u'\r') || stored.contains(u'\n'));
        // Decodes what the encoder really gave, not row.Stored.
        EXPECT_EQ(DecodeIniValue(stored), row.ReadBack);
    }
}

TEST(IniValueEncodingTest, DecodesHandWrittenCommaForms)
{
    struct Row
    {
        const char* Name;
        QString Stored;
        QString Value;
    };
    // Blanks around a comma add no empty item, but a final comma does. Outer quotes come off
    // before the mark is looked for, so a quoted mark still counts.
    const Row rows[] = {
        {"blanks separate items", QStringLiteral("**multiline** a  b ,c"), QStringLiteral("a\r\nb\r\nc\r\n")},
        {"final comma adds an empty item", QStringLiteral("**multiline**a,"), QStringLiteral("a\r\n\r\n")},
        {"unclosed quote runs to the end", QStringLiteral("**multiline**\"a,b"), QStringLiteral("a,b\r\n")},
        {"nothing after the mark", QStringLiteral("**multiline**"), QString()},
        {"mark inside quotes", QStringLiteral("\"**multiline**x\""), QStringLiteral("x\r\n")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(DecodeIniValue(row.Stored), row.Value);
    }
}

} // namespace
