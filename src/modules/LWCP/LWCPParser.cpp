/*
 * Turns the text of a property list into values in steps: TokenizeLWCP cuts it into tokens, a
 * recursive descent over a token queue builds the properties, and LWCPPropertiesToTree converts
 * those into persistent values. The grammar functions look one token ahead and rely on the closing
 * ttEOF, so they do not test for an empty queue. Errors leave as exceptions, so a caller gets the
 * complete list or none of it. LWCPQuote and LWCPBoolean work in the other direction and write
 * values for outgoing lines.
 */
#include "modules/LWCP/LWCPParser.h"

#include "Foundation/PersistentStorage.h"

#include <deque>

ELWCPSyntaxError::ELWCPSyntaxError()
    : Exception(QStringLiteral("Syntax error"))
{
}

namespace {

bool IsNameStart(QChar iChar)
{
    const char16_t c = iChar.unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$';
}

bool IsDigit(QChar iChar)
{
    return iChar.unicode() >= u'0' && iChar.unicode() <= u'9';
}

// The head of the token queue is looked at (Peek) and taken (Take); the
// last token is always ttEOF, which Take never removes.
class TTokenQueue
{
public:
    // The vector must not be empty, because Peek and Take read front() unchecked. TokenizeLWCP
    // meets this by appending ttEOF even for an empty text.
    explicit TTokenQueue(std::vector<TLWCPToken> iTokens) : fTokens(iTokens.begin(), iTokens.end()) {}

    const TLWCPToken& Peek() const { return fTokens.front(); }
    TLWCPToken Take()
    {
        TLWCPToken token = fTokens.front();
        // Keeping the last token means that running into the end yields ttEOF again and again,
        // which the grammar functions reject or accept like any other token.
        if (fTokens.size() > 1)
            fTokens.pop_front();
        return token;
    }

private:
    std::deque<TLWCPToken> fTokens;
};

// The tokenizer passes digits without a sign, so results run from 0 to 2147483647; "2147483648"
// clears ok and raises.
qint32 ToInt32(const QString& iDigits)
{
    bool ok = false;
    const qint32 value = iDigits.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iDigits));
    return value;
}

// Declared ahead because ParseList and ParseValue call each other for nested lists.
TLWCPValue ParseValue(TTokenQueue& ioQueue);

// After "[": elements separated by commas, a trailing comma allowed.
std::vector<TLWCPValue> ParseList(TTokenQueue& ioQueue)
{
    std::vector<TLWCPValue> elements;
    for (;;) {
        // Tested before each element, which accepts both "[]" and the trailing comma in "[1,]". In
        // "[,]" the comma goes to ParseValue, which raises.
        if (ioQueue.Peek().TokenType == ttBracketClose) {
            ioQueue.Take();
            return elements;
        }
        elements.push_back(ParseValue(ioQueue));
        const TLWCPTokenType next = ioQueue.Peek().TokenType;
        if (next == ttBracketClose) {
            ioQueue.Take();
            return elements;
        }
        if (next != ttComma)
            throw ELWCPSyntaxError();
        ioQueue.Take();
    }
}

TLWCPValue ParseValue(TTokenQueue& ioQueue)
{
    const TLWCPToken token = ioQueue.Take();
    TLWCPValue value;
    switch (token.TokenType) {
    case ttNumber:
        value.ValueType = vtNumber;
        value.valNumber = ToInt32(token.Value);
        return value;
    case ttName:
        value.ValueType = vtName;
        value.valName = token.Value;
        return value;
    case ttString:
        value.ValueType = vtString;
        value.valString = token.Value;
        return value;
    case ttBracketOpen:
        value.ValueType = vtList;
        // The opening bracket is already taken, and ParseList consumes everything up to its own
        // closing one. For [1,[x]] the inner call returns at the first "]" and the outer call ends
        // at the second.
        value.valList = ParseList(ioQueue);
        return value;
    // ttEOF lands here too, so "a=" without a value is a syntax error.
    default:
        throw ELWCPSyntaxError();
    }
}

TLWCPProperty ParseProperty(TTokenQueue& ioQueue)
{
    const TLWCPToken name = ioQueue.Take();
    if (name.TokenType != ttName)
        throw ELWCPSyntaxError();
    TLWCPProperty property;
    property.Name = name.Value;
    // Without "=" the value keeps its default type vtNull, which is how a flag such as busy
    // differs from a property with a value.
    if (ioQueue.Peek().TokenType == ttEqual) {
        ioQueue.Take();
        property.Value = ParseValue(ioQueue);
    }
    return property;
}

// Properties separated by spaces or commas; a trailing comma is allowed.
std::vector<TLWCPProperty> ParsePropertyList(TTokenQueue& ioQueue)
{
    std::vector<TLWCPProperty> properties;
    // An empty text, or one of spaces only, is a valid list without properties.
    if (ioQueue.Peek().TokenType == ttEOF)
        return properties;
    for (;;) {
        if (ioQueue.Peek().TokenType != ttName)
            throw ELWCPSyntaxError();
        properties.push_back(ParseProperty(ioQueue));
        const TLWCPTokenType next = ioQueue.Peek().TokenType;
        // Spaces leave no token behind, so in "a=1 b=2" the name b directly follows the value 1,
        // and a name here starts the next property.
        if (next == ttName)
            continue;
        if (next == ttEOF)
            return properties;
        if (next != ttComma)
            throw ELWCPSyntaxError();
        // After the comma only the end or a name may follow: "a," returns one property, while
        // "a,,b" raises at the top of the loop.
        ioQueue.Take();
        if (ioQueue.Peek().TokenType == ttEOF)
            return properties;
    }
}

} // namespace

std::vector<TLWCPToken> TokenizeLWCP(const QString& iText)
{
    std::vector<TLWCPToken> tokens;
    const qsizetype size = iText.size();
    qsizetype at = 0;
    while (at < size) {
        const QChar c = iText.at(at);
        // Only the space character is skipped; a tab or line break outside a string reaches the
        // default branch below and raises.
        if (c == u' ') {
            while (at < size && iText.at(at) == u' ')
                ++at;
            continue;
        }
        if (c == u'"') {
            QString text;
            ++at;
            for (;;) {
                if (at >= size)
                    throw ELWCPParseError(QStringLiteral("Unterminated string"));
                const QChar s = iText.at(at);
                // A backslash is an escape only directly before a double quote and is ordinary
                // text elsewhere: "a\"b" yields a"b, and "a\b" keeps its backslash.
                if (s == u'\\' && at + 1 < size && iText.at(at + 1) == u'"') {
                    text.append(u'"');
                    at += 2;
                    continue;
                }
                ++at;
                if (s == u'"')
                    break;
                text.append(s);
            }
            tokens.push_back({ttString, text});
            continue;
        }
        // Digits may follow the first character, so line1 is one name, whereas 1line gives the
        // number 1 and the name line.
        if (IsNameStart(c)) {
            const qsizetype start = at;
            while (at < size && (IsNameStart(iText.at(at)) || IsDigit(iText.at(at))))
                ++at;
            tokens.push_back({ttName, iText.mid(start, at - start)});
            continue;
        }
        if (IsDigit(c)) {
            const qsizetype start = at;
            while (at < size && IsDigit(iText.at(at)))
                ++at;
            tokens.push_back({ttNumber, iText.mid(start, at - start)});
            continue;
        }
        ++at;
        switch (c.unicode()) {
        case u'[':
            tokens.push_back({ttBracketOpen, {}});
            break;
        case u']':
            tokens.push_back({ttBracketClose, {}});
            break;
        case u',':
            tokens.push_back({ttComma, {}});
            break;
        case u'=':
            tokens.push_back({ttEqual, {}});
            break;
        default:
            throw ELWCPParseError(QStringLiteral("Syntax error (1)"));
        }
    }
    tokens.push_back({ttEOF, {}});
    return tokens;
}

std::vector<TLWCPProperty> ParseLWCPProperties(const QString& iText)
{
    // The complete text is tokenized before any grammar check, so an unterminated string at the
    // end is reported even when a grammar error comes before it.
    TTokenQueue queue(TokenizeLWCP(iText));
    return ParsePropertyList(queue);
}

TRef<IPersistentStorage> LWCPValueToTree(const TLWCPValue& iValue)
{
    switch (iValue.ValueType) {
    case vtNumber:
        // A double holds every 32-bit integer exactly, so no digits are lost.
        return MakeRef<TPersistentNumber>(double(iValue.valNumber));
    case vtString:
        return MakeRef<TPersistentString>(iValue.valString);
    case vtName:
        return MakeRef<TPersistentString>(iValue.valName);
    case vtList: {
        const TRef<TPersistentArray> array = MakeRef<TPersistentArray>();
        for (const TLWCPValue& element : iValue.valList)
            array->Add(LWCPValueToTree(element));
        return array;
    }
    case vtNull:
        break;
    }
    // Flags end here, so they stay in the tree as members with a null value instead of
    // disappearing.
    return MakeRef<TPersistentNull>();
}

TRef<IPersistentObject> LWCPPropertiesToTree(const std::vector<TLWCPProperty>& iProperties)
{
    const TRef<TPersistentObject> object = MakeRef<TPersistentObject>();
    for (const TLWCPProperty& property : iProperties)
        object->Add(property.Name, LWCPValueToTree(property.Value));
    return object;
}

QString LWCPQuote(const QString& iValue, const QString& iWhat)
{
    if (iValue.endsWith(u'\\'))
        throw ELWCPValueError(
            QStringLiteral("The %1 cannot be sent: LWCP cannot carry a text that ends in a backslash").arg(iWhat));
    QString escaped = iValue;
    // Other backslashes go out unchanged, matching how TokenizeLWCP reads them: a\"b is sent with
    // two backslashes before the quote and reads back as a\"b.
    escaped.replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString LWCPBoolean(bool iValue)
{
    return iValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
