#pragma once

// Two pseudo-terminals joined by socat, standing in for a serial cable: what
// is written to one end comes out of the other. The program under test
// opens Device(); the test talks through the other end with Write and Read,
// or leaves that end (Peer()) to a program of its own, a fake console say.
// Both ends are raw (no echo, no line editing). socat is stopped when the
// pair goes.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

class TPseudoTerminalPair
{
public:
    // iName keeps the link names apart (the serial library locks by name).
    // Without iOpenPeer the test does not hold the other end itself.
    explicit TPseudoTerminalPair(const QString& iName = QStringLiteral("port"), bool iOpenPeer = true)
        : fDevice(fDir.path() + QStringLiteral("/") + iName + QStringLiteral("-dev"))
        , fPeer(fDir.path() + QStringLiteral("/") + iName + QStringLiteral("-peer"))
        , fOpenPeer(iOpenPeer)
    {
        fSocat.start(QStringLiteral("socat"),
                     {QStringLiteral("pty,raw,echo=0,link=") + fDevice, QStringLiteral("pty,raw,echo=0,link=") + fPeer});
        if (!fSocat.waitForStarted(5000))
            return;
        const QDeadlineTimer deadline(10000);
        while (!(QFileInfo::exists(fDevice) && QFileInfo::exists(fPeer)) && !deadline.hasExpired())
            QThread::msleep(10);
        fLinked = QFileInfo::exists(fDevice) && QFileInfo::exists(fPeer);
        if (iOpenPeer)
            fPeerHandle = ::open(fPeer.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    }
    ~TPseudoTerminalPair()
    {
        if (fPeerHandle >= 0)
            ::close(fPeerHandle);
        fSocat.terminate();
        if (!fSocat.waitForFinished(5000)) {
            fSocat.kill();
            fSocat.waitForFinished();
        }
    }
    TPseudoTerminalPair(const TPseudoTerminalPair&) = delete;
    TPseudoTerminalPair& operator=(const TPseudoTerminalPair&) = delete;

    // Both ends exist, and the test holds the other end when it asked to.
    bool IsReady() const { return fLinked && (fPeerHandle >= 0 || !fOpenPeer); }
    // The end for the program under test.
    const QString& Device() const { return fDevice; }
    // The other end.
    const QString& Peer() const { return fPeer; }

    bool Write(const QByteArray& iData) const
    {
        return ::write(fPeerHandle, iData.constData(), static_cast<size_t>(iData.size())) == iData.size();
    }
    // Reads until iCount bytes came or iTimeoutMs passed; then, to catch
    // bytes beyond what was expected, waits iSettleMs for more.
    QByteArray Read(qsizetype iCount, int iTimeoutMs = 10000, int iSettleMs = 200) const
    {
        QByteArray result;
        QDeadlineTimer deadline(iTimeoutMs);
        bool settling = false;
        while (!deadline.hasExpired()) {
            if (!settling && result.size() >= iCount) {
                settling = true;
                deadline.setRemainingTime(iSettleMs);
            }
            pollfd entry{fPeerHandle, POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(qMax<qint64>(deadline.remainingTime(), 0))) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = ::read(fPeerHandle, buffer, sizeof buffer);
            if (count > 0)
                result.append(buffer, count);
        }
        return result;
    }

private:
    QTemporaryDir fDir;
    QString fDevice;
    QString fPeer;
    QProcess fSocat;
    bool fOpenPeer = true;
    bool fLinked = false;
    int fPeerHandle = -1;
};
