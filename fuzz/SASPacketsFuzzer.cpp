// Reads any bytes as what a SAS console sends, in blocks (each first byte
// gives the length of the block after it) so packets split anywhere. The
// reader keeps at most its bound, answers one ACK or NAK per packet it
// took or refused and only ACK or NAK, and every packet it hands on
// encodes again to a packet that reads back as itself.

#include "modules/SAS/SASProtocol.h"

#include <QByteArray>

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
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    TSASPacketReader reader;
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        const qsizetype length = quint8(bytes[offset]);
        const QByteArray block = bytes.mid(offset + 1, length);
        offset += 1 + length;
        const TSASPacketReader::TResult result = reader.Append(block);
        Check(reader.Buffered() <= TSASPacketReader::cMaxBuffer);
        Check(result.Answer.count(cSASACK) == result.Packets.size());
        for (const char answer : result.Answer)
            Check(answer == cSASACK || answer == cSASNAK);
        for (const TSASPacket& packet : result.Packets) {
            QByteArray encoded;
            try {
                encoded = EncodeSASPacket(packet.Command, packet.Data);
            } catch (const ESASProtocolError&) {
                std::abort();
            }
            TSASPacketReader again;
            const TSASPacketReader::TResult back = again.Append(encoded);
            Check(back.Packets.size() == 1 && back.Packets[0] == packet && back.Answer == QByteArray(1, cSASACK));
        }
    }
    return 0;
}
