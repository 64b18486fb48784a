#include "Classes/FileAccess/StreamFileData.h"

#include "Foundation/Exceptions.h"

KV_DEFINE_CLASS(TStreamFileData, [](TClassInfoBuilder<TStreamFileData>&) {})

namespace {

QIODevice* Required(QIODevice* iStream)
{
    if (!iStream)
        throw EAssertionFailed(QStringLiteral("Stream file data needs a stream"));
    return iStream;
}

} // namespace

TStreamFileData::TStreamFileData(IInstanceData* iInstance, QIODevice* iStream, bool iOwned)
    : TUpdateObject(iInstance)
    , fStream(Required(iStream))
    , fOwned(iOwned)
    , fMutex(MakeRef<TMutex>())
{
}

TStreamFileData::~TStreamFileData()
{
    if (fOwned)
        delete fStream;
}

qint64 TStreamFileData::GetSize() const
{
    TMutexLocker lock(*fMutex);
    return fStream->size();
}

qint64 TStreamFileData::GetDownloadPosition() const
{
    return GetSize();
}

void TStreamFileData::WaitForPosition(qint64)
{
}

qint32 TStreamFileData::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    if (iOffset < 0 || iCount <= 0)
        return 0;
    TMutexLocker lock(*fMutex);
    if (iOffset >= fStream->size())
        return 0;
    if (!fStream->seek(iOffset))
        throw EInOutError(QStringLiteral("Seek error: %1").arg(fStream->errorString()));
    const qint64 count = fStream->read(static_cast<char*>(iBuffer), iCount);
    if (count < 0)
        throw EInOutError(QStringLiteral("Read error: %1").arg(fStream->errorString()));
    return qint32(count);
}

bool TStreamFileData::IsIncomplete() const
{
    return false;
}

QString TStreamFileData::GetSummary() const
{
    return QStringLiteral("StreamFileData");
}

qint32 TStreamFileData::Append(const void* iBuffer, qint32 iCount)
{
    if (iCount <= 0)
        return 0;
    TMutexLocker lock(*fMutex);
    if (!fStream->seek(fStream->size()))
        throw EInOutError(QStringLiteral("Seek error: %1").arg(fStream->errorString()));
    const qint64 count = fStream->write(static_cast<const char*>(iBuffer), iCount);
    if (count < 0)
        throw EInOutError(QStringLiteral("Write error: %1").arg(fStream->errorString()));
    return qint32(count);
}
