/*
 * Runs the WASAPI device manager against a private PulseAudio server with three null sinks, so
 * that real streams flow without sound hardware. The manager turns the server's sinks and sources
 * into entries of the module's playback and record lists; opening an entry starts a physical
 * endpoint, whose driver writes to the server. Most tests feed a constant tone into an opened sink
 * and look for it in the driver's frame count or on the sink's monitor. Others add sinks, move the
 * default or kill the server, and follow the endpoint through failover and reopening. Those
 * changes arrive asynchronously, hence the polling with WaitUntil.
 */
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/FileAccess/MemoryFileData.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Devices/DriverDevices.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/BassAudio/SoundServerSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// An endless stereo signal at a constant 0.25. It does not set the end flag, and a constant level
// can be checked at any moment, whatever the phase or the latency.
uint32_t ToneProc(TAlHandle, float* oBuffer, uint32_t iFrames, void*)
{
    for (uint32_t i = 0; i < iFrames * 2; ++i)
        oBuffer[i] = 0.25f;
    return iFrames;
}

// Looks for a part of a message, so callers can leave out what varies, such as the reason of a
// failure.
bool LogHas(const TFakeSystemLog& iLog, const QString& iText)
{
    for (const TFakeLogEntry& entry : iLog.Entries()) {
        if (entry.Message.contains(iText))
            return true;
    }
    return false;
}

class WASAPIDevicesTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        QString error;
        // The server comes before the manager, which connects and lists the devices while it is
        // being built.
        fServer = std::make_unique<TPrivatePulseServer>();
        // kva and kvb are plain stereo sinks; kvm has six channels, which gives it a multichannel
        // device as well as channel pairs. Where no server can run, the test is skipped; TearDown
        // still runs then, with fManager empty.
        if (!fServer->Start({QStringLiteral("module-null-sink sink_name=kva sink_properties=device.description=CardA"),
                             QStringLiteral("module-null-sink sink_name=kvb sink_properties=device.description=CardB"),
                             QStringLiteral("module-null-sink sink_name=kvm channels=6 "
                                            "sink_properties=device.description=Surround")},
                            error))
            GTEST_SKIP() << "PulseAudio cannot start here: " << error.toStdString();
        // Makes the default known, as the default device tests start from kva.
        TPrivatePulseServer::Pactl({QStringLiteral("set-default-sink"), QStringLiteral("kva")});
        fManager = MakeInstanceObject<TBassWASAPIManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                          fModule->GetRecordDevices(), WatchdogTiming());
        ASSERT_TRUE(fManager->IsConnected());
    }

    // SetUp calls this, not a constructor, so a derived fixture's override is already in force
    // when the manager is built.
    virtual TOutputWatchdogTiming WatchdogTiming() const { return {}; }

    void TearDown() override
    {
        // The manager lets go of its connection while the server is still there; the other way
        // round it would see the server's end as a failure.
        fManager = nullptr;
        fServer.reset();
        EngineTestBase::TearDown();
    }

    // Takes the full list ID, prefix included. The result is empty while no such device exists,
    // which lets a test poll for one to appear.
    TRef<IAudioDevice> Output(const char* iID) const
    {
        return fModule->GetPlaybackDevices()->FindByID(QString::fromLatin1(iID));
    }

    std::unique_ptr<TPrivatePulseServer> fServer;
    TRef<TBassWASAPIManager> fManager;
};

} // namespace

TEST_F(WASAPIDevicesTest, SinksAndSourcesBecomeDevices)
{
    const TRef<IPlaybackDeviceList> outputs = fModule->GetPlaybackDevices();
    struct TCase
    {
        const char* ID;
        const char* DisplayName;
        int Channels;
        int SortOrder;
    };
    // One sink can give several devices: the six channels of kvm appear as a whole and as stereo
    // pairs, numbered from 1. Sort order 0 puts the default device ahead of the others, which
    // share 1000.
    const TCase cases[] = {
        {"WASAPI:default", "WASAPI: Windows Default Device", 2, 0},
        {"WASAPI:kva", "WASAPI: CardA", 2, 1000},
        {"WASAPI:kvm", "WASAPI: Surround (multichannel)", 6, 1000},
        {"WASAPI:kvm:1/2", "WASAPI: Surround (1/2)", 2, 1000},
        {"WASAPI:kvm:5/6", "WASAPI: Surround (5/6)", 2, 1000},
    };
    for (const TCase& c : cases) {
        const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(Output(c.ID));
        ASSERT_TRUE(device) << c.ID;
        EXPECT_EQ(device->GetDisplayName(), QString::fromLatin1(c.DisplayName)) << c.ID;
        EXPECT_EQ(device->GetChannelCount(), c.Channels) << c.ID;
        EXPECT_EQ(device->GetSortOrder(), c.SortOrder) << c.ID;
        EXPECT_EQ(device->GetDeviceClass(), QStringLiteral("WASAPI"));
    }
    // The first pair directly follows its multichannel device in the list.
    EXPECT_EQ(outputs->IndexOfID(QStringLiteral("WASAPI:kvm")) + 1, outputs->IndexOfID(QStringLiteral("WASAPI:kvm:1/2")));
    // The list default is the sound server's default device.
    EXPECT_EQ(outputs->GetDefaultDevice()->GetID(), QStringLiteral("WASAPI:default"));

    // PulseAudio gives each sink a source named after it with ".monitor" appended, which carries
    // what the sink plays. The manager lists it as a loopback, at 1001 instead of the 1000 of the
    // sinks.
    const TRef<IAudioDevice> loopback = fModule->GetRecordDevices()->FindByID(QStringLiteral("WASAPI:kva.monitor"));
    ASSERT_TRUE(loopback);
    EXPECT_TRUE(loopback->GetDisplayName().startsWith(QStringLiteral("WASAPI: Loopback: ")));
    EXPECT_EQ(loopback->GetSortOrder(), 1001);
}

TEST_F(WASAPIDevicesTest, OpenOutputsPlayAndInputsRecord)
{
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(Output("WASAPI:kvb"));
    ASSERT_TRUE(device);
    TRef<IAudioSink> sink = device->Open();
    // A decode stream: it runs only as the sink's mixer pulls it.
    const TBassHandle tone = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ToneProc, nullptr);
    ASSERT_TRUE(AlMixerAddChannel(sink->GetHandle(), tone, 0));
    // Endpoints go by the server's own sink name, without the "WASAPI:" prefix of the list IDs.
    TDriverPlaybackDevice* physical = fManager->FindPlaybackEndpoint(QStringLiteral("kvb"));
    ASSERT_TRUE(physical && physical->IsStarted());
    // The cast relies on the endpoint having opened on the server, which the started check before
    // it establishes; after a failover the current driver may be another one or none.
    auto* driver = static_cast<TAlPulseOutputDriver*>(physical->CurrentDriver());
    // A tenth of a second written shows a stream that keeps flowing, not just a first buffer.
    EXPECT_TRUE(WaitUntil([&] { return driver->FramesWritten() > AlGetSampleRate() / 10; }));

    // The monitor of the sink hears the tone.
    const TRef<IBassRecordDevice> monitor =
        Query<IBassRecordDevice>(fModule->GetRecordDevices()->FindByID(QStringLiteral("WASAPI:kvb.monitor")));
    ASSERT_TRUE(monitor);
    // The monitor records for as long as it has a client stream; its meter is then fed by the
    // server.
    const quint32 stream = monitor->CreateClientStream();
    // The threshold of 0.2 lies just under the tone's 0.25, so silence or a badly attenuated
    // signal does not pass.
    EXPECT_TRUE(WaitUntil([&] {
        const TLevelState levels = monitor->GetLevelInfo()->GetLevels();
        return levels.ChannelLevels.size() == 2 && levels.ChannelLevels[0].Peak > 0.2f;
    }));
    monitor->FreeClientStream(stream);
    // The last reference to the sink closes the endpoint at once, which is why the next check does
    // not poll.
    sink = nullptr;
    EXPECT_FALSE(physical->IsStarted());
    // Freed after the sink, whose mixer was still reading from it until then.
    AlStreamFree(tone);
}

TEST_F(WASAPIDevicesTest, AnInputsChainSetsTheLevelOfWhatItRecords)
{
    // The monitors of two sinks that both play a constant 0.25; only kvb's
    // monitor has a chain (+6.02 dB: twice the amplitude).
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const TRef<IConfiguration> config = MakeRef<TIniFileConfiguration>(folder.path());
    // The section name ties a chain to one device: its list ID, then the plug-in's position, from
    // 0. For kva's monitor no such section is written, so it keeps an empty chain.
    const QString section = QStringLiteral("Recording_WASAPI:kvb.monitor_DSPPlugin0");
    config->WriteString(QStringLiteral("bass"), section, QStringLiteral("Type"), QStringLiteral("Amplification"));
    // 20 * log10(2) is about 6.02 dB, an exact doubling: 0.25 becomes 0.5.
    config->WriteFloat(QStringLiteral("bass"), section, QStringLiteral("Volume"), 20.0 * std::log10(2.0));
    // The chain makes its plug-in by the stored type through the factory.
    TFactory factory(&fInstance, TFactoryConstructors{});
    fInstance.SetFactory(&factory);
    // Without the class the factory could not turn the stored type name into a plug-in.
    ProvideClass(&factory, ClassOf<TAmplificationDSPPlugin>(), 0);
    fInstance.SetConfig(config.Get());
    // Whatever way the test ends, the instance lets go of both first.
    const struct TRestore
    {
        TFakeInstanceData& Instance;
        // Locals are destroyed in reverse order: first the cases with their devices, then this,
        // and only then the factory and the configuration that the instance points to. That holds
        // for an early return from a failed assertion too.
        ~TRestore()
        {
            Instance.SetConfig(nullptr);
            Instance.SetFactory(nullptr);
        }
    } restore{fInstance};
    // Both at once: each waits for its server round trip alongside the other.
    struct TCase
    {
        const char* Sink;
        float Level;
        // The order of the members counts, as they are destroyed from the last to the first: the
        // recorder before the file it writes to, and the output before the tone its mixer reads.
        std::optional<TBassStreamOwner> Tone;
        TRef<IAudioSink> Output;
        TRef<IBassRecordDevice> Monitor;
        TRef<TMemoryFileData> File;
        TRef<IFileDataRecorder> Recorder;
        // The recorder's byte count when the tone was first seen. -1 stands for not yet, since 0
        // is a possible count.
        qint64 Arrived = -1;
    };
    // The level is what the recording should hold: the tone as it is for kva, doubled for kvb.
    TCase cases[] = {{"kva", 0.25f}, {"kvb", 0.5f}};
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Sink);
        const QString sinkID = QStringLiteral("WASAPI:") + QString::fromLatin1(c.Sink);
        c.Output = QueryForced<IPlaybackDevice>(fModule->GetPlaybackDevices()->FindByID(sinkID).Get())->Open();
        c.Tone.emplace(AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ToneProc, nullptr));
        ASSERT_TRUE(AlMixerAddChannel(c.Output->GetHandle(), c.Tone->Get(), 0));
        c.Monitor = Query<IBassRecordDevice>(fModule->GetRecordDevices()->FindByID(sinkID + QStringLiteral(".monitor")));
        ASSERT_TRUE(c.Monitor);
        // Recording starts before the tone is known to have arrived, so the file may begin with
        // silence; the check further down reads from its end.
        c.File = MakeInstanceObject<TMemoryFileData>(&fInstance);
        c.Recorder = c.Monitor->RecordToFileData(c.File.Get());
    }
    // The tone has arrived once the meter (after the chain) sees it; then a
    // further half second is recorded.
    const qint64 bytesPerSecond = qint64(cases[0].Recorder->GetSamplerate()) * 2 * 4;
    ASSERT_TRUE(WaitUntil([&] {
        bool done = true;
        for (TCase& c : cases) {
            const TLevelState levels = c.Monitor->GetLevelInfo()->GetLevels();
            // Noted once per case, at the first meter reading above 0.1. That is well below both
            // expected levels, so it tells the tone from silence without deciding which level it
            // has.
            if (c.Arrived < 0 && levels.ChannelLevels.size() == 2 && levels.ChannelLevels[0].Peak > 0.1f)
                c.Arrived = c.Recorder->GetBytesWritten();
            // Half a second past the arrival, counted in bytes: at 48000 Hz, stereo floats make
            // 384000 bytes per second, so 192000 more. Both cases must get there before the wait
            // ends.
            done = done && c.Arrived >= 0 && c.Recorder->GetBytesWritten() >= c.Arrived + bytesPerSecond / 2;
        }
        return done;
    }, 30000));
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Sink);
        // Letting go of the recorder ends the recording, so the file's size holds still for the
        // read below.
        c.Recorder = nullptr;
        // The middle value of the last 0.3 s: a dropout of a loaded server
        // or the edge where the tone came in moves it nowhere.
        const qint64 tail = bytesPerSecond * 3 / 10 / 4 * 4;
        // The tail is rounded down to whole floats. At 48000 Hz it is 115200 bytes, or 28800
        // samples, and fits into the half second recorded after the arrival.
        std::vector<float> samples(size_t(tail / 4));
        ASSERT_EQ(c.File->Read(c.File->GetSize() - tail, samples.data(), qint32(tail)), qint32(tail));
        for (float& sample : samples)
            sample = std::abs(sample);
        // Puts the middle value in its place without sorting the rest. Fewer than half of the
        // samples can be wrong without changing the result.
        std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
        // The tolerance of 0.03 is far smaller than the distance between 0.25 and 0.5, so a chain
        // that was left out, or applied to the wrong monitor, fails.
        EXPECT_NEAR(samples[samples.size() / 2], c.Level, 0.03f);
        EXPECT_EQ(c.Monitor->GetDSPPlugins()->GetCount(), c.Level > 0.3f ? 1 : 0);
        c.Output = nullptr;
    }
}

TEST_F(WASAPIDevicesTest, SinksComingAndGoingWhileRunning)
{
    QString module;
    // pactl prints the index of the module it loaded, and unloading needs that index later.
    ASSERT_EQ(TPrivatePulseServer::Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                          QStringLiteral("sink_name=kvusb"),
                                          QStringLiteral("sink_properties=device.description=USB")},
                                         &module),
              0);
    // Connected: the new sink gets its devices.
    ASSERT_TRUE(WaitUntil([&] { return bool(Output("WASAPI:kvusb")); }));
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(Output("WASAPI:kvusb"));
    // Held across the whole disconnect, so that there is a running mixer which must survive it.
    TRef<IAudioSink> sink = device->Open();
    TDriverPlaybackDevice* physical = fManager->FindPlaybackEndpoint(QStringLiteral("kvusb"));
    ASSERT_TRUE(physical && physical->IsStarted());

    // Disconnected: the mixer goes on silently, the device stays listed.
    ASSERT_EQ(TPrivatePulseServer::Pactl({QStringLiteral("unload-module"), module}), 0);
    // The pointer from FindPlaybackEndpoint stays usable here because the manager keeps the
    // endpoint of a vanished sink.
    EXPECT_TRUE(WaitUntil([&] { return !physical->IsStarted(); }));
    EXPECT_TRUE(WaitUntil([&] { return LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device USB disappeared")); }));
    EXPECT_TRUE(Output("WASAPI:kvusb"));
    // Taken after the disconnect was noticed, so any further progress is made without the server's
    // sink.
    const qint64 position = AlChannelGetPosition(sink->GetHandle());
    EXPECT_TRUE(WaitUntil([&] { return AlChannelGetPosition(sink->GetHandle()) > position; }))
        << "the disconnected device's mixer stands still";

    // Back again: the same devices restart, no second set appears.
    const int count = fModule->GetPlaybackDevices()->GetCount();
    // A new module with the old sink name: the name is what lets the manager recognise the device,
    // as the server gives the sink a new index.
    ASSERT_EQ(TPrivatePulseServer::Pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                          QStringLiteral("sink_name=kvusb"),
                                          QStringLiteral("sink_properties=device.description=USB")}),
              0);
    EXPECT_TRUE(WaitUntil([&] { return physical->IsStarted(); }));
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device USB reappeared")));
    // The count was taken while the sink was away, with its devices still listed, so a second set
    // would raise it.
    EXPECT_EQ(fModule->GetPlaybackDevices()->GetCount(), count);
    sink = nullptr;
}

// A loaded machine (a sanitized build beside the rest of the suite) can hold
// the stream back for seconds; the watchdog would then reopen the output,
// which is its job but not what this test looks at.
class WASAPIDefaultDeviceTest : public WASAPIDevicesTest
{
protected:
    TOutputWatchdogTiming WatchdogTiming() const override
    {
        TOutputWatchdogTiming timing;
        // Two minutes without progress before the watchdog steps in; the other timings keep their
        // defaults.
        timing.StallMs = 120000;
        return timing;
    }
};

TEST_F(WASAPIDefaultDeviceTest, TheDefaultDeviceFollowsTheServerWithoutADropout)
{
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(Output("WASAPI:default"));
    TRef<IAudioSink> sink = device->Open();
    // The default device has an endpoint of its own, apart from the one of kva, although both play
    // on the same sink at this point.
    TDriverPlaybackDevice* physical = fManager->DefaultPlaybackDevice();
    auto* driver = static_cast<TAlPulseOutputDriver*>(physical->CurrentDriver());
    ASSERT_TRUE(driver);
    // The driver's figures, read under the device's lock and only while it
    // is still the device's: a watchdog that takes the output off (a very
    // loaded machine) frees it.
    const auto readDriver = [&](auto&& iRead) -> decltype(iRead(*driver)) {
        // The scope lasts until the lambda returns, so the driver cannot be exchanged between the
        // comparison and the read. If it is no longer the same one, the caller gets a zero value.
        const TReadScope<TDriverPlaybackDevice> read(*physical);
        if (physical->CurrentDriver() != driver)
            return {};
        return iRead(*driver);
    };
    // The detour over plus one and minus one marks a missing driver: the zero from readDriver
    // becomes UINT32_MAX, PulseAudio's invalid index, while a real index 0 goes to 1 and back to
    // 0.
    const auto sinkIndex = [&] { return readDriver([](TAlPulseOutputDriver& d) { return d.SinkIndex() + 1; }) - 1; };
    const auto framesWritten = [&] { return readDriver([](TAlPulseOutputDriver& d) { return d.FramesWritten(); }); };
    const auto underflows = [&] { return readDriver([](TAlPulseOutputDriver& d) { return d.Underflows(); }); };
    QString indexA;
    QString indexB;
    TPrivatePulseServer::Pactl({QStringLiteral("get-sink-index"), QStringLiteral("kva")}, &indexA);
    auto sinkIndexOf = [](const char* iName) {
        QString list;
        TPrivatePulseServer::Pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")}, &list);
        // Each line of the short list is separated by tabs, with the index first and the name
        // second; lines with fewer fields, such as the empty last one, are passed over.
        for (const QString& line : list.split(QLatin1Char('\n'))) {
            const QStringList fields = line.split(QLatin1Char('\t'));
            if (fields.size() > 1 && fields[1] == QLatin1String(iName))
                return fields[0].toUInt();
        }
        return UINT32_MAX;
    };
    EXPECT_EQ(sinkIndex(), sinkIndexOf("kva"));
    // Settled: a steady stream before the switch.
    ASSERT_TRUE(WaitUntil([&] { return framesWritten() > AlGetSampleRate() / 2; }));
    // Both figures are taken before the switch, so that later comparisons cover just the move. An
    // underflow during start-up does not count against it.
    const uint64_t underflowsBefore = underflows();
    const uint64_t written = framesWritten();

    ASSERT_EQ(TPrivatePulseServer::Pactl({QStringLiteral("set-default-sink"), QStringLiteral("kvb")}), 0);
    // The server moves the stream in its own time, so the index is polled until it is that of kvb.
    EXPECT_TRUE(WaitUntil([&] { return sinkIndex() == sinkIndexOf("kvb"); }));
    // Another half second has to flow after the move before the underflows are compared; a gap
    // caused by the switch would show up in that time.
    EXPECT_TRUE(WaitUntil([&] { return framesWritten() > written + AlGetSampleRate() / 2; }));
    // The same stream moved: no restart, no underflow.
    EXPECT_EQ(static_cast<TAlPulseOutputDriver*>(physical->CurrentDriver()), driver);
    EXPECT_EQ(underflows(), underflowsBefore);
    // The manager learns of the new default through its own connection, separately from the
    // stream, so this is waited for as well.
    EXPECT_TRUE(WaitUntil([&] { return fManager->GetDefaultOutputName() == QStringLiteral("kvb"); }));
    sink = nullptr;
}

TEST_F(WASAPIDevicesTest, LevelInfoByEndpointNumber)
{
    // Numbers count sinks and sources together in order of appearance.
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(Output("WASAPI:kvm"));
    TRef<IAudioSink> sink = device->Open();
    TRef<ILevelInfo> info;
    // The number of kvm depends on the order in which the server reported its devices, so the loop
    // tries each until one gives a level info. Three sinks and their monitors already take six
    // numbers, and twelve leaves room.
    for (int number = 0; number < 12 && !info; ++number)
        if (fManager->FindPlaybackEndpoint(QStringLiteral("kvm")) && (info = fManager->GetLevelInfo(number)))
            break;
    EXPECT_TRUE(info);
    // Numbers beyond the end give an empty result, while a negative one is an error.
    EXPECT_FALSE(fManager->GetLevelInfo(99));
    EXPECT_THROW(fManager->GetLevelInfo(-1), EListError);
    sink = nullptr;
}

TEST_F(WASAPIDevicesTest, APlayerNodePlaysWhereTheRoutingSendsIt)
{
    const TRef<IPlaybackAudioRouting> routing = fModule->GetPlaybackRouting();
    routing->AddPlaybackNode(QStringLiteral("Player1"), QString(), QString(), QStringLiteral("Players\\1"), 0, ncOther,
                             {});
    // Assigned before the mixer exists, so the mixer opens kvb straight away and the first checks
    // need no waiting.
    routing->SetSingleAssignment(QStringLiteral("Player1"), QStringLiteral("WASAPI:kvb"));
    TRef<TBassVirtualMixer> mixer = MakeInstanceObject<TBassVirtualMixer>(&fInstance, routing, 0, QStringLiteral("Player1"));
    const TBassHandle tone = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ToneProc, nullptr);
    ASSERT_TRUE(AlMixerAddChannel(mixer->GetHandle(), tone, 0));
    TDriverPlaybackDevice* a = fManager->FindPlaybackEndpoint(QStringLiteral("kva"));
    TDriverPlaybackDevice* b = fManager->FindPlaybackEndpoint(QStringLiteral("kvb"));
    // The started endpoint shows where the node really plays: kvb runs and kva stays closed,
    // although kva is the server's default.
    EXPECT_TRUE(b->IsStarted());
    EXPECT_FALSE(a->IsStarted());

    // Reassigned: the sink rebinds on its own queue; the old endpoint closes.
    routing->SetSingleAssignment(QStringLiteral("Player1"), QStringLiteral("WASAPI:kva"));
    // Both conditions in one wait, as the new endpoint may start before the old one has stopped.
    EXPECT_TRUE(WaitUntil([&] { return a->IsStarted() && !b->IsStarted(); }));
    const TRef<IBassRecordDevice> monitor =
        Query<IBassRecordDevice>(fModule->GetRecordDevices()->FindByID(QStringLiteral("WASAPI:kva.monitor")));
    // A started endpoint alone does not prove sound; the monitor of kva shows that the tone moved
    // along with the mixer.
    const quint32 stream = monitor->CreateClientStream();
    EXPECT_TRUE(WaitUntil([&] {
        const TLevelState levels = monitor->GetLevelInfo()->GetLevels();
        return levels.ChannelLevels.size() == 2 && levels.ChannelLevels[0].Peak > 0.2f;
    }));
    monitor->FreeClientStream(stream);
    // Without the mixer nothing holds kva's endpoint open, and it stops at once.
    mixer = nullptr;
    EXPECT_FALSE(a->IsStarted());
    AlStreamFree(tone);
}

TEST_F(WASAPIDevicesTest, AServerKilledAndStartedAgainGetsItsOutputsBack)
{
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(Output("WASAPI:kvb"));
    TRef<IAudioSink> sink = device->Open();
    const TBassHandle tone = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ToneProc, nullptr);
    ASSERT_TRUE(AlMixerAddChannel(sink->GetHandle(), tone, 0));
    TDriverPlaybackDevice* physical = fManager->FindPlaybackEndpoint(QStringLiteral("kvb"));
    ASSERT_TRUE(physical && physical->IsStarted());
    // The driver is fetched anew on each pass, since the watchdog may replace it or take it off,
    // and then the pointer is null. Playback is confirmed before the kill, so the failover is a
    // change from a working state.
    ASSERT_TRUE(WaitUntil([&] {
        auto* driver = static_cast<TAlPulseOutputDriver*>(physical->CurrentDriver());
        return driver && driver->FramesWritten() > AlGetSampleRate() / 10;
    }));

    fServer->Kill();
    // Noticed and logged; the mixer goes on in the no-audio mixer.
    ASSERT_TRUE(WaitUntil([&] { return physical->GetFailoverCount() >= 1; }, 30000));
    // The text stops at the opening bracket because the reason that follows depends on how the
    // connection broke.
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device CardB failed (")));
    // Read after the failover, so that progress from here on comes from the no-audio mixer alone.
    const qint64 position = AlChannelGetPosition(sink->GetHandle());
    EXPECT_TRUE(WaitUntil([&] { return AlChannelGetPosition(sink->GetHandle()) > position; }, 30000))
        << "the output's mixer stood still while the server was away";

    QString error;
    ASSERT_TRUE(fServer->Restart(error)) << error.toStdString();
    // Playout resumes on the new server.
    ASSERT_TRUE(WaitUntil([&] { return physical->GetReopenCount() >= 1 && physical->IsStarted(); }, 60000));
    // The same sink and tone are used throughout: the endpoint takes a new driver beneath them,
    // and the caller has nothing to reopen.
    EXPECT_TRUE(LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI device CardB reopened")));
    // Being started is not enough. The new driver must be free of failure and must have written a
    // tenth of a second itself.
    EXPECT_TRUE(WaitUntil([&] {
        auto* driver = static_cast<TAlPulseOutputDriver*>(physical->CurrentDriver());
        return driver && !driver->Failed() && driver->FramesWritten() > AlGetSampleRate() / 10;
    }, 30000));
    // The device list's connection is made again too, and follows the server's changes.
    EXPECT_TRUE(WaitUntil(
        [&] { return LogHas(fInstance.SystemLog(), QStringLiteral("WASAPI: connected to the sound server again")); },
        30000));
    sink = nullptr;
    AlStreamFree(tone);
}

TEST_F(WASAPIDevicesTest, AnOutputReopensAsSoonAsTheServerIsBackWhateverItsBackOff)
{
    // A manager whose outputs would wait ten minutes before their first reopen.
    fManager = nullptr;
    TOutputWatchdogTiming timing;
    // Both the first wait and its upper limit are ten minutes, ten times the longest wait below,
    // so a reopen by the timer cannot make the test pass.
    timing.FirstRetryMs = 600000;
    timing.MaxRetryMs = 600000;
    // Replaces the manager that SetUp made with the default timing; the old one was released
    // first, so the two do not share the device lists.
    fManager = MakeInstanceObject<TBassWASAPIManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                      fModule->GetRecordDevices(), timing);
    ASSERT_TRUE(fManager->IsConnected());
    TRef<IAudioSink> sink = Query<IPlaybackDevice>(Output("WASAPI:kva"))->Open();
    // Two separate endpoints on the same sink, one found by name and one following the default.
    // Each has its own back-off, so the server's return has to wake both.
    TRef<IAudioSink> defaultSink = Query<IPlaybackDevice>(Output("WASAPI:default"))->Open();
    TDriverPlaybackDevice* physical = fManager->FindPlaybackEndpoint(QStringLiteral("kva"));
    TDriverPlaybackDevice* byDefault = fManager->DefaultPlaybackDevice();
    ASSERT_TRUE(physical && physical->IsStarted() && byDefault && byDefault->IsStarted());

    fServer->Kill();
    // Both must have failed over before the restart; otherwise an endpoint might not yet be
    // waiting in its back-off when the server returns.
    ASSERT_TRUE(WaitUntil([&] { return physical->GetFailoverCount() >= 1 && byDefault->GetFailoverCount() >= 1; }, 30000));
    QString error;
    ASSERT_TRUE(fServer->Restart(error)) << error.toStdString();
    // Reopened long before the back-off's ten minutes: the server's return does it.
    EXPECT_TRUE(WaitUntil([&] { return physical->GetReopenCount() >= 1 && physical->IsStarted(); }, 60000));
    EXPECT_TRUE(WaitUntil([&] { return byDefault->GetReopenCount() >= 1 && byDefault->IsStarted(); }, 60000));
    // Confirms that the reopened stream really carries sound, by the frames its driver has
    // written.
    EXPECT_TRUE(WaitUntil([&] {
        auto* driver = static_cast<TAlPulseOutputDriver*>(physical->CurrentDriver());
        return driver && !driver->Failed() && driver->FramesWritten() > AlGetSampleRate() / 10;
    }, 30000));
    sink = nullptr;
    defaultSink = nullptr;
}

TEST_F(WASAPIDevicesTest, AConnectToAServerThatDoesNotAnswerFailsInsteadOfWaitingForEver)
{
    // A suspended server still exists but does not respond, unlike a killed one, so the attempt
    // has to end by its own time limit.
    fServer->Suspend(true);
    std::string error;
    const std::shared_ptr<TAlPulseServer> server = TAlPulseServer::Connect(std::string(), "Kestrova probe", error);
    // Resumed before the checks, so that TearDown finds a server that responds, whatever their
    // outcome.
    fServer->Suspend(false);
    EXPECT_FALSE(server);
    // The failure comes back as an empty pointer with the reason in error, not as an exception.
    EXPECT_EQ(error, "the sound server does not answer");
}
