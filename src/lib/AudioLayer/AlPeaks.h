#pragma once

// The peak scan every rendered block goes through (the render clock's and
// the level meters' peaks).

#include <cstddef>
#include <cstdint>

constexpr size_t kAlPeakLanes = 8;

// Raises ioLanes[k] to the largest magnitude among the samples whose index
// is k modulo kAlPeakLanes, as the magnitude's bit pattern (sign cleared;
// these order as the magnitudes do); a NaN counts as silence. With
// interleaved frames of a channel count that divides kAlPeakLanes, lane k
// holds channel k modulo that count.
// render path
void AlPeakLanes(const float* iSamples, size_t iCount, uint32_t* ioLanes) noexcept;
