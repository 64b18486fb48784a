// The on-air window from its creation to its first paint, with 4 playlists
// of 500 items and 4 players each, on the no-audio device, offscreen: the
// default playlists load on the first show, as at a real start.
// Goal: under 1 s (counter "seconds", the slowest of the runs).

#include "Classes/Fakes/FakePlayout.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/MainWindow/AutoMainForm.h"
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

// QApplication keeps references to argc and argv, so they are static and live as long as it does.
// The platform is read when the application is constructed, hence the variable is set first; a
// value already in the environment wins.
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

// Sees each event before the watched window does. It only notes the paint and returns the base's
// result, false, so the window still handles the event itself.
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

// Borrows the playback tests' fixture outside a test run: Up and Down take the place of the
// runner's set-up and tear-down calls, and the empty TestBody only makes the class concrete.
class TMainWindowBenchBed : public PlaybackControlTestBase
{
public:
    void TestBody() override {}
    void Up()
    {
        SetUp();
        RegisterGUIEnumerationTables();
        const QString tone = MakeTone(QStringLiteral("tone.wav"), 1.0, 440, -6);
        QString items;
        // All items point at the one tone file, while titles, artists and durations vary: item 125
        // gets Artist 28 and a duration of 185.
        for (int item = 0; item < cItems; ++item)
            items += QStringLiteral("<PlaylistItem Class=\"File\"><Title>Title %1</Title><Artist>Artist %2</Artist>"
                                    "<Filename>%3</Filename><Duration>%4</Duration></PlaylistItem>")
                         .arg(item)
                         .arg(item % 97)
                         .arg(tone)
                         .arg(180 + item % 60);
        // Each playlist gets its own file, default0.kvp to default3.kvp, with the same items. They
        // must be in place before the window is first shown.
        for (int playlist = 0; playlist < cPlaylists; ++playlist) {
            WriteFileBytes(fInstance.GetConfigFolder() + QStringLiteral("/default%1.kvp").arg(playlist),
                           (QStringLiteral("<?xml version=\"1.0\"?>\n<Playlist>") + items + QStringLiteral("</Playlist>"))
                               .toUtf8());
            Configure(QStringLiteral("PlayerCount"), cPlayers, playlist);
        }
    }
    void Down() { TearDown(); }

    TRef<IPlayoutEngine> MakeEngine()
    {
        // Drops the controls of the previous run, so each window starts on new ones. The previous
        // window must be gone by then, which the end of each iteration sees to.
        fControls.clear();
        QList<TRef<IPlaybackControl>> controls;
        for (int playlist = 0; playlist < cPlaylists; ++playlist)
            controls.append(TRef<IPlaybackControl>(&MakeControl(playlist)));
        return MakeRef<TFakePlayoutEngine>(controls);
    }
    IInstanceData* Instance() { return &fInstance; }
};

void BM_MainWindow_StartToFirstPaint(benchmark::State& ioState)
{
    Application();
    TMainWindowBenchBed bed;
    bed.Up();
    double slowest = 0.0;
    for (auto _ : ioState) {
        ioState.PauseTiming();
        const TRef<IPlayoutEngine> engine = bed.MakeEngine();
        ioState.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<TAutoMainForm> form = MakeMainForm<TAutoMainForm>(bed.Instance(), engine.Get());
        TPaintWatch watch;
        form->installEventFilter(&watch);
        form->resize(1600, 1000);
        form->show();
        // The limit of 30 s keeps a window that never paints from hanging the run; the time then
        // reported is about 30 s.
        while (!watch.Painted && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Keeps the worst run: 0.6, 0.9 and 0.7 s report 0.9, whereas the benchmark's own time is
        // an average.
        slowest = std::max(slowest, timer.elapsed() / 1000.0);
        ioState.PauseTiming();
        benchmark::DoNotOptimize(form->PlaybackFormCount());
        form->removeEventFilter(&watch);
        // Destroyed with the timing paused, and the events still queued are handled next, so that
        // neither falls into the following run's time.
        form.reset();
        QCoreApplication::processEvents();
        ioState.ResumeTiming();
    }
    ioState.counters["seconds"] = slowest;
    bed.Down();
}
BENCHMARK(BM_MainWindow_StartToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
