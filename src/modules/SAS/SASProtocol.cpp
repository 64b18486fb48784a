/*
 * Frames commands for the console and takes its byte stream apart again. A packet is STX, a length
 * byte, the payload (command, then data) and a checksum over the payload. EncodeSASPacket() builds
 * one; TSASPacketReader keeps unfinished bytes in fBuffer between calls to Append(), whose result
 * holds the decoded packets and the ACK or NAK bytes owed for them, in order of arrival. The
 * reader sends nothing itself.
 */
#include "modules/SAS/SASProtocol.h"

#include <algorithm>

namespace {

// Two's complement of the byte sum: sum and checksum add up to 0 modulo 256. Payload 90 05 01
// (hex) sums to 96 and gives 6A; a sum of 0 gives 0, as the cast drops the carry.
quint8 Checksum(const QByteArray& iBytes)
{
    quint8 sum = 0;
    for (const char byte : iBytes)
        sum = quint8(sum + quint8(byte));
    return quint8((sum ^ 0xFF) + 1);
}

} // namespace

const std::vector<TSASCommandName>& SASCommandNames()
{
// Text and value come from the same token, so they can't disagree.
#define SAS_NAME(code) {#code, code}
    static const std::vector<TSASCommandName> names = {
        SAS_NAME(SAS_GET_DEVSTATUS),           SAS_NAME(SAS_DEVSTATUS),
        SAS_NAME(SAS_GET_FADERSTATUS),         SAS_NAME(SAS_FADERSTATUS),
        SAS_NAME(SAS_GET_SAS_INPUTROUTING),    SAS_NAME(SAS_INPUTROUTING),
        SAS_NAME(SAS_SELECT_SOURCE),           SAS_NAME(SAS_SOURCE_SELECTED),
        SAS_NAME(SAS_DESELECT_SOURCE),         SAS_NAME(SAS_SOURCE_DESELECTED),
        SAS_NAME(SAS_SET_FADER_INPUT_GAIN),    SAS_NAME(SAS_BUTTON_PUSHED),
        SAS_NAME(SAS_BUTTON_RELEASED),         SAS_NAME(SAS_SET_FADER_LEVEL),
        SAS_NAME(SAS_SET_SAS_INPUTROUTING),    SAS_NAME(SAS_SET_DISPLAY),
        SAS_NAME(SAS_SET_FADER_DISPLAY_1),     SAS_NAME(SAS_SET_FADER_DISPLAY_2),
        SAS_NAME(SAS_SET_BUTTONTEXT),          SAS_NAME(SAS_SET_BUTTONLIGHT),
        SAS_NAME(SAS_SET_FADER_READY),         SAS_NAME(SAS_SET_PRELISTEN1_ON),
        SAS_NAME(SAS_SET_PRELISTEN1_OFF),      SAS_NAME(SAS_CHANNEL_BUTTON_PUSHED),
        SAS_NAME(SAS_SET_CHANNEL_BUTTONLIGHT), SAS_NAME(SAS_SET_CHANNEL_BUTTONTEXT),
        SAS_NAME(SAS_STOP_PLAYTIME),           SAS_NAME(SAS_START_PLAYTIME),
        SAS_NAME(SAS_GET_FADER_LEVEL),         SAS_NAME(SAS_FADER_LEVEL),
        SAS_NAME(SAS_RESET_FADER_READY),       SAS_NAME(SAS_SET_GPI),
        SAS_NAME(SAS_GPI_EVENT),               SAS_NAME(SAS_SET_PROTOCOL),
        SAS_NAME(SAS_SOURCE_STATUS),           SAS_NAME(SAS_NEXT_SOURCE),
        SAS_NAME(SAS_SET_NEXT_BUTTONLIGHT),    SAS_NAME(SAS_ACCESS_FADER),
        SAS_NAME(SAS_SET_FADER_AUX_MODE),      SAS_NAME(SAS_DESKSTATUS),
        SAS_NAME(SAS_SET_ZI),                  SAS_NAME(SAS_GET_FADER_INPUT_GAIN),
        SAS_NAME(SAS_FADER_INPUT_GAIN),        SAS_NAME(SAS_SET_FADER_START),
        SAS_NAME(SAS_SET_NEXT_TEXT),           SAS_NAME(SAS_SET_PRELISTEN2_ON),
        SAS_NAME(SAS_SET_PRELISTEN2_OFF),      SAS_NAME(SAS_GET_FADER_LEVEL_MANUAL),
        SAS_NAME(SAS_FADER_LEVEL_MANUAL),      SAS_NAME(SAS_INIT_DOWNLOAD),
        SAS_NAME(SAS_NEED_DOWNLOAD),           SAS_NAME(SAS_START_DOWNLOAD),
        SAS_NAME(SAS_ERROR_DOWNLOAD),          SAS_NAME(SAS_PROGRAM_STARTED),
        SAS_NAME(SAS_SEND_SES_STATUS),         SAS_NAME(SAS_REQUEST_SES_STATUS),
        SAS_NAME(SAS_RESET),                   SAS_NAME(SAS_SET_OUTPUT_KS),
        SAS_NAME(SAS_OUTPUT_KS),               SAS_NAME(SAS_EXT_SET_CHANNEL_ON),
    };
#undef SAS_NAME
    return names;
}

QByteArray EncodeSASPacket(quint16 iCommand, const QByteArray& iData)
{
    QByteArray payload;
    // Codes above FF (hex) take two bytes, high byte first; the reader expects the second only if
    // the first has bit 7 set.
    if (iCommand > 0xFF)
        payload.append(char(iCommand >> 8));
    payload.append(char(iCommand & 0xFF));
    payload.append(iData);
    // The length must fit one byte, which leaves 254 bytes of data after a one-byte command and
    // 253 after a two-byte one.
    if (payload.size() > 0xFF)
        throw ESASProtocolError(QStringLiteral("SAS: Packet too long (%1 bytes)").arg(payload.size()));
    QByteArray packet;
    packet.reserve(payload.size() + 3);
    packet.append(cSASSTX);
    packet.append(char(payload.size()));
    packet.append(payload);
    packet.append(char(Checksum(payload)));
    return packet;
}

TSASPacketReader::TResult TSASPacketReader::Append(const QByteArray& iChunk)
{
    TResult result;
    // A chunk larger than the buffer is read in slices, so the buffer
    // stays bounded whatever arrives.
    qsizetype offset = 0;
    do {
        // At least 1, so the loop moves on even with a full buffer.
        const qsizetype room = std::max<qsizetype>(cMaxBuffer - fBuffer.size(), 1);
        const qsizetype take = std::min(room, iChunk.size() - offset);
        fBuffer.append(iChunk.constData() + offset, take);
        offset += take;
        Parse(result);
    } while (offset < iChunk.size());
    return result;
}

void TSASPacketReader::Parse(TResult& ioResult)
{
    for (;;) {
        const qsizetype start = fBuffer.indexOf(cSASSTX);
        // Bytes outside a packet are dropped without an answer.
        if (start < 0) {
            fBuffer.clear();
            return;
        }
        fBuffer.remove(0, start);
        // The length byte isn't here yet; the STX stays in the buffer for the next chunk.
        if (fBuffer.size() < 2)
            return;
        const int length = quint8(fBuffer[1]);
        if (length == 0) {
            // Nothing to read a command from: refused like a bad checksum.
            ioResult.Answer.append(cSASNAK);
            // Drops only the STX, since a zero length gives no extent to skip; the search resumes
            // at the next byte.
            fBuffer.remove(0, 1);
            continue;
        }
        // STX, length and checksum make the 3 extra bytes; an incomplete packet waits without an
        // answer.
        if (fBuffer.size() < length + 3)
            return;
        const QByteArray payload = fBuffer.mid(2, length);
        const quint8 checksum = quint8(fBuffer[length + 2]);
        if (Checksum(payload) != checksum) {
            // The rejected packet goes whole: its length byte may be an STX of its own.
            ioResult.Answer.append(cSASNAK);
            fBuffer.remove(0, length + 3);
            continue;
        }
        ioResult.Answer.append(cSASACK);
        fBuffer.remove(0, length + 3);
        TSASPacket packet;
        packet.Command = quint8(payload[0]);
        packet.Data = payload.mid(1);
        // Bit 7 marks a two-byte command: 90 05 01 (hex) becomes command 9005 with data 01.
        // Without a second byte, the first stands as the command.
        if ((packet.Command & 0x80) != 0 && !packet.Data.isEmpty()) {
            packet.Command = quint16(packet.Command << 8 | quint8(packet.Data[0]));
            packet.Data.remove(0, 1);
        }
        ioResult.Packets.append(packet);
    }
}
