// Start of a prebuffered MP3 player: the player takes over a source control
// that was opened ahead of time (as prebuffering does), and the benchmark
// times the start command until its first sample leaves the output mixer.
// The mixer is pulled like a device pulls, one 1024-frame buffer per
// iteration, right after the start.
//
// Goal: the first sample lies within the first buffer rendered after the
// start command. Counters: first_sample_frame (the frame of the buffer that
// carries the first audible sample, mean; 0 = at once), buffer_frames, and
// late (iterations whose first sample was not in that buffer). The time per
// iteration is the start command and the rendering of that buffer.

#include "Playout/PlayoutEnumerationTables.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playout/BaseSourceControl.h"
#include "Playout/OrdinaryPlayerControl.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioConstructors.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/Mixers/BassMixer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int cBufferFrames = 1024;

class TBenchFileItem : public TFakePlaylistItem
{
    KV_CLASS(TBenchFileItem, TFakePlaylistItem)

public:
    TBenchFileItem(IInstanceData* iInstance, IFactory* iFactory, QString iPath)
        : TFakePlaylistItem(iInstance, TPlaylistItemCapabilities{picCueable, picPlayable}), fFactory(iFactory),
          fPath(std::move(iPath))
    {
    }

    TRef<IAudioSource> BuildSource(TAudioPurpose) override { return fFactory->CreateFileAudioSource(this, fPath); }
    TRef<IEnvelope> GetVolumeEnvelope() override { return {}; }

protected:
    ~TBenchFileItem() override = default;

private:
    IFactory* fFactory;
    QString fPath;
};

class TBenchPlaybackSink : public TBassMixer, public virtual IPlaybackSink
{
    KV_CLASS(TBenchPlaybackSink, TBassMixer)

public:
    using TBassMixer::TBassMixer;

protected:
    ~TBenchPlaybackSink() override = default;
};

} // namespace

KV_DEFINE_CLASS(TBenchFileItem, [](TClassInfoBuilder<TBenchFileItem>&) {})
KV_DEFINE_CLASS(TBenchPlaybackSink, [](TClassInfoBuilder<TBenchPlaybackSink>& b) { b.Implements<IPlaybackSink>(); })

static void BM_PrebufferedMP3PlayerStart(benchmark::State& state)
{
    RegisterPlayoutEnumerationTables();
    RegisterBassAudioEnumerationTables();
    InitializeSharedMessageDispatchers();
    AlInit();
    {
        TFakeInstanceData instance;
        const int rate = int(AlGetSampleRate());
        instance.SetSystemSampleRate(rate);
        const TRef<TModuleList> modules = MakeRef<TModuleList>();
        instance.SetModules(modules.Get());
        const TRef<TBassAudioModule> engine = MakeInstanceObject<TBassAudioModule>(&instance);
        modules->Add(engine.Get());
        engine->Initialize();

        const TBassHandle mixer = AlMixerCreate(uint32_t(rate), 2, kAlMixerNonStop);
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        AddBassAudioConstructors(constructors);
        constructors.VirtualMixer = [mixer](IInstanceData* iInstance, const QString&) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TBenchPlaybackSink>(iInstance, mixer, 1);
        };
        auto factory = std::make_unique<TFactory>(&instance, std::move(constructors));
        instance.SetFactory(factory.get());

        QTemporaryDir folder;
        const QString mp3 = folder.filePath(QStringLiteral("tone.mp3"));
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-f"),
                           QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:duration=10"), QStringLiteral("-ac"),
                           QStringLiteral("2"), QStringLiteral("-ar"), QString::number(rate),
                           QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), mp3});
        const TRef<TBenchFileItem> item = MakeInstanceObject<TBenchFileItem>(&instance, factory.get(), mp3);
        const auto sink = Query<IAudioSink>(factory->CreatePlaybackSink(QStringLiteral("Prebuffer")));
        {
            TOwnedInstanceObject<TOrdinaryPlayerControl> player =
                MakeOwnedInstanceObject<TOrdinaryPlayerControl>(&instance, TRef<IMutex>(), 0, 0);
            std::vector<float> buffer(cBufferFrames * 2);
            double firstFrames = 0;
            int late = 0;
            for (auto _ : state) {
                state.PauseTiming();
                // Prebuffered: opened (and decoding ahead) before the start.
                const TRef<ISourceControl> prebuffered =
                    MakeInstanceObject<TOnAirSourceControl>(&instance, sink, item->BuildSource(apOnAir));
                player->DoOpen(item.Get(), nullptr, prebuffered.Get(), false);
                state.ResumeTiming();

                player->DoStart();
                AlChannelGetData(mixer, buffer.data(), uint32_t(buffer.size() * sizeof(float)));

                state.PauseTiming();
                int first = -1;
                for (int frame = 0; frame < cBufferFrames && first < 0; ++frame)
                    if (std::abs(buffer[frame * 2]) > 1e-3f || std::abs(buffer[frame * 2 + 1]) > 1e-3f)
                        first = frame;
                if (first < 0)
                    ++late;
                else
                    firstFrames += first;
                player->DoClose();
                state.ResumeTiming();
            }
            state.counters["first_sample_frame"] = firstFrames / double(std::max<qint64>(1, state.iterations() - late));
            state.counters["buffer_frames"] = cBufferFrames;
            state.counters["late"] = late;
        }
        instance.SetFactory(nullptr);
        factory.reset();
        AlStreamFree(mixer);
        engine->Finalize();
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_PrebufferedMP3PlayerStart)->Unit(benchmark::kMicrosecond)->Iterations(50);
