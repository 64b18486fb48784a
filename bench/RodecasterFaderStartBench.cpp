// A RODECaster fader raised on a JACK server (dummy driver, 128-frame
// periods at 48 kHz) until the RODECaster remote hands on the player's START
// command. The console is a JACK MIDI output port of the benchmark; the MIDI
// module's JACK layer and the remote run on the tests' fake instance. What
// follows the command (the player's start until its first sample) is
// PlayerStartBench's; the goal covers both.
//
// Goal: below 15 ms at p99 from the fader move to the player's first sample.
// Counters: p50_ms, p99_ms and max_ms of the iterations; the time per
// iteration is the wait itself.

#include "Actions/ActionEnumerationTables.h"
#include "ConsoleBenchSupport.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/BassAudio/SoundServerSupport.h"
#include "modules/Rodecaster/RodecasterEnumerationTables.h"
#include "modules/Rodecaster/RodecasterRemote.h"
#include "modules/WindowsMidi/WindowsMidiModule.h"

#include <RtMidi.h>

#include <benchmark/benchmark.h>

#include <thread>

namespace {

using namespace ConsoleBench;

void SendControl(RtMidiOut& ioOut, int iController, int iValue)
{
    const std::vector<unsigned char> message{0xB0, static_cast<unsigned char>(iController),
                                             static_cast<unsigned char>(iValue)};
    ioOut.sendMessage(&message);
}

} // namespace

static void BM_RodecasterFaderThroughJack(benchmark::State& state)
{
    RegisterActionEnumerationTables();
    RegisterRodecasterEnumerationTables();
    TPrivateJackServer jack;
    QString error;
    if (!jack.Start(2, 2, 128, error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    InitializeSharedMessageDispatchers();
    {
        RtMidiOut console(RtMidi::UNIX_JACK, "BenchConsole");
        console.openVirtualPort("out");

        TFakeInstanceData instance;
        TPlayoutConfig playout;
        playout.PlaybackControlCount = 1;
        playout.PlayerCount[0] = 1;
        instance.SetPlayoutConfig(playout);
        const TRef<TModuleList> modules = MakeRef<TModuleList>();
        instance.SetModules(modules.Get());
        const TRef<TWindowsMidiModule> midi = MakeInstanceObject<TWindowsMidiModule>(&instance);
        midi->Initialize();
        modules->Add(midi.Get());
        const int device = int(midi->GetInputDevices()->ToStringArray().indexOf(QStringLiteral("BenchConsole:out")));
        if (device < 0) {
            state.SkipWithError("the MIDI module does not see the console's port");
        } else {
            const TRef<TRodecasterProRemote> remote = MakeInstanceObject<TRodecasterProRemote>(&instance);
            TRodecasterProRemoteConfigData data;
            data.PlayerConfig.At(0, 0).Fader = 1;
            remote->SetConfigData(data);
            remote->SetInputDevice(device);
            TCommandWatch watch(instance.Dispatcher(), QStringLiteral("PLAYER 1-1 START"));
            remote->AddObserver(watch.Handle());
            remote->SetActive(true);
            SendControl(console, 27, 1); // unmute
            const auto settle = [&](int iLevel) {
                const TClock::time_point deadline = TClock::now() + std::chrono::seconds(2);
                while (remote->GetFaderState()[0].Level != iLevel && TClock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            };
            int level = 1;
            std::vector<double> times;
            for (auto _ : state) {
                state.PauseTiming();
                level = level % 120 + 1;
                SendControl(console, 15, 0);
                settle(0);
                watch.Reset();
                state.ResumeTiming();
                const TClock::time_point sent = TClock::now();
                SendControl(console, 15, level);
                TClock::time_point arrived;
                if (!watch.Wait(arrived)) {
                    state.SkipWithError("no START within 2 s");
                    break;
                }
                const double ms = std::chrono::duration<double, std::milli>(arrived - sent).count();
                times.push_back(ms);
                state.SetIterationTime(ms / 1000.0);
            }
            Report(state, times);
            remote->SetActive(false);
        }
        midi->Finalize();
        instance.SetModules(nullptr);
    }
    FinalizeSharedMessageDispatchers();
    // Every client has gone: the server ends cleanly and leaves no entry in
    // JACK's registry of servers behind.
    jack.Shutdown();
}
BENCHMARK(BM_RodecasterFaderThroughJack)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);
