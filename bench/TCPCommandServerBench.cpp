// Commands over TCP: 50 client connections to the command server send 1,000
// commands a second in all, for 30 s (KESTROVA_BENCH_SECONDS shortens it),
// and each command's way is timed from its send to its MSG_EXECUTE reaching
// an observer of the remote controller. Goal: no command lost, p99 under
// 10 ms. Reported as counters: sent, lost, p50_ms, p99_ms, max_ms.

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "SimpleTCPClient/TCPConnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Command number n belongs to connection n % 50, so with 1,000 commands a second each connection
// sends 20, one every 50 ms.
constexpr int cConnections = 50;
constexpr int cCommandsPerSecond = 1000;

int BenchSeconds()
{
    // An unset variable or one that is no number reads as 0, so it falls back to 30 s just as zero
    // and negative values do.
    const int seconds = qEnvironmentVariableIntValue("KESTROVA_BENCH_SECONDS");
    return seconds > 0 ? seconds : 30;
}

void BM_CommandsOverFiftyConnections(benchmark::State& iState)
{
    if (!QCoreApplication::instance()) {
        // QCoreApplication keeps a reference to argc and uses argv for its whole life, so these
        // are static and outlive this function, as does the application, which is not deleted
        // here.
        static int argc = 1;
        static char name[] = "TCPCommandServerBench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    // The dispatchers are set up before the instance exists and finalized after the inner block
    // has closed, when the instance, the server and the controller reference are gone. Keep that
    // nesting.
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&instance);
        instance.SetRemoteController(controller.Get());
        const TRef<TTCPServerRemote> server = MakeInstanceObject<TTCPServerRemote>(&instance);
        // Port 0 leaves the choice of a free port to the system, so the clients must ask
        // ListeningPort() for the real one.
        server->SetField(QStringLiteral("Port"), 0);
        controller->Add(server.Get());
        controller->SetActive(true);

        const int seconds = BenchSeconds();
        const int total = cCommandsPerSecond * seconds;
        // Both tables are indexed by command number and sized up front. They never grow while
        // threads run, so each sender can write its own elements without a lock. In arrivedAt, 0
        // means "not arrived".
        std::vector<std::int64_t> sentAt(total, 0);
        std::vector<std::int64_t> arrivedAt(total, 0);
        std::atomic<int> arrived{0};
        QElapsedTimer clock;
        clock.start();
        // The effect: the router's announcement, recorded on the posting thread.
        const TMessageHandle observer = instance.Dispatcher().CreateQueue(
            [&](const TMessageRec& iMessage) {
                if (iMessage.MessageType != MSG_EXECUTE)
                    return;
                // The command text splits at spaces: in "PLAYER 1-1 VOLUME 123" field 3, counted
                // from 0, is "123", the command number that the sender put in as the volume.
                const int number = iMessage.Data.value(0).toString().section(u' ', 3, 3).toInt();
                // The range check keeps a foreign number from writing outside the table. The test
                // for 0 keeps the first arrival, so a repeated announcement neither changes the
                // time nor counts twice.
                if (number >= 0 && number < total && arrivedAt[number] == 0) {
                    arrivedAt[number] = clock.nsecsElapsed();
                    arrived.fetch_add(1);
                }
            },
            false);
        controller->AddObserver(observer);

        for (auto _ : iState) {
            std::vector<std::unique_ptr<TTCPConnection>> clients;
            for (int n = 0; n < cConnections; ++n) {
                clients.push_back(std::make_unique<TTCPConnection>());
                clients.back()->Connect(QStringLiteral("127.0.0.1"), server->ListeningPort(), 5000);
            }
            // Each connection sends every 50th command on its own thread, on a
            // fixed schedule of one command a millisecond in all.
            const std::int64_t start = clock.nsecsElapsed();
            // The threads use clients, sentAt and start by reference but take n by value, because
            // the loop changes n while they start.
            std::vector<std::thread> senders;
            for (int n = 0; n < cConnections; ++n) {
                senders.emplace_back([&, n] {
                    for (int number = n; number < total; number += cConnections) {
                        // Command 75 is the second one of connection 25 and is due 75 ms after
                        // start. The 64-bit cast matters: command 29,999 is due at about 30
                        // billion ns, far beyond an int.
                        const std::int64_t due = start + std::int64_t(number) * (1000000000 / cCommandsPerSecond);
                        const std::int64_t wait = due - clock.nsecsElapsed();
                        // A sender that is behind schedule does not sleep and so catches up. Its
                        // delay stays out of the latency, which counts from the real send and not
                        // from the due time.
                        if (wait > 0)
                            std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
                        // Stamped before the write, since the command may arrive before Write
                        // returns.
                        sentAt[number] = clock.nsecsElapsed();
                        clients[n]->Write(QByteArrayLiteral("PLAYER 1-1 VOLUME ") + QByteArray::number(number) + "\r\n");
                    }
                });
            }
            for (std::thread& sender : senders)
                sender.join();
            // Commands still on their way get two more seconds after the last send; what has not
            // arrived by then counts as lost. The 5 ms polling does not blur the latencies,
            // because the observer takes the arrival times.
            const std::int64_t deadline = clock.nsecsElapsed() + 2'000'000'000;
            while (arrived.load() < total && clock.nsecsElapsed() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }

        std::vector<double> latencies;
        for (int number = 0; number < total; ++number) {
            if (arrivedAt[number] != 0)
                latencies.push_back(double(arrivedAt[number] - sentAt[number]) / 1e6);
        }
        std::sort(latencies.begin(), latencies.end());
        // Picks from the sorted list by rank: with 30,000 latencies, 0.99 gives index 29,700. The
        // upper limit keeps a share of 1.0 inside the list, and an empty list gives 0.
        const auto percentile = [&](double iP) {
            return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(iP * latencies.size()))];
        };
        iState.counters["sent"] = total;
        iState.counters["lost"] = total - int(latencies.size());
        iState.counters["p50_ms"] = percentile(0.50);
        iState.counters["p99_ms"] = percentile(0.99);
        iState.counters["max_ms"] = latencies.empty() ? 0.0 : latencies.back();

        // The observer's callback refers to local variables of this block, so its queue goes
        // before they do.
        instance.Dispatcher().DeleteQueue(observer);
        controller->SetActive(false);
        controller->Clear();
        instance.SetRemoteController(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}

// One iteration only: the arrival table and counter are not reset, so a second round would find
// every command already arrived. Real time is used because the work happens on other threads.
BENCHMARK(BM_CommandsOverFiftyConnections)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
