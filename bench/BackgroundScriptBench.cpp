// A background script's OnItemStart under 10,000 item-start messages a
// second, sent through the message bus as the item logger sends them: the
// time from the broadcast to the script procedure's first statement, as the
// 50th and 99th percentile (goal: p99 under 200 us).

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/Module.h"
#include "Foundation/FileTools.h"
#include "Foundation/KestrovaAttributes.h"
#include "modules/Scripting/ScriptingEnumerationTables.h"
#include "scripting/BaseScriptPlugin.h"
#include "scripting/NotificationScript.h"

#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;
// Also the length of gArrivals and the bound of the indexes the script may hand back. At one
// message every 100 us an iteration sends for about 1 s.
constexpr int cMessages = 10000;

// Slot i holds the arrival of message i in nanoseconds of Now(), with 0 for "not arrived yet". The
// slots are atomic because the benchmark polls them while the script may be stamping them on
// another thread.
std::array<std::atomic<qint64>, cMessages> gArrivals;

qint64 Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch()).count();
}

// Gives the script "procedure Arrived(iIndex: integer);", which stamps the time.
class TArrivalScriptPlugin : public TBaseScriptPlugin
{
    KV_CLASS(TArrivalScriptPlugin, TBaseScriptPlugin)

public:
    using TBaseScriptPlugin::TBaseScriptPlugin;
    void OnCreate(IScript*) override {}
    void OnCompile(IScript* iScript) override
    {
        // The native end of the measured path: message 42 carries the UniqueID "42", the script
        // calls Arrived(42) and slot 42 gets the time. The range check keeps a stray index from
        // writing outside the array.
        iScript->AddFunction(QStringLiteral("procedure Arrived(iIndex: integer);"), [](const QVariantList& a) {
            const int index = a.value(0).toInt();
            if (index >= 0 && index < cMessages)
                gArrivals[size_t(index)].store(Now(), std::memory_order_release);
            return QVariant();
        });
    }
    void Finalize() override {}

protected:
    ~TArrivalScriptPlugin() override = default;
};

KV_DEFINE_CLASS(TArrivalScriptPlugin, [](TClassInfoBuilder<TArrivalScriptPlugin>&) {})

void BM_BackgroundScriptOnItemStart(benchmark::State& state)
{
    RegisterScriptingEnumerationTables();
    InitializeSharedMessageDispatchers();
    {
        TFakeInstanceData instance;
        TFactory factory(&instance, TFactoryConstructors{});
        // Has to come before the script is activated, as the script's only statement calls
        // Arrived, which this plugin adds.
        ProvideClass(&factory, ClassOf<TArrivalScriptPlugin>(), 0);
        instance.SetFactory(&factory);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bench.kvs"));
        WriteFileBytes(path, "procedure OnItemStart(Item: IPlaylistItem; Region: Byte; OnAir: Boolean; UniqueID: string);\n"
                             "begin Arrived(StrToInt(UniqueID)); end;\n");
        const TRef<TNotificationScript> script = MakeInstanceObject<TNotificationScript>(&instance);
        script->SetFilename(path);
        script->SetActive(true);
        // Without a loaded script no slot would be stamped, and every iteration would sit out the
        // 30 s deadline below.
        if (!script->IsLoaded()) {
            state.SkipWithError("the script did not load");
        } else {
            const TRef<IPlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&instance);
            const QVariant itemValue = QVariant::fromValue(TRef<IInterface>(item.Get()));
            std::vector<qint64> sent(cMessages);
            std::vector<double> latencies;
            for (auto _ : state) {
                // Clears the stamps of the previous iteration, which would otherwise pass for
                // arrivals of this one.
                for (auto& arrival : gArrivals)
                    arrival.store(0);
                // Each send is due at a fixed offset from here (message 250 at 25 ms), so one late
                // wake-up does not push back the later sends.
                const TClock::time_point start = TClock::now();
                for (int i = 0; i < cMessages; ++i) {
                    // 10,000 a second: one every 100 us.
                    std::this_thread::sleep_until(start + std::chrono::microseconds(100) * i);
                    // Taken before the message is built and broadcast, so the cost of both counts
                    // as latency.
                    sent[size_t(i)] = Now();
                    instance.Dispatcher().BroadcastMessage(TMessageRec::Create(
                        0, MSG_ITEM_START, TVariantArray{itemValue, 1, true, QString::number(i)}, {}));
                }
                const TClock::time_point deadline = TClock::now() + std::chrono::seconds(30);
                // Polls the last slot only, which relies on the messages being handled in order.
                // The 1 ms sleep does not blur the result, since the script's side takes the
                // stamps.
                while (gArrivals[cMessages - 1].load(std::memory_order_acquire) == 0 && TClock::now() < deadline)
                    QThread::msleep(1);
                for (int i = 0; i < cMessages; ++i) {
                    const qint64 arrival = gArrivals[size_t(i)].load(std::memory_order_acquire);
                    // A message without a stamp counts as 1e9 us instead of being dropped, so
                    // losses show in the maximum and, when frequent enough, in the percentiles.
                    latencies.push_back(arrival == 0 ? 1e9 : double(arrival - sent[size_t(i)]) / 1000.0);
                }
            }
            std::sort(latencies.begin(), latencies.end());
            // Needs sorted values and rounds the index down: of 30,000 latencies from three
            // iterations, p99 is the one at index 29,699.
            const auto percentile = [&](double p) { return latencies[size_t(p * double(latencies.size() - 1))]; };
            state.counters["p50_us"] = percentile(0.50);
            state.counters["p99_us"] = percentile(0.99);
            state.counters["max_us"] = latencies.back();
            state.SetItemsProcessed(state.iterations() * cMessages);
        }
        // The factory is destroyed before the instance, being declared after it, so the script is
        // stopped and the instance's pointer cleared while the factory still exists.
        script->SetActive(false);
        instance.SetFactory(nullptr);
    }
    FinalizeSharedMessageDispatchers();
}

} // namespace

BENCHMARK(BM_BackgroundScriptOnItemStart)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
