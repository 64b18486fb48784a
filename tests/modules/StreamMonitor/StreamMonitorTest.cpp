/*
 * Runs the stream monitor against local HTTP servers and checks which streams go on air, when its
 * action lists run, what it logs and what its windows, endpoint and script function show. Tests
 * write stream sections to the configuration, start the module and then poll, because streams are
 * opened and judged in the background while the test thread waits. The servers can be stopped,
 * kept silent or made to send broken data, which drives the changes of state. Several tests also
 * count threads, sockets or downloads to show that repeated attempts leave nothing behind.
 */
#include "modules/StreamMonitor/StreamMonitorModule.h"
#include "Actions/ActionEnumerationTables.h"
#include "Foundation/JsonText.h"
#include "Foundation/PersistentStorage.h"
#include "GUI/Controls/BaseListTreeView.h"
#include "GUI/GUIEnumerationTables.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "modules/Scripting/ScriptPluginIntf.h"
#include "modules/StreamMonitor/Bindings/StreamMonitorScriptPlugin.h"
#include "modules/StreamMonitor/Forms/MonitoredStreamListTreeView.h"
#include "modules/StreamMonitor/Forms/StreamMonitorConfigPageForm.h"
#include "modules/StreamMonitor/Forms/StreamMonitorFormsModule.h"
#include "modules/StreamMonitor/Forms/StreamMonitorToolWindowForm.h"
#include "modules/StreamMonitor/StreamMonitorRESTPlugin.h"
#include "scripting/KestrovaScript.h"
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>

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
#include <QScopeGuard>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

// Polls the condition on the calling thread and gives false once the time is over. The condition
// is tested before the clock, so it is tried at least once. The steady clock keeps the timeout
// independent of changes to the system time.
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

// The script hands out 65536 bytes ahead and then 32000 bytes a second, while audio of 128 kbit/s
// uses 16000, so a client does not run dry. A test lets a stream fail by destroying its server.
class TStreamServer : public TPythonTestServer
{
public:
    // Port 0 lets the system choose a free port; a given port brings a server back at an address
    // that is already configured. On failure the error holds both the first output and what the
    // script wrote to standard error.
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
    // Valid after Start, when the port is known.
    QString URL() const { return QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(Port()); }
    // The most connections held at once so far.
    int MostOpen()
    {
        // Takes in the reports the server has printed so far, each of which passes through
        // OnRecord, before the maximum is read.
        ReadRecordsAfter(0);
        return fMostOpen;
    }

protected:
    // Keeps the peak and not the latest value, so two connections held at once still show after
    // one of them has closed.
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
    // Counts the call and runs nothing, so a test can tell how often the module started the list.
    void ExecuteAsync(int, double) override { ++fRuns; }
    void LoadFromFile(const QString& iFilename) override
    {
        QFile file(iFilename);
        // Only the text "broken" makes loading fail; a file that cannot be opened counts as
        // loaded. The exception leaves before the flag is set, so Loaded tells the two outcomes
        // apart.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("broken"))
            throw Exception(QStringLiteral("unreadable action list"));
        fLoaded = true;
    }
    int Runs() const { return fRuns.load(); }
    bool Loaded() const { return fLoaded; }

private:
    // Private, so the object cannot be put on the stack or deleted directly; it goes when its last
    // reference does.
    ~TCountingActionList() override = default;

    // Atomic, so the list may be started on one thread while the test polls the count on another.
    std::atomic<int> fRuns{0};
    bool fLoaded = false;
};
KV_DEFINE_CLASS(TCountingActionList, [](TClassInfoBuilder<TCountingActionList>&) {})

class StreamMonitorTest : public SourceTestBase
{
protected:
    void SetUp() override
    {
        // The base creates the instance's surroundings first; the rest here builds on them.
        SourceTestBase::SetUp();
        RegisterStreamMonitorEnumerationTables();
        // The folder must exist before the configuration is made for it and before tests write
        // action list files into it.
        ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("root/config"))));
        fInstance.SetRootFolder(Path(QStringLiteral("root/")));
        fConfig = MakeRef<TIniFileConfiguration>(fInstance.GetConfigFolder());
        fInstance.SetConfig(fConfig.Get());
        // Streams are opened in this run mode; a test that wants none opened changes it before
        // StartMonitor.
        fInstance.SetRunMode(rmPlayout);
        fMP3 = Path(QStringLiteral("tone.mp3"));
        // Makes four seconds of a 440 Hz tone in stereo at 128 kbit/s, about 64000 bytes, which
        // the servers loop or cut up.
        RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-nostdin"), QStringLiteral("-y"), QStringLiteral("-f"),
                                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                                           QStringLiteral("sine=frequency=440:duration=4:sample_rate=%1").arg(fRate),
                                           QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"),
                                           QStringLiteral("128k"), fMP3});
        // Without ffmpeg's file every later failure would look like a fault of the monitor, so the
        // test stops here.
        ASSERT_TRUE(QFile::exists(fMP3));
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        // The monitor gets a real virtual mixer over the playback routing, so its audio takes the
        // route whose node one of the tests looks up.
        ioConstructors.VirtualMixer = [](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                         iInstance->GetActiveRegionCount(), iRoutingID);
        };
        // Every action list made by the factory is a counting one, which the casts in Runs and in
        // the tests depend on.
        ioConstructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TCountingActionList>(iInstance);
        };
    }

    void TearDown() override
    {
        // Null when a test failed before StartMonitor. Finalize ends the streams while the
        // instance, its configuration and the routing still exist; the reference is dropped before
        // the base tears those down.
        if (fMonitor) {
            fMonitor->Finalize();
            fMonitor = nullptr;
        }
        DropTestModules();
        // The instance must not keep the configuration pointer past the fixture's own reference to
        // it.
        fInstance.SetConfig(nullptr);
        SourceTestBase::TearDown();
    }

    // Writes the section "Stream0", "Stream1" and so on, before StartMonitor is called. The tests
    // number them from zero without gaps, so the index is also the position in the module's list.
    // Enabled is not written and stays at its default, which is on.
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

    // The module joins the instance's module list before it is initialised, so code that looks it
    // up there can find it. In the playout run Initialize also sets the streams going.
    void StartMonitor()
    {
        fMonitor = MakeInstanceObject<TStreamMonitorModule>(&fInstance);
        fModules->Add(fMonitor.Get());
        fMonitor->InitializeClasses();
        fMonitor->Initialize();
    }

    // Gives the implementing class and not the interface, for members such as the attempt count.
    TRef<TMonitoredStream> Stream(int iIndex) const
    {
        return Query<TMonitoredStream>(fMonitor->GetStreams()->GetItem(iIndex).Get());
    }

    TMonitoredStreamState State(int iIndex) const { return fMonitor->GetStreams()->GetItem(iIndex)->GetState(); }

    // Needs the lists to come from the fixture's factory, as the cast to the counting class has no
    // other case.
    int Runs(TStreamMonitorActionList iType) const
    {
        return Query<TCountingActionList>(fMonitor->GetActionList(iType).Get())->Runs();
    }

    // Compares the first streams in list order; there must be at least as many streams as states
    // given. The states are read one after the other while the monitor goes on working, so a mixed
    // picture is possible for a moment and callers usually poll this.
    bool States(std::initializer_list<TMonitoredStreamState> iStates) const
    {
        int index = 0;
        for (const TMonitoredStreamState state : iStates)
            if (State(index++) != state)
                return false;
        return true;
    }

    // Joins the states and the whole system log for failure messages. Streamed into an assertion,
    // it is evaluated only when that assertion fails.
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
    // Port and address are copied out, because the server object is destroyed and made anew
    // further down.
    const int port = first->Port();
    const QString firstURL = first->URL();
    // Listed out of priority order: the order of the list does not matter.
    AddStream(0, second->URL(), 2);
    // The lowest number wins, so the stream at index 1 is expected on air.
    AddStream(1, firstURL, 1);
    AddStream(2, third->URL(), 3);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return States({mssAvailable, mssOnAir, mssAvailable}); })) << StateText().toStdString();
    // Waited for separately, as the run may follow the change of state a little later.
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOnAir) == 1; }));
    EXPECT_TRUE(fMonitor->IsOnAir());

    // The stream on air goes: the next one takes over, the third stays silent.
    first.reset();
    // Index 0 has priority 2 and takes over ahead of priority 3 at index 2.
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir, mssOffline, mssAvailable}); })) << StateText().toStdString();

    // It comes back on its address: it is on air again, the other one silent.
    first = std::make_unique<TStreamServer>();
    // The same port is needed, since the configured address still names it.
    ASSERT_TRUE(first->Start(fMP3, port)) << first->Error().toStdString();
    ASSERT_TRUE(WaitUntil([&] { return States({mssAvailable, mssOnAir, mssAvailable}); })) << StateText().toStdString();
    // The lists follow the monitor as a whole. Two handovers took place, but some stream could
    // always take over, so the on-air list stays at its single run and the off-air list at none.
    EXPECT_EQ(Runs(smalOnAir), 1);
    EXPECT_EQ(Runs(smalOffAir), 0);

    // Losing every stream runs the off-air list once.
    first.reset();
    second.reset();
    third.reset();
    ASSERT_TRUE(WaitUntil([&] { return States({mssOffline, mssOffline, mssOffline}); })) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOffAir) == 1; }));
    EXPECT_FALSE(fMonitor->IsOnAir());
    // Going off air must not start the other list again.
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
    // Finalize is called by hand here and again by TearDown, after the second Initialize.
    fMonitor->Finalize();
    TAudioRoutingNode node;
    // If the node stayed behind, the next Initialize would meet a node of the same name.
    EXPECT_FALSE(GetBassAudioModule(&fInstance)->GetPlaybackRouting()->TryGetNode(QStringLiteral("StreamMonitor"), node));
    // Only Initialize is repeated; the classes registered by the first start are still there.
    ASSERT_NO_THROW(fMonitor->Initialize());
    EXPECT_TRUE(GetBassAudioModule(&fInstance)->GetPlaybackRouting()->TryGetNode(QStringLiteral("StreamMonitor"), node));
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir}); })) << StateText().toStdString();
    // A slow machine may see the stream drop and come back once more.
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOnAir) >= 1; }));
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
    // AddStream does not write this key, so it can be added afterwards. Priority 0 would beat both
    // other streams if a disabled stream were counted.
    fConfig->WriteString(QStringLiteral("StreamMonitor"), QStringLiteral("Stream2"), QStringLiteral("Enabled"),
                         QStringLiteral("off"));
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir, mssOnAir, mssDisabled}); })) << StateText().toStdString();
    // The state alone would not show a stream that was opened and closed again; the number of
    // attempts does.
    EXPECT_EQ(Stream(2)->GetAttemptCount(), 0);
    // Two streams went on air, yet the list ran once, as it belongs to the monitor and not to each
    // stream.
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOnAir) == 1; }));
}

TEST_F(StreamMonitorTest, OutsideThePlayoutRunNoStreamIsOpened)
{
    TStreamServer server;
    ASSERT_TRUE(server.Start(fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    // A broken action list file is logged and leaves the list empty.
    QFile broken(TStreamMonitorModule::ActionListFileName(&fInstance, smalOffAir));
    // Both files are written before StartMonitor, since the module loads the action lists while it
    // starts.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("broken");
    broken.close();
    QFile good(TStreamMonitorModule::ActionListFileName(&fInstance, smalOnAir));
    ASSERT_TRUE(good.open(QIODevice::WriteOnly));
    good.write("fine");
    good.close();
    EXPECT_TRUE(good.fileName().endsWith(QStringLiteral("config/StreamMonitorOnAirActions.kva")));
    // Must be set before the module starts, as that is when it decides whether to watch the
    // streams.
    fInstance.SetRunMode(rmOther);
    StartMonitor();
    EXPECT_FALSE(fMonitor->GetStreams()->GetActive());
    ASSERT_EQ(fMonitor->GetStreams()->GetCount(), 1);
    // The stream is enabled in the configuration and still reports disabled while the list as a
    // whole is not active.
    EXPECT_EQ(State(0), mssDisabled);
    EXPECT_EQ(Stream(0)->GetAttemptCount(), 0);
    EXPECT_TRUE(Query<TCountingActionList>(fMonitor->GetActionList(smalOnAir).Get())->Loaded());
    // The exception from loading was caught by the module: it turned into a warning, and the other
    // list was loaded all the same.
    EXPECT_FALSE(Query<TCountingActionList>(fMonitor->GetActionList(smalOffAir).Get())->Loaded());
    bool warned = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        warned = warned
                 || (entry.Category == lcWarning
                     && entry.Message == QStringLiteral("Error loading %1: unreadable action list").arg(broken.fileName()));
    EXPECT_TRUE(warned) << StateText().toStdString();
    // Checks from the server's side what the attempt count says from the monitor's side.
    EXPECT_EQ(server.MostOpen(), 0);
}

TEST_F(StreamMonitorTest, UnreachableStreamsAreRetriedAtTheirIntervalWithoutPilingUp)
{
    // Nothing listens on the first address; the second accepts and never answers.
    QTcpServer probe;
    // Port 0 yields a port that is free at this moment. Closing the listener again leaves an
    // address where connections are refused.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    TStreamServer silent;
    ASSERT_TRUE(silent.Start(fMP3, 0, true)) << silent.Error().toStdString();
    AddStream(0, QStringLiteral("http://127.0.0.1:%1/stream.mp3").arg(closedPort), 1);
    AddStream(1, silent.URL(), 2);
    StartMonitor();
    // Two attempts on each stream come before the threads are counted, so those that are created
    // once are already part of the baseline.
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= 2 && Stream(1)->GetAttemptCount() >= 2; }, 60000));
    // Linux keeps one folder per thread of the process here.
    const int threads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    const int attempts = Stream(0)->GetAttemptCount();
    // The first stream is refused quickly, the second has to run into its time-out each time,
    // hence the long limit.
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= attempts + 3 && Stream(1)->GetAttemptCount() >= 4; },
                          90000));
    EXPECT_TRUE(States({mssOffline, mssOffline}));
    // Neither list may run: the monitor was never on air, so there is also no going off air.
    EXPECT_EQ(Runs(smalOnAir), 0);
    EXPECT_EQ(Runs(smalOffAir), 0);
    // One attempt at a time per stream: no threads, downloads or connections pile up.
    const int laterThreads = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    // The margin of two allows for threads that come and go; threads left behind by attempts would
    // grow with their number.
    EXPECT_LE(laterThreads, threads + 2);
    // A peak of one means that the earlier connection was closed before the next attempt reached
    // the server.
    EXPECT_LE(silent.MostOpen(), 1);
    // At most the two streams' own downloads: the closed address's attempt may be under way at this moment.
    EXPECT_LE(GetHTTPStreamDataCount(), 2);
    // Turning the streams off ends the waiting attempt too.
    fMonitor->GetStreams()->SetActive(false);
    // Not polled, so the states have to be right as soon as SetActive returns.
    EXPECT_TRUE(States({mssDisabled, mssDisabled}));
}

namespace {

// Counts the entries Linux keeps for the open descriptors of this process. Those of sockets and
// pipes are links without a real target, which Qt lists only with the System filter. The
// descriptor used for reading the folder is counted on each call, so comparing two results stays
// correct.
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
        // Both outcomes are fine here. A source that did open is released at the end of the block,
        // and a refusal arrives as an exception.
        try {
            TRef<IAudioSource> source = item->BuildSource(apOnAir);
        } catch (const Exception&) {
        }
    };
    attempt();
    // A download still closing would raise the baseline and could hide a descriptor that is kept
    // later.
    ASSERT_TRUE(WaitUntil([&] { return GetHTTPStreamDataCount() == 0 && server.Open(20) == 0; }));
    const int before = OpenDescriptors();
    int opened = 0;
    // A hundred rounds make even one descriptor kept per open stand out clearly from the baseline.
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
    // The server must have seen every connection close as well, not just the client's own count.
    EXPECT_TRUE(WaitUntil([&] { return server.Open(20) == 0; })) << server.Open();
}

TEST_F(StreamMonitorTest, TheCheckLoopAgainstAServerThatBreaksOffEveryWayKeepsNoDescriptor)
{
    // Random bytes, a head cut off, noise as audio, audio cut off, a redirect
    // to a close, a metadata block running past the data: round and round,
    // one attempt after the other as fast as the loop goes.
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("garbage"), QString(), fMP3)) << server.Error().toStdString();
    // Makes a second of the check interval last 10 ms, so the interval of 1 passes a hundred times
    // faster.
    TMonitoredStream::SetSecondForTests(10);
    // The value is static and shared with the tests that follow. The guard sets it back even when
    // an assertion leaves the test early.
    const auto restore = qScopeGuard([] { TMonitoredStream::SetSecondForTests(1000); });
    AddStream(0, server.URL(), 1);
    StartMonitor();
    // The engine's threads and the dispatchers make their descriptors with the first attempts.
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= 10; }, 60000)) << StateText().toStdString();
    // The attempt under way may already be included in this count.
    const int warm = OpenDescriptors();
    // Another hundred attempts after the baseline: one descriptor lost in each would add about
    // 100, far above the margin of 3.
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= 110; }, 240000)) << StateText().toStdString();
    // At most the attempt under way holds a connection (and its reader's pair).
    const int running = OpenDescriptors();
    EXPECT_LE(running, warm + 3) << "after 10 attempts " << warm << ", after 110 " << running;
    fMonitor->GetStreams()->SetActive(false);
    // With the checks off no attempt is under way, so the count has to fall to the baseline
    // without any margin.
    EXPECT_TRUE(WaitUntil([&] { return GetHTTPStreamDataCount() == 0 && OpenDescriptors() <= warm; }))
        << "after 10 attempts " << warm << ", at the end " << OpenDescriptors() << ", streams left "
        << GetHTTPStreamDataCount();
    EXPECT_TRUE(WaitUntil([&] { return server.Open(20) == 0; })) << server.Open();
    // The failures were told, each kind once in a row, not every attempt.
    int told = 0;
    // Counts the warnings by their beginning, as the reason at the end differs with the way the
    // server broke off.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        told += entry.Message.startsWith(QStringLiteral("Stream Monitor: Stream Stream 0 (%1) cannot be opened: BASS_StreamCreateURL: ")
                                             .arg(server.URL()))
                    ? 1
                    : 0;
    EXPECT_GT(told, 0) << StateText().toStdString();
    // With at least 110 attempts made, a smaller number shows that repeated failures of one kind
    // were not logged again.
    EXPECT_LT(told, 110) << StateText().toStdString();
}

// The icy-metaint text of the answer: valid, though no block ever comes where it says.
class StreamMonitorStallTest : public StreamMonitorTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(StreamMonitorStallTest, AStreamThatStopsGivingAudioGoesOffAirThoughItsConnectionStays)
{
    // An ICY answer, four seconds of audio at once, then a byte now and
    // then: never an end, never a read time-out. Later connections get the
    // bytes only.
    THostileServer server;
    // The parameter goes to the server as text and comes back to the client in the header.
    ASSERT_TRUE(server.Start(QStringLiteral("icy"), QString::fromLatin1(GetParam()), fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return State(0) == mssOnAir; })) << StateText().toStdString();
    // The connection stays open and bytes still trickle in, so going off air has to come from the
    // missing audio and not from an end of the stream. The longer limit leaves time for the
    // buffered seconds to play out and for the monitor to give up.
    EXPECT_TRUE(WaitUntil([&] { return State(0) != mssOnAir; }, 60000)) << StateText().toStdString();
    // The only stream is gone, so no other takes over and the off-air list runs.
    EXPECT_TRUE(WaitUntil([&] { return Runs(smalOffAir) == 1; }));
    bool logged = false;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        logged = logged || entry.Message.contains(QStringLiteral("has given no audio for"));
    EXPECT_TRUE(logged) << StateText().toStdString();
}

// 1048576 is the largest interval taken; the next higher number is among the refused ones below.
INSTANTIATE_TEST_SUITE_P(StillStreams, StreamMonitorStallTest, testing::Values("16000", "1048576"));

// The icy-metaint text of the answer: no metadata interval at all.
class StreamMonitorAbsurdIntervalTest : public StreamMonitorTest, public testing::WithParamInterface<const char*>
{
};

TEST_P(StreamMonitorAbsurdIntervalTest, AStreamWithAnAbsurdIntervalIsNeverOnAirAndTheLogSaysWhy)
{
    // The first connection gets four seconds of audio as fast as it is taken.
    THostileServer server;
    const QString interval = QString::fromLatin1(GetParam());
    // The interval stays text throughout, because some of the values do not fit into an integer.
    ASSERT_TRUE(server.Start(QStringLiteral("icy"), interval, fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    StartMonitor();
    // Both sides are asked: the monitor has begun a second attempt and the server has really been
    // reached twice. Only then can the test tell a repeated failure from a single one.
    ASSERT_TRUE(WaitUntil([&] { return Stream(0)->GetAttemptCount() >= 2 && server.Accepted() >= 2; }))
        << StateText().toStdString();
    EXPECT_EQ(State(0), mssOffline) << StateText().toStdString();
    EXPECT_EQ(Runs(smalOnAir), 0);
    EXPECT_FALSE(fMonitor->IsOnAir());
    const QString told = QStringLiteral("Stream Monitor: Stream Stream 0 (%1) cannot be opened: BASS_StreamCreateURL: ")
                             .arg(server.URL());
    // The log quotes at most the first 64 characters of the value; the longest one used here has
    // 23.
    const QString said = QStringLiteral("127.0.0.1:%1 sent icy-metaint \"%2\"").arg(server.Port()).arg(interval.left(64));
    int logged = 0;
    // Category, beginning and quoted value must all match, so other warnings about the same stream
    // are not counted.
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        logged += entry.Category == lcWarning && entry.Message.startsWith(told) && entry.Message.contains(said) ? 1 : 0;
    // Once, though it failed the same way twice.
    EXPECT_EQ(logged, 1) << StateText().toStdString();
    // Nothing is left open of the failed attempts once the checks stop (the
    // server notices a close at its next byte, two seconds later).
    fMonitor->GetStreams()->SetActive(false);
    EXPECT_TRUE(WaitUntil([&] { return server.Open(20) == 0; })) << server.Open();
}

// A negative number, zero, a number beyond 64 bits, the first one beyond a signed 32-bit integer
// (2147483647 + 1), and the first one above the accepted limit (1048576 + 1).
INSTANTIATE_TEST_SUITE_P(AbsurdIntervals, StreamMonitorAbsurdIntervalTest,
                         testing::Values("-1", "0", "99999999999999999999999", "2147483648", "1048577"));

TEST_F(StreamMonitorTest, AStreamWithTitlesPlaysAndItsTitlesArriveUntilABlockRunsPastTheData)
{
    // Blocks every 16000 bytes, titled "Song 1", "Song 2", ...; the first
    // connection ends inside its fourth block, the next ones go on.
    THostileServer server;
    ASSERT_TRUE(server.Start(QStringLiteral("icytitles"), QStringLiteral("4"), fMP3)) << server.Error().toStdString();
    AddStream(0, server.URL(), 1);
    StartMonitor();
    ASSERT_TRUE(WaitUntil([&] { return State(0) == mssOnAir; })) << StateText().toStdString();
    // Looked up by address and kept for the rest of the test: the titles of the second connection
    // arrive through this same object.
    const TRef<IStreamData> data = GetHTTPStreamData(&fInstance, server.URL());
    // The cut block ends the first connection: the stream goes and comes back.
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() >= 2; }, 60000)) << StateText().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return State(0) == mssOnAir; }, 60000)) << StateText().toStdString();
    // Titles follow on the new connection; the audio plays meanwhile.
    const auto songNumber = [&] {
        // "Song 12" gives 12, as the number starts after five characters. A missing or different
        // title gives 0, which the first wait below treats as not there yet.
        const QString title = data->GetDynamicTitle();
        return title.startsWith(QStringLiteral("Song ")) ? title.mid(5).toInt() : 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return songNumber() >= 1; }, 30000)) << data->GetDynamicTitle().toStdString();
    // Two titles further on proves that they keep changing. The count starts from whatever is
    // current, since the connection may already be some songs along.
    const int first = songNumber();
    EXPECT_TRUE(WaitUntil([&] { return songNumber() >= first + 2; }, 30000)) << data->GetDynamicTitle().toStdString();
    // The stream must still be on air after the titles moved on, so reading metadata did not
    // interrupt the audio.
    EXPECT_EQ(State(0), mssOnAir) << StateText().toStdString();
}

namespace {

// The stream monitor's windows, endpoint and script function over the live module.
class StreamMonitorFormsTest : public StreamMonitorTest
{
protected:
    void SetUp() override
    {
        // The base puts the factory in place, which the registrations below need.
        StreamMonitorTest::SetUp();
        RegisterGUIEnumerationTables();
        RegisterActionEnumerationTables();
        // Registers the script plug-in directly, which lets the script in the first test use
        // StreamMonitor by name.
        fFactory->RegisterClass(IScriptPlugin::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TStreamMonitorScriptPlugin>()), 0);
        // The module object is needed just long enough to register its form classes and is not
        // kept.
        MakeInstanceObject<TStreamMonitorFormsModule>(&fInstance)->InitializeClasses();
    }

    // Sends the request straight to the endpoint's handler without a web server and returns the
    // JSON text. An exception from the handler passes through to the caller, which the last test
    // makes use of.
    QString Summary()
    {
        auto plugin = MakeInstanceObject<TStreamMonitorRESTPlugin>(&fInstance);
        TRESTRequest request;
        request.Method = QStringLiteral("GET");
        request.Document = QStringLiteral("/streammonitor/summary");
        TRef<IPersistentStorage> response;
        plugin->HandleRequest(request, response);
        TJsonTextWriter writer(false, false);
        response->WriteJSON(writer);
        return writer.TakeText();
    }
};

} // namespace

TEST_F(StreamMonitorFormsTest, WindowRowsSummaryAndScriptShowTheLiveStreams)
{
    TStreamServer first;
    TStreamServer second;
    TStreamServer third;
    for (TStreamServer* server : {&first, &second, &third})
        ASSERT_TRUE(server->Start(fMP3)) << server->Error().toStdString();
    AddStream(0, first.URL(), 1);
    AddStream(1, second.URL(), 2);
    AddStream(2, third.URL(), 3);
    StartMonitor();
    // Changed on the running module, so the row and the summary must show the stream's present
    // description and not the configured one.
    Stream(2)->SetDescription(QString());
    // The window is built after the states have settled, so its rows can be compared without
    // polling.
    ASSERT_TRUE(WaitUntil([&] { return States({mssOnAir, mssAvailable, mssAvailable}); })) << StateText().toStdString();

    const auto object = MakeInstanceObject<TStreamMonitorToolWindowConfigObject>(&fInstance);
    EXPECT_EQ(object->GetObjectClassID(), QStringLiteral("StreamMonitorStatus"));
    EXPECT_TRUE(Supports<IStreamMonitorToolWindow>(object)) << "the screen object's own kind";
    TStreamMonitorToolWindowForm window(nullptr, static_cast<IFormConfigObject*>(object.Get()), nullptr, &fInstance);
    QAbstractItemModel* model = window.TreeView()->model();
    ASSERT_EQ(model->rowCount(), 3);
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("State"));
    // The states follow from the priorities 1, 2 and 3: the first stream is on air and the others
    // stand by.
    const struct
    {
        const char* State;
        QVariant Background;
    } rows[] = {{"OnAir", TMonitoredStreamListTreeView::OnAirColor()},
                {"Available", TMonitoredStreamListTreeView::AvailableColor()},
                {"Available", TMonitoredStreamListTreeView::AvailableColor()}};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The priorities were given as index + 1, so this column shows the row number counted from
        // one.
        EXPECT_EQ(model->index(row, 1).data().toString(), QString::number(row + 1));
        EXPECT_EQ(model->index(row, 2).data().toString(), QString::fromLatin1(rows[row].State));
        EXPECT_EQ(model->index(row, 0).data(Qt::BackgroundRole), rows[row].Background);
    }
    EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Stream 0 (%1)").arg(first.URL()));
    EXPECT_EQ(model->index(2, 0).data().toString(), third.URL()) << "no description: the URL alone";

    // The text is compared whole, so the order of the keys and the form of the numbers, such as
    // 1.0 for an integer, are part of what is fixed here.
    EXPECT_EQ(Summary().toStdString(), (QStringLiteral("{\"Streams\":[{\"URL\":\"%1\",\"Description\":\"Stream 0\",\"Enabled\":true,"
                                        "\"Priority\":1.0,\"CheckInterval\":1.0,\"State\":\"OnAir\"},")
                                 .arg(first.URL()) +
                             QStringLiteral("{\"URL\":\"%1\",\"Description\":\"Stream 1\",\"Enabled\":true,\"Priority\":2.0,"
                                            "\"CheckInterval\":1.0,\"State\":\"Available\"},")
                                 .arg(second.URL()) +
                             QStringLiteral("{\"URL\":\"%1\",\"Description\":\"\",\"Enabled\":true,\"Priority\":3.0,"
                                            "\"CheckInterval\":1.0,\"State\":\"Available\"}]}")
                                 .arg(third.URL())).toStdString());

    TKestrovaScript script(&fInstance, nullptr);
    QString output;
    // Collects what the script writes; the lambda refers to a local variable that lives as long as
    // the script is run.
    script.SetOutput([&](const QString& iText) { output += iText; });
    // Prints the priority of the second stream, a space, and whether the first one is on air,
    // which gives "2 TRUE" in the state waited for above.
    script.SetText(QStringLiteral("var m: IStreamMonitorModule;\n"
                                  "begin\n"
                                  "  m := StreamMonitor;\n"
                                  "  WriteLn(m.GetStreams.GetItem(1).GetPriority, ' ', Ord(m.GetStreams.GetItem(0).GetState) = Ord(mssOnAir));\n"
                                  "end."));
    script.Compile();
    script.Execute();
    EXPECT_EQ(output, QStringLiteral("2 TRUE\n"));
}

TEST_F(StreamMonitorFormsTest, PageWritesTheStreamsAndBothActionFilesAndTheViewHidesStatesOutsideThePlayout)
{
    // Set before the module starts, so the address below is never contacted and no server is
    // needed.
    fInstance.SetRunMode(rmOther);
    AddStream(0, QStringLiteral("http://127.0.0.1:9/a.mp3"), 4, 7);
    StartMonitor();
    // Twelve characters are exactly the opening brace, the quoted key, the colon and the bracket.
    // The endpoint answers outside the playout too.
    EXPECT_EQ(Summary().left(12), QStringLiteral("{\"Streams\":["));
    TStreamMonitorConfigPageForm page(nullptr, &fInstance);
    EXPECT_EQ(page.StreamsPage()->Tree()->model()->columnCount(), 2) << "no State outside the playout";
    EXPECT_EQ(page.ActionTabs()->tabText(0), QStringLiteral("When on air"));
    EXPECT_EQ(page.ActionTabs()->tabText(1), QStringLiteral("When off air"));
    // Both tabs share one actions page; changing the tab swaps the list it edits.
    EXPECT_EQ(page.ActionsPage()->ActionList(), fMonitor->GetActionList(smalOnAir).Get());
    page.ActionTabs()->setCurrentIndex(1);
    EXPECT_EQ(page.ActionsPage()->ActionList(), fMonitor->GetActionList(smalOffAir).Get());

    // The stream dialog keeps its up-downs within their bounds.
    const TRef<IMonitoredStream> stream = fMonitor->GetStreams()->GetItem(0);
    // Chooses the dialog by the object it is given, so the cast below also checks that the right
    // form belongs to a stream.
    auto dialog = TBaseConfigForm::AutoCreate(nullptr, &fInstance, nullptr, stream.Get(), false);
    auto* form = dynamic_cast<TMonitoredStreamConfigForm*>(dialog.get());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Priority()->value(), 4);
    EXPECT_EQ(form->CheckInterval()->value(), 7);
    // Setting the text of the inner edit goes round the key filter of the spin box; interpretText
    // then makes it judge the text as if typing had ended.
    form->Priority()->findChild<QLineEdit*>()->setText(QStringLiteral("x"));
    form->Priority()->interpretText();
    EXPECT_EQ(form->Priority()->value(), 4) << "text that is no number leaves the priority";
    // Zero lies below the minimum, so the spin box raises it to 1, and this is the value saved
    // below.
    form->Priority()->setValue(0);
    EXPECT_EQ(form->Priority()->value(), 1);
    form->DescriptionEdit()->setText(QStringLiteral("Backup"));
    // Writes into the stream object only. The configuration changes when the page is saved
    // afterwards.
    form->Save(stream.Get());

    page.SaveConfig();
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("StreamMonitor"), QStringLiteral("Stream0"), QStringLiteral("Description"),
                                  QString()),
              QStringLiteral("Backup"));
    // The value 1 comes from the raised entry; it was 4 when the test began.
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("StreamMonitor"), QStringLiteral("Stream0"), QStringLiteral("Priority"), 0), 1);
    // Saving writes both files, including the list whose tab is not showing.
    for (TStreamMonitorActionList list : {smalOnAir, smalOffAir})
        EXPECT_TRUE(QFile::exists(TStreamMonitorModule::ActionListFileName(&fInstance, list))) << int(list);

    // An empty list answers an empty array.
    fMonitor->GetStreams()->Clear();
    EXPECT_EQ(Summary(), QStringLiteral("{\"Streams\":[]}"));
}

TEST_F(StreamMonitorFormsTest, EverythingNeedsTheModule)
{
    // StartMonitor is not called in this test, so the instance has no stream monitor module to be
    // found.
    const auto object = MakeInstanceObject<TStreamMonitorToolWindowConfigObject>(&fInstance);
    EXPECT_THROW(TStreamMonitorToolWindowForm(nullptr, static_cast<IFormConfigObject*>(object.Get()), nullptr, &fInstance),
                 Exception);
    EXPECT_THROW(TStreamMonitorConfigPageForm(nullptr, &fInstance), Exception);
    // Written out instead of using EXPECT_THROW, because the message is checked as well.
    try {
        Summary();
        ADD_FAILURE() << "answered without the module";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Module not found"));
    }
}
