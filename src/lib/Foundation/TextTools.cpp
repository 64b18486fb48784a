#include "Foundation/TextTools.h"

#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"

#include <QCryptographicHash>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

const char cHexDigits[] = "0123456789ABCDEF";

// Windows-1252 0x80..0x9F; the unassigned codes keep their C1 value, as the
// system's own conversion does.
constexpr std::array<char16_t, 32> cAnsiHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The 8-bit code table of RDS (EBU Latin). 0 marks the control codes and
// the two codes without a character (0x7F, 0xFF); control characters are
// copied before the table is consulted, so 0 never matches.
constexpr std::array<char16_t, 256> cEBULatin = {
    // 0x00
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x10
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x20
    u' ', u'!', u'"', u'#', 0x00A4, u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    // 0x30
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    // 0x40
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    // 0x50
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', 0x2015, u'_',
    // 0x60
    0x2551, u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    // 0x70
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', 0x00AF, 0,
    // 0x80: á à é è í ì ó ò ú ù Ñ Ç Ş ß ¡ Ĳ
    0x00E1, 0x00E0, 0x00E9, 0x00E8, 0x00ED, 0x00EC, 0x00F3, 0x00F2,
    0x00FA, 0x00F9, 0x00D1, 0x00C7, 0x015E, 0x00DF, 0x00A1, 0x0132,
    // 0x90: â ä ê ë î ï ô ö û ü ñ ç ş ğ ı ĳ
    0x00E2, 0x00E4, 0x00EA, 0x00EB, 0x00EE, 0x00EF, 0x00F4, 0x00F6,
    0x00FB, 0x00FC, 0x00F1, 0x00E7, 0x015F, 0x011F, 0x0131, 0x0133,
    // 0xA0: ª α © ‰ Ğ ě ň ő π € £ $ ← ↑ → ↓
    0x00AA, 0x03B1, 0x00A9, 0x2030, 0x011E, 0x011B, 0x0148, 0x0151,
    0x03C0, 0x20AC, 0x00A3, 0x0024, 0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0: º ¹ ² ³ ± İ ń ű µ ¿ ÷ ° ¼ ½ ¾ §
    0x00BA, 0x00B9, 0x00B2, 0x00B3, 0x00B1, 0x0130, 0x0144, 0x0171,
    0x00B5, 0x00BF, 0x00F7, 0x00B0, 0x00BC, 0x00BD, 0x00BE, 0x00A7,
    // 0xC0: Á À É È Í Ì Ó Ò Ú Ù Ř Č Š Ž Đ Ŀ
    0x00C1, 0x00C0, 0x00C9, 0x00C8, 0x00CD, 0x00CC, 0x00D3, 0x00D2,
    0x00DA, 0x00D9, 0x0158, 0x010C, 0x0160, 0x017D, 0x0110, 0x013F,
    // 0xD0: Â Ä Ê Ë Î Ï Ô Ö Û Ü ř č š ž đ ŀ
    0x00C2, 0x00C4, 0x00CA, 0x00CB, 0x00CE, 0x00CF, 0x00D4, 0x00D6,
    0x00DB, 0x00DC, 0x0159, 0x010D, 0x0161, 0x017E, 0x0111, 0x0140,
    // 0xE0: Ã Å Æ Œ ŷ Ý Õ Ø Þ Ŋ Ŕ Ć Ś Ź Ŧ ð
    0x00C3, 0x00C5, 0x00C6, 0x0152, 0x0177, 0x00DD, 0x00D5, 0x00D8,
    0x00DE, 0x014A, 0x0154, 0x0106, 0x015A, 0x0179, 0x0166, 0x00F0,
    // 0xF0: ã å æ œ ŵ ý õ ø þ ŋ ŕ ć ś ź ŧ
    0x00E3, 0x00E5, 0x00E6, 0x0153, 0x0175, 0x00FD, 0x00F5, 0x00F8,
    0x00FE, 0x014B, 0x0155, 0x0107, 0x015B, 0x017A, 0x0167, 0,
};

void AppendPercentHex(QByteArray& ioResult, unsigned char iByte)
{
    ioResult.append('%');
    ioResult.append(cHexDigits[iByte >> 4]);
    ioResult.append(cHexDigits[iByte & 0x0F]);
}

bool IsPercentEncoded(unsigned char iByte)
{
    // DEL and every byte above it: a raw 0x80 (a UTF-8 continuation byte,
    // as in the second byte of "\u00C0") would break the URL.
    if (iByte < 33 || iByte > 126)
        return true;
    switch (iByte) {
    case '#': case '%': case '&': case '*': case '+':
    case '/': case '<': case '>': case '[': case ']':
        return true;
    default:
        return false;
    }
}

QString HexSpaced(const QByteArray& iBytes)
{
    QString result;
    result.reserve(iBytes.size() * 3);
    for (qsizetype i = 0; i < iBytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(iBytes[i]);
        if (i > 0)
            result.append(u' ');
        result.append(QLatin1Char(cHexDigits[byte >> 4]));
        result.append(QLatin1Char(cHexDigits[byte & 0x0F]));
    }
    return result;
}

// The user's locale, told to refuse group separators: "1.000,5" is not a
// number here, whatever the locale allows.
QLocale UserLocaleWithoutGroups()
{
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    return locale;
}

QString WithUserDecimalSeparator(const QString& iText, const QLocale& iLocale)
{
    QString text = iText;
    if (iLocale.decimalPoint() == QLatin1String(","))
        text.replace(u'.', u',');
    else
        text.replace(u',', u'.');
    return text;
}

// Whether the locale reads a plain decimal ("180.000", "0,5") as its digits
// say: ASCII digits and a "." or "," decimal point. Remembered per thread
// for the locale last asked about.
bool ReadsPlainDecimals(const QLocale& iLocale)
{
    thread_local QLocale cachedLocale = QLocale::c();
    thread_local bool cachedAnswer = true;
    if (iLocale != cachedLocale) {
        const QString point = iLocale.decimalPoint();
        cachedAnswer = iLocale.zeroDigit() == QLatin1String("0")
            && (point == QLatin1String(".") || point == QLatin1String(","));
        cachedLocale = iLocale;
    }
    return cachedAnswer;
}

// Digits with at most one "." or "," between them, the form stored numbers
// take: read without the locale's much slower general parser. Every other
// form goes to the locale.
bool TryReadPlainDecimal(QStringView iText, double& oValue)
{
    constexpr qsizetype cMaxPlainLength = 64;
    if (iText.isEmpty() || iText.size() > cMaxPlainLength)
        return false;
    char buffer[cMaxPlainLength];
    bool seenPoint = false;
    for (qsizetype index = 0; index < iText.size(); ++index) {
        const char16_t ch = iText.at(index).unicode();
        if (ch >= u'0' && ch <= u'9') {
            buffer[index] = static_cast<char>(ch);
        } else if ((ch == u'.' || ch == u',') && !seenPoint && index > 0 && index + 1 < iText.size()) {
            buffer[index] = '.';
            seenPoint = true;
        } else {
            return false;
        }
    }
    const char* end = buffer + iText.size();
    const auto [last, error] = std::from_chars(buffer, end, oValue);
    return error == std::errc() && last == end;
}

QString InvalidFloatMessage(const QString& iText)
{
    return QStringLiteral("Invalid floating point value: %1").arg(iText);
}

double Pow10(int iExponent)
{
    return std::pow(10.0, iExponent);
}

double RoundToDigits(double iValue, int iDigits)
{
    if (iDigits >= 0)
        return std::round(iValue * Pow10(iDigits));
    return std::round(iValue / Pow10(-iDigits));
}

bool IsAsciiDigit(char16_t iChar)
{
    return iChar >= u'0' && iChar <= u'9';
}

char32_t FoldCase(char16_t iChar)
{
    if (iChar < 0x80)
        return (iChar >= u'A' && iChar <= u'Z') ? char32_t(iChar + 0x20) : char32_t(iChar);
    return QChar::toCaseFolded(char32_t(iChar));
}

const char16_t* SkipZeros(const char16_t* iPos, const char16_t* iEnd)
{
    while (iPos < iEnd && *iPos == u'0')
        ++iPos;
    return iPos;
}

const char16_t* SkipDigits(const char16_t* iPos, const char16_t* iEnd)
{
    while (iPos < iEnd && IsAsciiDigit(*iPos))
        ++iPos;
    return iPos;
}

int Sign(qsizetype iValue)
{
    return (iValue > 0) - (iValue < 0);
}

} // namespace

QString BoolToOnOff(bool iValue)
{
    return iValue ? QStringLiteral("on") : QStringLiteral("off");
}

QString BoolToTrueFalse(bool iValue)
{
    return iValue ? QStringLiteral("true") : QStringLiteral("false");
}

bool StrToBoolDef(const QString& iText, bool iDefault)
{
    if (iText == u'1' || iText.compare(QLatin1String("on"), Qt::CaseInsensitive) == 0
        || iText.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (iText == u'0' || iText.compare(QLatin1String("off"), Qt::CaseInsensitive) == 0
        || iText.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return iDefault;
}

bool TryStrToFloatAnySep(const QString& iText, double& oValue)
{
    if (double plain = 0; ReadsPlainDecimals(QLocale()) && TryReadPlainDecimal(iText, plain)) {
        oValue = plain;
        return true;
    }
    const QLocale locale = UserLocaleWithoutGroups();
    bool ok = false;
    const double value = locale.toDouble(WithUserDecimalSeparator(iText, locale), &ok);
    // QLocale also reads "inf" and "nan"; no stored number means those.
    ok = ok && std::isfinite(value);
    if (ok)
        oValue = value;
    return ok;
}

bool TryStrToFloatAnySep(const QString& iText, float& oValue)
{
    const QLocale locale = UserLocaleWithoutGroups();
    bool ok = false;
    const float value = locale.toFloat(WithUserDecimalSeparator(iText, locale), &ok);
    ok = ok && std::isfinite(value);
    if (ok)
        oValue = value;
    return ok;
}

template <>
double StrToFloatAnySep<double>(const QString& iText)
{
    double value = 0;
    if (!TryStrToFloatAnySep(iText, value))
        throw EConvertError(InvalidFloatMessage(iText));
    return value;
}

template <>
float StrToFloatAnySep<float>(const QString& iText)
{
    float value = 0;
    if (!TryStrToFloatAnySep(iText, value))
        throw EConvertError(InvalidFloatMessage(iText));
    return value;
}

double StrToFloatAnySepDef(const QString& iText, double iDefault)
{
    double value = iDefault;
    return TryStrToFloatAnySep(iText, value) ? value : iDefault;
}

float StrToFloatAnySepDef(const QString& iText, float iDefault)
{
    float value = iDefault;
    return TryStrToFloatAnySep(iText, value) ? value : iDefault;
}

QString FloatToStrDot(int iDecimals, double iValue)
{
    // QString::number is locale-free: always ".", never group separators.
    return QString::number(iValue, 'f', std::max(0, iDecimals));
}

QString FloatToStr3Dot(double iValue)
{
    return FloatToStrDot(3, iValue);
}

double KeepIfSameRounded(double iEdited, double iStored, int iDigits)
{
    const int digits = std::clamp(iDigits, -20, 20);
    return RoundToDigits(iEdited, digits) == RoundToDigits(iStored, digits) ? iStored : iEdited;
}

QString IntToStrZeroPad(int iWidth, qint64 iValue)
{
    const bool negative = iValue < 0;
    // Through unsigned so the smallest qint64 has a magnitude too.
    const quint64 magnitude = negative ? 0 - static_cast<quint64>(iValue) : static_cast<quint64>(iValue);
    QString digits = QString::number(magnitude);
    const qsizetype width = std::max<qsizetype>(0, iWidth - (negative ? 1 : 0));
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), u'0'));
    if (negative)
        digits.prepend(u'-');
    return digits;
}

QString IntToStrOrEmpty(qint64 iValue, qint64 iDefault)
{
    return iValue == iDefault ? QString() : QString::number(iValue);
}

QString JoinStringList(const QStringList& iList, QChar iSeparator, QChar iQuote)
{
    QString result;
    const bool quoted = !iQuote.isNull();
    const QString doubledQuote(2, iQuote);
    for (qsizetype i = 0; i < iList.size(); ++i) {
        if (i > 0)
            result.append(iSeparator);
        if (!quoted) {
            result.append(iList[i]);
            continue;
        }
        result.append(iQuote);
        result.append(QString(iList[i]).replace(iQuote, doubledQuote));
        result.append(iQuote);
    }
    return result;
}

QString JoinStringList(const IStrings& iList, QChar iSeparator, QChar iQuote)
{
    return JoinStringList(iList.ToStringArray(), iSeparator, iQuote);
}

void IStringsToStrings(const IStrings* iSource, TStringList& oTarget)
{
    MakeRef<TStringsAdapter>(&oTarget, TRef<IMutex>())->Assign(iSource);
}

void StringsToIStrings(const TStringList& iSource, IStrings* oTarget)
{
    const TRef<TStringsAdapter> copy = MakeRef<TStringsAdapter>();
    for (int i = 0; i < iSource.GetCount(); ++i)
        copy->AddObject(iSource.Get(i), iSource.GetData(i));
    oTarget->Assign(copy.Get());
}

QByteArray StringToAnsiBytes(const QString& iText)
{
    QByteArray result;
    result.reserve(iText.size());
    const char16_t* pos = QStringView(iText).utf16();
    const char16_t* end = pos + iText.size();
    for (; pos < end; ++pos) {
        const char16_t c = *pos;
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            result.append(static_cast<char>(c));
            continue;
        }
        const auto* found = std::find(cAnsiHighControls.begin(), cAnsiHighControls.end(), c);
        if (found != cAnsiHighControls.end()) {
            result.append(static_cast<char>(0x80 + (found - cAnsiHighControls.begin())));
            continue;
        }
        // One "?" per character, also for one outside the BMP.
        if (QChar::isHighSurrogate(c) && pos + 1 < end && QChar::isLowSurrogate(pos[1]))
            ++pos;
        result.append('?');
    }
    return result;
}

QString AnsiBytesToString(const QByteArray& iBytes)
{
    QString result;
    result.reserve(iBytes.size());
    for (const char byte : iBytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80 && code < 0xA0)
            result.append(QChar(cAnsiHighControls[code - 0x80]));
        else
            result.append(QChar(code));
    }
    return result;
}

QByteArray PercentEncodeBytes(const QByteArray& iBytes)
{
    QByteArray result;
    result.reserve(iBytes.size());
    for (const char byte : iBytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (IsPercentEncoded(code))
            AppendPercentHex(result, code);
        else
            result.append(byte);
    }
    return result;
}

QByteArray PercentEncodeAnsi(const QString& iText)
{
    return PercentEncodeBytes(StringToAnsiBytes(iText));
}

QByteArray PercentEncodeUTF8(const QString& iText)
{
    return PercentEncodeBytes(iText.toUtf8());
}

bool IsUnreservedURLChar(char iChar)
{
    if ((iChar >= '0' && iChar <= '9') || (iChar >= 'A' && iChar <= 'Z') || (iChar >= 'a' && iChar <= 'z'))
        return true;
    switch (iChar) {
    case '!': case '\'': case '(': case ')': case '*':
    case '-': case '.': case '_': case '~':
        return true;
    default:
        return false;
    }
}

QByteArray URLEncodeForm(const QString& iText)
{
    const QByteArray bytes = iText.toUtf8();
    QByteArray result;
    result.reserve(bytes.size());
    for (const char byte : bytes) {
        if (IsUnreservedURLChar(byte))
            result.append(byte);
        else if (byte == ' ')
            result.append('+');
        else
            AppendPercentHex(result, static_cast<unsigned char>(byte));
    }
    return result;
}

QByteArray UnicodeToEBULatin(const QString& iText)
{
    QByteArray result;
    result.reserve(iText.size());
    for (const QChar character : iText) {
        const char16_t c = character.unicode();
        if (c < 0x20) {
            result.append(static_cast<char>(c));
            continue;
        }
        const auto* found = std::find(cEBULatin.begin() + 0x20, cEBULatin.end(), c);
        result.append(found != cEBULatin.end() ? static_cast<char>(found - cEBULatin.begin()) : '_');
    }
    return result;
}

QString StringToHexBytes(const QString& iText)
{
    return HexSpaced(StringToAnsiBytes(iText));
}

QString BytesToHexSpaced(const QByteArray& iBytes)
{
    return HexSpaced(iBytes);
}

QString Int64ToHex16(qint64 iValue)
{
    return QStringLiteral("%1").arg(static_cast<quint64>(iValue), 16, 16, QLatin1Char('0')).toUpper();
}

QString EncodeBase64Bytes(const QByteArray& iBytes)
{
    return QString::fromLatin1(iBytes.toBase64());
}

QByteArray DecodeBase64Bytes(const QString& iText)
{
    QByteArray bytes;
    TryDecodeBase64Bytes(iText, bytes);
    return bytes;
}

bool TryDecodeBase64Bytes(const QString& iText, QByteArray& oBytes)
{
    oBytes.clear();
    // Qt's strict mode still takes missing padding; the standard form has it.
    if (iText.size() % 4 != 0)
        return false;
    for (const QChar c : iText)
        if (c.unicode() > 0x7F)
            return false;
    auto decoded = QByteArray::fromBase64Encoding(iText.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    oBytes = std::move(decoded.decoded);
    return true;
}

QString EncodeBase64Prefixed(const QString& iText)
{
    return QStringLiteral("base64:") + EncodeBase64Bytes(iText.toUtf8());
}

QString DecodeBase64Prefixed(const QString& iText)
{
    const QLatin1String cPrefix("base64:");
    if (!iText.startsWith(cPrefix))
        return iText;
    QByteArray bytes;
    // The text is most likely a password: the message does not repeat it.
    if (!TryDecodeBase64Bytes(iText.mid(cPrefix.size()), bytes))
        throw EConvertError(QStringLiteral("The text after \"base64:\" is not valid Base64"));
    return QString::fromUtf8(bytes);
}

QString MD5HexUTF8(const QString& iText)
{
    return QString::fromLatin1(QCryptographicHash::hash(iText.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString CreateGUIDString()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QString CreateUniqueIDString()
{
    thread_local QRandomGenerator64 generator = [] {
        quint32 seed[8];
        QRandomGenerator::system()->fillRange(seed);
        return QRandomGenerator64(seed, seed + 8);
    }();
    const quint64 halves[2] = {generator.generate(), generator.generate()};
    uchar bytes[16];
    std::memcpy(bytes, halves, sizeof bytes);
    bytes[6] = static_cast<uchar>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uchar>((bytes[8] & 0x3F) | 0x80);
    // Written out directly in upper case: "{" 8-4-4-4-12 "}".
    QString result(38, Qt::Uninitialized);
    QChar* out = result.data();
    *out++ = u'{';
    for (int index = 0; index < 16; ++index) {
        if (index == 4 || index == 6 || index == 8 || index == 10)
            *out++ = u'-';
        *out++ = QLatin1Char(cHexDigits[bytes[index] >> 4]);
        *out++ = QLatin1Char(cHexDigits[bytes[index] & 0x0F]);
    }
    *out = u'}';
    return result;
}

int CompareTextNatural(const QString& iA, const QString& iB)
{
    const char16_t* a = QStringView(iA).utf16();
    const char16_t* b = QStringView(iB).utf16();
    const char16_t* const aEnd = a + iA.size();
    const char16_t* const bEnd = b + iB.size();
    // Names sorted together share long prefixes ("Folder 12\Track 0"):
    // the equal part is skipped at once, back to the start of a number
    // that runs into the first difference, which is where the walk below
    // would stand with both sides in step.
    const qsizetype shorter = std::min(iA.size(), iB.size());
    qsizetype common = std::mismatch(a, a + shorter, b).first - a;
    while (common > 0 && IsAsciiDigit(a[common - 1]))
        --common;
    a += common;
    b += common;
    while (a < aEnd && b < bEnd) {
        const bool aIsDigit = IsAsciiDigit(*a);
        if (*a == *b && !aIsDigit) {
            ++a;
            ++b;
            continue;
        }
        if (aIsDigit && IsAsciiDigit(*b)) {
            // Numbers of any length: without leading zeros the longer run
            // is the larger number; equal lengths compare digit by digit.
            const char16_t* aDigits = SkipZeros(a, aEnd);
            const char16_t* bDigits = SkipZeros(b, bEnd);
            const char16_t* aRunEnd = SkipDigits(aDigits, aEnd);
            const char16_t* bRunEnd = SkipDigits(bDigits, bEnd);
            const qsizetype lengthDiff = (aRunEnd - aDigits) - (bRunEnd - bDigits);
            if (lengthDiff != 0)
                return Sign(lengthDiff);
            for (; aDigits < aRunEnd; ++aDigits, ++bDigits)
                if (*aDigits != *bDigits)
                    return *aDigits < *bDigits ? -1 : 1;
            a = aRunEnd;
            b = bRunEnd;
            continue;
        }
        // A digit against anything else compares as that digit: digits
        // form one block in code order, so the order stays consistent.
        const char32_t aFolded = FoldCase(*a);
        const char32_t bFolded = FoldCase(*b);
        if (aFolded != bFolded)
            return aFolded < bFolded ? -1 : 1;
        ++a;
        ++b;
    }
    return Sign((aEnd - a) - (bEnd - b));
}

QStringList SplitQuotedArgs(const QString& iText)
{
    QStringList parts;
    QString current;
    bool inQuotes = false;
    const auto flush = [&parts, &current] {
        QString part = current.trimmed();
        current.clear();
        if (part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'))
            part = part.mid(1, part.size() - 2).trimmed();
        if (!part.isEmpty())
            parts.append(part);
    };
    for (const QChar c : iText) {
        if (c == u'"')
            inQuotes = !inQuotes;
        if (c == u' ' && !inQuotes)
            flush();
        else
            current.append(c);
    }
    flush();
    return parts;
}

bool ConstantTimeEquals(const QByteArray& iA, const QByteArray& iB)
{
    // The length is compared in the same pass: every byte of the longer
    // text is looked at either way.
    const qsizetype length = std::max(iA.size(), iB.size());
    unsigned difference = iA.size() == iB.size() ? 0U : 1U;
    for (qsizetype index = 0; index < length; ++index) {
        const unsigned a = index < iA.size() ? static_cast<unsigned char>(iA[index]) : 0U;
        const unsigned b = index < iB.size() ? static_cast<unsigned char>(iB[index]) : 0U;
        difference |= a ^ b;
    }
    return difference == 0;
}
