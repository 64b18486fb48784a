/*
 * Decodes and encodes BER, the tag-length-value form that carries Ember+ data. TBerReader walks
 * the elements of one level, and a reader made from a container goes one level deeper, up to
 * cBerMaxDepth. The elements it returns only point into the caller's bytes, so those bytes must
 * outlive them; the BerDecode functions turn them into values. BerEncode works from the inside
 * out, because a definite length can only be written once the contents are complete. Bad input
 * ends in EEmberDecodeError.
 */
#include "emberplus/EmberBer.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

[[noreturn]] void Fail(const char* iWhat)
{
    throw EEmberDecodeError(QStringLiteral("Bad Ember+ data: %1").arg(QLatin1String(iWhat)));
}

// HeaderSize counts the tag and length octets together. Length stays 0 for the indefinite form,
// whose size has to be found by walking the contents.
struct THeader
{
    TBerTag Tag;
    std::size_t HeaderSize = 0;
    bool Indefinite = false;
    std::size_t Length = 0;
};

THeader ReadHeader(const quint8* iData, std::size_t iSize)
{
    THeader result;
    std::size_t pos = 0;
    if (iSize < 2)
        Fail("truncated element");
    // The first octet holds class, constructed flag and number: 0xA1 gives class 2, constructed,
    // number 1. A number field of 31 means that the number follows in groups of seven bits.
    const quint8 first = iData[pos++];
    result.Tag.Class = static_cast<TBerClass>(first >> 6);
    result.Tag.Constructed = (first & 0x20) != 0;
    quint32 number = first & 0x1F;
    if (number == 0x1F) {
        number = 0;
        for (int count = 0;; ++count) {
            if (pos >= iSize)
                Fail("truncated tag");
            // At most four further octets are taken, which is 28 bits, so the shift cannot
            // overflow the 32-bit number.
            if (count == 4)
                Fail("tag number too large");
            const quint8 byte = iData[pos++];
            number = (number << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                break;
        }
    }
    result.Tag.Number = number;
    if (pos >= iSize)
        Fail("truncated length");
    const quint8 lengthByte = iData[pos++];
    if (lengthByte == 0x80) {
        // The end of an indefinite length is found by stepping over nested elements, which a
        // primitive value does not have.
        if (!result.Tag.Constructed)
            Fail("indefinite length of a primitive value");
        result.Indefinite = true;
    } else if (lengthByte & 0x80) {
        // Long form: the low bits count the length octets that follow, most significant first. 82
        // 01 00 is two octets and a length of 256.
        const int count = lengthByte & 0x7F;
        if (count > 4)
            Fail("length too large");
        std::size_t length = 0;
        for (int i = 0; i < count; ++i) {
            if (pos >= iSize)
                Fail("truncated length");
            length = (length << 8) | iData[pos++];
        }
        result.Length = length;
    } else {
        result.Length = lengthByte;
    }
    result.HeaderSize = pos;
    // Compared by subtraction, since pos plus a huge length could wrap around. Callers can
    // therefore step over Length octets without checking again.
    if (!result.Indefinite && result.Length > iSize - pos)
        Fail("length beyond the data");
    return result;
}

// The size of indefinite contents at iData: elements up to the
// end-of-contents octets, which are not counted.
std::size_t IndefiniteContentSize(const quint8* iData, std::size_t iSize, int iDepth)
{
    // The function calls itself for nested indefinite elements, so the limit also bounds the stack
    // that hostile or broken nesting can use.
    if (iDepth > cBerMaxDepth)
        Fail("nesting too deep");
    std::size_t pos = 0;
    for (;;) {
        // Data that runs out before the two zero octets falls through to ReadHeader, which raises
        // the error.
        if (iSize - pos >= 2 && iData[pos] == 0 && iData[pos + 1] == 0)
            return pos;
        const THeader header = ReadHeader(iData + pos, iSize - pos);
        pos += header.HeaderSize;
        if (header.Indefinite) {
            // The inner size leaves out its own end marker, hence the 2. The marker was found
            // within the data, so pos stays in range.
            pos += IndefiniteContentSize(iData + pos, iSize - pos, iDepth + 1) + 2;
        } else {
            pos += header.Length;
        }
    }
}

// Also refuses the constructed form, because the callers read the contents as plain octets.
void CheckUniversal(const TBerElement& iElement, quint32 iNumber)
{
    if (!iElement.Tag.Is(bcUniversal, iNumber) || iElement.Tag.Constructed)
        Fail("unexpected value type");
}

} // namespace

TBerReader::TBerReader(const quint8* iData, std::size_t iSize, int iDepth)
    : fData(iData)
    , fSize(iSize)
    , fDepth(iDepth)
{
    if (iDepth > cBerMaxDepth)
        Fail("nesting too deep");
}

TBerReader::TBerReader(const TBerElement& iContainer, int iParentDepth)
    : TBerReader(iContainer.Data, iContainer.Size, iParentDepth + 1)
{
}

TBerElement TBerReader::Next()
{
    if (AtEnd())
        Fail("missing element");
    const THeader header = ReadHeader(fData + fPos, fSize - fPos);
    TBerElement result;
    result.Tag = header.Tag;
    result.Data = fData + fPos + header.HeaderSize;
    fPos += header.HeaderSize;
    if (header.Indefinite) {
        result.Size = IndefiniteContentSize(result.Data, fSize - fPos, fDepth + 1);
        // The end marker is not part of the element's contents but has to be skipped to reach the
        // next sibling.
        fPos += result.Size + 2;
    } else {
        result.Size = header.Length;
        fPos += header.Length;
    }
    return result;
}

namespace BerDecode {

qint64 Integer(const TBerElement& iElement)
{
    if (!iElement.Tag.Is(bcUniversal, BerUniversal::cInteger) && !iElement.Tag.Is(bcUniversal, BerUniversal::cEnumerated))
        Fail("integer expected");
    if (iElement.Size == 0 || iElement.Size > 8)
        Fail("integer of bad size");
    // Starting with all ones for a negative first octet extends the sign: FF 7F becomes -129,
    // while 00 80 stays 128. With eight octets the fill is shifted out completely.
    quint64 value = (iElement.Data[0] & 0x80) ? ~quint64(0) : 0;
    for (std::size_t i = 0; i < iElement.Size; ++i)
        value = (value << 8) | iElement.Data[i];
    return static_cast<qint64>(value);
}

double Real(const TBerElement& iElement)
{
    CheckUniversal(iElement, BerUniversal::cReal);
    // Zero is encoded as no contents at all.
    if (iElement.Size == 0)
        return 0.0;
    const quint8 first = iElement.Data[0];
    // With the top bit clear, the next bit separates the special values from the decimal text
    // form.
    if ((first & 0x80) == 0) {
        if (first & 0x40) {
            switch (first) {
            case 0x40: return std::numeric_limits<double>::infinity();
            case 0x41: return -std::numeric_limits<double>::infinity();
            case 0x42: return std::numeric_limits<double>::quiet_NaN();
            case 0x43: return -0.0;
            default: Fail("unknown special real");
            }
        }
        // Decimal form: the text after the first octet.
        std::string text(reinterpret_cast<const char*>(iElement.Data + 1), iElement.Size - 1);
        // The text may use a comma as its decimal mark, which is replaced before strtod reads it.
        for (char& c : text)
            if (c == ',')
                c = '.';
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end == text.c_str())
            Fail("bad decimal real");
        return value;
    }
    const bool negative = (first & 0x40) != 0;
    const int baseBits = (first >> 4) & 0x03;
    if (baseBits == 3)
        Fail("reserved real base");
    const int base = baseBits == 0 ? 2 : baseBits == 1 ? 8 : 16;
    const int scale = (first >> 2) & 0x03;
    std::size_t pos = 1;
    // The two low bits stand for one, two or three exponent octets; the value 3 means that the
    // next octet holds the count.
    std::size_t exponentLength = (first & 0x03) + 1;
    if ((first & 0x03) == 3) {
        if (iElement.Size < 2)
            Fail("truncated real");
        exponentLength = iElement.Data[pos++];
    }
    // Has to come before the exponent is read, because the loop below does not check against the
    // size.
    if (exponentLength == 0 || exponentLength > 4 || pos + exponentLength > iElement.Size)
        Fail("bad real exponent");
    // Sign-extended like an integer. Multiplying by 256 leaves the low eight bits zero, so the OR
    // puts the next octet there for negative values too.
    qint64 exponent = (iElement.Data[pos] & 0x80) ? -1 : 0;
    for (std::size_t i = 0; i < exponentLength; ++i)
        exponent = (exponent * 256) | iElement.Data[pos + i];
    pos += exponentLength;
    // Up to eight octets fit the 64-bit mantissa; a missing mantissa gives 0.
    if (iElement.Size - pos > 8)
        Fail("real mantissa too long");
    quint64 mantissa = 0;
    for (; pos < iElement.Size; ++pos)
        mantissa = (mantissa << 8) | iElement.Data[pos];
    // Brings every base to powers of two. A4 02 03 means base 16, scale 1, exponent 2 and mantissa
    // 3: 3 * 2^(2 * 4 + 1) = 1536.
    const int log2Base = base == 2 ? 1 : base == 8 ? 3 : 4;
    const double value = std::ldexp(static_cast<double>(mantissa), int(exponent * log2Base + scale));
    return negative ? -value : value;
}

bool Boolean(const TBerElement& iElement)
{
    CheckUniversal(iElement, BerUniversal::cBoolean);
    if (iElement.Size != 1)
        Fail("boolean of bad size");
    // Any octet other than zero counts as true.
    return iElement.Data[0] != 0;
}

QByteArray Bytes(const TBerElement& iElement)
{
    // The tag number is left to the caller; only the constructed form is refused, as its contents
    // would be nested elements instead of the string. The bytes are copied, so the result does not
    // depend on the input buffer.
    if (iElement.Tag.Constructed)
        Fail("constructed string");
    return QByteArray(reinterpret_cast<const char*>(iElement.Data), qsizetype(iElement.Size));
}

QList<quint32> RelativeOID(const TBerElement& iElement)
{
    CheckUniversal(iElement, BerUniversal::cRelativeOID);
    QList<quint32> result;
    quint64 value = 0;
    bool open = false;
    for (std::size_t i = 0; i < iElement.Size; ++i) {
        // Seven bits per octet, with the top bit set on all but the last of a number: 01 82 2C
        // gives 1 and 300. The range check after every octet also keeps the 64-bit value from
        // overflowing.
        value = (value << 7) | (iElement.Data[i] & 0x7F);
        if (value > 0xFFFFFFFFu)
            Fail("path number too large");
        open = (iElement.Data[i] & 0x80) != 0;
        if (!open) {
            result.append(quint32(value));
            value = 0;
        }
    }
    // The last octet still announced another one. Empty contents pass and give an empty path.
    if (open)
        Fail("truncated path");
    return result;
}

// Unwraps an explicit tag, the counterpart of BerEncode::Context. Only the first element inside is
// returned, and an empty wrapper raises an error. iDepth is the level of iElement; its contents
// count as one deeper.
TBerElement Inner(const TBerElement& iElement, int iDepth)
{
    if (!iElement.Tag.Constructed)
        Fail("explicit tag expected");
    TBerReader reader(iElement, iDepth);
    return reader.Next();
}

} // namespace BerDecode

namespace BerEncode {

QByteArray Tag(TBerTag iTag)
{
    QByteArray result;
    const quint8 lead = quint8((iTag.Class << 6) | (iTag.Constructed ? 0x20 : 0));
    // Numbers up to 30 fit into the first octet; 31 is the mark for the long form.
    if (iTag.Number < 0x1F) {
        result.append(char(lead | iTag.Number));
        return result;
    }
    result.append(char(lead | 0x1F));
    QByteArray digits;
    quint32 number = iTag.Number;
    do {
        // Groups are produced from the lowest upwards, so the first one made ends up last and is
        // the only one without the continuation bit: 200 becomes 81 48.
        digits.prepend(char((number & 0x7F) | (digits.isEmpty() ? 0 : 0x80)));
        number >>= 7;
    } while (number != 0);
    return result + digits;
}

QByteArray Length(std::size_t iLength)
{
    QByteArray result;
    // Below 128 the length is its own octet. Above that, a count comes first: 200 becomes 81 C8
    // and 256 becomes 82 01 00.
    if (iLength < 0x80) {
        result.append(char(iLength));
        return result;
    }
    QByteArray digits;
    for (std::size_t length = iLength; length != 0; length >>= 8)
        digits.prepend(char(length & 0xFF));
    result.append(char(0x80 | digits.size()));
    return result + digits;
}

QByteArray Element(TBerTag iTag, const QByteArray& iContents)
{
    return Tag(iTag) + Length(std::size_t(iContents.size())) + iContents;
}

namespace {

QByteArray IntegerContents(qint64 iValue)
{
    QByteArray result;
    for (int i = 7; i >= 0; --i)
        result.append(char((quint64(iValue) >> (i * 8)) & 0xFF));
    // Minimal two's complement: drop leading octets that only repeat the sign.
    while (result.size() > 1) {
        const quint8 a = quint8(result[0]);
        const quint8 b = quint8(result[1]);
        // An octet may go only if the next one still shows the same sign: 128 keeps its leading
        // zero as 00 80, and -129 stays FF 7F. At least one octet remains, so 0 is written as 00.
        if ((a == 0x00 && (b & 0x80) == 0) || (a == 0xFF && (b & 0x80) != 0))
            result.remove(0, 1);
        else
            break;
    }
    return result;
}

} // namespace

QByteArray Integer(qint64 iValue)
{
    return Element({bcUniversal, false, BerUniversal::cInteger}, IntegerContents(iValue));
}

QByteArray Real(double iValue)
{
    const TBerTag tag{bcUniversal, false, BerUniversal::cReal};
    QByteArray contents;
    if (std::isnan(iValue)) {
        contents.append(char(0x42));
    } else if (std::isinf(iValue)) {
        contents.append(char(iValue > 0 ? 0x40 : 0x41));
    } else if (iValue == 0.0) {
        // Positive zero has empty contents; negative zero needs its own code to keep the sign.
        if (std::signbit(iValue))
            contents.append(char(0x43));
    } else {
        int exponent = 0;
        // The fraction lies in [0.5, 1), so scaling by 2^53 loses nothing. For 2.5 it is 0.625
        // with exponent 2; made odd, that leaves mantissa 5 and exponent -1, written as 80 FF 05.
        const double fraction = std::frexp(std::fabs(iValue), &exponent);
        // 53 bits of mantissa as an integer, made odd.
        quint64 mantissa = quint64(std::ldexp(fraction, 53));
        exponent -= 53;
        // Ends because the mantissa is not zero here; zero was handled above.
        while ((mantissa & 1) == 0) {
            mantissa >>= 1;
            ++exponent;
        }
        const QByteArray exponentBytes = IntegerContents(exponent);
        QByteArray mantissaBytes;
        for (quint64 m = mantissa; m != 0; m >>= 8)
            mantissaBytes.prepend(char(m & 0xFF));
        // Base 2 and scale 0 leave their bits clear. The exponent of a double needs at most two
        // octets, so its size minus one fits the length bits and never reaches the value 3.
        contents.append(char(0x80 | (std::signbit(iValue) ? 0x40 : 0) | (exponentBytes.size() - 1)));
        contents += exponentBytes;
        contents += mantissaBytes;
    }
    return Element(tag, contents);
}

QByteArray Boolean(bool iValue)
{
    return Element({bcUniversal, false, BerUniversal::cBoolean}, QByteArray(1, iValue ? char(0xFF) : char(0)));
}

QByteArray UTF8String(const QByteArray& iValue)
{
    return Element({bcUniversal, false, BerUniversal::cUTF8String}, iValue);
}

QByteArray OctetString(const QByteArray& iValue)
{
    return Element({bcUniversal, false, BerUniversal::cOctetString}, iValue);
}

QByteArray Null()
{
    return Element({bcUniversal, false, BerUniversal::cNull}, {});
}

QByteArray RelativeOID(const QList<quint32>& iValue)
{
    QByteArray contents;
    for (quint32 number : iValue) {
        QByteArray digits;
        // A do loop, so that the number 0 still yields one octet.
        do {
            digits.prepend(char((number & 0x7F) | (digits.isEmpty() ? 0 : 0x80)));
            number >>= 7;
        } while (number != 0);
        contents += digits;
    }
    return Element({bcUniversal, false, BerUniversal::cRelativeOID}, contents);
}

// An explicit tag: iInner has to be a complete element with its own tag and length, which Inner
// expects to find when reading back.
QByteArray Context(quint32 iNumber, const QByteArray& iInner)
{
    return Element({bcContext, true, iNumber}, iInner);
}

QByteArray Application(quint32 iNumber, const QByteArray& iContents)
{
    return Element({bcApplication, true, iNumber}, iContents);
}

// The contents are finished elements already joined together; nothing is added between them.
QByteArray Sequence(const QByteArray& iContents)
{
    return Element({bcUniversal, true, BerUniversal::cSequence}, iContents);
}

QByteArray Set(const QByteArray& iContents)
{
    return Element({bcUniversal, true, BerUniversal::cSet}, iContents);
}

} // namespace BerEncode
