#include "AudioLayer/AlChannel.h"

#include "AudioLayer/AlRuntime.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int cYieldSpins = 1000;

} // namespace

TAlChannel::TAlChannel(TAlChannelKind iKind, uint32_t iRate, uint32_t iChannels, uint32_t iFlags)
    : fKind(iKind), fRate(iRate), fChannels(iChannels), fFlags(iFlags), fExtras(new TAlChannelExtras),
      fGains(new float[kAlBlockFrames])
{
    for (int a = 0; a < kAlAttributeCount; ++a) {
        const float initial = a == alaPan ? 0.0f : 1.0f;
        fParamStates[a].Current = initial;
        fParamValues[a].store(initial);
        fParamSliding[a].store(false);
    }
}

TAlChannel::~TAlChannel()
{
    delete fExtras.load();
}

uint32_t TAlChannel::SetFlags(uint32_t iFlags, uint32_t iMask) noexcept
{
    uint32_t flags = fFlags.load();
    while (!fFlags.compare_exchange_weak(flags, (flags & ~iMask) | (iFlags & iMask)))
        ;
    return (flags & ~iMask) | (iFlags & iMask);
}

TAlRenderResult TAlChannel::Pull(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderScope scope(fGuard);
    TAlInsideRenderScope inside;
    fRenderExtras = fExtras.load(std::memory_order_seq_cst);
    const TAlRenderResult result = Produce(oBuffer, iFrames);
    if (result.Frames > 0) {
        for (const TAlRef<TAlDspRecord>& dsp : fRenderExtras->Dsps)
            dsp->Proc(dsp->Handle(), Handle(), oBuffer, result.Frames, fChannels, dsp->User);
        for (const TAlRef<TAlTap>& tap : fRenderExtras->Taps) {
            const size_t samples = size_t(result.Frames) * fChannels;
            if (tap->Ring.Writable() >= samples)
                tap->Ring.Write(oBuffer, samples);
            else
                tap->Dropped.fetch_add(result.Frames, std::memory_order_relaxed);
        }
    }
    if (result.Stalled) {
        CountUnderrun();
        if (!fStallFired) {
            fStallFired = true;
            FireSyncs(alsStall, 0);
        }
    } else if (fStallFired && result.Frames > 0) {
        fStallFired = false;
        FireSyncs(alsStall, 1);
    }
    if (result.Ended) {
        if (!fEndFired) {
            fEndFired = true;
            fEndReached.store(true, std::memory_order_release);
            FireSyncs(alsEnd, RenderPosition() * FrameBytes());
        }
    } else if (result.Frames > 0 && fEndFired) {
        fEndFired = false;
        fEndReached.store(false, std::memory_order_release);
    }
    fRenderExtras = nullptr;
    return result;
}

float TAlChannel::ParamAt(const TParamState& iState, uint32_t iOffset) const noexcept
{
    if (!iState.Sliding)
        return iState.Current;
    if (iState.Total == 0)
        return iState.Target;
    const float progress = std::min(1.0f, float(iState.Done + iOffset) / float(iState.Total));
    return iState.Start + (iState.Target - iState.Start) * progress;
}

void TAlChannel::AdvanceParam(int iAttribute, uint32_t iFrames) noexcept
{
    TParamState& state = fParamStates[iAttribute];
    if (!state.Sliding)
        return;
    state.Done += iFrames;
    state.Current = ParamAt(state, 0);
    if (state.Done >= state.Total) {
        state.Current = state.Target;
        state.Sliding = false;
        fParamSliding[iAttribute].store(false, std::memory_order_release);
        FireSyncs(alsSlide, iAttribute);
    }
    fParamValues[iAttribute].store(state.Current, std::memory_order_relaxed);
}

const float* TAlChannel::MixGains(uint32_t iFrames, int64_t iStartFrame, bool& oConstant, float& oPan) noexcept
{
    TAlRenderScope scope(fGuard);
    for (int a = 0; a < kAlAttributeCount; ++a) {
        TParamCommand command;
        if (!fParamCells[a].TryReadNewer(fParamSeen[a], command))
            continue;
        TParamState& state = fParamStates[a];
        if (command.Slide) {
            state.Start = state.Current;
            state.Target = command.Target;
            state.Total = command.SlideFrames;
            state.Done = 0;
            state.Sliding = true;
        } else {
            state.Current = command.Target;
            state.Sliding = false;
        }
    }
    const TAlChannelExtras* extras = fExtras.load(std::memory_order_seq_cst);
    const TParamState& volume = fParamStates[alaVolume];
    const TParamState& gain = fParamStates[alaGain];
    oPan = std::clamp(ParamAt(fParamStates[alaPan], 0), -1.0f, 1.0f);
    oConstant = !volume.Sliding && !gain.Sliding && extras->Envelopes.empty();
    if (oConstant) {
        fGains[0] = volume.Current * gain.Current;
    } else {
        for (uint32_t f = 0; f < iFrames; ++f)
            fGains[f] = ParamAt(volume, f) * ParamAt(gain, f);
        for (const TAlEnvelopeEntry& entry : extras->Envelopes) {
            const auto& nodes = entry.Nodes;
            if (nodes.empty())
                continue;
            const int64_t start = entry.Envelope->Follow ? iStartFrame : entry.Envelope->Position.load(std::memory_order_relaxed);
            size_t node = 0;
            for (uint32_t f = 0; f < iFrames; ++f) {
                const int64_t position = start + f;
                while (node < nodes.size() && nodes[node].first <= position)
                    ++node;
                float value;
                if (node == 0)
                    value = nodes.front().second;
                else if (node == nodes.size())
                    value = nodes.back().second;
                else {
                    const auto& a = nodes[node - 1];
                    const auto& b = nodes[node];
                    const float t = float(position - a.first) / float(b.first - a.first);
                    value = a.second + (b.second - a.second) * t;
                }
                fGains[f] *= value;
            }
            if (!entry.Envelope->Follow)
                entry.Envelope->Position.fetch_add(iFrames, std::memory_order_relaxed);
        }
    }
    for (int a = 0; a < kAlAttributeCount; ++a)
        AdvanceParam(a, iFrames);
    return fGains.get();
}

void TAlChannel::FirePositionSyncs(int64_t iFrom, int64_t iTo) noexcept
{
    if (!fRenderExtras || iTo <= iFrom)
        return;
    for (const TAlRef<TAlSyncRecord>& sync : fRenderExtras->Syncs) {
        if (sync->Type != alsPos || sync->Frame < iFrom || sync->Frame >= iTo)
            continue;
        if (sync->Onetime && sync->Fired.exchange(true))
            continue;
        TAlRuntime::Get()->Post({TAlEvent::ekSync, sync->Handle(), Handle(), sync->Frame * FrameBytes()});
    }
}

void TAlChannel::FireSyncs(uint32_t iType, int64_t iData) noexcept
{
    PostSyncs(fRenderExtras ? fRenderExtras : fExtras.load(std::memory_order_seq_cst), iType, iData);
}

void TAlChannel::PostSyncs(const TAlChannelExtras* iExtras, uint32_t iType, int64_t iData) noexcept
{
    for (const TAlRef<TAlSyncRecord>& sync : iExtras->Syncs) {
        if (sync->Type != iType)
            continue;
        if (sync->Onetime && sync->Fired.exchange(true))
            continue;
        TAlRuntime::Get()->Post({TAlEvent::ekSync, sync->Handle(), Handle(), iData});
    }
    if (iType == alsEnd && (Flags() & kAlStreamAutoFree))
        TAlRuntime::Get()->Post({TAlEvent::ekAutoFree, 0, Handle(), 0});
}

void TAlChannel::RaiseSyncs(uint32_t iType, int64_t iData) noexcept
{
    TAlRenderScope scope(fGuard);
    PostSyncs(fExtras.load(std::memory_order_seq_cst), iType, iData);
}

void TAlChannel::FillInfo(TAlChannelInfo& oInfo) const
{
    oInfo.Rate = fRate;
    oInfo.Channels = fChannels;
    oInfo.Flags = Flags();
    oInfo.OriginalRate = fRate;
    oInfo.Kind = fKind;
}

TAlError TAlChannel::SetPositionFrames(int64_t)
{
    return aleNotAvailable;
}

TAlError TAlChannel::SetLoop(int64_t, int64_t)
{
    return aleNotAvailable;
}

TAlActive TAlChannel::Activity() const
{
    return EndReached() ? alaStopped : alaPlaying;
}

void TAlChannel::SetAttribute(TAlAttribute iAttribute, float iValue)
{
    fParamCells[iAttribute].Write({iValue, 0, false});
    fParamValues[iAttribute].store(iValue);
    fParamSliding[iAttribute].store(false);
}

void TAlChannel::SlideAttribute(TAlAttribute iAttribute, float iValue, uint32_t iMilliseconds)
{
    const uint32_t frames = static_cast<uint32_t>(uint64_t(iMilliseconds) * fRate / 1000);
    fParamSliding[iAttribute].store(true);
    fParamCells[iAttribute].Write({iValue, frames, true});
}

float TAlChannel::Attribute(TAlAttribute iAttribute) const noexcept
{
    return fParamValues[iAttribute].load();
}

bool TAlChannel::Sliding(TAlAttribute iAttribute) const noexcept
{
    return fParamSliding[iAttribute].load();
}

TAlChannelExtras TAlChannel::CopyExtras() const
{
    const TAlChannelExtras* current = fExtras.load();
    TAlChannelExtras copy;
    copy.Dsps = current->Dsps;
    copy.Syncs = current->Syncs;
    copy.Envelopes = current->Envelopes;
    copy.Taps = current->Taps;
    return copy;
}

void TAlChannel::PublishExtras(std::unique_ptr<TAlChannelExtras> iExtras)
{
    std::stable_sort(iExtras->Dsps.begin(), iExtras->Dsps.end(),
                     [](const TAlRef<TAlDspRecord>& a, const TAlRef<TAlDspRecord>& b) { return a->Priority > b->Priority; });
    TAlChannelExtras* old = fExtras.exchange(iExtras.release(), std::memory_order_seq_cst);
    TAlRuntime::Get()->Retire(this, std::unique_ptr<TAlRetired>(old));
}

void TAlChannel::WaitForRenders() const
{
    if (AlInsideRender())
        return;
    // No deadline: a DSP's user data may be freed right after this returns.
    // Renders are short; a long one (an offline pull waiting for its
    // decoder) is waited for without burning a core.
    const uint64_t mark = fGuard.Mark();
    for (int spins = 0; !fGuard.Passed(mark); ++spins) {
        if (spins < cYieldSpins)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
