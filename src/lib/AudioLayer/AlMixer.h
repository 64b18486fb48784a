#pragma once

// Mixers and splitters: channels made of other channels.

#include "AudioLayer/AlChannel.h"
#include "AudioLayer/AlRateMatcher.h"
#include "AudioLayer/AlResampler.h"
#include "AudioLayer/AlRing.h"

#include <array>
#include <memory>
#include <vector>

// One source in a mixer; its render-path state survives graph changes.
// A source at another rate is converted to the mixer's rate band-limited
// (TAlResampler), never by interpolation.
// Values of TAlMixerInput::PlannedStart other than a frame.
constexpr int64_t kAlNoPlannedStart = INT64_MIN; // plays as its flags say
constexpr int64_t kAlStartHeld = INT64_MAX;      // silent until planned again

class TAlMixerInput : public TAlObject {
public:
    TAlMixerInput(TAlRef<TAlChannel> iSource, uint32_t iMixerRate, int64_t iDelayFrames, int64_t iLengthFrames);

    // Render path: up to iFrames mixer frames of the source into Output(),
    // with the per-frame gains still to apply (oGains[0] when oConstant).
    TAlRenderResult Render(uint32_t iFrames, const float*& oGains, bool& oConstant, float& oPan) noexcept;
    // render path
    const float* Output() const noexcept { return fOutput.get(); }

    TAlRef<TAlChannel> Source;
    int64_t DelayFrames;     // render path
    int64_t RemainingFrames; // render path; -1: to the source's end
    // Added to start on a commanded frame and not started yet: silent and
    // still, but keeps an ending mixer going.
    std::atomic<bool> Waiting{false};
    // A start planned on a mixer frame (AlMixerChannelStartAt), or one of
    // the values above. The render takes it with a compare-exchange, so a
    // control side that changes or holds it either wins or learns that the
    // start has happened.
    std::atomic<int64_t> PlannedStart{kAlNoPlannedStart};
    // The source's own frame the mixer stops rendering it at (-1: none).
    std::atomic<int64_t> EndFrame{-1};
    bool EndRaised = false; // render path
    // The render's last reading: the source's own frame SourceFrame plays
    // on mixer frame MixerFrame. Written like a sequence lock (odd while
    // written), so a reader gets a pair of one render.
    std::atomic<uint64_t> ClockSequence{0};
    std::atomic<int64_t> ClockMixerFrame{-1};
    std::atomic<int64_t> ClockSourceFrame{0};
    // render path
    bool IsResampled() const noexcept { return fResampler != nullptr; }

private:
    TAlRenderResult Resample(uint32_t iFrames, float& oPan) noexcept;

    std::unique_ptr<float[]> fOutput;
    std::unique_ptr<TAlResampler> fResampler; // only for a source at another rate
    std::unique_ptr<float[]> fStaging;        // source frames on their way in
    uint32_t fStagingCapacity = 0;
    bool fSourceEnded = false;
    float fUnity = 1.0f;
};

// One weight of a wide input's matrix: source channel Input into mixer
// channel Output.
struct TAlMixTap {
    uint32_t Output;
    uint32_t Input;
    float Gain;
};

// A matrix up to this many cells is applied whole; a wider one (many
// regions side by side) by its weights other than 0, which are a few per
// output channel, so a 512 x 512 identity costs 512 steps a frame, not
// 262,144.
constexpr size_t kAlDenseMatrixCells = 32 * 32;

struct TAlMixerEntry {
    TAlRef<TAlMixerInput> Input;
    uint32_t Flags = 0;
    // Set by the caller (mixer channels x source channels); empty until
    // then, which stands for the default matrix.
    std::vector<float> Matrix;
    // What the render path applies: Effective when it has the matrix's
    // cells (kAlDenseMatrixCells at most), else Taps, ordered by output and
    // then by input.
    std::vector<float> Effective;
    std::vector<TAlMixTap> Taps;
};

class TAlMixerGraph : public TAlRetired {
public:
    std::vector<TAlMixerEntry> Entries;
};

class TAlMixer : public TAlChannel {
public:
    TAlMixer(uint32_t iRate, uint32_t iChannels, uint32_t iFlags);

    // render path
    int64_t PositionFrames() const noexcept override { return fPosition.load(std::memory_order_acquire); }
    TAlError SetPositionFrames(int64_t iFrame) override;
    TAlActive Activity() const override;

    // Control side, layer lock held.
    void AddInput(TAlChannel* iSource, uint32_t iFlags, int64_t iDelayFrames, int64_t iLengthFrames);
    // Adds iSource waiting, and starts it when the mixer reaches iFrame
    // (a command in the mixer's ring); false when the ring is full.
    bool AddInputAt(TAlChannel* iSource, uint32_t iFlags, int64_t iFrame);
    void RemoveInput(TAlChannel* iSource);
    std::vector<TAlChannel*> Sources() const;
    bool InputFlags(TAlChannel* iSource, uint32_t& oFlags) const;
    uint32_t SetInputFlags(TAlChannel* iSource, uint32_t iFlags, uint32_t iMask);
    bool SetInputMatrix(TAlChannel* iSource, const float* iMatrix);
    bool InputMatrix(TAlChannel* iSource, float* oMatrix) const;
    // The input of iSource in the current graph; null when it has none.
    TAlMixerInput* FindInput(TAlChannel* iSource) const;

protected:
    ~TAlMixer() override;
    TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept override;
    void ExecuteCommand(const TAlCommand& iCommand, int64_t iFrame) noexcept override;

private:
    TAlMixerInput* AddEntry(TAlChannel* iSource, uint32_t iFlags, int64_t iDelayFrames, int64_t iLengthFrames, bool iWaiting);
    uint32_t MixBlock(const TAlMixerGraph& iGraph, float* oBuffer, uint32_t iFrames, int64_t iBlockStart,
                      bool& oAnyActive) noexcept;
    // Render path: false while iInput waits for a planned start after this
    // block; else starts it, a delay into the block when it starts inside.
    bool TakePlannedStart(TAlMixerInput& iInput, int64_t iBlockStart, uint32_t iFrames) noexcept;
    // Render path: how many of iWanted frames iInput may still render
    // before its end frame; raises its end once there.
    uint32_t FramesBeforeEnd(TAlMixerInput& iInput, uint32_t iWanted) noexcept;
    static void RecordClock(TAlMixerInput& iInput, int64_t iMixerFrame) noexcept;
    void Accumulate(const TAlMixerEntry& iEntry, const float* iInput, uint32_t iFrames, const float* iGains,
                    bool iConstant, float iPan, float* oOutput) noexcept;
    static void AccumulateTaps(const std::vector<TAlMixTap>& iTaps, uint32_t iIn, uint32_t iOut, const float* iInput,
                               uint32_t iFrames, const float* iGains, bool iConstant, float iLeft, float iRight,
                               float* oOutput) noexcept;
    void Publish(std::unique_ptr<TAlMixerGraph> iGraph);
    std::unique_ptr<TAlMixerGraph> CopyGraph() const;
    void UpdateEffective(TAlMixerEntry& ioEntry) const;

    std::atomic<TAlMixerGraph*> fGraph;
    std::atomic<int64_t> fPosition{0};
    std::atomic<int64_t> fPositionRequest{-1};
    std::atomic<bool> fEnded{false};
};

// Shared buffer of a channel read by several splitters; whichever splitter
// needs newer data pulls the source (never two at once). Splitters may run
// on other threads than the puller: the history is read like a sequence
// lock, so frames overwritten during a copy are noticed and not used.
// A splitter on another clock (kAlSplitRateMatch) does not read the
// history: whoever pulls the source also feeds it, and it reads that feed
// through a rate matcher, steered to the pace of the clock it is on.
class TAlSplitter;

class TAlSplitSource : public TAlObject {
public:
    TAlSplitSource(TAlRef<TAlChannel> iSource, uint32_t iCapacityFrames);

    // Render path: makes frames up to iUntil available if possible.
    void PullUntil(int64_t iUntil) noexcept;
    // Render path: copies frames [iFrom, iFrom + iFrames) (below WriteHead)
    // through the channel map; returns the first frame of them that is
    // still valid: where a pull overwrote the oldest ones meanwhile, later
    // than iFrom.
    int64_t Copy(int64_t iFrom, uint32_t iFrames, const std::vector<int>& iMap, float* oBuffer) const noexcept;

    TAlRef<TAlChannel> Source;
    const uint32_t fChannels;
    const uint32_t fCapacity;
    std::atomic<int64_t> WriteHead{0};
    std::atomic<bool> SourceEnded{false};
    std::vector<TAlSplitter*> Splitters; // control side

    // Control side: a rate-matched splitter joins the feed (false: the
    // feed is full) and leaves it; leaving waits out a pull in progress,
    // so no feed reaches the splitter afterwards.
    bool AttachMatched(TAlSplitter* iSplitter) noexcept;
    void DetachMatched(TAlSplitter* iSplitter) noexcept;

    static constexpr size_t cMaxMatched = 8;

private:
    // render path
    float* Slot(int64_t iFrame) const noexcept { return fHistory.get() + size_t(iFrame % int64_t(fCapacity)) * fChannels; }

    // End of the frames being written: slots of frames before
    // WriteEnd - capacity may hold newer ones.
    std::atomic<int64_t> fWriteEnd{0};
    std::unique_ptr<float[]> fHistory;
    std::unique_ptr<float[]> fScratch;
    std::atomic<bool> fPulling{false};
    std::array<std::atomic<TAlSplitter*>, cMaxMatched> fMatched{};
};

class TAlSplitter : public TAlChannel {
public:
    // iMatchTargetFrames: the feed's fill a rate-matched splitter holds
    // (0: the matcher's least).
    TAlSplitter(TAlRef<TAlSplitSource> iSource, std::vector<int> iMap, uint32_t iFlags, uint32_t iMatchTargetFrames = 0);

    // render path
    int64_t PositionFrames() const noexcept override { return fProduced.load(std::memory_order_acquire); }
    TAlActive Activity() const override;
    // control side
    TAlSplitSource* SplitSourceObject() const noexcept { return fSource.Get(); }
    // control side
    int64_t ReadPosition() const noexcept { return fReadPos.load(std::memory_order_acquire); }
    // control side
    void SetReadPosition(int64_t iFrame) noexcept { fReadPos.store(iFrame, std::memory_order_release); }

    // On another clock (kAlSplitRateMatch); the matcher's state is read
    // without a lock.
    // control side
    bool RateMatched() const noexcept { return fMatcher != nullptr; }
    // control side
    const TAlRateMatcher* Matcher() const noexcept { return fMatcher.get(); }
    // Frames the feed could not take (the splitter was not read meanwhile).
    // control side
    uint64_t FeedDropped() const noexcept { return fFeedDropped.load(std::memory_order_relaxed); }
    // Render path of the puller: iFrames frames of the source's channels,
    // the history's frames from iFrom on.
    void Feed(const float* iFrames, uint32_t iFrameCount, int64_t iFrom) noexcept;

protected:
    TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept override;

private:
    TAlRef<TAlSplitSource> fSource;
    const std::vector<int> fMap;
    std::atomic<int64_t> fReadPos;
    std::atomic<int64_t> fProduced{0};
    // Rate-matched only: the feed, mapped to the splitter's channels.
    std::unique_ptr<TAlFloatRing> fFeed;
    std::unique_ptr<TAlRateMatcher> fMatcher;
    std::unique_ptr<float[]> fFeedScratch;
    std::atomic<uint64_t> fFeedDropped{0};
};
