// The on-air window's panels at their full count: 4 playlists with 4
// players each, a player panel per player, a control bar per playlist and
// the progress panel, all 16 players playing on the no-audio device paced
// by the system clock, for 60 s of the GUI's own event loop. Run it under
// an X server (xvfb-run -a build/bench/PlayerPanelsBench); without one it
// runs on the offscreen platform.
//
// Goal: under 5 % of one core over the 60 s. Counters (getrusage):
// gui_thread_cpu_pct is the GUI thread's share (the panels' timers,
// snapshot reads and painting); process_cpu_pct adds everything else of
// the process (the audio device's pull thread mixing 16 tones, decoders,
// the playout's message threads), which the panels do not cause.
// playing counts the players that played throughout.

#include "BenchCpuTime.h"

#include "Actions/EventList.h"
#include "Classes/Config/EnumerationTables.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/Playback/ProgressPanel.h"
#include "Playout/PlaybackControlTestSupport.h"
#include "Playout/PlayoutEngine.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <memory>
#include <vector>

namespace {

constexpr int cPlaylists = 4;
constexpr int cPlayers = 4;
constexpr int cSeconds = 60;

class TPanelsBenchBed : public PlaybackControlTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down()
    {
        fEngine = nullptr;
        fNoAudioSink = nullptr;
        fRealTimeDevice = nullptr;
        TearDown();
    }

    void AddConstructors(TFactoryConstructors& ioConstructors) override
    {
        PlaybackControlTestBase::AddConstructors(ioConstructors);
        ioConstructors.EventList = [](IInstanceData* iInstance) -> TRef<IEventList> {
            return MakeInstanceObject<TEventList>(iInstance);
        };
    }

    // The engine with its playlists, each player loaded with a tone; the
    // mixer on a no-audio device paced by the system clock.
    void Build()
    {
        fConfig->WriteInteger(QStringLiteral("Kestrova"), QStringLiteral("General"), QStringLiteral("PlaylistCount"),
                              cPlaylists);
        for (int playlist = 0; playlist < cPlaylists; ++playlist)
            Configure(QStringLiteral("PlayerCount"), cPlayers, playlist);
        fEngine = MakeInstanceObject<TPlayoutEngine>(
            &fInstance,
            [this](IInstanceData* iInstance, int iIndex) -> TRef<IPlaybackControl> {
                fControls.push_back(CreatePlaybackControl(iInstance, iIndex));
                return fControls.back();
            },
            TCartwallControlConstructor());
        for (int playlist = 0; playlist < cPlaylists; ++playlist) {
            QList<TRef<IPlaylistItem>> items;
            for (int player = 0; player < cPlayers; ++player)
                items.append(
                    Tone(QStringLiteral("tone%1_%2").arg(playlist).arg(player), 2.0 * cSeconds, 200 + 50 * player));
            Add(*fControls[std::size_t(playlist)], items);
        }
        fRealTimeDevice = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
        fNoAudioSink = fRealTimeDevice->Open();
        AlMixerAddChannel(fNoAudioSink->GetHandle(), fMixerChannel, 0);
    }

    // Loads what a player still lacks and starts every player; the number playing.
    int StartAll()
    {
        for (const TRef<TPlaybackControl>& control : fControls) {
            for (int player = 0; player < control->GetPlayerCount(); ++player) {
                IPlayerControl& target = *control->Player(player);
                WaitFor([&] { return target.GetState() != psLoading; });
                if (target.GetState() == psEmpty && player < control->GetCount())
                    target.Open(control->GetItem(player).Get(), control->GetMetadata(player).Get(), nullptr);
                WaitFor([&] { return target.GetState() == psLoaded; });
                target.ExecutePlayerCommand(pcStart);
            }
        }
        return PlayingCount();
    }

    int PlayingCount() const
    {
        int count = 0;
        for (const TRef<TPlaybackControl>& control : fControls)
            for (int player = 0; player < control->GetPlayerCount(); ++player)
                if (control->Player(player)->GetState() == psPlaying)
                    ++count;
        return count;
    }

    void StopAll()
    {
        AlMixerRemoveChannel(fMixerChannel);
        for (const TRef<TPlaybackControl>& control : fControls)
            for (int player = 0; player < control->GetPlayerCount(); ++player)
                control->Player(player)->Stop();
    }

    const std::vector<TRef<TPlaybackControl>>& Controls() const { return fControls; }
    TPlayoutEngine& Engine() { return *fEngine; }
    IInstanceData& InstanceData() { return fInstance; }

private:
    TRef<TPlayoutEngine> fEngine;
    TRef<TBassNoAudioSinkProvider> fRealTimeDevice;
    TRef<IAudioSink> fNoAudioSink;
};

void BM_PlayerPanels4x4Playing60s(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "PlayerPanelsBench";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TPanelsBenchBed bed;
    bed.Up();
    bed.Build();

    auto window = std::make_unique<QWidget>();
    window->setWindowTitle(QStringLiteral("Panels"));
    std::vector<std::unique_ptr<QWidget>> forms;
    for (int playlist = 0; playlist < cPlaylists; ++playlist) {
        TPlaybackControl& control = *bed.Controls()[std::size_t(playlist)];
        auto bar = std::make_unique<TPlaybackForm>(window.get(), &control, nullptr, &bed.InstanceData());
        bar->setGeometry(playlist * 325, 0, 320, 120);
        bar->show();
        forms.push_back(std::move(bar));
        for (int player = 0; player < cPlayers; ++player) {
            auto panel = std::make_unique<TOrdinaryPlayerForm>(window.get(), &control, control.Player(player), nullptr,
                                                               &bed.InstanceData());
            panel->setGeometry(playlist * 325, 125 + player * 170, 319, 168);
            panel->show();
            forms.push_back(std::move(panel));
        }
    }
    auto progress = std::make_unique<TProgressPanel>(window.get(), &bed.InstanceData(), &bed.Engine());
    progress->setGeometry(0, 810, 1300, 32);
    progress->show();
    window->setGeometry(0, 0, 1300, 850);
    window->show();

    const int started = bed.StartAll();
    int playing = 0;
    double gui = 0.0;
    double process = 0.0;
    for (auto _ : state) {
        const double guiBefore = CpuSeconds(RUSAGE_THREAD);
        const double processBefore = CpuSeconds(RUSAGE_SELF);
        QEventLoop loop;
        QTimer::singleShot(cSeconds * 1000, &loop, &QEventLoop::quit);
        loop.exec();
        gui = CpuSeconds(RUSAGE_THREAD) - guiBefore;
        process = CpuSeconds(RUSAGE_SELF) - processBefore;
        playing = bed.PlayingCount();
    }
    state.counters["gui_thread_cpu_pct"] = 100.0 * gui / cSeconds;
    state.counters["process_cpu_pct"] = 100.0 * process / cSeconds;
    state.counters["started"] = started;
    state.counters["playing"] = playing;

    bed.StopAll();
    progress.reset();
    forms.clear();
    window.reset();
    bed.Down();
}
BENCHMARK(BM_PlayerPanels4x4Playing60s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
