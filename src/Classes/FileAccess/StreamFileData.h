#pragma once

// File data over any stream (a file, a temporary copy, a buffer). GetSize,
// Read and Append take the data's own mutex for their whole run, never the
// object's update lock; appending posts no change message. The stream's
// errors reach the caller as EInOutError.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/Mutex.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QIODevice>
#include <QString>
#include <QtGlobal>

class TStreamFileData : public TUpdateObject, public virtual IWritableFileData
{
    KV_CLASS(TStreamFileData, TUpdateObject)

public:
    // iStream is open; with iOwned it is freed with the data (a temporary
    // file stream is thereby deleted), else the caller keeps it alive and open.
    TStreamFileData(IInstanceData* iInstance, QIODevice* iStream, bool iOwned);

    qint64 GetSize() const override;
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    // What the stream returned; 0 for a negative offset or count and at or past the end.
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    QString GetSummary() const override;
    // Writes at the stream's end; returns what the stream wrote.
    qint32 Append(const void* iBuffer, qint32 iCount) override;

protected:
    ~TStreamFileData() override;

private:
    QIODevice* const fStream;
    const bool fOwned;
    const TRef<IMutex> fMutex;
};
