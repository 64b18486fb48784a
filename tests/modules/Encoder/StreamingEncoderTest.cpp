#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/AircheckEncoderConnection.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "Foundation/FileTools.h"

#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Encoder/EncoderServerTexts.h"
#include "modules/BassAudio/Encoding/BassStreamEncoder.h"
#include "modules/Encoder/InternalServerEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"
#include "Support/HostileServer.h"
#include "Support/IcecastServer.h"
#include "modules/Encoder/CastSendWatch.h"
#include "Support/SmallTmpfs.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace {

// A title server that takes one request and answers it only when told to;
// it notes whether the client gave up first.
class TSlowTitleServer
{
public:
    TSlowTitleServer()
    {
        fSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fSocket, 4) != 0 ||
            ::getsockname(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        fPort = ntohs(address.sin_port);
        fThread = std::thread([this] { Serve(); });
    }
    ~TSlowTitleServer()
    {
        fRelease = true;
        ::shutdown(fSocket, SHUT_RDWR);
        if (fThread.joinable())
            fThread.join();
        ::close(fSocket);
    }
    quint16 Port() const { return fPort; }
    bool HasRequest() const { return fHasRequest; }
    bool ClientGaveUp() const { return fClientGaveUp; }
    void Release() { fRelease = true; }
    bool Answered() const { return fAnswered; }

private:
    void Serve()
    {
        const int client = ::accept(fSocket, nullptr, nullptr);
        if (client < 0)
            return;
        QByteArray head;
        char buffer[1024];
        while (!head.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
            if (n <= 0)
                break;
            head.append(buffer, int(n));
        }
        fHasRequest = true;
        // Holds the answer; a client that closes meanwhile gave up.
        while (!fRelease) {
            pollfd poll{client, POLLIN, 0};
            if (::poll(&poll, 1, 20) > 0 && ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT) <= 0) {
                fClientGaveUp = true;
                break;
            }
        }
        if (!fClientGaveUp) {
            const QByteArray answer = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
            ::send(client, answer.constData(), size_t(answer.size()), MSG_NOSIGNAL);
            fAnswered = true;
        }
        ::close(client);
    }

    int fSocket = -1;
    quint16 fPort = 0;
    std::thread fThread;
    std::atomic<bool> fHasRequest{false};
    std::atomic<bool> fClientGaveUp{false};
    std::atomic<bool> fRelease{false};
    std::atomic<bool> fAnswered{false};
};

// A version 1 connection whose title requests go to another server.
class TRedirectedTitleShoutcastConnection : public TShoutcastEncoderConnection
{
    KV_CLASS(TRedirectedTitleShoutcastConnection, TShoutcastEncoderConnection)

public:
    using TShoutcastEncoderConnection::TShoutcastEncoderConnection;
    quint16 fTitlePort = 0;

protected:
    QString GetTitleURL(const QByteArray& iSong, TEncoderConnectionCharset) const override
    {
        return QStringLiteral("http://127.0.0.1:%1/admin.cgi?mode=updinfo&song=%2")
            .arg(fTitlePort)
            .arg(QString::fromLatin1(iSong.toPercentEncoding()));
    }
};

KV_DEFINE_CLASS(TRedirectedTitleShoutcastConnection, [](TClassInfoBuilder<TRedirectedTitleShoutcastConnection>&) {})

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

bool WaitUntil(const std::function<bool()>& iCondition, int iTimeoutMs = 20000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

class StreamingEncoderTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        RegisterEncoderEnumerationTables();
        fLogicEngine = MakeOwnedInstanceObject<TLogicEngine>(&fInstance);
        fInstance.SetLogicEngine(fLogicEngine.get());
        // The local playback node, as the encoder module adds it.
        fModule->GetPlaybackRouting()->AddPlaybackNode(QStringLiteral("Encoder"), QString(), QStringLiteral("NOAUDIO"),
                                                       QStringLiteral("Encoder\\Playback device"), 3, ncPlayback,
                                                       {QStringLiteral("Encoder")});
        fEncoder = MakeInstanceObject<TBassStreamingEncoder>(&fInstance);
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        ioConstructors.VirtualMixer = [](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                         iInstance->GetActiveRegionCount(), iRoutingID);
        };
    }

    void TearDown() override
    {
        if (fPlaybackDsp != 0)
            AlChannelRemoveDsp(fEncoder->GetPlaybackMixer()->GetHandle(), fPlaybackDsp);
        if (fEncoder)
            fEncoder->Disconnect();
        fEncoder = nullptr;
        fInstance.SetLogicEngine(nullptr);
        fLogicEngine = {};
        if (fTone != 0)
            AlStreamFree(fTone);
        SourceTestBase::TearDown();
    }

    // A looping sine tone into the first player input.
    void PlayTone(int iFrequency)
    {
        const QString file = MakeTone(QStringLiteral("tone.wav"), 2.0, iFrequency, -6.0);
        fTone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
        ASSERT_NE(fTone, 0u);
        ASSERT_TRUE(AlMixerAddChannel(fEncoder->GetInputMixer(eiPlayer)->GetHandle(), fTone, 0));
    }

    TRef<TIcecastEncoderConnection> AddIcecast(const TIcecastServer& iServer, const QString& iMount,
                                               TBassStreamingFormat iFormat)
    {
        auto connection = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
        connection->SetHostname(QStringLiteral("127.0.0.1"));
        connection->SetPort(iServer.Port());
        connection->SetMount(iMount);
        connection->SetAudioFormat(iFormat);
        connection->SetFieldValue(QStringLiteral("Password"), iServer.SourcePassword());
        connection->SetFieldValue(QStringLiteral("ConnectDelay"), 1);
        connection->SetFieldValue(QStringLiteral("ReconnectDelay"), 1);
        connection->SetFieldValue(QStringLiteral("FetchListenersInterval"), 1);
        fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
        return connection;
    }

    // Decodes 3 s of the mount with ffmpeg; sox's rough frequency of it.
    double StreamFrequency(const QString& iURL)
    {
        const QString wav = Path(QStringLiteral("received.wav"));
        QFile::remove(wav);
        const QString log = RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-i"), iURL,
                                                               QStringLiteral("-t"), QStringLiteral("3"), wav});
        const double frequency = StatValue(SoxStat(wav, true), QStringLiteral("Rough   frequency"));
        if (std::isnan(frequency))
            ADD_FAILURE() << log.toStdString();
        return frequency;
    }

    QString LogText() const
    {
        QString text;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            text += entry.Message + u'\n';
        return text;
    }

    int WarningsContaining(const QString& iText) const
    {
        int count = 0;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            count += entry.Category == lcWarning && entry.Message.contains(iText) ? 1 : 0;
        return count;
    }

    int ErrorsContaining(const QString& iText) const
    {
        int count = 0;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            count += entry.Category == lcError && entry.Message.contains(iText) ? 1 : 0;
        return count;
    }

    // The peak that reaches the "Encoder" node over a quarter second, after
    // a quarter second that lets a change settle.
    float LocalPlaybackPeak()
    {
        if (fPlaybackDsp == 0) {
            fPlaybackDsp = AlChannelSetDsp(
                fEncoder->GetPlaybackMixer()->GetHandle(),
                [](TAlHandle, TAlHandle, float* iSamples, uint32_t iFrames, uint32_t iChannels, void* iUser) {
                    auto* self = static_cast<StreamingEncoderTest*>(iUser);
                    float peak = self->fPlaybackPeak.load();
                    for (size_t i = 0; i < size_t(iFrames) * iChannels; ++i)
                        peak = std::max(peak, std::fabs(iSamples[i]));
                    self->fPlaybackPeak = peak;
                    self->fPlaybackFrames += iFrames;
                },
                this, 0);
        }
        const auto waitFrames = [&] {
            const qint64 until = fPlaybackFrames.load() + fRate / 4;
            EXPECT_TRUE(WaitUntil([&] { return fPlaybackFrames.load() >= until; }));
        };
        waitFrames();
        fPlaybackPeak = 0.0f;
        waitFrames();
        return fPlaybackPeak.load();
    }

    TOwnedInstanceObject<TLogicEngine> fLogicEngine;
    TRef<TBassStreamingEncoder> fEncoder;
    TBassHandle fTone = 0;
    TBassHandle fPlaybackDsp = 0;
    std::atomic<float> fPlaybackPeak{0.0f};
    std::atomic<qint64> fPlaybackFrames{0};
};

} // namespace

TEST(StreamingEncoderCommandLineTest, FormatsFillTheirCommandLines)
{
    RegisterEncoderEnumerationTables();
    const struct
    {
        TBassStreamingFormat Format;
        TAudioMode Mode;
        const char* Options;
        const char* Expected;
    } cases[] = {
        {sfMP3, amMono, "", "lame -m m -a -r -s 44100 -b 128  -"},
        {sfMP3, amJointStereo, "-q 2", "lame -m j -r -s 44100 -b 128 -q 2 -"},
        {sfOggVorbis, amStereo, "", "oggenc -r -R 44100 -m 128 -M 128   -"},
        {sfOpus, amMono, "", "opusenc --raw --raw-bits 16 --raw-rate 44100 --raw-chan 2 --bitrate 128 --downmix-mono  - -"},
        {sfCustom, amStereo, "my-encoder \"a b\"", "my-encoder \"a b\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected);
        EXPECT_EQ(StreamingEncoderCommandLine(c.Format, c.Mode, 44100, 128, QString::fromUtf8(c.Options)),
                  QString::fromUtf8(c.Expected));
    }
    // Started without a shell: quotes group, nothing else is interpreted.
    EXPECT_EQ(StreamingEncoderArguments(QStringLiteral("my-encoder \"a b\" ;rm")),
              (QStringList{QStringLiteral("my-encoder"), QStringLiteral("a b"), QStringLiteral(";rm")}));
}

TEST(FlipBitTest, FrameLengthsOfTheMPEGAudioHeaders)
{
    const struct
    {
        quint32 Header;
        int Length;
    } cases[] = {
        {0xFFFB9064, 417}, // MPEG-1 Layer III, 128 kbit/s, 44.1 kHz
        {0xFFFB9264, 418}, // the same, padded
        {0xFFF39064, 261}, // MPEG-2 Layer III, 80 kbit/s, 22.05 kHz
        {0xFFFF9064, 312}, // MPEG-1 Layer I, 288 kbit/s, 44.1 kHz
        {0xFFFD9064, 522}, // MPEG-1 Layer II, 160 kbit/s, 44.1 kHz
        {0xFFEB9064, 0},   // reserved version
        {0xFFF99064, 0},   // reserved layer
        {0xFFFB0064, 0},   // free bit rate
        {0xFFFBF064, 0},   // bad bit rate
        {0xFFFB9C64, 0},   // reserved sample rate
        {0xFFDB9064, 0},   // no sync
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Header);
        EXPECT_EQ(GetMP3FrameLength(c.Header), c.Length);
    }
}

TEST(FlipBitTest, ATriggerMarksExactlyTheNextFrameAcrossBlockBorders)
{
    // Three frames of 417 bytes; the source sets the copyright bit everywhere.
    QByteArray stream;
    for (int frame = 0; frame < 3; ++frame) {
        QByteArray data(417, '\0');
        data[0] = char(0xFF);
        data[1] = char(0xFB);
        data[2] = char(0x90);
        data[3] = char(0x64 | 0x08);
        // Sync-like bytes inside a frame are skipped, not taken for headers.
        data[100] = char(0xFF);
        data[101] = char(0xFB);
        stream += data;
    }
    TFlipBitState state;
    state.Process(stream.data(), 417);
    state.Trigger();
    state.Trigger();
    // The second header is split over two blocks.
    state.Process(stream.data() + 417, 2);
    state.Process(stream.data() + 419, 417 - 2);
    state.Process(stream.data() + 834, 417);
    EXPECT_EQ(quint8(stream[3]) & 0x08, 0);
    EXPECT_EQ(quint8(stream[417 + 3]) & 0x08, 0x08);
    EXPECT_EQ(quint8(stream[834 + 3]) & 0x08, 0);
    // The frames' other bytes are untouched.
    EXPECT_EQ(quint8(stream[417 + 101]), 0xFBu);
}

TEST(StreamingServerAddressTest, MountsHostsAndStatisticsURLs)
{
    EXPECT_EQ(NormalizedMount(QStringLiteral("live")), QStringLiteral("/live"));
    EXPECT_EQ(NormalizedMount(QStringLiteral("/live")), QStringLiteral("/live"));
    EXPECT_EQ(NormalizedMount(QString()), QStringLiteral("/"));
    EXPECT_EQ(StatisticsHost(QStringLiteral("HTTP://radio.example")), QStringLiteral("radio.example"));
    EXPECT_EQ(StatisticsHost(QStringLiteral("radio.example")), QStringLiteral("radio.example"));
}

TEST_F(StreamingEncoderTest, GraphHasOneChannelSetPerRegionAndStereoMixBuses)
{
    EXPECT_EQ(fEncoder->GetEffectiveRegionCount(), 1);
    EXPECT_EQ(fEncoder->GetMixerAudioSink(emMaster)->GetChannelCount(), 2);
    EXPECT_EQ(fEncoder->GetBusAudioSink(ebStereoMix2)->GetChannelCount(), 2);
    EXPECT_FALSE(fEncoder->GetInputMixer(eiMic));
    EXPECT_TRUE(fEncoder->GetInputMixer(eiHighPriority));
}

// The most regions there are, in stereo: every stage holds them side by
// side, and a tone in the last region reaches the master there alone.
TEST_F(StreamingEncoderTest, TwoHundredFiftyFiveRegionsBuildAndKeepTheirChannels)
{
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("config"))));
    const TRef<TIniFileConfiguration> config = MakeRef<TIniFileConfiguration>(Path(QStringLiteral("config")));
    config->WriteString(QStringLiteral("encoder"), QStringLiteral("General"), QStringLiteral("RegionCount"),
                        QStringLiteral("255"));
    fInstance.SetConfig(config.Get());
    const TRef<TBassStreamingEncoder> encoder = MakeInstanceObject<TBassStreamingEncoder>(&fInstance);
    fInstance.SetConfig(nullptr);
    ASSERT_EQ(encoder->GetEffectiveRegionCount(), 256);
    constexpr int cChannels = 512;
    for (TEncoderMixer mixer : {emMaster, emMasterPreDSP, emPlayerLine, emPlayerLineMic})
        EXPECT_EQ(encoder->GetMixerAudioSink(mixer)->GetChannelCount(), cChannels);
    EXPECT_EQ(encoder->GetBusAudioSink(ebMain)->GetChannelCount(), cChannels);
    EXPECT_EQ(encoder->GetBusAudioSink(ebStereoMix1)->GetChannelCount(), 2);
    EXPECT_EQ(encoder->GetInputMixer(eiPlayer)->GetChannelCount(), cChannels);

    const QString file = MakeTone(QStringLiteral("tone.wav"), 2.0, 440, -6.0);
    fTone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
    ASSERT_NE(fTone, 0u);
    std::vector<float> lastRegion(size_t(cChannels) * 2, 0.0f);
    lastRegion[size_t(cChannels - 2) * 2] = 1.0f;
    lastRegion[size_t(cChannels - 1) * 2 + 1] = 1.0f;
    ASSERT_TRUE(AlMixerAddChannel(encoder->GetInputMixer(eiPlayer)->GetHandle(), fTone, kAlMixerChanMatrix));
    ASSERT_TRUE(AlMixerSetMatrix(fTone, lastRegion.data()));
    struct TPeaks
    {
        std::array<std::atomic<float>, cChannels> Peak{};
        std::atomic<qint64> Frames{0};
    } peaks;
    const TBassHandle master = encoder->GetMixerChannel(emMaster);
    const TBassHandle dsp = AlChannelSetDsp(
        master,
        [](TAlHandle, TAlHandle, float* iSamples, uint32_t iFrames, uint32_t iChannels, void* iUser) {
            auto* self = static_cast<TPeaks*>(iUser);
            for (uint32_t c = 0; c < iChannels && c < cChannels; ++c) {
                float peak = self->Peak[c].load();
                for (uint32_t f = 0; f < iFrames; ++f)
                    peak = std::max(peak, std::fabs(iSamples[size_t(f) * iChannels + c]));
                self->Peak[c] = peak;
            }
            self->Frames += iFrames;
        },
        &peaks, 0);
    ASSERT_NE(dsp, 0u);
    EXPECT_TRUE(WaitUntil([&] { return peaks.Frames.load() > fRate / 2 && peaks.Peak[cChannels - 1].load() > 0.2f; }));
    AlChannelRemoveDsp(master, dsp);
    EXPECT_GT(peaks.Peak[cChannels - 2].load(), 0.2f);
    float elsewhere = 0.0f;
    for (int c = 0; c < cChannels - 2; ++c)
        elsewhere = std::max(elsewhere, peaks.Peak[size_t(c)].load());
    EXPECT_EQ(elsewhere, 0.0f);
    AlMixerRemoveChannel(fTone);
    encoder->Disconnect();
}

TEST_F(StreamingEncoderTest, LocalPlaybackFollowsItsSourceOptionsAndSwitch)
{
    ASSERT_TRUE(fEncoder->GetPlaybackMixer());
    // A tone into the high-priority input: it joins at "Master (Pre-DSP)".
    const QString file = MakeTone(QStringLiteral("tone.wav"), 2.0, 440, -6.0);
    fTone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
    ASSERT_NE(fTone, 0u);
    ASSERT_TRUE(AlMixerAddChannel(fEncoder->GetInputMixer(eiHighPriority)->GetHandle(), fTone, 0));
    EXPECT_GT(LocalPlaybackPeak(), 0.2f);
    fEncoder->SetOptions({eoPreDSPPlayback});
    EXPECT_GT(LocalPlaybackPeak(), 0.2f);
    // "Player + Line" wins over pre-DSP and does not carry that input.
    fEncoder->SetOptions({eoPreDSPPlayback, eoNoMicPlayback});
    EXPECT_LT(LocalPlaybackPeak(), 0.001f);
    fEncoder->SetOptions({});
    EXPECT_GT(LocalPlaybackPeak(), 0.2f);
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER LOCALOUTPUT OFF")));
    EXPECT_LT(LocalPlaybackPeak(), 0.001f);
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER LOCALOUTPUT ON")));
    EXPECT_GT(LocalPlaybackPeak(), 0.2f);
}

TEST_F(StreamingEncoderTest, MasterDSPChainProcessesTheMasterButNotThePreDSPMix)
{
    PlayTone(440);
    const TRef<TAmplificationDSPPlugin> mute = MakeInstanceObject<TAmplificationDSPPlugin>(&fInstance);
    mute->SetParameter(0, -200.0);
    ASSERT_TRUE(fEncoder->GetMixerDSPPlugins(emMaster));
    fEncoder->GetMixerDSPPlugins(emMaster)->Add(mute.Get());
    EXPECT_LT(LocalPlaybackPeak(), 0.001f);
    fEncoder->SetOptions({eoPreDSPPlayback});
    EXPECT_GT(LocalPlaybackPeak(), 0.2f);
    for (TEncoderBus bus : {ebMain, ebStereoMix4})
        EXPECT_TRUE(fEncoder->GetBusDSPPlugins(bus));
    for (TEncoderInput input : {eiPlayer, eiMic, eiAux})
        EXPECT_TRUE(fEncoder->GetInputDSPPlugins(input));
}

TEST_F(StreamingEncoderTest, ListenersParameterFollowsTheConnections)
{
    TParameterValue value;
    ASSERT_TRUE(fLogicEngine->TryGetParameterValue(QStringLiteral("Encoder/Listeners"), value));
    EXPECT_EQ(value.IntegerValue, 0);
    const QList<TParameterInfo> parameters = fLogicEngine->GetParameters();
    const auto info = std::find_if(parameters.begin(), parameters.end(),
                                   [](const TParameterInfo& i) { return i.ID == QLatin1String("Encoder/Listeners"); });
    ASSERT_NE(info, parameters.end());
    EXPECT_EQ(info->Caption, QStringLiteral("Total Listeners"));
    EXPECT_EQ(info->Access, paRead);
    auto local = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(local.Get()));
    local->SetListenersOffset(4);
    EXPECT_TRUE(WaitUntil([&] {
        TParameterValue now;
        return fLogicEngine->TryGetParameterValue(QStringLiteral("Encoder/Listeners"), now) && now.IntegerValue == 4;
    }));
}

TEST_F(StreamingEncoderTest, TextCommandsSwitchInputsAndConnections)
{
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER INPUT MIC ON/OFF")));
    EXPECT_TRUE(fEncoder->GetInputEnabled(eiMic));
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER INPUT MIC ON/OFF")));
    EXPECT_FALSE(fEncoder->GetInputEnabled(eiMic));
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER INPUT NOSUCH ON")));
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER CONNECT")));
    EXPECT_EQ(fEncoder->GetState(), esConnected);
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER CONNECT/DISCONNECT")));
    EXPECT_EQ(fEncoder->GetState(), esDisconnected);
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER LOCALOUTPUT OFF")));
    EXPECT_FALSE(fEncoder->GetLocalOutputEnabled());
    EXPECT_FALSE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER CONNECTION 2 ON ")));
    // No connection 1: the list refuses the number.
    EXPECT_THROW(fEncoder->ExecuteCommand(QStringLiteral("ENCODER CONNECTION 1 ON")), Exception);
    auto local = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(local.Get()));
    EXPECT_TRUE(fEncoder->ExecuteCommand(QStringLiteral("ENCODER CONNECTION 1 ON/OFF")));
    EXPECT_FALSE(local->GetEnabled());
}

TEST_F(StreamingEncoderTest, LocalOutputRefusesAnUnknownDeviceAndPlaysAKnownOne)
{
    auto local = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
    local->SetPlaybackDevice(QStringLiteral("NoSuchDevice"));
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(local.Get()));
    fEncoder->Connect(true);
    EXPECT_NE(local->GetState(), ecsConnected);
    fEncoder->Disconnect();
    local->SetPlaybackDevice(QStringLiteral("NOAUDIO"));
    fEncoder->Connect(true);
    EXPECT_EQ(local->GetState(), ecsConnected);
    fEncoder->Disconnect();
    EXPECT_EQ(local->GetState(), ecsDisconnected);
}

// What a DSP procedure saw of a channel, into room reserved beforehand.
struct TCapture
{
    explicit TCapture(size_t iFloats) : Samples(iFloats) {}
    static void Procedure(TAlHandle, TAlHandle, float* iSamples, uint32_t iFrames, uint32_t iChannels, void* iUser)
    {
        auto* self = static_cast<TCapture*>(iUser);
        const size_t count = size_t(iFrames) * iChannels;
        const size_t used = self->Used.load();
        const size_t room = self->Samples.size() - used;
        std::copy_n(iSamples, std::min(count, room), self->Samples.begin() + qint64(used));
        self->Used = used + std::min(count, room);
    }
    std::vector<float> Samples;
    std::atomic<size_t> Used{0};
};

TEST_F(StreamingEncoderTest, LocalOutputPlaysTheBusSampleExactOnTheNoAudioDevice)
{
    // Noise, so that no shift of the stream matches by chance.
    const QString file = Path(QStringLiteral("noise.wav"));
    RunTool(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(fRate), QStringLiteral("-c"),
                                    QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), file,
                                    QStringLiteral("synth"), QStringLiteral("3"), QStringLiteral("whitenoise"),
                                    QStringLiteral("gain"), QStringLiteral("-6")});
    fTone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
    ASSERT_NE(fTone, 0u);
    ASSERT_TRUE(AlMixerAddChannel(fEncoder->GetInputMixer(eiPlayer)->GetHandle(), fTone, 0));

    const size_t floats = size_t(fRate) * 2 * 8;
    TCapture bus(floats);
    TCapture device(floats);
    const TBassHandle busHandle = fEncoder->GetBusAudioSink(ebMain)->GetHandle();
    const TBassHandle deviceHandle = GetBassAudioModule(&fInstance)->GetNoAudioMixer()->GetHandle();
    const TBassHandle busDsp = AlChannelSetDsp(busHandle, &TCapture::Procedure, &bus, 0);
    ASSERT_NE(busDsp, 0u);
    // The local playback of the master plays on the same device: silenced, the device has the connection alone.
    fEncoder->SetLocalOutputEnabled(false);
    auto local = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
    local->SetPlaybackDevice(QStringLiteral("NOAUDIO"));
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(local.Get()));
    fEncoder->Connect(true);
    ASSERT_EQ(local->GetState(), ecsConnected);
    const TBassHandle deviceDsp = AlChannelSetDsp(deviceHandle, &TCapture::Procedure, &device, 0);
    ASSERT_NE(deviceDsp, 0u);
    // Three seconds on the device: the bus has run longer.
    EXPECT_TRUE(WaitUntil([&] { return device.Used.load() >= size_t(fRate) * 2 * 3; }));
    AlChannelRemoveDsp(deviceHandle, deviceDsp);
    AlChannelRemoveDsp(busHandle, busDsp);
    fEncoder->Disconnect();

    const size_t deviceUsed = device.Used.load();
    const size_t busUsed = bus.Used.load();
    // The device's sound from half a second after its first (changes of the
    // graph have settled), then where the bus played it.
    size_t first = 0;
    while (first < deviceUsed && device.Samples[first] == 0.0f)
        ++first;
    first -= first % 2;
    first += size_t(fRate);
    const size_t window = size_t(fRate) / 10 * 2;
    ASSERT_LT(first + window, deviceUsed);
    std::optional<size_t> offset;
    for (size_t at = 0; at + window <= busUsed && !offset; at += 2)
        if (std::equal(device.Samples.begin() + qint64(first), device.Samples.begin() + qint64(first + window),
                       bus.Samples.begin() + qint64(at)))
            offset = at;
    ASSERT_TRUE(offset) << "the device never played the bus's samples";
    // From there on every sample is the bus's, none lost, doubled or changed.
    const size_t compared = std::min(deviceUsed - first, busUsed - *offset);
    EXPECT_GE(compared, size_t(fRate) * 2 * 2);
    size_t differing = 0;
    for (size_t i = 0; i < compared; ++i)
        differing += device.Samples[first + i] != bus.Samples[*offset + i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}

TEST_F(StreamingEncoderTest, AircheckRecordsTheBusWithACueSheetIntoFoldersOfItsFormat)
{
    PlayTone(1000);
    auto aircheck = MakeInstanceObject<TAircheckEncoderConnection>(&fInstance);
    aircheck->SetDirectory(Path(QStringLiteral("air")));
    // A folder part of the format is made; what an expansion puts in stays inside its part.
    aircheck->SetFilenameFormat(QStringLiteral("shows/%Y/Aircheck-%h%m%s"));
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(aircheck->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effWAV16);
    aircheck->SetCueSheetEnabled(true);
    aircheck->SetCueSheetItemTypes({pitMusic});
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(aircheck.Get()));
    fEncoder->Connect(true);
    ASSERT_EQ(aircheck->GetState(), ecsConnected) << LogText().toStdString();
    const QString file = aircheck->GetCurrentFilename();
    EXPECT_TRUE(file.startsWith(Path(QStringLiteral("air/shows/%1/Aircheck-")).arg(QDate::currentDate().year())))
        << file.toStdString();
    EXPECT_TRUE(file.endsWith(QStringLiteral(".wav")));

    TLoggingEventAndStats record;
    record.Event.Scope = lsoOnStart;
    record.Event.Item = fInstance.GetFactory()->CreateDummyPlaylistItem();
    record.Event.Item->SetTitle(QStringLiteral("Morning Tune"));
    record.Event.Item->SetItemType(pitMusic);
    ASSERT_TRUE(fInstance.GetMessageDispatcher()->PostMessage(aircheck->GetMessageHandle(), 0, MSG_LOG_EVENT,
                                                              TDataWrapper<TLoggingEventAndStats>::Create(record)));
    const QString cue = file + QStringLiteral(".cue");
    ASSERT_TRUE(WaitUntil([&] { return QFile::exists(cue) && ReadFileBytes(cue).contains("TRACK 01"); }));
    EXPECT_TRUE(WaitUntil([&] { return fEncoder->GetConnections()->GetItem(0)->GetState() == ecsConnected; }));
    const QByteArray sheet = ReadFileBytes(cue);
    EXPECT_TRUE(sheet.startsWith("FILE \"" + QFileInfo(file).fileName().toUtf8() + "\" WAVE\r\n")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains("    TITLE \"Morning Tune\"\r\n"));
    EXPECT_FALSE(sheet.contains("REM")) << "the aircheck's entries carry no item type";
    // A second of the tone more (not a measurement: sox wants enough of it).
    std::this_thread::sleep_for(std::chrono::seconds(1));
    fEncoder->Disconnect();
    EXPECT_EQ(aircheck->GetState(), ecsDisconnected);
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_NEAR(StatValue(SoxStat(file, true), QStringLiteral("Rough   frequency")), 1000.0, 50.0);
    EXPECT_TRUE(LogText().contains(QStringLiteral("Encoding into ") + file));
    EXPECT_EQ(TAircheckEncoderConnection::SafeFilenamePart(QStringLiteral("a/b\\c\nd")), QStringLiteral("a_b_c_d"));
    EXPECT_EQ(TAircheckEncoderConnection::SafeFilenamePart(QStringLiteral("..")), QString());
}

TEST_F(StreamingEncoderTest, AnAircheckEncoderThatEndsAtOnceEndsTheRecording)
{
    PlayTone(1000);
    auto aircheck = MakeInstanceObject<TAircheckEncoderConnection>(&fInstance);
    aircheck->SetDirectory(Path(QStringLiteral("air")));
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(aircheck->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effCustom);
    settings->SetEncoderOptions(QStringLiteral("false"));
    settings->SetFileExtension(QStringLiteral("mp3"));
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(aircheck.Get()));
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return ErrorsContaining(QStringLiteral("Aircheck: Encoder process died")) == 1; }))
        << LogText().toStdString();
    // Ended, not restarted.
    EXPECT_TRUE(aircheck->GetCurrentFilename().isEmpty());
    EXPECT_EQ(ErrorsContaining(QStringLiteral("Aircheck: Encoder process died")), 1);
    fEncoder->Disconnect();
}

TEST_F(StreamingEncoderTest, AnAircheckOnAFullDiskKeepsTryingUntilThereIsRoomAgain)
{
    TSmallTmpfs disk(1024);
    if (!disk.IsMounted())
        GTEST_SKIP() << disk.Reason();
    disk.Fill();
    PlayTone(1000);
    auto aircheck = MakeInstanceObject<TAircheckEncoderConnection>(&fInstance);
    aircheck->SetDirectory(disk.FilePath(QStringLiteral("air")));
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(aircheck->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effWAV16);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(aircheck.Get()));
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return ErrorsContaining(QStringLiteral("Aircheck: no room to record in")) == 1; }))
        << LogText().toStdString();
    EXPECT_EQ(aircheck->GetState(), ecsConnected);
    EXPECT_EQ(ErrorsContaining(QStringLiteral("Encoder process died")), 0);
    // Room again: the next try records.
    ASSERT_TRUE(QFile::remove(disk.FilePath(QStringLiteral("filler"))));
    QString file;
    ASSERT_TRUE(WaitUntil([&] {
        file = aircheck->GetCurrentFilename();
        return !file.isEmpty() && QFileInfo(file).dir().entryList({QStringLiteral(".*.part-*")}, QDir::Hidden | QDir::Files).size() == 1 &&
               QFileInfo(QFileInfo(file).dir().filePath(QFileInfo(file).dir().entryList({QStringLiteral(".*.part-*")}, QDir::Hidden | QDir::Files).value(0))).size() > 96000;
    }, 30000)) << LogText().toStdString();
    fEncoder->Disconnect();
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_NEAR(StatValue(SoxStat(file, true), QStringLiteral("Rough   frequency")), 1000.0, 50.0);
    EXPECT_EQ(ErrorsContaining(QStringLiteral("Aircheck: no room to record in")), 1) << "logged once per outage";
}

TEST_F(StreamingEncoderTest, AnAircheckWhoseFolderIsRemovedStartsANewFileThere)
{
    PlayTone(1000);
    auto aircheck = MakeInstanceObject<TAircheckEncoderConnection>(&fInstance);
    aircheck->SetDirectory(Path(QStringLiteral("gone/air")));
    aircheck->SetFilenameFormat(QStringLiteral("day"));
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(aircheck->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effWAV16);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(aircheck.Get()));
    fEncoder->Connect(true);
    ASSERT_EQ(aircheck->GetState(), ecsConnected) << LogText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return aircheck->GetRecordedSeconds() > 0.3; }));
    ASSERT_TRUE(QDir(Path(QStringLiteral("gone"))).removeRecursively());
    // Noticed, logged once, and a new file in the folder made again.
    ASSERT_TRUE(WaitUntil([&] { return ErrorsContaining(QStringLiteral("Aircheck: no room to record in")) == 1; }, 30000))
        << LogText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return aircheck->GetRecordedSeconds() > 0.5 && QDir(Path(QStringLiteral("gone/air"))).exists(); },
                          30000))
        << LogText().toStdString();
    const QString file = aircheck->GetCurrentFilename();
    fEncoder->Disconnect();
    EXPECT_EQ(file, Path(QStringLiteral("gone/air/day.wav")));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_NEAR(StatValue(SoxStat(file, true), QStringLiteral("Rough   frequency")), 1000.0, 50.0);
    EXPECT_EQ(ErrorsContaining(QStringLiteral("Encoder process died")), 0);
}

TEST_F(StreamingEncoderTest, AnAircheckConnectionStoresItsFileFormatWithItsOwnKeys)
{
    auto stored = MakeInstanceObject<TAircheckEncoderConnection>(&fInstance);
    EXPECT_EQ(stored->GetDirectory(), fInstance.GetRootFolder() + QStringLiteral("Aircheck"));
    EXPECT_EQ(stored->GetCaption(), QStringLiteral("Record to file"));
    stored->SetDirectory(QStringLiteral("/srv/air"));
    stored->SetSplitDuration(60);
    stored->SetCueSheetEnabled(true);
    stored->SetCueSheetItemTypes({pitMusic, pitNews});
    auto* settings = dynamic_cast<TBassFileEncoderSettings*>(stored->GetEncoderSettings().Get());
    ASSERT_NE(settings, nullptr);
    settings->SetAudioFormat(effFLAC);
    const TRef<IConfigValues> config = stored->GetConfig();
    auto loaded = MakeInstanceObject<TAircheckEncoderConnection>(&fInstance);
    loaded->SetConfig(config.Get());
    EXPECT_EQ(loaded->GetDirectory(), QStringLiteral("/srv/air"));
    EXPECT_EQ(loaded->GetSplitDuration(), 60);
    EXPECT_TRUE(loaded->GetCueSheetEnabled());
    EXPECT_EQ(loaded->GetCueSheetItemTypes(), (TPlaylistItemTypes{pitMusic, pitNews}));
    EXPECT_EQ(loaded->GetEncoderSettings()->GetAudioFormat(), effFLAC);
}

// A connection's section holds its caption and what was changed, nothing
// at its default; a Regions text with a part that is no number is empty.
TEST_F(StreamingEncoderTest, AConnectionStoresOnlyWhatDiffersFromItsDefaults)
{
    const auto names = [](const TRef<IConfigValues>& iConfig) {
        QStringList result;
        for (int index = 0; index < iConfig->GetCount(); ++index)
            result << iConfig->GetName(index);
        result.sort();
        return result;
    };
    auto connection = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
    EXPECT_EQ(names(connection->GetConfig()), QStringList{QStringLiteral("CustomCaption")});

    connection->SetEnabled(false);
    connection->SetBus(ebStereoMix1);
    connection->SetPort(9000);
    TSetOfByte regions;
    regions.set(0).set(2);
    connection->SetRegions(regions);
    const TRef<IConfigValues> changed = connection->GetConfig();
    EXPECT_EQ(names(changed), (QStringList{QStringLiteral("Bus"), QStringLiteral("CustomCaption"), QStringLiteral("Enabled"),
                                           QStringLiteral("Port"), QStringLiteral("Regions")}));
    auto loaded = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
    loaded->SetConfig(changed.Get());
    EXPECT_FALSE(loaded->GetEnabled());
    EXPECT_EQ(loaded->GetBus(), ebStereoMix1);
    EXPECT_EQ(loaded->GetPort(), 9000);
    EXPECT_EQ(loaded->GetRegions(), regions);
    EXPECT_EQ(loaded->GetSamplerate(), 0);

    changed->WriteString(QStringLiteral("Regions"), QStringLiteral("0, x"));
    loaded->SetConfig(changed.Get());
    EXPECT_TRUE(loaded->GetRegions().none());

    // The contact fields, set through the connection's interface.
    IBassEncEncoderConnection* contacts = connection.Get();
    contacts->SetAIM(QStringLiteral("aim-name"));
    contacts->SetIRC(QStringLiteral("#station"));
    contacts->SetICQ(QStringLiteral("123456"));
    const TRef<IConfigValues> withContacts = connection->GetConfig();
    for (const char* key : {"AIM", "IRC", "ICQ"})
        EXPECT_TRUE(names(withContacts).contains(QLatin1String(key))) << key;
    auto reloaded = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
    reloaded->SetConfig(withContacts.Get());
    EXPECT_EQ(reloaded->GetAIM(), QStringLiteral("aim-name"));
    EXPECT_EQ(reloaded->GetIRC(), QStringLiteral("#station"));
    EXPECT_EQ(reloaded->GetICQ(), QStringLiteral("123456"));
}

TEST_F(StreamingEncoderTest, MissingEncoderProgramIsAClearError)
{
    TIcecastServer server;
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    auto connection = AddIcecast(server, QStringLiteral("/custom"), sfCustom);
    connection->SetEncoderOptions(QStringLiteral("kv-no-such-encoder -"));
    connection->SetMimeType(QStringLiteral("audio/mpeg"));
    fEncoder->Connect(true);
    // The attempts fail with the program named, and are tried again; the
    // state never claims a connection.
    EXPECT_TRUE(WaitUntil([&] { return ErrorsContaining(QStringLiteral("kv-no-such-encoder missing?")) >= 2; }));
    // Between two attempts it may stand in its error state for a moment.
    const TEncoderConnectionState state = connection->GetState();
    EXPECT_TRUE(state == ecsConnecting || state == ecsError) << int(state);
    EXPECT_FALSE(server.HasMount(QStringLiteral("/custom")));
}

TEST_F(StreamingEncoderTest, BusStreamsToIcecastInEachFormat)
{
    TIcecastServer server;
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    PlayTone(1000);
    const struct
    {
        TBassStreamingFormat Format;
        const char* Mount;
    } cases[] = {{sfMP3, "live.mp3"}, {sfOggVorbis, "/live.ogg"}, {sfOpus, "/live.opus"}};
    QList<TRef<TIcecastEncoderConnection>> connections;
    for (const auto& c : cases)
        connections.append(AddIcecast(server, QString::fromLatin1(c.Mount), c.Format));
    fEncoder->Connect(true);
    for (int index = 0; index < connections.size(); ++index) {
        SCOPED_TRACE(cases[index].Mount);
        const QString mount = NormalizedMount(QString::fromLatin1(cases[index].Mount));
        ASSERT_TRUE(WaitUntil([&] { return connections[index]->GetState() == ecsConnected && server.HasMount(mount); }));
        EXPECT_NEAR(StreamFrequency(server.URL(mount)), 1000.0, 50.0);
    }
}

TEST_F(StreamingEncoderTest, BusStreamsToAShoutcastVersion1Source)
{
    TIcecastServer server;
    server.SetShoutcastMount(QStringLiteral("/shout"));
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    PlayTone(1000);
    auto connection = MakeInstanceObject<TShoutcastEncoderConnection>(&fInstance);
    connection->SetHostname(QStringLiteral("127.0.0.1"));
    connection->SetPort(server.Port());
    connection->SetAudioFormat(sfMP3);
    connection->SetFieldValue(QStringLiteral("Password"), server.SourcePassword());
    connection->SetFieldValue(QStringLiteral("ConnectDelay"), 1);
    connection->SetFieldValue(QStringLiteral("ReconnectDelay"), 1);
    connection->SetTitleUpdateDelay(0);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected && server.HasMount(QStringLiteral("/shout")); }))
        << LogText().toStdString();
    EXPECT_NEAR(StreamFrequency(server.URL(QStringLiteral("/shout"))), 1000.0, 50.0);
    // The version 1 title goes through the ICY source's own update request.
    connection->SetStreamTitle(QStringLiteral("Artist - Song"), true);
    EXPECT_TRUE(WaitUntil([&] {
        return server.Get(QStringLiteral("/status-json.xsl"), false).contains("Artist - Song");
    }));
}

TEST_F(StreamingEncoderTest, ASlowVersion1TitleServerDoesNotHoldTheConnection)
{
    TIcecastServer server;
    server.SetShoutcastMount(QStringLiteral("/shout"));
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    TSlowTitleServer titles;
    ASSERT_NE(titles.Port(), 0);
    PlayTone(1000);
    auto connection = MakeInstanceObject<TRedirectedTitleShoutcastConnection>(&fInstance);
    connection->fTitlePort = titles.Port();
    connection->SetHostname(QStringLiteral("127.0.0.1"));
    connection->SetPort(server.Port());
    connection->SetAudioFormat(sfMP3);
    connection->SetFieldValue(QStringLiteral("Password"), server.SourcePassword());
    connection->SetFieldValue(QStringLiteral("ConnectDelay"), 1);
    connection->SetTitleUpdateDelay(0);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected; })) << LogText().toStdString();

    connection->SetStreamTitle(QStringLiteral("Slow Song"), true);
    ASSERT_TRUE(WaitUntil([&] { return titles.HasRequest(); }));
    // While the server holds its answer, the connection and the encoder
    // answer: had the request the lock, these calls would wait until its
    // client gave up.
    EXPECT_EQ(connection->GetState(), ecsConnected);
    connection->SetTitleUpdateDelay(2);
    EXPECT_EQ(connection->GetTitleUpdateDelay(), 2);
    EXPECT_GE(fEncoder->GetListeners(), 0);
    EXPECT_FALSE(connection->GetCaption().isEmpty());
    EXPECT_FALSE(titles.ClientGaveUp());
    EXPECT_TRUE(connection->GetSentTitle().isEmpty());
    titles.Release();
    ASSERT_TRUE(WaitUntil([&] { return titles.Answered(); }));
    // The title counts as sent once its server took it.
    EXPECT_TRUE(WaitUntil([&] { return connection->GetSentTitle() == QStringLiteral("Slow Song"); }));
    fEncoder->Disconnect();
}

TEST_F(StreamingEncoderTest, TitlesListenersAndReconnect)
{
    TIcecastServer server;
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    PlayTone(440);
    auto connection = AddIcecast(server, QStringLiteral("/live"), sfMP3);
    connection->SetTitleUpdateDelay(1);
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected && server.HasMount(QStringLiteral("/live")); }));

    // A delayed title; control characters never reach the request.
    connection->SetStreamTitle(QStringLiteral("Artist - Song\r\nX-Injected: 1"), false);
    ASSERT_TRUE(WaitUntil([&] {
        return server.Get(QStringLiteral("/status-json.xsl"), false).contains("Artist - Song  X-Injected: 1");
    }));

    // An item start of the play log becomes the title by LogFormat, after the delay.
    connection->SetFieldValue(QStringLiteral("LogFormat"), QStringLiteral("Now: %b"));
    TLoggingEventAndStats record;
    record.Event.Scope = lsoOnStart;
    record.Event.Item = fInstance.GetFactory()->CreateDummyPlaylistItem();
    record.Event.Item->SetTitle(QStringLiteral("Morning Tune"));
    ASSERT_TRUE(fInstance.GetMessageDispatcher()->PostMessage(connection->GetMessageHandle(), 0, MSG_LOG_EVENT,
                                                              TDataWrapper<TLoggingEventAndStats>::Create(record)));
    ASSERT_TRUE(WaitUntil([&] {
        return server.Get(QStringLiteral("/status-json.xsl"), false).contains("Now: Morning Tune");
    }));

    QProcess first;
    QProcess second;
    for (QProcess* listener : {&first, &second})
        listener->start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                                 server.URL(QStringLiteral("/live"))});
    EXPECT_TRUE(WaitUntil([&] { return connection->GetListeners() == 2; }));
    EXPECT_TRUE(WaitUntil([&] {
        return fEncoder->GetListeners() == 2;
    }));
    for (QProcess* listener : {&first, &second}) {
        listener->kill();
        listener->waitForFinished(5000);
    }

    // A server restarted on its port gets the stream again, with the last title.
    ASSERT_TRUE(server.Restart()) << server.LastError().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected && server.HasMount(QStringLiteral("/live")); }, 30000));
    EXPECT_TRUE(WaitUntil([&] {
        return server.Get(QStringLiteral("/status-json.xsl"), false).contains("Now: Morning Tune");
    }));
    fEncoder->Disconnect();
    EXPECT_EQ(connection->GetState(), ecsDisconnected);
    EXPECT_TRUE(WaitUntil([&] { return !server.HasMount(QStringLiteral("/live")); }));
    // No encoder program is left behind.
    EXPECT_TRUE(WaitUntil([&] {
        return RunTool(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(QCoreApplication::applicationPid()),
                                                 QStringLiteral("-x"), QStringLiteral("lame")})
            .trimmed()
            .isEmpty();
    }));
}

// Shrinks the send buffer of this process's sockets connected to iPort on
// 127.0.0.1: a loopback socket would otherwise take megabytes before a
// stalled peer shows.
int ShrinkSendBuffersTo(int iPort)
{
    int shrunk = 0;
    for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System)) {
        bool ok = false;
        const int fd = name.toInt(&ok);
        if (!ok)
            continue;
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) != 0 || peer.sin_family != AF_INET ||
            ntohs(peer.sin_port) != iPort || peer.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
            continue;
        const int size = 4096;
        if (setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) == 0)
            ++shrunk;
    }
    return shrunk;
}

TEST_F(StreamingEncoderTest, AServerThatStopsReadingIsAWriteTimeoutAndTheCastComesBack)
{
    TIcecastServer icecast;
    ASSERT_TRUE(icecast.Start()) << icecast.LastError().toStdString();
    // The first connection stops being read after a little of the stream;
    // the next ones reach the server.
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("stall"), QString::number(icecast.Port()), QString(), 1))
        << server.Error().toStdString();
    PlayTone(1000);
    auto connection = AddIcecast(icecast, QStringLiteral("/live"), sfMP3);
    connection->SetPort(server.Port());
    connection->SetBitrate(320);
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected; }, 60000)) << LogText().toStdString();
    ASSERT_GE(ShrinkSendBuffersTo(server.Port()), 1);
    ASSERT_TRUE(WaitUntil([&] { return server.Stalled() == 1; }, 60000)) << LogText().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return WarningsContaining(QStringLiteral("Encoder write timeout")) == 1; }, 60000))
        << LogText().toStdString();
    EXPECT_EQ(WarningsContaining(QStringLiteral("Encoder connection died")), 0) << LogText().toStdString();
    EXPECT_EQ(WarningsContaining(QStringLiteral("Encoder queue overflow")), 0) << LogText().toStdString();
    // The connect thread finds the cast gone and connects again.
    EXPECT_TRUE(WaitUntil([&] { return LogText().count(QStringLiteral("Encoder established connection")) >= 2; }, 60000))
        << LogText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected && icecast.HasMount(QStringLiteral("/live")); },
                          60000))
        << LogText().toStdString();
}

// The output of an encoder stage tells why it refuses a block (a cast's
// server gone, one that took nothing for too long, a send queue over its
// limit): the stage ends and reports that status, not a general failure.
TEST_F(StreamingEncoderTest, AnOutputThatRefusesABlockEndsTheStageWithItsStatus)
{
    PlayTone(1000);
    // A connection that only counts listeners: its bus audio runs, no cast takes it.
    auto connection = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
    connection->SetHostname(QStringLiteral("127.0.0.1"));
    connection->SetFieldValue(QStringLiteral("NoStreaming"), true);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected && connection->GetDownmix() != 0; }))
        << LogText().toStdString();
    for (const int status : {TBassStreamEncoder::cNotifyOutputDied, TBassStreamEncoder::cNotifyWriteTimeout,
                             TBassStreamEncoder::cNotifyQueueOverflow}) {
        SCOPED_TRACE(status);
        std::atomic<int> blocks{0};
        std::atomic<int> notified{0};
        TBassStreamEncoder stage(
            {QStringLiteral("cat")}, QStringLiteral("cat"), connection->GetDownmix(),
            [&](const char*, qint64) { return ++blocks >= 3 ? status : TBassStreamEncoder::cOutputTaken; },
            [&](int iStatus) { notified = iStatus; });
        ASSERT_TRUE(WaitUntil([&] { return notified.load() != 0; }, 30000));
        EXPECT_EQ(notified.load(), status);
        EXPECT_FALSE(stage.IsActive());
        EXPECT_GT(stage.GetOutputBytes(), 0);
        // Nothing more reaches the output once it has refused.
        EXPECT_EQ(blocks.load(), 3);
    }
}

TEST(EncoderNotifyTest, EachStageStatusHasItsWarning)
{
    const std::pair<int, const char*> cases[] = {
        {TBassStreamEncoder::cNotifyEncoderDied, "Encoder process died"},
        {TBassStreamEncoder::cNotifyOutputDied, "Encoder connection died"},
        {TBassStreamEncoder::cNotifyWriteTimeout, "Encoder write timeout"},
        {TBassStreamEncoder::cNotifyQueueOverflow, "Encoder queue overflow"},
        {0, ""},
        {3, ""},
        {0x10002, ""},
    };
    for (const auto& [status, text] : cases)
        EXPECT_EQ(EncoderNotifyText(status), QString::fromLatin1(text)) << status;
}

TEST(CastSendWatchTest, TellsAStalledServerFromASlowOneAndAGoingOne)
{
    using namespace std::chrono_literals;
    struct TStep
    {
        qint64 Length;
        qint64 Queued;
        int AtMs;
    };
    struct TCase
    {
        const char* Name;
        std::vector<TStep> Steps;
        TCastSendWatch::TVerdict Expected;
    };
    constexpr qint64 cMax = 512 * 1024;
    // Steps of 4000 bytes every 250 ms (16 kB/s) for iSeconds; iTaken of each
    // step leaves the queue, which starts at iStart.
    const auto steady = [](int iSeconds, qint64 iTaken, qint64 iStart = 0) {
        std::vector<TStep> steps;
        qint64 queued = iStart;
        for (int t = 0; t <= iSeconds * 1000; t += 250) {
            queued = std::max<qint64>(0, queued + 4000 - iTaken);
            steps.push_back({4000, queued, t});
        }
        return steps;
    };
    // A format layer that holds back up to an Ogg page: what leaves the
    // queue swings, but the queue never empties and nothing really goes.
    std::vector<TStep> swinging;
    qint64 handed = 0;
    for (int t = 0, i = 0; t <= 8000; t += 250, ++i) {
        handed += 4000;
        swinging.push_back({4000, 200000 + handed - (i % 2 == 1 ? 60000 : 0), t});
    }
    const TCase cases[] = {
        {"a server that takes everything", steady(60, 4000), TCastSendWatch::cvGoing},
        {"a server that takes nothing any more", steady(8, 0), TCastSendWatch::cvWriteTimeout},
        {"a server that takes nothing, not yet for long", steady(4, 0), TCastSendWatch::cvGoing},
        {"a server that takes too little", steady(40, 3000, 400000), TCastSendWatch::cvQueueOverflow},
        {"a server that takes too little, under the limit", steady(20, 3000), TCastSendWatch::cvGoing},
        {"a queue over its limit at once", {{4000, cMax + 1, 0}}, TCastSendWatch::cvQueueOverflow},
        {"a held-back page that is no progress", swinging, TCastSendWatch::cvWriteTimeout},
    };
    for (const TCase& c : cases) {
        TCastSendWatch watch(cMax, 5s);
        const auto start = TCastSendWatch::TClock::time_point() + 1h;
        TCastSendWatch::TVerdict verdict = TCastSendWatch::cvGoing;
        for (const TStep& step : c.Steps) {
            verdict = watch.Check(step.Length, step.Queued, start + std::chrono::milliseconds(step.AtMs));
            if (verdict != TCastSendWatch::cvGoing)
                break;
        }
        EXPECT_EQ(verdict, c.Expected) << c.Name;
    }
}

TEST_F(StreamingEncoderTest, WrongPasswordKeepsTryingAtItsDelay)
{
    TIcecastServer server;
    ASSERT_TRUE(server.Start()) << server.LastError().toStdString();
    auto connection = AddIcecast(server, QStringLiteral("/live"), sfMP3);
    connection->SetFieldValue(QStringLiteral("Password"), QStringLiteral("kvWrongPw1"));
    fEncoder->Connect(true);
    EXPECT_TRUE(WaitUntil([&] { return ErrorsContaining(QStringLiteral("Error connecting to streaming server")) >= 2; }));
    EXPECT_EQ(connection->GetState(), ecsConnecting);
    EXPECT_FALSE(server.HasMount(QStringLiteral("/live")));
    // A refused attempt keeps no socket.
    const int descriptors = OpenDescriptors();
    EXPECT_TRUE(WaitUntil([&] { return ErrorsContaining(QStringLiteral("Error connecting to streaming server")) >= 5; }));
    EXPECT_LE(OpenDescriptors(), descriptors);
    // No password in any entry.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("kvWrongPw1")) || entry.Message.contains(server.SourcePassword()))
            << entry.Message.toStdString();
}

TEST_F(StreamingEncoderTest, GarbageAnswersFailTheAttemptAndTheStreamComesOnceTheServerAnswers)
{
    TIcecastServer icecast;
    ASSERT_TRUE(icecast.Start()) << icecast.LastError().toStdString();
    // The first two connections get a few bytes with no line end and a close;
    // the others reach the real server.
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("proxy"), QString::number(icecast.Port()), QString(), 2))
        << server.Error().toStdString();
    PlayTone(1000);
    auto connection = AddIcecast(icecast, QStringLiteral("/live"), sfMP3);
    connection->SetPort(server.Port());
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected && icecast.HasMount(QStringLiteral("/live")); },
                          60000))
        << LogText().toStdString();
    EXPECT_GE(ErrorsContaining(QStringLiteral("Error connecting to streaming server")), 2) << LogText().toStdString();
    EXPECT_NEAR(StreamFrequency(icecast.URL(QStringLiteral("/live"))), 1000.0, 50.0);
}

TEST_F(StreamingEncoderTest, StoppingAConnectionThatWaitsForAGarbageAnswerDoesNotWaitForTheServer)
{
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("proxy"), QStringLiteral("1"), QString(), 1000000))
        << server.Error().toStdString();
    PlayTone(1000);
    auto connection = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
    connection->SetHostname(QStringLiteral("127.0.0.1"));
    connection->SetPort(server.Port());
    connection->SetFieldValue(QStringLiteral("Password"), QStringLiteral("kvAnything1"));
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() >= 1; }));
    // The attempt is under way (the server answered and closed). Taking the
    // connection away ends it: its threads stop, however the attempt stands.
    fEncoder->Disconnect();
    fEncoder->GetConnections()->Clear();
    connection = nullptr;
    EXPECT_EQ(fEncoder->GetConnections()->GetCount(), 0);
}

TEST_F(StreamingEncoderTest, ASlowIcecastTitleRequestHoldsNeitherTheConnectionNorTheEncoder)
{
    TIcecastServer icecast;
    ASSERT_TRUE(icecast.Start()) << icecast.LastError().toStdString();
    // Passes everything on, but holds the title request until released.
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("slowadmin"), QString::number(icecast.Port()))) << server.Error().toStdString();
    PlayTone(1000);
    auto connection = AddIcecast(icecast, QStringLiteral("/live"), sfMP3);
    connection->SetPort(server.Port());
    connection->SetTitleUpdateDelay(0);
    fEncoder->Connect(true);
    ASSERT_TRUE(WaitUntil([&] { return connection->GetState() == ecsConnected; })) << LogText().toStdString();

    connection->SetStreamTitle(QStringLiteral("Slow Song"), true);
    ASSERT_TRUE(WaitUntil([&] { return server.Held(); }));
    // While the server holds the answer, the connection and the encoder
    // answer at once: had the request the lock, these calls would wait
    // until the server gave up holding it.
    EXPECT_EQ(connection->GetState(), ecsConnected);
    EXPECT_EQ(fEncoder->GetConnections()->GetCount(), 1);
    EXPECT_GE(fEncoder->GetListeners(), 0);
    EXPECT_FALSE(connection->GetCaption().isEmpty());
    EXPECT_TRUE(connection->GetSentTitle().isEmpty());
    EXPECT_EQ(server.Released(), QString());
    server.Release();
    EXPECT_TRUE(WaitUntil([&] { return server.Released() == QStringLiteral("asked"); }));
    EXPECT_TRUE(WaitUntil([&] { return connection->GetSentTitle() == QStringLiteral("Slow Song"); }));
    EXPECT_TRUE(WaitUntil([&] {
        return icecast.Get(QStringLiteral("/status-json.xsl"), false).contains("Slow Song");
    }));
}

TEST_F(StreamingEncoderTest, APlayerAsksWhetherAnInputIsMutedWithoutWaitingForTheEncoder)
{
    // A player asks while it holds its playlist's lock; the encoder's
    // connections hold the encoder's lock while they read the items of
    // their log events. Waiting here closed that cycle: the playout stood still.
    const TRef<IAudioSinkProvider> provider = fEncoder->GetInputAudioSinkProvider(eiPlayer);
    ASSERT_TRUE(provider);
    std::promise<void> locked;
    std::promise<void> release;
    std::thread holder([&] {
        fEncoder->BeginUpdate();
        locked.set_value();
        release.get_future().wait();
        fEncoder->EndUpdate();
    });
    locked.get_future().wait();
    auto asked = std::async(std::launch::async, [&] { return provider->IsMuted(); });
    const bool answered = asked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    release.set_value();
    holder.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(asked.get());
}

TEST_F(StreamingEncoderTest, InternalServerServesTwoListenersAtOnce)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    PlayTone(1000);
    auto connection = MakeInstanceObject<TInternalServerEncoderConnection>(&fInstance);
    connection->SetHostname(QStringLiteral("127.0.0.1"));
    connection->SetPort(port);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
    fEncoder->Connect(true);
    ASSERT_EQ(connection->GetState(), ecsConnected);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);
    QProcess other;
    other.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
    EXPECT_TRUE(WaitUntil([&] { return connection->GetClientCount() == 1; }));
    // The second listener decodes the tone while the first is served.
    EXPECT_NEAR(StreamFrequency(url), 1000.0, 50.0);
    // The listener that left is dropped at the next send.
    EXPECT_TRUE(WaitUntil([&] { return connection->GetListeners() == 1; }));
    other.kill();
    other.waitForFinished(5000);

    // The port is taken now: a second server on it fails and stays in its error state.
    auto second = MakeInstanceObject<TInternalServerEncoderConnection>(&fInstance);
    second->SetHostname(QStringLiteral("127.0.0.1"));
    second->SetPort(port);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(second.Get()));
    EXPECT_EQ(second->GetState(), ecsError);
    fEncoder->Disconnect();
    EXPECT_EQ(connection->GetState(), ecsDisconnected);
}

TEST_F(StreamingEncoderTest, ServerTextsAndStatisticsOfBothServerKinds)
{
    auto shoutcast = MakeInstanceObject<TShoutcastEncoderConnection>(&fInstance);
    shoutcast->SetHostname(QStringLiteral("HTTP://radio.example"));
    shoutcast->SetPort(8000);
    shoutcast->SetFieldValue(QStringLiteral("Password"), QStringLiteral("p&ss"));
    EXPECT_EQ(shoutcast->GetServerAddress(), QStringLiteral("HTTP://radio.example:8000"));
    EXPECT_EQ(shoutcast->GetListenersURL(), QStringLiteral("http://radio.example:8000/admin.cgi?pass=p%26ss&mode=viewxml"));
    EXPECT_EQ(shoutcast->GetDefaultCharset(), eccsLatin1);
    shoutcast->SetStreamID(QStringLiteral("2"));
    EXPECT_EQ(shoutcast->GetServerAddress(), QStringLiteral("HTTP://radio.example:8000,2"));
    EXPECT_TRUE(shoutcast->GetListenersURL().endsWith(QStringLiteral("&sid=2")));
    EXPECT_EQ(shoutcast->ParseListeners(QStringLiteral("<x><currentlisteners>7</currentlisteners></x>")), 7);
    EXPECT_THROW(shoutcast->ParseListeners(QStringLiteral("<html>error</html>")), Exception);

    auto icecast = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
    icecast->SetHostname(QStringLiteral("127.0.0.1"));
    icecast->SetMount(QStringLiteral("live"));
    icecast->SetFieldValue(QStringLiteral("Password"), QStringLiteral("secret"));
    EXPECT_EQ(icecast->GetServerAddress(), QStringLiteral("127.0.0.1:8000/live"));
    EXPECT_EQ(icecast->GetListenersURL(), QStringLiteral("http://source:secret@127.0.0.1:8000/admin/listclients?mount=%2Flive"));
    // Neither the caption nor the server text shows a password.
    EXPECT_FALSE(icecast->GetCaption().contains(QStringLiteral("secret")));
    EXPECT_EQ(icecast->ParseListeners(QStringLiteral("<Listeners>3</Listeners>")), 3);
    // Control characters never reach the server.
    EXPECT_EQ(icecast->EncodeMetadata(QStringLiteral("A\r\nB")), QByteArray("A  B"));

    // A version 2 stream ID is refused with the error state, not retried.
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(shoutcast.Get()));
    fEncoder->Connect(true);
    EXPECT_TRUE(WaitUntil([&] { return shoutcast->GetState() == ecsError; }));
}

TEST_F(StreamingEncoderTest, ChangingTheBusRebuildsTheConnectionsAudio)
{
    auto local = MakeInstanceObject<TLocalAudioEncoderConnection>(&fInstance);
    EXPECT_EQ(local->GetDownmix(), 0u);
    fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(local.Get()));
    const TBassHandle first = local->GetDownmix();
    ASSERT_NE(first, 0u);
    local->SetBus(ebStereoMix1);
    EXPECT_NE(local->GetDownmix(), 0u);
    EXPECT_NE(local->GetDownmix(), first);
    EXPECT_EQ(AlMixerGetMixer(first), 0u);
    // The offset counts while nothing is connected.
    local->SetListenersOffset(-3);
    EXPECT_EQ(local->GetListeners(), -3);
}

TEST(ListenerRequestTest, TheHeadEndDecidesAndTheBoundCountsOnlyUnendedHeads)
{
    struct TCase
    {
        std::string Received;
        TListenerRequest Expected;
    };
    const TCase cases[] = {
        {"", TListenerRequest::Incomplete},
        {"GET / HTTP/1.0\r\n", TListenerRequest::Incomplete},
        {"GET / HTTP/1.0\r\n\r\n", TListenerRequest::Get},
        {"GET / HTTP/1.0\r\nHost: x\r\n\r\nleft over", TListenerRequest::Get},
        {"get / HTTP/1.0\r\n\r\n", TListenerRequest::Refused},
        {"POST / HTTP/1.0\r\n\r\n", TListenerRequest::Refused},
        {"GET\r\n\r\n", TListenerRequest::Refused},
        {std::string(16, 'a'), TListenerRequest::Incomplete},
        {std::string(17, 'a'), TListenerRequest::TooLarge},
        {"GET /" + std::string(20, 'a') + "\r\n\r\n", TListenerRequest::Get},
    };
    for (const TCase& test : cases)
        EXPECT_EQ(ReadListenerRequest(test.Received, 16), test.Expected) << test.Received;
}
