#pragma once

// Date-time values and their ISO 8601 texts.
//
// TDateTime holds days since 1899-12-30 as a double, the fraction being the
// time of day, in local time without a zone: the number other installations
// store. Before 1899-12-30 the value is negative and the date is its integer
// part while the time of day is its fraction without the sign: -1.25 is
// 1899-12-29 06:00, and -0.25 names the same moment as 0.25
// (1899-12-30 06:00). Values decode to the nearest millisecond.
//
// ISO texts are "yyyy-mm-ddThh:nn:ss[.zzz]" in local time, never with a zone,
// and look the same under every locale.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <compare>

struct TDateTimeParts
{
    int Year = 1899;
    int Month = 12;
    int Day = 30;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;

    friend bool operator==(const TDateTimeParts&, const TDateTimeParts&) = default;
};

class TDateTime
{
public:
    constexpr TDateTime() noexcept = default;
    constexpr explicit TDateTime(double iDays) noexcept : fDays(iDays) {}

    constexpr double Value() const noexcept { return fDays; }

    static TDateTime Now();
    // The local wall time of iDateTime, converted from its zone. An invalid
    // QDateTime gives 0, the "no date" value.
    static TDateTime FromQDateTime(const QDateTime& iDateTime);
    // Midnight of the date; an invalid QDate gives 0.
    static TDateTime FromDate(QDate iDate);
    // False when a field is out of range (year 1..9999, month 13,
    // 30 February, hour 24, minute or second 60, millisecond 1000).
    static bool TryEncode(const TDateTimeParts& iParts, TDateTime& oValue);
    // As TryEncode; raises EConvertError for fields out of range.
    static TDateTime Encode(const TDateTimeParts& iParts);

    // True for finite values from 0001-01-01 to 9999-12-31 23:59:59.999.
    bool IsValid() const noexcept;
    // Raises EConvertError for a value that is not valid.
    TDateTimeParts Decode() const;
    // The invalid QDate, QTime or QDateTime for a value that is not valid.
    QDate ToQDate() const;
    QTime ToQTime() const;
    // Local time. A wall time skipped by a daylight-saving change is read
    // with the offset in force before the change (02:30 on the night the
    // clocks go forward is 03:30 summer time).
    QDateTime ToQDateTime() const;

    // Midnight of the value's date.
    TDateTime DatePart() const;
    // The time of day, 0 <= Value() < 1, also for values before 1899-12-30.
    TDateTime TimePart() const;

    // Compares and shifts the stored numbers, as every installation does:
    // chronological from 1899-12-30 on.
    friend constexpr std::partial_ordering operator<=>(TDateTime, TDateTime) noexcept = default;
    friend constexpr bool operator==(TDateTime, TDateTime) noexcept = default;

    constexpr TDateTime& operator+=(double iDays) noexcept { fDays += iDays; return *this; }
    constexpr TDateTime& operator-=(double iDays) noexcept { fDays -= iDays; return *this; }
    friend constexpr TDateTime operator+(TDateTime iValue, double iDays) noexcept { return iValue += iDays; }
    friend constexpr TDateTime operator-(TDateTime iValue, double iDays) noexcept { return iValue -= iDays; }
    // Days between two values.
    friend constexpr double operator-(TDateTime iA, TDateTime iB) noexcept { return iA.fDays - iB.fDays; }

private:
    double fDays = 0.0;
};

inline constexpr double cSecondsPerDay = 86400.0;

// Durations are seconds; as date-time values they are fractions of a day.
constexpr TDateTime SecondsToDateTime(double iSeconds) noexcept { return TDateTime(iSeconds / cSecondsPerDay); }
constexpr double DateTimeToSeconds(TDateTime iValue) noexcept { return iValue.Value() * cSecondsPerDay; }

// ISO 8601. With iEmptyIfZero a value of exactly 0 gives the empty string.
// The writers raise EConvertError for a value that is not valid.

// "yyyy-mm-ddThh:nn:ss", with iWithMilliseconds followed by ".zzz".
QString DateTimeToISO(TDateTime iValue, bool iEmptyIfZero = false, bool iWithMilliseconds = false);
// "yyyy-mm-ddThh:nn:ss" with an optional ".zzz" of exactly three digits.
// The value of iCount ASCII digits of iText from iPosition (all inside
// iText), or -1 when one is no digit: the fixed fields of stored dates.
int FixedDigitsAt(QStringView iText, qsizetype iPosition, int iCount);
// The form the database engines send, "yyyy-mm-dd hh:nn:ss" (or with
// "T") with an optional fraction of one to nine digits, read without a
// pattern: a list of a thousand items reads several thousand of them.
// False for any other form (the caller may know more forms).
bool TryReadSQLDateTimeText(QStringView iText, TDateTimeParts& oParts);
bool TryISOToDateTime(const QString& iText, TDateTime& oValue);
TDateTime ISOToDateTimeDef(const QString& iText, TDateTime iDefault);

// "yyyy-mm-dd".
QString DateToISO(TDateTime iValue, bool iEmptyIfZero = false);
bool TryISOToDate(const QString& iText, TDateTime& oValue);
TDateTime ISOToDateDef(const QString& iText, TDateTime iDefault);

// "hh:nn:ss" of the time of day.
QString TimeToISO(TDateTime iValue, bool iEmptyIfZero = false);
bool TryISOToTime(const QString& iText, TDateTime& oValue);
TDateTime ISOToTimeDef(const QString& iText, TDateTime iDefault);

// Calendar. These raise EConvertError for a value that is not valid.

// ISO 8601 week number, 1..53: weeks start on Monday and week 1 holds the
// year's first Thursday.
int GetWeekOfYear(TDateTime iDate);
// Midnight of the latest day on or before iDate whose ISO weekday
// (1 Monday .. 7 Sunday) is iWeekday. Raises EArgumentOutOfRangeException
// for a weekday outside 1..7.
TDateTime StartOfWeekFrom(int iWeekday, TDateTime iDate);
// Minutes, seconds and milliseconds set to 0.
TDateTime TruncToHour(TDateTime iValue);
// To the nearest whole hour, halves away from zero.
TDateTime RoundToHour(TDateTime iValue);

// Whether the local wall time iSlot occurs twice, in the hour that repeats
// when daylight saving time ends (the system time zone; TZ decides).
bool IsAmbiguousLocalHour(TDateTime iSlot);
