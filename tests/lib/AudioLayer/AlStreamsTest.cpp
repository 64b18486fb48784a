/*
 * Exercises streams fed from files, from user callbacks and by pushed data, mostly by pulling
 * samples and comparing them with what the source must hold. Ramp files make this exact: RampValue
 * gives the sample expected at a frame, so a seek, a loop wrap or a skipped frame can be checked
 * to the sample. Positions and lengths are in bytes of float frames, 4 a frame in mono and 8 in
 * stereo, hence the factors throughout. Where a source's Close is checked, the test shuts the
 * layer down first and then starts it again.
 */
#include "AudioLayerTestSupport.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <cstring>

namespace {

class TAlStreamsTest : public TAudioLayerTest {};

TEST_F(TAlStreamsTest, WavDecodesSampleExactWithLengthAndSeek)
{
    const std::string path = WriteRampWav("ramp.wav", 100000);
    const TAlHandle stream = AlStreamCreateFile(path, kAlStreamDecode | kAlSampleFloat);
    ASSERT_NE(stream, 0u) << AlGetLastError();
    TAlChannelInfo info;
    ASSERT_TRUE(AlChannelGetInfo(stream, info));
    EXPECT_EQ(info.Rate, cRate);
    EXPECT_EQ(info.Channels, 1u);
    // rfind with position 0 matches only at the start, so this is a prefix test; what follows the
    // slash is left open.
    EXPECT_EQ(info.Format.rfind("wav/", 0), 0u) << info.Format;
    EXPECT_EQ(AlChannelGetLength(stream), 100000 * 4);
    EXPECT_DOUBLE_EQ(AlChannelBytesToSeconds(stream, 48000 * 4), 1.0);
    EXPECT_EQ(AlChannelSecondsToBytes(stream, 0.5), 24000 * 4);

    std::vector<float> head = Pull(stream, 1, 5000);
    ASSERT_EQ(head.size(), 5000u);
    for (size_t k : {size_t(0), size_t(999), size_t(1000), size_t(4999)})
        EXPECT_EQ(head[k], RampValue(int64_t(k))) << k;
    EXPECT_EQ(AlChannelGetPosition(stream), 5000 * 4);

    // Seeks forward, back, and to the last frame. That one must stay last: pulling its single
    // frame leaves the stream at its end, which the checks after the loop rely on.
    for (int64_t target : {int64_t(77777), int64_t(1234), int64_t(99999)}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(AlChannelSetPosition(stream, target * 4));
        EXPECT_EQ(AlChannelGetPosition(stream), target * 4);
        const std::vector<float> after = Pull(stream, 1, 1);
        ASSERT_EQ(after.size(), 1u);
        EXPECT_EQ(after[0], RampValue(target));
    }
    std::vector<float> rest(10);
    EXPECT_EQ(AlChannelGetData(stream, rest.data(), 40), -1);
    EXPECT_EQ(AlGetLastError(), aleEnded);
    EXPECT_EQ(AlChannelIsActive(stream), alaStopped);
    // The stream has 100000 frames, so this position lies one frame past the end and is refused
    // instead of being clamped.
    EXPECT_FALSE(AlChannelSetPosition(stream, 100001 * 4));
    EXPECT_EQ(AlGetLastError(), alePosition);
}

TEST_F(TAlStreamsTest, OpenFailuresGiveTheirCodes)
{
    const std::string notAudio = Path("notes.txt");
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // file is opened below.
    std::ofstream(notAudio) << "not audio at all, just some text that no demuxer takes\n";
    struct TCase {
        std::string Path;
        TAlError Error;
    };
    const std::vector<TCase> cases{{Path("missing.wav"), aleFileOpen}, {"", aleFileOpen}, {notAudio, aleFileFormat}};
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Path);
        EXPECT_EQ(AlStreamCreateFile(test.Path, 0), 0u);
        EXPECT_EQ(AlGetLastError(), test.Error);
    }
    EXPECT_EQ(AlStreamCreateUrl("ftp://127.0.0.1/x.mp3", 0), 0u);
    EXPECT_EQ(AlGetLastError(), aleFileOpen);
    // No call here returned this handle. A length query answers it with -1, since 0 could be a
    // real length, and the reason is in the last error.
    EXPECT_EQ(AlChannelGetLength(12345), -1);
    EXPECT_EQ(AlGetLastError(), aleHandle);
}

TEST_F(TAlStreamsTest, FilesNeverReachOtherFilesOrProtocols)
{
    const std::string target = WriteRampWav("target.wav", 48000);
    const std::string playlist = Path("list.m3u8");
    // Relative names, which the demuxers themselves would accept.
    std::ofstream(playlist) << "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ntarget.wav\n#EXT-X-ENDLIST\n";
    const std::string script = Path("list.ffconcat");
    std::ofstream(script) << "ffconcat version 1.0\nfile 'target.wav'\n";
    // Four ways to reach the target indirectly: a protocol that joins files, a playlist and a
    // script that name it, and a protocol prefix on its own path.
    const std::vector<std::string> refused{"concat:" + target + "|" + target, playlist, script, "file:" + target};
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AlStreamCreateFile(path, 0), 0u);
        EXPECT_NE(AlGetLastError(), aleOk);
    }
    // The same file opens by its plain path, so the refusals above come from the way it was named
    // and not from its content.
    EXPECT_NE(AlStreamCreateFile(target, 0), 0u);
}

TEST_F(TAlStreamsTest, CommonAudioFormatsDecode)
{
    const std::string wav = Path("source.wav");
    RunCommand("sox -n -r 48000 -c 2 " + wav + " synth 2 sine 440 gain -6");
    // The extension picks the container that ffmpeg writes, the second string the encoder.
    const std::vector<std::pair<std::string, std::string>> formats{
        {"flac", "-c:a flac"},        {"ogg", "-c:a libvorbis"}, {"m4a", "-c:a aac"},     {"aiff", "-c:a pcm_s16be"},
        {"mp2", "-c:a mp2"},          {"opus", "-c:a libopus"},  {"mka", "-c:a flac"},    {"wma", "-c:a wmav2"},
        {"ac3", "-c:a ac3"},          {"wv", "-c:a wavpack"},    {"caf", "-c:a pcm_s16le"}, {"aac", "-c:a aac"},
    };
    for (const auto& [extension, codec] : formats) {
        SCOPED_TRACE(extension);
        const std::string file = Path("encoded." + extension);
        RunCommand("ffmpeg -loglevel error -y -i " + wav + " " + codec + " " + file);
        if (!std::filesystem::exists(file))
            continue; // this ffmpeg has no such encoder
        const TAlHandle stream = AlStreamCreateFile(file, kAlStreamPrescan);
        ASSERT_NE(stream, 0u) << AlGetLastError();
        const double seconds = AlChannelBytesToSeconds(stream, AlChannelGetLength(stream));
        // The tolerance leaves room for the padding that lossy encoders add around the two seconds
        // of sound.
        EXPECT_NEAR(seconds, 2.0, 0.1);
        AlStreamFree(stream);
    }
}

// Serves a file's bytes from memory through the user callbacks, with iUser pointing at the object.
// The object must therefore outlive the stream and any read still running, until Close has been
// called.
struct TMemorySource {
    static uint64_t Length(void* iUser) { return static_cast<TMemorySource*>(iUser)->Bytes.size(); }
    static int64_t Read(void* oBuffer, uint32_t iBytes, void* iUser)
    {
        auto* self = static_cast<TMemorySource*>(iUser);
        // Near the end the count shrinks to what is left, and at the end it is 0, which tells the
        // reader that no more will come.
        const size_t count = std::min<size_t>(iBytes, self->Bytes.size() - self->Offset);
        std::memcpy(oBuffer, self->Bytes.data() + self->Offset, count);
        self->Offset += count;
        return static_cast<int64_t>(count);
    }
    static bool Seek(uint64_t iOffset, void* iUser)
    {
        auto* self = static_cast<TMemorySource*>(iUser);
        // An offset equal to the size is allowed: it is the end position, from which Read returns
        // 0.
        if (iOffset > self->Bytes.size())
            return false;
        self->Offset = iOffset;
        return true;
    }
    static void Close(void* iUser) { static_cast<TMemorySource*>(iUser)->Closed = true; }
    // A stream over the bytes of the file at iPath, read through iRead.
    TAlHandle OpenStream(const std::string& iPath, int64_t (*iRead)(void*, uint32_t, void*) = Read)
    {
        std::ifstream in(iPath, std::ios::binary);
        // The bytes are complete before the stream is created, because opening it already reads
        // through the callbacks.
        Bytes.assign(std::istreambuf_iterator<char>(in), {});
        TAlFileProcs procs;
        procs.Close = Close;
        procs.Length = Length;
        procs.Read = iRead;
        procs.Seek = Seek;
        return AlStreamCreateFileUser(alfsNoBuffer, kAlStreamDecode, procs, this);
    }
    std::string Bytes;
    size_t Offset = 0;
    // Atomic because Close may run on another thread than the test that looks at the flag.
    std::atomic<bool> Closed{false};
};

TEST_F(TAlStreamsTest, UserSourceDecodesLikeTheFile)
{
    TMemorySource memory;
    const TAlHandle stream = memory.OpenStream(WriteRampWav("user.wav", 20000));
    ASSERT_NE(stream, 0u) << AlGetLastError();
    EXPECT_EQ(AlChannelGetLength(stream), 20000 * 4);
    // Of 20000 frames, 5000 remain from here, so the pull below runs exactly to the last one.
    ASSERT_TRUE(AlChannelSetPosition(stream, 15000 * 4));
    const std::vector<float> samples = Pull(stream, 1, 5000);
    ASSERT_EQ(samples.size(), 5000u);
    EXPECT_EQ(samples[0], RampValue(15000));
    EXPECT_EQ(samples[4999], RampValue(19999));
    ASSERT_TRUE(AlStreamFree(stream));
    // Freeing the stream does not yet promise that the source is closed; shutting the layer down
    // does. This also has to happen before memory goes out of scope.
    ASSERT_TRUE(AlFree());
    EXPECT_TRUE(memory.Closed);
    TAlInitOptions options;
    options.SampleRate = cRate;
    ASSERT_TRUE(AlInit(options));
}

// Reads that can be held, as a slow disk or a network share holds them.
struct THeldMemorySource : TMemorySource {
    // Runs in place of Read. While Holding is set it reports itself through Waiting and blocks,
    // then does the real read with the lock released.
    static int64_t HeldRead(void* oBuffer, uint32_t iBytes, void* iUser)
    {
        // iUser was made from a TMemorySource pointer in OpenStream, so it is cast back to that
        // type first and only then down to the derived one.
        auto* self = static_cast<THeldMemorySource*>(static_cast<TMemorySource*>(iUser));
        {
            std::unique_lock lock(self->Lock);
            self->Waiting = self->Holding;
            // One condition variable serves both directions, the test waiting for a held read and
            // the read waiting for its release. Hence notify_all, and a predicate on both waits.
            self->Changed.notify_all();
            self->Changed.wait(lock, [&] { return !self->Holding; });
            self->Waiting = false;
        }
        return Read(oBuffer, iBytes, iUser);
    }
    // Holds reads that begin from now on; one that has already passed the wait finishes normally.
    void Hold()
    {
        std::lock_guard lock(Lock);
        Holding = true;
    }
    // Returns false after ten seconds without a held read, so a decoder that never reads fails the
    // test instead of hanging it.
    bool WaitUntilHeld()
    {
        std::unique_lock lock(Lock);
        return Changed.wait_for(lock, std::chrono::seconds(10), [&] { return Waiting; });
    }
    void Release()
    {
        std::lock_guard lock(Lock);
        Holding = false;
        Changed.notify_all();
    }
    std::mutex Lock;
    std::condition_variable Changed;
    bool Holding = false;
    bool Waiting = false;
};

// A control thread seeks prebuffered streams nobody plays yet (at cue-in,
// at a take-over): such a seek must not wait for a decoder stuck in a read.
TEST_F(TAlStreamsTest, SeekOfAStreamNobodyPullsReturnsWhileTheDecoderIsStuck)
{
    THeldMemorySource memory;
    const TAlHandle stream = memory.OpenStream(WriteRampWav("held.wav", 10 * int(cRate)), THeldMemorySource::HeldRead);
    ASSERT_NE(stream, 0u) << AlGetLastError();
    // The decoder may have filled its ring already: a first seek makes it
    // read again, into the held read.
    memory.Hold();
    ASSERT_TRUE(AlChannelSetPosition(stream, int64_t(cRate) * 4));
    ASSERT_TRUE(memory.WaitUntilHeld()) << "the decoder never read again";

    // Waiting for the decoder would take the seek's whole time limit
    // (200 ms) each time; the fastest of three stays far below it.
    double fastestMs = 1e9;
    // Forward, back, then to an odd frame off the whole second. The last one, frame 5 * 48000 + 17
    // = 240017, is where playback must start after the release.
    const int64_t targets[] = {int64_t(cRate) * 7, int64_t(cRate) * 2, int64_t(cRate) * 5 + 17};
    for (int64_t target : targets) {
        const auto began = std::chrono::steady_clock::now();
        ASSERT_TRUE(AlChannelSetPosition(stream, target * 4));
        fastestMs = std::min(fastestMs, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
        // The new position is reported at once, although the decoder is still held and cannot have
        // reached it.
        EXPECT_EQ(AlChannelGetPosition(stream), target * 4);
    }
    EXPECT_LT(fastestMs, 100.0);

    // Nothing decoded for an earlier position is heard.
    memory.Release();
    const std::vector<float> samples = Pull(stream, 1, 3000);
    ASSERT_EQ(samples.size(), 3000u);
    EXPECT_EQ(samples[0], RampValue(targets[2]));
    EXPECT_EQ(samples[2999], RampValue(targets[2] + 2999));
    ASSERT_TRUE(AlStreamFree(stream));
    // The decoder closes its source once the layer lets the stream go.
    ASSERT_TRUE(AlFree());
    EXPECT_TRUE(memory.Closed);
    TAlInitOptions options;
    options.SampleRate = cRate;
    ASSERT_TRUE(AlInit(options));
}

TEST_F(TAlStreamsTest, LoopWrapsSampleExactWithoutEndSync)
{
    const std::string path = WriteRampWav("loop.wav", 3000);
    const TAlHandle stream = AlStreamCreateFile(path, kAlStreamLoop);
    ASSERT_NE(stream, 0u);
    TSyncRecorder ends;
    AlChannelSetSync(stream, alsEnd, 0, TSyncRecorder::Proc, &ends);
    // Three whole passes of 3000 frames and 500 more. The checked indices lie around the wraps:
    // 2999 is the last frame, 3000 is frame 0 again, 6001 is frame 1 and 9499 is frame 499.
    std::vector<float> samples = Pull(stream, 1, 9500);
    ASSERT_EQ(samples.size(), 9500u);
    for (size_t k : {size_t(2999), size_t(3000), size_t(6001), size_t(9499)})
        EXPECT_EQ(samples[k], RampValue(int64_t(k % 3000))) << k;
    EXPECT_TRUE(ends.Snapshot().empty());

    // A loop range: frames 1000..1499 repeat once the stream reaches 1500.
    ASSERT_TRUE(AlChannelSetLoop(stream, 1000 * 4, 1500 * 4));
    ASSERT_TRUE(AlChannelSetPosition(stream, 0));
    samples = Pull(stream, 1, 2500);
    EXPECT_EQ(samples[1499], RampValue(1499));
    EXPECT_EQ(samples[1500], RampValue(1000));
    // The range is 500 frames long, so output frame 2000 is its second wrap back to frame 1000.
    EXPECT_EQ(samples[2000], RampValue(1000));

    // Looping off: the end comes, with its sync.
    AlChannelSetFlags(stream, 0, kAlStreamLoop);
    ASSERT_TRUE(AlChannelSetPosition(stream, 2500 * 4));
    samples = Pull(stream, 1, 1000);
    // From frame 2500 of 3000 only 500 frames are left, so the pull comes back short and the end
    // sync fires once.
    EXPECT_EQ(samples.size(), 500u);
    EXPECT_EQ(ends.Snapshot().size(), 1u);
}

// Loop changes after the decoder has read ahead: the audio already decoded
// follows the new loop from the frame playing. Each case pulls first (so
// the decoder is ahead), changes the loop, then checks the frames that come.
TEST_F(TAlStreamsTest, LoopChangesHoldForAudioAlreadyDecoded)
{
    struct TSegment {
        int64_t From; // ramp frame the segment starts at
        int64_t Frames;
    };
    // One row: the loop set before the first pull, how far to play, the loop set afterwards, and
    // the ramp segments that must follow without a seam.
    struct TCase {
        const char* Name;
        bool LoopAtStart;
        int64_t StartLoopIn, StartLoopOut; // -1: whole stream
        int64_t PullFirst;
        bool LoopAfter;
        int64_t LoopIn, LoopOut;
        std::vector<TSegment> Then; // what plays next; a short total means the end
        bool Ends;
    };
    const int64_t length = 6000;
    // In the first row frames 0 to 4999 are played, then a loop from 1000 to 5100 is set: 5000 to
    // 5099 follow, then the whole range of 4100 frames, then its first 50. In the second, the
    // decoder may already have wrapped at 3000, yet playback must go on through 3000 up to the new
    // end at 5000. The loop's end frame itself is not played.
    const std::vector<TCase> cases{
        // The pull of 5000 frames waits for the chunk holding frame 5100.
        {"loop switched on ahead of a decoded range end", false, 0, -1, 5000, true, 1000, 5100, {{5000, 100}, {1000, 4100}, {1000, 50}}, false},
        {"loop range widened past a decoded wrap", true, 1000, 3000, 2500, true, 0, 5000, {{2500, 2500}, {0, 5000}, {0, 10}}, false},
        {"loop range narrowed inside decoded audio", true, 0, -1, 2500, true, 500, 2600, {{2500, 100}, {500, 2100}, {500, 10}}, false},
        {"loop switched off after a decoded wrap", true, 0, -1, 5000, false, 0, -1, {{5000, 1000}}, true},
    };
    for (const TCase& row : cases) {
        SCOPED_TRACE(row.Name);
        const TAlHandle stream = AlStreamCreateFile(WriteRampWav("loop-change.wav", length), row.LoopAtStart ? kAlStreamLoop : 0);
        ASSERT_NE(stream, 0u);
        TSyncRecorder ends;
        AlChannelSetSync(stream, alsEnd, 0, TSyncRecorder::Proc, &ends);
        // An end of -1 is a marker and not a frame number, so it is passed on without scaling to
        // bytes.
        ASSERT_TRUE(AlChannelSetLoop(stream, row.StartLoopIn * 4, row.StartLoopOut < 0 ? -1 : row.StartLoopOut * 4));
        ASSERT_EQ(Pull(stream, 1, size_t(row.PullFirst)).size(), size_t(row.PullFirst));

        // The range is set before the flag, so the row that switches looping on never loops over
        // the old range.
        ASSERT_TRUE(AlChannelSetLoop(stream, row.LoopIn * 4, row.LoopOut < 0 ? -1 : row.LoopOut * 4));
        AlChannelSetFlags(stream, row.LoopAfter ? kAlStreamLoop : 0, kAlStreamLoop);

        int64_t expected = 0;
        for (const TSegment& segment : row.Then)
            expected += segment.Frames;
        // When the stream should end, 100 frames more are asked for than should come. A pull of
        // exactly the expected size then shows that it stopped there.
        const std::vector<float> samples = Pull(stream, 1, size_t(expected + (row.Ends ? 100 : 0)));
        ASSERT_EQ(int64_t(samples.size()), expected);
        size_t k = 0;
        for (const TSegment& segment : row.Then)
            for (int64_t f = 0; f < segment.Frames; ++f, ++k)
                ASSERT_EQ(samples[k], RampValue(segment.From + f)) << "sample " << k;
        EXPECT_EQ(ends.Snapshot().size(), row.Ends ? 1u : 0u);
        // Frees the stream before its recorder goes out of scope and before the next row writes
        // the same file again.
        AlStreamFree(stream);
    }
}

TEST_F(TAlStreamsTest, PositionSyncFiresAtItsFrame)
{
    const std::string path = WriteRampWav("sync.wav", 50000);
    const TAlHandle stream = AlStreamCreateFile(path, 0);
    ASSERT_NE(stream, 0u);
    TSyncRecorder recorder;
    const TAlHandle sync = AlChannelSetSync(stream, alsPos, 12345 * 4, TSyncRecorder::Proc, &recorder);
    const TAlHandle once = AlChannelSetSync(stream, alsPos | kAlSyncOnetime, 20000 * 4, TSyncRecorder::Proc, &recorder);
    ASSERT_NE(sync, 0u);
    // Plays frames 0 to 12344, stopping just short of the sync's frame.
    Pull(stream, 1, 12345);
    EXPECT_TRUE(recorder.Snapshot().empty()); // frame 12345 not yet played
    Pull(stream, 1, 1);
    auto calls = recorder.Snapshot();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Sync, sync);
    EXPECT_EQ(calls[0].Data, 12345 * 4);

    // Goes on to frame 22346 and so passes 20000, which uses up the one-time sync. After the seek
    // back, the next pull passes both positions again but only the lasting sync answers.
    Pull(stream, 1, 10000);
    AlChannelSetPosition(stream, 0);
    Pull(stream, 1, 25000);
    calls = recorder.Snapshot();
    ASSERT_EQ(calls.size(), 3u); // 12345, 20000, 12345 again: the one-time sync fired once
    EXPECT_EQ(calls[1].Sync, once);
    EXPECT_EQ(calls[2].Sync, sync);

    ASSERT_TRUE(AlChannelRemoveSync(stream, sync));
    AlChannelSetPosition(stream, 0);
    Pull(stream, 1, 25000);
    // Still three calls: one sync was removed and the other has been spent.
    EXPECT_EQ(recorder.Snapshot().size(), 3u);
}

TEST_F(TAlStreamsTest, PushStreamPlaysWhatWasPut)
{
    const TAlHandle stream = AlStreamCreatePush(cRate, 2, 0);
    ASSERT_NE(stream, 0u);
    const std::vector<float> block{0.1f, 0.2f, 0.3f, 0.4f};
    // A stereo float frame takes 8 bytes, so these 16 are two frames. The 6 bytes tried next are
    // not a whole frame and are refused.
    EXPECT_EQ(AlStreamPutData(stream, block.data(), 16), 16);
    EXPECT_EQ(AlStreamPutData(stream, block.data(), 6), -1);
    EXPECT_EQ(AlGetLastError(), aleIllegalParam);
    std::vector<float> out(8);
    EXPECT_EQ(AlChannelGetData(stream, out.data(), 32), 16);
    EXPECT_EQ(out[3], 0.4f);
    // Running dry is not the end of a push stream: it gives what it has and stalls until more data
    // comes.
    EXPECT_EQ(AlChannelIsActive(stream), alaStalled);
    // The last argument marks the end of the data. This block is still played, but later puts
    // fail, and the read after it reports the end.
    AlStreamPutData(stream, block.data(), 16, true);
    EXPECT_EQ(AlStreamPutData(stream, block.data(), 16), -1);
    EXPECT_EQ(AlGetLastError(), aleEnded);
    EXPECT_EQ(AlChannelGetData(stream, out.data(), 32), 16);
    EXPECT_EQ(AlChannelGetData(stream, out.data(), 32), -1);
    EXPECT_EQ(AlChannelIsActive(stream), alaStopped);
}

TEST_F(TAlStreamsTest, Mp3PrescanGivesExactLengthAndSeeksLikeLinearDecoding)
{
    const std::string wav = Path("tone.wav");
    const std::string mp3 = Path("tone.mp3");
    RunCommand("sox -n -r 48000 -c 2 " + wav + " synth 5 sine 440 gain -6");
    RunCommand("ffmpeg -loglevel error -y -i " + wav + " -c:a libmp3lame -b:a 128k " + mp3);
    // Lets ffmpeg decode the file to raw floats and counts the bytes, which gives a length that
    // does not depend on the layer.
    const std::string counted = RunCommand("ffmpeg -loglevel error -i " + mp3 + " -f f32le - | wc -c");
    const int64_t expectedBytes = std::stoll(counted);
    ASSERT_GT(expectedBytes, 0);

    const TAlHandle stream = AlStreamCreateFile(mp3, kAlStreamPrescan);
    ASSERT_NE(stream, 0u) << AlGetLastError();
    EXPECT_EQ(AlChannelGetLength(stream), expectedBytes);
    // The whole stream decoded in one go is the reference for the seeks below.
    const std::vector<float> linear = Pull(stream, 2, static_cast<size_t>(expectedBytes / 8));
    EXPECT_EQ(linear.size() * 4, static_cast<size_t>(expectedBytes));

    // Targets in mixed order, near the start and near the end; 238000 leaves room for the 1000
    // frames pulled, as the tone is about 240000 frames long.
    for (int64_t target : {int64_t(150001), int64_t(1), int64_t(47999), int64_t(238000)}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(AlChannelSetPosition(stream, target * 8));
        const std::vector<float> sought = Pull(stream, 2, 1000);
        ASSERT_EQ(sought.size(), 2000u);
        double worst = 0.0;
        for (size_t i = 0; i < sought.size(); ++i)
            worst = std::max(worst, std::fabs(double(sought[i]) - linear[size_t(target) * 2 + i]));
        // The match must be bit for bit. MP3 frames build on data from earlier ones, so decoding
        // that simply began at the target would differ in its first samples.
        EXPECT_EQ(worst, 0.0);
    }
}

TEST_F(TAlStreamsTest, OtherRatesAreResampledToTheLayerRate)
{
    const std::string wav = Path("tone44.wav");
    RunCommand("sox -n -r 44100 -c 1 " + wav + " synth 1 sine 1000 gain -6");
    const TAlHandle stream = AlStreamCreateFile(wav, 0);
    ASSERT_NE(stream, 0u);
    TAlChannelInfo info;
    AlChannelGetInfo(stream, info);
    EXPECT_EQ(info.Rate, cRate);
    EXPECT_EQ(info.OriginalRate, 44100u);
    EXPECT_EQ(AlChannelGetLength(stream), 48000 * 4);
    const std::vector<float> samples = Pull(stream, 1, 48000);
    EXPECT_EQ(samples.size(), 48000u);
    int crossings = 0;
    // Counts sign changes over 46000 frames, leaving out 1000 at each end. A 1000 Hz tone crosses
    // zero twice a period, so about 1916 are expected; a stream played at the wrong speed would
    // miss that by far.
    for (size_t i = 1000; i < 47000; ++i)
        crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
    EXPECT_NEAR(crossings, 2 * 1000 * 46000 / 48000, 4);

    // With this flag the stream keeps the file's own rate instead of being converted.
    const TAlHandle native = AlStreamCreateFile(wav, kAlStreamNativeRate);
    AlChannelGetInfo(native, info);
    EXPECT_EQ(info.Rate, 44100u);
}

} // namespace
