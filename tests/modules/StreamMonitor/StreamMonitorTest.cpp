#include "modules/StreamMonitor/StreamMonitorModule.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Foundation/Exceptions.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/BassAudio/Sources/BassHTTPStreamData.h"
#include "modules/StreamMonitor/MonitoredStream.h"
#include "modules/StreamMonitor/StreamMonitorEnumerationTables.h"
#include "Playlist/Items/InfiniteStreamPlaylistItem.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Support/HostileServer.h"
#include "Support/PythonTestServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

bool WaitUntil(const std::function<bool()>& iCondition, int iTimeoutMs = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iTimeoutMs);
    while (!iCondition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Serves one endless MP3 stream (the file looped, a little faster than it
// plays) to every client on 127.0.0.1, on a given port or a free one. With
// "silent" it accepts and never answers, and reports the connections it holds
// as {"open": n}.
const char* const cStreamServerScript = R"PY(
import json, socket, sys, threading, time
data = open(sys.argv[1], 'rb').read()
port = int(sys.argv[2])
silent = len(sys.argv) > 3 and sys.argv[3] == 'silent'
server = socket.socket()
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', port))
server.listen(16)
print('port %d' % server.getsockname()[1], flush=True)
lock = threading.Lock()
held = [0]
def report(delta):
    with lock:
        held[0] += delta
        print(json.dumps({'open': held[0]}), flush=True)
def serve(client):
    report(1)
    try:
        if silent:
            while client.recv(4096):
                pass
            return
        client.recv(65536)
        client.sendall(b'HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n\r\n')
        rate = 16000 * 2
        start = time.time()
        sent = 0
        position = 0
        while True:
            chunk = data[position:position + 4096]
            position = (position + 4096) % len(data)
            client.sendall(chunk)
            sent += len(chunk)
            ahead = (sent - 65536) / rate - (time.time() - start)
            if ahead > 0:
                time.sleep(ahead)
    except OSError:
        pass
    finally:
        client.close()
        report(-1)
while True:
    client, _ = server.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
)PY";

class TStreamServer : public TPythonTestServer
{
public:
    bool Start(const QString& iFile, int iPort = 0, bool iSilent = false)
    {
        QStringList arguments{iFile, QString::number(iPort)};
        if (iSilent)
            arguments << QStringLiteral("silent");
        QByteArray first;
        if (!TPythonTestServer::Start(cStreamServerScript, arguments, first)) {
            Fail(QStringLiteral("stream server did not start: %1 %2")
                     .arg(QString::fromUtf8(first), QString::fromUtf8(ReadStandardError())));
            return false;
        }
        return true;
    }
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(Port()); }
    // The most connections held at once so far.
    int MostOpen()
    {
        ReadRecordsAfter(0);
        return fMostOpen;
    }

protected:
    void OnRecord(const QJsonObject& iRecord) override { fMostOpen = qMax(fMostOpen, iRecord.value(QStringLiteral("open")).toInt()); }

private:
    int fMostOpen = 0;
};

// An action list that only counts its asynchronous runs; a file holding
// "broken" fails to load.
class TCountingActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TCountingActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return QString(); }
    void Execute(int, double) override {}
    void ExecuteAsync(int, double) override { ++fRuns; }
    void LoadFromFile(const QString& iFilename) override
    {
        QFile file(iFilename);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("broken"))
            throw Exception(QStringLiteral("unreadable action list"));
        fLoaded = true;
    }
    int Runs() const { return fRuns.load(); }
    bool Loaded() const { return fLoaded; }

private:
    ~TCountingActionList() override = default;

    std::atomic<int> fRuns{0};
    bool fLoaded = false;
};
KV_DEFINE_CLASS(TCountingActionList, [](TClassInfoBuilder<TCountingActionList>&) {})

class StreamMonitorTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        SourceTestBase::SetUp();
        RegisterStreamMonitorEnumerationTables();
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("root/config"))));
        fInstance.SetRootFolder(Path(QStringLiteral("root/")));
        fConfig = MakeRef<TIniFileConfiguration>(fInstance.GetConfigFolder());
        fInstance.SetConfig(fConfig.Get());
        fInstance.SetRunMode(rmPlayout);
        fMP3 = Path(QStringLiteral("tone.mp3"));
        RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
                                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("sine=frequency=440:duration=4:sample_rate=%1").arg(fRate),
                                           QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"),
                                           QStringLiteral("128k"), fMP3});
        ASSERT_TRUE(QFile::exists(fMP3));
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        ioConstructors.VirtualMixer = [](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                         iInstance->GetActiveRegionCount(), iRoutingID);
        };
        ioConstructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TCountingActionList>(iInstance);
        };
    }

    void TearDown() override
    {
        if (fMonitor) {
            fMonitor->Finalize();
            fMonitor = nullptr;
        }
        DropTestModules();
        fInstance.SetConfig(nullptr);
        SourceTestBase::TearDown();
    }

    void AddStream(int iIndex, const QString& iURL, int iPriority, int iCheckInterval = 1)
    {
        const QString section = QStringLiteral("Stream%1").arg(iIndex);
        const QString category = QStringLiteral("StreamMonitor");
        fConfig->WriteString(category, section, QStringLiteral("Type"), QStringLiteral("Stream"));
        fConfig->WriteString(category, section, QStringLiteral("URL"), iURL);
        fConfig->WriteString(category, section, QStringLiteral("Description"), QStringLiteral("Stream %1").arg(iIndex));
        fConfig->WriteString(category, section, QStringLiteral("Priority"), QString::number(iPriority));
        fConfig->WriteString(category, section, QStringLiteral("CheckInterval"), QString::number(iCheckInterval));
    }

    void StartMonitor()
    {
        fMonitor = MakeInstanceObject<TStreamMonitorModule>(&fInstance);
        fModules->Add(fMonitor.Get());
        fMonitor->InitializeClasses();
        fMonitor->Initialize();
    }

    TRef<TMonitoredStream> Stream(int iIndex) const
    {
        return Query<TMonitoredStream>(fMonitor->GetStreams()->GetItem(iIndex).Get());
    }

    TMonitoredStreamState State(int iIndex) const { return fMonitor->GetStreams()->GetItem(iIndex)->GetState(); }

    int Runs(TStreamMonitorActionList iType) const
    {
        return Query<TCountingActionList>(fMonitor->GetActionList(iType).Get())->Runs();
    }

    bool States(std::initializer_list<TMonitoredStreamState> iStates) const
    {
        int index = 0;
        for (const TMonitoredStreamState state : iStates)
            if (State(index++) != state)
                return false;
        return true;
    }

    QString StateText() const
    {
        QString text;
        for (int index = 0; index < fMonitor->GetStreams()->GetCount(); ++index)
            text += TEnum<TMonitoredStreamState>::ToKey(State(index)) + u' ';
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            text += u'\n' + entry.Message;
        return text;
    }

    TRef<TIniFileConfiguration> fConfig;
    QString fMP3;
    TRef<TStreamMonitorModule> fMonitor;
};

} // namespace

TEST_F(StreamMonitorTest, TheLowestPriorityAvailableStreamIsOnAirAndHandsOver)
{
    auto first = std::make_unique<TStreamServer>();
    auto second = std::make_unique<TStreamServer>();
    auto third = std::make_unique<TStreamServer>();
    for (TStreamServer* server : {first.get(), second.get(), third.get()})
        ASSERT_TRUE(server->Start(fMP3)) << server->Error().toStdString();
    const int port = first->Port();
    const QString firstURL = first->URL();
    // Listed out of priority order: the order of the list does not matter.
    AddStream(0, second->URL(), 2);
    AddStream(1, firstURL, 1);
    AddStream(2, third->URL(), 3);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return States({mssAvailable, mssOnAir, mssAvailable}); })) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOnAir) == 1; }));
    EXPECT_TRUE(fMonitor->IsOnAir());

    // The stream on air goes: the next one takes over, the third stays silent.
    first.reset();
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir, mssOffline, mssAvailable}); })) << StateText().toStdString();

    // It comes back on its address: it is on air again, the other one silent.
    first = std::make_unique<TStreamServer>();
    ASSERT_TRUE(first->Start(fMP3, port)) << first->Error().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return States({mssAvailable, mssOnAir, mssAvailable}); })) << StateText().toStdString();
    EXPECT_EQ(Runs(smalOnAir), 1);
    EXPECT_EQ(Runs(smalOffAir), 0);

    // Losing every stream runs the off-air list once.
    first.reset();
    second.reset();
    third.reset();
    ASSERT_TRUE(WaitUntil([&] { return States({mssOffline, mssOffline, mssOffline}); })) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOffAir) == 1; }));
    EXPECT_FALSE(fMonitor->IsOnAir());
    EXPECT_EQ(Runs(smalOnAir), 1);
    // State changes are logged by name and address.
    bool logged = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        logged = logged || entry.Message == QStringLiteral("Stream Monitor: Stream Stream 1 (%1) is now on air").arg(firstURL);
    EXPECT_TRUE(logged) << StateText().toStdString();
}

// Its routing node goes with the module, so it starts again and watches
// its streams as before.
TEST_F(StreamMonitorTest, TheModuleStartsAgainAfterItFinalised)
{
    TStreamServer server;
    ASSERT_TRUE(server.Start(fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir}); })) << StateText().toStdString();
    fMonitor->Finalize();
    TAudioRoutingNode node;
    EXPECT_FALSE(GetBassAudioModule(&fInstance)->GetPlaybackRouting()->TryGetNode(QStringLiteral("StreamMonitor"), node));
    ASSERT_NO_THROW(fMonitor->Initialize());
    EXPECT_TRUE(GetBassAudioModule(&fInstance)->GetPlaybackRouting()->TryGetNode(QStringLiteral("StreamMonitor"), node));
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir}); })) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOnAir) == 1; }));
}

TEST_F(StreamMonitorTest, EqualPrioritiesGoOnAirTogetherAndDisabledStreamsAreNeverOpened)
{
    TStreamServer first, second;
    ASSERT_TRUE(first.Start(fMP3)) << first.Error().toStdString();
    ASSERT_TRUE(second.Start(fMP3)) << second.Error().toStdString();
    AddStream(0, first.URL(), 1);
    AddStream(1, second.URL(), 1);
    // Disabled, and of the best priority: never opened, never counted.
    AddStream(2, first.URL(), 0);
    fConfig->WriteString(QStringLiteral("StreamMonitor"), QStringLiteral("Stream2"), QStringLiteral("Enabled"),
                         QStringLiteral("off"));
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir, mssOnAir, mssDisabled}); })) << StateText().toStdString();
    EXPECT_EQ(Stream(2)->GetAttemptCount(), 0);
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOnAir) == 1; }));
}

TEST_F(StreamMonitorTest, OutsideThePlayoutRunNoStreamIsOpened)
{
    TStreamServer server;
    ASSERT_TRUE(server.Start(fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    // A broken action list file is logged and leaves the list empty.
    QFile broken(TStreamMonitorModule::ActionListFileName(&fInstance, smalOffAir));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("broken");
    broken.close();
    QFile good(TStreamMonitorModule::ActionListFileName(&fInstance, smalOnAir));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("fine");
    good.close();
    EXPECT_TRUE(good.fileName().endsWith(QStringLiteral("config/StreamMonitorOnAirActions.kva")));
    fInstance.SetRunMode(rmOther);
    StartMonitor();
    EXPECT_FALSE(fMonitor->GetStreams()->GetActive());
    ASSERT_EQ(fMonitor->GetStreams()->GetCount(), 1);
    EXPECT_EQ(State(0), mssDisabled);
    EXPECT_EQ(Stream(0)->GetAttemptCount(), 0);
    EXPECT_TRUE(Query<TCountingActionList>(fMonitor->GetActionList(smalOnAir).Get())->Loaded());
    EXPECT_FALSE(Query<TCountingActionList>(fMonitor->GetActionList(smalOffAir).Get())->Loaded());
    bool warned = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        warned = warned
                 || (entry.Category == lcWarning
                     && entry.Message == QStringLiteral("Error loading %1: unreadable action list").arg(broken.fileName()));
    EXPECT_TRUE(warned) << StateText().toStdString();
    EXPECT_EQ(server.MostOpen(), 0);
}

TEST_F(StreamMonitorTest, UnreachableStreamsAreRetriedAtTheirIntervalWithoutPilingUp)
{
    // Nothing listens on the first address; the second accepts and never answers.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    TStreamServer silent;
    ASSERT_TRUE(silent.Start(fMP3, 0, true)) << silent.Error().toStdString();
    AddStream(0, QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(closedPort), 1);
    AddStream(1, silent.URL(), 2);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= 2 && Stream(1)->GetAttemptCount() >= 2; }, 60000));
    const int threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    const int attempts = Stream(0)->GetAttemptCount();
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= attempts + 3 && Stream(1)->GetAttemptCount() >= 4; },
                          90000));
    EXPECT_TRUE(States({mssOffline, mssOffline}));
    EXPECT_EQ(Runs(smalOnAir), 0);
    EXPECT_EQ(Runs(smalOffAir), 0);
    // One attempt at a time per stream: no threads, downloads or connections pile up.
    const int laterThreads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    EXPECT_LE(laterThreads, threads + 2);
    EXPECT_LE(silent.MostOpen(), 1);
    EXPECT_LE(GetHTTPStreamDataCount(), 1);
    // Turning the streams off ends the waiting attempt too.
    fMonitor->GetStreams()->SetActive(false);
    EXPECT_TRUE(States({mssDisabled, mssDisabled}));
}

namespace {

int OpenDescriptors()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

} // namespace

TEST_F(StreamMonitorTest, FailedOpensAgainstAGarbageServerKeepNoDescriptor)
{
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("garbage"))) << server.Error().toStdString();
    const auto item = MakeInstanceObject<TInfiniteStreamPlaylistItem>(&fInstance);
    item->SetURL(server.URL());
    item->SetTimeout(-1);
    // One open first: the engine's threads and the dispatchers make their descriptors once.
    const auto attempt = [&] {
        try {
            TRef<IAudioSource> source = item->BuildSource(apOnAir);
        } catch (const Exception&) {
        }
    };
    attempt();
    ASSERT_TRUE(WaitUntil([&] { return GetHTTPStreamDataCount() == 0 && server.Open(20) == 0; }));
    const int before = OpenDescriptors();
    int opened = 0;
    for (int n = 0; n < 100; ++n) {
        try {
            TRef<IAudioSource> source = item->BuildSource(apOnAir);
            ++opened;
        } catch (const Exception&) {
        }
    }
    // Every download the garbage left goes, and with it its socket.
    EXPECT_TRUE(WaitUntil([&] { return GetHTTPStreamDataCount() == 0 && OpenDescriptors() <= before; }))
        << "descriptors before " << before << ", after " << OpenDescriptors() << ", opens that took "
        << opened << ", streams left " << GetHTTPStreamDataCount();
    EXPECT_TRUE(WaitUntil([&] { return server.Open(20) == 0; })) << server.Open();
}

// The icy-metaint text of the answer.
class StreamMonitorStallTest : public StreamMonitorTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(StreamMonitorStallTest, AStreamThatStopsGivingAudioGoesOffAirThoughItsConnectionStays)
{
    // An ICY answer with an absurd metadata interval, four seconds of audio
    // at once, then a byte now and then: never an end, never a read
    // time-out. Later connections get the bytes only.
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("icy"), QString::fromLatin1(GetParam()), fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return State(0) == mssOnAir; })) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return State(0) != mssOnAir; }, 60000)) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOffAir) == 1; }));
    bool logged = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        logged = logged || entry.Message.contains(QStringLiteral("has given no audio for"));
    EXPECT_TRUE(logged) << StateText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(AbsurdIntervals, StreamMonitorStallTest,
                         testing::Values("-1", "99999999999999999999999", "16000"));
