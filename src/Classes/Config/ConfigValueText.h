#pragma once

// The text forms in which configuration stores typed values, shared by the
// INI configuration and the in-memory configuration sections. Reads never
// raise: text that does not fit the type gives the default.

#include "Foundation/ColorTools.h"

#include <QString>

// Decimal text.
QString IntToConfigStr(int iValue);
// Optional leading spaces, an optional sign, then decimal digits, or
// hexadecimal digits after "$", "x", "X", "0x" or "0X"; nothing may follow.
// Hexadecimal takes the full 32 bits ("$FF00000F" is a system colour);
// decimal must fit. False leaves oValue unchanged.
bool TryConfigStrToInt(const QString& iText, int& oValue);
int ConfigStrToIntDef(const QString& iText, int iDefault);

// The general format: up to 15 significant digits, an exponent ("1E20",
// "1.5E-7") only below 0.00001 or beyond 15 integer digits, no group
// separators, and "." as decimal separator whatever the locale.
QString FloatToConfigStr(double iValue);
// Takes "." and "," as decimal separator.
double ConfigStrToFloatDef(const QString& iText, double iDefault);

// "on" or "off".
QString OnOffToConfigStr(bool iValue);
// True exactly for "on" and "true", compared with case.
bool ConfigStrIsOn(const QString& iText);

// "#RRGGBB" of the resolved colour; empty for clNone.
QString ColorToConfigStr(TColor iColor);
// "#rrggbb", "#rgb", else an integer colour number; empty or other text
// gives iDefault.
TColor ConfigStrToColorDef(const QString& iText, TColor iDefault);

// "base64:" and the Base64 of the text: an encoding, not encryption.
QString PasswordToConfigStr(const QString& iPassword);
// Decodes a "base64:" text; any other text, and a prefixed text whose rest
// is not Base64, is returned as it stands, so hand-typed passwords work.
QString ConfigStrToPassword(const QString& iText);
