// What streaming costs: one bus of the streaming encoder cast as MP3 at
// 128 kbit/s to a real Icecast server (started here on 127.0.0.1) by 0, 1
// and 10 connections, for three seconds, next to ffmpeg sending the same
// kind of stream ("ffmpeg -re ... -f mp3 icecast://").
//
// Goals: one connection costs under 1 % of a core beyond its encoder
// program, ten connections of one bus under 5 % (cpu_percent at 1 and at 10
// less cpu_percent at 0; the encoder programs are child processes, so the
// process's own CPU time leaves them out). Counters: cpu_percent (this
// process's CPU time over the wall time, in percent of one core), mounts
// (the mounts the server has), and for BM_FFmpegIcecastSource ffmpeg's own
// cpu_percent.

#include "Classes/Instance/LogicEngine.h"
#include "Support/IcecastServer.h"
#include "modules/BassAudio/Mixers/BassVirtualMixer.h"
#include "modules/BassAudio/Routing/AudioRoutingIntf.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/BassStreamingEncoder.h"
#include "modules/Encoder/EncoderEnumerationTables.h"
#include "modules/Encoder/ShoutcastEncoderConnection.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

// Sums user and system time over all threads of this process, so work on background threads counts
// even while the caller sleeps. Only the difference between two calls is of use, as the total runs
// from the start of the process.
double ProcessCPUSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// utime + stime of another process, from /proc.
double OtherProcessCPUSeconds(qint64 iPid)
{
    // The counters run from that process's start, so callers take the difference of two readings.
    // A process that is gone or a line too short to parse reads as 0.0.
    QFile file(QStringLiteral("/proc/%1/stat").arg(iPid));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    const QByteArray text = file.readAll();
    // The program name stands in parentheses and may itself hold spaces or a ')', so splitting
    // starts after the last ')'. Skipping two characters passes ") ", which makes fields[0] the
    // process state, the third field of the line. utime and stime, fields 14 and 15, are therefore
    // at 11 and 12, and 13 entries are the least that will do.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0.0;
    // The kernel counts in clock ticks: at 100 ticks per second, 120 + 30 ticks give 1.5 s.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// The streaming tests' bed: the engine on the no-audio device and the encoder.
class TEncoderBenchBed : public SourceTestBase
{
public:
    // Nothing runs through the test runner; the empty body only makes the fixture a class that
    // main can create.
    void TestBody() override {}
    void Up()
    {
        // Comes first because the steps below use the base fixture's fInstance and fModule.
        SetUp();
        RegisterEncoderEnumerationTables();
        fLogicEngine = MakeOwnedInstanceObject<TLogicEngine>(&fInstance);
        fInstance.SetLogicEngine(fLogicEngine.get());
        fModule->GetPlaybackRouting()->AddPlaybackNode(QStringLiteral("Encoder"), QString(), QStringLiteral("NOAUDIO"),
                                                       QStringLiteral("Encoder\\Playback device"), 3, ncPlayback,
                                                       {QStringLiteral("Encoder")});
        fEncoder = MakeInstanceObject<TBassStreamingEncoder>(&fInstance);
        // The file lasts 2 s but a measurement takes 3 s, so the stream loops to keep the
        // encoder's input fed for as long as the bed is up.
        const QString file = MakeTone(QStringLiteral("tone.wav"), 2.0, 1000, -6.0);
        fTone = AlStreamCreateFile(file.toStdString(), kAlStreamLoop);
        AlMixerAddChannel(fEncoder->GetInputMixer(eiPlayer)->GetHandle(), fTone, 0);
    }
    void Down()
    {
        // Takes down in the reverse order of Up: the encoder is disconnected and released before
        // the logic engine and the tone go, and the base fixture is torn down last.
        fEncoder->Disconnect();
        fEncoder = nullptr;
        // The instance was given a plain pointer, so it is cleared before the owning handle
        // destroys the engine.
        fInstance.SetLogicEngine(nullptr);
        fLogicEngine = {};
        AlStreamFree(fTone);
        TearDown();
    }
    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        // Gives the fixture a real virtual mixer, built on the playback routing of the instance's
        // own audio module.
        ioConstructors.VirtualMixer = [](IInstanceData* iInstance, const QString& iRoutingID) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBassVirtualMixer>(iInstance, GetBassAudioModule(iInstance)->GetPlaybackRouting(),
                                                         iInstance->GetActiveRegionCount(), iRoutingID);
        };
    }
    // iCount MP3 connections of the main bus to iServer; true when all are connected within 20 s.
    bool Cast(const TIcecastServer& iServer, int iCount)
    {
        for (int k = 0; k < iCount; ++k) {
            auto connection = MakeInstanceObject<TIcecastEncoderConnection>(&fInstance);
            connection->SetHostname(QStringLiteral("127.0.0.1"));
            connection->SetPort(iServer.Port());
            // Each connection needs a mount of its own, /bench0 to /bench9 for ten, as a mount
            // takes one source at a time. BM_IcecastConnections looks for the same names.
            connection->SetMount(QStringLiteral("/bench%1").arg(k));
            connection->SetAudioFormat(sfMP3);
            connection->SetBitrate(128);
            connection->SetFieldValue(QStringLiteral("Password"), iServer.SourcePassword());
            connection->SetFieldValue(QStringLiteral("ConnectDelay"), 1);
            connection->SetCountListeners(false);
            fEncoder->GetConnections()->Add(static_cast<IEncoderConnection*>(connection.Get()));
            // Kept beside the encoder's own list so that the wait below can poll the states and
            // Uncast can remove exactly these.
            fConnections.append(connection);
        }
        fEncoder->Connect(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // With no connections "all" stays true and the first pass returns, which gives the run at
        // 0 its baseline. The deadline is tested after the states, so they are read at least once.
        for (;;) {
            bool all = true;
            for (const auto& connection : fConnections)
                all = all && connection->GetState() == ecsConnected;
            if (all)
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    void Uncast()
    {
        // Also called after a failed Cast. The bed outlives each run, so connections left in the
        // list would add to the next: 1 and then 10 would make 11, two of them on /bench0.
        fEncoder->Disconnect();
        for (const auto& connection : fConnections)
            fEncoder->GetConnections()->Remove(static_cast<IEncoderConnection*>(connection.Get()));
        fConnections.clear();
    }
    QString Tool(const QString& iProgram, const QStringList& iArguments) { return RunTool(iProgram, iArguments); }

private:
    TOwnedInstanceObject<TLogicEngine> fLogicEngine;
    TRef<TBassStreamingEncoder> fEncoder;
    QList<TRef<TIcecastEncoderConnection>> fConnections;
    TBassHandle fTone = 0;
};

// Benchmark functions receive only their state, so the bed reaches them through this pointer. main
// owns the bed and sets the pointer just while the benchmarks run.
TEncoderBenchBed* gBed = nullptr;

// Three seconds of wall time: this process's CPU over it, in percent of a core.
double MeasureCPUPercent(const std::function<double()>& iCPU = ProcessCPUSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = iCPU();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double cpu = iCPU() - cpuStart;
    // The wall time is measured because a sleep may overrun: 0.06 s of CPU over 3.0 s gives 2 %.
    // Several busy threads can bring the result above 100.
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 100.0 * cpu / wall;
}

void BM_IcecastConnections(benchmark::State& ioState)
{
    const int count = int(ioState.range(0));
    TIcecastServer server;
    if (!TIcecastServer::IsAvailable() || !server.Start()) {
        ioState.SkipWithError("no Icecast server");
        return;
    }
    if (!gBed->Cast(server, count)) {
        gBed->Uncast();
        ioState.SkipWithError("the connections did not connect");
        return;
    }
    // Settled: the encoders run.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (auto _ : ioState) {
        const double percent = MeasureCPUPercent();
        // The nominal length only satisfies manual timing; the result is the counter, which keeps
        // the value of the last iteration.
        ioState.SetIterationTime(3.0);
        ioState.counters["cpu_percent"] = percent;
    }
    int mounts = 0;
    // Asked before Uncast, while the connections still hold their mounts.
    for (int k = 0; k < count; ++k)
        mounts += server.HasMount(QStringLiteral("/bench%1").arg(k)) ? 1 : 0;
    ioState.counters["mounts"] = mounts;
    gBed->Uncast();
}
// The fixed iteration count keeps the library from choosing its own; each run measures twice for
// three seconds.
BENCHMARK(BM_IcecastConnections)->Arg(0)->Arg(1)->Arg(10)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FFmpegIcecastSource(benchmark::State& ioState)
{
    TIcecastServer server;
    if (!TIcecastServer::IsAvailable() || !server.Start()) {
        ioState.SkipWithError("no Icecast server");
        return;
    }
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // "-re" holds ffmpeg to real time; without it the tone would be encoded as fast as the machine
    // allows and the CPU share would say nothing about streaming. This figure includes the MP3
    // encoding, which cpu_percent of BM_IcecastConnections leaves out.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-nostdin"), QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=1000:sample_rate=44100"), QStringLiteral("-ac"),
                  QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-b:a"),
                  QStringLiteral("128k"), QStringLiteral("-content_type"), QStringLiteral("audio/mpeg"),
                  QStringLiteral("-f"), QStringLiteral("mp3"),
                  QStringLiteral("icecast://source:%1@127.0.0.1:%2/ffmpeg").arg(server.SourcePassword()).arg(server.Port())});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!server.HasMount(QStringLiteral("/ffmpeg")) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The loop also ends at the deadline, so the mount is checked again. An ffmpeg that cannot
    // start ends up here too, after the full 20 s.
    if (!server.HasMount(QStringLiteral("/ffmpeg"))) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        ioState.SkipWithError("ffmpeg did not mount");
        return;
    }
    // Read while ffmpeg runs, since QProcess reports 0 once the process has ended.
    const qint64 pid = ffmpeg.processId();
    for (auto _ : ioState) {
        const double percent = MeasureCPUPercent([pid] { return OtherProcessCPUSeconds(pid); });
        ioState.SetIterationTime(3.0);
        ioState.counters["cpu_percent"] = percent;
    }
    ffmpeg.kill();
    ffmpeg.waitForFinished(5000);
}
BENCHMARK(BM_FFmpegIcecastSource)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Created before the bed and so destroyed after it, which keeps an application object alive
    // for the Qt classes used in between.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TEncoderBenchBed bed;
    bed.Up();
    gBed = &bed;
    benchmark::RunSpecifiedBenchmarks();
    gBed = nullptr;
    bed.Down();
    benchmark::Shutdown();
    return 0;
}
