#pragma once

// The line protocol of the TCP command server for one connection: the log-in
// ("AUTH " and the password, answered "AUTH OK" or "AUTH REQUIRED") and the
// command prefix. Apart from the connection, so it can be tried line by line.
//
// Failed log-ins are limited per peer address (TLoginLimiter): a peer that
// failed too often in a row is answered "AUTH REQUIRED" for a while without
// its lines being compared at all. Passwords are compared in constant time
// and never written anywhere.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <mutex>
#include <optional>

class TLoginLimiter
{
public:
    // iMaxFailures failures within iWindowMs block the peer for iLockoutMs.
    // At most iMaxPeers addresses are remembered (the oldest goes first).
    TLoginLimiter(int iMaxFailures = 5, qint64 iWindowMs = 60000, qint64 iLockoutMs = 60000, int iMaxPeers = 4096);

    bool IsBlocked(const QString& iPeer, qint64 iNowMs);
    // True when this failure blocks the peer.
    bool RecordFailure(const QString& iPeer, qint64 iNowMs);
    void RecordSuccess(const QString& iPeer);

private:
    struct TEntry
    {
        int Failures = 0;
        qint64 FirstFailure = 0;
        qint64 BlockedUntil = 0;
    };

    const int fMaxFailures;
    const qint64 fWindowMs;
    const qint64 fLockoutMs;
    const int fMaxPeers;
    std::mutex fLock;
    QHash<QString, TEntry> fEntries;
};

// What a log-in line did, for the log. Lines refused during a lock-out
// report nothing, so a peer cannot flood the log.
enum class TLoginOutcome
{
    None,
    Failed,
    LockedOut,
};

struct TCommandLineResult
{
    // A line to send back (without CR LF).
    std::optional<QString> Answer;
    // A command to execute; empty for none.
    QString Command;
    TLoginOutcome Login = TLoginOutcome::None;
};

class TTCPCommandSession
{
public:
    // Settings as copied when the client connected; iLimiter may be null.
    TTCPCommandSession(QString iPassword, QString iCommandPrefix, QString iPeer, TLoginLimiter* iLimiter);

    bool IsAuthenticated() const { return fAuthenticated; }
    // One received line (without its line end), already 7-bit decoded.
    TCommandLineResult HandleLine(const QString& iLine, qint64 iNowMs);

private:
    const QByteArray fExpectedLogin;
    const QString fCommandPrefix;
    const QString fPeer;
    TLoginLimiter* const fLimiter;
    bool fAuthenticated;
};
