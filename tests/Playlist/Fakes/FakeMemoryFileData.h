#pragma once

// File data over bytes in memory that can pretend to be a download of
// unknown size, fail its reads, and records the positions it was asked to
// wait for.

#include "Foundation/Exceptions.h"
#include "Foundation/Interface.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <algorithm>
#include <cstring>
#include <optional>

class TFakeMemoryFileData final : public TRefCounted, public IFileData
{
public:
    explicit TFakeMemoryFileData(QByteArray iBytes) : fBytes(std::move(iBytes)) {}

    qint64 GetSize() const override { return fReportedSize.value_or(fBytes.size()); }
    qint64 GetDownloadPosition() const override { return GetSize(); }
    bool IsIncomplete() const override { return false; }
    void WaitForPosition(qint64 iPosition) override { fWaitedFor.append(iPosition); }
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override
    {
        if (fFailReads)
            throw EInOutError(QStringLiteral("Download failed"));
        if (iOffset < 0 || iOffset >= fBytes.size() || iCount <= 0)
            return 0;
        const auto count = qint32(std::min<qint64>(iCount, fBytes.size() - iOffset));
        std::memcpy(iBuffer, fBytes.constData() + iOffset, size_t(count));
        return count;
    }
    QString GetSummary() const override { return QStringLiteral("FakeMemoryFileData"); }

    // -1: a download whose total is not known yet.
    void SetReportedSize(qint64 iSize) { fReportedSize = iSize; }
    void SetFailReads(bool iValue) { fFailReads = iValue; }
    QList<qint64> WaitedFor() const { return fWaitedFor; }

private:
    ~TFakeMemoryFileData() override = default;

    QByteArray fBytes;
    std::optional<qint64> fReportedSize;
    bool fFailReads = false;
    QList<qint64> fWaitedFor;
};
