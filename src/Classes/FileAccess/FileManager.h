#pragma once

// TFileManager: the instance's file manager (see FileManagerIntf.h).
//
// Sharing: one process-wide table maps a cache ID (name after replacement,
// size and modification time) to the shared data and the number of live
// TFileManagerFileData objects that use it; two requests share data exactly
// when the three agree, so a rewritten file gets new data while users of
// the old version keep theirs. The table's lock is held only to look up,
// enter and remove entries, never while data is built or freed: an FTP
// fetch or HTTP start that stalls blocks only the requests for the same ID
// (they wait for it and share its result or its error), not every other
// file open.
//
// Safety: downloads and temporary copies are capped at "MaxDownloadSize"
// (MiB, default 1024) of section "FileManagement".

#include "Classes/FileAccess/FileManagerIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "Playlist/Sources/FileDataIntf.h"

#include <QString>
#include <QtGlobal>

#include <vector>

struct TPathReplacement
{
    QString FromPath;
    QString ToPath;
};
using TPathReplacementArray = std::vector<TPathReplacement>;

class TFileManager : public TUpdateObject, public virtual IFileManager
{
    KV_CLASS(TFileManager, TUpdateObject)

public:
    static constexpr qint32 cMonitorInterval = 5000;
    static constexpr int cDefaultMaxDownloadSize = 1024;

    // Reads the settings of section "FileManagement" once.
    explicit TFileManager(IInstanceData* iInstance);

    bool GetEnabled() const override;
    void SetEnabled(bool iValue) override;
    TFileManagementOptions GetOptions() const override;
    void SetOptions(TFileManagementOptions iValue) override;
    int GetMemoryFileLimit() const override;
    void SetMemoryFileLimit(int iValue) override;
    TRef<IFileData> CreateFileDataForFile(const QString& iFilename, TAudioPurpose iPurpose, bool iMonitor) override;

    // Called by TFileManagerFileData when it goes. Raises EMessage
    // "Attempt to free unknown FileManager stream: %s" for an unknown ID.
    void ReleaseFileData(const QString& iCacheID);

    QString GetCacheDir() const;
    TPathReplacementArray GetPathReplacements() const;
    // Bytes.
    qint64 GetMaxDownloadSize() const;
    // Of the data made from now on; tests shorten it.
    qint32 GetMonitorInterval() const;
    void SetMonitorInterval(qint32 iValue);

    // "File Manager Cache: ", an empty line, then one line per entry
    // "Created %s for %s, size %d, date %s"; lines end in CR LF.
    static QString GetCacheReport();
    // Entries in the process-wide table (for diagnostics and tests).
    static int GetCacheEntryCount();
    // "%s_%d_%s": name, size and date (empty for 0).
    static QString MakeCacheID(const QString& iFilename, qint64 iSize, TDateTime iDate);

protected:
    ~TFileManager() override = default;

private:
    struct TSettings
    {
        TFileManagementOptions Options;
        int MemoryFileLimit = 0;
        TPathReplacementArray PathReplacements;
        qint64 MaxDownloadSize = 0;
    };

    TSettings CopySettings() const;
    TRef<IFileData> BuildLocal(const QString& iFilename, const TSettings& iSettings, bool iMonitor, qint64 iSize);
    TRef<IFileData> BuildURL(const QString& iFilename, const TSettings& iSettings);

    bool fEnabled = true;
    TFileManagementOptions fOptions;
    int fMemoryFileLimit = 0;
    QString fCacheDir;
    TPathReplacementArray fPathReplacements;
    qint64 fMaxDownloadSize = 0;
    qint32 fMonitorInterval = cMonitorInterval;
};

// What callers receive: forwards to the shared data, releases its share
// when it goes. A watching one runs on a message thread of its own.
class TFileManagerFileData : public TUpdateObject, public virtual IFileData
{
    KV_CLASS(TFileManagerFileData, TUpdateObject)

public:
    TFileManagerFileData(IInstanceData* iInstance, TRef<TFileManager> iFileManager, const QString& iCacheID,
                         const QString& iFilename, bool iMonitor, qint64 iOriginalSize, TDateTime iOriginalDate,
                         TRef<IFileData> iChildFileData);

    qint64 GetSize() const override;
    qint64 GetDownloadPosition() const override;
    void WaitForPosition(qint64 iPosition) override;
    qint32 Read(qint64 iOffset, void* iBuffer, qint32 iCount) override;
    bool IsIncomplete() const override;
    // The shared data's summary and " (cached)".
    QString GetSummary() const override;

protected:
    ~TFileManagerFileData() override;

    TMessageQueueType GetMessageQueueType() const override;
    void AfterConstruction() override;
    void DoProcessMessage(const TMessageRec& iMessage) override;

private:
    void CheckFile();

    const TRef<TFileManager> fFileManager;
    const QString fCacheID;
    const QString fFilename;
    const bool fMonitor;
    const qint64 fOriginalSize;
    const TDateTime fOriginalDate;
    qint64 fLastSize = 0;
    TDateTime fLastDate{0};
    const qint32 fMonitorInterval;
    const TRef<IFileData> fChildFileData;
};
