#pragma once

// File data held in memory in blocks of exactly 1 MiB, allocated at full
// size, so a long recording grows by one allocation per MiB and never copies
// what it already holds. It only grows. GetSize, Read and Append take the
// data's own mutex (not the object's update lock) for their whole run, so a
// recorder may append while other threads read: a read sees all or none of
// an append. Appending posts no change message, and the data never reports
// itself incomplete: readers of a growing recording stop at the current end.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

class TMemoryFileData : public TUpdateObject, public virtual IWritableFileData
{
    KV_CLASS(TMemoryFileData, TUpdateObject)

public:
    static constexpr qint64 cChunkSize = 1048576;

    // Empty: size 0, no blocks.
    explicit TMemoryFileData(IInstanceData* iInstance);

    qint64 GetSize() const override;
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    // 0 at or past the end and for a negative offset or count.
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    QString GetSummary() const override;
    // Always iCount (0 for a negative count).
    qint32 Append(const void* iBuffer, qint32 iCount) override;

protected:
    ~TMemoryFileData() override = default;

private:
    std::vector<std::unique_ptr<char[]>> fChunks;
    // The last block, the one being filled.
    char* fCurrentChunk = nullptr;
    qint64 fSize = 0;
    const TRef<IMutex> fMutex;
};
