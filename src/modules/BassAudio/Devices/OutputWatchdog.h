#pragma once

// The watch over a device output: whether its driver gave up, and whether
// it renders as many frames as the wall clock says it should. An output
// found dead hands its mixer to the no-audio device (so its players still
// run to their ends) and is reopened with a growing pause between tries.
//
// TOutputHealth is the judgement alone (no clock, no thread, no lock);
// TOutputWatchdog is the thread that asks its owner to look, every poll.

#include "Foundation/SimpleThread.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>

struct TOutputWatchdogTiming
{
    // Between two looks, ms.
    int PollMs = 100;
    // An output that falls this far behind the wall clock (or renders
    // nothing for this long) is dead, ms.
    int StallMs = 2000;
    // The first pause before a reopen, doubled after every failure up to MaxRetryMs.
    int FirstRetryMs = 1000;
    int MaxRetryMs = 30000;
    // An output that has run this long again starts over with FirstRetryMs.
    int HealthyMs = 30000;

    // The pause after an output failed, when the last one was iRetryMs (0: none yet).
    int RetryAfterFailureMs(int iRetryMs) const
    {
        return iRetryMs > 0 ? std::min(iRetryMs * 2, MaxRetryMs) : FirstRetryMs;
    }
    // The pause after a reopen failed.
    int RetryAfterFailedReopenMs(int iRetryMs) const
    {
        return std::min(std::max(iRetryMs, FirstRetryMs) * 2, MaxRetryMs);
    }
};

class TOutputHealth
{
public:
    // iRecords: an input, whose frames are recorded rather than rendered.
    explicit TOutputHealth(int iStallMs = TOutputWatchdogTiming().StallMs, bool iRecords = false)
        : fStallMs(iStallMs), fRecords(iRecords)
    {
    }

    // The output (re)started at iNowMs with iFrames rendered so far.
    void Start(qint64 iNowMs, quint64 iFrames, quint32 iRate);
    // Empty while the output is alive, else why it is dead.
    QString Check(qint64 iNowMs, quint64 iFrames, bool iDriverFailed, const QString& iDriverReason) const;
    // Milliseconds since Start.
    qint64 RunningMs(qint64 iNowMs) const { return iNowMs - fStartMs; }

private:
    int fStallMs;
    bool fRecords;
    qint64 fStartMs = 0;
    quint64 fStartFrames = 0;
    quint32 fRate = 1;
};

// What a watched device keeps between looks, under the device's lock: the
// health of what runs, and the pauses before a device taken off is tried
// again.
struct TWatchedDevice
{
    explicit TWatchedDevice(const TOutputWatchdogTiming& iTiming, bool iRecords = false)
        : Timing(iTiming), Health(iTiming.StallMs, iRecords)
    {
    }

    // The device (re)started at iNowMs with iFrames delivered so far.
    void Started(qint64 iNowMs, quint64 iFrames, quint32 iRate)
    {
        Health.Start(iNowMs, iFrames, iRate);
        Stopped = false;
    }
    // Found running well at iNowMs: after HealthyMs the pauses start over.
    void Running(qint64 iNowMs)
    {
        if (RetryMs > 0 && Health.RunningMs(iNowMs) >= Timing.HealthyMs)
            RetryMs = 0;
    }
    // Taken off at iNowMs; the pause before the reopen, ms.
    int TakenOff(qint64 iNowMs)
    {
        ++Failovers;
        Stopped = true;
        RetryMs = Timing.RetryAfterFailureMs(RetryMs);
        RetryAtMs = iNowMs + RetryMs;
        return RetryMs;
    }
    bool ReopenDue(qint64 iNowMs) const { return Stopped && iNowMs >= RetryAtMs; }
    void Reopened() { ++Reopens; }
    // The reopen at iNowMs failed; the pause before the next, ms.
    int ReopenFailed(qint64 iNowMs)
    {
        RetryMs = Timing.RetryAfterFailedReopenMs(RetryMs);
        RetryAtMs = iNowMs + RetryMs;
        return RetryMs;
    }
    // Closed, or gone from the system: nothing to reopen.
    void Forget()
    {
        Stopped = false;
        RetryMs = 0;
    }

    const TOutputWatchdogTiming Timing;
    TOutputHealth Health;
    bool Stopped = false; // taken off by the watchdog, waiting for a reopen
    qint64 RetryAtMs = 0;
    int RetryMs = 0;
    int Failovers = 0;
    int Reopens = 0;
};

// A thread ("<prefix> <name>") that calls its look every PollMs until
// it goes. The look runs on that thread only; the owner destroys the
// watchdog outside any lock the look takes.
class TOutputWatchdog
{
public:
    TOutputWatchdog(const QString& iName, int iPollMs, std::function<void()> iLook,
                    const QString& iThreadPrefix = QStringLiteral("OutputWatchdog"));
    ~TOutputWatchdog();
    TOutputWatchdog(const TOutputWatchdog&) = delete;
    TOutputWatchdog& operator=(const TOutputWatchdog&) = delete;

    // Looks at once.
    void Wake();

private:
    const int fPollMs;
    const std::function<void()> fLook;
    // Declared last: stopped before what its body uses goes.
    std::unique_ptr<TSimpleThread> fThread;
    TSimpleThread* fSelf = nullptr;
};
