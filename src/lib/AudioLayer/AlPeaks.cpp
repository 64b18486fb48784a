#include "AudioLayer/AlPeaks.h"

#include <algorithm>
#include <bit>

namespace {

// render path
inline uint32_t MagnitudeBits(float iSample) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(iSample) & 0x7FFFFFFFu;
    return bits > 0x7F800000u ? 0u : bits;
}

} // namespace

// The baseline's SSE2 has no unsigned maximum and takes several
// instructions for each; where the processor has AVX2 the loop runs as one
// maximum over eight lanes (picked once, when the program loads).
// render path
__attribute__((target_clones("avx2", "default"))) void AlPeakLanes(const float* iSamples, size_t iCount,
                                                                   uint32_t* ioLanes) noexcept
{
    uint32_t lanes[kAlPeakLanes];
    std::copy(ioLanes, ioLanes + kAlPeakLanes, lanes);
    const size_t whole = iCount / kAlPeakLanes * kAlPeakLanes;
    for (size_t i = 0; i < whole; i += kAlPeakLanes)
        for (size_t k = 0; k < kAlPeakLanes; ++k)
            lanes[k] = std::max(lanes[k], MagnitudeBits(iSamples[i + k]));
    for (size_t i = whole; i < iCount; ++i)
        lanes[i % kAlPeakLanes] = std::max(lanes[i % kAlPeakLanes], MagnitudeBits(iSamples[i]));
    std::copy(lanes, lanes + kAlPeakLanes, ioLanes);
}
