#include "AudioLayer/AlStreams.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr uint32_t cSeekWaitMs = 200;

uint32_t ChunksFor(uint32_t iBufferMs, uint32_t iRate)
{
    const uint64_t frames = uint64_t(iBufferMs) * iRate / 1000;
    return std::max<uint32_t>(4, static_cast<uint32_t>((frames + kAlBlockFrames - 1) / kAlBlockFrames));
}

} // namespace

// ---------------------------------------------------------------- feeder

TAlDecodeFeeder::TAlDecodeFeeder(TAlDecodeStream* iStream) : fStream(iStream) {}

bool TAlDecodeFeeder::Fill()
{
    return fStream->Fill();
}

// ---------------------------------------------------------------- decoded stream

TAlDecodeStream::TAlDecodeStream(std::unique_ptr<TAlDecoder> iDecoder, uint32_t iFlags, std::string iLocation, uint32_t iBufferMs)
    : TAlChannel(alkFile, iDecoder->Rate(), iDecoder->Channels(), iFlags), fDecoder(std::move(iDecoder)),
      fLocation(std::move(iLocation)), fLength(fDecoder->LengthFrames()), fSourceRate(fDecoder->SourceRate()),
      fFormat(fDecoder->FormatName()), fTags(fDecoder->Tags()), fFillTarget(ChunksFor(iBufferMs, fDecoder->Rate())),
      fCapacity(2 * fFillTarget), fChunks(fCapacity),
      fData(new float[size_t(fCapacity) * kAlBlockFrames * fDecoder->Channels()])
{
}

void TAlDecodeStream::Start(bool iDedicated)
{
    auto feeder = TAlRef<TAlDecodeFeeder>::Adopt(new TAlDecodeFeeder(this));
    fFeeder = feeder.Get();
    TAlRuntime::Get()->Workers().Add(feeder, iDedicated);
}

void TAlDecodeStream::Shutdown()
{
    fClosed.store(true);
    fDecoder->RequestAbort();
    if (fFeeder) {
        TAlRuntime::Get()->Workers().Remove(fFeeder);
        fFeeder = nullptr;
    }
}

uint32_t TAlDecodeStream::ReadChunk(float* oData, int64_t iStart, bool& oEnd)
{
    const bool loop = Flags() & kAlStreamLoop;
    uint32_t limit = kAlBlockFrames;
    int64_t loopEnd = -1;
    if (loop) {
        loopEnd = fLoopEnd.load();
        if (loopEnd < 0)
            loopEnd = fLength;
        if (loopEnd > iStart)
            limit = static_cast<uint32_t>(std::min<int64_t>(limit, loopEnd - iStart));
    }
    uint32_t frames = fDecoder->Read(oData, limit, oEnd);
    const bool atLoopEnd = loop && (oEnd || (loopEnd >= 0 && iStart + frames >= loopEnd));
    if (atLoopEnd) {
        const int64_t loopStart = std::max<int64_t>(0, fLoopStart.load());
        // A loop that would produce nothing plays to the end instead.
        if ((frames > 0 || iStart != loopStart) && fDecoder->Seek(loopStart))
            oEnd = false;
    }
    return frames;
}

bool TAlDecodeStream::Fill()
{
    if (fClosed.load())
        return false;
    bool worked = false;
    const uint32_t epoch = fSeekEpoch.load(std::memory_order_acquire);
    if (epoch != fProducerEpoch) {
        fProducerEpoch = epoch;
        fEpochStartWrite = fWrite.load(std::memory_order_relaxed);
        fProducerEnd = !fDecoder->Seek(fSeekTarget.load());
        worked = true;
    }
    for (int guard = 0; !fClosed.load() && guard < 1024; ++guard) {
        const uint64_t write = fWrite.load(std::memory_order_relaxed);
        const uint64_t read = fRead.load(std::memory_order_acquire);
        if (fProducerEnd || write - read >= fCapacity || write - std::max(read, fEpochStartWrite) >= fFillTarget)
            break;
        if (fSeekEpoch.load(std::memory_order_acquire) != epoch)
            return true;
        TChunk& chunk = ChunkAt(write);
        chunk.Start = fDecoder->PositionFrames();
        chunk.Epoch = epoch;
        bool end = false;
        chunk.Frames = ReadChunk(ChunkData(write), chunk.Start, end);
        chunk.End = end;
        if (chunk.Frames == 0 && !end)
            continue;
        fWrite.store(write + 1, std::memory_order_release);
        fProducedEpoch.store(epoch, std::memory_order_release);
        fWriteSignal.fetch_add(1, std::memory_order_seq_cst);
        if (end || write + 1 >= fWakeAt.load(std::memory_order_seq_cst))
            AlFutexWakeAll(fWriteSignal);
        fProducerEnd = end;
        worked = true;
        TakeMeta();
    }
    TakeMeta();
    return worked;
}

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

TAlRenderResult TAlDecodeStream::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    uint32_t epoch = fSeekEpoch.load(std::memory_order_acquire);
    const uint32_t channels = Channels();
    while (result.Frames < iFrames) {
        const uint32_t signal = fWriteSignal.load(std::memory_order_acquire);
        uint64_t read = fRead.load(std::memory_order_relaxed);
        const uint64_t write = fWrite.load(std::memory_order_acquire);
        while (read < write && ChunkAt(read).Epoch != epoch) {
            ++read;
            fChunkOffset = 0;
        }
        fRead.store(read, std::memory_order_release);
        if (read == write) {
            if (fEndedEpoch.load(std::memory_order_acquire) == epoch) {
                result.Ended = true;
                break;
            }
            if (!AlRenderMayWait()) {
                result.Stalled = true;
                break;
            }
            // Offline: wait for a batch of chunks, not each single one, so
            // that the decoder and this thread do not switch per chunk.
            const uint64_t needed = (iFrames - result.Frames + kAlBlockFrames - 1) / kAlBlockFrames;
            const uint64_t batch = std::max<uint64_t>(1, std::min<uint64_t>(needed, fFillTarget / 2));
            fWakeAt.store(read + batch, std::memory_order_seq_cst);
            TAlRuntime::Get()->Workers().Wake();
            for (uint32_t seen = signal;; seen = fWriteSignal.load(std::memory_order_seq_cst)) {
                const uint64_t written = fWrite.load(std::memory_order_acquire);
                if (written - read >= batch || (written > read && ChunkAt(written - 1).End) || fClosed.load()
                    || fSeekEpoch.load(std::memory_order_acquire) != epoch)
                    break;
                AlFutexWait(fWriteSignal, seen, 10);
            }
            fWakeAt.store(UINT64_MAX, std::memory_order_relaxed);
            if (fClosed.load())
                break;
            epoch = fSeekEpoch.load(std::memory_order_acquire);
            continue;
        }
        const TChunk& chunk = ChunkAt(read);
        const uint32_t take = std::min(chunk.Frames - fChunkOffset, iFrames - result.Frames);
        std::memcpy(oBuffer + size_t(result.Frames) * channels,
                    ChunkData(read) + size_t(fChunkOffset) * channels, size_t(take) * channels * sizeof(float));
        const int64_t from = chunk.Start + fChunkOffset;
        FirePositionSyncs(from, from + take);
        fChunkOffset += take;
        result.Frames += take;
        fPosition.store(from + take, std::memory_order_release);
        if (fChunkOffset >= chunk.Frames) {
            const bool end = chunk.End;
            fChunkOffset = 0;
            fRead.store(read + 1, std::memory_order_release);
            if (end) {
                fEndedEpoch.store(epoch, std::memory_order_release);
                result.Ended = true;
                break;
            }
        }
    }
    return result;
}

void TAlDecodeStream::FillInfo(TAlChannelInfo& oInfo) const
{
    TAlChannel::FillInfo(oInfo);
    oInfo.OriginalRate = fSourceRate;
    oInfo.Format = fFormat;
    oInfo.FileName = fLocation;
}

TAlError TAlDecodeStream::SetPositionFrames(int64_t iFrame)
{
    if (iFrame < 0 || (fLength >= 0 && iFrame > fLength))
        return alePosition;
    fSeekTarget.store(iFrame);
    const uint32_t epoch = fSeekEpoch.fetch_add(1, std::memory_order_acq_rel) + 1;
    fPosition.store(iFrame, std::memory_order_release);
    TAlRuntime::Get()->Workers().Wake();
    // Give the worker a moment so a playing stream resumes without a gap.
    fWakeAt.store(0, std::memory_order_seq_cst);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cSeekWaitMs);
    while (fProducedEpoch.load(std::memory_order_acquire) != epoch && !fClosed.load()
           && std::chrono::steady_clock::now() < deadline) {
        const uint32_t signal = fWriteSignal.load(std::memory_order_acquire);
        if (fProducedEpoch.load(std::memory_order_acquire) == epoch)
            break;
        AlFutexWait(fWriteSignal, signal, 5);
    }
    fWakeAt.store(UINT64_MAX, std::memory_order_relaxed);
    return aleOk;
}

TAlActive TAlDecodeStream::Activity() const
{
    const uint32_t epoch = fSeekEpoch.load(std::memory_order_acquire);
    if (fEndedEpoch.load(std::memory_order_acquire) == epoch)
        return alaStopped;
    if (fRead.load() == fWrite.load() && fProducedEpoch.load() == epoch)
        return alaStalled;
    return alaPlaying;
}

std::string TAlDecodeStream::Meta() const
{
    std::lock_guard lock(fMetaLock);
    return fMeta;
}

TAlError TAlDecodeStream::SetLoop(int64_t iStart, int64_t iEnd)
{
    if (iStart < 0 || (iEnd >= 0 && iEnd <= iStart) || (fLength >= 0 && iStart >= fLength))
        return alePosition;
    fLoopStart.store(iStart);
    fLoopEnd.store(iEnd);
    return aleOk;
}

// ---------------------------------------------------------------- procedure stream

TAlProcStream::TAlProcStream(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, TAlStreamProc iProc, void* iUser)
    : TAlChannel(alkProc, iRate, iChannels, iFlags), fProc(iProc), fUser(iUser)
{
}

TAlRenderResult TAlProcStream::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    if (fEnded) {
        result.Ended = true;
        return result;
    }
    const uint32_t answer = fProc(Handle(), oBuffer, iFrames, fUser);
    result.Frames = std::min(answer & ~kAlStreamProcEnd, iFrames);
    const int64_t from = fPosition.load(std::memory_order_relaxed);
    FirePositionSyncs(from, from + result.Frames);
    fPosition.store(from + result.Frames, std::memory_order_release);
    if (answer & kAlStreamProcEnd) {
        fEnded = true;
        result.Ended = true;
    } else if (result.Frames < iFrames) {
        result.Stalled = true;
    }
    return result;
}

// ---------------------------------------------------------------- push stream

TAlPushStream::TAlPushStream(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, uint32_t iBufferMs)
    : TAlChannel(alkPush, iRate, iChannels, iFlags),
      fRing(std::max<size_t>(kAlBlockFrames, size_t(iBufferMs) * iRate / 1000) * iChannels)
{
}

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

TAlRenderResult TAlPushStream::Produce(float* oBuffer, uint32_t iFrames) noexcept
{
    TAlRenderResult result;
    const bool endMarked = fEndMarked.load(std::memory_order_acquire);
    const size_t samples = fRing.Read(oBuffer, size_t(iFrames) * Channels());
    result.Frames = static_cast<uint32_t>(samples / Channels());
    const int64_t from = fPosition.load(std::memory_order_relaxed);
    FirePositionSyncs(from, from + result.Frames);
    fPosition.store(from + result.Frames, std::memory_order_release);
    if (result.Frames < iFrames) {
        if (endMarked && fRing.Readable() == 0)
            result.Ended = true;
        else
            result.Stalled = true;
    }
    return result;
}

TAlActive TAlPushStream::Activity() const
{
    if (fRing.Readable() > 0)
        return alaPlaying;
    return fEndMarked.load() ? alaStopped : alaStalled;
}
