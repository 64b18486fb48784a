#pragma once

// The working half of the automatic importer: the status rows of the files
// it knows and the monitor that scans the watched folders, waits until each
// file's size has held still for the settle time, imports it (item from the
// file, conversion when the import settings ask for it, upload into a
// storage or, for a playlist file, an embedded-playlist item) and deletes
// the source with its sidecars.
//
// Rows are keyed by the full path as the file system compares it (exactly,
// on Linux), so A.MP3 and a.mp3 are two files. An enabled folder whose path
// is empty or no existing directory is skipped (logged once until it
// changes): it is never read as the root or the working folder.
//
// Threads: the monitor runs on "DBImporter MonitorThread"; the window's GUI
// thread paints and prunes the rows. One mutex guards the list, the index
// and every field of every row. Log lines and refreshes are handed to the
// hooks, which the window makes synchronous calls onto its thread; they are
// never called while the mutex is held, so neither thread can wait for the
// other.

#include "DB/GUI/DBImporterMainTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Interface.h"
#include "modules/DBImporter/DBImporterInterfaces.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class IDBAccess;
class IInstanceData;
class TSimpleThread;

struct TImportInfo
{
    TDateTime TimeFound;
    // The folder path with a trailing delimiter and the file name.
    QString Filename;
    qint64 FileSize = 0;
    // Tick (ms) at which FileSize was last set.
    qint64 FileSizeAt = 0;
    // The file's last-write time at the latest scan (ns since the epoch, UTC).
    qint64 TimeStamp = 0;
    TImportState State = isWaiting;
    QString ErrorMessage;
    qint64 ErrorTickCount = 0;
    QString ID;
    bool Marked = false;
    // Rises with every row the status list takes: the list's order.
    qint64 Sequence = 0;
    // The watched folder's settings from the moment the file became ready.
    TRef<IDBImporterFolder> Folder;
};

// The rows in discovery order with their index; guarded by Mutex.
class TDBImporterStatus
{
public:
    static constexpr int cMaxRows = 200;

    std::mutex Mutex;

    // All below: with Mutex held.
    int Count() const { return int(fRows.size()); }
    TImportInfo& Row(int iIndex) const { return *fRows[size_t(iIndex)]; }
    TImportInfo* Find(const QString& iFilename) const { return fIndex.value(iFilename); }
    TImportInfo& Append(std::unique_ptr<TImportInfo> iRow);
    void Remove(TImportInfo* iRow);
    // Removes every row for which iRemove answers true.
    void RemoveIf(const std::function<bool(const TImportInfo&)>& iRemove);
    // While more than iMaxRows rows are listed, removes finished rows (done,
    // error, skipped) from the front until iMaxRows remain.
    void Prune(int iMaxRows = cMaxRows);
    // The status column: the state's caption, ", ID: " and the ID when
    // done, ": " and the message for errors and skips.
    static QString StatusText(const TImportInfo& iRow);

private:
    std::vector<std::unique_ptr<TImportInfo>> fRows;
    QHash<QString, TImportInfo*> fIndex;
    qint64 fNextSequence = 0;
};

struct TDBImporterMonitorHooks
{
    // One line for the log (memo and file); synchronous.
    std::function<void(const QString& iLine)> Log;
    // The status view is to be refreshed (and pruned); synchronous.
    std::function<void()> Refresh;
    // The folders to scan; the monitor works on a clone for each cycle.
    std::function<TRef<IDBImporterFolderList>()> Folders;
};

class TDBImporterMonitor
{
public:
    static constexpr qint64 cSettleMs = 10000;
    static constexpr qint64 cRetryMs = 60000;
    static constexpr quint32 cCycleMs = 5000;

    TDBImporterMonitor(IInstanceData* iInstance, IDBAccess* iAccess, TDBImporterStatus& iStatus,
                       TDBImporterMonitorHooks iHooks);
    ~TDBImporterMonitor();
    TDBImporterMonitor(const TDBImporterMonitor&) = delete;
    TDBImporterMonitor& operator=(const TDBImporterMonitor&) = delete;

    // Shorter times for tests.
    void SetTimings(qint64 iSettleMs, qint64 iRetryMs, quint32 iCycleMs);

    // The thread "DBImporter MonitorThread" running cycles until Stop.
    void Start();
    // Asks the thread to stop and waits for it; iServe runs while it waits
    // (the window keeps serving the thread's synchronous calls there).
    void Stop(const std::function<void()>& iServe = {});
    bool IsRunning() const;

    // One cycle: scan, forget vanished files, refresh, import the ready ones.
    void RunCycle();

    // The extensions of the sidecars derived from a source's name.
    static const QStringList& DerivedSidecarExtensions();

private:
    void ScanFolder(IDBImporterFolder& iFolder);
    void ImportReadyFiles();
    void ImportFile(TImportInfo& iRow);
    QString ImportFileData(TImportInfo& iRow, const QString& iFilename, IDBImporterFolder& iFolder);
    void DeleteSource(const QString& iFilename);
    void SetState(TImportInfo& iRow, TImportState iState);
    void Log(const QString& iLine) const;
    void Refresh() const;
    qint64 Tick() const;
    // Logs a skipped folder once until its reason changes.
    void SkipFolder(const QString& iKey, const QString& iLine);

    IInstanceData* const fInstance;
    const TRef<IDBAccess> fAccess;
    TDBImporterStatus& fStatus;
    const TDBImporterMonitorHooks fHooks;
    qint64 fSettleMs = cSettleMs;
    qint64 fRetryMs = cRetryMs;
    quint32 fCycleMs = cCycleMs;
    QSet<QString> fSkippedFolders;
    std::unique_ptr<TSimpleThread> fThread;
    std::atomic<bool> fRunning{false};
};
