// A SAS console's fader-open packet on loopback until the SAS remote has
// told the player to start, while the console sends 500 other packets a
// second (statuses and levels of faders no source is on). The console is a
// socket of the benchmark; the remote runs on the tests' fake instance in
// front of a fake player. What follows the start command (the player's
// start until its first sample leaves the mixer) is PlayerStartBench's.
//
// Goal: below 20 ms at p99 from the packet to the player's first sample.
// Counters: p50_ms, p99_ms and max_ms of the iterations; the time per
// iteration is the wait itself.

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/SAS/SASTransports.h"

#include "ConsoleBenchSupport.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace ConsoleBench;

using TClock = std::chrono::steady_clock;

constexpr int cFader = 5;

QByteArray Bytes(std::initializer_list<int> iValues)
{
    QByteArray result;
    for (const int value : iValues)
        result.append(char(value & 0xFF));
    return result;
}

// Waits until the player was told iCount things; false after 2 s.
bool WaitForCalls(const TFakePlayerControl& iPlayer, qsizetype iCount, TClock::time_point& oWhen)
{
    const TClock::time_point deadline = TClock::now() + std::chrono::seconds(2);
    while (iPlayer.Calls().size() < iCount) {
        if (TClock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    oWhen = TClock::now();
    return true;
}

} // namespace

static void BM_SASFaderOpenUnderLoad(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 1;
        instance.SetPlayoutConfig(playout);
        const TRef<TFakePlaybackControl> control = MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), 1);
        const TRef<TFakePlayoutEngine> engine =
            MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{TRef<IPlaybackControl>(control.Get())});
        const TRef<TModuleList> modules = MakeRef<TModuleList>();
        instance.SetModules(modules.Get());
        modules->Add(MakeInstanceObject<TFakePlayoutModule>(&instance, engine).Get());

        int port = 0;
        const int server = Listen(port);
        const TRef<TIPSASRemote> remote = MakeInstanceObject<TIPSASRemote>(&instance);
        TSASRemoteConfigData data;
        data.PlayerConfig.At(0, 0).SourceName = QStringLiteral("MIC1");
        remote->SetConfigData(data);
        remote->SetHost(QStringLiteral("127.0.0.1"));
        remote->SetPort(port);
        remote->SetActive(true);
        const int console = ::accept(server, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(console, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

        std::mutex sendLock;
        std::atomic<bool> stop{false};
        // What the remote sends (ACKs, requests) is read and dropped.
        std::thread drain([&] {
            char buffer[4096];
            while (!stop.load()) {
                pollfd entry{console, POLLIN, 0};
                if (::poll(&entry, 1, 50) > 0 && ::recv(console, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        });
        QByteArray name = QByteArrayLiteral("MIC1    ");
        WriteAll(console, EncodeSASPacket(SAS_SOURCE_SELECTED, name + char(cFader)));
        const TClock::time_point deadline = TClock::now() + std::chrono::seconds(5);
        while (remote->GetFader(QStringLiteral("MIC1")) != cFader && TClock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        // 500 other packets a second, one every 2 ms: statuses and levels of faders without a source.
        std::thread noise([&] {
            int fader = 100;
            auto next = TClock::now();
            while (!stop.load()) {
                const QByteArray packet = (fader & 1) != 0 ? EncodeSASPacket(SAS_FADERSTATUS, Bytes({fader, 2}))
                                                           : EncodeSASPacket(SAS_FADER_LEVEL, Bytes({fader, -10}));
                {
                    const std::lock_guard lock(sendLock);
                    WriteAll(console, packet);
                }
                fader = fader == 250 ? 100 : fader + 1;
                next += std::chrono::milliseconds(2);
                std::this_thread::sleep_until(next);
            }
        });

        TFakePlayerControl& player = *control->Player(0);
        const QByteArray open = EncodeSASPacket(SAS_FADERSTATUS, Bytes({cFader, 2}));
        const QByteArray close = EncodeSASPacket(SAS_FADERSTATUS, Bytes({cFader, 0}));
        std::vector<double> times;
        for (auto _ : state) {
            const qsizetype calls = player.Calls().size();
            const TClock::time_point sent = TClock::now();
            {
                const std::lock_guard lock(sendLock);
                WriteAll(console, open);
            }
            TClock::time_point started;
            if (!WaitForCalls(player, calls + 1, started)) {
                state.SkipWithError("no start within 2 s");
                break;
            }
            const double ms = std::chrono::duration<double, std::milli>(started - sent).count();
            times.push_back(ms);
            state.SetIterationTime(ms / 1000.0);
            {
                const std::lock_guard lock(sendLock);
                WriteAll(console, close);
            }
            TClock::time_point stopped;
            if (!WaitForCalls(player, calls + 2, stopped)) {
                state.SkipWithError("no stop within 2 s");
                break;
            }
        }
        stop.store(true);
        noise.join();
        Report(state, times);
        remote->SetActive(false);
        drain.join();
        ::close(console);
        ::close(server);
        instance.SetModules(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_SASFaderOpenUnderLoad)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);
