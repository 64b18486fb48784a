#pragma once

// Collects what arrives on other threads and lets a test wait for it with a
// deadline.

#include "Classes/Messaging/MessageDispatcher.h"

#include <QList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

template <class T>
class TRecorder
{
public:
    void Append(const T& iItem)
    {
        {
            std::lock_guard lock(fLock);
            fItems.append(iItem);
        }
        fChanged.notify_all();
    }

    // A list of its own: one sharing the recorder's buffer would copy it on
    // the caller's first non-const access while another thread appends.
    QList<T> Items() const
    {
        std::lock_guard lock(fLock);
        return QList<T>(fItems.cbegin(), fItems.cend());
    }

    qsizetype Count() const
    {
        std::lock_guard lock(fLock);
        return fItems.size();
    }

    // False when fewer than iCount items arrived within iTimeout.
    bool WaitForCount(qsizetype iCount, std::chrono::milliseconds iTimeout = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(fLock);
        return fChanged.wait_for(lock, iTimeout, [&] { return fItems.size() >= iCount; });
    }

private:
    mutable std::mutex fLock;
    mutable std::condition_variable fChanged;
    QList<T> fItems;
};

// Waits until iHandle has left the bus (a post to it fails), i.e. its queue's
// destruction has begun. False when that did not happen within 10 s.
inline bool WaitUntilUnregistered(IMessageDispatcher& iDispatcher, TMessageHandle iHandle)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (iDispatcher.PostMessage(iHandle, TMessageRec())) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}
