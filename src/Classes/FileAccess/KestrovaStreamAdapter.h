#pragma once

// The program's writable stream interface over a stream object. Every call
// holds the adapter's re-entrant mutex for its run; Lock/Unlock hold it
// across calls, so a caller can make a Seek and a Read one step. The
// stream's errors reach the caller as EInOutError.

#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QIODevice>
#include <QtGlobal>

class TKestrovaStreamAdapter : public TRefCounted, public IWritableStream
{
public:
    static constexpr qint32 cCopyBlockSize = 1048576;

    // iStream is open; with iOwned it is freed with the adapter.
    TKestrovaStreamAdapter(QIODevice* iStream, bool iOwned);

    void Lock() override;
    void Unlock() override;
    // Clamped to 0..size; from soEnd a positive offset counts back from the end.
    qint64 Seek(qint64 iOffset, TSeekOrigin iOrigin) override;
    qint32 Read(void* iBuffer, qint32 iCount) override;
    qint64 GetSize() const override;
    // At the position, which advances by what was written.
    qint32 Write(const void* iBuffer, qint32 iCount) override;
    qint32 Append(const void* iBuffer, qint32 iCount) override;
    // Appends what iSource reads from its position, in 1 MiB blocks, until a
    // read returns less than a whole block; the whole copy holds the mutex.
    void CopyFrom(IStream* iSource) override;

protected:
    ~TKestrovaStreamAdapter() override;

private:
    qint32 WriteAtPosition(const void* iBuffer, qint32 iCount);

    QIODevice* const fStream;
    const bool fOwned;
    const TRef<IMutex> fMutex;
};
