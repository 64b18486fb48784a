// Sharing one network stream between players: N players open the same
// Icecast mount (a real server on 127.0.0.1, started here) and play it into
// the no-audio output for three seconds.
//
// Goal: one listener connection whatever N, and under 2 % of one core for
// the sharing (cpu_percent at 8 players less cpu_percent at 1). Counters:
// connections (listeners the server counts), cpu_percent (the process's CPU
// time over the wall time, in percent of one core).

#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Support/IcecastServer.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/Sources/BassHTTPStreamData.h"
#include "modules/BassAudio/Sources/BassStreamAudioSource.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

double ProcessCPUSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

const QString cMount = QStringLiteral("/bench.mp3");

// The server helper's sockets want an application object.
void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "HTTPStreamSharingBench";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

void BM_PlayersShareOneStream(benchmark::State& ioState)
{
    EnsureApplication();
    const int players = int(ioState.range(0));
    TIcecastServer server;
    if (!TIcecastServer::IsAvailable() || !server.Start() || !server.StartSource(cMount)) {
        ioState.SkipWithError("no Icecast server");
        return;
    }
    RegisterBassAudioEnumerationTables();
    InitializeSharedMessageDispatchers();
    AlInit();
    TFakeInstanceData instance;
    instance.SetSystemSampleRate(int(AlGetSampleRate()));
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    instance.SetModules(modules.Get());
    const TRef<TBassAudioModule> module = MakeInstanceObject<TBassAudioModule>(&instance);
    modules->Add(module.Get());
    module->Initialize();
    {
        QList<TRef<TBassStreamAudioSource>> sources;
        const TRef<IAudioSink> sink = module->GetNoAudioMixer();
        for (int k = 0; k < players; ++k) {
            const TRef<IPlaylistItem> item = MakeInstanceObject<TFakePlaylistItem>(&instance);
            const TRef<TBassStreamAudioSource> source = MakeInstanceObject<TBassStreamAudioSource>(
                &instance, item, GetHTTPStreamData(&instance, server.URL(cMount)), 0, 0.0, 0.0, 0.0);
            source->Attach(sink.Get());
            source->Start();
            sources.append(source);
        }
        // Settled: the prebuffer is filled.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (auto _ : ioState) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCPUSeconds();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const double cpu = ProcessCPUSeconds() - cpuStart;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ioState.SetIterationTime(wall);
            ioState.counters["cpu_percent"] = 100.0 * cpu / wall;
        }
        ioState.counters["connections"] = server.ListenerCount(cMount);
        for (const TRef<TBassStreamAudioSource>& source : sources)
            source->Stop();
    }
    module->Finalize();
    FinalizeSharedMessageDispatchers();
}

} // namespace

BENCHMARK(BM_PlayersShareOneStream)->Arg(1)->Arg(8)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

