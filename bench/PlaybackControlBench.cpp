// A day on air, offline: a 24-hour playlist of 3-minute items (480 items,
// start-next 2 s before each end) plays by itself under a playback
// control in automation, with prebuffering on. The output mixer is pulled
// like a device pulls, 4096 frames at a time; the clock follows the frames
// rendered. The next item's start is planned on the frame of the playing
// item's start-next point; a block ends one frame after that point, and
// the benchmark waits there until the rules have confirmed the start, then
// goes on.
//
// Goal: every transition placed to the sample (counter misplaced = 0: the
// render reached one frame past its predecessor's start-next point, and
// the item's position agrees with the frames rendered since its onset)
// and the render faster than 200x real time (counter realtime_factor).
// Counters also: transitions, not_prebuffered (starts that had to open
// the file in the player), worst_onset_error (frames between an item's
// start-next point and the frame its successor's first frame went out on,
// read from the layer's clock of the mixer input; goal 0).
//
// BM_DayUnderLoadOffline renders the same day with a thread holding the
// playlist's lock 30 ms in every 40 and an 800 ms open on every tenth item
// (built by the prebuffer, off the lock); goal: worst_onset_error 0.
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
#include "modules/BassAudio/Sources/BassAudioSource.h"
#include "AudioLayer/AlTyped.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <atomic>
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

    TRef<IAudioSource> BuildSource(TAudioPurpose) override
    {
        if (fOpenDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(fOpenDelayMs));
        return fFactory->CreateFileAudioSource(this, fPath);
    }
    TRef<IEnvelope> GetVolumeEnvelope() override { return {}; }
    double GetEffectiveDisplayEnd() const override { return GetDuration(); }
    // A slow open (a file on a busy share).
    void SetOpenDelay(int iMs) { fOpenDelayMs = iMs; }

protected:
    ~TDayFileItem() override = default;

private:
    IFactory* fFactory;
    QString fPath;
    int fOpenDelayMs = 0;
};

// The mixer frame the source's first frame went out on; -1 when unknown.
qint64 OnsetFrame(const TRef<ISourceControl>& iControl)
{
    const TRef<IBassAudioSource> source = iControl ? Query<IBassAudioSource>(iControl->GetSource().Get()) : nullptr;
    if (!source)
        return -1;
    const TAlValueResult<TAlMixerClock> clock = AlMixerChannelClock(TAlChannelId(source->GetChannel()));
    return clock ? clock.Value.MixerFrame - clock.Value.SourceFrame : -1;
}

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

static void RunDay(benchmark::State& state, bool iUnderLoad)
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
        qint64 worstOnsetError = 0;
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
                    if (iUnderLoad && index % 10 == 5)
                        item->SetOpenDelay(800);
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
            std::atomic<bool> stopHolder{false};
            std::thread holder;
            if (iUnderLoad)
                holder = std::thread([&] {
                    while (!stopHolder) {
                        {
                            const TReadScope<TPlaybackControl> read(*control);
                            std::this_thread::sleep_for(std::chrono::milliseconds(30));
                        }
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                });
            state.ResumeTiming();

            const auto started = std::chrono::steady_clock::now();
            control->SetAutomation(true);
            control->AutomationPlay();
            // The rules run on the control's own thread: the first start
            // comes a moment after the command.
            const auto firstDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (state_of(0) != pisPlaying && std::chrono::steady_clock::now() < firstDeadline)
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            bool failed = state_of(0) != pisPlaying;
            if (failed)
                state.SkipWithError("The first item did not start");
            // Its first block out, so the next start is planned on its
            // clock (by the update thread's cycle) before the fast render
            // reaches the point, as it would be long before in real time.
            render(cBlockFrames);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            qint64 itemStart = 0;
            for (int next = 1; next < cItemCount && !failed; ++next) {
                // What the prebuffer holds for it before its start.
                const TRef<ISourceControl> prebuffered = control->GetSourceControl(control->IndexOf(items[next].Get()));
                // Up to and with the frame of the start-next point.
                render(itemStart + startNextFrames + 1 - frames);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (state_of(next) != pisPlaying && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                if (state_of(next) != pisPlaying) {
                    state.SkipWithError("An item did not start");
                    failed = true;
                    break;
                }
                ++transitions;
                const TRef<ISourceControl> onAir = control->Player(0)->GetOnAirSourceControl();
                if (!prebuffered || onAir != prebuffered)
                    ++notPrebuffered;
                const qint64 onset = OnsetFrame(onAir);
                if (onset >= 0)
                    worstOnsetError = std::max(worstOnsetError, std::abs(onset - (itemStart + startNextFrames)));
                // The previous item's source reached the point and no further.
                if (frames - itemStart != startNextFrames + 1)
                    ++misplaced;
                itemStart = onset >= 0 ? onset : frames;
                // The new item's position follows the frames rendered since its start.
                render(cBlockFrames);
                if (onAir && std::llround(onAir->GetPosition() * rate) != frames - itemStart)
                    ++misplaced;
            }
            if (!failed)
                render(qint64(std::llround(cItemSeconds * rate)) - (frames - itemStart));
            const auto ended = std::chrono::steady_clock::now();

            // A skipped run's timing is not paused again (the library refuses).
            if (!failed)
                state.PauseTiming();
            stopHolder = true;
            if (holder.joinable())
                holder.join();
            renderedSeconds += double(frames) / rate;
            wallSeconds += std::chrono::duration<double>(ended - started).count();
            control->SetAutomation(false);
            if (failed)
                break;
            state.ResumeTiming();
        }
        state.counters["transitions"] = transitions;
        state.counters["misplaced"] = misplaced;
        state.counters["not_prebuffered"] = notPrebuffered;
        state.counters["worst_onset_error"] = double(worstOnsetError);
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
static void BM_DayOfThreeMinuteItemsOffline(benchmark::State& state)
{
    RunDay(state, false);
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

static void BM_DayUnderLoadOffline(benchmark::State& state)
{
    RunDay(state, true);
}
BENCHMARK(BM_DayUnderLoadOffline)->Unit(benchmark::kSecond)->Iterations(1);
