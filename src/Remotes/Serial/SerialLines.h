#pragma once

// How the bytes a serial remote receives become lines: each line ends at a
// carriage return, and a line feed right after it is dropped. A line feed
// alone ends nothing; a line feed that arrives with the next block after a
// carriage return starts the next line.

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Unended bytes beyond this are dropped: a device that never ends a line
// fills no memory.
inline constexpr qsizetype cMaxSerialLineLength = 16384;

// Appends iBlock to ioPending and takes out the lines it completes; the
// unended rest stays in ioPending.
QList<QByteArray> TakeSerialLines(QByteArray& ioPending, const QByteArray& iBlock);
