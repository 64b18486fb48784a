/*
 * Checks how date and time values are turned into text by format strings, and how signed times are
 * read back. Tests whose output contains names, separators or default layouts set a fixed locale
 * first, and those that depend on epoch seconds also fix the time zone. Most formatting checks go
 * through ExpectFormats, which turns rounding off; rounding, offsets and signed times have tables
 * of their own.
 */
#include "Foundation/DateTimeFormat.h"

#include "Foundation/Exceptions.h"
#include "lib/Foundation/DateTimeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TDateTime At(int iYear, int iMonth, int iDay, int iHour = 0, int iMinute = 0, int iSecond = 0, int iMSec = 0)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, iSecond, iMSec});
}

struct TFormatRow
{
    const char* Format;
    const char* Expected;
};

// Passes false for rounding, so fractions of a second in iValue reach the formatter unchanged. The
// trace names the format of a failing row.
void ExpectFormats(TDateTime iValue, std::initializer_list<TFormatRow> iRows)
{
    for (const TFormatRow& row : iRows) {
        SCOPED_TRACE(row.Format);
        EXPECT_EQ(FormatDateTimeEx(QString::fromUtf8(row.Format), false, iValue), QString::fromUtf8(row.Expected));
    }
}

TEST(DateTimeFormatTest, PlatformTokens)
{
    // An m token means minutes when it follows an hour token, even across a space, and the month
    // otherwise: "h mm" gives "13 05" but "mm hh" gives "02 13". An am/pm marker switches the
    // hours to the 12-hour clock, unless it stands in quotes.
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // A Friday afternoon.
    ExpectFormats(At(2024, 2, 9, 13, 5, 7, 9), {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-02-09 13:05:07.009"},
        {"YYYY-MM-DD HH:NN:SS", "2024-02-09 13:05:07"},
        {"d.m.yy h:n:s", "9.2.24 13:5:7"},
        {"y", "24"},
        {"yyy", "2024"},
        {"hh:mm", "13:05"},
        {"h mm", "13 05"},
        {"mm hh", "02 13"},
        {"ddd, d mmm", "Fri, 9 Feb"},
        {"dddd d mmmm", "Friday 9 February"},
        {"z|zz|zzz|zzzz", "9|09|009|009"},
        {"h:nn am/pm", "1:05 pm"},
        {"hh AM/PM", "01 PM"},
        {"hh 'am/pm'", "13 am/pm"},
        {"h:nn a/p", "1:05 p"},
        {"h:nn A/P", "1:05 P"},
        {"h:nn:ss ampm", "1:05:07 PM"},
        {"hh:nn:ss", "13:05:07"},
        {"d/m", "9/2"},
        {"'yyyy' \"hh\" hh", "yyyy hh 13"},
        {"'endless", "endless"},
        {"[x] #1", "[x] #1"},
        {"ddddd", "2/9/24"},
        {"t", "1:05 PM"},
        {"tt", "1:05:07 PM"},
    });
    // Hour 0 must show as 12 on the 12-hour clock, with and without a leading zero.
    ExpectFormats(At(2024, 2, 9, 0, 30),
                  {{"h:nn am/pm", "12:30 am"}, {"hh:nn AM/PM", "12:30 AM"}, {"h ampm", "12 AM"}, {"h a/p", "12 a"}});
}

TEST(DateTimeFormatTest, SeparatorsAndNamesFollowTheLocale)
{
    const TScopedLocale locale(QLocale(QLocale::German, QLocale::Germany));
    ExpectFormats(At(2024, 2, 9, 13, 5, 7), {
        {"dd/mm/yyyy hh:nn", "09.02.2024 13:05"},
        {"dddd, d. mmmm", "Freitag, 9. Februar"},
        {"tt", "13:05:07"},
        {"ddddd", "09.02.24"},
    });
    // Shadows the German locale until the end of the test. Locals are destroyed in reverse order,
    // so the Finnish one is undone first.
    const TScopedLocale finnish(QLocale(QLocale::Finnish, QLocale::Finland));
    ExpectFormats(At(2024, 2, 9, 13, 5, 7), {{"hh:nn:ss", "13.05.07"}});
}

TEST(DateTimeFormatTest, ISOTokens)
{
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Friday 2024-02-09: ISO weekday 5, day 40 of the year, week 6.
    ExpectFormats(At(2024, 2, 9), {
        {"e", "5"},
        {"E", "5"},
        {"f|ff|fff", "40|40|040"},
        {"w|ww|W", "6|06|6"},
        {"i|ii|iii|iiii", "2024|24|2024|2024"},
        {"'e f w i'", "e f w i"},
    });
    // Sunday 2021-01-03 belongs to week 53 of 2020.
    ExpectFormats(At(2021, 1, 3), {{"iiii-'W'ww-e", "2020-W53-7"}, {"fff", "003"}});
}

TEST(DateTimeFormatTest, ExtraTokensAreReplacedFirst)
{
    const TScopedTimeZone zone("Europe/Berlin");
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    // Noon in Berlin in July is 10:00 UTC, which gives 1719828000. The tokens u and v cut the 789
    // milliseconds to 7 and 78 instead of rounding them.
    ExpectFormats(At(2024, 7, 1, 12, 0, 0, 789), {
        {"epoch", "1719828000"},
        {"'epoch'", "1719828000"},
        {"ss.u", "00.7"},
        {"ss.v", "00.78"},
        {"ss.zzz", "00.789"},
    });
    // In winter Berlin is one hour ahead of UTC, so this midnight lies 3600 seconds before
    // 1704067200, the UTC midnight of the same date.
    ExpectFormats(At(2024, 1, 1), {{"epoch", "1704063600"}});
    // Plain text replacement: a "u" in quoted text is the tenths too.
    ExpectFormats(SecondsToDateTime(0.5), {{"'Duration' ss", "D5ration 00"}});

    // The tokens hhh and sss count the whole value instead of wrapping at a day or a minute: 1.5
    // days are 36 hours or 129600 seconds.
    ExpectFormats(TDateTime(1.5), {{"hhh:nn", "36:00"}, {"sss", "129600"}});
    // In "ssss" the first three letters become the total 90, and the s left over prints the
    // seconds field of 00:01:30, which is 30.
    ExpectFormats(SecondsToDateTime(90.0), {{"sss", "90"}, {"hhh", "00"}, {"ssss", "9030"}});
    ExpectFormats(SecondsToDateTime(-5.0), {{"sss", "-5"}});
}

TEST(DateTimeFormatTest, WholeSecondsNeverLoseOne)
{
    // Seconds are stored as fractions of a day, so converting back can land just below a whole
    // number, where plain truncation would print one second less. The range runs past two days to
    // cover larger values as well.
    for (int seconds = 0; seconds < 200000; seconds += 7) {
        const QString text = FormatDateTimeEx(QStringLiteral("sss"), false, SecondsToDateTime(seconds));
        ASSERT_EQ(text, QString::number(seconds));
    }
}

TEST(DateTimeFormatTest, RoundsToSecondsUnlessFractionsShow)
{
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TDateTime value = SecondsToDateTime(61.75);
    struct TRow
    {
        const char* Format;
        bool Round;
        const char* Expected;
    };
    // Rounding is skipped when the format shows a fraction through u, v or lowercase zzz.
    // Uppercase ZZZ does not count as one, so 61.75 is first rounded to 62 and then prints
    // "01:02.000".
    const TRow rows[] = {
        {"nn:ss", true, "01:02"}, {"nn:ss", false, "01:01"}, {"nn:ss.u", true, "01:01.7"},
        {"nn:ss.v", true, "01:01.75"}, {"nn:ss.zzz", true, "01:01.750"}, {"nn:ss.ZZZ", true, "01:02.000"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Format);
        EXPECT_EQ(FormatDateTimeEx(QString::fromUtf8(row.Format), row.Round, value), QString::fromUtf8(row.Expected));
    }
}

TEST(DateTimeFormatTest, OffsetSuffixMovesTheValue)
{
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TDateTime tenOClock = At(2024, 2, 9, 10);
    struct TRow
    {
        const char* Format;
        const char* Expected;
    };
    // A sign followed by digits at the very end is an offset in seconds and is not printed. Only
    // the last one counts: "-30+60" adds 60 and leaves "-30" as text. A sign without digits after
    // it stays in the output.
    const TRow rows[] = {
        {"hh:nn+30", "10:00"},   {"hh:nn:ss+30", "10:00:30"}, {"hh:nn-3600", "09:00"},
        {"hh:nn", "10:00"},      {"hh:nn-", "10:00-"},        {"dd-hh+86400", "10-10"},
        {"hh:nn:ss-30+60", "10:01:00-30"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Format);
        EXPECT_EQ(FormatDateTimeWithOffset(QString::fromUtf8(row.Format), tenOClock), QString::fromUtf8(row.Expected));
    }
}

TEST(DateTimeFormatTest, InvalidValuesRaise)
{
    EXPECT_THROW(FormatDateTimeEx(QStringLiteral("hh"), false, TDateTime(std::numeric_limits<double>::infinity())),
                 EConvertError);
    // A finite number can also be too large, and then rounding and the total seconds must not hide
    // the error.
    EXPECT_THROW(FormatDateTimeEx(QStringLiteral("sss"), true, TDateTime(1e300)), EConvertError);
}

TEST(DateTimeFormatTest, SignedTimesRoundTrip)
{
    const TDateTime value = SecondsToDateTime(3907.0);
    struct TRow
    {
        QLocale Locale;
        const char* Positive;
    };
    const TRow rows[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "1:05:07 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "01:05:07"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "1.05.07"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Locale.name().toStdString());
        const TScopedLocale locale(row.Locale);
        EXPECT_EQ(TimeToStrSigned(value), QString::fromUtf8(row.Positive));
        EXPECT_EQ(TimeToStrSigned(TDateTime(-value.Value())), QLatin1Char('-') + QString::fromUtf8(row.Positive));
        // Reading back uses the same locale that wrote the text, and the zero fallback would show
        // up as a wrong value if parsing failed.
        EXPECT_DOUBLE_EQ(StrToTimeSigned(TimeToStrSigned(value), TDateTime()).Value(), value.Value());
        EXPECT_DOUBLE_EQ(StrToTimeSigned(TimeToStrSigned(TDateTime(-value.Value())), TDateTime()).Value(), -value.Value());
    }
}

TEST(DateTimeFormatTest, ReadsSignedTimes)
{
    const TScopedLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
    const TDateTime fallback(0.5);
    struct TRow
    {
        const char* Text;
        double Seconds;
    };
    // The fallback of 0.5 days shows up as 43200 seconds. The minus sign is taken off before
    // parsing and applied to whatever comes back, so "-garbage" gives the negated fallback. A lone
    // number is hours, which makes "10" 36000 seconds.
    const TRow rows[] = {
        {"13:05", 47100.0},      {"1:05 PM", 47100.0},   {"pm 1:05", 47100.0}, {"12:00:30 am", 30.0},
        {"10", 36000.0},         {" 10:00:00 ", 36000.0}, {"-0:00:30", -30.0},  {"25:00", 43200.0},
        {"13:05 PM", 43200.0},   {"garbage", 43200.0},   {"-garbage", -43200.0}, {"", 43200.0},
        {"1:05:07.5", 43200.0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        EXPECT_NEAR(DateTimeToSeconds(StrToTimeSigned(QString::fromUtf8(row.Text), fallback)), row.Seconds, 1e-6);
    }
}

} // namespace
