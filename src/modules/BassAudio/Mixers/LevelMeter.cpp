/*
 * Measures channel peaks of interleaved audio and publishes them once per window. Process gathers
 * peaks in fTempLevels, which belongs to the mixing thread, and EndWindow copies them to the
 * atomics that Levels reads. Setup must come first, as it sizes both arrays.
 */
#include "LevelMeter.h"

#include "AudioLayer/AlPeaks.h"

#include <algorithm>
#include <bit>
#include <cmath>

static_assert(std::atomic<float>::is_always_lock_free, "peaks are read while the mixer writes them");

// control side
void TBassLevelData::Setup(int iChannelCount, int iSampleRate)
{
    fChannelCount = qMax(0, iChannelCount);
    // 48000 Hz gives 480 frames; rates below 100 still get a window of one frame.
    fWindowSize = qMax(1, iSampleRate / 100);
    fCurSample = 0;
    fNextChannel = 0;
    fTempLevels.assign(static_cast<size_t>(fChannelCount), 0.0f);
    fLevels = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(fChannelCount));
    for (int c = 0; c < fChannelCount; ++c)
        fLevels[c].store(0.0f, std::memory_order_relaxed);
}

namespace {

constexpr int cLanes = int(kAlPeakLanes);

} // namespace

// render path
void TBassLevelData::Step(float iSample) noexcept
{
    float& peak = fTempLevels[static_cast<size_t>(fNextChannel)];
    peak = std::max(peak, std::fabs(iSample));
    if (++fNextChannel < fChannelCount)
        return;
    fNextChannel = 0;
    if (++fCurSample >= fWindowSize)
        EndWindow();
}

// render path
void TBassLevelData::EndWindow() noexcept
{
    fCurSample = 0;
    for (int c = 0; c < fChannelCount; ++c) {
        // Relaxed order is enough as each peak stands alone; a reader may see channels of two
        // neighbouring windows.
        fLevels[c].store(fTempLevels[static_cast<size_t>(c)], std::memory_order_relaxed);
        fTempLevels[static_cast<size_t>(c)] = 0.0f;
    }
}

// render path
void TBassLevelData::Process(const float* iSamples, qsizetype iSampleCount) noexcept
{
    // Also keeps the modulo and divisions below from dividing by zero.
    if (fChannelCount == 0)
        return;
    qsizetype s = 0;
    // A frame an earlier call began.
    while (s < iSampleCount && fNextChannel != 0)
        Step(iSamples[s++]);
    // Lane k belongs to channel k % fChannelCount only if the count divides the lanes evenly;
    // other counts go through Step sample by sample.
    if (cLanes % fChannelCount == 0) {
        // Whole frames up to the end of the window at once, over lanes of
        // whole frames (integer work the compiler does several at a time).
        while ((iSampleCount - s) / fChannelCount > 0) {
            // With a window of 480 at frame 400, a block of 512 frames is cut into 80, which ends
            // the window, and 432, which start the next.
            const qsizetype frames = std::min<qsizetype>((iSampleCount - s) / fChannelCount, fWindowSize - fCurSample);
            const qsizetype samples = frames * fChannelCount;
            const float* block = iSamples + s;
            uint32_t lanes[cLanes] = {};
            AlPeakLanes(block, size_t(samples), lanes);
            for (int k = 0; k < cLanes; ++k) {
                float& peak = fTempLevels[static_cast<size_t>(k % fChannelCount)];
                peak = std::max(peak, std::bit_cast<float>(lanes[k]));
            }
            s += samples;
            fCurSample += int(frames);
            if (fCurSample >= fWindowSize)
                EndWindow();
        }
    }
    // After the block path this is at most a partial frame, and fNextChannel remembers where it
    // stopped.
    while (s < iSampleCount)
        Step(iSamples[s++]);
}

// control side
TLevelState TBassLevelData::Levels() const
{
    TLevelState state;
    state.ChannelLevels.reserve(fChannelCount);
    for (int c = 0; c < fChannelCount; ++c)
        state.ChannelLevels.append(TChannelLevelState{fLevels[c].load(std::memory_order_relaxed)});
    return state;
}
