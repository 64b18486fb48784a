#include "AudioLayer/AlPeaks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A peak at any index of a block, in the body or the tail, reaches lane
// index % kAlPeakLanes alone; NaNs count as silence, lanes come in raised
// by earlier blocks and are never lowered.
TEST(AlPeaksTest, APeakAnywhereInABlockReachesItsOwnLaneOnly)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const size_t count : {size_t(1), size_t(7), size_t(8), size_t(31), size_t(32), size_t(33), size_t(100), size_t(8195)}) {
        SCOPED_TRACE(count);
        for (size_t at = 0; at < count; at += (count > 100 ? 97 : 1)) {
            SCOPED_TRACE(at);
            std::vector<float> samples(count, 0.125f);
            for (size_t i = 3; i < count; i += 11)
                samples[i] = (i & 1) ? nan : -0.25f;
            samples[at] = -0.75f;
            uint32_t lanes[kAlPeakLanes];
            for (size_t k = 0; k < kAlPeakLanes; ++k)
                lanes[k] = std::bit_cast<uint32_t>(k == 5 ? 0.5f : 0.0f);
            AlPeakLanes(samples.data(), count, lanes);
            for (size_t k = 0; k < kAlPeakLanes; ++k) {
                float expected = k == 5 ? 0.5f : 0.0f;
                for (size_t i = k; i < count; i += kAlPeakLanes)
                    if (!std::isnan(samples[i]))
                        expected = std::max(expected, std::fabs(samples[i]));
                EXPECT_EQ(std::bit_cast<float>(lanes[k]), expected) << k;
            }
        }
    }
}

} // namespace
