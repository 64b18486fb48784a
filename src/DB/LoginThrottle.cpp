/*
 * Keeps recent failure times per user name under one mutex and turns a full list into a timed
 * block; callers supply the time, ask IsBlocked and report each outcome.
 */
#include "DB/LoginThrottle.h"

#include <cmath>

TLoginThrottle::TLoginThrottle(int iMaxFailures, double iWindow, double iLockout)
    : fMaxFailures(iMaxFailures)
    , fWindowMs(std::llround(iWindow * 1000))
    , fLockoutMs(std::llround(iLockout * 1000))
{
    // A lockout of 0 is allowed: the block ends the moment it starts.
    Q_ASSERT(fMaxFailures > 0 && fWindowMs > 0 && fLockoutMs >= 0);
}

bool TLoginThrottle::IsBlocked(const QString& iUser, const QDateTime& iNow)
{
    std::lock_guard lock(fLock);
    const auto entry = fFailures.constFind(iUser);
    return entry != fFailures.constEnd() && entry->BlockedUntil.isValid() && iNow < entry->BlockedUntil;
}

void TLoginThrottle::RecordFailure(const QString& iUser, const QDateTime& iNow)
{
    std::lock_guard lock(fLock);
    // Runs first, so expired failures do not count, and before the reference below is taken, as it
    // may erase entries. Forget relies on the lock already held.
    Forget(iNow);
    TFailures& failures = fFailures[iUser];
    failures.Times.append(iNow);
    if (failures.Times.size() >= fMaxFailures) {
        // With 3 failures, 60 s and 30 s: failures at 0, 20 and 50 s block until 80 s. Counting
        // then restarts from none.
        failures.BlockedUntil = iNow.addMSecs(fLockoutMs);
        failures.Times.clear();
    }
}

void TLoginThrottle::RecordSuccess(const QString& iUser)
{
    std::lock_guard lock(fLock);
    fFailures.remove(iUser);
}

void TLoginThrottle::Forget(const QDateTime& iNow)
{
    const QDateTime windowStart = iNow.addMSecs(-fWindowMs);
    for (auto entry = fFailures.begin(); entry != fFailures.end();) {
        QList<QDateTime>& times = entry->Times;
        while (!times.isEmpty() && times.first() <= windowStart)
            times.removeFirst();
        if (entry->BlockedUntil.isValid() && entry->BlockedUntil <= iNow)
            entry->BlockedUntil = QDateTime();
        if (times.isEmpty() && !entry->BlockedUntil.isValid())
            entry = fFailures.erase(entry);
        else
            ++entry;
    }
}
