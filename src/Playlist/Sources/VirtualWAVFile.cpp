/*
 * BuildHeader composes the 84 header bytes once, in the constructor, and Read then serves the file
 * as two joined ranges: header bytes from fHeader, everything after them from the descendant's
 * ReadSampleData. Descendants see offsets counted from the first sample, never from the start of
 * the file. TVirtualWAVFile passes both the size and the reads on to the file data it holds.
 */
#include "Playlist/Sources/VirtualWAVFile.h"

#include "Foundation/Exceptions.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace {

// Fills a buffer of fixed size from front to back. Nothing checks the room left in release builds,
// so the fields written must add up to exactly the size given; Result asserts this in debug
// builds.
class THeaderWriter
{
public:
    explicit THeaderWriter(qsizetype iSize) : fBytes(iSize, '\0') {}

    // The array type admits only four-letter literals; the fifth char is the closing null, which
    // is not written.
    void Tag(const char (&iTag)[5]) { Bytes(iTag, 4); }
    void UInt16(quint16 iValue)
    {
        const quint16 value = qToLittleEndian(iValue);
        Bytes(&value, sizeof value);
    }
    void UInt32(quint32 iValue)
    {
        const quint32 value = qToLittleEndian(iValue);
        Bytes(&value, sizeof value);
    }
    QByteArray Result() const
    {
        Q_ASSERT(fPosition == fBytes.size());
        return fBytes;
    }

private:
    void Bytes(const void* iData, qsizetype iCount)
    {
        std::memcpy(fBytes.data() + fPosition, iData, size_t(iCount));
        fPosition += iCount;
    }

    QByteArray fBytes;
    qsizetype fPosition = 0;
};

quint32 Low32(quint64 iValue)
{
    return quint32(iValue & 0xFFFFFFFFu);
}

quint32 High32(quint64 iValue)
{
    return quint32(iValue >> 32);
}

// RF64 (EBU Tech 3306): the RIFF and data sizes live in the ds64 chunk, the
// 32-bit size fields hold all ones.
QByteArray BuildHeader(qint32 iSampleRate, qint32 iChannelCount, TSampleFormat iSampleFormat, qint64 iSampleDataSize)
{
    const quint32 bytesPerSample = iSampleFormat == sfFloat ? 4 : 2;
    const quint64 dataSize = quint64(iSampleDataSize);
    // The RIFF size leaves out the first 8 bytes, the tag and its size field: 1000 data bytes give
    // 1000 + 84 - 8 = 1076.
    const quint64 riffSize = dataSize + TBaseVirtualWAVFile::cHeaderSize - 8;
    // The parts add up to 84: 12 for RF64 and WAVE, 8 + 32 for ds64, 8 + 16 for the format and 8
    // for the data chunk's tag and size. A field added here needs a new cHeaderSize and ds64 or
    // format chunk length.
    THeaderWriter header(TBaseVirtualWAVFile::cHeaderSize);
    header.Tag("RF64");
    header.UInt32(0xFFFFFFFF);
    header.Tag("WAVE");
    header.Tag("ds64");
    // Riff size, data size, sample count (8 bytes each), table length and
    // one reserved table word.
    header.UInt32(32);
    // Low word first, so that each pair reads as one little-endian 64-bit number.
    header.UInt32(Low32(riffSize));
    header.UInt32(High32(riffSize));
    header.UInt32(Low32(dataSize));
    header.UInt32(High32(dataSize));
    // These two words are the sample count, which is left at zero; the table length and the
    // reserved word follow.
    header.UInt32(0);
    header.UInt32(0);
    header.UInt32(0);
    header.UInt32(0);
    header.Tag("fmt ");
    header.UInt32(16);
    // The WAV format tag: 3 is IEEE float, 1 is integer PCM.
    header.UInt16(iSampleFormat == sfFloat ? 3 : 1);
    header.UInt16(quint16(iChannelCount));
    header.UInt32(quint32(iSampleRate));
    // Bytes per second, then bytes per sample frame: 16-bit stereo at 48000 Hz gives 192000 and 4.
    header.UInt32(quint32(iChannelCount) * quint32(iSampleRate) * bytesPerSample);
    header.UInt16(quint16(quint32(iChannelCount) * bytesPerSample));
    header.UInt16(quint16(bytesPerSample * 8));
    header.Tag("data");
    header.UInt32(0xFFFFFFFF);
    return header.Result();
}

// Runs while the base's constructor arguments are evaluated, before fSampleData takes over the
// reference. The base needs the size as an argument because it cannot call the descendant's
// GetSampleDataSize during its own construction.
qint64 SizeOf(const TRef<IFileData>& iData)
{
    if (!iData)
        throw EAssertionFailed(QStringLiteral("A virtual WAV file needs sample data"));
    return iData->GetSize();
}

} // namespace

// ---- TBaseVirtualWAVFile ----

KV_DEFINE_CLASS(TBaseVirtualWAVFile, [](TClassInfoBuilder<TBaseVirtualWAVFile>&) {})

TBaseVirtualWAVFile::TBaseVirtualWAVFile(IInstanceData* iInstance, qint32 iSampleRate, qint32 iChannelCount,
                                         TSampleFormat iSampleFormat, qint64 iSampleDataSize)
    : TUpdateObject(iInstance)
    , fHeader(BuildHeader(iSampleRate, iChannelCount, iSampleFormat, iSampleDataSize))
{
}

qint64 TBaseVirtualWAVFile::GetSize() const
{
    return RunInRead([&] { return cHeaderSize + GetSampleDataSize(); });
}

qint64 TBaseVirtualWAVFile::GetDownloadPosition() const
{
    return GetSize();
}

// Returns at once, as no position is ever still to come.
void TBaseVirtualWAVFile::WaitForPosition(qint64 /*iPosition*/)
{
}

qint32 TBaseVirtualWAVFile::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    if (iOffset < 0 || iCount <= 0)
        return 0;
    return RunInRead([&] {
        auto* buffer = static_cast<char*>(iBuffer);
        qint64 offset = iOffset;
        qint32 count = iCount;
        qint32 delivered = 0;
        // A read may cross the border: offset 80 with count 10 takes the last 4 header bytes, then
        // 6 bytes from sample offset 0, and returns 10.
        if (offset < cHeaderSize) {
            const qint32 headerBytes = qint32(std::min<qint64>(count, cHeaderSize - offset));
            std::memcpy(buffer, fHeader.constData() + offset, size_t(headerBytes));
            delivered = headerBytes;
            buffer += headerBytes;
            offset += headerBytes;
            count -= headerBytes;
        }
        // Skipped when the header alone filled the request. The end of the data is not checked
        // here: ReadSampleData must return fewer bytes, or 0, when the request goes beyond it.
        if (count > 0)
            delivered += ReadSampleData(offset - cHeaderSize, buffer, count);
        return delivered;
    });
}

bool TBaseVirtualWAVFile::IsIncomplete() const
{
    return false;
}

QString TBaseVirtualWAVFile::GetSummary() const
{
    return QStringLiteral("Virtual WAV file");
}

// ---- TVirtualWAVFile ----

KV_DEFINE_CLASS(TVirtualWAVFile, [](TClassInfoBuilder<TVirtualWAVFile>&) {})

TVirtualWAVFile::TVirtualWAVFile(IInstanceData* iInstance, qint32 iSampleRate, qint32 iChannelCount,
                                 TSampleFormat iSampleFormat, TRef<IFileData> iSampleData)
    : TBaseVirtualWAVFile(iInstance, iSampleRate, iChannelCount, iSampleFormat, SizeOf(iSampleData))
    , fSampleData(std::move(iSampleData))
{
}

qint64 TVirtualWAVFile::GetSampleDataSize() const
{
    return fSampleData->GetSize();
}

qint32 TVirtualWAVFile::ReadSampleData(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    return fSampleData->Read(iOffset, iBuffer, iCount);
}
