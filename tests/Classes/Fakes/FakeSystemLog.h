#pragma once

// A system log that keeps every entry in memory, for tests that check what
// was logged. Safe to write from any thread. Every debug category passes;
// the update-object part does nothing.

#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"

#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>

struct TFakeLogEntry
{
    TLogCategory Category;
    QString Message;

    friend bool operator==(const TFakeLogEntry&, const TFakeLogEntry&) = default;
};

class TFakeSystemLog final : public ISystemLog
{
public:
    // Owned by the test, not counted.
    void AddRef() const noexcept override {}
    void Release() const noexcept override {}

    void Log(TLogCategory iCategory, const QString& iMessage, IPersistentObject* /*iData*/ = nullptr,
             bool iLocalOnly = false) override
    {
        {
            std::lock_guard lock(fLock);
            fEntries.append({iCategory, iMessage});
            if (iLocalOnly)
                fLocalOnly.append(iMessage);
        }
        fChanged.notify_all();
    }

    void LogFmt(TLogCategory iCategory, const QString& iMessage, const QVariantList& iArgs,
                IPersistentObject* iData = nullptr, bool iLocalOnly = false) override
    {
        QString text = iMessage;
        for (const QVariant& arg : iArgs)
            text = text.arg(arg.toString());
        Log(iCategory, text, iData, iLocalOnly);
    }

    void DebugLog(TDebugLogCategory /*iCategory*/, const QString& iMessage, IPersistentObject* iData = nullptr,
                  bool iLocalOnly = false) override
    {
        Log(lcDebug, iMessage, iData, iLocalOnly);
    }

    void DebugLogFmt(TDebugLogCategory /*iCategory*/, const QString& iMessage, const QVariantList& iArgs,
                     IPersistentObject* iData = nullptr, bool iLocalOnly = false) override
    {
        LogFmt(lcDebug, iMessage, iArgs, iData, iLocalOnly);
    }

    TSystemLogSettings GetSettings() const override { return {}; }
    void SetSettings(const TSystemLogSettings& /*iSettings*/) override {}
    QString GetDefaultFileLogFolder() const override { return {}; }
    QString GetEffectiveFileLogFolder() const override { return {}; }
    TSystemLogEntryArray GetEntries(qint64 /*iStartSeq*/) const override { return {}; }
    qint64 GetFirstSeqNo() const override { return -1; }
    qint64 GetLastSeqNo() const override { return -1; }
    TRef<ISystemLogInterfaceList> GetLogInterfaces() const override { return {}; }

    void AddObserver(TMessageHandle /*iHandle*/) override {}
    void RemoveObserver(TMessageHandle /*iHandle*/) override {}
    TObjectID GetObjectID() const override { return 0; }
    void BeginRead() override {}
    void EndRead() override {}
    void BeginUpdate() override {}
    bool BeginUpdateWithTimeout(quint32 /*iTimeout*/) override { return true; }
    void EndUpdate() override {}
    void Invalidate() override {}
    void InvalidateEx(quint32 /*iChanges*/) override {}
    void SetSharedLock(TRef<IMutex> /*iValue*/) override {}
    qint32 GetUpdateState() const override { return 0; }
    TMessageHandle GetMessageHandle() const override { return 0; }
    TRef<IStrings> GetTempData() override { return MakeRef<TStringsAdapter>(); }
    IInterface* GetOwner() const override { return nullptr; }
    void SetOwner(IInterface* /*iOwner*/) override {}
    QString GetObjectClassID() const override { return QStringLiteral("TFakeSystemLog"); }
    QString GetObjectClassDescription() const override { return GetObjectClassID(); }
    QString GetObjectClassColor() const override { return {}; }
    TMessageType GetChangeMessage() const override { return MSG_NONE; }
    TSyncChangeEvent GetOnSyncChange() const override { return {}; }
    void SetOnSyncChange(TSyncChangeEvent /*iValue*/) override {}

    // A list of its own: one sharing the log's buffer would copy it on the
    // caller's first non-const access while another thread logs.
    QList<TFakeLogEntry> Entries() const
    {
        std::lock_guard lock(fLock);
        return QList<TFakeLogEntry>(fEntries.cbegin(), fEntries.cend());
    }
    // The messages of the entries logged local-only, in order.
    QStringList LocalOnlyMessages() const
    {
        std::lock_guard lock(fLock);
        return fLocalOnly;
    }

    // False when fewer than iCount entries arrived within iTimeout.
    bool WaitForEntries(qsizetype iCount, std::chrono::milliseconds iTimeout = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, iTimeout, [&] { return fEntries.size() >= iCount; });
    }

private:
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    QStringList fLocalOnly;
    QList<TFakeLogEntry> fEntries;
};
