#pragma once

// Writable file data that holds its bytes in memory up to a limit and
// moves them into a temporary file (removed when the object goes) once
// that limit would be passed, so offline processing of long files never
// holds hours of float audio in memory. Append and Read take the object's
// own mutex. Append raises EInOutError when the temporary file cannot be
// made or written.

#include "Foundation/Interface.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <mutex>

class TSpillFileData final : public TRefCounted, public IWritableFileData
{
public:
    explicit TSpillFileData(qint64 iMemoryLimit);

    qint64 GetSize() const override;
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    QString GetSummary() const override;
    qint32 Append(const void* iBuffer, qint32 iCount) override;

    bool IsSpilled() const;

protected:
    ~TSpillFileData() override;

private:
    void Spill();

    const qint64 fMemoryLimit;
    mutable std::mutex fMutex;
    QByteArray fMemory;
    std::unique_ptr<QTemporaryFile> fFile;
    qint64 fSize = 0;
};
