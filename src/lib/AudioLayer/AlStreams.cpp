#include "AudioLayer/AlStreams.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr uint32_t cSeekWaitMs = 200;
// Tries of an offline render at a fill gate the worker held a moment.
constexpr int cGateRetries = 2;

// control side
uint32_t ChunksFor(uint32_t iBufferMs, uint32_t iRate)
{
    const uint64_t frames = uint64_t(iBufferMs) * iRate / 1000;
    return std::max<uint32_t>(4, static_cast<uint32_t>((frames + kAlDecodeChunkFrames - 1) / kAlDecodeChunkFrames));
}

// Waits, at most cSeekWaitMs, for the worker to report iDone, woken by its
// write signal; a closed stream ends the wait.
// control side
template <class P>
void WaitForWorker(std::atomic<uint32_t>& iSignal, const std::atomic<bool>& iClosed, P&& iDone)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cSeekWaitMs);
    while (!iDone() && !iClosed.load() && std::chrono::steady_clock::now() < deadline) {
        const uint32_t signal = iSignal.load(std::memory_order_acquire);
        if (iDone())
            break;
        AlFutexWait(iSignal, signal, 5);
    }
}

} // namespace

// ---------------------------------------------------------------- feeder

// control side
TAlDecodeFeeder::TAlDecodeFeeder(TAlDecodeStream* iStream) : fStream(iStream) {}

// control side
bool TAlDecodeFeeder::Fill()
{
    return fStream->Fill(UINT32_MAX, true);
}

// ---------------------------------------------------------------- decoded stream

// control side
TAlDecodeStream::TAlDecodeStream(std::unique_ptr<TAlDecoder> iDecoder, uint32_t iFlags, std::string iLocation, uint32_t iBufferMs)
    : TAlChannel(alkFile, iDecoder->Rate(), iDecoder->Channels(), iFlags), fDecoder(std::move(iDecoder)),
      fLocation(std::move(iLocation)), fLength(fDecoder->LengthFrames()), fSourceRate(fDecoder->SourceRate()),
      fFormat(fDecoder->FormatName()), fTags(fDecoder->Tags()), fFillTarget(ChunksFor(iBufferMs, fDecoder->Rate())),
      fCapacity(2 * fFillTarget), fChunks(fCapacity),
      fData(new float[size_t(fCapacity) * kAlDecodeChunkFrames * fDecoder->Channels()])
{
}

// control side
void TAlDecodeStream::Start(bool iDedicated)
{
    fFillsOffline = !iDedicated && !fDecoder->UserSource();
    auto feeder = TAlRef<TAlDecodeFeeder>::Adopt(new TAlDecodeFeeder(this));
    fFeeder = feeder.Get();
    TAlRuntime::Get()->Workers().Add(feeder, iDedicated);
}

// control side
void TAlDecodeStream::Shutdown()
{
    fClosed.store(true);
    fDecoder->RequestAbort();
    if (fFeeder) {
        TAlRuntime::Get()->Workers().Remove(fFeeder);
        fFeeder = nullptr;
    }
}

// control side
TAlDecodeStream::TLoop TAlDecodeStream::CurrentLoop() const noexcept
{
    TLoop loop;
    loop.On = Flags() & kAlStreamLoop;
    loop.Start = std::max<int64_t>(0, fLoopStart.load());
    loop.End = fLoopEnd.load();
    if (loop.End < 0)
        loop.End = fLength;
    return loop;
}

// control side
int64_t TAlDecodeStream::NextAfter(const TChunk& iChunk, const TLoop& iLoop) noexcept
{
    const int64_t end = iChunk.Start + iChunk.Frames;
    if (iLoop.On && (iChunk.SourceEnd || (iLoop.End >= 0 && end >= iLoop.End)))
        return iLoop.Start;
    return iChunk.SourceEnd ? cNoNext : end;
}

// control side
uint32_t TAlDecodeStream::ReadChunk(float* oData, int64_t iStart, bool& oEnd, bool& oSourceEnd)
{
    const TLoop loop = CurrentLoop();
    uint32_t limit = kAlDecodeChunkFrames;
    if (loop.On && loop.End > iStart)
        limit = static_cast<uint32_t>(std::min<int64_t>(limit, loop.End - iStart));
    const uint32_t frames = fDecoder->Read(oData, limit, oEnd, true);
    oSourceEnd = oEnd;
    const bool atLoopEnd = loop.On && (oEnd || (loop.End >= 0 && iStart + frames >= loop.End));
    // A loop that would produce nothing plays to the end instead.
    if (atLoopEnd && (frames > 0 || iStart != loop.Start) && fDecoder->Seek(loop.Start))
        oEnd = false;
    return frames;
}

// control side
bool TAlDecodeStream::ApplyLoopChange(uint64_t iWord)
{
    if (IsSplice(iWord) && fPlayedEpoch.load(std::memory_order_acquire) != EpochOf(iWord))
        return false;
    const TLoop loop = CurrentLoop();
    const uint64_t read = fRead.load(std::memory_order_acquire);
    const uint64_t write = fWrite.load(std::memory_order_relaxed);
    if (write == fEpochStartWrite)
        return true; // nothing decoded yet in this epoch
    // The render may sit right after the last chunk: its boundary counts too.
    uint64_t first = std::max(read, fEpochStartWrite);
    if (first >= write)
        first = write - 1;
    for (uint64_t i = first; i < write; ++i) {
        const TChunk& chunk = ChunkAt(i);
        if (i >= read && loop.On && loop.End > chunk.Start && loop.End < chunk.Start + chunk.Frames)
            return Splice(iWord, i, static_cast<uint32_t>(loop.End - chunk.Start), loop.Start);
        const int64_t decoded = chunk.End ? cNoNext
            : i + 1 < write                ? ChunkAt(i + 1).Start
            : fProducerEnd                 ? cNoNext
                                           : fDecoder->PositionFrames();
        const int64_t wanted = NextAfter(chunk, loop);
        if (wanted != decoded)
            return Splice(iWord, i, chunk.Frames, wanted);
    }
    return true;
}

// control side
bool TAlDecodeStream::Splice(uint64_t iWord, uint64_t iChunk, uint32_t iOffset, int64_t iNext)
{
    fSpliceChunk.store(iChunk, std::memory_order_relaxed);
    fSpliceOffset.store(iOffset, std::memory_order_relaxed);
    uint64_t expected = iWord;
    const uint64_t spliced = (uint64_t(fProducerEpoch + 1) << 1) | 1u;
    if (!fEpochWord.compare_exchange_strong(expected, spliced, std::memory_order_acq_rel))
        return false; // a seek came first; it starts afresh under the new loop
    fProducerEpoch += 1;
    fEpochStartWrite = fWrite.load(std::memory_order_relaxed);
    fProducerEnd = false;
    fEndChunkPending = iNext == cNoNext || !fDecoder->Seek(iNext);
    fEndChunkStart = iNext == cNoNext ? ChunkAt(iChunk).Start + iOffset : iNext;
    return true;
}

// control side
bool TAlDecodeStream::Fill(uint32_t iMaxChunks, bool iByWorker)
{
    if (fFillGate.exchange(true, std::memory_order_acquire))
        return false;
    const bool worked = FillExclusive(iMaxChunks, iByWorker);
    fFillGate.store(false, std::memory_order_release);
    return worked;
}

// control side
bool TAlDecodeStream::ReaderDecodes() const noexcept
{
    return fFillsOffline && fReadOffline.load(std::memory_order_seq_cst)
        && fWakeAt.load(std::memory_order_seq_cst) == UINT64_MAX;
}

// control side
bool TAlDecodeStream::FillExclusive(uint32_t iMaxChunks, bool iByWorker)
{
    if (fClosed.load())
        return false;
    bool worked = false;
    const uint32_t generation = fLoopGeneration.load(std::memory_order_acquire);
    const uint64_t word = fEpochWord.load(std::memory_order_acquire);
    bool loopApplied = false;
    if (EpochOf(word) != fProducerEpoch) {
        // A seek: all that is decoded from here follows the current loop.
        fProducerEpoch = EpochOf(word);
        fEpochStartWrite = fWrite.load(std::memory_order_relaxed);
        fEndChunkPending = false;
        fProducerEnd = !fDecoder->Seek(fSeekTarget.load());
        loopApplied = true;
        worked = true;
    } else if (generation != fSeenLoopGeneration) {
        // Not applied: looked at again on the worker's next round.
        loopApplied = ApplyLoopChange(word);
        worked = loopApplied;
    }
    if (loopApplied)
        fSeenLoopGeneration = generation;
    if (fTakenLoopGeneration.load(std::memory_order_relaxed) != generation) {
        fTakenLoopGeneration.store(generation, std::memory_order_release);
        fWriteSignal.fetch_add(1, std::memory_order_seq_cst);
        AlFutexWakeAll(fWriteSignal);
    }
    const uint32_t epoch = fProducerEpoch;
    uint32_t produced = 0;
    for (int guard = 0; !fClosed.load() && guard < 1024; ++guard) {
        if (produced >= iMaxChunks) {
            // This filler stops here (an offline render that took what it
            // needed): the worker may be woken for the rest.
            fFillerIdle.store(true, std::memory_order_seq_cst);
            break;
        }
        // An offline render that decodes in place goes through the ring in
        // well under a millisecond: a worker filling beside it only holds
        // the fill gate when the render runs dry, and the render then waits
        // for a thread that on a busy machine waits for a CPU. Looked at
        // per chunk, so a reader that turned offline meanwhile gets the
        // stream after at most one chunk.
        if (iByWorker && ReaderDecodes()) {
            fFillerIdle.store(true, std::memory_order_seq_cst);
            break;
        }
        const uint64_t write = fWrite.load(std::memory_order_relaxed);
        const uint64_t read = fRead.load(std::memory_order_acquire);
        // While an offline reader waits, or reads at all (it outruns real
        // time), the whole ring may fill: the worker keeps decoding while
        // that reader is being woken or mixes what it has.
        const uint64_t target = fWakeAt.load(std::memory_order_relaxed) == UINT64_MAX
                                        && !fReadOffline.load(std::memory_order_relaxed)
                                    ? fFillTarget
                                    : fCapacity;
        if (fProducerEnd || write - read >= fCapacity || write - std::max(read, fEpochStartWrite) >= target) {
            // An offline reader wakes the workers only while this is set;
            // look once more in case it made room just before.
            fFillerIdle.store(true, std::memory_order_seq_cst);
            if (fProducerEnd || fRead.load(std::memory_order_seq_cst) == read)
                break;
            continue;
        }
        fFillerIdle.store(false, std::memory_order_relaxed);
        if (EpochOf(fEpochWord.load(std::memory_order_acquire)) != epoch)
            return true;
        TChunk& chunk = ChunkAt(write);
        chunk.Epoch = epoch;
        bool end = false;
        bool sourceEnd = false;
        if (fEndChunkPending) {
            chunk.Start = fEndChunkStart;
            chunk.Frames = 0;
            end = true;
            fEndChunkPending = false;
        } else {
            chunk.Start = fDecoder->PositionFrames();
            chunk.Frames = ReadChunk(ChunkData(write), chunk.Start, end, sourceEnd);
        }
        chunk.End = end;
        chunk.SourceEnd = sourceEnd;
        if (chunk.Frames == 0 && !end)
            continue;
        fWrite.store(write + 1, std::memory_order_release);
        fProducedEpoch.store(epoch, std::memory_order_release);
        fWriteSignal.fetch_add(1, std::memory_order_seq_cst);
        if (end || write + 1 >= fWakeAt.load(std::memory_order_seq_cst))
            AlFutexWakeAll(fWriteSignal);
        fProducerEnd = end;
        worked = true;
        ++produced;
        TakeMeta();
    }
    TakeMeta();
    return worked;
}

// control side
void TAlDecodeStream::TakeMeta()
{
    std::string meta;
    if (!fDecoder->TakeNewMeta(meta))
        return;
    {
        std::lock_guard lock(fMetaLock);
        fMeta = meta;
    }
    RaiseSyncs(alsMeta, 0);
}

// render path
void TAlDecodeStream::SwitchEpoch(uint32_t iEpoch) noexcept
{
    fRenderEpoch = iEpoch;
    fSplicePending = false;
    fPlayedEpoch.store(iEpoch, std::memory_order_release);
}

// render path
void TAlDecodeStream::FollowEpoch() noexcept
{
    const uint64_t word = fEpochWord.load(std::memory_order_acquire);
    const uint32_t epoch = EpochOf(word);
    if (epoch == fRenderEpoch || (fSplicePending && epoch == fPendingEpoch))
        return;
    if (!IsSplice(word)) {
        SwitchEpoch(epoch);
        return;
    }
    // A splice always continues the epoch before it; that one, if not
    // reached yet, was a seek and applies at once.
    if (epoch - 1 != fRenderEpoch)
        SwitchEpoch(epoch - 1);
    fSplicePending = true;
    fPendingEpoch = epoch;
    fPendingChunk = fSpliceChunk.load(std::memory_order_relaxed);
    fPendingOffset = fSpliceOffset.load(std::memory_order_relaxed);
}

// render path
TAlRenderResult TAlDecodeStream::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    const uint32_t channels = Channels();
    const bool offline = AlRenderMayWait();
    if (fReadOffline.load(std::memory_order_relaxed) != offline)
        fReadOffline.store(offline, std::memory_order_seq_cst);
    int gateRetries = 0;
    while (result.Frames < iFrames) {
        const uint32_t signal = fWriteSignal.load(std::memory_order_acquire);
        const uint64_t write = fWrite.load(std::memory_order_acquire);
        // Read after the write count, so no chunk seen belongs to an epoch
        // not followed yet.
        FollowEpoch();
        const uint64_t seenWord = fEpochWord.load(std::memory_order_acquire);
        uint64_t read = fRead.load(std::memory_order_relaxed);
        // At (or, when the splice came late, past) its point: on to the new epoch.
        if (fSplicePending && (read > fPendingChunk || (read == fPendingChunk && fChunkOffset >= fPendingOffset)))
            SwitchEpoch(fPendingEpoch);
        while (read < write && ChunkAt(read).Epoch != fRenderEpoch) {
            ++read;
            fChunkOffset = 0;
        }
        fRead.store(read, std::memory_order_release);
        if (read == write) {
            if (fEndedEpoch.load(std::memory_order_acquire) == fRenderEpoch) {
                result.Ended = true;
                break;
            }
            if (!offline) {
                result.Stalled = true;
                break;
            }
            const uint64_t needed = (iFrames - result.Frames + kAlDecodeChunkFrames - 1) / kAlDecodeChunkFrames;
            const uint64_t batch = std::max<uint64_t>(1, std::min<uint64_t>(needed, fFillTarget - 1));
            // Offline: decode on this thread when no worker is at it, which
            // spares the handoff between threads. Pulled directly it fills
            // the ring; in a mixer it decodes what this pull needs. Waking
            // the worker instead and waiting for it (or waking it to decode
            // on while this thread mixes) made a handoff of every few
            // chunks, and on a busy machine each one cost more than the
            // decode itself: the worker leaves the stream to this thread.
            if (fFillsOffline) {
                if (Fill(AlRenderDepth() == 1 ? UINT32_MAX : uint32_t(batch), false))
                    continue;
                // The worker looks in on its period and lets go of a stream
                // decoded here at once: met at that moment, try again rather
                // than wait for a batch it will not decode.
                if (gateRetries < cGateRetries && !fFillGate.load(std::memory_order_acquire)) {
                    ++gateRetries;
                    continue;
                }
            }
            // Else wait for a batch of chunks, not each single one, so
            // that the decoder and this thread do not switch per chunk.
            fWakeAt.store(read + batch, std::memory_order_seq_cst);
            // The worker decodes on by itself unless it stopped at a full ring.
            fRead.store(read, std::memory_order_seq_cst);
            if (fFillerIdle.load(std::memory_order_seq_cst))
                TAlRuntime::Get()->Workers().Wake();
            for (uint32_t seen = signal;; seen = fWriteSignal.load(std::memory_order_seq_cst)) {
                const uint64_t written = fWrite.load(std::memory_order_acquire);
                if (written - read >= batch || (written > read && ChunkAt(written - 1).End) || fClosed.load()
                    || fEpochWord.load(std::memory_order_acquire) != seenWord)
                    break;
                AlFutexWait(fWriteSignal, seen, 10);
            }
            fWakeAt.store(UINT64_MAX, std::memory_order_relaxed);
            if (fClosed.load())
                break;
            continue;
        }
        const TChunk& chunk = ChunkAt(read);
        const bool spliceHere = fSplicePending && read == fPendingChunk;
        const uint32_t limit = spliceHere ? std::min(chunk.Frames, fPendingOffset) : chunk.Frames;
        const uint32_t take = std::min(limit - fChunkOffset, iFrames - result.Frames);
        std::memcpy(oBuffer + size_t(result.Frames) * channels,
                    ChunkData(read) + size_t(fChunkOffset) * channels, size_t(take) * channels * sizeof(float));
        const int64_t from = chunk.Start + fChunkOffset;
        FirePositionSyncs(from, from + take);
        fChunkOffset += take;
        result.Frames += take;
        fPosition.store(from + take, std::memory_order_release);
        if (spliceHere && fChunkOffset >= limit)
            continue; // the rest of this chunk is replaced by the splice
        if (fChunkOffset >= chunk.Frames) {
            const bool end = chunk.End;
            fChunkOffset = 0;
            fRead.store(read + 1, std::memory_order_seq_cst);
            // Offline the render outruns the workers' period by far: it
            // asks for the refill once half the buffered audio is gone, so
            // a worker decodes while this thread mixes, not only after the
            // ring ran dry (the real-time path never wakes anyone).
            // A stream this thread decodes itself is not handed over.
            if (!end && offline && !fFillsOffline && fFillerIdle.load(std::memory_order_seq_cst)
                && write - (read + 1) <= fCapacity / 2)
                TAlRuntime::Get()->Workers().Wake();
            if (end) {
                fEndedEpoch.store(fRenderEpoch, std::memory_order_release);
                result.Ended = true;
                break;
            }
        }
    }
    return result;
}

// control side
void TAlDecodeStream::FillInfo(TAlChannelInfo& oInfo) const
{
    TAlChannel::FillInfo(oInfo);
    oInfo.OriginalRate = fSourceRate;
    oInfo.Format = fFormat;
    oInfo.FileName = fLocation;
}

// control side
uint32_t TAlDecodeStream::BeginSeek(int64_t iFrame)
{
    fSeekTarget.store(iFrame);
    uint64_t word = fEpochWord.load(std::memory_order_acquire);
    while (!fEpochWord.compare_exchange_weak(word, uint64_t(EpochOf(word) + 1) << 1, std::memory_order_acq_rel))
        ;
    fPosition.store(iFrame, std::memory_order_release);
    return EpochOf(word) + 1;
}

// control side
TAlError TAlDecodeStream::SetPositionUnpulled(int64_t iFrame)
{
    if (iFrame < 0 || (fLength >= 0 && iFrame > fLength))
        return alePosition;
    // Every chunk written so far belongs to an earlier position. With no
    // render to skip them they would hold the ring full, and the decoder
    // could not write the new position's audio (a second seek in a row
    // used to wait out its whole time limit).
    const uint64_t written = fWrite.load(std::memory_order_acquire);
    BeginSeek(iFrame);
    if (fRead.load(std::memory_order_relaxed) < written) {
        fChunkOffset = 0;
        fRead.store(written, std::memory_order_seq_cst);
    }
    TAlRuntime::Get()->Workers().Wake();
    return aleOk;
}

// control side
TAlError TAlDecodeStream::SetPositionFrames(int64_t iFrame)
{
    if (iFrame < 0 || (fLength >= 0 && iFrame > fLength))
        return alePosition;
    const uint32_t epoch = BeginSeek(iFrame);
    TAlRuntime::Get()->Workers().Wake();
    // Give the worker a moment so a playing stream resumes without a gap.
    fWakeAt.store(0, std::memory_order_seq_cst);
    // control side
    WaitForWorker(fWriteSignal, fClosed, [&] { return fProducedEpoch.load(std::memory_order_acquire) == epoch; });
    fWakeAt.store(UINT64_MAX, std::memory_order_relaxed);
    return aleOk;
}

// control side
TAlActive TAlDecodeStream::Activity() const
{
    const uint32_t epoch = EpochOf(fEpochWord.load(std::memory_order_acquire));
    if (fEndedEpoch.load(std::memory_order_acquire) == epoch)
        return alaStopped;
    if (fRead.load() == fWrite.load() && fProducedEpoch.load() == epoch)
        return alaStalled;
    return alaPlaying;
}

// control side
std::string TAlDecodeStream::Meta() const
{
    std::lock_guard lock(fMetaLock);
    return fMeta;
}

// control side
TAlError TAlDecodeStream::SetLoop(int64_t iStart, int64_t iEnd)
{
    if (iStart < 0 || (iEnd >= 0 && iEnd <= iStart) || (fLength >= 0 && iStart >= fLength))
        return alePosition;
    fLoopStart.store(iStart);
    fLoopEnd.store(iEnd);
    ApplyLoopSoon();
    return aleOk;
}

// control side
void TAlDecodeStream::LoopChanged()
{
    ApplyLoopSoon();
}

// control side
void TAlDecodeStream::ApplyLoopSoon()
{
    const uint32_t generation = fLoopGeneration.fetch_add(1, std::memory_order_acq_rel) + 1;
    TAlRuntime::Get()->Workers().Wake();
    WaitForWorker(fWriteSignal, fClosed,
                  // control side
                  [&] { return int32_t(fTakenLoopGeneration.load(std::memory_order_acquire) - generation) >= 0; });
}

// ---------------------------------------------------------------- procedure stream

// control side
TAlProcStream::TAlProcStream(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, TAlStreamProc iProc, void* iUser)
    : TAlChannel(alkProc, iRate, iChannels, iFlags), fProc(iProc), fUser(iUser)
{
}

// render path
TAlRenderResult TAlProcStream::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    if (fEnded) {
        result.Ended = true;
        return result;
    }
    const uint32_t answer = fProc(Handle(), oBuffer, iFrames, fUser);
    result.Frames = std::min(answer & ~kAlStreamProcEnd, iFrames);
    AdvancePosition(fPosition, result.Frames);
    if (answer & kAlStreamProcEnd) {
        fEnded = true;
        result.Ended = true;
    } else if (result.Frames < iFrames) {
        result.Stalled = true;
    }
    return result;
}

// ---------------------------------------------------------------- push stream

// control side
TAlPushStream::TAlPushStream(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, uint32_t iBufferMs)
    : TAlChannel(alkPush, iRate, iChannels, iFlags),
      fRing(std::max<size_t>(kAlBlockFrames, size_t(iBufferMs) * iRate / 1000) * iChannels)
{
}

// control side
int64_t TAlPushStream::Put(const float* iSamples, size_t iCount, bool iEnd, TAlError& oError)
{
    if (fEndMarked.load()) {
        oError = aleEnded;
        return -1;
    }
    if (iCount > fRing.Writable()) {
        oError = aleBusy;
        return -1;
    }
    fRing.Write(iSamples, iCount);
    if (iEnd)
        fEndMarked.store(true, std::memory_order_release);
    oError = aleOk;
    return static_cast<int64_t>(fRing.Readable());
}

// render path
TAlRenderResult TAlPushStream::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    const bool endMarked = fEndMarked.load(std::memory_order_acquire);
    const size_t samples = fRing.Read(oBuffer, size_t(iFrames) * Channels());
    result.Frames = static_cast<uint32_t>(samples / Channels());
    AdvancePosition(fPosition, result.Frames);
    if (result.Frames < iFrames) {
        if (endMarked && fRing.Readable() == 0)
            result.Ended = true;
        else
            result.Stalled = true;
    }
    return result;
}

// control side
TAlActive TAlPushStream::Activity() const
{
    if (fRing.Readable() > 0)
        return alaPlaying;
    return fEndMarked.load() ? alaStopped : alaStalled;
}
