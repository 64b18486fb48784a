#pragma once

// An HTTP or HTTPS file downloaded in the background ("DownloadThread %s")
// while readers wait for the bytes they need. A response of announced
// length up to the memory limit goes to memory; one of unknown length or
// chunked goes to a temporary file, so a stream used as a file cannot eat
// memory; and no download grows past the size cap (it then fails). The
// temporary file is deleted with the data.
//
// States: csInitializing, csDownloading, then csReady or csError. After an
// error every GetSize, Read and WaitForPosition raises the download's
// message. Creation waits only until the thread has its client, so a server
// that cannot be reached surfaces at the first read. Data, state and
// counters change under the data's own lock (not the update lock, which the
// creator holds while the object completes); waiting never holds it.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/SimpleThread.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

class TIdHTTPEx;

KV_ENUM(TCacheState, quint8, csInitializing, csDownloading, csReady, csError)

class TCachedHTTPFileData;

// The sink of the download: hands every block to its owner.
class TPassThroughStream : public QIODevice
{
public:
    explicit TPassThroughStream(TCachedHTTPFileData* iOwner);

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* iData, qint64 iMaxSize) override;
    qint64 writeData(const char* iData, qint64 iSize) override;

private:
    TCachedHTTPFileData* const fOwner;
};

class TCachedHTTPFileData : public TUpdateObject, public virtual IFileData
{
    KV_CLASS(TCachedHTTPFileData, TUpdateObject)

public:
    // 1 GiB.
    static constexpr qint64 cDefaultMaxSize = 1073741824;

    // iMaxSize: the most bytes downloaded (-1: no cap).
    TCachedHTTPFileData(IInstanceData* iInstance, const QString& iURL, qint64 iMemoryLimit,
                        qint64 iMaxSize = cDefaultMaxSize);

    qint64 GetSize() const override;
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    QString GetSummary() const override;

    TCacheState State() const;

protected:
    ~TCachedHTTPFileData() override;

    // Starts the download and waits until its client exists.
    void AfterConstruction() override;

private:
    friend class TPassThroughStream;

    void Download();
    void DataReceived(const char* iData, qint64 iCount);
    void SetState(TCacheState iState, const QString& iErrorMessage = QString());
    // Under fLock.
    [[noreturn]] void RaiseError() const;

    TCacheState fState = csInitializing;
    const QString fURL;
    QString fErrorMessage;
    TRef<IWritableFileData> fData;
    qint64 fSize = -1;
    qint64 fDownloadedSize = 0;
    TIdHTTPEx* fHTTP2 = nullptr;
    const qint64 fMemoryLimit;
    const qint64 fMaxSize;
    std::atomic<bool> fDestroying{false};
    bool fClientCreated = false;

    // Guards the fields above; fChanged wakes readers and the creator.
    mutable std::mutex fLock;
    std::condition_variable fChanged;

    // Declared last: stopped and joined before the fields it uses go.
    std::unique_ptr<TSimpleThread> fDownloadThread;
};
