#pragma once

// TSystemLog: the instance's system log (ISystemLog). Every entry gets the
// next sequence number and the current local time, is kept in memory up to
// the entry limit (the oldest go first) and announced to the observers with
// MSG_SYSTEMLOG_LOG carrying a copy. When the run mode asks for persistency,
// entries that are not local-only go to the worker thread
// "SystemLog PersistentQueue", which appends those of the file categories to
// the daily file (TDailyLogFile) in the order they were queued.
//
// Settings come from category "systemlog", section "SystemLog" once, at
// creation. The logging paths read a second copy of them under a lock of its
// own, so callers and the worker never wait for an update transaction.
//
// The worker then hands each such entry to every enabled system log output
// (logging/SystemLogInterfaces.h), whose list is active exactly when the log
// is persistent.
//
// A failing file never reaches the caller: the entry stays in memory and
// with the observers, and the first failure after a success is reported on
// stderr.
//
// Log does not wake the worker for each entry: the worker looks for queued
// entries every 10 ms and is woken only when a burst of 256 waits, so the
// caller pays for a lock and a queue insertion, never for a thread switch.
//
// Destroying the log lets the worker write what waits (at most 2 s), then
// stops it after the entry it is writing; entries still waiting then are
// not written.

#include "Classes/Objects/UpdateObject.h"
#include "Foundation/AsyncQueue.h"
#include "logging/DailyLogFile.h"
#include "logging/SystemLogIntf.h"

#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <deque>
#include <memory>
#include <mutex>

class IConfiguration;
class TSystemLogInterfaceList;

// Reads the five keys of "systemlog"/"SystemLog"; a null configuration
// gives the defaults.
TSystemLogSettings ReadSystemLogSettings(IConfiguration* iConfig);

class TSystemLog : public TUpdateObject, public virtual ISystemLog
{
    KV_CLASS(TSystemLog, TUpdateObject)

public:
    // Made with MakeInstanceObject<TSystemLog>(instance, config).
    TSystemLog(IInstanceData* iInstance, const TSystemLogConfig& iConfig);

    void Log(TLogCategory iCategory, const QString& iMessage, IPersistentObject* iData = nullptr,
             bool iLocalOnly = false) override;
    void LogFmt(TLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                IPersistentObject* iData = nullptr, bool iLocalOnly = false) override;
    void DebugLog(TDebugLogCategory iCategory, const QString& iMessage, IPersistentObject* iData = nullptr,
                  bool iLocalOnly = false) override;
    void DebugLogFmt(TDebugLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                     IPersistentObject* iData = nullptr, bool iLocalOnly = false) override;

    TSystemLogSettings GetSettings() const override;
    void SetSettings(const TSystemLogSettings& iSettings) override;
    QString GetDefaultFileLogFolder() const override;
    QString GetEffectiveFileLogFolder() const override;

    TSystemLogEntryArray GetEntries(qint64 iStartSeq) const override;
    qint64 GetFirstSeqNo() const override;
    qint64 GetLastSeqNo() const override;
    TRef<ISystemLogInterfaceList> GetLogInterfaces() const override;

protected:
    ~TSystemLog() override;

private:
    TSystemLogSettings EffectiveSettings() const;
    bool DebugCategoryPasses(TDebugLogCategory iCategory) const;
    // On the worker thread, for each queued entry.
    void HandleProcessItem(const TSystemLogEntry& iEntry);
    void WriteToDailyFile(const TSystemLogSettings& iSettings, const TSystemLogEntry& iEntry);

    const TSystemLogConfig fConfig;

    // Guards the entries and both sequence numbers.
    mutable std::mutex fEntriesLock;
    qint64 fFirstSeqNo = -1;
    qint64 fLastSeqNo = -1;
    // Oldest first; sequence numbers consecutive.
    std::deque<TSystemLogEntry> fEntries;

    // Under the object's read/update lock.
    TSystemLogSettings fSettings;
    mutable std::mutex fEffectiveSettingsLock;
    TSystemLogSettings fEffectiveSettings;

    const QString fDefaultLogFolder;
    const TDailyLogFile fDailyFile;
    // Worker thread only: a failure was reported and no write succeeded since.
    bool fFileFailureReported = false;
    TRef<TSystemLogInterfaceList> fLogInterfaces;
    // Only with persistency. Freed first, so the worker ends before the rest.
    std::unique_ptr<TAsyncQueue<TSystemLogEntry>> fPersistentQueue;
};
