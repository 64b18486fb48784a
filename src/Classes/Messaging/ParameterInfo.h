#pragma once

// Logic parameters: named, typed values that objects offer for others to
// read and set. Plain value records, copied on assignment.

#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

class IPersistentStorage;

KV_ENUM(TParameterValueType, int, pvtInteger, pvtFloat, pvtBoolean, pvtString, pvtTrigger)

KV_ENUM(TParameterAccess, int, paRead, paWrite, paReadWrite)

// Only the payload field matching ValueType is meaningful; the others stay
// zero or empty. A trigger carries no payload.
struct TParameterValue
{
    TParameterValueType ValueType = pvtInteger;
    // False in a fresh value, true once a payload has been stored.
    bool IsSet = false;
    qint64 IntegerValue = 0;
    double FloatValue = 0.0;
    bool BooleanValue = false;
    QString StringValue;
    // Carried along; nothing here reads it.
    qint32 EnumValue = 0;

    TParameterValue() = default;
    // Set values of the matching type.
    TParameterValue(int iValue);
    TParameterValue(double iValue);
    TParameterValue(bool iValue);
    TParameterValue(const QString& iValue);
    // A literal is text, not a Boolean.
    TParameterValue(const char* iValue);
    // Any other pointer would silently become a Boolean.
    template <class T>
    TParameterValue(T*) = delete;

    static TParameterValue Create(TParameterValueType iValueType);
    static TParameterValue NewInteger();
    static TParameterValue NewFloat();
    static TParameterValue NewBoolean();
    static TParameterValue NewString();

    // A number node gives a float value, a string or boolean node its own
    // type; anything else raises EConvertError ("Invalid data type").
    static TParameterValue FromPersistentStorage(const IPersistentStorage& iStorage);
    // Empty for a trigger.
    TRef<IPersistentStorage> ToPersistentStorage() const;

    // The payload; the value must be of that type (EAssertionFailed otherwise).
    bool AsBoolean() const;
    QString AsString() const;
    // Any value converted as Assign converts it.
    bool ToBoolean() const;
    QString ToString() const;

    // Converts iOther's payload into this value's type (which never changes)
    // and marks this value set.
    void Assign(const TParameterValue& iOther);
    // Same type and equal payloads; IsSet is not compared.
    bool Equals(const TParameterValue& iOther) const;
};

struct TParameterValueDefinition
{
    TParameterValueType ValueType = pvtInteger;
    qint64 IntegerDefaultLow = 0;
    qint64 IntegerDefaultHigh = 0;
    bool IntegerRangeSet = false;
    qint64 IntegerRangeLow = 0;
    qint64 IntegerRangeHigh = 0;
    double FloatDefaultLow = 0.0;
    double FloatDefaultHigh = 0.0;
    bool FloatRangeSet = false;
    double FloatRangeLow = 0.0;
    double FloatRangeHigh = 0.0;
    QString StringPickList;
    QString CaptionMapping;

    static TParameterValueDefinition Create(TParameterValueType iValueType);
    // Defaults 0 and 1.
    static TParameterValueDefinition NewInteger();
    static TParameterValueDefinition NewBoolean();
    static TParameterValueDefinition NewString();
    static TParameterValueDefinition NewTrigger();
};

struct TParameterInfo
{
    // The key under which the parameter is offered.
    QString ID;
    // Shown to users.
    QString Caption;
    QString Description;
    TParameterAccess Access = paRead;
    TParameterValueDefinition ValueDefinition;

    static TParameterInfo Create(const QString& iID, const QString& iCaption, const QString& iDescription,
                                 const TParameterValueDefinition& iValueDefinition, TParameterAccess iAccess);
};
