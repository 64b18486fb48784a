/*
 * Turns file data read by offset into a stream with a position of its own. Seek and Read change
 * that position under the mutex, and since the lock is re-entrant, a caller already holding it
 * through Lock can still use both.
 */
#include "Playlist/Sources/FileDataStream.h"

#include "Foundation/Exceptions.h"

#include <algorithm>

namespace {

// Runs in the initializer list, so fFileData is never null in a constructed stream.
TRef<IFileData> Required(TRef<IFileData> iFileData)
{
    if (!iFileData)
        throw EAssertionFailed(QStringLiteral("A file data stream needs file data"));
    return iFileData;
}

} // namespace

TFileDataStream::TFileDataStream(TRef<IFileData> iFileData)
    : fMutex(MakeRef<TMutex>())
    , fFileData(Required(std::move(iFileData)))
{
}

void TFileDataStream::Lock()
{
    fMutex->Lock();
}

void TFileDataStream::Unlock()
{
    fMutex->Unlock();
}

qint64 TFileDataStream::Seek(qint64 iOffset, TSeekOrigin iOrigin)
{
    TMutexLocker lock(*fMutex);
    const qint64 size = fFileData->GetSize();
    qint64 target = fPosition;
    switch (iOrigin) {
    case soBeginning:
        target = iOffset;
        break;
    case soCurrent:
        target = fPosition + iOffset;
        break;
    case soEnd:
        // Callers count back from the end with a positive offset.
        target = size - iOffset;
        break;
    }
    // A download whose size is not known yet (-1) has no upper bound.
    if (size >= 0)
        target = std::min(target, size);
    // The lower bound comes last: with size -1, soEnd and offset 44 give -45, which becomes 0.
    fPosition = std::max<qint64>(target, 0);
    return fPosition;
}

qint32 TFileDataStream::Read(void* iBuffer, qint32 iCount)
{
    if (iCount <= 0)
        return 0;
    TMutexLocker lock(*fMutex);
    fFileData->WaitForPosition(fPosition + iCount);
    const qint32 delivered = fFileData->Read(fPosition, iBuffer, iCount);
    // Advances by what was delivered: at 900 of 1000 bytes, asking for 200 returns 100 and leaves
    // the position at 1000.
    fPosition += delivered;
    return delivered;
}

qint64 TFileDataStream::GetSize() const
{
    return fFileData->GetSize();
}
