// The time calculation of a long on-air playlist: 10,000 items, 50 of them
// hard fixed times (one an hour, every 200 items), with a base time. A full
// recalculation is what an outermost EndUpdate costs a playlist that
// calculates at once; a single-item change adds writing the metadata whose
// results changed. The edit burst compares that with edits that leave the
// calculation to one request.

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Persistence/SerializableObject.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Playlists/Playlist.h"
#include "Playlist/Items/PlaylistItem.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

class TBenchActionList final : public TSerializableList, public virtual IActionList
{
    KV_CLASS(TBenchActionList, TSerializableList)

public:
    using TSerializableList::TSerializableList;

    void LoadFromFile(const QString&) override {}
    void SaveToFile(const QString&) const override {}
    TRef<IAction> GetItem(int) const override { return {}; }
    QString GetCaptions() const override { return {}; }
    void Execute(int, double) override {}
    void ExecuteAsync(int, double) override {}

private:
    ~TBenchActionList() override = default;
};

// A cueable item that plays its whole duration.
class TBenchItem final : public TPlaylistItem
{
    KV_CLASS(TBenchItem, TPlaylistItem)

public:
    using TPlaylistItem::TPlaylistItem;

    TPlaylistItemCapabilities GetCapabilities() const override { return {picPlayable, picCueable}; }
    double GetEffectiveCuePosition(TCuePositionType) const override { return 0.0; }

private:
    ~TBenchItem() override = default;
};

// Without a message queue, so nothing recalculates behind the benchmark's back.
class TBenchPlaylist final : public TPlaylist
{
    KV_CLASS(TBenchPlaylist, TPlaylist)

public:
    using TPlaylist::TPlaylist;

private:
    ~TBenchPlaylist() override = default;
};

// With the queue of every playlist; iDefers false calculates in every
// outermost EndUpdate, as playlists did before edits left it to a request.
class TBenchQueuedPlaylist final : public TPlaylist
{
    KV_CLASS(TBenchQueuedPlaylist, TPlaylist)

public:
    TBenchQueuedPlaylist(IInstanceData* iInstance, bool iDefers)
        : TPlaylist(iInstance, true)
        , fDefers(iDefers)
    {
    }

protected:
    bool DefersTimeCalculation() const override { return fDefers; }

private:
    ~TBenchQueuedPlaylist() override = default;

    const bool fDefers;
};

} // namespace

KV_DEFINE_CLASS(TBenchActionList, [](TClassInfoBuilder<TBenchActionList>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})
KV_DEFINE_CLASS(TBenchItem, [](TClassInfoBuilder<TBenchItem>&) {})
KV_DEFINE_CLASS(TBenchPlaylist, [](TClassInfoBuilder<TBenchPlaylist>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})
KV_DEFINE_CLASS(TBenchQueuedPlaylist, [](TClassInfoBuilder<TBenchQueuedPlaylist>&) {})

namespace {

constexpr int cItemCount = 10000;
constexpr int cFixedEvery = 200;
constexpr double cItemDuration = 18.0;

class TBenchPlaylistSetup
{
public:
    TBenchPlaylistSetup()
    {
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemMetadataEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TBenchActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        fInstance.SetNow(TDateTime(46174.25));
        fPlaylist = MakeInstanceObject<TBenchPlaylist>(&fInstance, true);
        Fill(*fPlaylist);
        fDeferringPlaylist = MakeInstanceObject<TBenchQueuedPlaylist>(&fInstance, true);
        Fill(*fDeferringPlaylist);
        fInlinePlaylist = MakeInstanceObject<TBenchQueuedPlaylist>(&fInstance, false);
        Fill(*fInlinePlaylist);
    }
    ~TBenchPlaylistSetup()
    {
        fPlaylist.Reset();
        fDeferringPlaylist.Reset();
        fInlinePlaylist.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    TPlaylist& Playlist() { return *fPlaylist; }
    // With a queue; edits leave the calculation to a request, or not.
    TPlaylist& QueuedPlaylist(bool iDefers) { return iDefers ? *fDeferringPlaylist : *fInlinePlaylist; }

private:
    void Fill(TPlaylist& ioPlaylist)
    {
        const TUpdateScope update(ioPlaylist);
        ioPlaylist.SetBaseTime(TDateTime(6.0 / 24.0));
        for (int index = 0; index < cItemCount; ++index) {
            const TRef<TBenchItem> item = MakeInstanceObject<TBenchItem>(&fInstance);
            item->SetDuration(cItemDuration);
            // 199 items of 18 s fill 59:42 of each hour: every fixed time has a gap before it.
            if (index % cFixedEvery == cFixedEvery - 1) {
                item->SetTiming(timHard);
                item->SetFixTime(TDateTime((7.0 + index / cFixedEvery) / 24.0));
            }
            ioPlaylist.Add(item.Get());
        }
    }

    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TPlaylist> fPlaylist;
    TRef<TPlaylist> fDeferringPlaylist;
    TRef<TPlaylist> fInlinePlaylist;
};

TBenchPlaylistSetup& Setup()
{
    static TBenchPlaylistSetup setup;
    return setup;
}

void BM_PlaylistTimeCalculation_FullRecalculation(benchmark::State& ioState)
{
    TPlaylist& playlist = Setup().Playlist();
    for (auto _ : ioState)
        playlist.Invalidate();
    ioState.SetItemsProcessed(ioState.iterations() * cItemCount);
}
BENCHMARK(BM_PlaylistTimeCalculation_FullRecalculation)->Unit(benchmark::kMillisecond);

// One item's duration changes and the playlist recalculates in the same
// update, as an on-air edit does: the items up to the next fixed time move.
void BM_PlaylistTimeCalculation_SingleItemChange(benchmark::State& ioState)
{
    TPlaylist& playlist = Setup().Playlist();
    const TRef<IPlaylistItem> item = playlist.GetItem(static_cast<int>(ioState.range(0)));
    bool longer = false;
    for (auto _ : ioState) {
        longer = !longer;
        playlist.BeginUpdate();
        item->SetDuration(cItemDuration + (longer ? 5.0 : 0.0));
        playlist.Invalidate();
        playlist.EndUpdate();
    }
    item->SetDuration(cItemDuration);
}
BENCHMARK(BM_PlaylistTimeCalculation_SingleItemChange)->Arg(10)->Arg(5000)->Arg(9990)->Unit(benchmark::kMillisecond);

// An item inserted at the top and taken out again: two changes of
// membership, each with its recalculation, moving every time below.
void BM_PlaylistTimeCalculation_InsertAndRemoveAtTop(benchmark::State& ioState)
{
    TPlaylist& playlist = Setup().Playlist();
    const TRef<IPlaylistItem> item = playlist.GetItem(0);
    const TRef<IInterface> extra = TRef<IInterface>(item->Clone());
    for (auto _ : ioState) {
        playlist.Insert(0, extra.Get());
        playlist.Delete(0);
    }
}
BENCHMARK(BM_PlaylistTimeCalculation_InsertAndRemoveAtTop)->Unit(benchmark::kMillisecond);

// An editor's burst: 100 changes of one item's duration, each its own
// update, then one read of the last item's start time. Arg 1: the edits
// leave the calculation to a request, which the read finds still stale (or
// done); 0: every update calculates, as before.
void BM_PlaylistTimeCalculation_EditBurstThenRead(benchmark::State& ioState)
{
    TPlaylist& playlist = Setup().QueuedPlaylist(ioState.range(0) != 0);
    const TRef<IPlaylistItem> item = playlist.GetItem(10);
    const TRef<IPlaylistItemMetadata> last = playlist.GetMetadata(cItemCount - 1);
    bool longer = false;
    for (auto _ : ioState) {
        for (int edit = 0; edit < 100; ++edit) {
            longer = !longer;
            const TUpdateScope update(playlist);
            item->SetDuration(cItemDuration + (longer ? 5.0 : 0.0));
            playlist.Invalidate();
        }
        benchmark::DoNotOptimize(last->GetStartTime(sttCalculated));
    }
    item->SetDuration(cItemDuration);
}
BENCHMARK(BM_PlaylistTimeCalculation_EditBurstThenRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
