/*
 * Cuts a received byte stream into parts at a terminator and converts between text and 7-bit
 * bytes. TLineSplitter builds on TFrameSplitter and removes the CR. Both keep unfinished input
 * between calls, and after an overflow they return nothing more.
 */
#include "Remotes/Network/NetworkInput.h"

QString DecodeAscii7(const QByteArray& iBytes)
{
    QString result(iBytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    // The cast matters where char is signed: byte 0xE9 would be -23 there and pass as not above
    // 127.
    for (const char byte : iBytes)
        *out++ = static_cast<unsigned char>(byte) > 127 ? QChar(u'?') : QChar(static_cast<char16_t>(byte));
    return result;
}

QByteArray EncodeAscii7(const QString& iText)
{
    QByteArray result(iText.size(), Qt::Uninitialized);
    char* out = result.data();
    for (const QChar c : iText)
        *out++ = c.unicode() > 127 ? '?' : static_cast<char>(c.unicode());
    return result;
}

TFrameSplitter::TFrameSplitter(char iTerminator, bool iKeepEmpty, qsizetype iMaxPart)
    : fTerminator(iTerminator), fKeepEmpty(iKeepEmpty), fMaxPart(iMaxPart)
{
}

QList<QByteArray> TFrameSplitter::Append(const QByteArray& iData)
{
    QList<QByteArray> parts;
    if (fOverflowed)
        return parts;
    fBuffer.append(iData);
    qsizetype start = 0;
    for (;;) {
        // Bytes already searched are skipped: after "ab", the piece "c\n" is searched from index
        // 2, the LF is found at 3 and "abc" is returned.
        const qsizetype end = fBuffer.indexOf(fTerminator, std::max(start, fScanned));
        if (end < 0)
            break;
        if (end - start > fMaxPart) {
            fBuffer.clear();
            fScanned = 0;
            fOverflowed = true;
            return parts;
        }
        if (end > start || fKeepEmpty)
            parts.append(fBuffer.mid(start, end - start));
        start = end + 1;
    }
    fBuffer.remove(0, start);
    fScanned = fBuffer.size();
    // Catches a part that is too long before its terminator arrives, which keeps the buffer
    // bounded.
    if (fBuffer.size() > fMaxPart) {
        fBuffer.clear();
        fScanned = 0;
        fOverflowed = true;
    }
    return parts;
}

QByteArray TFrameSplitter::TakeRest()
{
    QByteArray rest;
    rest.swap(fBuffer);
    fScanned = 0;
    return rest;
}

// The frame bound leaves room for the CR; the line itself is checked
// without it.
TLineSplitter::TLineSplitter()
    : fFrames('\n', true, cMaxLineLength + 1)
{
}

QList<QByteArray> TLineSplitter::Append(const QByteArray& iData)
{
    if (fTooLong)
        return {};
    QList<QByteArray> lines = fFrames.Append(iData);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QByteArray& line = lines[index];
        if (line.endsWith('\r'))
            line.chop(1);
        // A frame of 16385 bytes passes the frame bound but is a valid line only if its last byte
        // was a CR.
        if (line.size() > cMaxLineLength) {
            fTooLong = true;
            lines.resize(index);
            break;
        }
    }
    return lines;
}
