#include "Classes/Persistence/AttributeValueFormat.h"

#include "Foundation/DateTimeFormat.h"
#include "Foundation/DateTimeTools.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

namespace {

// Two-digit years fall within 50 years before and after the current year.
constexpr int cTwoDigitYearWindow = 50;

int ExpandTwoDigitYear(int iYear)
{
    const int centuryBase = QDate::currentDate().year() - cTwoDigitYearWindow;
    int year = iYear + centuryBase / 100 * 100;
    if (year < centuryBase)
        year += 100;
    return year;
}

// A date as users type it: day, month and year as numbers in the order of
// the locale's short date format, between any non-digit separators.
bool TryLocaleTextToDate(const QString& iText, TDateTime& oValue)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*([0-9]{1,4})[^0-9]+([0-9]{1,2})[^0-9]+([0-9]{1,4})\\s*$"));
    const QRegularExpressionMatch match = pattern.match(iText);
    if (!match.hasMatch())
        return false;

    const QString format = QLocale().dateFormat(QLocale::ShortFormat).toLower();
    const qsizetype dayAt = format.indexOf(QLatin1Char('d'));
    const qsizetype monthAt = format.indexOf(QLatin1Char('m'));
    const qsizetype yearAt = format.indexOf(QLatin1Char('y'));
    if (dayAt < 0 || monthAt < 0 || yearAt < 0)
        return false;
    // The rank of each field among the three positions gives its capture.
    const auto captureOf = [&](qsizetype iAt) {
        return 1 + int(iAt > dayAt) + int(iAt > monthAt) + int(iAt > yearAt);
    };
    const QString yearText = match.captured(captureOf(yearAt));
    int year = yearText.toInt();
    if (yearText.size() <= 2)
        year = ExpandTwoDigitYear(year);

    TDateTimeParts parts;
    parts.Year = year;
    parts.Month = match.captured(captureOf(monthAt)).toInt();
    parts.Day = match.captured(captureOf(dayAt)).toInt();
    return TDateTime::TryEncode(parts, oValue);
}

} // namespace

QString FormatAttributeValue(TAttributeKind iKind, const QString& iText)
{
    TDateTime value;
    switch (iKind) {
    case akDate:
        if (TryLocaleTextToDate(iText, value))
            return FormatDateTimeEx(QStringLiteral("ddddd"), false, value);
        break;
    case akDateTime:
        if (TryISOToDateTime(iText, value) && value.Value() != 0)
            return FormatDateTimeEx(QStringLiteral("ddddd tt"), false, value);
        break;
    default:
        break;
    }
    return iText;
}
