// A day on air, offline: a 24-hour playlist of 3-minute items (480 items,
// start-next 2 s before each end) plays by itself under a playback
// control in automation, with prebuffering on. The output mixer is pulled
// like a device pulls, 4096 frames at a time; the clock follows the frames
// rendered. The next item's start is planned on the frame of the playing
// item's start-next point (the render waits for the plan, which in real
// time comes long before the point); a block ends one frame after it, and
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
// read from the layer's clock of the mixer input of the player that took
// the item, once it has rendered; goal 0), unknown_onsets (transitions
// whose onset the layer did not know; goal 0). Before each point the render
// waits for the next item's prebuffer (a slow open has the item's length in
// real time); that wait is not counted as the render's time. The wait for
// the rules to confirm each start is (counter confirm_wait_ms).
//
// BM_DayUnderLoadOffline renders the same day with a thread holding the
// playlist's lock 30 ms in every 40 and an 800 ms open on every tenth item
// (built by the prebuffer, off the lock); goal: worst_onset_error 0.
//
// BM_CrossfadeRenderAgainstPeer does the work of a peer's offline render
// (liquidsoap-render.sh in ../shared/peers or in $KESTROVA_PEER_DIR: 8 MP3
// tones of 180 s at 44.1 kHz, 3 s crossfades, a 16-bit WAV out) through
// this engine, then runs that script in the same run when liquidsoap is
// installed (scripts/packages.txt lists it). Counters realtime_factor
// (ours), peer_realtime_factor and ratio; goal: ratio at least 5, on a quiet
// machine and beside a running test suite.
//
// The load benchmarks: a long playlist loaded into a playback control, as
// the operator's "open" and a remote's "PLAYLIST 1 LOAD" do: 100,000 dummy
// items from an M3U file (read, taken into the control with their unique
// IDs checked, the control's stored form kept as its base content), and
// the same items from a playlist already in memory, each into a control
// that holds nothing yet.
// Goal: under 1 s per load. Counter settle_ms: from the load's return
// until the control's rules have run on the new content (they hold the
// control's lock); rule_runs: how many rule loops ran meanwhile (a few, not
// one per thousand items). BM_PlaybackControlLoad_M3UFileAgain loads the file
// into a control that already holds it (the old content is cleared
// first); the same goal.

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

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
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
    double GetFadeEnd() const override { return fFadeEnd > 0 ? fFadeEnd : TFakePlaylistItem::GetFadeEnd(); }
    void SetFadeEnd(double iValue) { fFadeEnd = iValue; }

protected:
    ~TDayFileItem() override = default;

private:
    IFactory* fFactory;
    QString fPath;
    int fOpenDelayMs = 0;
    double fFadeEnd = 0.0;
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

// What a day renders: its items, their points, the files they play.
struct TDayPlan
{
    int ItemCount = cItemCount;
    double ItemSeconds = cItemSeconds;
    double StartNext = cStartNext;
    // From the start-next point to the item's end; 0: no fade.
    double FadeSeconds = 0.0;
    bool UnderLoad = false;
    uint32_t SampleRate = 0; // 0: the layer's own
    // Makes the files in iFolder at iRate; the items take turns.
    std::function<QStringList(const QTemporaryDir& iFolder, int iRate)> MakeFiles;
    // The render goes into a 16-bit WAV file (else nowhere).
    bool WriteWav = false;
};

QStringList SoxTones(const QTemporaryDir& iFolder, int iRate)
{
    // Three files take turns: the items are distinct, their audio need not be.
    QStringList files;
    for (int index = 0; index < 3; ++index) {
        files.append(iFolder.filePath(QStringLiteral("tone%1.wav").arg(index)));
        QProcess::execute(QStringLiteral("sox"),
                          {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(iRate), QStringLiteral("-c"),
                           QStringLiteral("2"), QStringLiteral("-b"), QStringLiteral("16"), files.last(),
                           QStringLiteral("synth"), QString::number(cItemSeconds), QStringLiteral("sine"),
                           QString::number(440 + 110 * index), QStringLiteral("gain"), QStringLiteral("-6")});
    }
    return files;
}

// The peer's tones: 180 s sines at 44.1 kHz, stereo MP3 at 192 kbit/s.
QStringList PeerTones(const QTemporaryDir& iFolder, int)
{
    QStringList files;
    for (int index = 1; index <= 8; ++index) {
        files.append(iFolder.filePath(QStringLiteral("t%1.mp3").arg(index)));
        QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                           QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=%1:duration=180:sample_rate=44100").arg(200 + index * 50),
                           QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-b:a"), QStringLiteral("192k"),
                           files.last()});
    }
    return files;
}

static void RunDay(benchmark::State& state, const TDayPlan& iPlan)
{
    RegisterPlayoutEnumerationTables();
    RegisterBassAudioEnumerationTables();
    InitializeSharedMessageDispatchers();
    TAlInitOptions options;
    if (iPlan.SampleRate > 0)
        options.SampleRate = iPlan.SampleRate;
    // A benchmark before may have left the layer running at another rate,
    // which would resample every file and render a different job.
    if (AlIsInitialized() && AlGetSampleRate() != options.SampleRate)
        AlFree();
    AlInit(options);
    if (AlGetSampleRate() != options.SampleRate) {
        state.SkipWithError("The audio layer does not run at the plan's rate");
        return;
    }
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

        QTemporaryDir folder;
        const QStringList files = iPlan.MakeFiles(folder, rate);

        const qint64 startNextFrames = qint64(std::llround(iPlan.StartNext * rate));
        std::vector<float> buffer(size_t(cBlockFrames) * 2);
        int misplaced = 0;
        int transitions = 0;
        int notPrebuffered = 0;
        int unknownOnsets = 0;
        qint64 worstOnsetError = 0;
        double renderedSeconds = 0.0;
        double wallSeconds = 0.0;
        // Wall time spent waiting for the rules to confirm starts.
        double confirmWaitSeconds = 0.0;
        for (auto _ : state) {
            state.PauseTiming();
            const TRef<TPlaybackControl> control = CreatePlaybackControl(&instance, 0);
            QList<TRef<IPlaylistItem>> items;
            {
                const TUpdateScope<TPlaybackControl> update(*control);
                if (iPlan.FadeSeconds > 0)
                    for (int player = 0; player < 2; ++player) {
                        TPlayerControlOptions playerOptions = control->Player(player)->GetOptions();
                        control->Player(player)->SetOptions(playerOptions.Include(poAutoFadeOut));
                    }
                for (int index = 0; index < iPlan.ItemCount; ++index) {
                    const TRef<TDayFileItem> item = MakeInstanceObject<TDayFileItem>(
                        &instance, factory.get(), files[index % files.size()]);
                    item->SetTitle(QStringLiteral("Item %1").arg(index));
                    item->SetDuration(iPlan.ItemSeconds);
                    item->SetCuePosition(ptStartNext, iPlan.StartNext);
                    if (iPlan.FadeSeconds > 0) {
                        item->SetCuePosition(ptFadeOut, iPlan.StartNext);
                        item->SetFadeEnd(iPlan.StartNext + iPlan.FadeSeconds);
                    }
                    if (iPlan.UnderLoad && index % 10 == 5)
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
            // The engine's own WAV output (16-bit, written as it renders),
            // as the peer's output.file.
            const QString wavPath = folder.filePath(QStringLiteral("out.wav"));
            TAlHandle wav = 0;
            if (iPlan.WriteWav) {
                TAlFileSinkOptions wavOptions;
                wavOptions.Format = alsfPcm16;
                wav = AlFileSinkCreate(mixer, wavPath.toStdString(), wavOptions);
                if (wav == 0)
                    state.SkipWithError("The WAV output could not be made");
            }
            const auto render = [&](qint64 iFrames) {
                while (iFrames > 0) {
                    const int count = int(std::min<qint64>(iFrames, cBlockFrames));
                    if (wav != 0)
                        AlFileSinkRender(wav, count);
                    else
                        AlChannelGetData(mixer, buffer.data(), uint32_t(count * 2 * sizeof(float)));
                    frames += count;
                    iFrames -= count;
                    instance.SetNow(TDateTime(cStart + double(frames) / rate / cSecondsPerDay));
                }
            };
            std::atomic<bool> stopHolder{false};
            std::thread holder;
            if (iPlan.UnderLoad)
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
            confirmWaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            bool failed = state_of(0) != pisPlaying;
            if (failed)
                state.SkipWithError("The first item did not start");
            // Its first block out, so the next start is planned on its
            // clock (by the update thread's cycle) before the fast render
            // reaches the point, as it would be long before in real time.
            render(cBlockFrames);
            // Time that passes in real time anyway: not the render's cost.
            constexpr double cPlanPauseSeconds = 0.3;
            std::this_thread::sleep_for(std::chrono::duration<double>(cPlanPauseSeconds));
            qint64 itemStart = 0;
            // Wall time the render waited for slow opens (not its cost).
            double openWaitSeconds = 0.0;
            for (int next = 1; next < iPlan.ItemCount && !failed; ++next) {
                // A slow open has the item's 178 s in real time; the render
                // gets there a thousand times sooner, so it waits for the
                // prebuffer (a while at most) as real time would.
                const auto waitStart = std::chrono::steady_clock::now();
                const auto openDeadline = waitStart + std::chrono::seconds(5);
                while (!control->GetSourceControl(control->IndexOf(items[next].Get()))
                       && control->GetPlayerOfItem(items[next].Get()) < 0
                       && std::chrono::steady_clock::now() < openDeadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                // In real time the rules plan the start on its frame long
                // before the point; the render waits for the plan (a while
                // at most) rather than race the rules' thread to the point.
                while (!control->IsStartNextPlannedFor(items[next].Get())
                       && std::chrono::steady_clock::now() < openDeadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                openWaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
                // What the prebuffer holds for it before its start.
                const TRef<ISourceControl> prebuffered = control->GetSourceControl(control->IndexOf(items[next].Get()));
                // Up to and with the frame of the start-next point.
                render(itemStart + startNextFrames + 1 - frames);
                const auto confirmStart = std::chrono::steady_clock::now();
                const auto deadline = confirmStart + std::chrono::seconds(10);
                while (state_of(next) != pisPlaying && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::microseconds(50));
                confirmWaitSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - confirmStart).count();
                if (state_of(next) != pisPlaying) {
                    state.SkipWithError("An item did not start");
                    failed = true;
                    break;
                }
                ++transitions;
                const int player = control->GetPlayerOfItem(items[next].Get());
                const TRef<ISourceControl> onAir =
                    player >= 0 ? control->Player(player)->GetOnAirSourceControl() : TRef<ISourceControl>();
                if (!prebuffered || onAir != prebuffered)
                    ++notPrebuffered;
                // The previous item's source reached the point and no further.
                if (frames - itemStart != startNextFrames + 1)
                    ++misplaced;
                // Known once the item has rendered: a start on a frame the
                // render has not reached (one that came late) is read after
                // the next block, never guessed.
                qint64 onset = OnsetFrame(onAir);
                render(cBlockFrames);
                if (onset < 0)
                    onset = OnsetFrame(onAir);
                if (onset < 0) {
                    ++unknownOnsets;
                    state.SkipWithError("The layer does not know where an item started");
                    failed = true;
                    break;
                }
                worstOnsetError = std::max(worstOnsetError, std::abs(onset - (itemStart + startNextFrames)));
                itemStart = onset;
                // The new item's position follows the frames rendered since its start.
                if (onAir && std::llround(onAir->GetPosition() * rate) != frames - itemStart)
                    ++misplaced;
            }
            if (!failed)
                render(qint64(std::llround(iPlan.ItemSeconds * rate)) - (frames - itemStart));
            if (wav != 0 && !AlFileSinkClose(wav) && !failed) {
                state.SkipWithError("The WAV output could not be written");
                failed = true;
            }
            const auto ended = std::chrono::steady_clock::now();

            // A skipped run's timing is not paused again (the library refuses).
            if (!failed)
                state.PauseTiming();
            stopHolder = true;
            if (holder.joinable())
                holder.join();
            renderedSeconds += double(frames) / rate;
            wallSeconds += std::chrono::duration<double>(ended - started).count() - cPlanPauseSeconds - openWaitSeconds;
            control->SetAutomation(false);
            if (failed)
                break;
            state.ResumeTiming();
        }
        state.counters["transitions"] = transitions;
        state.counters["misplaced"] = misplaced;
        state.counters["not_prebuffered"] = notPrebuffered;
        state.counters["worst_onset_error"] = double(worstOnsetError);
        state.counters["unknown_onsets"] = unknownOnsets;
        state.counters["realtime_factor"] = wallSeconds > 0 ? renderedSeconds / wallSeconds : 0.0;
        state.counters["confirm_wait_ms"] = 1000.0 * confirmWaitSeconds / double(state.iterations());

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
    TDayPlan plan;
    plan.MakeFiles = SoxTones;
    RunDay(state, plan);
}
BENCHMARK(BM_DayOfThreeMinuteItemsOffline)->Unit(benchmark::kSecond)->Iterations(1);

// Milliseconds until the rules requested by a change of the control have
// run (they run on the control's queue, under its lock).
static double SettleMilliseconds(TPlaybackControl& iControl)
{
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(120);
    for (;;) {
        while (iControl.RulesPending() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Waits for a rule loop that is running.
        const bool pending = [&] {
            const TUpdateScope<TPlaybackControl> update(iControl);
            return iControl.RulesPending();
        }();
        if (!pending || std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

static QString WriteDayM3U(const QTemporaryDir& iFolder)
{
    const QString path = iFolder.filePath(QStringLiteral("day.m3u"));
    QByteArray text;
    for (int index = 0; index < cLoadItemCount; ++index)
        text += QStringLiteral("#Kestrova DUMMY 180 Item %1\r\n").arg(index).toUtf8();
    WriteFileBytes(path, text);
    return path;
}

// Times iLoad once per iteration; what follows it (the rules settling) is
// reported apart, with the number of rule runs a load caused.
template <class Load>
void TimeLoads(benchmark::State& state, TLoadBed& bed, const Load& iLoad)
{
    double settle = 0.0;
    quint64 ruleRuns = 0;
    for (auto _ : state) {
        const quint64 runsBefore = bed.Control().RuleRunCount();
        iLoad();
        // Counted once the rules have run: the count waits for the control's
        // lock, which the rules hold from the load's return.
        state.PauseTiming();
        settle += SettleMilliseconds(bed.Control());
        ruleRuns += bed.Control().RuleRunCount() - runsBefore;
        if (bed.Control().GetCount() != cLoadItemCount)
            state.SkipWithError("The load lost items");
        state.ResumeTiming();
    }
    state.counters["settle_ms"] = settle / double(state.iterations());
    state.counters["rule_runs"] = double(ruleRuns) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * cLoadItemCount);
}

static void BM_PlaybackControlLoad_M3UFile(benchmark::State& state)
{
    TLoadBed bed;
    QTemporaryDir folder;
    const QString path = WriteDayM3U(folder);
    TimeLoads(state, bed, [&] { bed.Control().ContentLoadFile(path, nullptr); });
}
BENCHMARK(BM_PlaybackControlLoad_M3UFile)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_PlaybackControlLoad_M3UFileAgain(benchmark::State& state)
{
    TLoadBed bed;
    QTemporaryDir folder;
    const QString path = WriteDayM3U(folder);
    bed.Control().ContentLoadFile(path, nullptr);
    SettleMilliseconds(bed.Control());
    TimeLoads(state, bed, [&] { bed.Control().ContentLoadFile(path, nullptr); });
}
BENCHMARK(BM_PlaybackControlLoad_M3UFileAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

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
    TimeLoads(state, bed, [&] { bed.Control().ContentLoadFileData(QStringLiteral("day.kvp"), nullptr, day.Get()); });
}
BENCHMARK(BM_PlaybackControlLoad_Playlist)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_DayUnderLoadOffline(benchmark::State& state)
{
    TDayPlan plan;
    plan.MakeFiles = SoxTones;
    plan.UnderLoad = true;
    RunDay(state, plan);
}
BENCHMARK(BM_DayUnderLoadOffline)->Unit(benchmark::kSecond)->Iterations(1);

// The peer's "x real time" from its script's last line; 0 without it.
double RunPeerRender(int iSeconds)
{
    // Beside the checkout, or where KESTROVA_PEER_DIR says (a work tree
    // elsewhere).
    const QString folder = qEnvironmentVariableIsEmpty("KESTROVA_PEER_DIR")
                               ? QStringLiteral(KESTROVA_SOURCE_DIR "/../shared/peers")
                               : qEnvironmentVariable("KESTROVA_PEER_DIR");
    const QString script = folder + QStringLiteral("/liquidsoap-render.sh");
    if (QStandardPaths::findExecutable(QStringLiteral("liquidsoap")).isEmpty() || !QFileInfo::exists(script))
        return 0.0;
    QProcess peer;
    peer.start(QStringLiteral("bash"), {script, QString::number(iSeconds)});
    if (!peer.waitForFinished((iSeconds + 120) * 1000))
        return 0.0;
    const QString output = QString::fromUtf8(peer.readAllStandardOutput());
    static const QRegularExpression factor(QStringLiteral("render: ([0-9.]+)x real time"));
    const QRegularExpressionMatch match = factor.match(output);
    return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
}

static void BM_CrossfadeRenderAgainstPeer(benchmark::State& state)
{
    TDayPlan plan;
    plan.ItemCount = 8;
    plan.ItemSeconds = 180.0;
    plan.StartNext = 177.0;
    plan.FadeSeconds = 3.0;
    plan.SampleRate = 44100;
    plan.MakeFiles = PeerTones;
    plan.WriteWav = true;
    RunDay(state, plan);
    const double ours = state.counters["realtime_factor"];
    const double peer = RunPeerRender(30);
    state.counters["peer_realtime_factor"] = peer;
    state.counters["ratio"] = peer > 0 ? ours / peer : 0.0;
}
BENCHMARK(BM_CrossfadeRenderAgainstPeer)->Unit(benchmark::kSecond)->Iterations(1);
