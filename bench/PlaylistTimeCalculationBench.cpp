// The time calculation of a long on-air playlist: 10,000 items, 50 of them
// hard fixed times (one an hour, every 200 items), with a base time. A full
// recalculation is what every outermost EndUpdate of the playlist costs; a
// single-item change adds writing the metadata whose results changed.

#include "Actions/ActionListIntf.h"
#include "Classes/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/MessageQueue.h"
#include "Classes/SerializableObject.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlist.h"
#include "Playlist/PlaylistItem.h"
#include "Playlist/PlaylistItemClasses.h"
#include "Playlist/PlaylistItemMetadata.h"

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

} // namespace

KV_DEFINE_CLASS(TBenchActionList, [](TClassInfoBuilder<TBenchActionList>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})
KV_DEFINE_CLASS(TBenchItem, [](TClassInfoBuilder<TBenchItem>&) {})
KV_DEFINE_CLASS(TBenchPlaylist, [](TClassInfoBuilder<TBenchPlaylist>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})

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
        fPlaylist->BeginUpdate();
        fPlaylist->SetBaseTime(TDateTime(6.0 / 24.0));
        for (int index = 0; index < cItemCount; ++index) {
            const TRef<TBenchItem> item = MakeInstanceObject<TBenchItem>(&fInstance);
            item->SetDuration(cItemDuration);
            // 199 items of 18 s fill 59:42 of each hour: every fixed time has a gap before it.
            if (index % cFixedEvery == cFixedEvery - 1) {
                item->SetTiming(timHard);
                item->SetFixTime(TDateTime((7.0 + index / cFixedEvery) / 24.0));
            }
            fPlaylist->Add(item.Get());
        }
        fPlaylist->EndUpdate();
    }
    ~TBenchPlaylistSetup()
    {
        fPlaylist.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    TPlaylist& Playlist() { return *fPlaylist; }

private:
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TPlaylist> fPlaylist;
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

} // namespace
