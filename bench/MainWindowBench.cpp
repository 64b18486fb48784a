// The on-air window from its creation to its first paint, with 4 playlists
// of 500 items and 4 players each, on the no-audio device, offscreen. The
// first show loads the default playlists (empty here: the tests' items have
// no stored form) and the bench adds the 500 items right then, so the grids
// synchronise and paint them before the first paint, as at a real start.
// Goal: under 1 s (counter "seconds", the slowest of the runs).

#include "Classes/Fakes/FakePlayout.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/MainWindow/AutoMainForm.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Foundation/FileTools.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>

#include <benchmark/benchmark.h>

namespace {

constexpr int cPlaylists = 4;
constexpr int cPlayers = 4;
constexpr int cItems = 500;

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "MainWindowBench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* application = new QApplication(argc, argv);
    return *application;
}

class TPaintWatch : public QObject
{
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override
    {
        if (iEvent->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(iObject, iEvent);
    }
};

class TMainWindowBenchBed : public PlaybackControlTestBase
{
public:
    void TestBody() override {}
    void Up()
    {
        SetUp();
        RegisterGUIEnumerationTables();
        fTone = MakeTone(QStringLiteral("tone.wav"), 1.0, 440, -6);
        for (int playlist = 0; playlist < cPlaylists; ++playlist)
            Configure(QStringLiteral("PlayerCount"), cPlayers, playlist);
    }
    // The content the defaults would bring: 500 file items in each playlist.
    void Fill()
    {
        for (const TRef<TPlaybackControl>& control : fControls) {
            const TUpdateScope<TPlaybackControl> update(*control);
            for (int item = 0; item < cItems; ++item) {
                const TRef<TTestFileItem> file = MakeInstanceObject<TTestFileItem>(&fInstance, fFactory.get(), fTone);
                file->SetTitle(QStringLiteral("Title %1").arg(item));
                file->SetArtist(QStringLiteral("Artist %1").arg(item % 97));
                file->SetDuration(180 + item % 60);
                control->Add(file.Get());
            }
        }
    }
    void Down() { TearDown(); }

    TRef<IPlayoutEngine> MakeEngine()
    {
        fControls.clear();
        QList<TRef<IPlaybackControl>> controls;
        for (int playlist = 0; playlist < cPlaylists; ++playlist)
            controls.append(TRef<IPlaybackControl>(&MakeControl(playlist)));
        return MakeRef<TFakePlayoutEngine>(controls);
    }
    IInstanceData* Instance() { return &fInstance; }

private:
    QString fTone;
};

void BM_MainWindow_StartToFirstPaint(benchmark::State& ioState)
{
    Application();
    TMainWindowBenchBed bed;
    bed.Up();
    double slowest = 0.0;
    int items = 0;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        const TRef<IPlayoutEngine> engine = bed.MakeEngine();
        ioState.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<TAutoMainForm> form = MakeMainForm<TAutoMainForm>(bed.Instance(), engine.Get());
        // The first show loads the (here empty) defaults; the items arrive as from them.
        form->OnFirstShown = [&bed] { bed.Fill(); };
        TPaintWatch watch;
        form->installEventFilter(&watch);
        form->resize(1600, 1000);
        form->show();
        while (!watch.Painted && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        slowest = std::max(slowest, timer.elapsed() / 1000.0);
        ioState.PauseTiming();
        items = 0;
        for (int playlist = 0; playlist < engine->GetPlaybackControlCount(); ++playlist)
            if (const TRef<IPlaylist> list = Query<IPlaylist>(engine->GetPlaybackControl(playlist).Get()))
                items += list->GetCount();
        form->removeEventFilter(&watch);
        form.reset();
        QCoreApplication::processEvents();
        ioState.ResumeTiming();
    }
    ioState.counters["seconds"] = slowest;
    // All 2000 when the defaults loaded.
    ioState.counters["items"] = items;
    bed.Down();
}
BENCHMARK(BM_MainWindow_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
