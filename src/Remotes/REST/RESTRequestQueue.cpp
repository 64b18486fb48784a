#include "Remotes/REST/RESTRequestQueue.h"

#include <QtGlobal>

#include <exception>

TRESTRequestQueue::TRESTRequestQueue(QString iName, int iMaxWaiting, int iMaxWaitMs)
    : fName(std::move(iName)), fMaxWaiting(std::max(iMaxWaiting, 0)), fMaxWaitMs(iMaxWaitMs)
{
}

TRESTRequestQueue::~TRESTRequestQueue()
{
    {
        std::lock_guard lock(fLock);
        for (TEntry& entry : fJobs)
            entry.Cancelled = true;
        fStop = true;
        fClosing = true;
    }
    // The worker runs out the cancelled jobs, then ends.
    if (fWorker)
        fWorker->SignalEvent();
    fWorker.reset();
}

bool TRESTRequestQueue::Post(TJob iJob)
{
    {
        std::lock_guard lock(fLock);
        if (fClosing || qsizetype(fJobs.size()) + (fRunning ? 0 : -1) >= fMaxWaiting)
            return false;
        TEntry entry;
        entry.Job = std::move(iJob);
        entry.Waiting.start();
        fJobs.push_back(std::move(entry));
        if (!fWorker) {
            // Started once it is in place: the body reads fWorker.
            fWorker = std::make_unique<TSimpleThread>(true, [this] { Work(); }, fName);
            fWorker->Start();
        }
    }
    fWorker->SignalEvent();
    return true;
}

void TRESTRequestQueue::CancelAll()
{
    std::lock_guard lock(fLock);
    for (TEntry& entry : fJobs)
        entry.Cancelled = true;
    if (fRunning)
        fStop = true;
}

void TRESTRequestQueue::Work()
{
    for (;;) {
        TEntry entry;
        {
            std::lock_guard lock(fLock);
            fRunning = false;
            if (fJobs.empty() && fClosing)
                return;
            if (!fJobs.empty()) {
                entry = std::move(fJobs.front());
                fJobs.pop_front();
                fRunning = true;
                // A cancel reaches the jobs waiting then and the one running
                // then; the next one starts afresh.
                fStop = entry.Cancelled;
            }
        }
        if (!entry.Job) {
            fWorker->WaitForEvent(1000);
            continue;
        }
        TOutcome outcome = TOutcome::Run;
        if (entry.Cancelled)
            outcome = TOutcome::Cancelled;
        else if (fMaxWaitMs > 0 && entry.Waiting.elapsed() > fMaxWaitMs)
            outcome = TOutcome::TimedOut;
        try {
            entry.Job(outcome);
        } catch (const std::exception& e) {
            // Jobs answer their own errors; this one broke that rule.
            qWarning("%s: %s", qUtf8Printable(fName), e.what());
        }
    }
}
