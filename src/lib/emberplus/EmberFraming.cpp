/*
 * Builds framed messages for sending and recovers them from received bytes. On the way out,
 * EmberPackets and KeepAlive put a header together and pass the message to Frame, which adds
 * checksum and escapes. On the way in, Feed undoes the escapes into a buffer, and Finish checks
 * length and checksum at EOF before handing the message on. Both directions use the same CRC
 * table, built at compile time.
 */
#include "emberplus/EmberFraming.h"

#include <algorithm>
#include <array>

namespace {

// Each entry is the CRC of one byte value, worked out bit by bit from the low end, so Crc can take
// a whole byte per step. For 128, seven shifts leave 1 and the eighth finds the low bit set, so
// the entry is 0x8408.
constexpr std::array<quint16, 256> MakeCrcTable()
{
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> cCrcTable = MakeCrcTable();

// What the CRC of a message followed by its own inverted CRC comes to.
constexpr quint16 cCrcResidue = 0xF0B8;

// 0xFE becomes 0xFD 0xDE. The XOR moves 0xF8 to 0xFF down to 0xD8 to 0xDF, so nothing inside a
// frame can be taken for BOF or EOF.
void AppendEscaped(QByteArray& ioOutput, quint8 iByte)
{
    if (iByte >= EmberFraming::cInvalid) {
        ioOutput.append(char(EmberFraming::cCE));
        ioOutput.append(char(iByte ^ EmberFraming::cEscapeXOR));
    } else {
        ioOutput.append(char(iByte));
    }
}

QByteArray KeepAlive(quint8 iCommand, quint8 iSlot)
{
    QByteArray message;
    message.append(char(iSlot));
    message.append(char(EmberFraming::cMessageEmber));
    message.append(char(iCommand));
    message.append(char(EmberFraming::cVersion));
    return EmberFraming::Frame(message);
}

} // namespace

namespace EmberFraming {

quint16 Crc(const quint8* iData, std::size_t iSize, quint16 iCrc)
{
    quint16 crc = iCrc;
    for (std::size_t i = 0; i < iSize; ++i)
        crc = quint16((crc >> 8) ^ cCrcTable[(crc ^ iData[i]) & 0xFF]);
    return crc;
}

QByteArray Frame(const QByteArray& iMessage)
{
    const auto* data = reinterpret_cast<const quint8*>(iMessage.constData());
    const quint16 crc = quint16(~Crc(data, std::size_t(iMessage.size())));
    QByteArray result;
    result.reserve(iMessage.size() + iMessage.size() / 8 + 8);
    result.append(char(cBOF));
    for (qsizetype i = 0; i < iMessage.size(); ++i)
        AppendEscaped(result, data[i]);
    // Low byte first: Finish runs the CRC over these two bytes as well and reaches cCrcResidue
    // only in this order.
    AppendEscaped(result, quint8(crc & 0xFF));
    AppendEscaped(result, quint8(crc >> 8));
    result.append(char(cEOF));
    return result;
}

QByteArray KeepAliveRequest(quint8 iSlot)
{
    return KeepAlive(cCommandKeepAliveRequest, iSlot);
}

QByteArray KeepAliveResponse(quint8 iSlot)
{
    return KeepAlive(cCommandKeepAliveResponse, iSlot);
}

QByteArray EmberPackets(const QByteArray& iPayload, quint8 iSlot)
{
    QByteArray result;
    qsizetype pos = 0;
    // The body runs once even for an empty payload, giving one packet with flags 0xE0. 2500 bytes
    // give packets of 1024, 1024 and 452 with flags 0x80, 0x00 and 0x40; a payload that fits in
    // one packet gets 0xC0.
    do {
        const qsizetype count = std::min<qsizetype>(iPayload.size() - pos, qsizetype(cMaxPacketPayload));
        quint8 flags = 0;
        if (pos == 0)
            flags |= cFlagFirstPacket;
        if (pos + count >= iPayload.size())
            flags |= cFlagLastPacket;
        if (iPayload.isEmpty())
            flags |= cFlagEmptyPacket;
        QByteArray message;
        message.append(char(iSlot));
        message.append(char(cMessageEmber));
        message.append(char(cCommandEmber));
        message.append(char(cVersion));
        message.append(char(flags));
        message.append(char(cDTDGlow));
        message.append(char(2));
        message.append(char(cGlowMinor));
        message.append(char(cGlowMajor));
        message.append(iPayload.mid(pos, count));
        result += Frame(message);
        pos += count;
    } while (pos < iPayload.size());
    return result;
}

} // namespace EmberFraming

void TS101Unframer::Reset()
{
    fFrame.clear();
    fInFrame = false;
    fEscape = false;
    fOverflow = false;
}

void TS101Unframer::Feed(const quint8* iData, std::size_t iSize)
{
    using namespace EmberFraming;
    for (std::size_t i = 0; i < iSize; ++i) {
        const quint8 byte = iData[i];
        if (byte == cBOF) {
            // A new frame starts, also inside an unfinished one.
            fFrame.clear();
            fInFrame = true;
            fEscape = false;
            fOverflow = false;
            continue;
        }
        if (!fInFrame)
            continue;
        if (byte == cEOF) {
            Finish();
            continue;
        }
        if (fOverflow)
            continue;
        if (fEscape) {
            fEscape = false;
            if (byte >= cInvalid) {
                // The rest is skipped up to the next BOF, so this frame's EOF reports no second
                // error.
                fInFrame = false;
                if (OnError)
                    OnError(ueBadEscape);
                continue;
            }
            fFrame.append(char(byte ^ cEscapeXOR));
        } else if (byte == cCE) {
            fEscape = true;
            continue;
        } else {
            fFrame.append(char(byte));
        }
        // The 2 extra bytes are the CRC, still in the buffer here.
        if (std::size_t(fFrame.size()) > cMaxFrameSize + 2) {
            // Keep nothing more of it; it is reported at its end.
            fOverflow = true;
            fFrame.clear();
        }
    }
}

void TS101Unframer::Finish()
{
    fInFrame = false;
    QByteArray frame;
    // Taken out before any event runs, so a handler that calls Reset does not empty the message it
    // was given.
    frame.swap(fFrame);
    // Tested first, as the emptied buffer would otherwise count as too short.
    if (fOverflow) {
        fOverflow = false;
        if (OnError)
            OnError(ueTooLong);
        return;
    }
    // A CE right before EOF lacks its second byte. The shortest frame holds 3 message bytes and 2
    // of CRC.
    if (fEscape || frame.size() < 2 + 3) {
        const TError error = fEscape ? ueBadEscape : ueTooShort;
        fEscape = false;
        if (OnError)
            OnError(error);
        return;
    }
    const auto* data = reinterpret_cast<const quint8*>(frame.constData());
    if (EmberFraming::Crc(data, std::size_t(frame.size())) != cCrcResidue) {
        if (OnError)
            OnError(ueBadCrc);
        return;
    }
    frame.chop(2);
    if (OnMessage)
        OnMessage(frame);
}
