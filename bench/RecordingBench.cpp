// What recording costs: one stereo input recorded to MP3 and to FLAC by the
// file encoder handler (the pipeline of the recorders: record stream, mixer
// pulled by the no-audio device, encoder session), for three seconds, next
// to the same engine recording nothing.
//
// Goal: a recording costs under 1 % of a core beyond its encoder program
// (cpu_percent with a recording less cpu_percent without; the encoder
// programs are child processes, so the process's own CPU time leaves them
// out). The split's exactness is a test (RecordingTest), not a speed.

#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/DSP/DSPPluginIntf.h"
#include "modules/BassAudio/Encoding/BassFileEncoder.h"
#include "modules/BassAudio/SourceTestSupport.h"
#include "modules/Encoder/BassFileEncoderHandler.h"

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

// A record input that plays a looping file.
class TFileRecordDevice final : public TRefCounted, public virtual IBassRecordDevice
{
public:
    explicit TFileRecordDevice(QString iFile) : fFile(std::move(iFile)) {}
    void AcquireDevice() override {}
    void ReleaseDevice() override {}
    int GetSamplerate() const override { return int(AlGetSampleRate()); }
    TSampleFormat GetSampleFormat() const override { return sfFloat; }
    int GetChannelCount() const override { return 2; }
    TRef<ILevelInfo> GetLevelInfo() const override { return {}; }
    TRef<IFileDataRecorder> RecordToFileData(IWritableFileData*) override { return {}; }
    quint32 CreateClientStream() override { return AlStreamCreateFile(fFile.toStdString(), kAlStreamLoop); }
    void FreeClientStream(quint32 iStream) override { AlStreamFree(iStream); }
    TRef<IStreamDSPPluginList> GetDSPPlugins() const override { return {}; }

private:
    ~TFileRecordDevice() override = default;
    QString fFile;
};

class TRecordingBenchBed : public SourceTestBase
{
public:
    void TestBody() override {}
    void Up()
    {
        SetUp();
        fDevice = MakeRef<TFileRecordDevice>(MakeTone(QStringLiteral("input.wav"), 2.0, 1000, -6.0));
    }
    void Down()
    {
        fDevice = nullptr;
        TearDown();
    }
    TRef<TBassFileEncoderHandler> Record(TEncoderFileFormat iFormat)
    {
        const TRef<TBassFileEncoderSettings> settings = MakeInstanceObject<TBassFileEncoderSettings>(&fInstance);
        settings->SetAudioFormat(iFormat);
        return MakeInstanceObject<TBassFileEncoderHandler>(&fInstance, false, 0.0, settings.Get(),
                                                            Path(QStringLiteral("bench-%1").arg(int(iFormat))),
                                                            TRef<IBassRecordDevice>(fDevice));
    }

private:
    TRef<TFileRecordDevice> fDevice;
};

TRecordingBenchBed* gBed = nullptr;

// Arg: -1 no recording, else the file format.
void BM_RecordOneStereoInput(benchmark::State& ioState)
{
    TRef<TBassFileEncoderHandler> handler;
    try {
        if (ioState.range(0) >= 0)
            handler = gBed->Record(TEncoderFileFormat(ioState.range(0)));
    } catch (const Exception& e) {
        ioState.SkipWithError(e.Message().toStdString().c_str());
        return;
    }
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
    if (handler)
        ioState.counters["recorded_seconds"] = handler->GetDuration();
}
BENCHMARK(BM_RecordOneStereoInput)
    ->Arg(-1)
    ->Arg(effMP3)
    ->Arg(effFLAC)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TRecordingBenchBed bed;
    bed.Up();
    gBed = &bed;
    benchmark::RunSpecifiedBenchmarks();
    gBed = nullptr;
    bed.Down();
    benchmark::Shutdown();
    return 0;
}
