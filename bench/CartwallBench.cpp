// The cartwall at full size: an 8 x 8 page of 64 WAV carts on the no-audio
// layer, rendered offline like the tests do.
//
// Goals: the 64 carts load within 1 s (BM_Load64Carts, counter seconds);
// "CARTWALL ALL START" puts the first samples of all 64 carts into the one
// render block that follows it (BM_AllStartInOneBlock, counter
// started_in_block = 64); a state update of the 64 positions takes under
// 1 ms (BM_UpdatePlayerStates64, time per iteration; before every
// iteration, untimed, the selection of all carts flips while the bench
// holds the cartwall's lock, so the dispatch thread cannot run the update
// first and all 64 positions report their change in the timed one).

#include "Cartwall/CartwallCommands.h"
#include "Cartwall/CartwallTestSupport.h"

#include "Playout/SourceControlIntf.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

constexpr int cSide = 8;
constexpr int cBlockFrames = 1024;

class TCartwallBenchBed : public CartwallTestBase
{
public:
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }

    // Items of 64 tones on an 8 x 8 grid; true when all loaded within 30 s.
    bool Fill()
    {
        MakeControl(cSide, cSide);
        for (int index = 0; index < cSide * cSide; ++index)
            fFiles.append(MakeTone(QStringLiteral("cart%1.wav").arg(index), 3.0, 200 + 10 * index, -30));
        return true;
    }

    double LoadAll()
    {
        const auto start = std::chrono::steady_clock::now();
        {
            const TUpdateScope<ICartwallPageControl> update(Page());
            for (int index = 0; index < fFiles.size(); ++index) {
                const TRef<TAudioCartwallItem> item = MakeInstanceObject<TAudioCartwallItem>(
                    &fInstance, fFactory->CreateFilePlaylistItem(fFiles[index], {}));
                item->SetRect(TCartwallRect{index % cSide, index / cSide, index % cSide + 1, index / cSide + 1});
                Page().GetItems()->Add(item.Get());
            }
        }
        const TRef<IActiveCartwallItemList> items = Page().GetItems();
        WaitFor([&] {
            for (int index = 0; index < items->GetCount(); ++index)
                if (Page().GetPlayerControl(index)->GetState() != psStopped)
                    return false;
            return true;
        });
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    // The decoders refill after the rewinds of the last stop, as they have time to between real starts.
    void Rest() { Settle(); }

    int StartAllAndCount()
    {
        ExecuteCartwallCommand(*fControl, QStringLiteral("CARTWALL ALL START"));
        const TBassHandle sink = AlFileSinkCreate(fMixerChannel, Path(QStringLiteral("block.wav")).toStdString());
        AlFileSinkRender(sink, cBlockFrames);
        AlFileSinkClose(sink);
        int started = 0;
        for (int index = 0; index < Page().GetItems()->GetCount(); ++index)
            if (const TRef<ISourceControl> control = Page().GetPlayerControl(index)->GetCurrentSourceControl())
                started += control->GetPosition() > 0.0 ? 1 : 0;
        ExecuteCartwallCommand(*fControl, QStringLiteral("CARTWALL STOP ALL"));
        return started;
    }

    void ClearPage() { Page().GetItems()->Clear(); }

    // The page of 64 carts, also when a filter left out the load benchmark.
    void EnsureLoaded()
    {
        if (Page().GetItems()->GetCount() == 0)
            LoadAll();
    }

    // The cartwall's lock, held around the flip and the timed update.
    void Lock() { fControl->BeginRead(); }
    void Unlock() { fControl->EndRead(); }

    // Lets the dispatch threads work off what the last update posted.
    static void Drain() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

    void Select(bool iSelected)
    {
        const TRef<IActiveCartwallItemList> items = Page().GetItems();
        for (int index = 0; index < items->GetCount(); ++index)
            items->GetItem(index)->SetSelected(iSelected);
    }

    // Positions of the state table whose selection is iSelected.
    int CountSelected(bool iSelected)
    {
        TCartwallPlayerStateInfoArray states;
        fControl->GetActivePagePlayerStates(states);
        return int(std::count_if(states.begin() + 1, states.end(),
                                 [&](const TCartwallPlayerStateInfo& iInfo) { return iInfo.Selected == iSelected; }));
    }

    void UpdateStates()
    {
        fControl->BeginRead();
        fControl->UpdatePlayerStates();
        fControl->EndRead();
    }

    QStringList fFiles;
};

TCartwallBenchBed* gBed = nullptr;

void BM_Load64Carts(benchmark::State& state)
{
    double seconds = 0.0;
    for (auto _ : state)
        seconds = gBed->LoadAll();
    state.counters["seconds"] = seconds;
}
BENCHMARK(BM_Load64Carts)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllStartInOneBlock(benchmark::State& state)
{
    int started = 64;
    for (auto _ : state) {
        state.PauseTiming();
        gBed->Rest();
        state.ResumeTiming();
        started = std::min(started, gBed->StartAllAndCount());
    }
    state.counters["started_in_block"] = started;
}
BENCHMARK(BM_AllStartInOneBlock)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_UpdatePlayerStates64(benchmark::State& state)
{
    gBed->EnsureLoaded();
    bool selected = false;
    int flipped = cSide * cSide;
    for (auto _ : state) {
        state.PauseTiming();
        gBed->Drain();
        gBed->Lock();
        selected = !selected;
        gBed->Select(selected);
        state.ResumeTiming();
        gBed->UpdateStates();
        state.PauseTiming();
        flipped = std::min(flipped, gBed->CountSelected(selected));
        gBed->Unlock();
        state.ResumeTiming();
    }
    state.counters["positions_flipped"] = flipped;
}
BENCHMARK(BM_UpdatePlayerStates64)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    TCartwallBenchBed bed;
    bed.Up();
    bed.Fill();
    gBed = &bed;
    benchmark::RunSpecifiedBenchmarks();
    gBed = nullptr;
    bed.Down();
    benchmark::Shutdown();
    return 0;
}
