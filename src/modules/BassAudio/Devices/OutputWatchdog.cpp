/*
 * Judges whether a device keeps pace with the wall clock, and runs the thread that polls for it.
 * Start records a baseline of time and frames, against which Check measures progress. The thread
 * only calls its owner's look, then sleeps until the next poll or a Wake.
 */
#include "OutputWatchdog.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

// ---- TOutputHealth ----

void TOutputHealth::Start(qint64 iNowMs, quint64 iFrames, quint32 iRate)
{
    fStartMs = iNowMs;
    fStartFrames = iFrames;
    // At least 1, since Check divides by it.
    fRate = qMax<quint32>(1, iRate);
}

QString TOutputHealth::Check(qint64 iNowMs, quint64 iFrames, bool iDriverFailed, const QString& iDriverReason) const
{
    if (iDriverFailed)
        return iDriverReason;
    const qint64 elapsedMs = qMax<qint64>(0, iNowMs - fStartMs);
    // At 48000 Hz, 144000 frames since Start are 3000 ms; after 5000 ms that is 2000 ms behind,
    // dead with a 2000 ms limit.
    const qint64 renderedMs = qint64((iFrames - fStartFrames) * 1000 / fRate);
    // Ahead is fine (a device fills its buffer first); behind by the stall
    // time is not: the device stopped, or its clock is not the wall's.
    if (elapsedMs - renderedMs < fStallMs)
        return {};
    if (renderedMs == 0)
        return (fRecords ? Tr("it recorded nothing for %1 ms") : Tr("it rendered nothing for %1 ms")).arg(elapsedMs);
    return (fRecords ? Tr("it recorded %1 ms of audio in %2 ms") : Tr("it rendered %1 ms of audio in %2 ms"))
        .arg(renderedMs)
        .arg(elapsedMs);
}

// ---- TOutputWatchdog ----

TOutputWatchdog::TOutputWatchdog(const QString& iName, int iPollMs, std::function<void()> iLook,
                                 const QString& iThreadPrefix)
    : fPollMs(qMax(1, iPollMs)), fLook(std::move(iLook))
{
    fThread = std::make_unique<TSimpleThread>(
        true,
        [this] {
            while (!fSelf->IsTerminated()) {
                fLook();
                fSelf->WaitForEvent(quint32(fPollMs));
            }
        },
        QStringLiteral("%1 %2").arg(iThreadPrefix, iName));
    // Set before Start, because the thread's body dereferences it at once.
    fSelf = fThread.get();
    fThread->Start();
}

TOutputWatchdog::~TOutputWatchdog()
{
    fThread.reset();
}

void TOutputWatchdog::Wake()
{
    fSelf->SignalEvent();
}
