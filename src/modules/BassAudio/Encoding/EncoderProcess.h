#pragma once

// An outside encoder program fed on its standard input. It is started
// without a shell from an argument list; its standard output goes to a
// sink, its error output is kept up to a cap for messages, and a child that
// stops reading or does not end is killed and reaped.

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <functional>

class TEncoderProcess
{
public:
    // Error output kept for messages.
    static constexpr qint64 cMaxErrorOutput = 64 * 1024;
    // A child that takes no input (or does not end after its input closed)
    // for this long is taken for hung.
    static constexpr int cStallTimeoutMs = 60000;

    using TOutputSink = std::function<void(const QByteArray& iBytes)>;

    // Raises Exception "Error starting encoder for %s: %s" (the program and
    // the reason) when the program cannot be started.
    TEncoderProcess(const QStringList& iArguments, TOutputSink iOutput, int iStallTimeoutMs = cStallTimeoutMs);
    // Kills and reaps a child still running.
    ~TEncoderProcess();
    TEncoderProcess(const TEncoderProcess&) = delete;
    TEncoderProcess& operator=(const TEncoderProcess&) = delete;

    // Raises Exception when the child has gone or stops reading.
    void Write(const char* iData, qint64 iLength);
    // Closes the input and waits for the end; raises Exception when the
    // child fails, naming its error output.
    void Finish();
    QByteArray ErrorOutput() const { return fErrors; }

private:
    void Drain();
    [[noreturn]] void Fail(const QString& iReason);

    QProcess fProcess;
    TOutputSink fOutput;
    QString fProgram;
    QByteArray fErrors;
    int fStallTimeoutMs;
};
