/*
 * Checks a virtual WAV file that puts an RF64 header in front of sample data supplied by another
 * file data object. Reads are served from the header, the samples or both, depending on the
 * offset. The tests look at the header fields for float samples, at reads across the borders, and
 * at what external audio tools make of the result.
 */
#include "Playlist/Sources/VirtualWAVFile.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Fakes/FakeMemoryFileData.h"
#include "Playlist/VirtualWAVTestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <QtEndian>

namespace {

class VirtualWAVFileTest : public ::testing::Test
{
protected:
    // The defaults describe mono float at 48000 Hz, that is 4 bytes a frame.
    TRef<TVirtualWAVFile> MakeFile(const QByteArray& iSamples, TSampleFormat iFormat = sfFloat, int iChannels = 1,
                                   int iRate = 48000)
    {
        return MakeInstanceObject<TVirtualWAVFile>(&fInstance, iRate, iChannels, iFormat,
                                                   TRef<IFileData>(MakeRef<TFakeMemoryFileData>(iSamples)));
    }

    static QByteArray ReadAt(IFileData& iData, qint64 iOffset, qint32 iCount)
    {
        QByteArray buffer(iCount, '\0');
        buffer.truncate(iData.Read(iOffset, buffer.data(), iCount));
        return buffer;
    }

    TFakeInstanceData fInstance;
};

TEST_F(VirtualWAVFileTest, FloatSamplesGetAFloatFormatChunk)
{
    const TRef<TVirtualWAVFile> file = MakeFile(QByteArray(1000, '\x11'));
    const QByteArray header = ReadAt(*file, 0, 84);
    const auto word16 = [&](int iOffset) { return qFromLittleEndian<quint16>(header.constData() + iOffset); };
    const auto word32 = [&](int iOffset) { return qFromLittleEndian<quint32>(header.constData() + iOffset); };

    // 84 header bytes and 1000 sample bytes; the RIFF size below is 8 less, 1076.
    EXPECT_EQ(file->GetSize(), 1084);
    EXPECT_EQ(header.left(4), QByteArray("RF64"));
    EXPECT_EQ(word32(20), 1076u);
    EXPECT_EQ(word32(28), 1000u);
    EXPECT_EQ(word16(60), 3) << "IEEE float";
    EXPECT_EQ(word16(62), 1);
    EXPECT_EQ(word32(64), 48000u);
    // Bytes per second: 48000 frames of 4 bytes each.
    EXPECT_EQ(word32(68), 192000u);
    EXPECT_EQ(word16(72), 4);
    EXPECT_EQ(word16(74), 32);
}

TEST_F(VirtualWAVFileTest, SampleDataFollowsTheHeaderWhateverItHolds)
{
    // The values repeat every 251 bytes, so data shifted by a power of two would not match.
    QByteArray samples(400, '\0');
    for (int index = 0; index < samples.size(); ++index)
        samples[index] = char(index % 251);
    const TRef<TVirtualWAVFile> file = MakeFile(samples, sf16bit, 2, 44100);
    // Same format and length but other content: the header must not depend on the samples.
    const TRef<TVirtualWAVFile> other = MakeFile(QByteArray(400, '\x7f'), sf16bit, 2, 44100);

    EXPECT_EQ(ReadAt(*file, 0, 84), ReadAt(*other, 0, 84));
    // Starts 4 bytes before the header's end, so 4 header bytes and 6 sample bytes must arrive in
    // one read.
    EXPECT_EQ(ReadAt(*file, 80, 10), ReadAt(*file, 80, 4) + samples.left(6)) << "a read across the header's end";
    EXPECT_EQ(ReadAt(*file, 84 + 390, 100), samples.right(10));
    EXPECT_EQ(ReadAt(*file, 84 + 400, 100), QByteArray());
    // Without sample data the constructor refuses to build the file.
    EXPECT_THROW(MakeInstanceObject<TVirtualWAVFile>(&fInstance, 44100, 2, sf16bit, TRef<IFileData>()),
                 EAssertionFailed);
}

TEST_F(VirtualWAVFileTest, AudioReadersDecodeFloatSamples)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("float.wav"));
    ASSERT_TRUE(WriteFileData(MakeFile(QByteArray(1000, '\0')).Get(), path));

    const QHash<QString, QString> stream = ProbeStream(path);
    EXPECT_EQ(stream.value(QStringLiteral("codec_name")), QStringLiteral("pcm_f32le"));
    EXPECT_EQ(stream.value(QStringLiteral("sample_rate")), QStringLiteral("48000"));
    EXPECT_EQ(stream.value(QStringLiteral("channels")), QStringLiteral("1"));
    // 1000 bytes at 4 bytes a frame are 250 frames.
    EXPECT_EQ(stream.value(QStringLiteral("duration_ts")), QStringLiteral("250"));
    EXPECT_EQ(SoxInfo(path), QStringLiteral("48000 1 250"));
}

} // namespace
