/*
 * Checks the framing and the message parsing without a connection. A frame is the start byte FD, a
 * length and the values: EncodeRM2200DFrame builds it, TRM2200DFrameReader takes it apart, keeping
 * its place between calls of Append, and ParseRM2200DMessage turns the values into a message. A
 * length or value from F0 up travels as F8 followed by the number less F0, which keeps FD free to
 * mark a start.
 */
#include "modules/DHD/RM2200DProtocol.h"

#include "modules/DHD/DHDTestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* iHex)
{
    return QByteArray::fromHex(QByteArray(iHex).replace(' ', ""));
}

TEST(RM2200DProtocolTest, EncodesWithTheEscapes)
{
    struct TRow
    {
        const char* Name;
        QByteArray Data;
        QByteArray Expected;
    };
    // The length counts the values before escaping: c9 fd f8 10 gives 04 though six bytes follow.
    // FD less F0 is 0D, so it is sent as f8 0d; a length of 240 is F0 and becomes f8 00.
    const TRow rows[] = {
        {"plain values", Hex("47 00 05 01"), Hex("fd 04 47 00 05 01")},
        {"FD and F8 escaped", Hex("c9 fd f8 10"), Hex("fd 04 c9 f8 0d f8 08 10")},
        {"EF is the last plain value, F0 the first escaped", Hex("ef f0 ff"), Hex("fd 03 ef f8 00 f8 0f")},
        {"240 values: the length escaped", QByteArray(240, '\x01'), Hex("fd f8 00") + QByteArray(240, '\x01')},
        {"255 values", QByteArray(255, '\x02'), Hex("fd f8 0f") + QByteArray(255, '\x02')},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(EncodeRM2200DFrame(row.Data).toHex(' '), row.Expected.toHex(' '));
    }
    // The length is a single number up to 255, so 256 values cannot be stated; an empty frame is
    // refused as well.
    for (const QByteArray& refused : {QByteArray(), QByteArray(256, 'x')})
        EXPECT_THROW(EncodeRM2200DFrame(refused), EDHDProtocolError);
}

TEST(RM2200DProtocolTest, TheReaderHuntsForTheStartAndUndoesTheEscapes)
{
    struct TRow
    {
        const char* Name;
        QByteArray Input;
        QList<QByteArray> Frames;
        int Errors;
    };
    // In the last two rows F8 is followed by a byte outside 00 to 0F. After 10 the reader drops
    // the frame and hunts for the next FD; when the offending byte is FD itself, it must count as
    // a start or the frame holding 47 would be lost.
    const TRow rows[] = {
        {"one frame", Hex("fd 04 c9 f8 0d f8 08 10"), {Hex("c9 fd f8 10")}, 0},
        {"stray bytes before it", Hex("00 47 ff 10 fd 01 47"), {Hex("47")}, 0},
        {"a frame of length 0 is ignored", Hex("fd 00 fd 01 47"), {Hex("47")}, 0},
        {"an escaped length", Hex("fd f8 00") + QByteArray(240, '\x01'), {QByteArray(240, '\x01')}, 0},
        {"an escape above 0F gives up the frame", Hex("fd 02 f8 10 fd 01 47"), {Hex("47")}, 1},
        {"the start byte that broke an escape begins the next frame", Hex("fd 02 f8 fd 01 47"), {Hex("47")}, 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TRM2200DFrameReader reader;
        const TRM2200DFrameReader::TResult result = reader.Append(row.Input);
        EXPECT_EQ(QList<QByteArray>(result.Frames.begin(), result.Frames.end()), row.Frames);
        EXPECT_EQ(result.Errors.size(), row.Errors);
        EXPECT_FALSE(reader.InFrame());
    }
}

TEST(RM2200DProtocolTest, AFrameMayArriveInPieces)
{
    TRM2200DFrameReader reader;
    const QByteArray frame = Hex("fd 06 c9 01 40 00 00 00");
    for (int index = 0; index < frame.size() - 1; ++index) {
        EXPECT_TRUE(reader.Append(frame.mid(index, 1)).Frames.empty());
        EXPECT_TRUE(reader.InFrame());
    }
    EXPECT_EQ(reader.Append(frame.right(1)).Frames.size(), 1u);
    // These four bytes are fd 06 c9 01. Had Reset kept them, the remaining four would complete the
    // six values; alone they hold no FD and give nothing.
    reader.Append(frame.left(4));
    reader.Reset();
    EXPECT_FALSE(reader.InFrame());
    EXPECT_TRUE(reader.Append(frame.mid(4)).Frames.empty());
}

TEST(RM2200DProtocolTest, MessagesByCodeAndLength)
{
    struct TRow
    {
        const char* Name;
        QByteArray Values;
        TRM2200DMessageKind Kind;
    };
    // Code and exact length must both match. The accepted ranges are faders 1 to 16 (10 in hex)
    // and buttons 1 to 165 (a5).
    const TRow rows[] = {
        {"audio source", Hex("cb 10 01 2c"), rmkAudioSource},
        {"fader status", Hex("c9 01 50 00 12 34"), rmkFaderStatus},
        {"button", Hex("47 00 a5 01"), rmkButton},
        {"audio source of another length", Hex("cb 10 01"), rmkNone},
        {"status of another length", Hex("c9 01 50 00 12"), rmkNone},
        {"fader 0", Hex("c9 00 50 00 12 34"), rmkNone},
        {"fader 17", Hex("cb 11 01 2c"), rmkNone},
        {"button 0", Hex("47 00 00 01"), rmkNone},
        {"button 166", Hex("47 00 a6 01"), rmkNone},
        {"another code", Hex("48 00 05 01"), rmkNone},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(ParseRM2200DMessage(row.Values).Kind, row.Kind);
    }
    const TRM2200DMessage source = ParseRM2200DMessage(Hex("cb 10 01 2c"));
    EXPECT_EQ(source.Fader, 16);
    EXPECT_EQ(source.AudioID, 300);
    const TRM2200DMessage status = ParseRM2200DMessage(Hex("c9 01 50 00 12 34"));
    EXPECT_EQ(status.Status, 0x5000);
    EXPECT_EQ(status.SecondWord, 0x1234);
    // The button number takes two bytes, here 00 a5. A release is still a button message, with
    // Pressed false.
    const TRM2200DMessage button = ParseRM2200DMessage(Hex("47 00 a5 00"));
    EXPECT_EQ(button.Button, 165);
    EXPECT_FALSE(button.Pressed);
}

} // namespace
