#include "Classes/FileAccess/KestrovaStreamAdapter.h"

#include "Foundation/Exceptions.h"

#include <algorithm>
#include <memory>

TKestrovaStreamAdapter::TKestrovaStreamAdapter(QIODevice* iStream, bool iOwned)
    : fStream(iStream)
    , fOwned(iOwned)
    , fMutex(MakeRef<TMutex>())
{
    if (!fStream)
        throw EAssertionFailed(QStringLiteral("A stream adapter needs a stream"));
}

TKestrovaStreamAdapter::~TKestrovaStreamAdapter()
{
    if (fOwned)
        delete fStream;
}

void TKestrovaStreamAdapter::Lock()
{
    fMutex->Lock();
}

void TKestrovaStreamAdapter::Unlock()
{
    fMutex->Unlock();
}

qint64 TKestrovaStreamAdapter::Seek(qint64 iOffset, TSeekOrigin iOrigin)
{
    TMutexLocker lock(*fMutex);
    const qint64 size = fStream->size();
    qint64 target = fStream->pos();
    switch (iOrigin) {
    case soBeginning:
        target = iOffset;
        break;
    case soCurrent:
        target = fStream->pos() + iOffset;
        break;
    case soEnd:
        target = size - iOffset;
        break;
    }
    target = std::clamp<qint64>(target, 0, size);
    if (!fStream->seek(target))
        throw EInOutError(QStringLiteral("Seek error: %1").arg(fStream->errorString()));
    return target;
}

qint32 TKestrovaStreamAdapter::Read(void* iBuffer, qint32 iCount)
{
    if (iCount <= 0)
        return 0;
    TMutexLocker lock(*fMutex);
    const qint64 count = fStream->read(static_cast<char*>(iBuffer), iCount);
    if (count < 0)
        throw EInOutError(QStringLiteral("Read error: %1").arg(fStream->errorString()));
    return qint32(count);
}

qint64 TKestrovaStreamAdapter::GetSize() const
{
    TMutexLocker lock(*fMutex);
    return fStream->size();
}

qint32 TKestrovaStreamAdapter::Write(const void* iBuffer, qint32 iCount)
{
    TMutexLocker lock(*fMutex);
    return WriteAtPosition(iBuffer, iCount);
}

qint32 TKestrovaStreamAdapter::Append(const void* iBuffer, qint32 iCount)
{
    TMutexLocker lock(*fMutex);
    if (!fStream->seek(fStream->size()))
        throw EInOutError(QStringLiteral("Seek error: %1").arg(fStream->errorString()));
    return WriteAtPosition(iBuffer, iCount);
}

void TKestrovaStreamAdapter::CopyFrom(IStream* iSource)
{
    if (!iSource)
        return;
    TMutexLocker lock(*fMutex);
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(cCopyBlockSize));
    qint32 count = 0;
    do {
        count = iSource->Read(buffer.get(), cCopyBlockSize);
        if (count > 0)
            Append(buffer.get(), count);
    } while (count == cCopyBlockSize);
}

qint32 TKestrovaStreamAdapter::WriteAtPosition(const void* iBuffer, qint32 iCount)
{
    if (iCount <= 0)
        return 0;
    const qint64 count = fStream->write(static_cast<const char*>(iBuffer), iCount);
    if (count < 0)
        throw EInOutError(QStringLiteral("Write error: %1").arg(fStream->errorString()));
    return qint32(count);
}
