#include "Foundation/JsonText.h"

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"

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
    char text[cNumberBufferSize];
    // The shortest text that reads back exactly is also the 15-digit rounding
    // whenever it has no more than 15 digits; only longer ones need rounding.
    // Subnormal numbers have too few bits for that.
    std::to_chars_result result = std::to_chars(text, text + sizeof text, iMagnitude, std::chars_format::scientific);
    const char* exponentMark = std::find(text, result.ptr, 'e');
    const qsizetype shortestDigits = exponentMark - text - (exponentMark - text > 1 ? 1 : 0);
    if (shortestDigits > cSignificantDigits || iMagnitude < std::numeric_limits<double>::min()) {
        result = std::to_chars(text, text + sizeof text, iMagnitude, std::chars_format::scientific, cSignificantDigits - 1);
        exponentMark = std::find(text, result.ptr, 'e');
    }
    int count = 0;
    for (const char* p = text; p < exponentMark; ++p) {
        if (*p != '.')
            oDigits[count++] = *p;
    }
    while (count > 1 && oDigits[count - 1] == '0')
        --count;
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
        out = std::fill_n(out, -exponent - 1, '0');
        return std::copy(digits, digits + count, out);
    }
    const int integerDigits = exponent + 1;
    if (count <= integerDigits) {
        out = std::copy(digits, digits + count, out);
        return std::fill_n(out, integerDigits - count, '0');
    }
    out = std::copy(digits, digits + integerDigits, out);
    *out++ = '.';
    return std::copy(digits + integerDigits, digits + count, out);
}

// ---- Strings ---------------------------------------------------------------

constexpr char cHexDigits[] = "0123456789ABCDEF";

// Characters below 0x80 that go out as they are.
constexpr std::array<bool, 128> MakePlainAscii()
{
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

constexpr double cPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool IsDigit(char16_t iChar)
{
    return iChar >= u'0' && iChar <= u'9';
}

int HexValue(char16_t iChar)
{
    if (iChar >= u'0' && iChar <= u'9')
        return iChar - u'0';
    if (iChar >= u'a' && iChar <= u'f')
        return iChar - u'a' + 10;
    if (iChar >= u'A' && iChar <= u'F')
        return iChar - u'A' + 10;
    return -1;
}

class TJsonParser
{
public:
    explicit TJsonParser(QStringView iText)
        : fPos(iText.utf16())
        , fEnd(iText.utf16() + iText.size())
    {
    }

    TRef<IPersistentStorage> ParseDocument()
    {
        SkipWhitespace();
        TRef<IPersistentStorage> result = ParseValue(0);
        SkipWhitespace();
        if (fPos != fEnd)
            RaiseUnexpected();
        return result;
    }

private:
    TRef<IPersistentStorage> ParseValue(int iDepth)
    {
        if (fPos == fEnd)
            RaiseUnexpected();
        switch (*fPos) {
        case u'{':
            return ParseObject(iDepth + 1);
        case u'[':
            return ParseArray(iDepth + 1);
        case u'"':
            return MakeRef<TPersistentString>(ParseString());
        case u't':
            ExpectLiteral(u"true");
            return MakeRef<TPersistentBoolean>(true);
        case u'f':
            ExpectLiteral(u"false");
            return MakeRef<TPersistentBoolean>(false);
        case u'n':
            ExpectLiteral(u"null");
            return MakeRef<TPersistentNull>();
        default:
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
        CheckDepth(iDepth);
        ++fPos;
        const size_t first = fItems.size();
        SkipWhitespace();
        if (fPos < fEnd && *fPos == u']') {
            ++fPos;
            return MakeRef<TPersistentArray>();
        }
        for (;;) {
            fItems.push_back(ParseValue(iDepth));
            SkipWhitespace();
            if (fPos == fEnd)
                RaiseUnexpected();
            if (*fPos == u']')
                break;
            if (*fPos != u',')
                RaiseUnexpected();
            ++fPos;
            SkipWhitespace();
        }
        ++fPos;
        std::vector<TRef<IPersistentStorage>> items(std::make_move_iterator(fItems.begin() + first),
                                                    std::make_move_iterator(fItems.end()));
        fItems.resize(first);
        return MakeRef<TPersistentArray>(std::move(items));
    }

    TRef<IPersistentStorage> ParseObject(int iDepth)
    {
        CheckDepth(iDepth);
        ++fPos;
        const size_t first = fMembers.size();
        SkipWhitespace();
        if (fPos < fEnd && *fPos == u'}') {
            ++fPos;
            return MakeRef<TPersistentObject>();
        }
        for (;;) {
            if (fPos == fEnd || *fPos != u'"')
                RaiseUnexpected();
            QString name = ParseName();
            SkipWhitespace();
            if (fPos == fEnd || *fPos != u':')
                RaiseUnexpected();
            ++fPos;
            SkipWhitespace();
            fMembers.push_back({std::move(name), ParseValue(iDepth)});
            SkipWhitespace();
            if (fPos == fEnd)
                RaiseUnexpected();
            if (*fPos == u'}')
                break;
            if (*fPos != u',')
                RaiseUnexpected();
            ++fPos;
            SkipWhitespace();
        }
        ++fPos;
        TRef<TPersistentObject> object = MakeRef<TPersistentObject>();
        object->Reserve(static_cast<int>(fMembers.size() - first));
        // Stored one by one, so a repeated name keeps its first position and its last value.
        for (auto member = fMembers.begin() + first; member != fMembers.end(); ++member)
            object->StoreEntry(std::move(member->Name), std::move(member->Value));
        fMembers.resize(first);
        return object;
    }

    // Names repeat from object to object: plain ones are shared through a
    // small cache instead of being allocated again.
    QString ParseName()
    {
        const char16_t* start = fPos + 1;
        const char16_t* end = ScanPlain(start);
        if (end == fEnd || *end != u'"')
            return ParseString();
        fPos = end + 1;
        const qsizetype length = end - start;
        size_t hash = static_cast<size_t>(length);
        for (const char16_t* p = start; p < end; ++p)
            hash = hash * 31 + *p;
        QString& cached = fNameCache[hash % fNameCache.size()];
        if (cached.size() != length || std::memcmp(cached.utf16(), start, length * sizeof(char16_t)) != 0)
            cached = QString(reinterpret_cast<const QChar*>(start), length);
        return cached;
    }

    // The end of the run of characters that need no decoding.
    const char16_t* ScanPlain(const char16_t* iFrom) const
    {
        const char16_t* p = iFrom;
        while (p < fEnd && *p != u'"' && *p != u'\\' && *p >= 0x20)
            ++p;
        return p;
    }

    QString ParseString()
    {
        const char16_t* start = fPos + 1;
        const char16_t* p = ScanPlain(start);
        if (p < fEnd && *p == u'"') {
            fPos = p + 1;
            return QString(reinterpret_cast<const QChar*>(start), p - start);
        }
        fScratch.assign(start, p);
        for (;;) {
            if (p == fEnd || *p < 0x20)
                RaiseUnexpected();
            if (*p == u'"')
                break;
            // A backslash.
            if (++p == fEnd)
                RaiseUnexpected();
            switch (*p++) {
            case u'"': fScratch.push_back(u'"'); break;
            case u'\\': fScratch.push_back(u'\\'); break;
            case u'/': fScratch.push_back(u'/'); break;
            case u'b': fScratch.push_back(u'\b'); break;
            case u'f': fScratch.push_back(u'\f'); break;
            case u'n': fScratch.push_back(u'\n'); break;
            case u'r': fScratch.push_back(u'\r'); break;
            case u't': fScratch.push_back(u'\t'); break;
            case u'u': fScratch.push_back(ParseHex4(p)); break;
            default: RaiseUnexpected();
            }
            const char16_t* run = p;
            p = ScanPlain(run);
            fScratch.append(run, p);
        }
        fPos = p + 1;
        // Escaped surrogate pairs arrive as their two code units already.
        return QString(reinterpret_cast<const QChar*>(fScratch.data()), static_cast<qsizetype>(fScratch.size()));
    }

    char16_t ParseHex4(const char16_t*& ioPos) const
    {
        if (fEnd - ioPos < 4)
            RaiseUnexpected();
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(*ioPos++);
            if (digit < 0)
                RaiseUnexpected();
            value = value * 16 + digit;
        }
        return static_cast<char16_t>(value);
    }

    double ParseNumber()
    {
        const char16_t* start = fPos;
        const bool negative = *fPos == u'-';
        if (negative)
            ++fPos;
        quint64 mantissa = 0;
        int digitCount = 0;
        auto readDigits = [&] {
            const char16_t* from = fPos;
            while (fPos < fEnd && IsDigit(*fPos)) {
                if (digitCount < 19)
                    mantissa = mantissa * 10 + (*fPos - u'0');
                ++digitCount;
                ++fPos;
            }
            return static_cast<int>(fPos - from);
        };
        if (fPos == fEnd || !IsDigit(*fPos))
            RaiseUnexpected();
        if (*fPos == u'0') {
            ++fPos;
            digitCount = 1;
        } else {
            readDigits();
        }
        int fractionDigits = 0;
        if (fPos < fEnd && *fPos == u'.') {
            ++fPos;
            fractionDigits = readDigits();
            if (fractionDigits == 0)
                RaiseUnexpected();
        }
        int exponent = 0;
        if (fPos < fEnd && (*fPos == u'e' || *fPos == u'E')) {
            ++fPos;
            const bool negativeExponent = fPos < fEnd && *fPos == u'-';
            if (fPos < fEnd && (*fPos == u'-' || *fPos == u'+'))
                ++fPos;
            if (fPos == fEnd || !IsDigit(*fPos))
                RaiseUnexpected();
            while (fPos < fEnd && IsDigit(*fPos)) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (*fPos - u'0');
                ++fPos;
            }
            if (negativeExponent)
                exponent = -exponent;
        }
        // Mantissa and power of ten both exact: one operation rounds correctly.
        const int scale = exponent - fractionDigits;
        if (digitCount <= cSignificantDigits && scale >= -22 && scale <= 22) {
            double value = static_cast<double>(mantissa);
            value = scale < 0 ? value / cPowersOfTen[-scale] : value * cPowersOfTen[scale];
            return negative ? -value : value;
        }
        return ConvertNumberText(start, fPos);
    }

    static double ConvertNumberText(const char16_t* iStart, const char16_t* iEnd)
    {
        std::string text(iStart, iEnd);
        double value = 0;
        const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), value);
        // Like the platform parser: a number beyond the double range is no JSON we take.
        if (result.ec != std::errc() || result.ptr != text.data() + text.size())
            RaiseUnexpected();
        return value;
    }

    void ExpectLiteral(std::u16string_view iLiteral)
    {
        if (static_cast<size_t>(fEnd - fPos) < iLiteral.size() || std::u16string_view(fPos, iLiteral.size()) != iLiteral)
            RaiseUnexpected();
        fPos += iLiteral.size();
    }

    void SkipWhitespace()
    {
        while (fPos < fEnd && (*fPos == u' ' || *fPos == u'\n' || *fPos == u'\r' || *fPos == u'\t'))
            ++fPos;
    }

    const char16_t* fPos;
    const char16_t* fEnd;
    // Values of the open containers, moved into each one as it closes.
    std::vector<TRef<IPersistentStorage>> fItems;
    std::vector<TPersistentObjectEntry> fMembers;
    std::u16string fScratch;
    std::array<QString, 256> fNameCache;
};

} // namespace

QString FormatGeneralNumber(double iValue)
{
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
    fText.resize(256);
    fCursor = reinterpret_cast<char16_t*>(fText.data());
    fLimit = fCursor + fText.size();
}

void TJsonTextWriter::Reserve(qsizetype iCount)
{
    if (fLimit - fCursor < iCount)
        Grow(iCount);
}

void TJsonTextWriter::Grow(qsizetype iCount)
{
    const qsizetype used = fCursor - reinterpret_cast<char16_t*>(fText.data());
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
    if (!std::isfinite(iValue)) {
        WriteNull();
        return;
    }
    char text[cNumberBufferSize + 2];
    char* end = FormatFinite(text, iValue);
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'E'; }) == end) {
        *end++ = '.';
        *end++ = '0';
    }
    PutAscii(text, end - text);
}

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
    Reserve(2);
    Put(u':');
    if (fIndent)
        Put(u' ');
}

QString TJsonTextWriter::TakeText()
{
    fText.truncate(fCursor - reinterpret_cast<char16_t*>(fText.data()));
    fCursor = fLimit = nullptr;
    return std::move(fText);
}

TRef<IPersistentStorage> ParseJSONText(QStringView iText)
{
    return TJsonParser(iText).ParseDocument();
}
