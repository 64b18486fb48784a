/*
 * Feeds short runs of samples to the silence detector and compares the transitions it reports,
 * with its state carried from one call to the next.
 */
#include "modules/BassAudio/DSP/SilenceDetector.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<TSilenceTransition> Detect(TSilenceDetectorState& ioState, const std::vector<float>& iSamples)
{
    std::vector<TSilenceTransition> seen;
    ioState.Process(iSamples.data(), qsizetype(iSamples.size()),
                    [&](TSilenceTransition iTransition) { seen.push_back(iTransition); });
    return seen;
}

} // namespace

TEST(SilenceDetector, AlarmAfterTheDurationOkOnceWhenAudioReturns)
{
    // 10 samples of 4 bytes per second, alarm after 0.5 s = 20 bytes.
    TSilenceDetectorState state(-20.0f, 0.5, 40, 0);
    // -20 dB is an amplitude of 0.1, so 0.01 counts as quiet. Five samples make exactly 20 bytes
    // and do not alarm yet; the sixth does.
    EXPECT_TRUE(Detect(state, std::vector<float>(5, 0.01f)).empty());
    EXPECT_EQ(Detect(state, {0.01f}), std::vector<TSilenceTransition>{TSilenceTransition::Alarm});
    EXPECT_TRUE(state.IsSilence());
    EXPECT_EQ(Detect(state, {0.5f, 0.5f, 0.01f}), std::vector<TSilenceTransition>{TSilenceTransition::Ok});
    EXPECT_FALSE(state.IsSilence());
    // 9 samples of 4 bytes went in over the three calls.
    EXPECT_EQ(state.Position(), 36);
}

TEST(SilenceDetector, ZeroDurationAlarmsAtTheFirstQuietSample)
{
    TSilenceDetectorState state(-30.0f, 0.0, 176400, 1000);
    EXPECT_EQ(Detect(state, {0.0f, 0.0f}), std::vector<TSilenceTransition>{TSilenceTransition::Alarm});
}
