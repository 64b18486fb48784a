// Feeds any bytes, cut into chunks whose sizes the input's first byte picks,
// to the line splitter of the command servers and the NUL splitter of the
// JSON server, and checks them against splitting the whole text at once:
// the same parts in the same order, however the bytes arrive, and a bounded
// buffer. Every NUL-ended part also goes through the JSON message reader,
// and a value it reads must read back from the text this system would send.

#include "Foundation/PersistentStorage.h"
#include "Remotes/Network/JSONRemotes.h"
#include "Remotes/Network/NetworkInput.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

// The parts a whole text holds, as the splitters must give them.
QList<QByteArray> Reference(const QByteArray& iText, char iTerminator, bool iKeepEmpty)
{
    QList<QByteArray> parts;
    qsizetype start = 0;
    for (qsizetype end = iText.indexOf(iTerminator); end >= 0; end = iText.indexOf(iTerminator, start)) {
        if (end > start || iKeepEmpty)
            parts.append(iText.mid(start, end - start));
        start = end + 1;
    }
    return parts;
}

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    if (iSize < 1)
        return 0;
    const int chunk = 1 + iData[0] % 64;
    const QByteArray text(reinterpret_cast<const char*>(iData + 1), static_cast<qsizetype>(iSize - 1));

    TLineSplitter lines;
    TFrameSplitter messages('\0', false, 4096);
    QList<QByteArray> gotLines;
    QList<QByteArray> gotMessages;
    for (qsizetype at = 0; at < text.size(); at += chunk) {
        const QByteArray piece = text.mid(at, chunk);
        gotLines += lines.Append(piece);
        gotMessages += messages.Append(piece);
        Check(messages.Pending() <= 4096);
    }

    QList<QByteArray> expectedLines = Reference(text, '\n', true);
    for (QByteArray& line : expectedLines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!lines.Overflowed())
        Check(gotLines == expectedLines);
    else
        Check(gotLines.size() <= expectedLines.size());
    const QList<QByteArray> expectedMessages = Reference(text, '\0', false);
    if (!messages.Overflowed())
        Check(gotMessages == expectedMessages);

    for (const QByteArray& message : gotMessages) {
        const TRef<IPersistentStorage> value = ParseJSONMessage(message);
        if (!value)
            continue;
        QByteArray wire = JSONMessageBytes(value.Get());
        Check(wire.endsWith('\0') && wire.count('\0') == 1);
        wire.chop(1);
        const TRef<IPersistentStorage> back = ParseJSONMessage(wire);
        Check(back && back->AsJSon(false, true) == value->AsJSon(false, true));
    }
    return 0;
}
