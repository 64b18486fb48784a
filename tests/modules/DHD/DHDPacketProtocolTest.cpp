/*
 * Checks the DHD framing and the command packets as plain bytes, without a connection. The three
 * encoders turn a TDHDPacket, an identifier with up to eight data bytes, into a TCP, firmware or
 * RM3200D frame. The readers do the reverse: Append takes chunks of the stream, keeps an
 * unfinished frame for the next call, and returns the packets, the errors and the bytes to answer
 * with. Above them, TDHDCommandPackets builds the packets of an operation for a console type and
 * recognises logic states and levels in received ones.
 */
#include "modules/DHD/DHDPacketProtocol.h"

#include "modules/DHD/DHDTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

QByteArray Bytes(std::initializer_list<int> iBytes)
{
    QByteArray result;
    for (const int byte : iBytes)
        result.append(char(byte));
    return result;
}

QByteArray Hex(const char* iHex)
{
    return QByteArray::fromHex(QByteArray(iHex).replace(' ', ""));
}

// Logic 10 on: content 03 11 0E 00 00 | 00 0A 01, checksum 86.
const QByteArray cFirmwareLogicFrame = Hex("02 0a 23 0a 31 0a 2e 0a 20 0a 20 0a 20 0a 2a 0a 21 86 08");
// Logic 43 on, whose checksum is 0A: sent unescaped before the end byte.
const QByteArray cFirmwareChecksum0AFrame = Hex("02 0a 23 0a 31 0a 2e 0a 20 0a 20 0a 20 2b 0a 21 0a 08");
// RM3200D logic 10 on: content 30 00 01 0E 00 0A 01, CRC 51.
const QByteArray cRM3200DLogicFrame = Hex("02 30 0a 20 0a 21 0a 2e 0a 20 0a 2a 0a 21 51 03");
// Logic 20 on, CRC 02: the CRC byte is escaped too.
const QByteArray cRM3200DEscapedCRCFrame = Hex("02 30 0a 20 0a 21 0a 2e 0a 20 0a 34 0a 21 0a 22 03");

TEST(DHDPacketProtocolTest, EncodesTheFramesOfTheTables)
{
    struct TRow
    {
        const char* Name;
        QByteArray (*Encode)(const TDHDPacket&);
        TDHDPacket Packet;
        QByteArray Expected;
    };
    // A TCP frame is 16 bytes long: the data count first, the identifier from offset 2 with its
    // high byte first, the data from offset 6, then zeros. In the two other frames a content byte
    // below 20 hex is sent as 0A and the byte plus 20, so 11 becomes 0A 31, while logic 43 is 2B
    // and goes out as it is. The first RM3200D content byte, 30, has the count of three data bytes
    // in its upper half.
    const TRow rows[] = {
        {"TCP, 8 data bytes up to offset 13", EncodeDHDTCPFrame, {0x110E0000, Bytes({1, 2, 3, 4, 5, 6, 7, 8})},
         Hex("08 00 11 0e 00 00 01 02 03 04 05 06 07 08 00 00")},
        {"TCP, bits 29 to 31 dropped", EncodeDHDTCPFrame, {0xF1020000, Bytes({0x10, 0x05, 1})},
         Hex("03 00 11 02 00 00 10 05 01 00 00 00 00 00 00 00")},
        {"TCP, no data", EncodeDHDTCPFrame, {0x11160000, {}}, Hex("00 00 11 16 00 00 00 00 00 00 00 00 00 00 00 00")},
        {"firmware, escaped with its checksum", EncodeDHDFirmwareFrame, {0x110E0000, Bytes({0, 10, 1})},
         cFirmwareLogicFrame},
        {"firmware, checksum 0A unescaped", EncodeDHDFirmwareFrame, {0x110E0000, Bytes({0, 43, 1})},
         cFirmwareChecksum0AFrame},
        {"RM3200D, with its CRC", EncodeDHDRM3200DFrame, {0x10E, Bytes({0, 10, 1})}, cRM3200DLogicFrame},
        {"RM3200D, CRC below 20 escaped", EncodeDHDRM3200DFrame, {0x10E, Bytes({0, 20, 1})}, cRM3200DEscapedCRCFrame},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Encode(row.Packet).toHex(' '), row.Expected.toHex(' '));
    }
}

TEST(DHDPacketProtocolTest, NineDataBytesAreRefusedBeforeFraming)
{
    const TDHDPacket packet{0x110E0000, QByteArray(9, 'x')};
    for (auto encode : {EncodeDHDTCPFrame, EncodeDHDFirmwareFrame, EncodeDHDRM3200DFrame}) {
        try {
            encode(packet);
            // Reached only when encode returned normally. It records the failure without throwing,
            // so the loop still tries the other encoders.
            ADD_FAILURE() << "no error";
        } catch (const EDHDProtocolError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Data is too long."));
        }
    }
}

TEST(DHDPacketProtocolTest, TheTCPReaderTakesSixteenBytesAtATimeAndRefusesLongLengths)
{
    TDHDTCPFrameReader reader;
    const QByteArray logic = Hex("03 00 11 0e 00 00 00 0a 01 00 00 00 00 00 00 00");
    const QByteArray tooLong = Hex("09 00 11 0e 00 00 00 0a 01 00 00 00 00 00 00 00");
    // Split anywhere, the frames come out whole.
    TDHDReadResult first = reader.Append(logic.left(5));
    EXPECT_TRUE(first.Packets.empty());
    // Completes the first frame with its last 11 bytes, adds a whole frame whose count is 9, and
    // leaves 15 bytes of a third. The refused frame is taken out as 16 bytes all the same, so the
    // reader stays in step with the next one.
    TDHDReadResult rest = reader.Append(logic.mid(5) + tooLong + logic.left(15));
    ASSERT_EQ(rest.Packets.size(), 1u);
    EXPECT_EQ(rest.Packets[0], (TDHDPacket{0x110E0000, Bytes({0, 10, 1})}));
    ASSERT_EQ(rest.Errors.size(), 1u);
    EXPECT_EQ(rest.Errors[0].Bytes, tooLong);
    // The identifier is taken whole: a console never sets bits 29 to 31.
    const TDHDReadResult high = reader.Append(logic.right(1) + Hex("00 00 ff 02 00 01 00 00 00 00 00 00 00 00 00 00"));
    // The missing 16th byte finishes the frame left open above; the second packet has a count of 0
    // and so no data.
    ASSERT_EQ(high.Packets.size(), 2u);
    EXPECT_EQ(high.Packets[1].ID, 0xFF020001u);
    EXPECT_TRUE(high.Answer.isEmpty());
}

// One chunk for a fresh reader. Answer has a byte for each frame that is answered: 06 (ACK) for an
// accepted one, 05 (NAK) for a refused one. Packets counts the accepted ones.
struct TReadRow
{
    const char* Name;
    QByteArray Input;
    QByteArray Answer;
    int Packets;
};

TEST(DHDPacketProtocolTest, TheFirmwareReaderAnswersEachFrame)
{
    QByteArray badChecksum = cFirmwareLogicFrame;
    badChecksum[badChecksum.size() - 2] = char(0x87);
    // Noise before the start byte 02 is skipped without an answer. The row shorter than its length
    // announces five data bytes and has none. The one with more than 8 announces nine, so the
    // encoders' limit holds in reading too. A refused frame does not take the next one with it:
    // the last row is answered with 05 and then 06.
    const TReadRow rows[] = {
        {"a frame", cFirmwareLogicFrame, Hex("06"), 1},
        {"noise before it", Hex("00 55 08 ff") + cFirmwareLogicFrame, Hex("06"), 1},
        {"two in one chunk", cFirmwareLogicFrame + cFirmwareLogicFrame, Hex("06 06"), 2},
        {"a bad checksum", badChecksum, Hex("05"), 0},
        {"checksum 0A: dropped without an answer", cFirmwareChecksum0AFrame, {}, 0},
        {"shorter than 8 bytes: dropped without an answer", Hex("02 0a 20 0a 20 08"), {}, 0},
        {"shorter than its length", Hex("02 05 0a 31 0a 2e 0a 20 0a 20 33 08"), Hex("05"), 0},
        {"more than 8 data bytes, checksum right", Hex("02 0a 29 0a 31 0a 2e 0a 20 0a 20 21 22 23 24 25 26 27 28 29 16 08"),
         Hex("05"), 0},
        {"a frame after a refused one", badChecksum + cFirmwareLogicFrame, Hex("05 06"), 1},
    };
    for (const TReadRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TDHDFirmwareFrameReader reader;
        const TDHDReadResult result = reader.Append(row.Input);
        EXPECT_EQ(result.Answer.toHex(' '), row.Answer.toHex(' '));
        ASSERT_EQ(int(result.Packets.size()), row.Packets);
        for (const TDHDPacket& packet : result.Packets)
            EXPECT_EQ(packet, (TDHDPacket{0x110E0000, Bytes({0, 10, 1})}));
        // Whatever the outcome, nothing of the chunk may stay behind and get into the next frame.
        EXPECT_EQ(reader.Buffered(), 0);
    }
}

TEST(DHDPacketProtocolTest, TheFirmwareReaderWaitsForTheEndAndKeepsAtMost4KiB)
{
    TDHDFirmwareFrameReader reader;
    // The cut falls between an escape byte and the byte it belongs to, so the reader has to get
    // over that too.
    EXPECT_TRUE(reader.Append(cFirmwareLogicFrame.left(10)).Packets.empty());
    EXPECT_EQ(reader.Append(cFirmwareLogicFrame.mid(10)).Packets.size(), 1u);
    // A start byte without an end: the garbage behind it is cut, never kept.
    reader.Append(Hex("02") + QByteArray(10000, 'x'));
    EXPECT_LE(reader.Buffered(), cMaxDHDSerialBuffer);
    reader.Append(QByteArray(10000, 'y'));
    // The second flood empties the buffer, start byte included, and a good frame is then accepted
    // again.
    EXPECT_EQ(reader.Buffered(), 0);
    EXPECT_EQ(reader.Append(cFirmwareLogicFrame).Answer, Hex("06"));
}

TEST(DHDPacketProtocolTest, TheRM3200DReaderChecksLengthEscapesAndCRC)
{
    QByteArray badCRC = cRM3200DLogicFrame;
    badCRC[badCRC.size() - 2] = char(0x52);
    // An 02 starts a new packet even right after an escape byte. 40 in the first byte announces
    // four data bytes where three follow. An escaped byte has to be 20 or more, since 20 is taken
    // off it, so 0A 0E is refused. An end without a start gets no answer.
    const TReadRow rows[] = {
        {"a frame", cRM3200DLogicFrame, Hex("06"), 1},
        {"an escaped CRC", cRM3200DEscapedCRCFrame, Hex("06"), 1},
        {"ACK and NAK inside are ignored", Hex("02 30 06 0a 20 05 0a 21 0a 2e 0a 20 0a 2a 0a 21 51 03"), Hex("06"), 1},
        {"a new start drops the open packet", Hex("02 30 0a") + cRM3200DLogicFrame, Hex("06"), 1},
        {"a bad CRC", badCRC, Hex("05"), 0},
        {"an escape at the end", Hex("02 30 0a 20 0a 21 0a 2e 0a 20 0a 2a 0a 21 51 0a 03"), Hex("05"), 0},
        {"an escape before a byte below 20", Hex("02 30 0a 20 0a 21 0a 0e 0a 20 0a 2a 0a 21 51 03"), Hex("05"), 0},
        {"a count that does not match the length", Hex("02 40 0a 20 0a 21 0a 2e 0a 20 0a 2a 0a 21 51 03"), Hex("05"), 0},
        {"an end without a start", Hex("30 03"), {}, 0},
    };
    for (const TReadRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TDHDRM3200DFrameReader reader;
        const TDHDReadResult result = reader.Append(row.Input);
        EXPECT_EQ(result.Answer.toHex(' '), row.Answer.toHex(' '));
        ASSERT_EQ(int(result.Packets.size()), row.Packets);
        for (const TDHDPacket& packet : result.Packets)
            EXPECT_EQ(packet.ID, 0x10Eu);
    }
    TDHDRM3200DFrameReader reader;
    reader.Append(Hex("02") + QByteArray(10000, 'x'));
    EXPECT_LE(reader.Buffered(), cMaxDHDSerialBuffer);
    // The packet still counts as open after the flood, so its end byte brings a refusal and not
    // silence.
    EXPECT_EQ(reader.Append(Hex("03")).Answer, Hex("05"));
}

TEST(DHDPacketProtocolTest, OperationsGiveThePacketsOfTheTable)
{
    const TDHDCommandPackets firmware(ctFirmware7);
    const TDHDCommandPackets rm3200d(ctRM3200D);
    struct TRow
    {
        const char* Name;
        TDHDPacket Packet;
        TDHDPacket Expected;
    };
    // Numbers go out high byte first. An address from 4096 up is a channel: 4096 + 18 is 10 12. A
    // level is a signed number in hundredths of a dB, so -1000 is FC 18 for -10 dB, and 80 00 is
    // the bottom. A request has the identifier of its set operation but ends after the address.
    // For a monitor channel the second argument comes first, then the first one in a single byte,
    // a zero and the third.
    const TRow rows[] = {
        {"set logic", firmware.SetLogic(4095, true), {0x110E0000, Hex("0f ff 01")}},
        {"request logic", firmware.RequestLogic(7), {0x110E0000, Hex("00 07")}},
        {"fader on by channel", firmware.SetFaderOn(4096 + 18, true), {0x11020000, Hex("10 12 01")}},
        {"request fader on", firmware.RequestFaderOn(2), {0x11020000, Hex("00 02")}},
        {"motor fader to 0 dB", firmware.SetFaderLevel(2, 0), {0x11030000, Hex("00 02 00 00")}},
        {"motor fader to the bottom", firmware.SetFaderLevel(2, 0x8000), {0x11030000, Hex("00 02 80 00")}},
        {"fader level -10 dB", firmware.SetFaderLevel(2, -1000), {0x11030000, Hex("00 02 fc 18")}},
        {"request fader level", firmware.RequestFaderLevel(2), {0x11030000, Hex("00 02")}},
        {"PFL with auto-mute", firmware.SetPFL(3, true, true), {0x11160000, Hex("00 03 01 01")}},
        {"all PFL off", firmware.AllPFLOff(), {0x11160000, {}}},
        {"reset channel display", firmware.ResetChannelDisplay(18), {0x11140000, Hex("00 12")}},
        {"channel input number", firmware.SetChannelInputNumber(2, 18), {0x110D0000, Hex("00 02 00 12")}},
        {"request channel input", firmware.RequestChannelInputNumber(2), {0x110D0000, Hex("00 02")}},
        {"monitor channel", firmware.SetMonitorChannel(3, 0x0102, 0x0304), {0x11000000, Hex("01 02 03 00 03 04")}},
        {"output routing", firmware.SetOutputRouting(0x01020304, 0x05060708),
         {0x01F50000, Hex("01 02 03 04 05 06 07 08")}},
        {"RM3200D set logic", rm3200d.SetLogic(10, false), {0x10E, Hex("00 0a 00")}},
        {"RM3200D fader on", rm3200d.SetFaderOn(1, true), {0x102, Hex("00 01 01")}},
        {"RM3200D PFL", rm3200d.SetPFL(1, true, false), {0x116, Hex("00 01 01 00")}},
        {"RM3200D channel input", rm3200d.SetChannelInputNumber(1, 2), {0x10D, Hex("00 01 00 02")}},
        {"RM3200D monitor", rm3200d.SetMonitorChannel(1, 2, 3), {0x100, Hex("00 02 01 00 00 03")}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(row.Packet.ID, row.Expected.ID);
        EXPECT_EQ(row.Packet.Data.toHex(' '), row.Expected.Data.toHex(' '));
    }
    EXPECT_EQ(firmware.LevelNotificationMode(lnChannel), (QList<TDHDPacket>{{0x11030000, Hex("02")}}));
    EXPECT_EQ(firmware.LevelNotificationMode(lnFader), (QList<TDHDPacket>{{0x11030000, Hex("01")}}));
    // Without notifications there is no packet to send at all, not one with a zero.
    EXPECT_TRUE(firmware.LevelNotificationMode(lnNone).isEmpty());
}

TEST(DHDPacketProtocolTest, TheRM3200DLacksSomeOperations)
{
    const TDHDCommandPackets rm3200d(ctRM3200D);
    const std::function<void()> unsupported[] = {
        [&] { rm3200d.RequestLogic(1); },        [&] { rm3200d.RequestFaderOn(1); },
        [&] { rm3200d.SetFaderLevel(1, 0); },    [&] { rm3200d.RequestFaderLevel(1); },
        [&] { rm3200d.RequestChannelInputNumber(1); }, [&] { rm3200d.SetOutputRouting(1, 2); },
    };
    for (const auto& call : unsupported) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const EDHDProtocolError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("Unsupported command"));
        }
    }
}

TEST(DHDPacketProtocolTest, ChannelDisplaysAreBlocksOfFourCharacters)
{
    // 14 characters, which padded with spaces to 16 make four blocks. The accented letters check
    // that each becomes one Latin-1 byte, here C9 and E9.
    const QString title = QStringLiteral("\u00C9t\u00E9 d'Or 2024!");
    const QList<TDHDPacket> four = TDHDCommandPackets(ctFirmware7).SetChannelDisplay(18, title);
    ASSERT_EQ(four.size(), 4);
    // The data is the channel in two bytes, the block number, a zero and four characters.
    EXPECT_EQ(four[0], (TDHDPacket{0x11140000, Hex("00 12 00 00") + QByteArray("\xC9t\xE9 ")}));
    EXPECT_EQ(four[1].Data, Hex("00 12 01 00") + QByteArray("d'Or"));
    EXPECT_EQ(four[2].Data, Hex("00 12 02 00") + QByteArray(" 202"));
    EXPECT_EQ(four[3].Data, Hex("00 12 03 00") + QByteArray("4!  "));
    EXPECT_EQ(TDHDCommandPackets(ctFirmware6).SetChannelDisplay(18, title), four);
    // Firmware 5 gets the first block only, so the title ends after four characters. The RM3200D
    // packet has no block number: the text follows the channel directly.
    EXPECT_EQ(TDHDCommandPackets(ctFirmware5).SetChannelDisplay(18, title), QList<TDHDPacket>{four[0]});
    EXPECT_EQ(TDHDCommandPackets(ctRM3200D).SetChannelDisplay(18, QStringLiteral("AB")),
              (QList<TDHDPacket>{{0x114, Hex("00 12") + QByteArray("AB  ")}}));
}

TEST(DHDPacketProtocolTest, LogicStatesAndLevelsFromTheConsole)
{
    struct TRow
    {
        const char* Name;
        TDHDConsoleType Type;
        TDHDPacket Packet;
        bool IsLogic;
        int Logic;
        bool On;
    };
    // Three bytes make a state, and only 01 in the third means on. Two bytes are a request, which
    // must not be taken for a state. For the RM3200D three identifiers count as logic states.
    const TRow rows[] = {
        {"on", ctFirmware7, {0x110E0000, Hex("01 02 01")}, true, 0x102, true},
        {"any other state is off", ctFirmware7, {0x110E0000, Hex("01 02 02")}, true, 0x102, false},
        {"a request has two bytes", ctFirmware7, {0x110E0000, Hex("01 02")}, false, 0, false},
        {"RM3200D 10E", ctRM3200D, {0x10E, Hex("00 05 01")}, true, 5, true},
        {"RM3200D 50E", ctRM3200D, {0x50E, Hex("00 05 00")}, true, 5, false},
        {"RM3200D 70E", ctRM3200D, {0x70E, Hex("00 05 01")}, true, 5, true},
        {"RM3200D knows no firmware ID", ctRM3200D, {0x110E0000, Hex("00 05 01")}, false, 0, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        int logic = 0;
        bool on = false;
        EXPECT_EQ(TDHDCommandPackets(row.Type).IsLogicState(row.Packet, logic, on), row.IsLogic);
        if (row.IsLogic) {
            EXPECT_EQ(logic, row.Logic);
            EXPECT_EQ(on, row.On);
        }
    }
    bool channel = false;
    int number = 0;
    double level = 0;
    // 10 12 is 4096 + 18, so the number is 18 and channel is true; FC 18 is -1000 hundredths of a
    // dB.
    ASSERT_TRUE(TDHDCommandPackets().IsLevelNotification({0x11030000, Hex("10 12 fc 18")}, channel, number, level));
    EXPECT_TRUE(channel);
    EXPECT_EQ(number, 18);
    EXPECT_DOUBLE_EQ(level, -10.0);
    // channel is still true from the call before, so this also checks that it is set back. 00 02
    // lies below 4096 and names a fader; 00 64 is 100, which is 1 dB.
    ASSERT_TRUE(TDHDCommandPackets(ctRM3200D).IsLevelNotification({0x01030000, Hex("00 02 00 64")}, channel, number, level));
    EXPECT_FALSE(channel);
    EXPECT_EQ(number, 2);
    EXPECT_DOUBLE_EQ(level, 1.0);
}

TEST(DHDPacketProtocolTest, FaderAddressesPreferTheChannel)
{
    // A channel is offset by 4096 and wins even when a fader is given. Faders are passed counting
    // from 1 and addressed from 0, so 3 becomes 2. With neither above 0 the result is -1.
    EXPECT_EQ(DHDFaderAddress(18, 3), 4096 + 18);
    EXPECT_EQ(DHDFaderAddress(0, 3), 2);
    EXPECT_EQ(DHDFaderAddress(0, 0), -1);
    EXPECT_EQ(DHDFaderAddress(-1, -1), -1);
}

} // namespace
