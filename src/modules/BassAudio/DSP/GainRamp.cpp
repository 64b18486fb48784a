/*
 * Scales audio blocks by a gain that other threads set, spreading a change over one block unless a
 * jump was requested.
 */
#include "GainRamp.h"

#include <cstddef>

// control side
void TGainRamp::Jump(float iGain) noexcept
{
    fTarget.store(iGain, std::memory_order_relaxed);
    // Release pairs with the acquire in Apply: a block that sees the flag also sees the target
    // stored before it.
    fJump.store(true, std::memory_order_release);
}

// render path
void TGainRamp::Apply(float* ioSamples, uint32_t iFrames, uint32_t iChannels) noexcept
{
    if (iFrames == 0)
        return;
    const bool jump = fJump.exchange(false, std::memory_order_acquire);
    const float target = Target();
    if (jump)
        fApplied = target;
    if (target == fApplied) {
        if (target == 1.0f)
            return;
        const size_t count = size_t(iFrames) * iChannels;
        for (size_t k = 0; k < count; ++k)
            ioSamples[k] *= target;
        return;
    }
    // The last frame of the block is at the new gain.
    const float step = (target - fApplied) / float(iFrames);
    for (uint32_t f = 0; f < iFrames; ++f) {
        // From 1.0 to 0.5 over 4 frames: 0.875, 0.75, 0.625, 0.5.
        const float gain = fApplied + step * float(f + 1);
        for (uint32_t c = 0; c < iChannels; ++c)
            ioSamples[size_t(f) * iChannels + c] *= gain;
    }
    // Stores the exact target, not the computed sum, so the equality test above holds next time.
    fApplied = target;
}

// render path
void TGainRamp::Dsp(TAlHandle, TAlHandle, float* ioSamples, uint32_t iFrames, uint32_t iChannels, void* iUser)
{
    static_cast<TGainRamp*>(iUser)->Apply(ioSamples, iFrames, iChannels);
}
