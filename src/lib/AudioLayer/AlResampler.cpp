#include "AudioLayer/AlResampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double cPi = 3.14159265358979323846;
// Pass band to 92 % of the lower Nyquist frequency; Kaiser beta for about
// 100 dB of stop-band attenuation.
constexpr double cPassBand = 0.92;
constexpr double cBeta = 10.06;
constexpr double cAttenuation = 100.0;

// control side
double BesselI0(double iX)
{
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k < 50; ++k) {
        term *= (iX / (2.0 * k)) * (iX / (2.0 * k));
        sum += term;
        if (term < sum * 1e-17)
            break;
    }
    return sum;
}

} // namespace

// control side
TAlResampler::TAlResampler(uint32_t iInputRate, uint32_t iOutputRate, uint32_t iChannels, uint32_t iMaxPushFrames)
    : fChannels(std::max<uint32_t>(1, iChannels)), fNominalStep(double(iInputRate) / double(iOutputRate)),
      fStep(fNominalStep)
{
    // Cut-off and transition in cycles per input frame: below the lower of
    // the two Nyquist frequencies.
    const double scale = std::min(1.0, 1.0 / fStep);
    const double cutoff = 0.5 * scale * (1.0 + cPassBand) / 2.0;
    const double transition = 0.5 * scale * (1.0 - cPassBand);
    const double length = (cAttenuation - 8.0) / (2.285 * 2.0 * cPi * transition);
    fHalfTaps = std::clamp<uint32_t>(uint32_t(std::ceil(length / 2.0)), 8, 1024);
    fTaps = 2 * fHalfTaps;
    fTable.assign(size_t(cPhases + 1) * fTaps, 0.0f);
    const double i0Beta = BesselI0(cBeta);
    for (uint32_t p = 0; p <= cPhases; ++p) {
        const double fraction = double(p) / cPhases;
        double sum = 0.0;
        std::vector<double> taps(fTaps);
        for (uint32_t n = 0; n < fTaps; ++n) {
            // Tap n weighs input frame (center - fHalfTaps + 1 + n).
            const double x = double(n) - double(fHalfTaps - 1) - fraction;
            const double sinc = x == 0.0 ? 1.0 : std::sin(2.0 * cPi * cutoff * x) / (cPi * x);
            const double ratio = x / double(fHalfTaps);
            const double window = std::fabs(ratio) >= 1.0 ? 0.0 : BesselI0(cBeta * std::sqrt(1.0 - ratio * ratio)) / i0Beta;
            taps[n] = (x == 0.0 ? 2.0 * cutoff : sinc) * window;
            sum += taps[n];
        }
        // Each phase passes DC exactly.
        for (uint32_t n = 0; n < fTaps; ++n)
            fTable[size_t(p) * fTaps + n] = float(taps[n] / sum);
    }
    fCapacityFrames = size_t(fTaps) * 2 + iMaxPushFrames + 16;
    fBuffer.assign(fCapacityFrames * fChannels, 0.0f);
    // Silence before the first frame, so the first output is centred on it.
    fEndFrame = fHalfTaps - 1;
    fPosition = double(fHalfTaps - 1);
}

// render path
uint32_t TAlResampler::InputFor(uint32_t iOutputFrames) const noexcept
{
    if (iOutputFrames == 0 || fEnded)
        return 0;
    // The last output needs frames up to floor(position) + fHalfTaps.
    const double last = fPosition + double(iOutputFrames - 1) * fStep;
    const size_t needed = size_t(std::floor(last)) + fHalfTaps + 1;
    return needed > fEndFrame ? uint32_t(needed - fEndFrame) : 0;
}

// render path
void TAlResampler::Compact() noexcept
{
    // Frames before the next output's first tap are not read again.
    const size_t centre = size_t(fPosition);
    const size_t keepFrom = centre + 1 >= fHalfTaps ? centre + 1 - fHalfTaps : 0;
    if (keepFrom == 0)
        return;
    const size_t frames = fEndFrame - keepFrom;
    std::memmove(fBuffer.data(), fBuffer.data() + keepFrom * fChannels, frames * fChannels * sizeof(float));
    fPosition -= double(keepFrom);
    fEndFrame = frames;
}

// render path
uint32_t TAlResampler::Push(const float* iInput, uint32_t iFrames) noexcept
{
    Compact();
    const size_t room = fCapacityFrames - fEndFrame;
    const uint32_t frames = uint32_t(std::min<size_t>(room, iFrames));
    std::memcpy(fBuffer.data() + fEndFrame * fChannels, iInput, size_t(frames) * fChannels * sizeof(float));
    fEndFrame += frames;
    fInputFrames += frames;
    return frames;
}

// render path
void TAlResampler::MarkEnd() noexcept
{
    if (fEnded)
        return;
    fEnded = true;
    fEndOutput = uint64_t(std::ceil(double(fInputFrames) / fStep - 1e-9));
    // Half a filter of silence lets the last frames out.
    Compact();
    const size_t frames = std::min<size_t>(fHalfTaps + 1, fCapacityFrames - fEndFrame);
    std::fill_n(fBuffer.data() + fEndFrame * fChannels, frames * fChannels, 0.0f);
    fEndFrame += frames;
}

// render path
uint32_t TAlResampler::Produce(float* oOutput, uint32_t iOutputFrames) noexcept
{
    uint32_t produced = 0;
    for (; produced < iOutputFrames; ++produced) {
        if (fEnded && fOutputFrames >= fEndOutput)
            break;
        const double centre = std::floor(fPosition);
        const size_t first = size_t(centre) + 1 - fHalfTaps;
        if (size_t(centre) + fHalfTaps >= fEndFrame)
            break;
        const double phase = (fPosition - centre) * cPhases;
        const uint32_t p = std::min<uint32_t>(uint32_t(phase), cPhases - 1);
        const float weight = float(phase - p);
        const float* a = fTable.data() + size_t(p) * fTaps;
        const float* b = a + fTaps;
        const float* in = fBuffer.data() + first * fChannels;
        float* out = oOutput + size_t(produced) * fChannels;
        for (uint32_t c = 0; c < fChannels; ++c)
            out[c] = 0.0f;
        for (uint32_t n = 0; n < fTaps; ++n) {
            const float tap = a[n] + (b[n] - a[n]) * weight;
            const float* frame = in + size_t(n) * fChannels;
            for (uint32_t c = 0; c < fChannels; ++c)
                out[c] += frame[c] * tap;
        }
        fPosition += fStep;
        ++fOutputFrames;
    }
    return produced;
}
