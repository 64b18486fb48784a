/*
 * Times inserting, moving, deleting and syncing on an observed list of 10,000 items, so the cost
 * of notifying an observer is part of the figures. Each benchmark builds its own TBenchList, which
 * starts the message dispatchers, attaches a queue with an empty handler and fills the list. Steps
 * that would change the list's length or content for the next iteration are undone or prepared
 * with the clock paused; the moves need no such step, as they keep the length.
 */
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Lists/ObservableList.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/StringsAdapter.h"

#include <benchmark/benchmark.h>

#include <QList>

namespace {

class TBenchItem final : public TSerializableObject
{
    KV_CLASS(TBenchItem, TSerializableObject)

public:
    using TSerializableObject::TSerializableObject;
};

} // namespace

// The empty builder function adds nothing to the class description.
KV_DEFINE_CLASS(TBenchItem, [](TClassInfoBuilder<TBenchItem>&) {})

namespace {

constexpr int cListSize = 10000;
constexpr int cBatch = 1000;

// A list of cListSize items with a view's queue observing it, on a running bus.
class TBenchList
{
public:
    // The dispatchers come first, then the list and its observer. The observer is attached before
    // filling, so the 10,000 additions already happen on an observed list, outside the timed
    // loops.
    TBenchList()
    {
        InitializeSharedMessageDispatchers();
        fList = MakeInstanceObject<TObservableList>(&fInstance);
        fObserver = std::make_unique<TThreadMessageQueue>(&fInstance, QStringLiteral("TBenchView"), false, nullptr,
                                                          [](const TMessageRec&, int, bool) {});
        fList->AddObserver(fObserver->GetHandle());
        for (int index = 0; index < cListSize; ++index)
            fList->Add(NewItem().Get());
    }
    ~TBenchList()
    {
        // Released by hand because members are destroyed only after this body, which would be
        // after the dispatchers are finalized.
        fList.Reset();
        fObserver.reset();
        FinalizeSharedMessageDispatchers();
    }

    TRef<IInterface> NewItem() { return TRef<IInterface>(MakeInstanceObject<TBenchItem>(&fInstance)); }
    TObservableList& List() { return *fList; }
    IInstanceData* Instance() { return &fInstance; }

private:
    TFakeInstanceData fInstance;
    TRef<TObservableList> fList;
    std::unique_ptr<TThreadMessageQueue> fObserver;
};

void BM_InsertIntoTheMiddle(benchmark::State& state)
{
    TBenchList bench;
    QList<TRef<IInterface>> items;
    // The items are made once and reused, which keeps their creation out of the timing.
    for (int index = 0; index < cBatch; ++index)
        items.append(bench.NewItem());
    for (auto _ : state) {
        for (const TRef<IInterface>& item : items)
            bench.List().Insert(cListSize / 2, item.Get());
        state.PauseTiming();
        // All inserts went to index 5000, so the batch now fills 5000 to 5999. The end index is
        // inclusive, hence the - 1, and the list is back at 10,000.
        bench.List().DeleteRange(cListSize / 2, cListSize / 2 + cBatch - 1);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}
BENCHMARK(BM_InsertIntoTheMiddle)->Unit(benchmark::kMicrosecond);

void BM_MoveFromTheFrontToTheBack(benchmark::State& state)
{
    TBenchList bench;
    for (auto _ : state) {
        // Each move rotates the list by one place, so ten iterations of 1000 moves restore the
        // first order.
        for (int index = 0; index < cBatch; ++index)
            bench.List().Move(0, cListSize - 1);
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}
BENCHMARK(BM_MoveFromTheFrontToTheBack)->Unit(benchmark::kMicrosecond);

void BM_DeleteFromTheMiddle(benchmark::State& state)
{
    TBenchList bench;
    QList<TRef<IInterface>> items;
    for (int index = 0; index < cBatch; ++index)
        items.append(bench.NewItem());
    for (auto _ : state) {
        state.PauseTiming();
        for (const TRef<IInterface>& item : items)
            bench.List().Insert(cListSize / 2, item.Get());
        state.ResumeTiming();
        // After each deletion the next item slides to index 5000, so the fixed index removes
        // exactly the batch inserted above.
        for (int index = 0; index < cBatch; ++index)
            bench.List().Delete(cListSize / 2);
    }
    state.SetItemsProcessed(state.iterations() * cBatch);
}
BENCHMARK(BM_DeleteFromTheMiddle)->Unit(benchmark::kMicrosecond);

// Syncs the 10,000-item list to another 10,000-item list: range(0) is the
// number of items replaced by new ones, spread evenly over the list (0: the
// same items).
void BM_SyncTwoLists(benchmark::State& state)
{
    TBenchList bench;
    // Two separate slices of the same items: one stays as it is for restoring, the other gets the
    // replacements.
    const TRef<IBaseList> original = bench.List().Slice(0, cListSize - 1);
    const TRef<IBaseList> changed = bench.List().Slice(0, cListSize - 1);
    const int replaced = static_cast<int>(state.range(0));
    for (int n = 0; n < replaced; ++n) {
        // Takes the middle of each equal section: 10 replacements hit 500, 1500 up to 9500, and a
        // single one hits 5000. With 0 the loop does not run, so nothing is divided by zero.
        const int index = (n * 2 + 1) * cListSize / (replaced * 2);
        changed->Delete(index);
        changed->Insert(index, bench.NewItem().Get());
    }
    for (auto _ : state) {
        bench.List().Sync(changed.Get(), true);
        state.PauseTiming();
        // Brings the first items back untimed, so each iteration meets the same number of
        // differences.
        bench.List().Sync(original.Get(), true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncTwoLists)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
