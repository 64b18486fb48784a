#pragma once

// Kestrova's real-time audio layer: decoding (FFmpeg), mixers, splitters,
// syncs, DSP callbacks and output endpoints. Plain C++ without Qt, so the
// engine uses it like any outside audio library.
//
// Conventions:
// - Every object is a handle (TAlHandle); 0 means failure. A failed call
//   returns 0, false or -1 and sets the calling thread's last error
//   (AlGetLastError); a successful call sets aleOk.
// - Samples are 32-bit float, interleaved. Positions and lengths are bytes
//   of that format at the channel's own rate and channel count
//   (frames x channels x 4); AlChannelBytesToSeconds/SecondsToBytes convert.
// - Every channel is a decoding channel: it advances only when something
//   pulls it (a mixer, a splitter, AlChannelGetData or an endpoint).
// - Callbacks of syncs run on the layer's dispatcher thread, never on the
//   render path. DSP and stream procedures run on the render path: they
//   must not block, allocate or do I/O.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using TAlHandle = uint32_t;

// Error codes; the numbers are stable (callers map them to texts).
enum TAlError : int {
    aleOk = 0,
    aleMemory = 1,
    aleFileOpen = 2,
    aleDriver = 3,
    aleBufferLost = 4,
    aleHandle = 5,
    aleFormat = 6,
    alePosition = 7,
    aleInit = 8,
    aleStart = 9,
    aleAlready = 14,
    aleNoAudio = 17,
    aleNoChannel = 18,
    aleIllegalType = 19,
    aleIllegalParam = 20,
    aleDevice = 23,
    aleNotPlaying = 24,
    aleSampleRate = 25,
    aleNotFile = 27,
    aleNoInternet = 32,
    aleCreate = 33,
    aleNotAvailable = 37,
    aleDecode = 38,
    aleTimeout = 40,
    aleFileFormat = 41,
    aleSpeaker = 42,
    aleCodec = 44,
    aleEnded = 45,
    aleBusy = 46,
    aleUnstreamable = 47,
    aleDenied = 2100,
    aleUnknown = -1,
};

// Error of the last layer call made by the calling thread.
TAlError AlGetLastError() noexcept;
// What more the last failed call of the calling thread found out (a network
// stream's server and what it sent), empty when the code says it all.
std::string AlGetLastErrorText();

// Layer version: major << 24 | minor << 16 | patch << 8.
constexpr uint32_t kAlVersion = 0x01000000;
uint32_t AlGetVersion() noexcept;

// ---------------------------------------------------------------- set-up

struct TAlInitOptions {
    uint32_t SampleRate = 48000;   // rate decoded streams are resampled to
    uint32_t DecodeThreads = 2;    // worker threads filling decode buffers
    uint32_t BufferMs = 500;       // decoded audio kept ahead per stream
    uint32_t UpdatePeriodMs = 10;  // how often idle workers look for room
    uint32_t SplitBufferMs = 2000; // history kept by a splitter source (see AlSplitCreate)
    uint32_t SyncQueueCapacity = 4096; // events in flight to the dispatcher
};

// A second AlInit without AlFree fails with aleAlready (callers may treat
// that as success). AlFree frees every object still alive and returns once
// no call of another thread uses the layer any more (an open or a pull in
// progress finishes first); calls made meanwhile fail with aleInit.
bool AlInit(const TAlInitOptions& iOptions = {});
bool AlFree();
bool AlIsInitialized() noexcept;
uint32_t AlGetSampleRate() noexcept;

enum TAlConfig : int {
    alcBuffer,          // ms; for streams created afterwards
    alcUpdatePeriod,    // ms
    alcUpdateThreads,   // read only after AlInit
    alcSplitBuffer,     // ms; for splitter sources created afterwards
    alcNetBuffer,       // ms
    alcNetPrebuffer,    // percent of the network buffer
    alcNetTimeout,      // ms, connecting
    alcNetReadTimeout,  // ms, reading
    alcNetPlaylist,     // 0/1, kept for the caller
    alcDeviceBuffer,    // ms, for device endpoints
    alcDevicePeriod,    // ms, for device endpoints
    alcAsyncFileBuffer, // bytes, kept for the caller
    alcFloatDsp,        // always 1: DSP procedures always see floats
};
enum TAlConfigString : int {
    alcsNetAgent, // user agent of network streams
};
bool AlSetConfig(TAlConfig iOption, int64_t iValue);
int64_t AlGetConfig(TAlConfig iOption); // -1 on error
bool AlSetConfigString(TAlConfigString iOption, const std::string& iValue);
std::string AlGetConfigString(TAlConfigString iOption);

// File extensions (lower case, no dot) the decoders can read.
std::vector<std::string> AlGetFileExtensions();

// ---------------------------------------------------------------- flags

// Stream creation.
constexpr uint32_t kAlSampleFloat = 1u << 0;      // accepted; samples are always float
constexpr uint32_t kAlStreamPrescan = 1u << 1;    // exact length and seek (scans the file once)
constexpr uint32_t kAlStreamAutoFree = 1u << 2;   // freed (on the dispatcher) once it ends
constexpr uint32_t kAlStreamDecode = 1u << 3;     // accepted; every channel is decoding
constexpr uint32_t kAlStreamLoop = 1u << 4;       // loop (whole stream or AlChannelSetLoop range)
constexpr uint32_t kAlStreamNativeRate = 1u << 5; // keep the source's rate instead of the layer's
constexpr uint32_t kAlAsyncFile = 1u << 6;        // accepted; files are always read by workers
// Exact length from the packets' durations without decoding, which a read
// from the start through to the end confirms or refutes
// (AlStreamCountedLength). Where packets carry no durations, and for network
// streams, the length is decoded as with kAlStreamPrescan.
constexpr uint32_t kAlStreamCountLength = 1u << 11;

// Mixer creation.
constexpr uint32_t kAlMixerEnd = 1u << 8;     // end when no source is active
constexpr uint32_t kAlMixerNonStop = 1u << 9; // produce silence while no source plays

// Source in a mixer (AlMixerAddChannel, AlMixerChannelFlags).
constexpr uint32_t kAlMixerChanMatrix = 1u << 16;  // use the channel matrix
constexpr uint32_t kAlMixerChanPause = 1u << 17;   // paused in the mixer
constexpr uint32_t kAlMixerChanDownmix = 1u << 18; // standard mapping to the mixer's channels

// Splitter (AlSplitCreate, AlChannelSetFlags).
constexpr uint32_t kAlSplitSlave = 1u << 7; // only reads what other splitters pulled
// On another clock than the splitter that pulls the source (a second sound
// card): reads what the others pull through an adaptive resampler steered
// by its buffer's fill, so it neither drops nor runs dry. At creation only.
constexpr uint32_t kAlSplitRateMatch = 1u << 10;

// Sync types; kAlSyncOnetime may be added.
enum TAlSyncType : uint32_t {
    alsPos = 0,   // reaching a byte position (param) of the channel
    alsEnd = 1,   // end of the channel (not while looping)
    alsMeta = 2,  // new stream metadata (AlChannelGetMeta)
    alsSlide = 3, // an attribute slide finished
    alsStall = 4, // the channel ran dry (data: 0) or resumed (data: 1)
    alsStart = 5, // its mixer started it on the commanded frame (data: the mixer's byte position)
};
constexpr uint32_t kAlSyncOnetime = 1u << 31;

enum TAlAttribute : int {
    alaVolume, // linear, 0..; applied where the channel is mixed
    alaPan,    // -1 (left) .. 0 .. 1 (right)
    alaGain,   // linear amplification, multiplied with the volume
};

enum TAlActive : int {
    alaStopped = 0, // ended, or never started and nothing to play
    alaPlaying = 1, // data left
    alaStalled = 2, // waiting for data (decoder or network behind)
    alaPaused = 3,  // paused in its mixer
};

// A length counted from a stream's packets (kAlStreamCountLength) against
// the audio its decoder gave.
enum TAlCountedLength : int {
    alclNotCounted = 0, // no counted length (other flags, network, no durations)
    alclUnchecked = 1,  // not read through from the start yet
    alclConfirmed = 2,  // the decoder gave exactly the counted frames
    alclDiffers = 3,    // it gave fewer (padded with silence) or more (cut)
};

enum TAlChannelKind : int {
    alkFile,   // file, user callbacks or URL
    alkProc,   // stream procedure
    alkPush,   // pushed data
    alkMixer,
    alkSplit,
};

struct TAlChannelInfo {
    uint32_t Rate = 0;
    uint32_t Channels = 0;
    uint32_t Flags = 0;
    uint32_t OriginalRate = 0; // the source's rate before resampling
    TAlChannelKind Kind = alkFile;
    std::string Format;        // container and codec, "mp3/mp3", "wav/pcm_s16le"
    std::string FileName;      // the path or URL, empty for other kinds
};

// ---------------------------------------------------------------- streams

// Opens a local file (UTF-8 path). Only plain files are read: no protocol
// prefixes, and no format may open further files or URLs (playlists,
// concatenation scripts).
TAlHandle AlStreamCreateFile(const std::string& iPath, uint32_t iFlags);

// User byte source. Read returns the bytes read, 0 at the end, -1 on error;
// Seek returns true when the new position equals the offset; Length returns
// 0 when unknown. Callbacks run on a decode worker and must not throw.
struct TAlFileProcs {
    void (*Close)(void* iUser) = nullptr;
    uint64_t (*Length)(void* iUser) = nullptr;
    int64_t (*Read)(void* oBuffer, uint32_t iBytes, void* iUser) = nullptr;
    bool (*Seek)(uint64_t iOffset, void* iUser) = nullptr;
};
enum TAlFileSystem : int {
    alfsNoBuffer = 0, // the caller's data is all there (file-like)
    alfsBuffer = 1,   // the caller's data may still be arriving (download)
};
TAlHandle AlStreamCreateFileUser(TAlFileSystem iSystem, uint32_t iFlags,
                                 const TAlFileProcs& iProcs, void* iUser);

// Network stream over http, https, tls and tcp only. Blocks while connecting.
TAlHandle AlStreamCreateUrl(const std::string& iUrl, uint32_t iFlags);

// Stream procedure, called on the render path: fill up to iFrames frames,
// return the frames written, with kAlStreamProcEnd added at the end.
using TAlStreamProc = uint32_t (*)(TAlHandle iChannel, float* oBuffer, uint32_t iFrames, void* iUser);
constexpr uint32_t kAlStreamProcEnd = 1u << 31;
TAlHandle AlStreamCreate(uint32_t iRate, uint32_t iChannels, uint32_t iFlags,
                         TAlStreamProc iProc, void* iUser);

// Push stream: the caller feeds samples with AlStreamPutData.
TAlHandle AlStreamCreatePush(uint32_t iRate, uint32_t iChannels, uint32_t iFlags);
// Queues whole frames; returns the bytes now queued, or -1 (aleBusy when
// the buffer is full, aleEnded after the end was marked).
int64_t AlStreamPutData(TAlHandle iStream, const void* iData, uint32_t iBytes, bool iEnd = false);

// Frees any channel (stream, mixer, splitter): takes it out of its mixer,
// frees its splitters, syncs, DSPs, envelopes, taps and endpoint. Once it
// returns, no sync callback or DSP procedure of them runs (except the sync
// callback or DSP that called it, which finishes as usual).
bool AlStreamFree(TAlHandle iChannel);
// How a stream's counted length compared with its decoded audio.
TAlCountedLength AlStreamCountedLength(TAlHandle iStream);

// ---------------------------------------------------------------- channels

bool AlChannelGetInfo(TAlHandle iChannel, TAlChannelInfo& oInfo);
int64_t AlChannelGetLength(TAlHandle iChannel);   // bytes, -1 when unknown
int64_t AlChannelGetPosition(TAlHandle iChannel); // bytes played (pulled)
bool AlChannelSetPosition(TAlHandle iChannel, int64_t iBytes);
double AlChannelBytesToSeconds(TAlHandle iChannel, int64_t iBytes); // < 0 on error
int64_t AlChannelSecondsToBytes(TAlHandle iChannel, double iSeconds); // -1 on error
TAlActive AlChannelIsActive(TAlHandle iChannel);

// Pulls up to iBytes from a channel that nothing else pulls (not in a
// mixer, no splitter); waits for its decoder. Returns the bytes read, -1 at
// the end (aleEnded) or on error.
int64_t AlChannelGetData(TAlHandle iChannel, void* oBuffer, uint32_t iBytes);

// Flags of a stream (kAlStreamLoop, kAlStreamAutoFree) or splitter
// (kAlSplitSlave): sets the bits of iMask to those of iFlags and returns
// the new flags, or UINT32_MAX on error.
uint32_t AlChannelSetFlags(TAlHandle iChannel, uint32_t iFlags, uint32_t iMask);

// Loop range of a decoded stream, applied while kAlStreamLoop is set:
// reaching iEnd (-1: the end of the stream) continues at iStart, sample
// exact and without an end sync. A change (of the range or of the
// kAlStreamLoop flag) holds sample exactly for audio the decoder has
// already read ahead too, from the position playing when the decoder takes
// it up (within a moment; these calls wait that long). A stream already
// past iEnd wraps at the end of the block it is playing.
bool AlChannelSetLoop(TAlHandle iChannel, int64_t iStart, int64_t iEnd);

// Attribute changes are commands the channel's render runs in the order
// given, at its next block (AlTyped.h queues them for a given frame): a set
// followed by a slide slides from the set value. aleBusy when the channel
// still has 64 commands to come.
bool AlChannelSetAttribute(TAlHandle iChannel, TAlAttribute iAttribute, float iValue);
bool AlChannelGetAttribute(TAlHandle iChannel, TAlAttribute iAttribute, float& oValue);
// Linear slide from the current value; an alsSlide sync fires at its end.
bool AlChannelSlideAttribute(TAlHandle iChannel, TAlAttribute iAttribute, float iValue, uint32_t iMilliseconds);
bool AlChannelIsSliding(TAlHandle iChannel, TAlAttribute iAttribute);

// Stream metadata ("StreamTitle='...';" of network streams), empty if none.
std::string AlChannelGetMeta(TAlHandle iChannel);
// Container tags (key, value) as the decoder reports them.
std::vector<std::pair<std::string, std::string>> AlChannelGetTags(TAlHandle iChannel);

// Underruns (blocks played as silence because the decoder was behind).
uint64_t AlChannelGetUnderruns(TAlHandle iChannel);

// ---------------------------------------------------------------- syncs

// iData: the byte position reached (alsPos, alsEnd), the attribute
// (alsSlide), 0/1 (alsStall), 0 (alsMeta), the mixer's byte position
// (alsStart).
using TAlSyncProc = void (*)(TAlHandle iSync, TAlHandle iChannel, int64_t iData, void* iUser);
// iType: a TAlSyncType, optionally with kAlSyncOnetime. iParam: the byte
// position for alsPos, else 0.
TAlHandle AlChannelSetSync(TAlHandle iChannel, uint32_t iType, int64_t iParam,
                           TAlSyncProc iProc, void* iUser);
// Once this returns, the sync's callback is not running and never runs
// again, so its user data may be freed. Called from that very callback, it
// returns at once (the callback finishes as usual).
bool AlChannelRemoveSync(TAlHandle iChannel, TAlHandle iSync);
// Waits until every sync event raised before the call has been handed to
// its callback. For tests and orderly shut-down; false on timeout.
bool AlSyncFlush(uint32_t iTimeoutMs);

// ---------------------------------------------------------------- DSP

// Runs on the render path over the channel's samples, in place; higher
// priority runs first.
using TAlDspProc = void (*)(TAlHandle iDsp, TAlHandle iChannel, float* ioSamples,
                            uint32_t iFrames, uint32_t iChannels, void* iUser);
TAlHandle AlChannelSetDsp(TAlHandle iChannel, TAlDspProc iProc, void* iUser, int iPriority);
// The procedure is not running and is not called after this returns
// (called from a DSP or stream procedure, it does not wait).
bool AlChannelRemoveDsp(TAlHandle iChannel, TAlHandle iDsp);
// Moves a DSP procedure to another priority; the render path takes up the
// new order at its next block, the procedure runs on without a gap.
bool AlChannelSetDspPriority(TAlHandle iChannel, TAlHandle iDsp, int iPriority);

// ---------------------------------------------------------------- envelopes

// Volume envelope, multiplied with the channel's volume. Nodes are sorted
// by position; gain is linear between nodes and holds outside them. With
// iFollow the envelope position is the channel position, otherwise its own
// position, which starts at 0, advances with the audio and can be set.
struct TAlEnvelopeNode {
    int64_t Position = 0; // bytes of the channel
    float Value = 1.0f;   // linear gain
};
TAlHandle AlChannelSetEnvelope(TAlHandle iChannel, const TAlEnvelopeNode* iNodes, uint32_t iCount, bool iFollow);
bool AlEnvelopeSetNodes(TAlHandle iEnvelope, const TAlEnvelopeNode* iNodes, uint32_t iCount);
bool AlEnvelopeSetPosition(TAlHandle iEnvelope, int64_t iBytes);
int64_t AlEnvelopeGetPosition(TAlHandle iEnvelope);
bool AlChannelRemoveEnvelope(TAlHandle iChannel, TAlHandle iEnvelope);

// ---------------------------------------------------------------- mixers

// A mixer is a channel that sums its sources at its rate and channel count.
// Decoded streams already come at the layer's rate; a source at another
// rate is resampled (linearly) by the mixer.
TAlHandle AlMixerCreate(uint32_t iRate, uint32_t iChannels, uint32_t iFlags);
bool AlMixerAddChannel(TAlHandle iMixer, TAlHandle iChannel, uint32_t iFlags);
// With a start delay and a length (mixer bytes; length 0 plays to the end).
bool AlMixerAddChannelEx(TAlHandle iMixer, TAlHandle iChannel, uint32_t iFlags,
                         int64_t iStartDelay, int64_t iLength);
bool AlMixerRemoveChannel(TAlHandle iChannel);
TAlHandle AlMixerGetMixer(TAlHandle iChannel); // 0 when not in a mixer
// Source flags in its mixer (kAlMixerChanPause, kAlMixerChanMatrix,
// kAlMixerChanDownmix); returns the new flags or UINT32_MAX on error.
uint32_t AlMixerChannelFlags(TAlHandle iChannel, uint32_t iFlags, uint32_t iMask);
// Matrix of mixer channels x source channels, element (o, i) at
// o x sourceChannels + i; used while kAlMixerChanMatrix is set.
bool AlMixerSetMatrix(TAlHandle iChannel, const float* iMatrix);
bool AlMixerGetMatrix(TAlHandle iChannel, float* oMatrix);
// The layer's standard mapping (identity, mono to all, downmix), as used
// without a matrix: fills iOut x iIn gains.
void AlDefaultMatrix(uint32_t iIn, uint32_t iOut, float* oMatrix);

// ---------------------------------------------------------------- splitters

// A splitter copies its source; several splitters share one source, which
// is pulled once. iChannelMap: source channel per splitter channel,
// terminated by -1; nullptr copies all channels. The shared history holds
// alcSplitBuffer ms, but at most kAlMaxSplitHistoryBytes: a source of
// hundreds of channels keeps a shorter history than a stereo one.
constexpr uint64_t kAlMaxSplitHistoryBytes = 32u << 20;
TAlHandle AlSplitCreate(TAlHandle iSource, uint32_t iFlags, const int* iChannelMap);
TAlHandle AlSplitGetSource(TAlHandle iSplit);
// Bytes buffered in the source's history beyond the slowest splitter.
int64_t AlSplitGetAvailable(TAlHandle iSource);
// Moves every splitter of the source to the newest data.
bool AlSplitReset(TAlHandle iSource);
// Moves one splitter to iBytesBehind before the newest data.
bool AlSplitResetEx(TAlHandle iSplit, int64_t iBytesBehind);

// ---------------------------------------------------------------- taps

// A tap copies what a channel renders into a buffer that another thread
// reads (meters, encoders, recorders). When the reader falls behind, new
// data is dropped and counted.
TAlHandle AlChannelSetTap(TAlHandle iChannel, uint32_t iBufferBytes);
// Reads up to iBytes (whole frames), waiting up to iTimeoutMs for data;
// returns the bytes read (0 on timeout) or -1 on error.
int64_t AlTapRead(TAlHandle iTap, void* oBuffer, uint32_t iBytes, uint32_t iTimeoutMs);
uint64_t AlTapDropped(TAlHandle iTap);
// Bytes free in the tap's buffer (what the channel may render before the
// tap drops), so a puller that must not lose audio can wait for its
// reader; -1 on error.
int64_t AlTapGetFree(TAlHandle iTap);
bool AlChannelRemoveTap(TAlHandle iChannel, TAlHandle iTap);

// ---------------------------------------------------------------- endpoints

// Clock in milliseconds for the no-sound endpoint; nullptr uses the
// system's monotonic clock.
using TAlClockProc = uint64_t (*)(void* iUser);

struct TAlNoSoundOptions {
    uint32_t Rate = 0;            // 0: the layer's rate
    uint32_t Channels = 2;
    uint32_t BufferMs = 500;      // most audio pulled at once
    uint32_t UpdateIntervalMs = 100;
    TAlClockProc Clock = nullptr;
    void* ClockUser = nullptr;
    bool OwnThread = true;        // false: the caller pulls with AlNoSoundPull
};
// A non-stop mixer whose audio is pulled at the pace of the clock and
// thrown away. Returns the mixer handle; AlStreamFree stops and frees it.
TAlHandle AlNoSoundCreate(const TAlNoSoundOptions& iOptions);
// One pull step now, on the calling thread: pulls the audio the clock has
// advanced since the last step, at most BufferMs. Returns the bytes pulled
// or -1. Waits for decoders (no underruns), so offline runs are exact.
int64_t AlNoSoundPull(TAlHandle iMixer);

enum TAlSampleFormat : int {
    alsfFloat32,
    alsfPcm16,
};
struct TAlFileSinkOptions {
    TAlSampleFormat Format = alsfFloat32;
};
// Renders a channel into a WAV file as fast as it decodes.
TAlHandle AlFileSinkCreate(TAlHandle iChannel, const std::string& iPath, const TAlFileSinkOptions& iOptions = {});
// Renders up to iFrames frames; returns the frames written (fewer when the
// channel ended) or -1.
int64_t AlFileSinkRender(TAlHandle iSink, int64_t iFrames);
// Completes the WAV header, closes the file and frees the sink.
bool AlFileSinkClose(TAlHandle iSink);
