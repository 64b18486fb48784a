#pragma once

// Recently validated access tokens, so that a busy client does not cost a
// database query per request. Entries are keyed by the token's hash (the
// token itself is never kept) and hold what the check found: the user, the
// permissions text and the token's expiry. An entry is trusted until the
// token expires or for cRecheckInterval, whichever comes first; after that
// the database is asked again, so a token or user removed there loses
// access within that interval even when nobody tells the cache.

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <shared_mutex>

struct TCachedToken
{
    qint64 UserID = 0;
    QString UserName;
    QString Permissions; // the effective permissions as text
    qint64 ExpiresMSecs = 0; // since the epoch; 0: the token has no expiry
};

class TTokenCache
{
public:
    static constexpr qint64 cRecheckInterval = 10000; // ms
    static constexpr qsizetype cMaxEntries = 4096;

    // The entry of iTokenHash while it may be trusted at iNowMSecs.
    std::optional<TCachedToken> Find(const QString& iTokenHash, qint64 iNowMSecs) const;
    // Keeps what a database check of the token found at iNowMSecs. A full
    // cache drops its stale entries first, and everything when none is stale.
    void Store(const QString& iTokenHash, const TCachedToken& iToken, qint64 iNowMSecs);
    void Forget(const QString& iTokenHash);
    void Clear();
    qsizetype Count() const;

private:
    struct TEntry
    {
        TCachedToken Token;
        qint64 TrustedUntil = 0;
    };

    mutable std::shared_mutex fLock;
    QHash<QString, TEntry> fEntries;
};
