#pragma once

// What went over the wire of one TCP port on the loopback interface, as
// tshark saw it: the capture starts with the object (tshark -i lo, which
// needs root, as the tests run) and ends with Stop, after which Streams
// gives the bytes of each connection in each direction, in order. So a test
// checks the bytes on the wire against the protocol's tables, apart from
// what either end says it sent. IsReady() is false, with the reason in
// Error(), when tshark cannot capture.

#include "Support/ExternalProcess.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

class TLoopbackCapture
{
public:
    explicit TLoopbackCapture(int iPort)
        : fPort(iPort), fFile(fDir.filePath(QStringLiteral("capture.pcapng")))
    {
        fTShark.setProcessChannelMode(QProcess::MergedChannels);
        fTShark.start(QStringLiteral("tshark"), {QStringLiteral("-i"), QStringLiteral("lo"), QStringLiteral("-f"),
                                                 QStringLiteral("tcp port %1").arg(iPort), QStringLiteral("-w"), fFile});
        if (!fTShark.waitForStarted(5000)) {
            fError = QStringLiteral("tshark does not start");
            return;
        }
        // "Capturing on" comes when the interface is chosen, "Capture
        // started" once packets are taken; packets between the two are lost.
        QElapsedTimer timer;
        timer.start();
        while (!fOutput.contains("Capture started") && timer.elapsed() < 15000 &&
               fTShark.state() == QProcess::Running) {
            fTShark.waitForReadyRead(100);
            fOutput += fTShark.readAll();
        }
        fReady = fOutput.contains("Capture started");
        if (!fReady)
            fError = QStringLiteral("tshark cannot capture: %1").arg(QString::fromLocal8Bit(fOutput));
    }
    ~TLoopbackCapture() { Stop(); }
    TLoopbackCapture(const TLoopbackCapture&) = delete;
    TLoopbackCapture& operator=(const TLoopbackCapture&) = delete;

    bool IsReady() const { return fReady; }
    QString Error() const { return fError; }


    // The kernel hands packets to the capture in blocks, up to a second
    // late, and those not handed over are lost when it stops: wait until
    // the file holds what iDone asks for (false after iTimeoutMs).
    template <class F>
    bool WaitUntil(F iDone, int iTimeoutMs = 15000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (!iDone(Streams())) {
            if (timer.elapsed() > iTimeoutMs)
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    // Ends the capture; what was captured stays readable.
    void Stop()
    {
        if (fTShark.state() == QProcess::NotRunning)
            return;
        fTShark.terminate();
        if (!fTShark.waitForFinished(10000)) {
            fTShark.kill();
            fTShark.waitForFinished();
        }

    }

    struct TStream
    {
        // To the port and from it.
        QByteArray ToPort;
        QByteArray FromPort;
    };
    // Every connection of the port, by tshark's stream number.
    QMap<int, TStream> Streams() const
    {
        const TProcessResult read =
            RunExternal(QStringLiteral("tshark"),
                        {QStringLiteral("-r"), fFile, QStringLiteral("-Y"), QStringLiteral("tcp.len > 0"),
                         QStringLiteral("-T"), QStringLiteral("fields"), QStringLiteral("-e"),
                         QStringLiteral("tcp.stream"), QStringLiteral("-e"), QStringLiteral("tcp.dstport"),
                         QStringLiteral("-e"), QStringLiteral("tcp.payload")});
        QMap<int, TStream> result;
        for (const QByteArray& line : read.Output.split('\n')) {
            const QList<QByteArray> fields = line.trimmed().split('\t');
            if (fields.size() < 3)
                continue;
            const QByteArray payload = QByteArray::fromHex(QByteArray(fields[2]).replace(':', ""));
            TStream& stream = result[fields[0].toInt()];
            (fields[1].toInt() == fPort ? stream.ToPort : stream.FromPort) += payload;
        }
        return result;
    }

private:
    int fPort;
    QTemporaryDir fDir;
    QString fFile;
    QProcess fTShark;
    QByteArray fOutput;
    QString fError;
    bool fReady = false;
};
