// Feeds any bytes, in chunks whose sizes the first byte picks, to the
// WebSocket frame reader and to the handshake check. Frames must come out
// the same however the bytes arrive, never longer than the bound, and a
// frame this system writes must read back unchanged.

#include "Remotes/Network/WebSocketFrames.h"

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <cstdlib>

namespace {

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
    const int chunk = 1 + iData[0] % 32;
    const QByteArray bytes(reinterpret_cast<const char*>(iData + 1), static_cast<qsizetype>(iSize - 1));

    TWebSocketFrameReader whole;
    const QList<TWebSocketFrame> expected = whole.Append(bytes);
    TWebSocketFrameReader pieces;
    QList<TWebSocketFrame> got;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        got += pieces.Append(bytes.mid(at, chunk));
    Check(got.size() == expected.size() && whole.Failed() == pieces.Failed());
    for (qsizetype index = 0; index < got.size(); ++index) {
        Check(got[index].Payload == expected[index].Payload && got[index].Opcode == expected[index].Opcode);
        Check(got[index].Payload.size() <= cMaxWebSocketPayload);
    }

    TWebSocketFrameReader own;
    const QList<TWebSocketFrame> back = own.Append(EncodeWebSocketFrame(wsoBinary, bytes, 0xA5C3E1F7u, true));
    Check(back.size() == 1 && back[0].Payload == bytes && back[0].Fin);

    CheckWebSocketHandshakeResponse(bytes.split('\n'), "dGhlIHNhbXBsZSBub25jZQ==");
    WebSocketCloseCode(bytes);
    return 0;
}
