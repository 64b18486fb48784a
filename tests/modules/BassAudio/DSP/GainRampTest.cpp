#include "modules/BassAudio/DSP/GainRamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// DC 1.0 through the ramp: the samples are the gain curve.
std::vector<float> Render(TGainRamp& ioRamp, uint32_t iFrames, uint32_t iChannels)
{
    std::vector<float> samples(size_t(iFrames) * iChannels, 1.0f);
    ioRamp.Apply(samples.data(), iFrames, iChannels);
    return samples;
}

} // namespace

TEST(GainRamp, AVolumeChangeRampsLinearlyAcrossTheNextBlock)
{
    for (const uint32_t frames : {64u, 441u, 1024u}) {
        SCOPED_TRACE(frames);
        TGainRamp ramp;
        Render(ramp, frames, 2);
        ramp.SetTarget(0.25f);
        const std::vector<float> block = Render(ramp, frames, 2);
        for (uint32_t f = 0; f < frames; ++f) {
            const float expected = 1.0f - 0.75f * float(f + 1) / float(frames);
            ASSERT_NEAR(block[2 * f], expected, 1e-6f) << f;
            ASSERT_EQ(block[2 * f + 1], block[2 * f]) << f;
        }
        // Then it holds the new gain.
        for (const float sample : Render(ramp, frames, 2))
            ASSERT_EQ(sample, 0.25f);
    }
}

TEST(GainRamp, AJumpTakesEffectAtTheNextBlockWithoutARamp)
{
    // A gain given before the start, or while paused, is heard at once.
    TGainRamp ramp;
    Render(ramp, 100, 1);
    ramp.Jump(0.5f);
    for (const float sample : Render(ramp, 100, 1))
        ASSERT_EQ(sample, 0.5f);
    ramp.SetTarget(0.25f);
    ramp.Jump(0.75f);
    for (const float sample : Render(ramp, 100, 1))
        ASSERT_EQ(sample, 0.75f);
}
