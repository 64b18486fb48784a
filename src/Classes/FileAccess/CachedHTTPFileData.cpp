#include "Classes/FileAccess/CachedHTTPFileData.h"

#include "Classes/FileAccess/HTTPURLTools.h"
#include "Classes/FileAccess/IdHTTPEx.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Classes/FileAccess/StreamFileData.h"
#include "Classes/FileAccess/TempFileStream.h"
#include "Foundation/Exceptions.h"

#include <chrono>

KV_DEFINE_CLASS(TCachedHTTPFileData, [](TClassInfoBuilder<TCachedHTTPFileData>&) {})

TPassThroughStream::TPassThroughStream(TCachedHTTPFileData* iOwner)
    : fOwner(iOwner)
{
    open(QIODevice::WriteOnly);
}

qint64 TPassThroughStream::readData(char*, qint64)
{
    return -1;
}

qint64 TPassThroughStream::writeData(const char* iData, qint64 iSize)
{
    fOwner->DataReceived(iData, iSize);
    return iSize;
}

TCachedHTTPFileData::TCachedHTTPFileData(IInstanceData* iInstance, const QString& iURL, qint64 iMemoryLimit,
                                         qint64 iMaxSize)
    : TUpdateObject(iInstance)
    , fURL(iURL)
    , fMemoryLimit(iMemoryLimit)
    , fMaxSize(iMaxSize)
{
    fDownloadThread = std::make_unique<TSimpleThread>(true, [this] { Download(); },
                                                      QStringLiteral("DownloadThread %1").arg(RedactURL(iURL)));
}

void TCachedHTTPFileData::AfterConstruction()
{
    TUpdateObject::AfterConstruction();
    fDownloadThread->Start();
    std::unique_lock lock(fLock);
    fChanged.wait(lock, [this] { return fState != csInitializing; });
    // Only a failure before the transfer began is the creator's; one of the
    // transfer itself surfaces at the reads, however fast it came.
    if (fState == csError && !fClientCreated)
        RaiseError();
}

TCachedHTTPFileData::~TCachedHTTPFileData()
{
    fDestroying.store(true, std::memory_order_release);
    {
        std::lock_guard lock(fLock);
        if (fHTTP2)
            fHTTP2->Disconnect();
    }
    fDownloadThread.reset();
}

void TCachedHTTPFileData::SetState(TCacheState iState, const QString& iErrorMessage)
{
    {
        std::lock_guard lock(fLock);
        fState = iState;
        fClientCreated = fClientCreated || iState == csDownloading;
        if (iState == csError)
            fErrorMessage = iErrorMessage;
        if (iState == csReady && !fData)
            fData = MakeInstanceObject<TMemoryFileData>(Instance());
    }
    fChanged.notify_all();
}

void TCachedHTTPFileData::RaiseError() const
{
    throw EMessage(fErrorMessage);
}

void TCachedHTTPFileData::Download()
{
    if (fDestroying.load(std::memory_order_acquire))
        return;
    try {
        TIdHTTPEx http(Instance(), true, TIdHTTPEx::cDefaultReadTimeout);
        http.SetMaxContentSize(fMaxSize);
        {
            std::lock_guard lock(fLock);
            fHTTP2 = &http;
        }
        SetState(csDownloading);
        const auto forget = [this] {
            std::lock_guard lock(fLock);
            fHTTP2 = nullptr;
        };
        try {
            TPassThroughStream sink(this);
            http.Get(fURL, &sink);
        } catch (...) {
            forget();
            throw;
        }
        forget();
        SetState(csReady);
    } catch (const Exception& e) {
        SetState(csError, e.Message());
    } catch (const std::exception& e) {
        SetState(csError, QString::fromUtf8(e.what()));
    }
}

void TCachedHTTPFileData::DataReceived(const char* iData, qint64 iCount)
{
    {
        std::lock_guard lock(fLock);
        if (fDestroying.load(std::memory_order_acquire)) {
            if (fHTTP2)
                fHTTP2->Disconnect();
            return;
        }
        if (!fData) {
            const THTTPResponseHeaders& response = fHTTP2->Response();
            const qint64 length = response.ContentLength();
            if (fMaxSize >= 0 && length > fMaxSize)
                throw EIdTransferError(QStringLiteral("The response of %1 is larger than %2 bytes")
                                           .arg(RedactURL(fURL))
                                           .arg(fMaxSize));
            // Unknown lengths and chunked bodies may never end: they go to disk.
            if (!response.IsChunked() && length >= 0 && length <= fMemoryLimit) {
                fData = MakeInstanceObject<TMemoryFileData>(Instance());
            } else {
                fData = MakeInstanceObject<TStreamFileData>(
                    Instance(), TTempFileStream::Create(Instance()->GetTempFilename(QStringLiteral(".tmp"))).release(),
                    true);
            }
        }
        fData->Append(iData, qint32(iCount));
        fDownloadedSize += iCount;
    }
    fChanged.notify_all();
}

qint64 TCachedHTTPFileData::GetSize() const
{
    std::lock_guard lock(fLock);
    if (fState == csError)
        RaiseError();
    if (fState == csReady)
        return fData->GetSize();
    return fSize;
}

qint64 TCachedHTTPFileData::GetDownloadPosition() const
{
    std::lock_guard lock(fLock);
    return fDownloadedSize;
}

void TCachedHTTPFileData::WaitForPosition(qint64 iPosition)
{
    std::unique_lock lock(fLock);
    while (fState == csDownloading && fDownloadedSize < iPosition)
        fChanged.wait_for(lock, std::chrono::milliseconds(100));
    if (fState == csError)
        RaiseError();
}

qint32 TCachedHTTPFileData::Read(qint64 iOffset, void* iBuffer, qint32 iCount)
{
    if (iCount > 0)
        WaitForPosition(iOffset + iCount);
    std::lock_guard lock(fLock);
    if (fState == csError)
        RaiseError();
    return fData ? fData->Read(iOffset, iBuffer, iCount) : 0;
}

bool TCachedHTTPFileData::IsIncomplete() const
{
    const TCacheState state = State();
    return state == csInitializing || state == csDownloading;
}

QString TCachedHTTPFileData::GetSummary() const
{
    return QStringLiteral("CachedHTTPFileData for %1").arg(RedactURL(fURL));
}

TCacheState TCachedHTTPFileData::State() const
{
    std::lock_guard lock(fLock);
    return fState;
}
