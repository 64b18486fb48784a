#pragma once

// The property lists of the Livewire Control Protocol: every line is a verb,
// an object and a list of properties such as
//     name="Studio 1", lines=[1,2,[x]], busy
// This unit tokenizes and parses such a list, turns the result into the
// program's tree of persistent values (how properties reach scripts), and
// writes values for lines that go out.
//
// Pure functions; any thread.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"

#include <QString>
#include <QtGlobal>

#include <vector>

class IPersistentObject;
class IPersistentStorage;

// Lexical errors; the message says which.
KV_DECLARE_EXCEPTION(ELWCPParseError, Exception)
// Grammar errors: always "Syntax error".
class ELWCPSyntaxError : public Exception
{
public:
    ELWCPSyntaxError();
};
// A value that the protocol cannot carry, refused before it is sent.
KV_DECLARE_EXCEPTION(ELWCPValueError, Exception)

enum TLWCPTokenType : quint8 {
    ttNumber,
    ttName,
    ttString,
    ttBracketOpen,
    ttBracketClose,
    ttComma,
    ttEqual,
    ttWhitespace,
    ttEOF
};

struct TLWCPToken
{
    TLWCPTokenType TokenType = ttEOF;
    // The text of a number, name or string; empty for the others.
    QString Value;
};

enum TLWCPValueType : quint8 { vtNumber, vtString, vtName, vtList, vtNull };

struct TLWCPValue
{
    TLWCPValueType ValueType = vtNull;
    qint32 valNumber = 0;
    QString valName;
    QString valString;
    std::vector<TLWCPValue> valList;
};

struct TLWCPProperty
{
    QString Name;
    TLWCPValue Value;
};

// The tokens of iText, ending with ttEOF. Raises ELWCPParseError
// ("Unterminated string", "Syntax error (1)").
std::vector<TLWCPToken> TokenizeLWCP(const QString& iText);
// The whole text, or nothing: raises ELWCPParseError, ELWCPSyntaxError, or
// EConvertError for a number beyond 32 bits.
std::vector<TLWCPProperty> ParseLWCPProperties(const QString& iText);

// Names and strings both become strings; lists arrays; flags null.
TRef<IPersistentStorage> LWCPValueToTree(const TLWCPValue& iValue);
// One member per property, in order.
TRef<IPersistentObject> LWCPPropertiesToTree(const std::vector<TLWCPProperty>& iProperties);

// The value as a quoted LWCP string: every double quote escaped with a
// backslash. A value ending in a backslash would escape its own closing
// quote, so it cannot be written: raises ELWCPValueError naming iWhat.
QString LWCPQuote(const QString& iValue, const QString& iWhat);
// "TRUE" or "FALSE".
QString LWCPBoolean(bool iValue);
