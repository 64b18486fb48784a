#include "Classes/FileAccess/MemoryFileData.h"

#include <algorithm>
#include <cstring>

KV_DEFINE_CLASS(TMemoryFileData, [](TClassInfoBuilder<TMemoryFileData>&) {})

TMemoryFileData::TMemoryFileData(IInstanceData* iInstance)
    : TUpdateObject(iInstance)
    , fMutex(MakeRef<TMutex>())
{
}

qint64 TMemoryFileData::GetSize() const
{
    TMutexLocker lock(*fMutex);
    return fSize;
}

qint64 TMemoryFileData::GetDownloadPosition() const
{
    return GetSize();
}

void TMemoryFileData::WaitForPosition(qint64)
{
}

qint32 TMemoryFileData::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    if (iOffset < 0 || iCount <= 0)
        return 0;
    TMutexLocker lock(*fMutex);
    qint64 remaining = std::min<qint64>(iCount, fSize - iOffset);
    qint64 offset = iOffset;
    auto* target = static_cast<char*>(iBuffer);
    qint32 total = 0;
    while (remaining > 0) {
        const qint64 position = offset % cChunkSize;
        const qint64 count = std::min(remaining, cChunkSize - position);
        std::memcpy(target, fChunks[size_t(offset / cChunkSize)].get() + position, size_t(count));
        target += count;
        offset += count;
        remaining -= count;
        total += qint32(count);
    }
    return total;
}

bool TMemoryFileData::IsIncomplete() const
{
    return false;
}

QString TMemoryFileData::GetSummary() const
{
    return QStringLiteral("MemoryFileData");
}

qint32 TMemoryFileData::Append(const void* iBuffer, qint32 iCount)
{
    if (iCount <= 0)
        return 0;
    TMutexLocker lock(*fMutex);
    const auto* source = static_cast<const char*>(iBuffer);
    qint64 remaining = iCount;
    while (remaining > 0) {
        qint64 room = qint64(fChunks.size()) * cChunkSize - fSize;
        if (room == 0) {
            fChunks.push_back(std::make_unique_for_overwrite<char[]>(size_t(cChunkSize)));
            fCurrentChunk = fChunks.back().get();
            room = cChunkSize;
        }
        const qint64 count = std::min(remaining, room);
        std::memcpy(fCurrentChunk + (cChunkSize - room), source, size_t(count));
        source += count;
        remaining -= count;
        fSize += count;
    }
    return iCount;
}
