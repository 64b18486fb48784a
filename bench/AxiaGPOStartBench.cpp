// A Livewire node's GPO line on loopback until the Axia remote hands on the
// player's START command, while the node reports 1,000 other GPO lines a
// second (a port no player uses). The node is a socket of the benchmark;
// the remote runs on the tests' fake instance. What follows the command
// (the player's start until its first sample) is PlayerStartBench's.
//
// Goal: below 20 ms at p99 from the line to the player's first sample.
// Counters: p50_ms, p99_ms and max_ms of the iterations; the time per
// iteration is the wait itself.

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "ConsoleBenchSupport.h"
#include "modules/Axia/AxiaEnumerationTables.h"
#include "modules/Axia/AxiaRemote.h"

#include <atomic>
#include <thread>

using namespace ConsoleBench;

static void BM_AxiaGPOStartUnderLoad(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterAxiaEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 2;
        instance.SetPlayoutConfig(playout);
        TCommandWatch watch(instance.Dispatcher(), QStringLiteral("PLAYER 1-2 START"));

        int port = 0;
        const int server = Listen(port);
        const TRef<TAxiaRemote> remote = MakeInstanceObject<TAxiaRemote>(&instance);
        remote->AddObserver(watch.Handle());
        TAxiaRemoteConfigData data;
        data.PlayerConfig.At(0, 1).GPIO = 3;
        remote->SetConfigData(data);
        remote->SetHost(QStringLiteral("127.0.0.1"));
        remote->SetPort(port);
        remote->SetActive(true);
        const int node = ::accept(server, nullptr, nullptr);

        // 1,000 lines of an unused port a second, as one a millisecond.
        std::mutex sendLock;
        std::atomic<bool> stop{false};
        std::thread noise([&] {
            auto next = TClock::now();
            bool low = false;
            while (!stop.load()) {
                {
                    const std::lock_guard lock(sendLock);
                    WriteAll(node, low ? QByteArrayLiteral("GPO 20 hhhLh\r\n") : QByteArrayLiteral("GPO 20 hhhHh\r\n"));
                }
                low = !low;
                next += std::chrono::milliseconds(1);
                std::this_thread::sleep_until(next);
            }
        });

        MeasureCommands(state, watch, [&] {
            const std::lock_guard lock(sendLock);
            WriteAll(node, QByteArrayLiteral("GPO 3 hhhLh\r\n"));
        });
        stop.store(true);
        noise.join();
        remote->SetActive(false);
        ::close(node);
        ::close(server);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_AxiaGPOStartUnderLoad)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMillisecond);
