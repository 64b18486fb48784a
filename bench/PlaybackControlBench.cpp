// A day on air, offline: a 24-hour playlist of 3-minute items (480 items,
// start-next 2 s before each end) plays by itself under a playback
// control in automation, with prebuffering on. The output mixer is pulled
// like a device pulls, 4096 frames at a time; the clock follows the frames
// rendered. A block ends where the playing item reaches its start-next
// point, so the start lands on the frame after that point wherever the
// blocks fall; the benchmark waits there until the rules have started the
// next item, then goes on.
//
// Goal: every transition placed to the sample (counter misplaced = 0: the
// item started on the first frame after its predecessor's start-next
// point, and its source's position agrees with the frames rendered since)
// and the render faster than 200x real time (counter realtime_factor).
// Counters also: transitions, not_prebuffered (starts that had to open
// the file in the player).
//
// The load benchmarks: a long playlist loaded into a playback control, as
// the operator's "open" and a remote's "PLAYLIST 1 LOAD" do: 100,000 dummy
// items from an M3U file (read, checked for unique IDs, stored, copied into
// the control and kept as its base content), and the same items from a
// playlist already in memory, each into a control that holds nothing yet.
// Goal: under 1 s per load.

#include "Actions/ActionListIntf.h"
#include "Playout/PlayoutEnumerationTables.h"
#include "modules/BassAudio/BassAudioEnumerationTables.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Fakes/FakePlaylistItems.h"
#include "Classes/Instance/LogicEngine.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/FileTools.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playout/BaseSourceControl.h"
#include "Playout/PlaybackControl.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/BassAudioConstructors.h"
#include "modules/BassAudio/BassAudioModule.h"
#include "modules/BassAudio/Mixers/BassMixer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int cBlockFrames = 4096;
constexpr int cItemCount = 480;
constexpr double cItemSeconds = 180.0;
constexpr double cStartNext = 178.0;
constexpr double cStart = 46000.0;

class TDayFileItem : public TFakePlaylistItem
{
    KV_CLASS(TDayFileItem, TFakePlaylistItem)

public:
    TDayFileItem(IInstanceData* iInstance, IFactory* iFactory, QString iPath)
        : TFakePlaylistItem(iInstance, TPlaylistItemCapabilities{picCueable, picPlayable}), fFactory(iFactory),
          fPath(std::move(iPath))
    {
    }

    TRef<IAudioSource> BuildSource(TAudioPurpose) override { return fFactory->CreateFileAudioSource(this, fPath); }
    TRef<IEnvelope> GetVolumeEnvelope() override { return {}; }
    double GetEffectiveDisplayEnd() const override { return GetDuration(); }

protected:
    ~TDayFileItem() override = default;

private:
    IFactory* fFactory;
    QString fPath;
};

class TDaySink : public TBassMixer, public virtual IPlaybackSink
{
    KV_CLASS(TDaySink, TBassMixer)

public:
    using TBassMixer::TBassMixer;

protected:
    ~TDaySink() override = default;
};

class TSilentActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TSilentActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return QString(); }
    void Execute(int, double) override {}
    void ExecuteAsync(int, double) override {}

private:
    ~TSilentActionList() override = default;
};

constexpr int cLoadItemCount = 100000;

// The instance, its audio engine and factory, and one playback control.
class TLoadBed
{
public:
    TLoadBed()
    {
        RegisterPlayoutEnumerationTables();
        RegisterBassAudioEnumerationTables();
        InitializeSharedMessageDispatchers();
        AlInit();
        fInstance = std::make_unique<TFakeInstanceData>();
        const int rate = int(AlGetSampleRate());
        fInstance->SetSystemSampleRate(rate);
        fModules = MakeRef<TModuleList>();
        fInstance->SetModules(fModules.Get());
        fEngine = MakeInstanceObject<TBassAudioModule>(fInstance.get());
        fModules->Add(fEngine.Get());
        fEngine->Initialize();
        fLogic = MakeOwnedInstanceObject<TLogicEngine>(fInstance.get());
        fInstance->SetLogicEngine(fLogic.get());
        fMixer = AlMixerCreate(uint32_t(rate), 2, kAlMixerNonStop);
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        AddBassAudioConstructors(constructors);
        const TBassHandle mixer = fMixer;
        constructors.VirtualMixer = [mixer](IInstanceData* iInstance, const QString&) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TDaySink>(iInstance, mixer, 1);
        };
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TSilentActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(fInstance.get(), std::move(constructors));
        fInstance->SetFactory(fFactory.get());
        RegisterPlaylistStorageClasses(*fFactory);
        RegisterPlaylistItemClasses(*fFactory);
        fControl = CreatePlaybackControl(fInstance.get(), 0);
    }
    ~TLoadBed()
    {
        fControl.Reset();
        fInstance->SetLogicEngine(nullptr);
        fLogic = {};
        fInstance->SetFactory(nullptr);
        fFactory.reset();
        AlStreamFree(fMixer);
        fEngine->Finalize();
        fEngine.Reset();
        fInstance.reset();
        FinalizeSharedMessageDispatchers();
    }

    TPlaybackControl& Control() { return *fControl; }
    IFactory& Factory() { return *fFactory; }

private:
    std::unique_ptr<TFakeInstanceData> fInstance;
    TRef<TModuleList> fModules;
    TRef<TBassAudioModule> fEngine;
    TOwnedInstanceObject<TLogicEngine> fLogic;
    TBassHandle fMixer{};
    std::unique_ptr<TFactory> fFactory;
    TRef<TPlaybackControl> fControl;
};

} // namespace

KV_DEFINE_CLASS(TDayFileItem, [](TClassInfoBuilder<TDayFileItem>&) {})
KV_DEFINE_CLASS(TDaySink, [](TClassInfoBuilder<TDaySink>& b) { b.Implements<IPlaybackSink>(); })
KV_DEFINE_CLASS(TSilentActionList, [](TClassInfoBuilder<TSilentActionList>&) {})

static void BM_DayOfThreeMinuteItemsOffline(benchmark::State& state)
{
    RegisterPlayoutEnumerationTables();
    RegisterBassAudioEnumerationTables();
    InitializeSharedMessageDispatchers();
    AlInit();
    {
        TFakeInstanceData instance;
        const int rate = int(AlGetSampleRate());
        instance.SetSystemSampleRate(rate);
        instance.SetNow(TDateTime(cStart));
        const TRef<TModuleList> modules = MakeRef<TModuleList>();
        instance.SetModules(modules.Get());
        const TRef<TBassAudioModule> engine = MakeInstanceObject<TBassAudioModule>(&instance);
        modules->Add(engine.Get());
        engine->Initialize();
        TOwnedInstanceObject<TLogicEngine> logic = MakeOwnedInstanceObject<TLogicEngine>(&instance);
        instance.SetLogicEngine(logic.get());

        const TBassHandle mixer = AlMixerCreate(uint32_t(rate), 2, kAlMixerNonStop);
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        AddBassAudioConstructors(constructors);
        constructors.VirtualMixer = [mixer](IInstanceData* iInstance, const QString&) -> TRef<IPlaybackSink> {
            return MakeInstanceObject<TDaySink>(iInstance, mixer, 1);
        };
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TSilentActionList>(iInstance);
        };
        auto factory = std::make_unique<TFactory>(&instance, std::move(constructors));
        instance.SetFactory(factory.get());

        // Three files take turns: the items are distinct, their audio need not be.
        QTemporaryDir folder;
        QStringList files;
        for (int index = 0; index < 3; ++index) {
            files.append(folder.filePath(QStringLiteral("tone%1.wav").arg(index)));
            QProcess::execute(QStringLiteral("sox"),
                              {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate), QStringLiteral("-c"),
                               QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), files.last(),
                               QStringLiteral("synth"), QString::number(cItemSeconds), QStringLiteral("sine"),
                               QString::number(440 + 110 * index), QStringLiteral("gain"), QStringLiteral("-6")});
        }

        const qint64 startNextFrames = qint64(std::llround(cStartNext * rate));
        std::vector<float> buffer(size_t(cBlockFrames) * 2);
        int misplaced = 0;
        int transitions = 0;
        int notPrebuffered = 0;
        double renderedSeconds = 0.0;
        double wallSeconds = 0.0;
        for (auto _ : state) {
            state.PauseTiming();
            const TRef<TPlaybackControl> control = CreatePlaybackControl(&instance, 0);
            QList<TRef<IPlaylistItem>> items;
            {
                const TUpdateScope<TPlaybackControl> update(*control);
                for (int index = 0; index < cItemCount; ++index) {
                    const TRef<TDayFileItem> item =
                        MakeInstanceObject<TDayFileItem>(&instance, factory.get(), files[index % 3]);
                    item->SetTitle(QStringLiteral("Item %1").arg(index));
                    item->SetDuration(cItemSeconds);
                    item->SetCuePosition(ptStartNext, cStartNext);
                    control->Add(item.Get());
                    items.append(item);
                }
            }
            const auto state_of = [&](int iIndex) {
                return control->GetMetadataOfItem(items[iIndex].Get())->GetState();
            };
            // The first ones prebuffered before the start.
            for (int tries = 0; tries < 10000 && !control->GetSourceControl(1); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            qint64 frames = 0;
            const auto render = [&](qint64 iFrames) {
                while (iFrames > 0) {
                    const int count = int(std::min<qint64>(iFrames, cBlockFrames));
                    AlChannelGetData(mixer, buffer.data(), uint32_t(count * 2 * sizeof(float)));
                    frames += count;
                    iFrames -= count;
                    instance.SetNow(TDateTime(cStart + double(frames) / rate / cSecondsPerDay));
                }
            };
            state.ResumeTiming();

            const auto started = std::chrono::steady_clock::now();
            control->SetAutomation(true);
            control->AutomationPlay();
            qint64 itemStart = 0;
            for (int next = 1; next < cItemCount; ++next) {
                // What the prebuffer holds for it before its start.
                const TRef<ISourceControl> prebuffered = control->GetSourceControl(control->IndexOf(items[next].Get()));
                // Up to and with the frame of the start-next point.
                render(itemStart + startNextFrames + 1 - frames);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (state_of(next) != pisPlaying && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                if (state_of(next) != pisPlaying) {
                    state.SkipWithError("An item did not start");
                    break;
                }
                ++transitions;
                const TRef<ISourceControl> onAir = control->Player(0)->GetOnAirSourceControl();
                if (!prebuffered || onAir != prebuffered)
                    ++notPrebuffered;
                // The previous item's source reached the point and no further.
                if (frames - itemStart != startNextFrames + 1)
                    ++misplaced;
                itemStart = frames;
                // The new item's position follows the frames rendered since its start.
                render(cBlockFrames);
                if (onAir && std::llround(onAir->GetPosition() * rate) != frames - itemStart)
                    ++misplaced;
            }
            render(qint64(std::llround(cItemSeconds * rate)) - (frames - itemStart));
            const auto ended = std::chrono::steady_clock::now();

            state.PauseTiming();
            renderedSeconds += double(frames) / rate;
            wallSeconds += std::chrono::duration<double>(ended - started).count();
            control->SetAutomation(false);
            state.ResumeTiming();
        }
        state.counters["transitions"] = transitions;
        state.counters["misplaced"] = misplaced;
        state.counters["not_prebuffered"] = notPrebuffered;
        state.counters["realtime_factor"] = wallSeconds > 0 ? renderedSeconds / wallSeconds : 0.0;

        instance.SetLogicEngine(nullptr);
        logic = {};
        instance.SetFactory(nullptr);
        factory.reset();
        AlStreamFree(mixer);
        engine->Finalize();
    }
    FinalizeSharedMessageDispatchers();
}
BENCHMARK(BM_DayOfThreeMinuteItemsOffline)->Unit(benchmark::kSecond)->Iterations(1);

static void BM_PlaybackControlLoad_M3UFile(benchmark::State& state)
{
    TLoadBed bed;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("day.m3u"));
    QByteArray text;
    for (int index = 0; index < cLoadItemCount; ++index)
        text += QStringLiteral("#Kestrova DUMMY 180 Item %1\r\n").arg(index).toUtf8();
    WriteFileBytes(path, text);
    for (auto _ : state) {
        bed.Control().ContentLoadFile(path, nullptr);
        if (bed.Control().GetCount() != cLoadItemCount)
            state.SkipWithError("The load lost items");
    }
    state.SetItemsProcessed(state.iterations() * cLoadItemCount);
}
BENCHMARK(BM_PlaybackControlLoad_M3UFile)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PlaybackControlLoad_Playlist(benchmark::State& state)
{
    TLoadBed bed;
    const TRef<IPlaylist> day = bed.Factory().CreatePlaylist();
    {
        const TUpdateScope<IPlaylist> update(*day);
        for (int index = 0; index < cLoadItemCount; ++index) {
            const TRef<IPlaylistItem> item = bed.Factory().CreateDummyPlaylistItem();
            item->SetTitle(QStringLiteral("Item %1").arg(index));
            item->SetDuration(180.0);
            day->Add(item.Get());
        }
    }
    for (auto _ : state) {
        bed.Control().ContentLoadFileData(QStringLiteral("day.kvp"), nullptr, day.Get());
        if (bed.Control().GetCount() != cLoadItemCount)
            state.SkipWithError("The load lost items");
    }
    state.SetItemsProcessed(state.iterations() * cLoadItemCount);
}
BENCHMARK(BM_PlaybackControlLoad_Playlist)->Unit(benchmark::kMillisecond)->Iterations(1);
