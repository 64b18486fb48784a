#pragma once

// TRESTRequestQueue: a queue of its own for request handlers that may run
// long or loop (background scripts), so that they take no thread of the
// REST server. One worker thread, made at the first job, runs the jobs in
// order; at most iMaxWaiting jobs wait beside the one running, and a post
// beyond that is refused (the server answers 503). A job that waited longer
// than iMaxWaitMs, or that is cancelled while it waits, is handed its
// outcome instead of running; the job running while the queue is cancelled
// sees StopFlag() set and should end at once. Thread-safe.
//
// TRESTDeferral: how a REST handler moves the rest of a request onto such a
// queue. A handler that finds the deferral in its request and must not run
// on the thread it was called on names its queue (Defer) and returns
// without answering; the server then goes on with the same stage on the
// queue's thread, where the handler sees Current equal to its queue and
// does its work. ResumeAt is the handler's own mark of where in the stage
// it stopped (the REST remote: the plug-in that deferred), 0 at the start
// of every stage.

#include "Foundation/SimpleThread.h"

#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class TRESTRequestQueue
{
public:
    enum class TOutcome
    {
        Run,       // run the handler
        TimedOut,  // waited longer than the queue's limit
        Cancelled, // the queue was cancelled (the server stops)
    };
    using TJob = std::function<void(TOutcome iOutcome)>;

    TRESTRequestQueue(QString iName, int iMaxWaiting, int iMaxWaitMs);
    // Cancels what is there and waits for the worker.
    ~TRESTRequestQueue();
    TRESTRequestQueue(const TRESTRequestQueue&) = delete;
    TRESTRequestQueue& operator=(const TRESTRequestQueue&) = delete;

    // False (the job dropped, never called) when iMaxWaiting jobs wait already.
    bool Post(TJob iJob);
    // The waiting jobs run with Cancelled; the running one gets its stop
    // flag set. Jobs posted afterwards run normally.
    void CancelAll();
    // Set while the running job was cancelled.
    const std::atomic<bool>& StopFlag() const { return fStop; }
    const QString& Name() const { return fName; }
    int MaxWaiting() const { return fMaxWaiting; }

private:
    struct TEntry
    {
        TJob Job;
        QElapsedTimer Waiting;
        bool Cancelled = false;
    };
    void Work();

    const QString fName;
    const int fMaxWaiting;
    const int fMaxWaitMs;
    std::mutex fLock;
    std::deque<TEntry> fJobs;
    bool fClosing = false;
    bool fRunning = false;
    std::atomic<bool> fStop{false};
    std::unique_ptr<TSimpleThread> fWorker;
};

struct TRESTDeferral
{
    // Set by a handler: the queue the request goes on with.
    TRESTRequestQueue* Queue = nullptr;
    // The queue the request runs on now; null on a server thread.
    TRESTRequestQueue* Current = nullptr;
    int ResumeAt = 0;

    // Asks for iQueue; false when the request runs there already (the
    // handler then does its work).
    bool Defer(TRESTRequestQueue* iQueue)
    {
        if (iQueue == Current)
            return false;
        Queue = iQueue;
        return true;
    }
};
