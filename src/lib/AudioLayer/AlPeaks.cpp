#include "AudioLayer/AlPeaks.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// One register of lanes (GCC's vector types: what each lane does is
// written once, the unit picks the instructions). Passed only between
// inline helpers of this unit, so the note that their calling convention
// differs with and without AVX concerns no caller.
#pragma GCC diagnostic ignored "-Wpsabi"
using TLanes = uint32_t __attribute__((vector_size(kAlPeakLanes * sizeof(uint32_t))));

// render path
inline uint32_t MagnitudeBits(float iSample) noexcept
{
    const uint32_t bits = std::bit_cast<uint32_t>(iSample) & 0x7FFFFFFFu;
    return bits > 0x7F800000u ? 0u : bits;
}

// render path
inline TLanes MagnitudeBits(const float* iSamples) noexcept
{
    TLanes bits;
    std::memcpy(&bits, iSamples, sizeof(bits));
    bits &= 0x7FFFFFFFu;
    return bits > 0x7F800000u ? TLanes{} : bits;
}

// render path
inline TLanes Max(TLanes iA, TLanes iB) noexcept
{
    return iA > iB ? iA : iB;
}

// render path
inline void ScanLanes(const float* iSamples, size_t iCount, uint32_t* ioLanes) noexcept
{
    // Four sets of lanes side by side, folded at the end: each maximum
    // waits only for its own set, where one set made every step wait for
    // the one before (sample i still lands in lane i % kAlPeakLanes).
    constexpr size_t cStep = 4 * kAlPeakLanes;
    TLanes first{}, second{}, third{}, fourth{};
    size_t i = 0;
    for (; i + cStep <= iCount; i += cStep) {
        first = Max(first, MagnitudeBits(iSamples + i));
        second = Max(second, MagnitudeBits(iSamples + i + kAlPeakLanes));
        third = Max(third, MagnitudeBits(iSamples + i + 2 * kAlPeakLanes));
        fourth = Max(fourth, MagnitudeBits(iSamples + i + 3 * kAlPeakLanes));
    }
    TLanes lanes;
    std::memcpy(&lanes, ioLanes, sizeof(lanes));
    lanes = Max(Max(lanes, Max(first, second)), Max(third, fourth));
    std::memcpy(ioLanes, &lanes, sizeof(lanes));
    for (; i < iCount; ++i)
        ioLanes[i % kAlPeakLanes] = std::max(ioLanes[i % kAlPeakLanes], MagnitudeBits(iSamples[i]));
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
