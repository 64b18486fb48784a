#pragma once

// Runs an outside program (nc, socat, python3) the way a user would, with
// what it reads on its standard input, and gives what it wrote. A program
// still running after iTimeoutMs is killed, so a broken test fails instead
// of hanging.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct TProcessResult
{
    int ExitCode = -1;
    QByteArray Output;
    QByteArray Errors;
};

inline TProcessResult RunExternal(const QString& iProgram, const QStringList& iArgs, const QByteArray& iInput = {},
                                  int iTimeoutMs = 15000)
{
    QProcess process;
    process.start(iProgram, iArgs);
    TProcessResult result;
    if (!process.waitForStarted(5000))
        return result;
    process.write(iInput);
    process.closeWriteChannel();
    if (!process.waitForFinished(iTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Output = process.readAllStandardOutput();
    result.Errors = process.readAllStandardError();
    return result;
}

// A Python program given as text, with its arguments.
inline TProcessResult RunPython(const QString& iScript, const QStringList& iArgs = {}, int iTimeoutMs = 15000)
{
    return RunExternal(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), iScript} + iArgs, {}, iTimeoutMs);
}

// The next whole line the running program writes (without its line end);
// empty when none comes within iTimeoutMs.
inline QByteArray ReadProcessLine(QProcess& ioProcess, int iTimeoutMs = 8000)
{
    while (!ioProcess.canReadLine()) {
        if (!ioProcess.waitForReadyRead(iTimeoutMs))
            return {};
    }
    return ioProcess.readLine().trimmed();
}

// A Python program that calls pause() where the program under test must
// catch up: the next of iAtPause runs then (it waits for the state it needs
// with a deadline), and the program goes on once it has returned.
inline TProcessResult RunPythonWithPauses(const QString& iScript, const QStringList& iArgs,
                                          const std::vector<std::function<void()>>& iAtPause, int iTimeoutMs = 30000)
{
    QProcess python;
    python.start(QStringLiteral("python3"), QStringList{QStringLiteral("-c"), QStringLiteral(R"(
import sys
def pause():
    print('pause', flush=True)
    sys.stdin.readline()
)") + iScript} + iArgs);
    TProcessResult result;
    if (!python.waitForStarted(5000))
        return result;
    for (const std::function<void()>& atPause : iAtPause) {
        QByteArray line;
        while (!(line = ReadProcessLine(python, iTimeoutMs)).isEmpty() && line != "pause")
            result.Output += line + '\n';
        if (line.isEmpty())
            break;
        atPause();
        python.write("go\n");
    }
    if (!python.waitForFinished(iTimeoutMs)) {
        python.kill();
        python.waitForFinished();
    }
    result.ExitCode = python.exitStatus() == QProcess::NormalExit ? python.exitCode() : -1;
    result.Output += python.readAllStandardOutput();
    result.Errors = python.readAllStandardError();
    return result;
}
