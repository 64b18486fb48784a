#include "Remotes/Network/BoundedLineReader.h"

#include "SimpleTCPClient/TCPConnection.h"

TBoundedLineReader::TBoundedLineReader(qsizetype iMaxLineLength)
    : fMaxLineLength(iMaxLineLength)
{
}

QList<QByteArray> TBoundedLineReader::Append(const QByteArray& iData)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < iData.size()) {
        const qsizetype end = iData.indexOf('\n', start);
        if (end < 0) {
            if (!fSkipping) {
                fBuffer.append(iData.constData() + start, iData.size() - start);
                // The CR of a CR LF may still come: one byte of slack.
                if (fBuffer.size() > fMaxLineLength + 1) {
                    fBuffer.clear();
                    fSkipping = true;
                    ++fDropped;
                }
            }
            break;
        }
        if (fSkipping) {
            fSkipping = false;
        } else {
            fBuffer.append(iData.constData() + start, end - start);
            if (fBuffer.endsWith('\r'))
                fBuffer.chop(1);
            if (fBuffer.size() > fMaxLineLength)
                ++fDropped;
            else
                lines.append(fBuffer);
        }
        fBuffer.clear();
        start = end + 1;
    }
    return lines;
}

QList<QByteArray> TBoundedLineReader::Read(TTCPConnection& iConnection, int iWaitMs)
{
    if (!iConnection.WaitForData(iWaitMs))
        return {};
    return Append(iConnection.ReadAvailable());
}

void TBoundedLineReader::Reset()
{
    fBuffer.clear();
    fSkipping = false;
}
