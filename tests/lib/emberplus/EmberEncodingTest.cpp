/*
 * Tests the Ember+ encoding from the bottom up: single BER elements, then the S101 frames that
 * carry them, then the Glow records read from whole packages. Expected bytes are written as hex by
 * hand, so the writers are held to fixed bytes and not merely to what the readers accept. The two
 * fixtures turn hook calls into lists, whose order is part of what is checked. Bad input is
 * followed by good input in the frame and package tests, to show that reading recovers.
 */
#include "emberplus/EmberBer.h"
#include "emberplus/EmberFraming.h"
#include "emberplus/GlowOutput.h"
#include "emberplus/GlowReader.h"
#include "lib/emberplus/EmberTestSupport.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Spaces are allowed in the text so that tag, length and contents can be set apart.
QByteArray Hex(const char* iHex)
{
    return QByteArray::fromHex(QByteArray(iHex).replace(' ', ""));
}

// Reads the first element only; bytes after it are not looked at.
TBerElement Decode(const QByteArray& iBytes)
{
    TBerReader reader(reinterpret_cast<const quint8*>(iBytes.constData()), std::size_t(iBytes.size()));
    return reader.Next();
}

TEST(EmberBerTest, IntegersAndRealsTakeTheirShortestFormAndReadBack)
{
    const struct {
        qint64 Value;
        const char* Encoded;
    } integers[] = {
        {0, "020100"}, {127, "02017f"}, {128, "02020080"}, {-1, "0201ff"}, {-129, "0202ff7f"},
        {std::numeric_limits<qint64>::min(), "02088000000000000000"},
    };
    // Each row is tag 02, a length and a two's complement number. 128 needs two bytes, 0080,
    // because 80 alone would read as -128; -129 needs ff7f because 7f alone would be 127.
    for (const auto& row : integers) {
        SCOPED_TRACE(row.Value);
        EXPECT_EQ(BerEncode::Integer(row.Value), Hex(row.Encoded));
        EXPECT_EQ(BerDecode::Integer(Decode(Hex(row.Encoded))), row.Value);
    }
    for (double value : {0.0, 1.0, -2.5, 0.1, 1e300, -1e-300, 440.0}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(BerDecode::Real(Decode(BerEncode::Real(value))), value);
    }
    // After tag 09 and length 3 come 80 for a positive binary number with a one-byte exponent,
    // exponent 00 and mantissa 01: 1 * 2^0.
    EXPECT_EQ(BerEncode::Real(1.0), Hex("0903800001"));
    EXPECT_TRUE(std::isinf(BerDecode::Real(Decode(Hex("090140")))));
    // NaN is not equal to itself, so it cannot be a row of the loop above.
    EXPECT_TRUE(std::isnan(BerDecode::Real(Decode(BerEncode::Real(std::nan(""))))));
    // The decimal form some peers write.
    EXPECT_EQ(BerDecode::Real(Decode(Hex("0905") + QByteArray("\x03" "2.5E0", 6))), 2.5);
}

TEST(EmberBerTest, IndefiniteLengthsAndPathsRead)
{
    // [1] { SET { [0] "ab" } } with indefinite lengths, then a path 1.200.3.
    const QByteArray indefinite = Hex("a180 3180 a0 04 0c 02 61 62 0000 0000");
    const TBerElement outer = Decode(indefinite);
    // The second argument is the nesting depth and grows by one with each step inward: 0 here,
    // then 1 for the reader and 2 for the text.
    const TBerElement set = BerDecode::Inner(outer, 0);
    EXPECT_TRUE(set.Tag.Is(bcUniversal, BerUniversal::cSet));
    TBerReader fields(set, 1);
    const TBerElement text = BerDecode::Inner(fields.Next(), 2);
    EXPECT_EQ(BerDecode::Bytes(text), QByteArray("ab"));
    // The closing 0000 ends the set and is not handed out as an element.
    EXPECT_TRUE(fields.AtEnd());

    // Path numbers are written in base 128 with the high bit set on all bytes but the last: 200 =
    // 1 * 128 + 72 becomes 81 48, while 1 and 3 take one byte each.
    EXPECT_EQ(BerEncode::RelativeOID({1, 200, 3}), Hex("0d04 01 8148 03"));
    EXPECT_EQ(BerDecode::RelativeOID(Decode(Hex("0d04 01 8148 03"))), (QList<quint32>{1, 200, 3}));
}

TEST(EmberBerTest, BadInputIsRefusedBeforeAnythingIsRead)
{
    // Each row breaks one rule. The 85 row claims a length of only 1 but spends five bytes on it,
    // which is refused for its form. An open-ended length needs a container, so it is refused on
    // the plain text element 0c. In the last row 81 announces another tag byte that is not there.
    const struct {
        const char* Name;
        QByteArray Bytes;
    } rows[] = {
        {"length beyond the data", Hex("0c 05 61 62")},
        {"four-byte length beyond the data", Hex("04 84 7fffffff 00")},
        {"length of more than four bytes", Hex("04 85 0000000001 00")},
        {"indefinite primitive", Hex("0c 80 61 0000")},
        {"indefinite without end", Hex("30 80 0201 01")},
        {"truncated tag", Hex("1f 81")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        EXPECT_THROW(Decode(row.Bytes), EEmberDecodeError);
    }
    // 64 levels of containers read; 65 are refused.
    const auto nested = [](int iLevels) {
        QByteArray bytes = BerEncode::Null();
        for (int i = 0; i < iLevels; ++i)
            bytes = BerEncode::Sequence(bytes);
        return bytes;
    };
    // Opens one container per step until it meets a plain element, and returns how many it opened.
    // Opening the 64th passes depth 63; a 65th would pass 64 and is refused.
    const auto walk = [](const QByteArray& iBytes) {
        TBerElement element = Decode(iBytes);
        int depth = 0;
        while (element.Tag.Constructed)
            element = BerDecode::Inner(element, depth++);
        return depth;
    };
    EXPECT_EQ(walk(nested(cBerMaxDepth)), cBerMaxDepth);
    EXPECT_THROW(walk(nested(cBerMaxDepth + 1)), EEmberDecodeError);
    // Indefinite nesting is bounded while its end is searched.
    QByteArray deep;
    for (int i = 0; i < 200; ++i)
        deep += Hex("3080");
    // 400 zero bytes are the 200 end pairs the containers need, so the data is complete and its
    // depth is the one reason to refuse it.
    deep += QByteArray(400, '\0');
    EXPECT_THROW(Decode(deep), EEmberDecodeError);
}

// Collects what the unframer reports, messages and errors in separate lists. The hooks are set
// before a test feeds any bytes, and refer to the fixture that also owns the unframer.
class S101Test : public testing::Test
{
protected:
    S101Test()
    {
        fUnframer.OnMessage = [this](const QByteArray& iMessage) { fMessages.append(iMessage); };
        fUnframer.OnError = [this](TS101Unframer::TError iError) { fErrors.append(iError); };
    }
    void Feed(const QByteArray& iBytes)
    {
        fUnframer.Feed(reinterpret_cast<const quint8*>(iBytes.constData()), std::size_t(iBytes.size()));
    }

    TS101Unframer fUnframer;
    QList<QByteArray> fMessages;
    QList<TS101Unframer::TError> fErrors;
};

TEST_F(S101Test, FramesEscapeHighBytesAndReadBackInAnyChunks)
{
    const QByteArray message = Hex("00 0e 00 01 c0 01 02 1f 02 fd fe ff f8 41");
    const QByteArray frame = EmberFraming::Frame(message);
    // FE opens a frame and FF closes it. The message contains both values, so a count of one each
    // shows that its own copies were escaped.
    EXPECT_EQ(frame.count(char(0xFE)), 1);
    EXPECT_EQ(frame.count(char(0xFF)), 1);
    // Garbage before the frame, then the frame a byte at a time, twice.
    Feed(Hex("41 42 ff"));
    // The second round shows that nothing of the first frame is left over in the unframer.
    for (int round = 0; round < 2; ++round)
        for (char byte : frame)
            Feed(QByteArray(1, byte));
    EXPECT_EQ(fMessages, (QList<QByteArray>{message, message}));
    EXPECT_TRUE(fErrors.isEmpty());
    EXPECT_EQ(EmberFraming::KeepAliveRequest(), EmberFraming::Frame(Hex("000e0101")));
}

TEST_F(S101Test, BadFramesAreDroppedAndTheNextOneRead)
{
    QByteArray corrupt = EmberFraming::Frame(Hex("000e0001c001021f02 6000"));
    // Byte 0 is the start mark, so this flips one bit of the third message byte, from 00 to 01.
    // The byte still needs no escape, and the frame fails on its checksum alone.
    corrupt[3] = char(corrupt[3] ^ 0x01);
    Feed(corrupt);
    // One byte between the marks is too little even for the two-byte checksum.
    Feed(Hex("fe 00 ff"));
    // Longer than any message we keep: dropped without being kept whole.
    QByteArray huge(1, char(0xFE));
    // The letter needs no escape, so the contents exceed the limit by exactly 100 bytes.
    huge += QByteArray(int(EmberFraming::cMaxFrameSize) + 100, 'a');
    huge += char(0xFF);
    Feed(huge);
    // A good frame straight after the three bad ones must still come through.
    Feed(EmberFraming::KeepAliveResponse());
    EXPECT_EQ(fErrors, (QList<TS101Unframer::TError>{TS101Unframer::ueBadCrc, TS101Unframer::ueTooShort,
                                                     TS101Unframer::ueTooLong}));
    EXPECT_EQ(fMessages, QList<QByteArray>{Hex("000e0201")});
}

// What a reader reports, one line per hook call.
class GlowReaderTest : public testing::Test
{
protected:
    GlowReaderTest()
    {
        // Writes a path as numbers joined by dots, such as 1.3, and gives empty text for the root.
        // The hooks take a copy, as this local is gone once the constructor returns.
        const auto path = [](const TGlowPath& iPath) {
            QStringList parts;
            for (quint32 number : iPath)
                parts.append(QString::number(number));
            return parts.join('.');
        };
        // The field flags are written in hex, so each flag can be read off the expected line.
        fReader.OnNode = [this, path](const TGlowNodeRecord& iNode, GlowFieldFlags iFields, const TGlowPath& iPath) {
            fLines.append(QStringLiteral("node %1 %2 %3").arg(path(iPath), QString::fromUtf8(iNode.Identifier))
                              .arg(iFields, 0, 16));
        };
        fReader.OnParameter = [this, path](const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                           const TGlowPath& iPath) {
            fLines.append(QStringLiteral("parameter %1 %2 %3 type %4")
                              .arg(path(iPath), QString::fromUtf8(iParameter.Identifier))
                              .arg(iFields, 0, 16)
                              .arg(int(iParameter.Value.Type)));
            // The line tells only the type of the value, so the whole record is kept for tests
            // that look at the rest.
            fParameters.append(iParameter);
        };
        fReader.OnMatrix = [this, path](const TGlowMatrixRecord& iMatrix, const TGlowPath& iPath) {
            fLines.append(QStringLiteral("matrix %1 %2 %3x%4")
                              .arg(path(iPath), QString::fromUtf8(iMatrix.Identifier))
                              .arg(iMatrix.TargetCount)
                              .arg(iMatrix.SourceCount));
        };
        fReader.OnConnection = [this, path](const TGlowConnectionRecord& iConnection, const TGlowPath& iPath) {
            QStringList sources;
            for (qint32 source : iConnection.Sources)
                sources.append(QString::number(source));
            fLines.append(QStringLiteral("connection %1 %2 <- %3 op %4")
                              .arg(path(iPath))
                              .arg(iConnection.Target)
                              .arg(sources.join(','))
                              .arg(int(iConnection.Operation)));
        };
        fReader.OnCommand = [this, path](const TGlowCommandRecord& iCommand, const TGlowPath& iPath) {
            fLines.append(QStringLiteral("command %1 at [%2] mask %3").arg(iCommand.Number).arg(path(iPath))
                              .arg(iCommand.DirFieldMask));
        };
        fReader.OnOtherPackage = [this](const QByteArray& iMessage) {
            fLines.append(QStringLiteral("other ") + QString::fromLatin1(iMessage.toHex()));
        };
        fReader.OnPackageError = [this](const QString& iError) { fLines.append(QStringLiteral("error ") + iError); };
    }

    TGlowReader fReader;
    QStringList fLines;
    QList<TGlowParameterRecord> fParameters;
};

TEST_F(GlowReaderTest, AGetDirectoryOfTheRootHasItsStandardBytes)
{
    TGlowOutput output;
    output.BeginPackage();
    output.WriteQualifiedCommand(cGlowCommandGetDirectory, {});
    const QByteArray framed = output.FinishPackage();
    // The first part is the packet header, the second the payload. Its containers are nested
    // directly, so the lengths fall by two each time: 0b, 09, 07, 05, 03, 01. The innermost byte
    // is 20, which is command 32.
    EXPECT_EQ(framed, EmberFraming::Frame(Hex("000e0001c001021f02") + Hex("600b6b09a0076205a003020120")));
    fReader.ReadBytes(framed);
    // No mask was written, and a missing mask reads as -1.
    EXPECT_EQ(fLines, QStringList{"command 32 at [] mask -1"});
}

// A tag byte, the length and the contents, as written out by hand.
QByteArray Tlv(quint8 iTag, const QByteArray& iContents)
{
    // The length is taken from the finished contents, so nesting these calls from the inside out
    // keeps the outer lengths right.
    return QByteArray(1, char(iTag)) + BerEncode::Length(std::size_t(iContents.size())) + iContents;
}

TEST_F(GlowReaderTest, NestedElementsReportTheirPathsAndFieldsParentFirst)
{
    // A node 1 "Ruby" with a parameter 3 "On" (Boolean true, read-write) and
    // a matrix 5 "Router" (4x8, target 2 on sources 0 to 2), then a
    // qualified parameter 1.3 carrying only its value.
    const QByteArray parameter =
        Tlv(0x61, Hex("a003020103") + Tlv(0xa1, Tlv(0x31, Hex("a0040c024f6e a2030101ff a503020103"))));
    // Field [0] is target 2. Field [1] packs the sources 0, 1 and 2 into one relative path value,
    // one byte each.
    const QByteArray connection = Tlv(0x70, Hex("a003020102 a1050d03000102"));
    const QByteArray matrix =
        Tlv(0x6d, Hex("a003020105") +
                      Tlv(0xa1, Tlv(0x31, Hex("a0080c06526f75746572 a403020104 a503020108"))) +
                      Tlv(0xa5, Tlv(0x30, Tlv(0xa0, connection))));
    // The children stand in field [2] of the node, each wrapped in its own [0]. They carry only
    // their own number, so the reader has to put the node's 1 in front to report 1.3 and 1.5.
    const QByteArray node = Tlv(0x63, Hex("a003020101") + Tlv(0xa1, Tlv(0x31, Hex("a0060c0452756279"))) +
                                          Tlv(0xa2, Tlv(0x64, Tlv(0xa0, parameter) + Tlv(0xa0, matrix))));
    // This form carries its full path, 01 03, and needs no node around it. Its contents hold just
    // the value, false.
    const QByteArray qualified = Hex("690fa0040d020103a1073105a203010100");
    const QByteArray root = Tlv(0x60, Tlv(0x6b, Tlv(0xa0, node) + Tlv(0xa0, qualified)));
    fReader.ReadBytes(EmberFraming::EmberPackets(root));
    // Flags are 1 for the identifier and 4 for the value; 25 adds 20 for the access field. The
    // connection has no operation field and reads as 0. The last line has two spaces because no
    // identifier was sent.
    EXPECT_EQ(fLines, (QStringList{"node 1 Ruby 1", "parameter 1.3 On 25 type 4", "matrix 1.5 Router 4x8",
                                   "connection 1.5 2 <- 0,1,2 op 0", "parameter 1.3  4 type 4"}));
    ASSERT_EQ(fParameters.size(), 2);
    EXPECT_TRUE(fParameters[0].Value.Boolean);
    EXPECT_EQ(fParameters[0].Access, GlowAccess_ReadWrite);
    EXPECT_FALSE(fParameters[1].Value.Boolean);
}

TEST_F(GlowReaderTest, WrittenParametersOfEveryTypeReadBackAcrossPackets)
{
    // Each row fills the one field that belongs to its type; the last has no value at all, and
    // that must survive the trip too.
    const TGlowValue values[] = {
        {GlowParameterType_Integer, -5, 0, {}, false, {}},
        {GlowParameterType_Real, 0, 2.25, {}, false, {}},
        {GlowParameterType_String, 0, 0, QByteArray(3000, 'x'), false, {}},
        {GlowParameterType_Boolean, 0, 0, {}, true, {}},
        {GlowParameterType_Octets, 0, 0, {}, false, Hex("00ff10")},
        {GlowParameterType_None, 0, 0, {}, false, {}},
    };
    TGlowOutput output;
    output.BeginPackage();
    quint32 number = 0;
    for (const TGlowValue& value : values) {
        TGlowParameterRecord parameter;
        parameter.Identifier = "p" + QByteArray::number(number);
        parameter.Value = value;
        // The limits have types of their own, an integer and a real, whatever the type of the
        // value.
        parameter.Minimum = {GlowParameterType_Integer, -10, 0};
        parameter.Maximum = {GlowParameterType_Real, 0, 10.5};
        parameter.Factor = 32;
        // The number goes up inside this call, after the identifier has used it, so p0 is written
        // at 2.0 and p5 at 2.5.
        output.WriteQualifiedParameter(parameter,
                                       GlowField::cIdentifier | GlowField::cValue | GlowField::cMinimum |
                                           GlowField::cMaximum | GlowField::cFactor,
                                       {2, number++});
    }
    const QByteArray framed = output.FinishPackage();
    // The long text makes the package span several packets.
    EXPECT_GT(framed.count(char(0xFE)), 2);
    // The packets have to be joined again before the parameters can be reported, since the long
    // text runs across their borders.
    fReader.ReadBytes(framed);
    // Stops the test on a wrong count, because the loop uses the same index for both lists.
    ASSERT_EQ(fParameters.size(), qsizetype(std::size(values)));
    for (qsizetype i = 0; i < fParameters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(fParameters[i].Value, values[i]);
        EXPECT_EQ(fParameters[i].Factor, 32);
        EXPECT_EQ(fParameters[i].Minimum.Integer, -10);
        EXPECT_EQ(fParameters[i].Maximum.Real, 10.5);
    }
}

TEST_F(GlowReaderTest, KeepAlivesAndBadPackagesGoToTheirHooks)
{
    fReader.ReadBytes(EmberFraming::KeepAliveRequest());
    // A package that stops in the middle of a node, then one that is fine.
    fReader.ReadBytes(EmberFraming::EmberPackets(Hex("6006 6b04 a002 6303")));
    TGlowOutput output;
    output.BeginPackage();
    output.WriteQualifiedCommand(cGlowCommandGetDirectory, {1, 2}, 1);
    fReader.ReadBytes(output.FinishPackage());
    // The node around the command only carries the path: it is not announced.
    ASSERT_EQ(fLines.size(), 3);
    EXPECT_EQ(fLines[0], "other 000e0101");
    EXPECT_TRUE(fLines[1].startsWith("error Bad Ember+ data")) << fLines[1].toStdString();
    // The path joins the levels 1 and 2 around the command, and the mask written as 1 comes back
    // unchanged.
    EXPECT_EQ(fLines[2], "command 32 at [1.2] mask 1");
}

} // namespace
