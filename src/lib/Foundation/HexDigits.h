#pragma once

// The value of one hexadecimal digit of either case, or -1 for any other
// character.

#include <QChar>

inline int HexDigitValue(QChar iChar)
{
    const char16_t c = iChar.unicode();
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}
