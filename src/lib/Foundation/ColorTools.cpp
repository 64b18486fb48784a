#include "Foundation/ColorTools.h"

#include "Foundation/HexDigits.h"

#include <QStringView>

#include <array>

namespace {

constexpr TColor Rgb(quint32 iRgb)
{
    return static_cast<TColor>(((iRgb >> 16) & 0xFF) | (iRgb & 0xFF00) | ((iRgb & 0xFF) << 16));
}

// The default desktop scheme, by system colour index (scroll bar, desktop,
// active caption, ... menu bar); unknown indexes give black.
constexpr std::array<TColor, 31> cSystemColors = {
    Rgb(0xC8C8C8), Rgb(0x000000), Rgb(0x99B4D1), Rgb(0xBFCDDB), Rgb(0xF0F0F0), Rgb(0xFFFFFF),
    Rgb(0x646464), Rgb(0x000000), Rgb(0x000000), Rgb(0x000000), Rgb(0xB4B4B4), Rgb(0xF4F7FC),
    Rgb(0xABABAB), Rgb(0x0078D7), Rgb(0xFFFFFF), Rgb(0xF0F0F0), Rgb(0xA0A0A0), Rgb(0x6D6D6D),
    Rgb(0x000000), Rgb(0x000000), Rgb(0xFFFFFF), Rgb(0x696969), Rgb(0xE3E3E3), Rgb(0x000000),
    Rgb(0xFFFFE1), Rgb(0x000000), Rgb(0x0066CC), Rgb(0xB9D1EA), Rgb(0xD7E4F2), Rgb(0x0078D7),
    Rgb(0xF0F0F0),
};

const char cHexDigits[] = "0123456789ABCDEF";

bool IsDigitInBase(QChar iChar, int iBase)
{
    const int value = HexDigitValue(iChar);
    return value >= 0 && value < iBase;
}

// An integer as stored colours and styles are written: optional sign, then
// decimal digits or hex digits after "$" or "0x". Hex takes the full 32
// bits ("$FF00000F" is a system colour); decimal must fit a qint32.
bool TryParseInt32(const QString& iText, qint32& oValue)
{
    QStringView text(iText);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!IsDigitInBase(c, base))
            return false;
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    const qulonglong limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    if (!ok || magnitude > limit)
        return false;
    const auto bits = static_cast<quint32>(magnitude);
    oValue = static_cast<qint32>(negative ? 0u - bits : bits);
    return true;
}

void AppendHexByte(QString& ioText, int iByte)
{
    ioText.append(QLatin1Char(cHexDigits[(iByte >> 4) & 0x0F]));
    ioText.append(QLatin1Char(cHexDigits[iByte & 0x0F]));
}

} // namespace

TColor ColorToRGB(TColor iColor)
{
    if (iColor >= 0)
        return iColor;
    const auto index = static_cast<size_t>(iColor & 0xFF);
    return index < cSystemColors.size() ? cSystemColors[index] : 0;
}

bool TryParseHTMLColor(const QString& iText, TColor& oColor)
{
    if ((iText.size() != 7 && iText.size() != 4) || iText[0] != u'#')
        return false;
    int digits[6] = {};
    for (qsizetype i = 1; i < iText.size(); ++i) {
        digits[i - 1] = HexDigitValue(iText[i]);
        if (digits[i - 1] < 0)
            return false;
    }
    int red, green, blue;
    if (iText.size() == 7) {
        red = digits[0] * 16 + digits[1];
        green = digits[2] * 16 + digits[3];
        blue = digits[4] * 16 + digits[5];
    } else {
        // One digit stands for the high nibble only: "#fff" is 240 each.
        red = digits[0] * 16;
        green = digits[1] * 16;
        blue = digits[2] * 16;
    }
    oColor = red | (green << 8) | (blue << 16);
    return true;
}

TColor StrToColorDef(const QString& iText, TColor iDefault)
{
    if (iText.isEmpty())
        return iDefault;
    TColor color = iDefault;
    if (TryParseHTMLColor(iText, color) || TryParseInt32(iText, color))
        return color;
    return iDefault;
}

QString ColorToHTML(TColor iColor)
{
    if (iColor == clNone)
        return QString();
    const TColor rgb = ColorToRGB(iColor);
    QString text(1, u'#');
    AppendHexByte(text, rgb & 0xFF);
    AppendHexByte(text, (rgb >> 8) & 0xFF);
    AppendHexByte(text, (rgb >> 16) & 0xFF);
    return text;
}

QString FontStylesToString(TFontStyles iStyles)
{
    QString text;
    if (iStyles.testFlag(fsBold))
        text.append(u'B');
    if (iStyles.testFlag(fsItalic))
        text.append(u'I');
    if (iStyles.testFlag(fsUnderline))
        text.append(u'U');
    if (iStyles.testFlag(fsStrikeOut))
        text.append(u'S');
    return text;
}

TFontStyles StringToFontStyles(const QString& iText, TFontStyles iDefault)
{
    if (iText.isEmpty())
        return iDefault;
    qint32 bits = 0;
    if (TryParseInt32(iText, bits))
        return TFontStyles::fromInt(bits) & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    TFontStyles styles;
    styles.setFlag(fsBold, iText.contains(u'B'));
    styles.setFlag(fsItalic, iText.contains(u'I'));
    styles.setFlag(fsUnderline, iText.contains(u'U'));
    styles.setFlag(fsStrikeOut, iText.contains(u'S'));
    return styles;
}
