/*
 * Converts, compares and stores typed parameter values, and builds the records that describe
 * parameters. Assign is where payloads change type: it switches on the target's type, then on the
 * source's, with the small parsing and formatting helpers doing the text work. ToBoolean and
 * ToString reach it through a scratch value. FromPersistentStorage picks a constructor by the kind
 * of node, and ToPersistentStorage picks a node by the type of the value. Nothing here locks, so a
 * value shared between threads must be guarded by its owner.
 */
#include "Classes/Messaging/ParameterInfo.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void RaiseAssertion(int iLine)
{
    throw EAssertionFailed(QStringLiteral("Assertion failure (Classes/ParameterInfo.cpp, line %1)").arg(iLine));
}

// Truncates toward zero; values beyond the 64-bit range saturate and
// not-a-number gives 0 (a plain cast would be undefined).
qint64 TruncateToInteger(double iValue)
{
    // Not-a-number has to be sorted out first: it fails both range comparisons below and would
    // reach the cast.
    if (std::isnan(iValue))
        return 0;
    // 2^63 is exactly representable; every double below it truncates into range.
    constexpr double cLimit = 9223372036854775808.0;
    // The limit itself is one more than the largest qint64, hence ">=" and not ">".
    if (iValue >= cLimit)
        return std::numeric_limits<qint64>::max();
    if (iValue <= -cLimit)
        return std::numeric_limits<qint64>::min();
    // The fraction is dropped, not rounded: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(iValue);
}

// A 32-bit integer in decimal, or 0.
qint64 ParseInteger(const QString& iText)
{
    bool ok = false;
    // The text must be a whole number within int, although the payload has 64 bits: "42" gives 42,
    // while "2.5" and "3000000000" both fail and give 0.
    const int value = iText.toInt(&ok, 10);
    return ok ? value : 0;
}

// QString::toDouble reads "." whatever the locale.
double ParseFloat(const QString& iText)
{
    bool ok = false;
    const double value = iText.toDouble(&ok);
    return ok ? value : 0.0;
}

// Just "1" and "true" in any letter case count as true. "2" or "yes" is false, although the
// integer 2 converts to true in Assign.
bool ParseBoolean(const QString& iText)
{
    return iText == QLatin1String("1") || iText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

QString BooleanText(bool iValue)
{
    return iValue ? QStringLiteral("true") : QStringLiteral("false");
}

// General format, up to 15 significant digits, "." whatever the locale.
QString FloatText(double iValue)
{
    // Fifteen digits hide binary rounding noise, so 0.1 + 0.2 reads "0.3"; two values that differ
    // beyond that give the same text. Large values take an exponent, as in "1e+20".
    return QString::number(iValue, 'g', 15);
}

} // namespace

// TParameterValue

TParameterValue::TParameterValue(int iValue) : ValueType(pvtInteger), IsSet(true), IntegerValue(iValue) {}

TParameterValue::TParameterValue(double iValue) : ValueType(pvtFloat), IsSet(true), FloatValue(iValue) {}

TParameterValue::TParameterValue(bool iValue) : ValueType(pvtBoolean), IsSet(true), BooleanValue(iValue) {}

TParameterValue::TParameterValue(const QString& iValue) : ValueType(pvtString), IsSet(true), StringValue(iValue) {}

// Read as UTF-8 and passed to the QString constructor, so the result is a set string value; a null
// pointer gives an empty string.
TParameterValue::TParameterValue(const char* iValue) : TParameterValue(QString::fromUtf8(iValue)) {}

// The result has a type but no payload yet: IsSet stays false and the payload fields keep their
// zero or empty defaults until Assign fills one.
TParameterValue TParameterValue::Create(TParameterValueType iValueType)
{
    TParameterValue value;
    value.ValueType = iValueType;
    return value;
}

TParameterValue TParameterValue::NewInteger()
{
    return Create(pvtInteger);
}

TParameterValue TParameterValue::NewFloat()
{
    return Create(pvtFloat);
}

TParameterValue TParameterValue::NewBoolean()
{
    return Create(pvtBoolean);
}

TParameterValue TParameterValue::NewString()
{
    return Create(pvtString);
}

TParameterValue TParameterValue::FromPersistentStorage(const IPersistentStorage& iStorage)
{
    switch (iStorage.GetType()) {
    case ptNumber:
        // A number node does not tell integers from floats, so an integer 5 that was stored comes
        // back as the float 5.0. Assign it to an integer value to get the type back.
        return TParameterValue(iStorage.AsNumber()->GetValue());
    case ptString:
        return TParameterValue(iStorage.AsString()->GetValue());
    case ptBoolean:
        return TParameterValue(iStorage.AsBoolean()->GetValue());
    default:
        throw EConvertError(QStringLiteral("Invalid data type"));
    }
}

// IsSet is not looked at: a value never set is stored as its zero, false or empty payload and
// would come back as a set one.
TRef<IPersistentStorage> TParameterValue::ToPersistentStorage() const
{
    switch (ValueType) {
    case pvtInteger:
        // A double holds whole numbers exactly up to 2^53; beyond that, neighbours merge, so
        // 9007199254740993 is stored as 9007199254740992.
        return CreatePersistentNumber(static_cast<double>(IntegerValue));
    case pvtFloat:
        return CreatePersistentNumber(FloatValue);
    case pvtBoolean:
        return CreatePersistentBoolean(BooleanValue);
    case pvtString:
        return CreatePersistentString(StringValue);
    case pvtTrigger:
        break;
    }
    return {};
}

bool TParameterValue::AsBoolean() const
{
    // The type is checked, not IsSet: an unset Boolean passes and gives false. Use ToBoolean when
    // the type may differ.
    if (ValueType != pvtBoolean)
        RaiseAssertion(__LINE__);
    return BooleanValue;
}

QString TParameterValue::AsString() const
{
    if (ValueType != pvtString)
        RaiseAssertion(__LINE__);
    return StringValue;
}

bool TParameterValue::ToBoolean() const
{
    // The target type is fixed by the scratch value, so Assign does the conversion and this value
    // stays untouched.
    TParameterValue result = NewBoolean();
    result.Assign(*this);
    return result.BooleanValue;
}

QString TParameterValue::ToString() const
{
    TParameterValue result = NewString();
    result.Assign(*this);
    return result.StringValue;
}

void TParameterValue::Assign(const TParameterValue& iOther)
{
    // Set even when iOther was never set or its text could not be parsed; a failed parse thus
    // looks the same as a real 0.
    IsSet = true;
    switch (ValueType) {
    case pvtInteger:
        switch (iOther.ValueType) {
        case pvtInteger: IntegerValue = iOther.IntegerValue; break;
        case pvtFloat: IntegerValue = TruncateToInteger(iOther.FloatValue); break;
        case pvtBoolean: IntegerValue = iOther.BooleanValue ? 1 : 0; break;
        case pvtString: IntegerValue = ParseInteger(iOther.StringValue); break;
        case pvtTrigger: IntegerValue = 1; break;
        }
        break;
    case pvtFloat:
        switch (iOther.ValueType) {
        case pvtInteger: FloatValue = static_cast<double>(iOther.IntegerValue); break;
        case pvtFloat: FloatValue = iOther.FloatValue; break;
        case pvtBoolean: FloatValue = iOther.BooleanValue ? 1.0 : 0.0; break;
        case pvtString: FloatValue = ParseFloat(iOther.StringValue); break;
        case pvtTrigger: FloatValue = 1.0; break;
        }
        break;
    case pvtBoolean:
        switch (iOther.ValueType) {
        // Above zero is true, so -1 is false. The float case below tests the value before
        // truncation: 0.5 is true as a Boolean but 0 as an integer.
        case pvtInteger: BooleanValue = iOther.IntegerValue > 0; break;
        case pvtFloat: BooleanValue = iOther.FloatValue > 0.0; break;
        case pvtBoolean: BooleanValue = iOther.BooleanValue; break;
        case pvtString: BooleanValue = ParseBoolean(iOther.StringValue); break;
        case pvtTrigger: BooleanValue = true; break;
        }
        break;
    case pvtString:
        switch (iOther.ValueType) {
        case pvtInteger: StringValue = QString::number(iOther.IntegerValue); break;
        case pvtFloat: StringValue = FloatText(iOther.FloatValue); break;
        case pvtBoolean: StringValue = BooleanText(iOther.BooleanValue); break;
        case pvtString: StringValue = iOther.StringValue; break;
        case pvtTrigger: StringValue = QStringLiteral("(Trigger)"); break;
        }
        break;
    // A trigger has no payload to fill; being marked as set is the whole effect.
    case pvtTrigger:
        break;
    }
}

bool TParameterValue::Equals(const TParameterValue& iOther) const
{
    // No conversion takes place: the integer 1 and the float 1.0 are different values.
    if (ValueType != iOther.ValueType)
        return false;
    switch (ValueType) {
    case pvtInteger:
        return IntegerValue == iOther.IntegerValue;
    case pvtFloat:
        // Exact comparison without tolerance; a not-a-number payload does not even equal itself.
        return FloatValue == iOther.FloatValue;
    case pvtBoolean:
        return BooleanValue == iOther.BooleanValue;
    case pvtString:
        return StringValue == iOther.StringValue;
    case pvtTrigger:
        return true;
    }
    return false;
}

// TParameterValueDefinition

TParameterValueDefinition TParameterValueDefinition::Create(TParameterValueType iValueType)
{
    TParameterValueDefinition definition;
    definition.ValueType = iValueType;
    return definition;
}

TParameterValueDefinition TParameterValueDefinition::NewInteger()
{
    // The defaults are not a range: IntegerRangeSet stays false here, so a caller who wants limits
    // must set the flag and both range fields.
    TParameterValueDefinition definition = Create(pvtInteger);
    definition.IntegerDefaultLow = 0;
    definition.IntegerDefaultHigh = 1;
    return definition;
}

TParameterValueDefinition TParameterValueDefinition::NewBoolean()
{
    return Create(pvtBoolean);
}

TParameterValueDefinition TParameterValueDefinition::NewString()
{
    return Create(pvtString);
}

TParameterValueDefinition TParameterValueDefinition::NewTrigger()
{
    return Create(pvtTrigger);
}

// TParameterInfo

TParameterInfo TParameterInfo::Create(const QString& iID, const QString& iCaption, const QString& iDescription,
                                      const TParameterValueDefinition& iValueDefinition, TParameterAccess iAccess)
{
    TParameterInfo info;
    info.ID = iID;
    info.Caption = iCaption;
    info.Description = iDescription;
    info.Access = iAccess;
    info.ValueDefinition = iValueDefinition;
    return info;
}
