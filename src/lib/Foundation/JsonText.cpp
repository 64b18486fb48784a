/*
 * Turns JSON text into a tree of persistent nodes and writes JSON text from single calls. Reading
 * is one forward pass by a recursive parser, a template over UTF-16 units or UTF-8 bytes, whose
 * open containers share two stacks; whatever it can't accept ends in an EJSONError. Writing goes
 * through a cursor into an oversized string, so room must be reserved before units are put, and
 * the text is taken once at the end. Numbers are written with at most 15 significant digits, by
 * code that the writer shares with FormatGeneralNumber.
 */
#include "Foundation/JsonText.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// ---- Numbers ---------------------------------------------------------------

constexpr int cSignificantDigits = 15;
// Enough for a sign, 15 digits, a point, up to three leading zeros and "E-324".
constexpr int cNumberBufferSize = 32;

// Digits of a positive finite number rounded to at most 15 significant
// digits, without trailing zeros, and the decimal exponent of the first one.
int SignificantDigits(double iMagnitude, char* oDigits, int& oExponent)
{
    // Traced for 0.1 + 0.2: the shortest text 3.0000000000000004e-01 has 17 digits, so it is made
    // again as 3.00000000000000e-01; dropping zeros leaves the digit 3 with exponent -1.
    char text[cNumberBufferSize];
    // The shortest text that reads back exactly is also the 15-digit rounding
    // whenever it has no more than 15 digits; only longer ones need rounding.
    // Subnormal numbers have too few bits for that.
    std::to_chars_result result = std::to_chars(text, text + sizeof text, iMagnitude, std::chars_format::scientific);
    const char* exponentMark = std::find(text, result.ptr, 'e');
    // Everything before the 'e' except the point, which is there only with two or more digits:
    // "1.25e-03" gives 4 - 1 = 3.
    const qsizetype shortestDigits = exponentMark - text - (exponentMark - text > 1 ? 1 : 0);
    if (shortestDigits > cSignificantDigits || iMagnitude < std::numeric_limits<double>::min()) {
        // The precision counts the digits after the point; one more stands before it.
        result = std::to_chars(text, text + sizeof text, iMagnitude, std::chars_format::scientific, cSignificantDigits - 1);
        exponentMark = std::find(text, result.ptr, 'e');
    }
    int count = 0;
    for (const char* p = text; p < exponentMark; ++p) {
        if (*p != '.')
            oDigits[count++] = *p;
    }
    // The first digit stays even when it is zero.
    while (count > 1 && oDigits[count - 1] == '0')
        --count;
    // from_chars takes a minus sign but no plus sign, so the plus is stepped over.
    const char* exponentText = exponentMark + 1;
    if (*exponentText == '+')
        ++exponentText;
    std::from_chars(exponentText, result.ptr, oExponent);
    return count;
}

// Writes a finite number in the general format; returns the end of the text.
char* FormatFinite(char* oText, double iValue)
{
    char* out = oText;
    // signbit is also true for negative zero, which a comparison with 0 would miss; it comes out
    // as "-0".
    if (std::signbit(iValue)) {
        *out++ = '-';
        iValue = -iValue;
    }
    // Whole numbers are the common case and need no decimal conversion.
    if (iValue < 1e15 && iValue == std::trunc(iValue))
        return std::to_chars(out, oText + cNumberBufferSize, static_cast<long long>(iValue)).ptr;

    char digits[cSignificantDigits + 2];
    int exponent = 0;
    const int count = SignificantDigits(iValue, digits, exponent);
    // The exponent is that of the rounded digits. 0.0001 (exponent -4) is still written out,
    // 0.00001 becomes "1E-5", and 1e15 becomes "1E15".
    if (exponent < -4 || exponent >= cSignificantDigits) {
        *out++ = digits[0];
        if (count > 1) {
            *out++ = '.';
            out = std::copy(digits + 1, digits + count, out);
        }
        *out++ = 'E';
        return std::to_chars(out, oText + cNumberBufferSize, exponent).ptr;
    }
    if (exponent < 0) {
        *out++ = '0';
        *out++ = '.';
        // For 0.0001 the exponent -4 gives three zeros between the point and the first digit.
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    const int integerDigits = exponent + 1;
    // Whole numbers below 1e15 left earlier, but rounding can make another one: 99999999999999.98
    // becomes digit 1 with exponent 14, written as 1 and 14 zeros.
    if (count <= integerDigits) {
        out = std::copy(digits, digits + count, out);
        return std::fill_n(out, integerDigits - count, '0');
    }
    // 12.5 has digits 125 and exponent 1, so two digits go before the point and one after it.
    out = std::copy(digits, digits + integerDigits, out);
    *out++ = '.';
    return std::copy(digits + integerDigits, digits + count, out);
}

// ---- Strings ---------------------------------------------------------------

constexpr char cHexDigits[] = "0123456789ABCDEF";

// Characters below 0x80 that go out as they are.
constexpr std::array<bool, 128> MakePlainAscii()
{
    // Control characters below 0x20 keep the initial false, so they are escaped along with the
    // quote and the backslash.
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}
constexpr std::array<bool, 128> cPlainAscii = MakePlainAscii();

// The letter of a control character's short escape, or 0.
char16_t ShortControlEscape(char16_t iChar)
{
    switch (iChar) {
    case u'\b': return u'b';
    case u'\t': return u't';
    case u'\n': return u'n';
    case u'\f': return u'f';
    case u'\r': return u'r';
    default: return 0;
    }
}

// ---- Parser ----------------------------------------------------------------

[[noreturn]] void RaiseUnexpected()
{
    throw EJSONError(QStringLiteral("Unexpected JSON value class"));
}

// Longer string values (paths, titles) seldom repeat; their source text is
// not kept.
constexpr size_t cMaxSharedValueLength = 40;

// 1e22 is the last power of ten that a double holds exactly. ParseNumber relies on that and
// indexes up to 22, so the table and its range check must change together.
constexpr double cPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

template <class TUnit>
bool IsDigit(TUnit iUnit)
{
    return iUnit >= '0' && iUnit <= '9';
}

// -1 marks a unit that is no hex digit; callers must test for it before using the value.
template <class TUnit>
int HexValue(TUnit iUnit)
{
    if (iUnit >= '0' && iUnit <= '9')
        return iUnit - '0';
    if (iUnit >= 'a' && iUnit <= 'f')
        return iUnit - 'a' + 10;
    if (iUnit >= 'A' && iUnit <= 'F')
        return iUnit - 'A' + 10;
    return -1;
}

bool IsContinuation(uchar iByte)
{
    return (iByte & 0xC0) == 0x80;
}

// Decodes well-formed UTF-8 into oText, which has room for one unit per
// byte; nullptr at the first ill-formed sequence.
char16_t* DecodeWellFormedUtf8(const uchar* iFrom, const uchar* iTo, char16_t* oText)
{
    // Each sequence yields no more units than it has bytes (four bytes give two), which is why one
    // unit per byte is room enough. C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    const uchar* p = iFrom;
    while (p < iTo) {
        const uchar lead = *p;
        if (lead < 0x80) {
            *oText++ = lead;
            ++p;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            // The length is tested first, so a sequence cut off by the end of the run is refused
            // without reading past it. Leads C0 and C1 never get here: they could only spell ASCII
            // in two bytes.
            if (iTo - p < 2 || !IsContinuation(p[1]))
                return nullptr;
            *oText++ = char16_t(((lead & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            if (iTo - p < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2]))
                return nullptr;
            const char32_t code = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            // Refuses values that fit in two bytes, and surrogates, which UTF-8 may not carry.
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                return nullptr;
            *oText++ = char16_t(code);
            p += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            if (iTo - p < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3]))
                return nullptr;
            const char32_t code = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            // The lead range alone is too wide: F0 can begin a value below 0x10000, and F4 one
            // above 0x10FFFF. A valid F0 9F 98 80 is 0x1F600 and becomes D83D DE00.
            if (code < 0x10000 || code > 0x10FFFF)
                return nullptr;
            *oText++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
            *oText++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
            p += 4;
        } else {
            return nullptr;
        }
    }
    return oText;
}

// How the units of a text become string values: UTF-16 units are copied,
// UTF-8 bytes decoded.
template <class TUnit>
struct TJsonUnits;

template <>
struct TJsonUnits<char16_t>
{
    static QString MakeString(const char16_t* iFrom, const char16_t* iTo, bool)
    {
        return QString(reinterpret_cast<const QChar*>(iFrom), iTo - iFrom);
    }
    static void Append(std::u16string& ioText, const char16_t* iFrom, const char16_t* iTo, bool)
    {
        ioText.append(iFrom, iTo);
    }
};

template <>
struct TJsonUnits<uchar>
{
    static QString MakeString(const uchar* iFrom, const uchar* iTo, bool iAscii)
    {
        // For pure ASCII, Latin-1 and UTF-8 agree, so the bytes can be widened without any
        // sequence checks.
        if (iAscii)
            return QString::fromLatin1(reinterpret_cast<const char*>(iFrom), iTo - iFrom);
        // Sized for the worst case of one unit per byte, then cut to what decoding produced.
        QString text(iTo - iFrom, Qt::Uninitialized);
        char16_t* start = reinterpret_cast<char16_t*>(text.data());
        if (const char16_t* end = DecodeWellFormedUtf8(iFrom, iTo, start)) {
            text.truncate(end - start);
            return text;
        }
        return DecodeIllFormed(iFrom, iTo);
    }
    static void Append(std::u16string& ioText, const uchar* iFrom, const uchar* iTo, bool iAscii)
    {
        if (iAscii) {
            ioText.append(iFrom, iTo);
            return;
        }
        const size_t used = ioText.size();
        ioText.resize(used + size_t(iTo - iFrom));
        if (const char16_t* end = DecodeWellFormedUtf8(iFrom, iTo, ioText.data() + used)) {
            ioText.resize(size_t(end - ioText.data()));
            return;
        }
        // Decoding may have written part of the run before it failed; going back to the old length
        // drops that part.
        ioText.resize(used);
        const QString decoded = DecodeIllFormed(iFrom, iTo);
        ioText.append(reinterpret_cast<const char16_t*>(decoded.utf16()), size_t(decoded.size()));
    }
    // Ill-formed bytes become what QString::fromUtf8 makes of them inside a
    // text (U+FFFD), the form these texts were read in before. A run always
    // lies between ASCII characters, where that decoder starts afresh; unlike
    // at the start of a text, a byte-order mark there is a character.
    static QString DecodeIllFormed(const uchar* iFrom, const uchar* iTo)
    {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder.decode(QByteArrayView(iFrom, iTo - iFrom));
    }
};

// Parses a single text: fPos only moves forward, and the stacks, scratch buffer and caches serve
// that text alone.
template <class TUnit>
class TJsonParser
{
public:
    // Holds pointers, not a copy: the text must stay alive and unchanged until parsing is done.
    TJsonParser(const TUnit* iText, qsizetype iLength)
        : fPos(iText)
        , fEnd(iText + iLength)
    {
    }

    TRef<IPersistentStorage> ParseDocument()
    {
        SkipWhitespace();
        TRef<IPersistentStorage> result = ParseValue(0);
        SkipWhitespace();
        // Anything but whitespace after the value is an error, so "1 2" is refused.
        if (fPos != fEnd)
            RaiseUnexpected();
        return result;
    }

private:
    using TUnits = TJsonUnits<TUnit>;

    // Expects fPos on the first unit of the value, with whitespace already skipped. iDepth is the
    // number of containers open around it: in "[[1]]" the outer array is parsed at depth 1 and the
    // inner one at 2.
    TRef<IPersistentStorage> ParseValue(int iDepth)
    {
        if (fPos == fEnd)
            RaiseUnexpected();
        switch (*fPos) {
        case '{':
            return ParseObject(iDepth + 1);
        case '[':
            return ParseArray(iDepth + 1);
        case '"':
            return MakeRef<TPersistentString>(ParseStringValue());
        case 't':
            ExpectLiteral("true");
            return MakeRef<TPersistentBoolean>(true);
        case 'f':
            ExpectLiteral("false");
            return MakeRef<TPersistentBoolean>(false);
        case 'n':
            ExpectLiteral("null");
            return MakeRef<TPersistentNull>();
        default:
            // Any other unit is tried as a number, and ParseNumber raises if it can't start one.
            // That is also how the missing value in "[1,]" is caught.
            return MakeRef<TPersistentNumber>(ParseNumber());
        }
    }

    static void CheckDepth(int iDepth)
    {
        if (iDepth > cMaxJSONDepth)
            throw EJSONError(QStringLiteral("JSON text nested deeper than %1 levels").arg(cMaxJSONDepth));
    }

    TRef<IPersistentStorage> ParseArray(int iDepth)
    {
        // Checked before anything is read, so the nesting of the text can't drive the recursion
        // beyond cMaxJSONDepth containers.
        CheckDepth(iDepth);
        ++fPos;
        // Items from this index on belong to this array, those below it to the arrays still open
        // around it. It is an index and not an iterator because nested values may make the vector
        // reallocate. For "[1,[2,3]]" the inner array starts at 1, takes two items, cuts the stack
        // back to 1 and is then pushed as the outer array's second item.
        const size_t first = fItems.size();
        SkipWhitespace();
        if (fPos < fEnd && *fPos == ']') {
            ++fPos;
            return MakeRef<TPersistentArray>();
        }
        for (;;) {
            fItems.push_back(ParseValue(iDepth));
            SkipWhitespace();
            if (fPos == fEnd)
                RaiseUnexpected();
            if (*fPos == ']')
                break;
            if (*fPos != ',')
                RaiseUnexpected();
            ++fPos;
            SkipWhitespace();
        }
        ++fPos;
        // The references are moved out; the resize then drops the emptied places but keeps the
        // vector's memory for the next array.
        TPersistentItems items(std::make_move_iterator(fItems.begin() + first), std::make_move_iterator(fItems.end()));
        fItems.resize(first);
        return MakeRef<TPersistentArray>(std::move(items));
    }

    TRef<IPersistentStorage> ParseObject(int iDepth)
    {
        CheckDepth(iDepth);
        ++fPos;
        // Marks this object's share of the member stack, as in ParseArray.
        const size_t first = fMembers.size();
        SkipWhitespace();
        if (fPos < fEnd && *fPos == '}') {
            ++fPos;
            return MakeRef<TPersistentObject>();
        }
        for (;;) {
            // Also reached after a comma, so a closing brace there is refused.
            if (fPos == fEnd || *fPos != '"')
                RaiseUnexpected();
            // Held in a local until its value is complete: objects inside the value push and pop
            // their own members first, and this one must land on top of what remains.
            QString name = ParseName();
            SkipWhitespace();
            if (fPos == fEnd || *fPos != ':')
                RaiseUnexpected();
            ++fPos;
            SkipWhitespace();
            fMembers.push_back({std::move(name), ParseValue(iDepth)});
            SkipWhitespace();
            if (fPos == fEnd)
                RaiseUnexpected();
            if (*fPos == '}')
                break;
            if (*fPos != ',')
                RaiseUnexpected();
            ++fPos;
            SkipWhitespace();
        }
        ++fPos;
        TRef<TPersistentObject> object = MakeRef<TPersistentObject>();
        // Repeated names are counted too, so this may be more than the object ends up with.
        object->Reserve(static_cast<int>(fMembers.size() - first));
        // Stored one by one, so a repeated name keeps its first position and its last value.
        for (auto member = fMembers.begin() + first; member != fMembers.end(); ++member)
            object->StoreEntry(std::move(member->Name), std::move(member->Value));
        fMembers.resize(first);
        return object;
    }

    // Units is the source text between the quotes with escapes still in it, Text the finished
    // string. The same name spelled with and without an escape therefore takes two entries.
    struct TCachedString
    {
        std::vector<TUnit> Units;
        QString Text;
    };
    using TStringCache = std::array<TCachedString, 256>;

    // Strings repeat: names from object to object, short values (kinds,
    // flags, artists) from item to item. Both are shared through a small cache
    // keyed by their source text instead of being made again.
    QString ParseName()
    {
        // Names are cached at any length.
        return ParseShared(fNameCache, std::numeric_limits<size_t>::max());
    }

    QString ParseStringValue()
    {
        return ParseShared(fValueCache, cMaxSharedValueLength);
    }

    // Expects fPos on the opening quote and leaves it behind the closing one. Each cache slot
    // holds one string, and a different text that hashes to the same slot replaces it.
    QString ParseShared(TStringCache& ioCache, size_t iMaxLength)
    {
        const TUnit* start = fPos + 1;
        bool ascii = true;
        bool escaped = false;
        const TUnit* end = FindStringEnd(start, ascii, escaped);
        fPos = end + 1;
        const size_t length = size_t(end - start);
        if (length > iMaxLength)
            return MakeString(start, end, ascii, escaped);
        // For "id" this is (2 * 31 + 105) * 31 + 100 = 5277, which falls in slot 157 of 256.
        size_t hash = length;
        for (const TUnit* p = start; p < end; ++p)
            hash = hash * 31 + *p;
        TCachedString& cached = ioCache[hash % ioCache.size()];
        // The hash only picks the slot; the units themselves decide whether it is a hit.
        if (cached.Units.size() != length || !std::equal(start, end, cached.Units.begin())) {
            cached.Text = MakeString(start, end, ascii, escaped);
            cached.Units.assign(start, end);
        }
        // QString is implicitly shared, so repeated strings use the same character data.
        return cached.Text;
    }

    // The end of the run of units that need no unescaping; oAscii is cleared
    // when one of them is not ASCII.
    const TUnit* ScanPlain(const TUnit* iFrom, bool& oAscii) const
    {
        const TUnit* p = iFrom;
        // Or-ing the units together lets one test after the loop replace one per unit: the result
        // reaches 0x80 only if some unit does.
        unsigned seen = 0;
        while (p < fEnd && *p != '"' && *p != '\\' && *p >= 0x20)
            seen |= *p++;
        if (seen >= 0x80)
            oAscii = false;
        return p;
    }

    // The closing quote of the string whose text starts at iFrom. Escapes
    // are only stepped over here; MakeString checks them.
    const TUnit* FindStringEnd(const TUnit* iFrom, bool& oAscii, bool& oEscaped) const
    {
        const TUnit* p = ScanPlain(iFrom, oAscii);
        while (p < fEnd && *p == '\\') {
            if (fEnd - p < 2)
                RaiseUnexpected();
            oEscaped = true;
            p = ScanPlain(p + 2, oAscii);
        }
        // A raw control character also stops the scan, and is refused here.
        if (p == fEnd || *p != '"')
            RaiseUnexpected();
        return p;
    }

    // The string of the text between its quotes.
    QString MakeString(const TUnit* iFrom, const TUnit* iTo, bool iAscii, bool iEscaped)
    {
        // Without escapes the source run can be converted in one go.
        if (!iEscaped)
            return TUnits::MakeString(iFrom, iTo, iAscii);
        // Clearing keeps the buffer's memory from one escaped string to the next.
        fScratch.clear();
        const TUnit* p = iFrom;
        for (;;) {
            const TUnit* run = p;
            while (p < iTo && *p != '\\')
                ++p;
            // A run ends at a backslash or at the closing quote, both ASCII, so no well-formed
            // UTF-8 sequence is split between runs.
            TUnits::Append(fScratch, run, p, iAscii);
            if (p == iTo)
                break;
            // A backslash, and the unit after it inside the string.
            ++p;
            // Reading this unit needs no bounds check: FindStringEnd stepped over it together with
            // its backslash, so it lies before iTo.
            switch (*p++) {
            case '"': fScratch.push_back(u'"'); break;
            case '\\': fScratch.push_back(u'\\'); break;
            case '/': fScratch.push_back(u'/'); break;
            case 'b': fScratch.push_back(u'\b'); break;
            case 'f': fScratch.push_back(u'\f'); break;
            case 'n': fScratch.push_back(u'\n'); break;
            case 'r': fScratch.push_back(u'\r'); break;
            case 't': fScratch.push_back(u'\t'); break;
            case 'u': fScratch.push_back(ParseHex4(p, iTo)); break;
            default: RaiseUnexpected();
            }
        }
        // Escaped surrogate pairs arrive as their two code units already.
        return QString(reinterpret_cast<const QChar*>(fScratch.data()), static_cast<qsizetype>(fScratch.size()));
    }

    static char16_t ParseHex4(const TUnit*& ioPos, const TUnit* iEnd)
    {
        if (iEnd - ioPos < 4)
            RaiseUnexpected();
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(*ioPos++);
            if (digit < 0)
                RaiseUnexpected();
            // 00E9 builds up as 0, 0, 14 and 14 * 16 + 9 = 233.
            value = value * 16 + digit;
        }
        return static_cast<char16_t>(value);
    }

    double ParseNumber()
    {
        // Checks the JSON grammar while collecting digits, then takes the quick exact route if the
        // number is small enough, or else converts its text. fPos must be on a unit, not at the
        // end.
        const TUnit* start = fPos;
        const bool negative = *fPos == '-';
        if (negative)
            ++fPos;
        quint64 mantissa = 0;
        int digitCount = 0;
        auto readDigits = [&] {
            const TUnit* from = fPos;
            while (fPos < fEnd && IsDigit(*fPos)) {
                // Nineteen digits always fit in 64 unsigned bits. Further ones are only counted,
                // and that count later rules out using the mantissa.
                if (digitCount < 19)
                    mantissa = mantissa * 10 + (*fPos - '0');
                ++digitCount;
                ++fPos;
            }
            return static_cast<int>(fPos - from);
        };
        if (fPos == fEnd || !IsDigit(*fPos))
            RaiseUnexpected();
        // A leading zero stands alone: in "01" the 1 stays unread and makes the caller raise.
        if (*fPos == '0') {
            ++fPos;
            digitCount = 1;
        } else {
            readDigits();
        }
        int fractionDigits = 0;
        if (fPos < fEnd && *fPos == '.') {
            ++fPos;
            fractionDigits = readDigits();
            if (fractionDigits == 0)
                RaiseUnexpected();
        }
        int exponent = 0;
        if (fPos < fEnd && (*fPos == 'e' || *fPos == 'E')) {
            ++fPos;
            const bool negativeExponent = fPos < fEnd && *fPos == '-';
            if (fPos < fEnd && (*fPos == '-' || *fPos == '+'))
                ++fPos;
            if (fPos == fEnd || !IsDigit(*fPos))
                RaiseUnexpected();
            while (fPos < fEnd && IsDigit(*fPos)) {
                // The cap stops growth at six digits, which prevents overflow. Such an exponent is
                // far outside the quick route, and the conversion of the text reads it in full.
                if (exponent < 100000)
                    exponent = exponent * 10 + (*fPos - '0');
                ++fPos;
            }
            if (negativeExponent)
                exponent = -exponent;
        }
        // Mantissa and power of ten both exact: one operation rounds correctly.
        const int scale = exponent - fractionDigits;
        // Up to 15 digits are exact in a double. 12.5e3 has mantissa 125, one fraction digit and
        // exponent 3, so scale is 2 and the value 125 * 100. Negative scales divide, since 0.1 and
        // its powers are not exact.
        if (digitCount <= cSignificantDigits && scale >= -22 && scale <= 22) {
            double value = static_cast<double>(mantissa);
            value = scale < 0 ? value / cPowersOfTen[-scale] : value * cPowersOfTen[scale];
            // The sign goes on last, so "-0" gives negative zero.
            return negative ? -value : value;
        }
        return ConvertNumberText(start, fPos);
    }

    static double ConvertNumberText(const TUnit* iStart, const TUnit* iEnd)
    {
        // The number's units are ASCII, checked above.
        const std::string text(iStart, iEnd);
        double value = 0;
        // Independent of the locale, so the decimal point is always '.'.
        const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
        // Like the platform parser: a number beyond the double range is no JSON we take.
        if (result.ec != std::errc() || result.ptr != text.data() + text.size())
            RaiseUnexpected();
        return value;
    }

    void ExpectLiteral(std::string_view iLiteral)
    {
        // ParseValue looked at the first letter only; the whole word is compared here, after
        // checking that enough text is left. Letters that follow it, as in "truex", are refused by
        // the caller.
        if (static_cast<size_t>(fEnd - fPos) < iLiteral.size()
            || !std::equal(iLiteral.begin(), iLiteral.end(), fPos, [](char iExpected, TUnit iUnit) {
                   return TUnit(iExpected) == iUnit;
               }))
            RaiseUnexpected();
        fPos += iLiteral.size();
    }

    void SkipWhitespace()
    {
        while (fPos < fEnd && (*fPos == ' ' || *fPos == '\n' || *fPos == '\r' || *fPos == '\t'))
            ++fPos;
    }

    // The next unread unit; fEnd is one past the last, and must be compared with before reading.
    const TUnit* fPos;
    const TUnit* fEnd;
    // The nodes of one text are allocated together; made before the first
    // node and gone after the last one the parser holds.
    TPersistentNodeArena fArena;
    // Values of the open containers, moved into each one as it closes.
    std::vector<TRef<IPersistentStorage>> fItems;
    // The same for open objects, as pairs of name and value.
    std::vector<TPersistentObjectEntry> fMembers;
    // Holds one unescaped string while MakeString puts it together.
    std::u16string fScratch;
    // Separate from the value cache, so that values can't push out names.
    TStringCache fNameCache;
    TStringCache fValueCache;
};

} // namespace

QString FormatGeneralNumber(double iValue)
{
    // FormatFinite handles finite numbers only: its digit search relies on an 'e' in the text.
    if (!std::isfinite(iValue))
        return QString::number(iValue);
    char text[cNumberBufferSize];
    const char* end = FormatFinite(text, iValue);
    return QString::fromLatin1(text, end - text);
}

TJsonTextWriter::TJsonTextWriter(bool iIndent, bool iEscape, bool iShortControlEscapes)
    : fIndent(iIndent)
    , fEscape(iEscape)
    , fShortControlEscapes(iShortControlEscapes)
{
    // The length of fText is the room available, not the text written; fCursor marks the end of
    // the text until TakeText cuts it.
    fText.resize(256);
    fCursor = reinterpret_cast<char16_t*>(fText.data());
    fLimit = fCursor + fText.size();
}

// Makes sure iCount more units fit behind the cursor. Growing may move the buffer, so no pointer
// into it may be kept across this call.
void TJsonTextWriter::Reserve(qsizetype iCount)
{
    if (fLimit - fCursor < iCount)
        Grow(iCount);
}

void TJsonTextWriter::Grow(qsizetype iCount)
{
    // Kept as an offset because the resize may move the data and leave both pointers stale.
    const qsizetype used = fCursor - reinterpret_cast<char16_t*>(fText.data());
    // Doubling keeps repeated growth cheap; the other bound covers one large request. With 250 of
    // 256 units used and 300 wanted, the size becomes 550.
    fText.resize(std::max(fText.size() * 2, used + iCount));
    char16_t* data = reinterpret_cast<char16_t*>(fText.data());
    fCursor = data + used;
    fLimit = data + fText.size();
}

void TJsonTextWriter::PutAscii(const char* iText, qsizetype iLength)
{
    Reserve(iLength);
    for (qsizetype i = 0; i < iLength; ++i)
        Put(static_cast<char16_t>(iText[i]));
}

void TJsonTextWriter::PutLineBreak()
{
    // Two units for the line end and two spaces per open container: six units at depth 2.
    Reserve(2 + 2 * qsizetype(fDepth));
    Put(u'\r');
    Put(u'\n');
    fCursor = std::fill_n(fCursor, 2 * fDepth, u' ');
}

void TJsonTextWriter::WriteNull()
{
    PutAscii("null", 4);
}

void TJsonTextWriter::WriteBoolean(bool iValue)
{
    if (iValue)
        PutAscii("true", 4);
    else
        PutAscii("false", 5);
}

void TJsonTextWriter::WriteNumber(double iValue)
{
    // JSON has no notation for infinity or NaN.
    if (!std::isfinite(iValue)) {
        WriteNull();
        return;
    }
    // Two more places than FormatFinite may need, for the ".0" below.
    char text[cNumberBufferSize + 2];
    char* end = FormatFinite(text, iValue);
    // Keeps whole numbers recognisable as floating point: 5 is written as "5.0", while "1E15"
    // stays as it is.
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'E'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    PutAscii(text, end - text);
}

// Writes up to six units without reserving them; the caller must have done so.
void TJsonTextWriter::PutEscape(char16_t iChar)
{
    Put(u'\\');
    if (iChar == u'"' || iChar == u'\\') {
        Put(iChar);
        return;
    }
    if (fShortControlEscapes) {
        if (const char16_t letter = ShortControlEscape(iChar)) {
            Put(letter);
            return;
        }
    }
    Put(u'u');
    Put(cHexDigits[(iChar >> 12) & 0xF]);
    Put(cHexDigits[(iChar >> 8) & 0xF]);
    Put(cHexDigits[(iChar >> 4) & 0xF]);
    Put(cHexDigits[iChar & 0xF]);
}

void TJsonTextWriter::WriteString(QStringView iValue)
{
    const char16_t* p = iValue.utf16();
    const char16_t* end = p + iValue.size();
    // Room for every character as it is and both quotes; escapes ask for more.
    Reserve(iValue.size() + 2);
    Put(u'"');
    for (;;) {
        const char16_t* run = p;
        // With fEscape everything from 0x80 up is escaped and the text is pure ASCII; otherwise
        // those units pass unchanged.
        if (fEscape) {
            while (p < end && *p < 0x80 && cPlainAscii[*p])
                ++p;
        } else {
            while (p < end && (*p >= 0x80 || cPlainAscii[*p]))
                ++p;
        }
        fCursor = std::copy(run, p, fCursor);
        if (p == end)
            break;
        // Six units for the longest escape, and end - p for the characters after this one plus the
        // closing quote. This keeps the unchecked copy of the next run within the buffer.
        Reserve(6 + (end - p));
        PutEscape(*p++);
    }
    Put(u'"');
}

void TJsonTextWriter::OpenArray()
{
    Reserve(1);
    Put(u'[');
    ++fDepth;
}

void TJsonTextWriter::CloseArray()
{
    // Lowered before the line break, so the bracket is indented like the line that opened the
    // array.
    --fDepth;
    if (fIndent)
        PutLineBreak();
    Reserve(1);
    Put(u']');
}

void TJsonTextWriter::OpenObject()
{
    Reserve(1);
    Put(u'{');
    ++fDepth;
}

void TJsonTextWriter::CloseObject()
{
    --fDepth;
    if (fIndent)
        PutLineBreak();
    Reserve(1);
    Put(u'}');
}

// The writer tracks depth but not position, so the caller must say which element is the first; a
// wrong iFirst gives a missing or stray comma.
void TJsonTextWriter::BeginElement(bool iFirst)
{
    if (!iFirst) {
        Reserve(1);
        Put(u',');
    }
    if (fIndent)
        PutLineBreak();
}

void TJsonTextWriter::WriteName(QStringView iName)
{
    WriteString(iName);
    // Room for the colon and the optional space.
    Reserve(2);
    Put(u':');
    if (fIndent)
        Put(u' ');
}

QString TJsonTextWriter::TakeText()
{
    // Cuts off the unused room. The writer is finished after this, as its cursor no longer points
    // into a buffer.
    fText.truncate(fCursor - reinterpret_cast<char16_t*>(fText.data()));
    fCursor = fLimit = nullptr;
    return std::move(fText);
}

TRef<IPersistentStorage> ParseJSONText(QStringView iText)
{
    return TJsonParser<char16_t>(iText.utf16(), iText.size()).ParseDocument();
}

TRef<IPersistentStorage> ParseJSONUtf8(QByteArrayView iText)
{
    // As QString::fromUtf8 does.
    if (iText.startsWith("\xEF\xBB\xBF"))
        iText = iText.sliced(3);
    // Read as unsigned bytes, since with a signed char the bytes from 0x80 up would be negative
    // and look like control characters to ScanPlain.
    return TJsonParser<uchar>(reinterpret_cast<const uchar*>(iText.data()), iText.size()).ParseDocument();
}
