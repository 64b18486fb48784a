// The built-in DSP effects on 48 kHz stereo, as their plug-ins run them
// (through the worker), beside sox running the same kind of effect over
// the same WAV in one process run. Items are frames: items/s over 48000
// is the multiple of real time (100 x real time is 1 % of a core).

#include "modules/BassAudio/DSP/DSPEffects.h"
#include "modules/BassAudio/DSP/DSPWorker.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// Compares the cost of the built-in effects with that of a sox process doing similar work on the
// same ten seconds of two sine tones. The effect benchmarks build a parameter row with Cells or
// MixCells and give it to RunEffect, which drives a TDSPWorker block by block. The sox benchmarks
// pass effect arguments to RunSox, which writes the samples to a temporary WAV and starts the
// program. Both paths read Input and report frames, so their rates can be compared directly.
constexpr int cRate = 48000;
constexpr int cSeconds = 10;
constexpr uint32_t cBlock = 480; // 10 ms, a device's period

// Keeps the floats in order and inserts the channel cell at iChannelPos, which must lie between 0
// and the number of floats. With one float and position 0 the channel cell comes first; with three
// floats and position 3 it comes last.
QList<quint32> Cells(std::initializer_list<float> iFloats, int iChannelPos)
{
    QList<quint32> row;
    for (const float value : iFloats)
        row.append(FloatCell(value));
    row.insert(iChannelPos, IntegerCell(cFXAllChannels));
    return row;
}

// Computed on the first call and kept for the whole process: 48000 x 10 x 2 = 960,000 interleaved
// floats, which is 480,000 frames, with 440 Hz left and 660 Hz right at a peak of 0.5.
const std::vector<float>& Input()
{
    static const std::vector<float> samples = [] {
        std::vector<float> result(size_t(cRate) * cSeconds * 2);
        for (size_t f = 0; f < result.size() / 2; ++f) {
            result[2 * f] = float(0.5 * std::sin(2.0 * M_PI * 440.0 * double(f) / cRate));
            result[2 * f + 1] = float(0.5 * std::sin(2.0 * M_PI * 660.0 * double(f) / cRate));
        }
        return result;
    }();
    return samples;
}

// The row must have the layout iType expects; nothing here checks it. Parameters are set before
// the move, because the local pointer is empty once the worker owns the effect.
void RunEffect(benchmark::State& ioState, quint32 iType, const QList<quint32>& iRow)
{
    TDSPWorker worker(cRate, 2, {});
    std::unique_ptr<TDSPEffect> effect = CreateDSPEffect(iType, cRate, 2);
    effect->SetParameters(iRow);
    worker.SetEffect(std::move(effect));
    // The worker gets a mutable copy, made outside the timed loop, so the samples shared with the
    // sox runs stay unchanged.
    std::vector<float> buffer = Input();
    for (auto _ : ioState) {
        // Only whole blocks are processed. 480,000 frames divide evenly into 1,000 blocks of 480,
        // so the frame count reported below is exact; another length could leave a tail out.
        for (size_t f = 0; f + cBlock <= buffer.size() / 2; f += cBlock)
            worker.Process(buffer.data() + 2 * f, cBlock, 2);
        benchmark::DoNotOptimize(buffer.data());
    }
    ioState.SetItemsProcessed(int64_t(ioState.iterations()) * int64_t(buffer.size() / 2));
}

// One input mask for each of 30 outputs. Outputs 1 and 2 get 3, the bits of both stereo inputs,
// which makes the mono mix; output n above that gets only its own bit, so n = 3 gives 4.
QList<quint32> MixCells()
{
    QList<quint32> masks;
    for (int n = 1; n <= 30; ++n)
        masks.append(n <= 2 ? 3u : 1u << (n - 1));
    return masks;
}

// sox over the same audio: the whole run, start-up included, per iteration,
// timed by the wall clock (the work is the child's, not this process's).
void RunSox(benchmark::State& ioState, const QStringList& iEffect)
{
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.wav"));
    {
        // The inner scope closes the file, and so flushes it, before sox opens it.
        QFile file(input);
        file.open(QIODevice::WriteOnly);
        QByteArray header;
        const auto u32 = [&](quint32 iValue) { header.append(reinterpret_cast<const char*>(&iValue), 4); };
        const auto u16 = [&](quint16 iValue) { header.append(reinterpret_cast<const char*>(&iValue), 2); };
        const quint32 bytes = quint32(Input().size() * 4);
        header.append("RIFF");
        // The RIFF size leaves out its own 8-byte start: 3,840,000 data bytes give 3,840,036. The
        // integers are written in the machine's byte order, which must be little-endian for WAV.
        u32(36 + bytes);
        header.append("WAVEfmt ");
        u32(16);
        // Format tag 3 is IEEE float, so the samples go in without conversion; a frame is 2 x 4 =
        // 8 bytes.
        u16(3);
        u16(2);
        u32(cRate);
        u32(cRate * 8);
        u16(8);
        u16(32);
        header.append("data");
        u32(bytes);
        file.write(header);
        file.write(reinterpret_cast<const char*>(Input().data()), bytes);
    }
    for (auto _ : ioState) {
        QProcess sox;
        // The null output -n makes sox do the processing without writing a result file.
        sox.start(QStringLiteral("sox"), QStringList{input, QStringLiteral("-t"), QStringLiteral("f32"),
                                                     QStringLiteral("-n")} + iEffect);
        // A sox that cannot be started also ends up here, as the wait then returns false. The
        // limit is two minutes per run.
        if (!sox.waitForFinished(120000) || sox.exitCode() != 0) {
            ioState.SkipWithError("sox did not run");
            break;
        }
    }
    ioState.SetItemsProcessed(int64_t(ioState.iterations()) * int64_t(Input().size() / 2));
}

} // namespace

static void BM_DSPEffects_Amplification(benchmark::State& ioState)
{
    RunEffect(ioState, cFXVolume, Cells({0.5f}, 0));
}
static void BM_DSPEffects_Compressor(benchmark::State& ioState)
{
    RunEffect(ioState, cFXCompressor, Cells({0.178f, 10.0f, 50.0f}, 3));
}
static void BM_DSPEffects_AdvancedCompressor(benchmark::State& ioState)
{
    RunEffect(ioState, cFXCompressor2, Cells({0.0f, -15.0f, 3.0f, 10.0f, 50.0f}, 5));
}
static void BM_DSPEffects_Echo(benchmark::State& ioState)
{
    QList<quint32> row = Cells({0.5f, 0.5f, 0.3f, 0.25f}, 4);
    // Cells put the channel cell at 4; this insert pushes it to 5, so the row is four floats, a
    // zero and the channel cell.
    row.insert(4, IntegerCell(0));
    RunEffect(ioState, cFXEcho4, row);
}
static void BM_DSPEffects_StereoToMono(benchmark::State& ioState)
{
    RunEffect(ioState, cFXMix, MixCells());
}
static void BM_DSPEffects_SoxVol(benchmark::State& ioState)
{
    RunSox(ioState, {QStringLiteral("vol"), QStringLiteral("-6dB")});
}
static void BM_DSPEffects_SoxCompand(benchmark::State& ioState)
{
    // Attack 10 ms, decay 50 ms; input from -15 to 0 dB comes out from -15 to -10 dB, a ratio of
    // 3:1.
    RunSox(ioState, {QStringLiteral("compand"), QStringLiteral("0.01,0.05"), QStringLiteral("-15,-15,0,-10")});
}
static void BM_DSPEffects_SoxEcho(benchmark::State& ioState)
{
    // sox takes the delay in milliseconds, hence 250 beside the 0.25 in the effect's row.
    RunSox(ioState, {QStringLiteral("echo"), QStringLiteral("0.5"), QStringLiteral("0.5"), QStringLiteral("250"),
                     QStringLiteral("0.3")});
}
static void BM_DSPEffects_SoxRemix(benchmark::State& ioState)
{
    RunSox(ioState, {QStringLiteral("remix"), QStringLiteral("1,2"), QStringLiteral("1,2")});
}

BENCHMARK(BM_DSPEffects_Amplification)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DSPEffects_Compressor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DSPEffects_AdvancedCompressor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DSPEffects_Echo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DSPEffects_StereoToMono)->Unit(benchmark::kMillisecond);
// By CPU time this process would seem nearly idle while the child works, and the frame rate would
// come out far too high.
BENCHMARK(BM_DSPEffects_SoxVol)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DSPEffects_SoxCompand)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DSPEffects_SoxEcho)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DSPEffects_SoxRemix)->Unit(benchmark::kMillisecond)->UseRealTime();
