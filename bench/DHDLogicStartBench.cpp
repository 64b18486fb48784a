// A console's start logic on loopback until the DHD remote hands on the
// player's START command, while the console sends 1,000 other logic packets
// a second (logics no element maps); beside it the same START line sent to
// the plain TCP command server. The console is a socket of the benchmark;
// the remote and the server run on the tests' fake instance. What follows
// the command (the player's start until its first sample) is
// PlayerStartBench's.
//
// Goal: below 20 ms at p99 for the DHD path. Counters: p50_ms, p99_ms and
// max_ms of the iterations; the time per iteration is the wait itself.

#include "Actions/ActionEnumerationTables.h"
#include "ConsoleBenchSupport.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDRemote.h"

#include <QCoreApplication>


#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace ConsoleBench;

// The 16-byte frame of a logic state.
QByteArray LogicFrame(int iLogic, bool iOn)
{
    QByteArray frame(16, '\0');
    frame[0] = 3;
    frame[2] = 0x11;
    frame[3] = 0x0E;
    frame[6] = char(iLogic >> 8);
    frame[7] = char(iLogic & 0xFF);
    frame[8] = char(iOn ? 1 : 0);
    return frame;
}

} // namespace

static void BM_DHDStartLogicUnderLoad(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterDHDEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 1;
        instance.SetPlayoutConfig(playout);
        TCommandWatch watch(instance.Dispatcher(), QStringLiteral("PLAYER 1-1 START"));

        int port = 0;
        const int server = Listen(port);
        const TRef<TDHDRemote> remote = MakeInstanceObject<TDHDRemote>(&instance);
        remote->AddObserver(watch.Handle());
        TDHDRemoteConfigData data;
        data.PlayerConfig.At(0, 0).StartLogic = 10;
        remote->SetConfigData(data);
        remote->SetHostname(QStringLiteral("127.0.0.1"));
        remote->SetTCPPort(port);
        remote->SetActive(true);
        const int console = ::accept(server, nullptr, nullptr);

        // 1,000 unmapped logic packets a second, as one a millisecond.
        std::mutex sendLock;
        std::atomic<bool> stop{false};
        std::thread noise([&] {
            int logic = 3000;
            auto next = TClock::now();
            while (!stop.load()) {
                {
                    const std::lock_guard lock(sendLock);
                    WriteAll(console, LogicFrame(logic, (logic & 1) != 0));
                }
                logic = logic == 3999 ? 3000 : logic + 1;
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });

        MeasureCommands(state, watch, [&] {
            const std::lock_guard lock(sendLock);
            WriteAll(console, LogicFrame(10, true) + LogicFrame(10, false));
        });
        stop.store(true);
        noise.join();
        remote->SetActive(false);
        ::close(console);
        ::close(server);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_DHDStartLogicUnderLoad)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);

static void BM_TCPCommandServerStartLine(benchmark::State& state)
{
    // The command server listens through Qt's network classes.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "DHDLogicStartBench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    RegisterActionEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TCommandWatch watch(instance.Dispatcher(), QStringLiteral("PLAYER 1-1 START"));
        const TRef<TTCPServerRemote> remote = MakeInstanceObject<TTCPServerRemote>(&instance);
        remote->AddObserver(watch.Handle());
        remote->SetField(QStringLiteral("Port"), 0);
        remote->SetActive(true);
        const int client = Connect(remote->ListeningPort());
        MeasureCommands(state, watch, [&] { WriteAll(client, QByteArrayLiteral("PLAYER 1-1 START\r\n")); });
        remote->SetActive(false);
        ::close(client);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_TCPCommandServerStartLine)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);
