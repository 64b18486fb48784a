#pragma once

// What the data of a serial action sends: Windows-1252 text, or, after a
// leading "$", hexadecimal byte pairs ("$0D0A" is the bytes 13 and 10; an
// odd last digit is dropped); "$$" sends the text after the first "$" as
// it is.

#include <QByteArray>
#include <QString>

// Raises EConvertError "'$%s' is not a valid integer value" for a pair that
// is not hexadecimal.
QByteArray ComPortActionBytes(const QString& iData);
