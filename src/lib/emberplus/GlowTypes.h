#pragma once

// The records of the Glow elements as they travel: what the reader hands to
// its hooks and the output writes. Texts stay bytes here; the element tree
// decodes them with its own encoding.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Which fields of an element are known (fFields of the tree's elements,
// the field flags of the reader's hooks and of the output).
using GlowFieldFlags = quint32;

namespace GlowField {
inline constexpr GlowFieldFlags cIdentifier = 0x1;
inline constexpr GlowFieldFlags cDescription = 0x2;
inline constexpr GlowFieldFlags cValue = 0x4;
inline constexpr GlowFieldFlags cMinimum = 0x8;
inline constexpr GlowFieldFlags cMaximum = 0x10;
inline constexpr GlowFieldFlags cAccess = 0x20;
inline constexpr GlowFieldFlags cFormat = 0x40;
inline constexpr GlowFieldFlags cFactor = 0x80;
inline constexpr GlowFieldFlags cIsOnline = 0x100;
inline constexpr GlowFieldFlags cStep = 0x200;
inline constexpr GlowFieldFlags cDefaultValue = 0x400;
inline constexpr GlowFieldFlags cType = 0x800;
inline constexpr GlowFieldFlags cFormula = 0x2000;
inline constexpr GlowFieldFlags cEnumeration = 0x4000;
inline constexpr GlowFieldFlags cIsRoot = 0x20000;
inline constexpr GlowFieldFlags cAll = 0xFFFFFFFF;
} // namespace GlowField

enum EGlowParameterType : quint8
{
    GlowParameterType_None = 0,
    GlowParameterType_Integer = 1,
    GlowParameterType_Real = 2,
    GlowParameterType_String = 3,
    GlowParameterType_Boolean = 4,
    GlowParameterType_Trigger = 5,
    GlowParameterType_Enum = 6,
    GlowParameterType_Octets = 7,
};

enum EGlowAccess : quint8
{
    GlowAccess_None = 0,
    GlowAccess_Read = 1,
    GlowAccess_Write = 2,
    GlowAccess_ReadWrite = 3,
};

enum EGlowMatrixType : quint8
{
    GlowMatrixType_OneToN = 0,
    GlowMatrixType_OneToOne = 1,
    GlowMatrixType_NToN = 2,
};

enum EGlowMatrixAddressingMode : quint8
{
    GlowMatrixAddressingMode_Linear = 0,
    GlowMatrixAddressingMode_NonLinear = 1,
};

enum EGlowConnectionOperation : quint8
{
    GlowConnectionOperation_Absolute = 0,
    GlowConnectionOperation_Connect = 1,
    GlowConnectionOperation_Disconnect = 2,
};

// The commands of a Command element.
inline constexpr int cGlowCommandSubscribe = 30;
inline constexpr int cGlowCommandUnsubscribe = 31;
inline constexpr int cGlowCommandGetDirectory = 32;
inline constexpr int cGlowCommandInvoke = 33;
// The deepest number path a command is written for.
inline constexpr int cGlowMaxPathLength = 32;

using TGlowPath = QList<quint32>;

// A value as it travels; only the field of its type counts. A None value
// stands for Glow's NULL.
struct TGlowValue
{
    EGlowParameterType Type = GlowParameterType_None;
    qint64 Integer = 0;
    double Real = 0.0;
    QByteArray String;
    bool Boolean = false;
    QByteArray Octets;

    friend bool operator==(const TGlowValue&, const TGlowValue&) = default;
};

// A minimum or maximum: Integer, Real or None.
struct TGlowMinMax
{
    EGlowParameterType Type = GlowParameterType_None;
    qint64 Integer = 0;
    double Real = 0.0;

    friend bool operator==(const TGlowMinMax&, const TGlowMinMax&) = default;
};

struct TGlowNodeRecord
{
    QByteArray Identifier;
    QByteArray Description;
    bool IsRoot = false;
    bool IsOnline = true;
};

struct TGlowParameterRecord
{
    QByteArray Identifier;
    QByteArray Description;
    TGlowValue Value;
    TGlowMinMax Minimum;
    TGlowMinMax Maximum;
    EGlowAccess Access = GlowAccess_Read;
    QByteArray Format;
    QByteArray Enumeration;
    qint32 Factor = 1;
    bool IsOnline = true;
    QByteArray Formula;
    qint32 Step = 1;
    TGlowValue DefaultValue;
    EGlowParameterType Type = GlowParameterType_None;
};

// Where a matrix's parameters are: a base path, or a number of the inline
// children.
struct TGlowParametersLocation
{
    enum TKind : quint8
    {
        plNone,
        plBasePath,
        plInline,
    };
    TKind Kind = plNone;
    TGlowPath BasePath;
    qint32 Inline = 0;
};

struct TGlowMatrixRecord
{
    GlowFieldFlags Fields = 0;
    QByteArray Identifier;
    QByteArray Description;
    EGlowMatrixType MatrixType = GlowMatrixType_OneToN;
    EGlowMatrixAddressingMode AddressingMode = GlowMatrixAddressingMode_Linear;
    qint32 TargetCount = 0;
    qint32 SourceCount = 0;
    qint32 MaximumTotalConnects = 0;
    qint32 MaximumConnectsPerTarget = 0;
    TGlowParametersLocation ParametersLocation;
};

struct TGlowConnectionRecord
{
    qint32 Target = 0;
    QList<qint32> Sources;
    EGlowConnectionOperation Operation = GlowConnectionOperation_Absolute;
    qint32 Disposition = 0;
};

struct TGlowCommandRecord
{
    qint32 Number = 0;
    // The directory field mask as sent; -1 (all) when none was sent.
    qint32 DirFieldMask = -1;
};
