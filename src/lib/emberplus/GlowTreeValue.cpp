/*
 * Builds, converts and prints the values of the element tree. FromGlowValue and ToGlowValue carry
 * a value between its travelling record and the tree, passing texts through DecodeGlowText and
 * EncodeGlowText with the encoding the caller names. ToType converts between parameter types by a
 * nested switch, source type outside and target type inside, and returns a new value without
 * changing the old one. Failures surface as exceptions: EGlowTreeError for a number out of range
 * or a pair that has no conversion, EConvertError for a text that cannot be parsed.
 */
#include "emberplus/GlowTreeValue.h"

#include <QLocale>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

bool FitsInt32(qint64 iValue)
{
    return iValue >= std::numeric_limits<qint32>::min() && iValue <= std::numeric_limits<qint32>::max();
}

// Takes the value as text so that integers and reals share one message; a real outside the range
// could not be passed as an integer.
[[noreturn]] void OutOfRange(const QString& iValue)
{
    throw EGlowTreeError(QStringLiteral("Ember+ integer value out of range: %1").arg(iValue));
}

// Narrows without silent wrapping: 2147483647 passes, 2147483648 throws.
qint32 CheckedInt32(qint64 iValue)
{
    if (!FitsInt32(iValue))
        OutOfRange(QString::number(iValue));
    return qint32(iValue);
}

QString RealText(double iValue)
{
    // Fifteen significant digits hide binary rounding noise, so 0.1 + 0.2 prints as 0.3. The price
    // is that the text may not read back as exactly the same double.
    QString text = QString::number(iValue, 'g', 15);
    // QString::number writes a point whatever the locale is, so the locale's decimal sign is put
    // in afterwards. No group separators are added.
    const QString point = QLocale().decimalPoint();
    if (point != QLatin1String("."))
        text.replace(QLatin1Char('.'), point);
    return text;
}

double ParseReal(const QString& iText)
{
    bool ok = false;
    // The user's locale has the first say, and the plain notation with a point is tried only if
    // that fails. In a German locale "1,5" gives 1.5 at once, while "1.234" is read with a group
    // separator as 1234.
    double value = QLocale().toDouble(iText.trimmed(), &ok);
    if (!ok)
        value = iText.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(iText));
    return value;
}

qint32 ParseInteger(const QString& iText)
{
    bool ok = false;
    // An empty text, "1.5" or a number beyond 64 bits fails here with EConvertError. "3000000000"
    // parses, and is then refused by CheckedInt32 with EGlowTreeError, so callers can meet either
    // exception.
    const qint64 value = iText.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return CheckedInt32(value);
}

} // namespace

QString DecodeGlowText(const QByteArray& iBytes, TGlowTextEncoding iEncoding)
{
    return iEncoding == gteAnsi ? QString::fromLatin1(iBytes) : QString::fromUtf8(iBytes);
}

QByteArray EncodeGlowText(const QString& iText, TGlowTextEncoding iEncoding)
{
    // Latin-1 holds only the characters up to U+00FF; others are lost in the gteAnsi case, so such
    // a text does not survive a round trip. UTF-8 keeps them.
    return iEncoding == gteAnsi ? iText.toLatin1() : iText.toUtf8();
}

TGlowTreeValue::TGlowTreeValue(qint32 iValue)
    : ParameterType(GlowParameterType_Integer)
    , IntegerValue(iValue)
{
}

TGlowTreeValue::TGlowTreeValue(const QString& iValue)
    : ParameterType(GlowParameterType_String)
    , StringValue(iValue)
{
}

TGlowTreeValue TGlowTreeValue::NewNone()
{
    return {};
}

TGlowTreeValue TGlowTreeValue::NewInteger(qint32 iValue)
{
    return TGlowTreeValue(iValue);
}

TGlowTreeValue TGlowTreeValue::NewReal(double iValue)
{
    // Starts from a default value so that the fields of the other types stay at their defaults.
    // The defaulted operator== compares every field, and a leftover in an unused one would make
    // equal values differ.
    TGlowTreeValue result;
    result.ParameterType = GlowParameterType_Real;
    result.RealValue = iValue;
    return result;
}

TGlowTreeValue TGlowTreeValue::NewString(const QString& iValue)
{
    return TGlowTreeValue(iValue);
}

TGlowTreeValue TGlowTreeValue::NewBoolean(bool iValue)
{
    TGlowTreeValue result;
    result.ParameterType = GlowParameterType_Boolean;
    result.BooleanValue = iValue;
    return result;
}

TGlowTreeValue TGlowTreeValue::NewTrigger()
{
    TGlowTreeValue result;
    result.ParameterType = GlowParameterType_Trigger;
    return result;
}

TGlowTreeValue TGlowTreeValue::NewEnum(qint64 iValue)
{
    TGlowTreeValue result;
    result.ParameterType = GlowParameterType_Enum;
    result.EnumValue = iValue;
    return result;
}

TGlowTreeValue TGlowTreeValue::NewOctets(const QByteArray& iValue)
{
    TGlowTreeValue result;
    result.ParameterType = GlowParameterType_Octets;
    result.OctetsValue = iValue;
    return result;
}

TGlowTreeValue TGlowTreeValue::FromGlowValue(const TGlowValue& iValue, TGlowTextEncoding iEncoding)
{
    switch (iValue.Type) {
    case GlowParameterType_Integer:
        // The record holds 64 bits, the tree's integers are limited to 32; this is the one case
        // here that can throw.
        return NewInteger(CheckedInt32(iValue.Integer));
    case GlowParameterType_Real:
        return NewReal(iValue.Real);
    case GlowParameterType_String:
        return NewString(DecodeGlowText(iValue.String, iEncoding));
    case GlowParameterType_Boolean:
        return NewBoolean(iValue.Boolean);
    case GlowParameterType_Trigger:
        return NewTrigger();
    case GlowParameterType_Enum:
        // An enum travels in the record's Integer field but has its own field in the tree, and it
        // keeps all 64 bits.
        return NewEnum(iValue.Integer);
    case GlowParameterType_Octets:
        return NewOctets(iValue.Octets);
    case GlowParameterType_None:
        break;
    }
    return NewNone();
}

TGlowValue TGlowTreeValue::ToGlowValue(TGlowTextEncoding iEncoding) const
{
    TGlowValue result;
    // The type is set even where no field follows: for Trigger and None it is the whole content.
    result.Type = ParameterType;
    switch (ParameterType) {
    case GlowParameterType_Integer: result.Integer = IntegerValue; break;
    case GlowParameterType_Real: result.Real = RealValue; break;
    case GlowParameterType_String: result.String = EncodeGlowText(StringValue, iEncoding); break;
    case GlowParameterType_Boolean: result.Boolean = BooleanValue; break;
    case GlowParameterType_Enum: result.Integer = EnumValue; break;
    case GlowParameterType_Octets: result.Octets = OctetsValue; break;
    case GlowParameterType_Trigger:
    case GlowParameterType_None:
        break;
    }
    return result;
}

QString TGlowTreeValue::ToString() const
{
    switch (ParameterType) {
    case GlowParameterType_Integer:
        return QString::number(IntegerValue);
    case GlowParameterType_Real:
        return RealText(RealValue);
    case GlowParameterType_String:
        return StringValue;
    case GlowParameterType_Boolean:
        return BooleanValue ? QStringLiteral("true") : QStringLiteral("false");
    case GlowParameterType_Trigger:
        return QStringLiteral("<Trigger>");
    case GlowParameterType_Enum:
        return QStringLiteral("<Enum %1>").arg(EnumValue);
    case GlowParameterType_Octets: {
        QStringList bytes;
        // The cast to quint8 matters where char is signed: 0xFF would otherwise be formatted as a
        // negative number. The width of 2 with zero fill turns 0x05 into "05".
        for (char byte : OctetsValue)
            bytes.append(QStringLiteral("%1").arg(quint8(byte), 2, 16, QLatin1Char('0')).toUpper());
        // The blank belongs to the bytes, so an empty array gives "<Octets>".
        return QStringLiteral("<Octets") + (bytes.isEmpty() ? QString() : QStringLiteral(" ") + bytes.join(' ')) +
               QStringLiteral(">");
    }
    case GlowParameterType_None:
        break;
    }
    return {};
}

TGlowTreeValue TGlowTreeValue::ToType(EGlowParameterType iType) const
{
    // Tested before the table, so a None value never throws, whatever the target type is.
    if (ParameterType == GlowParameterType_None)
        return NewNone();
    // Returns the exception instead of throwing it, so that the throw stands visibly at the places
    // that end the method. The types appear as their enum numbers: Enum to Integer reads "from 6
    // to 1".
    const auto unsupported = [this, iType]() {
        return EGlowTreeError(
            QStringLiteral("Unsupported conversion from %1 to %2").arg(int(ParameterType)).arg(int(iType)));
    };
    // A trigger carries no data, so the source value is dropped. Enum, Octets and Trigger itself
    // are refused as sources.
    if (iType == GlowParameterType_Trigger) {
        switch (ParameterType) {
        case GlowParameterType_Integer:
        case GlowParameterType_Real:
        case GlowParameterType_String:
        case GlowParameterType_Boolean:
            return NewTrigger();
        default:
            throw unsupported();
        }
    }
    switch (ParameterType) {
    case GlowParameterType_Integer:
        switch (iType) {
        // IntegerValue is a public 64-bit field and can be set past the 32-bit constructor, hence
        // the check even for the same type.
        case GlowParameterType_Integer: return NewInteger(CheckedInt32(IntegerValue));
        case GlowParameterType_Real: return NewReal(double(IntegerValue));
        case GlowParameterType_String: return NewString(QString::number(IntegerValue));
        // True means greater than zero, so -1 becomes false.
        case GlowParameterType_Boolean: return NewBoolean(IntegerValue > 0);
        default: break;
        }
        break;
    case GlowParameterType_Real:
        switch (iType) {
        case GlowParameterType_Integer: {
            // Cuts toward zero before the range test: 2.9 gives 2, -2.9 gives -2, and 2147483647.9
            // still fits.
            const double truncated = std::trunc(RealValue);
            // Must come before the cast, which is undefined for a double outside the integer's
            // range. The negated form also catches NaN, for which both comparisons are false.
            if (!(truncated >= std::numeric_limits<qint32>::min() && truncated <= std::numeric_limits<qint32>::max()))
                OutOfRange(RealText(RealValue));
            return NewInteger(qint32(truncated));
        }
        case GlowParameterType_Real: return *this;
        case GlowParameterType_String: return NewString(RealText(RealValue));
        // Tests the untruncated number: 0.4 is true here although it converts to the integer 0.
        case GlowParameterType_Boolean: return NewBoolean(RealValue > 0);
        default: break;
        }
        break;
    case GlowParameterType_String:
        switch (iType) {
        // Unlike a Real, a text with a fraction is not truncated: "12.7" throws.
        case GlowParameterType_Integer: return NewInteger(ParseInteger(StringValue));
        case GlowParameterType_Real: return NewReal(ParseReal(StringValue));
        case GlowParameterType_String: return *this;
        case GlowParameterType_Boolean:
            // Never throws: whatever is not "1" or "true" in any case counts as false, including
            // "2" and " true", as the text is not trimmed.
            return NewBoolean(StringValue == QLatin1String("1") ||
                              StringValue.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        default: break;
        }
        break;
    case GlowParameterType_Boolean:
        switch (iType) {
        case GlowParameterType_Integer: return NewInteger(BooleanValue ? 1 : 0);
        case GlowParameterType_Real: return NewReal(BooleanValue ? 1.0 : 0.0);
        case GlowParameterType_String: return NewString(BooleanValue ? QStringLiteral("true") : QStringLiteral("false"));
        case GlowParameterType_Boolean: return *this;
        default: break;
        }
        break;
    // Trigger, Enum and Octets have no conversions, not even to their own type or to String;
    // ToString is the way to get a text from them.
    default:
        break;
    }
    // Reached by each pair left without a return above, including a target of None.
    throw unsupported();
}
