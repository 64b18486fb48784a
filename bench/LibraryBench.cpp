// A generated library (1,000,000 items unless KESTROVA_LIBRARY_BENCH_ITEMS
// says otherwise: 50,000 artists, 5 attributes, 3 cue markers and one
// folder each) on SQLite, PostgreSQL and MariaDB, filled once per engine,
// then 200 searches per mode through the SQL back end's GET /search
// (summary format, limit 100) with terms that match 1 to 1,000 items.
// Counters: fill rate (items/s), p50/p95/max in ms and the mean number of
// matches.
//
// LibraryImport: 100,000 file items (KESTROVA_LIBRARY_BENCH_IMPORT_ITEMS)
// into an empty library through POST /items, one request (and so one
// transaction) each, as an importer sends them, with the engines' default
// durability (SQLite as local libraries are opened: WAL, synchronous
// unset, and beside it with synchronous NORMAL). Counters: items/s over
// the requests alone and p50/p99 in ms.
// LibraryGenerate: 24 hours of station 1 generated and stored by the
// generate-playlists action (Overwrite, so every run generates them all)
// from an hour template of 15 smart picks from five folders of 2,000 items
// and four advertising blocks (three spots booked in each), on the same
// library with a year of aired hours before now (131,400 playlist rows from
// those folders). Counters: seconds per 24 hours, seconds of a run of one
// hour (the run's start-up: the generator reads the last uses of every
// artist and title the station played) and the milliseconds of each
// further hour.
// A server that cannot be reached is skipped with the reason. The servers are those of scripts/db-servers.sh, named by the
// file KESTROVA_DB_SERVERS_FILE; scripts/library-bench.sh starts them.

#include "Actions/DBGeneratePlaylistsAction.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBTools.h"
#include "DB/DatabaseClasses.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "modules/DBAdvertising/AdvertisingDBTemplateItem.h"
#include "modules/DBAdvertising/DBAdvertisingModule.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/Factory.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DatabaseEnumerationTables.h"
#include "DB/Backend/SQLDBBackend.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Fakes/FakeActionList.h"
#include "Playlist/Items/PlaylistItemClasses.h"
#include "Playlist/Playlists/ItemSearchQuery.h"
#include "Playlist/Playlists/PlaylistConstructors.h"

#include "LibraryBenchFill.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Fills generated libraries on three SQL engines and times imports, playlist generation and
// searches on them with Google Benchmark. main builds one shared program environment, registers
// the cases and runs them. Library() creates and fills an engine's library on first use and caches
// it, or its error; the fill, generation and search cases share it, so the first of them to run
// triggers the fill outside its loop. Import makes an empty library of its own instead. Generation
// adds folders, history, campaigns and templates to the shared library, and in a full run the
// searches come after it.
constexpr int cSearches = 200;

// Reads the variable at each call. An empty, non-numeric or overflowing value clears isNumber, and
// a count below 1,000 is refused too, so 999 and abc both give 1,000,000 while 1000 is taken as it
// is.
int ItemCount()
{
    bool isNumber = false;
    const int count = qEnvironmentVariable("KESTROVA_LIBRARY_BENCH_ITEMS").toInt(&isNumber);
    return isNumber && count >= 1000 ? count : 1000000;
}

// The program around the benchmarks: fakes for the instance data and the log, combined with the
// factory, the playlist and template classes and the advertising module. fInstance is handed
// pointers to the other members, so this object has to live as long as anything uses Instance().
class TEnvironment
{
public:
    TEnvironment()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        RegisterDatabaseEnumerationTables();
        InitializeSharedMessageDispatchers();
        TFactoryConstructors constructors = FakeItemFactoryConstructors();
        AddPlaylistConstructors(constructors);
        // Assigned after AddPlaylistConstructors, so this is the constructor the factory gets,
        // whatever the calls above put in its place.
        constructors.ItemSearchQuery = [](IInstanceData* iInstance) -> TRef<IItemSearchQuery> {
            return MakeInstanceObject<TItemSearchQuery>(iInstance);
        };
        // Needs the finished set of constructors, and the class registrations that follow need the
        // factory.
        fFactory = std::make_unique<TFactory>(&fInstance, constructors);
        fInstance.SetFactory(fFactory.get());
        RegisterPlaylistItemClasses(*fFactory);
        // The generator's templates and the advertising module.
        for (const TClass databaseClass : DatabaseClasses())
            ProvideClass(fFactory.get(), databaseClass, 0);
        for (const TClass templateClass : AdvertisingTemplateItemClasses())
            ProvideClass(fFactory.get(), templateClass, 0);
        fFactory->RegisterClass(IStandardAttribute::InterfaceID(),
                                TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
        // The module is created with fInstance, so this comes after SetFactory; the instance gets
        // the list once it is filled.
        fModules = MakeRef<TModuleList>();
        fModules->Add(MakeInstanceObject<TDBAdvertisingModule>(&fInstance).Get());
        fInstance.SetModules(fModules.Get());
        fInstance.SetSystemLog(&fLog);
    }
    TFakeInstanceData& Instance() { return fInstance; }

private:
    // Declared first, so it exists before the factory that is built on its address and is
    // destroyed after it.
    TFakeInstanceData fInstance;
    std::unique_ptr<TFactory> fFactory;
    TRef<TModuleList> fModules;
    TFakeSystemLog fLog;
};

// Made on the first call, which main does before it registers a benchmark, so no case carries the
// cost; later calls return the same object.
TEnvironment& Environment()
{
    static TEnvironment environment;
    return environment;
}

// What the cases know of an engine's filled library. A text in Error means that the set-up failed:
// ConnectionString may then be empty or lead to a half-filled library, so callers look at Error
// first.
struct TLibrary
{
    QString Name;
    QString ConnectionString;
    TDBSQLServerType ServerType = stSQLite;
    double FillSeconds = 0;
    QString Error;
};

// Holds the SQLite files of both the shared and the import library. The static object removes the
// folder with its content when the program exits.
QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

// Runs one statement without bound parameters: the callers put their values into the text, which
// may also carry {IF ...}{FI} parts meant for a single engine.
void Execute(ISQLConnection& iConnection, const QString& iSQL)
{
    iConnection.PrepareStatement(iSQL)->ExecuteUpdatePrepared();
}

// Returns the engine's library and makes it on the first call. The entry is stored before the
// set-up starts, so a failure is remembered as well: a server that is down is tried once and later
// cases get the same Error. The hash holds pointers, so a returned reference stays valid when
// further engines are added.
TLibrary& Library(TSQLEngine iEngine)
{
    static QHash<int, std::shared_ptr<TLibrary>> libraries;
    auto& entry = libraries[iEngine];
    if (entry)
        return *entry;
    entry = std::make_shared<TLibrary>();
    TLibrary& library = *entry;
    library.ServerType = DBSQLServerTypeOfEngine(iEngine);
    const int items = ItemCount();
    try {
        // Search and Generate open this same string, so their SQLite figures are taken with
        // synchronous off as well, unlike those of Import.
        if (iEngine == seSQLite) {
            library.Name = QStringLiteral("SQLite");
            library.ConnectionString =
                QStringLiteral("DriverID=SQLite;Database=%1;OpenMode=CreateUTF8;LockingMode=Normal;Synchronous=Off")
                    .arg(Folder().filePath(QStringLiteral("library.kvdb")));
        } else {
            const QHash<QString, QString> settings = ServerSettings();
            const QString prefix = iEngine == sePostgreSQL ? QStringLiteral("PG_") : QStringLiteral("MARIADB_");
            library.Name = iEngine == sePostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("MariaDB");
            // The port decides whether a server counts as present. Without the settings file the
            // hash is empty, and this throws into the handler below, which keeps the message as
            // Error.
            if (settings.value(prefix + QStringLiteral("PORT")).isEmpty())
                throw EMessage(QStringLiteral("no server: run scripts/library-bench.sh"));
            // Builds the string for two databases on one server: first the engine's own, from
            // which the library is created, then the library itself.
            const auto server = [&](const QString& iDatabase) {
                return QStringLiteral("DriverID=%1;Server=127.0.0.1;Port=%2;Database=%3;User_Name=%4;Password=%5")
                    .arg(iEngine == sePostgreSQL ? QStringLiteral("PG") : QStringLiteral("MySQL"),
                         settings.value(prefix + QStringLiteral("PORT")), iDatabase,
                         settings.value(prefix + QStringLiteral("USER")), settings.value(prefix + QStringLiteral("PASSWORD")));
            };
            // A database cannot be created through a connection to itself, and PostgreSQL does not
            // drop the one a session is connected to, so this connection goes to a database the
            // server brings along.
            const TRef<ISQLConnection> admin = CreateSQLConnection(
                server(iEngine == sePostgreSQL ? QStringLiteral("postgres") : QStringLiteral("mysql")));
            // Clears what an earlier run left, so that the schema set-up and the fixed ids of the
            // fill start from nothing.
            Execute(*admin, QStringLiteral("DROP DATABASE IF EXISTS kvbench"));
            // Each conditional part is for one engine: MariaDB gets the character set and
            // collation, PostgreSQL the encoding.
            Execute(*admin, QStringLiteral("CREATE DATABASE kvbench{IF MySQL} CHARACTER SET utf8mb4 COLLATE "
                                           "utf8mb4_unicode_ci{FI}{IF PG} ENCODING 'UTF8'{FI}"));
            library.ConnectionString = server(QStringLiteral("kvbench"));
        }
        const QString connectionString = library.ConnectionString;
        TDBSchemaSetup setup(library.ServerType, [connectionString] { return CreateSQLConnection(connectionString); }, {});
        setup.PerformInitialSetup();
        const TRef<ISQLConnection> connection = CreateSQLConnection(connectionString);
        // The search and generation cases log in as administrator with this password; the table
        // holds its hash.
        Execute(*connection, QStringLiteral("INSERT INTO config (name, value) VALUES ('adminpassword', '%1')")
                                 .arg(TDBSimpleAuthManager::HashAdminPassword(QStringLiteral("bench"))));
        // Times the fill alone, including the ANALYZE at its end. Creating the schema before it
        // and the full text script after it stay outside.
        QElapsedTimer timer;
        timer.start();
        FillGeneratedLibrary(*connection, library.ServerType, items);
        library.FillSeconds = timer.elapsed() / 1000.0;
        // The full text script runs once the rows are in. PostgreSQL is also the one engine for
        // which Register adds the native search mode.
        if (iEngine == sePostgreSQL)
            RunSQLScript(*connection, QStringLiteral("sql_fts_pg"), false);
        std::fprintf(stderr, "%s: %d items in %.1f s\n", qPrintable(library.Name), items, library.FillSeconds);
    } catch (const std::exception& e) {
        library.Error = QString::fromUtf8(e.what()).left(400);
    }
    return library;
}

// The rows are written inside Library(), so the loop has nothing to do and the benchmark's own
// time says nothing about the fill. The counters repeat what was measured back then, even if
// another case caused the fill.
void Fill(benchmark::State& ioState, TSQLEngine iEngine)
{
    TLibrary& library = Library(iEngine);
    for (auto _ : ioState) {
    }
    if (!library.Error.isEmpty()) {
        ioState.SkipWithError(library.Error.toStdString().c_str());
        return;
    }
    ioState.counters["items"] = ItemCount();
    ioState.counters["fill_s"] = library.FillSeconds;
    // elapsed() counts whole milliseconds, so a very short fill could read 0; the floor of one
    // millisecond avoids a division by zero. 1,000,000 items in 50 s give 20,000 per second.
    ioState.counters["items_per_s"] = ItemCount() / qMax(0.001, library.FillSeconds);
}

// 200 terms: a third match about 1,000 items (a common title word), a
// third 20 (an artist's first word), a third 1 (a title's two words).
QStringList Terms(int iItems)
{
    QStringList terms;
    for (int k = 0; k < cSearches; ++k) {
        // Spreads the terms over the library and stays within 0 to iItems - 1: with 1,000,000
        // items k = 1 gives 7,919 and k = 130 gives 1,029,470 - 1,000,000 = 29,470.
        const int item = static_cast<int>((static_cast<qint64>(k) * 7919) % iItems);
        // The words have to be built as in FillGeneratedLibrary, or nothing matches. The 200 terms
        // divide into 67, 67 and 66. The match counts hold for a million items: 1,000,000 / 1,000
        // = 1,000 per common word and 1,000,000 / 50,000 = 20 per artist.
        switch (k % 3) {
        case 0:
            terms.append(CommonWord(item % cCommonWords));
            break;
        case 1:
            terms.append(ArtistWord(item % cArtists));
            break;
        default:
            // For k = 2 the index is 15,838 and the term "kabgg zaaaxle", exactly the title the
            // fill writes for that index. The second word occurs in no other title.
            terms.append(CommonWord(item % cCommonWords) + u' ' + UniqueWord(item));
            break;
        }
    }
    return terms;
}

// Calls the back end in-process, so no network transport to a web server is part of the times.
// Back end and connection are made before the loop and serve all terms.
void Search(benchmark::State& ioState, TSQLEngine iEngine, TDBFTSMode iMode)
{
    TLibrary& library = Library(iEngine);
    if (!library.Error.isEmpty()) {
        for (auto _ : ioState) {
        }
        ioState.SkipWithError(library.Error.toStdString().c_str());
        return;
    }
    TSQLDBBackendSettings settings;
    settings.ServerType = library.ServerType;
    settings.FTSMode = iMode;
    settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("bench"));
    const TRef<TSQLDBBackend> backend =
        TSQLDBBackend::Create(&Environment().Instance(), settings, CreateSQLConnection(library.ConnectionString));
    const QStringList terms = Terms(ItemCount());
    std::vector<double> times;
    double matches = 0;
    for (auto _ : ioState) {
        // Each pass starts afresh, so the counters describe the last one; Register asks for a
        // single pass.
        times.clear();
        matches = 0;
        for (const QString& term : terms) {
            // Building the request stays outside the timer, and so does counting the reply.
            TDBRequest request;
            request.Method = QStringLiteral("GET");
            request.Document = QStringLiteral("/search");
            request.Station = QStringLiteral("1");
            request.Parameters = MakeRef<TStringsAdapter>();
            request.Parameters->Add(QStringLiteral("term=") + term);
            request.Parameters->Add(QStringLiteral("return=summary"));
            request.Parameters->Add(QStringLiteral("limit=100"));
            QElapsedTimer timer;
            timer.start();
            const TRef<IPersistentStorage> reply = backend->ProcessRequest(request, nullptr);
            times.push_back(timer.nsecsElapsed() / 1e6);
            matches += reply->AsArray()->GetCount();
        }
    }
    // The percentiles are read by position in the sorted list: of 200 times, p50 is index 100, p95
    // index 190 and the maximum index 199.
    std::sort(times.begin(), times.end());
    ioState.counters["p50_ms"] = times[times.size() / 2];
    ioState.counters["p95_ms"] = times[static_cast<size_t>(times.size() * 0.95)];
    ioState.counters["max_ms"] = times.back();
    // Counts the summaries in the replies, which the limit caps: a common word with 1,000 matches
    // adds 100. At a million items that makes about (67 * 100 + 67 * 20 + 66) / 200 = 40.5.
    ioState.counters["replied"] = matches / static_cast<double>(times.size());
}

// Follows the rules of ItemCount with a lower bound of 100, so 99 gives 100,000.
int ImportItemCount()
{
    bool isNumber = false;
    const int count = qEnvironmentVariable("KESTROVA_LIBRARY_BENCH_IMPORT_ITEMS").toInt(&isNumber);
    return isNumber && count >= 100 ? count : 100000;
}

// An empty library of its own per engine; the connection string.
// iSynchronous: the local connection's synchronous mode (empty: SQLite's
// own default, as a new local library has it).
QString EmptyLibrary(TSQLEngine iEngine, TDBSQLServerType iType, const QString& iSynchronous)
{
    QString connectionString;
    if (iEngine == seSQLite) {
        // Both SQLite import cases use this file name. The -wal and -shm files beside it belong to
        // the old database and must not meet the new one, so they go too.
        const QString file = Folder().filePath(QStringLiteral("import.kvdb"));
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        // Apart from the synchronous mode the settings are the same for both SQLite cases, so a
        // difference between their figures comes from that mode.
        connectionString = QStringLiteral("DriverID=SQLite;Database=\"%1\";Synchronous=%2;OpenMode=CreateUTF8;"
                                          "SharedCache=False;LockingMode=Normal;JournalMode=WAL;StringFormat=Unicode;"
                                          "DateTimeFormat=String;")
                               .arg(file, iSynchronous);
    } else {
        const QHash<QString, QString> settings = ServerSettings();
        const QString prefix = iEngine == sePostgreSQL ? QStringLiteral("PG_") : QStringLiteral("MARIADB_");
        // Goes to Import, which skips the case. Unlike in Library() nothing is remembered, so each
        // import case looks for its server anew.
        if (settings.value(prefix + QStringLiteral("PORT")).isEmpty())
            throw EMessage(QStringLiteral("no server reachable (no %1PORT in KESTROVA_DB_SERVERS_FILE): run "
                                          "scripts/library-bench.sh")
                               .arg(prefix));
        const auto server = [&](const QString& iDatabase) {
            return QStringLiteral("DriverID=%1;Server=127.0.0.1;Port=%2;Database=%3;User_Name=%4;Password=%5")
                .arg(iEngine == sePostgreSQL ? QStringLiteral("PG") : QStringLiteral("MySQL"),
                     settings.value(prefix + QStringLiteral("PORT")), iDatabase,
                     settings.value(prefix + QStringLiteral("USER")), settings.value(prefix + QStringLiteral("PASSWORD")));
        };
        const TRef<ISQLConnection> admin =
            CreateSQLConnection(server(iEngine == sePostgreSQL ? QStringLiteral("postgres") : QStringLiteral("mysql")));
        // A database apart from kvbench, so an import neither needs nor changes the filled
        // library.
        Execute(*admin, QStringLiteral("DROP DATABASE IF EXISTS kvbench_import"));
        Execute(*admin, QStringLiteral("CREATE DATABASE kvbench_import{IF MySQL} CHARACTER SET utf8mb4 COLLATE "
                                       "utf8mb4_unicode_ci{FI}{IF PG} ENCODING 'UTF8'{FI}"));
        connectionString = server(QStringLiteral("kvbench_import"));
    }
    TDBSchemaSetup setup(iType, [connectionString] { return CreateSQLConnection(connectionString); }, {});
    setup.PerformInitialSetup();
    const TRef<ISQLConnection> connection = CreateSQLConnection(connectionString);
    Execute(*connection, QStringLiteral("INSERT INTO config (name, value) VALUES ('adminpassword', '%1')")
                             .arg(TDBSimpleAuthManager::HashAdminPassword(QStringLiteral("bench"))));
    // The imported file names start with /storages/1/, so the storage with this idx is put in
    // before the first request.
    Execute(*connection, QStringLiteral("INSERT INTO storages (idx, name, description, defaultLocation) VALUES (1, "
                                        "'Music', '', '')"));
    return connectionString;
}

// The document an importer sends for item iNumber.
TRef<IPersistentObject> ImportDocument(int iNumber)
{
    IFactory* factory = Environment().Instance().GetFactory();
    const TRef<IPlaylistItem> item =
        QueryForced<IPlaylistItem>(factory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("File")));
    {
        // Groups the changes into one update; the inner block ends it before Save() reads the
        // item.
        const TUpdateScope update(*item);
        // Every value follows from iNumber, so each run sends the same documents. Number 123 gives
        // a duration of 183, the file Import/23/123.mp3, Genre3, the year 1963 and Label23.
        item->SetArtist(ArtistWord(iNumber % cArtists));
        item->SetTitle(CommonWord(iNumber % cCommonWords) + u' ' + UniqueWord(iNumber));
        item->SetDuration(180 + iNumber % 120);
        item->SetExternalID(QStringLiteral("IMP%1").arg(iNumber));
        item->AsFile()->SetFilename(QStringLiteral("/storages/1/files/Import/%1/%2.mp3").arg(iNumber % 100).arg(iNumber));
        item->SetCuePosition(ptCueIn, 0.5);
        // Lies inside the shortest duration given above, which is 180.
        item->SetCuePosition(ptFadeOut, 170);
        const TRef<IStrings> attributes = item->GetAttributes();
        attributes->AddValue(QStringLiteral("Genre"), QStringLiteral("Genre%1").arg(iNumber % 20));
        attributes->AddValue(QStringLiteral("Year"), QString::number(1960 + iNumber % 60));
        attributes->AddValue(QStringLiteral("Label"), QStringLiteral("Label%1").arg(iNumber % 50));
    }
    return item->Save(0);
}

// The library is created inside the try block, so an unreachable server turns into a skipped case,
// with the reason both on stderr and in the benchmark's report.
void Import(benchmark::State& ioState, TSQLEngine iEngine, const QString& iSynchronous)
{
    const TDBSQLServerType type = DBSQLServerTypeOfEngine(iEngine);
    TRef<TSQLDBBackend> backend;
    try {
        TSQLDBBackendSettings settings;
        settings.ServerType = type;
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("bench"));
        backend = TSQLDBBackend::Create(&Environment().Instance(), settings,
                                        CreateSQLConnection(EmptyLibrary(iEngine, type, iSynchronous)));
    } catch (const std::exception& e) {
        for (auto _ : ioState) {
        }
        const std::string reason = "skipped: " + QString::fromUtf8(e.what()).left(300).toStdString();
        std::fprintf(stderr, "LibraryImport: %s\n", reason.c_str());
        ioState.SkipWithError(reason.c_str());
        return;
    }
    const int count = ImportItemCount();
    std::vector<double> times;
    times.reserve(static_cast<size_t>(count));
    double seconds = 0;
    for (auto _ : ioState) {
        for (int i = 0; i < count; ++i) {
            TDBRequest request;
            request.Method = QStringLiteral("POST");
            request.Document = QStringLiteral("/items");
            request.Station = QStringLiteral("1");
            request.Parameters = MakeRef<TStringsAdapter>();
            // Made before the timer starts, because building the document is the importer's work
            // and not the back end's.
            request.UploadDocument = ImportDocument(i);
            QElapsedTimer timer;
            timer.start();
            backend->ProcessRequest(request, nullptr);
            const double elapsed = timer.nsecsElapsed() / 1e9;
            seconds += elapsed;
            times.push_back(elapsed * 1000);
        }
    }
    std::sort(times.begin(), times.end());
    ioState.counters["items"] = count;
    // seconds grows over all passes while count is one pass, so the rate depends on the single
    // iteration set in Register; a second pass would also post the same items again. The floor
    // avoids a division by zero.
    ioState.counters["items_per_s"] = count / qMax(1e-9, seconds);
    // With 100,000 requests p50 is index 50,000 of the sorted times and p99 index 99,000.
    ioState.counters["p50_ms"] = times[times.size() / 2];
    ioState.counters["p99_ms"] = times[static_cast<size_t>(times.size() * 0.99)];
}

// ---- 24 hours generated and stored ----

class TBenchAccess final : public TBaseSQLDBAccess
{
    // A concrete library access for the benchmarks. The using lines take over the base
    // constructors and make Open() callable from outside, which Generate and TBenchConnection
    // need: each opens the access it makes.
    KV_CLASS(TBenchAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

protected:
    // Not public, so an access cannot be put on the stack or deleted by its users; they hold it
    // through TRef.
    ~TBenchAccess() override = default;
};

// Hands out a new access per call with the back end kept or not as asked,
// as the program's library connections do: the action asks for one that
// keeps its back end (and so its SQL connection) for the whole run.
class TBenchConnection final : public TStubDatabase, public IDBConnection
{
public:
    // Keeps copies of the settings, the string and the configuration, so each access made later
    // starts from the same values.
    TBenchConnection(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings,
                     const QString& iConnectionString, const TDBAccessConfig& iConfig)
        : TStubDatabase(iInstance, QStringLiteral("{BENCH}"))
        , fSettings(iSettings)
        , fConnectionString(iConnectionString)
        , fConfig(iConfig)
    {
    }
    TRef<IDBAccess> CreateAccess(bool iPersistentBackend) override
    {
        const TRef<TBenchAccess> access =
            MakeInstanceObject<TBenchAccess>(Instance(), iPersistentBackend, fSettings, fConnectionString, fConfig);
        // Opened before it is returned, so the caller can send requests at once.
        access->Open();
        return access;
    }
    // The station for which the history rows and the campaigns are written.
    QString GetDefaultStation() override { return QStringLiteral("1"); }

private:
    ~TBenchConnection() override = default;
    const TSQLDBBackendSettings fSettings;
    const QString fConnectionString;
    const TDBAccessConfig fConfig;
};

// Sizes of the generation workload. 15 picks over five folders make three per folder and hour, so
// 24 hours take 72 picks from the 2,000 items of each folder.
constexpr int cGenerateFolders = 5;
constexpr int cGenerateFolderItems = 2000;
constexpr int cGenerateEntries = 15;
constexpr int cGenerateAdBlocks = 4;
constexpr int cGenerateHistoryDays = 365;

// Folders 1001..1005 with 2,000 items each, the hour template of every
// hour of sub-playlist 0; once per library.
void PrepareGeneration(TLibrary& ioLibrary, TBenchAccess& iAccess)
{
    const TRef<ISQLConnection> connection = CreateSQLConnection(ioLibrary.ConnectionString);
    const int items = ItemCount();
    connection->BeginTransaction();
    for (int folder = 0; folder < cGenerateFolders; ++folder) {
        // Above the ids 1 to 100 that the fill gave its folders. The smart picks of the template
        // below name the same ids.
        const int id = 1001 + folder;
        Execute(*connection, QStringLiteral("INSERT INTO folders (idx, name) VALUES (%1, 'Rotation %1')").arg(id));
        QStringList links;
        QSet<int> members; // a small library repeats items
        // The ids stay within 1 to items. Folder 1002 starts with 1 + 2,000 * 7 = 14,001, and the
        // highest id is 1 + 9,999 * 7 = 69,994. A library of at least that size has no repeats
        // within or between the folders; in a smaller one the set drops those within a folder, so
        // no pair is inserted twice.
        for (int k = 0; k < cGenerateFolderItems; ++k)
            members.insert(1 + (folder * cGenerateFolderItems + k) * 7 % items);
        for (const int item : members)
            links.append(QStringLiteral("(%1, %2)").arg(item).arg(id));
        Execute(*connection, QStringLiteral("INSERT INTO item_folders (item, folder) VALUES ") + links.join(u','));
    }
    connection->CommitTransaction();

    // A year of aired hours before now: the generator's start reads the last
    // use of every name the station played.
    const TDateTime firstHour = TruncToHour(Environment().Instance().FakeNow()) - cGenerateHistoryDays;
    connection->BeginTransaction();
    QStringList rows;
    for (int hour = 0; hour < cGenerateHistoryDays * 24; ++hour) {
        // TDateTime counts days, hence the division by 24. The last slot, hour 8,759, is the one
        // just before the current hour. The T of the ISO text gives way to the blank of an SQL
        // timestamp.
        const QString slot = DateTimeToISO(firstHour + hour / 24.0).replace(u'T', u' ');
        for (int pos = 0; pos < cGenerateEntries; ++pos) {
            const int folder = pos % cGenerateFolders;
            // Picks an item that really is in the folder, because the id formula below is the one
            // used for the members; change both together. Hour 0 and pos 6 give folder 1, k = 78
            // and item 1 + 2,078 * 7 = 14,547.
            const int k = (hour * cGenerateEntries + pos) * 13 % cGenerateFolderItems;
            rows.append(QStringLiteral("(1, 0, '%1', %2, %3)")
                            .arg(slot)
                            .arg(pos)
                            .arg(1 + (folder * cGenerateFolderItems + k) * 7 % items));
        }
        // Each hour adds 15 rows, so a statement goes out every 34 hours with 510 rows. The second
        // condition sends what remains at the end, 22 hours with 330 rows, which would otherwise
        // be lost.
        if (rows.size() >= 500 || hour + 1 == cGenerateHistoryDays * 24) {
            Execute(*connection, QStringLiteral("INSERT INTO playlist (station, subplaylist, slot, pos, item) VALUES ")
                                     + rows.join(u','));
            rows.clear();
        }
    }
    connection->CommitTransaction();

    // Three spots booked in every hour of each block.
    for (int spot = 0; spot < 3 * cGenerateAdBlocks; ++spot) {
        const TRef<IPersistentArray> campaigns = CreatePersistentArray();
        const TRef<IPersistentObject> campaign = campaigns->AddObject();
        campaign->SetString(QStringLiteral("Position"), QStringLiteral("Anywhere"));
        // Spots 0, 4 and 8 share block 1 and get the priorities 0, 1 and 2. As 3 and 4 have no
        // common divisor, each block gets one spot of each priority.
        campaign->SetNumber(QStringLiteral("Priority"), spot % 3);
        campaign->CreateArray(QStringLiteral("Stations"))->AddNumber(1);
        const TRef<IPersistentArray> entries = campaign->CreateArray(QStringLiteral("Entries"));
        // Books every hour of the week, 7 * 24 = 168 entries per campaign, so the blocks have
        // their spots whenever the benchmark is run.
        for (int day = 1; day <= 7; ++day)
            for (int h = 0; h < 24; ++h) {
                const TRef<IPersistentObject> entry = entries->AddObject();
                entry->SetNumber(QStringLiteral("Weekday"), day);
                entry->SetNumber(QStringLiteral("Hour"), h);
                entry->SetNumber(QStringLiteral("Block"), 1 + spot % cGenerateAdBlocks);
            }
        // The spots are the last 12 items of the library. With a million items these are 999,989
        // to 1,000,000, well clear of the rotation folders, so a spot is not also a smart pick.
        iAccess.ProcessRequest(QStringLiteral("PUT"),
                               QStringLiteral("/items/%1/campaigns").arg(items - spot), nullptr, campaigns.Get(),
                               nullptr);
    }

    IInstanceData* instance = &Environment().Instance();
    const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(instance);
    hour->SetName(QStringLiteral("Bench hour"));
    int block = 1;
    for (int entry = 0; entry < cGenerateEntries; ++entry) {
        const TRef<TRandomDBTemplateItem> random = MakeInstanceObject<TRandomDBTemplateItem>(instance);
        random->SetFolder(QString::number(1001 + entry % cGenerateFolders));
        hour->Add(random.Get());
        // Blocks 1 to 3 follow the picks 4, 8 and 12. There is no sixteenth pick, so the loop
        // after this one puts block 4 at the end of the hour.
        if (entry % 4 == 3 && block <= cGenerateAdBlocks) {
            const TRef<TAdvertisingDBTemplateItem> ads = MakeInstanceObject<TAdvertisingDBTemplateItem>(instance);
            ads->SetBlock(block++);
            hour->Add(ads.Get());
        }
    }
    while (block <= cGenerateAdBlocks) {
        const TRef<TAdvertisingDBTemplateItem> ads = MakeInstanceObject<TAdvertisingDBTemplateItem>(instance);
        ads->SetBlock(block++);
        hour->Add(ads.Get());
    }
    // The template is stored before the assignments, since they refer to it by the ID in this
    // reply.
    const QString templateID =
        iAccess.ProcessRequest(QStringLiteral("POST"), QStringLiteral("/templates/hour/items"), nullptr,
                               hour->Save(0).Get(), nullptr)
            ->AsObject()
            ->FindString(QStringLiteral("ID"), QString());
    // All 168 hours of the week get the one template, so a run finds it whatever day and hour it
    // starts.
    TDBTemplateAssignmentArray table;
    for (int day = 1; day <= 7; ++day)
        for (int h = 0; h < 24; ++h)
            table.At(tacDefault, day, h) = templateID;
    iAccess.ProcessRequest(QStringLiteral("PUT"), QStringLiteral("/templates/hour/assignment/0"), nullptr,
                           SaveTemplateAssignments(table).Get(), nullptr);
}

// Reaches the library in two ways: access prepares the data and checks the result, while the
// action finds connection through the instance's database list and has it create an access. The
// preparation comes before the loop and is in none of the times.
void Generate(benchmark::State& ioState, TSQLEngine iEngine)
{
    TLibrary& library = Library(iEngine);
    if (!library.Error.isEmpty()) {
        for (auto _ : ioState) {
        }
        ioState.SkipWithError(library.Error.toStdString().c_str());
        return;
    }
    TFakeInstanceData& instance = Environment().Instance();
    TSQLDBBackendSettings settings;
    settings.ServerType = library.ServerType;
    settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("bench"));
    TDBAccessConfig config;
    config.DatabaseCaption = library.Name;
    config.DefaultStation = QStringLiteral("1");
    const TRef<TBenchAccess> access =
        MakeInstanceObject<TBenchAccess>(&instance, false, settings, library.ConnectionString, config);
    access->Open();
    // A local list to which the shared instance points from SetDatabases on, so both the error
    // path and the normal end reset that pointer before the list is gone.
    TFakeDatabaseList databases;
    const TRef<TBenchConnection> connection =
        MakeInstanceObject<TBenchConnection>(&instance, settings, library.ConnectionString, config);
    connection->SetActive(true);
    databases.Add(connection);
    instance.SetDatabases(&databases);
    std::vector<double> seconds;
    std::vector<double> single;
    try {
        PrepareGeneration(library, *access);
        const TRef<TDBGeneratePlaylistsAction> action = MakeInstanceObject<TDBGeneratePlaylistsAction>(&instance);
        action->SetOverwrite(true);
        for (auto _ : ioState) {
            // One hour alone: what a run costs before its hours (the
            // generator's start reads the whole library's last uses).
            action->SetHours(1);
            QElapsedTimer timer;
            timer.start();
            action->Execute(0, 0);
            single.push_back(timer.nsecsElapsed() / 1e9);
            // These 24 hours include the one just generated, so the two runs differ by 23 hours;
            // the calculation of the further hours below rests on that.
            action->SetHours(24);
            timer.restart();
            action->Execute(0, 0);
            seconds.push_back(timer.nsecsElapsed() / 1e9);
        }
        // The action logs its failures instead of raising: the hours must be there.
        TPlaylistVersionInfo version;
        // 24.0 / 24 is one day: a run of 24 hours that begins with the hour after the current one
        // ends exactly there.
        const TRef<IPlaylist> last = access->GetPlaylist(TruncToHour(instance.FakeNow()) + 24.0 / 24, QString(), 0, version);
        // The 15 smart picks alone reach the bound, with or without advertising. Throwing here
        // reports an error instead of the fast times of runs that stored nothing.
        if (last->GetCount() < cGenerateEntries)
            throw EMessage(QStringLiteral("the last hour holds %1 items").arg(last->GetCount()));
    } catch (const std::exception& e) {
        instance.SetDatabases(nullptr);
        ioState.SkipWithError(e.what());
        return;
    }
    instance.SetDatabases(nullptr);
    std::sort(seconds.begin(), seconds.end());
    std::sort(single.begin(), single.end());
    // Of three passes the middle one counts, index 1 of the sorted times. If the day takes 3.3 s
    // and the single hour 1.0 s, each further hour is 2.3 * 1,000 / 23 = 100 ms.
    const double day = seconds[seconds.size() / 2];
    const double hour = single[single.size() / 2];
    ioState.counters["s_per_24h"] = day;
    ioState.counters["s_per_1h_run"] = hour;
    // Each further hour of a run.
    ioState.counters["ms_per_next_hour"] = (day - hour) * 1000 / 23;
    ioState.counters["max_s"] = seconds.back();
}

// The cases run in the order of registration: imports, fills, generation, searches. A name filter
// may leave some out; the first remaining case that needs the shared library then fills it.
void Register()
{
    const struct
    {
        TSQLEngine Engine;
        const char* Name;
    } engines[] = {{seSQLite, "SQLite"}, {sePostgreSQL, "PostgreSQL"}, {seMySQL, "MariaDB"}};
    // SQLite as a new local library opens it, and with the synchronous
    // mode NORMAL of its settings (in WAL mode a power failure may lose the
    // last commits, never the file).
    benchmark::RegisterBenchmark("LibraryImport/SQLite",
                                 [](benchmark::State& s) { Import(s, seSQLite, QString()); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    // The fixed count keeps Google Benchmark from calling a case again and again to find a number
    // of iterations; each such call would build and import a new library.
    benchmark::RegisterBenchmark("LibraryImport/SQLite-NORMAL",
                                 [](benchmark::State& s) { Import(s, seSQLite, QStringLiteral("NORMAL")); })
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    for (const auto& engine : engines) {
        // SQLite already has its two import cases above.
        if (engine.Engine == seSQLite)
            continue;
        // The lambda copies the engine, because the cases run after this function has returned and
        // its array is gone.
        benchmark::RegisterBenchmark((std::string("LibraryImport/") + engine.Name).c_str(),
                                     [e = engine.Engine](benchmark::State& s) { Import(s, e, QString()); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    for (const auto& engine : engines)
        benchmark::RegisterBenchmark((std::string("LibraryFill/") + engine.Name).c_str(),
                                     [e = engine.Engine](benchmark::State& s) { Fill(s, e); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    // Three passes within one call of Generate: the preparation, which inserts fixed folder ids,
    // runs once while the times still have a median.
    for (const auto& engine : engines)
        benchmark::RegisterBenchmark((std::string("LibraryGenerate/") + engine.Name).c_str(),
                                     [e = engine.Engine](benchmark::State& s) { Generate(s, e); })
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    for (const auto& [mode, modeName] : {std::pair{ftsmFast, "fast"}, std::pair{ftsmFull, "full"},
                                         std::pair{ftsmSQLNative, "native"}})
        for (const auto& engine : engines) {
            // Leaves seven search cases: fast and full on three engines each, and native on
            // PostgreSQL.
            if (mode == ftsmSQLNative && engine.Engine != sePostgreSQL)
                continue;
            benchmark::RegisterBenchmark((std::string("LibrarySearch/") + modeName + "/" + engine.Name).c_str(),
                                         [e = engine.Engine, m = mode](benchmark::State& s) { Search(s, e, m); })
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
}

} // namespace

// Goes with KV_CLASS in TBenchAccess; the empty function adds nothing to the class information.
KV_DEFINE_CLASS(TBenchAccess, [](TClassInfoBuilder<TBenchAccess>&) {})

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Environment();
    // The cases have to be registered before RunSpecifiedBenchmarks(), which runs those that pass
    // the name filter read by Initialize().
    Register();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
