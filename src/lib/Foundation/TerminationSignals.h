#pragma once

// Watches for SIGTERM and SIGINT while it lives and runs iOnSignal on the
// thread that made it (the GUI thread's event loop): the signal handler
// runs iInHandler (which must be async-signal-safe) and writes a byte into
// a socket pair whose other end the loop watches. One watcher at a time;
// the previous handlers come back when it goes.

#include <QObject>

#include <functional>
#include <memory>

#include <csignal>

class QSocketNotifier;

class TTerminationSignalWatcher
{
public:
    explicit TTerminationSignalWatcher(std::function<void()> iOnSignal, void (*iInHandler)() = nullptr);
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
