// The Ember+ consumer remote on loopback. Enumeration: the remote connects
// to the tests' fake provider (a separate process) publishing a node of
// 10,000 parameters and reads the whole tree; the time per iteration runs
// from switching the remote on until the last parameter is in its tree.
// Change to command: a provider socket of the benchmark announces a new
// value of a known parameter, and the time runs until the remote
// controller announces the command of the rule that matches it.
//
// The same enumeration from a provider of another implementation: the npm
// package node-emberplus under Node (the tests' peer, installed into the
// build on first use).
//
// Goals: the tree of 10,000 parameters in under 2 s; a change to its
// command in under 10 ms (counters p50_ms, p99_ms, max_ms).

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "ConsoleBenchSupport.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Remotes/Core/RemoteController.h"
#include "Support/EmberPlusPeerProvider.h"
#include "Support/FakeEmberProvider.h"
#include "emberplus/GlowOutput.h"
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"

#include <benchmark/benchmark.h>

#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace ConsoleBench;

constexpr int cBulkParameters = 10000;

QByteArray FaderPackage(qint64 iValue, bool iAnnounce)
{
    TGlowOutput output;
    output.BeginPackage();
    if (iAnnounce) {
        TGlowNodeRecord node;
        node.Identifier = "Desk";
        output.WriteQualifiedNode(node, GlowField::cIdentifier, {0});
    }
    TGlowParameterRecord parameter;
    parameter.Identifier = "Fader";
    parameter.Value.Type = GlowParameterType_Integer;
    parameter.Value.Integer = iValue;
    output.WriteQualifiedParameter(parameter, iAnnounce ? GlowField::cIdentifier | GlowField::cValue : GlowField::cValue,
                                   {0, 0});
    return output.FinishPackage();
}

int BulkCount(TBaseEmberPlusConsumerRemote& iRemote)
{
    const auto consumer = iRemote.Consumer();
    if (!consumer)
        return 0;
    TEmberPlusTreeLock tree(*consumer);
    auto* bulk = dynamic_cast<TGlowTreeNode*>(tree->TryFindElementByIdentifierPath(QStringLiteral("Bulk")));
    return bulk ? int(bulk->GetChildren().size()) : 0;
}


// Switches the remote on, waits until the provider's Bulk node is read
// whole, and switches it off again; one time per iteration.
template <class Provider>
void EnumerateBulk(benchmark::State& state, TFakeInstanceData& iInstance, Provider& iProvider)
{
    const TRef<TEmberPlusConsumerRemote> remote = MakeInstanceObject<TEmberPlusConsumerRemote>(&iInstance);
    remote->SetHost(QStringLiteral("127.0.0.1"));
    remote->SetPort(iProvider.Port());
    std::vector<double> times;
    for (auto _ : state) {
        const TClock::time_point start = TClock::now();
        remote->SetActive(true);
        const TClock::time_point deadline = start + std::chrono::seconds(30);
        while (BulkCount(*remote) < cBulkParameters && TClock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const TClock::time_point done = TClock::now();
        if (BulkCount(*remote) < cBulkParameters) {
            state.SkipWithError("the tree was not read in 30 s");
            break;
        }
        const double seconds = std::chrono::duration<double>(done - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds * 1000.0);
        remote->SetActive(false);
    }
    Report(state, times);
    state.SetItemsProcessed(state.iterations() * cBulkParameters);
}

} // namespace

static void BM_EmberPlusConsumer_Enumerate10000Parameters(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterEmberPlusEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TFakeEmberProvider provider(TFakeEmberProvider::DefaultTree(), cBulkParameters);
        if (!provider.Available()) {
            state.SkipWithError(provider.Error().toStdString().c_str());
        } else {
            EnumerateBulk(state, instance, provider);
        }
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_EmberPlusConsumer_Enumerate10000Parameters)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_EmberPlusConsumer_Enumerate10000ParametersFromNpmProvider(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterEmberPlusEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        if (const QString reason = TEmberPlusPeerProvider::Install(); !reason.isEmpty()) {
            state.SkipWithError(reason.toStdString().c_str());
        } else {
            TEmberPlusPeerProvider provider(TEmberPlusPeerProvider::DefaultTree(), cBulkParameters);
            if (!provider.Available())
                state.SkipWithError(provider.Error().toStdString().c_str());
            else
                EnumerateBulk(state, instance, provider);
        }
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_EmberPlusConsumer_Enumerate10000ParametersFromNpmProvider)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

static void BM_EmberPlusConsumer_ChangeToCommand(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterEmberPlusEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&instance);
        instance.SetRemoteController(controller.Get());
        TCommandWatch watch(instance.Dispatcher(), QString());
        controller->AddObserver(watch.Handle());

        int port = 0;
        const int server = Listen(port);
        const TRef<TEmberPlusConsumerRemote> remote = MakeInstanceObject<TEmberPlusConsumerRemote>(&instance);
        const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(&instance);
        rule->SetParameter(QStringLiteral("Desk/Fader"));
        rule->SetValueCondition(dcAny);
        rule->SetCommand(QStringLiteral("FADER $VALUE"));
        remote->GetCommands()->Add(rule.Get());
        remote->SetHost(QStringLiteral("127.0.0.1"));
        remote->SetPort(port);
        remote->SetActive(true);
        const int console = ::accept(server, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(console, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // What the remote asks is drained and not answered: the parameter is announced unasked.
        std::thread drain([&] {
            char buffer[4096];
            while (::recv(console, buffer, sizeof buffer, 0) > 0) {
            }
        });
        WriteAll(console, FaderPackage(0, true));
        while (remote->GetParameterValue(QStringLiteral("Desk/Fader")).isEmpty())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        std::vector<double> times;
        qint64 value = 0;
        for (auto _ : state) {
            watch.Reset();
            const QByteArray package = FaderPackage(++value, false);
            const TClock::time_point sent = TClock::now();
            WriteAll(console, package);
            TClock::time_point arrived;
            if (!watch.Wait(arrived)) {
                state.SkipWithError("no command within 2 s");
                break;
            }
            const double seconds = std::chrono::duration<double>(arrived - sent).count();
            state.SetIterationTime(seconds);
            times.push_back(seconds * 1000.0);
        }
        Report(state, times);
        remote->SetActive(false);
        ::shutdown(console, SHUT_RDWR);
        drain.join();
        ::close(console);
        ::close(server);
        instance.SetRemoteController(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_EmberPlusConsumer_ChangeToCommand)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
