// Command-to-first-sample latency of the device drivers: the time from
// adding a source to a device's main mixer until the device's real-time
// callback renders the source's first sample, through JACK (dummy driver,
// 256-frame period) and the PulseAudio null sink (256-frame target buffer).
// Both servers are started here, in a private temporary folder.
//
// Goal: within one buffer period (5.3 ms at 48 kHz) of the device's own
// latency. Counters: period_ms (the buffer period), device_latency_ms (what
// the server reports between our callback and its output), first_command_ms
// (the one command sent right after the device opened, not in the mean),
// and the benchmark's time per iteration is the command-to-render time on
// the running device.

#include "AudioLayer/AlJackEndpoint.h"
#include "AudioLayer/AlPulseEndpoint.h"
#include "AudioLayer/AudioEndpoint.h"
#include "AudioLayer/AudioLayer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;
constexpr uint32_t cRate = 48000;
constexpr uint32_t cPeriod = 256;

pid_t Spawn(const std::vector<std::string>& iArguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : iArguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t iPid)
{
    if (iPid <= 0)
        return;
    kill(iPid, SIGTERM);
    waitpid(iPid, nullptr, 0);
}

// Records when the render path first pulls it.
struct TFirstSample {
    static uint32_t Proc(TAlHandle, float* oBuffer, uint32_t iFrames, void* iUser)
    {
        auto* self = static_cast<TFirstSample*>(iUser);
        if (!self->Rendered.load(std::memory_order_relaxed)) {
            self->At = TClock::now();
            self->Rendered.store(true, std::memory_order_release);
        }
        for (uint32_t i = 0; i < iFrames * 2; ++i)
            oBuffer[i] = 0.1f;
        return iFrames;
    }
    std::atomic<bool> Rendered{false};
    TClock::time_point At;
};

// Adds one source to iMixer and times it to its first render, in seconds.
double TimeOneCommand(TAlHandle iMixer)
{
    TFirstSample probe;
    const TAlHandle stream = AlStreamCreate(cRate, 2, kAlStreamDecode, &TFirstSample::Proc, &probe);
    const TClock::time_point command = TClock::now();
    AlMixerAddChannel(iMixer, stream, 0);
    while (!probe.Rendered.load(std::memory_order_acquire))
        std::this_thread::yield();
    AlStreamFree(stream);
    return std::chrono::duration<double>(probe.At - command).count();
}

// Adds sources to iMixer, one per iteration, timing each to its first render.
// The first command after the device opens is left out of the timing and
// shown on its own (first_command_ms): a server may hold a freshly opened
// stream back until its own idle block ends (the PulseAudio null sink sleeps
// in 2 s blocks while nothing plays), which says nothing about how fast a
// command reaches a running device yet would weigh 10 ms on the mean of 200.
void MeasureCommands(benchmark::State& ioState, TAlHandle iMixer)
{
    const double first = TimeOneCommand(iMixer);
    for (auto _ : ioState)
        ioState.SetIterationTime(TimeOneCommand(iMixer));
    ioState.counters["first_command_ms"] = 1000.0 * first;
}

class TServers {
public:
    static TServers& Get()
    {
        static TServers servers;
        return servers;
    }
    ~TServers()
    {
        Stop(fJack);
        Stop(fPulse);
        std::error_code ignored;
        std::filesystem::remove_all(fDir, ignored);
    }
    bool JackOk = false;
    bool PulseOk = false;

private:
    TServers()
    {
        TAlInitOptions options;
        options.SampleRate = cRate;
        AlInit(options);
        char pattern[] = "/tmp/kestrova-latency-XXXXXX";
        fDir = mkdtemp(pattern) ? pattern : "/tmp";
        const std::string jackName = "kestrovabench" + std::to_string(getpid());
        setenv("JACK_DEFAULT_SERVER", jackName.c_str(), 1);
        setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
        fJack = Spawn({"jackd", "--no-realtime", "-n", jackName, "-d", "dummy", "-r", std::to_string(cRate), "-p",
                       std::to_string(cPeriod), "-P", "2", "-C", "0"});
        std::filesystem::create_directories(fDir + "/home");
        std::filesystem::create_directories(fDir + "/run");
        setenv("HOME", (fDir + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (fDir + "/run").c_str(), 1);
        const std::string socket = fDir + "/run/native";
        fPulse = Spawn({"pulseaudio", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "-n",
                        "--disallow-exit", "--use-pid-file=false",
                        "--load=module-native-protocol-unix socket=" + socket,
                        "--load=module-null-sink sink_name=bench"});
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        for (int i = 0; i < 100 && !(JackOk && PulseOk); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::string error;
            JackOk = JackOk || TAlJackClient::Open("kestrova-probe", error) != nullptr;
            PulseOk = PulseOk || TAlPulseServer::Connect(std::string(), "kestrova-probe", error) != nullptr;
        }
    }

    std::string fDir;
    pid_t fJack = -1;
    pid_t fPulse = -1;
};

void BM_CommandToFirstSampleJack(benchmark::State& ioState)
{
    if (!TServers::Get().JackOk) {
        ioState.SkipWithError("jackd does not run here");
        return;
    }
    std::string error;
    const std::shared_ptr<TAlJackClient> client = TAlJackClient::Open("kestrova-bench", error);
    const std::vector<std::string> ports = client->PhysicalPorts(true);
    if (ports.size() < 2 || !client->Setup({ports[0], ports[1]}, {})) {
        ioState.SkipWithError("no playback ports");
        return;
    }
    const TAlHandle mixer = AlMixerCreate(client->Rate(), 2, kAlStreamDecode | kAlMixerNonStop);
    const TAlHandle endpoint = AlEndpointCreate(mixer, std::make_unique<TAlJackOutputDriver>(client));
    MeasureCommands(ioState, mixer);
    ioState.counters["period_ms"] = 1000.0 * client->BufferFrames() / client->Rate();
    // The dummy driver hands a period on after one more period.
    ioState.counters["device_latency_ms"] = 1000.0 * client->BufferFrames() / client->Rate();
    ioState.counters["xruns"] = double(client->Xruns());
    AlEndpointFree(endpoint);
    AlStreamFree(mixer);
}
BENCHMARK(BM_CommandToFirstSampleJack)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_CommandToFirstSamplePulse(benchmark::State& ioState)
{
    if (!TServers::Get().PulseOk) {
        ioState.SkipWithError("pulseaudio does not run here");
        return;
    }
    std::string error;
    const std::shared_ptr<TAlPulseServer> server = TAlPulseServer::Connect(std::string(), "kestrova-bench", error);
    TAlPulseStreamOptions options;
    options.Device = "bench";
    options.LatencyMs = uint32_t(1000 * cPeriod / cRate);
    auto driver = std::make_unique<TAlPulseOutputDriver>(server, options);
    TAlPulseOutputDriver* pulse = driver.get();
    const TAlHandle mixer = AlMixerCreate(cRate, 2, kAlStreamDecode | kAlMixerNonStop);
    const TAlHandle endpoint = AlEndpointCreate(mixer, std::move(driver));
    if (endpoint == 0) {
        ioState.SkipWithError("the null sink does not open");
        return;
    }
    MeasureCommands(ioState, mixer);
    ioState.counters["period_ms"] = 1000.0 * cPeriod / cRate;
    ioState.counters["device_latency_ms"] = double(pulse->LatencyUs()) / 1000.0;
    ioState.counters["underflows"] = double(pulse->Underflows());
    AlEndpointFree(endpoint);
    AlStreamFree(mixer);
}
BENCHMARK(BM_CommandToFirstSamplePulse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
