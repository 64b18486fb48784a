/*
 * Pins how JSON trees are written and read: the spelling of numbers and strings, the layout, the
 * decoding of bytes, the errors and the depth limit. Most texts go through Parse, which gives them
 * to the UTF-16 and the UTF-8 reader and wants equal trees or equal errors, so changing one reader
 * alone fails here. Number formatting is held against printf, and number reading against shortest
 * round-trip texts. Both use random values from fixed seeds, so that a failure can be repeated.
 */
#include "Foundation/JsonText.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

// One line, with characters outside ASCII escaped: the first argument of AsJSon turns the layout
// on, the second the escaping.
QString Compact(const TRef<IPersistentStorage>& iNode)
{
    return iNode->AsJSon(false, true);
}

// Parses the text with both readers, which must agree: the UTF-16 one and
// the UTF-8 one on the text's UTF-8 form give equal trees with the same text,
// or raise the same error.
TRef<IPersistentStorage> Parse(const QString& iText)
{
    // Stays empty if the UTF-8 reader raises; the error text is then kept for the comparison
    // below.
    TRef<IPersistentStorage> fromUtf8;
    QString utf8Error;
    try {
        fromUtf8 = ParseJSONUtf8(iText.toUtf8());
    } catch (const EJSONError& e) {
        utf8Error = e.Message();
    }
    try {
        TRef<IPersistentStorage> result = JSONToPersistentStorage(iText);
        // If only the UTF-8 reader failed, the empty reference ends the condition before it is
        // dereferenced, and the failure output shows that reader's error instead of its tree.
        EXPECT_TRUE(fromUtf8 && fromUtf8->Equals(*result) && Compact(fromUtf8) == Compact(result))
            << "UTF-8 reader: " << (fromUtf8 ? Compact(fromUtf8) : utf8Error).toStdString();
        return result;
    } catch (const EJSONError& e) {
        // If the UTF-8 reader accepted the text, its error is still empty and differs from this
        // message, so a one-sided refusal fails as well.
        EXPECT_EQ(utf8Error, e.Message());
        // Passed on, because callers that expect an error check it themselves.
        throw;
    }
}

TEST(JsonTextTest, NumbersUseTheGeneralFormWithFifteenDigits)
{
    struct Row
    {
        double Value;
        const char* Json;
    };
    // Values are rounded to 15 significant digits first, and the form is chosen after that:
    // 999999999999999.9 rounds up and becomes 1E15, and 0.000099999999999999999 becomes 0.0001.
    // Plain notation covers decimal exponents from -4 to 14, so 0.0001 stays plain while 0.00001
    // turns into 1E-5. A plain number without a fraction gets ".0", one with an exponent does not.
    const Row rows[] = {
        {5, "5.0"},
        {0, "0.0"},
        {-0.0, "-0.0"},
        {-17, "-17.0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {12345.678901234567, "12345.6789012346"},
        {123456789012345, "123456789012345.0"},
        {999999999999999, "999999999999999.0"},
        {1e15, "1E15"},
        {1234567890123456, "1.23456789012346E15"},
        {999999999999999.9, "1E15"},
        {1e21, "1E21"},
        {1.5e100, "1.5E100"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {0.00001, "1E-5"},
        {-2.5e-10, "-2.5E-10"},
        {0.000099999999999999999, "0.0001"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {5e-324, "4.94065645841247E-324"},
        // Not finite: JSON has no form for these.
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Json);
        EXPECT_EQ(CreatePersistentNumber(row.Value)->AsJSon(false, true), QLatin1String(row.Json));
        // Neither layout nor escaping changes a number.
        EXPECT_EQ(CreatePersistentNumber(row.Value)->AsJSon(true, false), QLatin1String(row.Json));
    }
    // The bare function leaves out the ".0" that the JSON form adds: 5 gives "5" here and "5.0"
    // above.
    EXPECT_EQ(FormatGeneralNumber(5), QStringLiteral("5"));
    EXPECT_EQ(FormatGeneralNumber(-0.00001), QStringLiteral("-1E-5"));
}

// printf's %.15g rounds the same way; only the exponent is spelt differently.
QString ReferenceGeneralText(double iValue)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.15G", iValue);
    QString result = QString::fromLatin1(text);
    // Takes the plus sign and the leading zeros out of printf's exponent: 1E+15 becomes 1E15, and
    // 1E-05 becomes 1E-5. The last group needs a digit, so the zeros can never use up the whole
    // exponent. Static, so the pattern is built only once for the many calls.
    static const QRegularExpression exponent(QStringLiteral("E([-+])0*(\\d+)$"));
    const QRegularExpressionMatch match = exponent.match(result);
    if (match.hasMatch())
        result.replace(match.capturedStart(), match.capturedLength(),
                       QStringLiteral("E") + (match.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString())
                           + match.captured(2));
    return result;
}

TEST(JsonTextTest, GeneralFormMatchesFifteenDigitRounding)
{
    std::mt19937_64 random(7);
    std::uniform_int_distribution<quint64> bits;
    for (int i = 0; i < 50000; ++i) {
        double value = 0;
        const quint64 pattern = bits(random);
        // Copying raw bits reaches all kinds of doubles, subnormal ones included, which a uniform
        // range would hardly ever produce.
        std::memcpy(&value, &pattern, sizeof value);
        // Infinities and NaN have no digits to compare; their JSON form is checked in the table
        // above.
        if (!std::isfinite(value))
            continue;
        // The bit pattern is printed because it names the failing double exactly.
        ASSERT_EQ(FormatGeneralNumber(value), ReferenceGeneralText(value)) << pattern;
    }
    // Random bits mostly give huge or tiny numbers and so the exponent form. These values of up to
    // a million with two decimals exercise the plain form instead.
    std::uniform_real_distribution<double> everyday(-1e6, 1e6);
    for (int i = 0; i < 50000; ++i) {
        const double value = std::round(everyday(random) * 100) / 100;
        ASSERT_EQ(FormatGeneralNumber(value), ReferenceGeneralText(value)) << value;
    }
}

TEST(JsonTextTest, StringsEscapeControlAndNonAsciiCharacters)
{
    struct Row
    {
        const char16_t* Value;
        const char16_t* Escaped;
        const char16_t* Unescaped;
    };
    const Row rows[] = {
        // Control characters stay escaped in the unescaped form too: raw ones are no JSON.
        {u"\u00E9\t\u0001", u"\"\\u00E9\\t\\u0001\"", u"\"\u00E9\\t\\u0001\""},
        {u"\\/", u"\"\\\\/\"", u"\"\\\\/\""},
        {u"say \"hi\"", u"\"say \\\"hi\\\"\"", u"\"say \\\"hi\\\"\""},
        {u"\b\f\n\r", u"\"\\b\\f\\n\\r\"", u"\"\\b\\f\\n\\r\""},
        {u"\u001F\u007F\u0080\u00FF", u"\"\\u001F\u007F\\u0080\\u00FF\"", u"\"\\u001F\u007F\u0080\u00FF\""},
        {u"\U0001F600", u"\"\\uD83D\\uDE00\"", u"\"\U0001F600\""},
        {u"", u"\"\"", u"\"\""},
    };
    for (const Row& row : rows) {
        const QString value = QString::fromUtf16(row.Value);
        SCOPED_TRACE(value.toStdString());
        const TRef<IPersistentString> node = CreatePersistentString(value);
        EXPECT_EQ(node->AsJSon(false, true), QString::fromUtf16(row.Escaped));
        // Layout adds nothing inside or around a single string.
        EXPECT_EQ(node->AsJSon(true, true), QString::fromUtf16(row.Escaped));
        EXPECT_EQ(node->AsJSon(false, false), QString::fromUtf16(row.Unescaped));
        // Both forms read back to the same text.
        EXPECT_EQ(Parse(node->AsJSon(false, true))->AsString()->GetValue(), value);
        EXPECT_EQ(Parse(node->AsJSon(false, false))->AsString()->GetValue(), value);
    }
}

TEST(JsonTextTest, LayoutOfTheFourForms)
{
    const TRef<IPersistentObject> root = CreatePersistentObject();
    // CreateArray and CreateObject attach the new node to their parent and return it, so what is
    // added to the result appears in the root's text.
    const TRef<IPersistentArray> list = root->CreateArray(QStringLiteral("a"));
    list->AddNumber(1);
    list->AddObject();
    root->CreateObject(QStringLiteral("b"))->SetString(QStringLiteral("c"), QStringLiteral("\u00E9"));
    root->CreateArray(QStringLiteral("e"));

    // Lines end in CR LF, each level indents by two spaces, and no line break follows the last
    // bracket. Members keep the order in which they were added. Empty containers still put their
    // closing bracket on a line of its own, while the compact form gives {} and [].
    EXPECT_EQ(root->AsJSon(true, true), QStringLiteral("{\r\n"
                                                       "  \"a\": [\r\n"
                                                       "    1.0,\r\n"
                                                       "    {\r\n"
                                                       "    }\r\n"
                                                       "  ],\r\n"
                                                       "  \"b\": {\r\n"
                                                       "    \"c\": \"\\u00E9\"\r\n"
                                                       "  },\r\n"
                                                       "  \"e\": [\r\n"
                                                       "  ]\r\n"
                                                       "}"));
    EXPECT_EQ(root->AsJSon(true, false), QStringLiteral("{\r\n"
                                                        "  \"a\": [\r\n"
                                                        "    1.0,\r\n"
                                                        "    {\r\n"
                                                        "    }\r\n"
                                                        "  ],\r\n"
                                                        "  \"b\": {\r\n"
                                                        "    \"c\": \"\u00E9\"\r\n"
                                                        "  },\r\n"
                                                        "  \"e\": [\r\n"
                                                        "  ]\r\n"
                                                        "}"));
    EXPECT_EQ(root->AsJSon(false, true), QStringLiteral("{\"a\":[1.0,{}],\"b\":{\"c\":\"\\u00E9\"},\"e\":[]}"));
    EXPECT_EQ(root->AsJSon(false, false), QStringLiteral("{\"a\":[1.0,{}],\"b\":{\"c\":\"\u00E9\"},\"e\":[]}"));

    EXPECT_EQ(CreatePersistentObject()->AsJSon(false, true), QStringLiteral("{}"));
    EXPECT_EQ(CreatePersistentObject()->AsJSon(true, true), QStringLiteral("{\r\n}"));
    EXPECT_EQ(CreatePersistentArray()->AsJSon(true, false), QStringLiteral("[\r\n]"));
    EXPECT_EQ(CreatePersistentNull()->AsJSon(true, true), QStringLiteral("null"));
    EXPECT_EQ(CreatePersistentBoolean(false)->AsJSon(false, false), QStringLiteral("false"));
}

TEST(JsonTextTest, ParsesEveryKindAndAnyValueAtTheTop)
{
    struct Row
    {
        const char* Text;
        const char* Compact;
    };
    // Numbers come back in the writer's own spelling whatever the input used: -0.5e3 gives -500.0
    // and 1E2 gives 100.0. The sign of -0 survives. Space, tab, CR and LF may surround any token.
    const Row rows[] = {
        {" { \"a\" : [ 1 , 2.5 , -0.5e3 , 1E2 , true , false , null , \"s\" ] } ",
         "{\"a\":[1.0,2.5,-500.0,100.0,true,false,null,\"s\"]}"},
        {"\t\r\n[[],{},[[]]]\n", "[[],{},[[]]]"},
        {"{\"x\":{\"y\":{\"z\":0}}}", "{\"x\":{\"y\":{\"z\":0.0}}}"},
        {"5", "5.0"},
        {"-0", "-0.0"},
        {"\"text\"", "\"text\""},
        {"null", "null"},
        {"true", "true"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(Compact(Parse(QString::fromUtf8(row.Text))), QLatin1String(row.Compact));
    }
}

TEST(JsonTextTest, ResolvesEscapesIncludingSurrogatePairs)
{
    const TRef<IPersistentStorage> node =
        Parse(QStringLiteral("\"\\\"\\\\\\/\\b\\f\\n\\r\\t\\u00e9\\u00C9\\uD83D\\uDE00 end\""));
    EXPECT_EQ(node->AsString()->GetValue(), QString::fromUtf16(u"\"\\/\b\f\n\r\t\u00E9\u00C9\U0001F600 end"));
}

TEST(JsonTextTest, Utf8BytesReadAsTheirDecodedText)
{
    // Ill-formed bytes turn into U+FFFD as the platform's decoder makes them
    // of a whole text: truncated, overlong and surrogate forms, stray
    // continuation bytes, code points past U+10FFFF. A byte-order mark is
    // dropped only at the very start.
    const QByteArray texts[] = {
        "\"Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"",
        "{\"Caf\xC3\xA9\":1,\"Caf\xC3\xA9\":[\"\xC3\xA9\\n\xC3\xA9\"]}",
        "[\"a\xE2\", \"\xE2\x82\", \"\xE2\x82" "A\", \"\xF0\x9F\x98\"]",
        "[\"\xC0\x80\", \"\xC1\xBF\", \"\xE0\x80\xAF\", \"\xED\xA0\x80\", \"\xED\xBF\xBF\"]",
        "[\"\x80\", \"a\x80\x80" "b\", \"\xFE\xFF\", \"\xF4\x90\x80\x80\", \"\xF8\x88\x80\x80\x80\"]",
        "[\"\xEF\xBF\xBE\xEF\xBF\xBF\", \"\xF4\x8F\xBF\xBF\", \"\\u00e9\xE2\x82\\n\"]",
        "\xEF\xBB\xBF[\"\xEF\xBB\xBFx\"]",
        "{\"\xE2\x82\":\"name with a broken byte\"}",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Parse cannot serve here, since it starts from decoded text and the broken bytes would be
        // gone. So the bytes go to the UTF-8 reader directly, and the measure is the UTF-16
        // reader's result for the same bytes decoded as a whole.
        const TRef<IPersistentStorage> expected = JSONToPersistentStorage(QString::fromUtf8(text));
        const TRef<IPersistentStorage> parsed = ParseJSONUtf8(text);
        EXPECT_TRUE(parsed->Equals(*expected));
        EXPECT_EQ(Compact(parsed), Compact(expected));
    }
    // C3 announces a second byte but the closing quote follows. The lone byte becomes one U+FFFD,
    // and the quote must still end the string.
    EXPECT_EQ(ParseJSONUtf8("\"\xE2\x82\xAC\xC3\"")->AsString()->GetValue(), QString::fromUtf16(u"\u20AC\uFFFD"));
    // Within a string the mark is an ordinary character and stays as U+FEFF.
    EXPECT_EQ(ParseJSONUtf8("[\"\xEF\xBB\xBFx\"]")->AsArray()->GetItem(0)->AsString()->GetValue(),
              QString(QChar(0xFEFF)) + QLatin1Char('x'));

    // Bytes from 0x80 outside strings are no JSON.
    for (const char* text : {"[1,\xC3\xA9]", "\xC2\xA0[]", "{\"a\":1}\xE2\x80\xA8", "[\xEF\xBB\xBF]"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(ParseJSONUtf8(text), EJSONError);
        // The decoded forms are refused as well: a no-break space or a line separator is no JSON
        // whitespace, and a byte-order mark counts only at the very start.
        EXPECT_THROW(JSONToPersistentStorage(QString::fromUtf8(text)), EJSONError);
    }
}

TEST(JsonTextTest, NumbersReadBackExactly)
{
    struct Row
    {
        const char* Text;
        double Value;
    };
    // These need correct rounding of the whole text. 9007199254740993 is 2^53 + 1, which no double
    // can hold; it lies midway between two doubles and goes to the even one, 9007199254740992.
    // 1e22 is the largest power of ten that a double holds exactly, so from 1e23 on, multiplying
    // digits by a power of ten can miss by one step. 4.9e-324 must give the smallest subnormal,
    // not zero.
    const Row rows[] = {
        {"0.1", 0.1},
        {"0.30000000000000004", 0.1 + 0.2},
        {"3.14159", 3.14159},
        {"123.456e-5", 123.456e-5},
        {"9007199254740993", 9007199254740993.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1e22", 1e22},
        {"1e23", 1e23},
        {"1.7976931348623157e308", 1.7976931348623157e308},
        {"4.9e-324", 4.9e-324},
        {"0.000000000000000000000000001", 1e-27},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        // Compared exactly on purpose: a result one step off is already wrong.
        EXPECT_EQ(Parse(QString::fromLatin1(row.Text))->AsNumber()->GetValue(), row.Value);
    }

    // Shortest round-trip texts of random doubles over a wide range of magnitudes.
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 20000; ++i) {
        // Magnitudes run from about 1e-30 to 1e31, and every second value is negative.
        const double value = mantissa(random) * std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
        char text[32];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, so a difference below comes from the reader.
        const char* end = std::to_chars(text, text + sizeof text, value).ptr;
        ASSERT_EQ(Parse(QString::fromLatin1(text, end - text))->AsNumber()->GetValue(), value) << text;
    }
}

TEST(JsonTextTest, RepeatedMemberKeepsFirstPositionAndLastValue)
{
    // The second "a" replaces the value 1 by 3 but stays in front of "b", so the names are a, b
    // and not b, a.
    const TRef<IPersistentObject> object = Parse(QStringLiteral("{\"a\":1,\"b\":2,\"a\":3}"))->AsObject();
    EXPECT_EQ(object->GetNamesArray(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(object->FindNumber(QStringLiteral("a"), 0), 3);
}

TEST(JsonTextTest, SyntaxErrorsRaiseUnexpectedJSONValueClass)
{
    // Besides broken structure, this refuses what looser readers accept: trailing commas, single
    // quotes, comments, leading zeros, a plus sign, NaN and Infinity, and a raw tab in a string.
    // Numbers beyond the range of a double are errors as well: 1e400 does not become infinity, nor
    // 1e-400 zero.
    const char* const texts[] = {
        "", "   ", "{", "[", "]", "[1,]", "[,1]", "[1 2]", "{\"a\":1,}", "{\"a\"}", "{\"a\" 1}", "{1:2}", "{'a':1}",
        "[01]", "[1.]", "[.5]", "[+1]", "[1e]", "[1e+]", "[-]", "[--1]", "tru", "nul", "falsey", "NaN", "Infinity",
        "\"abc", "\"a\tb\"", "\"\\x\"", "\"\\u12G4\"", "\"\\u12\"", "\"\\", "1 2", "[1e400]", "[-1e400]", "[1e-400]",
        "{\"a\":1}}", "//c\n1",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        try {
            // Since Parse compares the messages of both readers, the check below holds for each of
            // them.
            Parse(QString::fromLatin1(text));
            ADD_FAILURE() << "parsed";
        } catch (const EJSONError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Unexpected JSON value class"));
        }
    }
}

TEST(JsonTextTest, NestingIsBounded)
{
    // A depth of 2 gives "[[]]", which is also its compact form, so the text can serve as input
    // and as expected output.
    const auto nested = [](int iDepth) {
        return QString(iDepth, QLatin1Char('[')) + QString(iDepth, QLatin1Char(']'));
    };
    // The limit itself is still allowed; one level more is refused.
    EXPECT_EQ(Compact(Parse(nested(cMaxJSONDepth))), nested(cMaxJSONDepth));
    // A million levels would exhaust the stack of a reader that recursed without a limit, so the
    // depth has to be checked on the way down and not after parsing.
    for (int depth : {cMaxJSONDepth + 1, 1000000}) {
        try {
            Parse(nested(depth));
            ADD_FAILURE() << "parsed depth " << depth;
        } catch (const EJSONError& e) {
            // The expected text spells the limit out, so a change of cMaxJSONDepth that alters the
            // message has to be followed here.
            EXPECT_EQ(e.Message(), QStringLiteral("JSON text nested deeper than 512 levels"));
        }
    }
}

} // namespace
