/*
 * Runs logical playback and record devices on engine streams instead of sound cards. The parents
 * at the top stand in for the physical devices and count their users, so a test can see when a
 * logical device opens and closes its parent. Inputs carry a known ramp, which makes channel
 * ranges, levels and gain readable directly from the samples. The tests either pull frames from a
 * stream themselves or let a recorder's thread do so and then examine the collected bytes. The
 * last part adds a configuration and a plug-in factory to test the DSP chains of record devices
 * across a restart.
 */
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Objects/Module.h"
#include "Foundation/Exceptions.h"
#include "Playlist/Sources/FileDataIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Mixers/BassMixer.h"
#include "modules/BassAudio/EngineTestSupport.h"

#include <QByteArray>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Channel c of every frame carries c + 1.
uint32_t RampProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    // The user pointer leads to the channel count, which therefore has to live as long as the
    // stream is read.
    const uint32_t channels = *static_cast<const uint32_t*>(iUser);
    for (uint32_t f = 0; f < iFrames; ++f)
        for (uint32_t c = 0; c < channels; ++c)
            oBuffer[f * channels + c] = float(c + 1);
    return iFrames;
}

// An input of iChannels ramp channels that counts its users.
class TRampRecordAccess final : public TRefCounted, public virtual IRecordDeviceAccess
{
public:
    // The stream is made once, here; acquiring and releasing only change the user count, so the
    // handle stays the same throughout.
    explicit TRampRecordAccess(uint32_t iChannels)
        : fChannels(iChannels), fStream(AlStreamCreate(AlGetSampleRate(), iChannels, kAlStreamDecode, &RampProc, &fChannels))
    {
    }
    TBassHandle AcquireRecordDevice() override
    {
        ++Users;
        return fStream.Get();
    }
    void ReleaseRecordDevice() override { --Users; }

    int Users = 0;

private:
    ~TRampRecordAccess() override = default;

    // Has to stay above fStream: the stream's callback reads the count through a pointer, so it
    // must be initialised before the stream and destroyed after it.
    uint32_t fChannels;
    TBassStreamOwner fStream;
};

// A main mixer that counts how often it is opened.
class TCountingProvider final : public TRefCounted, public virtual IAudioSinkProvider, public virtual IPlaybackDeviceAccess
{
public:
    // Four channels leave room for a stereo output at offset 2, so a test can tell the offset from
    // the start of the frame.
    explicit TCountingProvider(IInstanceData* iInstance)
        : fInstance(iInstance), fMixer(AlMixerCreate(AlGetSampleRate(), 4, kAlMixerNonStop))
        , fSink(MakeInstanceObject<TBassMixer>(iInstance, fMixer.Get(), 1))
    {
    }
    TRef<IAudioSink> Open() override
    {
        // Fails before the locker exists, so a failed open leaves the user count as it was.
        if (Fail)
            throw EMessage(QStringLiteral("Card gone"));
        // The slave mixer receives the locker that holds this device acquired. The count in Users
        // therefore falls again when the last reference to that mixer goes, without an explicit
        // close.
        const TRef<IInterface> locker = MakeRef<TPlaybackDeviceAccessLocker>(TRef<IPlaybackDeviceAccess>(this));
        return MakeInstanceObject<TBassSlaveMixer>(fInstance, TRef<IAudioSink>(fSink), locker);
    }
    bool IsMuted() const override { return false; }
    TBassHandle AcquirePlaybackDevice() override
    {
        ++Users;
        return fMixer.Get();
    }
    void ReleasePlaybackDevice() override { --Users; }
    TBassHandle Mixer() const { return fMixer.Get(); }

    int Users = 0;
    bool Fail = false;

private:
    ~TCountingProvider() override = default;

    IInstanceData* fInstance;
    // Declared before fSink, which is built on this mixer's handle in the constructor and has to
    // be destroyed before it.
    TBassStreamOwner fMixer;
    TRef<TBassMixer> fSink;
};

// Collects in memory what a recorder appends. The recorder writes from its own thread while the
// test may read, so the bytes are touched only under the lock. The reading side of the interface
// is a stub: Read delivers nothing and WaitForPosition returns at once.
class TRecordedBytes final : public TRefCounted, public virtual IWritableFileData
{
public:
    qint64 GetSize() const override { return Bytes().size(); }
    qint64 GetDownloadPosition() const override { return GetSize(); }
    void WaitForPosition(qint64) override {}
    qint32 Read(qint64, void*, qint32) override { return 0; }
    bool IsIncomplete() const override { return true; }
    QString GetSummary() const override { return QStringLiteral("memory"); }
    qint32 Append(const void* iBuffer, qint32 iCount) override
    {
        const QMutexLocker lock(&fLock);
        fBytes.append(static_cast<const char*>(iBuffer), iCount);
        // Reports the full count, so the recorder never sees a short write.
        return iCount;
    }
    QByteArray Bytes() const
    {
        const QMutexLocker lock(&fLock);
        // The copy is made while the lock is held. QByteArray shares its data until one side
        // changes, so a later Append does not alter what the caller got.
        return fBytes;
    }

private:
    ~TRecordedBytes() override = default;

    mutable QMutex fLock;
    QByteArray fBytes;
};

class LogicalAudioDevicesTest : public EngineTestBase
{
protected:
    // iOffset is the first channel of the parent that the device uses and iCount the number of its
    // channels, which iRegions divides into equal parts.
    TRef<TBassPlaybackDevice> Output(const TRef<TCountingProvider>& iParent, int iOffset, int iCount, int iRegions = 1)
    {
        return MakeInstanceObject<TBassPlaybackDevice>(&fInstance, TRef<IAudioSinkProvider>(iParent), iOffset, iCount,
                                                       iRegions, QStringLiteral("TEST"), QStringLiteral("TEST:1"),
                                                       QStringLiteral("Test output"), QString(), 1000);
    }
    TRef<TBassRecordDevice> Input(const TRef<IRecordDeviceAccess>& iParent, int iOffset, int iCount)
    {
        return MakeInstanceObject<TBassRecordDevice>(&fInstance, iParent, iOffset, iCount, 1, false,
                                                     QStringLiteral("TEST"), QStringLiteral("TEST:1"),
                                                     QStringLiteral("Test input"), QString(), 1000);
    }
};

// Pulls one frame and thereby moves the stream on. The length is given in bytes, so 8 channels ask
// for 32; samples that are not delivered stay 0.
std::vector<float> ReadFrame(TBassHandle iStream, int iChannels)
{
    std::vector<float> frame(static_cast<size_t>(iChannels));
    AlChannelGetData(iStream, frame.data(), uint32_t(frame.size() * sizeof(float)));
    return frame;
}

} // namespace

TEST_F(LogicalAudioDevicesTest, SinksShareOneSubMixerAndTheLastOneClosesTheDevice)
{
    const TRef<TCountingProvider> parent = MakeRef<TCountingProvider>(&fInstance);
    const TRef<TBassPlaybackDevice> device = Output(parent, 2, 2);
    TRef<IAudioSink> first = device->Open();
    TRef<IAudioSink> second = device->Open();
    EXPECT_EQ(first->GetHandle(), second->GetHandle());
    // Two users of the logical device are one user of its parent: the parent is acquired for the
    // shared sub-mixer, not for each sink.
    EXPECT_EQ(device->GetMixerUseCount(), 2);
    EXPECT_EQ(parent->Users, 1);
    EXPECT_EQ(first->GetChannelCount(), 2);

    // The sub-mixer feeds the physical channels from the offset on.
    uint32_t channels = 2;
    const TBassHandle tone = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &RampProc, &channels);
    ASSERT_TRUE(AlMixerAddChannel(first->GetHandle(), tone, 0));
    // The device starts at offset 2, so the ramp's 1 and 2 land in channels 2 and 3, and channels
    // 0 and 1 stay silent.
    EXPECT_EQ(ReadFrame(parent->Mixer(), 4), (std::vector<float>{0, 0, 1, 2}));

    first = nullptr;
    EXPECT_EQ(parent->Users, 1);
    second = nullptr;
    EXPECT_EQ(device->GetMixerUseCount(), 0);
    EXPECT_EQ(parent->Users, 0);
}

TEST_F(LogicalAudioDevicesTest, AFailedOpenLeavesNothingAcquiredAndTheLockerLogs)
{
    const TRef<TCountingProvider> parent = MakeRef<TCountingProvider>(&fInstance);
    parent->Fail = true;
    const TRef<TBassPlaybackDevice> device = Output(parent, 0, 2);
    EXPECT_THROW(device->Open(), EMessage);
    EXPECT_EQ(device->GetMixerUseCount(), 0);
    // Unlike Open, GetLocker does not pass the exception on: the caller gets a locker that holds
    // nothing, and the log carries the reason.
    const TRef<IInterface> locker = device->GetLocker();
    EXPECT_TRUE(locker);
    const TFakeLogEntry expected{lcWarning, QStringLiteral("Error opening audio device Test output: Card gone")};
    EXPECT_TRUE(fInstance.SystemLog().Entries().contains(expected));
    EXPECT_EQ(device->GetMixerUseCount(), 0);

    parent->Fail = false;
    {
        // The inner scope ends the locker's life, which is what gives the device back.
        const TRef<IInterface> held = device->GetLocker();
        EXPECT_EQ(device->GetMixerUseCount(), 1);
    }
    EXPECT_EQ(device->GetMixerUseCount(), 0);
}

TEST_F(LogicalAudioDevicesTest, CapabilitiesFollowTheRegions)
{
    const TRef<TCountingProvider> parent = MakeRef<TCountingProvider>(&fInstance);
    EXPECT_TRUE(Output(parent, 0, 2)->GetCapabilities().IsEmpty());
    // Four channels in two regions make two channels each. Three channels cannot be divided that
    // way, which the next line expects to be an assertion failure.
    EXPECT_TRUE(Output(parent, 0, 4, 2)->GetCapabilities().Contains(pdcMultiRegion));
    EXPECT_THROW(Output(parent, 0, 3, 2), EAssertionFailed);
}

TEST_F(LogicalAudioDevicesTest, ClientStreamsMapTheDevicesChannelRange)
{
    const TRef<TRampRecordAccess> parent = MakeRef<TRampRecordAccess>(8);
    const TRef<TBassRecordDevice> whole = Input(parent, 0, 8);
    const TRef<TBassRecordDevice> pair = Input(parent, 2, 2);
    // The format is known only once the input has been opened; the same call succeeds below, after
    // a client stream was created.
    EXPECT_THROW(pair->GetSamplerate(), Exception);

    const quint32 all = whole->CreateClientStream();
    const quint32 some = pair->CreateClientStream();
    EXPECT_EQ(parent->Users, 2);
    EXPECT_EQ(ReadFrame(all, 8), (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    // Offset 2 with 2 channels selects channels 2 and 3 of the parent, which carry 3 and 4.
    EXPECT_EQ(ReadFrame(some, 2), (std::vector<float>{3, 4}));
    EXPECT_EQ(pair->GetSamplerate(), int(AlGetSampleRate()));
    EXPECT_EQ(pair->GetSampleFormat(), sfFloat);

    pair->FreeClientStream(some);
    // Freeing a stream twice, or a handle the device never gave out, has to be ignored. If it
    // counted, the use count would drop below zero, or the input would close under another client.
    pair->FreeClientStream(some);
    pair->FreeClientStream(12345);
    EXPECT_EQ(pair->GetUseCount(), 0);
    EXPECT_EQ(whole->GetUseCount(), 1);
    whole->FreeClientStream(all);
    EXPECT_EQ(parent->Users, 0);
    // A closed input has no meter to read, so the list of levels is empty rather than full of
    // zeros.
    EXPECT_TRUE(pair->GetLevelInfo()->GetLevels().ChannelLevels.isEmpty());
}

TEST_F(LogicalAudioDevicesTest, RecordLevelsAreTheDevicesChannelsOfThePhysicalMeter)
{
    const TRef<TRampRecordAccess> parent = MakeRef<TRampRecordAccess>(8);
    const TRef<TBassRecordDevice> whole = Input(parent, 0, 8);
    const TRef<TBassRecordDevice> pair = Input(parent, 2, 2);
    const quint32 a = whole->CreateClientStream();
    const quint32 b = pair->CreateClientStream();
    // Two meter windows of audio through the physical channel.
    std::vector<float> buffer(size_t(AlGetSampleRate() / 50) * 8);
    // Only the whole device's stream is read. The pair still shows levels below, because both
    // devices take them from the one meter on the physical channel and pick out their own range.
    AlChannelGetData(a, buffer.data(), uint32_t(buffer.size() * sizeof(float)));
    const TLevelState all = whole->GetLevelInfo()->GetLevels();
    const TLevelState two = pair->GetLevelInfo()->GetLevels();
    ASSERT_EQ(all.ChannelLevels.size(), 8);
    // The ramp goes far beyond full scale, so this also shows that the peak is not clipped at 1.0.
    EXPECT_FLOAT_EQ(all.ChannelLevels[7].Peak, 8.0f);
    ASSERT_EQ(two.ChannelLevels.size(), 2);
    EXPECT_FLOAT_EQ(two.ChannelLevels[0].Peak, 3.0f);
    EXPECT_FLOAT_EQ(two.ChannelLevels[1].Peak, 4.0f);
    whole->FreeClientStream(a);
    pair->FreeClientStream(b);
}

TEST_F(LogicalAudioDevicesTest, TheRecordLevelInfoIsCaptionedByTheDevice)
{
    const TRef<TBassRecordDevice> device = Input(MakeRef<TRampRecordAccess>(2), 0, 2);
    const TRef<TBassRecordDeviceLevelInfo> levels = Query<TBassRecordDeviceLevelInfo>(device->GetLevelInfo());
    ASSERT_TRUE(levels);
    EXPECT_EQ(levels->GetCaption(), QStringLiteral("Record: Test input"));
    EXPECT_TRUE(levels->GetID().isEmpty());
}

TEST_F(LogicalAudioDevicesTest, RecordingIntoFileDataCountsSecondsByTheFormat)
{
    const TRef<TRampRecordAccess> parent = MakeRef<TRampRecordAccess>(2);
    const TRef<TBassRecordDevice> device = Input(parent, 0, 2);
    const TRef<TRecordedBytes> data = MakeRef<TRecordedBytes>();
    TRef<IFileDataRecorder> recorder = device->RecordToFileData(data.Get());
    EXPECT_EQ(recorder->GetChannelCount(), 2);
    EXPECT_EQ(recorder->GetSampleFormat(), sfFloat);
    // Two channels of 4-byte floats: at 48,000 Hz this is 48,000 * 2 * 4 = 384,000 bytes.
    const qint64 bytesPerSecond = qint64(recorder->GetSamplerate()) * 2 * 4;
    // The recorder fills the data from its own thread, so the test polls. The deadline turns a
    // recorder that stands still into a failed assertion instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (recorder->GetBytesWritten() < bytesPerSecond && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(recorder->GetBytesWritten(), bytesPerSecond);
    EXPECT_GE(recorder->GetDuration(), 1.0);
    if (AlGetSampleRate() == 48000) {
        EXPECT_EQ(bytesPerSecond, 384000);
    }
    // Read before the stop, because the thread may still write more until it ends. The final size
    // can therefore only be compared with "at least".
    const qint64 beforeStop = recorder->GetBytesWritten();
    // Going stops the pull thread; everything counted reached the file data.
    recorder = nullptr;
    EXPECT_GE(data->Bytes().size(), beforeStop);
    // A frame is 2 * 4 = 8 bytes, and a recording must not end in the middle of one.
    EXPECT_EQ(data->Bytes().size() % 8, 0);
    EXPECT_EQ(parent->Users, 0);
}

namespace {

// Record devices' chains on a configuration of their own, in a folder that
// a "restart" opens again.
class RecordDeviceChainTest : public LogicalAudioDevicesTest
{
protected:
    // The factory has to know the plug-in class before a device loads its chain, and the
    // configuration has to be set before a device is made, so both are ready when the test body
    // starts.
    void SetUp() override
    {
        LogicalAudioDevicesTest::SetUp();
        // Chains make their plug-ins by the stored type through the factory.
        fFactory = std::make_unique<TFactory>(&fInstance, TFactoryConstructors{});
        fInstance.SetFactory(fFactory.get());
        ProvideClass(fFactory.get(), ClassOf<TAmplificationDSPPlugin>(), 0);
        ASSERT_TRUE(fFolder.isValid());
        Restart();
    }
    void TearDown() override
    {
        // The instance lets go of the configuration before the fixture drops its reference, so it
        // is not left with a pointer to a destroyed object.
        fInstance.SetConfig(nullptr);
        fConfig = nullptr;
        LogicalAudioDevicesTest::TearDown();
        fInstance.SetFactory(nullptr);
    }

    // What the program finds at its next start: the saved files only.
    void Restart()
    {
        // On the first call there is nothing to save yet. Later the flush has to come before the
        // new object is made, since that one knows only what is in the folder.
        if (fConfig)
            fConfig->Flush();
        fInstance.SetConfig(nullptr);
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path());
        fInstance.SetConfig(fConfig.Get());
    }

    // Every frame of a recording of about a fifth of a second.
    static std::vector<float> Record(const TRef<TBassRecordDevice>& iDevice)
    {
        const TRef<TRecordedBytes> data = MakeRef<TRecordedBytes>();
        TRef<IFileDataRecorder> recorder = iDevice->RecordToFileData(data.Get());
        // In bytes: at 48,000 Hz and 2 channels, 48,000 * 2 * 4 / 5 = 76,800, which is 9,600
        // frames or 0.2 s.
        const qint64 wanted = qint64(recorder->GetSamplerate()) * recorder->GetChannelCount() * 4 / 5;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (recorder->GetBytesWritten() < wanted && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Ends the pull thread, so the bytes fetched next are complete and no longer change.
        recorder = nullptr;
        const QByteArray bytes = data->Bytes();
        std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
        return samples;
    }

    std::unique_ptr<TFactory> fFactory;
    QTemporaryDir fFolder;
    TRef<TIniFileConfiguration> fConfig;
};

} // namespace

TEST_F(RecordDeviceChainTest, TheChainOfItsSectionsProcessesEveryRecordingAndAnEmptyOneNothing)
{
    // Ramp inputs: channel c carries c + 1.
    const double half = -20.0 * std::log10(2.0);
    struct TCase
    {
        const char* Name;
        std::vector<std::pair<const char*, double>> Stored; // type and dB of each section, in order
        // What the whole chain multiplies a sample by. The sections work one after the other, so
        // two of 0.5 each give 0.25.
        float Factor;
        // Plug-ins expected in the chain, which is fewer than the stored sections where a type is
        // unknown.
        int Loaded;
    };
    const TCase cases[] = {
        {"no chain", {}, 1.0f, 0},
        {"-6.02 dB", {{"Amplification", half}}, 0.5f, 1},
        {"-6.02 dB, then -6.02 dB", {{"Amplification", half}, {"Amplification", half}}, 0.25f, 2},
        // An entry of a type nobody provides is left out; the rest runs.
        {"-6.02 dB, then an unknown type", {{"Amplification", half}, {"NoSuchPlugin", 0.0}}, 0.5f, 1},
    };
    for (size_t row = 0; row < std::size(cases); ++row) {
        const TCase& c = cases[row];
        SCOPED_TRACE(c.Name);
        // Each row has a device ID of its own, and the ID is part of the section name, as in
        // Recording_TEST:2_DSPPlugin1. Rows therefore never load sections that an earlier row
        // stored.
        const QString id = QStringLiteral("TEST:%1").arg(row);
        for (size_t i = 0; i < c.Stored.size(); ++i) {
            const QString section = QStringLiteral("Recording_%1_DSPPlugin%2").arg(id).arg(i);
            fConfig->WriteString(QStringLiteral("bass"), section, QStringLiteral("Type"),
                                 QString::fromLatin1(c.Stored[i].first));
            fConfig->WriteFloat(QStringLiteral("bass"), section, QStringLiteral("Volume"), c.Stored[i].second);
        }
        // Made after the sections were written, so the device finds them when it loads its chain.
        const TRef<TRampRecordAccess> parent = MakeRef<TRampRecordAccess>(2);
        const TRef<TBassRecordDevice> device = MakeInstanceObject<TBassRecordDevice>(
            &fInstance, TRef<IRecordDeviceAccess>(parent), 0, 2, 1, false, QStringLiteral("TEST"), id,
            QStringLiteral("Test input"), QString(), 1000);
        const std::vector<float> samples = Record(device);
        ASSERT_GE(samples.size(), size_t(AlGetSampleRate() / 5) * 2);
        ASSERT_EQ(samples.size() % 2, 0u);
        // Counting the wrong samples gives one message per row instead of thousands.
        size_t off = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            // Samples are interleaved, so even indexes are channel 0 with 1 and odd ones channel 1
            // with 2, each times the factor: 0.25 and 0.5 in the row with two plug-ins.
            const float expected = float(i % 2 + 1) * c.Factor;
            // Without a chain the audio is untouched, bit for bit.
            if (c.Stored.empty() ? samples[i] != expected : std::abs(samples[i] - expected) > 1e-4f)
                ++off;
        }
        EXPECT_EQ(off, 0u) << "of " << samples.size() << " samples";
        EXPECT_EQ(device->GetDSPPlugins()->GetCount(), c.Loaded);
        EXPECT_EQ(parent->Users, 0);
    }
}

TEST_F(RecordDeviceChainTest, TheChainRunsWhileTheInputIsOpenAndItsSavedKeysReadBackAfterARestart)
{
    const TRef<TRampRecordAccess> parent = MakeRef<TRampRecordAccess>(2);
    // Each call makes a fresh device with the same ID, which therefore looks for its chain in the
    // same sections, as after a restart of the program.
    const auto input = [&] {
        return MakeInstanceObject<TBassRecordDevice>(&fInstance, TRef<IRecordDeviceAccess>(parent), 0, 2, 1, false,
                                                     QStringLiteral("TEST"), QStringLiteral("TEST:chain"),
                                                     QStringLiteral("Test input"), QString(), 1000);
    };
    TRef<TBassRecordDevice> device = input();
    const TRef<IStreamDSPPluginList> chain = device->GetDSPPlugins();
    ASSERT_TRUE(chain);
    EXPECT_EQ(chain->GetCount(), 0);

    // Added while a client reads: processed from the next block on.
    const quint32 stream = device->CreateClientStream();
    EXPECT_EQ(ReadFrame(stream, 2), (std::vector<float>{1, 2}));
    const TRef<TAmplificationDSPPlugin> plugin = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    // Parameter 0 is the volume in dB; about -6.02 dB halves the amplitude.
    plugin->SetParameter(0, -20.0 * std::log10(2.0));
    chain->Add(static_cast<IDSPPlugin*>(plugin.Get()));
    EXPECT_TRUE(plugin->IsProcessing());
    const std::vector<float> frame = ReadFrame(stream, 2);
    EXPECT_NEAR(frame[0], 0.5f, 1e-4f);
    EXPECT_NEAR(frame[1], 1.0f, 1e-4f);
    // The physical meter measures what the chain made of the input.
    std::vector<float> window(size_t(AlGetSampleRate() / 50) * 2);
    AlChannelGetData(stream, window.data(), uint32_t(window.size() * sizeof(float)));
    const TLevelState levels = device->GetLevelInfo()->GetLevels();
    ASSERT_EQ(levels.ChannelLevels.size(), 2);
    EXPECT_NEAR(levels.ChannelLevels[1].Peak, 1.0f, 1e-3f);
    // The last client gone, the input closes and the chain leaves its channel.
    device->FreeClientStream(stream);
    EXPECT_EQ(parent->Users, 0);
    // The test still holds the plug-in and the list, so this shows that closing the input detaches
    // the chain rather than destroying it.
    EXPECT_FALSE(plugin->IsProcessing());

    // Saved the way the configuration page saves, read by a fresh device.
    fConfig->WriteMultiSectionValues(QStringLiteral("bass"), QStringLiteral("Recording_TEST:chain_DSPPlugin"),
                                     chain->GetConfig().Get());
    // The old device goes before the restart, so what the next one loads can come only from the
    // saved files.
    device = nullptr;
    Restart();
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("bass"), QStringLiteral("Recording_TEST:chain_DSPPlugin0"),
                                  QStringLiteral("Type"), QString()),
              QStringLiteral("Amplification"));
    device = input();
    const TRef<IStreamDSPPluginList> loaded = device->GetDSPPlugins();
    ASSERT_EQ(loaded->GetCount(), 1);
    const TRef<TAmplificationDSPPlugin> again = QueryForced<TAmplificationDSPPlugin>(loaded->GetItem(0).Get());
    // The volume went through the configuration file and back, hence a small tolerance instead of
    // an exact comparison.
    EXPECT_NEAR(again->GetParameter(0).toDouble(), -20.0 * std::log10(2.0), 1e-6);
    EXPECT_FALSE(again->IsProcessing()) << "loaded, but the input is closed";
    const quint32 reopened = device->CreateClientStream();
    EXPECT_TRUE(again->IsProcessing());
    // Channel 1 carries 2, which the reloaded plug-in halves to 1.
    EXPECT_NEAR(ReadFrame(reopened, 2)[1], 1.0f, 1e-4f);
    device->FreeClientStream(reopened);
}
