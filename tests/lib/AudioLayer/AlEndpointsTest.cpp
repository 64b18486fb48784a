/*
 * Follows rendered audio to the places where it leaves the mixer: files, the file writer beneath
 * them, the silent output with its clock, and drivers attached as endpoints. Procedure streams
 * feed known samples, and the results are compared byte by byte, through sox, or by positions and
 * syncs. Where time matters, a hand-driven clock replaces the real one, so a test advances it and
 * then pulls. The tests of drivers and of the held write run real threads and coordinate them with
 * atomics and condition variables.
 */
#include "AudioLayerTestSupport.h"

#include "AudioLayer/AlTyped.h"

#include "AudioLayer/AlFileWriter.h"
#include "AudioLayer/AudioEndpoint.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <functional>
#include <regex>
#include <thread>

namespace {

class TAlEndpointsTest : public TAudioLayerTest {
protected:
    // Finds the line of the sox statistics that starts its number after the name and a colon. The
    // name goes into a regular expression as it is, so callers escape its parentheses. A missing
    // line gives NAN, which makes each EXPECT_NEAR on it fail instead of passing unnoticed.
    static double StatValue(const std::string& iStat, const std::string& iName)
    {
        const std::regex line(iName + R"(:\s+(-?[0-9.]+))");
        std::smatch match;
        if (!std::regex_search(iStat, match, line))
            return NAN;
        return std::stod(match[1]);
    }
};

TEST_F(TAlEndpointsTest, ToneRenderedToFileKeepsFrequencyAndLevel)
{
    const std::string tone = Path("tone.wav");
    // -6.0206 dB is a factor of 0.5, so the sine peaks at 0.5 of full scale; the checks below rest
    // on that.
    RunCommand("sox -n -r 48000 -c 2 -b 16 " + tone + " synth 2 sine 1000 gain -6.0206");
    const std::string original = RunCommand("sox " + tone + " -n stat");
    ASSERT_FALSE(std::isnan(StatValue(original, "RMS     amplitude"))) << original;

    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerEnd);
    const TAlHandle stream = AlStreamCreateFile(tone, 0);
    ASSERT_NE(stream, 0u) << AlGetLastError();
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    const std::string rendered = Path("rendered.wav");
    const TAlHandle sink = AlFileSinkCreate(mixer, rendered);
    ASSERT_NE(sink, 0u);
    // Ten seconds are asked for, but kAlMixerEnd lets the mixer end with its source, so two
    // seconds come out.
    EXPECT_EQ(AlFileSinkRender(sink, 10 * cRate), 2 * cRate);
    ASSERT_TRUE(AlFileSinkClose(sink));

    const std::string stat = RunCommand("sox " + rendered + " -n stat");
    const std::string left = RunCommand("sox " + rendered + " -n remix 1 stat");
    EXPECT_NEAR(StatValue(stat, "Length \\(seconds\\)"), 2.0, 1e-4) << stat;
    EXPECT_NEAR(StatValue(left, "Rough   frequency"), 1000.0, 5.0) << left;
    EXPECT_NEAR(StatValue(stat, "Maximum amplitude"), 0.5, 0.002) << stat;
    EXPECT_NEAR(StatValue(stat, "RMS     amplitude"), StatValue(original, "RMS     amplitude"), 1e-4) << stat;
    // The RMS of a sine is its peak divided by the square root of 2: 0.5 / 1.4142 = 0.3536.
    EXPECT_NEAR(StatValue(stat, "RMS     amplitude"), 0.5 / std::sqrt(2.0), 0.002) << stat;
}

TEST_F(TAlEndpointsTest, Pcm16SinkWritesReadableWav)
{
    TConstantSource source{{0.5f}};
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TConstantSource::Proc, &source);
    const std::string path = Path("pcm.wav");
    TAlFileSinkOptions options;
    options.Format = alsfPcm16;
    const TAlHandle sink = AlFileSinkCreate(stream, path, options);
    ASSERT_NE(sink, 0u);
    EXPECT_EQ(AlFileSinkRender(sink, 4800), 4800);
    ASSERT_TRUE(AlFileSinkClose(sink));
    const std::string stat = RunCommand("sox " + path + " -n stat");
    EXPECT_NEAR(StatValue(stat, "Length \\(seconds\\)"), 0.1, 1e-4) << stat;
    EXPECT_NEAR(StatValue(stat, "Maximum amplitude"), 0.5, 1e-3) << stat;
    // After the close no file with the .part suffix may remain beside the finished one.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
}

TEST_F(TAlEndpointsTest, Pcm16SinkRoundsAndClipsEachSampleAsLrintDoes)
{
    // Halves round to even, the ends clip, everything in between rounds to nearest.
    struct TTable {
        static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
        {
            auto* self = static_cast<TTable*>(iUser);
            // Next goes on from call to call, so the samples follow the table in order however the
            // sink divides its pulls.
            for (uint32_t f = 0; f < iFrames; ++f)
                oBuffer[f] = self->Samples[self->Next++ % self->Samples.size()];
            return iFrames;
        }
        std::vector<float> Samples;
        size_t Next = 0;
    } table;
    // Infinities clip; a NaN (of either sign) writes silence.
    for (const float value : {0.0f, -0.0f, 1.0f, -1.0f, 1.5f, -7.0f, 0.25f, -0.25f, 1e-6f, -1e-6f,
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN()})
        table.Samples.push_back(value);
    // Values at or right beside a half step of the 16-bit scale, on both sides of zero: step 2
    // gives 2.5 and -1.5. Step 32766 gives 32766.5, half a step below the upper end.
    for (const int step : {0, 1, 2, 3, 100, 16383, 32766})
        for (const float half : {0.5f, -0.5f})
            table.Samples.push_back((float(step) + half) / 32767.0f * (half > 0 ? 1.0f : -1.0f));
    // Ordinary values spread over nearly the full range, in addition to the edge cases above.
    for (int k = 0; k < 200; ++k)
        table.Samples.push_back(float(std::sin(0.37 * k)) * 0.999f);
    const uint32_t frames = uint32_t(table.Samples.size());
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TTable::Proc, &table);
    const std::string path = Path("rounding.wav");
    TAlFileSinkOptions options;
    options.Format = alsfPcm16;
    const TAlHandle sink = AlFileSinkCreate(stream, path, options);
    ASSERT_NE(sink, 0u);
    EXPECT_EQ(AlFileSinkRender(sink, frames), frames);
    ASSERT_TRUE(AlFileSinkClose(sink));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A plain PCM WAV header takes 44 bytes, and each sample 2.
    ASSERT_EQ(bytes.size(), 44 + size_t(frames) * 2);
    for (uint32_t f = 0; f < frames; ++f) {
        int16_t written = 0;
        std::memcpy(&written, bytes.data() + 44 + size_t(f) * 2, 2);
        const float sample = table.Samples[f];
        // NaN is handled first because clamp passes it through and lrint has no defined result for
        // it. The scale is 32767 on both sides, so -1.0 and -7.0 both give -32767, not -32768. In
        // the default rounding mode lrint takes a half to the even neighbour: 2.5 becomes 2 and
        // 3.5 becomes 4.
        const int16_t expected = std::isnan(sample) ? 0 : int16_t(std::lrint(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
        EXPECT_EQ(written, expected) << f << ": " << sample;
    }
}

TEST_F(TAlEndpointsTest, ARenderOfSeveralMegabytesReachesTheFileWholeAndInOrder)
{
    // Every sample distinct (exact as a float), pulled in odd amounts, so a
    // piece written twice, dropped or out of order shows.
    struct TCounter {
        static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
        {
            auto* self = static_cast<TCounter*>(iUser);
            // Float holds whole numbers exactly up to 16777216. The 1782901 frames pulled below
            // stay under that, so each sample equals its frame number.
            for (uint32_t f = 0; f < iFrames; ++f)
                oBuffer[f] = float(self->Next++);
            return iFrames;
        }
        uint32_t Next = 0;
    } counter;
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TCounter::Proc, &counter);
    const std::string path = Path("counted.wav");
    const TAlHandle sink = AlFileSinkCreate(stream, path);
    ASSERT_NE(sink, 0u);
    int64_t frames = 0;
    for (const int64_t pull : {1, 1023, 4097, 1000000, 3, 777777})
        frames += AlFileSinkRender(sink, pull);
    ASSERT_EQ(frames, 1 + 1023 + 4097 + 1000000 + 3 + 777777);
    ASSERT_TRUE(AlFileSinkClose(sink));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), size_t(frames) * 4);
    // The length of the header is not assumed: it is what remains of the file once the samples are
    // taken off.
    const size_t header = bytes.size() - size_t(frames) * 4;
    uint32_t dataBytes = 0;
    // The four bytes before the first sample are the size field of the data chunk.
    std::memcpy(&dataBytes, bytes.data() + header - 4, 4);
    EXPECT_EQ(dataBytes, uint32_t(frames) * 4);
    // Mistakes are counted and checked once, so a shifted file gives one failure and not more than
    // a million.
    size_t wrong = 0;
    for (int64_t f = 0; f < frames; ++f) {
        float sample = 0;
        std::memcpy(&sample, bytes.data() + header + size_t(f) * 4, 4);
        wrong += sample != float(f);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(TAlEndpointsTest, AFailedWriteOfTheFileWriterReachesItsCaller)
{
    // A file that takes a megabyte and a half, then fails every write.
    struct TLimited {
        // fopencookie expects 0, not a negative value, from a write that failed. Taken grows by
        // accepted writes alone, so it cannot pass Limit.
        static ssize_t Write(void* iCookie, const char*, size_t iSize)
        {
            auto* self = static_cast<TLimited*>(iCookie);
            if (self->Taken + iSize > self->Limit)
                return 0;
            self->Taken += iSize;
            return ssize_t(iSize);
        }
        // 1.5 MiB, or 1572864 bytes: room for one piece of a megabyte but not for two.
        size_t Limit = (size_t(3) << 20) / 2;
        size_t Taken = 0;
    } limited;
    cookie_io_functions_t functions{};
    functions.write = TLimited::Write;
    std::FILE* file = fopencookie(&limited, "w", functions);
    ASSERT_NE(file, nullptr);
    bool refused = false;
    {
        // The writer lives in a scope of its own so that it is gone before the file it writes to
        // is closed.
        TAlFileWriter writer(file, 4096);
        // At most a few pieces run ahead of the writes: the failure shows
        // long before 16 MiB.
        for (size_t offered = 0; offered < (size_t(16) << 20) && !refused; offered += 4096) {
            uint8_t* room = writer.Reserve(4096);
            // Reserve returns null once the failure has reached the writer; that is how a render
            // learns of it while still filling. Failed and Finish must then report it as well.
            refused = room == nullptr;
            if (room) {
                std::memset(room, 1, 4096);
                writer.Commit(4096);
            }
        }
        EXPECT_TRUE(writer.Failed());
        EXPECT_FALSE(writer.Finish());
    }
    EXPECT_TRUE(refused);
    EXPECT_LE(limited.Taken, limited.Limit);
    std::fclose(file);
}

TEST_F(TAlEndpointsTest, AWriterWhoseThreadIsHeldInAWriteTakesSeveralMegabytesMoreAndKeepsTheirOrder)
{
    // A file whose first write does not return until released: on a busy
    // machine the writer's thread may wait as long for a CPU. The render
    // goes on filling meanwhile, and the file gets every byte in order.
    struct THeldFile {
        // Waiting on the condition gives up the lock, so the test can set Released while this
        // write is held. Once that is set, later writes pass straight through.
        static ssize_t Write(void* iCookie, const char* iData, size_t iSize)
        {
            auto* self = static_cast<THeldFile*>(iCookie);
            std::unique_lock lock(self->Lock);
            self->Entered = true;
            self->Changed.notify_all();
            self->Changed.wait(lock, [self] { return self->Released; });
            self->Data.insert(self->Data.end(), iData, iData + iSize);
            return ssize_t(iSize);
        }
        std::mutex Lock;
        std::condition_variable Changed;
        bool Entered = false;
        bool Released = false;
        std::vector<char> Data;
    } held;
    cookie_io_functions_t functions{};
    functions.write = THeldFile::Write;
    std::FILE* file = fopencookie(&held, "w", functions);
    ASSERT_NE(file, nullptr);
    constexpr size_t cReserve = 4096;
    // Six megabytes: more than four pieces of a megabyte hold while the
    // first is being written.
    constexpr size_t cAhead = size_t(6) << 20;
    // Fills from iFrom to iTo in steps of cReserve, so the distance must be a multiple of it. A
    // byte's value depends on its offset in the whole file, which lets the second call go on with
    // the pattern of the first.
    const auto fill = [](TAlFileWriter& ioWriter, size_t iFrom, size_t iTo) {
        for (size_t offered = iFrom; offered < iTo; offered += cReserve) {
            uint8_t* room = ioWriter.Reserve(cReserve);
            if (!room)
                return false;
            for (size_t i = 0; i < cReserve; ++i)
                room[i] = uint8_t((offered + i) * 7 / 4096);
            ioWriter.Commit(cReserve);
        }
        return true;
    };
    {
        TAlFileWriter writer(file, cReserve);
        std::atomic<bool> filled{false};
        // Runs on its own thread, so that a Reserve that blocks shows as a timeout below and does
        // not hang the test.
        std::thread render([&] {
            filled = fill(writer, 0, cAhead);
            // Taking the lock before notifying keeps the signal from falling between the waiter's
            // check of filled and its sleep, where it would be lost.
            std::lock_guard lock(held.Lock);
            held.Changed.notify_all();
        });
        {
            std::unique_lock lock(held.Lock);
            // Both must hold at once: the first write is in progress and the six megabytes have
            // been accepted.
            const bool done = held.Changed.wait_for(lock, std::chrono::seconds(10), [&] { return held.Entered && filled.load(); });
            EXPECT_TRUE(done) << "the render waited for a write in progress";
            // Set whether or not the wait succeeded, or the held write and the join below would
            // not end.
            held.Released = true;
            held.Changed.notify_all();
        }
        render.join();
        EXPECT_TRUE(filled);
        // The writer is used further once the file moves again, which brings the total to nine
        // megabytes.
        EXPECT_TRUE(fill(writer, cAhead, cAhead + (size_t(3) << 20)));
        EXPECT_TRUE(writer.Finish());
    }
    // The bytes are checked after the close, when nothing can be left in the stream's own buffer.
    std::fclose(file);
    const size_t total = cAhead + (size_t(3) << 20);
    ASSERT_EQ(held.Data.size(), total);
    size_t wrong = 0;
    for (size_t i = 0; i < total; ++i)
        wrong += held.Data[i] != char(uint8_t(i * 7 / 4096));
    EXPECT_EQ(wrong, 0u);
}

TEST_F(TAlEndpointsTest, TheFileWriterHandsTheFileAFewLargeWritesInOrder)
{
    // A render reserves a block at a time (odd sizes here); the file sees
    // pieces of megabytes, not one call per block, and every byte in order.
    struct TRecorded {
        static ssize_t Write(void* iCookie, const char* iData, size_t iSize)
        {
            auto* self = static_cast<TRecorded*>(iCookie);
            self->Data.insert(self->Data.end(), iData, iData + iSize);
            // Counts the calls that reach the file; their number is what sets large writes apart
            // from one call per block.
            ++self->Calls;
            return ssize_t(iSize);
        }
        std::vector<char> Data;
        size_t Calls = 0;
    } recorded;
    cookie_io_functions_t functions{};
    functions.write = TRecorded::Write;
    std::FILE* file = fopencookie(&recorded, "w", functions);
    ASSERT_NE(file, nullptr);
    constexpr size_t cTotal = size_t(21) << 20;
    size_t offered = 0;
    {
        TAlFileWriter writer(file, 16384);
        for (size_t step = 0; offered < cTotal; ++step) {
            // The sizes run from 1000 to 1000 + 6 * 2341 = 15046 bytes and stay below the 16384
            // given to the writer. The last one is cut to what is left of cTotal.
            const size_t bytes = std::min<size_t>(cTotal - offered, 1000 + step % 7 * 2341);
            uint8_t* room = writer.Reserve(bytes);
            ASSERT_NE(room, nullptr);
            for (size_t i = 0; i < bytes; ++i)
                room[i] = uint8_t((offered + i) * 7 / 4096);
            writer.Commit(bytes);
            offered += bytes;
        }
        EXPECT_TRUE(writer.Finish());
    }
    std::fclose(file);
    ASSERT_EQ(recorded.Data.size(), cTotal);
    size_t wrong = 0;
    for (size_t i = 0; i < cTotal; ++i)
        wrong += recorded.Data[i] != char(uint8_t(i * 7 / 4096));
    EXPECT_EQ(wrong, 0u);
    // A piece of a megabyte reaches the file in one or two calls (the
    // stream's buffer may split it); a call per block would be thousands.
    EXPECT_LE(recorded.Calls, 2 * ((cTotal >> 20) + 1));
}

TEST_F(TAlEndpointsTest, TheRenderClockHoldsEachChannelsPeakOfTheBlock)
{
    // Channel c peaks at -(c + 1) / 10 on frame 7 * c + 3 of a block of odd
    // length; the rest is quieter. Counts the scan takes lanes of and not.
    struct TPeaks {
        // The peaks are negative and the remaining samples positive, so a scan that ignored the
        // sign would report (c + 1) / 40 instead of (c + 1) / 10. Each channel peaks on a
        // different frame, the last of eight on frame 52.
        static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
        {
            const uint32_t channels = *static_cast<const uint32_t*>(iUser);
            for (uint32_t f = 0; f < iFrames; ++f)
                for (uint32_t c = 0; c < channels; ++c)
                    oBuffer[f * channels + c] = f == 7 * c + 3 ? -float(c + 1) / 10.0f : float(c + 1) / 40.0f;
            return iFrames;
        }
    };
    for (uint32_t channels : {1u, 2u, 3u, 4u, 6u, 8u}) {
        SCOPED_TRACE(channels);
        const TAlHandle stream = AlStreamCreate(cRate, channels, 0, TPeaks::Proc, &channels);
        // 333 frames is odd, so a scan that takes several samples at a time is left with a
        // remainder for some of the channel counts.
        std::vector<float> buffer(size_t(333) * channels);
        ASSERT_EQ(AlChannelGetData(stream, buffer.data(), uint32_t(buffer.size() * sizeof(float))),
                  int64_t(buffer.size() * sizeof(float)));
        const std::shared_ptr<const TAlRenderClock> clock = AlChannelGetRenderClock(TAlChannelId(stream));
        ASSERT_TRUE(clock);
        TAlRenderedBlock block;
        ASSERT_TRUE(clock->Read(block));
        EXPECT_EQ(block.Frames, 333u);
        ASSERT_EQ(block.Channels, channels);
        for (uint32_t c = 0; c < channels; ++c)
            EXPECT_FLOAT_EQ(block.Peaks[c], float(c + 1) / 10.0f) << c;
        // The procedure reads the channel count through a pointer to the loop variable, so the
        // stream is freed before the variable changes.
        AlStreamFree(stream);
    }
}

// A millisecond clock that moves only when a test adds to Ms. Now has the shape the options ask
// for and gets the object back as its user pointer, so the object must outlive the output that
// reads it.
struct TManualClock {
    static uint64_t Now(void* iUser) { return static_cast<TManualClock*>(iUser)->Ms.load(); }
    std::atomic<uint64_t> Ms{1000};
};

TEST_F(TAlEndpointsTest, AnOutputClockStampsEachRenderAndFollowsAMixerInsideAnother)
{
    TManualClock clock;
    TAlNoSoundOptions options;
    options.Rate = 48000;
    options.Channels = 1;
    options.Clock = TManualClock::Now;
    options.ClockUser = &clock;
    // Without a thread of its own the output renders just when the test pulls, which makes the
    // frame counts exact.
    options.OwnThread = false;
    const TAlHandle output = AlNoSoundCreate(options);
    ASSERT_NE(output, 0u);
    const TAlMixerId inner(AlMixerCreate(48000, 1, kAlMixerNonStop));
    ASSERT_TRUE(inner);
    // Nothing rendered yet; a mixer no output pulls has no clock.
    EXPECT_EQ(AlMixerOutputClock(TAlMixerId(output)).Error, aleNotPlaying);
    EXPECT_EQ(AlMixerOutputClock(inner).Error, aleNotAvailable);

    const auto steady = [] {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    // The first pull only takes the starting time. After the 100 ms added next, the second renders
    // 4800 frames at 48000 Hz.
    AlNoSoundPull(output);
    clock.Ms += 100;
    const int64_t before = steady();
    AlNoSoundPull(output);
    const int64_t after = steady();
    const TAlValueResult<TAlOutputClock> outer = AlMixerOutputClock(TAlMixerId(output));
    ASSERT_TRUE(outer.Ok());
    // The first step pulls nothing; the last render began on frame 0,
    // between the two readings.
    EXPECT_EQ(outer.Value.MixerFrame, 0);
    EXPECT_GE(outer.Value.SteadyNs, before);
    EXPECT_LE(outer.Value.SteadyNs, after);
    EXPECT_EQ(outer.Value.Rate, 48000u);
    EXPECT_EQ(outer.Value.LatencyFrames, 0);

    // A mixer that joins later: its frame 0 went out on the output's 4800,
    // and the last render began on the output's 9600.
    ASSERT_TRUE(AlMixerAddChannel(output, inner.Handle(), 0));
    // This pull covers output frames 4800 to 9599 and is the first to include the inner mixer. The
    // next one begins on 9600, where the inner mixer has reached 4800.
    clock.Ms += 100;
    AlNoSoundPull(output);
    clock.Ms += 100;
    AlNoSoundPull(output);
    const TAlValueResult<TAlOutputClock> nested = AlMixerOutputClock(inner);
    ASSERT_TRUE(nested.Ok());
    EXPECT_EQ(nested.Value.MixerFrame, 9600 - 4800);
    // Both clocks describe the same render, so the time must be identical and not merely close.
    EXPECT_EQ(nested.Value.SteadyNs, AlMixerOutputClock(TAlMixerId(output)).Value.SteadyNs);
    AlMixerRemoveChannel(inner.Handle());
    AlStreamFree(inner.Handle());
    AlStreamFree(output);
}

TEST_F(TAlEndpointsTest, NoSoundFollowsItsClockAndCatchesUpInSteps)
{
    TManualClock clock;
    TAlNoSoundOptions options;
    options.Clock = TManualClock::Now;
    options.ClockUser = &clock;
    options.OwnThread = false;
    const TAlHandle mixer = AlNoSoundCreate(options);
    ASSERT_NE(mixer, 0u);
    const std::string path = WriteRampWav("nosound.wav", 96000);
    const TAlHandle stream = AlStreamCreateFile(path, 0);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    TSyncRecorder recorder;
    // Positions are in bytes, and the file is mono float: frame 30000 is byte 120000.
    AlChannelSetSync(stream, alsPos, 30000 * 4, TSyncRecorder::Proc, &recorder);
    AlChannelSetSync(stream, alsEnd, 0, TSyncRecorder::Proc, &recorder);

    EXPECT_EQ(AlNoSoundPull(mixer), 0);
    clock.Ms += 250;
    // 250 ms at 48000 Hz are 12000 frames. The mixer counts 8 bytes a frame (two floats), its mono
    // source 4.
    EXPECT_EQ(AlNoSoundPull(mixer), 12000 * 8);
    EXPECT_EQ(AlChannelGetPosition(stream), 12000 * 4);
    clock.Ms += 2000; // a stall: caught up 500 ms per pull
    // Of the 2000 ms due, this pull renders 500 ms, which is 24000 frames. The source moves from
    // frame 12000 to 36000 and passes the sync at 30000 on the way.
    EXPECT_EQ(AlNoSoundPull(mixer), 24000 * 8);
    EXPECT_EQ(AlChannelGetPosition(stream), 36000 * 4);
    auto calls = recorder.Snapshot();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Data, 30000 * 4);
    // The remaining 1500 ms take three pulls; the fourth finds nothing due. In total 2250 ms, or
    // 108000 frames, have been rendered.
    for (int i = 0; i < 4; ++i)
        AlNoSoundPull(mixer);
    EXPECT_EQ(AlChannelGetPosition(mixer), 108000 * 8);
    calls = recorder.Snapshot();
    ASSERT_EQ(calls.size(), 2u);
    // The end sync carries the end of the file, frame 96000, although the mixer itself has gone on
    // to 108000.
    EXPECT_EQ(calls[1].Data, 96000 * 4);
    EXPECT_EQ(AlChannelIsActive(stream), alaStopped);
}

// A source cued again and again while paused plays from the last cue point.
TEST_F(TAlEndpointsTest, NoSoundPlaysFromTheLastOfSeveralSeeksMadeWhilePaused)
{
    TManualClock clock;
    TAlNoSoundOptions options;
    options.Clock = TManualClock::Now;
    options.ClockUser = &clock;
    options.OwnThread = false;
    const TAlHandle mixer = AlNoSoundCreate(options);
    ASSERT_NE(mixer, 0u);
    const TAlHandle stream = AlStreamCreateFile(WriteRampWav("cued.wav", 96000), 0);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, kAlMixerChanPause));
    EXPECT_EQ(AlNoSoundPull(mixer), 0);
    // The seeks come with no pull between them, so each replaces the target of the one before and
    // 48000 is what counts.
    for (const int64_t frame : {int64_t(1000), int64_t(20000), int64_t(48000)})
        ASSERT_TRUE(AlChannelSetPosition(stream, frame * 4));
    clock.Ms += 100;
    // Renders 100 ms while the source is paused; its position must not move from the cue point.
    AlNoSoundPull(mixer);
    // The second argument holds the new flags and the third says which of them to change, so this
    // clears the pause.
    AlMixerChannelFlags(stream, 0, kAlMixerChanPause);
    clock.Ms += 250;
    EXPECT_EQ(AlNoSoundPull(mixer), 12000 * 8);
    EXPECT_EQ(AlChannelGetPosition(stream), (48000 + 12000) * 4);
}

TEST_F(TAlEndpointsTest, NoSoundThreadPlaysInRealTime)
{
    TAlNoSoundOptions options;
    options.UpdateIntervalMs = 5;
    const TAlHandle mixer = AlNoSoundCreate(options);
    ASSERT_NE(mixer, 0u);
    const std::string path = WriteRampWav("realtime.wav", 2400); // 50 ms
    const TAlHandle stream = AlStreamCreateFile(path, 0);
    TSyncRecorder recorder;
    AlChannelSetSync(stream, alsEnd, 0, TSyncRecorder::Proc, &recorder);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    // This output renders on its own thread, so a pull by hand is refused with -1 and an error.
    EXPECT_EQ(AlNoSoundPull(mixer), -1);
    EXPECT_EQ(AlGetLastError(), aleNotAvailable);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The file lasts 50 ms; the 10 seconds are there for a busy machine and keep a stream that
    // does not end from hanging the test.
    while (AlChannelIsActive(stream) != alaStopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(AlChannelIsActive(stream), alaStopped);
    EXPECT_EQ(recorder.Snapshot().size(), 1u);
    ASSERT_TRUE(AlStreamFree(mixer));
}

// Renders one block inside Start and reports success only if it came back whole. Start adds to the
// counter and Stop subtracts, so the counter shows how many drivers are running. It belongs to the
// test and has to outlive the driver.
class TCountingDriver : public TAlOutputDriver {
public:
    explicit TCountingDriver(std::atomic<int>& oStarts) : fStarts(oStarts) {}
    bool Start(TAlRenderer& iRenderer) override
    {
        ++fStarts;
        std::vector<float> buffer(256 * iRenderer.Channels());
        return iRenderer.Render(buffer.data(), 256) == 256;
    }
    void Stop() override { --fStarts; }

private:
    std::atomic<int>& fStarts;
};

// Renders on a thread of its own until stopped, as a device callback does.
class TThreadDriver : public TAlOutputDriver {
public:
    // The thread keeps a reference to the renderer, which must therefore stay alive until Stop has
    // joined the thread.
    bool Start(TAlRenderer& iRenderer) override
    {
        fThread = std::thread([this, &iRenderer] {
            std::vector<float> buffer(64 * iRenderer.Channels());
            while (!fStop.load())
                iRenderer.Render(buffer.data(), 64);
        });
        return true;
    }
    void Stop() override
    {
        // The flag comes before the join, or the loop would not end. Once Stop returns, no render
        // is in progress.
        fStop = true;
        fThread.join();
    }

private:
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// A stream procedure's data, marked when its stream's free has returned.
struct TProcData {
    std::atomic<bool> Freed{false};
    std::atomic<int>* CallsAfterFree = nullptr;
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* data = static_cast<TProcData*>(iUser);
        // A call that comes after the free is counted here and served normally, so the fault shows
        // as a number at the end of the test. The fill below writes one float per frame and so
        // suits mono streams.
        if (data->Freed.load())
            ++*data->CallsAfterFree;
        std::fill(oBuffer, oBuffer + iFrames, 0.25f);
        return iFrames;
    }
};

TEST_F(TAlEndpointsTest, AFreedStreamsProcedureIsNotCalledAfterTheFreeReturns)
{
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    ASSERT_NE(AlEndpointCreate(mixer, std::make_unique<TThreadDriver>()), 0u);
    std::atomic<int> callsAfterFree{0};
    std::vector<std::unique_ptr<TProcData>> data;
    // A late call depends on how two threads happen to meet, so the free is repeated many times
    // against a driver that renders without pause.
    for (int round = 0; round < 200; ++round) {
        // The data stays in the vector until the test ends, so even a late call would find valid
        // memory and be counted.
        data.push_back(std::make_unique<TProcData>());
        data.back()->CallsAfterFree = &callsAfterFree;
        const TAlHandle stream = AlStreamCreate(cRate, 1, kAlStreamDecode, TProcData::Proc, data.back().get());
        ASSERT_NE(stream, 0u);
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
        // Gives the render thread time to pull the new stream, so that the free has a chance to
        // meet a running procedure.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ASSERT_TRUE(AlStreamFree(stream));
        // Set after AlStreamFree has returned: calls that finish during the free are allowed.
        data.back()->Freed = true;
    }
    // Stops the driver as well, so its thread has ended before the count is read.
    ASSERT_TRUE(AlStreamFree(mixer));
    EXPECT_EQ(callsAfterFree.load(), 0);
}

TEST_F(TAlEndpointsTest, DriversAttachThroughTheEndpointInterface)
{
    std::atomic<int> starts{0};
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    const TAlHandle endpoint = AlEndpointCreate(mixer, std::make_unique<TCountingDriver>(starts));
    ASSERT_NE(endpoint, 0u);
    EXPECT_EQ(starts, 1);
    // The driver rendered 256 frames inside Start, at 8 bytes for a stereo float frame.
    EXPECT_EQ(AlChannelGetPosition(mixer), 256 * 8);
    // A mixer takes one endpoint at a time; the second driver is turned down.
    EXPECT_EQ(AlEndpointCreate(mixer, std::make_unique<TCountingDriver>(starts)), 0u);
    EXPECT_EQ(AlGetLastError(), aleAlready);
    ASSERT_TRUE(AlStreamFree(mixer));
    // Freeing the mixer stopped the attached driver, and the refused one left no start behind.
    EXPECT_EQ(starts, 0);
}

// A device whose stop hangs until the test lets it go (a driver waiting for
// a server that is gone); it renders on its own thread until then.
class THangingStopDriver : public TAlOutputDriver {
public:
    // Renders 64 frames about every 100 microseconds, so the thread leaves gaps between its calls.
    bool Start(TAlRenderer& iRenderer) override
    {
        fThread = std::thread([this, &iRenderer] {
            std::vector<float> buffer(64 * iRenderer.Channels());
            while (!fStop.load()) {
                iRenderer.Render(buffer.data(), 64);
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
        });
        return true;
    }
    // Tells the test first that the stop has begun, then holds the caller until Release is set.
    // The render thread is told to end only after that, so it goes on rendering during the whole
    // hang. A test must set Release, or the call does not return.
    void Stop() override
    {
        StopEntered = true;
        while (!Release.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fStop = true;
        fThread.join();
    }
    bool Failed() const noexcept override { return MarkFailed.load(); }

    std::atomic<bool> StopEntered{false};
    std::atomic<bool> Release{false};
    std::atomic<bool> MarkFailed{false};

private:
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// Checks the condition about once a millisecond and gives up with false after 30 seconds. The
// condition is read from the test's thread, so what it looks at must be readable while other
// threads change it.
bool WaitFor(const std::function<bool()>& iCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST_F(TAlEndpointsTest, ADriverThatHangsInItsStopHoldsUpNoOtherCallAndLeavesTheMixerAtOnce)
{
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    auto owned = std::make_unique<THangingStopDriver>();
    // Ownership passes to the endpoint; the plain pointer is for steering the driver and is last
    // used to set Release, before the free can finish.
    THangingStopDriver* driver = owned.get();
    const TAlHandle endpoint = AlEndpointCreate(mixer, std::move(owned));
    ASSERT_NE(endpoint, 0u);
    const std::shared_ptr<const TAlEndpointProgress> progress = AlEndpointGetProgress(endpoint);
    ASSERT_TRUE(progress);
    // The render counts what it renders and when.
    ASSERT_TRUE(WaitFor([&] { return progress->Frames.load() >= 64 * 10; }));
    EXPECT_GT(progress->LastRenderNs.load(), 0);
    EXPECT_FALSE(driver->Failed());

    // The free waits inside the driver's Stop, so it runs on a second thread while the test makes
    // its other calls.
    std::thread freeing([&] { EXPECT_TRUE(AlEndpointFree(endpoint)); });
    ASSERT_TRUE(WaitFor([&] { return driver->StopEntered.load(); }));
    // While the stop hangs: other calls go on, and the mixer, which the
    // endpoint no longer renders, joins another consumer.
    const TAlHandle other = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    ASSERT_NE(other, 0u);
    ASSERT_TRUE(AlMixerAddChannel(other, mixer, 0));
    const uint64_t framesThen = progress->Frames.load();
    const int64_t positionThen = AlChannelGetPosition(mixer);
    // At least four more blocks of the stopping driver must pass, so that any pull of the mixer by
    // it would have moved the position taken above.
    EXPECT_TRUE(WaitFor([&] { return progress->Frames.load() > framesThen + 64 * 4; }))
        << "the stopping driver's renders go on (with silence)";
    float buffer[2 * 256];
    EXPECT_EQ(AlChannelGetData(other, buffer, sizeof(buffer)), int64_t(sizeof(buffer)));
    // Exactly the 256 frames pulled through the other mixer, 2048 bytes. A larger step would mean
    // that a second consumer had pulled too.
    EXPECT_EQ(AlChannelGetPosition(mixer), positionThen + int64_t(256 * 2 * sizeof(float)))
        << "the mixer was pulled by the stopping driver after it left";
    driver->Release = true;
    // The join comes first, so the endpoint is certain to be gone when its handle is looked up.
    freeing.join();
    EXPECT_FALSE(AlEndpointGetProgress(endpoint));
    EXPECT_EQ(AlGetLastError(), aleHandle);
    ASSERT_TRUE(AlStreamFree(other));
    ASSERT_TRUE(AlStreamFree(mixer));
}

} // namespace
