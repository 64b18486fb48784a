#include "Classes/Config/ConfigValueText.h"

#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"

#include <QStringView>

#include <cmath>

namespace {

// Significant digits of the general float format.
constexpr int cFloatDigits = 15;
// The general format switches to an exponent below 1E-5.
constexpr int cSmallestFixedExponent = -5;

int DigitValue(QChar iChar, int iBase)
{
    const char16_t c = iChar.unicode();
    int value = -1;
    if (c >= u'0' && c <= u'9')
        value = c - u'0';
    else if (c >= u'a' && c <= u'f')
        value = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
        value = c - u'A' + 10;
    return value < iBase ? value : -1;
}

QString ScientificForm(const QString& iDigits, int iExponent)
{
    QString text = iDigits.left(1);
    if (iDigits.size() > 1)
        text += u'.' + iDigits.mid(1);
    return text + u'E' + QString::number(iExponent);
}

QString FixedForm(const QString& iDigits, int iExponent)
{
    if (iExponent < 0)
        return QStringLiteral("0.") + QString(-iExponent - 1, u'0') + iDigits;
    const qsizetype integerDigits = iExponent + 1;
    if (iDigits.size() <= integerDigits)
        return iDigits + QString(integerDigits - iDigits.size(), u'0');
    return iDigits.left(integerDigits) + u'.' + iDigits.mid(integerDigits);
}

} // namespace

QString IntToConfigStr(int iValue)
{
    return QString::number(iValue);
}

bool TryConfigStrToInt(const QString& iText, int& oValue)
{
    QStringView text(iText);
    while (text.startsWith(u' '))
        text = text.sliced(1);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.sliced(1);
    int base = 10;
    if (text.startsWith(QLatin1StringView("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.sliced(2);
    } else if (text.startsWith(u'$') || text.startsWith(u'x') || text.startsWith(u'X')) {
        base = 16;
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return false;
    const quint64 limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    quint64 magnitude = 0;
    for (const QChar c : text) {
        const int digit = DigitValue(c, base);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    const auto bits = static_cast<quint32>(magnitude);
    oValue = static_cast<int>(negative ? 0u - bits : bits);
    return true;
}

int ConfigStrToIntDef(const QString& iText, int iDefault)
{
    int value = iDefault;
    return TryConfigStrToInt(iText, value) ? value : iDefault;
}

QString FloatToConfigStr(double iValue)
{
    if (std::isnan(iValue))
        return QStringLiteral("NAN");
    if (std::isinf(iValue))
        return iValue < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (iValue == 0)
        return QStringLiteral("0");
    // "d.dddddddddddddde±x": rounded to the significant digits first, so the
    // exponent is that of the rounded value.
    const QString scientific = QString::number(std::fabs(iValue), 'e', cFloatDigits - 1);
    const qsizetype exponentMark = scientific.indexOf(u'e');
    QString digits = scientific.left(exponentMark);
    digits.remove(u'.');
    while (digits.endsWith(u'0'))
        digits.chop(1);
    const int exponent = scientific.mid(exponentMark + 1).toInt();
    const QString sign = iValue < 0 ? QStringLiteral("-") : QString();
    if (exponent >= cFloatDigits || exponent < cSmallestFixedExponent)
        return sign + ScientificForm(digits, exponent);
    return sign + FixedForm(digits, exponent);
}

double ConfigStrToFloatDef(const QString& iText, double iDefault)
{
    return StrToFloatAnySepDef(iText, iDefault);
}

QString OnOffToConfigStr(bool iValue)
{
    return BoolToOnOff(iValue);
}

bool ConfigStrIsOn(const QString& iText)
{
    return iText == QLatin1StringView("on") || iText == QLatin1StringView("true");
}

QString ColorToConfigStr(TColor iColor)
{
    return ColorToHTML(iColor);
}

TColor ConfigStrToColorDef(const QString& iText, TColor iDefault)
{
    if (iText.isEmpty())
        return iDefault;
    TColor color = iDefault;
    if (TryParseHTMLColor(iText, color))
        return color;
    int number = 0;
    return TryConfigStrToInt(iText, number) ? number : iDefault;
}

QString PasswordToConfigStr(const QString& iPassword)
{
    return EncodeBase64Prefixed(iPassword);
}

QString ConfigStrToPassword(const QString& iText)
{
    try {
        return DecodeBase64Prefixed(iText);
    } catch (const EConvertError&) {
        return iText;
    }
}
