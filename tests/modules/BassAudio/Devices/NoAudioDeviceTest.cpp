/*
 * Exercises an audio output and a recording input that need no sound hardware, checking that both
 * run at the pace of a clock. Some tests pass in a clock that reads fNow and then pull the mixer
 * or read the input channel themselves, so the expected amounts are exact. Others leave the clock
 * out and watch real time go by through the mixer position, a DSP callback or the recorded
 * duration. The audio layer underneath is shared by the whole process and is set up before each
 * test.
 */
#include "modules/BassAudio/Devices/NoAudioDevice.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include "AudioLayer/AlCapture.h"
#include "AudioLayer/AudioEndpoint.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

class NoAudioDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The layer is process-wide; a second set-up is refused and harmless.
        AlInit();
    }

    // Seconds of audio the mixer has been pulled.
    static double MixerSeconds(TBassHandle iMixer)
    {
        return AlChannelBytesToSeconds(iMixer, AlChannelGetPosition(iMixer));
    }

    TFakeInstanceData fInstance;
    // The hand-driven clock in milliseconds. The lambdas capture this and read the field anew on
    // each call, so adding to it moves time for an object already created.
    quint64 fNow = 1000000;
};

} // namespace

TEST_F(NoAudioDeviceTest, MixerFollowsTheClockAndCatchesUpInBufferSizedSteps)
{
    // With false as the second pacing value the test does the pulling itself. The tests that leave
    // the pacing out get a pull thread instead.
    const TRef<TBassNoAudioSinkProvider> provider =
        MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance, TNoAudioPacing{[this] { return fNow; }, false});
    const TBassHandle mixer = provider->GetMixerChannel();

    // Ten seconds in pulls of one interval: never ahead, never an interval behind.
    for (int step = 1; step <= 100; ++step) {
        fNow += 100;
        provider->Pull();
        const double clock = step * 0.1;
        SCOPED_TRACE(step);
        EXPECT_LE(MixerSeconds(mixer), clock + 1e-9);
        // The lower bound is strict, so the first pull must already deliver: at step 1 the clock
        // is at 0.1 s and the position must lie above 0 and at most at 0.1 s.
        EXPECT_GT(MixerSeconds(mixer), clock - 0.1);
    }

    // A 2 s stall: each pull takes at most the buffer size until caught up.
    fNow += 2000;
    // Half a second is the default BufferSize of 500 ms, which the settings test checks.
    const qint64 bufferBytes = AlChannelSecondsToBytes(mixer, 0.5);
    qint64 caughtUp = 0;
    int pulls = 0;
    // The limit of ten pulls ends the loop even if the mixer never reaches 12 s.
    while (MixerSeconds(mixer) < 12.0 - 1e-9 && pulls < 10) {
        const qint64 pulled = provider->Pull();
        EXPECT_GT(pulled, 0);
        EXPECT_LE(pulled, bufferBytes);
        caughtUp += pulled;
        ++pulls;
    }
    // 2 s in steps of 0.5 s make four pulls. This also shows that the mixer stood at 10 s before
    // the stall, since four pulls could not make up a larger gap.
    EXPECT_EQ(pulls, 4);
    EXPECT_NEAR(MixerSeconds(mixer), 12.0, 1e-6);
    // The clock has not moved since the last pull, so nothing is due.
    EXPECT_EQ(provider->Pull(), 0);
}

TEST_F(NoAudioDeviceTest, EveryOpenGivesTheSameStereoSink)
{
    const TRef<TBassNoAudioSinkProvider> provider =
        MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance, TNoAudioPacing{[this] { return fNow; }, false});
    const TRef<IAudioSink> sink = provider->Open();
    EXPECT_EQ(sink.Get(), provider->Open().Get());
    EXPECT_FALSE(provider->IsMuted());
    EXPECT_EQ(sink->GetChannelCount(), 2);
    EXPECT_EQ(sink->GetRegionCount(), 1);
    EXPECT_EQ(sink->GetHandle(), provider->GetMixerChannel());
}

TEST_F(NoAudioDeviceTest, PullThreadDrainsTheMixerInRealTime)
{
    const TRef<TBassNoAudioSinkProvider> provider = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
    const TBassHandle mixer = provider->GetMixerChannel();
    // The deadline only limits a failing run; a working thread ends the loop once 0.2 s have been
    // pulled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (MixerSeconds(mixer) < 0.2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(MixerSeconds(mixer), 0.2);
}

TEST_F(NoAudioDeviceTest, PullThreadRunsBelowTheDeviceCallbacks)
{
    // Runs as a DSP on the mixer, so it executes on whichever thread pulls and can ask for that
    // thread's own scheduling.
    struct TSchedule {
        static void Dsp(TAlHandle, TAlHandle, float*, uint32_t, uint32_t, void* iUser)
        {
            auto* self = static_cast<TSchedule*>(iUser);
            if (self->Seen.load())
                return;
            sched_param param{};
            pthread_getschedparam(pthread_self(), &self->Policy, &param);
            self->Priority = param.sched_priority;
            // Stored last: the test reads the plain fields Policy and Priority only after it has
            // seen this flag, and later calls return early without writing them again.
            self->Seen = true;
        }
        std::atomic<bool> Seen{false};
        int Policy = SCHED_OTHER;
        int Priority = 0;
    } schedule;
    const TRef<TBassNoAudioSinkProvider> provider = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
    const TAlHandle dsp = AlChannelSetDsp(provider->GetMixerChannel(), &TSchedule::Dsp, &schedule, 0);
    ASSERT_NE(dsp, 0u);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!schedule.Seen.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The callback holds a pointer to the local schedule, so it is removed before the ASSERT below
    // can leave the function.
    AlChannelRemoveDsp(provider->GetMixerChannel(), dsp);
    ASSERT_TRUE(schedule.Seen.load());
    // Without the right to real-time scheduling the thread stays ordinary.
    if (schedule.Policy == SCHED_FIFO)
        EXPECT_LT(schedule.Priority, kAlDeviceCallbackPriority);
}

TEST_F(NoAudioDeviceTest, PullThreadRendersWhileTheLayerIsBusy)
{
    struct TCount {
        static void Dsp(TAlHandle, TAlHandle, float*, uint32_t iFrames, uint32_t, void* iUser)
        {
            auto* self = static_cast<TCount*>(iUser);
            // fetch_add returns the old count, so the thread's name is taken on the first call,
            // when that count is still zero.
            if (self->Frames.fetch_add(iFrames) == 0)
                pthread_getname_np(pthread_self(), self->Thread, sizeof self->Thread);
        }
        std::atomic<quint64> Frames{0};
        char Thread[16] = {};
    } count;
    // Holds the layer lock: a driver whose start waits (drivers start under
    // the lock) until released.
    struct TGate {
        std::mutex Lock;
        std::condition_variable Changed;
        bool Entered = false;
        bool Open = false;
    } gate;
    // Start reports that it was entered and then blocks until the gate opens. Waiting on the
    // condition releases gate.Lock, which lets the test take it to set Open.
    struct TStalledDriver : TAlOutputDriver {
        explicit TStalledDriver(TGate& iGate) : Gate(iGate) {}
        bool Start(TAlRenderer&) override
        {
            std::unique_lock lock(Gate.Lock);
            Gate.Entered = true;
            Gate.Changed.notify_all();
            Gate.Changed.wait(lock, [this] { return Gate.Open; });
            return false;
        }
        void Stop() override {}
        TGate& Gate;
    };

    const TRef<TBassNoAudioSinkProvider> provider = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
    const TAlHandle dsp = AlChannelSetDsp(provider->GetMixerChannel(), &TCount::Dsp, &count, 0);
    ASSERT_NE(dsp, 0u);
    const TAlHandle other = AlMixerCreate(48000, 2, kAlMixerNonStop);
    // The call does not return while Start waits, so it needs a thread of its own.
    std::thread holder([&] { AlEndpointCreate(other, std::make_unique<TStalledDriver>(gate)); });
    {
        std::unique_lock lock(gate.Lock);
        // Counting begins only once the driver is inside Start, so the frames measured below were
        // rendered while the layer lock was held.
        gate.Changed.wait(lock, [&] { return gate.Entered; });
    }
    const quint64 before = count.Frames.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // At 48000 Hz, 9600 frames are 0.2 s, which leaves a wide margin within the 3 s allowed.
    while (count.Frames.load() < before + 9600 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(count.Frames.load(), before + 9600) << "the pull waited for the layer lock";
    {
        // The gate must open before the join, or the holder would never finish. The check above is
        // an EXPECT for that reason: a failure still gets here.
        std::lock_guard lock(gate.Lock);
        gate.Open = true;
    }
    gate.Changed.notify_all();
    holder.join();
    // Linux keeps 15 characters of a thread name plus the terminating zero, which is what the 16
    // bytes of Thread hold.
    EXPECT_STREQ(count.Thread, "NoAudioPullThre");
    EXPECT_EQ(provider->Pull(), -1); // one puller at a time
    AlChannelRemoveDsp(provider->GetMixerChannel(), dsp);
    AlStreamFree(other);
}

TEST_F(NoAudioDeviceTest, SettingsComeFromSectionNoAudio)
{
    // Without a configuration the defaults apply.
    EXPECT_EQ(TBassNoAudioSettings::Read(nullptr).BufferSize, 500);

    QTemporaryDir folder;
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    const QString bass = QStringLiteral("bass");
    const QString section = QStringLiteral("NoAudio");
    // A clock name that is not known falls back to bnacsGetTickCount64 and does not disturb the
    // other values of the section.
    config->WriteString(bass, section, QStringLiteral("ClockSource"), QStringLiteral("Sundial"));
    config->WriteInteger(bass, section, QStringLiteral("BufferSize"), 250);
    config->WriteInteger(bass, section, QStringLiteral("UpdateInterval"), 20);
    TBassNoAudioSettings settings = TBassNoAudioSettings::Read(config.Get());
    EXPECT_EQ(settings.ClockSource, bnacsGetTickCount64);
    EXPECT_EQ(settings.BufferSize, 250);
    EXPECT_EQ(settings.UpdateInterval, 20);
    EXPECT_EQ(settings.BassDevice, 0);

    config->WriteString(bass, section, QStringLiteral("ClockSource"), QStringLiteral("BassDevice0"));
    EXPECT_EQ(TBassNoAudioSettings::Read(config.Get()).ClockSource, bnacsBassDevice0);
}

TEST_F(NoAudioDeviceTest, SilentInputGivesZerosAsFastAsTheClockRuns)
{
    const TRef<TBassNoRecordDeviceAccess> input =
        MakeInstanceObject<TBassNoRecordDeviceAccess>(&fInstance, 48000, [this] { return fNow; });
    const TBassHandle channel = input->AcquireRecordDevice();
    TAlChannelInfo info;
    ASSERT_TRUE(AlChannelGetInfo(channel, info));
    EXPECT_EQ(info.Channels, 2u);
    // Reads of up to 2048 frames until one gives nothing; the frames given.
    const auto readAll = [channel] {
        size_t total = 0;
        for (int reads = 0; reads < 100; ++reads) {
            // Filled with ones so that the comparison with zeros proves the read wrote the
            // samples. 4096 floats are 2048 stereo frames.
            std::vector<float> buffer(4096, 1.0f);
            const qint64 bytes = AlChannelGetData(channel, buffer.data(), uint32_t(buffer.size() * sizeof(float)));
            EXPECT_GE(bytes, 0);
            // A negative result counts as no frames, so an error ends the loop as well as failing
            // the check above.
            const size_t frames = size_t(qMax<qint64>(0, bytes)) / (2 * sizeof(float));
            EXPECT_EQ(std::vector<float>(buffer.begin(), buffer.begin() + ptrdiff_t(frames * 2)),
                      std::vector<float>(frames * 2, 0.0f));
            if (frames == 0)
                break;
            total += frames;
        }
        return total;
    };
    // The rows build on each other, as the clock and the channel carry over. At 48 frames per
    // millisecond, 10 ms give 480 frames. 5000 ms would give 240000 but are cut to 48000, and the
    // last row shows that the rest is dropped, not delivered later.
    const struct {
        const char* Name;
        quint64 AdvanceMs;
        size_t Frames;
    } rows[] = {
        {"the first read starts the clock", 0, 0},
        {"10 ms", 10, 480},
        {"a late reader catches up", 100, 4800},
        {"a second at most, as a card buffers", 5000, 48000},
        {"then the clock again", 1, 48},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fNow += row.AdvanceMs;
        EXPECT_EQ(readAll(), row.Frames);
    }
    input->ReleaseRecordDevice();
}

TEST_F(NoAudioDeviceTest, RecordingTheSilentInputRunsInRealTime)
{
    const TRef<TBassNoRecordDeviceAccess> input = MakeInstanceObject<TBassNoRecordDeviceAccess>(&fInstance, 48000);
    const TRef<TBassRecordDevice> device = MakeInstanceObject<TBassRecordDevice>(
        &fInstance, TRef<IRecordDeviceAccess>(input), 0, 2, 1, false, QStringLiteral("NOAUDIO"),
        QStringLiteral("NOAUDIO"), QStringLiteral("No audio input"), QString(), 99999);
    const TRef<TMemoryFileData> data = MakeInstanceObject<TMemoryFileData>(&fInstance);
    const TRef<IFileDataRecorder> recorder = device->RecordToFileData(data.Get());
    const auto start = std::chrono::steady_clock::now();
    // Whatever was recorded before the measurement is subtracted, so start-up does not count.
    const double recordedAtStart = recorder->GetDuration();
    // A measured interval, not a race: the recording is compared with it.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double recorded = recorder->GetDuration() - recordedAtStart;
    // The sleep may last longer than a second, so the real elapsed time is the yardstick, with 20
    // percent allowed either way.
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(recorded, 0.8 * elapsed);
    EXPECT_LT(recorded, 1.2 * elapsed);
}
