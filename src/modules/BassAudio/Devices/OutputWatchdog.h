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
    explicit TOutputHealth(int iStallMs = TOutputWatchdogTiming().StallMs) : fStallMs(iStallMs) {}

    // The output (re)started at iNowMs with iFrames rendered so far.
    void Start(qint64 iNowMs, quint64 iFrames, quint32 iRate);
    // Empty while the output is alive, else why it is dead.
    QString Check(qint64 iNowMs, quint64 iFrames, bool iDriverFailed, const QString& iDriverReason) const;
    // Milliseconds since Start.
    qint64 RunningMs(qint64 iNowMs) const { return iNowMs - fStartMs; }

private:
    int fStallMs;
    qint64 fStartMs = 0;
    quint64 fStartFrames = 0;
    quint32 fRate = 1;
};

// A thread ("OutputWatchdog <name>") that calls its look every PollMs until
// it goes. The look runs on that thread only; the owner destroys the
// watchdog outside any lock the look takes.
class TOutputWatchdog
{
public:
    TOutputWatchdog(const QString& iName, int iPollMs, std::function<void()> iLook);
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
