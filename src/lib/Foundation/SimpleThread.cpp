#include "Foundation/SimpleThread.h"

#include <QByteArray>
#include <QStringList>
#include <QtDebug>

#include <pthread.h>

#include <chrono>
#include <exception>
#include <optional>
#include <utility>

namespace {

// Linux keeps 15 bytes of a thread name (16 with the terminating zero).
constexpr qsizetype cMaxSystemNameBytes = 15;

QString Capitals(const QString& iWord)
{
    QString capitals;
    for (const QChar c : iWord) {
        if (c.isUpper())
            capitals += c;
    }
    if (!capitals.isEmpty())
        return capitals;
    return iWord.left(iWord.at(0).isHighSurrogate() ? 2 : 1);
}

// A name too long for the system has the words before its last cut to their
// capitals first ("MessageThread TPlaybackControl" -> "MT TPlaybackCon"), so
// the owner part stays readable in debuggers and top; then it is cut to
// 15 bytes of UTF-8 without splitting a character.
QByteArray SystemThreadName(const QString& iName)
{
    QByteArray name = iName.toUtf8();
    if (name.size() <= cMaxSystemNameBytes)
        return name;
    QStringList words = iName.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i + 1 < words.size(); ++i)
        words[i] = Capitals(words[i]);
    name = words.join(QLatin1Char(' ')).toUtf8();
    if (name.size() <= cMaxSystemNameBytes)
        return name;
    qsizetype end = cMaxSystemNameBytes;
    while (end > 0 && (static_cast<uchar>(name.at(end)) & 0xC0) == 0x80)
        --end;
    name.truncate(end);
    return name;
}

void SetSystemThreadName(pthread_t iThread, const QString& iName)
{
    if (iName.isEmpty())
        return;
    // Naming is for debuggers only; a failure changes nothing else.
    pthread_setname_np(iThread, SystemThreadName(iName).constData());
}

// Runs a thread body; returns the text of an exception that escaped it.
std::optional<QString> RunCatching(const std::function<void()>& iProc)
{
    try {
        iProc();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
    return std::nullopt;
}

void WarnBodyEnded(const QString& iThreadName, const QString& iError)
{
    qWarning().noquote() << QStringLiteral("Thread \"%1\" ended by an exception: %2").arg(iThreadName, iError);
}

} // namespace

TSimpleThread::TSimpleThread(bool iCreateSuspended, TThreadProc iProc, QString iName)
    : fProc(std::move(iProc))
    , fName(std::move(iName))
{
    if (!iCreateSuspended)
        Start();
}

TSimpleThread::~TSimpleThread()
{
    Terminate();
    if (!fThread.joinable())
        return;
    Q_ASSERT_X(!CurrentThreadIsThis(), "TSimpleThread", "destroyed from its own body");
    if (CurrentThreadIsThis()) {
        // Joining itself would never return.
        fThread.detach();
        return;
    }
    fThread.join();
}

void TSimpleThread::Start()
{
    Q_ASSERT_X(!fThread.joinable(), "TSimpleThread::Start", "thread already started");
    if (fThread.joinable())
        return;
    fThread = std::thread(&TSimpleThread::Execute, this);
    fThreadID.store(fThread.get_id(), std::memory_order_release);
}

void TSimpleThread::Terminate()
{
    {
        // Set under the event lock so a WaitForEvent cannot miss it.
        std::lock_guard lock(fEventLock);
        fTerminated.store(true, std::memory_order_release);
    }
    fEventChanged.notify_all();
}

void TSimpleThread::WaitForEvent(quint32 iTimeout)
{
    Q_ASSERT_X(CurrentThreadIsThis(), "TSimpleThread::WaitForEvent", "called from another thread");
    std::unique_lock lock(fEventLock);
    fEventChanged.wait_for(lock, std::chrono::milliseconds(iTimeout),
                           [this] { return fEventPending || IsTerminated(); });
    fEventPending = false;
}

void TSimpleThread::SignalEvent()
{
    {
        std::lock_guard lock(fEventLock);
        // Already pending: whoever set it wakes the body, or the body finds
        // it before it waits; a second wake-up would only cost the caller.
        if (std::exchange(fEventPending, true))
            return;
    }
    fEventChanged.notify_all();
}

QString TSimpleThread::Name() const
{
    std::lock_guard lock(fNameLock);
    return fName;
}

void TSimpleThread::SetThreadName(const QString& iName)
{
    std::lock_guard lock(fNameLock);
    fName = iName;
    ApplySystemName();
}

void TSimpleThread::Execute()
{
    // Stored here as well as in Start, so the body sees it from its first line.
    fThreadID.store(std::this_thread::get_id(), std::memory_order_release);
    {
        std::lock_guard lock(fNameLock);
        fNativeHandle = pthread_self();
        fRunning = true;
        ApplySystemName();
    }
    if (const std::optional<QString> error = RunCatching(fProc))
        WarnBodyEnded(Name(), *error);
}

// Called with fNameLock held, so a rename cannot overtake the start.
void TSimpleThread::ApplySystemName()
{
    if (fRunning)
        SetSystemThreadName(fNativeHandle, fName);
}

TSimpleTimer::TSimpleTimer(quint32 iInterval, TThreadProc iProc, QString iName)
    : fInterval(iInterval)
    , fProc(std::move(iProc))
    , fThread(true, [this] { TimerThreadProc(); }, std::move(iName))
{
    fThread.Start();
}

void TSimpleTimer::TimerThreadProc()
{
    while (!fThread.IsTerminated()) {
        fProc();
        fThread.WaitForEvent(fInterval);
    }
}

void TAsyncThread::Run(TAsyncProc iProc, QString iName)
{
    std::thread([proc = std::move(iProc), name = std::move(iName)] {
        SetSystemThreadName(pthread_self(), name);
        if (const std::optional<QString> error = RunCatching(proc))
            WarnBodyEnded(name, *error);
    }).detach();
}
