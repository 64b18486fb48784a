#pragma once

// Watches for SIGTERM and SIGINT while it lives and runs iOnSignal on the
// thread that made it (the GUI thread's event loop): the signal handler
// only writes a byte into a socket pair whose other end the loop watches,
// so nothing but that write happens inside the handler. One watcher at a
// time; the previous handlers come back when it goes.

#include <QObject>

#include <functional>
#include <memory>

#include <csignal>

class QSocketNotifier;

class TTerminationSignalWatcher
{
public:
    explicit TTerminationSignalWatcher(std::function<void()> iOnSignal);
    ~TTerminationSignalWatcher();
    TTerminationSignalWatcher(const TTerminationSignalWatcher&) = delete;
    TTerminationSignalWatcher& operator=(const TTerminationSignalWatcher&) = delete;

private:
    static void Handle(int);

    std::function<void()> fOnSignal;
    std::unique_ptr<QSocketNotifier> fNotifier;
    struct sigaction fOldInt = {};
    struct sigaction fOldTerm = {};
};
