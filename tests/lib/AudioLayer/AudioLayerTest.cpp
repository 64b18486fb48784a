/*
 * Tests the audio layer's lifetime rules and its behaviour when several threads use it at once.
 * Many tests hold a callback on one thread, start a free or removal on another, check that it does
 * not return, then release the callback and join. The gate and blocking callback types provide
 * that hold. Tests that free the layer initialise it again before they end. The remaining tests
 * cover errors kept per thread, splitters, automatic freeing and syncs raised faster than they are
 * delivered.
 */
#include "AudioLayerTestSupport.h"

#include "AudioLayer/AlTyped.h"

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>

namespace {

class TAudioLayerApiTest : public TAudioLayerTest {};

TEST_F(TAudioLayerApiTest, SetUpAndLastErrorFollowTheCallingThread)
{
    // The fixture has already initialised the layer, so a second call is refused.
    EXPECT_FALSE(AlInit());
    EXPECT_EQ(AlGetLastError(), aleAlready);
    EXPECT_EQ(AlGetSampleRate(), cRate);
    EXPECT_TRUE(AlSetConfig(alcBuffer, 200));
    EXPECT_EQ(AlGetConfig(alcBuffer), 200);
    EXPECT_FALSE(AlSetConfig(alcFloatDsp, 0));
    EXPECT_EQ(AlGetLastError(), aleNotAvailable);

    // This failure leaves aleFileOpen on the main thread. The bad handle used on the other thread
    // must set aleHandle there and leave the main thread's error as it was.
    EXPECT_EQ(AlStreamCreateFile(Path("missing.wav"), 0), 0u);
    TAlError otherThread = aleUnknown;
    std::thread([&] {
        AlChannelGetPosition(0);
        otherThread = AlGetLastError();
    }).join();
    EXPECT_EQ(otherThread, aleHandle);
    EXPECT_EQ(AlGetLastError(), aleFileOpen);

    const auto extensions = AlGetFileExtensions();
    for (const char* extension : {"wav", "mp3", "flac", "ogg"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), extension), extensions.end()) << extension;
}

TEST_F(TAudioLayerApiTest, CallsBeforeInitFail)
{
    ASSERT_TRUE(AlFree());
    EXPECT_EQ(AlMixerCreate(cRate, 2, 0), 0u);
    EXPECT_EQ(AlGetLastError(), aleInit);
    // A second free has nothing to free and says so. The layer is then initialised again, as the
    // fixture had it.
    EXPECT_FALSE(AlFree());
    TAlInitOptions options;
    options.SampleRate = cRate;
    ASSERT_TRUE(AlInit(options));
}

// A call that blocks on its first step until released: the layer is freed
// meanwhile on another thread.
struct TGate {
    // Marks the caller as arrived, then waits for Release. Open is never set back, so later calls
    // pass straight through.
    void Enter()
    {
        std::unique_lock lock(Lock);
        Entered = true;
        // One condition variable serves both waits, hence notify_all and a predicate on each wait;
        // the predicates also cover a notification sent before the other side waits.
        Changed.notify_all();
        Changed.wait(lock, [this] { return Open; });
    }
    void WaitUntilEntered()
    {
        std::unique_lock lock(Lock);
        Changed.wait(lock, [this] { return Entered; });
    }
    void Release()
    {
        std::lock_guard lock(Lock);
        Open = true;
        Changed.notify_all();
    }
    std::mutex Lock;
    std::condition_variable Changed;
    bool Entered = false;
    bool Open = false;
};

// Frees the layer on another thread while iCall (blocked in iGate, or
// waiting for what is, given iSettleMs to get there) runs; the layer must
// wait for the call.
void FreeWhileBlocked(TGate& iGate, const std::function<void()>& iCall, int iSettleMs = 0)
{
    std::thread caller(iCall);
    iGate.WaitUntilEntered();
    // For a caller that does not enter the gate itself but waits for the thread that did: nothing
    // signals that it has begun waiting, so it gets some time.
    std::this_thread::sleep_for(std::chrono::milliseconds(iSettleMs));
    std::atomic<bool> freed{false};
    std::thread freer([&] {
        EXPECT_TRUE(AlFree());
        freed = true;
    });
    // Time for a free that does not wait to return and be caught. A slow machine can only hide
    // such a mistake here, not cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(freed.load()) << "the layer went while a call was using it";
    // The gate opens before the joins: the caller is blocked in it and the freer waits for the
    // caller, so joining first would hang.
    iGate.Release();
    caller.join();
    freer.join();
    TAlInitOptions options;
    options.SampleRate = 48000;
    ASSERT_TRUE(AlInit(options));
}

TEST_F(TAudioLayerApiTest, FreeingTheLayerWaitsForAnOpenInProgress)
{
    // Serves a WAV held in memory through the file callbacks, so that the open can be stopped in
    // the middle of its first read.
    struct TMemoryFile {
        static int64_t Read(void* oBuffer, uint32_t iBytes, void* iUser)
        {
            auto* self = static_cast<TMemoryFile*>(iUser);
            // Any read from the start enters the gate, but only the first one blocks; after a seek
            // back to 0 the gate is already open.
            if (self->Offset == 0)
                self->Gate.Enter();
            // Cut to what is left, so a read at the end returns 0.
            const size_t count = std::min<size_t>(iBytes, self->Bytes.size() - self->Offset);
            std::memcpy(oBuffer, self->Bytes.data() + self->Offset, count);
            self->Offset += count;
            return static_cast<int64_t>(count);
        }
        static bool Seek(uint64_t iOffset, void* iUser)
        {
            auto* self = static_cast<TMemoryFile*>(iUser);
            // An offset equal to the size is allowed, a larger one is not. Offset thus never
            // passes the end, and the unsigned subtraction in Read cannot wrap.
            if (iOffset > self->Bytes.size())
                return false;
            self->Offset = static_cast<size_t>(iOffset);
            return true;
        }
        static uint64_t Length(void* iUser) { return static_cast<TMemoryFile*>(iUser)->Bytes.size(); }
        std::vector<char> Bytes;
        size_t Offset = 0;
        TGate Gate;
    } file;
    std::ifstream in(WriteRampWav("open.wav", 4800), std::ios::binary);
    file.Bytes.assign(std::istreambuf_iterator<char>(in), {});
    TAlFileProcs procs;
    procs.Read = &TMemoryFile::Read;
    procs.Seek = &TMemoryFile::Seek;
    procs.Length = &TMemoryFile::Length;
    // Both start with values the test does not expect, so a result that was never written shows
    // up.
    TAlHandle stream = 1;
    TAlError error = aleOk;
    FreeWhileBlocked(file.Gate, [&] {
        stream = AlStreamCreateFileUser(alfsNoBuffer, 0, procs, &file);
        // The last error belongs to the thread, so it has to be fetched on the one that made the
        // call.
        error = AlGetLastError();
    });
    // The open comes back from its read to a layer that is being freed: it must give up with
    // aleInit and not hand out a stream.
    EXPECT_EQ(stream, 0u);
    EXPECT_EQ(error, aleInit);
}

TEST_F(TAudioLayerApiTest, FreeingTheLayerWaitsForAPullInProgress)
{
    struct TBlockingSource {
        static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
        {
            auto* self = static_cast<TBlockingSource*>(iUser);
            // The exchange lets only the first call block, while later calls just fill the buffer.
            if (!self->Started.exchange(true))
                self->Gate.Enter();
            std::fill_n(oBuffer, iFrames, 0.5f);
            return iFrames;
        }
        std::atomic<bool> Started{false};
        TGate Gate;
    } source;
    // Static, so that the clock lambda can read it without a capture.
    static std::atomic<uint64_t> now{0};
    TAlNoSoundOptions options;
    options.Channels = 1;
    // Without a thread of its own the output renders only when pulled, so the pull made below is
    // the one that blocks.
    options.OwnThread = false;
    options.Clock = [](void*) -> uint64_t { return now.load(); };
    const TAlHandle mixer = AlNoSoundCreate(options);
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TBlockingSource::Proc, &source);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    // A slide, so the pull ends with a sync to post.
    ASSERT_TRUE(AlChannelSlideAttribute(stream, alaVolume, 0.0f, 10));
    // The clock moves on by 100 ms, which at 48000 frames a second makes 4800 frames due, each 4
    // bytes in mono. The pull must deliver them all although the free is already waiting.
    now = 100;
    int64_t pulled = 0;
    FreeWhileBlocked(source.Gate, [&] { pulled = AlNoSoundPull(mixer); });
    EXPECT_EQ(pulled, 4800 * 4);
}

// Small enough for a float to hold each whole number below it exactly (that holds up to 16777216),
// so neighbouring frames never round to the same value.
constexpr int64_t cSplitTestWrap = 1000000;

TEST_F(TAudioLayerApiTest, FreeingTheLayerWaitsForAStreamFreeInProgress)
{
    // The stream's free waits for its DSP, which a pull on a third thread
    // is running.
    TConstantSource source{{0.5f}};
    TGate gate;
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TConstantSource::Proc, &source);
    auto blockOnce = [](TAlHandle, TAlHandle, float*, uint32_t, uint32_t, void* iUser) {
        auto* gate = static_cast<TGate*>(iUser);
        // The stream is pulled once, on one thread, so Entered is read here by the same thread
        // that sets it.
        if (!gate->Entered)
            gate->Enter();
    };
    ASSERT_NE(AlChannelSetDsp(stream, blockOnce, &gate, 0), 0u);
    std::thread puller([&] {
        std::vector<float> buffer(256);
        AlChannelGetData(stream, buffer.data(), 256 * 4);
    });
    gate.WaitUntilEntered();
    bool freedStream = false;
    // The gate has been entered by the puller already, so the helper goes on at once. The 50 ms
    // let AlStreamFree reach its wait for the DSP before the layer is freed; three threads then
    // depend on this one gate.
    FreeWhileBlocked(gate, [&] { freedStream = AlStreamFree(stream); }, 50);
    puller.join();
    EXPECT_TRUE(freedStream);
}

TEST_F(TAudioLayerApiTest, SplitterBehindAPullOnAnotherThreadReadsNoOverwrittenFrame)
{
    // Frame k of the source is k (modulo a million): what one pull of a
    // splitter returns is consecutive frames, however far it skipped ahead.
    struct TCounter {
        static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
        {
            auto* self = static_cast<TCounter*>(iUser);
            for (uint32_t f = 0; f < iFrames; ++f)
                oBuffer[f] = float(self->Next++ % cSplitTestWrap);
            return iFrames;
        }
        int64_t Next = 0;
    } counter;
    ASSERT_TRUE(AlSetConfig(alcSplitBuffer, 10)); // the smallest history
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TCounter::Proc, &counter);
    const TAlHandle fast = AlSplitCreate(stream, 0, nullptr);
    const TAlHandle slow = AlSplitCreate(stream, kAlSplitSlave, nullptr);
    ASSERT_NE(slow, 0u);
    std::atomic<bool> stop{false};
    // Pulls without pause, so the shared history is overwritten while the slow splitter reads it.
    std::thread puller([&] {
        std::vector<float> buffer(1024);
        while (!stop)
            AlChannelGetData(fast, buffer.data(), 1024 * 4);
    });
    std::vector<float> buffer(4096);
    int gaps = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (gaps == 0 && std::chrono::steady_clock::now() < deadline) {
        // Bytes to mono frames. A result of 0 or -1 gives 0 frames and the check is skipped.
        const int64_t frames = AlChannelGetData(slow, buffer.data(), 4096 * 4) / 4;
        for (int64_t f = 1; f < frames; ++f) {
            const auto k = static_cast<size_t>(f);
            // Compares within one pull only, from its second frame on, because a jump between two
            // pulls is allowed. At the wrap 999999 is followed by (999999 + 1) % 1000000 = 0.
            if (int64_t(buffer[k]) != (int64_t(buffer[k - 1]) + 1) % cSplitTestWrap) {
                ++gaps;
                ADD_FAILURE() << "frame " << f << " of " << frames << ": " << buffer[k] << " after " << buffer[k - 1];
                break;
            }
        }
    }
    // Must come before the join, as the puller loops until it sees the flag.
    stop = true;
    puller.join();
}

TEST_F(TAudioLayerApiTest, AutoFreeStreamGoesAwayAfterItsEnd)
{
    const std::string path = WriteRampWav("cart.wav", 2000);
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = AlStreamCreateFile(path, kAlStreamAutoFree);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    // Pulls well past the 2000 frames asked of the file, so the stream reaches its end within this
    // pull.
    Pull(mixer, 1, 4096);
    // The stream need not be gone when the pull returns; the handle is looked up only after the
    // flush.
    ASSERT_TRUE(AlSyncFlush(5000));
    TAlChannelInfo info;
    EXPECT_FALSE(AlChannelGetInfo(stream, info));
    EXPECT_EQ(AlGetLastError(), aleHandle);
}

TEST_F(TAudioLayerApiTest, FreeingTheLayerFreesEverything)
{
    const std::string path = WriteRampWav("any.wav", 48000);
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    const TAlHandle stream = AlStreamCreateFile(path, 0);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    TAlNoSoundOptions options;
    const TAlHandle noSound = AlNoSoundCreate(options);
    ASSERT_TRUE(AlMixerAddChannel(noSound, mixer, 0));
    ASSERT_TRUE(AlFree());
    TAlInitOptions init;
    init.SampleRate = cRate;
    ASSERT_TRUE(AlInit(init));
    // A handle from before the free must stay invalid in the newly initialised layer, not reach
    // some new channel.
    EXPECT_EQ(AlChannelGetPosition(stream), -1);
}

// Counts the DSP calls, and separately those that come after the test has seen the removal return.
struct TDspWatch {
    static void Proc(TAlHandle, TAlHandle, float*, uint32_t, uint32_t, void* iUser)
    {
        auto* self = static_cast<TDspWatch*>(iUser);
        ++self->Calls;
        if (self->Removed)
            ++self->CallsAfterRemoval;
    }
    std::atomic<int> Calls{0};
    std::atomic<bool> Removed{false};
    std::atomic<int> CallsAfterRemoval{0};
};

TEST_F(TAudioLayerApiTest, GraphChangesWhileRenderingAreSafe)
{
    TAlNoSoundOptions options;
    // Short interval and buffer make the output render often, so changes to the graph keep meeting
    // a render in progress.
    options.UpdateIntervalMs = 1;
    options.BufferMs = 5;
    const TAlHandle output = AlNoSoundCreate(options);
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    ASSERT_TRUE(AlMixerAddChannel(output, mixer, 0));
    TConstantSource source{{0.1f, 0.1f}};
    TSyncRecorder recorder;
    // Keeps the watches alive until the output is gone, so a call that comes too late is counted
    // instead of touching freed memory.
    std::vector<std::unique_ptr<TDspWatch>> watches;
    for (int round = 0; round < 100; ++round) {
        const TAlHandle stream = AlStreamCreate(cRate, 2, 0, TConstantSource::Proc, &source);
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, round % 2 ? kAlMixerChanMatrix : 0));
        auto watch = std::make_unique<TDspWatch>();
        const TAlHandle dsp = AlChannelSetDsp(stream, TDspWatch::Proc, watch.get(), round % 3);
        // Frame 100 in bytes: two channels of 4-byte floats make 8 bytes a frame.
        AlChannelSetSync(stream, alsPos, 100 * 8, TSyncRecorder::Proc, &recorder);
        AlChannelSlideAttribute(stream, alaVolume, 0.0f, 5);
        const float matrix[] = {0, 1, 1, 0};
        AlMixerSetMatrix(stream, matrix);
        AlMixerChannelFlags(stream, round % 2 ? kAlMixerChanPause : 0, kAlMixerChanPause);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Only even rounds wait for a first DSP call; odd rounds pause the channel, whose DSP may
        // never run. The deadline ends the wait without failing the test.
        while (watch->Calls == 0 && round % 2 == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(AlChannelRemoveDsp(stream, dsp));
        // Set only after the removal has returned, since calls up to that moment are allowed.
        watch->Removed = true;
        ASSERT_TRUE(AlStreamFree(stream));
        watches.push_back(std::move(watch));
    }
    // Ends the rendering before the counts are read, so they can no longer change.
    ASSERT_TRUE(AlStreamFree(output));
    for (const auto& watch : watches)
        EXPECT_EQ(watch->CallsAfterRemoval, 0);
    EXPECT_TRUE(AlSyncFlush(5000));
}

// Polls on the calling thread. The condition is tested before the time, so one that already holds
// gives true even with a timeout of 0.
bool WaitUntil(const std::function<bool()>& iCondition, int iTimeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A sync callback or DSP that holds its first call until released, so that
// a removal can be made while it runs.
struct TBlockingCallback {
    void Block()
    {
        // Only the first call is held; later ones return at once and do not touch Finished.
        if (Entered.exchange(true))
            return;
        // The limit keeps a failed test from hanging the callback's thread for ever. Finished is
        // set after a timeout too.
        WaitUntil([this] { return Release.load(); }, 10000);
        Finished = true;
    }
    static void Sync(TAlHandle, TAlHandle, int64_t, void* iUser) { static_cast<TBlockingCallback*>(iUser)->Block(); }
    static void Dsp(TAlHandle, TAlHandle, float*, uint32_t, uint32_t, void* iUser)
    {
        static_cast<TBlockingCallback*>(iUser)->Block();
    }
    std::atomic<bool> Entered{false};
    std::atomic<bool> Release{false};
    std::atomic<bool> Finished{false};
};

TEST_F(TAudioLayerApiTest, RemovalWaitsForARunningCallback)
{
    struct TCase {
        const char* Name;
        bool Dsp;
        bool FreeStream; // else remove the sync or DSP itself
    };
    // Both ways of detaching, removing the callback itself or freeing its stream, are tried for
    // syncs and for DSPs, as each has to wait for the running call.
    for (const TCase& row : {TCase{"remove sync", false, false}, TCase{"free stream with sync", false, true},
                             TCase{"remove DSP", true, false}, TCase{"free stream with DSP", true, true}}) {
        SCOPED_TRACE(row.Name);
        TConstantSource source{{0.1f, 0.1f}};
        const TAlHandle stream = AlStreamCreate(cRate, 2, 0, TConstantSource::Proc, &source);
        auto callback = std::make_unique<TBlockingCallback>();
        const TAlHandle attached = row.Dsp ? AlChannelSetDsp(stream, TBlockingCallback::Dsp, callback.get(), 0)
                                           : AlChannelSetSync(stream, alsPos, 0, TBlockingCallback::Sync, callback.get());
        ASSERT_NE(attached, 0u);
        // Syncs run on the dispatcher; a DSP runs in the render, here on a thread of its own.
        std::thread renderer([&] { Pull(stream, 2, 16); });
        ASSERT_TRUE(WaitUntil([&] { return callback->Entered.load(); }, 5000));

        std::atomic<bool> returned{false};
        bool finishedAtReturn = false;
        std::thread remover([&] {
            if (row.FreeStream)
                AlStreamFree(stream);
            else if (row.Dsp)
                AlChannelRemoveDsp(stream, attached);
            else
                AlChannelRemoveSync(stream, attached);
            // Taken directly after the call returns: true means the callback had run to its end by
            // then. The plain bool is read by the test only after the join.
            finishedAtReturn = callback->Finished;
            returned = true;
        });
        // Expected to time out: for 200 ms the removal must not return, as the callback is still
        // held.
        EXPECT_FALSE(WaitUntil([&] { return returned.load(); }, 200)) << "returned while the callback runs";
        callback->Release = true;
        remover.join();
        renderer.join();
        EXPECT_TRUE(finishedAtReturn);
        // The user data goes right after the removal: nothing may touch it.
        callback.reset();
        // Does nothing new in the rows that freed the stream already, so the result is not
        // checked.
        AlStreamFree(stream);
        ASSERT_TRUE(AlSyncFlush(5000));
    }
}

// A sync callback that removes itself and frees its channel.
struct TSelfRemovingSync {
    static void Proc(TAlHandle iSync, TAlHandle iChannel, int64_t, void* iUser)
    {
        auto* self = static_cast<TSelfRemovingSync*>(iUser);
        // Runs inside the callback being removed. Waiting here for running callbacks to finish, as
        // a removal from another thread does, would mean waiting for itself.
        self->Removed = AlChannelRemoveSync(iChannel, iSync);
        self->Freed = AlStreamFree(iChannel);
        self->Done = true;
    }
    std::atomic<bool> Removed{false};
    std::atomic<bool> Freed{false};
    std::atomic<bool> Done{false};
};

TEST_F(TAudioLayerApiTest, SyncCallbackMayRemoveItselfAndFreeItsChannel)
{
    TConstantSource source{{0.1f}};
    const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TConstantSource::Proc, &source);
    TSelfRemovingSync sync;
    ASSERT_NE(AlChannelSetSync(stream, alsPos, 0, TSelfRemovingSync::Proc, &sync), 0u);
    Pull(stream, 1, 16);
    // The callback's user data is a local of this test, so delivery has to be over before the
    // results are read and the test returns.
    ASSERT_TRUE(AlSyncFlush(5000));
    EXPECT_TRUE(sync.Done);
    EXPECT_TRUE(sync.Removed);
    EXPECT_TRUE(sync.Freed);
}

// A source that ends at once.
uint32_t EndAtOnce(TAlHandle, float*, uint32_t, void*)
{
    return kAlStreamProcEnd;
}

TEST_F(TAudioLayerApiTest, EndsAndStartsRaisedWhileTheSyncQueueIsFullAllArrive)
{
    // The queue size is given at initialisation, so the layer is started anew with room for 16.
    ASSERT_TRUE(AlFree());
    TAlInitOptions options;
    options.SampleRate = cRate;
    options.SyncQueueCapacity = 16;
    ASSERT_TRUE(AlInit(options));
    // The dispatcher is held in a callback while far more events come than
    // its queue holds.
    TConstantSource constant{{0.1f}};
    const TAlHandle blocker = AlStreamCreate(cRate, 1, 0, TConstantSource::Proc, &constant);
    TBlockingCallback hold;
    ASSERT_NE(AlChannelSetSync(blocker, alsPos, 0, TBlockingCallback::Sync, &hold), 0u);
    Pull(blocker, 1, 16);
    // From here the dispatcher is stuck and nothing leaves the queue. Block gives up after 10
    // seconds, so the events below have to be raised within that time.
    ASSERT_TRUE(WaitUntil([&] { return hold.Entered.load(); }, 5000));

    // With 40 ends and 40 starts, 80 events meet a queue of 16: most of them cannot fit and still
    // must not be lost.
    constexpr int cEnding = 40;
    constexpr int cStarting = 40;
    TSyncRecorder ends;
    for (int i = 0; i < cEnding; ++i) {
        const TAlHandle stream = AlStreamCreate(cRate, 1, 0, EndAtOnce, nullptr);
        ASSERT_NE(AlChannelSetSync(stream, alsEnd, 0, TSyncRecorder::Proc, &ends), 0u);
        Pull(stream, 1, 16);
    }
    TSyncRecorder starts;
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    for (int i = 0; i < cStarting; ++i) {
        const TAlHandle stream = AlStreamCreate(cRate, 1, 0, TConstantSource::Proc, &constant);
        ASSERT_NE(AlChannelSetSync(stream, alsStart, 0, TSyncRecorder::Proc, &starts), 0u);
        ASSERT_TRUE(AlMixerStartAt(TAlMixerId(mixer), TAlChannelId(stream), 0, 0).Ok());
    }
    // All 40 sources are planned for mixer frame 0, so this one pull raises all the start syncs
    // together.
    Pull(mixer, 1, 64);
    hold.Release = true;
    EXPECT_EQ(ends.Snapshot().size(), size_t(cEnding));
    EXPECT_EQ(starts.Snapshot().size(), size_t(cStarting));
}

} // namespace
