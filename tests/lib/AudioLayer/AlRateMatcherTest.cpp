#include "AudioLayer/AlRateMatcher.h"

#include "AudioLayer/AlChannel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t cRate = 48000;
constexpr uint32_t cChannels = 1;
constexpr double cPi = 3.14159265358979323846;
constexpr double cFrequency = 1000.0;
constexpr double cAmplitude = 0.5;

// A device recording a sine on a clock iDrift faster than the reader's,
// in periods of its own, and a reader pulling blocks at its nominal rate:
// no wall clock, every step of both is counted.
struct TDriftRun
{
    explicit TDriftRun(double iDrift) : Drift(iDrift), Ring(size_t(cRate) * cChannels), Matcher(Ring, cRate, cChannels, 4 * kAlBlockFrames) {}

    // Runs iSeconds of the reader's time; keeps the left channel read from iKeepFrom seconds on.
    void Run(double iSeconds, double iKeepFrom)
    {
        std::vector<float> period(size_t(cDevicePeriod) * cChannels);
        std::vector<float> block(size_t(kAlBlockFrames) * cChannels);
        const uint64_t blocks = uint64_t(iSeconds * cRate / kAlBlockFrames);
        for (uint64_t b = 0; b < blocks; ++b) {
            // The device has recorded this much by now, on its clock.
            owed += double(kAlBlockFrames) * (1.0 + Drift);
            while (owed >= cDevicePeriod) {
                for (uint32_t k = 0; k < cDevicePeriod; ++k) {
                    const float value = float(cAmplitude * std::sin(2.0 * cPi * cFrequency * double(written + k) / cRate));
                    for (uint32_t c = 0; c < cChannels; ++c)
                        period[size_t(k) * cChannels + c] = value;
                }
                const size_t stored = Ring.Write(period.data(), period.size());
                if (stored < period.size())
                    Dropped += (period.size() - stored) / cChannels;
                written += cDevicePeriod;
                owed -= cDevicePeriod;
            }
            Matcher.Read(block.data(), kAlBlockFrames);
            const double now = double((b + 1) * kAlBlockFrames) / cRate;
            if (now > iKeepFrom) {
                for (uint32_t k = 0; k < kAlBlockFrames; ++k)
                    Kept.push_back(block[size_t(k) * cChannels]);
                const double fill = double(Ring.Readable() / cChannels);
                LowestFill = std::min(LowestFill, fill);
                HighestFill = std::max(HighestFill, fill);
                FillSum += fill;
                CorrectionSum += Matcher.CorrectionPpm();
                ++Samples;
            }
        }
    }

    static constexpr uint32_t cDevicePeriod = 480;
    const double Drift;
    TAlFloatRing Ring;
    TAlRateMatcher Matcher;
    double owed = 0.0;
    uint64_t written = 0;
    uint64_t Dropped = 0;
    std::vector<float> Kept;
    double LowestFill = 1e18;
    double HighestFill = 0.0;
    double FillSum = 0.0;
    double CorrectionSum = 0.0;
    uint64_t Samples = 0;
};

TEST(TAlRateMatcherTest, ADeviceOnAnotherClockFlowsWithoutGapsAndItsLatencyHolds)
{
    // Sound cards differ by tens of ppm; a resampled or network source by more.
    for (const double drift : {0.0001, -0.001, 0.004}) {
        SCOPED_TRACE(drift);
        TDriftRun run(drift);
        run.Run(25.0, 1e9);
        const uint64_t silentAfterSettling = run.Matcher.SilentFrames();
        run.Run(20.0, 0.0);
        // Settled: nothing silenced, nothing dropped, and the latency held:
        // read just after a block, the fill is the target less that block.
        EXPECT_EQ(run.Matcher.SilentFrames(), silentAfterSettling);
        EXPECT_EQ(run.Dropped, 0u);
        const double target = run.Matcher.TargetFrames();
        const double meanFill = run.FillSum / double(run.Samples);
        EXPECT_NEAR(meanFill, target - kAlBlockFrames, 0.1 * target);
        EXPECT_GT(run.LowestFill, 0.25 * target);
        EXPECT_LT(run.HighestFill, target);
        // The loop has found the drift; what it swings by is inaudible.
        EXPECT_NEAR(run.CorrectionSum / double(run.Samples), drift * 1e6, 10.0 + 0.01 * std::fabs(drift) * 1e6);
        // The sine goes through whole: no step between two frames larger
        // than its own slope allows, and its level kept.
        const double slope = cAmplitude * 2.0 * cPi * cFrequency / cRate * (1.0 + std::fabs(drift)) * 1.02;
        double largestStep = 0.0;
        double energy = 0.0;
        for (size_t k = 1; k < run.Kept.size(); ++k) {
            largestStep = std::max(largestStep, double(std::fabs(run.Kept[k] - run.Kept[k - 1])));
            energy += double(run.Kept[k]) * run.Kept[k];
        }
        EXPECT_LT(largestStep, slope);
        EXPECT_NEAR(std::sqrt(energy / double(run.Kept.size() - 1)), cAmplitude / std::sqrt(2.0), 0.005);
    }
}

TEST(TAlRateMatcherTest, AStalledDeviceGivesSilenceAndTheStreamFillsAgainWhenItComesBack)
{
    TDriftRun run(0.0005);
    run.Run(10.0, 1e9);
    const uint64_t before = run.Matcher.SilentFrames();
    // The device stops for half a second: the reader still gets its blocks.
    std::vector<float> block(size_t(kAlBlockFrames) * cChannels, 1.0f);
    for (int b = 0; b < int(cRate / 2 / kAlBlockFrames); ++b)
        run.Matcher.Read(block.data(), kAlBlockFrames);
    EXPECT_GT(run.Matcher.SilentFrames(), before);
    EXPECT_EQ(block[0], 0.0f);
    // Back: after filling to the target it flows again without a gap.
    run.Run(5.0, 1e9);
    const uint64_t resumed = run.Matcher.SilentFrames();
    run.Run(5.0, 0.0);
    EXPECT_EQ(run.Matcher.SilentFrames(), resumed);
}

} // namespace
