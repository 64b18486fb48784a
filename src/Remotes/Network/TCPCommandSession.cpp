/*
 * Decides, line by line, whether a peer is logged in and which command its line holds. A session
 * asks the limiter before comparing a login line and reports the outcome back to it, so failures
 * are counted per peer address across the sessions that share one limiter. The caller supplies the
 * time, which must come from the same millisecond clock on every call.
 */
#include "Remotes/Network/TCPCommandSession.h"

#include "Foundation/TextTools.h"

// ---- TLoginLimiter ----

TLoginLimiter::TLoginLimiter(int iMaxFailures, qint64 iWindowMs, qint64 iLockoutMs, int iMaxPeers)
    : fMaxFailures(iMaxFailures), fWindowMs(iWindowMs), fLockoutMs(iLockoutMs), fMaxPeers(iMaxPeers)
{
}

bool TLoginLimiter::IsBlocked(const QString& iPeer, qint64 iNowMs)
{
    std::lock_guard lock(fLock);
    // Looking up with constFind adds no entry for an address that has not failed.
    const auto entry = fEntries.constFind(iPeer);
    return entry != fEntries.constEnd() && entry->BlockedUntil > iNowMs;
}

bool TLoginLimiter::RecordFailure(const QString& iPeer, qint64 iNowMs)
{
    std::lock_guard lock(fLock);
    if (!fEntries.contains(iPeer) && fEntries.size() >= fMaxPeers) {
        // Room for the new address: the one whose failures began first goes.
        auto oldest = fEntries.begin();
        for (auto entry = fEntries.begin(); entry != fEntries.end(); ++entry) {
            if (entry->FirstFailure < oldest->FirstFailure && entry->BlockedUntil <= iNowMs)
                oldest = entry;
        }
        fEntries.erase(oldest);
    }
    TEntry& entry = fEntries[iPeer];
    // The window is measured from the first failure and does not slide. With the default 60000 ms,
    // a first failure at 0 and another at 60000 count together; one at 60001 starts again at one.
    if (entry.Failures == 0 || iNowMs - entry.FirstFailure > fWindowMs) {
        entry.Failures = 0;
        entry.FirstFailure = iNowMs;
    }
    if (++entry.Failures < fMaxFailures)
        return false;
    entry.BlockedUntil = iNowMs + fLockoutMs;
    // Counting restarts with the block: with the defaults, a fifth failure at 40000 blocks until
    // 100000, and five further failures are needed for the next block.
    entry.Failures = 0;
    return true;
}

void TLoginLimiter::RecordSuccess(const QString& iPeer)
{
    std::lock_guard lock(fLock);
    fEntries.remove(iPeer);
}

// ---- TTCPCommandSession ----

TTCPCommandSession::TTCPCommandSession(QString iPassword, QString iCommandPrefix, QString iPeer,
                                       TLoginLimiter* iLimiter)
    : fExpectedLogin(iPassword.isEmpty() ? QByteArray() : (QStringLiteral("AUTH ") + iPassword).toUtf8())
    , fCommandPrefix(std::move(iCommandPrefix))
    , fPeer(std::move(iPeer))
    , fLimiter(iLimiter)
    , fAuthenticated(iPassword.isEmpty())
{
}

TCommandLineResult TTCPCommandSession::HandleLine(const QString& iLine, qint64 iNowMs)
{
    TCommandLineResult result;
    if (!fAuthenticated) {
        // During a block even the right password is refused. No failure is recorded either, so
        // repeated tries don't prolong the block.
        if (fLimiter && fLimiter->IsBlocked(fPeer, iNowMs)) {
            result.Answer = QStringLiteral("AUTH REQUIRED");
            return result;
        }
        if (ConstantTimeEquals(iLine.toUtf8(), fExpectedLogin)) {
            fAuthenticated = true;
            if (fLimiter)
                fLimiter->RecordSuccess(fPeer);
            result.Answer = QStringLiteral("AUTH OK");
        } else {
            // Without a limiter the result is always Failed, never LockedOut.
            const bool lockedOut = fLimiter && fLimiter->RecordFailure(fPeer, iNowMs);
            result.Login = lockedOut ? TLoginOutcome::LockedOut : TLoginOutcome::Failed;
            result.Answer = QStringLiteral("AUTH REQUIRED");
        }
        // A login line ends here even when accepted, so it never reaches the command part.
        return result;
    }
    QString command = iLine;
    if (!fCommandPrefix.isEmpty()) {
        const QString prefix = fCommandPrefix + u' ';
        if (!command.startsWith(prefix))
            return result;
        command.remove(0, prefix.size());
    }
    result.Command = command;
    return result;
}
