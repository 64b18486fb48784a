/*
 * Checks a virtual WAV file of stereo 16-bit silence whose bytes are produced from a duration and
 * the instance's sample rate. The first two tests compare the 84-byte RF64 header and the sizes in
 * it byte by byte, with reads at the borders of the data. The last writes the content to disk and
 * lets external audio tools confirm format and length.
 */
#include "Playlist/Sources/SilenceFileData.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Playlist/VirtualWAVTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>

namespace {

class SilenceFileDataTest : public ::testing::Test
{
protected:
    // The constructor takes just the duration, so the rate has to be in the instance before the
    // object is made.
    TRef<TSilenceFileData> MakeSilence(double iDuration, int iSampleRate = 44100)
    {
        fInstance.SetSystemSampleRate(iSampleRate);
        return MakeInstanceObject<TSilenceFileData>(&fInstance, iDuration);
    }

    // The buffer starts out as 0x55, so a byte that Read counts but does not write cannot pass for
    // silence. Truncating to the returned count makes short reads visible as shorter arrays.
    static QByteArray ReadAt(IFileData& iData, qint64 iOffset, qint32 iCount)
    {
        QByteArray buffer(iCount, '\x55');
        buffer.truncate(iData.Read(iOffset, buffer.data(), iCount));
        return buffer;
    }

    TFakeInstanceData fInstance;
};

TEST_F(SilenceFileDataTest, OneSecondHasTheRF64HeaderAndWholeFrames)
{
    const TRef<TSilenceFileData> silence = MakeSilence(1.0);
    // The 32-bit size fields hold ffffffff, and the real sizes stand as 64-bit values in the ds64
    // chunk, whose length of 32 is 8 + 8 + 16 bytes.
    const QByteArray expectedHeader = QByteArray("RF64") + QByteArray::fromHex("ffffffff") + QByteArray("WAVE") +
                                      QByteArray("ds64") + QByteArray::fromHex("20000000") +
                                      QByteArray::fromHex("5cb10200" "00000000") + // riff size 176476
                                      QByteArray::fromHex("10b10200" "00000000") + // data size 176400
                                      QByteArray(16, '\0') +                       // sample count, table
                                      QByteArray("fmt ") + QByteArray::fromHex("10000000") +
                                      QByteArray::fromHex("0100" "0200") +         // PCM, stereo
                                      QByteArray::fromHex("44ac0000" "10b10200") + // 44100 Hz, bytes/s
                                      QByteArray::fromHex("0400" "1000") +         // block 4, 16 bits
                                      QByteArray("data") + QByteArray::fromHex("ffffffff");
    ASSERT_EQ(expectedHeader.size(), 84);

    // 44100 frames of 4 bytes make 176400, plus the header of 84. The RIFF size leaves out the
    // first 8 bytes: 176484 - 8 = 176476.
    EXPECT_EQ(silence->GetSize(), 176484);
    EXPECT_EQ(silence->GetDownloadPosition(), 176484);
    EXPECT_FALSE(silence->IsIncomplete());
    EXPECT_EQ(silence->GetSummary(), QStringLiteral("Virtual WAV file"));
    EXPECT_EQ(ReadAt(*silence, 0, 84).toHex(), expectedHeader.toHex());
    EXPECT_EQ(ReadAt(*silence, 0, 100), expectedHeader + QByteArray(16, '\0'));
    EXPECT_EQ(ReadAt(*silence, 40, 20), expectedHeader.mid(40, 20)) << "a read inside the header";
    // Ten bytes are asked for, but only 176484 - 176480 = 4 are left. At the end, before the start
    // or with a negative count nothing is returned.
    EXPECT_EQ(ReadAt(*silence, 176480, 10), QByteArray(4, '\0'));
    EXPECT_EQ(ReadAt(*silence, 176484, 10), QByteArray());
    EXPECT_EQ(ReadAt(*silence, -1, 10), QByteArray());
    EXPECT_EQ(ReadAt(*silence, 0, -5), QByteArray());
}

TEST_F(SilenceFileDataTest, SampleDataIsTruncatedToWholeFrames)
{
    struct TRow
    {
        const char* Name;
        double Duration;
        int SampleRate;
        qint64 SampleDataSize;
    };
    // A started frame is dropped: 0.0001 s at 48000 Hz is 4.8 frames, so 4 frames of 4 bytes give
    // 16. The last row, 30000 * 44100 * 4, needs more than 32 bits.
    const QList<TRow> rows{
        {"nothing", 0, 44100, 0},
        {"less than a frame", 0.00001, 48000, 0},
        {"4.8 frames", 0.0001, 48000, 16},
        {"negative", -1, 44100, 0},
        {"past 4 GiB", 30000, 44100, 5292000000},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        const TRef<TSilenceFileData> silence = MakeSilence(row.Duration, row.SampleRate);
        EXPECT_EQ(silence->GetSize(), 84 + row.SampleDataSize);
        const QByteArray header = ReadAt(*silence, 0, 84);
        const auto word = [&](int iOffset) { return qFromLittleEndian<quint32>(header.constData() + iOffset); };
        // Header and data without the first 8 bytes: 84 - 8 = 76. For the longest row this is
        // 5292000076, stored as low word 997032780 and high word 1.
        const auto riffSize = quint64(row.SampleDataSize + 76);
        EXPECT_EQ(word(20), quint32(riffSize));
        EXPECT_EQ(word(24), quint32(riffSize >> 32));
        EXPECT_EQ(word(28), quint32(row.SampleDataSize));
        EXPECT_EQ(word(32), quint32(quint64(row.SampleDataSize) >> 32));
        EXPECT_EQ(word(64), quint32(row.SampleRate));
        // At most 6 bytes remain from the chosen offset, so the request for 10 must come back
        // short, or empty when there is no sample data.
        const qint32 tailCount = qint32(std::min<qint64>(row.SampleDataSize, 6));
        EXPECT_EQ(ReadAt(*silence, silence->GetSize() - tailCount, 10), QByteArray(tailCount, '\0'));
    }
}

TEST_F(SilenceFileDataTest, AudioReadersSeeStereoSilenceOfTheDuration)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("silence.wav"));
    ASSERT_TRUE(WriteFileData(MakeSilence(1.5, 48000).Get(), path));

    const QHash<QString, QString> stream = ProbeStream(path);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("pcm_s16le"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")), QStringLiteral("48000"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")), QStringLiteral("2"));
    // Counted in frames: 1.5 s * 48000 = 72000.
    EXPECT_EQ(stream.value(QStringLiteral("duration_ts")), QStringLiteral("72000"));
    EXPECT_EQ(SoxInfo(path), QStringLiteral("48000 2 72000"));
}

} // namespace
