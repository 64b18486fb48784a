#pragma once

// The layer's typed face: handles that know their kind, results that must
// be looked at, positions in 64-bit frames, and commands that take effect
// on a given frame. The C-style calls of AudioLayer.h stay as they are;
// both reach the same objects.
//
// Commands: every channel has a ring of commands that its render executes
// in order, each on its frame; the block being rendered is cut there, so a
// command lands on its sample whatever size the output pulls. A frame is a
// position of the channel itself (AlChannelFrame, at its rate); a command
// whose frame has passed runs at once (a slide as far along as it would be
// on time). A command waits for those queued before it: queue them in frame
// order. The C-style setters queue commands for "at once". A full ring
// (64 commands still to come) fails with aleBusy.

#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <memory>

// A frame of a channel's own timeline.
using TAlFrame = int64_t;
// As a command's frame: at the channel's next block.
constexpr TAlFrame kAlAtOnce = -1;

class TAlChannelId {
public:
    constexpr TAlChannelId() noexcept = default;
    // control side
    constexpr explicit TAlChannelId(TAlHandle iHandle) noexcept : fHandle(iHandle) {}
    // control side
    constexpr TAlHandle Handle() const noexcept { return fHandle; }
    // control side
    constexpr explicit operator bool() const noexcept { return fHandle != 0; }
    friend constexpr bool operator==(TAlChannelId, TAlChannelId) noexcept = default;

private:
    TAlHandle fHandle = 0;
};

// A mixer is a channel too; a channel is a mixer only through AlMixerOf.
class TAlMixerId : public TAlChannelId {
public:
    using TAlChannelId::TAlChannelId;
};

struct [[nodiscard]] TAlResult {
    TAlError Error = aleOk;
    // control side
    constexpr bool Ok() const noexcept { return Error == aleOk; }
    // control side
    constexpr explicit operator bool() const noexcept { return Ok(); }
};

template <class T>
struct [[nodiscard]] TAlValueResult {
    T Value{};
    TAlError Error = aleOk;
    // control side
    constexpr bool Ok() const noexcept { return Error == aleOk; }
    // control side
    constexpr explicit operator bool() const noexcept { return Ok(); }
};

// iHandle as a mixer; aleIllegalType when it is another channel.
[[nodiscard]] TAlValueResult<TAlMixerId> AlMixerOf(TAlHandle iHandle);

// The channel's position in its own frames, as its render sees it.
[[nodiscard]] TAlValueResult<TAlFrame> AlChannelFrame(TAlChannelId iChannel);

// Sets an attribute on frame iAt.
[[nodiscard]] TAlResult AlChannelSetAt(TAlChannelId iChannel, TAlAttribute iAttribute, float iValue, TAlFrame iAt);
// Slides an attribute from where it is on frame iAt to iTo over iFrames;
// an alsSlide sync reports its end.
[[nodiscard]] TAlResult AlChannelSlideAt(TAlChannelId iChannel, TAlAttribute iAttribute, float iTo, TAlFrame iFrames,
                                         TAlFrame iAt);
// Fades an attribute from iFrom to iTo over iFrames, starting on frame iAt
// (two commands, queued together or not at all).
[[nodiscard]] TAlResult AlChannelFadeAt(TAlChannelId iChannel, TAlAttribute iAttribute, float iFrom, float iTo,
                                        TAlFrame iFrames, TAlFrame iAt);

// Adds iSource to the mixer (flags as AlMixerAddChannel) and starts it on
// mixer frame iAt: before that it is silent and does not advance. An
// alsStart sync of the source reports the start.
[[nodiscard]] TAlResult AlMixerStartAt(TAlMixerId iMixer, TAlChannelId iSource, uint32_t iFlags, TAlFrame iAt);

// Planned starts and ends of a source already in a mixer (added paused, as
// players do): the mixer starts it on its own frame iAt (a frame passed:
// at its next block) and raises the source's alsStart sync with that frame.
// Planning again moves the start; aleAlready once it has started, or when
// it was playing (not paused) without a plan.
[[nodiscard]] TAlResult AlMixerChannelStartAt(TAlChannelId iSource, TAlFrame iAt);
// Starts a paused, planned or held source at once: at the mixer's next
// block, or on the frame planned where that comes before the end of the
// block after the mixer's position (the one it may be rendering now), so a
// start that is due is confirmed on its frame rather than moved to the
// start of its block. aleAlready as AlMixerChannelStartAt.
[[nodiscard]] TAlResult AlMixerChannelStartNow(TAlChannelId iSource);
// Takes back a planned start: the source stays silent until planned again
// (AlMixerChannelStartAt with frame 0 starts it at once). aleAlready when
// the start has happened.
[[nodiscard]] TAlResult AlMixerChannelHold(TAlChannelId iSource);
// The mixer renders the source up to its own frame iEnd (not including it)
// and then raises its alsEnd syncs once; -1 takes the end away. A source
// at another rate than the mixer ends up to a filter's length early.
[[nodiscard]] TAlResult AlMixerChannelSetEnd(TAlChannelId iSource, TAlFrame iEnd);

// Where a source in a mixer plays, as its mixer's last render saw it: its
// own frame SourceFrame went out on mixer frame MixerFrame (one render's
// pair). aleNotPlaying before its first frame was mixed.
struct TAlMixerClock {
    TAlMixerId Mixer;
    TAlFrame MixerFrame = -1;
    TAlFrame SourceFrame = 0;
    uint32_t MixerRate = 0;
    uint32_t SourceRate = 0;
};
[[nodiscard]] TAlValueResult<TAlMixerClock> AlMixerChannelClock(TAlChannelId iSource);

// What the last render of a channel did: published by the render path and
// read from any thread, neither side taking a lock or waiting for the other
// (a window's play position at 25 frames a second, meters).
constexpr uint32_t kAlRenderedPeaks = 8;
struct TAlRenderedBlock {
    // The channel's own frame the block began on, and its length.
    TAlFrame Frame = -1;
    uint32_t Frames = 0;
    // Steady clock (nanoseconds) when the pull of the block began.
    int64_t TimeNs = 0;
    uint32_t Rate = 0;
    // Peaks of the block per channel (the first kAlRenderedPeaks), linear,
    // after the channel's DSPs and before any mixer's volume.
    uint32_t Channels = 0;
    float Peaks[kAlRenderedPeaks] = {};
};

class TAlRenderClock {
public:
    // Render path: one consumer renders a channel at a time.
    // render path
    void Publish(const TAlRenderedBlock& iBlock) noexcept
    {
        const uint64_t sequence = fSequence.load(std::memory_order_relaxed);
        fSequence.store(sequence + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        fFrame.store(iBlock.Frame, std::memory_order_relaxed);
        fFrames.store(iBlock.Frames, std::memory_order_relaxed);
        fTimeNs.store(iBlock.TimeNs, std::memory_order_relaxed);
        fRate.store(iBlock.Rate, std::memory_order_relaxed);
        fChannels.store(iBlock.Channels, std::memory_order_relaxed);
        for (uint32_t c = 0; c < kAlRenderedPeaks; ++c)
            fPeaks[c].store(iBlock.Peaks[c], std::memory_order_relaxed);
        fSequence.store(sequence + 2, std::memory_order_release);
    }
    // Any thread; false before the first render. A read that overlaps a
    // publication takes the newer one.
    // control side
    bool Read(TAlRenderedBlock& oBlock) const noexcept
    {
        for (;;) {
            const uint64_t before = fSequence.load(std::memory_order_acquire);
            if (before == 0)
                return false;
            if (before & 1)
                continue;
            oBlock.Frame = fFrame.load(std::memory_order_relaxed);
            oBlock.Frames = fFrames.load(std::memory_order_relaxed);
            oBlock.TimeNs = fTimeNs.load(std::memory_order_relaxed);
            oBlock.Rate = fRate.load(std::memory_order_relaxed);
            oBlock.Channels = fChannels.load(std::memory_order_relaxed);
            for (uint32_t c = 0; c < kAlRenderedPeaks; ++c)
                oBlock.Peaks[c] = fPeaks[c].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (fSequence.load(std::memory_order_relaxed) == before)
                return true;
        }
    }

private:
    std::atomic<uint64_t> fSequence{0};
    std::atomic<int64_t> fFrame{-1};
    std::atomic<uint32_t> fFrames{0};
    std::atomic<int64_t> fTimeNs{0};
    std::atomic<uint32_t> fRate{0};
    std::atomic<uint32_t> fChannels{0};
    std::atomic<float> fPeaks[kAlRenderedPeaks] = {};
};

// The channel's render clock, to read without a lock for as long as it is
// held (it outlives the channel); null for no channel.
[[nodiscard]] std::shared_ptr<const TAlRenderClock> AlChannelGetRenderClock(TAlChannelId iChannel);
// The wall clock of a mixer's output: frame MixerFrame (the mixer's own)
// began to render at SteadyNs (std::chrono::steady_clock, ns) in its
// output's last render, and is heard LatencyFrames later, as the output's
// driver reports its latency now. A mixer inside another is followed up to
// the one an output pulls. aleNotPlaying before a render, aleNotAvailable
// when no output pulls it.
struct TAlOutputClock {
    TAlFrame MixerFrame = -1;
    int64_t SteadyNs = 0;
    uint32_t Rate = 0;
    TAlFrame LatencyFrames = 0;
};
[[nodiscard]] TAlValueResult<TAlOutputClock> AlMixerOutputClock(TAlMixerId iMixer);

// The endpoint (an output's handle) whose renders pull a mixer, directly or
// through the mixers it is in: two mixers with different ones play on two
// clocks. aleNotAvailable when no output pulls it (a sink pulled by hand,
// an offline render).
[[nodiscard]] TAlValueResult<TAlHandle> AlMixerOutputOf(TAlMixerId iMixer);

// A rate-matched splitter (kAlSplitRateMatch) now: the correction of the
// puller's clock against its own (positive: the puller's runs fast), its buffer's fill and target, and what it
// played as silence, skipped and could not take, in frames.
// aleNotAvailable for a splitter that is not rate matched.
struct TAlRateMatchState {
    double CorrectionPpm = 0.0;
    uint32_t FillFrames = 0;
    uint32_t TargetFrames = 0;
    uint64_t SilentFrames = 0;
    uint64_t SkippedFrames = 0;
    uint64_t DroppedFrames = 0;
};
[[nodiscard]] TAlValueResult<TAlRateMatchState> AlSplitRateMatchState(TAlChannelId iSplit);
