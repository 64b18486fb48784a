#include "LevelMeter.h"

#include <algorithm>
#include <cmath>

static_assert(std::atomic<float>::is_always_lock_free, "peaks are read while the mixer writes them");

void TBassLevelData::Setup(int iChannelCount, int iSampleRate)
{
    fChannelCount = qMax(0, iChannelCount);
    fWindowSize = qMax(1, iSampleRate / 100);
    fCurSample = 0;
    fNextChannel = 0;
    fTempLevels.assign(static_cast<size_t>(fChannelCount), 0.0f);
    fLevels = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(fChannelCount));
    for (int c = 0; c < fChannelCount; ++c)
        fLevels[c].store(0.0f, std::memory_order_relaxed);
}

void TBassLevelData::Process(const float* iSamples, qsizetype iSampleCount) noexcept
{
    if (fChannelCount == 0)
        return;
    for (qsizetype s = 0; s < iSampleCount; ++s) {
        float& peak = fTempLevels[static_cast<size_t>(fNextChannel)];
        peak = std::max(peak, std::fabs(iSamples[s]));
        if (++fNextChannel < fChannelCount)
            continue;
        fNextChannel = 0;
        if (++fCurSample < fWindowSize)
            continue;
        fCurSample = 0;
        for (int c = 0; c < fChannelCount; ++c) {
            fLevels[c].store(fTempLevels[static_cast<size_t>(c)], std::memory_order_relaxed);
            fTempLevels[static_cast<size_t>(c)] = 0.0f;
        }
    }
}

TLevelState TBassLevelData::Levels() const
{
    TLevelState state;
    state.ChannelLevels.reserve(fChannelCount);
    for (int c = 0; c < fChannelCount; ++c)
        state.ChannelLevels.append(TChannelLevelState{fLevels[c].load(std::memory_order_relaxed)});
    return state;
}
