/*
 * Checks the date and time type, which stores days since 1899-12-30 as a double with the time of
 * day in the fraction, along with the tools built on it. The tests go from encoding and decoding
 * through Qt conversion and ISO texts to week and hour arithmetic. Values before day zero come up
 * repeatedly, because there the fraction still counts forward from midnight while the whole number
 * is negative. Tests that depend on the local zone or locale set it for their own scope.
 */
#include "Foundation/DateTimeTools.h"

#include "Foundation/Exceptions.h"
#include "lib/Foundation/DateTimeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Encode raises an error for impossible fields, so a mistyped date in a test fails instead of
// giving some other day.
TDateTime At(int iYear, int iMonth, int iDay, int iHour = 0, int iMinute = 0, int iSecond = 0, int iMSec = 0)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, iSecond, iMSec});
}

TEST(DateTimeToolsTest, PartsMatchStoredNumbers)
{
    struct TRow
    {
        const char* Name;
        TDateTimeParts Parts;
        double Value;
    };
    // The fraction is added to the size of a negative day number, not to its value: 06:00 on day
    // -1 is -1.25, and 18:00 is -1.75. The later time therefore has the smaller number. The last
    // two rows are the first and last days that can be encoded.
    const TRow rows[] = {
        {"zero", {1899, 12, 30, 0, 0, 0, 0}, 0.0},
        {"morning of day zero", {1899, 12, 30, 6, 0, 0, 0}, 0.25},
        {"day before zero", {1899, 12, 29, 0, 0, 0, 0}, -1.0},
        // Before day zero the time of day still counts forward from midnight.
        {"morning before zero", {1899, 12, 29, 6, 0, 0, 0}, -1.25},
        {"evening before zero", {1899, 12, 29, 18, 0, 0, 0}, -1.75},
        {"1900", {1900, 1, 1, 0, 0, 0, 0}, 2.0},
        {"leap day noon", {2024, 2, 29, 12, 0, 0, 0}, 45351.5},
        {"first day", {1, 1, 1, 0, 0, 0, 0}, -693593.0},
        {"last day", {9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TDateTime encoded;
        ASSERT_TRUE(TDateTime::TryEncode(row.Parts, encoded));
        EXPECT_DOUBLE_EQ(encoded.Value(), row.Value);
        // Checks the way back from the literal number, so an error shared by encoding and decoding
        // cannot cancel out.
        EXPECT_EQ(TDateTime(row.Value).Decode(), row.Parts);
    }
}

TEST(DateTimeToolsTest, DecodesToNearestMillisecond)
{
    // The whole part of -0.25 is zero, so this is 06:00 on day zero itself and not 18:00 on the
    // day before.
    EXPECT_EQ(TDateTime(-0.25).Decode(), (TDateTimeParts{1899, 12, 30, 6, 0, 0, 0}));
    // 89 milliseconds have no exact form as a fraction of a day, so decoding has to round; cutting
    // could give 88.
    EXPECT_EQ(At(2024, 2, 29, 13, 5, 7, 89).Decode(), (TDateTimeParts{2024, 2, 29, 13, 5, 7, 89}));
    // Half a millisecond before midnight is midnight of the next day.
    const TDateTime almostMidnight(45351.0 + (86400000.0 - 0.4) / 86400000.0);
    EXPECT_EQ(almostMidnight.Decode(), (TDateTimeParts{2024, 3, 1, 0, 0, 0, 0}));
    // DatePart and TimePart must round like Decode. If only one of them carried into the next day,
    // the date and time taken from the same value would be a day apart.
    EXPECT_DOUBLE_EQ(almostMidnight.DatePart().Value(), 45352.0);
    EXPECT_DOUBLE_EQ(almostMidnight.TimePart().Value(), 0.0);
}

TEST(DateTimeToolsTest, DateAndTimePartsFollowTheStoredConvention)
{
    struct TRow
    {
        double Value;
        double Date;
        double Time;
    };
    // TimePart is never negative here: -1.25 splits into day -1 and 0.25. Adding the two parts as
    // plain numbers would give -0.75, which is a different moment.
    const TRow rows[] = {{45351.75, 45351.0, 0.75}, {-1.25, -1.0, 0.25}, {-0.25, 0.0, 0.25}, {0.0, 0.0, 0.0}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Value);
        EXPECT_DOUBLE_EQ(TDateTime(row.Value).DatePart().Value(), row.Date);
        EXPECT_DOUBLE_EQ(TDateTime(row.Value).TimePart().Value(), row.Time);
    }
}

TEST(DateTimeToolsTest, EncodeRejectsFieldsOutOfRange)
{
    // Each row breaks a single field, so no other bad field can be the reason for its rejection.
    // February 29 is refused only because 2023 is not a leap year.
    const TDateTimeParts rows[] = {
        {2024, 13, 1, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0}, {2024, 4, 31, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0},
        {2024, 1, 1, 0, 0, 0, 1000}, {0, 1, 1, 0, 0, 0, 0},   {10000, 1, 1, 0, 0, 0, 0},
    };
    for (const TDateTimeParts& parts : rows) {
        SCOPED_TRACE(QStringLiteral("%1-%2-%3 %4:%5:%6.%7")
                         .arg(parts.Year).arg(parts.Month).arg(parts.Day).arg(parts.Hour)
                         .arg(parts.Minute).arg(parts.Second).arg(parts.Millisecond).toStdString());
        // TryEncode must not touch its output on failure, which the 42 makes visible; Encode has
        // to raise an error for the same fields.
        TDateTime value(42.0);
        EXPECT_FALSE(TDateTime::TryEncode(parts, value));
        EXPECT_DOUBLE_EQ(value.Value(), 42.0);
        EXPECT_THROW(TDateTime::Encode(parts), EConvertError);
    }
}

TEST(DateTimeToolsTest, ValuesOutsideTheCalendarAreInvalid)
{
    // The two numbers with six and seven digits lie one day outside the calendar, whose first day
    // is -693593 and last day 2958465.
    const double rows[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -693594.0, 2958466.0, 1e300};
    for (const double value : rows) {
        SCOPED_TRACE(value);
        const TDateTime dateTime(value);
        EXPECT_FALSE(dateTime.IsValid());
        EXPECT_THROW(dateTime.Decode(), EConvertError);
        EXPECT_THROW(DateTimeToISO(dateTime), EConvertError);
        // The Qt conversion reports a bad value by an invalid QDateTime, while decoding and ISO
        // output raise an error.
        EXPECT_FALSE(dateTime.ToQDateTime().isValid());
    }
    // The upper limit applies to the day, so a time late on the last day is still valid.
    EXPECT_TRUE(TDateTime(2958465.9999).IsValid());
}

TEST(DateTimeToolsTest, ConvertsToAndFromLocalQDateTime)
{
    const TScopedTimeZone zone("Europe/Berlin");
    const TDateTime noon = At(2024, 7, 1, 12, 0, 0, 250);

    const QDateTime local = noon.ToQDateTime();
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.date(), QDate(2024, 7, 1));
    EXPECT_EQ(local.time(), QTime(12, 0, 0, 250));
    // Berlin is two hours ahead of UTC in July, so local noon is 10:00 UTC. The 250 at the end are
    // the milliseconds.
    EXPECT_EQ(local.toMSecsSinceEpoch(), 1719828000250);

    // Another zone is read as the local wall time of the same moment.
    const QDateTime utc(QDate(2024, 7, 1), QTime(10, 0, 0, 250), Qt::UTC);
    EXPECT_DOUBLE_EQ(TDateTime::FromQDateTime(utc).Value(), noon.Value());
    EXPECT_DOUBLE_EQ(TDateTime::FromQDateTime(local).Value(), noon.Value());
    // A null QDateTime or QDate turns into zero, which cannot be told apart from a real 1899-12-30
    // at midnight.
    EXPECT_DOUBLE_EQ(TDateTime::FromQDateTime(QDateTime()).Value(), 0.0);
    EXPECT_DOUBLE_EQ(TDateTime::FromDate(QDate(2024, 2, 29)).Value(), 45351.0);
    EXPECT_DOUBLE_EQ(TDateTime::FromDate(QDate()).Value(), 0.0);

    // -1.25 is 06:00 on 1899-12-29. Adding the number to the base date as it stands would give
    // 18:00 on 1899-12-28.
    const TDateTime beforeZero(-1.25);
    EXPECT_EQ(beforeZero.ToQDateTime(), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_DOUBLE_EQ(TDateTime::FromQDateTime(beforeZero.ToQDateTime()).Value(), -1.25);
}

TEST(DateTimeToolsTest, SkippedWallTimeUsesTheOffsetBeforeTheChange)
{
    const TScopedTimeZone zone("Europe/Berlin");
    // The clocks went from 02:00 to 03:00 on 2024-03-31.
    const QDateTime converted = At(2024, 3, 31, 2, 30).ToQDateTime();
    ASSERT_TRUE(converted.isValid());
    // 02:30 did not exist that night. Read with the winter offset of one hour it is 01:30 UTC,
    // which the clocks showed as 03:30 in summer time.
    EXPECT_EQ(converted, QDateTime(QDate(2024, 3, 31), QTime(3, 30)));
}

TEST(DateTimeToolsTest, NowIsTheLocalWallTime)
{
    const TScopedTimeZone zone("Europe/Berlin");
    // Taken before Now(), so the difference cannot be negative while the clock runs forward. The
    // five seconds leave room for a slow machine.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = TDateTime::Now().ToQDateTime();
    EXPECT_LE(before.msecsTo(now), 5000);
    EXPECT_GE(before.msecsTo(now), 0);

    // Repeated calls (most of them convert without looking at the zone
    // again) follow a zone set meanwhile at once: 26 hours apart here.
    for (const char* name : {"Pacific/Kiritimati", "Etc/GMT+12", "Europe/Berlin"}) {
        // Lives for one pass of the loop, so the Berlin zone of the outer scope is back before the
        // next name is set. In Etc names the sign is reversed: GMT+12 is twelve hours behind UTC.
        const TScopedTimeZone other(name);
        for (int call = 0; call < 3; ++call) {
            const TDateTime expected = TDateTime::FromQDateTime(QDateTime::currentDateTime());
            // Subtracting two values gives days as a double, and 86400 turns them into seconds. A
            // zone that was not picked up would be hours off, far beyond the limit of 5.
            const double difference = (TDateTime::Now() - expected) * 86400.0;
            EXPECT_GE(difference, 0.0) << name;
            EXPECT_LE(difference, 5.0) << name;
        }
    }
}

TEST(DateTimeToolsTest, ComparesAndShiftsStoredNumbers)
{
    TDateTime value(45351.25);
    EXPECT_LT(value, TDateTime(45351.5));
    EXPECT_EQ(value + 0.25, TDateTime(45351.5));
    EXPECT_EQ(value - 1.0, TDateTime(45350.25));
    EXPECT_DOUBLE_EQ(TDateTime(45352.0) - value, 0.75);
    value += 2.0;
    EXPECT_EQ(value, TDateTime(45353.25));
    // Equality follows the rules for doubles, so NaN does not equal itself.
    EXPECT_FALSE(TDateTime(std::numeric_limits<double>::quiet_NaN()) == TDateTime(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_DOUBLE_EQ(SecondsToDateTime(43200.0).Value(), 0.5);
    EXPECT_DOUBLE_EQ(DateTimeToSeconds(TDateTime(1.5)), 129600.0);
}

TEST(DateTimeToolsTest, WritesISOTexts)
{
    // This locale has its own digits, and stored ISO texts must still be written with ASCII ones.
    const TScopedLocale locale(QLocale(QLocale::Arabic, QLocale::Egypt));
    const TDateTime value = At(2024, 2, 9, 7, 5, 3, 42);
    EXPECT_EQ(DateTimeToISO(value), QStringLiteral("2024-02-09T07:05:03"));
    EXPECT_EQ(DateTimeToISO(value, false, true), QStringLiteral("2024-02-09T07:05:03.042"));
    // With true as second argument the zero value counts as "no date" and gives an empty text;
    // with false it is written as day zero. The date and time variants below follow the same rule.
    EXPECT_EQ(DateTimeToISO(TDateTime(), true), QString());
    EXPECT_EQ(DateTimeToISO(TDateTime(), false), QStringLiteral("1899-12-30T00:00:00"));
    // The year is padded to four digits, the width the reader expects.
    EXPECT_EQ(DateTimeToISO(At(999, 1, 2, 3, 4, 5)), QStringLiteral("0999-01-02T03:04:05"));
    EXPECT_EQ(DateToISO(value), QStringLiteral("2024-02-09"));
    EXPECT_EQ(DateToISO(TDateTime(), true), QString());
    EXPECT_EQ(TimeToISO(value), QStringLiteral("07:05:03"));
    // The whole day in 1.5 is dropped and only the half day, 12:00, is written.
    EXPECT_EQ(TimeToISO(TDateTime(1.5)), QStringLiteral("12:00:00"));
    EXPECT_EQ(TimeToISO(TDateTime(), true), QString());
    EXPECT_EQ(TimeToISO(TDateTime(), false), QStringLiteral("00:00:00"));
}

TEST(DateTimeToolsTest, ReadsISODateTimes)
{
    struct TRow
    {
        const char* Text;
        bool Valid;
        TDateTimeParts Parts;
    };
    // The reader takes one fixed layout: a T between date and time, seconds present, and either no
    // fraction or exactly three digits. Zone suffixes, surrounding blanks and a trailing line
    // break are refused, as are dates that are not in the calendar.
    const TRow rows[] = {
        {"2024-02-29T12:34:56", true, {2024, 2, 29, 12, 34, 56, 0}},
        {"2024-02-29T12:34:56.789", true, {2024, 2, 29, 12, 34, 56, 789}},
        {"1899-12-29T06:00:00", true, {1899, 12, 29, 6, 0, 0, 0}},
        {"2023-02-29T12:00:00", false, {}},
        {"2024-02-30T12:00:00", false, {}},
        {"2024-04-31T12:00:00", false, {}},
        {"2024-13-01T12:00:00", false, {}},
        {"2024-01-01T24:00:00", false, {}},
        {"2024-01-01T12:60:00", false, {}},
        {"2024-01-01T12:00:00.5", false, {}},
        {"2024-01-01T12:00:00.5000", false, {}},
        {"2024-01-01T12:00:00Z", false, {}},
        {"2024-01-01T12:00:00+01:00", false, {}},
        {"2024-01-01 12:00:00", false, {}},
        {"2024-01-01T12:00", false, {}},
        {"2024-01-01T12:00:00\n", false, {}},
        {" 2024-01-01T12:00:00", false, {}},
        {"", false, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Text);
        TDateTime value(42.0);
        ASSERT_EQ(TryISOToDateTime(QString::fromUtf8(row.Text), value), row.Valid);
        // Differs from the 42 above, which shows whether the result came from the fallback or from
        // the untouched output variable.
        const TDateTime fallback(7.0);
        if (!row.Valid) {
            EXPECT_DOUBLE_EQ(value.Value(), 42.0);
            EXPECT_DOUBLE_EQ(ISOToDateTimeDef(QString::fromUtf8(row.Text), fallback).Value(), 7.0);
            continue;
        }
        EXPECT_EQ(value.Decode(), row.Parts);
        EXPECT_EQ(ISOToDateTimeDef(QString::fromUtf8(row.Text), fallback), value);
    }
    // Only ASCII digits are digits in stored texts.
    TDateTime value;
    EXPECT_FALSE(TryISOToDateTime(QStringLiteral("\u0662\u0660\u0662\u0664-01-01T12:00:00"), value));
}

TEST(DateTimeToolsTest, ReadsISODatesAndTimes)
{
    struct TRow
    {
        const char* Text;
        bool Valid;
        double Value;
    };
    // "1899-12-30" is a valid text whose value is 0.0, so success has to be read from the return
    // value and not from the number.
    const TRow dates[] = {
        {"2024-02-29", true, 45351.0}, {"1899-12-30", true, 0.0}, {"2023-02-29", false, 0.0},
        {"2024-2-29", false, 0.0},     {"2024-02-29T00:00:00", false, 0.0}, {"", false, 0.0},
    };
    for (const TRow& row : dates) {
        SCOPED_TRACE(row.Text);
        TDateTime value;
        ASSERT_EQ(TryISOToDate(QString::fromUtf8(row.Text), value), row.Valid);
        // The fallback is -3 because 0.0 is a valid result and could not show that the fallback
        // was used.
        EXPECT_DOUBLE_EQ(ISOToDateDef(QString::fromUtf8(row.Text), TDateTime(-3.0)).Value(),
                         row.Valid ? row.Value : -3.0);
    }
    // Both parts of the clock end at 59, and 24:00:00 is not taken as the end of a day. 23:59:59
    // is 86399 of the 86400 seconds in a day.
    const TRow times[] = {
        {"00:00:00", true, 0.0},      {"06:00:00", true, 0.25},      {"23:59:59", true, 86399.0 / 86400.0},
        {"24:00:00", false, 0.0},     {"12:60:00", false, 0.0},      {"12:00:60", false, 0.0},
        {"12:00", false, 0.0},        {"12:00:00.000", false, 0.0},  {"1:00:00", false, 0.0},
    };
    for (const TRow& row : times) {
        SCOPED_TRACE(row.Text);
        TDateTime value;
        ASSERT_EQ(TryISOToTime(QString::fromUtf8(row.Text), value), row.Valid);
        EXPECT_DOUBLE_EQ(ISOToTimeDef(QString::fromUtf8(row.Text), TDateTime(-3.0)).Value(),
                         row.Valid ? row.Value : -3.0);
    }
}

TEST(DateTimeToolsTest, ISOTextsRoundTrip)
{
    // Starts before day zero and crosses it. The uneven step gives each value a different time of
    // day.
    for (double value = -800.0; value < 60000.0; value += 97.123456) {
        SCOPED_TRACE(value);
        const TDateTime written(value);
        TDateTime read;
        ASSERT_TRUE(TryISOToDateTime(DateTimeToISO(written, false, true), read));
        // Compares fields instead of doubles, because the text keeps whole milliseconds and the
        // number read back may differ in its last digits.
        EXPECT_EQ(read.Decode(), written.Decode());
    }
}

TEST(DateTimeToolsTest, WeekOfYearIsISO)
{
    struct TRow
    {
        QDate Date;
        int Week;
    };
    // A week belongs to the year that holds its Thursday. Sunday 2021-01-03 is therefore still in
    // week 53 of 2020, and Monday 2024-12-30 is already in week 1 of 2025.
    const TRow rows[] = {
        {QDate(2021, 1, 3), 53},  {QDate(2021, 1, 4), 1},   {QDate(2024, 12, 30), 1},
        {QDate(2026, 12, 31), 53}, {QDate(2024, 2, 29), 9}, {QDate(2023, 1, 1), 52},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Date.toString(Qt::ISODate).toStdString());
        // Adding 0.75 moves the value to 18:00; the time of day must not change the week.
        EXPECT_EQ(GetWeekOfYear(TDateTime::FromDate(row.Date) + 0.75), row.Week);
    }
}

TEST(DateTimeToolsTest, StartOfWeekFromGoesBackToTheWeekday)
{
    // 2024-02-29 is a Thursday (ISO weekday 4).
    const TDateTime thursdayAfternoon = At(2024, 2, 29, 15, 30);
    struct TRow
    {
        int Weekday;
        QDate Expected;
    };
    // The search goes back by zero to six days. From Thursday, weekday 4 is the day itself, while
    // weekday 5 is the Friday six days earlier. The expected values are midnights, so the time of
    // day is dropped.
    const TRow rows[] = {
        {1, QDate(2024, 2, 26)}, {3, QDate(2024, 2, 28)}, {4, QDate(2024, 2, 29)},
        {5, QDate(2024, 2, 23)}, {7, QDate(2024, 2, 25)},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Weekday);
        EXPECT_EQ(StartOfWeekFrom(row.Weekday, thursdayAfternoon), TDateTime::FromDate(row.Expected));
    }
    // Weekdays run from 1 for Monday to 7 for Sunday; numbers outside this range raise an error
    // instead of wrapping around.
    EXPECT_THROW(StartOfWeekFrom(0, thursdayAfternoon), EArgumentOutOfRangeException);
    EXPECT_THROW(StartOfWeekFrom(8, thursdayAfternoon), EArgumentOutOfRangeException);
}

TEST(DateTimeToolsTest, TruncatesAndRoundsToHours)
{
    EXPECT_EQ(TruncToHour(At(2024, 2, 29, 10, 59, 59, 999)), At(2024, 2, 29, 10));
    // This value is -1.78125, or -42.75 hours. Rounding that down would give -43 hours, which
    // reads as 19:00, so the hour has to be cut from the time of day instead.
    EXPECT_EQ(TruncToHour(At(1899, 12, 29, 18, 45)), At(1899, 12, 29, 18));
    EXPECT_DOUBLE_EQ(RoundToHour(At(2024, 2, 29, 10, 29, 59)).Value(), At(2024, 2, 29, 10).Value());
    // Half past must go up for even and odd hours alike; rounding halves to the even number would
    // turn 10:30 into 10:00. The loop stops before 23, since hour + 1 would then be 24, which At
    // refuses.
    for (int hour = 0; hour < 23; ++hour) {
        SCOPED_TRACE(hour);
        EXPECT_DOUBLE_EQ(RoundToHour(At(2024, 2, 29, hour, 30)).Value(), At(2024, 2, 29, hour + 1).Value());
    }
    // Rounding up in the last hour must carry into the next day, here from February 29 to March 1.
    EXPECT_DOUBLE_EQ(RoundToHour(At(2024, 2, 29, 23, 31)).Value(), At(2024, 3, 1).Value());
}

} // namespace
