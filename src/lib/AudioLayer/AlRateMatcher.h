#pragma once

// Reading a ring that a device fills on a clock of its own. Two clocks
// never run at quite the same pace: read at the nominal rate, the ring
// slowly fills up (latency grows until audio is dropped) or runs dry (a
// gap of silence every few seconds). The matcher reads through a
// resampler whose ratio a slow PI loop steers by the ring's fill, so the
// fill stays at its target and the audio flows without a gap, whatever the
// drift within kAlRateMatchMaxCorrection.
//
// Render path only: Read neither locks nor allocates. Built on the
// control side.

#include "AudioLayer/AlResampler.h"
#include "AudioLayer/AlRing.h"

#include <atomic>
#include <cstdint>
#include <memory>

// The most the ratio is corrected either way (5,000 ppm: far more than
// any two sound cards differ by).
constexpr double kAlRateMatchMaxCorrection = 0.005;

class TAlRateMatcher {
public:
    // iRing holds interleaved frames of iChannels; iMaxReadFrames: the
    // most one Read asks for; iTargetFrames: the fill to hold (0: two read
    // blocks). A writer that delivers in large bursts needs a target above
    // its burst.
    TAlRateMatcher(TAlFloatRing& iRing, uint32_t iRate, uint32_t iChannels, uint32_t iMaxReadFrames,
                   uint32_t iTargetFrames = 0);

    // Fills oFrames with iFrames frames: what the ring holds, matched to the
    // reader's clock, and silence while the ring is filling to its target
    // (at the start and after it ran dry).
    void Read(float* oFrames, uint32_t iFrames) noexcept;

    // Frames played as silence because the ring had too little.
    uint64_t SilentFrames() const noexcept { return fSilentFrames.load(std::memory_order_relaxed); }
    // Frames skipped because the ring had far too much: the reader was
    // away (nothing pulled it) while the writer went on, and it goes on at
    // the target's latency instead of that of the whole backlog.
    uint64_t SkippedFrames() const noexcept { return fSkippedFrames.load(std::memory_order_relaxed); }
    // The ring's fill after the last read, in frames.
    uint32_t FillFrames() const noexcept { return fFill.load(std::memory_order_relaxed); }
    // The ratio's correction now, in parts per million (positive: the
    // device runs fast).
    double CorrectionPpm() const noexcept { return fCorrectionPpm.load(std::memory_order_relaxed); }
    // The fill the loop holds, in frames.
    uint32_t TargetFrames() const noexcept { return fTarget; }

private:
    void Steer(uint32_t iFrames) noexcept;
    uint32_t BufferedFrames() const noexcept;

    TAlFloatRing& fRing;
    const uint32_t fRate;
    const uint32_t fChannels;
    const uint32_t fMaxReadFrames;
    const uint32_t fTarget;
    TAlResampler fResampler;
    std::unique_ptr<float[]> fScratch;
    bool fFilling = true;
    double fAverageFill = 0.0;
    double fIntegral = 0.0;
    std::atomic<uint64_t> fSilentFrames{0};
    std::atomic<uint64_t> fSkippedFrames{0};
    std::atomic<uint32_t> fFill{0};
    std::atomic<double> fCorrectionPpm{0.0};
};
