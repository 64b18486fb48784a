/*
 * Turns the pattern texts of an event into sets of numbers and finds the first matching local time
 * after a given one. ParseEventPattern fills one set per field; NextEventExecution has SearchFrom
 * propose a wall time and ClassifyLocalTime check it against the clock changes of the local time
 * zone, searching on from a proposal it cannot use. The search relies on sets cut to their field's
 * range, as the parser leaves them. Throughout, -1 means that there is no such value or time.
 */
#include "Actions/EventSchedule.h"

#include <QDate>
#include <QRegularExpression>

#include <ctime>

namespace {

// The highest number a pattern may name before its set is cleared, and the upper end of the loops
// over a set.
constexpr int cByteLimit = 255;
// How far the day-by-day search goes: one hundred years.
constexpr int cMaxSearchDays = 36525;
// Each step over a skipped or repeated wall time moves one second on; an
// event every second crosses an hour in 3600 steps, so this is ample.
constexpr int cMaxTimeSwitchSteps = 4 * 3600;

// Both bounds are included.
struct TFieldRange
{
    const char* Name;
    int Low;
    int High;
};

// Indexed by TEventPatternField, so the rows must keep the order of its enumerators.
constexpr std::array<TFieldRange, cEventPatternFieldCount> cFieldRanges = {{
    {"Month", 1, 12},
    {"Day", 1, 31},
    {"Weekday", 1, 7},
    {"Hour", 0, 23},
    {"Minute", 0, 59},
    {"Second", 0, 59},
}};

// -1 for a number above 255 (the digits may be many).
int PartNumber(const QString& iDigits)
{
    bool ok = false;
    // More than six digits are not converted at all: ok stays false and the result is -1.
    const qlonglong value = iDigits.size() > 6 ? -1 : iDigits.toLongLong(&ok);
    return ok && value <= cByteLimit ? static_cast<int>(value) : -1;
}

// Gives -1 for an empty set, a value no time can use; NextEventExecution therefore turns empty
// sets away before searching.
int Smallest(const TSetOfByte& iSet)
{
    for (int value = 0; value <= cByteLimit; ++value) {
        if (iSet.test(value))
            return value;
    }
    return -1;
}

int Largest(const TSetOfByte& iSet)
{
    for (int value = cByteLimit; value >= 0; --value) {
        if (iSet.test(value))
            return value;
    }
    return -1;
}

// The smallest member above iValue; -1 when none.
int NextAbove(const TSetOfByte& iSet, int iValue)
{
    for (int value = iValue + 1; value <= cByteLimit; ++value) {
        if (iSet.test(value))
            return value;
    }
    return -1;
}

// Day, month and weekday must all match: day 13 with weekday 5 means only a Friday the 13th.
bool DateMatches(const TEventSchedule& iSchedule, QDate iDate)
{
    return iSchedule.Sets[epfDay].test(iDate.day()) && iSchedule.Sets[epfMonth].test(iDate.month())
        && iSchedule.Sets[epfWeekday].test(iDate.dayOfWeek())
        && (iSchedule.Year <= 0 || iSchedule.Year == iDate.year());
}

// The wall time the C library makes of iParts with the given daylight flag.
bool RoundTrips(const TDateTimeParts& iParts, int iIsDst, std::time_t& oTime)
{
    std::tm fields{};
    fields.tm_year = iParts.Year - 1900;
    fields.tm_mon = iParts.Month - 1;
    fields.tm_mday = iParts.Day;
    fields.tm_hour = iParts.Hour;
    fields.tm_min = iParts.Minute;
    fields.tm_sec = iParts.Second;
    // 0 asks for standard time, 1 for summer time, and a negative value lets the library decide.
    fields.tm_isdst = iIsDst;
    oTime = std::mktime(&fields);
    if (oTime == static_cast<std::time_t>(-1))
        return false;
    std::tm back{};
    if (!localtime_r(&oTime, &back))
        return false;
    // mktime shifts a time that does not exist instead of refusing it: 02:30 in a spring gap comes
    // back with another hour. Only an unchanged result proves that the wall time exists with the
    // wanted flag.
    return back.tm_year == iParts.Year - 1900 && back.tm_mon == iParts.Month - 1 && back.tm_mday == iParts.Day
        && back.tm_hour == iParts.Hour && back.tm_min == iParts.Minute && back.tm_sec == iParts.Second
        && (iIsDst < 0 || back.tm_isdst == iIsDst);
}

// One search from iFrom without the time-switch rule; -1 when none.
TDateTime SearchFrom(const TEventSchedule& iSchedule, TDateTime iFrom)
{
    const TDateTimeParts now = iFrom.Decode();
    const QDate date(now.Year, now.Month, now.Day);
    const TSetOfByte& hours = iSchedule.Sets[epfHour];
    const TSetOfByte& minutes = iSchedule.Sets[epfMinute];
    const TSetOfByte& seconds = iSchedule.Sets[epfSecond];
    TDateTimeParts result{now.Year, now.Month, now.Day, now.Hour, now.Minute, now.Second, 0};
    // Tries the smallest step first: a later second in this minute, a later minute in this hour, a
    // later hour today, then a later day. With hours 6 and 12, minutes 0 and 30 and second 0,
    // 06:10:05 leads to 06:30:00, 06:40:00 to 12:00:00, and 12:45:00 to 06:00:00 on the next
    // matching day.
    const bool dateMatches = DateMatches(iSchedule, date);
    if (dateMatches && hours.test(now.Hour) && minutes.test(now.Minute) && now.Second < Largest(seconds)) {
        result.Second = NextAbove(seconds, now.Second);
    } else if (dateMatches && hours.test(now.Hour) && now.Minute < Largest(minutes)) {
        // Cannot be -1, since the condition has just found a larger member. The smaller units
        // restart at their lowest value.
        result.Minute = NextAbove(minutes, now.Minute);
        result.Second = Smallest(seconds);
    } else if (dateMatches && now.Hour < Largest(hours)) {
        result.Hour = NextAbove(hours, now.Hour);
        result.Minute = Smallest(minutes);
        result.Second = Smallest(seconds);
    } else {
        // A year already past never comes again.
        if (iSchedule.Year > 0 && iSchedule.Year < now.Year)
            return TDateTime(-1);
        QDate day = date;
        int steps = 0;
        do {
            day = day.addDays(1);
            // Ends the search for dates that never come, such as day 30 in month 2.
            if (++steps > cMaxSearchDays || !day.isValid())
                return TDateTime(-1);
        } while (!DateMatches(iSchedule, day));
        result = {day.year(), day.month(), day.day(), Smallest(hours), Smallest(minutes), Smallest(seconds), 0};
    }
    TDateTime value;
    return TDateTime::TryEncode(result, value) ? value : TDateTime(-1);
}

} // namespace

QString EventPatternFieldName(TEventPatternField iField)
{
    return QString::fromLatin1(cFieldRanges.at(iField).Name);
}

// Returns values and errors side by side instead of throwing, so the caller decides whether an
// error matters. An empty text gives neither.
TEventPattern ParseEventPattern(TEventPatternField iField, const QString& iText)
{
    static const QRegularExpression single(QStringLiteral("^\\s*([0-9]+)\\s*$"));
    static const QRegularExpression range(QStringLiteral("^\\s*([0-9]+)\\s*-\\s*([0-9]+)\\s*$"));
    const TFieldRange& field = cFieldRanges.at(iField);
    const QString where = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(field.Name), iText);
    TEventPattern result;
    if (iText.trimmed().isEmpty())
        return result;
    const auto outside = [&](int iLow, int iHigh) { return iLow < field.Low || iHigh > field.High; };
    // Empty parts are kept and count as unreadable, so "5," ends with an error and no values.
    for (const QString& part : iText.split(QLatin1Char(','))) {
        const QString shown = part.trimmed();
        if (const QRegularExpressionMatch match = single.match(part); match.hasMatch()) {
            const int value = PartNumber(match.captured(1));
            if (value < 0) {
                // Drops what was gathered so far, while later parts still add theirs: "5,300,7"
                // leaves 7 and one error.
                result.Values.reset();
                result.Errors.append(QStringLiteral("%1: %2 is above 255").arg(where, shown));
                continue;
            }
            result.Values.set(value);
            if (outside(value, value))
                result.Errors.append(QStringLiteral("%1: %2 is outside %3-%4").arg(where, shown).arg(field.Low).arg(field.High));
            continue;
        }
        if (const QRegularExpressionMatch match = range.match(part); match.hasMatch()) {
            const int first = PartNumber(match.captured(1));
            const int last = PartNumber(match.captured(2));
            if (first < 0 || last < 0) {
                result.Values.reset();
                result.Errors.append(QStringLiteral("%1: %2 is above 255").arg(where, shown));
                continue;
            }
            // Ranges do not wrap and need two different ends: "22-2" and "5-5" are errors that add
            // nothing, but the other parts stay. Hours across midnight are written "22-23,0-2".
            if (first >= last) {
                result.Errors.append(QStringLiteral("%1: the range %2 is empty").arg(where, shown));
                continue;
            }
            for (int value = first; value <= last; ++value)
                result.Values.set(value);
            if (outside(first, last))
                result.Errors.append(QStringLiteral("%1: %2 is outside %3-%4").arg(where, shown).arg(field.Low).arg(field.High));
            continue;
        }
        result.Values.reset();
        result.Errors.append(QStringLiteral("%1: \"%2\" is no number or range").arg(where, shown));
    }
    // Numbers outside the field were reported above but are still in the set. Hour "20-30" keeps
    // 20 to 23 here.
    for (int value = 0; value <= cByteLimit; ++value) {
        if (value < field.Low || value > field.High)
            result.Values.reset(value);
    }
    return result;
}

// Tries the wall time as standard and as summer time. In the repeated autumn hour both succeed
// with different time_t values; on an ordinary day just one fits.
TLocalTimeKind ClassifyLocalTime(const TDateTimeParts& iParts)
{
    std::time_t standard = 0;
    std::time_t summer = 0;
    const bool asStandard = RoundTrips(iParts, 0, standard);
    const bool asSummer = RoundTrips(iParts, 1, summer);
    if (asStandard && asSummer && standard != summer)
        return ltkRepeated;
    if (asStandard || asSummer)
        return ltkNormal;
    // Neither flag fitted, so the library's own choice decides before the time counts as skipped.
    std::time_t any = 0;
    return RoundTrips(iParts, -1, any) ? ltkNormal : ltkSkipped;
}

TDateTime NextEventExecution(const TEventSchedule& iSchedule, TDateTime iNow)
{
    // One empty set is enough to rule out every time.
    for (const TSetOfByte& set : iSchedule.Sets) {
        if (set.none())
            return TDateTime(-1);
    }
    if (!iNow.IsValid())
        return TDateTime(-1);
    TDateTime from = iNow;
    for (int step = 0; step < cMaxTimeSwitchSteps; ++step) {
        const TDateTime next = SearchFrom(iSchedule, from);
        if (next.Value() < 0)
            return next;
        const TLocalTimeKind kind = ClassifyLocalTime(next.Decode());
        // A daily 02:30 that falls into the spring gap is passed over until the next day. A
        // repeated time is returned unless the schedule forbids events during the switch.
        if (kind == ltkNormal || (kind == ltkRepeated && !iSchedule.NoEventsDuringTimeSwitch))
            return next;
        from = next + SecondsToDateTime(1).Value();
    }
    return TDateTime(-1);
}
