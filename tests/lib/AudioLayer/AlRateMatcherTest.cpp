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

// ------------------------------------------------- splitters on another clock

#include "AudioLayer/AlTyped.h"
#include "lib/AudioLayer/AudioLayerTestSupport.h"

namespace {

constexpr double cRightFrequency = 750.0;

// A stereo source: left a 1 kHz sine, right a 750 Hz one, frame-counted.
struct TSineSource
{
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TSineSource*>(iUser);
        for (uint32_t f = 0; f < iFrames; ++f, ++self->Next) {
            oBuffer[2 * f] = float(cAmplitude * std::sin(2.0 * cPi * cFrequency * double(self->Next) / cRate));
            oBuffer[2 * f + 1] = float(cAmplitude * std::sin(2.0 * cPi * cRightFrequency * double(self->Next) / cRate));
        }
        return iFrames;
    }
    int64_t Next = 0;
};

class TAlRateMatchedSplitterTest : public TAudioLayerTest
{
protected:
    void SetUp() override
    {
        TAudioLayerTest::SetUp();
        fStream = AlStreamCreate(cRate, 2, 0, TSineSource::Proc, &fSource);
        ASSERT_NE(fStream, 0u);
        // The first card's region takes both channels and pulls the source;
        // the second card's takes the right one, on a clock of its own.
        fMain = AlSplitCreate(fStream, 0, nullptr);
        const int rightOnly[] = {1, -1};
        fSecond = AlSplitCreate(fStream, kAlSplitRateMatch, rightOnly);
        ASSERT_NE(fMain, 0u);
        ASSERT_NE(fSecond, 0u);
    }

    // iSeconds of the first card's time, pulled in blocks; the second card,
    // iDrift faster, reads in periods of its own. Counted in frames: no
    // wall clock. Keeps what the second card played while iKeep.
    void Run(double iDrift, double iSeconds, bool iKeep, bool iSecondReads = true)
    {
        std::vector<float> block(size_t(kAlBlockFrames) * 2);
        std::vector<float> period(cSecondPeriod);
        const uint64_t blocks = uint64_t(iSeconds * cRate / kAlBlockFrames);
        for (uint64_t b = 0; b < blocks; ++b) {
            ASSERT_EQ(AlChannelGetData(fMain, block.data(), uint32_t(block.size() * sizeof(float))),
                      int64_t(block.size() * sizeof(float)));
            if (!iSecondReads)
                continue;
            fOwed += double(kAlBlockFrames) * (1.0 + iDrift);
            while (fOwed >= cSecondPeriod) {
                ASSERT_EQ(AlChannelGetData(fSecond, period.data(), cSecondPeriod * sizeof(float)),
                          int64_t(cSecondPeriod * sizeof(float)));
                fOwed -= cSecondPeriod;
                if (!iKeep)
                    continue;
                Kept.insert(Kept.end(), period.begin(), period.end());
                const TAlValueResult<TAlRateMatchState> state = AlSplitRateMatchState(TAlChannelId(fSecond));
                ASSERT_TRUE(state);
                FillSum += state.Value.FillFrames;
                CorrectionSum += state.Value.CorrectionPpm;
                HighestFill = std::max<double>(HighestFill, state.Value.FillFrames);
                ++Samples;
            }
        }
    }

    TAlRateMatchState State() const
    {
        const TAlValueResult<TAlRateMatchState> state = AlSplitRateMatchState(TAlChannelId(fSecond));
        EXPECT_TRUE(state);
        return state.Value;
    }

    // The largest step between two kept frames, and their RMS.
    void Measure(double& oLargestStep, double& oRms) const
    {
        oLargestStep = 0.0;
        double energy = 0.0;
        for (size_t k = 1; k < Kept.size(); ++k) {
            oLargestStep = std::max(oLargestStep, double(std::fabs(Kept[k] - Kept[k - 1])));
            energy += double(Kept[k]) * Kept[k];
        }
        oRms = std::sqrt(energy / double(std::max<size_t>(1, Kept.size() - 1)));
    }

    static constexpr uint32_t cSecondPeriod = 480;
    TSineSource fSource;
    TAlHandle fStream = 0;
    TAlHandle fMain = 0;
    TAlHandle fSecond = 0;
    double fOwed = 0.0;
    std::vector<float> Kept;
    double FillSum = 0.0;
    double CorrectionSum = 0.0;
    double HighestFill = 0.0;
    uint64_t Samples = 0;
};

class TAlRateMatchedSplitterDriftTest : public TAlRateMatchedSplitterTest, public ::testing::WithParamInterface<double>
{
};

TEST_P(TAlRateMatchedSplitterDriftTest, ASecondCardOnAnotherClockPlaysWithoutGapsAtItsLatency)
{
    const double drift = GetParam();
    Run(drift, 25.0, false);
    const TAlRateMatchState settled = State();
    Run(drift, 20.0, true);
    const TAlRateMatchState after = State();
    // Settled: nothing silenced, skipped or dropped, and the fill at its
    // target (the first card delivers up to a device buffer at once): read
    // just after a period, the target less that period.
    EXPECT_EQ(after.SilentFrames, settled.SilentFrames);
    EXPECT_EQ(after.SkippedFrames, 0u);
    EXPECT_EQ(after.DroppedFrames, 0u);
    EXPECT_NEAR(FillSum / double(Samples), double(after.TargetFrames) - cSecondPeriod, 0.1 * after.TargetFrames);
    EXPECT_LT(HighestFill, 2.0 * after.TargetFrames);
    // The second card runs fast by the drift: the first's clock, seen from
    // it, is slow by as much.
    EXPECT_NEAR(CorrectionSum / double(Samples), -drift * 1e6, 10.0 + 0.01 * std::fabs(drift) * 1e6);
    // Its channel (the right one) goes through whole.
    double largestStep = 0.0;
    double rms = 0.0;
    Measure(largestStep, rms);
    const double slope = cAmplitude * 2.0 * cPi * cRightFrequency / cRate * (1.0 + std::fabs(drift)) * 1.02;
    EXPECT_LT(largestStep, slope);
    EXPECT_NEAR(rms, cAmplitude / std::sqrt(2.0), 0.005);
}

// Sound cards differ by tens of ppm; a card behind a resampling server by more.
INSTANTIATE_TEST_SUITE_P(Drifts, TAlRateMatchedSplitterDriftTest, ::testing::Values(0.0001, -0.001, 0.004));

TEST_F(TAlRateMatchedSplitterTest, ASecondCardThatWasNotPulledForAWhileComesBackAtItsLatency)
{
    Run(0.0005, 10.0, false);
    // Its output stalls for three seconds (until the watchdog moves it);
    // the first card goes on.
    Run(0.0005, 3.0, false, false);
    Run(0.0005, 0.1, false);
    const TAlRateMatchState back = State();
    EXPECT_GT(back.SkippedFrames + back.DroppedFrames, 0u);
    // Not a second behind: at the target's latency at once, and flowing.
    EXPECT_LT(back.FillFrames, 2 * back.TargetFrames);
    Run(0.0005, 5.0, false);
    const uint64_t silent = State().SilentFrames;
    Run(0.0005, 5.0, true);
    EXPECT_EQ(State().SilentFrames, silent);
}

TEST_F(TAlRateMatchedSplitterTest, FreedWhileTheFirstCardPullsOnAnotherThread)
{
    std::atomic<bool> stop{false};
    std::thread puller([&] {
        std::vector<float> block(size_t(kAlBlockFrames) * 2);
        while (!stop)
            AlChannelGetData(fMain, block.data(), uint32_t(block.size() * sizeof(float)));
    });
    // Each made, read and freed while the puller feeds it.
    std::vector<float> period(cSecondPeriod);
    const int rightOnly[] = {1, -1};
    for (int round = 0; round < 200; ++round) {
        const TAlHandle second = AlSplitCreate(fStream, kAlSplitRateMatch, rightOnly);
        ASSERT_NE(second, 0u);
        EXPECT_EQ(AlChannelGetData(second, period.data(), cSecondPeriod * sizeof(float)),
                  int64_t(cSecondPeriod * sizeof(float)));
        ASSERT_TRUE(AlStreamFree(second));
    }
    stop = true;
    puller.join();
    // A plain splitter is not rate matched.
    EXPECT_EQ(AlSplitRateMatchState(TAlChannelId(fMain)).Error, aleNotAvailable);
}

} // namespace
