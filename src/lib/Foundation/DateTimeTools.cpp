/*
 * Converts between TDateTime, calendar fields, Qt's date classes and fixed-layout text. A value
 * counts days from 1899-12-30; Split takes it apart into a day and milliseconds, and Combine puts
 * it together again, which keeps the rules for rounding, range and negative days in that pair.
 * Decode and the functions built on it raise for a value outside the supported years, whereas
 * ToQDate and ToQTime return invalid objects and the Try functions return false. The text readers
 * test the length first, since the digit and separator helpers index without checking. Now shares
 * one atomic second between threads to limit how often the zone is looked up.
 */
#include "Foundation/DateTimeTools.h"

#include "Foundation/Exceptions.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace {

constexpr qint64 cMSecsPerDay = 86400000;
constexpr qint64 cMSecsPerHour = 3600000;
// Day numbers of 0001-01-01 and 9999-12-31.
constexpr qint64 cFirstDay = -693593;
constexpr qint64 cLastDay = 2958465;

// The offset between the two day counts: added to get from a stored day to a Julian day,
// subtracted for the way back.
qint64 JulianDayOfZero()
{
    return QDate(1899, 12, 30).toJulianDay();
}

// A value split the way it is stored: whole days, negative before
// 1899-12-30, and the time of day counting forward from midnight.
struct TDayAndTime
{
    // -1.25 is Day -1 with 21600000 ms, that is 1899-12-29 at 06:00, not six hours before that
    // day.
    qint64 Day = 0;
    int TimeMSecs = 0;
};

std::optional<TDayAndTime> Split(double iDays)
{
    // Also rejects NaN; the bound keeps llround far from overflow.
    if (!(std::fabs(iDays) < double(cLastDay + 2)))
        return std::nullopt;
    // Rounds to milliseconds before splitting, so that a carry reaches the day: 0.9999999999
    // becomes 86400000 ms and thus day 1 at midnight, not a time of 24:00.
    const qint64 msecs = std::llround(iDays * double(cMSecsPerDay));
    // The division truncates toward zero and the time comes from the magnitude: -108000000 ms
    // gives Day -1 and 21600000. Between -1 and 0 the day is 0, so -0.25 splits exactly as 0.25
    // does.
    const TDayAndTime split{msecs / cMSecsPerDay, int(std::llabs(msecs) % cMSecsPerDay)};
    // The first bound is symmetrical and a little wide, so the real limits are checked once the
    // rounding is done.
    if (split.Day < cFirstDay || split.Day > cLastDay)
        return std::nullopt;
    return split;
}

[[noreturn]] void RaiseInvalidValue(TDateTime iValue)
{
    // Seventeen significant digits identify a double exactly, so the message shows even a value
    // just past the limit.
    throw EConvertError(QStringLiteral("Invalid date-time value %1").arg(iValue.Value(), 0, 'g', 17));
}

TDayAndTime SplitOrRaise(TDateTime iValue)
{
    const std::optional<TDayAndTime> split = Split(iValue.Value());
    if (!split)
        RaiseInvalidValue(iValue);
    return *split;
}

// Turns the invalid date ToQDate gives for an out-of-range value into an exception, so callers can
// go on with calendar arithmetic.
QDate DateOrRaise(TDateTime iValue)
{
    const QDate date = iValue.ToQDate();
    if (!date.isValid())
        RaiseInvalidValue(iValue);
    return date;
}

TDateTime Combine(qint64 iDay, int iTimeMSecs)
{
    const double time = double(iTimeMSecs) / double(cMSecsPerDay);
    // The reverse of Split: below zero the time has to move the value away from zero, so day -1
    // with six hours gives -1.25. Adding it would give -0.75, which reads back as day 0 at 18:00.
    return TDateTime(iDay < 0 ? double(iDay) - time : double(iDay) + time);
}

TDateTime Combine(QDate iDate, QTime iTime)
{
    return Combine(iDate.toJulianDay() - JulianDayOfZero(), iTime.msecsSinceStartOfDay());
}

QString ZeroPadded(int iValue, int iDigits)
{
    return QString::number(iValue).rightJustified(iDigits, QLatin1Char('0'));
}

// Appends iValue with iDigits digits. Library lists format and read
// thousands of times a second, so the common case is written by hand; a
// value that does not fit (a year past 9999) is written as it always was.
void AppendPadded(QString& ioText, int iValue, int iDigits)
{
    // Ten to the power of iDigits, the first value that needs more digits than asked for.
    int limit = 1;
    for (int i = 0; i < iDigits; ++i)
        limit *= 10;
    if (iValue < 0 || iValue >= limit) {
        ioText += ZeroPadded(iValue, iDigits);
        return;
    }
    // Callers ask for at most four digits; a larger iDigits needs a larger buffer.
    char16_t digits[4];
    // Fills from the right, since the remainder yields the last digit first: 7 with two digits
    // writes "7", then "0" in front of it.
    for (int i = iDigits - 1; i >= 0; --i) {
        digits[i] = char16_t(u'0' + iValue % 10);
        iValue /= 10;
    }
    ioText.append(reinterpret_cast<const QChar*>(digits), iDigits);
}

// "first-second-third" or "first:second:third"; the last two have two digits.
void AppendThreeFields(QString& ioText, int iFirst, int iFirstDigits, int iSecond, int iThird, char iSeparator)
{
    AppendPadded(ioText, iFirst, iFirstDigits);
    ioText += QLatin1Char(iSeparator);
    AppendPadded(ioText, iSecond, 2);
    ioText += QLatin1Char(iSeparator);
    AppendPadded(ioText, iThird, 2);
}

void AppendDatePart(QString& ioText, const TDateTimeParts& iParts)
{
    AppendThreeFields(ioText, iParts.Year, 4, iParts.Month, iParts.Day, '-');
}

void AppendTimePart(QString& ioText, const TDateTimeParts& iParts)
{
    AppendThreeFields(ioText, iParts.Hour, 2, iParts.Minute, iParts.Second, ':');
}

} // namespace

// The number in iCount digits from iPosition, or -1 when one of them is not an ASCII digit. The
// caller must make sure that the range lies inside the text. Up to nine digits fit an int.
int FixedDigitsAt(QStringView iText, qsizetype iPosition, int iCount)
{
    int value = 0;
    for (int i = 0; i < iCount; ++i) {
        const char16_t c = iText[iPosition + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

namespace {

// Whether iText holds iSeparator at each of iPositions.
bool SeparatorsAt(QStringView iText, std::initializer_list<std::pair<qsizetype, char16_t>> iSeparators)
{
    // Indexes without a bounds check, so callers compare the length of the text first.
    for (const auto& [position, separator] : iSeparators)
        if (iText[position].unicode() != separator)
            return false;
    return true;
}

} // namespace

// Qt's current local time calls tzset, which looks at the zone file on
// every call; the logger and the playlists ask for the time per item. So the
// zone is looked at through Qt (which also guards the environment) at most
// once a second, and otherwise localtime_r converts with the rules in use.
TDateTime TDateTime::Now()
{
    // The starting value matches no real clock reading, so the first call goes through Qt and
    // loads the zone rules before localtime_r relies on them.
    static std::atomic<qint64> zoneCheckedSecond{std::numeric_limits<qint64>::min()};
    timespec coarse{};
    // The coarse monotonic clock is cheap to read and is not moved when the system time is set, so
    // the interval between zone checks stays regular.
    clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse);
    const qint64 second = coarse.tv_sec;
    // The exchange stores the new second and returns the old one in a single step: of several
    // threads arriving in a new second, the one that still sees the old number does the check and
    // the others go on with localtime_r.
    if (zoneCheckedSecond.exchange(second, std::memory_order_relaxed) != second)
        return FromQDateTime(QDateTime::currentDateTime());
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    tm parts{};
    if (!localtime_r(&seconds, &parts))
        return FromQDateTime(QDateTime::currentDateTime());
    // A leap second counts as the second before it, as Qt has it.
    return Combine(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                   QTime(parts.tm_hour, parts.tm_min, std::min(parts.tm_sec, 59),
                         static_cast<int>(now.tv_nsec / 1000000)));
}

TDateTime TDateTime::FromQDateTime(const QDateTime& iDateTime)
{
    if (!iDateTime.isValid())
        return TDateTime();
    // Values are local wall time without a zone, so a time in UTC or another zone is converted
    // before its fields are taken.
    const QDateTime local = iDateTime.toLocalTime();
    return Combine(local.date(), local.time());
}

TDateTime TDateTime::FromDate(QDate iDate)
{
    if (!iDate.isValid())
        return TDateTime();
    return Combine(iDate, QTime(0, 0));
}

bool TDateTime::TryEncode(const TDateTimeParts& iParts, TDateTime& oValue)
{
    // QDate accepts years beyond these, but Split would reject the result. On failure oValue stays
    // as it was.
    if (iParts.Year < 1 || iParts.Year > 9999)
        return false;
    const QDate date(iParts.Year, iParts.Month, iParts.Day);
    if (!date.isValid() || !QTime::isValid(iParts.Hour, iParts.Minute, iParts.Second, iParts.Millisecond))
        return false;
    oValue = Combine(date, QTime(iParts.Hour, iParts.Minute, iParts.Second, iParts.Millisecond));
    return true;
}

TDateTime TDateTime::Encode(const TDateTimeParts& iParts)
{
    TDateTime result;
    if (!TryEncode(iParts, result))
        throw EConvertError(QStringLiteral("Invalid date-time %1-%2-%3 %4:%5:%6.%7")
                                .arg(iParts.Year).arg(iParts.Month).arg(iParts.Day)
                                .arg(iParts.Hour).arg(iParts.Minute).arg(iParts.Second).arg(iParts.Millisecond));
    return result;
}

bool TDateTime::IsValid() const noexcept
{
    return Split(fDays).has_value();
}

TDateTimeParts TDateTime::Decode() const
{
    const TDayAndTime split = SplitOrRaise(*this);
    const QDate date = QDate::fromJulianDay(JulianDayOfZero() + split.Day);
    const QTime time = QTime::fromMSecsSinceStartOfDay(split.TimeMSecs);
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second(), time.msec()};
}

QDate TDateTime::ToQDate() const
{
    const std::optional<TDayAndTime> split = Split(fDays);
    if (!split)
        return {};
    return QDate::fromJulianDay(JulianDayOfZero() + split->Day);
}

QTime TDateTime::ToQTime() const
{
    const std::optional<TDayAndTime> split = Split(fDays);
    if (!split)
        return {};
    return QTime::fromMSecsSinceStartOfDay(split->TimeMSecs);
}

QDateTime TDateTime::ToQDateTime() const
{
    const QDate date = ToQDate();
    if (!date.isValid())
        return {};
    const QTime time = ToQTime();
    const QDateTime local(date, time, Qt::LocalTime);
    if (local.isValid())
        return local;
    // Qt has no local QDateTime for a skipped wall time; gaps are at most a
    // few hours long, so the day before has the offset in force before it.
    const int offsetBefore = QDateTime(date.addDays(-1), time, Qt::LocalTime).offsetFromUtc();
    // Example: clocks jump from 02:00 at +1 h to 03:00 at +2 h, and the value says 02:30. Less the
    // earlier offset that is 01:30 UTC, which is shown as 03:30 local time.
    const qint64 wallClockMSecs = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch(wallClockMSecs - qint64(offsetBefore) * 1000, Qt::LocalTime);
}

TDateTime TDateTime::DatePart() const
{
    const std::optional<TDayAndTime> split = Split(fDays);
    // Out-of-range values are truncated as plain numbers instead of raising. In range, the day
    // comes from the rounded milliseconds, so it agrees with what Decode returns.
    if (!split)
        return TDateTime(std::trunc(fDays));
    return TDateTime(double(split->Day));
}

TDateTime TDateTime::TimePart() const
{
    const std::optional<TDayAndTime> split = Split(fDays);
    if (!split)
        return TDateTime(std::fabs(fDays - std::trunc(fDays)));
    // Not negative even for negative values: -1.25 gives 0.25, the six hours counted from
    // midnight.
    return TDateTime(double(split->TimeMSecs) / double(cMSecsPerDay));
}

QString DateTimeToISO(TDateTime iValue, bool iEmptyIfZero, bool iWithMilliseconds)
{
    // Zero doubles as "no value" when the caller asks for it. The test is exact, so any other
    // value is written out.
    if (iEmptyIfZero && iValue.Value() == 0.0)
        return {};
    const TDateTimeParts parts = iValue.Decode();
    QString result;
    // Nineteen characters for date, "T" and time, plus four for the point and the milliseconds.
    result.reserve(23);
    AppendDatePart(result, parts);
    result += QLatin1Char('T');
    AppendTimePart(result, parts);
    if (iWithMilliseconds) {
        result += QLatin1Char('.');
        AppendPadded(result, parts.Millisecond, 3);
    }
    return result;
}

// Checks the shape of the text, not the calendar: month 13 passes and ends up in oParts, so a
// caller that needs a real date has to validate it, as TryEncode does. On failure oParts stays
// unchanged.
bool TryReadSQLDateTimeText(QStringView iText, TDateTimeParts& oParts)
{
    const auto digits = [&](qsizetype iPosition, int iCount) { return FixedDigitsAt(iText, iPosition, iCount); };
    // The length conditions come first and cut the evaluation short, so the indexes behind them
    // are within the text. Length 20 would be a decimal sign without digits.
    if (iText.size() < 19 || iText.size() == 20 || iText.size() > 29 || iText[4] != u'-' || iText[7] != u'-'
        || (iText[10] != u' ' && iText[10] != u'T') || iText[13] != u':' || iText[16] != u':')
        return false;
    const int fields[] = {digits(0, 4), digits(5, 2), digits(8, 2), digits(11, 2), digits(14, 2), digits(17, 2)};
    for (const int field : fields)
        if (field < 0)
            return false;
    int millisecond = 0;
    if (iText.size() > 19) {
        if (iText[19] != u'.' && iText[19] != u',')
            return false;
        // One to nine digits; the first three are the milliseconds.
        const int count = int(iText.size() - 20);
        // Called for its check alone: digits past the third are ignored below, but they still have
        // to be digits.
        if (digits(20, count) < 0)
            return false;
        // Missing places count as zero and surplus ones are cut off: ".5" gives 500 and ".123456"
        // gives 123.
        for (int i = 0; i < 3; ++i)
            millisecond = millisecond * 10 + (i < count ? iText[20 + i].unicode() - u'0' : 0);
    }
    oParts = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], millisecond};
    return true;
}

// yyyy-mm-ddThh:nn:ss with an optional .zzz, ASCII digits only.
bool TryISOToDateTime(const QString& iText, TDateTime& oValue)
{
    const QStringView text(iText);
    if (text.size() != 19 && text.size() != 23)
        return false;
    if (!SeparatorsAt(text, {{4, u'-'}, {7, u'-'}, {10, u'T'}, {13, u':'}, {16, u':'}})
        || (text.size() == 23 && text[19] != u'.'))
        return false;
    const int fields[] = {FixedDigitsAt(text, 0, 4),  FixedDigitsAt(text, 5, 2),  FixedDigitsAt(text, 8, 2),
                          FixedDigitsAt(text, 11, 2), FixedDigitsAt(text, 14, 2), FixedDigitsAt(text, 17, 2),
                          text.size() == 23 ? FixedDigitsAt(text, 20, 3) : 0};
    for (const int field : fields)
        if (field < 0)
            return false;
    // The fields are plain digits so far; TryEncode rejects what is not a date or time, such as
    // month 13 or hour 24, and leaves oValue alone then.
    return TDateTime::TryEncode({fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]}, oValue);
}

TDateTime ISOToDateTimeDef(const QString& iText, TDateTime iDefault)
{
    TDateTime result;
    return TryISOToDateTime(iText, result) ? result : iDefault;
}

QString DateToISO(TDateTime iValue, bool iEmptyIfZero)
{
    if (iEmptyIfZero && iValue.Value() == 0.0)
        return {};
    QString result;
    AppendDatePart(result, iValue.Decode());
    return result;
}

bool TryISOToDate(const QString& iText, TDateTime& oValue)
{
    const QStringView text(iText);
    if (text.size() != 10 || !SeparatorsAt(text, {{4, u'-'}, {7, u'-'}}))
        return false;
    TDateTimeParts parts;
    parts.Year = FixedDigitsAt(text, 0, 4);
    parts.Month = FixedDigitsAt(text, 5, 2);
    parts.Day = FixedDigitsAt(text, 8, 2);
    if (parts.Year < 0 || parts.Month < 0 || parts.Day < 0)
        return false;
    return TDateTime::TryEncode(parts, oValue);
}

TDateTime ISOToDateDef(const QString& iText, TDateTime iDefault)
{
    TDateTime result;
    return TryISOToDate(iText, result) ? result : iDefault;
}

QString TimeToISO(TDateTime iValue, bool iEmptyIfZero)
{
    // Midnight as a bare time is exactly 0, so with iEmptyIfZero it becomes empty text too;
    // midnight on a later day has a non-zero value and gives "00:00:00".
    if (iEmptyIfZero && iValue.Value() == 0.0)
        return {};
    QString result;
    AppendTimePart(result, iValue.Decode());
    return result;
}

bool TryISOToTime(const QString& iText, TDateTime& oValue)
{
    const QStringView text(iText);
    if (text.size() != 8 || !SeparatorsAt(text, {{2, u':'}, {5, u':'}}))
        return false;
    const int hour = FixedDigitsAt(text, 0, 2);
    const int minute = FixedDigitsAt(text, 3, 2);
    const int second = FixedDigitsAt(text, 6, 2);
    // A field with a non-digit came back as -1, which fails here as well, so it needs no test of
    // its own.
    if (!QTime::isValid(hour, minute, second))
        return false;
    // Day 0 makes the result a bare fraction: "06:00:00" becomes 0.25.
    oValue = Combine(0, QTime(hour, minute, second).msecsSinceStartOfDay());
    return true;
}

TDateTime ISOToTimeDef(const QString& iText, TDateTime iDefault)
{
    TDateTime result;
    return TryISOToTime(iText, result) ? result : iDefault;
}

int GetWeekOfYear(TDateTime iDate)
{
    // The ISO week, whose year may be the neighbouring one: 2021-01-01 gives 53, the last week of
    // 2020.
    return DateOrRaise(iDate).weekNumber();
}

TDateTime StartOfWeekFrom(int iWeekday, TDateTime iDate)
{
    if (iWeekday < 1 || iWeekday > 7)
        throw EArgumentOutOfRangeException(QStringLiteral("Weekday %1 is outside 1 (Monday) to 7 (Sunday)").arg(iWeekday));
    const QDate date = DateOrRaise(iDate);
    // Days since the last iWeekday, 0 when the date falls on it. Adding 7 keeps the remainder from
    // going negative: for a Wednesday (3) and weeks from Sunday (7) it is 3 - 7 + 7 = 3 days back.
    const int daysBack = (date.dayOfWeek() - iWeekday + 7) % 7;
    return TDateTime::FromDate(date.addDays(-daysBack));
}

TDateTime TruncToHour(TDateTime iValue)
{
    const TDayAndTime split = SplitOrRaise(iValue);
    // The integer division drops the minutes and smaller units: 14:59 becomes 14:00. As the time
    // counts forward from midnight, this goes back to the start of the hour before 1899-12-30 too.
    return Combine(split.Day, int(split.TimeMSecs / cMSecsPerHour * cMSecsPerHour));
}

TDateTime RoundToHour(TDateTime iValue)
{
    return TDateTime(std::round(iValue.Value() * 24.0) / 24.0);
}

bool IsAmbiguousLocalHour(TDateTime iSlot)
{
    if (!iSlot.IsValid() || iSlot.Value() == 0)
        return false;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // The wall time read as if it were UTC; a wall time that occurs twice
    // has two offsets that both map back onto it.
    const QDateTime wall(iSlot.ToQDate(), iSlot.ToQTime(), Qt::UTC);
    if (!wall.isValid())
        return false;
    // Twelve hours to either side is far enough to get past a change near the slot whatever the
    // zone's offset. Equal offsets mean that no hour was repeated.
    const int before = zone.offsetFromUtc(wall.addSecs(-12 * 3600));
    const int after = zone.offsetFromUtc(wall.addSecs(12 * 3600));
    if (before == after)
        return false;
    // Reads the wall time with the given offset and asks whether the zone really has that offset
    // then. When clocks go back from 03:00 at +2 h to 02:00 at +1 h, 02:30 is 00:30 UTC or 01:30
    // UTC, either side of the change at 01:00 UTC, so both occur. For a time skipped in spring
    // neither does.
    const auto occurs = [&](int iOffset) { return zone.offsetFromUtc(wall.addSecs(-iOffset)) == iOffset; };
    return occurs(before) && occurs(after);
}
