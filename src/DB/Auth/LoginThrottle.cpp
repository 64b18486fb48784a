/*
 * Counts failed logins per pair of user and peer and blocks a pair for a while once it reaches the
 * limit within the time window. Each hash entry stores its position in a second container ordered
 * by expiry, so outdated entries are found from the front; the two must be changed together under
 * fLock.
 */
#include "DB/Auth/LoginThrottle.h"

#include <algorithm>
#include <cmath>

TLoginThrottle::TLoginThrottle(int iMaxFailures, double iWindow, double iLockout, qsizetype iMaxEntries)
    : fMaxFailures(iMaxFailures)
    , fWindowMs(std::llround(iWindow * 1000))
    , fLockoutMs(std::llround(iLockout * 1000))
    , fMaxEntries(iMaxEntries)
{
    Q_ASSERT(fMaxFailures > 0 && fWindowMs > 0 && fLockoutMs >= 0 && fMaxEntries > 0);
}

bool TLoginThrottle::IsBlocked(const QString& iUser, const QString& iPeer, const QDateTime& iNow)
{
    std::lock_guard lock(fLock);
    const auto entry = fFailures.constFind(TKey{iUser, iPeer});
    return entry != fFailures.constEnd() && iNow.toMSecsSinceEpoch() < entry->BlockedUntil;
}

void TLoginThrottle::RecordFailure(const QString& iUser, const QString& iPeer, const QDateTime& iNow)
{
    const qint64 now = iNow.toMSecsSinceEpoch();
    std::lock_guard lock(fLock);
    Forget(now);
    const TKey key{iUser, iPeer};
    auto entry = fFailures.find(key);
    if (entry == fFailures.end()) {
        // At the limit, the entry that expires first makes room.
        if (fFailures.size() >= fMaxEntries)
            Remove(fFailures.find(fExpiries.begin()->second));
        entry = fFailures.insert(key, TFailures());
    } else {
        fExpiries.erase(entry->Expiry);
    }
    TFailures& failures = *entry;
    // With a 60 s window, a failure at 0 s still counts at 59 s but is dropped at 60 s.
    const qint64 windowStart = now - fWindowMs;
    while (!failures.Times.isEmpty() && failures.Times.first() <= windowStart)
        failures.Times.removeFirst();
    failures.Times.append(now);
    if (failures.Times.size() >= fMaxFailures) {
        failures.BlockedUntil = now + fLockoutMs;
        // Counting starts afresh after a block, so one failure after the lockout does not block
        // again unless the limit is 1.
        failures.Times.clear();
    }
    // The expiry has changed, so the entry is filed again under its new time.
    failures.Expiry = fExpiries.emplace(ExpiryOf(failures), key);
}

void TLoginThrottle::RecordSuccess(const QString& iUser, const QString& iPeer)
{
    std::lock_guard lock(fLock);
    const auto entry = fFailures.find(TKey{iUser, iPeer});
    if (entry != fFailures.end())
        Remove(entry);
}

qsizetype TLoginThrottle::EntryCount()
{
    std::lock_guard lock(fLock);
    return fFailures.size();
}

void TLoginThrottle::Forget(qint64 iNow)
{
    while (!fExpiries.empty() && fExpiries.begin()->first <= iNow)
        Remove(fFailures.find(fExpiries.begin()->second));
}

void TLoginThrottle::Remove(QHash<TKey, TFailures>::iterator iEntry)
{
    Q_ASSERT(iEntry != fFailures.end());
    fExpiries.erase(iEntry->Expiry);
    fFailures.erase(iEntry);
}

// An entry matters until its newest failure leaves the window or its block ends, whichever is
// later.
qint64 TLoginThrottle::ExpiryOf(const TFailures& iFailures) const
{
    const qint64 lastCounted = iFailures.Times.isEmpty() ? cNotBlocked : iFailures.Times.last() + fWindowMs;
    return std::max(lastCounted, iFailures.BlockedUntil);
}
