// The Advertising page's week preview with 128 blocks of 255 regions each
// and 500 campaigns booked at random (seeded): a full rebuild (7 x 24 x 128
// cells scheduled), a switch of the region tab (rows only, from what the
// rebuild kept), and the campaign editor's plays total of a 10-year
// campaign, checked against the hour-by-hour count. Goals: rebuild < 1 s,
// region switch < 50 ms, plays total < 10 ms.

#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/FactoryConstructors.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/DBAdvertising/CampaignWeekEntries.h"
#include "modules/DBAdvertising/Forms/CampaignStoreTestDB.h"
#include "modules/DBAdvertising/Forms/DBAdvertisingMainForm.h"

#include "GUIBenchSupport.h"

#include <QTabBar>

#include <memory>
#include <random>

namespace {

// Builds one shared bed on first use and runs the two form benchmarks against it; the plays total
// needs no form and makes its own entries. The constructor works in a fixed order: enumerations
// and dispatchers, then the factory, then the database with its configuration and campaigns, and
// the form last, so that all of it is in place when the form is created. Both form benchmarks act
// on the same form, so the region tab one leaves selected is still selected for the next.
struct TBed
{
    TBed()
    {
        static char name[] = "AdvertisingPreviewBench";
        EnsureOffscreenApplication(name);
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistItemConstructors(constructors);
        AddPlaylistConstructors(constructors);
        Factory = std::make_unique<TFactory>(&Instance, std::move(constructors));
        // Instance and Factory refer to each other: the factory is built with the instance's
        // address, and the instance learns of the factory only here, before the database and the
        // form are given the instance.
        Instance.SetFactory(Factory.get());
        RegisterPlaylistItemClasses(*Factory);
        DB = MakeRef<TAdvertisingTabDB>(&Instance, Store);
        QStringList blocks;
        for (int block = 0; block < MAX_DB_AD_BLOCK; ++block)
            blocks.append(QStringLiteral("{\"RegionCount\":255}"));
        DB->AdConfig = QStringLiteral("{\"Blocks\":[%1]}").arg(blocks.join(u','));
        std::mt19937 generator(20250106);
        for (int index = 0; index < 500; ++index) {
            TDBCampaign campaign;
            // 500 campaigns share 200 items: 1000 to 1099 get three campaigns each and 1100 to
            // 1199 get two.
            campaign.Item = QString::number(1000 + index % 200);
            campaign.Priority = int(generator() % 5);
            campaign.Stations = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("S1")});
            for (int entry = 0; entry < 40; ++entry)
                campaign.SetEntry(int(generator() % 7) + 1, int(generator() % 24), int(generator() % 128) + 1, true);
            // Regions count from 1, so this loop leaves bit 0 alone; about 85 of the 255 are
            // chosen per campaign.
            for (int region = 1; region <= 255; ++region)
                if (generator() % 3 == 0)
                    campaign.Regions.set(size_t(region));
            Store.BySpot[campaign.Item].append(campaign.Save(true));
        }
        Form = std::make_unique<TDBAdvertisingMainForm>(nullptr, QStringLiteral("S1"), DB.Get(), nullptr, &Instance);
    }

    TFakeInstanceData Instance;
    std::unique_ptr<TFactory> Factory;
    TCampaignStore Store;
    TRef<TAdvertisingTabDB> DB;
    std::unique_ptr<TDBAdvertisingMainForm> Form;
};

TBed& Bed()
{
    static TBed* bed = new TBed();
    return *bed;
}

void BM_PreviewRebuild(benchmark::State& ioState)
{
    TBed& bed = Bed();
    for (auto _ : ioState)
        bed.Form->RebuildPreview();
    ioState.counters["rows"] = bed.Form->PreviewRowCount();
    ioState.counters["load"] = LoadAverage();
}

void BM_RegionSwitch(benchmark::State& ioState)
{
    TBed& bed = Bed();
    int tab = 0;
    for (auto _ : ioState) {
        // 37 and 255 share no factor, so the tabs run 37, 74, 111 up to 222, then 4, and none
        // repeats within 255 steps. Each iteration is thus a real change; QTabBar signals nothing
        // when the index stays the same.
        tab = (tab + 37) % 255;
        bed.Form->RegionTabs()->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }
    ioState.counters["load"] = LoadAverage();
}

void BM_PlaysTotalOfTenYears(benchmark::State& ioState)
{
    TCampaignWeekEntries entries;
    std::mt19937 generator(7);
    for (int entry = 0; entry < 2000; ++entry)
        entries.Set(int(generator() % 7) + 1, int(generator() % 24), int(generator() % 128) + 1, true);
    // A quarter of a day puts the start at 06:00, so the first day is partial; the end is midnight
    // and excluded.
    const TDateTime start = TDateTime::FromDate(QDate(2025, 1, 1)) + 0.25;
    const TDateTime end = TDateTime::FromDate(QDate(2035, 1, 1));
    qint64 total = 0;
    for (auto _ : ioState)
        benchmark::DoNotOptimize(total = CampaignPlaysTotal(entries, 128, start, end));
    // The same count step by step, once.
    qint64 stepped = 0;
    // Each moment is computed from start instead of being added to the last one, so rounding
    // errors do not pile up. The span is 3652 days less 6 hours, or 87,642 hours, with 128 blocks
    // looked up in each.
    for (qint64 step = 0; start + step / 24.0 < end; ++step) {
        const QDateTime moment = (start + step / 24.0).ToQDateTime();
        for (int block = 1; block <= 128; ++block)
            stepped += entries.Get(moment.date().dayOfWeek(), moment.time().hour(), block) ? 1 : 0;
    }
    ioState.counters["plays"] = double(total);
    ioState.counters["hour_by_hour"] = double(stepped);
    if (total != stepped)
        ioState.SkipWithError("the plays total differs from the hour-by-hour count");
    ioState.counters["load"] = LoadAverage();
}

} // namespace

BENCHMARK(BM_PreviewRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegionSwitch)->Unit(benchmark::kMillisecond)->Iterations(50);
BENCHMARK(BM_PlaysTotalOfTenYears)->Unit(benchmark::kMillisecond);
