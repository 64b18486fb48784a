#pragma once

// A player's gain (volume plus amplification) as its DSP applies it. A
// change while audio flows ramps linearly across the block the DSP is given
// next, from the gain last applied to the new one, so a fader move makes no
// zipper noise; a change while nothing is heard (before the start, paused)
// takes effect at once with the next block. SetTarget and Jump are for any
// thread; Apply runs on the render path of the one channel the ramp
// belongs to.

#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <cstdint>

class TGainRamp
{
public:
    // Ramps to iGain.
    // control side
    void SetTarget(float iGain) noexcept { fTarget.store(iGain, std::memory_order_relaxed); }
    // The next block starts at iGain.
    void Jump(float iGain) noexcept;
    // render path
    float Target() const noexcept { return fTarget.load(std::memory_order_relaxed); }

    // Render path: scales iFrames interleaved frames.
    void Apply(float* ioSamples, uint32_t iFrames, uint32_t iChannels) noexcept;
    // The DSP procedure; its user data is the ramp.
    static void Dsp(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser);

private:
    static_assert(std::atomic<float>::is_always_lock_free);
    std::atomic<float> fTarget{1.0f};
    std::atomic<bool> fJump{false};
    float fApplied = 1.0f; // render path
};
