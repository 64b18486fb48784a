#pragma once

// The JSON text of the persistent value tree: the writer the nodes append
// to, the number format, and the parser. Our own rather than the platform's
// so that member order, number forms and escapes are exactly ours.

#include "Foundation/Interface.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

class IPersistentStorage;

// General format with up to 15 significant digits and "." as separator,
// whatever the locale: fixed notation unless the magnitude is below 0.0001
// or the integer part needs more than 15 digits ("5", "0.1", "1E-5", "1E15").
// Values that are not finite give "nan", "inf" or "-inf".
QString FormatGeneralNumber(double iValue);

// Appends JSON text into one growing buffer. Indented text uses CR LF, a
// unit of two spaces and ": " after names; compact text has no whitespace.
// Escaping writes every code unit from 0x80 as \uXXXX; control characters
// are escaped in both forms, since JSON readers refuse them raw. Without
// iShortControlEscapes every control character is written as \uXXXX, also
// those that have a short escape (\n, \t ...).
class TJsonTextWriter
{
public:
    TJsonTextWriter(bool iIndent, bool iEscape, bool iShortControlEscapes = true);

    void WriteNull();
    void WriteBoolean(bool iValue);
    // Numbers that are not finite have no JSON form and are written as null.
    void WriteNumber(double iValue);
    void WriteString(QStringView iValue);

    // A container is opened, each element begun (an object's with its name
    // after it), and closed.
    void OpenArray();
    void CloseArray();
    void OpenObject();
    void CloseObject();
    void BeginElement(bool iFirst);
    void WriteName(QStringView iName);

    // The text written; ends the use of the writer.
    QString TakeText();

private:
    void Reserve(qsizetype iCount);
    void Grow(qsizetype iCount);
    void Put(char16_t iChar) { *fCursor++ = iChar; }
    void PutAscii(const char* iText, qsizetype iLength);
    void PutLineBreak();
    void PutEscape(char16_t iChar);

    QString fText;
    char16_t* fCursor = nullptr;
    char16_t* fLimit = nullptr;
    int fDepth = 0;
    bool fIndent;
    bool fEscape;
    bool fShortControlEscapes;
};

// Trees are written, compared and freed recursively, so parsed texts may
// nest arrays and objects this deep at most.
inline constexpr int cMaxJSONDepth = 512;

// Parses a complete JSON text (RFC 8259; any value at the top) into a tree.
// Raises EJSONError "Unexpected JSON value class" for an empty text or any
// syntax error, and EJSONError on nesting deeper than cMaxJSONDepth.
TRef<IPersistentStorage> ParseJSONText(QStringView iText);
// The same for UTF-8 bytes, read without a UTF-16 copy of the text: the tree
// is the one ParseJSONText gives for QString::fromUtf8(iText), ill-formed
// bytes included (they become U+FFFD) and the leading byte-order mark that
// function drops.
TRef<IPersistentStorage> ParseJSONUtf8(QByteArrayView iText);
