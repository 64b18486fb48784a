/*
 * Turns seconds into display text and reads them back from the forms that files use.
 * FormatDurationEx formats the seconds as a fraction of a day and then trims the front of the
 * text, while FormatSecondsHMS splits a whole count itself. TryParseDuration is the strict reader
 * behind ParseDuration; ParseTimeValue is a separate one that tries a clock text, a digit count
 * and a decimal number in that order. Text of the wrong form gives false, 0 or goes on to the next
 * form, but clock numbers that are too large raise EConvertError.
 */
#include "Foundation/DurationTools.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// A group of digits as a 32-bit integer, as the duration fields always were.
qint32 IntegerGroup(const QRegularExpressionMatch& iMatch, int iIndex)
{
    const QString digits = iMatch.captured(iIndex);
    bool ok = false;
    // The pattern lets only digits through, so this fails only when the number exceeds 32 bits.
    const qint32 value = digits.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return value;
}

// Milliseconds from the first three digits of a fraction, padded with zeros.
double FractionGroup(const QRegularExpressionMatch& iMatch, int iIndex)
{
    if (!iMatch.hasCaptured(iIndex))
        return 0.0;
    return iMatch.captured(iIndex).left(3).leftJustified(3, QLatin1Char('0')).toInt() / 1000.0;
}

QString StripLeadingZeros(QString iText)
{
    // A zero goes only while a digit follows it, so "00:01:05" becomes "0:01:05" and a lone "0"
    // stays.
    static const QRegularExpression leadingZero(QStringLiteral("^0[0-9]"));
    while (leadingZero.match(iText).hasMatch())
        iText.remove(0, 1);
    return iText;
}

QString StripToLength(QString iText, qsizetype iKeepLength)
{
    // The length test comes first and also keeps front() off an empty text. With 2 to keep,
    // "00:01:05" loses "00:0" and stops at the 1, while "00:00:05" stops at "05" because of its
    // length.
    while (iText.size() > iKeepLength
           && (iText.front() == QLatin1Char('0') || iText.front() == QLatin1Char(':') || iText.front() == QLatin1Char('.')))
        iText.remove(0, 1);
    return iText;
}

} // namespace

QString FormatDuration(const QString& iFormat, bool iStrip, double iSeconds)
{
    return FormatDurationEx(iFormat, iStrip, false, iSeconds);
}

QString FormatDurationEx(const QString& iFormat, bool iStrip, bool iRoundToSeconds, double iSeconds)
{
    const qsizetype marker = iFormat.indexOf(QLatin1Char('!'));
    QString format = iFormat;
    qsizetype keepLength = 0;
    if (marker >= 0) {
        format.remove(QLatin1Char('!'));
        // Nothing before the first "!" is removed, so its index still fits the cleaned format:
        // "hh:nn:!ss" has it at 6 and 8 characters remain, which keeps 2.
        keepLength = format.size() - marker;
    }
    const QString text = FormatDateTimeEx(format, iRoundToSeconds, SecondsToDateTime(iSeconds));
    if (!iStrip)
        return text;
    return keepLength == 0 ? StripLeadingZeros(text) : StripToLength(text, keepLength);
}

// The limit test is written as a negated "<" so that NaN, for which "<" is false, is refused
// together with the infinities.
QString FormatSecondsHMS(double iSeconds)
{
    // Beyond this the whole seconds no longer fit a 64-bit count exactly.
    if (!(std::fabs(iSeconds) < 9e15))
        throw EConvertError(QStringLiteral("Invalid duration %1").arg(iSeconds));
    // Rounding before the split lets a carry reach minutes and hours: 3599.6 becomes 3600 and
    // gives "01:00:00".
    const qint64 total = std::llabs(std::llround(iSeconds));
    const auto twoDigits = [](qint64 iValue) { return QString::number(iValue).rightJustified(2, QLatin1Char('0')); };
    const QString text = twoDigits(total / 3600) + QLatin1Char(':') + twoDigits(total / 60 % 60) + QLatin1Char(':')
        + twoDigits(total % 60);
    // llround takes halves away from zero, so -0.5 gives "-00:00:01". Values between -0.5 and 0
    // round to zero and get no sign.
    return iSeconds <= -0.5 ? QLatin1Char('-') + text : text;
}

// oSeconds is written only on success; on false or an exception the caller's value stays.
bool TryParseDuration(const QString& iText, double& oSeconds)
{
    // [[hours:]minutes:]seconds[.fraction], ASCII digits only; read by hand,
    // as files hold one per item. Anything else does not match.
    const QStringView text(iText);
    const auto isDigit = [](QChar iChar) { return iChar >= u'0' && iChar <= u'9'; };
    QStringView groups[3];
    int groupCount = 0;
    QStringView fraction;
    qsizetype position = 0;
    for (;;) {
        const qsizetype start = position;
        while (position < text.size() && isDigit(text[position]))
            ++position;
        // An empty group ends the match here, which covers an empty text, ".5", "5:" and "1::2".
        if (position == start)
            return false;
        groups[groupCount++] = text.mid(start, position - start);
        if (position == text.size())
            break;
        const QChar separator = text[position++];
        // A third colon falls through to the test for a point and fails, so groups never receives
        // a fourth entry.
        if (separator == u':' && groupCount < 3)
            continue;
        if (separator != u'.')
            return false;
        const qsizetype fractionStart = position;
        while (position < text.size() && isDigit(text[position]))
            ++position;
        if (position == fractionStart || position != text.size())
            return false;
        fraction = text.mid(fractionStart);
        break;
    }
    // A group as a 32-bit integer, as the duration fields always were.
    const auto integer = [](QStringView iDigits) {
        // Called only after the whole text has matched, so a text of the wrong form returns false
        // even if one of its numbers is too large.
        bool ok = false;
        const qint32 value = iDigits.toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iDigits));
        return value;
    };
    // Milliseconds from the first three digits of the fraction, padded with zeros.
    int milliseconds = 0;
    // Digits after the third are cut, not rounded: "5" gives 500 and "0567" gives 56.
    for (qsizetype index = 0; index < 3; ++index)
        milliseconds = milliseconds * 10 + (index < fraction.size() ? fraction[index].unicode() - u'0' : 0);
    double seconds = 0.0;
    // The factors are doubles, so large hours or minutes do not overflow 32 bits. "1:90" is 60 +
    // 90 = 150 s.
    if (groupCount == 1)
        seconds = integer(groups[0]);
    else if (groupCount == 2)
        seconds = integer(groups[0]) * 60.0 + integer(groups[1]);
    else
        seconds = integer(groups[0]) * 3600.0 + integer(groups[1]) * 60.0 + integer(groups[2]);
    oSeconds = seconds + milliseconds / 1000.0;
    return true;
}

double ParseDuration(const QString& iText)
{
    double seconds = 0.0;
    return TryParseDuration(iText, seconds) ? seconds : 0.0;
}

double ParseTimeValue(const QString& iText, double iDefault)
{
    static const QRegularExpression clockTime(QRegularExpression::anchoredPattern(
        QStringLiteral("(([0-9]+):)?([0-9]+):([0-9]{2})(\\.([0-9]{3}))?")));

    // Files hold a number per item and field: the patterns run only where
    // they can match.
    const QRegularExpressionMatch match =
        iText.contains(u':') ? clockTime.match(iText) : QRegularExpressionMatch();
    if (match.hasMatch()) {
        const qint64 hours = match.hasCaptured(2) ? IntegerGroup(match, 2) : 0;
        // Summed in 64 bits, so that the test below sees the true total. "596523:14:07" is exactly
        // 2147483647 s and passes; one second more raises.
        const qint64 wholeSeconds = hours * 3600 + qint64(IntegerGroup(match, 3)) * 60 + IntegerGroup(match, 4);
        if (wholeSeconds > std::numeric_limits<qint32>::max())
            throw EConvertError(QStringLiteral("Time value %1 is too large").arg(iText));
        return double(wholeSeconds) + FractionGroup(match, 6);
    }
    const auto isDigit = [](QChar iChar) { return iChar >= u'0' && iChar <= u'9'; };
    // all_of is true for an empty text, so without the first test an empty text would be read as 0
    // instead of reaching the last reader.
    if (!iText.isEmpty() && std::all_of(iText.begin(), iText.end(), isDigit)) {
        // Larger counts are 100-nanosecond units; as a double no count overflows.
        const double count = iText.toDouble();
        // "10000" stays 10000 s, while "600000000" becomes 60 s.
        return count > 10000.0 ? count / 10000000.0 : count;
    }
    return StrToFloatAnySepDef(iText, iDefault);
}
