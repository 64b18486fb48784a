// The mix editor's undo states over 200 items (each with cue points, a
// padding and a volume envelope of eight points), in the window shown on
// the offscreen platform.
//
// BM_MixEditor_PushUndoState: one edit of an item and the undo state that
// follows it (the playlist cloned and pushed). Goal: under 20 ms.
// bytes_per_state: the growth of the process's resident memory over the
// states pushed, per state.
// BM_MixEditor_RestoreState: an undo followed by a redo, each restoring a
// whole state into the same item objects and laying the rows out again;
// the figures are per restore. Goal: under 50 ms.
//
// Counters: p50_ms, p99_ms, max_ms (wall clock), cpu_p99_ms (the GUI
// thread's CPU time) and load_1min.

#include "GUI/Waveform/WaveformTestBed.h"
#include "Playlist/Items/EnvelopeIntf.h"
#include "Playout/Forms/ItemEditing/MixEditorForm.h"

#include "GUIBenchSupport.h"

#include <QElapsedTimer>
#include <QFile>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int cItems = 200;

void EnsureApplication()
{
    static char name[] = "MixEditorBench";
    EnsureOffscreenApplication(name);
}

// Resident memory in bytes.
double ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 : 0.0;
}

struct TEditorBed
{
    TEditorBed() : Bed(false, true)
    {
        List = Bed.Factory->CreatePlaylist();
        for (int i = 0; i < cItems; ++i) {
            const TRef<IPlaylistItem> item = Bed.NewItem(180.0);
            item->SetTitle(QStringLiteral("Item %1").arg(i));
            item->SetCuePosition(ptCueIn, 1.0);
            item->SetCuePosition(ptRamp1, 12.0);
            item->SetCuePosition(ptStartNext, -8.0);
            item->SetCuePosition(ptFadeOut, -6.0);
            item->SetPadding(i % 10 == 5 ? 1.5 : 0.0);
            for (int p = 0; p < 8; ++p)
                item->GetVolumeEnvelope()->AddPoint(p * 20.0, -double(p), QString());
            List->Add(item.Get());
        }
        Form = std::make_unique<TMixEditorForm>(nullptr, nullptr, &Bed.Instance);
        Form->resize(1920, 1000);
        Form->show();
        QCoreApplication::processEvents();
        Form->SetPlaylist(List.Get());
        QCoreApplication::processEvents();
    }
    // One committed edit, as the editor reports it.
    void Edit(int iStep)
    {
        IPlaylistItem* item = Form->GetPlaylist()->GetItem(iStep % cItems).Get();
        item->SetCuePosition(ptStartNext, -8.0 - (iStep % 5) * 0.1);
        Form->WaveformEditor()->OnAfterOperation(Form->WaveformEditor());
    }

    TWaveformTestBed Bed;
    TRef<IPlaylist> List;
    std::unique_ptr<TMixEditorForm> Form;
};


void BM_MixEditor_PushUndoState(benchmark::State& ioState)
{
    EnsureApplication();
    TEditorBed bed;
    TTimes times;
    int step = 0;
    const double before = ResidentBytes();
    for (auto _ : ioState)
        times.Measure([&] { bed.Edit(step++); });
    const double after = ResidentBytes();
    times.Report(ioState);
    ioState.counters["states"] = bed.Form->UndoCount();
    ioState.counters["bytes_per_state"] = step > 0 ? (after - before) / step : 0.0;
}
BENCHMARK(BM_MixEditor_PushUndoState)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_MixEditor_RestoreState(benchmark::State& ioState)
{
    EnsureApplication();
    TEditorBed bed;
    for (int i = 0; i < 5; ++i)
        bed.Edit(i);
    TTimes times;
    for (auto _ : ioState)
        times.Measure(
            [&] {
                bed.Form->ToolbarButtonClick(nullptr, tbUndo, Qt::NoModifier);
                bed.Form->ToolbarButtonClick(nullptr, tbRedo, Qt::NoModifier);
            },
            2);
    times.Report(ioState);
}
BENCHMARK(BM_MixEditor_RestoreState)->Iterations(100)->Unit(benchmark::kMillisecond);

} // namespace
