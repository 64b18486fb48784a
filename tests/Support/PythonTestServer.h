#pragma once

// The common part of the test servers that are Python scripts run by the
// system's python3 (given as text or as a file beside the tests): the
// script listens on 127.0.0.1 and prints "port N" as its first line once it
// does ("port 0" for one that listens on no port, a serial line say);
// later lines that are JSON objects are the records of what it received,
// handed to OnRecord. Lines written with WriteLine reach its standard
// input. The server ends with the object. Available() is false, with the
// reason in Error(), when it does not start.

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

class TPythonTestServer
{
public:
    TPythonTestServer() = default;
    virtual ~TPythonTestServer()
    {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    TPythonTestServer(const TPythonTestServer&) = delete;
    TPythonTestServer& operator=(const TPythonTestServer&) = delete;

    bool Available() const { return fStarted; }
    QString Error() const { return fError; }
    int Port() const { return fPort; }
    // The script's process (for tests that stop and continue it).
    qint64 ProcessId() const { return fProcess.processId(); }

protected:
    // Runs iScript with iArguments and waits for its first line. True once
    // it listens; false when python3 does not start (Error() set) or the
    // first line oFirstLine is no port.
    bool Start(const char* iScript, const QStringList& iArguments, QByteArray& oFirstLine)
    {
        return StartPython(QStringList{QStringLiteral("-c"), QString::fromLatin1(iScript)} + iArguments, oFirstLine);
    }
    // The same for a script file.
    bool StartFile(const QString& iScript, const QStringList& iArguments, QByteArray& oFirstLine)
    {
        return StartPython(QStringList{iScript} + iArguments, oFirstLine);
    }
    // The same for a script of another interpreter (Node, say).
    bool StartProgram(const QString& iProgram, const QStringList& iArguments, QByteArray& oFirstLine)
    {
        return StartInterpreter(iProgram, iArguments, oFirstLine);
    }

    // One line (a newline is added) to the script's standard input.
    void WriteLine(const QByteArray& iLine)
    {
        fProcess.write(iLine + '\n');
        // One wait writes one pipe's worth: a long line needs several.
        while (fProcess.bytesToWrite() > 0 && fProcess.waitForBytesWritten(5000)) {
        }
    }

    void Fail(const QString& iError) { fError = iError; }
    QByteArray ReadStandardError() { return fProcess.readAllStandardError(); }

    // One received record.
    virtual void OnRecord(const QJsonObject& iRecord) { Q_UNUSED(iRecord); }

    // Reads records until iDone() holds or iTimeoutMs passed.
    template <class F>
    void ReadRecordsUntil(F iDone, int iTimeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (true) {
            ReadRecords();
            if (iDone() || timer.elapsed() > iTimeoutMs)
                return;
            fProcess.waitForReadyRead(50);
        }
    }

    // Waits iMs, then reads what arrived: for tests that expect no more.
    void ReadRecordsAfter(int iMs)
    {
        QThread::msleep(iMs);
        ReadRecords();
    }

private:
    bool StartPython(const QStringList& iArguments, QByteArray& oFirstLine)
    {
        return StartInterpreter(QStringLiteral("/usr/bin/python3"), iArguments, oFirstLine);
    }
    bool StartInterpreter(const QString& iProgram, const QStringList& iArguments, QByteArray& oFirstLine)
    {
        fProcess.setProgram(iProgram);
        fProcess.setArguments(iArguments);
        fProcess.setProcessChannelMode(QProcess::SeparateChannels);
        fProcess.start();
        if (!fProcess.waitForStarted(5000)) {
            fError = iProgram + QStringLiteral(" does not start");
            return false;
        }
        // The whole first line: a read may end inside it on a loaded machine.
        QElapsedTimer started;
        started.start();
        while (!fProcess.canReadLine() && started.elapsed() < 10000 && fProcess.state() == QProcess::Running)
            fProcess.waitForReadyRead(100);
        oFirstLine = fProcess.readLine().trimmed();
        if (!oFirstLine.startsWith("port "))
            return false;
        fPort = oFirstLine.mid(5).toInt();
        fStarted = true;
        return true;
    }

    void ReadRecords()
    {
        while (fProcess.canReadLine() || fProcess.waitForReadyRead(0)) {
            if (!fProcess.canReadLine())
                continue;
            const QByteArray line = fProcess.readLine().trimmed();
            // Anything but a record (a stray blank line) is skipped.
            if (!line.startsWith('{'))
                continue;
            OnRecord(QJsonDocument::fromJson(line).object());
        }
    }

    QProcess fProcess;
    QString fError;
    int fPort = 0;
    bool fStarted = false;
};
