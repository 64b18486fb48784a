/*
 * Runs queued SQL statements one after another on a separate thread and holds them back while the
 * server cannot be reached. Enqueue adds to the queue and wakes Run, which copies the front entry,
 * writes it without holding fLock and removes it once it is written or refused. An entry that
 * finds the server away stays in front, which keeps the order across an outage. The queue, the
 * stop flag and the outage state are shared under fLock; the connection is used by the writer
 * thread alone and needs no lock.
 */
#include "logging/Database/DatabaseLogWriter.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBExceptions.h"
#include "Foundation/Exceptions.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>

#include <pthread.h>

#include <algorithm>
#include <chrono>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TDatabaseLogWriter::TDatabaseLogWriter(IInstanceData* iInstance, const QString& iCaption)
    : fInstance(iInstance), fCaption(iCaption)
{
    fThread = std::thread([this] {
        // Linux keeps 15 bytes of a thread's name.
        const QByteArray name = (QStringLiteral("SQL log ") + fCaption).toUtf8().left(15);
        // The prefix takes 8 of these bytes, which leaves 7 for the caption. A longer name would
        // be refused as a whole.
        pthread_setname_np(pthread_self(), name.constData());
        Run();
    });
}

TDatabaseLogWriter::~TDatabaseLogWriter()
{
    int lost = 0;
    {
        // Setting the flag under the lock keeps Run from missing it between testing its condition
        // and going to sleep.
        std::lock_guard lock(fLock);
        fStop = true;
    }
    fWake.notify_all();
    if (fThread.joinable())
        fThread.join();
    {
        // The thread has ended, so the count is final: a statement completed during the stop has
        // already left the queue.
        std::lock_guard lock(fLock);
        lost = int(fWaiting.size());
    }
    if (lost > 0)
        Log(lcError, Tr("%1: %2 events were not written to the database before the output stopped")
                         .arg(fCaption)
                         .arg(lost));
}

void TDatabaseLogWriter::Enqueue(const QString& iURL, TBoundLogStatement iStatement)
{
    bool logOverflow = false;
    {
        std::lock_guard lock(fLock);
        // The oldest goes before the new one is added, so the queue stays at cMaxWaiting. Only the
        // drop that takes fDropped from 0 to 1 asks for a message, which spares the log one line
        // per event.
        if (int(fWaiting.size()) >= cMaxWaiting) {
            fWaiting.pop_front();
            logOverflow = fDropped == 0;
            ++fDropped;
        }
        fWaiting.push_back({iURL, std::move(iStatement)});
    }
    fWake.notify_all();
    // Logged after the lock is released, so a slow log holds up neither the writer thread nor
    // other callers.
    if (logOverflow)
        Log(lcError, Tr("%1: %2 events wait for the database; the oldest are dropped from now on")
                         .arg(fCaption)
                         .arg(cMaxWaiting));
}

int TDatabaseLogWriter::WaitingCount() const
{
    std::lock_guard lock(fLock);
    return int(fWaiting.size());
}

void TDatabaseLogWriter::Run()
{
    int retryMs = cFirstRetryMs;
    for (;;) {
        TEntry entry;
        {
            std::unique_lock lock(fLock);
            fWake.wait(lock, [&] { return fStop || !fWaiting.empty(); });
            // Tested before the queue is looked at, so a stop leaves the waiting statements to the
            // destructor's count instead of writing them first.
            if (fStop)
                return;
            // A copy: the front stays queued until it is written.
            entry = fWaiting.front();
        }
        QString error;
        const TResult result = Write(entry, error);
        if (result == TResult::ServerAway) {
            bool logOutage = false;
            {
                std::lock_guard lock(fLock);
                // Only the first failed attempt of an outage is logged; the retries after it stay
                // silent.
                logOutage = !fOutage;
                fOutage = true;
            }
            if (logOutage)
                Log(lcError, Tr("%1: the database cannot be reached (%2); events wait until it is back")
                                 .arg(fCaption, error));
            if (!Pause(retryMs))
                return;
            // Doubled after the pause, so the waits run 1, 2, 4, 8 and 16 seconds and then stay at
            // 30.
            retryMs = std::min(retryMs * 2, cMaxRetryMs);
            continue;
        }
        // A refusal counts as well as a success here, since both show that the server answers.
        retryMs = cFirstRetryMs;
        bool logBack = false;
        int dropped = 0;
        int waiting = 0;
        {
            std::lock_guard lock(fLock);
            // Enqueue may have dropped the front meanwhile (a full queue):
            // only the entry just written goes.
            if (!fWaiting.empty() && fWaiting.front().Statement.SQL == entry.Statement.SQL
                && fWaiting.front().Statement.Values == entry.Statement.Values)
                fWaiting.pop_front();
            if (fOutage) {
                logBack = true;
                dropped = fDropped;
                // Counted after the removal above, so the statement just dealt with is not
                // included.
                waiting = int(fWaiting.size());
                fOutage = false;
                fDropped = 0;
            }
        }
        if (result == TResult::Refused)
            Log(lcError, Tr("%1: %2").arg(fCaption, error));
        if (logBack)
            Log(dropped > 0 ? lcError : lcInfo,
                Tr("%1: the database is back; %2 waiting events follow, %3 were dropped")
                    .arg(fCaption)
                    .arg(waiting)
                    .arg(dropped));
    }
}

TDatabaseLogWriter::TResult TDatabaseLogWriter::Write(const TEntry& iEntry, QString& oError)
{
    if (fConnection && fConnectionURL == iEntry.URL) {
        try {
            Execute(iEntry.Statement);
            return TResult::Written;
        } catch (const Exception&) {
            // The server may have closed the idle connection: once more on a new one.
        }
    }
    // Let go before connecting, so that a failed Connect leaves no connection and the next attempt
    // starts with a new one.
    fConnection.Reset();
    try {
        Connect(iEntry.URL);
    } catch (const Exception& e) {
        oError = e.Message();
        return TResult::ServerAway;
    }
    try {
        Execute(iEntry.Statement);
        return TResult::Written;
    } catch (const Exception& e) {
        oError = e.Message();
    }
    // Refused on a connection just made: the statement's fault, unless the
    // server went meanwhile.
    if (!fConnection || !fConnection->PingServer()) {
        // The entry stays queued as ServerAway, and the retry must not begin on this dead
        // connection.
        fConnection.Reset();
        return TResult::ServerAway;
    }
    return TResult::Refused;
}

void TDatabaseLogWriter::Connect(const QString& iURL)
{
    const TRef<ISQLConnection> connection = CreateSQLConnection(iURL);
    // Set before the connection is stored: if this raises, fConnection stays empty and Write
    // reports the server as away.
    connection->SetStatementTimeout(cStatementTimeoutMs);
    fConnection = connection;
    fConnectionURL = iURL;
}

void TDatabaseLogWriter::Execute(const TBoundLogStatement& iStatement)
{
    // Prepared anew for each entry. The values are bound as strings under the marker names without
    // the colon, "p1" for index 0.
    const TRef<ISQLPreparedStatement> prepared = fConnection->PrepareStatement(iStatement.SQL);
    for (int index = 0; index < iStatement.Values.size(); ++index)
        prepared->SetStringByName(QStringLiteral("p%1").arg(index + 1), iStatement.Values.at(index));
    prepared->ExecuteUpdatePrepared();
}

bool TDatabaseLogWriter::Pause(int iMs)
{
    std::unique_lock lock(fLock);
    // Enqueue signals the same condition, but only fStop ends the wait early, so new events do not
    // shorten the pause. wait_for returns the condition's value, hence the negation.
    return !fWake.wait_for(lock, std::chrono::milliseconds(iMs), [&] { return fStop; });
}

void TDatabaseLogWriter::Log(TLogCategory iCategory, const QString& iText) const
{
    if (ISystemLog* log = fInstance->GetSystemLog())
        log->Log(iCategory, iText);
}
