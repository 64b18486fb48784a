/*
 * Feeds synthetic signals of known level through a live DSP chain and counts how often the silence
 * detector's two action lists run. A TSignal lists the stretches, SignalProc turns them into
 * samples as the decode stream is pulled, and the plug-in on that stream posts messages which the
 * Default thread handles by running the lists. The counts therefore change later than the audio,
 * so tests wait for them against a deadline and then flush the queue before they claim that
 * nothing more came. The fixture has to put the module into the instance before a plug-in is
 * attached.
 */
#include "modules/SilenceDetector/SilenceDetectorDSPPlugin.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/ModuleList.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/DSP/BassDSPPluginList.h"
#include "modules/SilenceDetector/SilenceDetectorDSPPluginConfigForm.h"
#include "modules/SilenceDetector/SilenceDetectorModule.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Converts the seconds of a stretch to frames: 9.9 s are 79200 frames and 10 s are 80000.
constexpr int cRate = 8000;

// A signal of constant-magnitude stretches (alternating sign), per channel.
struct TSegment
{
    float Left = 0.0f;
    float Right = 0.0f;
    double Seconds = 0.0;
};

// Frame is the play position over all segments together and moves with each pull, so a signal
// plays through once. The stream keeps a bare pointer to this object, which must outlive it.
struct TSignal
{
    std::vector<TSegment> Segments;
    uint32_t Channels = 1;
    int64_t Frame = 0;
};

// Looks up the segment for each frame by walking the list from the start, so a block may span
// several segments. With stretches of 1 s and 10 s, frame 8000 is the first one of the second
// stretch.
uint32_t SignalProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    auto& signal = *static_cast<TSignal*>(iUser);
    uint32_t written = 0;
    while (written < iFrames) {
        int64_t start = 0;
        const TSegment* segment = nullptr;
        for (const TSegment& candidate : signal.Segments) {
            // Adding a half rounds to the nearest frame; plain truncation could lose a frame when
            // the product falls just below a whole number.
            const int64_t frames = int64_t(candidate.Seconds * cRate + 0.5);
            if (signal.Frame < start + frames) {
                segment = &candidate;
                break;
            }
            start += frames;
        }
        // Past the last segment the end flag is joined to the count, so frames already written in
        // this call are still delivered.
        if (!segment)
            return written | kAlStreamProcEnd;
        // The sign follows the overall frame number, not the place in the block, so the
        // alternation runs on unbroken from one call to the next.
        const float sign = (signal.Frame & 1) != 0 ? -1.0f : 1.0f;
        oBuffer[written * signal.Channels] = sign * segment->Left;
        if (signal.Channels > 1)
            oBuffer[written * signal.Channels + 1] = sign * segment->Right;
        ++signal.Frame;
        ++written;
    }
    return written;
}

// Amplitude for a level in decibels relative to full scale: -20 gives 0.1, -30 about 0.032 and -10
// about 0.316.
float Level(double iDB)
{
    return float(std::pow(10.0, iDB / 20.0));
}

class SilenceDetectorDSPPluginTest : public ::testing::Test
{
protected:
    // The factory goes into the instance first, because the module is built on that instance and
    // its InitializeClasses registers the plug-in class that the first test looks up.
    void SetUp() override
    {
        RegisterBassAudioEnumerationTables();
        InitializeSharedMessageDispatchers();
        AlInit();
        fFactory = std::make_unique<TFactory>(&fInstance, FakeItemFactoryConstructors());
        fInstance.SetFactory(fFactory.get());
        fModules = MakeRef<TModuleList>();
        fInstance.SetModules(fModules.Get());
        fModule = MakeInstanceObject<TSilenceDetectorModule>(&fInstance);
        fModules->Add(fModule.Get());
        fModule->InitializeClasses();
    }

    // The instance lets go of the factory before the factory is destroyed, so it holds no dangling
    // pointer.
    void TearDown() override
    {
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    // The cast holds because the fixture's factory is built with the fake item constructors, which
    // supply counting action lists.
    static int RunCount(const TRef<IActionList>& iList)
    {
        return QueryForced<TFakeActionList>(iList.Get())->RunCount();
    }

    // Plays iSignal through a live chain holding iPlugin, in blocks of
    // iBlockFrames, and waits until the plug-in's messages were handled.
    void Play(TSignal& ioSignal, const TRef<TSilenceDetectorDSPPlugin>& iPlugin, int iExpectedAlarms,
              int iExpectedRecoveries)
    {
        // A decode stream is pulled by the caller and not played, so a minute of signal takes far
        // less than a minute.
        const TBassStreamOwner stream(AlStreamCreate(cRate, ioSignal.Channels, kAlStreamDecode, &SignalProc, &ioSignal));
        ASSERT_NE(stream.Get(), 0u);
        const TRef<TBassStreamDSPPluginList> chain = MakeInstanceObject<TBassStreamDSPPluginList>(&fInstance, false);
        chain->Add(iPlugin.Get());
        chain->Attach(stream.Get());
        // Without this check a plug-in that did not start would pass the rows which expect no
        // runs.
        ASSERT_TRUE(iPlugin->IsProcessing());
        // 441 frames do not divide the 8000 of a second, so the edges between stretches fall
        // inside blocks and not on their borders.
        std::vector<float> block(size_t(441) * ioSignal.Channels);
        while (AlChannelGetData(stream.Get(), block.data(), uint32_t(block.size() * sizeof(float))) > 0) {
        }
        // Messages posted during the pull may still be waiting at this point; the counts are read
        // only after the waits below.
        chain->Detach();
        // Expected counts are reached by the Default thread; then a grace
        // wait shows that nothing more comes.
        const QDeadlineTimer deadline(10000);
        // With both expected counts at zero this loop ends at once, and the flush alone gives
        // unwanted runs time to show. On a missing run the deadline ends it, and the comparison
        // below fails instead of the test hanging.
        while ((RunCount(iPlugin->GetSilenceActions()) < iExpectedAlarms ||
                RunCount(iPlugin->GetRecoveryActions()) < iExpectedRecoveries) &&
               !deadline.hasExpired())
            QThread::msleep(5);
        FlushDefaultQueue();
        EXPECT_EQ(RunCount(iPlugin->GetSilenceActions()), iExpectedAlarms);
        EXPECT_EQ(RunCount(iPlugin->GetRecoveryActions()), iExpectedRecoveries);
    }

    // Waits until a message posted now to the Default thread was handled.
    void FlushDefaultQueue()
    {
        // The probe has action lists of its own, so its alarm does not disturb the counts under
        // test. The method rests on messages being handled in the order they were posted: once the
        // probe's list has run, the earlier ones are done.
        const TRef<TSilenceDetectorDSPPlugin> probe = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
        fInstance.GetMessageDispatcher()->PostMessage(probe->GetMessageHandle(), 0, MSG_SILENCE_ALARM, {QVariant(0)},
                                                      nullptr);
        const QDeadlineTimer deadline(10000);
        while (RunCount(probe->GetSilenceActions()) == 0 && !deadline.hasExpired())
            QThread::msleep(5);
    }

    // Declared first and so destroyed last, since the factory and the module were built with its
    // address.
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TModuleList> fModules;
    TRef<TSilenceDetectorModule> fModule;
};

} // namespace

TEST_F(SilenceDetectorDSPPluginTest, NewPluginHasItsDefaultsAndOnlyLiveChainsTakeIt)
{
    const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
    EXPECT_EQ(plugin->GetThreshold(), -20);
    EXPECT_DOUBLE_EQ(plugin->GetDuration(), 10.0);
    EXPECT_TRUE(plugin->GetSilenceActions()->IsEmpty());
    EXPECT_TRUE(plugin->GetRecoveryActions()->IsEmpty());
    TRef<IInterface> object;
    // The module registers the class for live streams; the file interface has no class at all in
    // this factory.
    EXPECT_TRUE(fFactory->TryCreateObjectByClassID(IStreamDSPPlugin::InterfaceID(), QStringLiteral("SilenceDetector"), object));
    EXPECT_TRUE(fFactory->GetClasses(IFileDSPPlugin::InterfaceID()).isEmpty());
    EXPECT_TRUE(Supports<IStreamDSPPlugin>(plugin.Get()));
    EXPECT_FALSE(Supports<IFileDSPPlugin>(plugin.Get()));
    const TRef<TBassFileDSPPluginList> files = MakeInstanceObject<TBassFileDSPPluginList>(&fInstance, false);
    // The file chain asks the plug-in for the file interface, which it lacks, so adding it throws.
    EXPECT_THROW(files->Add(plugin.Get()), EIntfCastError);
}

TEST_F(SilenceDetectorDSPPluginTest, AlarmsOnceAfterTheDurationAndRecoversOnce)
{
    struct TRow
    {
        const char* Name;
        double QuietSeconds;
        int Alarms;
        int Recoveries;
    };
    const TRow rows[] = {
        {"9.9 s of silence", 9.9, 0, 0},
        {"10 s of silence", 10.0, 1, 1},
        {"one minute of silence", 60.0, 1, 1},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        TSignal signal;
        // Against the default threshold of -20 the first stretch is loud, the second quiet, and
        // the last is loud by a single decibel. The 10.0 row shows that reaching the duration
        // exactly is enough for an alarm; 9.9 s gives no alarm and therefore no recovery either.
        signal.Segments = {{Level(-10), 0, 1.0}, {Level(-30), 0, row.QuietSeconds}, {Level(-19), 0, 1.0}};
        // A new plug-in for each row starts both counts at zero.
        const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
        Play(signal, plugin, row.Alarms, row.Recoveries);
    }
}

TEST_F(SilenceDetectorDSPPluginTest, NeverAlarmsAtMinus200OrWithOneLiveChannel)
{
    {
        SCOPED_TRACE("threshold -200");
        TSignal signal;
        // Twelve seconds of zero samples would pass the default duration of 10 s, so the threshold
        // alone prevents the alarm.
        signal.Segments = {{0.0f, 0, 12.0}};
        const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
        plugin->SetThreshold(-200);
        Play(signal, plugin, 0, 0);
    }
    {
        SCOPED_TRACE("silent left, live right");
        TSignal signal;
        signal.Channels = 2;
        // The right channel at -6 dB is above the threshold, and one loud watched channel is
        // enough to hold the alarm back.
        signal.Segments = {{0.0f, Level(-6), 12.0}};
        const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
        Play(signal, plugin, 0, 0);
    }
    {
        SCOPED_TRACE("only the silent left channel watched");
        TSignal signal;
        signal.Channels = 2;
        signal.Segments = {{0.0f, Level(-6), 12.0}};
        const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
        // Setting the plug-in's own configuration back checks that what it writes is also what it
        // accepts.
        plugin->SetConfig(plugin->GetConfig().Get());
        const TRef<IConfigValues> config = plugin->GetConfig();
        config->WriteString(QStringLiteral("Channels"), QStringLiteral("1"));
        plugin->SetConfig(config.Get());
        // The signal ends while still silent, so the alarm has no recovery; detaching the chain
        // does not run one.
        Play(signal, plugin, 1, 0);
    }
}

TEST_F(SilenceDetectorDSPPluginTest, WithoutItsModuleThePluginDoesNotStart)
{
    TFakeInstanceData bare;
    // This instance shares the factory, so the plug-in can be built, but it has no module list
    // holding the detector module.
    bare.SetFactory(fFactory.get());
    const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&bare);
    TSignal signal;
    signal.Segments = {{0.0f, 0, 1.0}};
    const TBassStreamOwner stream(AlStreamCreate(cRate, 1, kAlStreamDecode, &SignalProc, &signal));
    const TRef<TBassStreamDSPPluginList> chain = MakeInstanceObject<TBassStreamDSPPluginList>(&bare, false);
    chain->Add(plugin.Get());
    chain->Attach(stream.Get());
    EXPECT_FALSE(plugin->IsProcessing());
    // Asserted, because taking the last entry of an empty list is not allowed.
    ASSERT_FALSE(bare.SystemLog().Entries().isEmpty());
    EXPECT_TRUE(bare.SystemLog().Entries().last().Message.contains(QStringLiteral("Module not found")));
    chain->Detach();
}

TEST_F(SilenceDetectorDSPPluginTest, AChangedThresholdRestartsWithoutARecovery)
{
    TSignal signal;
    // Of these 31 seconds the test pulls 23: 12 before the threshold changes, then 9 and 2.
    signal.Segments = {{Level(-10), 0, 1.0}, {Level(-30), 0, 30.0}};
    const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
    const TBassStreamOwner stream(AlStreamCreate(cRate, 1, kAlStreamDecode, &SignalProc, &signal));
    const TRef<TBassStreamDSPPluginList> chain = MakeInstanceObject<TBassStreamDSPPluginList>(&fInstance, false);
    chain->Add(plugin.Get());
    chain->Attach(stream.Get());
    // One second of mono audio, 8000 floats or 32000 bytes, so the lambda's argument counts
    // seconds.
    std::vector<float> block(static_cast<size_t>(cRate), 0.0f);
    const auto play = [&](int iSeconds) {
        for (int s = 0; s < iSeconds; ++s)
            ASSERT_GT(AlChannelGetData(stream.Get(), block.data(), uint32_t(block.size() * 4)), 0);
    };
    // One loud second and eleven quiet ones, which passes the 10 s duration and gives the first
    // alarm.
    play(12);
    const QDeadlineTimer deadline(10000);
    while (RunCount(plugin->GetSilenceActions()) < 1 && !deadline.hasExpired())
        QThread::msleep(5);
    EXPECT_EQ(RunCount(plugin->GetSilenceActions()), 1);
    // The signal at -30 dB is quiet under both thresholds, so a second alarm can come only from
    // the count starting again.
    plugin->SetThreshold(-25);
    EXPECT_TRUE(plugin->IsProcessing());
    // Nine seconds after the restart are too few; the two that follow make eleven and bring the
    // second alarm.
    play(9);
    FlushDefaultQueue();
    EXPECT_EQ(RunCount(plugin->GetSilenceActions()), 1);
    play(2);
    chain->Detach();
    const QDeadlineTimer second(10000);
    while (RunCount(plugin->GetSilenceActions()) < 2 && !second.hasExpired())
        QThread::msleep(5);
    FlushDefaultQueue();
    EXPECT_EQ(RunCount(plugin->GetSilenceActions()), 2);
    // The signal did not get loud again, and the restart itself does not count as a recovery.
    EXPECT_EQ(RunCount(plugin->GetRecoveryActions()), 0);
}

TEST_F(SilenceDetectorDSPPluginTest, FormHoldsTheStoredRangeAndTenthsOfSeconds)
{
    const TRef<TSilenceDetectorDSPPlugin> plugin = MakeInstanceObject<TSilenceDetectorDSPPlugin>(&fInstance);
    plugin->SetThreshold(-200);
    plugin->SetDuration(2.5);
    TSilenceDetectorDSPPluginConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(plugin.Get());
    EXPECT_EQ(form.ThresholdEdit()->value(), -200);
    EXPECT_DOUBLE_EQ(form.DurationEdit()->value(), 2.5);
    // Save must carry the edited duration over and leave the threshold of -200 as it was loaded.
    form.DurationEdit()->setValue(0.5);
    form.Save(plugin.Get());
    EXPECT_EQ(plugin->GetThreshold(), -200);
    EXPECT_DOUBLE_EQ(plugin->GetDuration(), 0.5);
}
