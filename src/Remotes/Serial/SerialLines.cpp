/*
 * Cuts a received byte stream into lines, with the caller's buffer as the only state between
 * calls.
 */
#include "Remotes/Serial/SerialLines.h"

QList<QByteArray> TakeSerialLines(QByteArray& ioPending, const QByteArray& iBlock)
{
    QList<QByteArray> lines;
    ioPending.append(iBlock);
    qsizetype start = 0;
    // With "AB" pending, the block "C\r\nD" yields the line "ABC" and leaves "D".
    for (qsizetype end = ioPending.indexOf('\r'); end >= 0; end = ioPending.indexOf('\r', start)) {
        lines.append(ioPending.mid(start, end - start));
        start = end + 1;
        if (start < ioPending.size() && ioPending.at(start) == '\n')
            ++start;
    }
    ioPending.remove(0, start);
    // Measured after complete lines are taken out, so only the unended rest counts.
    if (ioPending.size() > cMaxSerialLineLength)
        ioPending.clear();
    return lines;
}
