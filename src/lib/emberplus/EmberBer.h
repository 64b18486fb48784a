#pragma once

// Basic Encoding Rules as Ember+ uses them: tags of the four classes,
// definite and indefinite lengths, and the universal types the Glow records
// carry (INTEGER, REAL, BOOLEAN, UTF8String, OCTET STRING, NULL,
// RELATIVE-OID). The reader never copies: a TBerElement points into the
// caller's bytes, and every length is checked against what is left before
// anything is read or allocated. Bad input raises EEmberDecodeError.

#include "Foundation/Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstddef>

KV_DECLARE_EXCEPTION(EEmberDecodeError, Exception)

enum TBerClass : quint8
{
    bcUniversal = 0,
    bcApplication = 1,
    bcContext = 2,
    bcPrivate = 3,
};

struct TBerTag
{
    TBerClass Class = bcUniversal;
    bool Constructed = false;
    quint32 Number = 0;

    bool Is(TBerClass iClass, quint32 iNumber) const { return Class == iClass && Number == iNumber; }
    friend bool operator==(const TBerTag&, const TBerTag&) = default;
};

namespace BerUniversal {
inline constexpr quint32 cBoolean = 1;
inline constexpr quint32 cInteger = 2;
inline constexpr quint32 cOctetString = 4;
inline constexpr quint32 cNull = 5;
inline constexpr quint32 cReal = 9;
inline constexpr quint32 cEnumerated = 10;
inline constexpr quint32 cUTF8String = 12;
inline constexpr quint32 cRelativeOID = 13;
inline constexpr quint32 cSequence = 16;
inline constexpr quint32 cSet = 17;
} // namespace BerUniversal

// How deep containers may nest; deeper input is refused, so a hostile
// package cannot exhaust the stack.
inline constexpr int cBerMaxDepth = 64;

// One element: its tag and its contents (for an indefinite length without
// the end-of-contents octets).
struct TBerElement
{
    TBerTag Tag;
    const quint8* Data = nullptr;
    std::size_t Size = 0;
};

// Walks the elements of one level of bytes in order.
class TBerReader
{
public:
    TBerReader(const quint8* iData, std::size_t iSize, int iDepth = 0);
    explicit TBerReader(const TBerElement& iContainer, int iParentDepth);

    bool AtEnd() const { return fPos >= fSize; }
    // The next element; raises at the end or on bad input.
    TBerElement Next();
    int Depth() const { return fDepth; }

private:
    const quint8* fData;
    std::size_t fSize;
    std::size_t fPos = 0;
    int fDepth;
};

// The contents of primitive universal values; each checks the tag.
namespace BerDecode {
qint64 Integer(const TBerElement& iElement);
double Real(const TBerElement& iElement);
bool Boolean(const TBerElement& iElement);
QByteArray Bytes(const TBerElement& iElement);
QList<quint32> RelativeOID(const TBerElement& iElement);
// The only element inside an explicit context tag.
TBerElement Inner(const TBerElement& iElement, int iDepth);
} // namespace BerDecode

// Builds encodings bottom-up; every length is definite.
namespace BerEncode {
QByteArray Tag(TBerTag iTag);
QByteArray Length(std::size_t iLength);
QByteArray Element(TBerTag iTag, const QByteArray& iContents);
QByteArray Integer(qint64 iValue);
QByteArray Real(double iValue);
QByteArray Boolean(bool iValue);
QByteArray UTF8String(const QByteArray& iValue);
QByteArray OctetString(const QByteArray& iValue);
QByteArray Null();
QByteArray RelativeOID(const QList<quint32>& iValue);
// [iNumber] around an encoded element.
QByteArray Context(quint32 iNumber, const QByteArray& iInner);
QByteArray Application(quint32 iNumber, const QByteArray& iContents);
QByteArray Sequence(const QByteArray& iContents);
QByteArray Set(const QByteArray& iContents);
} // namespace BerEncode
