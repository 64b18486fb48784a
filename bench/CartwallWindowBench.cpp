// The cartwall window at full size: an 8 x 8 page of 64 carts of tones,
// all playing on the no-audio device paced by the system clock, with the
// tiles' level meters shown, for 60 s of the GUI's own event loop. Run it
// under an X server (xvfb-run -a build/bench/CartwallWindowBench); without
// one it runs on the offscreen platform.
//
// Goals: under 10 % of one core over the 60 s; no tile repaint over 4 ms.
// Counters (getrusage): gui_thread_cpu_pct is the GUI thread's share (the
// tiles' timers, meters and painting); process_cpu_pct adds the rest of
// the process (the device's pull thread mixing 64 tones, decoders, the
// cartwall's message threads). max_tile_paint_ms is the longest paint
// event of a tile or one of its parts (timed around the widget's own
// handling), tile_paints their number; playing counts the carts that
// played throughout.

#include "BenchCpuTime.h"

#include "Cartwall/CartwallCommands.h"
#include "Cartwall/CartwallTestSupport.h"
#include "Classes/Config/EnumerationTables.h"
#include "GUI/Cartwall/CartPlayerForm.h"
#include "GUI/Cartwall/CartwallForm.h"
#include "GUI/GUIEnumerationTables.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int cSide = 8;
constexpr int cSeconds = 60;

class TCartwallWindowBenchBed : public CartwallTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down()
    {
        fNoAudioSink = nullptr;
        fRealTimeDevice = nullptr;
        TearDown();
    }

    // 64 carts of quiet tones on an 8 x 8 page, all loaded; the on-air mixer
    // on a no-audio device paced by the system clock.
    bool Build()
    {
        MakeControl(cSide, cSide);
        TCartwallOptions options = fControl->GetOptions();
        options.Include(coPeakmeterVisible);
        options.Exclude(coLogging);
        fControl->SetOptions(options);
        fControl->SetOnAirMode(oamOnAir);
        {
            const TUpdateScope<ICartwallPageControl> update(Page());
            for (int index = 0; index < cSide * cSide; ++index) {
                const TRef<TAudioCartwallItem> item = MakeInstanceObject<TAudioCartwallItem>(
                    &fInstance, MakeFileItem(QStringLiteral("cart%1.wav").arg(index), 2.0 * cSeconds,
                                             200 + 10 * index, -30));
                item->SetRect(TCartwallRect{index % cSide, index / cSide, index % cSide + 1, index / cSide + 1});
                Page().GetItems()->Add(item.Get());
            }
        }
        const TRef<IActiveCartwallItemList> items = Page().GetItems();
        const bool loaded = WaitFor([&] {
            for (int index = 0; index < items->GetCount(); ++index)
                if (Page().GetPlayerControl(index)->GetState() != psStopped)
                    return false;
            return true;
        });
        fRealTimeDevice = MakeInstanceObject<TBassNoAudioSinkProvider>(&fInstance);
        fNoAudioSink = fRealTimeDevice->Open();
        AlMixerAddChannel(fNoAudioSink->GetHandle(), fMixerChannel, 0);
        return loaded;
    }

    int PlayingCount() const
    {
        int count = 0;
        const TRef<IActiveCartwallItemList> items = Page().GetItems();
        for (int index = 0; index < items->GetCount(); ++index)
            if (Page().GetPlayerControl(index)->GetState() == psPlaying)
                ++count;
        return count;
    }

    void StartAll() { ExecuteCartwallCommand(*fControl, QStringLiteral("CARTWALL ALL START")); }
    void StopAll()
    {
        ExecuteCartwallCommand(*fControl, QStringLiteral("CARTWALL ALL STOP"));
        AlMixerRemoveChannel(fMixerChannel);
    }
    TCartwallControl& Control() const { return *fControl; }
    IInstanceData& InstanceData() { return fInstance; }

private:
    TRef<TBassNoAudioSinkProvider> fRealTimeDevice;
    TRef<IAudioSink> fNoAudioSink;
};

// Times the paint events of the tiles and their parts.
class TTilePaintTimer final : public QObject
{
public:
    double MaxMs = 0.0;
    qint64 Paints = 0;

protected:
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override
    {
        if (iEvent->type() != QEvent::Paint || fInside)
            return false;
        auto* widget = qobject_cast<QWidget*>(iWatched);
        bool inTile = false;
        for (QWidget* up = widget; up && !inTile; up = up->parentWidget())
            inTile = dynamic_cast<TCartPlayerForm*>(up) != nullptr;
        if (!inTile)
            return false;
        fInside = true;
        QElapsedTimer timer;
        timer.start();
        // QObject::event is public; the call reaches the widget's own handling.
        static_cast<QObject*>(widget)->event(iEvent);
        MaxMs = std::max(MaxMs, double(timer.nsecsElapsed()) / 1e6);
        ++Paints;
        fInside = false;
        return true;
    }

private:
    bool fInside = false;
};

void BM_CartwallWindow8x8Playing60s(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "CartwallWindowBench";
    static char* argv[] = {name, nullptr};
    if (!qApp)
        new QApplication(argc, argv);
    BuildEnumerationTables();
    RegisterGUIEnumerationTables();
    TCartwallWindowBenchBed bed;
    bed.Up();
    const bool loaded = bed.Build();

    auto window = std::make_unique<TCartwallForm>(nullptr, true, TRef<ICartwallControl>(&bed.Control()), nullptr,
                                                  &bed.InstanceData());
    window->setGeometry(0, 0, 1024, 740);
    window->show();
    TTilePaintTimer paints;
    qApp->installEventFilter(&paints);

    bed.StartAll();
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
    qApp->removeEventFilter(&paints);
    state.counters["gui_thread_cpu_pct"] = 100.0 * gui / cSeconds;
    state.counters["process_cpu_pct"] = 100.0 * process / cSeconds;
    state.counters["max_tile_paint_ms"] = paints.MaxMs;
    state.counters["tile_paints"] = double(paints.Paints);
    state.counters["playing"] = playing;
    state.counters["loaded"] = loaded ? 1 : 0;

    bed.StopAll();
    window.reset();
    bed.Down();
}
BENCHMARK(BM_CartwallWindow8x8Playing60s)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
