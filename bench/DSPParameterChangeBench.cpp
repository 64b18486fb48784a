// A DSP parameter moved in its dialog, to the output: the amplification
// plug-in's dialog commits a gain (alternately -60 dB and 0 dB, typed into
// its edit) on a 48 kHz stereo stream with the no-audio sink's block of
// 20 ms (960 frames), and the block rendered next is read. The goal is that
// this very block ends at the new gain. Counters: frames_to_target (frames
// of that block before the first sample at the new gain; the ramp's length)
// and late_blocks (changes that missed their block; must be 0). The time is
// the dialog's commit plus the block's render.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Objects/Factory.h"
#include "AudioLayer/AudioLayer.h"
#include "Foundation/LevelTools.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "modules/BassAudio/DSP/AmplificationDSPPlugin.h"
#include "modules/BassAudio/Forms/ParameterizedDSPPluginConfigForm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int cRate = 48000;
constexpr uint32_t cBlock = 960; // 20 ms at 48 kHz
constexpr float cInput = 0.5f;

uint32_t ConstantProc(TAlHandle, float* oBuffer, uint32_t iFrames, void*)
{
    std::fill(oBuffer, oBuffer + size_t(iFrames) * 2, cInput);
    return iFrames;
}

void BM_DSPParameterChange_DialogToOutput(benchmark::State& ioState)
{
    static int argc = 1;
    static char name[] = "DSPParameterChangeBench";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    BuildEnumerationTables();
    RegisterBassAudioEnumerationTables();
    AlInit();
    TFakeInstanceData instance;
    TFactory factory(&instance, {});
    instance.SetFactory(&factory);
    {
        const TRef<TAmplificationDSPPlugin> plugin = MakeInstanceObject<TAmplificationDSPPlugin>(&instance);
        const TAlHandle stream = AlStreamCreate(cRate, 2, kAlStreamDecode, &ConstantProc, nullptr);
        plugin->SetActive(true);
        plugin->Attach(stream, 0);
        TBaseParameterizedDSPPluginConfigForm form(nullptr, nullptr, &instance);
        form.Load(plugin.Get());
        const TParameterControlSet& volume = form.ParameterControls().first();
        std::vector<float> block(size_t(cBlock) * 2);
        AlChannelGetData(stream, block.data(), uint32_t(block.size() * sizeof(float)));
        bool loud = false;
        int late = 0;
        double framesToTarget = 0.0;
        qint64 changes = 0;
        for (auto _ : ioState) {
            loud = !loud;
            const float target = cInput * (loud ? 1.0f : DBToLinear(-60.0f));
            volume.EditBox->setText(loud ? QStringLiteral("0") : QStringLiteral("-60"));
            form.EditCommitted(0);
            AlChannelGetData(stream, block.data(), uint32_t(block.size() * sizeof(float)));
            uint32_t first = cBlock;
            for (uint32_t frame = 0; frame < cBlock; ++frame)
                if (std::fabs(block[2 * frame] - target) <= target * 0.01f) {
                    first = frame;
                    break;
                }
            if (std::fabs(block[2 * (cBlock - 1)] - target) > target * 0.01f)
                ++late;
            framesToTarget += first;
            ++changes;
        }
        ioState.counters["late_blocks"] = late;
        ioState.counters["frames_to_target"] = changes > 0 ? framesToTarget / double(changes) : 0.0;
        ioState.counters["block_frames"] = cBlock;
        plugin->Detach();
        AlStreamFree(stream);
    }
    instance.SetFactory(nullptr);
}
BENCHMARK(BM_DSPParameterChange_DialogToOutput)->Unit(benchmark::kMicrosecond);

} // namespace
