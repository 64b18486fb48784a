// Reads any bytes as what a DHD console sends, in blocks (each first byte
// gives the length of the block after it) so frames split anywhere: the
// 16-byte TCP frames, both serial framings and the RM2200D frames, then the
// whole input as a Control API message walked into node paths. Packets
// never carry more than 8 data bytes, RM2200D frames 1 to 255 values, the
// serial readers keep at most their bound and answer only ACK or NAK; a frame encoded again reads back as itself.

#include "Foundation/Exceptions.h"
#include "Foundation/JsonText.h"
#include "modules/DHD/DHDControlAPIProtocol.h"
#include "modules/DHD/DHDPacketProtocol.h"
#include "modules/DHD/RM2200DProtocol.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

void CheckPackets(const TDHDReadResult& iResult)
{
    for (const TDHDPacket& packet : iResult.Packets)
        Check(packet.Data.size() <= cMaxDHDPacketData);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    TDHDTCPFrameReader tcp;
    TDHDFirmwareFrameReader firmware;
    TDHDRM3200DFrameReader rm3200d;
    TRM2200DFrameReader rm2200d;
    for (qsizetype position = 0; position < bytes.size();) {
        const qsizetype length = static_cast<std::uint8_t>(bytes.at(position));
        const QByteArray block = bytes.mid(position + 1, length);
        position += 1 + length;

        const TDHDReadResult frames = tcp.Append(block);
        CheckPackets(frames);
        for (const TDHDPacket& packet : frames.Packets) {
            TDHDTCPFrameReader again;
            const TDHDReadResult back = again.Append(EncodeDHDTCPFrame(packet));
            Check(back.Packets.size() == 1 && back.Packets.front() == TDHDPacket{packet.ID & 0x1FFFFFFF, packet.Data});
        }
        const TDHDReadResult serial = firmware.Append(block);
        CheckPackets(serial);
        Check(firmware.Buffered() <= cMaxDHDSerialBuffer);
        for (const char answer : serial.Answer)
            Check(answer == cDHDACK || answer == cDHDNAK);
        const TDHDReadResult crc = rm3200d.Append(block);
        CheckPackets(crc);
        Check(rm3200d.Buffered() <= cMaxDHDSerialBuffer);

        for (const QByteArray& values : rm2200d.Append(block).Frames) {
            Check(!values.isEmpty() && values.size() <= cMaxRM2200DData);
            TRM2200DFrameReader again;
            const auto back = again.Append(EncodeRM2200DFrame(values));
            Check(back.Frames.size() == 1 && back.Frames.front() == values);
            ParseRM2200DMessage(values);
        }
    }

    try {
        const TRef<IPersistentStorage> value = ParseJSONUtf8(bytes);
        if (value)
            WalkDHDControlAPIValue(*value, QString(), [](const QString& iPath, const IPersistentStorage&) {
                const TDHDControlAPINode node = ParseDHDControlAPINode(iPath);
                Check(node.Kind == cnkNone || node.Logic < 4096);
                Check(node.Kind == cnkNone || node.Kind == cnkLogic || (node.Mixer < 4 && node.Fader < 96));
            });
    } catch (const Exception&) {
    }
    return 0;
}
