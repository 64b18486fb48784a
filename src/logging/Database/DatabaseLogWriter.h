#pragma once

// The writer of one SQL log output: its statements run in order on a thread
// of its own ("SQL log <caption>"), so a slow or absent database server
// never holds up the shared "Logging" thread nor any other output.
//
// The writer owns the output's connection. A statement that fails is tried
// once more on a new connection (the server may have closed an idle one).
// When no connection can be made the server is away: the statements wait,
// in order, and the writer tries again after a pause growing from 1 s to
// 30 s; everything waiting is written once the server is back. At most
// cMaxWaiting statements wait: past that the oldest goes, and the system log
// says so once per outage. A statement the server refuses on a working
// connection is its own fault: it is logged and dropped.
//
// Deadlines: a connection gives up after 10 s (the connection layer's
// time-out) and a statement after cStatementTimeoutMs, so stopping the
// writer waits at most for one call.

#include "Foundation/SystemLogEntry.h"
#include "logging/Database/DatabaseLogInterface.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class IInstanceData;

class TDatabaseLogWriter
{
public:
    static constexpr int cMaxWaiting = 1000;
    static constexpr int cStatementTimeoutMs = 10000;
    static constexpr int cFirstRetryMs = 1000;
    static constexpr int cMaxRetryMs = 30000;

    // iCaption names the output in the thread's name and the log lines.
    TDatabaseLogWriter(IInstanceData* iInstance, const QString& iCaption);
    // Stops after the running call; what still waits is logged as lost.
    ~TDatabaseLogWriter();
    TDatabaseLogWriter(const TDatabaseLogWriter&) = delete;
    TDatabaseLogWriter& operator=(const TDatabaseLogWriter&) = delete;

    // Any thread; returns at once.
    void Enqueue(const QString& iURL, TBoundLogStatement iStatement);
    // Statements not written yet (the running one included).
    int WaitingCount() const;

private:
    struct TEntry
    {
        QString URL;
        TBoundLogStatement Statement;
    };
    enum class TResult
    {
        Written,
        Refused,
        ServerAway
    };

    void Run();
    TResult Write(const TEntry& iEntry, QString& oError);
    void Execute(const TBoundLogStatement& iStatement);
    void Connect(const QString& iURL);
    void Log(TLogCategory iCategory, const QString& iText) const;
    // Waits iMs or until stopped; false when stopped.
    bool Pause(int iMs);

    IInstanceData* const fInstance;
    const QString fCaption;
    mutable std::mutex fLock;
    std::condition_variable fWake;
    std::deque<TEntry> fWaiting;
    bool fStop = false;
    // Under fLock: statements dropped in this outage, and whether the
    // outage was logged.
    int fDropped = 0;
    bool fOutage = false;
    // The writer thread's own.
    TRef<ISQLConnection> fConnection;
    QString fConnectionURL;
    // Last: the thread ends before what it uses goes.
    std::thread fThread;
};
