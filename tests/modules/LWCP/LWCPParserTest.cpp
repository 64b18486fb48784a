#include "modules/LWCP/LWCPParser.h"

#include "Foundation/PersistentStorage.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

namespace {

// A parsed list written back compactly: numbers as digits, names bare,
// strings in quotes, lists in brackets, flags as their name alone.
QString Describe(const TLWCPValue& iValue)
{
    switch (iValue.ValueType) {
    case vtNumber:
        return QString::number(iValue.valNumber);
    case vtName:
        return iValue.valName;
    case vtString:
        return u'"' + iValue.valString + u'"';
    case vtList: {
        QStringList elements;
        for (const TLWCPValue& element : iValue.valList)
            elements.append(Describe(element));
        return u'[' + elements.join(u',') + u']';
    }
    case vtNull:
        break;
    }
    return QStringLiteral("null");
}

QString Describe(const std::vector<TLWCPProperty>& iProperties)
{
    QStringList parts;
    for (const TLWCPProperty& property : iProperties)
        parts.append(property.Value.ValueType == vtNull ? property.Name
                                                        : property.Name + u'=' + Describe(property.Value));
    return parts.join(QStringLiteral("; "));
}

// Which exception a text raises, and its message.
QString ErrorOf(const QString& iText)
{
    try {
        ParseLWCPProperties(iText);
    } catch (const ELWCPParseError& error) {
        return QStringLiteral("parse: ") + error.Message();
    } catch (const ELWCPSyntaxError& error) {
        return QStringLiteral("syntax: ") + error.Message();
    } catch (const EConvertError& error) {
        return QStringLiteral("convert: ") + error.Message();
    }
    return QStringLiteral("none");
}

TEST(LWCPParserTest, PropertyListsParseIntoValuesOfEveryKind)
{
    struct TCase
    {
        const char* Text;
        const char* Parsed;
    };
    const TCase cases[] = {
        {"", ""},
        {"    ", ""},
        {"a=1, b=\"x y\", c", "a=1; b=\"x y\"; c"},
        {"a=1,b=[1,2,[x]]", "a=1; b=[1,2,[x]]"},
        // Spaces alone separate properties; a trailing comma is allowed.
        {"a=1 b=2,", "a=1; b=2"},
        {"l=[], m=[1,]", "l=[]; m=[1]"},
        // An escaped quote is one quote; any other backslash stays.
        {R"(s="say \"hi\"", t="a\nb")", R"(s="say "hi""; t="a\nb")"},
        {"$status=ERR, $msg=\"No such line\"", "$status=ERR; $msg=\"No such line\""},
        {"busy=TRUE, caller_id=\"+49 30 1234\"", "busy=TRUE; caller_id=\"+49 30 1234\""},
        {"n=2147483647", "n=2147483647"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(Describe(ParseLWCPProperties(QString::fromUtf8(row.Text))), QString::fromUtf8(row.Parsed));
    }
}

TEST(LWCPParserTest, BadTextsRaiseTheErrorOfTheirKind)
{
    struct TCase
    {
        const char* Text;
        const char* Error;
    };
    const TCase cases[] = {
        {"a=-1", "parse: Syntax error (1)"},
        {"a=1,\tb=2", "parse: Syntax error (1)"},
        {"a.b=1", "parse: Syntax error (1)"},
        {"a=\"open", "parse: Unterminated string"},
        // The closing quote escaped: the string never ends.
        {R"(a="x\")", "parse: Unterminated string"},
        {"a=", "syntax: Syntax error"},
        {"a=[1 2]", "syntax: Syntax error"},
        {"a=[1", "syntax: Syntax error"},
        {"=1", "syntax: Syntax error"},
        {"a=1,,b", "syntax: Syntax error"},
        {"a=1 2", "syntax: Syntax error"},
        {"a=2147483648", "convert: '2147483648' is not a valid integer value"},
        {"a=[99999999999999999999]", "convert: '99999999999999999999' is not a valid integer value"},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ErrorOf(QString::fromUtf8(row.Text)), QString::fromUtf8(row.Error));
    }
}

TEST(LWCPParserTest, PropertiesBecomeATreeWithNamesAndStringsAlike)
{
    const TRef<IPersistentObject> tree = LWCPPropertiesToTree(
        ParseLWCPProperties(QStringLiteral("line=2, state=IDLE, comment=\"Caller\", list=[1,[x]], busy")));
    EXPECT_EQ(tree->AsJSon(false, false),
              QStringLiteral(R"({"line":2.0,"state":"IDLE","comment":"Caller","list":[1.0,["x"]],"busy":null})"));
}

TEST(LWCPParserTest, QuotedValuesReadBackAsTheyWere)
{
    for (const QString& value : {QStringLiteral("plain"), QStringLiteral("with \"quotes\""),
                                 QStringLiteral(R"(back\slash)"), QStringLiteral(R"(\"both\")"), QString()}) {
        SCOPED_TRACE(value.toStdString());
        const std::vector<TLWCPProperty> parsed =
            ParseLWCPProperties(QStringLiteral("v=") + LWCPQuote(value, QStringLiteral("value")) + QStringLiteral(", w=1"));
        ASSERT_EQ(parsed.size(), 2u);
        EXPECT_EQ(parsed[0].Value.valString, value);
    }
}

TEST(LWCPParserTest, AValueEndingInABackslashIsRefusedNotSent)
{
    // Written, its backslash would escape the closing quote and the rest
    // of the line would be read as part of the string.
    try {
        LWCPQuote(QStringLiteral(R"(secret\)"), QStringLiteral("password"));
        FAIL() << "no error";
    } catch (const ELWCPValueError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("password"))) << error.Message().toStdString();
        EXPECT_FALSE(error.Message().contains(QStringLiteral("secret")));
    }
}

} // namespace
