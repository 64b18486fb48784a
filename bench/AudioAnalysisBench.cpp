// Analysis and encoding against the outside programs doing the same work on
// the same 180 s MP3 (or its PCM): loudness against ffmpeg's ebur128
// filter, level-0 peaks against ffmpeg's float decode, MP3 encoding against
// lame reading the raw PCM. The outside programs' times include their
// start-up, as a user running them would see.

#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Foundation/FileTools.h"
#include "Playlist/Fakes/FakeMemoryFileData.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/BassAudio/Sources/BassDecodeStream.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/Analysis/BassLoudnessAnalyzer.h"
#include "modules/BassAudio/Analysis/BassPeakAnalyzer.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

// Times in-process analysis and encoding next to external tools. Material() makes the input once
// with sox and lame, and every benchmark fetches it before its loop, so making it is not timed and
// AlInit has run before any analyzer or stream is created. The in-process benchmarks take the file
// bytes from memory, the ffmpeg ones read the MP3 from disk, and lame gets its samples through a
// pipe. Run starts a tool, feeds its standard input and returns true only if the tool starts,
// takes all the input and exits with 0.
bool Run(const QString& iProgram, const QStringList& iArguments, const QByteArray& iInput = {})
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(iProgram, iArguments);
    if (!process.waitForStarted())
        return false;
    qint64 written = 0;
    while (written < iInput.size()) {
        const qint64 step = process.write(iInput.constData() + written, std::min<qint64>(1 << 20, iInput.size() - written));
        if (step <= 0)
            return false;
        written += step;
        // write() only queues the data. No event loop runs here, so this blocking wait is what
        // moves the bytes into the child's pipe.
        process.waitForBytesWritten(-1);
    }
    // A tool that reads its input to the end would otherwise wait for more, and the unlimited wait
    // below would never return.
    process.closeWriteChannel();
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

struct TMaterial
{
    TMaterial()
    {
        RegisterBassAudioEnumerationTables();
        AlInit();
        Mp3 = Dir.filePath(QStringLiteral("long.mp3"));
        const QString wav = Dir.filePath(QStringLiteral("long.wav"));
        // The WAV has to exist before lame can read it. It holds 180 x 44100 x 4 = 31,752,000
        // bytes of samples, below the 64 MiB passed to the reads.
        Run(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                                    QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), wav,
                                    QStringLiteral("synth"), QStringLiteral("180"), QStringLiteral("pinknoise"),
                                    QStringLiteral("vol"), QStringLiteral("0.3")});
        Run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, Mp3});
        Mp3Bytes = ReadFileBytes(Mp3, 64 * 1024 * 1024);
        Wav = wav;
        WavBytes = ReadFileBytes(wav, 64 * 1024 * 1024);
        // Skips the 44-byte header of a plain PCM WAV, so the data starts at the first sample; an
        // empty WavBytes gives an empty Pcm.
        Pcm = WavBytes.mid(44);
    }
    QTemporaryDir Dir;
    QString Mp3;
    QString Wav;
    QByteArray Mp3Bytes;
    QByteArray WavBytes;
    QByteArray Pcm;
    TFakeInstanceData Instance;
};

TMaterial& Material()
{
    static TMaterial material;
    return material;
}

void BM_Loudness(benchmark::State& ioState)
{
    TMaterial& m = Material();
    const TRef<TBassLoudnessAnalyzer> analyzer = MakeInstanceObject<TBassLoudnessAnalyzer>(&m.Instance);
    for (auto _ : ioState) {
        TLoudnessInfo info;
        analyzer->AnalyzeFile(MakeRef<TFakeMemoryFileData>(m.Mp3Bytes).Get(), info, nullptr);
        benchmark::DoNotOptimize(info.Levels);
    }
}
BENCHMARK(BM_Loudness)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FfmpegEbur128(benchmark::State& ioState)
{
    TMaterial& m = Material();
    for (auto _ : ioState)
        Run(QStringLiteral("ffmpeg"), {QStringLiteral("-nostats"), QStringLiteral("-i"), m.Mp3, QStringLiteral("-af"),
                                       QStringLiteral("ebur128=peak=true"), QStringLiteral("-f"), QStringLiteral("null"),
                                       QStringLiteral("-")});
}
// The CPU column covers this process's main thread only, so the tool's work shows up in the wall
// time.
BENCHMARK(BM_FfmpegEbur128)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PeaksLevel0(benchmark::State& ioState)
{
    TMaterial& m = Material();
    const std::atomic<bool> cancelled{false};
    for (auto _ : ioState) {
        // Declared before the stream, so it is destroyed after it. Opening the stream is inside
        // the timing, as it is for the ffmpeg command.
        const TRef<IFileData> data = MakeRef<TFakeMemoryFileData>(m.Mp3Bytes);
        TBassDecodeStream stream(data.Get(), true, QStringLiteral("open"));
        TPeakData block;
        TBassPeakAnalyzer::ComputeBlock(stream, stream.Length(), 0, 0, cancelled, block);
        benchmark::DoNotOptimize(block);
    }
}
BENCHMARK(BM_PeaksLevel0)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FfmpegFloatDecode(benchmark::State& ioState)
{
    TMaterial& m = Material();
    for (auto _ : ioState)
        Run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), m.Mp3,
                                       QStringLiteral("-f"), QStringLiteral("f32le"), QStringLiteral("-y"),
                                       QStringLiteral("/dev/null")});
}
BENCHMARK(BM_FfmpegFloatDecode)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EncodeMp3(benchmark::State& ioState)
{
    TMaterial& m = Material();
    const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(&m.Instance);
    const TRef<TBassFileEncoder> encoder = MakeInstanceObject<TBassFileEncoder>(&m.Instance);
    qint64 bytes = 0;
    for (auto _ : ioState) {
        // The callback only adds up lengths, so no output file is written here. The input is the
        // whole WAV with its header, whereas lame below gets the bare samples.
        encoder->EncodeFileDataToStreamWithCallback(settings.Get(), MakeRef<TFakeMemoryFileData>(m.WavBytes).Get(),
                                                    nullptr, [&](const char*, qint64 iLength) { bytes += iLength; },
                                                    nullptr);
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_EncodeMp3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LameRaw(benchmark::State& ioState)
{
    TMaterial& m = Material();
    // Raw input has no header to describe it, so the sample rate and width must be given as
    // arguments; the two dashes stand for standard input and standard output.
    for (auto _ : ioState)
        Run(QStringLiteral("lame"), {QStringLiteral("-m"), QStringLiteral("j"), QStringLiteral("-r"),
                                     QStringLiteral("--bitwidth"), QStringLiteral("16"), QStringLiteral("-s"),
                                     QStringLiteral("44.1"), QStringLiteral("-b"), QStringLiteral("128"),
                                     QStringLiteral("-"), QStringLiteral("-")},
            m.Pcm);
}
BENCHMARK(BM_LameRaw)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
