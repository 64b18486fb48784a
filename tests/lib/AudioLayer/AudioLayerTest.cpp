#include "AudioLayerTestSupport.h"

#include <functional>
#include <memory>

namespace {

class TAudioLayerApiTest : public TAudioLayerTest {};

TEST_F(TAudioLayerApiTest, SetUpAndLastErrorFollowTheCallingThread)
{
    EXPECT_FALSE(AlInit());
    EXPECT_EQ(AlGetLastError(), aleAlready);
    EXPECT_EQ(AlGetSampleRate(), cRate);
    EXPECT_TRUE(AlSetConfig(alcBuffer, 200));
    EXPECT_EQ(AlGetConfig(alcBuffer), 200);
    EXPECT_FALSE(AlSetConfig(alcFloatDsp, 0));
    EXPECT_EQ(AlGetLastError(), aleNotAvailable);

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
    EXPECT_FALSE(AlFree());
    TAlInitOptions options;
    options.SampleRate = cRate;
    ASSERT_TRUE(AlInit(options));
}

TEST_F(TAudioLayerApiTest, AutoFreeStreamGoesAwayAfterItsEnd)
{
    const std::string path = WriteRampWav("cart.wav", 2000);
    const TAlHandle mixer = AlMixerCreate(cRate, 1, kAlMixerNonStop);
    const TAlHandle stream = AlStreamCreateFile(path, kAlStreamAutoFree);
    ASSERT_TRUE(AlMixerAddChannel(mixer, stream, 0));
    Pull(mixer, 1, 4096);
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
    EXPECT_EQ(AlChannelGetPosition(stream), -1);
}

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
    options.UpdateIntervalMs = 1;
    options.BufferMs = 5;
    const TAlHandle output = AlNoSoundCreate(options);
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlMixerNonStop);
    ASSERT_TRUE(AlMixerAddChannel(output, mixer, 0));
    TConstantSource source{{0.1f, 0.1f}};
    TSyncRecorder recorder;
    std::vector<std::unique_ptr<TDspWatch>> watches;
    for (int round = 0; round < 100; ++round) {
        const TAlHandle stream = AlStreamCreate(cRate, 2, 0, TConstantSource::Proc, &source);
        ASSERT_TRUE(AlMixerAddChannel(mixer, stream, round % 2 ? kAlMixerChanMatrix : 0));
        auto watch = std::make_unique<TDspWatch>();
        const TAlHandle dsp = AlChannelSetDsp(stream, TDspWatch::Proc, watch.get(), round % 3);
        AlChannelSetSync(stream, alsPos, 100 * 8, TSyncRecorder::Proc, &recorder);
        AlChannelSlideAttribute(stream, alaVolume, 0.0f, 5);
        const float matrix[] = {0, 1, 1, 0};
        AlMixerSetMatrix(stream, matrix);
        AlMixerChannelFlags(stream, round % 2 ? kAlMixerChanPause : 0, kAlMixerChanPause);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (watch->Calls == 0 && round % 2 == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        ASSERT_TRUE(AlChannelRemoveDsp(stream, dsp));
        watch->Removed = true;
        ASSERT_TRUE(AlStreamFree(stream));
        watches.push_back(std::move(watch));
    }
    ASSERT_TRUE(AlStreamFree(output));
    for (const auto& watch : watches)
        EXPECT_EQ(watch->CallsAfterRemoval, 0);
    EXPECT_TRUE(AlSyncFlush(5000));
}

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
        if (Entered.exchange(true))
            return;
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
            finishedAtReturn = callback->Finished;
            returned = true;
        });
        EXPECT_FALSE(WaitUntil([&] { return returned.load(); }, 200)) << "returned while the callback runs";
        callback->Release = true;
        remover.join();
        renderer.join();
        EXPECT_TRUE(finishedAtReturn);
        // The user data goes right after the removal: nothing may touch it.
        callback.reset();
        AlStreamFree(stream);
        ASSERT_TRUE(AlSyncFlush(5000));
    }
}

// A sync callback that removes itself and frees its channel.
struct TSelfRemovingSync {
    static void Proc(TAlHandle iSync, TAlHandle iChannel, int64_t, void* iUser)
    {
        auto* self = static_cast<TSelfRemovingSync*>(iUser);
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
    ASSERT_TRUE(AlSyncFlush(5000));
    EXPECT_TRUE(sync.Done);
    EXPECT_TRUE(sync.Removed);
    EXPECT_TRUE(sync.Freed);
}

} // namespace
