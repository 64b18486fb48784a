/*
 * Reports two kinds of failure to a file: a fatal signal and a main thread that stops answering.
 * For crashes, installation opens the file and prepares the buffers, and the signal handler then
 * only writes them out before letting the signal end the process. For freezes, a timer on the
 * event loop stores the time of its last tick, and a separate thread compares that with the clock
 * about once a second. The two parts share no state.
 */
#include "CrashHandler.h"

#include "Foundation/FileTools.h"

#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int cSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE};
constexpr int cMaxFrames = 64;
constexpr std::size_t cAltStackSize = 64 * 1024;

// -1 means not installed; the handler then writes nothing and UninstallCrashHandler returns at
// once.
int sReportFile = -1;
// Prepared at installation; the handler only reads them.
QByteArray* sHeader = nullptr;
QByteArray* sSections = nullptr;
struct sigaction sOldActions[std::size(cSignals)];
void* sAltStack = nullptr;
std::atomic_flag sInHandler = ATOMIC_FLAG_INIT;

// A write may take only part of the data: if 4 of 10 bytes go out, the loop goes on at byte 4 with
// 6 left. It gives up when a write fails or takes nothing.
void WriteAll(int iFile, const char* iData, std::size_t iSize)
{
    while (iSize > 0) {
        const ssize_t written = ::write(iFile, iData, iSize);
        if (written <= 0)
            return;
        iData += written;
        iSize -= std::size_t(written);
    }
}

void WriteText(int iFile, const char* iText) { WriteAll(iFile, iText, std::strlen(iText)); }

// The signal's name without strsignal (not async-signal-safe).
const char* SignalName(int iSignal)
{
    switch (iSignal) {
    case SIGSEGV: return "SIGSEGV (segmentation fault)";
    case SIGABRT: return "SIGABRT (abort)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    default: return "signal";
    }
}

// The signal is blocked while its handler runs, so the raise at the end stays pending and takes
// the default action once the handler returns.
void HandleCrash(int iSignal)
{
    // A second crash inside the handler goes straight to the default.
    if (!sInHandler.test_and_set() && sReportFile >= 0) {
        WriteText(sReportFile, "\n==== Kestrova bug report ====\nException: ");
        WriteText(sReportFile, SignalName(iSignal));
        WriteText(sReportFile, "\n");
        if (sHeader)
            WriteAll(sReportFile, sHeader->constData(), std::size_t(sHeader->size()));
        WriteText(sReportFile, "\nBacktrace:\n");
        void* frames[cMaxFrames];
        const int count = ::backtrace(frames, cMaxFrames);
        ::backtrace_symbols_fd(frames, count, sReportFile);
        if (sSections)
            WriteAll(sReportFile, sSections->constData(), std::size_t(sSections->size()));
        WriteText(sReportFile, "==== end of report ====\n");
        ::fsync(sReportFile);
    }
    ::signal(iSignal, SIG_DFL);
    ::raise(iSignal);
}

} // namespace

bool InstallCrashHandler(const QString& iFile, const QByteArray& iHeader, const QByteArray& iSections)
{
    // Without this, a second installation would save HandleCrash itself as the previous handler.
    UninstallCrashHandler();
    const int file = ::open(QFile::encodeName(iFile).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    sReportFile = file;
    sHeader = new QByteArray(iHeader);
    sSections = new QByteArray(iSections);
    // The first backtrace loads the unwinder, which allocates: not in the handler.
    void* frames[4];
    (void)::backtrace(frames, 4);
    // sigaltstack holds for the calling thread only, so the installation belongs on the thread
    // whose stack overflow is to be reported.
    sAltStack = ::operator new(cAltStackSize);
    stack_t stack = {};
    stack.ss_sp = sAltStack;
    stack.ss_size = cAltStackSize;
    ::sigaltstack(&stack, nullptr);
    // The handlers go in last, when the file and buffers they read are ready. sOldActions uses the
    // same index as cSignals.
    for (std::size_t index = 0; index < std::size(cSignals); ++index) {
        struct sigaction action = {};
        action.sa_handler = &HandleCrash;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        ::sigaction(cSignals[index], &action, &sOldActions[index]);
    }
    return true;
}

void UninstallCrashHandler()
{
    if (sReportFile < 0)
        return;
    // The old handlers return before the file is closed and the buffers are freed, so that a crash
    // from here on does not reach them.
    for (std::size_t index = 0; index < std::size(cSignals); ++index)
        ::sigaction(cSignals[index], &sOldActions[index], nullptr);
    ::close(sReportFile);
    sReportFile = -1;
    delete sHeader;
    sHeader = nullptr;
    delete sSections;
    sSections = nullptr;
    // The alternate stack stays: a thread may still be on it.
}

// Shared by the watchdog, its timer and its thread. Lock guards Stop; LastPing is atomic because
// the timer writes it without the lock.
struct TFreezeWatchdog::TState
{
    std::mutex Lock;
    std::condition_variable Wake;
    bool Stop = false;
    std::atomic<qint64> LastPing{0};
    std::thread Thread;
};

namespace {

qint64 NowMs()
{
    // The steady clock does not jump when the system time is set, which would otherwise look like
    // a freeze or hide one.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TFreezeWatchdog::TFreezeWatchdog(const QString& iFile, int iTimeoutSeconds)
{
    if (iTimeoutSeconds <= 0)
        return;
    fState = std::make_shared<TState>();
    // Set before the thread starts: measured from 0, the silence would pass the time-out at the
    // first check.
    fState->LastPing = NowMs();
    fTimer = std::make_unique<QTimer>();
    fTimer->setInterval(1000);
    QObject::connect(fTimer.get(), &QTimer::timeout, [state = fState] { state->LastPing = NowMs(); });
    fTimer->start();
    const qint64 timeout = qint64(iTimeoutSeconds) * 1000;
    fState->Thread = std::thread([state = fState, iFile, timeout] {
        bool reported = false;
        std::unique_lock<std::mutex> lock(state->Lock);
        while (!state->Stop) {
            // Waking early does no harm, as the silence is measured anew. With a time-out of 10 s,
            // 9,400 ms is still fine and 10,200 ms is reported as 10 s. The flag then holds back
            // further reports until a ping brings the silence below the time-out, so each freeze
            // gives one report.
            state->Wake.wait_for(lock, std::chrono::seconds(1));
            const qint64 silent = NowMs() - state->LastPing;
            if (silent < timeout) {
                reported = false;
                continue;
            }
            if (reported)
                continue;
            reported = true;
            QFile file(iFile);
            if (file.open(QIODevice::WriteOnly | QIODevice::Append))
                file.write(QStringLiteral("\n==== Kestrova freeze report ====\n%1: the main thread has not answered for "
                                          "%2 s\n")
                               .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                               .arg(silent / 1000)
                               .toUtf8());
        }
    });
}

TFreezeWatchdog::~TFreezeWatchdog()
{
    if (!fState)
        return;
    fTimer.reset();
    {
        // Under the lock the thread cannot be between testing Stop and starting to wait, where it
        // would miss the notification and sleep out its second.
        const std::lock_guard<std::mutex> lock(fState->Lock);
        fState->Stop = true;
    }
    fState->Wake.notify_all();
    // The state holds the thread object, and destroying a std::thread not yet joined ends the
    // program.
    fState->Thread.join();
}
