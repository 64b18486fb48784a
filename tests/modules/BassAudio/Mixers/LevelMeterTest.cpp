#include "modules/BassAudio/Mixers/LevelMeter.h"

#include <gtest/gtest.h>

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
