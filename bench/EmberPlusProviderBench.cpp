// The Ember+ provider remote on loopback: 1,000 logic parameters published
// to 10 consumers, each of which has read the directory that holds them.
// The time per iteration runs from the logic engine's change of one
// parameter until all ten consumers have received the new value (decoded
// by a Glow reader per consumer).
//
// Goal: a change reaches all ten within 20 ms (counters p50_ms, p99_ms,
// max_ms).

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageQueue.h"
#include "ConsoleBenchSupport.h"
#include "emberplus/GlowOutput.h"
#include "emberplus/GlowReader.h"
#include "modules/EmberPlus/EmberPlusProviderRemote.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace ConsoleBench;

constexpr int cParameters = 1000;
constexpr int cConsumers = 10;

// One consumer: a socket and a reader that remembers the last value of
// the watched parameter.
struct TBenchConsumer
{
    int Socket = -1;
    TGlowReader Reader;
    qint64 LastValue = -1;
    int Directory = 0;

    explicit TBenchConsumer(int iPort, quint32 iWatched)
        : Socket(Connect(iPort))
    {
        const int on = 1;
        ::setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Reader.OnParameter = [this, iWatched](const TGlowParameterRecord& iParameter, GlowFieldFlags iFields,
                                              const TGlowPath& iPath) {
            ++Directory;
            if ((iFields & GlowField::cValue) != 0 && iPath.size() == 2 && iPath[1] == iWatched)
                LastValue = iParameter.Value.Integer;
        };
    }
    ~TBenchConsumer() { ::close(Socket); }

    void Read()
    {
        char buffer[65536];
        const ssize_t count = ::recv(Socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0)
            Reader.ReadBytes(reinterpret_cast<const quint8*>(buffer), std::size_t(count));
    }
};

// Reads every consumer until iDone holds for all or 5 s passed.
template <class F>
bool ReadUntil(std::vector<std::unique_ptr<TBenchConsumer>>& ioConsumers, F iDone)
{
    const TClock::time_point deadline = TClock::now() + std::chrono::seconds(5);
    std::vector<pollfd> fds(ioConsumers.size());
    while (TClock::now() < deadline) {
        bool all = true;
        for (const auto& consumer : ioConsumers)
            all = all && iDone(*consumer);
        if (all)
            return true;
        for (std::size_t index = 0; index < ioConsumers.size(); ++index)
            fds[index] = {ioConsumers[index]->Socket, POLLIN, 0};
        ::poll(fds.data(), fds.size(), 5);
        for (std::size_t index = 0; index < ioConsumers.size(); ++index)
            if (fds[index].revents & POLLIN)
                ioConsumers[index]->Read();
    }
    return false;
}

} // namespace

static void BM_EmberPlusProvider_ChangeToTenConsumers(benchmark::State& state)
{
    // The server listens through Qt's network classes.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "EmberPlusProviderBench";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
    }
    RegisterActionEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TOwnedInstanceObject<TLogicEngine> engine = MakeOwnedInstanceObject<TLogicEngine>(&instance);
        instance.SetLogicEngine(engine.get());
        for (int index = 0; index < cParameters; ++index)
            engine->DeclareParameterWithValue(
                TParameterInfo::Create(QStringLiteral("Bench/P%1").arg(index), QString(), QString(),
                                       TParameterValueDefinition::NewInteger(), paReadWrite),
                0);
        const TRef<TEmberPlusProviderRemote> remote = MakeInstanceObject<TEmberPlusProviderRemote>(&instance);
        remote->SetField(QStringLiteral("Port"), 0);
        remote->SetActive(true);
        const quint32 watched = cParameters / 2;
        std::vector<std::unique_ptr<TBenchConsumer>> consumers;
        for (int index = 0; index < cConsumers; ++index)
            consumers.push_back(std::make_unique<TBenchConsumer>(remote->ListeningPort(), watched));
        // Each reads the root and then the directory of the node "Bench".
        for (const auto& consumer : consumers) {
            TGlowOutput output;
            output.BeginPackage();
            output.WriteQualifiedCommand(cGlowCommandGetDirectory, {0});
            WriteAll(consumer->Socket, output.FinishPackage());
        }
        if (!ReadUntil(consumers, [](TBenchConsumer& iConsumer) { return iConsumer.Directory >= cParameters; })) {
            state.SkipWithError("the directory was not read in 5 s");
        } else {
            std::vector<double> times;
            qint64 value = 0;
            const QString id = QStringLiteral("Bench/P%1").arg(watched);
            for (auto _ : state) {
                ++value;
                const TClock::time_point start = TClock::now();
                engine->SetParameterValue(id, int(value));
                if (!ReadUntil(consumers, [&](TBenchConsumer& iConsumer) { return iConsumer.LastValue == value; })) {
                    state.SkipWithError("a change did not reach every consumer in 5 s");
                    break;
                }
                const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
                state.SetIterationTime(seconds);
                times.push_back(seconds * 1000.0);
            }
            Report(state, times);
        }
        consumers.clear();
        remote->SetActive(false);
        instance.SetLogicEngine(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_EmberPlusProvider_ChangeToTenConsumers)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
