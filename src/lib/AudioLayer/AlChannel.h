#pragma once

// The channel: anything that renders frames when pulled. The render path
// (Pull, MixGains) reads immutable snapshots and atomics only; the control
// side (everything else) runs under the layer lock. Attribute changes and
// starts reach the render path as frame-stamped commands in the channel's
// ring, executed in order on their frame.

#include "AudioLayer/AlObject.h"
#include "AudioLayer/AlRing.h"
#include "AudioLayer/AlSync.h"
#include "AudioLayer/AlTyped.h"

#include <array>
#include <memory>
#include <vector>

constexpr uint32_t kAlBlockFrames = 1024;
// The streaming encoder's widest stage: 256 regions of up to 8 channels
// side by side.
constexpr uint32_t kAlMaxChannels = 8 * 256;
constexpr int kAlAttributeCount = 3;
constexpr size_t kAlCommandCapacity = 64;

class TAlMixer;
class TAlSplitSource;
class TAlEndpoint;

// Something the control side replaced and frees once no render reads it.
class TAlRetired {
public:
    virtual ~TAlRetired() = default;
};

enum TAlCommandOp : uint8_t {
    alcoSet,   // attribute to Value
    alcoSlide, // attribute from where it is to Value over Duration frames
    alcoStart, // a mixer starts its waiting input Subject
};

// One step for the render path; applied when the channel's position
// reaches Frame (kAlCommandAtOnce: at the next block), after the commands
// queued before it.
struct TAlCommand {
    static constexpr int64_t kAlCommandAtOnce = -1;
    int64_t Frame = kAlCommandAtOnce;
    int64_t Duration = 0;
    const void* Subject = nullptr; // compared, never dereferenced
    float Value = 0.0f;
    TAlCommandOp Op = alcoSet;
    uint8_t Attribute = 0;
};

struct TAlRenderResult {
    uint32_t Frames = 0;
    bool Ended = false;   // nothing more will come (until repositioned)
    bool Stalled = false; // the rest was not ready in time
};

class TAlSyncRecord : public TAlObject {
public:
    TAlHandle Channel = 0;
    uint32_t Type = alsEnd;
    bool Onetime = false;
    int64_t Frame = 0; // alsPos
    TAlSyncProc Proc = nullptr;
    void* User = nullptr;
    std::atomic<bool> Fired{false};
    // Raised while the dispatcher's queue was full: the dispatcher delivers
    // it later (once, with the latest data), so no end or start is lost.
    std::atomic<bool> Missed{false};
    std::atomic<int64_t> MissedData{0};
};

class TAlDspRecord : public TAlObject {
public:
    TAlHandle Channel = 0;
    TAlDspProc Proc = nullptr;
    void* User = nullptr;
    int Priority = 0;
};

class TAlEnvelope : public TAlObject {
public:
    TAlHandle Channel = 0;
    bool Follow = true;
    std::atomic<int64_t> Position{0}; // frames; own position when not following
};

struct TAlEnvelopeEntry {
    TAlRef<TAlEnvelope> Envelope;
    std::vector<std::pair<int64_t, float>> Nodes; // frames, gain
};

class TAlTap : public TAlObject {
public:
    // control side
    TAlTap(uint32_t iChannels, size_t iSamples) : Channels(iChannels), Ring(iSamples) {}
    TAlHandle Channel = 0;
    uint32_t Channels;
    TAlFloatRing Ring;
    std::atomic<uint64_t> Dropped{0};
};

// Everything attached to a channel, replaced whole on every change.
class TAlChannelExtras : public TAlRetired {
public:
    std::vector<TAlRef<TAlDspRecord>> Dsps; // highest priority first
    std::vector<TAlRef<TAlSyncRecord>> Syncs;
    std::vector<TAlEnvelopeEntry> Envelopes;
    std::vector<TAlRef<TAlTap>> Taps;
};

class TAlChannel : public TAlObject {
public:
    TAlChannel(TAlChannelKind iKind, uint32_t iRate, uint32_t iChannels, uint32_t iFlags);

    // control side
    TAlChannelKind Kind() const noexcept { return fKind; }
    // render path
    uint32_t Rate() const noexcept { return fRate; }
    // render path
    uint32_t Channels() const noexcept { return fChannels; }
    // render path
    uint32_t Flags() const noexcept { return fFlags.load(std::memory_order_relaxed); }
    uint32_t SetFlags(uint32_t iFlags, uint32_t iMask) noexcept;
    // render path
    int64_t FrameBytes() const noexcept { return int64_t(fChannels) * int64_t(sizeof(float)); }

    // ---- render path
    // Renders up to iFrames (any count), runs DSPs and taps, raises end and
    // stall syncs.
    TAlRenderResult Pull(float* oBuffer, uint32_t iFrames) noexcept;
    // Per-frame gain (volume, gain, envelopes) of the iFrames frames the
    // last Pull rendered (at most kAlBlockFrames) starting at channel frame
    // iStartFrame; also the pan at their start. Only the one consumer that
    // mixes the channel calls it, right after its Pull.
    const float* MixGains(uint32_t iFrames, int64_t iStartFrame, bool& oConstant, float& oPan) noexcept;
    // Position as the render path sees it (frames).
    // render path
    virtual int64_t RenderPosition() const noexcept { return PositionFrames(); }

    // ---- control side
    virtual void FillInfo(TAlChannelInfo& oInfo) const;
    // control side
    virtual int64_t LengthFrames() const { return -1; }
    // render path
    virtual int64_t PositionFrames() const noexcept = 0;
    virtual TAlError SetPositionFrames(int64_t iFrame);
    // A seek while nothing pulls the channel (layer lock held, former
    // consumer's renders done): nobody hears a gap, so it need not wait.
    // control side
    virtual TAlError SetPositionUnpulled(int64_t iFrame) { return SetPositionFrames(iFrame); }
    virtual TAlActive Activity() const;
    // control side
    virtual std::string Meta() const { return {}; }
    // control side
    virtual std::vector<std::pair<std::string, std::string>> Tags() const { return {}; }
    virtual TAlError SetLoop(int64_t iStart, int64_t iEnd);
    // Raises syncs from outside the render path (decode workers).
    void RaiseSyncs(uint32_t iType, int64_t iData) noexcept;
    // Stops background work before the handle goes away.
    // control side
    virtual void Shutdown() {}

    // Queue commands (false when the ring is full of commands still to
    // come). iFrame: the channel frame, or TAlCommand::kAlCommandAtOnce.
    bool SetAttribute(TAlAttribute iAttribute, float iValue, int64_t iFrame = TAlCommand::kAlCommandAtOnce);
    bool SlideAttribute(TAlAttribute iAttribute, float iValue, int64_t iFrames,
                        int64_t iFrame = TAlCommand::kAlCommandAtOnce);
    // Queues all or none of iCount commands.
    bool QueueCommands(const TAlCommand* iCommands, size_t iCount);
    // control side
    int64_t MillisecondsToFrames(uint32_t iMilliseconds) const noexcept
    {
        return static_cast<int64_t>(uint64_t(iMilliseconds) * fRate / 1000);
    }
    float Attribute(TAlAttribute iAttribute) const noexcept;
    bool Sliding(TAlAttribute iAttribute) const noexcept;
    // control side
    uint64_t Underruns() const noexcept { return fUnderruns.load(std::memory_order_relaxed); }
    // control side
    bool EndReached() const noexcept { return fEndReached.load(std::memory_order_acquire); }
    // What the last pull rendered, for readers on any thread.
    // control side
    const std::shared_ptr<TAlRenderClock>& RenderClock() const noexcept { return fRenderClock; }

    // A copy to change and publish; the old one is retired.
    TAlChannelExtras CopyExtras() const;
    void PublishExtras(std::unique_ptr<TAlChannelExtras> iExtras);

    // control side
    TAlRenderGuard& Guard() noexcept { return fGuard; }
    // Waits until renders that may still see replaced snapshots are done
    // (not when called from inside a render).
    void WaitForRenders() const;
    // Control side, after a consumer's graph without this channel was
    // published: a render of iConsumer that began before may still pull
    // this channel, so the next consumer waits for it
    // (WaitForFormerConsumer) before it pulls: never two pulls at once.
    void LeftConsumer(TAlChannel& iConsumer);
    // Control side, before another consumer takes the channel.
    void WaitForFormerConsumer();
    // A freed channel joins nothing again (and keeps no consumer alive).
    // control side
    void ForgetFormerConsumer() { fFormerConsumer = TAlRef<TAlChannel>(); }
    // A freed channel renders nothing more: a render that still holds an
    // older graph reads it as ended, so its procedure's data may go once
    // WaitForRenders has returned.
    // control side
    void MarkFreed() noexcept { fFreed.store(true, std::memory_order_seq_cst); }
    // Dispatcher: whether an auto-free was missed since the last call.
    // control side
    bool TakeMissedAutoFree() noexcept { return fAutoFreeMissed.exchange(false, std::memory_order_acq_rel); }

    // Who pulls this channel (control side, layer lock).
    TAlMixer* ParentMixer = nullptr;
    TAlSplitSource* SplitSource = nullptr;
    TAlEndpoint* Endpoint = nullptr;
    bool AttachedToSink = false; // a file sink or AlChannelGetData pulls it
    // control side
    bool Consumed() const noexcept { return ParentMixer || SplitSource || Endpoint || AttachedToSink; }
    // Waits for the renders a consumer saw at iMark (not from inside a render).
    static void WaitForPassed(const TAlRenderGuard& iGuard, uint64_t iMark);

protected:
    ~TAlChannel() override;

    // Raw frames of the channel; advances its position.
    // render path
    virtual TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept = 0;
    // For producers: position syncs in [iFrom, iTo) of the channel.
    void FirePositionSyncs(int64_t iFrom, int64_t iTo) noexcept;
    // For producers: moves ioPosition past the iFrames just produced, firing
    // the position syncs they cross.
    // render path
    void AdvancePosition(std::atomic<int64_t>& ioPosition, int64_t iFrames) noexcept
    {
        const int64_t from = ioPosition.load(std::memory_order_relaxed);
        FirePositionSyncs(from, from + iFrames);
        ioPosition.store(from + iFrames, std::memory_order_release);
    }
    void FireSyncs(uint32_t iType, int64_t iData) noexcept;
    void PostSync(TAlSyncRecord& iSync, int64_t iData) noexcept;
    void PostSyncs(const TAlChannelExtras* iExtras, uint32_t iType, int64_t iData) noexcept;
    // render path
    void CountUnderrun() noexcept { fUnderruns.fetch_add(1, std::memory_order_relaxed); }
    // Commands other than attribute changes, run on the render path (or by
    // the control side while no render takes commands).
    // render path
    virtual void ExecuteCommand(const TAlCommand&, int64_t) noexcept {}

private:
    struct TParamState {
        float Current = 0.0f;
        float Start = 0.0f;
        float Target = 0.0f;
        int64_t Total = 0;
        int64_t Done = 0;
        bool Sliding = false;
    };
    float ParamAt(const TParamState& iState, uint32_t iOffset) const noexcept;
    void AdvanceParam(int iAttribute, uint32_t iFrames) noexcept;
    // Runs the commands due at iFrame (whoever holds the command claim).
    void RunDueCommands(int64_t iFrame) noexcept;
    void Execute(const TAlCommand& iCommand, int64_t iFrame) noexcept;
    // The block just rendered, to the render clock.
    void PublishRendered(const float* iBuffer, uint32_t iFrames, int64_t iStartFrame, int64_t iStartNs) noexcept;
    // Gains of the iFrames frames at iOffset of the pull being rendered.
    void RecordGains(uint32_t iOffset, uint32_t iFrames) noexcept;

    const TAlChannelKind fKind;
    const uint32_t fRate;
    const uint32_t fChannels;
    std::atomic<uint32_t> fFlags;

    TAlRenderGuard fGuard;
    std::atomic<bool> fFreed{false};
    std::atomic<TAlChannelExtras*> fExtras;
    const TAlChannelExtras* fRenderExtras = nullptr; // during Pull

    // Written by the control side (layer lock), taken by whoever holds
    // fCommandClaim: a render, or the control side making room while no
    // render takes them. A render that finds the claim taken plays its
    // block at the last published levels.
    TAlSpscRing<TAlCommand, kAlCommandCapacity> fCommands;
    std::atomic<bool> fCommandClaim{false};
    std::array<TParamState, kAlAttributeCount> fParamStates; // claim holder
    std::array<std::atomic<float>, kAlAttributeCount> fParamValues;
    std::array<std::atomic<bool>, kAlAttributeCount> fParamSliding;

    // Gains of the last pull (render path).
    std::unique_ptr<float[]> fGains;
    bool fGainsConstant = true;
    float fGainsValue = 1.0f;
    float fGainsPan = 0.0f;

    // The consumer left last and its render mark then (control side).
    TAlRef<TAlChannel> fFormerConsumer;
    uint64_t fFormerConsumerMark = 0;

    bool fEndFired = false;
    // Auto-free the full queue could not take (see TAlSyncRecord::Missed).
    std::atomic<bool> fAutoFreeMissed{false};

    bool fStallFired = false;
    std::atomic<bool> fEndReached{false};
    std::atomic<uint64_t> fUnderruns{0};
    const std::shared_ptr<TAlRenderClock> fRenderClock = std::make_shared<TAlRenderClock>();
};
