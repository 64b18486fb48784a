// Library connections on SQLite (the local file), PostgreSQL and MariaDB
// (the network connection): connecting with the database ID check, the play
// log of the connection's own items with the listener count, the
// sub-playlists, ExecuteSQL, a failed login that keeps the password out of
// the log; on SQLite the playlist cache on the instance's clock and the
// database list that connects its libraries in the background.

#include "DB/BaseDBConnection.h"

#include "Classes/Config/DatabaseList.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigStringListList.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Objects/Module.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBExceptions.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "DB/LibraryBrowseTree.h"
#include "DB/Support/TestDBEnvironment.h"
#include "DB/Support/TestDatabaseTree.h"
#include "DB/Support/TestSQLDBConnections.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Formats/KVPPlaylistImporter.h"
#include "Playlist/Items/FilePlaylistItem.h"
#include "logging/LoggingTicketListIntf.h"
#include "modules/Encoder/EncoderModuleIntf.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

KV_DEFINE_CLASS(TRecordingBackend, [](TClassInfoBuilder<TRecordingBackend>&) {})
KV_DEFINE_CLASS(TRecordingSQLDBAccess, [](TClassInfoBuilder<TRecordingSQLDBAccess>&) {})
KV_DEFINE_CLASS(TRecordingLocalConnection, [](TClassInfoBuilder<TRecordingLocalConnection>&) {})
KV_DEFINE_CLASS(TRecordingNetworkConnection, [](TClassInfoBuilder<TRecordingNetworkConnection>&) {})

namespace {

// The library stores the hash of this password, the connections get the plain text, and the login
// test searches the log for it.
const QString cAdminPassword = QStringLiteral("s3cret-admin");

// Supplies the listener count that goes into the play log. The count is atomic, so a test can
// change it while another thread handles a message.
class TFakeEncoder final : public TRefCounted, public IEncoder
{
public:
    int GetListeners() const override { return Listeners.load(); }
    std::atomic<int> Listeners{0};

private:
    // A private destructor leaves the lifetime to the reference count: the object has to be made
    // with MakeRef and cannot live on the stack.
    ~TFakeEncoder() override = default;
};

// Carries the fake encoder into the instance's module list. The connections are never handed the
// encoder by the tests, so the count they log has to come by way of the instance.
class TFakeEncoderModule final : public TModule, public virtual IEncoderModule
{
public:
    TFakeEncoderModule(IInstanceData* iInstance, TRef<IEncoder> iEncoder)
        : TModule(iInstance)
        , fEncoder(std::move(iEncoder))
    {
    }
    TRef<IEncoder> GetEncoder() const override { return fEncoder; }

private:
    ~TFakeEncoderModule() override = default;
    TRef<IEncoder> fEncoder;
};

// The instance's logger as the connections observe it.
class TObservableLogger final : public TUpdateObject, public virtual ILogger
{
    KV_CLASS(TObservableLogger, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;
    // Callers get an empty reference, so this logger keeps no log of its own.
    TRef<ILoggingTicket> StartLog(IPlaylistItem*, quint8, bool) override { return {}; }
    // Splits the record into type and data for the observers, so the messages built by Start can
    // also travel the logger's way instead of being delivered to a connection directly.
    void Send(const TMessageRec& iMessage) { NotifyObservers(iMessage.MessageType, iMessage.Data, {}); }

private:
    ~TObservableLogger() override = default;
};

KV_DEFINE_CLASS(TObservableLogger, [](TClassInfoBuilder<TObservableLogger>&) {})

TDateTime At(int iYear, int iMonth, int iDay, int iHour, int iMinute)
{
    // Seconds and milliseconds are zero, so times written to the journal can be compared as exact
    // text.
    return TDateTime::Encode({iYear, iMonth, iDay, iHour, iMinute, 0, 0});
}

// Polls about every 10 ms for up to 60 seconds. The condition runs on the calling thread and may
// run many times, so a condition with side effects must keep what it collects between calls.
bool WaitFor(const std::function<bool()>& iCondition)
{
    QDeadlineTimer deadline(60000);
    while (!iCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

// Shared set-up for the tests on several engines and those on SQLite alone. It is no gtest fixture
// itself, so that it can be combined with either kind of gtest base class.
class DBConnectionTestBase
{
protected:
    explicit DBConnectionTestBase(TSQLEngine iEngine)
        : fLibrary(iEngine)
    {
        // The hash has to be in the library before a connection logs in with the plain password.
        fLibrary.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
        // The ID is read from the library under test instead of being fixed here, so the ID check
        // compares real values.
        fDatabaseID = fLibrary.ConfigValue(QStringLiteral("dbid"));
        fEnvironment.Factory().RegisterClass(IPlaylistExporter::InterfaceID(),
                                             TInstanceObject::CreateAdapter(ClassOf<TKVPPlaylistExporter>()), 0);
        fModules->Add(MakeInstanceObject<TFakeEncoderModule>(&Instance(), TRef<IEncoder>(fEncoder.Get())).Get());
        Instance().SetModules(fModules.Get());
        Instance().SetName(QStringLiteral("Studio A"));
    }
    // The destructor body runs before the members are destroyed, so the instance lets go of the
    // module list while fModules still holds it.
    ~DBConnectionTestBase() { Instance().SetModules(nullptr); }

    TFakeInstanceData& Instance() { return fEnvironment.Instance(); }

    // Makes a connection that is not yet active. With iWithID false no database ID is set, which
    // leaves the connection unable to pass the ID check.
    TRef<TBaseSQLDBConnection> NewConnection(bool iWithID = true)
    {
        const TRef<TBaseSQLDBConnection> connection =
            RecordingConnectionTo(&Instance(), fLibrary, cAdminPassword, &fJournal);
        if (iWithID)
            connection->SetDatabaseID(fDatabaseID);
        return connection;
    }

    QStringList Logged()
    {
        QStringList result;
        for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries())
            result.append(entry.Message);
        return result;
    }

    // A connection recognises its own items by the database name, so iDatabase has to equal its
    // GetUniqueID for a play to be logged; iID is the item's number within that database.
    TRef<IPlaylistItem> Item(const QString& iDatabase, const QString& iID)
    {
        const TRef<TFilePlaylistItem> item = MakeInstanceObject<TFilePlaylistItem>(&Instance());
        item->SetDatabase(iDatabase);
        item->SetDatabaseID(iID);
        return item;
    }

    // Builds the message for a started item. The order of the values in Data is part of the
    // message: item, a zero, the on-air flag, the playback number.
    static TMessageRec Start(const TRef<IPlaylistItem>& iItem, bool iOnAir, int iPlayback)
    {
        TMessageRec message;
        message.MessageType = MSG_ITEM_START;
        // QVariant remembers the exact type put in, so the item is wrapped as a TRef<IInterface>
        // and not as a reference to the more specific interface.
        message.Data = {QVariant::fromValue(TRef<IInterface>(iItem.Get())), 0, iOnAir, iPlayback};
        return message;
    }
    // Same order as in Start, with the played seconds added as a fifth value.
    static TMessageRec Stop(const TRef<IPlaylistItem>& iItem, bool iOnAir, int iPlayback, double iSeconds)
    {
        TMessageRec message;
        message.MessageType = MSG_ITEM_STOP;
        message.Data = {QVariant::fromValue(TRef<IInterface>(iItem.Get())), 0, iOnAir, iPlayback, iSeconds};
        return message;
    }

    // Members are destroyed in reverse order, so the modules, the encoder and the journal go
    // before the library, and the environment with its instance goes last.
    TTestDBEnvironment fEnvironment;
    TTestLibraryDatabase fLibrary;
    QString fDatabaseID;
    // NewConnection hands out this member's address, so a connection must be gone before the
    // fixture is. The tests keep their connections in local variables, which sees to that.
    TConnectionJournal fJournal;
    TRef<TFakeEncoder> fEncoder = MakeRef<TFakeEncoder>();
    TRef<TModuleList> fModules = MakeRef<TModuleList>();
};

class DBConnectionTest : public ::testing::TestWithParam<TTestEngine>, public DBConnectionTestBase
{
protected:
    DBConnectionTest()
        : DBConnectionTestBase(GetParam().Engine)
    {
    }
};

TEST_P(DBConnectionTest, ConnectsOnlyToTheDatabaseOfItsID)
{
    const TRef<TBaseSQLDBConnection> connection = NewConnection();
    EXPECT_EQ(connection->GetUniqueID(), QStringLiteral("KestrovaDB:") + fDatabaseID);
    EXPECT_EQ(connection->GetSubPlaylists()->GetCount(), 65) << "disconnected: the master and 64 categories";
    // With 65 entries counted from 0, the last index is 64; the master takes one place and the
    // categories the rest.
    EXPECT_EQ(connection->GetSubPlaylists()->GetItem(64), QStringLiteral("Category 64"));
    EXPECT_THROW(connection->CreatePlaylistItem(QStringLiteral("1")), ENotConnected);

    const TRef<TFakeTree> tree = MakeRef<TFakeTree>();
    // The tree is refused with the same exception as the item above, so callers must connect
    // before browsing.
    EXPECT_THROW(connection->FillDatabaseTree(tree.Get(), 0, TDatabaseNodeData{}), ENotConnected);

    connection->SetActiveSync();
    EXPECT_EQ(connection->GetState(), dsConnected);
    EXPECT_TRUE(connection->GetCurrentAccess());

    // The browse tree: the database node opens to its categories, and
    // without the advertising module there is no advertising branch.
    connection->FillDatabaseTree(tree.Get(), 0, TDatabaseNodeData{});
    EXPECT_EQ(tree->Children(0), (QStringList{QStringLiteral("5:Folders|||0"), QStringLiteral("6:Artists|||0"),
                                              QStringLiteral("12:Types|||0"), QStringLiteral("8:Attributes|||0")}));
    EXPECT_EQ(tree->Nodes.front().Data.Database.Get(), static_cast<IDatabase*>(connection.Get()));
    // With a live access there is nothing to create: the call gives back the very object
    // GetCurrentAccess returns.
    EXPECT_EQ(connection->CreateOrReuseAccess(false), connection->GetCurrentAccess());
    EXPECT_EQ(connection->GetCapabilities(), (TDatabaseCapabilities{dcUpdateItem, dcReverseLookup}));

    // The management windows' statements run on a connection of their own.
    connection->ExecuteSQL(QStringLiteral("INSERT INTO config (name, value) VALUES ('probe', 'x')"));
    // Read back through the fixture's library and not the connection, which shows that the insert
    // was committed and is visible to others.
    EXPECT_EQ(fLibrary.ConfigValue(QStringLiteral("probe")), QStringLiteral("x"));
    connection->SetActive(false);
    EXPECT_EQ(connection->GetState(), dsDisconnected);
    EXPECT_THROW(connection->GetCurrentAccess(), ENotConnected);

    const TRef<TBaseSQLDBConnection> other = NewConnection();
    // Any text that differs from the stored ID will do. With a stored ID of abc the message has to
    // read "Expected: notabc. Found: abc", since arg fills both %1 places.
    other->SetDatabaseID(QStringLiteral("not") + fDatabaseID);
    try {
        other->ConnectSync(amCredentials, QString(), QString());
        // Reached only when the connect call did not throw; ADD_FAILURE records the failure
        // without ending the test.
        ADD_FAILURE() << "connected to another database";
    } catch (const EMessage& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Database ID does not match. Expected: not%1. Found: %1").arg(fDatabaseID));
    }
    // A failed ConnectSync leaves the connection disconnected with its error text kept, unlike
    // SetActive(true), which goes on trying.
    EXPECT_EQ(other->GetState(), dsDisconnected);
    EXPECT_FALSE(other->GetErrorMessage().isEmpty());

    const TRef<TBaseSQLDBConnection> unnamed = NewConnection(false);
    EXPECT_THROW(unnamed->SetActiveSync(), EMessage) << "an empty stored ID matches no database";
    EXPECT_EQ(unnamed->GetState(), dsDisconnected);
}

TEST_P(DBConnectionTest, PlayLogOfOwnItemsWithTheListenerCount)
{
    const TRef<TBaseSQLDBConnection> connection = NewConnection();
    connection->SetDefaultStation(QStringLiteral("7"));
    const TRef<IPlaylistItem> own = Item(connection->GetUniqueID(), QStringLiteral("42"));
    // Same item number as the own item, so the database name alone decides that this one is not
    // logged.
    const TRef<IPlaylistItem> foreign = Item(QStringLiteral("KestrovaDB:elsewhere"), QStringLiteral("42"));
    fEncoder->Listeners = 12;
    Instance().SetNow(At(2027, 1, 2, 14, 5));

    // Nothing is written while disconnected.
    DeliverToConnection(*connection, Start(own, true, 1));
    EXPECT_TRUE(fJournal.TakeLines().isEmpty());

    connection->SetActiveSync();
    DeliverToConnection(*connection, Start(own, true, 1));
    DeliverToConnection(*connection, Start(foreign, true, 2));
    // Changed between start and stop to show that the count is taken anew for each message: 12
    // goes into the start line and 13 into the stop line.
    fEncoder->Listeners = 13;
    DeliverToConnection(*connection, Stop(own, true, 1, 187.5));
    DeliverToConnection(*connection, Stop(foreign, true, 2, 10));
    // TakeLines also empties the journal, so each check below sees just the lines since the
    // previous one. Four messages gave two lines, as the two for the foreign item leave no trace.
    EXPECT_EQ(fJournal.TakeLines(),
              (QStringList{QStringLiteral(R"(POST /playlistlog/start 7 {"Item":"42","Time":"2027-01-02T14:05:00",)"
                                          R"("Studio":"Studio A","Station":"7","PlaybackID":"1","Listeners":12.0})"),
                           QStringLiteral(R"(POST /playlistlog/stop 7 {"Item":"42","PlaybackID":"1",)"
                                          R"("Duration":187.5,"Listeners":13.0})")}));

    // Off air: with the default options the start is not logged, the stop is.
    ASSERT_TRUE(connection->GetOptions().Contains(dboDisableLoggingOffAir));
    // Playback 3 is off air, so of this pair one line is expected, and the check on its path makes
    // sure it is the stop.
    DeliverToConnection(*connection, Start(own, false, 3));
    DeliverToConnection(*connection, Stop(own, false, 3, 5));
    QStringList lines = fJournal.TakeLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("POST /playlistlog/stop"))) << lines.at(0).toStdString();

    TDBOptions options = connection->GetOptions();
    // GetOptions gave a copy in a local variable, so the change takes effect only with SetOptions.
    options.Exclude(dboDisableLoggingOffAir);
    connection->SetOptions(options);
    DeliverToConnection(*connection, Start(own, false, 4));
    EXPECT_EQ(fJournal.TakeLines().size(), 1) << "off-air starts logged too";

    options.Include(dboDisableInternalLogging);
    connection->SetOptions(options);
    // On air and with an own item, this pair would give two lines under the earlier options;
    // dboDisableInternalLogging silences start and stop alike.
    DeliverToConnection(*connection, Start(own, true, 5));
    DeliverToConnection(*connection, Stop(own, true, 5, 1));
    EXPECT_TRUE(fJournal.TakeLines().isEmpty());
}

TEST_P(DBConnectionTest, TheLoggersItemMessagesReachThePlayLog)
{
    const TRef<TObservableLogger> logger = MakeInstanceObject<TObservableLogger>(&Instance());
    // The logger is in place before the connection is created and stays until the inner scope has
    // dropped the test's reference to it.
    Instance().SetLogger(logger.Get());
    {
        const TRef<TBaseSQLDBConnection> connection = NewConnection();
        connection->SetActiveSync();
        logger->Send(Start(Item(connection->GetUniqueID(), QStringLiteral("9")), true, 77));
        QStringList lines;
        // Delivery may happen on another thread, hence the wait. TakeLines removes what it
        // returns, so the lines are added up in a variable outside the lambda; otherwise the line
        // that ends the wait would be lost.
        EXPECT_TRUE(WaitFor([&] {
            lines += fJournal.TakeLines();
            return !lines.isEmpty();
        }));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.at(0).contains(QStringLiteral(R"("PlaybackID":"77")"))) << lines.at(0).toStdString();
        connection->SetActive(false);
    }
    Instance().SetLogger(nullptr);
}

TEST_P(DBConnectionTest, AFailedLoginIsRetriedAndItsPasswordNeverLogged)
{
    // The quote and the semicolon are characters that can end a value in a connection string. The
    // check below looks for the leading Wr0ng, so a line showing just part of the password fails
    // as well.
    const QString password = QStringLiteral("Wr0ng\";pw");
    const TRef<TBaseSQLDBConnection> connection = NewConnection();
    // The password that makes the login fail sits in different places: network connections have a
    // database password, the local file has only the library's own login.
    if (auto* network = dynamic_cast<TNetworkSQLDBConnection*>(connection.Get()))
        network->SetPassword(password);
    else
        connection->SetAuthPassword(password);
    // SetActive returns without the result of the login, so the test waits for the first logged
    // error.
    connection->SetActive(true);
    ASSERT_TRUE(WaitFor([&] {
        return Logged().filter(QStringLiteral("Error connecting to")).size() >= 1;
    }));
    // Still connecting after an error has been logged: the failure did not end the attempt, and
    // SetActive(false) at the end is what stops it.
    EXPECT_EQ(connection->GetState(), dsConnecting);
    for (const QString& line : Logged()) {
        EXPECT_FALSE(line.contains(QStringLiteral("Wr0ng"))) << line.toStdString();
        EXPECT_FALSE(line.contains(cAdminPassword)) << line.toStdString();
    }
    connection->SetActive(false);
}

// Runs the four tests above once per engine, twelve cases in total, with TTestEngineName supplying
// the suffix of the test names.
INSTANTIATE_TEST_SUITE_P(Engines, DBConnectionTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

class DBConnectionLocalTest : public ::testing::Test, public DBConnectionTestBase
{
protected:
    DBConnectionLocalTest()
        : DBConnectionTestBase(seSQLite)
    {
        // The root folder is a fresh temporary directory, so cache files of one test cannot be
        // seen by another. The path is passed with its closing slash.
        Instance().SetRootFolder(fRoot.path() + u'/');
    }

    // Spells out the expected cache path independently of the connection's own method, so a
    // changed folder layout makes the cache test fail.
    QString CacheFile(const QString& iName) const
    {
        return fRoot.filePath(QStringLiteral("PlaylistCache/%1/1/%2.kvp").arg(fDatabaseID, iName));
    }

    QTemporaryDir fRoot;
};

TEST_F(DBConnectionLocalTest, PlayedItemsBecomeRowsOfThePlayLog)
{
    // The test reads table rows and not journal lines, so the log requests have to be carried out
    // on the library.
    fJournal.ServePlayLog = true;
    const TRef<TBaseSQLDBConnection> connection = NewConnection();
    connection->SetDefaultStation(QStringLiteral("1"));
    connection->SetActiveSync();
    const TRef<IPlaylistItem> own = Item(connection->GetUniqueID(), QStringLiteral("42"));
    fEncoder->Listeners = 12;
    Instance().SetNow(At(2027, 1, 2, 14, 5));
    DeliverToConnection(*connection, Start(own, true, 7));
    fEncoder->Listeners = 13;
    DeliverToConnection(*connection, Stop(own, true, 7, 187.5));
    DeliverToConnection(*connection, Start(Item(QStringLiteral("KestrovaDB:elsewhere"), QStringLiteral("43")), true, 8));

    // Queried through the fixture's own access to the library, so the rows are seen from outside
    // the connection that wrote them.
    const TRef<ISQLResultSet> rows = fLibrary.Raw()
                                         .PrepareStatement(QStringLiteral(
                                             "SELECT item, station, uniqueid, duration, listeners_start, listeners_stop "
                                             "FROM playlistlog"))
                                         ->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->Next());
    // Columns count from 1 in the order of the SELECT. Start and stop share a single row, found by
    // the playback number 7: the start gave the item and 12 listeners, the stop the duration and
    // 13.
    EXPECT_EQ(rows->GetInt(1), 42);
    EXPECT_EQ(rows->GetInt(2), 1);
    EXPECT_EQ(rows->GetString(3), QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(rows->GetFloat(4), 187.5);
    EXPECT_EQ(rows->GetInt(5), 12);
    EXPECT_EQ(rows->GetInt(6), 13);
    EXPECT_FALSE(rows->Next()) << "the other database's item is not logged";
}

TEST_F(DBConnectionLocalTest, PlaylistCacheKeepsTheComingHoursInThePlayoutOnly)
{
    const TRef<TBaseSQLDBConnection> connection = NewConnection();
    // 14:20 lies within an hour on purpose: the first cached slot must be 14:00, the hour already
    // running, and the 24th is 13:00 the next day.
    Instance().SetNow(At(2027, 1, 2, 14, 20));
    ASSERT_EQ(connection->GetPlaylistCacheHours(), 24);

    // Not connected, then not the playout: nothing (the cache thread's own
    // passes included).
    Instance().SetRunMode(rmPlayout);
    connection->PlaylistCachePass();
    Instance().SetRunMode(rmOther);
    // The run mode was changed before connecting, so the connection is never active in playout
    // mode up to this point and the cache folder must not appear.
    connection->SetActiveSync();
    connection->PlaylistCachePass();
    EXPECT_FALSE(QDir(fRoot.filePath(QStringLiteral("PlaylistCache"))).exists());
    EXPECT_TRUE(fJournal.TakeSlots().isEmpty());

    // QFile::open does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(CacheFile(QStringLiteral("x"))).absolutePath());
    // Two hours already past, one hour after the window that ends with 2027-01-03-13, and a name
    // that is no time at all. The pass must delete the first two and leave the others alone.
    const QStringList before = {QStringLiteral("2027-01-02-13"), QStringLiteral("2026-12-31-23"),
                                QStringLiteral("2027-01-03-15"), QStringLiteral("notes")};
    for (const QString& name : before) {
        QFile file(CacheFile(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    Instance().SetRunMode(rmPlayout);
    connection->PlaylistCachePass();
    const QList<TDateTime> hours = fJournal.TakeSlots();
    ASSERT_EQ(hours.size(), 24);
    for (int hour = 0; hour < 24; ++hour) {
        // Times are counted in days, so an hour is 1/24; for hour 6 the slot is 14:00 plus 0.25,
        // which is 20:00.
        const TDateTime slot = At(2027, 1, 2, 14, 0) + hour / 24.0;
        EXPECT_NEAR(hours.at(hour).Value(), slot.Value(), 1e-6);
        // The sum of fractions can land a hair below the full hour and would then decode as the
        // hour before. Adding 1e-6 days, under a tenth of a second, prevents that: hour 10 gives
        // 2027-01-03-00 and not 2027-01-02-23.
        const TDateTimeParts parts = TDateTime(slot.Value() + 1e-6).Decode();
        const QString name = QStringLiteral("%1-%2-%3-%4")
                                 .arg(parts.Year)
                                 .arg(parts.Month, 2, 10, QLatin1Char('0'))
                                 .arg(parts.Day, 2, 10, QLatin1Char('0'))
                                 .arg(parts.Hour, 2, 10, QLatin1Char('0'));
        // The size is checked too, because a file that was merely created would be empty.
        EXPECT_TRUE(QFileInfo(CacheFile(name)).size() > 0) << name.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(CacheFile(QStringLiteral("2027-01-03-13"))));
    EXPECT_FALSE(QFileInfo::exists(CacheFile(QStringLiteral("2027-01-02-13"))));
    EXPECT_FALSE(QFileInfo::exists(CacheFile(QStringLiteral("2026-12-31-23"))));
    EXPECT_TRUE(QFileInfo::exists(CacheFile(QStringLiteral("2027-01-03-15")))) << "beyond the 24 hours, kept";
    EXPECT_TRUE(QFileInfo::exists(CacheFile(QStringLiteral("notes"))));
    // No temporary files are left beside the cache.
    EXPECT_EQ(QDir(QFileInfo(CacheFile(QStringLiteral("x"))).absolutePath()).entryList(QDir::Files).size(), 24 + 2);

    // Within the interval nothing runs again; after it, the next run.
    Instance().SetNow(At(2027, 1, 2, 14, 24));
    // Four minutes after the pass at 14:20 is still too early; the pass at 14:26 further down, six
    // minutes after, is due.
    connection->PlaylistCachePass();
    EXPECT_TRUE(fJournal.TakeSlots().isEmpty());
    // An hour that cannot be read is logged; the others are written.
    fJournal.FailingHour = 20;
    // Both files are removed so that their presence afterwards tells what this pass wrote. Hour 21
    // comes right after the failing hour 20, so finding it again shows that the loop went on.
    QFile::remove(CacheFile(QStringLiteral("2027-01-02-20")));
    QFile::remove(CacheFile(QStringLiteral("2027-01-02-21")));
    Instance().SetNow(At(2027, 1, 2, 14, 26));
    connection->PlaylistCachePass();
    // The failing hour was asked for like the others and occurs once in 24 hours, which is why one
    // log line is expected below.
    EXPECT_EQ(fJournal.TakeSlots().size(), 24);
    EXPECT_FALSE(QFileInfo::exists(CacheFile(QStringLiteral("2027-01-02-20"))));
    EXPECT_TRUE(QFileInfo::exists(CacheFile(QStringLiteral("2027-01-02-21"))));
    EXPECT_EQ(Logged().filter(QStringLiteral("Error creating playlist cache file ")).size(), 1);
    connection->SetActive(false);
}

TEST_F(DBConnectionLocalTest, CacheFileNamesComeFromTheSlotAndStayInTheCacheFolder)
{
    const TRef<TBaseSQLDBConnection> connection = NewConnection();
    // The ID and the first argument both contain path separators and parent steps, which must not
    // lead out of the cache folder.
    connection->SetDatabaseID(QStringLiteral("../../etc"));
    const QString file = connection->GetPlaylistCacheFilename(QStringLiteral("..\\x/y"), At(2027, 3, 4, 5, 59));
    const QString cache = QDir::cleanPath(fRoot.filePath(QStringLiteral("PlaylistCache")));
    EXPECT_TRUE(QDir::cleanPath(file).startsWith(cache + u'/')) << file.toStdString();
    // Two slashes mean two folders and a file name, so the separators inside the ID and the
    // argument created no extra levels.
    EXPECT_EQ(QDir(cache).relativeFilePath(QDir::cleanPath(file)).count(u'/'), 2) << file.toStdString();
    // 05:59 belongs to the file of hour 05: the minutes are cut off, not rounded up.
    EXPECT_TRUE(file.endsWith(QStringLiteral("/2027-03-04-05.kvp"))) << file.toStdString();
}

TEST_F(DBConnectionLocalTest, ConfiguredLibrariesConnectByThemselvesInTheBackground)
{
    // The list gets its databases from configuration sections, so the instance's factory must know
    // a class for IDatabase before SetConfig is called.
    fEnvironment.Factory().RegisterClass(IDatabase::InterfaceID(),
                                         TInstanceObject::CreateAdapter(ClassOf<TLocalSQLDBConnection>()), 0);
    // No file exists under this name yet, which is what makes the second library fail at first.
    const QString later = fRoot.filePath(QStringLiteral("later.kvdb"));
    // Builds one configuration section in memory. The password goes in through WritePassword and
    // not as an ordinary string.
    const auto section = [&](const char* iType, const QString& iFile, const QString& iID) {
        const TRef<IConfigValues> values = MakeRef<TConfigStringList>();
        values->WriteString(QStringLiteral("Type"), QString::fromLatin1(iType));
        values->WriteString(QStringLiteral("Filename"), iFile);
        values->WriteString(QStringLiteral("DatabaseID"), iID);
        values->WritePassword(QStringLiteral("AuthPassword"), cAdminPassword);
        return values;
    };
    const TRef<IConfigValuesList> config = MakeRef<TConfigStringListList>();
    config->Add(section("DBLocalSQL", ParseSQLConnectionString(fLibrary.ConnectionString()).Database, fDatabaseID));
    // The ID given here is made up, so the library created later has to be given the same one
    // before it is accepted.
    config->Add(section("KestrovaDBLite", later, QStringLiteral("later-id")));
    const TRef<TDatabaseList> databases = MakeInstanceObject<TDatabaseList>(&Instance(), false);
    databases->SetConfig(config.Get());
    ASSERT_EQ(databases->GetCount(), 2);
    EXPECT_TRUE(Supports<ILocalSQLDBConnection>(databases->GetItem(1).Get()));

    // Returns although one library is missing: the first is connected by then, the second is left
    // in the connecting state.
    databases->ConnectAllSync();
    EXPECT_EQ(databases->GetItem(0)->GetState(), dsConnected);
    EXPECT_EQ(databases->GetItem(1)->GetState(), dsConnecting) << "left to the connect thread";
    EXPECT_TRUE(Logged().contains(QStringLiteral("Error connecting to database Database: File not found.")));

    // The library appears: the connect thread finds it by itself.
    TDBSchemaSetup setup(stSQLite, [later] { return TLocalSQLDBConnection::CreateConnection(later, {}, {}); }, {});
    // The connect thread may try the file at any moment from here on. Its attempt can succeed only
    // once the ID and the password below match the configuration section.
    setup.PerformInitialSetup();
    const TRef<ISQLConnection> raw = TLocalSQLDBConnection::CreateConnection(later, {}, {});
    // Replaces the ID in the new library by the configured one; with any other the ID check would
    // refuse the connection.
    raw->PrepareStatement(QStringLiteral("UPDATE config SET value='later-id' WHERE name='dbid'"))->ExecuteUpdatePrepared();
    const TRef<ISQLPreparedStatement> password =
        raw->PrepareStatement(QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
    password->SetStringByName(QStringLiteral("name"), DB_ADMIN_PASSWORD_CONFIGKEY);
    password->SetStringByName(QStringLiteral("value"), TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
    password->ExecuteUpdatePrepared();
    const TRef<IDatabase> second = databases->GetItem(1);
    // Nothing in the test asks the second database to connect again, so reaching dsConnected
    // proves the background retry.
    ASSERT_TRUE(WaitFor([&] { return second->GetState() == dsConnected; }));
    // Ends the connections before the list and the temporary folder with the library file go away.
    databases->SetActive(false);
}

} // namespace
