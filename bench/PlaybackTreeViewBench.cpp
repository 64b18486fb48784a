// The playlist grid with 10,000 items at 1920 x 1080:
// - the first synchronisation and layout (goal: under 300 ms);
// - one move re-synced (goal: under 30 ms);
// - scrolling page by page with 4 players playing, one frame painted per
//   page (goal: p99 frame time under 16 ms; the counter "p99_ms").
// Over a real playback control of 10,000 items on the no-audio device
// paced by the system clock, the grid shown:
// - automation playing 3 s items for 30 s, a transition every 3 s (goal:
//   under 5 % of one core in all, the counter "total_cpu_pct": the GUI
//   thread, the control's message thread and everything else of the
//   process, audio included);
// - one item's title or cue-in changed, then the rules and the grid settle (goal:
//   under 2 ms on each side, the counters "gui_ms" and "control_ms" per
//   change, an idle event loop's cost taken off the GUI's; the first
//   change after the load, which hashes the whole content once to find it
//   modified, is "first_control_ms" and "first_gui_ms").

#include "BenchCpuTime.h"

#include "Classes/Config/EnumerationTables.h"
#include "Classes/FileAccess/FileManager.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "GUI/PlaybackTreeView/PlaybackTreeViewTestSupport.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <memory>
#include <vector>

namespace {

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "PlaybackTreeViewBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

struct TBed
{
    TBed()
    {
        Application();
        BuildEnumerationTables();
        RegisterGUIEnumerationTables();
    }
    TRef<TTestPlaybackControl> Control(int iCount)
    {
        const TRef<TTestPlaybackControl> control =
            MakeInstanceObject<TTestPlaybackControl>(&Environment.Instance(), 0, 4);
        // Times are calculated as in the playout.
        control->CalculatesTimes = true;
        const TUpdateScope<TTestPlaybackControl> update(*control);
        for (int k = 0; k < iCount; ++k) {
            const TRef<IPlaylistItem> item = Environment.NewItem(QStringLiteral("Title %1").arg(k));
            item->SetArtist(QStringLiteral("Artist %1").arg(k % 97));
            item->SetDuration(180 + k % 60);
            control->Add(item.Get());
        }
        return control;
    }
    TListTestEnvironment Environment;
};

void BM_PlaybackTreeView_FirstSyncAndLayout(benchmark::State& ioState)
{
    TBed bed;
    const TRef<TTestPlaybackControl> control = bed.Control(int(ioState.range(0)));
    for (auto _ : ioState) {
        auto view = std::make_unique<TPlaybackTreeView>(nullptr, control.Get(), nullptr, &bed.Environment.Instance());
        view->resize(1920, 1080);
        benchmark::DoNotOptimize(view->Heights().Total());
        ioState.PauseTiming();
        view.reset();
        ioState.ResumeTiming();
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PlaybackTreeView_FirstSyncAndLayout)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlaybackTreeView_ResyncAfterOneMove(benchmark::State& ioState)
{
    TBed bed;
    const int count = int(ioState.range(0));
    const TRef<TTestPlaybackControl> control = bed.Control(count);
    {
        TPlaybackTreeView view(nullptr, control.Get(), nullptr, &bed.Environment.Instance());
        view.resize(1920, 1080);
        view.SetFocusedNode(view.GetPlaylistNodeData(0));
        for (auto _ : ioState) {
            ioState.PauseTiming();
            control->Move(0, count - 1);
            ioState.ResumeTiming();
            view.ForceUpdate();
        }
    }
    QCoreApplication::processEvents();
}
BENCHMARK(BM_PlaybackTreeView_ResyncAfterOneMove)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PlaybackTreeView_PageByPageWithFourPlayers(benchmark::State& ioState)
{
    TBed bed;
    const int count = int(ioState.range(0));
    const TRef<TTestPlaybackControl> control = bed.Control(count);
    for (int player = 0; player < 4; ++player) {
        control->Players[player]->Item = control->GetItem(player * 7);
        control->Players[player]->State = psPlaying;
    }
    TPlaybackTreeView view(nullptr, control.Get(), nullptr, &bed.Environment.Instance());
    view.resize(1920, 1080);
    view.UpdateTimer()->stop();
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> times;
    QScrollBar* bar = view.verticalScrollBar();
    for (auto _ : ioState) {
        QElapsedTimer timer;
        timer.start();
        view.UpdateTimerTick();
        frame.fill(Qt::white);
        view.viewport()->render(&frame);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        const int next = bar->value() + bar->pageStep();
        bar->setValue(next > bar->maximum() ? 0 : next);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty())
        ioState.counters["p99_ms"] = times[std::min(times.size() - 1, size_t(double(times.size()) * 0.99))];
}
BENCHMARK(BM_PlaybackTreeView_PageByPageWithFourPlayers)->Arg(10000)->Unit(benchmark::kMillisecond);

// A real playback control of the playout's tests, its items file items
// of one tone file, its mixer on the no-audio device paced by the system
// clock.
class TGridPlayoutBed : public PlaybackControlTestBase
{
public:
    void TestBody() override {}
    void Up()
    {
        SetUp();
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemClasses(*fFactory);
        fFileManager = MakeInstanceObject<TFileManager>(&fInstance);
        fInstance.SetFileManager(fFileManager.Get());
    }
    void Down()
    {
        if (fRealTime)
            AlMixerRemoveChannel(fMixerChannel);
        fRealTimeOutput = nullptr;
        fRealTime = nullptr;
        fControls.clear();
        fInstance.SetFileManager(nullptr);
        fFileManager = nullptr;
        TearDown();
    }

    TPlaybackControl& Build(int iCount, double iSeconds)
    {
        const QSet<pid_t> before = ThreadIDs();
        TPlaybackControl& control = MakeControl();
        // The thread names itself once it runs.
        for (int attempt = 0; attempt < 500 && fControlThread == 0; ++attempt) {
            for (const pid_t tid : ThreadIDs())
                if (!before.contains(tid) && ThreadName(tid).startsWith(QStringLiteral("MT TPlayback")))
                    fControlThread = tid;
            if (fControlThread == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (fControlThread == 0)
            qFatal("the control's message thread was not found");
        const QString path = MakeTone(QStringLiteral("tone.wav"), iSeconds, 440, -6);
        {
            const TUpdateScope<TPlaybackControl> update(control);
            for (int k = 0; k < iCount; ++k) {
                const TRef<IFilePlaylistItem> item = QueryForced<IFilePlaylistItem>(
                    fFactory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
                item->SetFilename(path);
                item->SetTitle(QStringLiteral("Title %1").arg(k));
                item->SetArtist(QStringLiteral("Artist %1").arg(k % 97));
                item->SetDuration(iSeconds);
                control.Add(item.Get());
            }
        }
        Rules(control);
        return control;
    }

    void StartOutput()
    {
        fRealTime = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
        fRealTimeOutput = fRealTime->Open();
        AlMixerAddChannel(fRealTimeOutput->GetHandle(), fMixerChannel, 0);
    }

    IInstanceData& InstanceData() { return fInstance; }
    pid_t ControlThread() const { return fControlThread; }
    static void WaitForRulesOf(TPlaybackControl& iControl) { Rules(iControl); }
    // After a change made on this thread: until the control's rules ran
    // for it (the change reaches it as a message), at most iMs.
    static void WaitForRulesAfter(TPlaybackControl& iControl, quint64 iRunsBefore, int iMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMs);
        while (iControl.RuleRunCount() == iRunsBefore && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Rules(iControl);
    }

private:
    pid_t fControlThread = 0;
    TRef<TFileManager> fFileManager;
    TRef<TBassNoAudioSinkProvider> fRealTime;
    TRef<IAudioSink> fRealTimeOutput;
};

void ProcessEventsFor(int iMs)
{
    QEventLoop loop;
    QTimer::singleShot(iMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_PlaybackTreeView_TransitionEvery3sOf10000Items(benchmark::State& ioState)
{
    constexpr int cSeconds = 30;
    Application();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TGridPlayoutBed bed;
    bed.Up();
    TPlaybackControl& control = bed.Build(int(ioState.range(0)), 3.0);
    {
        TPlaybackTreeView view(nullptr, &control, nullptr, &bed.InstanceData());
        view.resize(1920, 1080);
        view.show();
        ProcessEventsFor(200);
        bed.StartOutput();
        control.SetAutomation(true);
        control.AutomationPlay();
        // Counts the items that went on air from the players' snapshots.
        QSet<quint64> aired;
        QTimer sampler;
        sampler.setInterval(50);
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            for (int player = 0; player < control.GetPlayerCount(); ++player) {
                const TPlayerSnapshot snapshot = control.Player(player)->GetSnapshot();
                if (snapshot.State == psPlaying && snapshot.ItemSerial != 0)
                    aired.insert(snapshot.ItemSerial);
            }
        });
        sampler.start();
        ProcessEventsFor(1000);
        const int airedBefore = int(aired.size());
        for (auto _ : ioState) {
            const double gui = CpuSeconds(RUSAGE_THREAD);
            const double process = CpuSeconds(RUSAGE_SELF);
            const double controlThread = ThreadCpuSeconds(bed.ControlThread());
            const quint64 runs = control.RuleRunCount();
            ProcessEventsFor(cSeconds * 1000);
            ioState.counters["rule_runs"] = double(control.RuleRunCount() - runs);
            ioState.counters["gui_cpu_pct"] = 100.0 * (CpuSeconds(RUSAGE_THREAD) - gui) / cSeconds;
            ioState.counters["control_cpu_pct"] =
                100.0 * (ThreadCpuSeconds(bed.ControlThread()) - controlThread) / cSeconds;
            ioState.counters["total_cpu_pct"] = 100.0 * (CpuSeconds(RUSAGE_SELF) - process) / cSeconds;
        }
        ioState.counters["transitions"] = int(aired.size()) - airedBefore;
        sampler.stop();
        control.SetAutomation(false);
        for (int player = 0; player < control.GetPlayerCount(); ++player)
            control.Player(player)->Stop();
        TGridPlayoutBed::WaitForRulesOf(control);
    }
    bed.Down();
}
BENCHMARK(BM_PlaybackTreeView_TransitionEvery3sOf10000Items)->Arg(10000)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PlaybackTreeView_OneItemChangeOf10000Items(benchmark::State& ioState)
{
    constexpr int cChanges = 40;
    constexpr int cWindowMs = 60;
    Application();
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TGridPlayoutBed bed;
    bed.Up();
    TPlaybackControl& control = bed.Build(int(ioState.range(0)), 3.0);
    {
        TPlaybackTreeView view(nullptr, &control, nullptr, &bed.InstanceData());
        view.resize(1920, 1080);
        view.show();
        ProcessEventsFor(300);
        // What the event loop costs without a change, per window.
        const double idleBefore = CpuSeconds(RUSAGE_THREAD);
        for (int k = 0; k < cChanges; ++k)
            ProcessEventsFor(cWindowMs);
        const double idle = (CpuSeconds(RUSAGE_THREAD) - idleBefore) / cChanges;
        int serial = 0;
        // The first change after a load finds the content modified against
        // the loaded one (a hash of the whole stored form, once): measured
        // on its own.
        {
            const double guiBefore = CpuSeconds(RUSAGE_THREAD);
            const double controlBefore = ThreadCpuSeconds(bed.ControlThread());
            const quint64 before = control.RuleRunCount();
            control.GetItem(1)->SetTitle(QStringLiteral("First change"));
            TGridPlayoutBed::WaitForRulesAfter(control, before, 1000);
            ioState.counters["first_control_ms"] = 1000.0 * (ThreadCpuSeconds(bed.ControlThread()) - controlBefore);
            ProcessEventsFor(cWindowMs);
            ioState.counters["first_gui_ms"] = 1000.0 * (CpuSeconds(RUSAGE_THREAD) - guiBefore - idle);
        }
        const quint64 runs = control.RuleRunCount();
        for (auto _ : ioState) {
            double gui = 0.0;
            double controlCpu = 0.0;
            for (int k = 0; k < cChanges; ++k) {
                // A row on the first page, so the times of nearly every
                // item after it are the ones touched.
                const TRef<IPlaylistItem> item = control.GetItem(2 + k % 10);
                const double guiBefore = CpuSeconds(RUSAGE_THREAD);
                const double controlBefore = ThreadCpuSeconds(bed.ControlThread());
                const quint64 runsBefore = control.RuleRunCount();
                ++serial;
                if (ioState.range(1) == 0)
                    item->SetTitle(QStringLiteral("Changed %1").arg(serial));
                else
                    QueryForced<IFilePlaylistItem>(item)->SetCuePosition(ptCueIn, 0.1 * (serial % 2));
                TGridPlayoutBed::WaitForRulesAfter(control, runsBefore, 200);
                controlCpu += ThreadCpuSeconds(bed.ControlThread()) - controlBefore;
                ProcessEventsFor(cWindowMs);
                gui += CpuSeconds(RUSAGE_THREAD) - guiBefore - idle;
            }
            ioState.counters["gui_ms"] = 1000.0 * gui / cChanges;
            ioState.counters["rule_runs"] = double(control.RuleRunCount() - runs) / cChanges;
            ioState.counters["control_ms"] = 1000.0 * controlCpu / cChanges;
            ioState.counters["idle_window_ms"] = 1000.0 * idle;
        }
    }
    bed.Down();
}
// The second argument: 0 the title, 1 the cue-in (the times after it).
BENCHMARK(BM_PlaybackTreeView_OneItemChangeOf10000Items)->Args({10000, 0})->Args({10000, 1})->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
