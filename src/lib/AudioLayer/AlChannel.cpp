/*
 * Renders a channel block by block while control threads steer it without locking the render.
 * Attribute changes travel as commands stamped with a frame, and whoever holds fCommandClaim may
 * run them and touch fParamStates. DSPs, syncs, envelopes and taps sit in one snapshot that is
 * copied, changed and swapped whole. Pull runs the commands, produces the audio, feeds DSPs and
 * taps and posts syncs; MixGains then gives the gains of that same block. The render guard lets
 * control threads wait until renders that may still use old state are over.
 */
#include "AudioLayer/AlChannel.h"

#include "AudioLayer/AlPeaks.h"
#include "AudioLayer/AlRuntime.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

// Rounds of yielding in a wait before it changes to sleeping 200 microseconds at a time.
constexpr int cYieldSpins = 1000;
// The longest QueueCommands waits for a render to give the command claim back.
constexpr int cCommandRoomWaitMs = 100;

} // namespace

// control side
TAlChannel::TAlChannel(TAlChannelKind iKind, uint32_t iRate, uint32_t iChannels, uint32_t iFlags)
    : fKind(iKind), fRate(iRate), fChannels(iChannels), fFlags(iFlags), fExtras(new TAlChannelExtras),
      fGains(new float[kAlBlockFrames])
{
    // Pan rests at 0, the other attributes at 1. Each value is held twice: fParamStates for the
    // holder of the command claim, and the atomics for readers on other threads.
    for (int a = 0; a < kAlAttributeCount; ++a) {
        const float initial = a == alaPan ? 0.0f : 1.0f;
        fParamStates[a].Current = initial;
        fParamValues[a].store(initial);
        fParamSliding[a].store(false);
    }
}

// control side
TAlChannel::~TAlChannel()
{
    // The channel owns the current snapshot only; replaced ones were handed to the runtime by
    // PublishExtras.
    delete fExtras.load();
}

// control side
uint32_t TAlChannel::SetFlags(uint32_t iFlags, uint32_t iMask) noexcept
{
    uint32_t flags = fFlags.load();
    // A failed exchange reloads flags, so bits outside iMask that another thread changed meanwhile
    // survive. Flags 0110 with mask 0011 and new bits 0001 become 0101.
    while (!fFlags.compare_exchange_weak(flags, (flags & ~iMask) | (iFlags & iMask)))
        ;
    return (flags & ~iMask) | (iFlags & iMask);
}

// render path
TAlRenderResult TAlChannel::Pull(float* oBuffer, uint32_t iFrames) noexcept
{
    // Entered before fFreed and fExtras are read, so a control thread that changes one of them and
    // then calls WaitForRenders knows that no render still works with the old one.
    TAlRenderScope scope(fGuard);
    if (fFreed.load(std::memory_order_seq_cst)) {
        TAlRenderResult ended;
        ended.Ended = true;
        return ended;
    }
    TAlInsideRenderScope inside;
    const int64_t startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                std::chrono::steady_clock::now().time_since_epoch())
                                .count();
    // Taken before Produce moves the position, as the published block is stamped with its first
    // frame.
    const int64_t startFrame = RenderPosition();
    fRenderExtras = fExtras.load(std::memory_order_seq_cst);
    // The block is cut at every command's frame, so each lands on its frame
    // however the caller cuts its pulls.
    const bool claimed = !fCommandClaim.exchange(true, std::memory_order_acquire);
    // fGains has room for kAlBlockFrames. A longer pull records no curve and keeps the gain taken
    // at its start.
    const bool recordGains = iFrames <= kAlBlockFrames;
    fGainsConstant = true;
    // These published values serve when QueueCommands holds the claim. Such a pull does not wait:
    // it runs no commands and its slides stand still.
    fGainsValue = Attribute(alaVolume) * Attribute(alaGain);
    fGainsPan = std::clamp(Attribute(alaPan), -1.0f, 1.0f);
    TAlRenderResult result;
    // The first pass is made even for a pull of 0 frames, so due commands run then too.
    for (bool first = true; first || result.Frames < iFrames; first = false) {
        // With the position at 1000, a pull of 512 frames and a command for 1100 give a part of
        // 100 frames, then the command, then a part of 412.
        uint32_t segment = iFrames - result.Frames;
        if (claimed) {
            const int64_t frame = RenderPosition();
            RunDueCommands(frame);
            // A command queued since the due ones ran may be due already: it
            // runs at the next cut and does not shorten this one.
            if (const TAlCommand* next = fCommands.Front(); next && next->Frame > frame)
                segment = static_cast<uint32_t>(std::min<int64_t>(segment, next->Frame - frame));
            // Read again once the due commands have run, so a volume set for the block's first
            // frame already counts there. Pan is taken once for the pull, while RecordGains can
            // follow volume and gain frame by frame.
            if (first) {
                fGainsValue = fParamStates[alaVolume].Current * fParamStates[alaGain].Current;
                fGainsPan = std::clamp(ParamAt(fParamStates[alaPan], 0), -1.0f, 1.0f);
            }
        }
        if (segment == 0)
            break;
        const TAlRenderResult part = Produce(oBuffer + size_t(result.Frames) * fChannels, segment);
        if (claimed && part.Frames > 0) {
            // Must come before AdvanceParam, because ParamAt counts its offsets from the slide's
            // progress at the start of this part. Slides advance by the frames really produced, so
            // a stalled channel does not use them up.
            if (recordGains)
                RecordGains(result.Frames, part.Frames);
            for (int a = 0; a < kAlAttributeCount; ++a)
                AdvanceParam(a, part.Frames);
        }
        result.Frames += part.Frames;
        result.Ended = part.Ended;
        result.Stalled = part.Stalled;
        if (part.Frames < segment)
            break;
    }
    // Given back before the DSPs run, so QueueCommands can make room while they work.
    if (claimed)
        fCommandClaim.store(false, std::memory_order_release);
    if (result.Frames > 0) {
        // The DSPs change the buffer in place, highest priority first. Peaks and taps are taken
        // afterwards and so include their work, but not this channel's volume, gain and envelopes,
        // which MixGains hands out separately.
        for (const TAlRef<TAlDspRecord>& dsp : fRenderExtras->Dsps)
            dsp->Proc(dsp->Handle(), Handle(), oBuffer, result.Frames, fChannels, dsp->User);
        PublishRendered(oBuffer, result.Frames, startFrame, startNs);
        for (const TAlRef<TAlTap>& tap : fRenderExtras->Taps) {
            const size_t samples = size_t(result.Frames) * fChannels;
            // A tap gets the whole block or nothing, which keeps its ring on frame boundaries; a
            // slow reader loses audio instead of holding up the render.
            if (tap->Ring.Writable() >= samples)
                tap->Ring.Write(oBuffer, samples);
            else
                tap->Dropped.fetch_add(result.Frames, std::memory_order_relaxed);
        }
    }
    if (result.Stalled) {
        CountUnderrun();
        // One event with 0 marks the start of a stall and one with 1 the return of audio, however
        // many pulls stall between them. Underruns are counted for every stalled pull.
        if (!fStallFired) {
            fStallFired = true;
            FireSyncs(alsStall, 0);
        }
    } else if (fStallFired && result.Frames > 0) {
        fStallFired = false;
        FireSyncs(alsStall, 1);
    }
    if (result.Ended) {
        // The end is reported once until frames come again without an end, which arms it for the
        // next one. fEndReached is set before the syncs are posted, so Activity already answers
        // alaStopped when they are handled.
        if (!fEndFired) {
            fEndFired = true;
            fEndReached.store(true, std::memory_order_release);
            FireSyncs(alsEnd, RenderPosition() * FrameBytes());
        }
    } else if (result.Frames > 0 && fEndFired) {
        fEndFired = false;
        fEndReached.store(false, std::memory_order_release);
    }
    // The snapshot may be retired once the guard is left, so the pointer must not outlive the
    // pull.
    fRenderExtras = nullptr;
    return result;
}

// render path
float TAlChannel::ParamAt(const TParamState& iState, uint32_t iOffset) const noexcept
{
    if (!iState.Sliding)
        return iState.Current;
    // A slide without length jumps to its target; the division below would be 0 by 0.
    if (iState.Total == 0)
        return iState.Target;
    // From 1 to 0 over 1000 frames, with 250 done and an offset of 250, progress is 0.5 and so is
    // the value. Offsets past the end hold the target, since blocks are not cut where a slide
    // ends.
    const float progress = std::min(1.0f, float(double(iState.Done + iOffset) / double(iState.Total)));
    return iState.Start + (iState.Target - iState.Start) * progress;
}

// render path
void TAlChannel::AdvanceParam(int iAttribute, uint32_t iFrames) noexcept
{
    TParamState& state = fParamStates[iAttribute];
    if (!state.Sliding)
        return;
    state.Done += iFrames;
    state.Current = ParamAt(state, 0);
    if (state.Done >= state.Total) {
        // Set outright, because the interpolation may miss the target by a rounding error.
        state.Current = state.Target;
        state.Sliding = false;
        // Cleared before the sync is posted, so its handler does not find this slide still
        // running.
        fParamSliding[iAttribute].store(false, std::memory_order_release);
        FireSyncs(alsSlide, iAttribute);
    }
    fParamValues[iAttribute].store(state.Current, std::memory_order_relaxed);
}

// render path
void TAlChannel::RunDueCommands(int64_t iFrame) noexcept
{
    // The caller must hold fCommandClaim. Only the front is looked at, so commands run in the
    // order they were queued: one for frame 1500 behind one for 2000 waits until 2000.
    while (const TAlCommand* command = fCommands.Front()) {
        if (command->Frame > iFrame)
            return;
        // Copied first, because Pop gives the slot back to the writer.
        const TAlCommand due = *command;
        fCommands.Pop();
        Execute(due, iFrame);
    }
}

// render path
void TAlChannel::Execute(const TAlCommand& iCommand, int64_t iFrame) noexcept
{
    // Handled before the attribute is used as an index, as a start command is not about an
    // attribute.
    if (iCommand.Op == alcoStart) {
        ExecuteCommand(iCommand, iFrame);
        return;
    }
    TParamState& state = fParamStates[iCommand.Attribute];
    if (iCommand.Op == alcoSlide) {
        // Starting from the current value lets a new slide take over a running one without a jump;
        // the replaced slide posts no alsSlide. A slide of 1000 frames meant for frame 5000 but
        // run at 5300 begins with Done at 300.
        state.Start = state.Current;
        state.Target = iCommand.Value;
        state.Total = iCommand.Duration;
        // A slide taken up late is as far along as it would be on time.
        state.Done = iCommand.Frame >= 0 ? std::clamp<int64_t>(iFrame - iCommand.Frame, 0, iCommand.Duration) : 0;
        state.Sliding = true;
        fParamSliding[iCommand.Attribute].store(true, std::memory_order_release);
        return;
    }
    state.Current = iCommand.Value;
    // A set also breaks off a running slide, again without an alsSlide.
    state.Sliding = false;
    fParamValues[iCommand.Attribute].store(iCommand.Value, std::memory_order_relaxed);
    fParamSliding[iCommand.Attribute].store(false, std::memory_order_release);
}

// render path
void TAlChannel::RecordGains(uint32_t iOffset, uint32_t iFrames) noexcept
{
    const TParamState& volume = fParamStates[alaVolume];
    const TParamState& gain = fParamStates[alaGain];
    // While the gain stays the same over all parts, one number stands for the block and fGains is
    // left alone.
    if (!volume.Sliding && !gain.Sliding && fGainsConstant) {
        const float value = volume.Current * gain.Current;
        if (iOffset == 0 || value == fGainsValue) {
            fGainsValue = value;
            return;
        }
    }
    // The first part that differs writes out the frames before it. After 100 frames at 1.0 a part
    // at 0.5 fills fGains[0, 100) with 1.0 and then adds its own frames; later parts are written
    // frame by frame too.
    if (fGainsConstant) {
        std::fill_n(fGains.get(), iOffset, fGainsValue);
        fGainsConstant = false;
    }
    for (uint32_t f = 0; f < iFrames; ++f)
        fGains[iOffset + f] = ParamAt(volume, f) * ParamAt(gain, f);
}

namespace {

// The Frames frames from a position of an envelope that lie on one of its
// stretches: before its first node, between two, or after its last. Flat
// when Value holds over them, else a linear ramp from node Node - 1 to
// Node.
struct TEnvelopeStretch {
    // Index of the first node after the position: 0 before the first node, the node count from the
    // last one on.
    size_t Node = 0;
    uint32_t Frames = 0;
    bool Flat = true;
    float Value = 0.0f;
};

// render path
TEnvelopeStretch StretchAt(const std::vector<std::pair<int64_t, float>>& iNodes, int64_t iPosition,
                           uint32_t iMaxFrames) noexcept
{
    TEnvelopeStretch stretch;
    // iNodes must be sorted by frame and not empty. A position exactly on a node belongs to the
    // stretch after it, so Frames is at least 1 when iMaxFrames is. With nodes at 0 and 1000,
    // position 900 and 512 frames give 100 frames of ramp; the next call gives the 412 after the
    // last node.
    stretch.Node = size_t(std::upper_bound(iNodes.begin(), iNodes.end(), iPosition,
                                           [](int64_t iAt, const auto& iNode) { return iAt < iNode.first; })
                          - iNodes.begin());
    stretch.Frames = stretch.Node < iNodes.size()
                         ? uint32_t(std::min<int64_t>(iMaxFrames, iNodes[stretch.Node].first - iPosition))
                         : iMaxFrames;
    if (stretch.Node == 0) {
        stretch.Value = iNodes.front().second;
    } else if (stretch.Node == iNodes.size()) {
        stretch.Value = iNodes.back().second;
    } else {
        stretch.Flat = iNodes[stretch.Node - 1].second == iNodes[stretch.Node].second;
        // On a ramp this is just the value of its first node; ApplyEnvelope works from the nodes
        // themselves.
        stretch.Value = iNodes[stretch.Node - 1].second;
    }
    return stretch;
}

// Multiplies oGains[0, iFrames) by the envelope from iStart on.
// render path
void ApplyEnvelope(const std::vector<std::pair<int64_t, float>>& iNodes, int64_t iStart, uint32_t iFrames,
                   float* oGains) noexcept
{
    // Goes on by whole stretches; as none is empty, the loop ends.
    for (uint32_t f = 0; f < iFrames;) {
        const TEnvelopeStretch stretch = StretchAt(iNodes, iStart + f, iFrames - f);
        float* gains = oGains + f;
        if (stretch.Flat) {
            for (uint32_t k = 0; k < stretch.Frames; ++k)
                gains[k] *= stretch.Value;
        } else {
            const auto& a = iNodes[stretch.Node - 1];
            const auto& b = iNodes[stretch.Node];
            const float length = float(b.first - a.first);
            const float rise = b.second - a.second;
            // Subtracted as integers before the change to float, which could not hold large frame
            // numbers exactly. From a node at 1000 with 0 to one at 1200 with 1, frame 1050 has
            // offset 50 and factor 0.25.
            const int64_t offset = iStart + f - a.first;
            for (uint32_t k = 0; k < stretch.Frames; ++k)
                gains[k] *= a.second + rise * (float(offset + int64_t(k)) / length);
        }
        f += stretch.Frames;
    }
}

} // namespace

// render path
const float* TAlChannel::MixGains(uint32_t iFrames, int64_t iStartFrame, bool& oConstant, float& oPan) noexcept
{
    // Call this after Pull and at most once for its block: recorded gains are multiplied in place
    // and envelopes with their own position move on. The result holds until the next Pull or
    // MixGains.
    TAlRenderScope scope(fGuard);
    const TAlChannelExtras* extras = fExtras.load(std::memory_order_seq_cst);
    iFrames = std::min(iFrames, kAlBlockFrames);
    oPan = fGainsPan;
    // An envelope that holds one value over the whole block (its flat
    // stretches, most of an item) leaves a constant gain constant: the
    // mix then takes one gain for the block instead of one per frame.
    bool constant = fGainsConstant;
    float value = fGainsValue;
    for (const TAlEnvelopeEntry& entry : extras->Envelopes) {
        const auto& nodes = entry.Nodes;
        if (nodes.empty())
            continue;
        // A following envelope is read at the channel's own frame, any other at a position that
        // advances with the blocks mixed.
        const int64_t start = entry.Envelope->Follow ? iStartFrame : entry.Envelope->Position.load(std::memory_order_relaxed);
        const TEnvelopeStretch stretch = StretchAt(nodes, start, iFrames);
        const bool whole = stretch.Flat && stretch.Frames == iFrames;
        if (constant && whole) {
            value *= stretch.Value;
        } else {
            // The first envelope that varies spreads the product so far over the frames. Gain 0.5
            // and a flat 0.8 give 0.4; a ramp after them fills fGains with 0.4 and multiplies it.
            // Later envelopes then work on the frames, even flat ones.
            if (constant) {
                std::fill_n(fGains.get(), iFrames, value);
                constant = false;
            }
            ApplyEnvelope(nodes, start, iFrames, fGains.get());
        }
        // Added rather than stored, so a position set by another thread during the block is not
        // overwritten.
        if (!entry.Envelope->Follow)
            entry.Envelope->Position.fetch_add(iFrames, std::memory_order_relaxed);
    }
    oConstant = constant;
    // For a constant gain the first entry alone counts; the rest may be left from an earlier
    // block.
    if (constant)
        fGains[0] = value;
    return fGains.get();
}

// render path
void TAlChannel::FirePositionSyncs(int64_t iFrom, int64_t iTo) noexcept
{
    // Works within a Pull only, where the snapshot is set. iTo is excluded, so a sync at 1000
    // fires for 1000 to 2000 and not also for 0 to 1000.
    if (!fRenderExtras || iTo <= iFrom)
        return;
    for (const TAlRef<TAlSyncRecord>& sync : fRenderExtras->Syncs) {
        if (sync->Type != alsPos || sync->Frame < iFrom || sync->Frame >= iTo)
            continue;
        // The exchange lets a single caller win, so a one-time sync is posted once even if two
        // threads reach it.
        if (sync->Onetime && sync->Fired.exchange(true))
            continue;
        PostSync(*sync, sync->Frame * FrameBytes());
    }
}

// render path
void TAlChannel::PostSync(TAlSyncRecord& iSync, int64_t iData) noexcept
{
    TAlRuntime* runtime = TAlRuntime::Get();
    if (runtime->Post({TAlEvent::ekSync, iSync.Handle(), Handle(), iData}))
        return;
    // The data is stored before the flag, so whoever sees the flag also finds the data. Further
    // misses before it is cleared replace the data and give no second note.
    iSync.MissedData.store(iData, std::memory_order_relaxed);
    if (!iSync.Missed.exchange(true, std::memory_order_acq_rel))
        runtime->NoteMissed();
}

// render path
void TAlChannel::FireSyncs(uint32_t iType, int64_t iData) noexcept
{
    PostSyncs(fRenderExtras ? fRenderExtras : fExtras.load(std::memory_order_seq_cst), iType, iData);
}

// render path
void TAlChannel::PostSyncs(const TAlChannelExtras* iExtras, uint32_t iType, int64_t iData) noexcept
{
    for (const TAlRef<TAlSyncRecord>& sync : iExtras->Syncs) {
        if (sync->Type != iType)
            continue;
        if (sync->Onetime && sync->Fired.exchange(true))
            continue;
        PostSync(*sync, iData);
    }
    // Posted after the end syncs, so freeing is queued behind their events, and the render thread
    // does not free the channel itself. A refused event leaves a flag and a note, as in PostSync.
    if (iType == alsEnd && (Flags() & kAlStreamAutoFree)) {
        TAlRuntime* runtime = TAlRuntime::Get();
        if (!runtime->Post({TAlEvent::ekAutoFree, 0, Handle(), 0}) && !fAutoFreeMissed.exchange(true, std::memory_order_acq_rel))
            runtime->NoteMissed();
    }
}

// render path
void TAlChannel::RaiseSyncs(uint32_t iType, int64_t iData) noexcept
{
    // For calls outside a Pull: the guard taken here keeps the snapshot alive while its syncs are
    // posted.
    TAlRenderScope scope(fGuard);
    PostSyncs(fExtras.load(std::memory_order_seq_cst), iType, iData);
}

// control side
void TAlChannel::FillInfo(TAlChannelInfo& oInfo) const
{
    oInfo.Rate = fRate;
    oInfo.Channels = fChannels;
    oInfo.Flags = Flags();
    oInfo.OriginalRate = fRate;
    oInfo.Kind = fKind;
}

// control side
TAlError TAlChannel::SetPositionFrames(int64_t)
{
    return aleNotAvailable;
}

// control side
TAlError TAlChannel::SetLoop(int64_t, int64_t)
{
    return aleNotAvailable;
}

// control side
TAlActive TAlChannel::Activity() const
{
    // A stalled channel still counts as playing; only the end makes it stopped.
    return EndReached() ? alaStopped : alaPlaying;
}

// control side
bool TAlChannel::SetAttribute(TAlAttribute iAttribute, float iValue, int64_t iFrame)
{
    TAlCommand command;
    command.Frame = iFrame;
    command.Op = alcoSet;
    command.Attribute = static_cast<uint8_t>(iAttribute);
    command.Value = iValue;
    if (!QueueCommands(&command, 1))
        return false;
    // Published right away, so a reader sees the new value before the next pull runs the command.
    // A value meant for a later frame shows when it is carried out.
    if (iFrame == TAlCommand::kAlCommandAtOnce) {
        fParamValues[iAttribute].store(iValue);
        fParamSliding[iAttribute].store(false);
    }
    return true;
}

// control side
bool TAlChannel::SlideAttribute(TAlAttribute iAttribute, float iValue, int64_t iFrames, int64_t iFrame)
{
    TAlCommand command;
    command.Frame = iFrame;
    command.Duration = iFrames;
    command.Op = alcoSlide;
    command.Attribute = static_cast<uint8_t>(iAttribute);
    command.Value = iValue;
    if (!QueueCommands(&command, 1))
        return false;
    // Set now, so a caller that polls Sliding does not take a slide not yet begun for a finished
    // one. The value itself moves only with the render.
    if (iFrame == TAlCommand::kAlCommandAtOnce)
        fParamSliding[iAttribute].store(true);
    return true;
}

// control side
bool TAlChannel::QueueCommands(const TAlCommand* iCommands, size_t iCount)
{
    // A full ring: the due commands are run here to make room (the channel
    // may not be pulled at all), once no render holds them; a render holds
    // them for one pull only, so this waits a moment at most.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cCommandRoomWaitMs);
    for (int spins = 0; fCommands.Room() < iCount; ++spins) {
        // A pull that finds the claim taken goes on without commands, so this does not hold up the
        // audio.
        if (!fCommandClaim.exchange(true, std::memory_order_acquire)) {
            RunDueCommands(RenderPosition());
            fCommandClaim.store(false, std::memory_order_release);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        if (spins < cYieldSpins)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Commands for later frames cannot be run to make room, so the ring may still be full. The
    // check covers the whole group: all of it is queued or none. Check and pushes are separate
    // steps, so callers must not queue on the same channel at once.
    if (fCommands.Room() < iCount)
        return false;
    for (size_t i = 0; i < iCount; ++i)
        fCommands.Push(iCommands[i]);
    return true;
}

// render path
float TAlChannel::Attribute(TAlAttribute iAttribute) const noexcept
{
    // During a slide this moves in steps, once for each rendered part.
    return fParamValues[iAttribute].load();
}

// control side
bool TAlChannel::Sliding(TAlAttribute iAttribute) const noexcept
{
    return fParamSliding[iAttribute].load();
}

// control side
TAlChannelExtras TAlChannel::CopyExtras() const
{
    // First half of a change: copy, edit, then PublishExtras. A member added to TAlChannelExtras
    // must be copied here too, or the next change loses it. Two such changes must not overlap, as
    // the later one would undo the earlier.
    const TAlChannelExtras* current = fExtras.load();
    TAlChannelExtras copy;
    copy.Dsps = current->Dsps;
    copy.Syncs = current->Syncs;
    copy.Envelopes = current->Envelopes;
    copy.Taps = current->Taps;
    return copy;
}

// control side
void TAlChannel::PublishExtras(std::unique_ptr<TAlChannelExtras> iExtras)
{
    // Stable, so DSPs of equal priority keep the order they had in the list.
    std::stable_sort(iExtras->Dsps.begin(), iExtras->Dsps.end(),
                     // control side
                     [](const TAlRef<TAlDspRecord>& a, const TAlRef<TAlDspRecord>& b) { return a->Priority > b->Priority; });
    // A render may still be reading the old snapshot, so it is handed to the runtime instead of
    // being deleted here.
    TAlChannelExtras* old = fExtras.exchange(iExtras.release(), std::memory_order_seq_cst);
    TAlRuntime::Get()->Retire(this, std::unique_ptr<TAlRetired>(old));
}

// render path
void TAlChannel::PublishRendered(const float* iBuffer, uint32_t iFrames, int64_t iStartFrame, int64_t iStartNs) noexcept
{
    TAlRenderedBlock block;
    block.Frame = iStartFrame;
    block.Frames = iFrames;
    block.TimeNs = iStartNs;
    block.Rate = fRate;
    block.Channels = std::min(fChannels, kAlRenderedPeaks);
    // When the lane count is a multiple of the channel count, a lane always meets the same
    // channel: of 8 lanes, 0, 2, 4 and 6 would hold the first of 2 channels. The lanes carry the
    // bits of floats, hence the cast.
    if (fChannels > 0 && kAlPeakLanes % fChannels == 0) {
        // Every block of every channel passes here: lanes of whole frames.
        uint32_t lanes[kAlPeakLanes] = {};
        AlPeakLanes(iBuffer, size_t(iFrames) * fChannels, lanes);
        for (uint32_t k = 0; k < kAlPeakLanes; ++k)
            block.Peaks[k % fChannels] = std::max(block.Peaks[k % fChannels], std::bit_cast<float>(lanes[k]));
    } else {
        // Other channel counts are scanned sample by sample; channels beyond kAlRenderedPeaks get
        // no peak.
        for (uint32_t f = 0; f < iFrames; ++f) {
            const float* frame = iBuffer + size_t(f) * fChannels;
            for (uint32_t c = 0; c < block.Channels; ++c)
                block.Peaks[c] = std::max(block.Peaks[c], std::fabs(frame[c]));
        }
    }
    fRenderClock->Publish(block);
}

// control side
void TAlChannel::WaitForRenders() const
{
    // The mark covers renders begun so far, not later ones, so a change must be published before
    // this call.
    WaitForPassed(fGuard, fGuard.Mark());
}

// control side
void TAlChannel::LeftConsumer(TAlChannel& iConsumer)
{
    // The reference keeps the consumer's guard alive until the wait. Call this once the consumer
    // can no longer find the channel, or a render after the mark could still pull it. Only the
    // latest consumer is remembered.
    fFormerConsumer = TAlRef<TAlChannel>(&iConsumer);
    fFormerConsumerMark = iConsumer.Guard().Mark();
}

// control side
void TAlChannel::WaitForFormerConsumer()
{
    // To be called before another consumer pulls the channel; this puts off the wait from the
    // moment of leaving to the moment it matters.
    if (!fFormerConsumer)
        return;
    WaitForPassed(fFormerConsumer->Guard(), fFormerConsumerMark);
    fFormerConsumer = TAlRef<TAlChannel>();
}

// control side
void TAlChannel::WaitForPassed(const TAlRenderGuard& iGuard, uint64_t iMark)
{
    // A thread inside a render could be waiting for its own render to end, which would never
    // happen.
    if (AlInsideRender())
        return;
    // No deadline: a DSP's user data may be freed right after this returns,
    // and a channel pulled by two consumers at once corrupts its state.
    // Renders are short; a long one (an offline pull waiting for its
    // decoder) is waited for without burning a core.
    for (int spins = 0; !iGuard.Passed(iMark); ++spins) {
        if (spins < cYieldSpins)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
