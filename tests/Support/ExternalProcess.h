#pragma once

// Runs an outside program (nc, socat, python3) the way a user would, with
// what it reads on its standard input, and gives what it wrote. A program
// still running after iTimeoutMs is killed, so a broken test fails instead
// of hanging.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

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
