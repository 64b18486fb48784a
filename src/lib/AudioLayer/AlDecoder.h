#pragma once

// FFmpeg decoding to interleaved float at a chosen rate, with exact
// positions. Used by one thread at a time (the opener, then a worker).

#include "AudioLayer/AudioLayer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;
class TAlHttpReader;

struct TAlDecoderSource {
    enum TKind { dskFile, dskUser, dskUrl };
    TKind Kind = dskFile;
    std::string Location; // path or URL
    TAlFileProcs Procs;
    void* User = nullptr;
};

struct TAlDecoderOptions {
    uint32_t TargetRate = 0; // 0: the source's rate
    bool Prescan = false;
    // The length from the packets' durations (demuxing only), checked
    // against what is decoded (CountedLength); decoded as with Prescan where
    // that cannot be done.
    bool CountLength = false;
    uint32_t NetTimeoutMs = 5000;
    uint32_t NetReadTimeoutMs = 0;
    std::string UserAgent;
};

class TAlDecoder {
public:
    TAlDecoder();
    ~TAlDecoder();
    TAlDecoder(const TAlDecoder&) = delete;
    TAlDecoder& operator=(const TAlDecoder&) = delete;

    TAlError Open(const TAlDecoderSource& iSource, const TAlDecoderOptions& iOptions);
    // What a failed open of a network stream found (the server and what it
    // sent); empty when there is nothing more to say than the error code.
    const std::string& ErrorText() const noexcept { return fErrorText; }

    uint32_t Rate() const noexcept { return fOutRate; }
    uint32_t SourceRate() const noexcept { return fSourceRate; }
    uint32_t Channels() const noexcept { return fChannels; }
    // Output frames, -1 when unknown.
    int64_t LengthFrames() const noexcept { return fLength; }
    int64_t PositionFrames() const noexcept { return fOutPos; }
    const std::string& FormatName() const noexcept { return fFormatName; }
    // Reads through the caller's callbacks.
    bool UserSource() const noexcept { return fUserIO; }
    const std::vector<std::pair<std::string, std::string>>& Tags() const noexcept { return fTags; }

    // Decodes up to iFrames frames; oEnd is set when the source has no more.
    // Frames that fit are converted straight into oBuffer. With
    // iWholeFrames a codec frame that does not fit ends a read that has
    // audio already (it starts the next read), so nothing goes through the
    // decoder's own buffer.
    uint32_t Read(float* oBuffer, uint32_t iFrames, bool& oEnd, bool iWholeFrames = false);
    // Positions exactly at an output frame.
    bool Seek(int64_t iFrame);
    // New stream metadata since the last call (network streams).
    bool TakeNewMeta(std::string& oMeta);
    // How a length counted from the packets compared with the decoded
    // audio; known once a read that went on from the start without a seek
    // reached the end. Safe from any thread.
    TAlCountedLength CountedLength() const noexcept { return fCounted.load(); }
    // Makes blocking reads give up; safe from any thread.
    void RequestAbort() noexcept { fAbort.store(true); }

private:
    TAlError OpenInput(const TAlDecoderSource& iSource, const TAlDecoderOptions& iOptions);
    // The input context over our own network reader.
    TAlError OpenNetworkInput(const TAlDecoderSource& iSource, const TAlDecoderOptions& iOptions);
    TAlError OpenCodec();
    bool SetupResampler();
    // The output length of a source length taken from a header or an
    // estimate (-1: unknown), bounded by what the file can hold and by what
    // positions in bytes can express.
    int64_t BoundedLength(int64_t iSourceFrames) const;
    // The next codec frame into fFrame (kept until converted); false when
    // the codec has no more.
    bool NextFrame();
    // Source position of fFrame's first sample and the samples of it that
    // lie before the seek target.
    void PlaceFrame(int64_t& oStart, int& oSkip) const;
    // Converts fFrame (less iSkip samples) into oOutput and lets it go;
    // returns the frames written.
    int ConvertFrame(float* oOutput, int iCapacity, int iSkip);
    float* ReservePending(size_t iSamples);
    void Flush();
    int64_t Prescan();
    // Sum of the packets' durations less what the codec is told to skip or
    // discard; -1 when a packet has no duration.
    int64_t CountPackets();
    // Back to the first packet after a scan; false when the input cannot seek.
    bool Rewind();
    // At a counted end: whether the codec would give more audio.
    bool DecoderHasMore();
    // The end of a read from the start: the verdict on a counted length.
    void JudgeCountedEnd(bool iDecoderHasMore);
    void ReleaseIO(AVIOContext*& ioContext);
    void Close();

    std::atomic<bool> fAbort{false};
    AVFormatContext* fFormat = nullptr;
    AVIOContext* fIO = nullptr;
    bool fUserIO = false;
    TAlFileProcs fProcs;
    void* fUser = nullptr;
    // Network streams: the download under the input context (closed with it).
    std::unique_ptr<TAlHttpReader> fHttp;
    std::string fErrorText;
    AVCodecContext* fCodec = nullptr;
    SwrContext* fSwr = nullptr;
    AVPacket* fPacket = nullptr;
    AVFrame* fFrame = nullptr;
    int fStream = -1;
    bool fFrameHeld = false; // fFrame holds a frame not converted yet
    bool fNetwork = false;

    uint32_t fSourceRate = 0;
    uint32_t fOutRate = 0;
    uint32_t fChannels = 0;
    int64_t fLength = -1;
    bool fLengthExact = false;
    std::atomic<TAlCountedLength> fCounted{alclNotCounted};
    // Every output frame since the start was decoded in order (no seek but to 0).
    bool fFromStart = true;
    std::string fFormatName;
    std::vector<std::pair<std::string, std::string>> fTags;
    std::string fLastMeta;

    std::unique_ptr<float[]> fPending; // converted, not yet handed out (samples)
    size_t fPendingCapacity = 0;
    size_t fPendingSize = 0;
    size_t fPendingOffset = 0;
    int64_t fOutPos = 0;
    int64_t fSourcePos = -1;     // next source sample; -1 until known after a seek
    int64_t fDiscardUntil = 0;   // source samples before this are dropped
    bool fDecoderDrained = false;
    bool fFlushed = false;
};
