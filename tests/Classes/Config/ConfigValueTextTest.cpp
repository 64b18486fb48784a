/*
 * Checks the conversions between single values and their stored text: integers, floats, on/off
 * flags, colours and passwords. Text that cannot be read as a number or colour gives the caller's
 * default, so the tables use defaults that differ from the valid results. Float conversions run
 * under a German locale to show that writing keeps to the dot.
 */
#include "Classes/Config/ConfigValueText.h"
#include "Support/ScopedLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ConfigValueTextTest, IntegersReadInTheStoredForms)
{
    struct Row
    {
        const char* Text;
        int Expected;
    };
    // Leading spaces are accepted, but a trailing space or a leading tab is not. Hexadecimal text
    // may use all 32 bits, so $FF00000F turns negative, while decimal 2147483648 is one above the
    // largest int and gives the default.
    const Row rows[] = {
        {"42", 42},          {"  -42", -42},       {"+7", 7},           {"$1F", 31},
        {"x1f", 31},         {"X1F", 31},          {"0x10", 16},        {"0X10", 16},
        {"-$10", -16},       {"$FF00000F", static_cast<int>(0xFF00000F)},
        {"2147483647", 2147483647},                {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", -1},  {"$100000000", -1},   {"42 ", -1},         {"4 2", -1},
        {"abc", -1},         {"", -1},             {"-", -1},           {"$", -1},
        {"0x", -1},          {"\t1", -1},          {"1.5", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(ConfigStrToIntDef(QString::fromLatin1(row.Text), -1), row.Expected);
    }
    EXPECT_EQ(IntToConfigStr(-12), QStringLiteral("-12"));
}

TEST(ConfigValueTextTest, FloatsUseTheGeneralFormWithADotWhateverTheLocale)
{
    const TScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    struct Row
    {
        double Value;
        const char* Text;
    };
    // With at most 15 digits 0.1 + 0.2 becomes 0.3. 123456789012345 still fits, and 1e15, which
    // would need 16 digits, changes to the exponent form.
    const Row rows[] = {
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {0, "0"},
        {1234567.25, "1234567.25"},
        {100, "100"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {0.00001, "0.00001"},
        {1.5e-7, "1.5E-7"},
        {0.1 + 0.2, "0.3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_EQ(FloatToConfigStr(row.Value), QString::fromLatin1(row.Text));
        // 15 digits: the text reads back as the value it shows, not always the exact double.
        EXPECT_EQ(ConfigStrToFloatDef(QString::fromLatin1(row.Text), -99), QString::fromLatin1(row.Text).toDouble());
    }
    // A comma is read as the decimal mark as well as a dot.
    EXPECT_DOUBLE_EQ(ConfigStrToFloatDef(QStringLiteral("0,25"), -1), 0.25);
    EXPECT_DOUBLE_EQ(ConfigStrToFloatDef(QStringLiteral("0.25"), -1), 0.25);
    EXPECT_DOUBLE_EQ(ConfigStrToFloatDef(QStringLiteral("half"), -1), -1);
    EXPECT_DOUBLE_EQ(ConfigStrToFloatDef(QString(), -1), -1);
}

TEST(ConfigValueTextTest, OnOffIsTrueOnlyForOnAndTrue)
{
    EXPECT_EQ(OnOffToConfigStr(true), QStringLiteral("on"));
    EXPECT_EQ(OnOffToConfigStr(false), QStringLiteral("off"));
    for (const char* text : {"on", "true"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(ConfigStrIsOn(QString::fromLatin1(text)));
    }
    // The comparison is exact: other case, the digit 1 and a leading space all count as off.
    for (const char* text : {"On", "TRUE", "1", "yes", "off", "", " on"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ConfigStrIsOn(QString::fromLatin1(text)));
    }
}

TEST(ConfigValueTextTest, ColorsAndPasswords)
{
    EXPECT_EQ(ColorToConfigStr(0x0000FF), QStringLiteral("#FF0000"));
    EXPECT_EQ(ColorToConfigStr(clNone), QString());
    // A system colour is written as its RGB value.
    EXPECT_EQ(ColorToConfigStr(clSystemColor | 5), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(ConfigStrToColorDef(QStringLiteral("#fff"), 1), 0xF0F0F0);
    // The bytes change order: red 12 ends up lowest and blue 56 highest.
    EXPECT_EQ(ConfigStrToColorDef(QStringLiteral("#123456"), 1), 0x563412);
    EXPECT_EQ(ConfigStrToColorDef(QStringLiteral("255"), 1), 255);
    EXPECT_EQ(ConfigStrToColorDef(QStringLiteral("x10"), 1), 16);
    EXPECT_EQ(ConfigStrToColorDef(QString(), 1), 1);
    // Colour names are not resolved at this level, although ReadColor of the list accepts
    // LightRed.
    EXPECT_EQ(ConfigStrToColorDef(QStringLiteral("LightRed"), 1), 1);

    EXPECT_EQ(PasswordToConfigStr(QStringLiteral("s\u00E9cret")), QStringLiteral("base64:c8OpY3JldA=="));
    EXPECT_EQ(ConfigStrToPassword(QStringLiteral("base64:c8OpY3JldA==")), QStringLiteral("s\u00E9cret"));
    // Text without the prefix is taken as it stands, so a password can be entered in plain form.
    EXPECT_EQ(ConfigStrToPassword(QStringLiteral("typed by hand")), QStringLiteral("typed by hand"));
    // The asterisk is not a Base64 character, so the whole text is returned, prefix included.
    EXPECT_EQ(ConfigStrToPassword(QStringLiteral("base64:not*base64")), QStringLiteral("base64:not*base64"));
}

} // namespace
