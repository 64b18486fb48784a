// The library exporter's speed goal: 10,000 library items exported to the
// mock Nexus server on loopback, half of them known to the server (each an
// "updateSongs") and half new (each an "importSongs"), after the one query
// of the songs that carry an ID. Goal: below 20 s for the 10,000.

#include "NexusBenchSupport.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/PlaylistConstructors.h"
#include "modules/Nexus/MockNexusServer.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusDBLibraryExporter.h"
#include "modules/Nexus/NexusEnumerationTables.h"

#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Must stay even for the exact half and half split: the songs loop below steps by two up to this
// count.
constexpr int cItems = 10000;

using TBenchEnvironment = TNexusBenchEnvironment;

// The library: each serialised item becomes a file item of its title.
class TLibraryAccess final : public TFakeDBAccessBase
{
public:
    // The factory is borrowed, not owned. The benchmark's environment holds it and is declared
    // first, so it outlives this object.
    explicit TLibraryAccess(IFactory* iFactory) : fFactory(iFactory) {}
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    QString GetDatabaseUniqueID() override { return QStringLiteral("{LIBRARY}"); }
    // Adding an item and saving a playlist store nothing, so a run leaves no trace in this
    // library.
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return {}; }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    // Only "Filename" and "Title" are read from the object, each falling back to an empty string.
    // Artist and duration are the same for all items.
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject* iObject) override
    {
        const TRef<IPlaylistItem> item = fFactory->CreateFilePlaylistItem(
            iObject->FindString(QStringLiteral("Filename"), QString()), {});
        item->SetTitle(iObject->FindString(QStringLiteral("Title"), QString()));
        item->SetArtist(QStringLiteral("Artist"));
        item->SetDuration(215.0);
        return item;
    }

private:
    IFactory* fFactory;
};

void BM_NexusExport_TenThousandItems(benchmark::State& iState)
{
    TBenchEnvironment environment;
    TMockNexusServer server(true);
    if (!server.Available()) {
        iState.SkipWithError(server.Error().toStdString().c_str());
        return;
    }
    // Keys s0, s2 to s9998 carry the values 1, 3 to 9999 in field 101. These equal the odd
    // DatabaseIDs given out below, so 5000 items are known and the 5000 even ones are new.
    QJsonObject songs;
    for (int n = 0; n < cItems; n += 2)
        songs.insert(QStringLiteral("s%1").arg(n), QJsonObject{{"fields", QJsonObject{{"101", QString::number(n + 1)}}}});
    server.SetScenario({{"songs", songs}});

    // The exporter is created from the instance alone, so the core module and its connection are
    // attached to the instance through the module list first.
    const TRef<TNexusCoreModule> core = MakeInstanceObject<TNexusCoreModule>(&environment.Instance);
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(core.Get());
    environment.Instance.SetModules(modules.Get());
    const TRef<TNexusBackendSettings> connection = MakeInstanceObject<TNexusBackendSettings>(&environment.Instance);
    connection->SetURL(server.URL());
    // This is a local copy; the station ID and the field number take effect only through the
    // SetStationConfig call that follows.
    TNexusStationConfig station = connection->GetStationConfig(nstDefault);
    station.ID = QStringLiteral("FM1");
    station.FixedFields[nffFilename] = 50;
    connection->SetStationConfig(nstDefault, station);
    core->GetBackends()->Add(connection.Get());

    const TRef<IPersistentArray> items = CreatePersistentArray();
    // Counting starts at 1 to match the n + 1 in the songs above: item 1 belongs to song s0, item
    // 2 to none.
    for (int n = 1; n <= cItems; ++n) {
        const TRef<IPersistentObject> item = items->AddObject();
        item->SetString(QStringLiteral("DatabaseID"), QString::number(n));
        item->SetString(QStringLiteral("Title"), QStringLiteral("Song %1").arg(n));
        item->SetString(QStringLiteral("Filename"), QStringLiteral("/srv/audio/%1.mp3").arg(n));
    }
    const TRef<TLibraryAccess> access = MakeRef<TLibraryAccess>(environment.Factory.get());
    const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
    // URL and station repeat those of the connection added to the core. Change them in both places
    // together.
    settings->SetValue(TBaseNexusDBLibraryExporter::cURLKey, server.URL());
    settings->SetValue(TBaseNexusDBLibraryExporter::cStationKey, QStringLiteral("FM1"));
    // The scenario is set once, before the loop, so a second pass would start from whatever the
    // first left on the server. The registration therefore fixes one iteration.
    for (auto _ : iState) {
        const TRef<TNexusAllDBLibraryExporter> exporter =
            MakeInstanceObject<TNexusAllDBLibraryExporter>(&environment.Instance);
        exporter->ExportItems(access.Get(), items.Get(), nullptr, settings.Get());
    }
    iState.SetItemsProcessed(iState.iterations() * cItems);
    // Detaches the module list while it and the core still exist. Both are declared after the
    // environment and so are released before it.
    environment.Instance.SetModules(nullptr);
}
// Wall-clock time counts the waiting for the server's answers, which CPU time would miss. The goal
// of 20 seconds equals 500 items per second.
BENCHMARK(BM_NexusExport_TenThousandItems)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
