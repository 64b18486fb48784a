#pragma once

// The program's read stream over any file data. Reads wait for data that is
// still arriving; Read and Seek each hold the stream's lock for their whole
// run, waiting included, and Lock/Unlock hold it across calls.

#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QtGlobal>

class TFileDataStream final : public TRefCounted, public IStream
{
public:
    // Starts at position 0; raises EAssertionFailed without file data.
    explicit TFileDataStream(TRef<IFileData> iFileData);

    void Lock() override;
    void Unlock() override;
    // A target below 0 becomes 0, one past a known size the size.
    qint64 Seek(qint64 iOffset, TSeekOrigin iOrigin) override;
    // The file data's errors reach the caller; the lock is released.
    qint32 Read(void* iBuffer, qint32 iCount) override;
    // Takes no lock.
    qint64 GetSize() const override;

private:
    ~TFileDataStream() override = default;

    const TRef<IMutex> fMutex;
    const TRef<IFileData> fFileData;
    qint64 fPosition = 0;
};
