/*
 * Checks encoding from its parts up to whole files: the command line built for each encoder, the
 * conversion to 16-bit samples, the child process that is fed, and then complete runs of the
 * encoder. The fixture generates one short tone, and the later tests encode it to files, to
 * streams and through sessions attached to a decoding stream. The results are judged by outside
 * programs such as ffprobe and sox, which have to be installed, and by exact byte counts for wave
 * data. Settings are shared within a test, so a format or extension set earlier stays in force
 * until it is changed.
 */
#include "modules/BassAudio/Encoding/BassFileEncoder.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/FileAccess/KestrovaStreamAdapter.h"
#include "Classes/ObjectTestSupport.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "modules/BassAudio/AnalysisTestSupport.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"
#include "modules/BassAudio/Encoding/EncoderProcess.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// Splits at every blank, so it suits only expected lines in which no argument contains one.
QStringList Words(const char* iLine)
{
    return QString::fromLatin1(iLine).split(u' ', Qt::SkipEmptyParts);
}

TEST(EncoderCommandTest, ArgumentsAreTheEncodersCommandLines)
{
    struct TCase
    {
        TEncoderFileFormat Format;
        TEncoderStereoMode Mode;
        quint32 Rate;
        quint32 Channels;
        const char* Options;
        const char* Expected;
    };
    // The bitrate is 192 and the file out.mp3 throughout, whatever the format. lame gets the rate
    // in kHz (22050 becomes 22.05), the others in Hz. Mono from two channels asks the encoder to
    // mix down, as with -a or --downmix, while the extra options go in ahead of the file names.
    // The custom line consists of the user's text alone, with its placeholders filled in.
    const TCase cases[] = {
        {effMP3, esmStereo, 44100, 2, "", "lame -m j -r --bitwidth 16 -s 44.1 -b 192 - out.mp3"},
        {effMP3, esmLRStereo, 48000, 2, "-q 2", "lame -m s -r --bitwidth 16 -s 48 -b 192 -q 2 - out.mp3"},
        {effMP3, esmMSStereo, 22050, 2, "", "lame -m f -r --bitwidth 16 -s 22.05 -b 192 - out.mp3"},
        {effMP3, esmMono, 44100, 2, "", "lame -m s -a -r --bitwidth 16 -s 44.1 -b 192 - out.mp3"},
        {effMP3, esmDualMono, 44100, 1, "", "lame -m m -r --bitwidth 16 -s 44.1 -b 192 - out.mp3"},
        {effMP2, esmMSStereo, 48000, 2, "", "twolame -r --samplesize 16 -s 48000 -N 2 -m s -b 192 - out.mp3"},
        {effOgg, esmStereo, 44100, 2, "", "oggenc -r -C 2 -R 44100 -b 192 -o out.mp3 -"},
        {effOgg, esmMono, 44100, 2, "", "oggenc --downmix -r -C 2 -R 44100 -b 192 -o out.mp3 -"},
        {effOpus, esmMono, 48000, 2, "",
         "opusenc --raw --raw-bits 16 --raw-rate 48000 --raw-chan 2 --bitrate 192 --downmix-mono - out.mp3"},
        {effFLAC, esmStereo, 44100, 2, "-5",
         "flac --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=44100 -5 --ogg -o "
         "out.mp3 -"},
        {effCustom, esmStereo, 32000, 1, "mycodec -r $SAMPLERATE -c $CHANNELS -o $FILENAME",
         "mycodec -r 32000 -c 1 -o out.mp3"},
    };
    for (const TCase& c : cases) {
        const TEncoderCommand command =
            BuildEncoderCommand({c.Format, 192, c.Mode, QString::fromLatin1(c.Options)}, c.Rate, c.Channels,
                                QStringLiteral("out.mp3"));
        EXPECT_EQ(command.Arguments, Words(c.Expected)) << c.Expected;
    }
    // A name with blanks and quotes stays one argument, also inside the custom command.
    const QString name = QStringLiteral("my \"song\" $CHANNELS.mp3");
    // The name contains a blank, quotes and a placeholder of its own. It stays whole only if the
    // command is split before the name is put in and the inserted text is not searched for
    // placeholders again; otherwise $CHANNELS in it would turn into 2. The quotes around -o belong
    // to the command's syntax and disappear.
    EXPECT_EQ(BuildEncoderCommand({effMP3, 128, esmStereo, {}}, 44100, 2, name).Arguments.last(), name);
    EXPECT_EQ(BuildEncoderCommand({effCustom, 128, esmStereo, QStringLiteral("enc \"-o\" $FILENAME")}, 44100, 2, name)
                  .Arguments,
              (QStringList{QStringLiteral("enc"), QStringLiteral("-o"), name}));
    // An empty argument list stands for a format that needs no encoder program.
    EXPECT_TRUE(BuildEncoderCommand({effWAV32RF64, 128, esmStereo, {}}, 44100, 2, name).Arguments.isEmpty());
    // Caught by hand because the message is checked too; reaching ADD_FAILURE means nothing was
    // thrown.
    try {
        BuildEncoderCommand({effMP3, 128, esmStereo, {}}, 44100, 6, name);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid channel count 6 for LAME"));
    }
    EXPECT_THROW(BuildEncoderCommand({effMP2, 128, esmStereo, {}}, 44100, 3, name), Exception);
}

TEST(EncoderCommandTest, SixteenBitConversionSaturates)
{
    // The scale is 32768, so 0.5 gives 16384. 1.0 would give 32768, one more than a qint16 holds,
    // and is held at 32767, while -1.0 fits exactly. Not-a-number becomes silence and infinity the
    // largest value.
    const float samples[] = {0.0f, 0.5f, 1.0f, 1.5f, -1.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    std::vector<qint16> pcm;
    FloatToPcm16(samples, std::size(samples), pcm);
    EXPECT_EQ(pcm, (std::vector<qint16>{0, 16384, 32767, 32767, -32768, -32768, 0, 32767}));
}

TEST(EncoderProcessTest, AHungChildIsKilledAndReaped)
{
    // The timer also covers the end of the inner block, where the destructor has to get rid of the
    // child. Staying under 10 s shows that nobody waited for the 30 s sleep to end.
    QElapsedTimer timer;
    timer.start();
    {
        TEncoderProcess process({QStringLiteral("sleep"), QStringLiteral("30")}, {}, 300);
        // sleep never reads its input, so 4 MiB fill the pipe and the write cannot complete. It
        // has to give up and throw.
        const QByteArray block(4 * 1024 * 1024, 'x');
        EXPECT_THROW(process.Write(block.constData(), block.size()), Exception);
    }
    EXPECT_LT(timer.elapsed(), 10000);
    try {
        // A program that cannot be started is reported by the constructor, before anything is
        // written.
        TEncoderProcess process({QStringLiteral("/nonexistent/encoder")}, {});
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error starting encoder for /nonexistent/encoder"))) <<
            e.Message().toStdString();
    }
    // The error output is kept within its cap.
    TEncoderProcess noisy({QStringLiteral("sh"), QStringLiteral("-c"),
                           QStringLiteral("head -c 1000000 /dev/zero >&2; cat >/dev/null")},
                          {});
    // The child writes a million bytes of error output before it reads any input. Unless that
    // output is drained, the child blocks on a full pipe and never gets to cat, and Finish could
    // not end normally. What exceeds the cap is read and thrown away.
    noisy.Write("abc", 3);
    noisy.Finish();
    EXPECT_EQ(noisy.ErrorOutput().size(), TEncoderProcess::cMaxErrorOutput);
}

// Gives each test a fresh source file, settings and encoder. The base class set-up comes first
// because the helpers and the instance used here come from it.
class BassFileEncoderTest : public AnalysisTestBase
{
protected:
    void SetUp() override
    {
        AnalysisTestBase::SetUp();
        // The exact numbers in the tests rest on this tone: 2 s at 44100 Hz in stereo are 88200
        // frames or 176400 samples, with a peak of 0.5.
        fSource = Sox(QStringLiteral("source.wav"),
                      {QStringLiteral("synth"), QStringLiteral("2"), QStringLiteral("sine"), QStringLiteral("1000"),
                       QStringLiteral("vol"), QStringLiteral("0.5")},
                      44100, 2, {QStringLiteral("-b"), QStringLiteral("16")});
        fSettings = MakeInstanceObject<TBassFileEncoderSettings>(&fInstance);
        fEncoder = MakeInstanceObject<TBassFileEncoder>(&fInstance);
    }
    TRef<IFileData> Data(const QString& iPath) { return NewItem(iPath)->CreateFileData(apExport); }
    // Returns the name as the encoder left it: EncodeFileData takes it by reference and may add
    // the extension. The format stays set in fSettings afterwards.
    QString EncodeTo(TEncoderFileFormat iFormat, const QString& iName)
    {
        fSettings->SetAudioFormat(iFormat);
        QString name = Path(iName);
        fEncoder->EncodeFileData(fSettings.Get(), Data(fSource).Get(), name, nullptr);
        return name;
    }
    // The output options make ffprobe print the bare value without key or section lines. A file it
    // cannot read gives no value, so the comparison in the caller fails.
    QString Probe(const QString& iPath, const QString& iEntry)
    {
        const TToolResult result =
            RunTool(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                               iEntry, QStringLiteral("-of"), QStringLiteral("default=nw=1:nk=1"), iPath});
        return QString::fromUtf8(result.Output).trimmed();
    }

    QString fSource;
    TRef<TBassFileEncoderSettings> fSettings;
    TRef<TBassFileEncoder> fEncoder;
};

TEST_F(BassFileEncoderTest, EachFormatGivesAValidFile)
{
    // CheckTool is null where ffprobe alone decides; otherwise the tool gets CheckArguments
    // followed by the path.
    struct TCase
    {
        TEncoderFileFormat Format;
        const char* Codec;
        const char* CheckTool;
        QStringList CheckArguments;
    };
    const TCase cases[] = {
        {effMP3, "mp3", "mp3val", {}},
        {effMP2, "mp2", nullptr, {}},
        {effOgg, "vorbis", "ogginfo", {}},
        {effOpus, "opus", "opusinfo", {}},
        {effFLAC, "flac", "flac", {QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("--ogg")}},
        {effWAV16, "pcm_s16le", nullptr, {}},
        {effWAV32, "pcm_f32le", nullptr, {}},
    };
    for (const TCase& c : cases) {
        // The name has no extension, so the suffix checked next must have been added by the
        // encoder.
        const QString path = EncodeTo(c.Format, QStringLiteral("out%1").arg(int(c.Format)));
        EXPECT_EQ(QFileInfo(path).suffix(), fSettings->GetEffectiveExtension());
        EXPECT_EQ(Probe(path, QStringLiteral("stream=codec_name")), QLatin1String(c.Codec)) << c.Codec;
        // Lossy formats work in blocks and may pad the ends, hence the tolerance of 0.1 s.
        EXPECT_NEAR(Probe(path, QStringLiteral("format=duration")).toDouble(), 2.0, 0.1) << c.Codec;
        if (c.CheckTool) {
            const TToolResult check = RunTool(QLatin1String(c.CheckTool), c.CheckArguments + QStringList{path});
            EXPECT_EQ(check.ExitCode, 0) << c.Codec << check.Output.toStdString() << check.Errors.toStdString();
            // For mp3val the exit code is not enough, so its report is read as well. The harmless
            // remark about tags is cut out first, and any warning left then counts as a failure.
            if (QLatin1String(c.CheckTool) == QLatin1String("mp3val")) {
                // A file without tags is what was asked for.
                const QString report = QString::fromUtf8(check.Output).remove(QRegularExpression(
                    QStringLiteral("WARNING: [^\n]*No supported tags in the file\n")));
                EXPECT_FALSE(report.contains(QStringLiteral("WARNING"))) << report.toStdString();
                EXPECT_TRUE(report.contains(QStringLiteral("MPEG frames"))) << report.toStdString();
            }
        }
        // Hidden files are listed too, as a leftover work file may begin with a dot.
        EXPECT_TRUE(QDir(fDir.path()).entryList({QStringLiteral("*.part-*")}, QDir::Hidden | QDir::Files).isEmpty());
    }
}

TEST_F(BassFileEncoderTest, WaveFilesHoldTheSamples)
{
    for (const TEncoderFileFormat format : {effWAV16RF64, effWAV32RF64, effWAV16}) {
        const QString path = EncodeTo(format, QStringLiteral("wave%1.wav").arg(int(format)));
        const QByteArray bytes = ReadFileBytes(path);
        // RF64 files differ from plain wave files in their first four bytes.
        EXPECT_EQ(bytes.left(4), format == effWAV16 ? QByteArrayLiteral("RIFF") : QByteArrayLiteral("RF64"));
        const TToolResult stat = RunTool(QStringLiteral("sox"), {path, QStringLiteral("-n"), QStringLiteral("stat")});
        ASSERT_EQ(stat.ExitCode, 0) << stat.Errors.toStdString();
        // sox writes its statistics to the error output, not to the standard output.
        const QString report = QString::fromUtf8(stat.Errors);
        // sox counts the samples of both channels: 2 s * 44100 * 2 = 176400.
        EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("Samples read:\\s+176400\\n")))) << report.toStdString();
        EXPECT_TRUE(report.contains(QRegularExpression(QStringLiteral("Maximum amplitude:\\s+0\\.500")))) << report.toStdString();
    }
}

TEST_F(BassFileEncoderTest, StreamsGetTheEncodedBytes)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    const TRef<TKestrovaStreamAdapter> stream = MakeRef<TKestrovaStreamAdapter>(&buffer, false);
    qint64 calledBytes = 0;
    fSettings->SetAudioFormat(effWAV16);
    // The callback and the stream receive the same encoded bytes, header included, so their totals
    // must agree below.
    fEncoder->EncodeFileDataToStreamWithCallback(fSettings.Get(), Data(fSource).Get(), nullptr,
                                                 [&](const char*, qint64 iLength) { calledBytes += iLength; },
                                                 stream.Get());
    // A 44-byte header and 176400 samples of two bytes each make 352844 bytes.
    EXPECT_EQ(buffer.data().size(), 44 + 176400 * 2);
    // The header must carry the real data length, although the output goes to a stream and not to
    // a file.
    EXPECT_EQ(buffer.data().left(44), WaveHeader(44100, 2, false, false, 176400 * 2));
    EXPECT_EQ(calledBytes, buffer.data().size());

    QBuffer mp3;
    mp3.open(QIODevice::ReadWrite);
    const TRef<TKestrovaStreamAdapter> mp3Stream = MakeRef<TKestrovaStreamAdapter>(&mp3, false);
    fSettings->SetAudioFormat(effMP3);
    fEncoder->EncodeFileDataToStream(fSettings.Get(), Data(fSource).Get(), mp3Stream.Get(), nullptr);
    // The bytes are written to a file because Probe takes a path.
    const QString path = Path(QStringLiteral("streamed.mp3"));
    WriteFileBytes(path, mp3.data());
    EXPECT_EQ(Probe(path, QStringLiteral("stream=codec_name")), QStringLiteral("mp3"));
}

TEST_F(BassFileEncoderTest, NamesSettingsAndFailures)
{
    // A name without extension gets one only when the settings have one.
    EXPECT_EQ(TBassFileEncoder::OutputFilename(QStringLiteral("/a/noext"), QStringLiteral("mp3")),
              QStringLiteral("/a/noext.mp3"));
    EXPECT_EQ(TBassFileEncoder::OutputFilename(QStringLiteral("/a/noext"), QString()), QStringLiteral("/a/noext"));
    EXPECT_EQ(TBassFileEncoder::OutputFilename(QStringLiteral("/a/x.ogg"), QStringLiteral("mp3")),
              QStringLiteral("/a/x.ogg"));

    // An extension set explicitly wins over the one of the format; setting an empty one brings the
    // format's own back.
    fSettings->SetFileExtension(QStringLiteral("m4a"));
    EXPECT_EQ(fSettings->GetEffectiveExtension(), QStringLiteral("m4a"));
    fSettings->SetFileExtension(QString());
    fSettings->SetAudioFormat(effFLAC);
    // FLAC is written in an Ogg container, as the --ogg in its command line shows, and the MIME
    // type follows the container.
    EXPECT_EQ(fSettings->GetEffectiveMimeType(), QStringLiteral("audio/ogg"));
    EXPECT_EQ(fSettings->GetSummary(), QStringLiteral("FLAC"));
    fSettings->SetAudioFormat(effOgg);
    fSettings->SetBitrate(96);
    fSettings->SetMode(esmMSStereo);
    EXPECT_EQ(fSettings->GetSummary(), QStringLiteral("Ogg Vorbis, 96 kbps, MS stereo"));
    const TRef<IConfigValues> config = fSettings->GetEmbeddedConfig();
    EXPECT_EQ(config->GetValue(QStringLiteral("AudioFormat")), QStringLiteral("Ogg"));
    EXPECT_EQ(config->GetValue(QStringLiteral("Mode")), QStringLiteral("MSStereo"));
    EXPECT_EQ(config->IndexOfName(QStringLiteral("Enabled")), -1);
    fSettings->PreferLinear();
    EXPECT_EQ(fSettings->GetAudioFormat(), effWAV16);

    // A custom encoder that fails leaves no file behind.
    fSettings->SetAudioFormat(effCustom);
    // The shell ends with code 3 without reading its input. The encoding must throw, leave the
    // caller's name as it was and remove its work file.
    fSettings->SetEncoderOptions(QStringLiteral("sh -c \"exit 3\""));
    QString name = Path(QStringLiteral("failed"));
    EXPECT_THROW(fEncoder->EncodeFileData(fSettings.Get(), Data(fSource).Get(), name, nullptr), Exception);
    EXPECT_EQ(name, Path(QStringLiteral("failed")));
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_TRUE(QDir(fDir.path()).entryList({QStringLiteral("*.part-*")}, QDir::Hidden | QDir::Files).isEmpty());

    // A custom encoder writing its file by name.
    fSettings->SetEncoderOptions(QStringLiteral("sox -t raw -r $SAMPLERATE -c $CHANNELS -e signed -b 16 - $FILENAME"));
    fSettings->SetFileExtension(QStringLiteral("wav"));
    name = Path(QStringLiteral("custom"));
    fEncoder->EncodeFileData(fSettings.Get(), Data(fSource).Get(), name, nullptr);
    EXPECT_EQ(name, Path(QStringLiteral("custom.wav")));
    EXPECT_EQ(Probe(name, QStringLiteral("stream=sample_rate")), QStringLiteral("44100"));
}

TEST_F(BassFileEncoderTest, SessionsEncodeWhatTheStreamRenders)
{
    struct TCase
    {
        TEncoderFileFormat Format;
        double Limit;
        double Duration;
        const char* Codec;
    };
    // A limit of 0 means none, so the first case gets the full 2 s; the second is cut off after 1
    // s.
    for (const TCase& c : {TCase{effMP3, 0.0, 2.0, "mp3"}, TCase{effWAV16, 1.0, 1.0, "pcm_s16le"}}) {
        fSettings->SetAudioFormat(c.Format);
        const TRef<IFileData> data = Data(fSource);
        TBassDecodeStream stream(data.Get(), false, QStringLiteral("open"));
        QString name = Path(QStringLiteral("session%1").arg(int(c.Format)));
        qint64 delivered = 0;
        // The session has to be attached before the first read, as it encodes what the stream
        // renders from then on. The stream and the counter are declared earlier and so outlive it.
        std::unique_ptr<TBassEncoderSession> session = fEncoder->SetupEncoder(
            fSettings.Get(), stream.Handle(), name, c.Limit, false, [&](const char*, qint64 iLength) { delivered += iLength; });
        // This is the rate of the 16-bit stereo samples, 176400 bytes per second, and not that of
        // the encoded data: it is the same for MP3.
        EXPECT_EQ(session->GetBytesPerSecond(), 44100 * 2 * 2);
        // The encoder keeps the figure of its last set-up (scripts read it).
        EXPECT_EQ(fEncoder->GetBytesPerSecond(), 44100 * 2 * 2);
        std::vector<float> buffer(8192);
        // Reading is what drives the encoder; the samples themselves are not needed. The loop runs
        // to the end of the source even when the limit has been reached before.
        while (stream.Read(buffer.data(), quint32(buffer.size() * 4)) > 0) {
        }
        // The file is examined only after Stop, which completes it.
        session->Stop();
        EXPECT_EQ(QFileInfo(name).suffix(), fSettings->GetEffectiveExtension());
        EXPECT_EQ(Probe(name, QStringLiteral("stream=codec_name")), QLatin1String(c.Codec));
        // An MP3 frame is 1152 samples, about 26 ms at 44100 Hz, so the tolerance covers roughly
        // two frames of padding.
        EXPECT_NEAR(Probe(name, QStringLiteral("format=duration")).toDouble(), c.Duration, 0.06) << c.Codec;
        if (c.Format == effWAV16) {
            // The limit is exact to the sample: the header and 44100 frames of four bytes make
            // 176444 bytes.
            EXPECT_EQ(delivered, 44 + 44100 * 4);
        }
    }
}

TEST_F(BassFileEncoderTest, TranscodeOnlyForAnotherFormatOrChannelCount)
{
    const QString mp3 = EncodeTo(effMP3, QStringLiteral("stereo.mp3"));
    const QString mono = Sox(QStringLiteral("mono.wav"), {QStringLiteral("synth"), QStringLiteral("1"),
                                                          QStringLiteral("sine"), QStringLiteral("500")},
                             44100, 1, {QStringLiteral("-b"), QStringLiteral("16")});
    fSettings->SetAudioFormat(effMP3);
    fSettings->SetBitrate(320);
    // The format already matches, and a different target bitrate is no reason to encode again
    // under tcOtherFormat.
    EXPECT_FALSE(fEncoder->MustTranscode(fSettings.Get(), Data(mp3).Get(), tcOtherFormat));
    EXPECT_TRUE(fEncoder->MustTranscode(fSettings.Get(), Data(mp3).Get(), tcAlways));
    // The source is a wave file and MP3 is wanted, yet tcNever prevails; the next line has the
    // same input and differs only in the mode.
    EXPECT_FALSE(fEncoder->MustTranscode(fSettings.Get(), Data(fSource).Get(), tcNever));
    EXPECT_TRUE(fEncoder->MustTranscode(fSettings.Get(), Data(fSource).Get(), tcOtherFormat));
    fSettings->SetAudioFormat(effWAV16);
    EXPECT_FALSE(fEncoder->MustTranscode(fSettings.Get(), Data(fSource).Get(), tcOtherFormat));
    // The format is right, but the source has one channel and the settings ask for stereo. Setting
    // the mode to mono below removes that difference.
    EXPECT_TRUE(fEncoder->MustTranscode(fSettings.Get(), Data(mono).Get(), tcOtherFormat));
    fSettings->SetMode(esmMono);
    EXPECT_FALSE(fEncoder->MustTranscode(fSettings.Get(), Data(mono).Get(), tcOtherFormat));
    fSettings->SetAudioFormat(effWAV32);
    // The channel count still matches here, so the step from 16-bit to 32-bit samples alone counts
    // as another format.
    EXPECT_TRUE(fEncoder->MustTranscode(fSettings.Get(), Data(mono).Get(), tcOtherFormat));
}

} // namespace
