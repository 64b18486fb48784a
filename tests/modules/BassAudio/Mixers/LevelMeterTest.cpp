#include "modules/BassAudio/Mixers/LevelMeter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

std::vector<float> Peaks(const TBassLevelData& iMeter)
{
    std::vector<float> peaks;
    for (const TChannelLevelState& level : iMeter.Levels().ChannelLevels)
        peaks.push_back(level.Peak);
    return peaks;
}

} // namespace

TEST(LevelMeter, PublishesPeaksOncePerTenMillisecondWindow)
{
    TBassLevelData meter;
    meter.Setup(2, 48000);
    ASSERT_EQ(meter.WindowSize(), 480);

    // 479 frames: left peaks at -0.75, right at 0.25; nothing published yet.
    std::vector<float> block(479 * 2, 0.0f);
    block[10] = -0.75f;
    block[21] = 0.25f;
    meter.Process(block.data(), qsizetype(block.size()));
    EXPECT_EQ(Peaks(meter), (std::vector<float>{0.0f, 0.0f}));

    // The 480th frame, split across two blocks, closes the window.
    const float left = 0.5f;
    const float right = -0.5f;
    meter.Process(&left, 1);
    EXPECT_EQ(Peaks(meter), (std::vector<float>{0.0f, 0.0f}));
    meter.Process(&right, 1);
    EXPECT_EQ(Peaks(meter), (std::vector<float>{0.75f, 0.5f}));

    // The next window starts from zero.
    std::vector<float> quiet(480 * 2, 0.125f);
    meter.Process(quiet.data(), qsizetype(quiet.size()));
    EXPECT_EQ(Peaks(meter), (std::vector<float>{0.125f, 0.125f}));
}

TEST(LevelMeter, WithoutChannelsNothingHappens)
{
    TBassLevelData meter;
    const float sample = 1.0f;
    meter.Process(&sample, 1);
    EXPECT_TRUE(meter.Levels().ChannelLevels.isEmpty());
}

TEST(LevelMeter, EveryWindowsPeaksWhateverTheBlocksAndChannels)
{
    // Against a frame-by-frame reference: blocks that split frames and
    // windows anywhere, channel counts that fill the scan's lanes and not,
    // and a NaN, which counts as silence.
    for (const int channels : {1, 2, 3, 4, 6, 8}) {
        SCOPED_TRACE(channels);
        TBassLevelData meter;
        meter.Setup(channels, 4800); // windows of 48 frames
        std::vector<float> samples(size_t(1000) * size_t(channels));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(std::sin(double(i) * 0.731) * (1.0 + double(i % 7)) / 8.0);
        samples[333] = std::numeric_limits<float>::quiet_NaN();
        size_t at = 0;
        int window = 0;
        for (const size_t length : {1, 5, 47, 300, 7, 2, 96, 1000, 3, 48 * 8}) {
            for (size_t k = 0; k < 6 && at < samples.size(); ++k) {
                const size_t count = std::min(length, samples.size() - at);
                meter.Process(samples.data() + at, qsizetype(count));
                at += count;
                // The windows closed so far: the last one's peaks published.
                const int closed = int(at / size_t(channels) / 48);
                if (closed == window)
                    continue;
                window = closed;
                std::vector<float> expected(size_t(channels), 0.0f);
                for (size_t i = size_t(closed - 1) * 48 * size_t(channels); i < size_t(closed) * 48 * size_t(channels); ++i)
                    expected[i % size_t(channels)] = std::max(expected[i % size_t(channels)], std::fabs(samples[i]));
                ASSERT_EQ(Peaks(meter), expected) << "window " << closed;
            }
        }
    }
}
