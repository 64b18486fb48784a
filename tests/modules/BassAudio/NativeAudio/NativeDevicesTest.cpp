/*
 * Runs the native audio manager against a real ALSA PCM of type null, so listing, playback,
 * recording and options can be tested without a sound card. SetUp writes the PCM's definition and
 * points HOME at it before a manager exists. CreateManager then fills the module's playback and
 * record lists, where the tests find the PCM by display name and read its number from the device
 * ID. To change a setting, a test drops the manager, writes the configuration and creates a new
 * manager. Where ALSA does not list the PCM, a test skips.
 */
#include "modules/BassAudio/NativeAudio/NativeDevices.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/Devices/DriverDevices.h"
#include "modules/BassAudio/BassErrors.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/SoundServerSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// ALSA's null plug-in under a name of our own, in a private ~/.asoundrc:
// a PCM that takes audio and throws it away, no sound card needed.
class NativeDevicesTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        // The environment belongs to the whole process, so the old value is kept for TearDown to
        // put back; otherwise later tests would run with a deleted home folder.
        fHome = qgetenv("HOME");
        QFile rc(fFolder.path() + QStringLiteral("/.asoundrc"));
        ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
        rc.write("pcm.kestrova_null {\n  type null\n  hint { show on description \"Null output\" }\n}\n");
        // Closing flushes QFile's buffer, so the definition is on disk before ALSA reads it.
        rc.close();
        // This must come before CreateManager, because ALSA resolves ~/.asoundrc through HOME.
        qputenv("HOME", fFolder.path().toUtf8());
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path() + QStringLiteral("/config"));
        fInstance.SetConfig(fConfig.Get());
    }

    void TearDown() override
    {
        // The manager goes first, while the configuration and HOME it was made under are still in
        // place.
        fManager = nullptr;
        fInstance.SetConfig(nullptr);
        qputenv("HOME", fHome);
        EngineTestBase::TearDown();
    }

    // Called at the start of a test and again after a change of settings. Callers set fManager to
    // null before they write the configuration, so that the old manager is gone and the new one
    // starts from the new values.
    void CreateManager()
    {
        fManager = MakeInstanceObject<TBassNativeAudioManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                               fModule->GetRecordDevices());
    }

    // The output number of the null PCM; 0 when ALSA does not list it.
    int NullOutputNumber() const
    {
        const TRef<IPlaybackDeviceList> list = fModule->GetPlaybackDevices();
        // Only the start of the name is compared, because an output's name goes on after the
        // PCM's, for instance with "(multichannel)". The first match is enough: the entries of one
        // output carry the same number.
        for (int i = 0; i < list->GetCount(); ++i) {
            const TRef<IAudioDevice> device = list->GetAudioDevice(i);
            if (device->GetDisplayName().startsWith(QStringLiteral("ALSA: kestrova_null")))
                return device->GetID().section(QLatin1Char(':'), 1, 1).toInt();
        }
        return 0;
    }

    // Declared first and so destroyed last; the folder is deleted with the fixture, after the
    // references below are released.
    QTemporaryDir fFolder;
    QByteArray fHome;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TBassNativeAudioManager> fManager;
};

} // namespace

TEST_F(NativeDevicesTest, TheNullPCMIsListedAndPlays)
{
    CreateManager();
    const int number = NullOutputNumber();
    if (number == 0)
        GTEST_SKIP() << "ALSA does not list the null PCM here";
    // The plug-in takes any channel count: it is offered as stereo pairs.
    const TRef<IPlaybackDevice> device = Query<IPlaybackDevice>(
        fModule->GetPlaybackDevices()->FindByID(QStringLiteral("BASS:%1:1/2").arg(number)));
    // For output 3 the ID looked up is "BASS:3:1/2", the first channel pair.
    ASSERT_TRUE(device);
    EXPECT_EQ(device->GetSortOrder(), 2000);
    EXPECT_EQ(device->GetDeviceClass(), QStringLiteral("BASS"));
    EXPECT_FALSE(fModule->GetPlaybackDevices()->FindByID(QStringLiteral("BASS:%1").arg(number)))
        << "the multichannel device is off by default";

    TBassNativePhysicalPlaybackDevice* physical = fManager->PlaybackDevice(number);
    // One open sink takes one use of the mixer, and the mixer takes one use of the library device,
    // so both counts read 1.
    TRef<IAudioSink> sink = device->Open();
    EXPECT_EQ(physical->GetMixerUseCount(), 1);
    EXPECT_EQ(physical->GetUseCount(), 1);
    const qint64 start = AlChannelGetPosition(sink->GetHandle());
    // An advancing position shows that the PCM really draws data through the mixer; opening
    // without an error would not prove that.
    EXPECT_TRUE(WaitUntil([&] { return AlChannelGetPosition(sink->GetHandle()) > start; }))
        << "the PCM does not pull its mixer";
    // Dropping the only reference closes the sink. Both counts must be back at 0 here, or the
    // count of 1 expected after InitPlaybackDevice would not be its own.
    sink = nullptr;
    EXPECT_EQ(physical->GetMixerUseCount(), 0);
    EXPECT_EQ(physical->GetUseCount(), 0);

    // The library device alone, as the configuration page opens it.
    fManager->InitPlaybackDevice(number);
    EXPECT_EQ(physical->GetUseCount(), 1);
    // Pairs with InitPlaybackDevice above, which took the one use.
    fManager->FreePlaybackDevice(number);
    // For a number that is not listed, initialising throws, while asking for the level info just
    // gives an empty result.
    EXPECT_THROW(fManager->InitPlaybackDevice(999), EListError);
    EXPECT_FALSE(fManager->GetPlaybackLevelInfo(999));
}

TEST_F(NativeDevicesTest, AMixerThatCannotBeMadeGivesTheLibraryDeviceBack)
{
    CreateManager();
    const int number = NullOutputNumber();
    if (number == 0)
        GTEST_SKIP() << "ALSA does not list the null PCM here";
    fManager = nullptr;
    // A rate no mixer takes.
    fConfig->WriteInteger(QStringLiteral("bass"), QStringLiteral("Device %1").arg(number), QStringLiteral("Samplerate"), 10);
    CreateManager();
    // The pointer is fetched from the new manager; one taken before the restart would belong to
    // devices that are gone.
    TBassNativePhysicalPlaybackDevice* physical = fManager->PlaybackDevice(number);
    ASSERT_TRUE(physical);
    // Acquiring needs the library device and a mixer on top of it. At a rate of 10 the mixer
    // fails, and the zero counts below show that the library device taken for it was released
    // again.
    EXPECT_THROW(physical->AcquirePlaybackDevice(), EBassAudio);
    EXPECT_EQ(physical->GetMixerUseCount(), 0);
    EXPECT_EQ(physical->GetUseCount(), 0);
}

TEST_F(NativeDevicesTest, IgnoredOutputsAndMultichannelDevices)
{
    CreateManager();
    const int number = NullOutputNumber();
    if (number == 0)
        GTEST_SKIP() << "ALSA does not list the null PCM here";
    fManager = nullptr;
    fConfig->WriteOnOff(QStringLiteral("bass"), QStringLiteral("Device %1").arg(number),
                        QStringLiteral("EnableMultichannelDevice"), true);
    CreateManager();
    // The multichannel device has the ID without a channel part, "BASS:3" beside the pair
    // "BASS:3:1/2".
    const TRef<IPlaybackDevice> whole =
        Query<IPlaybackDevice>(fModule->GetPlaybackDevices()->FindByID(QStringLiteral("BASS:%1").arg(number)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->GetChannelCount(), 8);
    EXPECT_TRUE(whole->GetDisplayName().endsWith(QStringLiteral("(multichannel)")));

    fManager = nullptr;
    fConfig->WriteOnOff(QStringLiteral("devices"), QStringLiteral("IgnoreDevice"), QStringLiteral("BASS:%1").arg(number),
                        true);
    CreateManager();
    // Ignoring "BASS:3" takes the whole output away, its channel pairs included: there is no
    // physical device, nothing in the list, and initialising throws as for an unknown number.
    EXPECT_FALSE(fManager->PlaybackDevice(number));
    EXPECT_EQ(NullOutputNumber(), 0);
    EXPECT_THROW(fManager->InitPlaybackDevice(number), EListError);
}

TEST_F(NativeDevicesTest, SummariesShowTheOptionSet)
{
    CreateManager();
    const int number = NullOutputNumber();
    if (number == 0)
        GTEST_SKIP() << "ALSA does not list the null PCM here";
    const QString output = QStringLiteral("Device %1").arg(number);
    // Each row names the keys to switch on or off against the defaults. SampleFloat is on by
    // default, so "two" switches one key and shows two options, and "every option" switches three
    // and reaches the full set, which is printed as "All". An empty set is printed as "-".
    const struct {
        const char* Name;
        QStringList OnKeys;
        QStringList OffKeys;
        const char* Options;
    } rows[] = {
        {"by default", {}, {}, "SampleFloat"},
        {"two", {QStringLiteral("EnableMultichannelDevice")}, {}, "EnableMultichannelDevice,SampleFloat"},
        {"every option",
         {QStringLiteral("ForceMultichannel"), QStringLiteral("EnableMultichannelDevice"),
          QStringLiteral("IgnoreSpeakers")},
         {},
         "All"},
        {"none", {}, {QStringLiteral("SampleFloat")}, "-"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        fManager = nullptr;
        // Without this, keys of the previous row would stay: "none" would still have the three
        // options that "every option" switched on.
        fConfig->EraseSection(QStringLiteral("bass"), output);
        for (const QString& key : row.OnKeys)
            fConfig->WriteOnOff(QStringLiteral("bass"), output, key, true);
        for (const QString& key : row.OffKeys)
            fConfig->WriteOnOff(QStringLiteral("bass"), output, key, false);
        CreateManager();
        ASSERT_TRUE(fManager->PlaybackDevice(number));
        EXPECT_TRUE(fManager->PlaybackDevice(number)->GetSummary().endsWith(
            QStringLiteral(", Options=") + QString::fromLatin1(row.Options)))
            << fManager->PlaybackDevice(number)->GetSummary().toStdString();
    }
}

TEST_F(NativeDevicesTest, AnInputsSummaryShowsItsOneOption)
{
    // Looks the input up afresh on each call, since a new manager brings new device objects.
    // Inputs are matched by their full name, and a null reference means not listed.
    const auto nullInput = [this] {
        const TRef<IRecordDeviceList> inputs = fModule->GetRecordDevices();
        for (int i = 0; i < inputs->GetCount(); ++i) {
            const TRef<IAudioDevice> device = inputs->GetAudioDevice(i);
            if (device->GetDisplayName() == QStringLiteral("ALSA: kestrova_null"))
                return device;
        }
        return TRef<IAudioDevice>();
    };
    CreateManager();
    const TRef<IAudioDevice> input = nullInput();
    if (!input)
        GTEST_SKIP() << "ALSA does not list the null PCM here";
    // SampleFloat is the set's only member: on by default, the full set.
    EXPECT_EQ(input->GetSummary(), QStringLiteral("kestrova_null, Options=All"));
    // Inputs have sections of their own: number 3 is "Record Device 3", where an output would use
    // "Device 3".
    const QString section = QStringLiteral("Record Device ") + input->GetID().section(QLatin1Char(':'), 1, 1);
    fManager = nullptr;
    fConfig->WriteOnOff(QStringLiteral("bass"), section, QStringLiteral("SampleFloat"), false);
    CreateManager();
    ASSERT_TRUE(nullInput());
    EXPECT_EQ(nullInput()->GetSummary(), QStringLiteral("kestrova_null, Options=-"));
}

TEST_F(NativeDevicesTest, TheNullPCMRecordsSilence)
{
    CreateManager();
    const TRef<IRecordDeviceList> inputs = fModule->GetRecordDevices();
    TRef<IBassRecordDevice> device;
    int number = -1;
    // The loop stops at the first match, as soon as device is set.
    for (int i = 0; i < inputs->GetCount() && !device; ++i) {
        const TRef<IAudioDevice> candidate = inputs->GetAudioDevice(i);
        if (candidate->GetDisplayName() == QStringLiteral("ALSA: kestrova_null")) {
            device = Query<IBassRecordDevice>(candidate);
            number = candidate->GetID().section(QLatin1Char(':'), 1, 1).toInt();
        }
    }
    if (!device)
        GTEST_SKIP() << "ALSA does not list the null PCM here";
    EXPECT_EQ(device->GetChannelCount(), 2);
    // The first client stream starts the capture on the physical device, and freeing it below
    // stops the capture again.
    const quint32 stream = device->CreateClientStream();
    TDriverRecordDevice* physical = fManager->RecordDevice(number);
    ASSERT_TRUE(physical);
    EXPECT_TRUE(physical->IsStarted());
    // Only the arrival of frames is checked, and it is waited for because capture runs alongside
    // the test.
    EXPECT_TRUE(WaitUntil([&] { return physical->FramesCaptured() > 0; }));
    device->FreeClientStream(stream);
    EXPECT_EQ(physical->GetUseCount(), 0);
    EXPECT_FALSE(physical->IsStarted());
}
