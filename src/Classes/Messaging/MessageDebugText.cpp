/*
 * Renders a message as one line of text. MessageToString writes the kind and the sender, then
 * passes each data value to VariantToDebugString, which chooses the format by the stored type.
 * Integers go through IntegerToHex and strings through ReplaceNonPrintable; ExtData is not
 * printed.
 */
#include "Classes/Messaging/MessageDebugText.h"

#include <QDate>
#include <QDateTime>
#include <QLatin1Char>
#include <QMetaType>

#include <type_traits>

namespace {

// Two's complement of the value's own width, so -1 as a 16-bit value is "FFFF".
template <class TInteger>
QString IntegerToHex(TInteger iValue)
{
    using TUnsigned = std::make_unsigned_t<TInteger>;
    // Two digits per byte, so a long gets 8 or 16 depending on the platform.
    constexpr int cDigits = static_cast<int>(sizeof(TInteger)) * 2;
    // Going through the unsigned type of equal width avoids sign extension: a short of -2 becomes
    // 65534 and prints "FFFE", not sixteen digits.
    return QStringLiteral("%1")
        .arg(static_cast<qulonglong>(static_cast<TUnsigned>(iValue)), cDigits, 16, QLatin1Char('0'))
        .toUpper();
}

// An invalid date gives an empty string.
QString DateToDebugString(const QDate& iDate)
{
    return iDate.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString MessageToString(const TMessageRec& iMessage)
{
    QString text = EnumName(iMessage.MessageType) + QLatin1Char(' ') + IntegerToHex(iMessage.Sender);
    for (const QVariant& value : iMessage.Data)
        text += QLatin1Char(' ') + VariantToDebugString(value);
    return text;
}

QString VariantToDebugString(const QVariant& iValue)
{
    // Tests the type actually held, not what it could convert to; an invalid variant ends up at
    // "?".
    switch (iValue.typeId()) {
    case QMetaType::Short:
        return IntegerToHex(iValue.value<short>());
    case QMetaType::UShort:
        return IntegerToHex(iValue.value<ushort>());
    case QMetaType::Int:
        return IntegerToHex(iValue.value<int>());
    case QMetaType::UInt:
        return IntegerToHex(iValue.value<uint>());
    case QMetaType::Long:
        return IntegerToHex(iValue.value<long>());
    case QMetaType::ULong:
        return IntegerToHex(iValue.value<ulong>());
    case QMetaType::Char:
        return IntegerToHex(iValue.value<char>());
    case QMetaType::SChar:
        return IntegerToHex(iValue.value<signed char>());
    case QMetaType::UChar:
        return IntegerToHex(iValue.value<uchar>());
    case QMetaType::LongLong:
        return IntegerToHex(iValue.value<qlonglong>());
    case QMetaType::ULongLong:
        return IntegerToHex(iValue.value<qulonglong>());
    case QMetaType::Float:
    case QMetaType::Double:
        // A float is widened to double first, so 0.1f prints as 0.100000001490116.
        return QString::number(iValue.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return DateToDebugString(iValue.toDate());
    case QMetaType::QDateTime:
        // The time of day is dropped.
        return DateToDebugString(iValue.toDateTime().date());
    case QMetaType::Bool:
        return iValue.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QString:
        return ReplaceNonPrintable(iValue.toString());
    default:
        return QStringLiteral("?");
    }
}

QString ReplaceNonPrintable(const QString& iText)
{
    QString text = iText;
    // Works on UTF-16 units, so a character stored as a surrogate pair turns into two underscores.
    for (QChar& c : text) {
        if (c.unicode() < 32 || c.unicode() > 127)
            c = QLatin1Char('_');
    }
    return text;
}
