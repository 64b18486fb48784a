// The access facade over the SQL back end on SQLite, PostgreSQL and
// MariaDB: creation and the schema check, the configuration, the lists it
// keeps (each fetched once until invalidated: the requests are counted),
// the storage listing, connections opened per connection string, and the
// upload checks that come before anything is written.
//
// The back end answers the configuration itself; the station, storage,
// sub-playlist and folder paths are answered from the test's table of
// replies on top of it.

#include "DB/BaseSQLDBAccess.h"

#include "Classes/Config/AutoMixRuleList.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/Support/TestDBEnvironment.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/FilePlaylistItem.h"
#include "Playlist/Items/PlaylistItemIntf.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// The plain text is used twice: its hash goes into the configuration table, and AdminSettings logs
// in with the text itself. Both have to come from this one constant, or opening an access is
// refused.
const QString cAdminPassword = QStringLiteral("secret");

// Replies by "METHOD path" and the count of every request by the same key.
struct TCannedRoutes
{
    // A later Set for the same key replaces the earlier reply. An empty iJSON is still a reply: it
    // registers the route and makes the back end answer with a persistent null.
    void Set(const QString& iKey, const QString& iJSON)
    {
        const std::lock_guard guard(Lock);
        Replies.insert(iKey, iJSON);
    }
    // QMap::value gives 0 for a key that was never requested and does not add it, so asking for a
    // count leaves the table as it was.
    int Count(const QString& iKey)
    {
        const std::lock_guard guard(Lock);
        return Counts.value(iKey);
    }
    // Guards both tables below, which the test and the back ends share.
    std::mutex Lock;
    QHash<QString, QString> Replies;
    // Counts requests that have no canned reply too, which is how the tests can count "GET
    // /config" although the real back end answers it.
    QMap<QString, int> Counts;
};

// Sits between the facade and the real back end. Opening, login and requests without a canned
// reply go through the base class, so the tests replace single routes and leave the rest to the
// SQL engine under test.
class TCannedBackend final : public TSQLDBBackend
{
    KV_CLASS(TCannedBackend, TSQLDBBackend)

public:
    TCannedBackend(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings, TRef<ISQLConnection> iConnection,
                   TCannedRoutes* iRoutes)
        : TSQLDBBackend(iInstance, iSettings, std::move(iConnection))
        , fRoutes(iRoutes)
    {
    }
    using TSQLDBBackend::Open;

protected:
    ~TCannedBackend() override = default;

    // Counts the request first and chooses who answers it afterwards. A request that the base
    // class then refuses has therefore been counted as well.
    void DispatchRequest(TRouteContext& ioContext) override
    {
        // Method "GET" and document "/storages" give "GET /storages", so keys passed to Set and
        // Count need exactly one blank and the leading slash.
        const QString key = ioContext.Request.Method + QLatin1Char(' ') + ioContext.Request.Document;
        QString reply;
        bool canned = false;
        {
            // The reply is copied out in this block and the lock is released at its end.
            // std::mutex is not recursive, so a base dispatch that came back here with the lock
            // held would block for good.
            const std::lock_guard guard(fRoutes->Lock);
            ++fRoutes->Counts[key];
            // Asked separately because value() returns an empty string both for an unknown key and
            // for a route registered with an empty reply. The first must go to the base class, the
            // second must be answered here.
            canned = fRoutes->Replies.contains(key);
            reply = fRoutes->Replies.value(key);
        }
        if (!canned)
            return TSQLDBBackend::DispatchRequest(ioContext);
        // An empty reply is turned into a null object directly; there is no JSON text to parse in
        // that case.
        ioContext.Reply = reply.isEmpty() ? TRef<IPersistentStorage>(CreatePersistentNull().Get())
                                          : JSONToPersistentStorage(reply);
    }

private:
    // Not owned. The fixture holds the table, and it has to live longer than the back ends that
    // point to it.
    TCannedRoutes* fRoutes;
};

// The facade under test with two changes: it makes TCannedBackend objects and counts them, and it
// replaces the library's item lookup, add and update with records in memory, so that an upload's
// effects can be read from the journal.
class TTestSQLDBAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TTestSQLDBAccess, TBaseSQLDBAccess)

public:
    TTestSQLDBAccess(IInstanceData* iInstance, bool iPersistentBackend, const TSQLDBBackendSettings& iSettings,
                     const QString& iConnectionString, const TDBAccessConfig& iConfig, TCannedRoutes* iRoutes)
        : TBaseSQLDBAccess(iInstance, iPersistentBackend, iSettings, iConnectionString, iConfig)
        , fRoutes(iRoutes)
    {
    }
    using TDBAccess::Open;

    // Counted after a back end has opened, so this is the number of usable back ends made over the
    // life of this access. Atomic, so that making one on another thread does not disturb the
    // count.
    std::atomic<int> BackendsMade{0};
    // The library's items by file name, and what the upload did to it.
    QHash<QString, TRef<IPlaylistItem>> ItemsByFile;
    // One entry for each add or update, in call order, such as "add to F" or "update 17". An empty
    // journal shows that an upload touched no item.
    QStringList Journal;

    // The match is on the exact string, so tests must insert the full path with forward slashes.
    // An unknown name yields a default-constructed reference.
    TRef<IPlaylistItem> ReverseLookup(const QString& iFilename) override { return ItemsByFile.value(iFilename); }
    void UpdatePlaylistItem(IPlaylistItem* iItem) override
    {
        Journal.append(QStringLiteral("update ") + iItem->GetDatabaseID());
    }
    // The item is ignored and the ID is fixed. The upload test looks for this "42" in the item it
    // gets back, which shows that the returned ID was taken over.
    QString AddPlaylistItem(IPlaylistItem*, const QString& iFolder) override
    {
        Journal.append(QStringLiteral("add to ") + iFolder);
        return QStringLiteral("42");
    }

protected:
    ~TTestSQLDBAccess() override = default;

    // Called for the trial back end at opening as well as for later ones. It gives each the
    // settings of this access and the shared table of replies.
    TRef<IDBBackend> DoCreateSQLBackend(TRef<ISQLConnection> iConnection) override
    {
        const TRef<TCannedBackend> backend =
            MakeInstanceObject<TCannedBackend>(Instance(), Settings(), std::move(iConnection), fRoutes);
        // Has to come before the count: if opening throws, for instance on a refused login,
        // BackendsMade stays unchanged.
        backend->Open();
        ++BackendsMade;
        return TRef<IDBBackend>(backend.Get());
    }

private:
    TCannedRoutes* fRoutes;
};

KV_DEFINE_CLASS(TCannedBackend, [](TClassInfoBuilder<TCannedBackend>&) {})
KV_DEFINE_CLASS(TTestSQLDBAccess, [](TClassInfoBuilder<TTestSQLDBAccess>&) {})

TSQLDBBackendSettings AdminSettings(TDBSQLServerType iType)
{
    TSQLDBBackendSettings settings;
    settings.ServerType = iType;
    // Logs in with the plain password; the fixtures store the matching hash before they open an
    // access.
    settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, cAdminPassword);
    return settings;
}

// Builds the JSON form of a rule list: {"db1", "db2"} gives an "Items" array of two TestRule
// objects with those names, in that order. The names are inserted as they are, so they must not
// contain quotes or back slashes.
QString Rules(const QStringList& iNames)
{
    QStringList rules;
    for (const QString& name : iNames)
        rules.append(QStringLiteral(R"({"Class":"TestRule","Name":"%1","Applies":true,"Enabled":true})").arg(name));
    return QStringLiteral(R"({"Items":[%1]})").arg(rules.join(QLatin1Char(',')));
}

// GoogleTest builds a new fixture for each test and engine, so the request counts start at zero
// each time. Within one test they are shared by all accesses the test makes.
class DBAccessTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // Runs before any access exists, because opening one already logs in and reads the
    // configuration. The "dbid" stored here comes back in "KestrovaDB:abc" and in the
    // "dbserver:abc:" locations.
    void SetUp() override
    {
        fDatabase.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
        fDatabase.SetConfigValue(QStringLiteral("dbid"), QStringLiteral("abc"));
        // The order 10, 9, 2, 3 is neither numeric nor alphabetical, so a sorted result can't come
        // from the reply itself. Nine has a closing slash and the others do not, which lets the
        // tests see that a slash is added just where it is lacking.
        fRoutes.Set(QStringLiteral("GET /storages"),
                    QStringLiteral(R"([{"ID":"10","Name":"Ten","DefaultLocation":"/srv/ten"},)"
                                   R"({"ID":"9","Name":"Nine","Description":"d","DefaultLocation":"/srv/nine/"},)"
                                   R"({"ID":"2","Name":"Two","DefaultLocation":"/srv/two"},)"
                                   R"({"ID":"3","Name":"Three","DefaultLocation":"/srv/three"}])"));
        fRoutes.Set(QStringLiteral("GET /stations"), QStringLiteral(R"([{"ID":"5","Name":"Main"},{"ID":"6","Name":"B"}])"));
        // Extra has no duration on purpose: the list test expects it to be read as 0.
        fRoutes.Set(QStringLiteral("GET /subplaylists"),
                    QStringLiteral(R"([{"Name":"Master","TargetDuration":3600},{"Name":"Extra"}])"));
        fRoutes.Set(QStringLiteral("GET /folders"),
                    QStringLiteral(R"([{"ID":"1","Name":"Music","SubfolderCount":1},)"
                                   R"({"ID":"2","Parent":"1","Name":"Hits","Smart":true}])"));
        fRoutes.Set(QStringLiteral("GET /folders/2/config"), QStringLiteral(R"({"Color":"red"})"));
        fRoutes.Set(QStringLiteral("GET /stations/5/config"), QStringLiteral(R"({"Logo":"a.png"})"));
        // The empty reply makes the setter succeed without storing anything: the canned "GET
        // /stations/5/config" goes on saying "a.png".
        fRoutes.Set(QStringLiteral("PUT /stations/5/config/Logo"), QString());
    }

    TDBAccessConfig Config() const
    {
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Test library");
        config.DefaultStation = QStringLiteral("5");
        return config;
    }

    // Returns an access that is already open, so a failing login or schema check throws out of
    // this helper. Each call makes a new access with lists of its own, while the request counts in
    // fRoutes go on adding up across them.
    TRef<TTestSQLDBAccess> Access(const TDBAccessConfig& iConfig, bool iPersistent = false)
    {
        const TRef<TTestSQLDBAccess> access =
            MakeInstanceObject<TTestSQLDBAccess>(&fEnvironment.Instance(), iPersistent,
                                                 AdminSettings(fDatabase.ServerType()), fDatabase.ConnectionString(),
                                                 iConfig, &fRoutes);
        access->Open();
        return access;
    }
    TRef<TTestSQLDBAccess> Access() { return Access(Config()); }

    TTestDBEnvironment fEnvironment;
    TTestLibraryDatabase fDatabase{GetParam().Engine};
    TCannedRoutes fRoutes;
};

TEST_P(DBAccessTest, CreationReadsIdentityAndFirstDayOfWeek)
{
    const TRef<TTestSQLDBAccess> access = Access();
    EXPECT_EQ(access->GetDatabaseID(), QStringLiteral("abc"));
    EXPECT_EQ(access->GetDatabaseUniqueID(), QStringLiteral("KestrovaDB:abc"));
    EXPECT_EQ(access->GetDatabaseCaption(), QStringLiteral("Test library"));
    // No FirstDayOfWeek has been stored at this point, so this is the default.
    EXPECT_EQ(access->GetFirstDayOfWeek(), 1);
    // The trial back end, lent again for the configuration (MariaDB makes
    // one per request).
    EXPECT_EQ(access->BackendsMade, GetParam().Engine == seMySQL ? 2 : 1);
    // Identity, caption and first day together cost one request for the configuration.
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /config")), 1);

    // Values outside 1 to 7 are brought to the nearer end, 9 to 7 and 0 to 1. Text that is not a
    // number gives the default 1.
    for (const auto& [stored, expected] : {std::pair{"9", 7}, {"0", 1}, {"3", 3}, {"x", 1}}) {
        fDatabase.SetConfigValue(QStringLiteral("FirstDayOfWeek"), QString::fromLatin1(stored));
        // A new access for each value: the first one still holds the configuration it fetched and
        // would not see the changed row.
        EXPECT_EQ(Access()->GetFirstDayOfWeek(), expected) << stored;
    }
}

TEST_P(DBAccessTest, ConfigurationIsFetchedOnceAndKeptInStepWithTheSetter)
{
    // Written straight to the table, past the facade, so it has to happen before the access
    // fetches its configuration.
    fDatabase.SetConfigValue(QStringLiteral("Greeting"), QStringLiteral("hello"));
    const TRef<TTestSQLDBAccess> access = Access();
    EXPECT_EQ(access->GetConfigValue(QStringLiteral("Greeting"), QString()), QStringLiteral("hello"));
    EXPECT_EQ(access->GetConfigValue(QStringLiteral("Missing"), QStringLiteral("def")), QStringLiteral("def"));
    // Copies: changing one changes nothing kept.
    access->GetAllConfigValues()->WriteString(QStringLiteral("Greeting"), QStringLiteral("changed"));
    EXPECT_EQ(access->GetConfigValue(QStringLiteral("Greeting"), QString()), QStringLiteral("hello"));
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /config")), 1);

    access->SetConfigValue(QStringLiteral("Greeting"), QStringLiteral("bye"));
    // Reads the table directly, which shows that the setter wrote through to the database and did
    // not just change the kept copy.
    EXPECT_EQ(fDatabase.ConfigValue(QStringLiteral("Greeting")), QStringLiteral("bye"));
    EXPECT_EQ(access->GetConfigValue(QStringLiteral("Greeting"), QString()), QStringLiteral("bye"));
    // An empty value removes the entry. The next read returns the caller's default "def" and not
    // an empty string.
    access->SetConfigValue(QStringLiteral("Greeting"), QString());
    EXPECT_EQ(access->GetConfigValue(QStringLiteral("Greeting"), QStringLiteral("def")), QStringLiteral("def"));
    // Two writes, "bye" and the removal, and still the one fetch from the opening: the setter
    // changes the kept copy in place, it does not drop it.
    EXPECT_EQ(fRoutes.Count(QStringLiteral("POST /config")), 2);
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /config")), 1);

    // Naming another part must leave the configuration alone, so the read that follows adds no
    // request.
    access->InvalidateConfigCache({ccpStations});
    access->GetConfigValue(QStringLiteral("Greeting"), QString());
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /config")), 1);
    // After the configuration's own part is invalidated, the next read fetches it again and the
    // count goes from 1 to 2.
    access->InvalidateConfigCache({ccpConfig});
    access->GetConfigValue(QStringLiteral("Greeting"), QString());
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /config")), 2);
}

TEST_P(DBAccessTest, StoragesAreSortedNaturallyAndPlacedByTheConfiguration)
{
    // Three sources of a location compete here. Database server names apply to the storages in
    // general, the override names storage 9, and the backup is a separate field for storage 2. The
    // lists are lines of the form ID=path.
    TDBAccessConfig config = Config();
    config.UseDBServerURLs = true;
    config.OverrideLocations = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("9=/mnt/nine")});
    config.BackupLocations = MakeRef<TStringsAdapter>(QStringList{QStringLiteral("2=/backup/two")});
    const TRef<TTestSQLDBAccess> access = Access(config);
    const TDBStorageInfoArray storages = access->GetStorages();
    QStringList ids;
    for (const TDBStorageInfo& storage : storages)
        ids.append(storage.ID);
    // Numbers inside the IDs are compared by value. Plain text order would give 10, 2, 3, 9.
    EXPECT_EQ(ids, (QStringList{"2", "3", "9", "10"}));
    // Made of the prefix, the database's ID "abc" and the storage's ID, each closed by a colon.
    // The DefaultLocation "/srv/three" plays no part.
    EXPECT_EQ(access->GetStorageLocation(QStringLiteral("3")), QStringLiteral("dbserver:abc:3:"));
    // The override wins over the database server name, and "/mnt/nine" gains its closing slash.
    EXPECT_EQ(access->GetStorageLocation(QStringLiteral("9")), QStringLiteral("/mnt/nine/"));
    // An unknown storage gives an empty location, it does not throw.
    EXPECT_EQ(access->GetStorageLocation(QStringLiteral("77")), QString());
    // The index is that of the sorted list: 0 is storage 2 and 2 is storage 9. Unlike the main
    // location, the backup location is kept as written, without an added slash.
    EXPECT_EQ(storages[0].BackupLocation, QStringLiteral("/backup/two"));
    EXPECT_EQ(storages[2].Description, QStringLiteral("d"));
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /storages")), 1);

    // Neither server names nor overrides, so the locations of the database show: "/srv/ten" gains
    // a slash and "/srv/nine/" keeps its one.
    const TRef<TTestSQLDBAccess> plain = Access();
    EXPECT_EQ(plain->GetStorageLocation(QStringLiteral("10")), QStringLiteral("/srv/ten/"));
    EXPECT_EQ(plain->GetStorageLocation(QStringLiteral("9")), QStringLiteral("/srv/nine/"));
    plain->InvalidateConfigCache({ccpStorages});
    plain->GetStorages();
    // One request by the first access, one by the second, and one more after the invalidation.
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /storages")), 3);
}

TEST_P(DBAccessTest, ListsAreKeptUntilTheirPartIsInvalidated)
{
    const TRef<TTestSQLDBAccess> access = Access();
    // The second round repeats the same calls and must be answered from the kept lists; the counts
    // of 1 after the loop depend on it.
    for (int round = 0; round < 2; ++round) {
        const TDBStationInfoArray stations = access->GetStations();
        // ASSERT and not EXPECT, since the next lines index into the list.
        ASSERT_EQ(stations.size(), 2);
        EXPECT_EQ(stations[1].Name, QStringLiteral("B"));
        const TDBSubPlaylistInfoArray subPlaylists = access->GetSubPlaylists();
        ASSERT_EQ(subPlaylists.size(), 2);
        EXPECT_EQ(subPlaylists[0].TargetDuration, 3600.0);
        EXPECT_EQ(subPlaylists[1].TargetDuration, 0.0);
        const TDBFolderInfoArray folders = access->GetFolders();
        ASSERT_EQ(folders.size(), 2);
        EXPECT_TRUE(folders[1].IsSmartFolder);
        EXPECT_EQ(folders[0].SubfolderCount, 1);
        // The station is passed along, but the request that reaches the back end is counted under
        // the folder's path "/folders/2/config".
        EXPECT_EQ(access->GetFolderConfig(QStringLiteral("2"), QStringLiteral("5"))->ReadString(
                      QStringLiteral("Color"), QString()),
                  QStringLiteral("red"));
    }
    for (const char* key : {"GET /stations", "GET /subplaylists", "GET /folders", "GET /folders/2/config"})
        EXPECT_EQ(fRoutes.Count(QString::fromLatin1(key)), 1) << key;

    // A folder whose configuration cannot be read has none, and it is kept.
    EXPECT_EQ(access->GetFolderConfig(QStringLiteral("8"), QStringLiteral("5"))->GetCount(), 0);
    EXPECT_EQ(access->GetFolderConfig(QStringLiteral("8"), QStringLiteral("5"))->GetCount(), 0);
    // The failed fetch is remembered like a successful one: the second call asks nothing. Folder 8
    // has no canned reply, so the base back end had to answer.
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /folders/8/config")), 1);

    // The folders take their configuration with them.
    access->InvalidateConfigCache({ccpFolders});
    access->GetFolders();
    access->GetFolderConfig(QStringLiteral("2"), QStringLiteral("5"));
    // The folder list and the folder's configuration were both fetched a second time, although
    // just the folders were named.
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /folders")), 2);
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /folders/2/config")), 2);
    // The dependence goes one way. Dropping the folder configuration leaves the folder list at 2
    // requests and takes the configuration to 3.
    access->InvalidateConfigCache({ccpFolderConfig});
    access->GetFolders();
    access->GetFolderConfig(QStringLiteral("2"), QStringLiteral("5"));
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /folders")), 2);
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /folders/2/config")), 3);
    // The stations and sub-playlists were kept through the narrower invalidations above, so their
    // counts go from 1 to 2 here.
    access->InvalidateConfigCache(AllDBCacheConfigParts);
    access->GetStations();
    access->GetSubPlaylists();
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /stations")), 2);
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /subplaylists")), 2);
}

TEST_P(DBAccessTest, StationConfigurationAndStationRules)
{
    fDatabase.SetConfigValue(QStringLiteral("AutoMixRules"), Rules({"db1", "db2"}));
    // Station rules are JSON text inside a JSON string. AsJSon escapes the inner quotes and
    // supplies the outer ones, which is why the template has none around %1; pasted in raw, the
    // first inner quote would end the string.
    fRoutes.Set(QStringLiteral("GET /stations/6/config"),
                QStringLiteral(R"({"AutoMixRules":%1})").arg(QString::fromUtf8(
                    CreatePersistentString(Rules({"own"}))->AsJSon(false, false).toUtf8())));
    const TRef<TTestSQLDBAccess> access = Access();

    EXPECT_EQ(RuleNames(access->GetAutoMixRules().Get()), (QStringList{"db1", "db2"}));
    // A station without rules gets exactly the database's.
    EXPECT_EQ(RuleNames(access->GetAutoMixRulesForStation(QStringLiteral("5")).Get()), (QStringList{"db1", "db2"}));
    // The station's own rules come first and the database's follow, so a change in the order of
    // merging shows here.
    EXPECT_EQ(RuleNames(access->GetAutoMixRulesForStation(QStringLiteral("6")).Get()),
              (QStringList{"own", "db1", "db2"}));
    // Copies: emptying one leaves the kept lists.
    access->GetAutoMixRulesForStation(QStringLiteral("6"))->Clear();
    // Still own, db1 and db2. If the getter handed out the kept list, the Clear above would have
    // left 0.
    EXPECT_EQ(access->GetAutoMixRulesForStation(QStringLiteral("6"))->GetCount(), 3);
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /stations/6/config")), 1);

    EXPECT_EQ(access->GetStationConfigValue(QStringLiteral("5"), QStringLiteral("Logo"), QString()),
              QStringLiteral("a.png"));
    // The canned GET still answers "a.png", so the "b.png" read next can come from the kept copy
    // alone.
    access->SetStationConfigValue(QStringLiteral("5"), QStringLiteral("Logo"), QStringLiteral("b.png"));
    EXPECT_EQ(access->GetAllStationConfigValues(QStringLiteral("5"))->ReadString(QStringLiteral("Logo"), QString()),
              QStringLiteral("b.png"));
    // As with the database's configuration, an empty value removes the entry and the default
    // "none" is returned.
    access->SetStationConfigValue(QStringLiteral("5"), QStringLiteral("Logo"), QString());
    EXPECT_EQ(access->GetStationConfigValue(QStringLiteral("5"), QStringLiteral("Logo"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /stations/5/config")), 1);
    EXPECT_EQ(fRoutes.Count(QStringLiteral("PUT /stations/5/config/Logo")), 2);

    // Broken rules are none, silently.
    fDatabase.SetConfigValue(QStringLiteral("AutoMixRules"), QStringLiteral("[{not json"));
    // Both parts have to go: the configuration holds the stored text, and the rules are the list
    // made from it. Dropping one of them could leave the old rules in use.
    access->InvalidateConfigCache({ccpConfig, ccpAutoMixRules});
    EXPECT_EQ(access->GetAutoMixRules()->GetCount(), 0);
    // The unreadable rules of the database add nothing, and the station keeps its own.
    EXPECT_EQ(RuleNames(access->GetAutoMixRulesForStation(QStringLiteral("6")).Get()), QStringList{"own"});
    // The station's configuration is a part of its own and has stayed through the invalidation
    // above; it is fetched again once ccpStationConfig is named.
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /stations/6/config")), 1);
    access->InvalidateConfigCache({ccpStationConfig});
    access->GetAutoMixRulesForStation(QStringLiteral("6"));
    EXPECT_EQ(fRoutes.Count(QStringLiteral("GET /stations/6/config")), 2);
}

TEST_P(DBAccessTest, AttributeListsCapabilitiesAndPermissions)
{
    // Builds a real list with one attribute and stores its XML, so the test reads back what the
    // list class itself writes and needs no XML spelled out here.
    const TRef<TStandardAttributeList> stored =
        MakeInstanceObject<TStandardAttributeList>(&fEnvironment.Instance(), true);
    const TRef<TStandardAttribute> mood = MakeInstanceObject<TStandardAttribute>(&fEnvironment.Instance());
    mood->SetName(QStringLiteral("Mood"));
    stored->Add(mood.Get());
    fDatabase.SetConfigValue(QStringLiteral("StandardAttributes"), stored->GetXML(false));
    // Cut off in the middle of a tag. The getter is expected to return an empty list for it and
    // not to throw.
    fDatabase.SetConfigValue(QStringLiteral("PlaylistAttributes"), QStringLiteral("<broken"));
    const TRef<TTestSQLDBAccess> access = Access(Config(), true);
    EXPECT_EQ(access->GetPlaylistStandardAttributes()->GetCount(), 0);
    const TRef<IStandardAttributeList> attributes = access->GetStandardAttributes();
    ASSERT_EQ(attributes->GetCount(), 1);
    EXPECT_EQ(attributes->GetItem(0)->GetName(), QStringLiteral("Mood"));
    // The returned list is a copy: emptying it leaves the kept one with its one attribute.
    attributes->Clear();
    EXPECT_EQ(access->GetStandardAttributes()->GetCount(), 1);

    EXPECT_EQ(access->GetCapabilities(), TEnumSet<TDBCapabilities>::AllValues());
    EXPECT_EQ(access->GetPermissions()->GetUserLevel(), dbulAdmin);
    // The permissions are handed out as a copy too, so a caller can't change the level the access
    // reports.
    access->GetPermissions()->SetUserLevel(dbulReadOnly);
    EXPECT_EQ(access->GetPermissions()->GetUserLevel(), dbulAdmin);
    // The persistent back end is made once (beside the trial one).
    const int made = access->BackendsMade;
    access->GetStations();
    access->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/ping"), nullptr, nullptr, nullptr);
    // Two calls return the same object, where an access without a persistent back end would lend
    // two different ones while both are held.
    EXPECT_EQ(access->GetBackend().Get(), access->GetBackend().Get());
    EXPECT_EQ(access->BackendsMade, made);
}

// Without a persistent back end the requests borrow the idle ones: a
// caller holding one gets another, and every loan logs in again, so a
// changed password refuses the next request. MariaDB makes one per request.
TEST_P(DBAccessTest, RequestsReuseIdleBackEndsAndLogInAgainEachTime)
{
    const TRef<TTestSQLDBAccess> access = Access();
    for (int request = 0; request < 5; ++request)
        access->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/ping"), nullptr, nullptr, nullptr);
    // Two back ends from the opening and one for each of the five requests make 7. The idle ones
    // are not reused on this engine, so the rest of the test does not apply.
    if (GetParam().Engine == seMySQL) {
        EXPECT_EQ(access->BackendsMade, 7);
        return;
    }
    // The trial back end from the opening served all five requests in turn.
    EXPECT_EQ(access->BackendsMade, 1);
    {
        // While held refers to the first back end it is not idle, so the second call has to make
        // another and the count goes to 2. The braces end both loans before the next request.
        const TRef<IDBBackend> held = access->GetBackend();
        const TRef<IDBBackend> second = access->GetBackend();
        EXPECT_NE(held.Get(), second.Get());
        EXPECT_EQ(access->BackendsMade, 2);
    }
    // Both back ends are idle again and one of them is lent, so the count stays at 2.
    access->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/ping"), nullptr, nullptr, nullptr);
    EXPECT_EQ(access->BackendsMade, 2);

    // Changes the hash in the database alone; the settings of this access still carry the old
    // password.
    fDatabase.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword("changed"));
    EXPECT_THROW(access->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/ping"), nullptr, nullptr, nullptr),
                 EAccessDenied);
    fDatabase.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
    // With the old hash back the same access works again and no back end was added: the refusal
    // cost one request and did not use up the idle ones.
    EXPECT_NO_THROW(access->ProcessRequest(QStringLiteral("GET"), QStringLiteral("/ping"), nullptr, nullptr, nullptr));
    EXPECT_EQ(access->BackendsMade, 2);
}

TEST_P(DBAccessTest, SchemaVersionDecidesWhetherABackendIsMade)
{
    // Message is the exact text expected from a refused opening. A null pointer means that the
    // version is accepted.
    struct TCase
    {
        int Version;
        bool Compatibility;
        const char* Message;
    };
    // Version 25 is what the access wants, and compatibility mode lowers the minimum to 24: 24 is
    // refused without it and accepted with it, 23 is refused either way. For 26 the database is
    // newer than the software, so the message names 25 even in compatibility mode and asks for the
    // other side to be upgraded.
    const TCase cases[] = {
        {23, false, "Invalid schema version (found 23, need 25). Please upgrade your database."},
        {23, true, "Invalid schema version (found 23, need 24). Please upgrade your database."},
        {24, false, "Invalid schema version (found 24, need 25). Please upgrade your database."},
        {24, true, nullptr},
        {25, false, nullptr},
        {26, true, "Invalid schema version (found 26, need 25). Please upgrade the Kestrova software on this computer."},
    };
    for (const TCase& schema : cases) {
        fDatabase.SetConfigValue(QStringLiteral("schemaversion"), QString::number(schema.Version));
        TDBAccessConfig config = Config();
        if (schema.Compatibility)
            config.Options.Include(dboCompatibilityMode);
        // Made by hand because the Access helper opens before it returns. Here the object must
        // survive a failed Open so that its count can be read afterwards.
        const TRef<TTestSQLDBAccess> access =
            MakeInstanceObject<TTestSQLDBAccess>(&fEnvironment.Instance(), false, AdminSettings(fDatabase.ServerType()),
                                                 fDatabase.ConnectionString(), config, &fRoutes);
        if (!schema.Message) {
            EXPECT_NO_THROW(access->Open()) << schema.Version;
            EXPECT_EQ(access->BackendsMade, GetParam().Engine == seMySQL ? 2 : 1);
            continue;
        }
        try {
            access->Open();
            // Reached when Open did not throw. It records a failure and does not throw itself, so
            // the loop goes on with the next version.
            ADD_FAILURE() << "schema " << schema.Version << " was accepted";
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), QString::fromUtf8(schema.Message));
        }
        // The schema check comes before the first back end is made, hence 0 and not 1.
        EXPECT_EQ(access->BackendsMade, 0) << schema.Version;
    }
    // A database without any version row is refused as well, with an exception and not by assuming
    // a version.
    fDatabase.Execute(QStringLiteral("DELETE FROM config WHERE name='schemaversion'"));
    EXPECT_THROW(Access(), EDBBackendException);
}

TEST_P(DBAccessTest, StorageListingUsesBackSlashes)
{
    // Two storages, so that the item of storage 5 shows whether the listing keeps to the storage
    // asked for.
    fDatabase.Execute(QStringLiteral("INSERT INTO storages (idx, name) VALUES (4, 'Four')"));
    fDatabase.Execute(QStringLiteral("INSERT INTO storages (idx, name) VALUES (5, 'Five')"));
    fDatabase.Execute(QStringLiteral("INSERT INTO items (storage, filename) VALUES (4, 'rock/b.mp3')"));
    fDatabase.Execute(QStringLiteral("INSERT INTO items (storage, filename) VALUES (4, 'a/deep/c.mp3')"));
    fDatabase.Execute(QStringLiteral("INSERT INTO items (storage, filename) VALUES (5, 'other.mp3')"));
    const TDBStorageFileArray files = Access()->GetStorageFiles(QStringLiteral("4"));
    ASSERT_EQ(files.size(), 2);
    // The item under "a" comes first although it was inserted second. The slashes stored in the
    // table come back as back slashes, at each level of the path.
    EXPECT_EQ(files[0].second, QStringLiteral("a\\deep\\c.mp3"));
    EXPECT_EQ(files[1].second, QStringLiteral("rock\\b.mp3"));
    EXPECT_FALSE(files[0].first.isEmpty());
    // The storage ID has to be a number; "four" fails in the conversion and does not give an empty
    // list.
    EXPECT_THROW(Access()->GetStorageFiles(QStringLiteral("four")), EConvertError);
}

// Runs each test of the suite once per engine. The branches on seMySQL inside the tests are there
// because MariaDB makes a back end per request.
INSTANTIATE_TEST_SUITE_P(Engines, DBAccessTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

// A connection refused by the server: the message names no credentials
// and nothing is logged.
TEST(DBAccessServerTest, ConnectionStringsStayOutOfMessagesAndTheLog)
{
    TTestDBEnvironment environment;
    // The two engines that have a server to refuse the login; SQLite opens a file.
    for (TSQLEngine engine : {sePostgreSQL, seMySQL}) {
        // Unusual enough that finding it in a message or log entry can't be a coincidence.
        const QString password = QStringLiteral("WrongPassword4711");
        const QString connectionString = TestServerConnectionString(
            engine, engine == sePostgreSQL ? QStringLiteral("postgres") : QStringLiteral("mysql"), password);
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Library");
        try {
            TBaseSQLDBAccess::Create(&environment.Instance(), false, {}, connectionString, config);
            ADD_FAILURE() << "a wrong password was accepted";
        } catch (const Exception& e) {
            EXPECT_FALSE(e.Message().contains(password)) << e.Message().toStdString();
            EXPECT_FALSE(e.Message().contains(connectionString));
        }
    }
    // Checked after both engines have failed, since they write to the system log of the same
    // environment.
    for (const TFakeLogEntry& entry : environment.Instance().SystemLog().Entries())
        EXPECT_FALSE(entry.Message.contains(QStringLiteral("WrongPassword4711")));
}

// Opens on SQLite files; inside the opening, waits for a second opening
// of the same string (which must never come) or of another string.
class TWatchedOpenAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TWatchedOpenAccess, TBaseSQLDBAccess)

public:
    // Shared by all accesses of one run and by their threads. Lock guards the counters, while
    // WaitMs and WaitForAll are set before the threads start and just read from then on.
    struct TWatch
    {
        std::mutex Lock;
        // The openings under way right now, by connection string. The two Most fields keep the
        // highest values reached, so they can be checked after the threads have ended.
        QHash<QString, int> Inside;
        int MostInsideOneString = 0;
        int MostInsideAll = 0;
        // Goes down again when an opening ends, unlike Entered below, which just rises.
        int InsideAll = 0;
        // Openings begun so far.
        int Entered = 0;
        // How long an opening waits for company.
        int WaitMs = 0;
        // The number of begun openings the waits look for.
        int WaitForAll = 0;
    };

    // The settings and the configuration stay empty because the test calls CreateSQLConnection
    // directly and does not open the access.
    TWatchedOpenAccess(IInstanceData* iInstance, const QString& iConnectionString, TWatch* iWatch)
        : TBaseSQLDBAccess(iInstance, false, {}, iConnectionString, {})
        , fWatch(iWatch)
    {
    }

protected:
    ~TWatchedOpenAccess() override = default;

    // Stretches the opening: it counts itself in, waits for company, opens the real connection and
    // counts itself out. Two openings that are allowed to overlap thus do so reliably and not by
    // luck.
    TRef<ISQLConnection> DoOpenSQLConnection(const QString& iConnectionString) override
    {
        {
            // The block ends the lock before the wait. Held any longer, it would keep the other
            // openings from counting themselves in, and the wait would look for something it
            // prevents.
            const std::lock_guard guard(fWatch->Lock);
            const int inside = ++fWatch->Inside[iConnectionString];
            fWatch->MostInsideOneString = std::max(fWatch->MostInsideOneString, inside);
            fWatch->MostInsideAll = std::max(fWatch->MostInsideAll, ++fWatch->InsideAll);
            ++fWatch->Entered;
        }
        const QDeadlineTimer deadline(fWatch->WaitMs);
        // Ends in one of three ways: enough openings have begun, two are inside on one string, or
        // the time is up. The last is the normal end when openings of one string are kept apart.
        while (!deadline.hasExpired()) {
            {
                const std::lock_guard guard(fWatch->Lock);
                // Looks at Entered and not at InsideAll. With two openings, the first to see its
                // company may finish and leave before the other looks again; InsideAll would be
                // back at 1 and the other would wait out its full time.
                if (fWatch->Entered >= fWatch->WaitForAll || fWatch->MostInsideOneString > 1)
                    break;
            }
            // Sleeps with the lock released, so that others can enter between two looks.
            QThread::msleep(2);
        }
        // The real opening runs while this one still counts as inside, but without the lock, so
        // two strings can be opened side by side.
        const TRef<ISQLConnection> connection = TBaseSQLDBAccess::DoOpenSQLConnection(iConnectionString);
        const std::lock_guard guard(fWatch->Lock);
        --fWatch->Inside[iConnectionString];
        --fWatch->InsideAll;
        return connection;
    }

private:
    TWatch* fWatch;
};

KV_DEFINE_CLASS(TWatchedOpenAccess, [](TClassInfoBuilder<TWatchedOpenAccess>&) {})

QString SQLiteConnectionString(const QTemporaryDir& iFolder, const QString& iName)
{
    return QStringLiteral("DriverID=SQLite;Database=%1;OpenMode=CreateUTF8").arg(iFolder.filePath(iName));
}

// The run on one string must show no overlap, and the run on two strings must show one. Neither
// would be enough alone: a lock around all openings would pass the first, and no lock at all would
// pass the second.
TEST(DBAccessConnectionTest, OneConnectionStringOpensAtATimeWhileTwoOpenInParallel)
{
    TTestDBEnvironment environment;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Starts one thread per string, each with an access of its own. Equal strings therefore have
    // to be kept apart across separate access objects, not just within one.
    const auto run = [&](const QStringList& iStrings, TWatchedOpenAccess::TWatch& ioWatch) {
        std::vector<std::thread> threads;
        // The threads count their failures here and the check follows after the join, in the
        // test's own thread.
        std::atomic<int> failures{0};
        for (const QString& connectionString : iStrings) {
            const TRef<TWatchedOpenAccess> access =
                MakeInstanceObject<TWatchedOpenAccess>(&environment.Instance(), connectionString, &ioWatch);
            // The reference to the access is captured by value, so the object lives as long as its
            // thread needs it. The counter is captured by reference, which holds because the
            // threads are joined before the lambda returns.
            threads.emplace_back([access, &failures] {
                // An exception that leaves a thread's function ends the whole process, so it is
                // turned into a failure count.
                try {
                    if (!access->CreateSQLConnection()->PingServer())
                        ++failures;
                } catch (const std::exception&) {
                    ++failures;
                }
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(failures, 0);
    };

    // Two threads on one string: the second comes in only after the first
    // is done, however long the first waits for company.
    TWatchedOpenAccess::TWatch same;
    // Three openings can't reach 99, so each waits its full 300 ms inside, and the run takes at
    // least 0.9 seconds when they come one after the other. An overlap would put
    // MostInsideOneString at 2 or more.
    same.WaitMs = 300;
    same.WaitForAll = 99;
    const QString one = SQLiteConnectionString(folder, QStringLiteral("one.kvdb"));
    run({one, one, one}, same);
    EXPECT_EQ(same.MostInsideOneString, 1);

    // Two strings: each opening waits until the other is inside too.
    TWatchedOpenAccess::TWatch two;
    // An upper limit for the failing case. Normally both openings go on within a few milliseconds
    // of the second one's arrival, as Entered then reaches 2.
    two.WaitMs = 30000;
    two.WaitForAll = 2;
    run({one, SQLiteConnectionString(folder, QStringLiteral("two.kvdb"))}, two);
    // Both were inside at the same moment, each on its own string.
    EXPECT_EQ(two.MostInsideAll, 2);
    EXPECT_EQ(two.MostInsideOneString, 1);
}

// Uploads into storage folders on this computer: the checks before any
// byte is read or written, and the write itself.
class DBAccessUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so no test runs with empty
        // paths.
        ASSERT_TRUE(fRoot.isValid());
        fStorage = fRoot.filePath(QStringLiteral("storage"));
        fOutside = fRoot.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(fStorage));
        ASSERT_TRUE(QDir().mkpath(fOutside));
        fDatabase.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY,
                                 TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
        fDatabase.SetConfigValue(QStringLiteral("dbid"), QStringLiteral("abc"));
        // Storage 1 is a real folder below the temporary root. Storage 2 is a web address and
        // stands for a location that can't be written as a folder.
        fRoutes.Set(QStringLiteral("GET /storages"),
                    QStringLiteral(R"([{"ID":"1","DefaultLocation":"%1"},)"
                                   R"({"ID":"2","DefaultLocation":"http://example.com/audio/"}])")
                        .arg(fStorage));
    }

    // With iDBServerURLs set, storage 1 is placed at "dbserver:abc:1:" and no longer at its
    // folder, which the upload has to refuse.
    TRef<TTestSQLDBAccess> Access(bool iDBServerURLs = false)
    {
        TDBAccessConfig config;
        config.DefaultStation = QStringLiteral("5");
        config.UseDBServerURLs = iDBServerURLs;
        const TRef<TTestSQLDBAccess> access =
            MakeInstanceObject<TTestSQLDBAccess>(&fEnvironment.Instance(), false, AdminSettings(stSQLite),
                                                 fDatabase.ConnectionString(), config, &fRoutes);
        access->Open();
        return access;
    }

    // The item has a title and no file name or database ID. Whatever else the stored item carries
    // was filled in by the upload, or set by the test.
    TRef<IFilePlaylistItem> Item(const QString& iTitle)
    {
        const TRef<TFilePlaylistItem> item = MakeInstanceObject<TFilePlaylistItem>(&fEnvironment.Instance());
        item->SetTitle(iTitle);
        return TRef<IFilePlaylistItem>(item.Get());
    }

    // Every file and folder below the temporary root, links included.
    QStringList Listing() const
    {
        QStringList entries;
        // System is needed for broken links, which Qt leaves out otherwise. Links to folders are
        // listed but not entered, because FollowSymlinks is not given. Hidden shows leftovers
        // whose names begin with a dot.
        QDirIterator it(fRoot.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            entries.append(it.next());
        // QDirIterator promises no order, and two listings are compared as lists.
        entries.sort();
        return entries;
    }

    // A file that is absent or can't be opened gives an empty array, the same as an empty file, so
    // the tests compare with contents that are not empty.
    static QByteArray Read(const QString& iPath)
    {
        QFile file(iPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TTestDBEnvironment fEnvironment;
    TTestLibraryDatabase fDatabase{seSQLite};
    TCannedRoutes fRoutes;
    // Removes the folder and what is in it when the fixture is destroyed. The storage folder and
    // the outside folder both lie below it, so Listing covers the two.
    QTemporaryDir fRoot;
    QString fStorage;
    QString fOutside;
};

TEST_F(DBAccessUploadTest, NothingIsReadOrWrittenUnlessEveryCheckPasses)
{
    ASSERT_TRUE(QFile::link(fOutside, fStorage + QStringLiteral("/elsewhere")));
    // The temporary QFile creates an empty file and closes it at the end of the statement. The
    // file lies outside the storage, and the link made next leads to it from within.
    ASSERT_TRUE(QFile(fOutside + QStringLiteral("/victim.mp3")).open(QIODevice::WriteOnly));
    ASSERT_TRUE(QFile::link(fOutside + QStringLiteral("/victim.mp3"), fStorage + QStringLiteral("/victim.mp3")));
    // The target does not exist. Writing through such a link would create a file outside the
    // storage, so the check can't rely on the target being there.
    ASSERT_TRUE(QFile::link(fRoot.filePath(QStringLiteral("nothing")), fStorage + QStringLiteral("/dangling.mp3")));
    // The slash after %2 belongs to the message because the storage's location has gained its
    // closing slash, while fStorage has none.
    const QString outside = QStringLiteral("Destination filename %1 is outside storage location %2/");
    struct TCase
    {
        QString Filename;
        QString Storage;
        QString Message;
    };
    // Names that climb out as written are reported with the dots resolved: "sub/../../escape.mp3"
    // becomes escape.mp3 beside the storage folder. Back slashes count as separators, so
    // "..\outside\escape.mp3" climbs too. "." is the storage folder itself and no file in it.
    // Names that leave through a link are reported by their path inside the storage, not by the
    // link's target.
    const TCase cases[] = {
        {QString(), QStringLiteral("1"), QStringLiteral("Filename was not specified")},
        {QStringLiteral("a.mp3"), QString(), QStringLiteral("Storage was not specified")},
        {QStringLiteral("a.mp3"), QStringLiteral("7"), QStringLiteral("Unknown storage: 7")},
        {QStringLiteral("a.mp3"), QStringLiteral("2"),
         QStringLiteral("Invalid location for storage 2: http://example.com/audio/")},
        {QStringLiteral("../escape.mp3"), QStringLiteral("1"), outside.arg(fRoot.filePath("escape.mp3"), fStorage)},
        {QStringLiteral("sub/../../escape.mp3"), QStringLiteral("1"),
         outside.arg(fRoot.filePath("escape.mp3"), fStorage)},
        {QStringLiteral("..\\outside\\escape.mp3"), QStringLiteral("1"),
         outside.arg(fOutside + QStringLiteral("/escape.mp3"), fStorage)},
        {QStringLiteral("."), QStringLiteral("1"), outside.arg(fStorage, fStorage)},
        // Inside as written, outside once the links are followed.
        {QStringLiteral("elsewhere/new/x.mp3"), QStringLiteral("1"),
         outside.arg(fStorage + QStringLiteral("/elsewhere/new/x.mp3"), fStorage)},
        {QStringLiteral("victim.mp3"), QStringLiteral("1"),
         outside.arg(fStorage + QStringLiteral("/victim.mp3"), fStorage)},
        {QStringLiteral("dangling.mp3"), QStringLiteral("1"),
         outside.arg(fStorage + QStringLiteral("/dangling.mp3"), fStorage)},
    };
    const TRef<TTestSQLDBAccess> access = Access();
    // Taken after the links and the database are in place and before the first upload, so that any
    // difference later comes from an upload.
    const QStringList before = Listing();
    for (const TCase& upload : cases) {
        QBuffer stream;
        stream.setData(QByteArray("audio"));
        ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
        try {
            access->UploadFileFromStream(stream, 0, Item(QStringLiteral("x")).Get(), upload.Storage,
                                         upload.Filename, QString(), QString(), opRename, nullptr);
            ADD_FAILURE() << "accepted " << upload.Filename.toStdString();
        } catch (const EMessage& e) {
            EXPECT_EQ(e.Message(), upload.Message) << upload.Filename.toStdString();
        }
        // The stream stands at its start, so the refusal came before the first read.
        EXPECT_EQ(stream.pos(), 0) << upload.Filename.toStdString();
    }
    // Compares folders as well as files: a check made after creating the path would have left
    // "new" behind in the outside folder.
    EXPECT_EQ(Listing(), before);
    EXPECT_TRUE(access->Journal.isEmpty());

    QBuffer stream;
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    try {
        Access(true)->UploadFileFromStream(stream, 0, Item(QStringLiteral("x")).Get(), QStringLiteral("1"),
                                           QStringLiteral("a.mp3"), QString(), QString(), opRename, nullptr);
        ADD_FAILURE() << "a database server name was taken for a folder";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid location for storage 1: dbserver:abc:1:"));
    }
}

TEST_F(DBAccessUploadTest, NewFilesGetAFreeNumberedNameAndJoinTheLibrary)
{
    const TRef<TTestSQLDBAccess> access = Access();
    // This name is known to the library alone; there is no such file on the disk. The next name,
    // "song (1).mp3", is the reverse, a file without an item. Both must count as taken, which
    // leaves "song (2).mp3".
    const QString taken = fStorage + QStringLiteral("/rock/song.mp3");
    const TRef<IFilePlaylistItem> existing = Item(QStringLiteral("old"));
    existing->SetDatabaseID(QStringLiteral("17"));
    access->ItemsByFile.insert(taken, TRef<IPlaylistItem>(existing.Get()));
    ASSERT_TRUE(QDir().mkpath(fStorage + QStringLiteral("/rock")));
    ASSERT_TRUE(QFile(fStorage + QStringLiteral("/rock/song (1).mp3")).open(QIODevice::WriteOnly));

    QBuffer stream;
    // 3145733 bytes, five more than three mebibytes, so a copy made in blocks of some power of two
    // has a short remainder to write.
    stream.setData(QByteArray(3 * 1048576 + 5, 'a'));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    // The expected size is 0 and the whole stream is still stored, so 0 sets no length to check.
    // The back slash in the name is taken as a folder separator.
    const TRef<IFilePlaylistItem> stored =
        access->UploadFileFromStream(stream, 0, Item(QStringLiteral("new")).Get(), QStringLiteral("1"),
                                     QStringLiteral("rock\\song.mp3"), QStringLiteral("F"), QString(), opRename,
                                     nullptr);
    EXPECT_EQ(stored->GetFilename(), fStorage + QStringLiteral("/rock/song (2).mp3"));
    EXPECT_EQ(Read(stored->GetFilename()).size(), 3 * 1048576 + 5);
    EXPECT_EQ(stored->GetTitle(), QStringLiteral("new"));
    // The stored item carries the database's unique ID and the ID that AddPlaylistItem returned,
    // and so can be found in the library again.
    EXPECT_EQ(stored->GetDatabase(), QStringLiteral("KestrovaDB:abc"));
    EXPECT_EQ(stored->GetDatabaseID(), QStringLiteral("42"));
    // One add and no update: the item with ID 17 that holds the wanted name was left alone.
    EXPECT_EQ(access->Journal, QStringList{"add to F"});
    EXPECT_FALSE(QFileInfo::exists(taken));

    // Skipping an existing file writes nothing.
    QBuffer again;
    again.setData(QByteArray("x"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The name still counts as existing although the line above has shown that there is no file:
    // the library's entry is enough for opSkip to refuse it.
    EXPECT_THROW(access->UploadFileFromStream(again, 0, Item(QStringLiteral("new")).Get(), QStringLiteral("1"),
                                              QStringLiteral("rock/song.mp3"), QString(), QString(), opSkip, nullptr),
                 EFileExists);
    EXPECT_EQ(again.pos(), 0);
}

TEST_F(DBAccessUploadTest, ACutCopyLeavesNoFileAndNoItem)
{
    const TRef<TTestSQLDBAccess> access = Access();
    QBuffer stream;
    // 1000 bytes against the 5000 announced in the call below. The copy runs out of data and must
    // be treated as failed, not as a shorter file.
    stream.setData(QByteArray(1000, 'b'));
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    EXPECT_THROW(access->UploadFileFromStream(stream, 5000, Item(QStringLiteral("cut")).Get(), QStringLiteral("1"),
                                              QStringLiteral("cut/file.mp3"), QString(), QString(), opRename,
                                              nullptr),
                 EInOutError);
    // Hidden entries are listed too, so a partial copy under a dotted name would be found. The
    // folder "cut" itself stays behind, and the test relies on it further down, because QFile does
    // not create folders.
    EXPECT_EQ(QDir(fStorage + QStringLiteral("/cut")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    EXPECT_TRUE(access->Journal.isEmpty());

    // A file that is replaced stays as it was when the new copy fails, and
    // the item is changed only once the new file is in place.
    const QString old = fStorage + QStringLiteral("/cut/old.mp3");
    {
        // The block closes the file, which writes "old" out before the upload looks at it.
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    const TRef<IFilePlaylistItem> existing = Item(QStringLiteral("old"));
    existing->SetDatabaseID(QStringLiteral("17"));
    // Links the file on the disk to item 17, so the upload replaces an existing entry and does not
    // add a new one.
    access->ItemsByFile.insert(old, TRef<IPlaylistItem>(existing.Get()));
    QBuffer shortStream;
    shortStream.setData(QByteArray("new"));
    ASSERT_TRUE(shortStream.open(QIODevice::ReadOnly));
    // Three bytes of the 100 announced. The failure has to come before the old file is touched.
    EXPECT_THROW(access->UploadFileFromStream(shortStream, 100, Item(QStringLiteral("new")).Get(), QStringLiteral("1"),
                                              QStringLiteral("cut/old.mp3"), QString(), QString(), opReplaceMetadata,
                                              nullptr),
                 EInOutError);
    EXPECT_EQ(Read(old), QByteArray("old"));
    EXPECT_TRUE(access->Journal.isEmpty());

    QBuffer whole;
    whole.setData(QByteArray("new"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The same replacement with no announced length, now with the copy complete.
    const TRef<IFilePlaylistItem> stored =
        access->UploadFileFromStream(whole, 0, Item(QStringLiteral("new")).Get(), QStringLiteral("1"),
                                     QStringLiteral("cut/old.mp3"), QString(), QString(), opReplaceMetadata, nullptr);
    EXPECT_EQ(Read(old), QByteArray("new"));
    // The entry keeps its ID 17 and takes the title of the uploaded item, and the journal shows
    // one update and no add.
    EXPECT_EQ(stored->GetDatabaseID(), QStringLiteral("17"));
    EXPECT_EQ(stored->GetTitle(), QStringLiteral("new"));
    EXPECT_EQ(access->Journal, QStringList{"update 17"});
    // The replaced file is the one entry left: neither the failed copy nor the successful one has
    // left a second file beside it.
    EXPECT_EQ(QDir(fStorage + QStringLiteral("/cut")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"old.mp3"});
}

} // namespace
