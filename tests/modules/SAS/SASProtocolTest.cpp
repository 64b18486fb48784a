/*
 * Checks the framing of SAS packets in both directions: EncodeSASPacket builds a packet, and
 * TSASPacketReader takes chunks as they arrive and returns the complete packets with the ACK and
 * NAK bytes to send back. The reader keeps unfinished bytes between calls to Append, so a result
 * can depend on earlier chunks. The last test checks the table of command names.
 */
#include "modules/SAS/SASProtocol.h"

#include "modules/SAS/SASTestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* iHex)
{
    return QByteArray::fromHex(iHex);
}

TEST(SASProtocolTest, TheWorkedExamplesEncodeAndDecode)
{
    struct TRow
    {
        quint16 Command;
        const char* Data;
        const char* Packet;
    };
    // A packet is STX, a length, the command, the data and a checksum. The length counts command
    // and data, and the checksum brings their sum to 0 modulo 256. In the first row 16 + 05 is 1B,
    // and 100 - 1B gives E5. Code 32770 is 8002 in hex and takes two bytes, high byte first, so
    // its length is 4 with two data bytes.
    const TRow rows[] = {
        {SAS_SET_PRELISTEN1_ON, "05", "02021605E5"},
        {SAS_RESET, "", "0201728E"},
        {SAS_GET_DEVSTATUS, "", "020101FF"},
        {SAS_DEVSTATUS, "77", "0202027787"},
        {SAS_SET_FADER_LEVEL, "05A600", "02040E05A60047"},
        {SAS_EXT_SET_CHANNEL_ON, "0301", "0204800203017A"},
        {SAS_SELECT_SOURCE, "4D49433120202020", "0209074D494331202020206F"},
        {SAS_SET_GPI, "0001", "0203210001DE"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Command);
        const QByteArray packet = Hex(row.Packet);
        EXPECT_EQ(EncodeSASPacket(row.Command, Hex(row.Data)), packet);
        TSASPacketReader reader;
        const TSASPacketReader::TResult result = reader.Append(packet);
        ASSERT_EQ(result.Packets.size(), 1);
        EXPECT_EQ(result.Packets[0], (TSASPacket{row.Command, Hex(row.Data)}));
        EXPECT_EQ(result.Answer, QByteArray(1, cSASACK));
        EXPECT_EQ(reader.Buffered(), 0);
    }
}

TEST(SASProtocolTest, APayloadBeyondTheLengthByteIsRefused)
{
    // One command byte and 254 data bytes give the largest length, 255; with STX, length and
    // checksum that makes 258 bytes. A two-byte command leaves room for one data byte less, so 254
    // is already refused there.
    EXPECT_EQ(EncodeSASPacket(SAS_SELECT_SOURCE, QByteArray(254, 'x')).size(), 258);
    EXPECT_THROW(EncodeSASPacket(SAS_SELECT_SOURCE, QByteArray(255, 'x')), ESASProtocolError);
    EXPECT_THROW(EncodeSASPacket(SAS_EXT_SET_CHANNEL_ON, QByteArray(254, 'x')), ESASProtocolError);
}

TEST(SASProtocolTest, TheReaderFramesResynchronisesAndAnswers)
{
    const QByteArray pfl = Hex("02021605E5");
    const QByteArray reset = Hex("0201728E");
    struct TRow
    {
        const char* Case;
        QList<QByteArray> Chunks;
        QList<TSASPacket> Packets;
        QByteArray Answer;
    };
    // Bytes outside a packet are skipped without an answer, so the garbage row expects a single
    // ACK. A refused packet gets a NAK and is not returned, and the reader goes on with what
    // follows.
    const TRow rows[] = {
        {"garbage, ACK and NAK before a packet", {Hex("FF0615") + pfl}, {{22, Hex("05")}}, "\x06"},
        {"a packet split over chunks", {Hex("0202"), Hex("16"), Hex("05E5")}, {{22, Hex("05")}}, "\x06"},
        {"two packets in one chunk", {pfl + reset}, {{22, Hex("05")}, {SAS_RESET, {}}}, "\x06\x06"},
        {"the two-byte code", {Hex("0204800203017A")}, {{32770, Hex("0301")}}, "\x06"},
        {"a wrong checksum", {Hex("02021605E6")}, {}, "\x15"},
        {"a wrong checksum, then a good packet", {Hex("02021605E6") + reset}, {{SAS_RESET, {}}}, "\x15\x06"},
        // The length 0 would leave no command byte: refused, the reader moves on past its STX.
        {"length 0", {Hex("0200") + pfl}, {{22, Hex("05")}}, "\x15\x06"},
        {"a code with bit 7 and no data", {EncodeSASPacket(SAS_SET_OUTPUT_KS, {})}, {{SAS_SET_OUTPUT_KS, {}}}, "\x06"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Case);
        // One reader serves the chunks of a row, because a split packet is completed from the
        // bytes kept between calls.
        TSASPacketReader reader;
        QList<TSASPacket> packets;
        QByteArray answer;
        for (const QByteArray& chunk : row.Chunks) {
            const TSASPacketReader::TResult result = reader.Append(chunk);
            packets += result.Packets;
            answer += result.Answer;
        }
        EXPECT_EQ(packets, row.Packets);
        EXPECT_EQ(answer, QByteArray(row.Answer));
    }
}

TEST(SASProtocolTest, TheBufferStaysBoundedWhateverArrives)
{
    TSASPacketReader reader;
    // A packet claiming 255 bytes whose rest never comes, then a flood without STX.
    reader.Append(Hex("02FF"));
    reader.Append(QByteArray(100000, '\x41'));
    EXPECT_LE(reader.Buffered(), TSASPacketReader::cMaxBuffer);
    // A flood of STX bytes: each waits for its length, none is a packet.
    const TSASPacketReader::TResult flood = reader.Append(QByteArray(10000, cSASSTX));
    EXPECT_LE(reader.Buffered(), TSASPacketReader::cMaxBuffer);
    EXPECT_TRUE(flood.Packets.isEmpty());
    // Once the noise is over, a packet is read again.
    reader.Clear();
    // The noise byte 33 is not STX, so no packet can start before the real one at the end.
    const TSASPacketReader::TResult result = reader.Append(QByteArray(5000, '\x33') + Hex("0201728E"));
    ASSERT_EQ(result.Packets.size(), 1);
    EXPECT_EQ(result.Packets[0].Command, SAS_RESET);
}

TEST(SASProtocolTest, EveryNamedCodeIsListedOnce)
{
    const std::vector<TSASCommandName>& names = SASCommandNames();
    EXPECT_EQ(names.size(), 60u);
    EXPECT_STREQ(names.front().Name, "SAS_GET_DEVSTATUS");
    EXPECT_EQ(names.back().Code, 32770);
    // Strictly less than the one before proves both the ascending order and that no code occurs
    // twice.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1].Code, names[i].Code) << names[i].Name;
}

} // namespace
