/*
 * Starts the audio module against a fake instance and a configuration in a temporary folder, then
 * checks its options, devices, routing and log warnings. SetUp installs configuration, factory and
 * module list but no module; a test writes its entries first and then calls Start, which creates
 * and initializes the module. A test that finalizes the module itself clears fModule so that
 * TearDown does not do it again. The version check at the end needs none of this.
 */
#include "modules/BassAudio/BassAudioModule.h"

#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "modules/BassAudio/ASIO/ASIODevices.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/Routing/AudioRouting.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Mixers/LevelDistributor.h"
#include "modules/BassAudio/NativeAudio/NativeDevices.h"
#include "modules/BassAudio/WASAPI/WASAPIDevices.h"
#include "modules/BassAudio/Devices/PhysicalDeviceIntf.h"

#include <QTemporaryDir>

#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/Devices/AudioDeviceIntf.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString cBass = QStringLiteral("bass");

class BassAudioModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fFolder.isValid());
        InitializeSharedMessageDispatchers();
        RegisterBassAudioEnumerationTables();
        // The folder is new for each test, so no settings carry over from one test to another.
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path());
        fInstance.SetConfig(fConfig.Get());
        fFactory = std::make_unique<TFactory>(&fInstance, TFactoryConstructors());
        fInstance.SetFactory(fFactory.get());
        fModules = MakeRef<TModuleList>();
        fInstance.SetModules(fModules.Get());
    }

    void TearDown() override
    {
        // Null when the test never started a module or has already finalized it.
        if (fModule)
            fModule->Finalize();
        fModule = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    // Entries a test wants applied at startup must be in fConfig before this call, as the module
    // is created and initialized here. The reference stays usable as long as the module is held.
    TBassAudioModule& Start()
    {
        fModule = MakeInstanceObject<TBassAudioModule>(&fInstance);
        fModules->Add(fModule.Get());
        fModule->Initialize();
        return *fModule;
    }

    // Members are destroyed in reverse order: the module goes before the factory and the instance
    // it was built on, and the folder outlives the configuration stored in it.
    QTemporaryDir fFolder;
    TRef<IConfiguration> fConfig;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TModuleList> fModules;
    TRef<TBassAudioModule> fModule;
};

} // namespace

TEST_F(BassAudioModuleTest, AppliesTheLibraryOptionsOfCategoryBass)
{
    AlInit();
    // Library settings are global to the process, so the test plants odd values first. Whatever
    // still holds one of them after Start was left alone by the module.
    AlSetConfig(alcNetReadTimeout, 4321);
    AlSetConfig(alcDeviceBuffer, 77);
    AlSetConfig(alcUpdatePeriod, 55);
    fConfig->WriteString(cBass, QStringLiteral("General"), QStringLiteral("NetworkBuffer"), QStringLiteral("7000"));
    fConfig->WriteString(cBass, QStringLiteral("General"), QStringLiteral("NetworkReadTimeout"), QStringLiteral("soon"));
    fConfig->WriteString(cBass, QStringLiteral("General"), QStringLiteral("DeviceBuffer"), QStringLiteral("-5"));
    Start();
    EXPECT_EQ(AlGetConfig(alcNetBuffer), 7000);
    // Text that is not a number and a negative number are both ignored, which leaves the planted
    // 4321 and 77 in place.
    EXPECT_EQ(AlGetConfig(alcNetReadTimeout), 4321);
    EXPECT_EQ(AlGetConfig(alcDeviceBuffer), 77);
    // An absent entry differs from a bad one: UpdatePeriod was not written, so the module's
    // default of 10 replaces the planted 55.
    EXPECT_EQ(AlGetConfig(alcUpdatePeriod), 10);
    EXPECT_EQ(AlGetConfig(alcNetPlaylist), 1);
    // Only the part of the agent string before the first slash is compared; what follows it may
    // change freely.
    EXPECT_EQ(QString::fromStdString(AlGetConfigString(alcsNetAgent)).section(QLatin1Char('/'), 0, 0),
              QStringLiteral("Kestrova"));
}

TEST_F(BassAudioModuleTest, ReadsOptionsAndSettings)
{
    fConfig->WriteOnOff(cBass, QStringLiteral("Options"), QStringLiteral("StreamPrescan"), true);
    fConfig->WriteOnOff(cBass, QStringLiteral("Options"), QStringLiteral("AsyncFileReading"), true);
    fConfig->WriteInteger(cBass, QStringLiteral("General"), QStringLiteral("DefaultRecordingPrebufferLength"), 250);
    TBassAudioModule& module = Start();
    EXPECT_EQ(module.GetOptions(), (TBassOptions{boStreamPrescan, boAsyncFileReading}));
    EXPECT_EQ(module.GetDefaultRecordingPrebufferLength(), 250);
    // Nothing was written for this setting, so -30 is the module's default.
    EXPECT_EQ(module.GetSilenceDetectionThreshold(), -30);
    // Each of the two options contributes its own stream flag.
    EXPECT_EQ(module.GetCreateFlags(nullptr), kAlStreamPrescan | kAlAsyncFile);

    module.SetOptions(TBassOptions{boPitching});
    // Flags are worked out from the current options on each call, so the change shows at once.
    // Pitching adds no flag here, and the two earlier ones are gone.
    EXPECT_EQ(module.GetCreateFlags(nullptr), 0u);
    EXPECT_EQ(module.GetPlugins()->GetCount(), 0);
    // The cast matters for the comparison: with several base interfaces, the address of the
    // interface can differ from that of the object.
    EXPECT_EQ(GetBassAudioModule(&fInstance).Get(), static_cast<IBassAudioModule*>(&module));
}

TEST_F(BassAudioModuleTest, RegistersTheAudioFileExtensions)
{
    Start();
    const TRef<IStrings> extensions = fFactory->GetAudioFileExtensions();
    QStringList registered;
    for (int i = 0; i < extensions->GetCount(); ++i)
        registered.append(extensions->GetItem(i));
    QStringList expected = BuiltInAudioFileExtensions();
    // Both lists are sorted because order is not part of the rule. Comparing lists and not sets
    // still catches an extension registered twice.
    registered.sort();
    expected.sort();
    EXPECT_EQ(registered, expected);
    // The upper-case b.OGG shows that letter case does not matter.
    for (const char* file : {"a.mp3", "b.OGG", "c.flac", "d.opus", "e.m4a", "f.aiff"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(fFactory->IsAudioFile(QString::fromLatin1(file)));
    }
    EXPECT_FALSE(fFactory->IsAudioFile(QStringLiteral("g.txt")));
}

TEST_F(BassAudioModuleTest, NoAudioOutputLivesFromInitializeToFinalize)
{
    TBassAudioModule& module = Start();
    const TRef<IAudioSink> sink = module.GetNoAudioMixer();
    ASSERT_TRUE(sink);
    // Open hands out the same sink the module holds; the provider does not make a new one per
    // call.
    EXPECT_EQ(sink.Get(), module.GetNoAudioSinkProvider()->Open().Get());
    EXPECT_EQ(sink->GetChannelCount(), 2);
    module.Finalize();
    EXPECT_FALSE(module.GetNoAudioMixer());
    // Already finalized above, so TearDown must find no module.
    fModule = nullptr;
}

TEST_F(BassAudioModuleTest, NoAudioDevicesAndTheStoredAssignments)
{
    fConfig->WriteString(QStringLiteral("devices"), QStringLiteral("Playback"), QStringLiteral("Player1"),
                         QStringLiteral("BASS:1"));
    fConfig->WriteString(QStringLiteral("devices"), QStringLiteral("Recording"), QStringLiteral("Recorder"),
                         QStringLiteral("NOAUDIO"));
    TBassAudioModule& module = Start();
    const TRef<IPlaybackDeviceList> outputs = module.GetPlaybackDevices();
    const TRef<IRecordDeviceList> inputs = module.GetRecordDevices();
    ASSERT_TRUE(outputs->GetNoAudioDevice());
    EXPECT_EQ(outputs->GetNoAudioDevice()->GetDisplayName(), QStringLiteral("No audio output"));
    EXPECT_EQ(outputs->GetNoAudioDevice()->GetSortOrder(), 99999);
    EXPECT_EQ(module.GetNoPlaybackDevice().Get(), outputs->GetNoAudioPlaybackDevice().Get());
    ASSERT_TRUE(inputs->GetNoAudioDevice());
    EXPECT_EQ(inputs->GetNoAudioDevice()->GetDisplayName(), QStringLiteral("No audio input"));
    // The stored text can be read back even though this test registers no Player1 node; the
    // assignment and the node list are separate.
    EXPECT_EQ(module.GetPlaybackRouting()->GetAssignment()->GetValue(QStringLiteral("Player1")), QStringLiteral("BASS:1"));
    // Resolve is asked about a node, so the node is added first. It has no default node or device
    // of its own, which leaves the stored entry as the source of NOAUDIO.
    module.GetRecordRouting()->AddRecordNode(QStringLiteral("Recorder"), QString(), QString(), QStringLiteral("Rec"), 0, {});
    EXPECT_EQ(module.GetRecordRouting()->Resolve(QStringLiteral("Recorder")).DeviceLookupResult.Device,
              QStringLiteral("NOAUDIO"));
    EXPECT_TRUE(module.GetLevelDistributor());
    // The instance has a configuration: the managers exist, even without devices.
    EXPECT_TRUE(module.GetWASAPIManager());
    EXPECT_TRUE(module.GetNativeAudioManager());
    EXPECT_TRUE(module.GetASIOManager());

    module.Finalize();
    // The test's own reference keeps the list alive past Finalize, which makes it possible to see
    // that the no-audio device was taken out of it.
    EXPECT_FALSE(outputs->GetNoAudioDevice());
    EXPECT_EQ(outputs->IndexOfID(QStringLiteral("NOAUDIO")), -1);
    fModule = nullptr;
}

// The default nodes every node falls back to: with only the no-audio
// output a player's PFL (its default node the player's on-air one) plays
// nowhere, not where the player plays; a default PFL device takes it.
TEST_F(BassAudioModuleTest, TheDefaultNodesAndAPlayersPFLWithoutAPFLDevice)
{
    TBassAudioModule& module = Start();
    const TRef<IPlaybackAudioRouting> routing = module.GetPlaybackRouting();
    TAudioRoutingNode node;
    // These nodes exist right after Start, before the test adds any of its own.
    ASSERT_TRUE(routing->TryGetNode(QStringLiteral("Default"), node));
    EXPECT_EQ(node.ReadablePath, QStringLiteral("Default devices\\Default playback device"));
    ASSERT_TRUE(routing->TryGetNode(QStringLiteral("DefaultPFL"), node));
    EXPECT_EQ(node.DefaultNodeID, QStringLiteral("Default"));
    EXPECT_TRUE(node.Listening);
    ASSERT_TRUE(module.GetRecordRouting()->TryGetNode(QStringLiteral("Default"), node));

    // The chain built here is Player0_0_PFL to Player0_0 to Default. A plain walk along it would
    // send the PFL to the on-air device, which the checks below rule out.
    routing->AddPlaybackNode(QStringLiteral("Player0_0"), QStringLiteral("Default"), QString(), QStringLiteral("P"), 1,
                             ncPlayback, {});
    routing->AddPlaybackNode(QStringLiteral("Player0_0_PFL"), QStringLiteral("Player0_0"), QString(),
                             QStringLiteral("P\\PFL"), 1, ncPFL, {});
    // Asserted before the next line calls through the pointer; a missing device would otherwise
    // crash the test.
    ASSERT_TRUE(routing->GetPlaybackDevice(QStringLiteral("Player0_0")));
    EXPECT_EQ(routing->GetPlaybackDevice(QStringLiteral("Player0_0"))->GetID(), QStringLiteral("NOAUDIO"));
    EXPECT_FALSE(routing->GetPlaybackDevice(QStringLiteral("Player0_0_PFL"))) << "PFL is never on air";
    // Only DefaultPFL gets a device, and the player's PFL follows it although its default node is
    // still Player0_0. The PFL node itself needs no assignment.
    routing->SetSingleAssignment(QStringLiteral("DefaultPFL"), QStringLiteral("NOAUDIO"));
    ASSERT_TRUE(routing->GetPlaybackDevice(QStringLiteral("Player0_0_PFL")));
    EXPECT_EQ(routing->GetPlaybackDevice(QStringLiteral("Player0_0_PFL"))->GetID(), QStringLiteral("NOAUDIO"));
    module.Finalize();
    fModule = nullptr;
}

TEST_F(BassAudioModuleTest, EntriesThatRouteNothingAreLoggedOnceEveryModuleIsLoaded)
{
    const QString devices = QStringLiteral("devices");
    const QString playback = QStringLiteral("Playback");
    // A device where a node belongs, a node nobody registers, and two that route.
    fConfig->WriteString(devices, playback, QStringLiteral("Default"), QStringLiteral("Encoder"));
    fConfig->WriteString(devices, playback, QStringLiteral("NoSuchNode"), QStringLiteral("NOAUDIO"));
    fConfig->WriteString(devices, playback, QStringLiteral("Encoder"), QStringLiteral("NOAUDIO"));
    // This node will exist but its device does not, the reverse of the NoSuchNode entry.
    fConfig->WriteString(devices, QStringLiteral("Recording"), QStringLiteral("Recorder"), QStringLiteral("MissingCard"));
    TBassAudioModule& module = Start();
    // Nodes other modules register in their Initialize (the module has its defaults).
    module.GetPlaybackRouting()->AddPlaybackNode(QStringLiteral("Encoder"), QString(), QStringLiteral("NOAUDIO"),
                                                 QStringLiteral("Encoder"), 3, ncPlayback, {});
    module.GetRecordRouting()->AddRecordNode(QStringLiteral("Recorder"), QString(), QString(), QStringLiteral("Rec"), 0, {});
    // The check belongs here and not in Initialize: the Encoder and Recorder nodes are added after
    // Start, and an earlier check would report Encoder=NOAUDIO as an entry without a node.
    module.ModulesLoaded();
    QStringList warnings;
    // Other log lines are filtered out, so unrelated messages of the module cannot disturb the
    // exact comparison below.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Category == lcWarning && entry.Message.startsWith(QStringLiteral("Audio routing:")))
            warnings.append(entry.Message);
    // The order is part of the expectation: within Playback the unknown node comes before the
    // unknown device, although Default was written first, and Recording follows. Encoder=NOAUDIO
    // routes and so gives no line.
    EXPECT_EQ(warnings, (QStringList{
                            QStringLiteral("Audio routing: the entry \"NoSuchNode=NOAUDIO\" of section Playback in "
                                           "devices.ini names no routing node and routes nothing"),
                            QStringLiteral("Audio routing: the entry \"Default=Encoder\" of section Playback in "
                                           "devices.ini names no device and routes nothing (its node plays on its "
                                           "default)"),
                            QStringLiteral("Audio routing: the entry \"Recorder=MissingCard\" of section Recording in "
                                           "devices.ini names no device and routes nothing (its node plays on its "
                                           "default)"),
                        }));
}

TEST(BassAudioModule, AcceptsOnlyTheLayerVersionItWasBuiltFor)
{
    EXPECT_NO_THROW(CheckAudioLayerVersion(kAlVersion));
    // Setting bits in the lower 16 is accepted, since just the upper half has to match.
    EXPECT_NO_THROW(CheckAudioLayerVersion(kAlVersion | 0x1100));
    // Both values change the upper half: one raises it by 1, the other lowers its high byte by 1.
    // Newer layers are refused just like older ones.
    for (const quint32 version : {kAlVersion + 0x10000, kAlVersion - 0x1000000}) {
        SCOPED_TRACE(version);
        try {
            CheckAudioLayerVersion(version);
            // Reached when nothing was thrown. FAIL records the failure and returns, so the
            // remaining version is not tried.
            FAIL() << "accepted";
        } catch (const EMessage& e) {
            // The expected part is the upper half in hex, padded with spaces to 4 places, and the
            // actual one is the full value padded to 8. An upper half of 0x0204, for instance,
            // prints as 204 with one leading space.
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid BASS version: expected %1, got %2")
                                       .arg(kAlVersion >> 16, 4, 16, QLatin1Char(' '))
                                       .arg(version, 8, 16, QLatin1Char(' ')));
        }
    }
}
