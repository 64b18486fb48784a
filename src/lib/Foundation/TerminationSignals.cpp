/*
 * Turns SIGINT and SIGTERM into an event-loop callback, keeping the socket pair and in-handler
 * callback at file level because a signal handler receives no object pointer.
 */
#include "Foundation/TerminationSignals.h"

#include "Foundation/Exceptions.h"

#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

namespace {

int sPipe[2] = {-1, -1};
void (*sInHandler)() = nullptr;

} // namespace

TTerminationSignalWatcher::TTerminationSignalWatcher(std::function<void()> iOnSignal, void (*iInHandler)())
    : fOnSignal(std::move(iOnSignal))
{
    sInHandler = iInHandler;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sPipe) != 0)
        throw EMessage(QStringLiteral("Cannot watch for termination signals"));
    fNotifier = std::make_unique<QSocketNotifier>(sPipe[1], QSocketNotifier::Read);
    QObject::connect(fNotifier.get(), &QSocketNotifier::activated, [this] {
        // Takes one byte per activation, so two queued bytes lead to two fOnSignal calls.
        char byte = 0;
        (void)!::read(sPipe[1], &byte, 1);
        if (fOnSignal)
            fOnSignal();
    });
    // Installed last, once the socket pair and notifier that Handle relies on exist.
    struct sigaction action = {};
    action.sa_handler = &TTerminationSignalWatcher::Handle;
    sigemptyset(&action.sa_mask);
    // A blocking read interrupted by the signal resumes instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &fOldInt);
    sigaction(SIGTERM, &action, &fOldTerm);
}

TTerminationSignalWatcher::~TTerminationSignalWatcher()
{
    // Restored before the descriptors close, so later signals no longer reach Handle.
    sigaction(SIGINT, &fOldInt, nullptr);
    sigaction(SIGTERM, &fOldTerm, nullptr);
    fNotifier.reset();
    ::close(sPipe[0]);
    ::close(sPipe[1]);
    sPipe[0] = sPipe[1] = -1;
    sInHandler = nullptr;
}

void TTerminationSignalWatcher::Handle(int)
{
    if (sInHandler)
        sInHandler();
    const char byte = 1;
    if (sPipe[0] >= 0)
        (void)!::write(sPipe[0], &byte, 1);
}
