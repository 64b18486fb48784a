#include "AudioLayer/AlRateMatcher.h"

#include "AudioLayer/AlChannel.h"

#include <algorithm>
#include <cstring>

namespace {

// The loop: fill error e (seconds) moves as e' = drift - correction; with
// correction = Kp e + Ki integral(e) it settles like a damped oscillator
// of 0.3 rad/s and damping 0.7 (within about 20 s), and holds any steady
// drift with no error left.
constexpr double cKp = 0.42;
constexpr double cKi = 0.09;
// The fill is smoothed over this long: it swings by a device period and a
// read block at every read.
constexpr double cAverageSeconds = 0.5;
// A fill of this many targets is a backlog, not drift: no clock is this far
// off, so the reader was not pulled for a while.
constexpr uint32_t cBacklogTargets = 4;

} // namespace

// control side
TAlRateMatcher::TAlRateMatcher(TAlFloatRing& iRing, uint32_t iRate, uint32_t iChannels, uint32_t iMaxReadFrames,
                               uint32_t iTargetFrames)
    : fRing(iRing), fRate(std::max<uint32_t>(1, iRate)), fChannels(std::max<uint32_t>(1, iChannels)),
      fMaxReadFrames(std::max<uint32_t>(1, iMaxReadFrames)),
      // At least two read blocks, so a device that delivers in periods of
      // its own never leaves a read short.
      fTarget(std::max({iTargetFrames, 2 * kAlBlockFrames, fRate / 50})),
      fResampler(fRate, fRate, fChannels, 2 * fMaxReadFrames),
      fScratch(new float[size_t(2) * fMaxReadFrames * fChannels])
{
}

// render path
uint32_t TAlRateMatcher::BufferedFrames() const noexcept
{
    return uint32_t(std::min<size_t>(fRing.Readable() / fChannels, UINT32_MAX));
}

// render path
void TAlRateMatcher::Steer(uint32_t iFrames) noexcept
{
    const double dt = double(iFrames) / double(fRate);
    fAverageFill += (double(BufferedFrames()) - fAverageFill) * std::min(1.0, dt / cAverageSeconds);
    const double error = (fAverageFill - double(fTarget)) / double(fRate);
    const double integralLimit = kAlRateMatchMaxCorrection / cKi;
    fIntegral = std::clamp(fIntegral + error * dt, -integralLimit, integralLimit);
    const double correction =
        std::clamp(cKp * error + cKi * fIntegral, -kAlRateMatchMaxCorrection, kAlRateMatchMaxCorrection);
    fResampler.SetRatioCorrection(1.0 + correction);
    fCorrectionPpm.store(correction * 1e6, std::memory_order_relaxed);
}

// render path
void TAlRateMatcher::Read(float* oFrames, uint32_t iFrames) noexcept
{
    uint32_t done = 0;
    while (done < iFrames) {
        const uint32_t chunk = std::min(iFrames - done, fMaxReadFrames);
        float* out = oFrames + size_t(done) * fChannels;
        done += chunk;
        const uint32_t buffered = BufferedFrames();
        if (buffered > cBacklogTargets * fTarget) {
            // A backlog: skip to the target's latency (the ring holds
            // nothing else to keep). What the loop learnt stays.
            uint32_t skip = buffered - fTarget;
            fSkippedFrames.fetch_add(skip, std::memory_order_relaxed);
            while (skip > 0) {
                const uint32_t step = std::min(skip, 2 * fMaxReadFrames);
                fRing.Read(fScratch.get(), size_t(step) * fChannels);
                skip -= step;
            }
            fAverageFill = double(fTarget);
        }
        if (fFilling) {
            if (BufferedFrames() < fTarget) {
                std::fill_n(out, size_t(chunk) * fChannels, 0.0f);
                fSilentFrames.fetch_add(chunk, std::memory_order_relaxed);
                continue;
            }
            fFilling = false;
            fAverageFill = double(BufferedFrames());
        }
        Steer(chunk);
        const uint32_t wanted = std::min({fResampler.InputFor(chunk), BufferedFrames(), 2 * fMaxReadFrames});
        const size_t read = fRing.Read(fScratch.get(), size_t(wanted) * fChannels);
        fResampler.Push(fScratch.get(), uint32_t(read / fChannels));
        const uint32_t produced = fResampler.Produce(out, chunk);
        if (produced < chunk) {
            // Ran dry: silence, and filling to the target again. The loop
            // keeps what it learnt of the drift.
            std::fill_n(out + size_t(produced) * fChannels, size_t(chunk - produced) * fChannels, 0.0f);
            fSilentFrames.fetch_add(chunk - produced, std::memory_order_relaxed);
            fFilling = true;
        }
    }
    fFill.store(BufferedFrames(), std::memory_order_relaxed);
}
