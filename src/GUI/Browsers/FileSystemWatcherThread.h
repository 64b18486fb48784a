#pragma once

// TFileSystemWatcherThread ("FileSystemWatcher"): watches a folder (with
// iSubtree its subfolders too, new ones included) for names that come,
// go or are renamed, through inotify, and queues iOnChange to the GUI
// thread for each batch of changes it reads. It touches nothing else.
//
// The queued calls are posted to a receiver object the watcher owns on the
// GUI thread: Stop ends the thread, and destroying the watcher deletes the
// receiver, which drops every call still queued, so none runs after the
// watcher (and the tree that made it) is gone. A folder that cannot be
// watched ends the thread at once (no calls).
//
// Made, stopped and destroyed on the GUI thread.

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

class TFileSystemWatcherThread
{
public:
    // Started at once.
    TFileSystemWatcherThread(const QString& iPath, std::function<void()> iOnChange, bool iSubtree);
    // Stops first.
    ~TFileSystemWatcherThread();
    TFileSystemWatcherThread(const TFileSystemWatcherThread&) = delete;
    TFileSystemWatcherThread& operator=(const TFileSystemWatcherThread&) = delete;

    // Marks it terminated, wakes it and waits for it to end.
    void Stop();
    // Whether the thread is watching (false once it gave up or stopped).
    bool IsWatching() const { return fWatching.load(); }
    const QString& Path() const { return fPath; }
    bool Subtree() const { return fSubtree; }

private:
    void Execute();

    const QString fPath;
    const bool fSubtree;
    std::function<void()> fOnChange;
    std::unique_ptr<QObject> fReceiver;
    // The stop event (an eventfd): written once by Stop.
    int fStopEvent = -1;
    std::atomic<bool> fTerminated{false};
    std::atomic<bool> fWatching{false};
    std::thread fThread;
};
