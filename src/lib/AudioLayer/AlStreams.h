#pragma once

// Source channels: decoded streams (files, user sources, URLs) filled by
// decode workers, stream procedures and pushed data.

#include "AudioLayer/AlDecoder.h"
#include "AudioLayer/AlRuntime.h"

#include <memory>
#include <mutex>

class TAlDecodeStream;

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
// the seek epoch it belongs to, so a seek never waits for the render path:
// chunks of older epochs are skipped.
class TAlDecodeStream : public TAlChannel {
public:
    TAlDecodeStream(std::unique_ptr<TAlDecoder> iDecoder, uint32_t iFlags, std::string iLocation, uint32_t iBufferMs);

    // Starts decoding on a worker (iDedicated: on a thread of its own).
    void Start(bool iDedicated);
    bool Fill();

    void FillInfo(TAlChannelInfo& oInfo) const override;
    int64_t LengthFrames() const override { return fLength; }
    int64_t PositionFrames() const noexcept override { return fPosition.load(std::memory_order_acquire); }
    TAlError SetPositionFrames(int64_t iFrame) override;
    TAlActive Activity() const override;
    std::string Meta() const override;
    std::vector<std::pair<std::string, std::string>> Tags() const override { return fTags; }
    TAlError SetLoop(int64_t iStart, int64_t iEnd) override;
    void Shutdown() override;

protected:
    TAlRenderResult Produce(float* oBuffer, uint32_t iFrames) noexcept override;

private:
    struct TChunk {
        int64_t Start = 0;
        uint32_t Frames = 0;
        uint32_t Epoch = 0;
        bool End = false;
    };
    float* ChunkData(uint64_t iIndex) const noexcept
    {
        return fData.get() + size_t(iIndex % fCapacity) * kAlBlockFrames * Channels();
    }
    TChunk& ChunkAt(uint64_t iIndex) noexcept { return fChunks[size_t(iIndex % fCapacity)]; }
    uint32_t ReadChunk(float* oData, int64_t iStart, bool& oEnd);
    void TakeMeta();

    std::unique_ptr<TAlDecoder> fDecoder; // worker only, after Start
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

    std::atomic<uint32_t> fSeekEpoch{0};
    std::atomic<int64_t> fSeekTarget{0};
    std::atomic<uint32_t> fProducedEpoch{0}; // epoch of the newest chunk
    std::atomic<int64_t> fLoopStart{0};
    std::atomic<int64_t> fLoopEnd{-1};

    // Render path.
    uint32_t fChunkOffset = 0;
    std::atomic<int64_t> fPosition{0};
    std::atomic<uint32_t> fEndedEpoch{UINT32_MAX};

    // Worker.
    uint32_t fProducerEpoch = 0;
    uint64_t fEpochStartWrite = 0;
    bool fProducerEnd = false;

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
