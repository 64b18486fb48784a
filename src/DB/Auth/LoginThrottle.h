#pragma once

// Counts failed logins per user name and client address, so that guessing a
// password by trying many in a row is slowed down to a few tries a minute,
// while an attacker elsewhere cannot lock out the same name on this machine.
//
// The table is bounded: names tried once in a while leave it when their
// failures have left the window, and when it is full the entry that would
// expire first makes room. Every call costs a hash look-up and a few
// logarithmic steps, whatever the number of names recorded. Safe on any
// thread.

#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <cstddef>
#include <limits>
#include <map>
#include <mutex>

// What the program's logins use: five failures within a minute block the
// name at that address for a minute.
inline constexpr int cLoginThrottleFailures = 5;
inline constexpr double cLoginThrottleWindow = 60;
inline constexpr double cLoginThrottleLockout = 60;

class TLoginThrottle
{
public:
    // iMaxFailures failures of one name from one address within iWindow
    // seconds block that pair for iLockout seconds. At most iMaxEntries
    // pairs are remembered.
    TLoginThrottle(int iMaxFailures, double iWindow, double iLockout, qsizetype iMaxEntries = 10000);

    bool IsBlocked(const QString& iUser, const QString& iPeer, const QDateTime& iNow);
    void RecordFailure(const QString& iUser, const QString& iPeer, const QDateTime& iNow);
    void RecordSuccess(const QString& iUser, const QString& iPeer);

    qsizetype EntryCount();

private:
    struct TKey
    {
        QString User;
        QString Peer;
        bool operator==(const TKey& iOther) const { return User == iOther.User && Peer == iOther.Peer; }
    };
    friend size_t qHash(const TKey& iKey, size_t iSeed) noexcept { return qHashMulti(iSeed, iKey.User, iKey.Peer); }

    // Times are milliseconds since the epoch. Keys by the time their entry
    // stops counting.
    using TExpiryQueue = std::multimap<qint64, TKey>;

    struct TFailures
    {
        QList<qint64> Times; // within the window, oldest first; fewer than fMaxFailures
        qint64 BlockedUntil = cNotBlocked;
        TExpiryQueue::iterator Expiry;
    };
    static constexpr qint64 cNotBlocked = std::numeric_limits<qint64>::min();

    // Drops the entries that no longer count at iNow.
    void Forget(qint64 iNow);
    void Remove(QHash<TKey, TFailures>::iterator iEntry);
    qint64 ExpiryOf(const TFailures& iFailures) const;

    const int fMaxFailures;
    const qint64 fWindowMs;
    const qint64 fLockoutMs;
    const qsizetype fMaxEntries;
    std::mutex fLock;
    QHash<TKey, TFailures> fFailures;
    TExpiryQueue fExpiries;
};
