/*
 * Mixes many source channels into one and lets several readers share one source. The control side
 * copies the graph of entries, edits the copy and swaps it in through Publish, so a graph the
 * render path holds does not change under it. Produce works block by block: MixBlock decides where
 * each input starts and ends, TAlMixerInput::Render pulls and if need be resamples it, and
 * Accumulate adds it through its matrix. Splitters read a shared history in TAlSplitSource by
 * absolute frame number; one with a rate matcher is fed by whoever pulls that source.
 */
#include "AudioLayer/AlMixer.h"

#include "AudioLayer/AlRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

// Counts the retries after the first copy, so TAlSplitter::Produce copies a block at most five
// times before it reports a stall.
constexpr int cSplitCopyAttempts = 4;

} // namespace

// ---------------------------------------------------------------- mixer input

// control side
TAlMixerInput::TAlMixerInput(TAlRef<TAlChannel> iSource, uint32_t iMixerRate, int64_t iDelayFrames, int64_t iLengthFrames)
    : Source(std::move(iSource)), DelayFrames(iDelayFrames), RemainingFrames(iLengthFrames),
      fOutput(new float[size_t(kAlBlockFrames) * Source->Channels()])
{
    // Only a source at another rate gets the staging buffer and the converter; Render takes
    // fStaging being set as the sign to resample.
    if (Source->Rate() != iMixerRate) {
        // The source frames that one mixer block needs, rounded up, plus three to spare. If a
        // block had 480 frames, 44100 Hz into 48000 Hz would need 441 and get 444.
        fStagingCapacity = static_cast<uint32_t>(std::ceil(kAlBlockFrames * double(Source->Rate()) / iMixerRate)) + 3;
        fStaging.reset(new float[size_t(fStagingCapacity) * Source->Channels()]);
        fResampler = std::make_unique<TAlResampler>(Source->Rate(), iMixerRate, Source->Channels(), fStagingCapacity);
    }
}

// render path
TAlRenderResult TAlMixerInput::Render(uint32_t iFrames, const float*& oGains, bool& oConstant, float& oPan) noexcept
{
    // Resample has already multiplied the gains into the source frames, so the mix gets one
    // constant instead and does not apply them twice. The pan is still left to the mix.
    if (fStaging) {
        oGains = &fUnity;
        oConstant = true;
        return Resample(iFrames, oPan);
    }
    // Read before the pull, since MixGains needs the position of the first frame pulled. Without
    // frames oGains stays as it came, and MixBlock then leaves it unused.
    const int64_t start = Source->RenderPosition();
    const TAlRenderResult result = Source->Pull(fOutput.get(), iFrames);
    if (result.Frames > 0)
        oGains = Source->MixGains(result.Frames, start, oConstant, oPan);
    return result;
}

// render path
TAlRenderResult TAlMixerInput::Resample(uint32_t iFrames, float& oPan) noexcept
{
    TAlRenderResult result;
    const uint32_t channels = Source->Channels();
    float* out = fOutput.get();
    // Output the converter can already give goes first; the source is asked only for the rest.
    uint32_t produced = fResampler->Produce(out, iFrames);
    // Each round pulls what the missing output needs, a block at most: the
    // per-frame gains come a block at a time. A source faster than the mixer
    // takes a few blocks.
    const int rounds = 4 + int(fStagingCapacity / kAlBlockFrames);
    // The limit keeps the time spent in one render call bounded. With a block of 480 frames and a
    // source at twice the mixer's rate, the capacity is 963 and the limit 4 + 963 / 480 = 6
    // rounds.
    for (int round = 0; round < rounds && produced < iFrames && !fSourceEnded; ++round) {
        const uint32_t wanted =
            std::min({kAlBlockFrames, fStagingCapacity, fResampler->InputFor(iFrames - produced)});
        if (wanted == 0)
            break;
        const int64_t start = Source->RenderPosition();
        const TAlRenderResult pulled = Source->Pull(fStaging.get(), wanted);
        if (pulled.Frames > 0) {
            bool constant = true;
            const float* gains = Source->MixGains(pulled.Frames, start, constant, oPan);
            // The gains belong to source frames, one for each, so they are applied before the
            // conversion; afterwards they would no longer line up with the frames.
            for (uint32_t f = 0; f < pulled.Frames; ++f)
                for (uint32_t c = 0; c < channels; ++c)
                    fStaging[size_t(f) * channels + c] *= constant ? gains[0] : gains[f];
            fResampler->Push(fStaging.get(), pulled.Frames);
        }
        result.Stalled = result.Stalled || pulled.Stalled;
        if (pulled.Ended) {
            // Remembered across calls: later ones skip this loop and only drain the converter.
            fSourceEnded = true;
            fResampler->MarkEnd();
        }
        produced += fResampler->Produce(out + size_t(produced) * channels, iFrames - produced);
        // The source gave nothing, so asking again in this call is pointless; the block stays
        // short.
        if (pulled.Frames == 0)
            break;
    }
    result.Frames = produced;
    // The input ends once the converter has run dry too. A source that ended while the block could
    // still be filled reports its end on a later call.
    result.Ended = fSourceEnded && produced < iFrames;
    return result;
}

// ---------------------------------------------------------------- mixer

// control side
TAlMixer::TAlMixer(uint32_t iRate, uint32_t iChannels, uint32_t iFlags)
    : TAlChannel(alkMixer, iRate, iChannels, iFlags), fGraph(new TAlMixerGraph)
{
}

// control side
TAlMixer::~TAlMixer()
{
    // The current graph has not gone through Publish's retirement, so it is deleted here. No
    // render may be using this mixer any more.
    delete fGraph.load();
}

// control side
std::unique_ptr<TAlMixerGraph> TAlMixer::CopyGraph() const
{
    auto graph = std::make_unique<TAlMixerGraph>();
    // The entries are copied but refer to the same TAlMixerInput objects, so delays, remaining
    // lengths and converter state carry on across a swap. ExecuteCommand also relies on their
    // addresses staying the same.
    graph->Entries = fGraph.load()->Entries;
    return graph;
}

// control side
void TAlMixer::Publish(std::unique_ptr<TAlMixerGraph> iGraph)
{
    // A render in progress goes on with the graph it loaded, and the next one finds the new graph.
    // The old one may therefore still be in use and is handed to the runtime instead of being
    // deleted.
    TAlMixerGraph* old = fGraph.exchange(iGraph.release(), std::memory_order_seq_cst);
    TAlRuntime::Get()->Retire(this, std::unique_ptr<TAlRetired>(old));
}

// control side
void TAlMixer::UpdateEffective(TAlMixerEntry& ioEntry) const
{
    // Derives the weights the render path uses from the entry's flags and matrix. It has to run
    // after a change to either and before the graph is published, as the render path looks only at
    // Effective and Taps.
    const uint32_t in = ioEntry.Input->Source->Channels();
    const size_t cells = size_t(in) * Channels();
    std::vector<float> matrix;
    // Clearing the flag brings back the default weights but keeps Matrix, so setting the flag
    // again restores the entry's own ones.
    if ((ioEntry.Flags & kAlMixerChanMatrix) && !ioEntry.Matrix.empty()) {
        matrix = ioEntry.Matrix;
    } else {
        matrix.assign(cells, 0.0f);
        AlDefaultMatrix(in, Channels(), matrix.data());
    }
    ioEntry.Taps.clear();
    // Accumulate copies Effective into a stack array of kAlDenseMatrixCells, so a larger matrix
    // must not take this way.
    if (cells <= kAlDenseMatrixCells) {
        ioEntry.Effective = std::move(matrix);
        return;
    }
    ioEntry.Effective.clear();
    // Outputs run in the outer loop so that the taps of one output lie side by side, which
    // AccumulateTaps needs to form its sums. A matrix of zeros leaves both lists empty; Accumulate
    // takes the tap path then and adds nothing.
    for (uint32_t o = 0; o < Channels(); ++o)
        for (uint32_t i = 0; i < in; ++i)
            if (const float gain = matrix[size_t(o) * in + i]; gain != 0.0f)
                ioEntry.Taps.push_back({o, i, gain});
}

// control side
void TAlMixer::AddInput(TAlChannel* iSource, uint32_t iFlags, int64_t iDelayFrames, int64_t iLengthFrames)
{
    AddEntry(iSource, iFlags, iDelayFrames, iLengthFrames, false);
}

// control side
bool TAlMixer::AddInputAt(TAlChannel* iSource, uint32_t iFlags, int64_t iFrame)
{
    // The input enters the graph waiting, and the queued command releases it at iFrame. It has to
    // be in the graph first, because ExecuteCommand looks for it there. If the command cannot be
    // queued, the input is taken out again, as nothing would ever start it.
    TAlCommand command;
    command.Frame = iFrame;
    command.Op = alcoStart;
    command.Subject = AddEntry(iSource, iFlags, 0, -1, true);
    if (QueueCommands(&command, 1))
        return true;
    RemoveInput(iSource);
    return false;
}

// render path
void TAlMixer::ExecuteCommand(const TAlCommand& iCommand, int64_t iFrame) noexcept
{
    // The subject is only compared by address, not followed, so it may be gone by now. The
    // exchange lowers Waiting and tells whether it was up, so a repeated command raises no second
    // start sync. The sync's position is in bytes of the mixer: frame 100 with 8-byte frames is
    // 800.
    if (iCommand.Op != alcoStart)
        return;
    // The input may have been taken out since: then it is in no graph.
    for (const TAlMixerEntry& entry : fGraph.load(std::memory_order_seq_cst)->Entries)
        if (entry.Input.Get() == iCommand.Subject && entry.Input->Waiting.exchange(false, std::memory_order_relaxed))
            entry.Input->Source->RaiseSyncs(alsStart, iFrame * FrameBytes());
}

// control side
TAlMixerInput* TAlMixer::AddEntry(TAlChannel* iSource, uint32_t iFlags, int64_t iDelayFrames, int64_t iLengthFrames,
                                  bool iWaiting)
{
    // Done before the source is published here, since the render path may pull it right after the
    // swap.
    iSource->WaitForFormerConsumer();
    auto graph = CopyGraph();
    TAlMixerEntry entry;
    entry.Input = AlMake<TAlMixerInput>(TAlRef<TAlChannel>(iSource), Rate(), iDelayFrames, iLengthFrames);
    entry.Input->Waiting.store(iWaiting, std::memory_order_relaxed);
    TAlMixerInput* input = entry.Input.Get();
    // Only these three flags belong to the entry; other bits of iFlags are not kept. Flags,
    // waiting state and weights must be complete before Publish makes the entry visible.
    entry.Flags = iFlags & (kAlMixerChanMatrix | kAlMixerChanPause | kAlMixerChanDownmix);
    UpdateEffective(entry);
    graph->Entries.push_back(std::move(entry));
    iSource->ParentMixer = this;
    Publish(std::move(graph));
    return input;
}

// control side
void TAlMixer::RemoveInput(TAlChannel* iSource)
{
    auto graph = CopyGraph();
    auto& entries = graph->Entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 // control side
                                 [iSource](const TAlMixerEntry& e) { return e.Input->Source.Get() == iSource; }),
                  entries.end());
    iSource->ParentMixer = nullptr;
    Publish(std::move(graph));
    // Called after the swap, when a render that starts now no longer finds the source in this
    // mixer.
    iSource->LeftConsumer(*this);
}

// control side
std::vector<TAlChannel*> TAlMixer::Sources() const
{
    std::vector<TAlChannel*> sources;
    for (const TAlMixerEntry& entry : fGraph.load()->Entries)
        sources.push_back(entry.Input->Source.Get());
    return sources;
}

// control side
bool TAlMixer::InputFlags(TAlChannel* iSource, uint32_t& oFlags) const
{
    for (const TAlMixerEntry& entry : fGraph.load()->Entries)
        if (entry.Input->Source.Get() == iSource) {
            oFlags = entry.Flags;
            return true;
        }
    return false;
}

// control side
uint32_t TAlMixer::SetInputFlags(TAlChannel* iSource, uint32_t iFlags, uint32_t iMask)
{
    auto graph = CopyGraph();
    // Stands for a source that is not an input; nothing is published then. It cannot be mistaken
    // for real flags, as entries hold three bits at most.
    uint32_t result = UINT32_MAX;
    const uint32_t editable = kAlMixerChanMatrix | kAlMixerChanPause | kAlMixerChanDownmix;
    for (TAlMixerEntry& entry : graph->Entries)
        if (entry.Input->Source.Get() == iSource) {
            // Replaces the bits that are both in the mask and editable and keeps the others: with
            // matrix and pause set, a mask of pause and flags of 0 leave the matrix flag.
            entry.Flags = (entry.Flags & ~(iMask & editable)) | (iFlags & iMask & editable);
            UpdateEffective(entry);
            result = entry.Flags;
        }
    if (result != UINT32_MAX)
        Publish(std::move(graph));
    return result;
}

// control side
bool TAlMixer::SetInputMatrix(TAlChannel* iSource, const float* iMatrix)
{
    auto graph = CopyGraph();
    bool found = false;
    for (TAlMixerEntry& entry : graph->Entries)
        if (entry.Input->Source.Get() == iSource) {
            // The caller must supply one row per mixer channel with a weight per source channel:
            // stereo into six channels takes 12 floats, and output 3 from input 1 is at 3 * 2 + 1
            // = 7. The weights are heard only while kAlMixerChanMatrix is set.
            entry.Matrix.assign(iMatrix, iMatrix + size_t(iSource->Channels()) * Channels());
            UpdateEffective(entry);
            found = true;
        }
    if (found)
        Publish(std::move(graph));
    return found;
}

// control side
bool TAlMixer::InputMatrix(TAlChannel* iSource, float* oMatrix) const
{
    for (const TAlMixerEntry& entry : fGraph.load()->Entries)
        if (entry.Input->Source.Get() == iSource) {
            // Gives the matrix that was set even while its flag is clear. The buffer needs room
            // for source channels times mixer channels.
            if (entry.Matrix.empty())
                AlDefaultMatrix(iSource->Channels(), Channels(), oMatrix);
            else
                std::copy(entry.Matrix.begin(), entry.Matrix.end(), oMatrix);
            return true;
        }
    return false;
}

// control side
TAlError TAlMixer::SetPositionFrames(int64_t iFrame)
{
    if (iFrame < 0)
        return alePosition;
    // Produce takes the request over on the render side, so a block that is just advancing
    // fPosition cannot undo the jump for good. The second store shows the new position to callers
    // at once. Negative frames are refused above because -1 stands for no request.
    fPositionRequest.store(iFrame, std::memory_order_release);
    fPosition.store(iFrame, std::memory_order_release);
    return aleOk;
}

// control side
TAlActive TAlMixer::Activity() const
{
    return fEnded.load() ? alaStopped : alaPlaying;
}

// render path
void TAlMixer::Accumulate(const TAlMixerEntry& iEntry, const float* iInput, uint32_t iFrames, const float* iGains,
                          bool iConstant, float iPan, float* oOutput) noexcept
{
    const uint32_t in = iEntry.Input->Source->Channels();
    const uint32_t out = Channels();

    // Panning lowers the opposite side and leaves the other at full weight: 0.25 gives left 0.75
    // and right 1. Even outputs count as left and odd ones as right; a mono mixer ignores the pan.
    const float left = iPan > 0.0f ? 1.0f - iPan : 1.0f;
    const float right = iPan < 0.0f ? 1.0f + iPan : 1.0f;
    if (!iEntry.Taps.empty() || iEntry.Effective.empty()) {
        AccumulateTaps(iEntry.Taps, in, out, iInput, iFrames, iGains, iConstant, left, right, oOutput);
        return;
    }
    // A local copy that takes in the pan, and below a constant gain too, so the frame loops
    // multiply once per cell and the shared entry stays unchanged.
    float matrix[kAlDenseMatrixCells];
    for (uint32_t o = 0; o < out; ++o) {
        const float panGain = out < 2 ? 1.0f : (o % 2 == 0 ? left : right);
        for (uint32_t i = 0; i < in; ++i)
            matrix[o * in + i] = iEntry.Effective[o * in + i] * panGain;
    }

    if (iConstant) {
        const float gain = iGains[0];
        // Silence adds nothing. The frames were pulled all the same, so the source keeps its place
        // in time.
        if (gain == 0.0f)
            return;
        for (uint32_t o = 0; o < out; ++o)
            for (uint32_t i = 0; i < in; ++i)
                matrix[o * in + i] *= gain;
        if (in == 2 && out == 2) {
            // The index is a size_t: with 32-bit unsigned arithmetic the
            // compiler cannot vectorise the interleaved accesses.
            const float m00 = matrix[0], m01 = matrix[1], m10 = matrix[2], m11 = matrix[3];
            for (size_t f = 0; f < iFrames; ++f) {
                const float l = iInput[2 * f], r = iInput[2 * f + 1];
                oOutput[2 * f] += m00 * l + m01 * r;
                oOutput[2 * f + 1] += m10 * l + m11 * r;
            }
            return;
        }
        for (uint32_t f = 0; f < iFrames; ++f) {
            const float* frame = iInput + size_t(f) * in;
            float* target = oOutput + size_t(f) * out;
            for (uint32_t o = 0; o < out; ++o) {
                float sum = 0.0f;
                for (uint32_t i = 0; i < in; ++i)
                    sum += matrix[o * in + i] * frame[i];
                target[o] += sum;
            }
        }
        return;
    }
    if (in == 2 && out == 2) {
        // Stereo into stereo, a gain per frame (a fade, an envelope's ramp).
        const float m00 = matrix[0], m01 = matrix[1], m10 = matrix[2], m11 = matrix[3];
        for (size_t f = 0; f < iFrames; ++f) {
            const float l = iInput[2 * f], r = iInput[2 * f + 1];
            oOutput[2 * f] += (m00 * l + m01 * r) * iGains[f];
            oOutput[2 * f + 1] += (m10 * l + m11 * r) * iGains[f];
        }
        return;
    }
    // Any other channel counts with a gain per frame: iGains must hold iFrames values, and each
    // scales the finished sum of an output.
    for (uint32_t f = 0; f < iFrames; ++f) {
        const float* frame = iInput + size_t(f) * in;
        float* target = oOutput + size_t(f) * out;
        for (uint32_t o = 0; o < out; ++o) {
            float sum = 0.0f;
            for (uint32_t i = 0; i < in; ++i)
                sum += matrix[o * in + i] * frame[i];
            target[o] += sum * iGains[f];
        }
    }
}

// render path
void TAlMixer::AccumulateTaps(const std::vector<TAlMixTap>& iTaps, uint32_t iIn, uint32_t iOut, const float* iInput,
                              uint32_t iFrames, const float* iGains, bool iConstant, float iLeft, float iRight,
                              float* oOutput) noexcept
{
    if (iConstant && iGains[0] == 0.0f)
        return;
    // The same products as the whole matrix gives, less those of its zeros:
    // per output channel the weights in input order, then one sum.
    const float pans[2] = {iOut < 2 ? 1.0f : iLeft, iOut < 2 ? 1.0f : iRight};
    for (uint32_t f = 0; f < iFrames; ++f) {
        const float* frame = iInput + size_t(f) * iIn;
        float* target = oOutput + size_t(f) * iOut;
        // The inner loop advances t over the taps of one output. Taps for outputs 0, 0 and 2 take
        // two rounds, and output 1 is not touched.
        for (size_t t = 0; t < iTaps.size();) {
            const uint32_t o = iTaps[t].Output;
            const float pan = pans[o % 2];
            float sum = 0.0f;
            for (; t < iTaps.size() && iTaps[t].Output == o; ++t) {
                const float weight = iConstant ? iTaps[t].Gain * pan * iGains[0] : iTaps[t].Gain * pan;
                sum += weight * frame[iTaps[t].Input];
            }
            target[o] += iConstant ? sum : sum * iGains[f];
        }
    }
}

// control side
TAlMixerInput* TAlMixer::FindInput(TAlChannel* iSource) const
{
    for (const TAlMixerEntry& entry : fGraph.load()->Entries)
        if (entry.Input->Source.Get() == iSource)
            return entry.Input.Get();
    return nullptr;
}

// render path
bool TAlMixer::TakePlannedStart(TAlMixerInput& iInput, int64_t iBlockStart, uint32_t iFrames) noexcept
{
    // Tells whether the input may be mixed in this block, and turns a plan that falls into it into
    // a delay. A start planned for 1000 in a block of 256 frames from 900 adds 100 frames of
    // delay; one planned for 800 is late and starts at 900.
    int64_t planned = iInput.PlannedStart.load(std::memory_order_acquire);
    if (planned == kAlNoPlannedStart)
        return true;
    if (planned == kAlStartHeld || planned >= iBlockStart + int64_t(iFrames))
        return false;
    if (!iInput.PlannedStart.compare_exchange_strong(planned, kAlNoPlannedStart, std::memory_order_acq_rel))
        return false; // changed meanwhile: looked at again next block
    const int64_t at = std::max(planned, iBlockStart);
    iInput.DelayFrames += at - iBlockStart;
    iInput.Source->RaiseSyncs(alsStart, at * FrameBytes());
    return true;
}

// render path
uint32_t TAlMixer::FramesBeforeEnd(TAlMixerInput& iInput, uint32_t iWanted) noexcept
{
    // Limits iWanted to the mixer frames left before the input's end; a negative EndFrame means no
    // end. EndRaised lets the end sync come once for an end, and is lowered again when the end is
    // removed or lies ahead once more.
    const int64_t end = iInput.EndFrame.load(std::memory_order_acquire);
    if (end < 0) {
        iInput.EndRaised = false;
        return iWanted;
    }
    // Counts source frames, while the caller thinks in mixer frames: 441 frames left at 44100 Hz
    // become 480 in a 48000 Hz mixer.
    int64_t left = end - iInput.Source->RenderPosition();
    // A converted source is read ahead of what it plays: this ends it a
    // filter's length early rather than late.
    if (iInput.IsResampled() && left > 0)
        left = left * int64_t(Rate()) / int64_t(iInput.Source->Rate());
    if (left > 0) {
        iInput.EndRaised = false;
        return static_cast<uint32_t>(std::min<int64_t>(iWanted, left));
    }
    if (!iInput.EndRaised) {
        iInput.EndRaised = true;
        iInput.Source->RaiseSyncs(alsEnd, iInput.Source->RenderPosition() * iInput.Source->FrameBytes());
    }
    return 0;
}

// render path
void TAlMixer::RecordClock(TAlMixerInput& iInput, int64_t iMixerFrame) noexcept
{
    // A sequence lock with the render path as its writer: the number is odd while the two
    // positions are being changed and even when they belong together. A reader that finds it odd,
    // or changed after reading, must not use the pair.
    const uint64_t sequence = iInput.ClockSequence.load(std::memory_order_relaxed);
    iInput.ClockSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    iInput.ClockMixerFrame.store(iMixerFrame, std::memory_order_relaxed);
    iInput.ClockSourceFrame.store(iInput.Source->RenderPosition(), std::memory_order_relaxed);
    iInput.ClockSequence.store(sequence + 2, std::memory_order_release);
}

// render path
uint32_t TAlMixer::MixBlock(const TAlMixerGraph& iGraph, float* oBuffer, uint32_t iFrames, int64_t iBlockStart,
                            bool& oAnyActive) noexcept
{
    uint32_t extent = 0; // frames up to the end of the last audio mixed
    std::fill_n(oBuffer, size_t(iFrames) * Channels(), 0.0f);
    oAnyActive = false;
    for (const TAlMixerEntry& entry : iGraph.Entries) {
        // A paused or waiting input is not pulled but claims the whole block, so a mixer without
        // the non-stop flag does not stop while it is held.
        if ((entry.Flags & kAlMixerChanPause) || entry.Input->Waiting.load(std::memory_order_relaxed)) {
            oAnyActive = true;
            extent = iFrames;
            continue;
        }
        TAlMixerInput& input = *entry.Input;
        if (!TakePlannedStart(input, iBlockStart, iFrames)) {
            oAnyActive = true;
            extent = iFrames;
            continue;
        }
        uint32_t offset = 0;
        // A delay may span blocks: with 300 frames left and blocks of 256, the first block is
        // skipped whole and the next one starts at offset 44.
        if (input.DelayFrames > 0) {
            offset = static_cast<uint32_t>(std::min<int64_t>(input.DelayFrames, iFrames));
            input.DelayFrames -= offset;
            oAnyActive = true;
            extent = std::max(extent, offset);
            if (offset == iFrames)
                continue;
        }
        uint32_t wanted = iFrames - offset;
        // A negative RemainingFrames means the length is not limited.
        if (input.RemainingFrames >= 0)
            wanted = static_cast<uint32_t>(std::min<int64_t>(wanted, input.RemainingFrames));
        wanted = FramesBeforeEnd(input, wanted);
        // A finished input adds nothing to the extent, so a mix whose inputs have all finished
        // comes out empty and can stop.
        if (wanted == 0)
            continue;
        const float* gains = nullptr;
        bool constant = true;
        float pan = 0.0f;
        const TAlRenderResult result = input.Render(wanted, gains, constant, pan);
        if (input.RemainingFrames >= 0)
            input.RemainingFrames -= result.Frames;
        if (result.Frames > 0 || (!result.Ended && input.RemainingFrames != 0))
            oAnyActive = true;
        // A finished input reaches only to its last frame, while one that merely ran short holds
        // the whole block. From offset 44 in a block of 256, 100 frames give an extent of 144
        // after an end and 256 without one.
        extent = std::max(extent, (result.Ended || input.RemainingFrames == 0) ? offset + result.Frames : iFrames);
        if (result.Frames > 0)
            Accumulate(entry, input.Output(), result.Frames, gains, constant, pan, oBuffer + size_t(offset) * Channels());
        // Pairs the source's position with the mixer frame just after the audio mixed here.
        RecordClock(input, iBlockStart + offset + result.Frames);
        // Asks with no frames wanted, only to raise the end sync now if this block reached the end
        // exactly, instead of a block later.
        if (result.Frames == wanted)
            FramesBeforeEnd(input, 0);
    }
    return extent;
}

// render path
TAlRenderResult TAlMixer::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    // Taken once at the start and set back to -1, so a jump happens between calls and not between
    // the blocks of one. It also revives a mixer that had ended.
    const int64_t request = fPositionRequest.exchange(-1, std::memory_order_acq_rel);
    if (request >= 0) {
        fPosition.store(request, std::memory_order_release);
        fEnded.store(false);
    }
    // One graph serves the whole call; a change published meanwhile is heard from the next call
    // on.
    const TAlMixerGraph* graph = fGraph.load(std::memory_order_seq_cst);
    const uint32_t flags = Flags();
    while (result.Frames < iFrames) {
        const uint32_t block = std::min(kAlBlockFrames, iFrames - result.Frames);
        float* target = oBuffer + size_t(result.Frames) * Channels();
        bool anyActive = false;
        const uint32_t extent =
            MixBlock(*graph, target, block, fPosition.load(std::memory_order_relaxed), anyActive);
        // Without the non-stop flag the mix stops where its sources did.
        const uint32_t produced = (flags & kAlMixerNonStop) ? block : extent;
        AdvancePosition(fPosition, produced);
        result.Frames += produced;
        if (produced < block) {
            // A short block always ends the call, but counts as the mixer's end only with
            // kAlMixerEnd. Without that flag sources added later can be heard on the next call.
            if (flags & kAlMixerEnd) {
                fEnded.store(true);
                result.Ended = true;
            }
            break;
        }
    }
    return result;
}

// ---------------------------------------------------------------- splitters

// control side
TAlSplitSource::TAlSplitSource(TAlRef<TAlChannel> iSource, uint32_t iCapacityFrames)
    : Source(std::move(iSource)), fChannels(Source->Channels()), fCapacity(std::max(iCapacityFrames, 2 * kAlBlockFrames)),
      fHistory(new float[size_t(fCapacity) * fChannels]), fScratch(new float[size_t(kAlBlockFrames) * fChannels])
{
}

// control side
bool TAlSplitSource::AttachMatched(TAlSplitter* iSplitter) noexcept
{
    // The number of slots is fixed, and false means they are all taken. The exchange claims a slot
    // only if it is still empty, so two splitters cannot end up in the same one.
    for (std::atomic<TAlSplitter*>& slot : fMatched) {
        TAlSplitter* empty = nullptr;
        if (slot.compare_exchange_strong(empty, iSplitter, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

// control side
void TAlSplitSource::DetachMatched(TAlSplitter* iSplitter) noexcept
{
    bool found = false;
    for (std::atomic<TAlSplitter*>& slot : fMatched) {
        TAlSplitter* expected = iSplitter;
        // The exchange stands left of the || so that it runs for each slot even after a hit.
        found = slot.compare_exchange_strong(expected, nullptr, std::memory_order_seq_cst) || found;
    }
    if (!found)
        return;
    // A pull that took the splitter from its slot before it was cleared is
    // still running while the flag is up; one that starts later sees none.
    while (fPulling.load(std::memory_order_seq_cst))
        std::this_thread::yield();
}

// render path
void TAlSplitSource::PullUntil(int64_t iUntil) noexcept
{
    // One puller at a time, because the source and the scratch buffer serve a single thread.
    // Another caller returns at once instead of waiting and makes do with the frames already
    // there.
    if (fPulling.exchange(true, std::memory_order_seq_cst))
        return;
    int64_t head = WriteHead.load(std::memory_order_relaxed);
    while (head < iUntil) {
        const uint32_t wanted = static_cast<uint32_t>(std::min<int64_t>(kAlBlockFrames, iUntil - head));
        const TAlRenderResult result = Source->Pull(fScratch.get(), wanted);
        // Announced before the slots change, for readers of the oldest frames.
        fWriteEnd.store(head + result.Frames, std::memory_order_relaxed);
        // Pairs with the acquire fence in Copy: a reader that picked up a sample written below
        // also sees the raised fWriteEnd, and so learns that the older frame is lost.
        std::atomic_thread_fence(std::memory_order_release);
        for (uint32_t f = 0; f < result.Frames; ++f) {
            float* slot = Slot(head + f);
            for (uint32_t c = 0; c < fChannels; ++c)
                std::atomic_ref<float>(slot[c]).store(fScratch[size_t(f) * fChannels + c], std::memory_order_relaxed);
        }
        // Runs while fPulling is up, which DetachMatched waits for, so a splitter found in a slot
        // stays usable throughout its Feed.
        for (std::atomic<TAlSplitter*>& slot : fMatched)
            if (TAlSplitter* matched = slot.load(std::memory_order_seq_cst))
                matched->Feed(fScratch.get(), result.Frames, head);
        head += result.Frames;
        // Stored after the samples, so a reader that sees this head finds the frames before it
        // written.
        WriteHead.store(head, std::memory_order_release);
        SourceEnded.store(result.Ended, std::memory_order_release);
        // The source stalled or ended; it is not asked again in this call.
        if (result.Frames < wanted)
            break;
    }
    fPulling.store(false, std::memory_order_release);
}

// render path
int64_t TAlSplitSource::Copy(int64_t iFrom, uint32_t iFrames, const std::vector<int>& iMap, float* oBuffer) const noexcept
{
    // Returns the first frame that was certainly intact, which equals iFrom when the whole copy is
    // good. With a capacity of 1000 and fWriteEnd at 5200, frames before 4200 may be overwritten:
    // a copy from 4100 returns 4200, one from 4300 returns 4300.
    const size_t channels = iMap.size();
    for (uint32_t f = 0; f < iFrames; ++f) {
        float* slot = Slot(iFrom + f);
        for (size_t c = 0; c < channels; ++c)
            oBuffer[f * channels + c] = std::atomic_ref<float>(slot[iMap[c]]).load(std::memory_order_relaxed);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    return std::max(iFrom, fWriteEnd.load(std::memory_order_relaxed) - int64_t(fCapacity));
}

// control side
TAlSplitter::TAlSplitter(TAlRef<TAlSplitSource> iSource, std::vector<int> iMap, uint32_t iFlags,
                         uint32_t iMatchTargetFrames)
    : TAlChannel(alkSplit, iSource->Source->Rate(), static_cast<uint32_t>(iMap.size()), iFlags),
      fSource(std::move(iSource)), fMap(std::move(iMap)), fReadPos(fSource->WriteHead.load())
{
    // Without rate matching the splitter reads the shared history itself and needs none of the
    // following.
    if (!(iFlags & kAlSplitRateMatch))
        return;
    const uint32_t channels = static_cast<uint32_t>(fMap.size());
    const uint32_t rate = std::max<uint32_t>(1, Rate());
    // A second of feed, and never less than the backlog the matcher skips.
    const size_t frames = std::max<size_t>({size_t(rate), size_t(8) * iMatchTargetFrames, size_t(8) * kAlBlockFrames});
    fFeed = std::make_unique<TAlFloatRing>(frames * channels);
    fMatcher = std::make_unique<TAlRateMatcher>(*fFeed, rate, channels, 4 * kAlBlockFrames, iMatchTargetFrames);
    fFeedScratch.reset(new float[size_t(kAlBlockFrames) * channels]);
}

// render path
void TAlSplitter::Feed(const float* iFrames, uint32_t iFrameCount, int64_t iFrom) noexcept
{
    // Called by PullUntil on the puller's thread. It picks this splitter's channels through fMap
    // and queues them for Produce, which may run on another clock.
    const size_t channels = fMap.size();
    const uint32_t sourceChannels = fSource->fChannels;
    uint32_t done = 0;
    while (done < iFrameCount) {
        const uint32_t chunk = std::min(iFrameCount - done, kAlBlockFrames);
        for (uint32_t f = 0; f < chunk; ++f)
            for (size_t c = 0; c < channels; ++c)
                fFeedScratch[f * channels + c] = iFrames[size_t(done + f) * sourceChannels + size_t(fMap[c])];
        // Whole frames only, so the reader never loses the channel order.
        const size_t room = fFeed->Writable() / channels * channels;
        const size_t written = fFeed->Write(fFeedScratch.get(), std::min(size_t(chunk) * channels, room));
        // The puller must not wait for a slow reader, so what does not fit is dropped and counted
        // in frames. Room for 7 floats takes 3 stereo frames of a chunk; the rest of it is lost.
        if (written < size_t(chunk) * channels)
            fFeedDropped.fetch_add(chunk - written / channels, std::memory_order_relaxed);
        done += chunk;
    }
    fReadPos.store(iFrom + iFrameCount, std::memory_order_release);
}

// render path
TAlRenderResult TAlSplitter::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    TAlSplitSource& source = *fSource;
    if (fMatcher) {
        // On a clock of its own: what the puller fed, matched to this pace;
        // silence while the feed is short (the other clock stopped).
        if (fFeed->Readable() == 0 && source.SourceEnded.load(std::memory_order_acquire)) {
            result.Ended = true;
            return result;
        }
        fMatcher->Read(oBuffer, iFrames);
        AdvancePosition(fProduced, iFrames);
        result.Frames = iFrames;
        return result;
    }
    int64_t read = fReadPos.load(std::memory_order_acquire);
    int64_t head = source.WriteHead.load(std::memory_order_acquire);
    // A slave does not pull; it gets what other splitters have pulled. The head is read again
    // afterwards because PullUntil returns early when another thread is pulling or the source runs
    // short.
    if (!(Flags() & kAlSplitSlave) && head < read + iFrames) {
        source.PullUntil(read + iFrames);
        head = source.WriteHead.load(std::memory_order_acquire);
    }
    // A splitter that fell behind the history continues at its oldest
    // frame; where a pull on another thread overwrote the oldest ones while
    // they were copied, it goes on after them.
    uint32_t available = 0;
    for (int attempt = 0;; ++attempt) {
        // With the head at 10000 and a capacity of 4096, a reader still at 5000 goes on at 5904.
        // Should the read position lie ahead of the head, the clamp below makes the count 0.
        read = std::max(read, head - int64_t(source.fCapacity));
        available = static_cast<uint32_t>(std::clamp<int64_t>(head - read, 0, iFrames));
        const int64_t valid = source.Copy(read, available, fMap, oBuffer);
        if (valid == read)
            break;
        read = valid;
        head = source.WriteHead.load(std::memory_order_acquire);
        if (attempt == cSplitCopyAttempts) {
            available = 0; // overtaken again and again: this block stalls
            break;
        }
    }
    // Takes in the frames skipped above, so lost ones are not tried again, while fProduced counts
    // only frames handed out.
    fReadPos.store(read + available, std::memory_order_release);
    AdvancePosition(fProduced, available);
    result.Frames = available;
    if (available < iFrames) {
        // A short block is an end only if the source has ended. Otherwise it is a stall, except
        // for a slave, for which waiting on the others is normal.
        if (source.SourceEnded.load(std::memory_order_acquire))
            result.Ended = true;
        else
            result.Stalled = !(Flags() & kAlSplitSlave);
    }
    return result;
}

// control side
TAlActive TAlSplitter::Activity() const
{
    return EndReached() ? alaStopped : alaPlaying;
}

// ---------------------------------------------------------------- matrices

// control side
void AlDefaultMatrix(uint32_t iIn, uint32_t iOut, float* oMatrix)
{
    // Cells are ordered by output, then input, as Accumulate reads them. The cases below are tried
    // in turn and each returns, so equal channel counts give the identity before a special layout
    // is considered.
    std::fill_n(oMatrix, size_t(iIn) * iOut, 0.0f);
    // control side
    auto set = [&](uint32_t o, uint32_t i, float gain) { oMatrix[size_t(o) * iIn + i] = gain; };
    if (iIn == iOut) {
        for (uint32_t c = 0; c < iIn; ++c)
            set(c, c, 1.0f);
        return;
    }
    if (iIn == 1) {
        for (uint32_t o = 0; o < iOut; ++o)
            set(o, 0, 1.0f);
        return;
    }
    if (iOut == 1) {
        // The average of the inputs: six channels weigh 1/6 each, so the sum stays within full
        // scale.
        for (uint32_t i = 0; i < iIn; ++i)
            set(0, i, 1.0f / float(iIn));
        return;
    }
    // The pair is repeated at the back: left feeds outputs 0 and 2, right feeds 1 and 3.
    if (iIn == 2 && iOut == 4) {
        set(0, 0, 1.0f);
        set(1, 1, 1.0f);
        set(2, 0, 1.0f);
        set(3, 1, 1.0f);
        return;
    }
    if (iOut == 2 && iIn >= 3 && iIn <= 8) {
        // Fronts at full weight, centre and surrounds at -3 dB, LFE left
        // out; each output's weights sum to 1 so a full-scale mix never clips.
        constexpr float cSide = 0.70710678f;
        std::vector<float> left(iIn, 0.0f), right(iIn, 0.0f);
        left[0] = right[1] = 1.0f;
        // Four channels are two pairs without a centre; with three or with five and more, index 2
        // is the centre and goes to both sides.
        if (iIn == 4) {
            left[2] = right[3] = cSide;
        } else {
            left[2] = right[2] = cSide; // centre
            // From six channels on index 3 is the LFE, so the surrounds start at 4; five channels
            // have none and start at 3.
            const uint32_t firstSurround = iIn == 5 ? 3 : 4;
            for (uint32_t i = firstSurround; i + 1 < iIn; i += 2) {
                left[i] = cSide;
                right[i + 1] = cSide;
            }
        }
        float leftSum = 0.0f, rightSum = 0.0f;
        for (uint32_t i = 0; i < iIn; ++i) {
            leftSum += left[i];
            rightSum += right[i];
        }
        // For six channels each side sums to 1 + 0.7071 + 0.7071 = 2.4142, which makes the front
        // 0.4142 and the centre and surround 0.2929 each.
        for (uint32_t i = 0; i < iIn; ++i) {
            set(0, i, left[i] / leftSum);
            set(1, i, right[i] / rightSum);
        }
        return;
    }
    // Other layouts go channel by channel: two into six leaves outputs 2 to 5 silent, and six into
    // four drops the last two inputs.
    for (uint32_t c = 0; c < std::min(iIn, iOut); ++c)
        set(c, c, 1.0f);
}
