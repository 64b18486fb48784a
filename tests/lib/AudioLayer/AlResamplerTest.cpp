/*
 * Checks rate conversion from two sides. One test plays a generated sine through a mixer of
 * another rate and judges the result by its spectrum: Spectrum windows the samples, Fft transforms
 * them in place, and every bin away from the tone must stay below a limit. The other drives a
 * TAlResampler by hand with an impulse and checks the number of frames, the timing and the
 * channels. The spectrum path needs a sample count that is a power of two.
 */
#include "AudioLayer/AlResampler.h"

#include "AudioLayerTestSupport.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace {

constexpr double cPi = 3.14159265358979323846;

struct TSine {
    // Next runs on across calls, so the phase has no jump at block borders, which would itself
    // show up as noise in the spectrum. The buffer is filled as mono, one float a frame.
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TSine*>(iUser);
        for (uint32_t f = 0; f < iFrames; ++f)
            oBuffer[f] = float(self->Amplitude * std::sin(2.0 * cPi * self->Frequency * double(self->Next++) / self->Rate));
        return iFrames;
    }
    double Frequency;
    double Rate;
    double Amplitude;
    int64_t Next = 0;
};

// An in-place radix-2 transform. The size must be a power of two, as both the index reversal and
// the doubling of length rely on it.
void Fft(std::vector<std::complex<double>>& ioData)
{
    const size_t n = ioData.size();
    // j counts in bit-reversed order: the carry runs from the top bit down. For n = 8, i = 1, 2, 3
    // gives j = 4, 2, 6. Swapping only when i < j keeps a pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(ioData[i], ioData[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * cPi / double(length));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> a = ioData[i + k];
                const std::complex<double> b = ioData[i + k + length / 2] * w;
                ioData[i + k] = a + b;
                ioData[i + k + length / 2] = a - b;
                w *= step;
            }
        }
    }
}

// Sums the power series, each term made from the one before. At 20, the largest argument used
// here, terms grow until k = 10 and then shrink fast, so 79 of them are ample.
double BesselI0(double iX)
{
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 80; ++k) {
        term *= (iX / (2.0 * k)) * (iX / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The level in dBFS of every bin of iSamples (a full-scale sine reads 0),
// through a Kaiser window whose side lobes lie far below what is measured.
std::vector<double> Spectrum(const std::vector<float>& iSamples)
{
    const size_t n = iSamples.size();
    const double beta = 20.0;
    std::vector<std::complex<double>> data(n);
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const double r = 2.0 * double(i) / double(n - 1) - 1.0;
        const double w = BesselI0(beta * std::sqrt(1.0 - r * r)) / BesselI0(beta);
        data[i] = double(iSamples[i]) * w;
        windowSum += w;
    }
    Fft(data);
    // Real input mirrors its spectrum, so half the bins suffice and the factor 2 restores the
    // mirrored half's share. The floor of 1e-30 keeps log10 from zero and reads as -600 dB.
    std::vector<double> levels(n / 2);
    for (size_t k = 0; k < n / 2; ++k)
        levels[k] = 20.0 * std::log10(std::max(1e-30, 2.0 * std::abs(data[k]) / windowSum));
    return levels;
}

class TAlResamplerTest : public TAudioLayerTest {};

} // namespace

TEST_F(TAlResamplerTest, AToneNearTheTopLeavesNoImagesOrAliases)
{
    struct TCase {
        uint32_t From;
        uint32_t To;
        double Frequency;
    };
    for (const TCase& test : {TCase{44100, 48000, 15000.0}, TCase{48000, 44100, 15000.0}, TCase{96000, 48000, 15000.0},
                              TCase{22050, 48000, 9000.0}}) {
        SCOPED_TRACE(std::to_string(test.From) + " -> " + std::to_string(test.To));
        TSine sine{test.Frequency, double(test.From), 0.5};
        const TAlHandle mixer = AlMixerCreate(test.To, 1, kAlMixerNonStop);
        const TAlHandle stream = AlStreamCreate(test.From, 1, 0, TSine::Proc, &sine);
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
        // The 65536 frames left after the first 8192 are cut off are the power of two Fft needs.
        std::vector<float> rendered(8192 + 65536);
        ASSERT_EQ(AlChannelGetData(mixer, rendered.data(), uint32_t(rendered.size() * sizeof(float))),
                  int64_t(rendered.size() * sizeof(float)));
        // Past the start, where the filter still sees the silence before it.
        const std::vector<double> levels = Spectrum(std::vector<float>(rendered.begin() + 8192, rendered.end()));
        // At 48000 Hz a bin is about 0.732 Hz wide, which puts 15000 Hz on bin 20480.
        const double binHz = double(test.To) / 65536.0;
        const size_t toneBin = size_t(std::lround(test.Frequency / binHz));
        // The tone itself, at -6 dBFS, within the window's main lobe.
        const double tone = *std::max_element(levels.begin() + long(toneBin) - 8, levels.begin() + long(toneBin) + 8);
        // An amplitude of 0.5 is 20 * log10(0.5) = -6.02 dB.
        EXPECT_NEAR(tone, -6.02, 0.1);
        double worst = -400.0;
        size_t worstBin = 0;
        for (size_t k = 1; k < levels.size(); ++k) {
            // Leaves out the 39 bins on either side of the tone, where the window spreads it.
            // Adding to k rather than subtracting from toneBin keeps the unsigned values from
            // wrapping.
            if (k + 40 > toneBin && k < toneBin + 40)
                continue;
            if (levels[k] > worst) {
                worst = levels[k];
                worstBin = k;
            }
        }
        EXPECT_LT(worst, -90.0) << "at " << double(worstBin) * binHz << " Hz";
        AlStreamFree(mixer);
        AlStreamFree(stream);
    }
}

TEST_F(TAlResamplerTest, ConvertsWithoutDelayAndFlushesItsTail)
{
    // A short burst at 32 kHz into 48 kHz: everything comes out, in time.
    TAlResampler resampler(32000, 48000, 2, 256);
    std::vector<float> input(2 * 200, 0.0f);
    input[2 * 100] = 1.0f;      // an impulse at input frame 100: output frame 150
    input[2 * 100 + 1] = -1.0f;
    uint32_t pushed = 0;
    std::vector<float> output(2 * 1000, 0.0f);
    uint32_t produced = 0;
    while (pushed < 200) {
        // Asking for at least one frame keeps the loop moving even when InputFor(64) says that
        // none is needed.
        const uint32_t wanted = std::max<uint32_t>(1, std::min<uint32_t>(200 - pushed, resampler.InputFor(64)));
        pushed += resampler.Push(input.data() + 2 * pushed, std::min<uint32_t>(wanted, 200 - pushed));
        produced += resampler.Produce(output.data() + 2 * produced, 64);
    }
    // Marking the end lets the last Produce give out the frames that were still waiting for later
    // input: 200 frames * 48000 / 32000 = 300 in all.
    resampler.MarkEnd();
    produced += resampler.Produce(output.data() + 2 * produced, 1000 - produced);
    EXPECT_EQ(produced, 300u);
    size_t peak = 0;
    for (size_t i = 0; i < produced; ++i)
        if (std::fabs(output[2 * i]) > std::fabs(output[2 * peak]))
            peak = i;
    EXPECT_EQ(peak, 150u);
    EXPECT_NEAR(output[2 * 150 + 1], -output[2 * 150], 1e-6);
}
