/*
 * Turns date-time values into text by a template and reads signed times back. FormatDateTimeEx
 * substitutes its extra tokens as plain text first; TDateTimeFormatter then walks the result once
 * from left to right, taking runs of the same character as tokens. FormatDateTimeWithOffset shifts
 * the value and hands over to FormatDateTimeEx, while TimeToStrSigned goes straight to the
 * formatter with the magnitude. Reading matches the text against a pattern built from the default
 * locale and kept per thread, then lets TDateTime::TryEncode check the ranges.
 */
#include "Foundation/DateTimeFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>

#include <cmath>
#include <cstdlib>

namespace {

// "%.0<n>d": at least iDigits digits, the sign in front of them.
QString ZeroPadded(qint64 iValue, int iDigits)
{
    // The padding counts digits without the sign, so -5 with two digits becomes "-05".
    const QString digits = QString::number(std::llabs(iValue)).rightJustified(iDigits, QLatin1Char('0'));
    return iValue < 0 ? QLatin1Char('-') + digits : digits;
}

// The first separator of a locale format: what "/" and ":" stand for.
QChar SeparatorOf(const QString& iLocaleFormat, QChar iFallback)
{
    // Letters, spaces and apostrophes are passed over: "dd.MM.yyyy" gives ".", and a format with
    // nothing else in it gives the fallback.
    for (const QChar ch : iLocaleFormat) {
        if (!ch.isLetter() && !ch.isSpace() && ch != QLatin1Char('\''))
            return ch;
    }
    return iFallback;
}

// The locale's long time format without its zone ("t" tokens), as the
// values are local time without zone.
QString LongTimeFormatWithoutZone(const QLocale& iLocale)
{
    const QString format = iLocale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // Quoted text is kept with its quotes, so a "t" inside it survives. Dropping the zone can
    // leave a space at the end, which trimmed removes: "HH:mm:ss t" becomes "HH:mm:ss".
    for (const QChar ch : format) {
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && ch == QLatin1Char('t'))
            continue;
        result += ch;
    }
    return result.trimmed();
}

// Counts the equal characters from iPos on, at least 1; iPos must lie inside the format. The
// comparison is exact, so "hH" is two runs of one.
int RunLength(QStringView iFormat, qsizetype iPos)
{
    qsizetype end = iPos + 1;
    while (end < iFormat.size() && iFormat[end] == iFormat[iPos])
        ++end;
    return int(end - iPos);
}

// The length of the am/pm token at iPos ("am/pm", "a/p" or "ampm"), 0
// when none starts there.
int AmPmLengthAt(QStringView iFormat, qsizetype iPos)
{
    // Near the end of the format mid returns a shorter view, which just fails to compare equal, so
    // no length check is needed.
    for (const QLatin1String token : {QLatin1String("am/pm"), QLatin1String("ampm"), QLatin1String("a/p")})
        if (iFormat.mid(iPos, token.size()).compare(token, Qt::CaseInsensitive) == 0)
            return int(token.size());
    return 0;
}

// An hour is 12-hour when, before the next hour token, the first unquoted
// "a" starts an am/pm token.
bool IsTwelveHourFrom(QStringView iFormat, qsizetype iPos)
{
    // Null while outside quotes, otherwise the quote character that has to close the text. Without
    // this the "a" in "hh 'at' nn am/pm" would end the search, and the hour would be shown in
    // 24-hour form.
    QChar quote;
    for (qsizetype pos = iPos; pos < iFormat.size(); ++pos) {
        const QChar ch = iFormat[pos];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
            quote = ch;
        else if (ch == QLatin1Char('h') || ch == QLatin1Char('H'))
            return false;
        else if (ch == QLatin1Char('a') || ch == QLatin1Char('A'))
            return AmPmLengthAt(iFormat, pos) > 0;
    }
    // In "hh - hh am/pm" the first hour stops at the second one and stays 24-hour; the second
    // finds the token and becomes 12-hour.
    return false;
}

// Holds one decoded value and the locale in force at construction. fDate and fTime are initialised
// from fParts, so fParts must stay declared before them.
class TDateTimeFormatter
{
public:
    explicit TDateTimeFormatter(const TDateTimeParts& iParts)
        : fParts(iParts),
          fDate(fParts.Year, fParts.Month, fParts.Day),
          fTime(fParts.Hour, fParts.Minute, fParts.Second, fParts.Millisecond)
    {
    }

    QString Format(QStringView iFormat) const;

private:
    const QLocale fLocale;
    const TDateTimeParts fParts;
    const QDate fDate;
    const QTime fTime;
};

QString TDateTimeFormatter::Format(QStringView iFormat) const
{
    QString result;
    // The last letter seen, upper case: "m" right after "h" is the minute.
    QChar lastLetter;
    qsizetype pos = 0;
    while (pos < iFormat.size()) {
        const QChar ch = iFormat[pos];
        const int count = RunLength(iFormat, pos);
        QChar token = ch;
        // ASCII letters are folded to upper case for the switch, while ch keeps the letter as
        // written for copying. Other letters reach the default case unchanged.
        if (ch.unicode() < 128 && ch.isLetter()) {
            token = ch.toUpper();
            if (token == QLatin1Char('M') && lastLetter == QLatin1Char('H'))
                token = QLatin1Char('N');
            // Stores the token after the change to N, so in "hh:mm mm" the first "mm" is the
            // minute and the second the month. Separators and quoted text leave lastLetter alone,
            // which is why the ":" does not get in the way.
            lastLetter = token;
        }

        // Cases that break consume the whole run through the step at the end of the loop; those
        // that continue have moved pos themselves.
        switch (token.unicode()) {
        case 'E':
            // Takes one letter at a time, so "ee" writes the digit twice.
            result += QString::number(fDate.dayOfWeek());
            ++pos;
            continue;
        case 'F':
            result += ZeroPadded(fDate.dayOfYear(), qMin(count, 3));
            break;
        case 'I': {
            // The week-numbering year can differ from the calendar year around New Year:
            // 2021-01-01 lies in week 53 of 2020, so "iii" gives 2020 where "yyyy" gives 2021.
            int weekYear = 0;
            fDate.weekNumber(&weekYear);
            result += count == 2 ? ZeroPadded(weekYear % 100, 2) : ZeroPadded(weekYear, count == 1 ? 1 : 4);
            break;
        }
        case 'W':
            result += ZeroPadded(fDate.weekNumber(), qMin(count, 2));
            break;
        case 'Y':
            result += count <= 2 ? ZeroPadded(fParts.Year % 100, 2) : ZeroPadded(fParts.Year, 4);
            break;
        case 'M':
            if (count <= 2)
                result += ZeroPadded(fParts.Month, count);
            else
                result += fLocale.monthName(fParts.Month, count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'D':
            if (count <= 2)
                result += ZeroPadded(fParts.Day, count);
            else if (count <= 4)
                result += fLocale.dayName(fDate.dayOfWeek(), count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            else
                result += fLocale.toString(fDate, count == 5 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'H': {
            int hour = fParts.Hour;
            // The search starts behind this run, as the hour's own letters would end it at once.
            // In 12-hour form 0 and 12 both show as 12, and 13 shows as 1.
            if (IsTwelveHourFrom(iFormat, pos + count)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            result += ZeroPadded(hour, qMin(count, 2));
            break;
        }
        case 'N':
            result += ZeroPadded(fParts.Minute, qMin(count, 2));
            break;
        case 'S':
            result += ZeroPadded(fParts.Second, qMin(count, 2));
            break;
        case 'Z':
            result += ZeroPadded(fParts.Millisecond, qMin(count, 3));
            break;
        case 'T':
            if (count == 1)
                result += fLocale.toString(fTime, QLocale::ShortFormat);
            else
                result += fLocale.toString(fTime, LongTimeFormatWithoutZone(fLocale));
            break;
        case 'A': {
            // The text for the first two forms is cut out of the format itself, which keeps its
            // letter case: for 15:00 "AM/PM" skips three characters and yields "PM", and "a/p"
            // skips two and yields "p". With no token here the single letter is copied.
            const int length = AmPmLengthAt(iFormat, pos);
            const bool afternoon = fParts.Hour >= 12;
            if (length == 5)
                result += iFormat.mid(afternoon ? pos + 3 : pos, 2);
            else if (length == 3)
                result += iFormat.mid(afternoon ? pos + 2 : pos, 1);
            else if (length == 4)
                result += afternoon ? fLocale.pmText() : fLocale.amText();
            else
                result += ch;
            pos += qMax(length, 1);
            continue;
        }
        case '/':
            result += SeparatorOf(fLocale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
            ++pos;
            continue;
        case ':':
            result += SeparatorOf(fLocale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
            ++pos;
            continue;
        case '\'':
        case '"': {
            // The same quote character has to close the text, so an apostrophe inside double
            // quotes is literal. Without a closing quote the rest of the format is literal, and an
            // empty pair writes nothing.
            const qsizetype close = iFormat.indexOf(ch, pos + 1);
            const qsizetype end = close < 0 ? iFormat.size() : close;
            result += iFormat.mid(pos + 1, end - pos - 1);
            pos = end + 1;
            continue;
        }
        default:
            result += ch;
            ++pos;
            continue;
        }
        pos += count;
    }
    return result;
}

QString FormatDateTimeText(const QString& iFormat, TDateTime iValue)
{
    return TDateTimeFormatter(iValue.Decode()).Format(iFormat);
}

// The pattern of a time in the locale's forms: "h", "h:n" or "h:n:s" with
// the locale's separator, its am/pm texts before or after.
QString TimePatternText(const QLocale& iLocale)
{
    // Escaped because a locale may use ".", which would otherwise match any character.
    const QString separator = QRegularExpression::escape(
        QString(SeparatorOf(iLocale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'))));
    // The English markers are accepted in every locale, next to the locale's own texts where it
    // has them.
    QStringList markers{QStringLiteral("AM"), QStringLiteral("PM")};
    for (const QString& text : {iLocale.amText(), iLocale.pmText()}) {
        if (!text.isEmpty())
            markers.append(QRegularExpression::escape(text));
    }
    const QString marker = QLatin1Char('(') + markers.join(QLatin1Char('|')) + QLatin1Char(')');
    // The groups are 1 for a marker in front, 2 hour, 3 minute, 4 second and 5 for a marker
    // behind; TryStrToTime relies on these numbers. "12:30 PM" fills 2, 3 and 5.
    return QRegularExpression::anchoredPattern(
        QStringLiteral("\\s*(?:%1\\s*)?([0-9]+)(?:%2([0-9]+)(?:%2([0-9]+))?)?\\s*%1?\\s*").arg(marker, separator));
}

// Compiling the pattern costs far more than matching it, and every item of
// a loaded playlist reads a time: each thread keeps the pattern of the
// locale it last read with (the default locale may change).
const QRegularExpression& TimePattern(const QLocale& iLocale)
{
    thread_local QLocale cachedLocale;
    thread_local QRegularExpression cachedPattern;
    // An empty pattern marks the first use on this thread. The returned reference is to the
    // thread's own cache, so it must not go to another thread or be kept across a call with
    // another locale.
    if (cachedPattern.pattern().isEmpty() || cachedLocale != iLocale) {
        cachedPattern = QRegularExpression(TimePatternText(iLocale), QRegularExpression::CaseInsensitiveOption);
        cachedLocale = iLocale;
    }
    return cachedPattern;
}

bool HasDigit(QStringView iText)
{
    for (const QChar ch : iText) {
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9'))
            return true;
    }
    return false;
}

// The fields of a time read with the locale's separator and am/pm texts:
// "h", "h:n" or "h:n:s", am/pm before or after.
bool TryStrToTime(const QString& iText, TDateTime& oValue)
{
    // No hour without a digit (the usual empty text needs no pattern).
    if (!HasDigit(iText))
        return false;
    const QLocale locale;
    const QRegularExpression& pattern = TimePattern(locale);
    const QRegularExpressionMatch match = pattern.match(iText);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    // The pattern accepts a run of digits of any length, so a number too large for an int is
    // caught here through ok.
    int hour = match.captured(2).toInt(&ok);
    if (!ok)
        return false;
    // A missing minute or second counts as 0, so "8" reads as 8:00:00.
    const int minute = match.captured(3).isEmpty() ? 0 : match.captured(3).toInt(&ok);
    if (!ok)
        return false;
    const int second = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt(&ok);
    if (!ok)
        return false;
    const QString amPm = match.hasCaptured(1) ? match.captured(1) : match.captured(5);
    // With a marker the hour must be 1 to 12. The modulo turns 12 into 0 before the half day is
    // added: 12 AM is 0, 12 PM is 12 and 3 PM is 15.
    if (!amPm.isEmpty()) {
        if (hour == 0 || hour > 12)
            return false;
        const bool pm = amPm.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0
            || (!locale.pmText().isEmpty() && amPm.compare(locale.pmText(), Qt::CaseInsensitive) == 0);
        hour = hour % 12 + (pm ? 12 : 0);
    }
    TDateTimeParts parts;
    parts.Hour = hour;
    parts.Minute = minute;
    parts.Second = second;
    // The upper ranges are checked here, so "25:00" and "8:75" fail.
    return TDateTime::TryEncode(parts, oValue);
}

// Rounds the millisecond count, not value x 86400: 59.5 s stored as a day
// fraction comes back as 59.4999... and would round down.
TDateTime RoundedToSeconds(TDateTime iValue)
{
    return TDateTime(std::round(std::round(iValue.Value() * cSecondsPerDay * 1000.0) / 1000.0) / cSecondsPerDay);
}

} // namespace

QString FormatDateTimeEx(const QString& iFormat, bool iRoundToSeconds, TDateTime iValue)
{
    TDateTime value = iValue;
    if (iRoundToSeconds && !iFormat.contains(QLatin1Char('u')) && !iFormat.contains(QLatin1Char('v'))
        && !iFormat.contains(QLatin1Char('z')))
        value = RoundedToSeconds(value);
    const TDateTimeParts parts = value.Decode();
    // Whole units of the rounded millisecond count, so 90 s never shows as 89.
    const qint64 totalMSecs = std::llround(value.Value() * cSecondsPerDay * 1000.0);

    // The substitutes consist of digits and at most a minus sign, so one replacement cannot create
    // a token for the next step or for the formatter.
    QString format = iFormat;
    // Tested first to spare formats without this token the conversion to a QDateTime, which has to
    // consult the local time zone.
    if (format.contains(QLatin1String("epoch")))
        format.replace(QLatin1String("epoch"), QString::number(value.ToQDateTime().toSecsSinceEpoch()));
    format.replace(QLatin1String("sss"), QString::number(totalMSecs / 1000));
    // Counts the hours of the whole value, not of its day: 1.5 days gives 36, where "hh" gives 12.
    format.replace(QLatin1String("hhh"), ZeroPadded(totalMSecs / 3600000, 2));
    // Both cut off instead of rounding: 987 ms gives 9 for "u" and 98 for "v".
    format.replace(QLatin1Char('u'), QString::number(parts.Millisecond / 100));
    format.replace(QLatin1Char('v'), ZeroPadded(parts.Millisecond / 10, 2));
    return TDateTimeFormatter(parts).Format(format);
}

QString FormatDateTimeWithOffset(const QString& iFormat, TDateTime iValue)
{
    // The first group is greedy, so the last sign followed by digits up to the end is the offset:
    // "hh:nn+30-3600" shifts by -3600 and formats "hh:nn+30". A format such as "yyyy-mm-dd" has no
    // digits behind its sign and does not match.
    static const QRegularExpression offsetPattern(QRegularExpression::anchoredPattern(QStringLiteral("(.*)([+-])([0-9]+)")),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = offsetPattern.match(iFormat);
    if (!match.hasMatch())
        return FormatDateTimeEx(iFormat, false, iValue);
    const double seconds = match.captured(3).toDouble();
    const double days = (match.captured(2) == QLatin1String("+") ? seconds : -seconds) / cSecondsPerDay;
    return FormatDateTimeEx(match.captured(1), false, iValue + days);
}

QString TimeToStrSigned(TDateTime iValue)
{
    // Decoding counts the time of day forward even for negative values, so the sign would be lost:
    // -0.25 is formatted as 06:00:00 and gets its "-" afterwards. Whole days do not show.
    const QString text = FormatDateTimeText(QStringLiteral("tt"), TDateTime(std::fabs(iValue.Value())));
    return iValue.Value() < 0 ? QLatin1Char('-') + text : text;
}

TDateTime StrToTimeSigned(const QString& iText, TDateTime iDefault)
{
    // The pattern knows no sign, so it has to come off before the time is read.
    const bool negative = iText.startsWith(QLatin1Char('-'));
    TDateTime result;
    if (!TryStrToTime(negative ? iText.mid(1) : iText, result))
        result = iDefault;
    return negative ? TDateTime(-result.Value()) : result;
}
