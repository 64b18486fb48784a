#include "modules/BassAudio/Devices/DriverDevices.h"

#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/BassAudio/SoundServerSupport.h"

#include "AudioLayer/AudioEndpoint.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// What a fake device shares with its test: it stops delivering (its thread
// ends without a word), says that it failed, or refuses to start.
struct TFakeDeviceControl
{
    std::atomic<bool> StopDelivering{false};
    std::atomic<bool> Fail{false};
    std::atomic<bool> RefuseStart{false};
    std::atomic<int> Starts{0};
};

// A fake device's real-time thread: one period of 480 frames as often as
// the wall clock says a device of its rate delivers one.
class TFakeDeviceThread
{
public:
    ~TFakeDeviceThread() { Stop(); }

    bool Start(TFakeDeviceControl& ioControl, uint32_t iRate, std::function<void()> iPeriod)
    {
        if (ioControl.RefuseStart.load())
            return false;
        ++ioControl.Starts;
        fThread = std::thread([this, &ioControl, iRate, period = std::move(iPeriod)] {
            const auto start = std::chrono::steady_clock::now();
            qint64 delivered = 0;
            while (!fStop.load() && !ioControl.StopDelivering.load()) {
                const qint64 due = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start)
                                       .count()
                                 * qint64(iRate) / 1000;
                for (; delivered < due; delivered += cPeriodFrames)
                    period();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        return true;
    }
    void Stop()
    {
        fStop = true;
        if (fThread.joinable())
            fThread.join();
    }

    static constexpr uint32_t cPeriodFrames = 480;

private:
    std::atomic<bool> fStop{false};
    std::thread fThread;
};

// An output that renders in real time, as a device callback does.
class TFakeOutputDriver : public TAlOutputDriver
{
public:
    explicit TFakeOutputDriver(std::shared_ptr<TFakeDeviceControl> iControl) : fControl(std::move(iControl)) {}

    bool Start(TAlRenderer& iRenderer) override
    {
        return fThread.Start(*fControl, iRenderer.Rate(),
                             [&iRenderer, buffer = std::vector<float>(size_t(TFakeDeviceThread::cPeriodFrames)
                                                                      * iRenderer.Channels())]() mutable {
                                 iRenderer.Render(buffer.data(), TFakeDeviceThread::cPeriodFrames);
                             });
    }
    void Stop() override { fThread.Stop(); }
    bool Failed() const noexcept override { return fControl->Fail.load(); }
    std::string FailureReason() const override { return "the fake device broke"; }

private:
    std::shared_ptr<TFakeDeviceControl> fControl;
    TFakeDeviceThread fThread;
};

bool LogHas(const TFakeSystemLog& iLog, const QString& iText)
{
    for (const TFakeLogEntry& entry : iLog.Entries()) {
        if (entry.Message.contains(iText))
            return true;
    }
    return false;
}

void MarkEnd(TAlHandle, TAlHandle, int64_t, void* iUser)
{
    static_cast<std::atomic<bool>*>(iUser)->store(true);
}

class DriverDevicesTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        ASSERT_TRUE(fFolder.isValid());
        fTone = fFolder.filePath(QStringLiteral("tone.wav"));
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                    {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(AlGetSampleRate()),
                                     QStringLiteral("-c"), QStringLiteral("2"), fTone, QStringLiteral("synth"),
                                     QStringLiteral("1.5"), QStringLiteral("sine"), QStringLiteral("440")}),
                  0);
        fControl = std::make_shared<TFakeDeviceControl>();
        TOutputWatchdogTiming timing;
        timing.StallMs = 1000;
        timing.FirstRetryMs = 300;
        timing.MaxRetryMs = 1200;
        const std::shared_ptr<TFakeDeviceControl> control = fControl;
        fDevice = MakeInstanceObject<TDriverPlaybackDevice>(
            &fInstance, QStringLiteral("Fake"), int(AlGetSampleRate()), 2,
            [control] { return std::make_unique<TFakeOutputDriver>(control); }, TDriverDeviceNames{}, timing);
    }

    void TearDown() override
    {
        for (const TAlHandle stream : fStreams)
            AlStreamFree(stream);
        fSink = nullptr;
        fDevice = nullptr;
        EngineTestBase::TearDown();
    }

    // A tone of 1.5 s on the device's mixer; iEnded is set at its end.
    TAlHandle PlayTone(std::atomic<bool>& iEnded)
    {
        const TAlHandle stream = AlStreamCreateFile(fTone.toStdString(), kAlStreamDecode | kAlSampleFloat);
        EXPECT_NE(stream, 0u);
        fStreams.push_back(stream);
        EXPECT_NE(AlChannelSetSync(stream, alsEnd, 0, &MarkEnd, &iEnded), 0u);
        EXPECT_TRUE(AlMixerAddChannel(fSink->GetHandle(), stream, 0));
        return stream;
    }

    QTemporaryDir fFolder;
    QString fTone;
    std::shared_ptr<TFakeDeviceControl> fControl;
    TRef<TDriverPlaybackDevice> fDevice;
    TRef<IAudioSink> fSink;
    std::vector<TAlHandle> fStreams;
};

} // namespace

TEST_F(DriverDevicesTest, AnOutputWhoseThreadStopsHandsItsPlayersToTheNoAudioDeviceAndIsReopened)
{
    fSink = fDevice->Open();
    ASSERT_TRUE(fSink);
    ASSERT_TRUE(fDevice->IsStarted());
    std::atomic<bool> firstEnded{false};
    const TAlHandle first = PlayTone(firstEnded);
    ASSERT_TRUE(WaitUntil([&] { return AlChannelGetPosition(first) > 0; }));

    // The device stops calling back, keeps its start refused for a while.
    fControl->RefuseStart = true;
    fControl->StopDelivering = true;
    ASSERT_TRUE(WaitUntil([&] { return fDevice->GetFailoverCount() == 1; }, 30000));
    EXPECT_FALSE(fDevice->IsStarted());
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device Fake failed (it rendered")));
    // The player goes on to its end in the no-audio mixer ...
    EXPECT_TRUE(WaitUntil([&] { return firstEnded.load(); }, 30000)) << "the first tone never ended";
    // ... and the next one starts there.
    std::atomic<bool> secondEnded{false};
    const TAlHandle second = PlayTone(secondEnded);
    EXPECT_TRUE(WaitUntil([&] { return AlChannelGetPosition(second) > 0; }, 30000)) << "the next tone never started";
    // Reopens fail meanwhile, and say so.
    EXPECT_TRUE(WaitUntil([&] { return LogHas(fInstance.SystemLog(), QStringLiteral("could not be reopened")); }, 30000));

    // The device is back: the next try takes the mixer back to it.
    fControl->StopDelivering = false;
    fControl->RefuseStart = false;
    ASSERT_TRUE(WaitUntil([&] { return fDevice->GetReopenCount() == 1; }, 30000));
    EXPECT_TRUE(fDevice->IsStarted());
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device Fake reopened")));
    EXPECT_TRUE(WaitUntil([&] { return secondEnded.load(); }, 30000));
    EXPECT_EQ(fDevice->GetFailoverCount(), 1) << "a healthy reopened device was taken off again";
}

TEST_F(DriverDevicesTest, ADriverThatReportsAFailureIsTakenOffWithItsReason)
{
    fSink = fDevice->Open();
    ASSERT_TRUE(fDevice->IsStarted());
    fControl->Fail = true;
    ASSERT_TRUE(WaitUntil([&] { return fDevice->GetFailoverCount() == 1; }, 30000));
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device Fake failed (the fake device broke)")));
    fControl->Fail = false;
    EXPECT_TRUE(WaitUntil([&] { return fDevice->IsStarted(); }, 30000));
    // Closing the last user closes it for good: no reopen afterwards.
    fSink = nullptr;
    EXPECT_FALSE(fDevice->IsStarted());
    const int starts = fControl->Starts.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(fControl->Starts.load(), starts);
}

// An input that records in real time, as a device callback does.
class TFakeInputDriver : public TAlInputDriver
{
public:
    explicit TFakeInputDriver(std::shared_ptr<TFakeDeviceControl> iControl) : fControl(std::move(iControl)) {}

    bool Start(TAlCaptureBuffer& ioBuffer) override
    {
        return fThread.Start(*fControl, ioBuffer.Rate(),
                             [&ioBuffer, period = std::vector<float>(size_t(TFakeDeviceThread::cPeriodFrames)
                                                                     * ioBuffer.Channels(),
                                                                     0.25f)] {
                                 ioBuffer.Write(period.data(), TFakeDeviceThread::cPeriodFrames);
                             });
    }
    void Stop() override { fThread.Stop(); }
    bool Failed() const noexcept override { return fControl->Fail.load(); }
    std::string FailureReason() const override { return "the fake input broke"; }

private:
    std::shared_ptr<TFakeDeviceControl> fControl;
    TFakeDeviceThread fThread;
};

TEST_F(DriverDevicesTest, AnInputThatStopsRecordingIsRestartedAndItsChannelFlowsMeanwhile)
{
    const auto control = std::make_shared<TFakeDeviceControl>();
    TOutputWatchdogTiming timing;
    timing.StallMs = 1000;
    timing.FirstRetryMs = 300;
    timing.MaxRetryMs = 1200;
    const TRef<TDriverRecordDevice> input = MakeInstanceObject<TDriverRecordDevice>(
        &fInstance, QStringLiteral("Mic"), int(AlGetSampleRate()), 2,
        [control] { return std::make_unique<TFakeInputDriver>(control); }, TDriverDeviceNames{}, timing);
    const TBassHandle channel = input->AcquireRecordDevice();
    ASSERT_NE(channel, 0u);
    ASSERT_TRUE(WaitUntil([&] { return input->FramesCaptured() > AlGetSampleRate() / 4; }));

    // It stops delivering, and keeps its start refused for a while.
    control->RefuseStart = true;
    control->StopDelivering = true;
    ASSERT_TRUE(WaitUntil([&] { return input->GetFailoverCount() == 1; }, 30000));
    EXPECT_FALSE(input->IsStarted());
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device Mic failed (it recorded")));
    // Its channel goes on meanwhile, with silence.
    const int64_t position = AlChannelGetPosition(channel);
    EXPECT_TRUE(WaitUntil([&] { return AlChannelGetPosition(channel) > position; }, 30000))
        << "the input's channel stands still";
    EXPECT_TRUE(WaitUntil([&] { return LogHas(fInstance.SystemLog(), QStringLiteral("could not be reopened")); }, 30000));

    // Back: the next try starts it again, and it stays.
    control->RefuseStart = false;
    control->StopDelivering = false;
    ASSERT_TRUE(WaitUntil([&] { return input->GetReopenCount() == 1; }, 30000));
    EXPECT_TRUE(input->IsStarted());
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device Mic reopened")));
    const quint64 captured = input->FramesCaptured();
    EXPECT_TRUE(WaitUntil([&] { return input->FramesCaptured() > captured + AlGetSampleRate(); }, 30000));
    EXPECT_EQ(input->GetFailoverCount(), 1) << "a healthy reopened input was taken off again";

    // A driver's own word of failure takes it off too, with its reason.
    control->Fail = true;
    ASSERT_TRUE(WaitUntil([&] { return input->GetFailoverCount() == 2; }, 30000));
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device Mic failed (the fake input broke)")));
    control->Fail = false;
    EXPECT_TRUE(WaitUntil([&] { return input->IsStarted(); }, 30000));

    // Released by its last user: no reopen afterwards.
    input->ReleaseRecordDevice();
    EXPECT_FALSE(input->IsStarted());
    const int starts = control->Starts.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_EQ(control->Starts.load(), starts);
}

TEST(OutputHealthTest, AnOutputIsDeadWhenItFailsOrFallsTheStallTimeBehindTheClock)
{
    struct TCase
    {
        qint64 ElapsedMs;
        quint64 RenderedFrames;
        bool Failed;
        const char* Verdict; // empty: alive
    };
    // 48 kHz, 1 s stall time, started at 10 s with 1,000 frames rendered before.
    const TCase cases[] = {
        {0, 0, false, ""},
        {500, 0, false, ""},               // not yet: a device may take a moment to call
        {1000, 0, false, "it rendered nothing for 1000 ms"},
        {5000, 48000 * 5 + 9600, false, ""}, // ahead: a device fills its buffer first
        {5000, 48000 * 4 + 480, false, ""}, // just under a second behind
        {5000, 48000 * 2, false, "it rendered 2000 ms of audio in 5000 ms"},
        {100, 4800, true, "broken"},       // the driver's word comes first
    };
    for (const TCase& c : cases) {
        TOutputHealth health(1000);
        health.Start(10000, 1000, 48000);
        EXPECT_EQ(health.Check(10000 + c.ElapsedMs, 1000 + c.RenderedFrames, c.Failed, QStringLiteral("broken")),
                  QString::fromLatin1(c.Verdict))
            << c.ElapsedMs << " ms, " << c.RenderedFrames << " frames";
    }
}
