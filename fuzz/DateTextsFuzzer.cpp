// Reads any text with the hand-written readers of stored dates and times
// and, as the reference, with the patterns they replaced: both must accept
// the same texts and give the same values. What the ISO readers accept
// must also write back to the same text.

#include "Foundation/DateTimeTools.h"

#include <QRegularExpression>
#include <QString>
#include <QTime>

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void Check(bool iHolds)
{
    if (!iHolds)
        std::abort();
}

std::optional<TDateTimeParts> ReferenceISO(const QString& iText, const char* iPattern, bool iTime)
{
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(QString::fromLatin1(iPattern)));
    const QRegularExpressionMatch match = pattern.match(iText);
    if (!match.hasMatch())
        return std::nullopt;
    const auto group = [&](int iIndex) { return match.captured(iIndex).toInt(); };
    if (iTime)
        return TDateTimeParts{1899, 12, 30, group(1), group(2), group(3), 0};
    if (match.lastCapturedIndex() < 4)
        return TDateTimeParts{group(1), group(2), group(3), 0, 0, 0, 0};
    return TDateTimeParts{group(1), group(2), group(3), group(4), group(5), group(6), match.hasCaptured(8) ? group(8) : 0};
}

std::optional<TDateTimeParts> ReferenceSQL(const QString& iText)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{1,2})-(\d{1,2})[ T](\d{1,2}):(\d{2}):(\d{2})(?:[.,](\d{1,9}))?$)"));
    const QRegularExpressionMatch match = form.match(iText);
    if (!match.hasMatch())
        return std::nullopt;
    const auto group = [&](int iIndex) { return match.captured(iIndex).toInt(); };
    return TDateTimeParts{group(1), group(2), group(3), group(4), group(5), group(6),
                          (match.captured(7) + QStringLiteral("00")).left(3).toInt()};
}

// Both readers must agree on acceptance and on the value.
void Compare(bool iAccepted, TDateTime iValue, const std::optional<TDateTimeParts>& iReference)
{
    TDateTime expected;
    const bool referenceAccepts = iReference && TDateTime::TryEncode(*iReference, expected);
    Check(iAccepted == referenceAccepts);
    if (iAccepted)
        Check(iValue == expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* iData, size_t iSize)
{
    if (iSize > 64)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(iData), qsizetype(iSize));

    TDateTime value;
    const bool dateTime = TryISOToDateTime(text, value);
    Compare(dateTime, value,
            ReferenceISO(text, "([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(\\.([0-9]{3}))?", false));
    if (dateTime)
        Check(DateTimeToISO(value, false, text.size() == 23) == text);

    const bool date = TryISOToDate(text, value);
    Compare(date, value, ReferenceISO(text, "([0-9]{4})-([0-9]{2})-([0-9]{2})", false));
    if (date)
        Check(DateToISO(value) == text);

    // The time reader encodes its own way (a time of day, no date): compare
    // acceptance and the written text.
    const bool time = TryISOToTime(text, value);
    const std::optional<TDateTimeParts> timeReference = ReferenceISO(text, "([0-9]{2}):([0-9]{2}):([0-9]{2})", true);
    Check(time == (timeReference && QTime::isValid(timeReference->Hour, timeReference->Minute, timeReference->Second)));
    if (time)
        Check(TimeToISO(value) == text);

    // The engines' form: the hand reader takes exactly its fixed-width
    // ASCII texts (the caller's pattern takes the rest), with the
    // pattern's fields.
    static const QRegularExpression fixedWidth(QStringLiteral(
        "^[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}(?:[.,][0-9]{1,9})?$"));
    TDateTimeParts parts;
    const bool sql = TryReadSQLDateTimeText(text, parts);
    Check(sql == fixedWidth.match(text).hasMatch());
    if (sql) {
        const std::optional<TDateTimeParts> reference = ReferenceSQL(text);
        Check(reference && *reference == parts);
    }
    return 0;
}
