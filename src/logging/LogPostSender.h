#pragma once

// The HTTP posts of an item log output, sent one at a time on a thread of
// their own so that a slow server never holds up the shared "Logging"
// thread. At most a given number wait; a post beyond that, and a post that
// fails, is reported in the system log and dropped.

#include "Foundation/AsyncQueue.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <utility>

class IInstanceData;

// "HTTP call to <URL> failed: <message>" in the system log (the URL without
// its credentials).
void LogFailedHTTPCall(IInstanceData* iInstance, const QString& iURL, const QString& iMessage);

// Posts iBody and waits for the answer; a failure goes to the system log.
void PostOrLogFailure(IInstanceData* iInstance, const QString& iURL, const QByteArray& iBody,
                        const QString& iContentType);

template <class TPost>
class TLogPostSender
{
public:
    // iSend runs on the sender's thread, once per post.
    TLogPostSender(IInstanceData* iInstance, const QString& iThreadName, int iMaxPending,
                   std::function<void(const TPost&)> iSend)
        : fInstance(iInstance), fMaxPending(iMaxPending), fSend(std::move(iSend)), fQueue(true, iThreadName)
    {
        fQueue.SetOnProcessItem([this](TAsyncQueue<TPost>&, const TPost& iPost, bool&) {
            --fPending;
            fSend(iPost);
        });
        fQueue.Start();
    }
    // Waits for the post being sent; those still waiting are dropped.
    ~TLogPostSender() = default;
    TLogPostSender(const TLogPostSender&) = delete;
    TLogPostSender& operator=(const TLogPostSender&) = delete;

    // The post's URL names the target in the error when too many wait.
    void Post(TPost iPost)
    {
        if (fPending.load() >= fMaxPending) {
            LogFailedHTTPCall(fInstance, iPost.URL, QStringLiteral("Too many HTTP calls are waiting"));
            return;
        }
        ++fPending;
        fQueue.Enqueue(std::move(iPost));
    }

private:
    IInstanceData* fInstance;
    const int fMaxPending;
    std::function<void(const TPost&)> fSend;
    std::atomic<int> fPending{0};
    // Last: its thread ends before the members it uses go.
    TAsyncQueue<TPost> fQueue;
};
