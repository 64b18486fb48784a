#pragma once

// TGlowTreeValue: a parameter's value in the element tree; only the field of
// its type counts. Conversions between the types follow one fixed table
// (ToType); texts to and from the wire go through the tree's encoding.

#include "Foundation/Exceptions.h"
#include "emberplus/GlowTypes.h"

#include <QByteArray>
#include <QString>

KV_DECLARE_EXCEPTION(EGlowTreeError, Exception)

// How the texts of a provider are encoded: UTF-8 as Glow defines, or the
// single-byte code page some older consoles send.
enum TGlowTextEncoding : quint8
{
    gteUTF8,
    gteAnsi,
};

QString DecodeGlowText(const QByteArray& iBytes, TGlowTextEncoding iEncoding);
QByteArray EncodeGlowText(const QString& iText, TGlowTextEncoding iEncoding);

struct TGlowTreeValue
{
    EGlowParameterType ParameterType = GlowParameterType_None;
    qint64 IntegerValue = 0;
    double RealValue = 0.0;
    QString StringValue;
    bool BooleanValue = false;
    qint64 EnumValue = 0;
    QByteArray OctetsValue;

    TGlowTreeValue() = default;
    // An Integer.
    TGlowTreeValue(qint32 iValue);
    // A String.
    TGlowTreeValue(const QString& iValue);

    static TGlowTreeValue NewNone();
    static TGlowTreeValue NewInteger(qint32 iValue);
    static TGlowTreeValue NewReal(double iValue);
    static TGlowTreeValue NewString(const QString& iValue);
    static TGlowTreeValue NewBoolean(bool iValue);
    static TGlowTreeValue NewTrigger();
    static TGlowTreeValue NewEnum(qint64 iValue);
    static TGlowTreeValue NewOctets(const QByteArray& iValue);

    // A value of the same type; an integer must fit 32 bits (raises
    // EGlowTreeError otherwise).
    static TGlowTreeValue FromGlowValue(const TGlowValue& iValue, TGlowTextEncoding iEncoding);
    TGlowValue ToGlowValue(TGlowTextEncoding iEncoding) const;
    // Integer decimal, Real in the locale's number format, String as is,
    // Boolean "true"/"false", Trigger "<Trigger>", Enum "<Enum %d>", Octets
    // "<Octets 0A FF>", None empty.
    QString ToString() const;
    // Raises "Unsupported conversion from %d to %d" for the pairs the table
    // has not; a None value stays None.
    TGlowTreeValue ToType(EGlowParameterType iType) const;

    friend bool operator==(const TGlowTreeValue&, const TGlowTreeValue&) = default;
};
