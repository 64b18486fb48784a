/*
 * Log numbers each message, stores it in a list under one mutex and then posts a copy to the
 * observers registered at that moment; the formatted and debug calls end in Log as well. Readers
 * get copies selected by sequence number, so a viewer can match posted entries against what
 * GetEntries still returns. The remaining interface methods do nothing or give fixed answers. The
 * dispatcher is held by reference and must outlive the log.
 */
#pragma once

// A system log for tests and benchmarks of its viewers: entries in memory,
// a first retained number that DropBefore moves, and observers that get
// MSG_SYSTEMLOG_LOG for every entry as the real log announces it. Any
// thread.

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"

#include <QList>

#include <mutex>

class TListSystemLog final : public ISystemLog
{
public:
    explicit TListSystemLog(IMessageDispatcher& iBus) : fBus(iBus) {}
    // Reference counting does nothing here, so counted references neither keep the log alive nor
    // delete it. Whoever creates it must keep it alive longer than its users.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    void Log(TLogCategory iCategory, const QString& iMessage, IPersistentObject* = nullptr, bool = false) override
    {
        TSystemLogEntry entry;
        // Copied under the lock and used after it is released, because fLock is not recursive: a
        // handler that ran at once and called GetEntries would deadlock. In return, an observer
        // removed in between may still get this entry.
        QList<TMessageHandle> observers;
        {
            const std::lock_guard lock(fLock);
            // Numbers start at 0 and are never reused, so the list stays in ascending order
            // without gaps.
            entry.SeqNo = fNext++;
            entry.LogLevel = iCategory;
            entry.LogMessage = iMessage;
            entry.Timestamp = TDateTime(46000.5);
            fEntries.append(entry);
            observers = fObservers;
        }
        for (const TMessageHandle handle : observers)
            fBus.PostMessage(handle, 0, MSG_SYSTEMLOG_LOG, {}, TDataWrapper<TSystemLogEntry>::Create(entry));
    }
    // Forgets the entries before iSeqNo, as the log does at its limit.
    void DropBefore(qint64 iSeqNo)
    {
        const std::lock_guard lock(fLock);
        // The ascending order lets the loop stop at the first entry to keep: with 0 to 4 stored,
        // DropBefore(3) leaves 3 and 4. fNext stays as it is.
        while (!fEntries.isEmpty() && fEntries.first().SeqNo < iSeqNo)
            fEntries.removeFirst();
    }
    void LogFmt(TLogCategory iCategory, const QString& iMessage, const QVariantList&, IPersistentObject* = nullptr,
                bool = false) override
    {
        // The arguments are ignored, so placeholders stay in the stored message as written.
        Log(iCategory, iMessage);
    }
    void DebugLog(TDebugLogCategory, const QString& iMessage, IPersistentObject* = nullptr, bool = false) override
    {
        Log(lcDebug, iMessage);
    }
    void DebugLogFmt(TDebugLogCategory, const QString& iMessage, const QVariantList&, IPersistentObject* = nullptr,
                     bool = false) override
    {
        Log(lcDebug, iMessage);
    }
    TSystemLogSettings GetSettings() const override { return {}; }
    void SetSettings(const TSystemLogSettings&) override {}
    QString GetDefaultFileLogFolder() const override { return {}; }
    QString GetEffectiveFileLogFolder() const override { return {}; }
    TSystemLogEntryArray GetEntries(qint64 iStartSeq) const override
    {
        const std::lock_guard lock(fLock);
        TSystemLogEntryArray result;
        for (const TSystemLogEntry& entry : fEntries)
            if (entry.SeqNo >= iStartSeq)
                result.append(entry);
        return result;
    }
    qint64 GetFirstSeqNo() const override
    {
        const std::lock_guard lock(fLock);
        return fEntries.isEmpty() ? -1 : fEntries.first().SeqNo;
    }
    qint64 GetLastSeqNo() const override
    {
        const std::lock_guard lock(fLock);
        // Counts from the numbers given out, not from the entries kept: after 0 to 4 are logged
        // and all dropped, this is still 4 while GetFirstSeqNo gives -1. Before the first Log both
        // give -1.
        return fNext - 1;
    }
    TRef<ISystemLogInterfaceList> GetLogInterfaces() const override { return {}; }
    void AddObserver(TMessageHandle iHandle) override
    {
        const std::lock_guard lock(fLock);
        // Duplicates are kept: a handle added twice gets each entry twice, and one RemoveObserver
        // takes out both.
        fObservers.append(iHandle);
    }
    void RemoveObserver(TMessageHandle iHandle) override
    {
        const std::lock_guard lock(fLock);
        fObservers.removeAll(iHandle);
    }
    TObjectID GetObjectID() const override { return 77; }
    void BeginRead() override {}
    void EndRead() override {}
    void BeginUpdate() override {}
    bool BeginUpdateWithTimeout(quint32) override { return true; }
    void EndUpdate() override {}
    void Invalidate() override {}
    void InvalidateEx(quint32) override {}
    void SetSharedLock(TRef<IMutex>) override {}
    qint32 GetUpdateState() const override { return 0; }
    TMessageHandle GetMessageHandle() const override { return 0; }
    TRef<IStrings> GetTempData() override { return MakeRef<TStringsAdapter>(); }
    IInterface* GetOwner() const override { return nullptr; }
    void SetOwner(IInterface*) override {}
    QString GetObjectClassID() const override { return QStringLiteral("TListSystemLog"); }
    QString GetObjectClassDescription() const override { return GetObjectClassID(); }
    QString GetObjectClassColor() const override { return {}; }
    TMessageType GetChangeMessage() const override { return MSG_NONE; }
    TSyncChangeEvent GetOnSyncChange() const override { return {}; }
    void SetOnSyncChange(TSyncChangeEvent) override {}

private:
    IMessageDispatcher& fBus;
    mutable std::mutex fLock;
    TSystemLogEntryArray fEntries;
    QList<TMessageHandle> fObservers;
    qint64 fNext = 0;
};
