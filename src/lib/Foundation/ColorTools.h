#pragma once

// Colours as HTML text and font styles as letters, as configuration files
// store them.

#include <QFlags>
#include <QString>
#include <QtGlobal>

// Red in the low byte, green in the second, blue in the third. Negative
// values are system colours: clSystemColor | index, the index in the low
// byte (clSystemColor | 15 is the button face).
using TColor = qint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);

// Bit i is style i, so stored integer values keep their meaning.
enum TFontStyle : quint8
{
    fsBold = 0x1,
    fsItalic = 0x2,
    fsUnderline = 0x4,
    fsStrikeOut = 0x8,
};
Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(TFontStyles)

// The RGB value of a colour. System colours resolve to the default scheme's
// values (there is no desktop palette in this library); every other value
// is returned as it is.
TColor ColorToRGB(TColor iColor);

// "#RRGGBB" gives each component from its hex pair; "#RGB" gives each
// component as its hex digit x 16 (so "#fff" is 240, 240, 240).
bool TryParseHTMLColor(const QString& iText, TColor& oColor);
// Empty text gives iDefault; an HTML colour its value; otherwise the text as
// an integer (decimal, or hexadecimal after "$" or "0x"), else iDefault.
TColor StrToColorDef(const QString& iText, TColor iDefault);
// Empty for clNone, else "#RRGGBB" (upper case) of the resolved colour.
QString ColorToHTML(TColor iColor);

// "B", "I", "U", "S" for the styles held, in that order.
QString FontStylesToString(TFontStyles iStyles);
// Empty text gives iDefault; an integer the styles of its bits; otherwise
// each capital B, I, U or S anywhere in the text adds its style.
TFontStyles StringToFontStyles(const QString& iText, TFontStyles iDefault);
