/*
 * Converts the text to single bytes first; its leading "$" then decides whether they are sent as
 * text or read as hexadecimal pairs.
 */
#include "Actions/ComPortData.h"

#include "Foundation/Exceptions.h"
#include "Foundation/TextTools.h"

namespace {

int HexDigit(char iChar)
{
    if (iChar >= '0' && iChar <= '9')
        return iChar - '0';
    if (iChar >= 'A' && iChar <= 'F')
        return iChar - 'A' + 10;
    if (iChar >= 'a' && iChar <= 'f')
        return iChar - 'a' + 10;
    // No digit has a negative value, so -1 marks a wrong character.
    return -1;
}

} // namespace

QByteArray ComPortActionBytes(const QString& iData)
{
    const QByteArray text = StringToAnsiBytes(iData);
    if (!text.startsWith('$'))
        return text;
    const QByteArray rest = text.mid(1);
    if (rest.startsWith('$'))
        return rest;
    QByteArray bytes;
    bytes.reserve(rest.size() / 2);
    // For "$0D0" the rest is "0D0": position 0 gives 0 * 16 + 13 = 13, and at position 2 the test
    // 3 < 3 ends the loop.
    for (qsizetype position = 0; position + 1 < rest.size(); position += 2) {
        const int high = HexDigit(rest.at(position));
        const int low = HexDigit(rest.at(position + 1));
        if (high < 0 || low < 0) {
            throw EConvertError(QStringLiteral("'$%1' is not a valid integer value")
                                    .arg(AnsiBytesToString(rest.mid(position, 2))));
        }
        bytes.append(static_cast<char>(high * 16 + low));
    }
    return bytes;
}
