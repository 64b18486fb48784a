/*
 * Checks how lengths of time in seconds are written as text and read back. FormatDurationEx and
 * FormatDuration follow a format string, and FormatSecondsHMS has a fixed layout. Of the two
 * readers, ParseDuration gives 0 for text it does not understand, while ParseTimeValue takes more
 * forms and returns the caller's fallback. Both raise an error when a well-formed number is too
 * large.
 */
#include "Foundation/DurationTools.h"

#include "Foundation/Exceptions.h"
#include "lib/Foundation/DateTimeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(DurationToolsTest, FormatForms)
{
    // The time separator comes from the locale, so the expected colons need a fixed one.
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct TRow
    {
        const char* Format;
        bool Strip;
        bool Round;
        double Seconds;
        const char* Expected;
    };
    // Stripping takes one leading zero, so "00:01:05" becomes "0:01:05". With a ! inside the
    // format, leading zeros and separators go up to that mark at most: "hh:nn:!ss" gives "1:05"
    // for 65 seconds and "05" for 5. A mark at the very start acts as if it were absent, and
    // without stripping it is simply left out of the result.
    const TRow rows[] = {
        {"hh:nn:ss", false, false, 65.0, "00:01:05"},
        {"hh:nn:ss", true, false, 65.0, "0:01:05"},
        {"hh:nn:ss", true, false, 0.0, "0:00:00"},
        {"nn:ss", true, false, 5.0, "0:05"},
        {"hh:nn:!ss", true, false, 65.0, "1:05"},
        {"hh:nn:!ss", true, false, 5.0, "05"},
        {"hh:nn:!ss", true, false, 0.0, "00"},
        {"hh:nn:!ss", true, false, 3725.0, "1:02:05"},
        {"hh:nn:!ss", true, false, 36000.0, "10:00:00"},
        {"hh:nn:!ss", false, false, 65.0, "00:01:05"},
        {"hh:!nn:ss", true, false, 5.0, "00:05"},
        {"!ss.v", true, false, 1.23, "1.23"},
        {"nn:ss.!u", true, false, 0.25, "2"},
        {"hhh:nn:ss", true, false, 90000.0, "25:00:00"},
        {"hhh:nn", false, false, 129600.0, "36:00"},
        {"sss", false, false, 90.0, "90"},
        {"nn:ss", false, true, 61.75, "01:02"},
        {"nn:ss", false, false, 61.75, "01:01"},
        {"nn:ss.u", false, true, 61.75, "01:01.7"},
        {"hh:nn:ss", true, true, 59.5, "0:01:00"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(QStringLiteral("%1 strip=%2 round=%3 %4 s").arg(QString::fromUtf8(row.Format)).arg(row.Strip)
                         .arg(row.Round).arg(row.Seconds).toStdString());
        EXPECT_EQ(FormatDurationEx(QString::fromUtf8(row.Format), row.Strip, row.Round, row.Seconds),
                  QString::fromUtf8(row.Expected));
        // FormatDuration has no rounding argument and must match the unrounded form, so rows that
        // ask for rounding are left out.
        if (!row.Round) {
            EXPECT_EQ(FormatDuration(QString::fromUtf8(row.Format), row.Strip, row.Seconds), QString::fromUtf8(row.Expected));
        }
    }
}

TEST(DurationToolsTest, SecondsHMS)
{
    struct TRow
    {
        double Seconds;
        const char* Expected;
    };
    // Rounding comes before the split into fields, so 3599.6 carries through to "01:00:00". Hours
    // keep counting past 24 and past two digits. The sign is decided after rounding: -0.4 becomes
    // zero and has no minus.
    const TRow rows[] = {
        {0.0, "00:00:00"},     {59.4, "00:00:59"},      {59.5, "00:01:00"},      {3599.6, "01:00:00"},
        {3723.0, "01:02:03"},  {90000.0, "25:00:00"},   {360000.0, "100:00:00"}, {-65.0, "-00:01:05"},
        {-0.4, "00:00:00"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Seconds);
        EXPECT_EQ(FormatSecondsHMS(row.Seconds), QString::fromUtf8(row.Expected));
    }
    EXPECT_THROW(FormatSecondsHMS(std::numeric_limits<double>::quiet_NaN()), EConvertError);
    EXPECT_THROW(FormatSecondsHMS(std::numeric_limits<double>::infinity()), EConvertError);
}

TEST(DurationToolsTest, ParseForms)
{
    struct TRow
    {
        const char* Text;
        double Seconds;
    };
    // Fields may go past 59: "1:90:00" is 3600 + 5400 = 9000 seconds. Digits after the third
    // decimal are cut, not rounded, so "3.4567" counts as 3.456.
    const TRow rows[] = {
        // Seconds, minutes:seconds, hours:minutes:seconds, each with a fraction.
        {"90", 90.0},
        {"0", 0.0},
        {"1.5", 1.5},
        {"1.05", 1.05},
        {"1.12345", 1.123},
        {"007", 7.0},
        {"1:2:3.4567", 3723.456},
        {"1:30", 90.0},
        {"1:30.25", 90.25},
        {"0:75", 75.0},
        {"1:02:03", 3723.0},
        {"1:02:03.5", 3723.5},
        {"1:90:00", 9000.0},
        {"100:00:00", 360000.0},
        // Anything else is 0.
        {"1.5.3", 0.0},
        {"1:2:3:4", 0.0},
        {"1:2:3:", 0.0},
        {"1::3", 0.0},
        {"1.5:30", 0.0},
        {"\xd9\xa1", 0.0},
        {"1,5", 0.0},
        {"-5", 0.0},
        {" 1:30", 0.0},
        {"1:30 ", 0.0},
        {"1.", 0.0},
        {".5", 0.0},
        {"1:", 0.0},
        {"abc", 0.0},
        {"", 0.0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_DOUBLE_EQ(ParseDuration(QString::fromUtf8(row.Text)), row.Seconds);
    }
    // A number that is too large raises an error instead of giving 0, both as plain seconds and as
    // a later field.
    EXPECT_THROW(ParseDuration(QStringLiteral("99999999999")), EConvertError);
    EXPECT_THROW(ParseDuration(QStringLiteral("1:99999999999")), EConvertError);
}

TEST(DurationToolsTest, TimeValueForms)
{
    // Negative so that it cannot be mistaken for a parsed zero.
    const double fallback = -1.0;
    struct TRow
    {
        const char* Text;
        double Seconds;
    };
    // With colons, the fields after the first need two digits, and a fraction is accepted only
    // when hours are present, so "1:5" and "1:30.5" give the fallback. The switch to small units
    // comes just above 10000: "10000" is 10000 seconds, but "10001" is 0.0010001. The very long
    // count does not fit in 64 bits and must still be converted.
    const TRow rows[] = {
        {"1:30", 90.0},
        {"1:02:03", 3723.0},
        {"1:02:03.250", 3723.25},
        {"0:90:00", 5400.0},
        {"596523:00:00", 2147482800.0},
        // Plain counts above 10000 are 100-nanosecond units.
        {"20000000", 2.0},
        {"10001", 0.0010001},
        {"10000", 10000.0},
        {"90", 90.0},
        {"123456789012345678901234", 123456789012345678901234.0 / 10000000.0},
        // Decimal numbers with either separator.
        {"1,5", 1.5},
        {"1.5", 1.5},
        {"-2.5", -2.5},
        // Nothing parses.
        {"1:30.5", fallback},
        {"1:5", fallback},
        {"1:30:", fallback},
        {"abc", fallback},
        {"", fallback},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_DOUBLE_EQ(ParseTimeValue(QString::fromUtf8(row.Text), fallback), row.Seconds);
    }
    // 600000 hours are 2160000000 seconds and 40000000 minutes are 2400000000, both above the
    // signed 32-bit limit of 2147483647. The accepted 596523 hours stay just below it.
    EXPECT_THROW(ParseTimeValue(QStringLiteral("600000:00:00"), fallback), EConvertError);
    EXPECT_THROW(ParseTimeValue(QStringLiteral("40000000:00"), fallback), EConvertError);
}

TEST(DurationToolsTest, TimeValuesIgnoreTheLocale)
{
    // German writes decimals with a comma, yet the dot has to work here too, because both readers
    // ignore the current locale.
    const TScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(ParseTimeValue(QStringLiteral("1,5"), 0.0), 1.5);
    EXPECT_DOUBLE_EQ(ParseTimeValue(QStringLiteral("1.5"), 0.0), 1.5);
    EXPECT_DOUBLE_EQ(ParseTimeValue(QStringLiteral("1:02:03.250"), 0.0), 3723.25);
    EXPECT_DOUBLE_EQ(ParseDuration(QStringLiteral("1:02:03.5")), 3723.5);
}

TEST(DurationToolsTest, FormattedDurationsParseBack)
{
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Runs past 24 hours, so the format needs hhh to keep all the hours; hh would start again at
    // each new day.
    for (double seconds = 0.0; seconds < 100000.0; seconds += 123.4) {
        SCOPED_TRACE(seconds);
        const QString text = FormatDuration(QStringLiteral("hhh:nn:ss.zzz"), true, seconds);
        // The text holds whole milliseconds, so it may be off by up to half of one. Both readers
        // must accept it even after stripping has shortened the hours to one digit.
        EXPECT_NEAR(ParseDuration(text), seconds, 0.0005);
        EXPECT_NEAR(ParseTimeValue(text, -1.0), seconds, 0.0005);
    }
}

} // namespace
