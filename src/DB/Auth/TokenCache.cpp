/*
 * Keeps validated tokens in a hash behind a shared mutex: lookups share the lock, changes hold it
 * alone. The caller supplies the clock value.
 */
#include "DB/Auth/TokenCache.h"

#include <mutex>

std::optional<TCachedToken> TTokenCache::Find(const QString& iTokenHash, qint64 iNowMSecs) const
{
    std::shared_lock lock(fLock);
    const auto found = fEntries.constFind(iTokenHash);
    // A stale entry is a miss but stays stored, since the shared lock permits no removal.
    if (found == fEntries.constEnd() || iNowMSecs >= found->TrustedUntil)
        return std::nullopt;
    return found->Token;
}

void TTokenCache::Store(const QString& iTokenHash, const TCachedToken& iToken, qint64 iNowMSecs)
{
    qint64 trustedUntil = iNowMSecs + cRecheckInterval;
    // At 50000 with expiry 53000 the entry lasts until 53000, not 60000.
    if (iToken.ExpiresMSecs != 0)
        trustedUntil = qMin(trustedUntil, iToken.ExpiresMSecs);
    if (trustedUntil <= iNowMSecs)
        return;
    std::unique_lock lock(fLock);
    // Overwriting a known hash adds no entry, so it evicts nothing.
    if (fEntries.size() >= cMaxEntries && !fEntries.contains(iTokenHash)) {
        fEntries.removeIf([iNowMSecs](const auto& iEntry) { return iNowMSecs >= iEntry.value().TrustedUntil; });
        if (fEntries.size() >= cMaxEntries)
            fEntries.clear();
    }
    fEntries.insert(iTokenHash, TEntry{iToken, trustedUntil});
}

void TTokenCache::Forget(const QString& iTokenHash)
{
    std::unique_lock lock(fLock);
    fEntries.remove(iTokenHash);
}

void TTokenCache::Clear()
{
    std::unique_lock lock(fLock);
    fEntries.clear();
}

qsizetype TTokenCache::Count() const
{
    std::shared_lock lock(fLock);
    return fEntries.size();
}
