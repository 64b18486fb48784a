#pragma once

// The S101 framing that carries Ember+ over a byte stream: each message sits
// between BOF (0xFE) and EOF (0xFF), with bytes from 0xF8 up escaped as CE
// (0xFD) and the byte XOR 0x20, and ends in a CRC-16 of its unescaped bytes.
// A message starts with its slot, the message type (0x0E for Ember+) and a
// command: 0x00 carries Glow data in one or more packets, 0x01 and 0x02 are
// the keep-alive request and response.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace EmberFraming {
inline constexpr quint8 cBOF = 0xFE;
inline constexpr quint8 cEOF = 0xFF;
inline constexpr quint8 cCE = 0xFD;
inline constexpr quint8 cInvalid = 0xF8;
inline constexpr quint8 cEscapeXOR = 0x20;
inline constexpr quint8 cMessageEmber = 0x0E;
inline constexpr quint8 cCommandEmber = 0x00;
inline constexpr quint8 cCommandKeepAliveRequest = 0x01;
inline constexpr quint8 cCommandKeepAliveResponse = 0x02;
inline constexpr quint8 cVersion = 0x01;
inline constexpr quint8 cFlagFirstPacket = 0x80;
inline constexpr quint8 cFlagLastPacket = 0x40;
inline constexpr quint8 cFlagEmptyPacket = 0x20;
inline constexpr quint8 cDTDGlow = 0x01;
// The Glow version our packages declare (2.31).
inline constexpr quint8 cGlowMinor = 0x1F;
inline constexpr quint8 cGlowMajor = 0x02;
// The longest unescaped message a reader keeps; a longer one is dropped.
inline constexpr std::size_t cMaxFrameSize = 64 * 1024;
// A packet's payload, so that peers with small buffers read our packages.
inline constexpr std::size_t cMaxPacketPayload = 1024;

// CRC-16 (CCITT polynomial, reflected, start 0xFFFF), not yet inverted.
quint16 Crc(const quint8* iData, std::size_t iSize, quint16 iCrc = 0xFFFF);

// iMessage (slot onward) with its CRC, escaped and between BOF and EOF.
QByteArray Frame(const QByteArray& iMessage);
QByteArray KeepAliveRequest(quint8 iSlot = 0);
QByteArray KeepAliveResponse(quint8 iSlot = 0);
// The framed packets of one Glow payload, cut so that each carries at
// most cMaxPacketPayload bytes, flagged first and last.
QByteArray EmberPackets(const QByteArray& iPayload, quint8 iSlot = 0);
} // namespace EmberFraming

// Cuts a received byte stream into messages, in any chunks. A message with
// a bad CRC, a stray escape or more than cMaxFrameSize bytes is reported
// and dropped; bytes outside a frame are skipped.
class TS101Unframer
{
public:
    enum TError : quint8
    {
        ueBadCrc,
        ueTooLong,
        ueBadEscape,
        ueTooShort,
    };
    // The unescaped message from the slot on, without its CRC.
    std::function<void(const QByteArray& iMessage)> OnMessage;
    std::function<void(TError iError)> OnError;

    void Feed(const quint8* iData, std::size_t iSize);
    void Reset();

private:
    void Finish();

    QByteArray fFrame;
    bool fInFrame = false;
    bool fEscape = false;
    bool fOverflow = false;
};
