/*
 * Lets TagLib read tags from an IFileData through a seekable stream, and offers the same data as a
 * position-free byte source. The size is taken once at construction and bounds every seek and
 * block read. Both ways of reading share ReadData and turn standard exceptions into return values.
 */
#include "modules/BassAudio/Analysis/FileDataTagStream.h"

#include "Playlist/Sources/FileDataIntf.h"

#include <QString>

namespace {

qint64 ReadData(IFileData* iData, qint64 iOffset, char* oBuffer, qint64 iCount)
{
    qint64 done = 0;
    while (done < iCount) {
        // Read counts in 32 bits, so large requests go in pieces of at most 16 MiB: 40 MiB takes
        // 16, 16 and 8.
        const qint32 chunk = qint32(qMin<qint64>(iCount - done, 1 << 24));
        const qint32 got = iData->Read(iOffset + done, oBuffer + done, chunk);
        if (got <= 0)
            break;
        done += got;
    }
    // Less than iCount when the data ended or a read failed early.
    return done;
}

} // namespace

TFileDataTagStream::TFileDataTagStream(TRef<IFileData> iData, const QString& iName)
    : fData(std::move(iData))
    , fName(iName.toStdString())
    , fSize(qMax<qint64>(0, fData->GetSize()))
{
}

TagLib::FileName TFileDataTagStream::name() const
{
    return fName.c_str();
}

TagLib::ByteVector TFileDataTagStream::readBlock(unsigned long iLength)
{
    // Never more than the file holds, whatever size a damaged header names.
    const qint64 count = qBound<qint64>(0, qint64(iLength), fSize - fPosition);
    if (count <= 0)
        return {};
    TagLib::ByteVector bytes(static_cast<unsigned int>(count), '\0');
    try {
        const qint64 got = ReadData(fData.Get(), fPosition, bytes.data(), count);
        bytes.resize(static_cast<unsigned int>(got));
        fPosition += got;
    } catch (const std::exception&) {
        // The position has not moved, because it advances only after a successful ReadData.
        return {};
    }
    return bytes;
}

void TFileDataTagStream::seek(long iOffset, Position iPosition)
{
    qint64 base = 0;
    if (iPosition == Current)
        base = fPosition;
    else if (iPosition == End)
        base = fSize;
    // With a size of 1000, End and -128 give 872, while End and 10 stay at 1000.
    fPosition = qBound<qint64>(0, base + iOffset, fSize);
}

TByteSource TFileDataTagStream::Source() const
{
    TByteSource source;
    source.Size = fSize;
    // The lambda holds its own reference, so the source can outlive this stream.
    TRef<IFileData> data = fData;
    source.Read = [data](qint64 iOffset, char* oBuffer, qint64 iCount) -> qint64 {
        try {
            return ReadData(data.Get(), iOffset, oBuffer, iCount);
        } catch (const std::exception&) {
            return -1;
        }
    };
    return source;
}
