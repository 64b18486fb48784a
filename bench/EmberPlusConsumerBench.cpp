// The Ember+ consumer remote on loopback. Enumeration: the remote connects
// to the tests' fake provider (a separate process) publishing a node of
// 10,000 parameters and reads the whole tree; the time per iteration runs
// from switching the remote on until the last parameter is in its tree.
// Change to command: a provider socket of the benchmark announces a new
// value of a known parameter, and the time runs until the remote
// controller announces the command of the rule that matches it.
//
// Goals: the tree of 10,000 parameters in under 2 s; a change to its
// command in under 10 ms (counters p50_ms, p99_ms, max_ms).

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Remotes/Core/RemoteController.h"
#include "Support/FakeEmberProvider.h"
#include "emberplus/GlowOutput.h"
#include "modules/EmberPlus/EmberPlusConsumerRemote.h"
#include "modules/EmberPlus/EmberPlusEnumerationTables.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

constexpr int cBulkParameters = 10000;

// The moment the controller announced a command.
class TExecuteWatch
{
public:
    explicit TExecuteWatch(IMessageDispatcher& iBus)
        : fBus(iBus)
    {
        fHandle = iBus.CreateQueue(
            [this](const TMessageRec& iMessage) {
                if (iMessage.MessageType != MSG_EXECUTE)
                    return;
                const std::lock_guard lock(fLock);
                fArrived = TClock::now();
                fDone = true;
                fChanged.notify_all();
            },
            false);
    }
    ~TExecuteWatch() { fBus.DeleteQueue(fHandle); }

    TMessageHandle Handle() const { return fHandle; }
    void Reset()
    {
        const std::lock_guard lock(fLock);
        fDone = false;
    }
    bool Wait(TClock::time_point& oArrived)
    {
        std::unique_lock lock(fLock);
        if (!fChanged.wait_for(lock, std::chrono::seconds(2), [&] { return fDone; }))
            return false;
        oArrived = fArrived;
        return true;
    }

private:
    IMessageDispatcher& fBus;
    TMessageHandle fHandle = 0;
    std::mutex fLock;
    std::condition_variable fChanged;
    bool fDone = false;
    TClock::time_point fArrived;
};

int Listen(int& oPort)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(server, 1);
    socklen_t length = sizeof address;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&address), &length);
    oPort = ntohs(address.sin_port);
    return server;
}

void WriteAll(int iSocket, const QByteArray& iBytes)
{
    const char* data = iBytes.constData();
    qsizetype left = iBytes.size();
    while (left > 0) {
        const ssize_t written = ::send(iSocket, data, size_t(left), MSG_NOSIGNAL);
        if (written <= 0)
            return;
        data += written;
        left -= written;
    }
}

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

void Report(benchmark::State& state, std::vector<double>& ioTimes)
{
    if (ioTimes.empty())
        return;
    std::sort(ioTimes.begin(), ioTimes.end());
    const auto at = [&](double iShare) { return ioTimes[std::min(ioTimes.size() - 1, size_t(iShare * ioTimes.size()))]; };
    state.counters["p50_ms"] = at(0.50);
    state.counters["p99_ms"] = at(0.99);
    state.counters["max_ms"] = ioTimes.back();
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
            const TRef<TEmberPlusConsumerRemote> remote = MakeInstanceObject<TEmberPlusConsumerRemote>(&instance);
            remote->SetHost(QStringLiteral("127.0.0.1"));
            remote->SetPort(provider.Port());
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
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_EmberPlusConsumer_Enumerate10000Parameters)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

static void BM_EmberPlusConsumer_ChangeToCommand(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterEmberPlusEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(&instance);
        instance.SetRemoteController(controller.Get());
        TExecuteWatch watch(instance.Dispatcher());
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
