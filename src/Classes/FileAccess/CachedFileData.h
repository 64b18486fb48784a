#pragma once

// A local or network file read directly or, when asked, copied in the
// background into memory or into a scrambled temporary file; reads switch
// to the copy once it is complete and verified, until then they go to the
// source, so playback starts at once. The size is the source's size at
// creation for the whole life of the data.
//
// A copy that fails, or whose length differs from the recorded size (the
// file changed while it was copied), is dropped, and reads stay on the
// source. The copy never grows past the recorded size, so a file that keeps
// growing cannot fill memory or disk. The temporary file is made
// exclusively, readable by the owner alone, and scrambled with a key drawn
// from the system's random source that exists only in memory.
//
// Reads and the switch take the object's lock; the copying thread
// ("CacheThread %s") runs at the configured low priority.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/SimpleThread.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <memory>

using TScrambleKey = std::array<quint8, 256>;

class TCachedFileData : public TUpdateObject, public virtual IFileData
{
    KV_CLASS(TCachedFileData, TUpdateObject)

public:
    static constexpr qint64 cBlockSize = 1048576;
    // The largest file copied to memory.
    static constexpr qint64 cMaxMemoryCopy = 2147483647;

    // Raises EFOpenError when the source cannot be opened. iLockStream
    // takes an advisory shared lock on the source (Linux has no mandatory
    // write protection) and keeps it open after the copy.
    TCachedFileData(IInstanceData* iInstance, const QString& iFilename, bool iCache, bool iMemory, bool iLockStream);

    qint64 GetSize() const override;
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    QString GetSummary() const override;

    // Reads come from the finished copy.
    bool IsCached() const;
    // The copying thread is done, with or without a copy (true without copy).
    bool IsCopyFinished() const { return fCopyFinished.load(std::memory_order_acquire); }
    // Empty for a copy in memory and without copy.
    QString TempFilename() const { return fTempFilename; }

    // For a buffer whose first byte lies at file position iPosition: byte i
    // is XORed with key[(iPosition + i) mod 256]; the same call undoes it.
    static void ApplyStreamKey(const TScrambleKey& iKey, void* iBuffer, qint64 iCount, qint64 iPosition);

protected:
    ~TCachedFileData() override;

    // Starts the copy once the object is complete.
    void AfterConstruction() override;

private:
    void CacheFile();
    void CopyInto(IWritableFileData& ioCache);

    const QString fFilename;
    std::unique_ptr<QFile> fOrigStream;
    qint64 fOrigStreamSize = 0;
    // The copy; set once, by the copying thread, under the lock.
    TRef<IWritableFileData> fCacheStream;
    QString fTempFilename;
    // Where reads go: the source, then the copy.
    TRef<IFileData> fCurrentStream;
    bool fLockStream;
    bool fMemory = false;
    TScrambleKey fStreamKey{};
    bool fUseStreamKeyWriting = false;
    bool fUseStreamKeyReading = false;
    bool fCached = false;
    int fThreadPriority = 1;
    std::atomic<bool> fCopyFinished{true};
    // The thread's own stop flag: the thread object is gone while it is joined.
    std::atomic<bool> fStop{false};
    // Declared last: stopped and joined before the fields it uses go.
    std::unique_ptr<TSimpleThread> fCacheThread;
};
