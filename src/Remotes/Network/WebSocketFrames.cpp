/*
 * Translates between WebSocket frames and raw bytes and builds and checks the opening handshake,
 * without touching a socket. The reader keeps unfinished bytes between calls and stays failed
 * after its first error; the other functions keep no state. A caller sends the request made from a
 * key, checks the response against the same key, and then feeds what it receives to the reader.
 */
#include "Remotes/Network/WebSocketFrames.h"

#include <QCryptographicHash>

// Nothing is removed from fBuffer until a whole frame is there, so each call parses the header of
// an unfinished frame again from byte 0. Frames completed before an error are still returned by
// the call that fails.
QList<TWebSocketFrame> TWebSocketFrameReader::Append(const QByteArray& iData)
{
    QList<TWebSocketFrame> frames;
    if (Failed())
        return frames;
    fBuffer.append(iData);
    for (;;) {
        if (fBuffer.size() < 2)
            break;
        // char may be signed; without the cast, bytes from 0x80 up could become negative and spoil
        // the shifts below.
        const auto byte = [&](qsizetype iIndex) { return static_cast<quint8>(fBuffer[iIndex]); };
        const bool fin = (byte(0) & 0x80) != 0;
        const quint8 opcode = byte(0) & 0x0F;
        const bool masked = (byte(1) & 0x80) != 0;
        quint64 length = byte(1) & 0x7F;
        qsizetype header = 2;
        // Values up to 125 are the length itself, 126 announces two more bytes and 127 eight, high
        // byte first. For 7E 01 2C the length is (1 << 8) | 44 = 300 and the header takes 4 bytes.
        if (length == 126) {
            if (fBuffer.size() < 4)
                break;
            length = (quint64(byte(2)) << 8) | byte(3);
            header = 4;
        } else if (length == 127) {
            if (fBuffer.size() < 10)
                break;
            length = 0;
            for (int index = 2; index < 10; ++index)
                length = (length << 8) | byte(index);
            header = 10;
        }
        // Reserved bits are refused because no extension is negotiated; opcodes 3 to 7 and above
        // 0xA are undefined.
        if ((byte(0) & 0x70) != 0 || (opcode >= 0x3 && opcode <= 0x7) || opcode > 0xA) {
            fError = QStringLiteral("Invalid WebSocket frame");
            break;
        }
        // Tested before the payload is awaited, so an announced giant is neither buffered nor
        // converted to qsizetype. Control frames (bit 0x8) may not exceed 125 bytes or be
        // fragmented.
        if (length > quint64(cMaxWebSocketPayload) || ((opcode & 0x8) != 0 && (length > 125 || !fin))) {
            fError = QStringLiteral("WebSocket frame too long");
            break;
        }
        const qsizetype maskAt = header;
        if (masked)
            header += 4;
        if (fBuffer.size() < header + qsizetype(length))
            break;
        TWebSocketFrame frame;
        frame.Fin = fin;
        frame.Opcode = opcode;
        frame.Payload = fBuffer.mid(header, qsizetype(length));
        if (masked) {
            // The mask's four bytes repeat over the payload: byte 5 is combined with mask byte 1.
            for (qsizetype index = 0; index < frame.Payload.size(); ++index)
                frame.Payload[index] = char(frame.Payload[index] ^ fBuffer[maskAt + index % 4]);
        }
        fBuffer.remove(0, header + qsizetype(length));
        frames.append(frame);
    }
    if (Failed())
        fBuffer.clear();
    return frames;
}

QByteArray EncodeWebSocketFrame(quint8 iOpcode, const QByteArray& iPayload, quint32 iMask, bool iFin)
{
    QByteArray frame;
    frame.append(char((iFin ? 0x80 : 0x00) | (iOpcode & 0x0F)));
    const quint64 length = quint64(iPayload.size());
    if (length < 126) {
        // 0x80 is the mask bit, which shares this byte with the length. A payload of 300 bytes
        // gives FE 01 2C.
        frame.append(char(0x80 | length));
    } else if (length <= 0xFFFF) {
        frame.append(char(0x80 | 126));
        frame.append(char(length >> 8));
        frame.append(char(length & 0xFF));
    } else {
        frame.append(char(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.append(char((length >> shift) & 0xFF));
    }
    // The mask is written high byte first, and the same order is used on the payload, so the
    // receiver can undo it.
    const char mask[4] = {char(iMask >> 24), char(iMask >> 16), char(iMask >> 8), char(iMask)};
    frame.append(mask, 4);
    for (qsizetype index = 0; index < iPayload.size(); ++index)
        frame.append(char(iPayload[index] ^ mask[index % 4]));
    return frame;
}

QByteArray WebSocketHandshakeRequest(const QUrl& iURL, const QByteArray& iKey)
{
    QByteArray path = iURL.path(QUrl::FullyEncoded).toUtf8();
    if (path.isEmpty())
        path = "/";
    if (iURL.hasQuery())
        path += '?' + iURL.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = iURL.host(QUrl::FullyEncoded).toUtf8();
    // port() is -1 when the URL names none; the Host header then goes without one.
    if (iURL.port() > 0)
        host += ':' + QByteArray::number(iURL.port());
    return "GET " + path + " HTTP/1.1\r\nHost: " + host +
           "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + iKey +
           "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

QByteArray WebSocketAcceptKey(const QByteArray& iKey)
{
    return QCryptographicHash::hash(iKey + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11", QCryptographicHash::Sha1)
        .toBase64();
}

QString CheckWebSocketHandshakeResponse(const QList<QByteArray>& iResponseLines, const QByteArray& iKey)
{
    if (iResponseLines.isEmpty() || !iResponseLines.first().startsWith("HTTP/1.1 101"))
        return QStringLiteral("The server refused the upgrade: %1")
            .arg(QString::fromLatin1(iResponseLines.value(0).left(200)));
    for (const QByteArray& line : iResponseLines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        // Header names are compared without regard to case, the value exactly, since base64 is
        // case-sensitive. The first matching header decides.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "sec-websocket-accept")
            return line.mid(colon + 1).trimmed() == WebSocketAcceptKey(iKey)
                       ? QString()
                       : QStringLiteral("Wrong Sec-WebSocket-Accept");
    }
    return QStringLiteral("No Sec-WebSocket-Accept");
}

int WebSocketCloseCode(const QByteArray& iPayload)
{
    if (iPayload.size() < 2)
        return 1005;
    // The code is stored high byte first: 03 E8 gives 3 * 256 + 232 = 1000.
    return (static_cast<quint8>(iPayload[0]) << 8) | static_cast<quint8>(iPayload[1]);
}
