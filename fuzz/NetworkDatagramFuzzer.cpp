// Reads any bytes as a network sync datagram and as an Art-Net command
// text. A datagram that reads must give the same type and sender again from
// the datagram this system would build of it; an Art-Net command that reads
// holds values in their ranges (the parser raises for the others).

#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Remotes/Network/ArtNetDMXRemote.h"
#include "Remotes/Network/NetworkSyncModule.h"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    if (const std::optional<TNetworkSyncMessage> message = ParseNetworkSyncDatagram(bytes)) {
        Check(static_cast<bool>(message->Data));
        const QByteArray again = NetworkSyncDatagram(message->Type, message->Sender, message->Data.Get());
        for (const char byte : again)
            Check(static_cast<unsigned char>(byte) < 128);
        const std::optional<TNetworkSyncMessage> back = ParseNetworkSyncDatagram(again);
        Check(back && back->Type == message->Type && back->Sender == message->Sender);
    }
    try {
        if (const std::optional<TArtNetCommand> command = ParseArtNetCommand(QString::fromUtf8(bytes).trimmed())) {
            Check(command->Value >= 0 && command->Value <= 255);
            Check(command->ToValue >= 0 && command->ToValue <= 255);
            Check(command->Universe >= 0 && command->Channel >= 0 && command->Period >= 0);
        }
    } catch (const EConvertError&) {
    } catch (const EArgumentOutOfRangeException&) {
    }
    return 0;
}
