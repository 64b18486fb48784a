/*
 * Encodes generated tones with the LAME wrapper and lets mp3val and ffprobe judge the files, so
 * the result isn't checked by the code that made it. Encode feeds the encoder block by block and
 * collects the bytes, including those the final flush releases. The other tests cover the
 * conversion from bytes to samples, settings LAME refuses, and mono input.
 */
#include "modules/Encoder/LameEncoder.h"

#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Returns standard output and error output as one text. The exit code isn't read, and a program
// that can't start gives an empty text, so callers have to check for content they expect.
QString RunTool(const QString& iProgram, const QStringList& iArguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(iProgram, iArguments);
    process.waitForFinished(60000);
    return QString::fromLocal8Bit(process.readAll());
}

// iSeconds of a 440 Hz tone at 44.1 kHz stereo through one encoder, in blocks of 1152 frames.
QByteArray Encode(TLameEncoder& ioEncoder, double iSeconds)
{
    constexpr int cRate = 44100;
    constexpr int cFrames = 1152;
    std::vector<float> pcm(size_t(cFrames) * 2);
    // Room for the worst case of one block, also enough for the flush: 1152 * 5 / 4 + 7200 = 8640
    // bytes.
    std::vector<unsigned char> mp3(size_t(cFrames) * 5 / 4 + 7200);
    QByteArray out;
    // Whole blocks only: 3 s are 132300 frames, 114 blocks and a rest that is dropped, so about
    // 2.98 s.
    const int blocks = int(iSeconds * cRate / cFrames);
    for (int block = 0; block < blocks; ++block) {
        for (int i = 0; i < cFrames; ++i) {
            // The phase comes from the frame's place in the whole tone, so there is no click where
            // two blocks meet.
            const float v = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(block * cFrames + i) / cRate));
            pcm[size_t(i) * 2] = v;
            pcm[size_t(i) * 2 + 1] = v;
        }
        // Input and output sizes are in bytes: a block of 2304 floats is 9216 bytes.
        const int written = ioEncoder.EncodeBuffer(pcm.data(), qint32(pcm.size() * sizeof(float)), mp3.data(), qint32(mp3.size()));
        EXPECT_GE(written, 0);
        // 0 is no failure: the encoder may hold samples back until it has enough for a frame.
        if (written > 0)
            out.append(reinterpret_cast<const char*>(mp3.data()), written);
    }
    // Brings out the frames still held inside; without it the end of the tone would be missing.
    const int flushed = ioEncoder.EncodeFlush(mp3.data(), qint32(mp3.size()));
    EXPECT_GE(flushed, 0);
    if (flushed > 0)
        out.append(reinterpret_cast<const char*>(mp3.data()), flushed);
    return out;
}

} // namespace

TEST(LameEncoderTest, BlocksAreSamplesPerChannel)
{
    // The first argument is bytes of 32-bit floats, so a stereo frame takes 8 bytes and a mono
    // frame 4.
    EXPECT_EQ(TLameEncoder::SamplesPerChannel(8 * 1152, 2), 1152);
    EXPECT_EQ(TLameEncoder::SamplesPerChannel(4 * 1152, 1), 1152);
    EXPECT_EQ(TLameEncoder::SamplesPerChannel(9, 2), 1) << "a partial frame is left out";
    EXPECT_EQ(TLameEncoder::SamplesPerChannel(800, 0), 0) << "no channels, no samples (no division by zero)";
}

TEST(LameEncoderTest, ThreeBitratesGiveValidFramesAtThoseRates)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(LoadLameLibrary());
    EXPECT_TRUE(LoadLameLibrary()) << "a second load keeps the first";
    for (const int bitrate : {64, 128, 192}) {
        SCOPED_TRACE(bitrate);
        TLameEncoder encoder(44100, bitrate, 44100, 2, smJointStereo, 5, true);
        // Without the reservoir a frame holds its own data and doesn't borrow space from earlier
        // ones.
        encoder.DisableBitReservoir(true);
        const QByteArray mp3 = Encode(encoder, 3.0);
        ASSERT_GT(mp3.size(), 1000);
        const QString file = folder.filePath(QStringLiteral("%1.mp3").arg(bitrate));
        WriteFileBytes(file, mp3);
        // Bare frames carry no tags, which mp3val notes; anything else is a fault in the frames.
        const QString check = RunTool(QStringLiteral("mp3val"), {file});
        for (const QString& line : check.split(u'\n')) {
            if (line.startsWith(QLatin1String("WARNING")) || line.startsWith(QLatin1String("ERROR")))
                EXPECT_TRUE(line.endsWith(QLatin1String("No supported tags in the file"))) << line.toStdString();
        }
        EXPECT_TRUE(check.contains(QStringLiteral("(MPEG 1 Layer III), no tags, CBR"))) << check.toStdString();
        const QString probe = RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"),
                                                              QStringLiteral("-show_entries"),
                                                              QStringLiteral("stream=codec_name,bit_rate,sample_rate,channels"),
                                                              QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
        // ffprobe prints the fields in its own order, not the one asked for, and the rate in bits:
        // 64 gives "mp3,44100,2,64000".
        EXPECT_EQ(probe.trimmed(), QStringLiteral("mp3,44100,2,%1").arg(bitrate * 1000));
    }
}

TEST(LameEncoderTest, RefusedSettingsNameTheFunctionAndNumber)
{
    // The constructor applies the settings, so a refused one throws there and no encoder exists.
    try {
        TLameEncoder encoder(44100, 128, 44100, 3, smStereo, 5, false);
        ADD_FAILURE() << "three channels were taken";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("lame_set_num_channels: LAME Error -1"));
    }
    // Mono takes four bytes a sample, and only those are read (LAME's
    // interleaved entry would read two channels a frame, past the block).
    TLameEncoder mono(22050, 32, 22050, 1, smMono, 7, false);
    std::vector<float> pcm(1152);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = 0.25f * float(std::sin(2.0 * M_PI * 440.0 * double(i) / 22050.0));
    std::vector<unsigned char> mp3(16384);
    for (int block = 0; block < 20; ++block)
        EXPECT_GE(mono.EncodeBuffer(pcm.data(), qint32(pcm.size() * 4), mp3.data(), qint32(mp3.size())), 0);
    // A negative length must be turned down with -1 before it is used as a size.
    EXPECT_EQ(mono.EncodeBuffer(pcm.data(), -4, mp3.data(), qint32(mp3.size())), -1);
}
