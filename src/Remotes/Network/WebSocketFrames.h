#pragma once

// The client side of the WebSocket protocol (RFC 6455) over a plain TCP
// connection: the opening handshake and the frames. The reader takes bytes
// as they arrive and hands out whole frames; a frame longer than
// cMaxWebSocketPayload or a malformed header fails the reader, and the
// connection is to be closed.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

inline constexpr qint64 cMaxWebSocketPayload = 16 * 1024 * 1024;

enum TWebSocketOpcode : quint8
{
    wsoContinuation = 0x0,
    wsoText = 0x1,
    wsoBinary = 0x2,
    wsoClose = 0x8,
    wsoPing = 0x9,
    wsoPong = 0xA,
};

struct TWebSocketFrame
{
    bool Fin = true;
    quint8 Opcode = wsoText;
    QByteArray Payload;
};

class TWebSocketFrameReader
{
public:
    // The frames iData completed; none once the reader failed.
    QList<TWebSocketFrame> Append(const QByteArray& iData);
    bool Failed() const { return !fError.isEmpty(); }
    const QString& Error() const { return fError; }

private:
    QByteArray fBuffer;
    QString fError;
};

// A client frame: always masked with iMask, as clients must.
QByteArray EncodeWebSocketFrame(quint8 iOpcode, const QByteArray& iPayload, quint32 iMask, bool iFin = true);
// The request of the opening handshake; iKey is the base64 of 16 random bytes.
QByteArray WebSocketHandshakeRequest(const QUrl& iURL, const QByteArray& iKey);
// The Sec-WebSocket-Accept value a server must answer iKey with.
QByteArray WebSocketAcceptKey(const QByteArray& iKey);
// Empty when iResponseLines (the status line first, no line ends) accept
// the upgrade for iKey; otherwise why not.
QString CheckWebSocketHandshakeResponse(const QList<QByteArray>& iResponseLines, const QByteArray& iKey);
// A close frame's status code: 1005 (no status) when it carries none.
int WebSocketCloseCode(const QByteArray& iPayload);
