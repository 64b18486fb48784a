// The voice-track recorder's microphone window: feeding a recording of
// 48 kHz stereo float blocks (what the record device appends every 10 ms)
// must cost well under 1 % of a core, and painting the window at the
// recorder's width under 2 ms.

#include "modules/VoiceTracking/VTRecordPeakWindow.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int cRate = 48000;
constexpr int cChannels = 2;
constexpr int cBlockFrames = cRate / 100;
constexpr int cWidth = 700;

std::vector<float> VoiceBlock()
{
    std::vector<float> block(std::size_t(cBlockFrames) * cChannels);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = 0.5f * float(std::sin(double(i) * 0.01));
    return block;
}

// One second of audio per iteration: the time per iteration over 1 s is
// the share of a core.
void BM_FeedOneSecondOfStereoFloat(benchmark::State& ioState)
{
    TVTRecordPeakWindow window;
    window.Resize(cWidth, cRate, cChannels, sfFloat);
    const std::vector<float> block = VoiceBlock();
    for (auto _ : ioState) {
        for (int i = 0; i < 100; ++i)
            window.Feed(block.data(), qint64(block.size() * sizeof(float)));
        benchmark::DoNotOptimize(window.Count());
    }
}
BENCHMARK(BM_FeedOneSecondOfStereoFloat)->Unit(benchmark::kMillisecond);

void BM_PaintMicrophoneWindow(benchmark::State& ioState)
{
    TVTRecordPeakWindow window;
    window.Resize(cWidth, cRate, cChannels, sfFloat);
    const std::vector<float> block = VoiceBlock();
    for (int i = 0; i < 1000; ++i)
        window.Feed(block.data(), qint64(block.size() * sizeof(float)));
    QImage image(cWidth, 120, QImage::Format_RGB32);
    for (auto _ : ioState) {
        QPainter painter(&image);
        window.Paint(painter, cWidth, 120, QColor(20, 20, 20), QColor(80, 200, 80));
    }
}
BENCHMARK(BM_PaintMicrophoneWindow)->Unit(benchmark::kMicrosecond);

} // namespace
