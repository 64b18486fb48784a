/*
 * Picks metadata out of audio files by reading small, bounded pieces through a byte source instead
 * of loading the whole file. The file readers go through ReadExactly, which delivers the full
 * range or nothing, so a truncated file never yields a half-filled buffer. Integers are put
 * together byte by byte, little-endian for RIFF, DigAS and Radiohost and big-endian for MP4, so
 * the host's byte order does not matter. The functions share no state; ReadMP4Cover builds on
 * FindMP4Atom, and the bext bytes gathered by ReadRiffBlocks are what ParseBextShort takes apart.
 */
#include "modules/BassAudio/Sources/AudioFileBlocks.h"

#include <QStringList>

#include <cstring>

namespace {

// No reader takes more than this from one block of a file.
constexpr qint64 cMaxTextChunk = 1024 * 1024;
// Bounds the chunk walk: an empty chunk advances by only 8 bytes, so a file full of them would
// otherwise cost one read per 8 bytes.
constexpr int cMaxChunks = 100000;
// The 16-bit count could ask for 65535 records; this keeps the record block at 440,000 bytes at
// most.
constexpr int cMaxDigasLocations = 10000;
// Counts descents into an atom, not the siblings passed over; the cover's path needs five.
constexpr int cMaxAtomDepth = 16;
// ReadExactly allocates the full count up front, so a cover's size is limited before it is asked
// for.
constexpr qint64 cMaxCoverSize = 64 * 1024 * 1024;

// Precondition of all four integer readers: the bytes from iOffset on exist, since the raw pointer
// bypasses any range check. The bytes 34 12 (hex) give 0x1234.
quint16 U16LE(const QByteArray& iBytes, int iOffset)
{
    const auto* p = reinterpret_cast<const uchar*>(iBytes.constData()) + iOffset;
    return quint16(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before the shift; a top byte of 0x80 or more would otherwise
// land in the sign bit of an int.
quint32 U32LE(const QByteArray& iBytes, int iOffset)
{
    const auto* p = reinterpret_cast<const uchar*>(iBytes.constData()) + iOffset;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint64 U64LE(const QByteArray& iBytes, int iOffset)
{
    return quint64(U32LE(iBytes, iOffset)) | (quint64(U32LE(iBytes, iOffset + 4)) << 32);
}

quint32 U32BE(const QByteArray& iBytes, int iOffset)
{
    const auto* p = reinterpret_cast<const uchar*>(iBytes.constData()) + iOffset;
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

// 8-bit text up to the first NUL.
QString Latin1Text(const QByteArray& iBytes)
{
    const qsizetype end = iBytes.indexOf('\0');
    return QString::fromLatin1(end < 0 ? iBytes : iBytes.left(end));
}

} // namespace

// The count is compared with Size - iOffset instead of adding the two, so large values cannot
// overflow. A count of 0 gives an empty array, which callers can tell from nullopt.
std::optional<QByteArray> TByteSource::ReadExactly(qint64 iOffset, qint64 iCount) const
{
    if (iOffset < 0 || iCount < 0 || iOffset > Size || iCount > Size - iOffset || !Read)
        return std::nullopt;
    QByteArray bytes(qsizetype(iCount), '\0');
    qint64 done = 0;
    // Read may deliver less than asked for, so the loop goes on where it stopped; a 0 or an error
    // before the end discards what was read.
    while (done < iCount) {
        const qint64 got = Read(iOffset + done, bytes.data() + done, iCount - done);
        if (got <= 0)
            return std::nullopt;
        done += got;
    }
    return bytes;
}

// The lambda captures its own implicitly shared copy of the array, so the source does not depend
// on the caller's object staying alive.
TByteSource TByteSource::FromBytes(const QByteArray& iBytes)
{
    TByteSource source;
    source.Size = iBytes.size();
    source.Read = [iBytes](qint64 iOffset, char* oBuffer, qint64 iCount) -> qint64 {
        if (iOffset < 0 || iOffset >= iBytes.size())
            return 0;
        const qint64 count = qMin<qint64>(iCount, iBytes.size() - iOffset);
        std::memcpy(oBuffer, iBytes.constData() + iOffset, size_t(count));
        return count;
    };
    return source;
}

// Needs four readable bytes. The top bit of each is masked off: 00 00 02 01 (hex) gives 2 * 128 +
// 1 = 257.
quint32 DecodeSyncSafeInteger(const uchar* iBytes)
{
    return (quint32(iBytes[0] & 0x7F) << 21) | (quint32(iBytes[1] & 0x7F) << 14) | (quint32(iBytes[2] & 0x7F) << 7) |
           quint32(iBytes[3] & 0x7F);
}

qint64 ID3v2BlockSize(const QByteArray& iHeader)
{
    if (iHeader.size() < 10 || !iHeader.startsWith("ID3"))
        return 0;
    const auto* bytes = reinterpret_cast<const uchar*>(iHeader.constData());
    // The stored size leaves out the 10-byte header, and flag 0x10 announces a footer of another
    // 10: a stored 257 gives 267, or 277 with a footer.
    qint64 size = qint64(DecodeSyncSafeInteger(bytes + 6)) + 10;
    if ((bytes[5] & 0x10) != 0)
        size += 10;
    return size;
}

// Goes from chunk header to chunk header and reads the content only of the chunks it knows. A
// header that cannot be read ends the walk; what was gathered until then is still returned.
TRiffBlocks ReadRiffBlocks(const TByteSource& iSource)
{
    TRiffBlocks blocks;
    const std::optional<QByteArray> header = iSource.ReadExactly(0, 12);
    if (!header || (!header->startsWith("RIFF") && !header->startsWith("RF64")) || header->mid(8, 4) != "WAVE")
        return blocks;
    const bool rf64 = header->startsWith("RF64");
    // -1 means that no ds64 chunk has been read yet.
    qint64 dataSize64 = -1;
    qint64 offset = 12;
    for (int count = 0; count < cMaxChunks && offset + 8 <= iSource.Size; ++count) {
        const std::optional<QByteArray> chunkHeader = iSource.ReadExactly(offset, 8);
        if (!chunkHeader)
            break;
        const QByteArray id = chunkHeader->left(4);
        qint64 size = U32LE(*chunkHeader, 4);
        const qint64 content = offset + 8;
        // RF64 marks a data chunk too large for the 32-bit field with 0xFFFFFFFF and keeps the
        // real size in ds64, which therefore has to come first in the file.
        if (rf64 && id == "data" && size == 0xFFFFFFFF && dataSize64 >= 0)
            size = dataSize64;
        // A chunk claiming more than the file holds is cut to the rest, which keeps its reads
        // inside the file and makes it the last one.
        if (size > iSource.Size - content)
            size = iSource.Size - content;
        if (id == "ds64" && size >= 16) {
            if (const std::optional<QByteArray> ds64 = iSource.ReadExactly(content, 16)) {
                // The first 8 bytes hold the RIFF size, the next 8 the data size. It is limited to
                // the file size while still unsigned, so the cast cannot turn it negative.
                const quint64 value = U64LE(*ds64, 8);
                dataSize64 = value > quint64(iSource.Size) ? iSource.Size : qint64(value);
            }
        } else if (id == "LIST" && size >= 4 && size <= cMaxTextChunk) {
            const std::optional<QByteArray> list = iSource.ReadExactly(content, size);
            if (list && list->startsWith("INFO")) {
                blocks.HasInfo = true;
                // The list is at most cMaxTextChunk bytes long, so int positions are wide enough.
                int pos = 4;
                while (pos + 8 <= list->size()) {
                    const QByteArray subId = list->mid(pos, 4);
                    const qint64 subSize = U32LE(*list, pos + 4);
                    // An entry that runs past the list ends the parsing; the entries before it
                    // stay in Info.
                    if (subSize > list->size() - pos - 8)
                        break;
                    blocks.Info.append({QString::fromLatin1(subId), Latin1Text(list->mid(pos + 8, int(subSize)))});
                    // Entries are padded to an even length: a text of 5 bytes advances by 8 + 5 +
                    // 1 = 14.
                    pos += 8 + int(subSize) + int(subSize & 1);
                }
            }
        } else if (id == "DISP" && size >= 4 && size <= cMaxTextChunk) {
            const std::optional<QByteArray> disp = iSource.ReadExactly(content, size);
            // Type 1: clipboard text.
            if (disp && U32LE(*disp, 0) == 1)
                blocks.Disp = Latin1Text(disp->mid(4));
        } else if (id == "bext" && blocks.Bext.isEmpty()) {
            // A short chunk is filled up with zeros, so Bext is either empty or exactly 412 bytes
            // long. Only the first bext chunk read counts.
            const qint64 length = qMin<qint64>(size, 412);
            if (const std::optional<QByteArray> bext = iSource.ReadExactly(content, length)) {
                blocks.Bext = *bext;
                blocks.Bext.append(QByteArray(412 - bext->size(), '\0'));
            }
        }
        // The pad byte after an odd-sized chunk is not part of its stored size; without adding it
        // the next header would be read one byte early.
        offset = content + size + (size & 1);
    }
    return blocks;
}

TBextShort ParseBextShort(const QByteArray& iBext412)
{
    TBextShort bext;
    // Description (256) and originator (32) need 288 bytes; a shorter array, such as the empty one
    // of a file without bext, gives empty fields.
    if (iBext412.size() < 288)
        return bext;
    bext.Description = Latin1Text(iBext412.left(256));
    bext.Originator = Latin1Text(iBext412.mid(256, 32));
    return bext;
}

// Follows a chain of offsets: the fixed header names a block, the block names a position, and
// behind a variable part there lie the location count and its records. One failed read or check
// anywhere discards the whole header.
std::optional<TDigasHeader> ReadDigasHeader(const TByteSource& iSource)
{
    const std::optional<QByteArray> header = iSource.ReadExactly(0, 84);
    if (!header || !header->startsWith("MusiFile") || header->mid(36, 15) != "Digas Ver  1.00" ||
        (U16LE(*header, 52) & 1) == 0)
        return std::nullopt;
    TDigasHeader result;
    result.FrameCount = U32LE(*header, 24);
    const qint64 blockOffset = U32LE(*header, 54);
    const std::optional<QByteArray> block = iSource.ReadExactly(blockOffset, 66);
    if (!block || U16LE(*block, 0) != 0)
        return std::nullopt;
    qint64 position = U32LE(*block, 58);
    // The count N of words to skip decides where the locations are: with N = 3 their count lies 2
    // + 6 + 520 + 8 = 536 bytes after this position.
    const std::optional<QByteArray> countBytes = iSource.ReadExactly(position, 2);
    if (!countBytes)
        return std::nullopt;
    // Skip N words, two 260-byte fields, a 16-, a 32- and a 16-bit field.
    position += 2 + qint64(U16LE(*countBytes, 0)) * 2 + 2 * 260 + 2 + 4 + 2;
    const std::optional<QByteArray> locationCount = iSource.ReadExactly(position, 2);
    if (!locationCount)
        return std::nullopt;
    const int count = U16LE(*locationCount, 0);
    if (count > cMaxDigasLocations)
        return std::nullopt;
    // All records are read at once, so the field offsets in the loop stay inside the array. A
    // count of 0 is valid and gives an empty list.
    const std::optional<QByteArray> records = iSource.ReadExactly(position + 2, qint64(count) * 44);
    if (!records)
        return std::nullopt;
    for (int i = 0; i < count; ++i) {
        const int base = i * 44;
        TDigasLocInfo location;
        location.Frame = U32LE(*records, base);
        location.Offset = U16LE(*records, base + 4);
        location.Type = U16LE(*records, base + 6);
        location.Colour = U32LE(*records, base + 8);
        location.Name = Latin1Text(records->mid(base + 12, 32));
        result.Locations.append(location);
    }
    return result;
}

double RadiohostTicksToSeconds(qint64 iTicks)
{
    // Tick 1 is the start, so tick 21 gives 1.0 second; tick 0 would give -0.05 and is raised to
    // 0.
    return qMax(0.0, double(iTicks - 1) * 0.05);
}

// Works backwards from the end: the last 8 bytes are the end mark, and right before them stands a
// head of 75 bytes (8 + 75 = 83) or of 118 bytes (8 + 118 = 126).
std::optional<TRadiohostHead> ReadRadiohostTrailer(const TByteSource& iSource)
{
    // In a file shorter than 8 bytes the offset is negative, which ReadExactly refuses.
    const std::optional<QByteArray> tail = iSource.ReadExactly(iSource.Size - 8, 8);
    if (!tail || tail->mid(1, 3) != "TCH")
        return std::nullopt;
    const auto parseHead = [](const QByteArray& iBytes) {
        TRadiohostHead head;
        head.CutStart = U32LE(iBytes, 4);
        head.CutEnd = U32LE(iBytes, 8);
        head.FadeIn = U32LE(iBytes, 12);
        head.FadeOut = U32LE(iBytes, 16);
        head.Overlap = U32LE(iBytes, 20);
        return head;
    };
    // The short form carries no intro, so Intro keeps its 0.
    if (const std::optional<QByteArray> shortForm = iSource.ReadExactly(iSource.Size - 83, 75);
        shortForm && shortForm->startsWith("HEAD"))
        return parseHead(*shortForm);
    const std::optional<QByteArray> longForm = iSource.ReadExactly(iSource.Size - 126, 118);
    if (!longForm || !longForm->startsWith("HEAD"))
        return std::nullopt;
    TRadiohostHead head = parseHead(*longForm);
    bool ok = false;
    // The intro is stored as decimal text, unlike the binary positions; text that is no number
    // counts as tick 0 and so as 0 seconds.
    const qint64 intro = QString::fromLatin1(longForm->mid(107, 8)).trimmed().toLongLong(&ok);
    head.Intro = RadiohostTicksToSeconds(ok ? intro : 0);
    return head;
}

// Scans the siblings between offset and limit; a match narrows that range to the atom's content
// and takes the next path element. The first match on each level is final: if the rest of the path
// is not inside it, later siblings of the same type are not tried.
std::optional<TMP4Atom> FindMP4Atom(const TByteSource& iSource, const QString& iPath)
{
    QStringList path = iPath.split(u'.');
    qint64 offset = 0;
    qint64 limit = iSource.Size;
    for (int depth = 0; depth < cMaxAtomDepth && !path.isEmpty();) {
        if (offset + 8 > limit)
            return std::nullopt;
        const std::optional<QByteArray> header = iSource.ReadExactly(offset, 8);
        if (!header)
            return std::nullopt;
        qint64 size = U32BE(*header, 0);
        const QString type = QString::fromLatin1(header->mid(4, 4));
        qint64 headerSize = 8;
        // A size of 1 means that the real size follows the type as a 64-bit value, which makes the
        // header 16 bytes long.
        if (size == 1) {
            const std::optional<QByteArray> large = iSource.ReadExactly(offset + 8, 8);
            if (!large)
                return std::nullopt;
            const quint64 value = (quint64(U32BE(*large, 0)) << 32) | U32BE(*large, 4);
            // Compared while unsigned; a size beyond the enclosing range becomes -1 and is
            // rejected by the check below.
            size = value > quint64(limit - offset) ? -1 : qint64(value);
            headerSize = 16;
        } else if (size == 0) {
            // A size of 0 lets the atom run to the end of the enclosing range.
            size = limit - offset;
        }
        // The lower bound guarantees that offset moves forward on every pass, the upper one keeps
        // a child inside its parent.
        if (size < headerSize || size > limit - offset)
            return std::nullopt;
        // "meta" carries version and flags before its children.
        const qint64 content = offset + headerSize + (type == QLatin1String("meta") ? 4 : 0);
        if (content > offset + size)
            return std::nullopt;
        if (type == path.front()) {
            if (path.size() == 1)
                return TMP4Atom{content, size};
            path.removeFirst();
            // The limit is derived from the atom's own offset, so it has to be set before offset
            // moves to the content.
            limit = offset + size;
            offset = content;
            ++depth;
            continue;
        }
        offset += size;
    }
    return std::nullopt;
}

std::optional<QPair<QString, QByteArray>> ReadMP4Cover(const TByteSource& iSource)
{
    const std::optional<TMP4Atom> atom = FindMP4Atom(iSource, QStringLiteral("moov.udta.meta.ilst.covr.data"));
    // Before the picture lie the 8-byte atom header, the type indicator and 4 more bytes: an atom
    // of 1016 bytes holds 1000 bytes of picture, starting 8 bytes into its content.
    if (!atom || atom->Size < 16 || atom->Size - 16 > cMaxCoverSize)
        return std::nullopt;
    const std::optional<QByteArray> indicator = iSource.ReadExactly(atom->ContentOffset, 8);
    if (!indicator)
        return std::nullopt;
    // Type 14 is PNG; any other value is reported as JPEG.
    const QString mimeType = U32BE(*indicator, 0) == 14 ? QStringLiteral("image/png") : QStringLiteral("image/jpeg");
    const std::optional<QByteArray> payload = iSource.ReadExactly(atom->ContentOffset + 8, atom->Size - 16);
    if (!payload)
        return std::nullopt;
    return QPair<QString, QByteArray>{mimeType, *payload};
}
