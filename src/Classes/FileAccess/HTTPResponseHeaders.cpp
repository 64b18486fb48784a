/*
 * Turns header lines, fed one at a time through ParseLine, into the few fields a client needs. A
 * status line resets the whole object, so lines must arrive in the order received. CharSet works
 * later, on demand, from the Content-Type value kept by ParseLine.
 */
#include "Classes/FileAccess/HTTPResponseHeaders.h"

#include <algorithm>

namespace {

// A length of more than 18 digits cannot be a real one (and would overflow).
qint64 ParseLength(QByteArrayView iValue)
{
    // Eighteen nines still fit in a qint64, so the loop needs no overflow check. Signs and inner
    // blanks fail the digit test and also give -1.
    if (iValue.isEmpty() || iValue.size() > 18)
        return -1;
    qint64 result = 0;
    for (const char c : iValue) {
        if (c < '0' || c > '9')
            return -1;
        result = result * 10 + (c - '0');
    }
    return result;
}

bool IsHeaderName(QByteArrayView iName, const char* iExpected)
{
    return iName.compare(QByteArrayView(iExpected), Qt::CaseInsensitive) == 0;
}

} // namespace

void THTTPResponseHeaders::ParseLine(QByteArrayView iLine)
{
    const QByteArrayView line = iLine.trimmed();
    if (line.startsWith("HTTP/")) {
        *this = THTTPResponseHeaders();
        fStatusLine = QString::fromLatin1(line);
        const qsizetype space = line.indexOf(' ');
        if (space > 0) {
            const QByteArrayView rest = line.sliced(space + 1);
            // For "HTTP/1.1 404 Not Found" the code is "404"; the min keeps first() within a
            // shorter rest, which then yields status 0.
            const QByteArrayView code = rest.first(std::min<qsizetype>(3, rest.size()));
            const qint64 value = code.size() == 3 ? ParseLength(code) : -1;
            fStatusCode = value >= 0 ? int(value) : 0;
        }
        return;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return;
    const QByteArrayView name = line.first(colon).trimmed();
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    // A repeated Content-Length overwrites the earlier one, whereas chunked, once seen, stays set
    // until the next status line.
    if (IsHeaderName(name, "Content-Length"))
        fContentLength = ParseLength(value);
    else if (IsHeaderName(name, "Transfer-Encoding"))
        fChunked = value.toByteArray().toLower().contains("chunked") || fChunked;
    else if (IsHeaderName(name, "Content-Type"))
        fContentType = QString::fromLatin1(value);
    else if (IsHeaderName(name, "Location"))
        fHasLocation = !value.isEmpty();
}

QByteArray THTTPResponseHeaders::CharSet() const
{
    const QByteArray type = fContentType.toLatin1();
    const qsizetype start = type.toLower().indexOf("charset=");
    if (start < 0)
        return {};
    // The search ran on a lower-case copy of equal length, so its offset fits here and the value
    // keeps its case: charset="UTF-8"; x=1 gives UTF-8.
    QByteArray value = type.mid(start + 8);
    const qsizetype end = value.indexOf(';');
    if (end >= 0)
        value.truncate(end);
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        value = value.mid(1, value.size() - 2);
    return value;
}
