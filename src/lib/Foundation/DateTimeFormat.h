#pragma once

// Date-time templates as users and configurations write them.
//
// Tokens, in either letter case outside quotes:
//   d dd          day of the month; ddd dddd short and long day name
//   ddddd dddddd  the locale's short and long date
//   m mm          month; mmm mmmm short and long month name; right after an
//                 h or hh token m and mm are the minute
//   yy yyyy       two- and four-digit year
//   h hh          hour, 12-hour when an am/pm, a/p or ampm token follows
//   n nn  s ss    minute and second
//   z zz zzz      millisecond with at least 1, 2 or 3 digits
//   t tt          the locale's short and long time (without zone)
//   am/pm         "am" or "pm" in the letter case written; a/p "a" or "p"
//                 likewise; ampm the locale's texts for the two halves
//   e             ISO weekday 1 (Monday) .. 7
//   f ff fff      day of the year, with at least 1, 2 or 3 digits
//   i ii iii      ISO week-numbering year; ii its last two digits
//   w ww          ISO week number, ww with two digits
//   /  :          the locale's date and time separator
//   '...' "..."   literal text
// Any other character is copied. Names and separators follow the user's
// locale (QLocale()).
//
// FormatDateTimeEx also replaces these lower-case tokens, as plain text over
// the whole format (quoted text included) and in this order, before the rest
// is formatted:
//   epoch  Unix time of the value (taken as local time), whole seconds
//   sss    the value in whole seconds; hhh in whole hours (two digits at least)
//   u      tenths of a second; v hundredths (two digits)
// So no format can show a literal "u" or "v".
//
// Every time a setting formats (a clock, the status bar, log times) goes
// through these routines, never through Qt's own formatter, whose letters
// mean other things ("nn", "tt", "ampm").
//
// All routines raise EConvertError for a value TDateTime::IsValid rejects.

#include "Foundation/DateTimeTools.h"

#include <QString>

// With iRoundToSeconds the value is first rounded to the nearest second,
// unless the format shows fractions ("u", "v" or "z").
QString FormatDateTimeEx(const QString& iFormat, bool iRoundToSeconds, TDateTime iValue);
// A format ending in a sign and digits ("hh:nn+30", "hh:nn-3600") shows the
// value that many seconds later ("+") or earlier ("-"), formatted with the
// part before the sign.
QString FormatDateTimeWithOffset(const QString& iFormat, TDateTime iValue);

// The locale's long time of |iValue|, with "-" in front of negative values.
QString TimeToStrSigned(TDateTime iValue);
// Reads what TimeToStrSigned writes: a leading "-" negates. A text that does
// not read as a time gives iDefault, negated when the text had the "-".
TDateTime StrToTimeSigned(const QString& iText, TDateTime iDefault);
