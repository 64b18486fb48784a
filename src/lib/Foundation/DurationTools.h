#pragma once

// Durations in seconds as player displays, countdowns, configuration fields
// and text commands show and read them.

#include <QString>

// The seconds as a fraction of a day formatted with FormatDateTimeEx (see
// DateTimeFormat.h), e.g. "hh:nn:ss", "hhh:nn", "nn:ss.u", "sss".
//
// With iStrip leading zeros are dropped: without a "!" in the format a
// leading "0" followed by a digit is removed until there is none
// ("hh:nn:ss" of 65 s gives "0:01:05"). A "!" marks how much to keep: the
// result is cut at the front by "0", ":" and "." while it is longer than the
// format after the "!" ("hh:nn:!ss" gives "1:05" for 65 s and "05" for 5 s).
// Every "!" is removed before formatting.
QString FormatDuration(const QString& iFormat, bool iStrip, double iSeconds);
// As FormatDuration; with iRoundToSeconds the seconds are rounded to whole
// seconds first unless the format shows fractions ("u", "v" or "z").
QString FormatDurationEx(const QString& iFormat, bool iStrip, bool iRoundToSeconds, double iSeconds);

// "hh:mm:ss": whole hours (more than 23 when needed), minutes and seconds of
// the seconds rounded to a whole number; "-" in front of negative values.
// Raises EConvertError for a value that is not finite.
QString FormatSecondsHMS(double iSeconds);

// "s", "m:s" or "h:m:s", each optionally followed by "." and a fraction whose
// first three digits are the milliseconds ("5" is 0.5 s, "05" 0.05 s);
// minutes and seconds may exceed 59. Any other text gives 0. Raises
// EConvertError for a number too large for 32 bits.
double ParseDuration(const QString& iText);
// The same, false for text that matches none of those forms (where
// ParseDuration gives 0), so a caller can tell a typo from a zero.
bool TryParseDuration(const QString& iText, double& oSeconds);

// "m:ss" or "h:m:ss" with an optional ".zzz" of exactly three digits; else a
// plain unsigned integer above 10000, read as 100-nanosecond units (10000
// and below are seconds); else a number with "." or "," as decimal
// separator; else iDefault. Raises EConvertError for hours and minutes whose
// seconds do not fit into 32 bits.
double ParseTimeValue(const QString& iText, double iDefault);
