#pragma once

// The text commands that every text-bearing screen object takes after its
// remote ID (the command words compared case-sensitively):
//   TEXT <text>              the text; exactly two double quotes clear it
//   FONTNAME <name>
//   FONTSIZE <points>        1 to 500; any other number is ignored
//   FONTSTYLE <bits>         1 bold, 2 italic, 4 underline, 8 strike-out;
//                            a number above the four bits is ignored
//   FONTCOLOR #rrggbb        six hexadecimal digits, else ignored
//   BACKGROUNDCOLOR #rrggbb  (text panels)
// Numbers are bounded before anything uses them: a remote cannot make a
// window allocate a font of any size. The parser reads outside input and
// never raises.

#include "Foundation/ColorTools.h"
#include "Foundation/EnumTypeInfo.h"

#include <QFont>
#include <QString>

KV_ENUM(TTextObjectCommandKind, quint8, tocNone, tocText, tocFontName, tocFontSize, tocFontStyle, tocFontColor,
        tocBackgroundColor)

inline constexpr int cMinCommandFontSize = 1;
inline constexpr int cMaxCommandFontSize = 500;

struct TTextObjectCommand
{
    TTextObjectCommandKind Kind = tocNone;
    // TEXT, FONTNAME.
    QString Text;
    // FONTSIZE (points), FONTSTYLE (its bits).
    int Number = 0;
    // FONTCOLOR, BACKGROUNDCOLOR.
    TColor Color = clNone;
};

// tocNone for anything that is none of the commands or out of bounds.
TTextObjectCommand ParseTextObjectCommand(const QString& iCommand);
// iStyle as the font styles its bits name.
TFontStyles FontStylesOfBits(int iStyle);
// The styles iStyle's bits name onto ioFont (FONTSTYLE).
void ApplyFontStyleBits(QFont& ioFont, int iStyle);
