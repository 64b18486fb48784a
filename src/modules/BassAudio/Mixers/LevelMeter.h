#pragma once

// Peak meter over interleaved float audio: the largest magnitude of each
// channel within a window of frames (10 ms at the channel's rate) is
// published when the window ends. Process runs on the mixing thread and
// neither allocates nor locks; readers take the published peaks from any
// thread.

#include "Classes/Messaging/KestrovaTypes.h"

#include <QtGlobal>

#include <atomic>
#include <memory>
#include <vector>

class TBassLevelData
{
public:
    // No channels: Process does nothing.
    TBassLevelData() = default;
    TBassLevelData(const TBassLevelData&) = delete;
    TBassLevelData& operator=(const TBassLevelData&) = delete;

    // Windows of iSampleRate / 100 frames; peaks and the window start at 0.
    // Not while Process may run.
    void Setup(int iChannelCount, int iSampleRate);

    // The meter's DSP step over iSampleCount interleaved samples (a block
    // may end inside a frame; the next one goes on from there).
    void Process(const float* iSamples, qsizetype iSampleCount) noexcept;

    int ChannelCount() const { return fChannelCount; }
    int WindowSize() const { return fWindowSize; }
    // The peaks of the last complete window, linear 0..1 (more when clipping).
    TLevelState Levels() const;

private:
    // One sample of the frame under way; the window's end.
    void Step(float iSample) noexcept;
    void EndWindow() noexcept;

    int fChannelCount = 0;
    int fWindowSize = 0;
    int fCurSample = 0;
    int fNextChannel = 0;
    std::vector<float> fTempLevels;
    std::unique_ptr<std::atomic<float>[]> fLevels;
};
