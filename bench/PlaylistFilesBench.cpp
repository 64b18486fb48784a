// Loading and saving a day's playlist of 10,000 break items in the own XML
// (.kvp) and JSON (.kvpj) files: what opening and saving a long log costs.
// Goal: under 100 ms each.

#include "Actions/ActionListIntf.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Lists/SerializableList.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Items/PlaylistItemMetadata.h"
#include "Playlist/Formats/PlaylistStorageClasses.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

// Items hold action lists; none runs here.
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

} // namespace

KV_DEFINE_CLASS(TBenchActionList, [](TClassInfoBuilder<TBenchActionList>& b) {
    b.Attribute(MessageQueueTypeAttribute(mqtNone));
})

namespace {

// Used unless KESTROVA_BENCH_ITEMS holds a positive integer: qEnvironmentVariableIntValue gives 0
// for a variable that is unset or not a number, so these cases, zero and negative values all end
// up here.
constexpr int cItemCount = 10000;
// Smaller under valgrind.
const int cCount = qEnvironmentVariableIntValue("KESTROVA_BENCH_ITEMS") > 0 ? qEnvironmentVariableIntValue("KESTROVA_BENCH_ITEMS") : cItemCount;

// Holds the state the benchmarks below share: one playlist in memory that Save writes, and one
// file per format that Load reads back. Building it is expensive, so it is done once and stays
// outside the timed loops.
class TBenchFilesSetup
{
public:
    TBenchFilesSetup()
    {
        RegisterPlaylistItemEnumerations();
        RegisterPlaylistItemMetadataEnumerations();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors;
        AddPlaylistConstructors(constructors);
        AddPlaylistItemConstructors(constructors);
        // The playlist items get their action lists from the factory, so it has to be given a
        // constructor for the stub above.
        constructors.ActionList = [](IInstanceData* iInstance) -> TRef<IActionList> {
            return MakeInstanceObject<TBenchActionList>(iInstance);
        };
        fFactory = std::make_unique<TFactory>(&fInstance, std::move(constructors));
        fInstance.SetFactory(fFactory.get());
        // Save and Load look their exporters and importers up in this factory by class ID, so both
        // registrations come before the constructor's own Save calls at the end.
        RegisterPlaylistItemClasses(*fFactory);
        RegisterPlaylistStorageClasses(*fFactory);
        fPlaylist = fFactory->CreatePlaylist();
        // One outer update around the whole fill, so that the Add calls are not each an outermost
        // update of their own.
        fPlaylist->BeginUpdate();
        for (int index = 0; index < cCount; ++index) {
            const TRef<IPlaylistItem> item = fFactory->CreateBreakPlaylistItem();
            item->SetTitle(QStringLiteral("Break %1 with a title of usual length").arg(index));
            item->SetArtist(QStringLiteral("Station"));
            // Durations run from 180 to 239 seconds and repeat every 60 items: index 59 gives 239,
            // index 60 gives 180 again.
            item->SetDuration(180.0 + index % 60);
            fPlaylist->Add(item.Get());
        }
        fPlaylist->EndUpdate();
        // Both files are written here already, so a Load benchmark has its input even when a
        // filter leaves the Save benchmarks out.
        for (const char* id : {"KVP", "KVPJ"})
            Save(QString::fromLatin1(id));
    }
    // Takes things down against the order of construction: the playlist goes while its factory
    // still exists, and the instance lets go of the factory pointer before the factory is deleted.
    ~TBenchFilesSetup()
    {
        fPlaylist.Reset();
        fInstance.SetFactory(nullptr);
        fFactory.reset();
        FinalizeSharedMessageDispatchers();
    }

    // The lower-cased class ID doubles as the file extension: "KVPJ" gives day.kvpj. Save and Load
    // both come through here, so they agree on the file.
    QString Path(const QString& iClassID) const { return fFolder.filePath(QStringLiteral("day.") + iClassID.toLower()); }

    void Save(const QString& iClassID)
    {
        // The exporter is created anew in each call, so its creation is part of the measured time,
        // and repeated saves go to the same path.
        QueryForced<IPlaylistExporter>(fFactory->CreateObjectByClassID(IPlaylistExporter::InterfaceID(), iClassID))
            ->SavePlaylist(fPlaylist.Get(), Path(iClassID), nullptr);
    }

    TRef<IPlaylist> Load(const QString& iClassID)
    {
        // Leaves fPlaylist alone; the caller gets the importer's result and owns that reference.
        return QueryForced<IPlaylistImporter>(fFactory->CreateObjectByClassID(IPlaylistImporter::InterfaceID(), iClassID))
            ->LoadPlaylist(Path(iClassID), nullptr);
    }

private:
    QTemporaryDir fFolder;
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<IPlaylist> fPlaylist;
};

// Never destroyed: the object locks' per-thread records are gone before
// function statics would be destroyed at exit. Its files go at exit all the
// same, so runs leave no folders behind.
TBenchFilesSetup& Setup()
{
    static TBenchFilesSetup* setup = [] {
        auto* made = new TBenchFilesSetup();
        // Static because the exit handler below captures nothing and can only reach static data.
        // It is constructed before the handler is registered, and exit runs these in reverse, so
        // the string is still alive when the handler uses it.
        static const QString folder = QFileInfo(made->Path(QStringLiteral("KVP"))).absolutePath();
        std::atexit([] { QDir(folder).removeRecursively(); });
        return made;
    }();
    return *setup;
}

void BM_PlaylistFiles_Save(benchmark::State& ioState, const char* iClassID)
{
    const QString classID = QString::fromLatin1(iClassID);
    TBenchFilesSetup& setup = Setup();
    for (auto _ : ioState)
        setup.Save(classID);
    ioState.SetItemsProcessed(ioState.iterations() * cItemCount);
}

void BM_PlaylistFiles_Load(benchmark::State& ioState, const char* iClassID)
{
    // Set-up and string conversion happen before the loop, so the first call's building of the
    // playlist is not timed.
    const QString classID = QString::fromLatin1(iClassID);
    TBenchFilesSetup& setup = Setup();
    for (auto _ : ioState) {
        // The reference ends with the loop body, so letting go of the loaded playlist counts
        // towards the time.
        const TRef<IPlaylist> playlist = setup.Load(classID);
        if (playlist->GetCount() != cCount)
            ioState.SkipWithError("items lost");
    }
    ioState.SetItemsProcessed(ioState.iterations() * cItemCount);
}

// The same, until the loaded playlist's times are calculated: what a view
// waits for before it shows them.
void BM_PlaylistFiles_LoadWithTimes(benchmark::State& ioState, const char* iClassID)
{
    const QString classID = QString::fromLatin1(iClassID);
    TBenchFilesSetup& setup = Setup();
    for (auto _ : ioState) {
        const TRef<IPlaylist> playlist = setup.Load(classID);
        // DoNotOptimize keeps the compiler from dropping a read whose result is otherwise unused.
        benchmark::DoNotOptimize(playlist->GetEndTime());
    }
    ioState.SetItemsProcessed(ioState.iterations() * cItemCount);
}

BENCHMARK_CAPTURE(BM_PlaylistFiles_Save, KVP, "KVP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistFiles_Load, KVP, "KVP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistFiles_Save, KVPJ, "KVPJ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistFiles_Load, KVPJ, "KVPJ")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistFiles_LoadWithTimes, KVP, "KVP")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlaylistFiles_LoadWithTimes, KVPJ, "KVPJ")->Unit(benchmark::kMillisecond);

} // namespace
