#pragma once

// The time side of a scheduled event: its patterns parsed into sets, and
// the search for the next moment they match. Pure functions of their
// inputs and of the local time zone, safe on any thread.
//
// A pattern is a comma list of numbers and ranges ("1-5, 7"), blanks
// allowed around numbers and the hyphen. A range needs its first number
// below its second; a reversed or one-value range ("12-1", "3-3") adds
// nothing. A part that is neither a number nor a range (or holds a number
// above 255) clears what the parts before it added; the parts after it
// still add, as stored files expect. The set is then limited to the
// field's values. Every part that is wrong or reaches outside the field's
// values is reported.

#include "Foundation/DateTimeTools.h"
#include "Foundation/ValueFormats.h"

#include <QString>
#include <QStringList>

#include <array>

// The pattern fields of an event, in their stored order.
enum TEventPatternField { epfMonth, epfDay, epfWeekday, epfHour, epfMinute, epfSecond };
inline constexpr int cEventPatternFieldCount = epfSecond + 1;

struct TEventPattern
{
    TSetOfByte Values;
    // One text per bad part; empty when the pattern is fine.
    QStringList Errors;
};

// The field's key as stored ("Month", "Weekday" ...).
QString EventPatternFieldName(TEventPatternField iField);
TEventPattern ParseEventPattern(TEventPatternField iField, const QString& iText);

struct TEventSchedule
{
    // 0 or less: every year.
    int Year = 0;
    std::array<TSetOfByte, cEventPatternFieldCount> Sets;
    // Local wall times that do not exist (the hour skipped when summer time
    // starts) are never chosen; with this, neither are the ones that occur
    // twice (the hour that repeats when it ends).
    bool NoEventsDuringTimeSwitch = false;
};

// The first matching moment after iNow, to the second (milliseconds 0);
// -1 when a set is empty or nothing matches within 36525 days of iNow.
TDateTime NextEventExecution(const TEventSchedule& iSchedule, TDateTime iNow);

// How a local wall time lies in the local time zone.
enum TLocalTimeKind { ltkNormal, ltkSkipped, ltkRepeated };
TLocalTimeKind ClassifyLocalTime(const TDateTimeParts& iParts);
