#pragma once

// How a value is kept on one line of a category file, and back.
//
// Encoding: a value holding a line break becomes "**multiline**" followed by
// its lines in comma form; then a value with leading or trailing characters
// up to code 32, or one that begins and ends with a double quote, is
// enclosed in one pair of double quotes.
//
// Decoding: one pair of enclosing double quotes is removed; a text that then
// begins with "**multiline**" gives its comma-form items, each followed by
// CR LF; any other text is the value itself.

#include <QString>

QString EncodeIniValue(const QString& iValue);
QString DecodeIniValue(const QString& iText);
