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

// render path
inline void ScanLanes(const float* iSamples, size_t iCount, uint32_t* ioLanes) noexcept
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

// The baseline's SSE2 has no unsigned maximum and takes several
// instructions for each; with AVX2 the loop is one maximum over eight
// lanes.
// render path
__attribute__((target("avx2"))) void ScanLanesAvx2(const float* iSamples, size_t iCount, uint32_t* ioLanes) noexcept
{
    ScanLanes(iSamples, iCount, ioLanes);
}

// render path
void ScanLanesBaseline(const float* iSamples, size_t iCount, uint32_t* ioLanes) noexcept
{
    ScanLanes(iSamples, iCount, ioLanes);
}

// Looked up once when the library loads, long before any render (an
// ifunc resolver would run before the sanitizers' runtimes are up).
// control side
const bool cHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

} // namespace

// render path
void AlPeakLanes(const float* iSamples, size_t iCount, uint32_t* ioLanes) noexcept
{
    if (cHasAvx2)
        ScanLanesAvx2(iSamples, iCount, ioLanes);
    else
        ScanLanesBaseline(iSamples, iCount, ioLanes);
}
