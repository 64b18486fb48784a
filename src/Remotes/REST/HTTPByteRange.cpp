/*
 * Turns a Range header into a slice of a file in two steps that share no state.
 * ParseHTTPRangeHeader reads the text without knowing the file, and ResolveHTTPByteRange fits the
 * resulting range to a file size. Between them, -1 marks a bound that was not given.
 */
#include "Remotes/REST/HTTPByteRange.h"

#include <QByteArray>
#include <QList>

#include <limits>

namespace {

constexpr qint64 cLargest = std::numeric_limits<qint64>::max();

// Decimal digits only; false for anything else or nothing. A value past
// 63 bits becomes cLargest.
bool ParseNumber(QByteArrayView iText, qint64& oValue)
{
    if (iText.isEmpty())
        return false;
    qint64 value = 0;
    for (const char c : iText) {
        if (c < '0' || c > '9')
            return false;
        const int digit = c - '0';
        // The test comes before the multiplication, so the signed value cannot overflow. Once
        // cLargest is reached, further digits leave it there.
        value = value > (cLargest - digit) / 10 ? cLargest : value * 10 + digit;
    }
    // Written only on success, so after a failure the caller's -1 stays.
    oValue = value;
    return true;
}

// "0-99" gives First 0 and Last 99, "500-" leaves Last at -1, and "-500" leaves First at -1. A
// lone "-" fails, because an empty Last is not a number.
bool ParseSpec(QByteArrayView iText, THTTPByteRangeSpec& oSpec)
{
    const qsizetype dash = iText.indexOf('-');
    if (dash < 0)
        return false;
    const QByteArrayView first = iText.first(dash).trimmed();
    const QByteArrayView last = iText.sliced(dash + 1).trimmed();
    oSpec = THTTPByteRangeSpec();
    if (first.isEmpty())
        return ParseNumber(last, oSpec.Last);
    if (!ParseNumber(first, oSpec.First))
        return false;
    return last.isEmpty() || ParseNumber(last, oSpec.Last);
}

} // namespace

THTTPRangeHeader ParseHTTPRangeHeader(QByteArrayView iValue)
{
    THTTPRangeHeader result;
    const QByteArrayView value = iValue.trimmed();
    const qsizetype equals = value.indexOf('=');
    if (equals < 0 || value.first(equals).trimmed().compare(QByteArrayView("bytes"), Qt::CaseInsensitive) != 0)
        return result;
    int count = 0;
    THTTPByteRangeSpec first;
    for (const QByteArray& piece : value.sliced(equals + 1).toByteArray().split(',')) {
        const QByteArray element = piece.trimmed();
        // The list rule allows empty elements.
        if (element.isEmpty())
            continue;
        THTTPByteRangeSpec spec;
        // One bad element voids the whole header: "0-9,x" returns rhkNone although its first range
        // parsed.
        if (!ParseSpec(element, spec))
            return result;
        if (count++ == 0)
            first = spec;
    }
    if (count == 0)
        return result;
    result.Kind = count == 1 ? rhkSingle : rhkMultiple;
    result.Range = first;
    return result;
}

THTTPByteRangeSlice ResolveHTTPByteRange(const THTTPByteRangeSpec& iRange, qint64 iFileSize)
{
    THTTPByteRangeSlice slice;
    if (iRange.First < 0) {
        // The last bytes; a suffix longer than the file is the whole file.
        if (iRange.Last <= 0 || iFileSize == 0)
            return slice;
        // For 1000 bytes, "-300" gives Start 700 and Length 300, while "-2000" gives Start 0 and
        // Length 1000.
        slice.Length = qMin(iRange.Last, iFileSize);
        slice.Start = iFileSize - slice.Length;
        slice.Satisfiable = true;
        return slice;
    }
    if (iRange.First >= iFileSize || (iRange.Last >= 0 && iRange.Last < iRange.First))
        return slice;
    // Both bounds are inclusive. For 1000 bytes, "900-1999" is cut to last = 999, so Length is 999
    // - 900 + 1 = 100.
    const qint64 last = iRange.Last < 0 ? iFileSize - 1 : qMin(iRange.Last, iFileSize - 1);
    slice.Start = iRange.First;
    slice.Length = last - iRange.First + 1;
    slice.Satisfiable = true;
    return slice;
}
