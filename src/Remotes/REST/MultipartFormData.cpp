/*
 * Splits a multipart/form-data body on a seekable device into parts without loading it into
 * memory. MultipartBoundary takes the boundary from the content type, and ParseMultipartFormData
 * uses it to record each part's headers and the offset and length of its data. FindMultipartPart
 * picks a part by name, and ReadMultipartText reads its bytes from the same device, which must
 * still hold the same content. Malformed input raises EMultipartFormError.
 */
#include "Remotes/REST/MultipartFormData.h"

#include <QByteArrayMatcher>
#include <QIODevice>

#include <algorithm>

namespace {

// RFC 2046: 1 to 70 characters.
constexpr qsizetype cMaxBoundaryLength = 70;
// Bounds the memory used by a search, however large the body is.
constexpr qint64 cScanBlock = 256 * 1024;

[[noreturn]] void Refuse(const char* iWhat)
{
    throw EMultipartFormError(QStringLiteral("Invalid form data: %1").arg(QLatin1String(iWhat)));
}

// Random reads and searches on the device.
class TBodyReader
{
public:
    // The size is taken once, so the body must be complete on the device before the reader is
    // made. The device is only referenced and must outlive the reader.
    explicit TBodyReader(QIODevice& iDevice)
        : fDevice(iDevice)
        , fSize(iDevice.size())
    {
    }

    qint64 Size() const { return fSize; }

    // A read that crosses the end of the body comes back shorter, and one at the end comes back
    // empty. Callers can thus compare the result with an expected text without checking the size
    // first.
    QByteArray Read(qint64 iPosition, qint64 iLength)
    {
        const qint64 length = qBound<qint64>(0, iLength, fSize - iPosition);
        if (length <= 0)
            return {};
        if (!fDevice.seek(iPosition))
            Refuse("cannot read the body");
        QByteArray bytes = fDevice.read(length);
        // The length was already cut to the body's size, so fewer bytes here mean a device
        // failure, not the end of the body.
        if (bytes.size() != length)
            Refuse("cannot read the body");
        return bytes;
    }

    // The first position >= iFrom where iPattern starts, below iLimit
    // (exclusive end of the search); -1 when it is not there.
    qint64 Find(const QByteArrayMatcher& iPattern, qint64 iFrom, qint64 iLimit)
    {
        const qint64 patternLength = iPattern.pattern().size();
        const qint64 end = std::min(iLimit, fSize);
        qint64 position = iFrom;
        while (position + patternLength <= end) {
            // A block holds cScanBlock start positions plus the bytes needed to complete a match
            // at the last one. For a 4-byte pattern, 262147 bytes are read and the position moves
            // on by 262144, so a match across two blocks is found.
            const qint64 length = std::min(cScanBlock + patternLength - 1, end - position);
            const QByteArray block = Read(position, length);
            const qsizetype found = iPattern.indexIn(block);
            if (found >= 0)
                return position + found;
            if (length < patternLength)
                break;
            // The next block overlaps by the pattern less one byte.
            position += length - patternLength + 1;
        }
        return -1;
    }

private:
    QIODevice& fDevice;
    const qint64 fSize;
};

// Whether a delimiter ending before iPosition is one: "--", or blanks and
// a line break, follow.
bool IsDelimiterEnd(TBodyReader& iBody, qint64 iPosition)
{
    // Without this check, a boundary "AB" would also match in data that holds "--ABC".
    const QByteArray next = iBody.Read(iPosition, 2);
    if (next == "--")
        return true;
    qint64 position = iPosition;
    QByteArray c;
    // At the end of the body Read returns nothing, which ends the loop.
    while ((c = iBody.Read(position, 1)) == " " || c == "\t")
        ++position;
    return iBody.Read(position, 2) == "\r\n";
}

QByteArray Unquoted(const QByteArray& iValue)
{
    if (iValue.size() < 2 || !iValue.startsWith('"') || !iValue.endsWith('"'))
        return iValue;
    QByteArray result;
    for (qsizetype i = 1; i + 1 < iValue.size(); ++i) {
        // Drops the backslash and keeps the character after it, so "a\"b" in quotes becomes a"b.
        // The size test leaves a backslash right before the closing quote as it is.
        if (iValue[i] == '\\' && i + 2 < iValue.size())
            ++i;
        result += iValue[i];
    }
    return result;
}

// "form-data; name="a;b"; filename=x" into its parameters, quoted strings
// kept whole.
QList<std::pair<QByteArray, QByteArray>> DispositionParameters(const QByteArray& iValue)
{
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < iValue.size(); ++i) {
        const char c = iValue[i];
        // An escaped quote must not end the quoted string, so both characters are copied unseen.
        // The backslash stays in the piece for Unquoted to remove.
        if (quoted && c == '\\' && i + 1 < iValue.size()) {
            current += c;
            current += iValue[++i];
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        if (c == ';' && !quoted) {
            pieces.append(current.trimmed());
            current.clear();
            continue;
        }
        current += c;
    }
    // The last piece has no semicolon after it.
    pieces.append(current.trimmed());
    QList<std::pair<QByteArray, QByteArray>> result;
    // Piece 0 is the leading value, such as form-data, and not a parameter.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const qsizetype equals = pieces[i].indexOf('=');
        if (equals <= 0)
            continue;
        // Names are put in lower case, so callers compare them with lower-case text; values keep
        // their case.
        result.append({pieces[i].left(equals).trimmed().toLower(), Unquoted(pieces[i].mid(equals + 1).trimmed())});
    }
    return result;
}

void ParsePartHeaders(const QByteArray& iHeaders, TMultipartPart& ioPart)
{
    for (const QByteArray& line : iHeaders.split('\n')) {
        const QByteArray text = line.endsWith('\r') ? line.chopped(1) : line;
        const qsizetype colon = text.indexOf(':');
        // Skips lines with no colon or no name before it, including empty ones, instead of
        // refusing the part.
        if (colon <= 0)
            continue;
        const QByteArray name = text.left(colon).trimmed().toLower();
        const QByteArray value = text.mid(colon + 1).trimmed();
        if (name == "content-type") {
            ioPart.ContentType = QString::fromUtf8(value);
        } else if (name == "content-disposition") {
            for (const auto& [key, parameter] : DispositionParameters(value)) {
                if (key == "name") {
                    ioPart.Name = QString::fromUtf8(parameter);
                } else if (key == "filename") {
                    ioPart.Filename = QString::fromUtf8(parameter);
                    // Tells a file field sent with an empty filename from a field that has no
                    // filename at all.
                    ioPart.HasFilename = true;
                }
            }
        }
    }
}

} // namespace

// Returns an empty array for another content type and for a missing or unusable boundary;
// ParseMultipartFormData then refuses that with "no boundary".
QByteArray MultipartBoundary(const QString& iContentType)
{
    const QByteArray type = iContentType.toUtf8();
    const qsizetype semicolon = type.indexOf(';');
    if ((semicolon < 0 ? type : type.left(semicolon)).trimmed().toLower() != "multipart/form-data")
        return {};
    // A content type is built like a disposition, a leading value and then parameters, so the same
    // splitter serves. The first "boundary" decides, even if a later one would be usable.
    for (const auto& [key, value] : DispositionParameters(type)) {
        if (key != "boundary")
            continue;
        if (value.isEmpty() || value.size() > cMaxBoundaryLength || value.contains('\r') || value.contains('\n'))
            return {};
        return value;
    }
    return {};
}

QList<TMultipartPart> ParseMultipartFormData(QIODevice& iDevice, const QByteArray& iBoundary)
{
    if (iBoundary.isEmpty() || iBoundary.size() > cMaxBoundaryLength)
        Refuse("no boundary");
    TBodyReader body(iDevice);
    const QByteArray delimiter = "--" + iBoundary;
    const QByteArrayMatcher nextDelimiter("\r\n" + delimiter);
    const QByteArrayMatcher headerEnd(QByteArray("\r\n\r\n"));

    // The first delimiter opens the body or ends a preamble.
    qint64 position = 0;
    // Only a delimiter at the very start of the body may lack a line break before it; any later
    // one is searched for with its "\r\n".
    if (body.Read(0, delimiter.size()) != delimiter) {
        const qint64 found = body.Find(nextDelimiter, 0, body.Size());
        if (found < 0)
            Refuse("no delimiter");
        // Skips that line break. At the top of the loop below, position must point at the "--" of
        // a delimiter.
        position = found + 2;
    }
    QList<TMultipartPart> parts;
    for (;;) {
        position += delimiter.size();
        // The closing delimiter is the only way to leave with a result; what follows it is
        // ignored. A body with nothing else gives an empty list.
        if (body.Read(position, 2) == "--")
            return parts;
        // Transport padding, then the line break that ends the delimiter.
        while (position < body.Size() && (body.Read(position, 1) == " " || body.Read(position, 1) == "\t"))
            ++position;
        if (body.Read(position, 2) != "\r\n")
            Refuse("a delimiter without its line break");
        position += 2;
        if (parts.size() >= cMaxMultipartParts)
            Refuse("too many parts");

        TMultipartPart part;
        qint64 dataStart = 0;
        // A blank line right after the delimiter means the part has no headers, so its name stays
        // empty. Searching for headerEnd here would run on into the data.
        if (body.Read(position, 2) == "\r\n") {
            dataStart = position + 2;
        } else {
            // The 4 extra bytes leave room for the blank line that ends headers of the largest
            // permitted size.
            const qint64 end = body.Find(headerEnd, position, position + cMaxMultipartHeaderSize + 4);
            if (end < 0)
                Refuse("part headers that do not end");
            ParsePartHeaders(body.Read(position, end - position), part);
            dataStart = end + 4;
        }
        // The data may hold the delimiter's own line break at its very
        // start: the search begins two bytes before the data. A match not
        // followed by "--" or the end of a line is data.
        qint64 next = dataStart - 2;
        for (;;) {
            next = body.Find(nextDelimiter, next, body.Size());
            if (next < 0)
                Refuse("no closing delimiter");
            if (IsDelimiterEnd(body, next + 2 + delimiter.size()))
                break;
            // Moves one byte past the false match, or the same one would be found again.
            ++next;
        }
        part.Offset = dataStart;
        // With data at 100 and the next line break at 105, the length is 5. For an empty part, the
        // line break before the data may also be the delimiter's: next is then dataStart - 2, and
        // the maximum turns -2 into 0.
        part.Length = std::max<qint64>(0, next - dataStart);
        parts.append(part);
        position = next + 2;
    }
}

// The length is checked before anything is read, so a field never takes more than iMaxSize bytes
// of memory. The call moves the device's position.
QString ReadMultipartText(QIODevice& iDevice, const TMultipartPart& iPart, qint64 iMaxSize)
{
    if (iPart.Length > iMaxSize)
        throw EMultipartFormError(QStringLiteral("The form field %1 is longer than %2 bytes").arg(iPart.Name).arg(iMaxSize));
    if (iPart.Length == 0)
        return {};
    if (!iDevice.seek(iPart.Offset))
        Refuse("cannot read the body");
    const QByteArray bytes = iDevice.read(iPart.Length);
    if (bytes.size() != iPart.Length)
        Refuse("cannot read the body");
    // Bytes that are not valid UTF-8 become replacement characters; they do not raise.
    return QString::fromUtf8(bytes);
}

// Of several parts with the same name the first is returned, and null if there is none. The
// pointer leads into iParts, so it holds only while that list exists and is not changed.
const TMultipartPart* FindMultipartPart(const QList<TMultipartPart>& iParts, const QString& iName)
{
    for (const TMultipartPart& part : iParts)
        if (part.Name == iName)
            return &part;
    return nullptr;
}
