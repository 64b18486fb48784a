#pragma once

// The system log as the rest of the program sees it: the instance-wide
// journal that every part writes to, from any thread. It keeps the newest
// entries in memory, announces each new one to its observers with
// MSG_SYSTEMLOG_LOG (ExtData: IDataWrapper<TSystemLogEntry>) and, where the
// run mode asks for it, appends it to a daily file (logging/SystemLog.h).

#include "Classes/Config/ConfigObjectIntf.h"
#include "Classes/Config/ConfigObjectList.h"
#include "Classes/Objects/UpdateObject.h"
#include "Foundation/Interface.h"
#include "Foundation/SystemLogEntry.h"

#include <QString>
#include <QVariantList>
#include <QtGlobal>

class IPersistentObject;

inline constexpr TLogCategories cDefaultFileLogCategories{lcInfo, lcError, lcWarning, lcStatus, lcPlaylist};
inline constexpr TDebugLogCategories cDefaultDebugLogCategories{dlcAutomation, dlcWASAPI, dlcAircheck, dlcOther};

struct TSystemLogSettings
{
    // The most entries kept in memory.
    qint32 EntryLimit = 10000;
    bool FileLogEnabled = true;
    // Empty: the default folder.
    QString FileLogFolder;
    // The categories written to the daily files.
    TLogCategories FileLogCategories = cDefaultFileLogCategories;
    // The debug categories DebugLog lets through.
    TDebugLogCategories DebugLogCategories = cDefaultDebugLogCategories;

    friend bool operator==(const TSystemLogSettings&, const TSystemLogSettings&) = default;
};

// Fixed when the log is created; the run mode decides it.
struct TSystemLogConfig
{
    // False: entries stay in memory, nothing reaches a file.
    bool PersistencyEnabled = false;
    // Put before the daily file names ("AutoImporter" gives AutoImporter-2024-03-07.log).
    QString PersistencyPrefix;
};

// One system log output: entries of its categories whose message passes its
// two regular expressions go on to a file, the system's syslog or e-mail.
class ISystemLogInterface : public virtual IConfigObject
{
    KV_INTERFACE_ID("{6A1D3F58-2B7C-4E90-A4D1-58C2E7B93F06}")
public:
    virtual TLogCategories GetCategories() const = 0;
    // A change restarts a running output.
    virtual void SetCategories(TLogCategories iValue) = 0;
    // Called by the system log's worker: only queues the entry for the
    // output's own worker (dropped while the output is off).
    virtual void Log(const TSystemLogEntry& iEntry) = 0;

protected:
    ~ISystemLogInterface() override = default;
};

class ISystemLogInterfaceList : public virtual IConfigObjectList
{
    KV_INTERFACE_ID("{0C7E94B2-6F3A-4D58-9B21-E4A7C5D80F39}")
public:
    // Raises EArgumentOutOfRangeException outside the list.
    virtual TRef<ISystemLogInterface> GetItem(int iIndex) const = 0;

protected:
    ~ISystemLogInterfaceList() override = default;
};

class ISystemLog : public virtual IUpdateObject
{
    KV_INTERFACE_ID("{2E6C7A1B-51D4-4F6B-8C1E-7A9E0D3B4C10}")
public:
    // Appends an entry; unless iLocalOnly it is also queued for the log
    // files. Never fails towards the caller.
    virtual void Log(TLogCategory iCategory, const QString& iMessage, IPersistentObject* iData = nullptr,
                     bool iLocalOnly = false) = 0;
    // iMessage takes %1, %2, ... filled in one pass from iArgs (as text);
    // a placeholder without an argument stays as it is.
    virtual void LogFmt(TLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                        IPersistentObject* iData = nullptr, bool iLocalOnly = false) = 0;
    // Logs with lcDebug when iCategory is among the debug categories of the
    // settings; otherwise nothing happens (and nothing is formatted).
    virtual void DebugLog(TDebugLogCategory iCategory, const QString& iMessage, IPersistentObject* iData = nullptr,
                          bool iLocalOnly = false) = 0;
    virtual void DebugLogFmt(TDebugLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                             IPersistentObject* iData = nullptr, bool iLocalOnly = false) = 0;

    virtual TSystemLogSettings GetSettings() const = 0;
    // Takes effect for the logging paths at once; not written to the
    // configuration (the configuration program writes the keys itself).
    virtual void SetSettings(const TSystemLogSettings& iSettings) = 0;
    // The instance's root folder followed by "Log".
    virtual QString GetDefaultFileLogFolder() const = 0;
    // FileLogFolder of the settings, or the default folder when that is empty.
    virtual QString GetEffectiveFileLogFolder() const = 0;

    // Copies of the entries in memory from number iStartSeq on; 0 gives all.
    // A viewer passes the last number it saw plus one to get the new ones.
    virtual TSystemLogEntryArray GetEntries(qint64 iStartSeq) const = 0;
    // -1 before the first entry.
    virtual qint64 GetFirstSeqNo() const = 0;
    virtual qint64 GetLastSeqNo() const = 0;
    // The system log outputs; null where the log has none. Its configuration
    // lives in category "systemlog" as sections "SystemLogInterface0", ...
    virtual TRef<ISystemLogInterfaceList> GetLogInterfaces() const = 0;

protected:
    ~ISystemLog() override = default;
};
