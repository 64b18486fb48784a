// Reads any bytes as what the serial and UDP device consoles send, in
// blocks (each first byte gives the length of the block after it): the
// Airlab's three-byte messages, the Sonifex S0's status lines, the D-MAX
// frames with the console state they change, and as AEQ datagrams. Events
// name only channels that exist, nothing buffered grows past its bound,
// and the D-MAX state runs only commands that are configured.

#include "modules/AEQ/AEQGPIStates.h"
#include "modules/Airlab/AirlabMessageReader.h"
#include "modules/DMAX/DMAXProtocol.h"
#include "modules/Sonifex/SonifexS0LineMapper.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool iCondition)
{
    if (!iCondition)
        std::abort();
}

const TDMAXCommands& Commands()
{
    static const TDMAXCommands commands = [] {
        TDMAXCommands result;
        for (int key = 0; key < 4; ++key)
            for (int channel = 0; channel < cDMAXChannelCount; channel += 3)
                result.Command(TDMAXKey(key), channel, channel % 2 == 0) = QStringLiteral("RUN");
        for (int channel = 0; channel < cDMAXChannelCount; channel += 5)
            result.VolumeCommands[std::size_t(channel)] = QStringLiteral("VOL $VALUE $DB");
        return result;
    }();
    return commands;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* iData, std::size_t iSize)
{
    const QByteArray bytes(reinterpret_cast<const char*>(iData), static_cast<qsizetype>(iSize));
    TAirlabMessageReader airlab;
    TSonifexS0LineMapper sonifex;
    TDMAXFrameReader frames;
    TDMAXConsoleState console;
    TAEQGPIStates gpis;
    for (qsizetype position = 0; position < bytes.size();) {
        const qsizetype length = static_cast<std::uint8_t>(bytes.at(position));
        const QByteArray block = bytes.mid(position + 1, length);
        position += 1 + length;

        for (const TAirlabEvent& event : airlab.Feed(block))
            Check(event.Number >= 1 &&
                  event.Number <= (event.Kind == TAirlabEvent::Channel ? cAirlabChannelCount : cAirlabOnAirCount));
        Check(airlab.Buffered() < 3);

        for (const TS0Event& event : sonifex.Feed(block))
            Check(event.Channel >= 1 && event.Channel <= cS0ChannelCount);

        for (const QByteArray& frame : frames.Feed(block)) {
            Check(frame.size() < TDMAXFrameReader::cMaxBuffered);
            for (const QString& command : console.Handle(frame, Commands()))
                Check(command == QStringLiteral("RUN") || command.startsWith(QStringLiteral("VOL ")));
        }
        Check(frames.Buffered() <= TDMAXFrameReader::cMaxBuffered);
        for (int fader = 1; fader <= cDMAXFaderCount; ++fader)
            Check(console.FaderOfChannel(console.ChannelOfFader(fader)) >= 1);

        if (const auto change = gpis.Handle(block)) {
            Check(block.size() == 10 && block.startsWith("AEQ_RUN:"));
            Check(gpis.State(change->GPI) == change->On);
        }
    }
    return 0;
}
