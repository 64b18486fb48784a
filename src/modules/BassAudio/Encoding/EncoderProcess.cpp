/*
 * Runs one encoder program as a child process: Write feeds its input, Finish closes that input and
 * waits for the end, and both hand its output to the sink on the calling thread through Drain.
 * Errors go through Fail, which ends the child and throws.
 */
#include "modules/BassAudio/Encoding/EncoderProcess.h"

#include "Foundation/Exceptions.h"

#include <QCoreApplication>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

} // namespace

TEncoderProcess::TEncoderProcess(const QStringList& iArguments, TOutputSink iOutput, int iStallTimeoutMs)
    : fOutput(std::move(iOutput))
    , fProgram(iArguments.value(0))
    , fStallTimeoutMs(iStallTimeoutMs)
{
    if (iArguments.isEmpty())
        throw Exception(Tr("Error starting encoder for %1: %2").arg(QString(), Tr("no command")));
    fProcess.setProgram(iArguments.front());
    fProcess.setArguments(iArguments.mid(1));
    fProcess.start(QIODevice::ReadWrite);
    if (!fProcess.waitForStarted(fStallTimeoutMs))
        throw Exception(Tr("Error starting encoder for %1: %2").arg(fProgram, fProcess.errorString()));
}

// A child still running here was not brought to its end by Finish, so it is killed and its
// remaining output dropped.
TEncoderProcess::~TEncoderProcess()
{
    if (fProcess.state() != QProcess::NotRunning) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
}

// Error output past the limit is still read but thrown away; only the first cMaxErrorOutput bytes
// are kept for Fail's message.
void TEncoderProcess::Drain()
{
    const QByteArray output = fProcess.readAllStandardOutput();
    if (!output.isEmpty() && fOutput)
        fOutput(output);
    const QByteArray errors = fProcess.readAllStandardError();
    if (fErrors.size() < cMaxErrorOutput)
        fErrors += errors.left(cMaxErrorOutput - fErrors.size());
}

// Never returns. The child is ended before the last Drain, so the message includes what it wrote
// up to then.
void TEncoderProcess::Fail(const QString& iReason)
{
    if (fProcess.state() != QProcess::NotRunning) {
        fProcess.kill();
        fProcess.waitForFinished(5000);
    }
    Drain();
    const QString errors = QString::fromLocal8Bit(fErrors).trimmed();
    throw Exception(Tr("Error encoding with %1: %2").arg(fProgram, errors.isEmpty() ? iReason : iReason + u'\n' + errors));
}

void TEncoderProcess::Write(const char* iData, qint64 iLength)
{
    if (fProcess.state() != QProcess::Running)
        Fail(Tr("the encoder ended early"));
    if (fProcess.write(iData, iLength) != iLength)
        Fail(fProcess.errorString());
    // Keep the pipe short: the child's output is read while it takes the input.
    while (fProcess.bytesToWrite() > 0) {
        // The timeout covers one wait, not the whole block, so a slow encoder that keeps taking
        // data does not fail.
        if (!fProcess.waitForBytesWritten(fStallTimeoutMs)) {
            Drain();
            if (fProcess.state() != QProcess::Running)
                Fail(Tr("the encoder ended early"));
            if (fProcess.bytesToWrite() > 0)
                Fail(Tr("the encoder does not take input"));
        }
        Drain();
    }
    // A write the pipe took at once waited for nothing: what the child put
    // out meanwhile is taken now, so a live stream's output keeps flowing.
    fProcess.waitForReadyRead(0);
    Drain();
}

void TEncoderProcess::Finish()
{
    // End of input is what tells the encoder to write its last data and exit.
    fProcess.closeWriteChannel();
    while (fProcess.state() != QProcess::NotRunning) {
        if (!fProcess.waitForFinished(fStallTimeoutMs)) {
            Drain();
            if (fProcess.state() != QProcess::NotRunning)
                Fail(Tr("the encoder does not end"));
        }
        Drain();
    }
    Drain();
    // Checked after the final Drain, so the sink may already hold output when this throws.
    if (fProcess.exitStatus() != QProcess::NormalExit || fProcess.exitCode() != 0)
        Fail(Tr("exit code %1").arg(fProcess.exitCode()));
}
