/*
 * Checks the calculation of an event's next execution on its own, without a list or a running
 * clock. Pattern texts are parsed into sets of values, the sets make up a schedule, and the
 * schedule together with a given moment yields the next matching time or none. Results depend on
 * the local time zone where daylight saving is involved, so the tests concerned set a zone for
 * their own duration.
 */
#include "Actions/EventSchedule.h"

#include "Classes/TimeZoneScope.h"

#include <gtest/gtest.h>

#include <QString>

namespace {

TDateTime At(int iYear, int iMonth, int iDay, int iHour, int iMinute, int iSecond, int iMillisecond = 0)
{
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, iSecond, iMillisecond});
}

// Comparing texts instead of raw values makes a failure show readable dates. A negative value
// means there is no next time.
QString Text(TDateTime iValue)
{
    return iValue.Value() < 0 ? QStringLiteral("never") : DateTimeToISO(iValue, false, true);
}

// The defaults describe an event that is due daily at midnight in any year (Year 0), so a case
// names only the fields in which it differs.
struct TPatterns
{
    const char* Month = "1-12";
    const char* Day = "1-31";
    const char* Weekday = "1-7";
    const char* Hour = "0";
    const char* Minute = "0";
    const char* Second = "0";
    int Year = 0;
};

// Keeps only the parsed values and drops the error texts, so a bad pattern acts here just through
// the values it leaves.
TEventSchedule Schedule(const TPatterns& iPatterns, bool iNoEventsDuringTimeSwitch = false)
{
    TEventSchedule schedule;
    schedule.Year = iPatterns.Year;
    // The order must match the numbering of TEventPatternField, because the loop casts the index
    // to that type. Swapping two entries would parse a text under another field's limits.
    const char* texts[] = {iPatterns.Month, iPatterns.Day, iPatterns.Weekday,
                           iPatterns.Hour,  iPatterns.Minute, iPatterns.Second};
    for (int field = 0; field < cEventPatternFieldCount; ++field)
        schedule.Sets.at(field) = ParseEventPattern(static_cast<TEventPatternField>(field), QString::fromLatin1(texts[field])).Values;
    schedule.NoEventsDuringTimeSwitch = iNoEventsDuringTimeSwitch;
    return schedule;
}

// The switch flag comes last and has a default, so only the daylight-saving cases need to state
// it.
struct TNextCase
{
    const char* Name;
    TPatterns Patterns;
    TDateTime Now;
    TDateTime Expected;
    bool NoEventsDuringTimeSwitch = false;
};

const TDateTime cNever(-1);

// The zone is pinned because the cases around the change days hold only under its rules; on a
// machine in another zone they would fail.
TEST(EventScheduleTest, NextExecutionTable)
{
    // Europe/Berlin: summer time starts 2026-03-29 02:00 (to 03:00) and ends
    // 2026-10-25 03:00 (back to 02:00).
    const TTimeZoneScope zone("Europe/Berlin");
    // The result lies strictly after the given moment: asked at 10:15:30, a half-minute event
    // gives 10:16:00. A bad part clears what stood before it but not what follows, so "5, 300, 7"
    // leaves 7, and from 2 January 12:00 the next time is 3 January 07:00. With the switch flag
    // set, the repeated hour is passed over: 02:30 moves to the next day, and an every-minute
    // event resumes at 03:00.
    const TNextCase cases[] = {
        {"weekdays at six, from a Friday", {.Weekday = "1-5", .Hour = "6"}, At(2026, 1, 2, 6, 0, 0, 200),
         At(2026, 1, 5, 6, 0, 0)},
        {"every half minute, just before", {.Hour = "0-23", .Minute = "0-59", .Second = "0,30"},
         At(2026, 5, 6, 10, 15, 29), At(2026, 5, 6, 10, 15, 30)},
        {"every half minute, on the dot", {.Hour = "0-23", .Minute = "0-59", .Second = "0,30"},
         At(2026, 5, 6, 10, 15, 30), At(2026, 5, 6, 10, 16, 0)},
        {"the 31st skips short months", {.Day = "31"}, At(2026, 4, 1, 0, 0, 0), At(2026, 5, 31, 0, 0, 0)},
        {"a year in the past", {.Year = 2020}, At(2026, 4, 1, 0, 0, 0), cNever},
        {"a year to come", {.Month = "2", .Day = "29", .Year = 2028}, At(2026, 4, 1, 0, 0, 0),
         At(2028, 2, 29, 0, 0, 0)},
        {"29 February of a common year", {.Month = "2", .Day = "29", .Year = 2027}, At(2026, 4, 1, 0, 0, 0), cNever},
        {"31 February", {.Month = "2", .Day = "31"}, At(2026, 4, 1, 0, 0, 0), cNever},
        {"weekday 8", {.Weekday = "8"}, At(2026, 4, 1, 0, 0, 0), cNever},
        {"a reversed month range", {.Month = "12-1"}, At(2026, 4, 1, 0, 0, 0), cNever},
        {"a one-value range", {.Month = "3-3"}, At(2026, 4, 1, 0, 0, 0), cNever},
        {"March", {.Month = "3"}, At(2026, 4, 1, 0, 0, 0), At(2027, 3, 1, 0, 0, 0)},
        {"a bad part clears the parts before it", {.Weekday = "1-5, x, 7"}, At(2026, 1, 2, 12, 0, 0),
         At(2026, 1, 4, 0, 0, 0)},
        {"above 255 clears too", {.Hour = "5, 300, 7"}, At(2026, 1, 2, 12, 0, 0), At(2026, 1, 3, 7, 0, 0)},
        {"an empty pattern", {.Minute = ""}, At(2026, 1, 2, 12, 0, 0), cNever},
        // Spring: 02:30 does not exist on the change day.
        {"02:30 on the spring change day", {.Hour = "2", .Minute = "30"}, At(2026, 3, 29, 1, 0, 0),
         At(2026, 3, 30, 2, 30, 0)},
        {"every minute over the skipped hour", {.Hour = "0-23", .Minute = "0-59"}, At(2026, 3, 29, 1, 59, 30),
         At(2026, 3, 29, 3, 0, 0)},
        // Autumn: 02:00-03:00 occurs twice.
        {"02:30 on the autumn change day", {.Hour = "2", .Minute = "30"}, At(2026, 10, 25, 1, 0, 0),
         At(2026, 10, 25, 2, 30, 0)},
        {"02:30 on the autumn change day, no events during the switch", {.Hour = "2", .Minute = "30"},
         At(2026, 10, 25, 1, 0, 0), At(2026, 10, 26, 2, 30, 0), true},
        {"every minute into the repeated hour", {.Hour = "0-23", .Minute = "0-59"}, At(2026, 10, 25, 1, 59, 30),
         At(2026, 10, 25, 2, 0, 0)},
        {"every minute over the repeated hour", {.Hour = "0-23", .Minute = "0-59"}, At(2026, 10, 25, 1, 59, 30),
         At(2026, 10, 25, 3, 0, 0), true},
    };
    for (const TNextCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Text(NextEventExecution(Schedule(c.Patterns, c.NoEventsDuringTimeSwitch), c.Now)), Text(c.Expected));
    }
}

// The flag that holds back events during a switch is on, yet 02:30 stays, because UTC has neither
// a skipped nor a repeated hour.
TEST(EventScheduleTest, AZoneWithoutDaylightSavingKeepsEveryWallTime)
{
    const TTimeZoneScope zone("UTC");
    EXPECT_EQ(Text(NextEventExecution(Schedule({.Hour = "2", .Minute = "30"}, true), At(2026, 3, 29, 1, 0, 0))),
              Text(At(2026, 3, 29, 2, 30, 0)));
    EXPECT_EQ(ClassifyLocalTime({2026, 10, 25, 2, 30, 0, 0}), ltkNormal);
}

// Both special hours include their start and exclude their end: on the autumn day 02:00 is
// repeated and 03:00 is normal again, and in spring 03:00 is the first normal time after the gap.
TEST(EventScheduleTest, LocalTimesAroundTheSwitches)
{
    const TTimeZoneScope zone("Europe/Berlin");
    EXPECT_EQ(ClassifyLocalTime({2026, 3, 29, 2, 30, 0, 0}), ltkSkipped);
    EXPECT_EQ(ClassifyLocalTime({2026, 3, 29, 3, 0, 0, 0}), ltkNormal);
    EXPECT_EQ(ClassifyLocalTime({2026, 10, 25, 2, 0, 0, 0}), ltkRepeated);
    EXPECT_EQ(ClassifyLocalTime({2026, 10, 25, 3, 0, 0, 0}), ltkNormal);
    EXPECT_EQ(ClassifyLocalTime({2026, 7, 1, 12, 0, 0, 0}), ltkNormal);
}

TEST(EventScheduleTest, BadPartsAreReported)
{
    struct TCase
    {
        TEventPatternField Field;
        const char* Text;
        int Errors;
    };
    // An empty pattern is no error, although it never matches, but an empty part as in "1,,2" is
    // one. 99999999999 does not fit an int and must be reported rather than wrapped. "0-31" fails
    // as a day because days begin at 1.
    const TCase cases[] = {
        {epfHour, "0-23", 0},   {epfWeekday, "1-5, 7", 0}, {epfMinute, "", 0},      {epfWeekday, "8", 1},
        {epfMonth, "12-1", 1},  {epfMonth, "3-3", 1},      {epfHour, "5, x", 1},    {epfHour, "300", 1},
        {epfHour, "99999999999", 1}, {epfDay, "0-31", 1},  {epfSecond, "1,,2", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const TEventPattern pattern = ParseEventPattern(c.Field, QString::fromLatin1(c.Text));
        EXPECT_EQ(pattern.Errors.size(), c.Errors) << pattern.Errors.join(QStringLiteral("; ")).toStdString();
    }
    const TEventPattern bad = ParseEventPattern(epfHour, QStringLiteral("5, x"));
    EXPECT_EQ(bad.Errors.value(0), QStringLiteral("Hour \"5, x\": \"x\" is no number or range"));
    // The 5 was valid but stood before the bad part, so it is cleared as well and nothing remains.
    EXPECT_TRUE(bad.Values.none());
}

} // namespace
