#include "Classes/FileAccess/CachedFileData.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Classes/FileAccess/StreamFileData.h"
#include "Classes/FileAccess/TempFileStream.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>

#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

KV_DEFINE_CLASS(TCachedFileData, [](TClassInfoBuilder<TCachedFileData>&) {})

namespace {

std::unique_ptr<QFile> OpenSource(const QString& iFilename)
{
    auto file = std::make_unique<QFile>(iFilename);
    if (!file->open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(iFilename, file->errorString()));
    return file;
}

// The priority levels 0 idle .. 6 time-critical as nice values of the
// calling thread; raising above normal needs rights a player rarely has,
// and a refusal leaves the thread at normal priority.
void ApplyThreadPriority(int iLevel)
{
    static constexpr int cNice[] = {19, 10, 5, 0, -5, -10, -15};
    const int level = std::clamp(iLevel, 0, 6);
    setpriority(PRIO_PROCESS, id_t(gettid()), cNice[level]);
}

} // namespace

TCachedFileData::TCachedFileData(IInstanceData* iInstance, const QString& iFilename, bool iCache, bool iMemory,
                                 bool iLockStream)
    : TUpdateObject(iInstance)
    , fFilename(iFilename)
    , fOrigStream(OpenSource(iFilename))
    , fLockStream(iLockStream)
    , fMemory(iMemory)
{
    if (fLockStream)
        flock(fOrigStream->handle(), LOCK_SH | LOCK_NB);
    fOrigStreamSize = fOrigStream->size();
    fCurrentStream = MakeInstanceObject<TStreamFileData>(iInstance, fOrigStream.get(), false);
    if (!iCache)
        return;
    if (!iMemory) {
        const QString suffix = QFileInfo(iFilename).suffix();
        fTempFilename = iInstance->GetTempFilename(suffix.isEmpty() ? QStringLiteral(".tmp") : QLatin1Char('.') + suffix);
        fUseStreamKeyWriting = true;
        for (quint8& byte : fStreamKey)
            byte = quint8(QRandomGenerator::system()->bounded(256));
    }
    if (IConfiguration* config = iInstance->GetConfig())
        fThreadPriority = config->ReadInteger(QStringLiteral("bass"), QStringLiteral("General"),
                                              QStringLiteral("FileCacheThreadPriority"), 1);
    fCopyFinished.store(false, std::memory_order_release);
    fCacheThread = std::make_unique<TSimpleThread>(true, [this] { CacheFile(); },
                                                   QStringLiteral("CacheThread %1").arg(iFilename));
}

void TCachedFileData::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    if (fCacheThread)
        fCacheThread->Start();
}

TCachedFileData::~TCachedFileData()
{
    // The thread checks after every block; the copy and its file go with the fields.
    fStop.store(true, std::memory_order_release);
    fCacheThread.reset();
}

void TCachedFileData::ApplyStreamKey(const TScrambleKey& iKey, void* iBuffer, qint64 iCount, qint64 iPosition)
{
    auto* bytes = static_cast<quint8*>(iBuffer);
    for (qint64 i = 0; i < iCount; ++i)
        bytes[i] ^= iKey[size_t((iPosition + i) & 0xFF)];
}

void TCachedFileData::CacheFile()
{
    ApplyThreadPriority(fThreadPriority);
    struct TFinished
    {
        std::atomic<bool>& Flag;
        ~TFinished() { Flag.store(true, std::memory_order_release); }
    } finished{fCopyFinished};
    try {
        TRef<IWritableFileData> cache;
        if (fTempFilename.isEmpty()) {
            if (fOrigStreamSize > cMaxMemoryCopy)
                throw EMessage(QStringLiteral("File too large for a copy in memory"));
            cache = MakeInstanceObject<TMemoryFileData>(Instance());
        } else {
            cache = MakeInstanceObject<TStreamFileData>(Instance(), TTempFileStream::Create(fTempFilename).release(), true);
        }
        CopyInto(*cache);
        if (fStop.load(std::memory_order_acquire) || cache->GetSize() != fOrigStreamSize)
            return;
        RunInUpdate([&] {
            fCacheStream = cache;
            fCurrentStream = cache;
            if (!fLockStream)
                fOrigStream->close();
            fUseStreamKeyReading = fUseStreamKeyWriting;
            fCached = true;
        });
    } catch (const Exception& e) {
        if (ISystemLog* log = Instance()->GetSystemLog())
            log->Log(lcWarning, QCoreApplication::translate("Kestrova", "Error caching %1: %2").arg(fFilename, e.Message()));
    }
}

void TCachedFileData::CopyInto(IWritableFileData& ioCache)
{
    QFile source(fFilename);
    if (!source.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fFilename, source.errorString()));
    const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(cBlockSize));
    qint64 position = 0;
    while (!fStop.load(std::memory_order_acquire)) {
        const qint64 count = source.read(buffer.get(), cBlockSize);
        if (count < 0)
            throw EInOutError(QStringLiteral("Read error: %1").arg(source.errorString()));
        if (count == 0)
            return;
        // A file that grows is copied no further than one block past its
        // recorded size: enough to see the mismatch.
        if (position > fOrigStreamSize)
            return;
        if (fUseStreamKeyWriting)
            ApplyStreamKey(fStreamKey, buffer.get(), count, position);
        ioCache.Append(buffer.get(), qint32(count));
        position += count;
    }
}

qint64 TCachedFileData::GetSize() const
{
    return fOrigStreamSize;
}

qint64 TCachedFileData::GetDownloadPosition() const
{
    return fOrigStreamSize;
}

void TCachedFileData::WaitForPosition(qint64)
{
}

qint32 TCachedFileData::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    return RunInRead([&] {
        const qint32 count = fCurrentStream->Read(iOffset, iBuffer, iCount);
        if (fUseStreamKeyReading && count > 0)
            ApplyStreamKey(fStreamKey, iBuffer, count, iOffset);
        return count;
    });
}

bool TCachedFileData::IsIncomplete() const
{
    return false;
}

QString TCachedFileData::GetSummary() const
{
    if (!fTempFilename.isEmpty())
        return QStringLiteral("Source: %1, target: %2").arg(fFilename, fTempFilename);
    return QStringLiteral("Source: %1, target: RAM").arg(fFilename);
}

bool TCachedFileData::IsCached() const
{
    return RunInRead([&] { return fCached; });
}
