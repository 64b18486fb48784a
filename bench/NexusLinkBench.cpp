// The Nexus link's two speed goals.
//
// BM_NexusLink_ImportDay: 24 hours of 20 songs each imported from the mock
// server (one "getSchedule" per hour, each song found in the library by its
// ID field). Goal: below 2 s for the day.
// BM_NexusLink_SyncHour: a 200-item running hour brought in step with a
// changed schedule (inserts, deletes and moves), the request left out.
// Goal: below 50 ms.

#include "NexusBenchSupport.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/InstanceObject.h"
#include "Foundation/DateTimeTools.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/Nexus/MockNexusServer.h"
#include "modules/Nexus/NexusEnumerationTables.h"
#include "modules/Nexus/NexusExtPlaylistImporter.h"
#include "modules/Nexus/NexusPlaylistSync.h"

#include <QJsonArray>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using TBenchEnvironment = TNexusBenchEnvironment;

// Built on the first call and shared by both benchmarks and TLibrary, so the enumeration tables
// and dispatchers are set up once for the process.
TBenchEnvironment& Environment()
{
    static TBenchEnvironment environment;
    return environment;
}

// A library in which each ID is found: the lookup makes a new dummy item with the ID as its title.
// The import time thus holds almost no search cost. Lookups by external ID or filename find
// nothing.
class TLibrary final : public TRefCounted, public IItemLookup
{
public:
    TRef<IPlaylistItem> LookupByID(const QString& iID) override { return LookupByInternalID(iID); }
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override
    {
        const TRef<IPlaylistItem> item = Environment().Factory->CreateDummyPlaylistItem();
        item->SetTitle(iID);
        return item;
    }
    TRef<IPlaylistItem> LookupByExternalID(const QString&) override { return {}; }
    TRef<IPlaylistItem> LookupByFilename(const QString&) override { return {}; }

private:
    // Being private, it rules out an instance on the stack; the object lives by its reference
    // count, hence MakeRef below.
    ~TLibrary() override = default;
};

// Hour 7 gives 2027-01-02T07:00:00. The callers pass 0 to 23; text that cannot be parsed would
// give a default TDateTime.
TDateTime HourSlot(int iHour)
{
    return ISOToDateTimeDef(QStringLiteral("2027-01-02T%1:00:00").arg(iHour, 2, 10, QChar(u'0')), TDateTime());
}

void BM_NexusLink_ImportDay(benchmark::State& iState)
{
    TBenchEnvironment& environment = Environment();
    TMockNexusServer server(true);
    if (!server.Available()) {
        iState.SkipWithError(server.Error().toStdString().c_str());
        return;
    }
    QJsonObject songs;
    QJsonObject schedules;
    for (int hour = 0; hour < 24; ++hour) {
        QJsonArray elements;
        for (int n = 0; n < 20; ++n) {
            // IDs run on across the hours, so the 480 songs stay distinct: hour 3, song 5 has ID
            // 65 and the library ID "L65".
            const QString id = QString::number(hour * 20 + n);
            songs.insert(id, QJsonObject{{"fields", QJsonObject{{"101", "L" + id}, {"102", "Artist"}}}});
            elements.append(QJsonObject{{"class", "M"}, {"songId", id}, {"historyId", id}});
        }
        // The key comes from the same HourSlot that the timed loop asks for, which keeps schedule
        // and request on the same hour.
        schedules.insert(DateTimeToISO(HourSlot(hour), false, false), elements);
    }
    server.SetScenario({{"songs", songs}, {"schedules", schedules}});
    const TRef<TLibrary> library = MakeRef<TLibrary>();
    int items = 0;
    for (auto _ : iState) {
        // A new importer for each day, so its creation is part of the measured time.
        const TRef<TNexusExtPlaylistImporter> importer =
            MakeInstanceObject<TNexusExtPlaylistImporter>(&environment.Instance);
        importer->GetBackendSettings()->SetURL(server.URL());
        for (int hour = 0; hour < 24; ++hour)
            items += importer->GetPlaylist(HourSlot(hour), 1, 0, library.Get(), {})->GetCount();
    }
    // The sum already runs over all iterations, 480 for each day in which all songs arrive, so it
    // is not multiplied by their number.
    iState.SetItemsProcessed(items);
}
BENCHMARK(BM_NexusLink_ImportDay)->Unit(benchmark::kMillisecond)->UseRealTime();

// Applies the sync's edits to a real playlist. Both pointers are borrowed, and the lists must
// outlive the target.
class TPlaylistTarget final : public INexusSyncTarget
{
public:
    TPlaylistTarget(IPlaylist* iList, IPlaylist* iFresh) : fList(iList), fFresh(iFresh) {}
    bool DeleteAt(int iIndex) override
    {
        // Items that are playing or played are refused with false and stay in the list; only those
        // in the normal state can go.
        if (fList->GetMetadata(iIndex)->GetState() != pisNormal)
            return false;
        return fList->Delete(iIndex);
    }
    // The two indices belong to different lists: iIndex to the running one, iFreshIndex to the
    // fresh one.
    void InsertAt(int iIndex, int iFreshIndex) override { fList->Insert(iIndex, fFresh->GetItem(iFreshIndex).Get()); }

private:
    IPlaylist* fList;
    IPlaylist* fFresh;
};

void BM_NexusLink_SyncHour(benchmark::State& iState)
{
    IFactory* factory = Environment().Factory.get();
    constexpr int cItems = 200;
    // The changed hour: every tenth item gone, one new after every seventh, two swapped per twenty.
    QStringList freshKeys;
    // Item 5 is dropped, and "h3" is followed by "new3". Item 45 meets both conditions and is
    // dropped without a new one. In all 20 go and 26 come, which leaves 206 keys.
    for (int i = 0; i < cItems; ++i) {
        if (i % 10 == 5)
            continue;
        freshKeys.append(QStringLiteral("h%1").arg(i));
        if (i % 7 == 3)
            freshKeys.append(QStringLiteral("new%1").arg(i));
    }
    // Swaps the keys at 0 and 1, 20 and 21, up to 200 and 201. The bound i + 1 keeps the partner
    // inside the list.
    for (int i = 0; i + 1 < freshKeys.size(); i += 20)
        freshKeys.swapItemsAt(i, i + 1);
    // Filled in the order of freshKeys, because an index into the keys is also used as an index
    // into this playlist.
    const TRef<IPlaylist> fresh = factory->CreatePlaylist();
    for (const QString& key : freshKeys) {
        const TRef<IPlaylistItem> item = factory->CreateDummyPlaylistItem();
        item->SetTitle(key);
        fresh->Add(item.Get());
    }
    for (auto _ : iState) {
        // The sync changes the running list, so each iteration needs a new one, built with the
        // clock stopped.
        iState.PauseTiming();
        const TRef<IPlaylist> list = factory->CreatePlaylist();
        QStringList pending;
        for (int i = 0; i < cItems; ++i) {
            const TRef<IPlaylistItem> item = factory->CreateDummyPlaylistItem();
            item->SetTitle(QStringLiteral("h%1").arg(i));
            list->Add(item.Get());
        }
        list->GetMetadata(0)->SetState(pisPlayed);
        list->GetMetadata(1)->SetState(pisPlaying);
        // Starts at 1 because h0 has been played and is passed on its own. The playing h1 still
        // counts among the pending keys.
        for (int i = 1; i < cItems; ++i)
            pending.append(QStringLiteral("h%1").arg(i));
        iState.ResumeTiming();
        TPlaylistTarget target(list.Get(), fresh.Get());
        const TNexusSyncResult result = SyncNexusSlot({QStringLiteral("h0")}, pending, freshKeys, 1, target);
        // Makes the result count as used, so the compiler cannot drop its computation.
        benchmark::DoNotOptimize(result);
    }
    iState.SetItemsProcessed(iState.iterations() * cItems);
}
BENCHMARK(BM_NexusLink_SyncHour)->Unit(benchmark::kMillisecond);

} // namespace
