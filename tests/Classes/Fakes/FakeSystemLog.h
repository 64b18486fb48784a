#pragma once

// A system log that keeps every entry in memory, for tests that check what
// was logged. Safe to write from any thread.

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
             bool /*iLocalOnly*/ = false) override
    {
        {
            std::lock_guard lock(fLock);
            fEntries.append({iCategory, iMessage});
        }
        fChanged.notify_all();
    }

    QList<TFakeLogEntry> Entries() const
    {
        std::lock_guard lock(fLock);
        return fEntries;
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
    QList<TFakeLogEntry> fEntries;
};
