/*
 * Publishes the channels of a private JACK server as logical ASIO devices and checks them from the
 * settings to the running audio. Group texts from the configuration are split into channel groups,
 * and each group becomes a device in the module's playback or record list. Devices opened from
 * these lists share one physical device, which counts its uses and runs a single JACK client.
 * Configure has to be called before CreateManager, because the manager publishes its devices while
 * it is created. The last test takes the server away and brings it back under an open sink.
 */
#include "modules/BassAudio/ASIO/ASIODevices.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Devices/AudioDeviceList.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "modules/BassAudio/EngineTestSupport.h"
#include "modules/BassAudio/Mixers/LevelInfoIntf.h"
#include "modules/BassAudio/Devices/LogicalAudioDevices.h"
#include "modules/BassAudio/SoundServerSupport.h"

#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Fills interleaved samples with a constant 0.5, so a level meter on this signal has a known peak.
// iUser points to the channel count, which must live as long as the stream.
uint32_t ToneProc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
{
    const uint32_t channels = *static_cast<const uint32_t*>(iUser);
    for (uint32_t i = 0; i < iFrames * channels; ++i)
        oBuffer[i] = 0.5f;
    return iFrames;
}

class ASIODevicesTest : public EngineTestBase
{
protected:
    void SetUp() override
    {
        EngineTestBase::SetUp();
        fConfig = MakeRef<TIniFileConfiguration>(fFolder.path());
        fInstance.SetConfig(fConfig.Get());
        QString error;
        fServer = std::make_unique<TPrivateJackServer>();
        // The server gets 8 outputs and 4 inputs, the numbers the expected IDs and traces rest on.
        // Where it cannot start, the test is skipped; TearDown still runs and then finds no
        // manager.
        if (!fServer->Start(8, 4, 256, error))
            GTEST_SKIP() << "JACK cannot start here: " << error.toStdString();
    }

    void TearDown() override
    {
        // The manager goes first, while the server and the configuration it was made with still
        // exist.
        fManager = nullptr;
        fServer.reset();
        fInstance.SetConfig(nullptr);
        EngineTestBase::TearDown();
    }

    // Clears IgnoreDevice, without which the device stays ignored, and writes both group texts. An
    // omitted iInputs is written as an empty text, which means stereo pairs and not "no inputs";
    // that is "-".
    void Configure(const QString& iOutputs, const QString& iInputs = QString())
    {
        const QString section = QStringLiteral("ASIO Device 0");
        fConfig->WriteOnOff(QStringLiteral("bass"), section, QStringLiteral("IgnoreDevice"), false);
        fConfig->WriteString(QStringLiteral("bass"), section, QStringLiteral("OutputChannelGroups"), iOutputs);
        fConfig->WriteString(QStringLiteral("bass"), section, QStringLiteral("InputChannelGroups"), iInputs);
    }

    void CreateManager()
    {
        fManager = MakeInstanceObject<TBassASIOManager>(&fInstance, fModule->GetPlaybackDevices(),
                                                        fModule->GetRecordDevices());
    }

    // Returns the IDs of the ASIO devices in list order. Offsets and counts are filled only for
    // playback devices, so with a record list they stay as they were.
    QStringList IDs(const IAudioDeviceList& iList, QList<int>* oOffsets = nullptr, QList<int>* oCounts = nullptr) const
    {
        QStringList ids;
        for (int i = 0; i < iList.GetCount(); ++i) {
            const TRef<IAudioDevice> device = iList.GetAudioDevice(i);
            if (device->GetDeviceClass() != QLatin1String("ASIO"))
                continue;
            ids.append(device->GetID());
            if (const TRef<TBassPlaybackDevice> playback = Query<TBassPlaybackDevice>(device)) {
                if (oOffsets)
                    oOffsets->append(playback->GetChannelOffset());
                if (oCounts)
                    oCounts->append(playback->GetChannelCount());
            }
        }
        return ids;
    }

    // Compares the whole message, so a text that is only part of an entry does not count.
    bool LogHas(const QString& iText) const
    {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries()) {
            if (entry.Message == iText)
                return true;
        }
        return false;
    }

    QTemporaryDir fFolder;
    TRef<TIniFileConfiguration> fConfig;
    std::unique_ptr<TPrivateJackServer> fServer;
    TRef<TBassASIOManager> fManager;
};

} // namespace

// Texts count channels from 1 and the resulting groups from 0, so "1;2;3,4" gives {0}, {1}, {2,
// 3}. An empty text makes pairs and leaves out an odd last channel: 3 channels give only {0, 1}.
TEST(ASIOChannelGroupsTest, ChecksEveryChannel)
{
    struct TCase
    {
        const char* Text;
        int Channels;
        TChannelGroups Expected;
        // Null where the text is valid; otherwise the exact message of the exception.
        const char* Error;
    };
    const TCase cases[] = {
        {"", 8, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}, nullptr},
        {"", 3, {{0, 1}}, nullptr},
        {"1;2;3,4", 8, {{0}, {1}, {2, 3}}, nullptr},
        {"-", 8, {}, nullptr},
        {"1,2;2,3", 8, {}, "Channel 2 is used twice in output configuration"},
        {"3", 2, {}, "Invalid channel 3 in output configuration"},
        {"0,1", 8, {}, "Invalid channel 0 in output configuration"},
        {"1,-2", 8, {}, "Invalid channel -2 in output configuration"},
    };
    for (const TCase& c : cases) {
        try {
            EXPECT_EQ(CheckedChannelGroups(QString::fromLatin1(c.Text), c.Channels, QStringLiteral("output")), c.Expected)
                << c.Text;
            // Catches a bad text that was accepted: its expected groups are empty, so the
            // comparison above alone might pass. In the other direction, an unexpected exception
            // is compared with an empty message and fails.
            EXPECT_EQ(c.Error, nullptr) << c.Text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.Error ? c.Error : "")) << c.Text;
        }
    }
}

TEST_F(ASIODevicesTest, AnUnconfiguredDeviceIsIgnored)
{
    CreateManager();
    ASSERT_EQ(fManager->GetDeviceCount(), 1);
    EXPECT_EQ(fManager->Device(0)->GetDeviceName(), QStringLiteral("JACK (ignored)"));
    EXPECT_FALSE(fManager->IsDeviceEnabled(0));
    EXPECT_TRUE(IDs(*fModule->GetPlaybackDevices()).isEmpty());
    // Index 1 is past the only device. IsDeviceEnabled throws for it, while GetPlaybackLevelInfo
    // returns null.
    EXPECT_THROW(fManager->IsDeviceEnabled(1), EArgumentOutOfRangeException);
    EXPECT_FALSE(fManager->GetPlaybackLevelInfo(1));
    // Even an ignored device counts its initialisations, and one free too many raises an assertion
    // instead of letting the count go below zero.
    fManager->InitDevice(0);
    EXPECT_EQ(fManager->Device(0)->GetInitCount(), 1);
    fManager->FreeDevice(0);
    EXPECT_THROW(fManager->FreeDevice(0), EAssertionFailed);
}

TEST_F(ASIODevicesTest, TheSearchTracesTheDeviceItTriesAndWhatItFound)
{
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture a local. It is cleared because it would keep its entries if the test were repeated
    // in one process.
    static QStringList traces;
    traces.clear();
    Configure(QString());
    QLoggingCategory::setFilterRules(QStringLiteral("kestrova.debugoutput.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext& iContext, const QString& iText) {
            if (iContext.category && qstrcmp(iContext.category, "kestrova.debugoutput") == 0)
                traces.append(iText);
        });
    CreateManager();
    // The handler swallows all other messages as well, so the previous one is put back before the
    // results are checked.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QStringLiteral("kestrova.debugoutput.debug=false"));
    EXPECT_EQ(traces, (QStringList{QStringLiteral("Trying physical ASIO device: JACK, JACK audio server"),
                                   QStringLiteral("Found physical ASIO device: JACK, 8 outputs, 4 inputs")}));
}

TEST_F(ASIODevicesTest, EmptyGroupsGiveStereoPairs)
{
    Configure(QString(), QStringLiteral("-"));
    CreateManager();
    QList<int> offsets;
    EXPECT_EQ(IDs(*fModule->GetPlaybackDevices(), &offsets),
              (QStringList{QStringLiteral("ASIO:0:1/2"), QStringLiteral("ASIO:0:3/4"), QStringLiteral("ASIO:0:5/6"),
                           QStringLiteral("ASIO:0:7/8")}));
    // IDs carry channel numbers from 1 and offsets count from 0: "3/4" starts at offset 2.
    EXPECT_EQ(offsets, (QList<int>{0, 2, 4, 6}));
    EXPECT_TRUE(IDs(*fModule->GetRecordDevices()).isEmpty());
    EXPECT_EQ(fModule->GetPlaybackDevices()->FindByID(QStringLiteral("ASIO:0:3/4"))->GetDisplayName(),
              QStringLiteral("ASIO: JACK (playback_3, playback_4)"));
}

TEST_F(ASIODevicesTest, GroupTextsMakeDevicesOfTheirSizes)
{
    Configure(QStringLiteral("1;2;3,4"), QStringLiteral("1,2"));
    CreateManager();
    QList<int> offsets;
    QList<int> counts;
    EXPECT_EQ(IDs(*fModule->GetPlaybackDevices(), &offsets, &counts),
              (QStringList{QStringLiteral("ASIO:0:1"), QStringLiteral("ASIO:0:2"), QStringLiteral("ASIO:0:3/4")}));
    EXPECT_EQ(offsets, (QList<int>{0, 1, 2}));
    EXPECT_EQ(counts, (QList<int>{1, 1, 2}));
    EXPECT_EQ(IDs(*fModule->GetRecordDevices()), QStringList{QStringLiteral("ASIO:0:1/2")});
}

TEST_F(ASIODevicesTest, ABadOutputGroupPublishesNoOutputs)
{
    Configure(QStringLiteral("1,2;2,3"));
    CreateManager();
    // One duplicate rejects the whole output text: not even the valid first group, 1/2, is
    // published.
    EXPECT_TRUE(LogHas(QStringLiteral("Error initializing ASIO device 0: Channel 2 is used twice in output configuration")));
    EXPECT_TRUE(IDs(*fModule->GetPlaybackDevices()).isEmpty());
}

TEST_F(ASIODevicesTest, ABadInputGroupKeepsTheOutputs)
{
    Configure(QStringLiteral("1,2"), QStringLiteral("0"));
    CreateManager();
    // Outputs and inputs are checked apart, so the bad input text is logged and the output pair
    // stays.
    EXPECT_TRUE(LogHas(QStringLiteral("Error initializing ASIO device 0: Invalid channel 0 in input configuration")));
    EXPECT_EQ(IDs(*fModule->GetPlaybackDevices()), QStringList{QStringLiteral("ASIO:0:1/2")});
}

TEST_F(ASIODevicesTest, TheClientRunsWhileTheDeviceIsUsed)
{
    Configure(QStringLiteral("1,2;3,4"), QStringLiteral("1,2"));
    CreateManager();
    // A plain pointer into the manager, valid only as long as fManager holds it.
    TBassASIOPhysicalDevice* physical = fManager->Device(0);
    const TRef<IPlaybackDevice> first =
        Query<IPlaybackDevice>(fModule->GetPlaybackDevices()->FindByID(QStringLiteral("ASIO:0:1/2")));
    const TRef<IPlaybackDevice> second =
        Query<IPlaybackDevice>(fModule->GetPlaybackDevices()->FindByID(QStringLiteral("ASIO:0:3/4")));
    TRef<IAudioSink> a = first->Open();
    TRef<IAudioSink> b = second->Open();
    // One use per logical device, one client for all.
    EXPECT_EQ(physical->GetUseCount(), 2);
    EXPECT_TRUE(physical->IsRunning());
    uint32_t channels = 2;
    const TBassHandle tone = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ToneProc, &channels);
    // The tone goes only into the second device's mixer, so it must show up on channels 3 and 4
    // and nowhere else.
    ASSERT_TRUE(AlMixerAddChannel(b->GetHandle(), tone, 0));
    // Held so that it can be compared below with the client in use after the input has joined.
    const std::shared_ptr<TAlJackClient> client = physical->Client();
    EXPECT_TRUE(WaitUntil([&] { return client->Cycles() > 20; }));
    const TRef<ILevelInfo> levels = physical->GetPlaybackLevelInfo();
    EXPECT_TRUE(WaitUntil([&] {
        const TLevelState state = levels->GetLevels();
        // Two pairs give four levels. Index 2 is channel 3, the first of the tone's pair, with a
        // peak near 0.5; index 0 belongs to the silent first pair.
        return state.ChannelLevels.size() == 4 && state.ChannelLevels[2].Peak > 0.4f && state.ChannelLevels[0].Peak == 0;
    }));

    // The input runs with the same client.
    const TRef<IBassRecordDevice> input =
        Query<IBassRecordDevice>(fModule->GetRecordDevices()->FindByID(QStringLiteral("ASIO:0:1/2")));
    const quint32 stream = input->CreateClientStream();
    // Two open sinks and one record stream make three uses, and freeing the stream gives its use
    // back.
    EXPECT_EQ(physical->GetUseCount(), 3);
    EXPECT_EQ(physical->Client(), client);
    input->FreeClientStream(stream);

    // The client runs until the last use ends: with the first sink gone the second still holds it,
    // and releasing that one stops it.
    a = nullptr;
    EXPECT_TRUE(physical->IsRunning());
    b = nullptr;
    EXPECT_FALSE(physical->IsRunning());
    EXPECT_EQ(physical->GetUseCount(), 0);
    // Freed after both sinks are gone, and before the channel count it points to goes out of
    // scope.
    AlStreamFree(tone);
}

TEST_F(ASIODevicesTest, AServerThatShutsDownHandsTheOutputToTheNoAudioDeviceUntilItIsBack)
{
    Configure(QStringLiteral("1,2"));
    CreateManager();
    TBassASIOPhysicalDevice* physical = fManager->Device(0);
    const TRef<IPlaybackDevice> device =
        Query<IPlaybackDevice>(fModule->GetPlaybackDevices()->FindByID(QStringLiteral("ASIO:0:1/2")));
    ASSERT_TRUE(device);
    TRef<IAudioSink> sink = device->Open();
    ASSERT_TRUE(physical->IsRunning());
    uint32_t channels = 2;
    const TBassHandle tone = AlStreamCreate(AlGetSampleRate(), 2, kAlStreamDecode, &ToneProc, &channels);
    ASSERT_TRUE(AlMixerAddChannel(sink->GetHandle(), tone, 0));
    // The tone must be moving before the shutdown, or its later progress would prove nothing about
    // the handover.
    ASSERT_TRUE(WaitUntil([&] { return AlChannelGetPosition(tone) > 0; }));

    // The server's shutdown callback: taken off, logged, and the mixer runs on.
    fServer->Shutdown();
    ASSERT_TRUE(WaitUntil([&] { return physical->GetFailoverCount() == 1; }, 30000));
    bool logged = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        logged = logged || entry.Message.startsWith(QStringLiteral("ASIO device 0 failed (the JACK server shut down)"));
    EXPECT_TRUE(logged);
    // Read after the failover has been counted, so any progress from here on is made without the
    // JACK server.
    const qint64 position = AlChannelGetPosition(tone);
    EXPECT_TRUE(WaitUntil([&] { return AlChannelGetPosition(tone) > position; }, 30000))
        << "the device's players stood still without the server";

    QString error;
    if (!fServer->Restart(error))
        GTEST_SKIP() << "JACK does not start again here: " << error.toStdString();
    // The device reopens by itself once the server is back; the test only waits and does not open
    // the sink again.
    ASSERT_TRUE(WaitUntil([&] { return physical->GetReopenCount() == 1; }, 60000));
    EXPECT_TRUE(physical->IsRunning());
    // Fetched only after the reopening, since a client taken earlier could be the one that lost
    // its server.
    const std::shared_ptr<TAlJackClient> client = physical->Client();
    ASSERT_TRUE(client);
    EXPECT_FALSE(client->ServerGone());
    EXPECT_TRUE(WaitUntil([&] { return client->Cycles() > 20; }, 30000));
    // The sink from before the shutdown is still the device's only use, so releasing it stops the
    // new client.
    sink = nullptr;
    EXPECT_FALSE(physical->IsRunning());
    AlStreamFree(tone);
}
