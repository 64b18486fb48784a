#pragma once

// Counts failed logins per user name, so that guessing a password by trying
// many in a row is slowed down to a few tries a minute.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <mutex>

class TLoginThrottle
{
public:
    // iMaxFailures failures of one name within iWindow seconds block that
    // name for iLockout seconds.
    TLoginThrottle(int iMaxFailures, double iWindow, double iLockout);

    bool IsBlocked(const QString& iUser, const QDateTime& iNow);
    void RecordFailure(const QString& iUser, const QDateTime& iNow);
    void RecordSuccess(const QString& iUser);

private:
    struct TFailures
    {
        QList<QDateTime> Times; // within the window, oldest first
        QDateTime BlockedUntil; // invalid: not blocked
    };

    // Drops what no longer counts, so names that were only tried once in a
    // while do not pile up.
    void Forget(const QDateTime& iNow);

    const int fMaxFailures;
    const qint64 fWindowMs;
    const qint64 fLockoutMs;
    std::mutex fLock;
    QHash<QString, TFailures> fFailures;
};
