#pragma once

// Source channels: decoded streams (files, user sources, URLs) filled by
// decode workers, stream procedures and pushed data.

#include "AudioLayer/AlDecoder.h"
#include "AudioLayer/AlRuntime.h"

#include <memory>
#include <mutex>

class TAlDecodeStream;

// Frames per chunk handed from a decode worker to the render path: several
// codec frames, so the handoff costs little per frame.
constexpr uint32_t kAlDecodeChunkFrames = 4096;

// The worker's handle on a decoded stream.
class TAlDecodeFeeder : public TAlWorkItem {
public:
    explicit TAlDecodeFeeder(TAlDecodeStream* iStream);
    bool Fill() override;

private:
    TAlRef<TAlDecodeStream> fStream;
};

// Decoded audio travels from the worker to the render path in chunks of a
// single-producer single-consumer ring; each chunk carries its position and
// the epoch it belongs to, so a seek never waits for the render path:
// chunks of older epochs are skipped.
//
// A loop change is checked by the worker against the audio already in the
// ring. Where that audio no longer follows the new loop, the worker starts
// a spliced epoch: the render plays the old epoch up to the exact frame
// where the two part (a chunk index and an offset in it), then skips the
// rest of the old epoch and goes on with the new one.
class TAlDecodeStream : public TAlChannel {
public:
    TAlDecodeStream(std::unique_ptr<TAlDecoder> iDecoder, uint32_t iFlags, std::string iLocation, uint32_t iBufferMs);

    // Starts decoding on a worker (iDedicated: on a thread of its own).
    void Start(bool iDedicated);
    // Decodes what fits, at most iMaxChunks chunks, unless another thread
    // is at it; true when it did any work. Called by the worker (iByWorker),
    // and by an offline render that would otherwise wait for it (see
    // fFillsOffline). The worker leaves a stream alone while an offline
    // reader decodes it itself and waits for nothing (ReaderDecodes).
    bool Fill(uint32_t iMaxChunks, bool iByWorker);

    void FillInfo(TAlChannelInfo& oInfo) const override;
    // Any thread.
    TAlCountedLength CountedLength() const noexcept { return fDecoder->CountedLength(); }
    // control side
    int64_t LengthFrames() const override { return fLength; }
    // render path
    int64_t PositionFrames() const noexcept override { return fPosition.load(std::memory_order_acquire); }
    TAlError SetPositionFrames(int64_t iFrame) override;
    // Drops what was decoded before and returns without waiting for the
    // decoder, which may be stuck in a slow read.
    TAlError SetPositionUnpulled(int64_t iFrame) override;
    TAlActive Activity() const override;
    std::string Meta() const override;
    // control side
    std::vector<std::pair<std::string, std::string>> Tags() const override { return fTags; }
    TAlError SetLoop(int64_t iStart, int64_t iEnd) override;
    // The loop flag was switched (AlChannelSetFlags).
    void LoopChanged();
    void Shutdown() override;

protected:
    TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept override;

private:
    struct TChunk {
        int64_t Start = 0;
        uint32_t Frames = 0;
        uint32_t Epoch = 0;
        bool End = false;       // playback ends after this chunk
        bool SourceEnd = false; // the decoder reached the end of the source here
    };
    struct TLoop {
        bool On = false;
        int64_t Start = 0;
        int64_t End = -1; // -1: no end known
    };
    static constexpr int64_t cNoNext = -1; // playback ends
    // The epoch word: epoch << 1, plus 1 when the epoch is a splice.
    // render path
    static uint32_t EpochOf(uint64_t iWord) noexcept { return static_cast<uint32_t>(iWord >> 1); }
    // render path
    static bool IsSplice(uint64_t iWord) noexcept { return iWord & 1u; }
    // render path
    float* ChunkData(uint64_t iIndex) const noexcept
    {
        return fData.get() + size_t(iIndex % fCapacity) * kAlDecodeChunkFrames * Channels();
    }
    // render path
    TChunk& ChunkAt(uint64_t iIndex) noexcept { return fChunks[size_t(iIndex % fCapacity)]; }
    bool FillExclusive(uint32_t iMaxChunks, bool iByWorker);
    // The last render was offline and decodes this stream on its own
    // thread when the ring runs dry, and nobody waits for the worker.
    bool ReaderDecodes() const noexcept;
    uint32_t ReadChunk(float* oData, int64_t iStart, bool& oEnd, bool& oSourceEnd);
    void TakeMeta();
    TLoop CurrentLoop() const noexcept;
    // Where playback goes after iChunk under iLoop (cNoNext: it ends).
    static int64_t NextAfter(const TChunk& iChunk, const TLoop& iLoop) noexcept;
    // Worker: makes the buffered audio follow the current loop; false while
    // an earlier splice has not been reached by the render yet.
    bool ApplyLoopChange(uint64_t iWord);
    // False when a seek came first (it starts afresh under the new loop).
    bool Splice(uint64_t iWord, uint64_t iChunk, uint32_t iOffset, int64_t iNext);
    // Render: follows seeks at once and splices at their point.
    void FollowEpoch() noexcept;
    void SwitchEpoch(uint32_t iEpoch) noexcept;
    // Control side: announces a loop change and waits briefly until the
    // worker has taken it up.
    void ApplyLoopSoon();
    // Moves to a new epoch at iFrame; returns it.
    uint32_t BeginSeek(int64_t iFrame);

    std::unique_ptr<TAlDecoder> fDecoder; // after Start: the fill gate's holder only
    const std::string fLocation;
    const int64_t fLength;
    const uint32_t fSourceRate;
    const std::string fFormat;
    const std::vector<std::pair<std::string, std::string>> fTags;

    const uint32_t fFillTarget;
    const uint32_t fCapacity;
    std::vector<TChunk> fChunks;
    std::unique_ptr<float[]> fData;
    alignas(64) std::atomic<uint64_t> fWrite{0};
    alignas(64) std::atomic<uint64_t> fRead{0};
    std::atomic<uint32_t> fWriteSignal{0};
    std::atomic<uint64_t> fWakeAt{UINT64_MAX}; // write count a waiting reader wants
    std::atomic<bool> fFillerIdle{true};       // the worker stopped at a full ring or the end
    std::atomic<bool> fReadOffline{false};     // the last render was offline: the worker fills the whole ring, or leaves a stream the render decodes to it

    std::atomic<uint64_t> fEpochWord{0};
    std::atomic<int64_t> fSeekTarget{0};
    std::atomic<uint32_t> fProducedEpoch{0}; // epoch of the newest chunk
    std::atomic<int64_t> fLoopStart{0};
    std::atomic<int64_t> fLoopEnd{-1};
    std::atomic<uint32_t> fLoopGeneration{0}; // counts loop changes
    // The newest loop change the worker took up: applied, or queued behind
    // a splice the render has not reached yet.
    std::atomic<uint32_t> fTakenLoopGeneration{0};
    std::atomic<uint64_t> fSpliceChunk{0};    // of the newest splice
    std::atomic<uint32_t> fSpliceOffset{0};
    std::atomic<uint32_t> fPlayedEpoch{0};    // the render's epoch

    // Render path.
    uint32_t fChunkOffset = 0;
    uint32_t fRenderEpoch = 0;
    bool fSplicePending = false;
    uint32_t fPendingEpoch = 0;
    uint64_t fPendingChunk = 0;
    uint32_t fPendingOffset = 0;
    std::atomic<int64_t> fPosition{0};
    std::atomic<uint32_t> fEndedEpoch{UINT32_MAX};

    // Producer: whoever holds the fill gate.
    std::atomic<bool> fFillGate{false};
    // Offline renders may fill too: a local file on a shared worker (user
    // callbacks and networks stay on their workers).
    bool fFillsOffline = false;
    uint32_t fProducerEpoch = 0;
    uint64_t fEpochStartWrite = 0;
    bool fProducerEnd = false;
    uint32_t fSeenLoopGeneration = 0;
    bool fEndChunkPending = false; // a splice ends playback: write an empty end chunk
    int64_t fEndChunkStart = 0;

    std::atomic<bool> fClosed{false};
    TAlDecodeFeeder* fFeeder = nullptr; // owned by the worker pool
    mutable std::mutex fMetaLock;
    std::string fMeta;

    friend class TAlDecodeFeeder;
};

// Audio from a stream procedure, called on the render path.
class TAlProcStream : public TAlChannel {
public:
    TAlProcStream(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, TAlStreamProc iProc, void* iUser);
    // render path
    int64_t PositionFrames() const noexcept override { return fPosition.load(std::memory_order_acquire); }

protected:
    TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept override;

private:
    TAlStreamProc fProc;
    void* fUser;
    std::atomic<int64_t> fPosition{0};
    bool fEnded = false;
};

// Audio pushed by the caller (one pusher at a time under the layer lock).
class TAlPushStream : public TAlChannel {
public:
    TAlPushStream(uint32_t iRate, uint32_t iChannels, uint32_t iFlags, uint32_t iBufferMs);
    // render path
    int64_t PositionFrames() const noexcept override { return fPosition.load(std::memory_order_acquire); }
    // Returns the samples queued, or -1 with the error.
    int64_t Put(const float* iSamples, size_t iCount, bool iEnd, TAlError& oError);
    TAlActive Activity() const override;

protected:
    TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept override;

private:
    TAlFloatRing fRing;
    std::atomic<bool> fEndMarked{false};
    std::atomic<int64_t> fPosition{0};
};
