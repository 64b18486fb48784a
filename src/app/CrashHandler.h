#pragma once

// The crash reporter: on SIGSEGV, SIGABRT, SIGBUS or SIGFPE a report with
// the signal, the program version, a backtrace and the prepared sections
// ("audio", "filemanager") is appended to the bug report file, then the
// signal takes its default course. The file is opened when the handler is
// installed; the handler itself only makes async-signal-safe calls
// (write, backtrace_symbols_fd on a preloaded unwinder, signal, raise) on
// buffers prepared beforehand, on an alternate stack so a stack overflow
// is reported too.
//
// The freeze watchdog: a thread that writes a report line when the event
// loop has not pinged it for the freeze time-out.

#include <QByteArray>
#include <QString>

#include <memory>

class QTimer;

// Opens iFile (created user-only, appended to) and installs the handlers.
// False when the file cannot be opened (nothing is installed then).
// iHeader and iSections are copied and written as they are.
bool InstallCrashHandler(const QString& iFile, const QByteArray& iHeader, const QByteArray& iSections);
// Restores the previous handlers and closes the file.
void UninstallCrashHandler();

class TFreezeWatchdog
{
public:
    // iTimeoutSeconds 0 or less: no watchdog.
    TFreezeWatchdog(const QString& iFile, int iTimeoutSeconds);
    ~TFreezeWatchdog();
    TFreezeWatchdog(const TFreezeWatchdog&) = delete;
    TFreezeWatchdog& operator=(const TFreezeWatchdog&) = delete;

private:
    struct TState;
    std::shared_ptr<TState> fState;
    std::unique_ptr<QTimer> fTimer;
};
