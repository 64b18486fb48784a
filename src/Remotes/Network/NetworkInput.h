#pragma once

// The framing of what network peers send: lines ended by LF (a CR before it
// dropped) and NUL-terminated messages, both collected in a bounded buffer,
// and the 7-bit decoding of command lines.

#include <QByteArray>
#include <QList>
#include <QString>

// Every byte above 127 becomes "?".
QString DecodeAscii7(const QByteArray& iBytes);
// Every character above 127 becomes "?".
QByteArray EncodeAscii7(const QString& iText);

// Collects received bytes and hands out the complete parts in order.
class TFrameSplitter
{
public:
    // iKeepEmpty: empty parts are handed out too (lines), or dropped (NUL
    // messages). iMaxPart: the most bytes of one part.
    TFrameSplitter(char iTerminator, bool iKeepEmpty, qsizetype iMaxPart);

    // Appends iData and returns the parts it completed. When a part grows
    // beyond the bound, the parts before it are returned, the buffer is
    // emptied and Overflowed is true from then on: the peer is to be
    // dropped.
    QList<QByteArray> Append(const QByteArray& iData);
    bool Overflowed() const { return fOverflowed; }
    // What is left without a terminator; the buffer is then empty.
    QByteArray TakeRest();
    qsizetype Pending() const { return fBuffer.size(); }

private:
    const char fTerminator;
    const bool fKeepEmpty;
    const qsizetype fMaxPart;
    QByteArray fBuffer;
    bool fOverflowed = false;
    // Where the search for the next terminator goes on.
    qsizetype fScanned = 0;
};

// Lines ended by LF, CR LF allowed; at most 16384 bytes a line, its CR not
// counted. A longer line is not handed out: the lines before it are, and
// Overflowed is true from then on.
class TLineSplitter
{
public:
    static constexpr qsizetype cMaxLineLength = 16384;

    TLineSplitter();
    QList<QByteArray> Append(const QByteArray& iData);
    bool Overflowed() const { return fTooLong || fFrames.Overflowed(); }

private:
    TFrameSplitter fFrames;
    bool fTooLong = false;
};
