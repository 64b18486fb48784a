// Decoding and mixing speed of the audio layer, next to FFmpeg's own
// command-line decoder on the same files in the same run.
//
// Material (made once per run in a temporary folder): 8 MP3 sources of
// 60 s and 32 WAV carts of 5 s, 48 kHz stereo.
//
// Decoders side by side: the layer, the FFmpeg libraries called directly in
// this process (RawLibav), and the ffmpeg command (one process per file,
// output as f32le to /dev/null). x_realtime: audio seconds per wall second.
// x_realtime_per_cpu: audio seconds per CPU second over all threads.

#include "BenchCpuTime.h"

#include "AudioLayer/AudioLayer.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <sys/resource.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures decoding and mixing as ratios of audio time to wall or CPU time. TBenchMaterial makes
// the files and starts the audio layer on the first Get(), so every benchmark goes through Get()
// before it touches the layer. ReportDecode runs one of three decoders over a set of files and
// computes the decode counters, while the two mixing benchmarks drive a mixer themselves and read
// the CPU clock of the calling thread.
constexpr uint32_t cRate = 48000;
constexpr int cSources = 8;
constexpr int cCarts = 32;
// These lengths serve both to make the files and to compute the results: one pass is 8 x 60 = 480
// s of audio for the sources and 32 x 5 = 160 s for the carts.
constexpr double cSourceSeconds = 60.0;
constexpr double cCartSeconds = 5.0;

class TBenchMaterial {
public:
    static TBenchMaterial& Get()
    {
        static TBenchMaterial material;
        return material;
    }
    ~TBenchMaterial()
    {
        AlFree();
        std::error_code ignored;
        // The error_code overload reports failure without throwing, which matters in a destructor,
        // where an escaping exception would end the process.
        std::filesystem::remove_all(fDir, ignored);
    }

    std::vector<std::string> Sources;
    std::vector<std::string> Carts;
    bool Ok = true;

private:
    TBenchMaterial()
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a string literal.
        char pattern[] = "/tmp/audiolayer-bench-XXXXXX";
        fDir = mkdtemp(pattern);
        for (int i = 0; i < cSources; ++i) {
            const std::string wav = fDir + "/source" + std::to_string(i) + ".wav";
            const std::string mp3 = fDir + "/source" + std::to_string(i) + ".mp3";
            // The two sine generators feed one channel each, so left and right differ: source 0
            // has 220 and 330 Hz, source 7 has 605 and 610 Hz.
            Ok &= Run("sox -n -r 48000 -c 2 " + wav + " synth " + std::to_string(cSourceSeconds) + " sine "
                      + std::to_string(220 + 55 * i) + " sine " + std::to_string(330 + 40 * i) + " gain -12");
            Ok &= Run("ffmpeg -loglevel error -y -i " + wav + " -c:a libmp3lame -b:a 192k " + mp3);
            std::filesystem::remove(wav);
            Sources.push_back(mp3);
        }
        for (int i = 0; i < cCarts; ++i) {
            const std::string cart = fDir + "/cart" + std::to_string(i) + ".wav";
            Ok &= Run("sox -n -r 48000 -c 2 -b 16 " + cart + " synth " + std::to_string(cCartSeconds) + " pinknoise gain -20");
            Carts.push_back(cart);
        }
        TAlInitOptions options;
        options.SampleRate = cRate;
        options.DecodeThreads = 4;
        Ok &= AlInit(options);
    }
    // The redirection is appended to the end of the text, so it silences a single command; in a
    // chain joined by semicolons it would cover only the last one.
    static bool Run(const std::string& iCommand) { return std::system((iCommand + " >/dev/null 2>&1").c_str()) == 0; }

    std::string fDir;
};

double Seconds(std::chrono::steady_clock::duration iDuration)
{
    return std::chrono::duration<double>(iDuration).count();
}

// CPU time of the calling thread alone: time spent waiting and work done by other threads, such as
// decoder threads, are not in it.
double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Audio seconds of decoding a set of files with the layer, one after the other.
double LayerDecode(const std::vector<std::string>& iFiles)
{
    // 65536 floats are 32768 stereo frames, about 0.68 s per read. The read call below takes its
    // length in bytes, hence the factor 4.
    std::vector<float> buffer(65536);
    double audio = 0.0;
    for (const std::string& file : iFiles) {
        const TAlHandle stream = AlStreamCreateFile(file, kAlStreamDecode);
        // Any negative result means failure to ReportDecode; a sum of 0 or more counts as success.
        if (!stream)
            return -1.0;
        int64_t bytes = 0;
        for (;;) {
            const int64_t read = AlChannelGetData(stream, buffer.data(), static_cast<uint32_t>(buffer.size() * 4));
            if (read <= 0)
                break;
            bytes += read;
        }
        // One second is 48000 x 2 x 4 = 384,000 bytes, so a 60 s source gives 23,040,000. This
        // holds only for stereo float output at cRate, which is how the files are made.
        audio += double(bytes) / (cRate * 2 * 4);
        AlStreamFree(stream);
    }
    return audio;
}

// The same work straight on the FFmpeg libraries in this process: demux,
// decode, convert to interleaved float. The floor any layer on top pays.
bool RawLibavDecode(const std::vector<std::string>& iFiles)
{
    // Kept across files, so once it has grown to the largest frame it needs no further allocation.
    std::vector<float> converted;
    for (const std::string& file : iFiles) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0)
            return false;
        // The packets read while probing are buffered and handed out again by av_read_frame, so no
        // audio is lost to the probe.
        avformat_find_stream_info(format, nullptr);
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[index]->codecpar);
        avcodec_open2(context, codec, nullptr);
        SwrContext* swr = nullptr;
        // Only the sample format changes; layout and rate are the same on both sides. Each input
        // frame therefore gives the same number of output samples, and nothing stays behind in the
        // converter to be flushed.
        swr_alloc_set_opts2(&swr, &context->ch_layout, AV_SAMPLE_FMT_FLT, context->sample_rate, &context->ch_layout,
                            context->sample_fmt, context->sample_rate, 0, nullptr);
        swr_init(swr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        // One packet can yield no frame or several, so this reads until the decoder returns a
        // negative code, which means either that it needs more input or that it has ended.
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) >= 0) {
                converted.resize(size_t(frame->nb_samples) * context->ch_layout.nb_channels);
                auto* out = reinterpret_cast<uint8_t*>(converted.data());
                swr_convert(swr, &out, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
                benchmark::DoNotOptimize(converted.data());
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(context, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input is over, and the last drain then fetches
        // the frames it still held back.
        avcodec_send_packet(context, nullptr);
        drain();
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    return true;
}

bool FfmpegDecode(const std::vector<std::string>& iFiles)
{
    for (const std::string& file : iFiles)
        if (std::system(("ffmpeg -loglevel error -i " + file + " -f f32le -y /dev/null").c_str()) != 0)
            return false;
    return true;
}

enum TDecoderUnderTest { dutLayer, dutRawLibav, dutFfmpegCommand };

// iAudioSeconds is the nominal length of one pass over iFiles and comes from the caller; the sum
// LayerDecode returns is tested only for its sign.
void ReportDecode(benchmark::State& ioState, TDecoderUnderTest iDecoder, const std::vector<std::string>& iFiles,
                  double iAudioSeconds)
{
    double wall = 0.0;
    // Decoding CPU of every thread: this process, or the ffmpeg processes.
    const int who = iDecoder == dutFfmpegCommand ? RUSAGE_CHILDREN : RUSAGE_SELF;
    // Child usage covers only processes that have ended and been waited for, which std::system
    // does. Subtracting this starting value removes the CPU time spent earlier, such as by the sox
    // and ffmpeg runs that made the material.
    const double cpuStart = CpuSeconds(who);
    for (auto _ : ioState) {
        const auto start = std::chrono::steady_clock::now();
        const bool ok = iDecoder == dutLayer ? LayerDecode(iFiles) >= 0
            : iDecoder == dutRawLibav        ? RawLibavDecode(iFiles)
                                             : FfmpegDecode(iFiles);
        if (!ok) {
            ioState.SkipWithError("decoding failed");
            return;
        }
        wall += Seconds(std::chrono::steady_clock::now() - start);
    }
    // With 480 s per pass and 2 iterations, 960 s of audio decoded in 4 s of wall time gives 240.
    ioState.counters["x_realtime"] = iAudioSeconds * double(ioState.iterations()) / wall;
    ioState.counters["x_realtime_per_cpu"] = iAudioSeconds * double(ioState.iterations()) / (CpuSeconds(who) - cpuStart);
}

void BM_DecodeMp3_Layer(benchmark::State& ioState)
{
    // Get() is evaluated as an argument, so the material is complete before ReportDecode reads its
    // first clock.
    ReportDecode(ioState, dutLayer, TBenchMaterial::Get().Sources, cSources * cSourceSeconds);
}

void BM_DecodeMp3_RawLibav(benchmark::State& ioState)
{
    ReportDecode(ioState, dutRawLibav, TBenchMaterial::Get().Sources, cSources * cSourceSeconds);
}

void BM_DecodeMp3_FfmpegCommand(benchmark::State& ioState)
{
    ReportDecode(ioState, dutFfmpegCommand, TBenchMaterial::Get().Sources, cSources * cSourceSeconds);
}

void BM_DecodeCarts_Layer(benchmark::State& ioState)
{
    ReportDecode(ioState, dutLayer, TBenchMaterial::Get().Carts, cCarts * cCartSeconds);
}

void BM_DecodeCarts_RawLibav(benchmark::State& ioState)
{
    ReportDecode(ioState, dutRawLibav, TBenchMaterial::Get().Carts, cCarts * cCartSeconds);
}

void BM_DecodeCarts_FfmpegCommand(benchmark::State& ioState)
{
    // Each process start is spread over only 5 s of audio here, against 60 s for the MP3 sources,
    // so start-up weighs far more on this result.
    ReportDecode(ioState, dutFfmpegCommand, TBenchMaterial::Get().Carts, cCarts * cCartSeconds);
}

// The whole set in one mixer: sources from the start, carts one after the
// other on top, rendered to a WAV file as fast as the decoders go.
void BM_MixAllToFileSink(benchmark::State& ioState)
{
    auto& material = TBenchMaterial::Get();
    const std::string out = std::filesystem::temp_directory_path() / "audiolayer-bench-mix.wav";
    double wall = 0.0;
    double renderCpu = 0.0;
    for (auto _ : ioState) {
        const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerEnd);
        std::vector<TAlHandle> streams;
        for (const std::string& file : material.Sources)
            streams.push_back(AlStreamCreateFile(file, 0));
        for (size_t i = 0; i < material.Carts.size(); ++i)
            streams.push_back(AlStreamCreateFile(material.Carts[i], 0));
        for (size_t i = 0; i < streams.size(); ++i) {
            // The delay is in bytes, 8 per stereo float frame. Sources start at 0; cart 1 starts
            // at 1.5 s, which is 72,000 frames or 576,000 bytes, and the last cart at 46.5 s, so
            // it ends before the 60 s render does. Multiplying by 8 after the conversion to an
            // integer keeps the delay on a whole frame.
            const int64_t delay = i < size_t(cSources) ? 0 : int64_t((i - cSources) * 1.5 * cRate) * 8;
            AlMixerAddChannelEx(mixer, streams[i], 0, delay, 0);
            AlChannelSetAttribute(streams[i], alaVolume, 0.1f);
        }
        const TAlHandle sink = AlFileSinkCreate(mixer, out);
        // Both clocks start after the streams are opened and added, so the counters leave that
        // setup out, although the library's own time per iteration includes it.
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        const int64_t frames = AlFileSinkRender(sink, int64_t(cSourceSeconds * cRate));
        renderCpu += ThreadCpuSeconds() - cpuStart;
        wall += Seconds(std::chrono::steady_clock::now() - start);
        AlFileSinkClose(sink);
        // This only records the error, so the streams and the mixer below are still freed.
        if (frames != int64_t(cSourceSeconds * cRate))
            ioState.SkipWithError("short render");
        for (TAlHandle stream : streams)
            AlStreamFree(stream);
        AlStreamFree(mixer);
    }
    std::filesystem::remove(out);
    const double audio = cSourceSeconds * double(ioState.iterations());
    ioState.counters["x_realtime"] = audio / wall;
    // Share of one core the render thread (mixing, no decoding) needs at real time.
    ioState.counters["render_core_pct"] = 100.0 * renderCpu / audio;
}

// Mixing cost alone: 40 sources already in memory (stream procedures), so
// the render thread does nothing but mix.
struct TToneSource {
    // Repeats Table endlessly on both channels and always delivers the full request, so the source
    // never ends. iUser must point to a live TToneSource for as long as the stream exists.
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TToneSource*>(iUser);
        for (uint32_t f = 0; f < iFrames; ++f) {
            const float value = self->Table[self->Phase++ % self->Table.size()];
            oBuffer[2 * f] = value;
            oBuffer[2 * f + 1] = value;
        }
        return iFrames;
    }
    std::vector<float> Table;
    size_t Phase = 0;
};

void BM_Mix40Sources(benchmark::State& ioState)
{
    // Called for its side effect: the layer must be initialized before the mixer is created.
    TBenchMaterial::Get();
    constexpr int cInputs = cSources + cCarts;
    // The streams keep raw pointers to the tones. Holding each tone through a unique_ptr keeps its
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<TToneSource>> tones;
    std::vector<TAlHandle> streams;
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    for (int i = 0; i < cInputs; ++i) {
        auto tone = std::make_unique<TToneSource>();
        // Lengths run from 480 to 519 samples, so no two inputs repeat with the same period.
        tone->Table.resize(480 + i);
        for (size_t k = 0; k < tone->Table.size(); ++k)
            tone->Table[k] = 0.01f * float(k % 17);
        const TAlHandle stream = AlStreamCreate(cRate, 2, 0, TToneSource::Proc, tone.get());
        AlMixerAddChannel(mixer, stream, 0);
        streams.push_back(stream);
        // Every second input, 20 of the 40, gets a volume slide, so the mix has inputs with and
        // without one.
        if (i % 2 == 0)
            AlChannelSlideAttribute(stream, alaVolume, 0.2f, 60000);
        tones.push_back(std::move(tone));
    }
    std::vector<float> block(480 * 2); // 10 ms, as a device would pull
    double cpu = 0.0;
    int64_t frames = 0;
    for (auto _ : ioState) {
        const double start = ThreadCpuSeconds();
        // 100 blocks of 480 frames make one second of audio per iteration; the returned byte count
        // is divided by 8 to get frames.
        for (int i = 0; i < 100; ++i)
            frames += AlChannelGetData(mixer, block.data(), static_cast<uint32_t>(block.size() * 4)) / 8;
        cpu += ThreadCpuSeconds() - start;
    }
    // The mixer and the streams go before the function returns, because the tones their procedure
    // reads are destroyed at that point.
    AlStreamFree(mixer);
    for (TAlHandle stream : streams)
        AlStreamFree(stream);
    // CPU seconds per second of audio, as a percentage: 0.5 s spent on 50 s of audio gives 1.
    ioState.counters["core_pct_at_realtime"] = 100.0 * cpu / (double(frames) / cRate);
}

} // namespace

// Wall time is the basis here because much of the work can run in decoder threads or child
// processes, which the main thread's CPU time does not show.
BENCHMARK(BM_DecodeMp3_Layer)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DecodeMp3_RawLibav)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DecodeMp3_FfmpegCommand)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DecodeCarts_Layer)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DecodeCarts_RawLibav)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_DecodeCarts_FfmpegCommand)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_MixAllToFileSink)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// With no fixed count, the library chooses the iterations and may call the function several times,
// each call building and freeing its own mixer and inputs.
BENCHMARK(BM_Mix40Sources)->Unit(benchmark::kMillisecond)->UseRealTime();
