/*
 * Stores appended bytes in fMemory or, once the limit would be passed, in fFile, and serves reads
 * from whichever holds them. A set fFile means all bytes are in the file; the move happens once
 * and is never undone. fMutex guards both stores, fSize and the file's single position.
 */
#include "modules/BassAudio/DSP/SpillFileData.h"

#include "Foundation/Exceptions.h"

#include <QDir>

#include <algorithm>
#include <cstring>

// A negative limit counts as 0, which sends the first append straight to the file.
TSpillFileData::TSpillFileData(qint64 iMemoryLimit) : fMemoryLimit(std::max<qint64>(0, iMemoryLimit)) {}

TSpillFileData::~TSpillFileData() = default;

qint64 TSpillFileData::GetSize() const
{
    const std::lock_guard lock(fMutex);
    return fSize;
}

qint64 TSpillFileData::GetDownloadPosition() const
{
    // Takes no lock itself: GetSize locks fMutex, which is not recursive.
    return GetSize();
}

void TSpillFileData::WaitForPosition(qint64)
{
}

qint32 TSpillFileData::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    const std::lock_guard lock(fMutex);
    if (iOffset < 0 || iCount <= 0 || iOffset >= fSize)
        return 0;
    // A read across the end is cut short: 100 bytes at offset 950 of 1000 give 50.
    const qint32 count = qint32(std::min<qint64>(iCount, fSize - iOffset));
    if (!fFile) {
        std::memcpy(iBuffer, fMemory.constData() + iOffset, size_t(count));
        return count;
    }
    if (!fFile->seek(iOffset))
        return 0;
    // A failed read returns -1, reported here as 0 bytes.
    return qint32(std::max<qint64>(0, fFile->read(static_cast<char*>(iBuffer), count)));
}

bool TSpillFileData::IsIncomplete() const
{
    return false;
}

QString TSpillFileData::GetSummary() const
{
    const std::lock_guard lock(fMutex);
    return fFile ? QStringLiteral("Processed audio (%1 bytes in %2)").arg(fSize).arg(fFile->fileName())
                 : QStringLiteral("Processed audio (%1 bytes in memory)").arg(fSize);
}

qint32 TSpillFileData::Append(const void* iBuffer, qint32 iCount)
{
    if (iCount <= 0)
        return 0;
    const std::lock_guard lock(fMutex);
    // Reaching the limit exactly still stays in memory; one byte more spills first and then writes
    // to the file.
    if (!fFile && fSize + iCount > fMemoryLimit)
        Spill();
    if (!fFile) {
        // Reads move the file position, so each write seeks back to the end first.
        fMemory.append(static_cast<const char*>(iBuffer), iCount);
    } else if (!fFile->seek(fSize) || fFile->write(static_cast<const char*>(iBuffer), iCount) != iCount) {
        throw EInOutError(QStringLiteral("Cannot write the temporary file %1: %2")
                              .arg(fFile->fileName(), fFile->errorString()));
    }
    // Counted only after a complete write; after a failure the next append starts at the old end
    // again.
    fSize += iCount;
    return iCount;
}

bool TSpillFileData::IsSpilled() const
{
    const std::lock_guard lock(fMutex);
    return fFile != nullptr;
}

// Expects fMutex to be held by the caller.
void TSpillFileData::Spill()
{
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("kestrova-dsp-XXXXXX.raw")));
    if (!file->open())
        throw EInOutError(QStringLiteral("Cannot create a temporary file for processed audio: %1").arg(file->errorString()));
    if (file->write(fMemory) != fMemory.size())
        throw EInOutError(QStringLiteral("Cannot write the temporary file %1: %2").arg(file->fileName(), file->errorString()));
    // The memory copy goes only after the file has taken all of it, so an error above loses
    // nothing.
    fMemory = QByteArray();
    fFile = std::move(file);
}
