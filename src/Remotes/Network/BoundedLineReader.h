#pragma once

// The line framing of the consoles' text protocols: lines ended by LF (a CR
// before it dropped), read from a connection as they arrive. A line longer
// than the bound is dropped whole, up to its LF, and never handed out: a
// peer that sends megabytes without a line end costs no more memory than
// the bound, and the lines after it are read as usual.
//
// Threads: one reader per connection, used by its read thread only.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class TTCPConnection;

class TBoundedLineReader
{
public:
    static constexpr qsizetype cMaxLineLength = 64 * 1024;

    explicit TBoundedLineReader(qsizetype iMaxLineLength = cMaxLineLength);

    // The complete lines that iData finishes, in order, without their ends.
    QList<QByteArray> Append(const QByteArray& iData);
    // Waits at most iWaitMs for input and returns the lines completed by
    // what arrived (often none). Raises the connection's ESocketError when
    // it closed.
    QList<QByteArray> Read(TTCPConnection& iConnection, int iWaitMs);
    // Forgets a partial line (a new connection starts afresh).
    void Reset();
    // Lines dropped for their length since the object was made.
    int DroppedCount() const { return fDropped; }

private:
    const qsizetype fMaxLineLength;
    QByteArray fBuffer;
    // Inside an overlong line: bytes are skipped up to its LF.
    bool fSkipping = false;
    int fDropped = 0;
};
