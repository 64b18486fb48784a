/*
 * Tests the effects and the worker that runs them directly on float buffers, without streams or
 * devices. Row packs parameters into 32-bit cells, Sine makes the input, RunEffect renders it
 * block by block and PeakDB measures the outcome; the table of EffectRows feeds the tests that
 * must hold for all the kinds listed there. Global new and delete are replaced for the whole
 * binary, with a counter that a thread switches on for itself, so that a test can prove the render
 * path free of allocations.
 */
#include "modules/BassAudio/DSP/DSPEffects.h"

#include "modules/BassAudio/DSP/DSPWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

// Counts the allocations of the test's own thread while switched on, to
// show that the render path allocates nothing.
namespace {
// Needs no start-up code, so operator new can read it even for allocations made before main.
thread_local bool tCountAllocations = false;
std::atomic<int> gAllocations{0};

void* CountedAllocate(std::size_t iSize)
{
    if (tCountAllocations)
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a lack of memory here, while operator new
    // must return a real pointer; hence at least 1 byte.
    if (void* memory = std::malloc(iSize == 0 ? 1 : iSize))
        return memory;
    throw std::bad_alloc();
}
} // namespace

// Memory of the replaced forms comes from malloc, so each delete below has to pass it to free.
void* operator new(std::size_t iSize)
{
    return CountedAllocate(iSize);
}
void* operator new[](std::size_t iSize)
{
    return CountedAllocate(iSize);
}
// The nothrow forms too, so every new and delete of the binary agree.
void* operator new(std::size_t iSize, const std::nothrow_t&) noexcept
{
    // The function is noexcept: a bad_alloc that got out would end the program, so it becomes the
    // null that nothrow callers test for.
    try {
        return CountedAllocate(iSize);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t iSize, const std::nothrow_t&) noexcept
{
    try {
        return CountedAllocate(iSize);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* iMemory, const std::nothrow_t&) noexcept
{
    std::free(iMemory);
}
void operator delete[](void* iMemory, const std::nothrow_t&) noexcept
{
    std::free(iMemory);
}
void operator delete(void* iMemory) noexcept
{
    std::free(iMemory);
}
void operator delete[](void* iMemory) noexcept
{
    std::free(iMemory);
}
void operator delete(void* iMemory, std::size_t) noexcept
{
    std::free(iMemory);
}
void operator delete[](void* iMemory, std::size_t) noexcept
{
    std::free(iMemory);
}

namespace {

constexpr int cRate = 48000;

// Builds a parameter row with the channel cell put in front of float number iChannelPos:
// Row({0.5f}, 0) gives the channel cell and then 0.5.
QList<quint32> Row(std::initializer_list<float> iFloats, int iChannelPos, int iChannelCell = cFXAllChannels)
{
    QList<quint32> row;
    int position = 0;
    for (const float value : iFloats) {
        if (position++ == iChannelPos)
            row.append(IntegerCell(iChannelCell));
        row.append(FloatCell(value));
    }
    // The loop can place the cell only before a float. A position equal to the number of floats,
    // such as 5 with five values, puts it at the end.
    if (position == iChannelPos)
        row.append(IntegerCell(iChannelCell));
    return row;
}

// Channel c runs at 1 + c / 2 times the frequency, 1000 Hz left and 1500 Hz right by default, so
// swapped channels cannot pass unnoticed. A peak of -5 dB is a factor of 0.562.
std::vector<float> Sine(double iPeakDB, double iSeconds, int iChannels, double iFrequency = 1000.0)
{
    const size_t frames = size_t(iSeconds * cRate);
    const double peak = std::pow(10.0, iPeakDB / 20.0);
    std::vector<float> samples(frames * size_t(iChannels));
    for (size_t f = 0; f < frames; ++f) {
        for (int c = 0; c < iChannels; ++c)
            samples[f * size_t(iChannels) + size_t(c)] =
                float(peak * std::sin(2.0 * M_PI * iFrequency * (1.0 + 0.5 * c) * double(f) / cRate));
    }
    return samples;
}

// Runs iSamples through a fresh effect in blocks of iBlock frames.
std::vector<float> RunEffect(quint32 iType, const QList<quint32>& iRow, std::vector<float> iSamples, int iChannels,
                       uint32_t iBlock)
{
    std::unique_ptr<TDSPEffect> effect = CreateDSPEffect(iType, cRate, iChannels);
    EXPECT_TRUE(effect && effect->SetParameters(iRow));
    const size_t frames = iSamples.size() / size_t(iChannels);
    for (size_t done = 0; done < frames;) {
        // The last block takes what is left: 24000 frames in blocks of 4096 end with one of 3520.
        const uint32_t block = uint32_t(std::min<size_t>(iBlock, frames - done));
        effect->Process(iSamples.data() + done * size_t(iChannels), block);
        done += block;
    }
    return iSamples;
}

// iFrom counts samples, not frames; callers use it to skip the time an effect needs to settle.
double PeakDB(const std::vector<float>& iSamples, size_t iFrom)
{
    float peak = 0.0f;
    for (size_t k = iFrom; k < iSamples.size(); ++k)
        peak = std::max(peak, std::fabs(iSamples[k]));
    return 20.0 * std::log10(double(peak));
}

struct TEffectRow
{
    const char* Name;
    quint32 Type;
    QList<quint32> Cells;
};

std::vector<TEffectRow> EffectRows()
{
    // Outputs 1 and 2 both get mask 3, the average of the first two inputs, and output n after
    // that its own input, such as 4 for n = 3. An identity mix would leave the signal unchanged
    // and fail the block size test.
    QList<quint32> masks;
    for (int n = 1; n <= 30; ++n)
        masks.append(n == 1 || n == 2 ? 3u : 1u << (n - 1));
    return {
        {"volume", cFXVolume, Row({0.5f}, 0)},
        {"mix", cFXMix, masks},
        {"dynamic amplification", cFXDamp, Row({0.944f, 0.0316f, 0.01f, 1.0f, 0.35f}, 5)},
        {"compressor", cFXCompressor, Row({0.178f, 10.0f, 50.0f}, 3)},
        {"advanced compressor", cFXCompressor2, Row({0.0f, -15.0f, 3.0f, 10.0f, 50.0f}, 5)},
        {"echo", cFXEcho4, [] {
             // Row has put the channel cell at index 4; the insert pushes it to 5 and places the
             // integer cell before it.
             QList<quint32> row = Row({0.5f, 0.7f, 0.4f, 0.01f}, 4);
             row.insert(4, IntegerCell(1));
             return row;
         }()},
    };
}

} // namespace

TEST(DSPEffects, GiveTheSameSamplesWhateverTheBlockSize)
{
    const std::vector<float> input = Sine(-5.0, 0.5, 2, 440.0);
    for (const TEffectRow& row : EffectRows()) {
        SCOPED_TRACE(row.Name);
        const std::vector<float> reference = RunEffect(row.Type, row.Cells, input, 2, 4096);
        // An effect that does nothing would pass the comparison below without proving anything.
        EXPECT_NE(reference, input);
        // Equality is exact, since state kept between blocks must not depend on where they end.
        // 441 does not divide the 24000 frames, so its last block holds just 186.
        for (const uint32_t block : {64u, 441u})
            EXPECT_EQ(RunEffect(row.Type, row.Cells, input, 2, block), reference) << "block " << block;
    }
}

TEST(DSPEffects, RenderPathAllocatesNothing)
{
    for (const TEffectRow& row : EffectRows()) {
        SCOPED_TRACE(row.Name);
        TDSPWorker worker(cRate, 2, {});
        std::unique_ptr<TDSPEffect> effect = CreateDSPEffect(row.Type, cRate, 2);
        ASSERT_TRUE(effect->SetParameters(row.Cells));
        worker.SetEffect(std::move(effect));
        std::vector<float> samples = Sine(-5.0, 0.2, 2);
        gAllocations = 0;
        // Switched on after all set-up and off again before the expectation, so that neither the
        // buffers of the test nor the test framework are counted.
        tCountAllocations = true;
        for (size_t done = 0; done + 441 <= samples.size() / 2; done += 441)
            worker.Process(samples.data() + done * 2, 441, 2);
        // Far larger than the blocks of 441 before it: a work buffer that grew on demand would
        // allocate here.
        worker.Process(samples.data(), 9000, 2);
        tCountAllocations = false;
        EXPECT_EQ(gAllocations.load(), 0);
    }
}

TEST(DSPEffects, AdvancedCompressorAppliesItsRatioAboveTheThreshold)
{
    // Ratio 3 at -15 dB: -5 dBFS comes out at -15 + 10 / 3 = -11.67 dBFS.
    const std::vector<float> output =
        RunEffect(cFXCompressor2, Row({0.0f, -15.0f, 3.0f, 10.0f, 50.0f}, 5), Sine(-5.0, 2.0, 2), 2, 441);
    // Measures the second half alone, after the attack has passed.
    EXPECT_NEAR(PeakDB(output, output.size() / 2), -11.67, 0.3);
    // Below the threshold nothing changes.
    const std::vector<float> quiet =
        RunEffect(cFXCompressor2, Row({0.0f, -15.0f, 3.0f, 10.0f, 50.0f}, 5), Sine(-20.0, 1.0, 2), 2, 441);
    EXPECT_NEAR(PeakDB(quiet, quiet.size() / 2), -20.0, 0.01);
}

TEST(DSPEffects, DynamicAmplificationReachesTheTargetAndLeavesQuietAudioAlone)
{
    const QList<quint32> row = Row({0.944f, 0.0316f, 0.01f, 1.0f, 0.35f}, 5); // -0.5, -30 dB
    const std::vector<float> loud = RunEffect(cFXDamp, row, Sine(-20.0, 8.0, 2), 2, 441);
    // Going from -20 to -0.5 dB means a gain of 19.5 dB that builds up over time, so just the last
    // second counts: cRate * 2 samples of stereo.
    EXPECT_NEAR(PeakDB(loud, loud.size() - size_t(cRate) * 2), -0.5, 1.0);
    const std::vector<float> input = Sine(-40.0, 3.0, 2);
    // -40 dB lies below the -30 dB of the row, and the samples must come back bit for bit.
    EXPECT_EQ(RunEffect(cFXDamp, row, input, 2, 441), input);
}

TEST(DSPEffects, EchoRepeatsAnImpulseAtTheDelayDecayingByTheFeedback)
{
    constexpr int cDelay = 4800; // 0.1 s
    // The first value lets nothing of the input straight through, the second gives the echo at
    // full level; feedback 0.5 then halves it every 0.1 s, giving 1, 0.5 and 0.25.
    QList<quint32> row = Row({0.0f, 1.0f, 0.5f, 0.1f}, 4);
    row.insert(4, IntegerCell(0));
    std::vector<float> input(size_t(cDelay) * 4, 0.0f);
    input[0] = 1.0f;
    const std::vector<float> output = RunEffect(cFXEcho4, row, input, 1, 441);
    EXPECT_FLOAT_EQ(output[0], 0.0f);
    EXPECT_FLOAT_EQ(output[cDelay], 1.0f);
    EXPECT_FLOAT_EQ(output[2 * cDelay], 0.5f);
    EXPECT_FLOAT_EQ(output[3 * cDelay], 0.25f);
    double rest = 0.0;
    for (size_t k = 0; k < output.size(); ++k) {
        if (k % cDelay != 0)
            rest += std::fabs(output[k]);
    }
    // Between the echoes there must be exact silence, so the delay may not smear the impulse over
    // neighbouring samples.
    EXPECT_EQ(rest, 0.0);
}

TEST(DSPEffects, MixAveragesTheFlaggedInputsOfEachOutput)
{
    QList<quint32> masks(30, 0);
    masks[0] = 3; // left + right
    masks[1] = 2; // right only
    // Two frames: (0.2, 0.6) gives (0.2 + 0.6) / 2 = 0.4 on the left, and (-1, 1) gives 0; the
    // right output takes its own input unchanged.
    const std::vector<float> output = RunEffect(cFXMix, masks, {0.2f, 0.6f, -1.0f, 1.0f}, 2, 64);
    EXPECT_EQ(output, (std::vector<float>{0.4f, 0.6f, 0.0f, 1.0f}));
    // A mix needs its whole row of 30 masks, so two cells are refused.
    EXPECT_FALSE(CreateDSPEffect(cFXMix, cRate, 2)->SetParameters({1, 2}));
}

TEST(DSPWorker, ProcessesOnlyTheSelectedChannelsAndBypassesInvalidResults)
{
    TDSPWorker worker(cRate, 2, {1});
    // Made for one channel, because the worker hands it just the selected one; the 1 in the list
    // above is an index from zero, the right channel.
    std::unique_ptr<TDSPEffect> effect = CreateDSPEffect(cFXVolume, cRate, 1);
    ASSERT_TRUE(effect->SetParameters(Row({0.5f}, 0)));
    worker.SetEffect(std::move(effect));
    std::vector<float> samples{1.0f, 1.0f, 1.0f, 1.0f};
    worker.Process(samples.data(), 2, 2);
    EXPECT_EQ(samples, (std::vector<float>{1.0f, 0.5f, 1.0f, 0.5f}));
    EXPECT_FALSE(worker.Faulted());

    // A volume of NaN turns the processed channel into NaN. The worker has to keep the input in
    // its place and report the fault.
    ASSERT_TRUE(worker.Effect()->SetParameters(Row({std::nanf("")}, 0)));
    samples = {1.0f, 1.0f};
    worker.Process(samples.data(), 1, 2);
    EXPECT_EQ(samples, (std::vector<float>{1.0f, 1.0f}));
    EXPECT_TRUE(worker.Faulted());
}
