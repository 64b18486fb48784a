/*
 * Turns a user-callback source, a URL or a local file into interleaved float frames at a chosen
 * rate, using FFmpeg for demuxing, decoding and resampling and keeping the channel count. Open
 * prepares input, codec and resampler in that order, because each needs what the one before found,
 * and then settles the length. Read pulls packets through that chain, while Seek re-aims it and
 * resets the shared state: the held frame, the pending samples, the source-rate position and the
 * output-rate position. Whether the length is exact decides how Read ends: it then cuts or pads to
 * that length, otherwise it follows the codec.
 */
#include "AudioLayer/AlDecoder.h"

#include "AudioLayer/AlHttpReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/intreadwrite.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace {

// Buffer for user and network sources, whose contexts are allocated here; a plain file gets its
// buffer from avio_open2.
constexpr int cIOBufferSize = 64 * 1024;

// Source rates a file may claim. Beyond, the resampler would build filter
// tables of gigabytes on every open.
constexpr int cMaxSourceRate = 768000;

// Demuxers of audio files and streams. Everything else stays out, above all
// formats that read further files or URLs (concatenation scripts, HLS and
// DASH playlists, image sequences, multi-file recordings): probing never
// picks them, and the whitelist is inherited by any nested open.
constexpr const char* cAudioFormats =
    "wav,w64,aiff,mp3,ogg,flac,mov,aac,ac3,eac3,dts,matroska,asf,ape,wv,caf,au,mpc,mpc8,tta,amr,dsf,voc,loas,spdif,"
    "mpeg,mpegts,rm";

// Demuxers that would read further files or URLs (playlists, concatenation
// scripts) get nothing: every nested open is refused.
int RefuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

// The opaque is the pair built in OpenInput: the procedures and the user's pointer. A callback
// result of 0 means the end, which FFmpeg must be told as AVERROR_EOF, not as an empty read.
int UserRead(void* iOpaque, uint8_t* oBuffer, int iSize)
{
    auto* decoder = static_cast<std::pair<TAlFileProcs*, void*>*>(iOpaque);
    const int64_t read = decoder->first->Read(oBuffer, static_cast<uint32_t>(iSize), decoder->second);
    if (read < 0)
        return AVERROR(EIO);
    if (read == 0)
        return AVERROR_EOF;
    return static_cast<int>(read);
}

// Returns the new absolute position. A Length of 0 counts as unknown, so both the size query and
// SEEK_END are refused then. With a length of 1000, an offset of -128 from the end seeks to 872.
// SEEK_CUR may be refused because avio_seek turns relative seeks into absolute ones itself.
int64_t UserSeek(void* iOpaque, int64_t iOffset, int iWhence)
{
    auto* decoder = static_cast<std::pair<TAlFileProcs*, void*>*>(iOpaque);
    TAlFileProcs& procs = *decoder->first;
    const uint64_t length = procs.Length ? procs.Length(decoder->second) : 0;
    // A size query, not a move: it has to be answered before the switch so that the user's
    // position stays where it is.
    if (iWhence & AVSEEK_SIZE)
        return length > 0 ? static_cast<int64_t>(length) : AVERROR(ENOSYS);
    int64_t target = iOffset;
    switch (iWhence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_END:
        if (length == 0)
            return AVERROR(ENOSYS);
        target = static_cast<int64_t>(length) + iOffset;
        break;
    default:
        return AVERROR(ENOSYS);
    }
    if (target < 0 || !procs.Seek || !procs.Seek(static_cast<uint64_t>(target), decoder->second))
        return AVERROR(EIO);
    return target;
}

// Keeps a timeout apart from other read failures, so that MapOpenError can report aleTimeout when
// it happens during probing.
int NetworkRead(void* iOpaque, uint8_t* oBuffer, int iSize)
{
    auto* reader = static_cast<TAlHttpReader*>(iOpaque);
    const int read = reader->Read(oBuffer, iSize);
    if (read > 0)
        return read;
    if (read == 0)
        return AVERROR_EOF;
    return reader->Error() == aleTimeout ? AVERROR(ETIMEDOUT) : AVERROR(EIO);
}

// Unlike the user variant, a size of 0 is a valid answer here; only a negative size means unknown.
// The size query works even where the reader cannot seek.
int64_t NetworkSeek(void* iOpaque, int64_t iOffset, int iWhence)
{
    auto* reader = static_cast<TAlHttpReader*>(iOpaque);
    if (iWhence & AVSEEK_SIZE)
        return reader->Size() >= 0 ? reader->Size() : AVERROR(ENOSYS);
    int64_t target = iOffset;
    switch (iWhence & ~AVSEEK_FORCE) {
    case SEEK_SET:
        break;
    case SEEK_CUR:
        target = reader->Position() + iOffset;
        break;
    case SEEK_END:
        if (reader->Size() < 0)
            return AVERROR(ENOSYS);
        target = reader->Size() + iOffset;
        break;
    default:
        return AVERROR(ENOSYS);
    }
    if (target < 0 || !reader->Seek(target))
        return AVERROR(EIO);
    return target;
}

// FFmpeg polls this during blocking input, and a nonzero result makes it give up. Relaxed order is
// enough, since the flag announces no other data.
int AbortRequested(void* iFlag)
{
    return static_cast<const std::atomic<bool>*>(iFlag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Recognised codes map the same way for every source; only the remainder depends on iNetwork. A
// plain EIO becomes aleNoInternet for a URL and aleFileOpen for a file.
TAlError MapOpenError(int iError, bool iNetwork)
{
    if (iError == AVERROR(ENOENT) || iError == AVERROR(EACCES) || iError == AVERROR(EPERM)
        || iError == AVERROR(EISDIR) || iError == AVERROR_PROTOCOL_NOT_FOUND || iError == AVERROR(EINVAL))
        return aleFileOpen;
    if (iError == AVERROR(ETIMEDOUT))
        return aleTimeout;
    if (iError == AVERROR_HTTP_UNAUTHORIZED || iError == AVERROR_HTTP_FORBIDDEN)
        return aleDenied;
    if (iError == AVERROR_INVALIDDATA || iError == AVERROR_EOF)
        return aleFileFormat;
    if (iNetwork)
        return aleNoInternet;
    return aleFileOpen;
}

// Goes by FFmpeg's codec name, so A-law and mu-law (pcm_alaw, pcm_mulaw) count as uncompressed
// too. The answer decides whether stream analysis is skipped, whether a header length is taken as
// exact, and whether a seek needs preroll.
bool IsUncompressed(AVCodecID iCodec)
{
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(iCodec);
    return descriptor && descriptor->type == AVMEDIA_TYPE_AUDIO
        && std::strncmp(descriptor->name, "pcm_", 4) == 0;
}

// The frames an uncompressed stream can hold in iFileBytes (header bytes
// counted as audio: an upper bound), or -1 when that is not known.
int64_t FramesInFile(int64_t iFileBytes, AVCodecID iCodec, uint32_t iChannels)
{
    const int bits = av_get_bits_per_sample(iCodec);
    if (iFileBytes < 0 || bits <= 0 || iChannels == 0)
        return -1;
    // 16-bit stereo takes 32 bits a frame, so 1000044 bytes give 1000044 * 8 / 32 = 250011 frames,
    // 11 of them from a 44-byte header. av_rescale_rnd keeps the product from overflowing.
    return av_rescale_rnd(iFileBytes, 8, int64_t(bits) * iChannels, AV_ROUND_DOWN);
}

} // namespace

TAlDecoder::TAlDecoder() = default;

TAlDecoder::~TAlDecoder()
{
    Close();
}

// fUserIO and fHttp tell how the context was made and so how it must be freed; both must still
// hold their values from opening when this runs.
void TAlDecoder::ReleaseIO(AVIOContext*& ioContext)
{
    if (!ioContext)
        return;
    // The buffer is freed through the context, not through the pointer first allocated, because
    // FFmpeg may have replaced it meanwhile.
    if (fUserIO) {
        av_freep(&ioContext->buffer);
        av_freep(&ioContext->opaque);
        avio_context_free(&ioContext);
    } else if (fHttp) {
        // The reader is the opaque: it goes (and closes its connection) in Close.
        av_freep(&ioContext->buffer);
        avio_context_free(&ioContext);
    } else {
        avio_closep(&ioContext);
    }
}

// Works from any stage of a failed Open, as the free functions accept null pointers. The order
// matters: the format goes before its input context, the context before the HTTP reader it points
// to, and the user's Close procedure comes last, when nothing can read from the source any more.
void TAlDecoder::Close()
{
    swr_free(&fSwr);
    avcodec_free_context(&fCodec);
    av_packet_free(&fPacket);
    av_frame_free(&fFrame);
    if (fFormat) {
        // The input context is always ours (custom IO): closing the format leaves it.
        fIO = fFormat->pb;
        avformat_close_input(&fFormat);
    }
    ReleaseIO(fIO);
    fHttp.reset();
    if (fUserIO && fProcs.Close)
        fProcs.Close(fUser);
    // Keeps a second Close, such as the destructor's, from calling the user's procedure again.
    fUserIO = false;
}

// A failure returns with whatever was built so far still in the members; Close releases it. The
// packet and frame are allocated before the length is settled because Prescan and CountPackets
// read through them.
TAlError TAlDecoder::Open(const TAlDecoderSource& iSource, const TAlDecoderOptions& iOptions)
{
    const TAlError inputError = OpenInput(iSource, iOptions);
    if (inputError != aleOk)
        return inputError;
    const TAlError codecError = OpenCodec();
    if (codecError != aleOk)
        return codecError;
    // The resampler is set up for this rate, so it must be known first. A TargetRate of 0 keeps
    // the source's rate.
    fOutRate = iOptions.TargetRate ? iOptions.TargetRate : fSourceRate;
    if (!SetupResampler())
        return aleFormat;
    fPacket = av_packet_alloc();
    fFrame = av_frame_alloc();
    if (!fPacket || !fFrame)
        return aleMemory;

    const AVStream* stream = fFormat->streams[fStream];
    int64_t sourceLength = -1;
    if (iOptions.Prescan) {
        sourceLength = Prescan();
        fLengthExact = sourceLength >= 0;
    } else if (iOptions.CountLength && !fNetwork && (sourceLength = CountPackets()) >= 0) {
        fLengthExact = true;
        // Uncompressed packets are the samples themselves.
        fCounted = IsUncompressed(stream->codecpar->codec_id) ? alclConfirmed : alclUnchecked;
    } else if (iOptions.CountLength) {
        // Durations only the codec knows: decoded once after all.
        sourceLength = Prescan();
        fLengthExact = sourceLength >= 0;
    } else if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        // Converts from the stream's ticks to source frames: 900000 ticks of 1/90000 s are 10 s,
        // or 480000 frames at 48 kHz.
        sourceLength = av_rescale_q(stream->duration, stream->time_base, AVRational{1, static_cast<int>(fSourceRate)});
        // For compressed audio the header's duration remains an estimate, and Read then goes on
        // until the codec runs dry instead of stopping there.
        fLengthExact = IsUncompressed(stream->codecpar->codec_id);
    } else if (fFormat->duration != AV_NOPTS_VALUE && fFormat->duration > 0) {
        // The container's duration is in microseconds: 2500000 at 44100 Hz gives 110250 frames.
        // fLengthExact is not set for it.
        sourceLength = av_rescale(fFormat->duration, fSourceRate, AV_TIME_BASE);
    }
    fLength = BoundedLength(sourceLength);
    return aleOk;
}

// Takes frames at the source rate and returns frames at the output rate; -1 stays the sign for an
// unknown length.
int64_t TAlDecoder::BoundedLength(int64_t iSourceFrames) const
{
    if (iSourceFrames < 0)
        return -1;
    // A header may claim anything. Uncompressed audio cannot be longer
    // than the file holds (a known exact length is played to its end).
    const AVCodecID codec = fFormat->streams[fStream]->codecpar->codec_id;
    if (IsUncompressed(codec)) {
        // A source of unknown size makes avio_size negative, FramesInFile then answers -1 and the
        // claimed length stands.
        const int64_t inFile = FramesInFile(avio_size(fFormat->pb), codec, fChannels);
        if (inFile >= 0)
            iSourceFrames = std::min(iSourceFrames, inFile);
    }
    // 441000 frames at 44100 Hz become 480000 at 48000 Hz.
    int64_t frames = fOutRate == fSourceRate
        ? iSourceFrames
        : av_rescale_rnd(iSourceFrames, fOutRate, fSourceRate, AV_ROUND_NEAR_INF);
    // Lengths and positions are handed out in bytes: they must fit.
    const int64_t maxFrames = std::numeric_limits<int64_t>::max() / (int64_t(fChannels) * int64_t(sizeof(float)));
    if (frames < 0 || frames > maxFrames) // a failed rescale is negative
        frames = maxFrames;
    return frames;
}

// Each kind of source gets its input context attached to fFormat before avformat_open_input runs,
// so FFmpeg never opens the location by itself. What follows is common to all: probing, choosing
// one audio stream and collecting the tags.
TAlError TAlDecoder::OpenInput(const TAlDecoderSource& iSource, const TAlDecoderOptions& iOptions)
{
    fFormat = avformat_alloc_context();
    if (!fFormat)
        return aleMemory;
    fFormat->interrupt_callback.callback = AbortRequested;
    fFormat->interrupt_callback.opaque = &fAbort;

    AVDictionary* formatOptions = nullptr;
    const bool network = iSource.Kind == TAlDecoderSource::dskUrl;
    fNetwork = network;
    int error = 0;
    if (iSource.Kind == TAlDecoderSource::dskUser) {
        // The procedures are copied into the member because the opaque pair points at it for as
        // long as the input context lives. Once fUserIO is set, Close calls the user's Close
        // procedure even if a later step of opening fails.
        fProcs = iSource.Procs;
        fUser = iSource.User;
        fUserIO = true;
        auto* buffer = static_cast<unsigned char*>(av_malloc(cIOBufferSize));
        auto* opaque = static_cast<std::pair<TAlFileProcs*, void*>*>(av_malloc(sizeof(std::pair<TAlFileProcs*, void*>)));
        if (buffer && opaque) {
            new (opaque) std::pair<TAlFileProcs*, void*>(&fProcs, fUser);
            // Without a seek callback FFmpeg treats the input as not seekable, so a user source
            // may leave Seek null.
            fIO = avio_alloc_context(buffer, cIOBufferSize, 0, opaque, UserRead, nullptr, fProcs.Seek ? UserSeek : nullptr);
        }
        // Covers a failure of any of the three allocations; av_free ignores null.
        if (!fIO) {
            av_free(buffer);
            av_free(opaque);
            return aleMemory;
        }
        fFormat->pb = fIO;
        fFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
        fFormat->io_open = RefuseNestedOpen;
        av_dict_set(&formatOptions, "protocol_whitelist", "file", 0);
    } else if (network) {
        const TAlError networkError = OpenNetworkInput(iSource, iOptions);
        if (networkError != aleOk) {
            av_dict_free(&formatOptions);
            return networkError;
        }
    } else {
        // Our own input context, so that the whitelist holds for the first
        // open and nested opens can be refused. "file:" keeps names such as
        // "concat:..." from selecting a protocol.
        AVDictionary* ioOptions = nullptr;
        const std::string url = "file:" + iSource.Location;
        av_dict_set(&ioOptions, "protocol_whitelist", "file", 0);
        av_dict_set(&formatOptions, "protocol_whitelist", "file", 0);
        fFormat->io_open = RefuseNestedOpen;
        error = avio_open2(&fIO, url.c_str(), AVIO_FLAG_READ, &fFormat->interrupt_callback, &ioOptions);
        av_dict_free(&ioOptions);
        if (error < 0) {
            av_dict_free(&formatOptions);
            return MapOpenError(error, network);
        }
        fFormat->pb = fIO;
        fFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    }

    // A network stream starts after a short look, not after seconds of audio.
    if (network)
        fFormat->max_analyze_duration = AV_TIME_BASE / 2;
    av_dict_set(&formatOptions, "format_whitelist", cAudioFormats, 0);
    // The name only helps probing (its extension); the input is already open.
    const char* name = iSource.Kind == TAlDecoderSource::dskUser ? nullptr : iSource.Location.c_str();
    error = avformat_open_input(&fFormat, name, nullptr, &formatOptions);
    // avformat_open_input leaves the options it did not use in the dictionary, so it has to be
    // freed after success and failure alike.
    av_dict_free(&formatOptions);
    if (error < 0) {
        // avformat_open_input frees the format context on failure; the
        // input context goes with Close.
        fFormat = nullptr;
        return MapOpenError(error, network);
    }
    // Plain PCM is fully described by its header; analysing it would read
    // and decode seconds of audio (most of the cost of opening a cart).
    const bool described = fFormat->nb_streams == 1 && IsUncompressed(fFormat->streams[0]->codecpar->codec_id)
        && fFormat->streams[0]->codecpar->sample_rate > 0 && fFormat->streams[0]->codecpar->ch_layout.nb_channels > 0;
    if (described) {
        // WAV asks for a check that its PCM is not some other codec in
        // disguise, scanning megabytes (most of the cost of a cart); its
        // header has settled that.
        fFormat->probesize = 32;
    } else if (avformat_find_stream_info(fFormat, nullptr) < 0) {
        return aleFileFormat;
    }
    fStream = av_find_best_stream(fFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (fStream < 0)
        return aleNoAudio;
    // Lets the demuxer drop the packets of other streams, cover pictures for instance. The reading
    // loops still compare the stream index.
    for (unsigned i = 0; i < fFormat->nb_streams; ++i)
        if (static_cast<int>(i) != fStream)
            fFormat->streams[i]->discard = AVDISCARD_ALL;

    // Container tags come first, then the stream's own; a key present in both is kept twice, in
    // that order.
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(fFormat->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        fTags.emplace_back(entry->key, entry->value);
    entry = nullptr;
    while ((entry = av_dict_get(fFormat->streams[fStream]->metadata, "", entry, AV_DICT_IGNORE_SUFFIX)))
        fTags.emplace_back(entry->key, entry->value);
    return aleOk;
}

TAlError TAlDecoder::OpenNetworkInput(const TAlDecoderSource& iSource, const TAlDecoderOptions& iOptions)
{
    TAlHttpReader::TOptions options;
    // A connect timeout of 0 or less means 5000 ms, and a read timeout of 0 takes over the connect
    // timeout, so with both at 0 each is 5000 ms.
    options.ConnectTimeoutMs = iOptions.NetTimeoutMs > 0 ? iOptions.NetTimeoutMs : 5000;
    options.ReadTimeoutMs = iOptions.NetReadTimeoutMs ? iOptions.NetReadTimeoutMs : options.ConnectTimeoutMs;
    options.UserAgent = iOptions.UserAgent;
    options.Abort = &fAbort;
    fHttp = std::make_unique<TAlHttpReader>();
    const TAlError error = fHttp->Open(iSource.Location, options);
    if (error != aleOk) {
        // The text has to be copied out before the reader that holds it is destroyed.
        fErrorText = fHttp->ErrorText();
        fHttp.reset();
        return error;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(cIOBufferSize));
    // A known size is told (lengths are estimated from it) even where the
    // server takes no ranges; only then seeks fail.
    const bool sized = fHttp->Size() >= 0;
    if (buffer)
        fIO = avio_alloc_context(buffer, cIOBufferSize, 0, fHttp.get(), NetworkRead, nullptr,
                                 sized || fHttp->Seekable() ? NetworkSeek : nullptr);
    if (!fIO) {
        av_free(buffer);
        fHttp.reset();
        return aleMemory;
    }
    // avio_alloc_context marks a context with a seek callback as seekable. Here the callback may
    // be present just to tell the size, so the flag is set to what the server really allows.
    fIO->seekable = fHttp->Seekable() ? AVIO_SEEKABLE_NORMAL : 0;
    fFormat->pb = fIO;
    fFormat->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Demuxers that would read further addresses (playlists) get nothing.
    fFormat->io_open = RefuseNestedOpen;
    return aleOk;
}

// Sets the source rate and channel count that the resampler, the length and every position are
// computed from.
TAlError TAlDecoder::OpenCodec()
{
    const AVCodecParameters* parameters = fFormat->streams[fStream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec)
        return aleCodec;
    fCodec = avcodec_alloc_context3(codec);
    if (!fCodec)
        return aleMemory;
    if (avcodec_parameters_to_context(fCodec, parameters) < 0)
        return aleCodec;
    // Without the time base FFmpeg cannot correct frame timestamps for the samples it skips, and
    // PlaceFrame relies on those timestamps after a seek.
    fCodec->pkt_timebase = fFormat->streams[fStream]->time_base;
    if (avcodec_open2(fCodec, codec, nullptr) < 0)
        return aleCodec;
    // Both values serve as divisors later on, so zero must not get past this point.
    if (fCodec->sample_rate <= 0 || fCodec->ch_layout.nb_channels <= 0)
        return aleFormat;
    if (fCodec->sample_rate > cMaxSourceRate)
        return aleSampleRate;
    fSourceRate = static_cast<uint32_t>(fCodec->sample_rate);
    fChannels = static_cast<uint32_t>(fCodec->ch_layout.nb_channels);
    fFormatName = std::string(fFormat->iformat->name) + "/" + codec->name;
    return aleOk;
}

// Also run by each Seek: a new context is free of the samples the old one still held from before
// the jump.
bool TAlDecoder::SetupResampler()
{
    swr_free(&fSwr);
    AVChannelLayout layout = fCodec->ch_layout;
    // A stream may state only how many channels it has. The default layout for that count then
    // stands on both sides, so it names the channels without mixing them.
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, static_cast<int>(fChannels));
    if (swr_alloc_set_opts2(&fSwr, &layout, AV_SAMPLE_FMT_FLT, static_cast<int>(fOutRate),
                            &layout, fCodec->sample_fmt, fCodec->sample_rate, 0, nullptr) < 0)
        return false;
    // Keep every channel as it is: no rematrixing, only format and rate.
    return swr_init(fSwr) >= 0;
}

// Decodes the whole stream and counts what the codec delivers, in source frames, then goes back to
// the start. Costs a full decode; returns -1 when the way back fails, since nothing could be
// played then from the right place.
int64_t TAlDecoder::Prescan()
{
    int64_t samples = 0;
    while (av_read_frame(fFormat, fPacket) >= 0) {
        if (fPacket->stream_index == fStream && avcodec_send_packet(fCodec, fPacket) >= 0)
            while (avcodec_receive_frame(fCodec, fFrame) >= 0) {
                samples += fFrame->nb_samples;
                av_frame_unref(fFrame);
            }
        av_packet_unref(fPacket);
    }
    // A null packet starts draining, so that frames the codec was holding back are counted as
    // well.
    avcodec_send_packet(fCodec, nullptr);
    while (avcodec_receive_frame(fCodec, fFrame) >= 0) {
        samples += fFrame->nb_samples;
        av_frame_unref(fFrame);
    }
    avcodec_flush_buffers(fCodec);
    return Rewind() ? samples : -1;
}

// Adds up packet durations without decoding, which is far cheaper than Prescan. One packet without
// a duration makes the result -1, and Open then falls back to Prescan.
int64_t TAlDecoder::CountPackets()
{
    const AVStream* stream = fFormat->streams[fStream];
    const AVRational sampleBase{1, static_cast<int>(fSourceRate)};
    int64_t samples = 0;
    // What the codec drops, as it does it: encoder delay and padding come
    // as skip side data (the delay may span several packets), packets
    // before the start of an edit list are flagged to be discarded.
    int64_t pendingSkip = 0;
    bool counted = true;
    while (counted && av_read_frame(fFormat, fPacket) >= 0) {
        if (fPacket->stream_index == fStream) {
            if (fPacket->duration <= 0) {
                counted = false; // a duration the codec alone knows
            } else {
                int64_t frames = av_rescale_q(fPacket->duration, stream->time_base, sampleBase);
                int64_t padding = 0;
                size_t size = 0;
                // The side data starts with two little-endian 32-bit counts: samples to drop at
                // the start and at the end. With 1152-frame packets and a skip of 2257, the first
                // packet adds nothing, 1105 stay pending, and the second adds 47.
                if (const uint8_t* skip = av_packet_get_side_data(fPacket, AV_PKT_DATA_SKIP_SAMPLES, &size); skip && size >= 10) {
                    pendingSkip = AV_RL32(skip);
                    padding = AV_RL32(skip + 4);
                }
                // A discarded packet adds no frames but still uses up the pending skip by its own
                // length.
                if (fPacket->flags & AV_PKT_FLAG_DISCARD) {
                    pendingSkip = std::max<int64_t>(0, pendingSkip - frames);
                    frames = 0;
                } else if (pendingSkip > 0) {
                    const int64_t skipped = std::min(frames, pendingSkip);
                    pendingSkip -= skipped;
                    frames -= skipped;
                    padding = frames > 0 ? padding : 0;
                }
                if (padding > 0 && padding <= frames)
                    frames -= padding;
                samples += frames;
            }
        }
        av_packet_unref(fPacket);
    }
    av_packet_unref(fPacket);
    // Rewind comes first in the condition so that it runs even when counting gave up: the fallback
    // scan has to start at the beginning.
    if (!Rewind() || !counted)
        return -1;
    return samples;
}

// Falls back to byte 0 when the demuxer cannot seek by time. The codec is flushed, as it may be
// drained or hold frames from the old place, and the source position is known to be 0 again.
bool TAlDecoder::Rewind()
{
    const AVStream* stream = fFormat->streams[fStream];
    if (av_seek_frame(fFormat, fStream, stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time, AVSEEK_FLAG_BACKWARD) < 0
        && avio_seek(fFormat->pb, 0, SEEK_SET) < 0)
        return false;
    avcodec_flush_buffers(fCodec);
    fSourcePos = 0;
    return true;
}

// Looks past a counted length without losing anything: a frame that has samples stays held in
// fFrame, and empty ones are released. When the codec is finished, the resampler's tail still
// counts if it makes at least one whole frame.
bool TAlDecoder::DecoderHasMore()
{
    if (fPendingSize - fPendingOffset >= fChannels)
        return true;
    if (fFlushed)
        return false;
    while (NextFrame()) {
        if (fFrame->nb_samples > 0)
            return true; // held for a read after a seek
        av_frame_unref(fFrame);
        fFrameHeld = false;
    }
    Flush();
    return fPendingSize - fPendingOffset >= fChannels;
}

// Decides once whether a counted length was right, and only for playback from frame 0, since a
// position after a seek may rest on timestamps. With fLength at 1000, a codec that ends at 990 or
// has more after 1000 gives alclDiffers.
void TAlDecoder::JudgeCountedEnd(bool iDecoderHasMore)
{
    if (fCounted.load(std::memory_order_relaxed) != alclUnchecked || !fFromStart)
        return;
    fCounted.store(iDecoderHasMore || fOutPos != fLength ? alclDiffers : alclConfirmed);
}

// Gives the frame's start in source frames and how many of its samples lie before the seek target.
// A negative fSourcePos means unknown, so the timestamp is used, or the target itself if there is
// none. For a target of 44100, a frame of 1024 starting at 43500 skips 600 and keeps 424.
void TAlDecoder::PlaceFrame(int64_t& oStart, int& oSkip) const
{
    const AVStream* stream = fFormat->streams[fStream];
    oStart = fSourcePos;
    if (oStart < 0) {
        const int64_t timestamp = fFrame->best_effort_timestamp;
        const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        oStart = timestamp == AV_NOPTS_VALUE ? fDiscardUntil
                                             : av_rescale_q(timestamp - start, stream->time_base, AVRational{1, static_cast<int>(fSourceRate)});
    }
    oSkip = 0;
    if (oStart < fDiscardUntil)
        oSkip = static_cast<int>(std::min<int64_t>(fDiscardUntil - oStart, fFrame->nb_samples));
}

// Skipping moves the input pointers: 600 samples of 16-bit stereo are 1200 bytes in each plane
// when planar, 2400 bytes in the single plane when interleaved. The held frame is released
// whatever the outcome, and a failed conversion counts as 0 frames.
int TAlDecoder::ConvertFrame(float* oOutput, int iCapacity, int iSkip)
{
    const uint8_t* input[AV_NUM_DATA_POINTERS] = {};
    const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(fFrame->format));
    const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(fFrame->format));
    for (uint32_t c = 0; c < (planar ? fChannels : 1u) && c < AV_NUM_DATA_POINTERS; ++c)
        input[c] = fFrame->extended_data[c] + static_cast<size_t>(iSkip) * bytesPerSample * (planar ? 1 : fChannels);
    uint8_t* output = reinterpret_cast<uint8_t*>(oOutput);
    const int converted = swr_convert(fSwr, &output, iCapacity, input, fFrame->nb_samples - iSkip);
    av_frame_unref(fFrame);
    fFrameHeld = false;
    return std::max(converted, 0);
}

// Returns where to write, behind the samples already pending, but leaves fPendingSize alone: the
// caller adds what it really wrote. The pointer holds only until the next growth. With 4000 of
// 4096 used, asking for 500 more grows to 8192.
float* TAlDecoder::ReservePending(size_t iSamples)
{
    const size_t needed = fPendingSize + iSamples;
    if (needed > fPendingCapacity) {
        const size_t capacity = std::max(needed, 2 * fPendingCapacity);
        std::unique_ptr<float[]> grown(new float[capacity]);
        if (fPendingSize > 0)
            std::memcpy(grown.get(), fPending.get(), fPendingSize * sizeof(float));
        fPending = std::move(grown);
        fPendingCapacity = capacity;
    }
    return fPending.get() + fPendingSize;
}

// A null input makes the resampler give up the samples it was delaying. They land in the pending
// buffer, and fFlushed records that nothing will follow until a Seek.
void TAlDecoder::Flush()
{
    const int capacity = swr_get_out_samples(fSwr, 0);
    if (capacity > 0) {
        uint8_t* output = reinterpret_cast<uint8_t*>(ReservePending(static_cast<size_t>(capacity) * fChannels));
        const int converted = swr_convert(fSwr, &output, capacity, nullptr, 0);
        fPendingSize += static_cast<size_t>(std::max(converted, 0)) * fChannels;
    }
    fFlushed = true;
}

// Leaves the next decoded frame in fFrame, or returns false when the codec is finished. Repeated
// calls return the same frame until someone releases it and clears fFrameHeld, which lets
// DecoderHasMore look ahead and Read put a frame off.
bool TAlDecoder::NextFrame()
{
    if (fFrameHeld)
        return true;
    for (;;) {
        const int received = avcodec_receive_frame(fCodec, fFrame);
        if (received >= 0) {
            fFrameHeld = true;
            return true;
        }
        // Before draining, any other failure is taken as the codec wanting more input; after it,
        // no input is left to give.
        if (received == AVERROR_EOF || fDecoderDrained)
            return false;
        const int read = av_read_frame(fFormat, fPacket);
        // A read error is handled like the end of the file: the codec is drained, and the frames
        // it still holds are played.
        if (read < 0) {
            avcodec_send_packet(fCodec, nullptr);
            fDecoderDrained = true;
            continue;
        }
        if (fPacket->stream_index == fStream)
            avcodec_send_packet(fCodec, fPacket); // a bad packet is skipped
        av_packet_unref(fPacket);
    }
}

// Each round takes from one source: pending samples first, then silence up to an exact length once
// flushed, otherwise the next decoded frame. With iWholeFrames it returns early instead of
// splitting a decoded frame, provided something was already delivered.
uint32_t TAlDecoder::Read(float* oBuffer, uint32_t iFrames, bool& oEnd, bool iWholeFrames)
{
    oEnd = false;
    uint32_t done = 0;
    while (done < iFrames) {
        if (fLengthExact && fOutPos >= fLength) {
            if (fCounted.load(std::memory_order_relaxed) == alclUnchecked && fFromStart)
                JudgeCountedEnd(DecoderHasMore());
            oEnd = true;
            break;
        }
        // Capped by an exact length, so audio the codec delivers beyond it is never handed out.
        uint64_t room = iFrames - done;
        if (fLengthExact)
            room = std::min<uint64_t>(room, static_cast<uint64_t>(fLength - fOutPos));
        float* output = oBuffer + size_t(done) * fChannels;
        uint64_t got = 0;
        if (fPendingSize > fPendingOffset) {
            got = std::min<uint64_t>((fPendingSize - fPendingOffset) / fChannels, room);
            std::memcpy(output, fPending.get() + fPendingOffset, got * fChannels * sizeof(float));
            fPendingOffset += got * fChannels;
            if (fPendingSize - fPendingOffset < fChannels)
                fPendingSize = fPendingOffset = 0; // a partial frame never stays
        } else if (fFlushed) {
            // A known exact length wins over what the codec delivered.
            if (!fLengthExact) {
                oEnd = true;
                break;
            }
            JudgeCountedEnd(false); // short of a counted length
            got = room;
            std::fill_n(output, got * fChannels, 0.0f);
        } else if (!NextFrame()) {
            Flush();
        } else {
            int64_t start = 0;
            int skip = 0;
            PlaceFrame(start, skip);
            // From here the position is counted on from frame to frame, and timestamps are not
            // consulted again until a seek.
            fSourcePos = start + fFrame->nb_samples;
            const int count = fFrame->nb_samples - skip;
            if (count <= 0) {
                av_frame_unref(fFrame);
                fFrameHeld = false;
                continue;
            }
            // An upper bound that includes what the resampler still holds. The frame is converted
            // straight into the caller's buffer only if the bound fits: 1152 frames from 44.1 to
            // 48 kHz make about 1254, too many for a room of 1024, so they go through the pending
            // buffer.
            const int bound = swr_get_out_samples(fSwr, count);
            if (bound >= 0 && uint64_t(bound) <= room) {
                got = static_cast<uint64_t>(ConvertFrame(output, bound, skip));
            } else if (iWholeFrames && done > 0) {
                fSourcePos = start; // placed again by the next read
                break;
            } else {
                const int converted = ConvertFrame(ReservePending(size_t(std::max(bound, 0)) * fChannels), std::max(bound, 0), skip);
                fPendingSize += size_t(converted) * fChannels;
            }
        }
        done += static_cast<uint32_t>(got);
        fOutPos += static_cast<int64_t>(got);
    }
    return done;
}

// iFrame counts output frames; the exact end itself is a valid target, after which Read reports
// the end at once.
bool TAlDecoder::Seek(int64_t iFrame)
{
    if (iFrame < 0 || (fLength >= 0 && fLengthExact && iFrame > fLength))
        return false;
    const AVStream* stream = fFormat->streams[fStream];
    // Rounded down: output frame 480001 at 48000 Hz is source frame 441000 at 44100 Hz.
    const int64_t sourceTarget = fOutRate == fSourceRate ? iFrame : av_rescale_rnd(iFrame, fSourceRate, fOutRate, AV_ROUND_DOWN);
    // Compressed formats need some audio before the target to settle.
    const int64_t preroll = IsUncompressed(stream->codecpar->codec_id) ? 0 : fSourceRate / 4;
    // The preroll is a quarter of a second, 11025 frames at 44100 Hz, and is cut short near the
    // start of the stream.
    const int64_t seekSample = std::max<int64_t>(0, sourceTarget - preroll);
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const int64_t timestamp = start + av_rescale_q(seekSample, AVRational{1, static_cast<int>(fSourceRate)}, stream->time_base);
    // Backward seeking lands at or before the timestamp, so the target is still ahead and
    // PlaceFrame can drop the surplus exactly.
    if (av_seek_frame(fFormat, fStream, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        return false;
    avcodec_flush_buffers(fCodec);
    if (!SetupResampler())
        return false;
    av_frame_unref(fFrame);
    fFrameHeld = false;
    fPendingSize = 0;
    fPendingOffset = 0;
    fDecoderDrained = false;
    fFlushed = false;
    // Only a seek to the very start has a known landing place; elsewhere -1 makes PlaceFrame read
    // the first frame's timestamp.
    fSourcePos = seekSample == 0 ? 0 : -1;
    fDiscardUntil = sourceTarget;
    fFromStart = iFrame == 0;
    fOutPos = iFrame;
    return true;
}

// Returns true only for text that is not empty and differs from the last one handed out, so a
// server repeating its title causes no repeated news.
bool TAlDecoder::TakeNewMeta(std::string& oMeta)
{
    // Only network streams carry it.
    std::string meta;
    if (!fNetwork || !fHttp || !fHttp->TakeMeta(meta))
        return false;
    if (meta.empty() || meta == fLastMeta)
        return false;
    fLastMeta = meta;
    oMeta = meta;
    return true;
}
