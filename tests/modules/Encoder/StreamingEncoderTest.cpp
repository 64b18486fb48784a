#include "modules/Encoder/BassStreamingEncoder.h"

#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/BassAudio/Encoding/BassStreamEncoder.h"
#include "modules/Encoder/InternalServerEncoderConnection.h"
#include "modules/Encoder/LocalAudioEncoderConnection.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"
#include "Support/IcecastServer.h"

#include <QProcess>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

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
        fEncoder = MakeInstanceObject<TBassStreamingEncoder>(&fInstance);
    }

    void TearDown() override
    {
        if (fEncoder)
            fEncoder->Disconnect();
        fEncoder = nullptr;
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

    int ErrorsContaining(const QString& iText) const
    {
        int count = 0;
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            count += entry.Category == lcError && entry.Message.contains(iText) ? 1 : 0;
        return count;
    }

    TRef<TBassStreamingEncoder> fEncoder;
    TBassHandle fTone = 0;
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
    EXPECT_EQ(connection->GetState(), ecsConnecting);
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
    // No password in any entry.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("kvWrongPw1")) || entry.Message.contains(server.SourcePassword()))
            << entry.Message.toStdString();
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
