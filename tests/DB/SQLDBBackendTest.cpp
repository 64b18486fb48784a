// The SQL back end on SQLite, PostgreSQL and MariaDB: creation and login,
// the request frame with its routes for the configuration, retries on real
// engine conflicts provoked by a second connection, the temporary-table
// pool and the ID batches.

#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DatabaseEnumerationTables.h"
#include "Foundation/EnumHelpers.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/PersistentStorage.h"

#include <QDeadlineTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>

namespace {

// SetUp stores the hash of this password under the administrator's config key and AdminSettings
// logs in with the plain text, so the two must stay in step or AdminBackend() and Scripted() fail
// with EAccessDenied.
const QString cAdminPassword = QStringLiteral("secret");

// Settings for a login as the built-in administrator. Tests pass a different password to provoke a
// refusal, or change AuthData and FTSMode on the returned copy; what is not assigned here keeps
// its default.
TSQLDBBackendSettings AdminSettings(TDBSQLServerType iType, const QString& iPassword = cAdminPassword)
{
    TSQLDBBackendSettings settings;
    settings.ServerType = iType;
    settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, iPassword);
    return settings;
}

// Builds an upload document whose values are all strings. The pairs are set in the order given,
// which matters to the configuration test, where only the first name is written.
TRef<IPersistentObject> Object(std::initializer_list<std::pair<const char*, const char*>> iValues)
{
    const TRef<IPersistentObject> object = CreatePersistentObject();
    for (const auto& [name, value] : iValues)
        object->SetString(QString::fromUtf8(name), QString::fromUtf8(value));
    return object;
}

// Waits up to 30 s for iCondition.
bool WaitFor(const std::function<bool()>& iCondition)
{
    const QDeadlineTimer deadline(30000);
    // The condition is tested before the deadline, so it gets one last chance after the final 5 ms
    // pause. A timeout returns false instead of throwing, which lets the caller go on and release
    // the lock it holds.
    while (!iCondition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

// Reads the first column of the first row, columns counting from 1. A query without a row gives
// -1, so it cannot be mistaken for a count of 0.
int Count(ISQLConnection& iConnection, const QString& iSQL)
{
    const TRef<ISQLResultSet> rows = iConnection.PrepareStatement(iSQL)->ExecuteQueryPrepared();
    return rows->Next() ? rows->GetInt(1) : -1;
}

// Fails the first attempts of a request after its route ran, or works
// with temporary tables on "/temp/..." paths.
class TScriptedBackend final : public TSQLDBBackend
{
    KV_CLASS(TScriptedBackend, TSQLDBBackend)

public:
    using TSQLDBBackend::TSQLDBBackend;
    using TSQLDBBackend::Open;

    // The number of attempts still to fail. Each thrown failure takes one off, and what is left
    // over carries into the next request unless the test sets it again.
    int fFailures = 0;
    TSQLErrorKind fFailureKind = sekOther;
    // The engine's own error entries, a number and a state text such as {0, "40P01"}. With
    // fFailureKind at sekOther, these are the only sign that a failure is a lock conflict.
    QVector<TSQLErrorEntry> fFailureEntries;
    // Counts runs of DispatchRequest, not requests: a request that succeeds at its third try adds
    // 3. Tests reset it between phases.
    int fAttempts = 0;
    // The name of each temporary table handed out, in order and across requests. Tests compare
    // entries by index to see whether a table was reused.
    QStringList fTables;

protected:
    ~TScriptedBackend() override = default;

    // Runs once per attempt. Paths under "/temp/" are handled here and never reach the real
    // routes; all others run their real route first and fail only afterwards, so the failing
    // attempt has already written and a retry is right only if that work was rolled back.
    void DispatchRequest(TRouteContext& ioContext) override
    {
        ++fAttempts;
        const QString& path = ioContext.Request.Document;
        if (path.startsWith(QLatin1String("/temp/"))) {
            // The row is written before the table is acquired, so that a test can tell whether
            // creating a temporary table commits the transaction it runs in.
            if (path.contains(QLatin1String("write")))
                fConnection->PrepareStatement(QStringLiteral("INSERT INTO folders (name) VALUES ('Written')"))
                    ->ExecuteUpdatePrepared();
            // The end of the path chooses the kind: "/temp/fail/write/list" gets a ttkList table,
            // "/temp/ok/release" a ttkKey table.
            const QString table = AcquireTempTable(path.endsWith(QLatin1String("list")) ? ttkList : ttkKey);
            fTables.append(table);
            // One row goes in and the count is sent back. The reply is 1 only if the table was
            // empty when acquired, so this also checks that a reused table is cleared.
            fConnection->PrepareStatement(QStringLiteral("INSERT INTO %1 (idx) VALUES (7)").arg(table))
                ->ExecuteUpdatePrepared();
            ioContext.Reply = MakeRef<TPersistentNumber>(
                Count(*fConnection, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)));
            // Thrown after the table has been filled and the reply set, so the request fails with
            // a table in use. EInvalidRequest is no lock conflict, hence a single attempt.
            if (path.startsWith(QLatin1String("/temp/fail")))
                throw EInvalidRequest(QStringLiteral("failed on purpose"));
            // Only a path with "release" gives the table back by hand. After the others the table
            // is still in use when dispatch returns, and the tests expect the request frame to
            // free it.
            if (path.contains(QLatin1String("release")))
                ReleaseTempTable(table);
            return;
        }
        TSQLDBBackend::DispatchRequest(ioContext);
        if (fFailures > 0) {
            --fFailures;
            // The message carries the attempt number, which shows which attempt's error finally
            // reached the caller.
            throw ESQLDatabaseError(QStringLiteral("failure %1").arg(fAttempts), fFailureKind, fFailureEntries);
        }
    }
};

// Runs each test once per engine. Every test gets a new fixture, with its own database object,
// fake instance with its log, and pause counter, so nothing carries over between tests. Back ends
// are made through Backend() or Scripted(), which replace the retry pause by a counter, and
// requests pass through Request().
class SQLDBBackendTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // Runs before the first fixture is constructed, and so before any fDatabase exists.
    static void SetUpTestSuite() { RegisterDatabaseEnumerationTables(); }

    void SetUp() override
    {
        // The hash is stored, not the password. The route test compares this entry again at its
        // end to prove that no refused request changed it.
        fDatabase.SetConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY, TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));
    }

    TDBSQLServerType ServerType() const { return fDatabase.ServerType(); }

    // Creates a back end on iConnection, or on a new connection to the test database if none is
    // given. Creation includes the login, so a refused user throws from here and callers can wrap
    // the call in EXPECT_THROW.
    TRef<TSQLDBBackend> Backend(const TSQLDBBackendSettings& iSettings, TRef<ISQLConnection> iConnection = {})
    {
        const TRef<TSQLDBBackend> backend =
            TSQLDBBackend::Create(&fInstance, iSettings, iConnection ? iConnection : fDatabase.Open());
        // Replaces the real pause, so retries cost no time. The callback checks that each
        // requested pause lies from 0 up to but not including cRetryPauseLimit, then counts it. It
        // captures the fixture, so a back end must not outlive the test.
        backend->SetRetryWait([this](int iMilliseconds) {
            EXPECT_GE(iMilliseconds, 0);
            EXPECT_LT(iMilliseconds, TSQLDBBackend::cRetryPauseLimit);
            ++fPauses;
        });
        return backend;
    }

    TRef<TSQLDBBackend> AdminBackend() { return Backend(AdminSettings(ServerType())); }

    // Constructs the class directly instead of through Create, so Open has to be called here; the
    // using declaration in TScriptedBackend makes it reachable. Its pause callback only counts.
    TRef<TScriptedBackend> Scripted()
    {
        const TRef<TScriptedBackend> backend =
            MakeInstanceObject<TScriptedBackend>(&fInstance, AdminSettings(ServerType()), fDatabase.Open());
        backend->Open();
        backend->SetRetryWait([this](int) { ++fPauses; });
        return backend;
    }

    // Sends a request through ProcessRequest, so the version check, the permissions, the route,
    // the transaction and the retries all take part. Errors arrive as exceptions.
    static TRef<IPersistentStorage> Request(IDBBackend& iBackend, const QString& iMethod, const QString& iPath,
                                            TRef<IPersistentStorage> iUpload = {}, int iVersion = DBAPIVersion)
    {
        TDBRequest request;
        request.APIVersion = iVersion;
        request.Method = iMethod;
        request.Document = iPath;
        request.UploadDocument = std::move(iUpload);
        return iBackend.ProcessRequest(request, nullptr);
    }

    // True if some entry has both the category and the message start. It searches everything
    // logged since the fixture was built and stops at the first hit, so it cannot tell one entry
    // from several.
    bool Logged(TLogCategory iCategory, const QString& iStart) const
    {
        for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
            if (entry.Category == iCategory && entry.Message.startsWith(iStart))
                return true;
        return false;
    }

    TFakeInstanceData fInstance;
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used in
    // a member initializer.
    TTestLibraryDatabase fDatabase{GetParam().Engine};
    // Atomic because the conflict test runs its request, and with it the pause callback, on
    // another thread.
    std::atomic<int> fPauses{0};
};

// Takes each way to log in, with a near miss beside it: the administrator's password, a user's
// password and a token. The DJ's back end stays open to the end, where it is used to test a
// refused operation.
TEST_P(SQLDBBackendTest, CreationLogsTheUserInAgainstTheDatabase)
{
    const TRef<TSQLDBBackend> admin = AdminBackend();
    EXPECT_EQ(admin->GetSchemaVersion(), DBSchemaVersion);
    EXPECT_EQ(admin->GetAuthInfo().UserName, QStringLiteral("admin"));
    EXPECT_EQ(admin->GetCapabilities(), TEnumSet<TDBCapabilities>::AllValues());
    EXPECT_EQ(admin->GetPermissions()->GetUserLevel(), dbulAdmin);
    // A copy: changing it changes nothing in the back end.
    admin->GetPermissions()->SetUserLevel(dbulReadOnly);
    EXPECT_EQ(admin->GetPermissions()->GetUserLevel(), dbulAdmin);
    EXPECT_TRUE(admin->IsConnectionAlive());

    // A try block instead of EXPECT_THROW, because the text is checked too. An exception of
    // another type leaves the test and fails it.
    try {
        Backend(AdminSettings(ServerType(), QStringLiteral("wrong")));
        ADD_FAILURE() << "a wrong password was accepted";
    } catch (const EAccessDenied& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Access denied"));
    }

    // The permissions are stored as text with the user and read back at login. The level and the
    // station list are both checked, since either could get lost on the way.
    const TRef<TDBPermissions> dj = MakeRef<TDBPermissions>();
    dj->SetUserLevel(dbulDJ);
    dj->SetStations(MakeRef<TStringsAdapter>(QStringList{QStringLiteral("2")}).Get());
    fDatabase.AddUser(QStringLiteral("dj"), QStringLiteral("pw"), dj->AsString());
    TSQLDBBackendSettings settings = AdminSettings(ServerType());
    settings.AuthData = TDBAuthData::NewCredentials(QStringLiteral("dj"), QStringLiteral("pw"));
    const TRef<TSQLDBBackend> byPassword = Backend(settings);
    EXPECT_EQ(byPassword->GetPermissions()->GetUserLevel(), dbulDJ);
    EXPECT_EQ(byPassword->GetPermissions()->GetStations()->ToStringArray(), QStringList{QStringLiteral("2")});
    // Differs from the stored password only in case. A comparison under a collation that ignores
    // case would let it in.
    settings.AuthData.Password = QStringLiteral("PW");
    EXPECT_THROW(Backend(settings), EAccessDenied);

    QString refresh;
    QString token;
    // The token is issued by a separate manager on its own connection, so the back end has to
    // verify it from what the database holds, not from anything it remembers.
    MakeRef<TDBSimpleAuthManager>(nullptr, fDatabase.Open(), QString())
        ->RequestToken(QStringLiteral("dj"), QStringLiteral("pw"), refresh, token);
    settings.AuthData = TDBAuthData::NewToken(token);
    EXPECT_EQ(Backend(settings)->GetAuthInfo().UserName, QStringLiteral("dj"));
    // One extra character at the end must already spoil the token.
    settings.AuthData = TDBAuthData::NewToken(token + u'x');
    EXPECT_THROW(Backend(settings), EAccessDenied);

    // A DJ may not change the configuration.
    try {
        // This refusal is an EDBBackendException with code 403, unlike a failed login, which
        // raises EAccessDenied.
        Request(*byPassword, QStringLiteral("POST"), QStringLiteral("/config"), Object({{"A", "1"}}));
        ADD_FAILURE() << "a DJ changed the configuration";
    } catch (const EDBBackendException& e) {
        EXPECT_EQ(e.Code(), 403);
        EXPECT_EQ(e.Message(), QStringLiteral("You must be Administrator to perform this operation"));
    }
}

TEST_P(SQLDBBackendTest, BeforeTheUserTablesEveryConnectionIsTheAdministrator)
{
    // Only the stored number changes; the tables stay as they are. At version 24 the password is
    // not checked, so "anything" gets in as user 0 with every general permission.
    fDatabase.SetConfigValue(QStringLiteral("schemaversion"), QStringLiteral("24"));
    const TRef<TSQLDBBackend> backend = Backend(AdminSettings(ServerType(), QStringLiteral("anything")));
    EXPECT_EQ(backend->GetSchemaVersion(), 24);
    EXPECT_EQ(backend->GetAuthInfo().UserID, 0);
    EXPECT_EQ(backend->GetPermissions()->GetUserLevel(), dbulAdmin);
    EXPECT_EQ(backend->GetPermissions()->GetGeneralPermissions(), AllDBGeneralPermissions);

    // A missing version is an error and is not taken as an old schema, which would have made the
    // connection an administrator. The password is correct here, so the login cannot be the cause.
    fDatabase.Execute(QStringLiteral("DELETE FROM config WHERE name='schemaversion'"));
    try {
        Backend(AdminSettings(ServerType()));
        ADD_FAILURE() << "created without a schema version";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to retrieve schema version"));
    }
}

TEST_P(SQLDBBackendTest, NativeFullTextOnlyOnPostgreSQLAndTheTrigramHintOnce)
{
    // The hint appears only while the extension is missing, so it is removed first. CASCADE also
    // drops the objects that depend on it, which would otherwise block the DROP.
    if (ServerType() == stPG)
        fDatabase.Execute(QStringLiteral("DROP EXTENSION IF EXISTS pg_trgm CASCADE"));
    TSQLDBBackendSettings settings = AdminSettings(ServerType());
    settings.FTSMode = ftsmSQLNative;
    // Two back ends on the same instance and database: had each creation logged the hint, the
    // count below would be 2 on PostgreSQL.
    const TRef<TSQLDBBackend> first = Backend(settings);
    const TRef<TSQLDBBackend> second = Backend(settings);
    const QString native = QStringLiteral("Native SQL full text search is not supported for this server type.");
    const QString trigram = QStringLiteral("The PostgreSQL extension pg_trgm is not installed.");
    // Counted in a loop of its own because Logged() only tells whether there is an entry, not how
    // many.
    int trigramHints = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Category == lcWarning && entry.Message.startsWith(trigram))
            ++trigramHints;
    if (ServerType() == stPG) {
        EXPECT_EQ(first->GetSettings().FTSMode, ftsmSQLNative);
        EXPECT_FALSE(Logged(lcWarning, native));
        EXPECT_EQ(trigramHints, 1);
    } else {
        // The other engines fall back to ftsmFast with a warning instead of refusing the
        // connection, so GetSettings() gives the mode in effect, not the one asked for.
        EXPECT_EQ(first->GetSettings().FTSMode, ftsmFast);
        EXPECT_EQ(second->GetSettings().FTSMode, ftsmFast);
        EXPECT_TRUE(Logged(lcWarning, native));
        EXPECT_EQ(trigramHints, 0);
    }
}

// What a request raised: the exception's code (0 for one that is no
// EDBBackendException), message and content.
struct TFailure
{
    int Code = 0;
    QString Message;
    QString Content;
    friend bool operator==(const TFailure&, const TFailure&) = default;
};

// GoogleTest finds this operator through the argument's namespace and prints both failures
// readably when a comparison does not hold.
std::ostream& operator<<(std::ostream& ioStream, const TFailure& iFailure)
{
    return ioStream << iFailure.Code << " " << iFailure.Message.toStdString() << " / " << iFailure.Content.toStdString();
}

// Runs iAction and turns what it throws into a value that can be compared. Without an exception
// the result is empty and equals no expected failure, so a request that wrongly succeeds is
// noticed.
std::optional<TFailure> FailureOf(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const EDBBackendException& e) {
        return TFailure{e.Code(), e.Message(), e.Content()};
    } catch (const Exception& e) {
        return TFailure{0, e.Message(), QString()};
    }
    return std::nullopt;
}

// First the requests that must fail, as a table, then the ones that must work, on the same back
// end. That order also shows that a failed request leaves the back end usable.
TEST_P(SQLDBBackendTest, TheFrameAndTheConfigurationRoutes)
{
    const TRef<TSQLDBBackend> backend = AdminBackend();
    const auto request = [&](const char* iMethod, const char* iPath, TRef<IPersistentStorage> iUpload = {},
                             int iVersion = DBAPIVersion) {
        return Request(*backend, QString::fromLatin1(iMethod), QString::fromLatin1(iPath), std::move(iUpload), iVersion);
    };
    const TFailure notFound{404, QStringLiteral("Not found"), QStringLiteral("The requested resource was not found.")};
    // Code 0 here means that the exception has no code of its own, not that a code 0 was sent.
    const TFailure denied{0, QStringLiteral("Access denied"), QString()};
    struct TCase
    {
        const char* Name;
        std::function<void()> Action;
        TFailure Expected;
    };
    // Both version cases use the valid "/ping", so the version alone must stop them. A wrong
    // method on a known path is 404 too, and methods are compared with case. The digest's name is
    // refused in any case and with a trailing blank, since a collation that ignores both would
    // still find its row.
    const TCase cases[] = {
        {"version 0", [&] { request("GET", "/ping", {}, 0); },
         {400, QStringLiteral("Invalid API Version"), QStringLiteral("Invalid API Version 0, supported by this server: 1 to 1")}},
        {"version 2", [&] { request("GET", "/ping", {}, 2); },
         {400, QStringLiteral("Invalid API Version"), QStringLiteral("Invalid API Version 2, supported by this server: 1 to 1")}},
        {"POST /ping", [&] { request("POST", "/ping"); }, notFound},
        {"get /ping", [&] { request("get", "/ping"); }, notFound},
        {"unknown path", [&] { request("GET", "/nothing"); }, notFound},
        {"anchored", [&] { request("GET", "/ping/x"); }, notFound},
        {"DELETE /stations/3/config/x", [&] { request("DELETE", "/stations/3/config/x"); }, notFound},
        {"GET digest", [&] { request("GET", "/config/adminpassword"); }, denied},
        {"GET digest in capitals", [&] { request("GET", "/config/AdminPassword"); }, denied},
        {"POST digest", [&] { request("POST", "/config", Object({{"adminpassword", "0000"}})); }, denied},
        {"POST digest in capitals", [&] { request("POST", "/config", Object({{"ADMINPASSWORD ", "0000"}})); }, denied},
        {"POST without upload", [&] { request("POST", "/config"); },
         {0, QStringLiteral("Missing upload document"), QString()}},
        {"POST of an array", [&] { request("POST", "/config", CreatePersistentArray()); },
         {0, QStringLiteral("Invalid upload document type"), QString()}},
    };
    for (const TCase& c : cases) {
        // Names the case in a failure message, as all cases share the same check line.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FailureOf(c.Action), c.Expected);
    }
    // None of them was retried, and the digest is as it was.
    EXPECT_EQ(fPauses, 0);
    EXPECT_EQ(fDatabase.ConfigValue(DB_ADMIN_PASSWORD_CONFIGKEY), TDBSimpleAuthManager::HashAdminPassword(cAdminPassword));

    EXPECT_EQ(request("GET", "/ping")->AsString()->GetValue(), QStringLiteral("pong"));
    // An unknown name gives an empty string, not 404. A single read therefore cannot tell a
    // missing entry from an empty one; the full list below can.
    EXPECT_EQ(request("GET", "/config/unknown")->AsString()->GetValue(), QString());

    // Only the first name is written; an empty value is stored as such; the
    // same value twice is no error (MariaDB counts no changed row then).
    const TRef<IPersistentStorage> nothing = request("POST", "/config", Object({{"A", "1"}, {"B", "2"}}));
    // The reply to a write is an object of type ptNull, not a null reference, so it may be asked
    // for its type.
    EXPECT_EQ(nothing->GetType(), ptNull);
    request("POST", "/config", Object({{"A", "1"}}));
    request("POST", "/config", Object({{"Empty", ""}}));
    // The name contains a slash, so the read route has to take everything after "/config/" as the
    // name and not just one path segment.
    request("POST", "/config", Object({{"Path/Name", "x/y"}}));
    EXPECT_EQ(request("GET", "/config/A")->AsString()->GetValue(), QStringLiteral("1"));
    EXPECT_EQ(request("GET", "/config/Path/Name")->AsString()->GetValue(), QStringLiteral("x/y"));
    // Receives the number of rows found. Value and count are needed together: "Empty" has one row
    // and "B" has none, though both read as an empty value.
    int rows = 0;
    EXPECT_EQ(fDatabase.ConfigValue(QStringLiteral("A"), &rows), QStringLiteral("1"));
    EXPECT_EQ(rows, 1);
    fDatabase.ConfigValue(QStringLiteral("Empty"), &rows);
    EXPECT_EQ(rows, 1);
    fDatabase.ConfigValue(QStringLiteral("B"), &rows);
    EXPECT_EQ(rows, 0);

    const TRef<IPersistentObject> config = request("GET", "/config")->AsObject();
    // The list leaves the digest out without an error, whereas asking for it by name is refused.
    EXPECT_FALSE(config->HasName(DB_ADMIN_PASSWORD_CONFIGKEY));
    EXPECT_EQ(config->FindString(QStringLiteral("A"), QString()), QStringLiteral("1"));
    EXPECT_EQ(config->FindString(QStringLiteral("schemaversion"), QString()), QString::number(DBSchemaVersion));
    EXPECT_TRUE(config->HasName(QStringLiteral("Empty")));
    EXPECT_EQ(fPauses, 0);
}

TEST_P(SQLDBBackendTest, TemporaryTablesArePooledAndAFailedRequestForgetsItsNewOne)
{
    const TRef<TScriptedBackend> backend = Scripted();
    EXPECT_THROW(Request(*backend, QStringLiteral("GET"), QStringLiteral("/temp/fail")), EInvalidRequest);
    // The failure is no conflict, so there was one attempt, and the table made in it has left the
    // pool.
    EXPECT_EQ(backend->fAttempts, 1);
    EXPECT_TRUE(backend->GetTempTables().isEmpty());

    EXPECT_EQ(Request(*backend, QStringLiteral("GET"), QStringLiteral("/temp/ok"))->AsNumber()->GetIntValue(), 1);
    ASSERT_EQ(backend->fTables.size(), 2);
    // What follows the first eight characters of a table name is a number. It has risen, so the
    // failed request's name was not handed out again.
    const int failed = backend->fTables[0].mid(8).toInt();
    const int created = backend->fTables[1].mid(8).toInt();
    EXPECT_GT(created, failed);
    ASSERT_EQ(backend->GetTempTables().size(), 1);
    EXPECT_TRUE(backend->GetTempTables()[0].Committed);
    // "/temp/ok" never released its table, so the end of the request must have freed it.
    EXPECT_FALSE(backend->GetTempTables()[0].InUse);

    // Reused, emptied first; a failure afterwards keeps the committed table.
    EXPECT_EQ(Request(*backend, QStringLiteral("GET"), QStringLiteral("/temp/ok/release"))->AsNumber()->GetIntValue(), 1);
    // The same name again: the pool gave back the committed table. The reply of 1 just above shows
    // that its old row was gone.
    EXPECT_EQ(backend->fTables[2], backend->fTables[1]);
    EXPECT_THROW(Request(*backend, QStringLiteral("GET"), QStringLiteral("/temp/fail")), EInvalidRequest);
    EXPECT_EQ(backend->fTables[3], backend->fTables[1]);
    ASSERT_EQ(backend->GetTempTables().size(), 1);
    EXPECT_FALSE(backend->GetTempTables()[0].InUse);

    // A list table is another kind; making it leaves the request's
    // transaction whole, so a failure takes back what it wrote before.
    EXPECT_THROW(Request(*backend, QStringLiteral("POST"), QStringLiteral("/temp/fail/write/list")), EInvalidRequest);
    // Counted on a new connection, which sees only committed rows. On MariaDB an ordinary CREATE
    // TABLE commits the open transaction, and the row written before it would then survive the
    // failure.
    EXPECT_EQ(Count(*fDatabase.Open(), QStringLiteral("SELECT COUNT(*) FROM folders WHERE name='Written'")), 0);
    Request(*backend, QStringLiteral("GET"), QStringLiteral("/temp/ok/list"));
    // One table of each kind, as a free key table cannot serve a request for a list table.
    EXPECT_EQ(backend->GetTempTables().size(), 2);
    const TRef<TScriptedBackend> other = Scripted();
    Request(*other, QStringLiteral("GET"), QStringLiteral("/temp/ok"));
    // Another back end's table has a name this one never used, the failed one included.
    EXPECT_FALSE(backend->fTables.contains(other->fTables[0]));
}

TEST_P(SQLDBBackendTest, InjectedLockFailuresAreRetriedUpToTenAttempts)
{
    const TRef<TScriptedBackend> backend = Scripted();
    // Two failures, then success: attempts 1 and 2 write the row and throw, attempt 3 stays. That
    // makes 3 attempts and 2 pauses, one between each pair.
    backend->fFailures = 2;
    backend->fFailureKind = sekRecordLocked;
    EXPECT_EQ(Request(*backend, QStringLiteral("POST"), QStringLiteral("/config"), Object({{"Retried", "yes"}}))->GetType(),
              ptNull);
    EXPECT_EQ(backend->fAttempts, 3);
    EXPECT_EQ(fPauses, 2);
    int rows = 0;
    EXPECT_EQ(fDatabase.ConfigValue(QStringLiteral("Retried"), &rows), QStringLiteral("yes"));
    EXPECT_EQ(rows, 1);

    // An engine's own deadlock code counts too, and ten in a row give the tenth.
    backend->fAttempts = 0;
    fPauses = 0;
    // More than the attempt limit, so the back end has to give up by itself. Ten attempts have
    // nine pauses between them, as none follows the last.
    backend->fFailures = 20;
    backend->fFailureKind = sekOther;
    switch (ServerType()) {
    case stPG:
        backend->fFailureEntries = {{0, QStringLiteral("40P01")}};
        break;
    case stMySQL:
        backend->fFailureEntries = {{1213, QString()}};
        break;
    default:
        // SQLite's extended codes keep the basic code in the low byte: 5 | (2 << 8) is 517, and
        // its low byte 5 means busy. A check for exactly 5 would miss it.
        backend->fFailureEntries = {{5 | (2 << 8), QString()}};
        break;
    }
    const std::optional<TFailure> failure =
        FailureOf([&] { Request(*backend, QStringLiteral("POST"), QStringLiteral("/config"), Object({{"Lost", "x"}})); });
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->Message, QStringLiteral("failure 10"));
    EXPECT_EQ(backend->fAttempts, TSQLDBBackend::cMaxAttempts);
    EXPECT_EQ(fPauses, 9);
    // All ten attempts wrote this row before they failed, so finding none shows that each was
    // rolled back, the last one included.
    fDatabase.ConfigValue(QStringLiteral("Lost"), &rows);
    EXPECT_EQ(rows, 0);

    // Any other error is raised after one attempt.
    backend->fAttempts = 0;
    fPauses = 0;
    // Has to be set anew, since 10 of the 20 failures are left. The kind is still sekOther, so
    // only the entry below decides, and it names no lock conflict.
    backend->fFailures = 1;
    backend->fFailureEntries = {{1, QStringLiteral("42000")}};
    EXPECT_THROW(Request(*backend, QStringLiteral("GET"), QStringLiteral("/ping")), ESQLDatabaseError);
    EXPECT_EQ(backend->fAttempts, 1);
    EXPECT_EQ(fPauses, 0);
}

TEST_P(SQLDBBackendTest, ARealConflictWithAnotherConnectionIsRetried)
{
    // The SQLite case plays both sides on one thread. With BusyTimeout=0 a locked database fails
    // the attempt at once; a wait would be pointless, because the lock is released only in the
    // pause callback after that failure.
    const TRef<TSQLDBBackend> backend =
        ServerType() == stSQLite
            ? Backend(AdminSettings(stSQLite), CreateSQLConnection(fDatabase.ConnectionString() + QStringLiteral(";BusyTimeout=0")))
            : AdminBackend();
    const TRef<ISQLConnection> raw = fDatabase.Open();
    // MariaDB needs a name without a row, because its conflict is over the gap where the row would
    // go. The other engines fight over an existing row.
    const QString name = ServerType() == stMySQL ? QStringLiteral("Missing") : QStringLiteral("Conflict");
    if (ServerType() != stMySQL)
        fDatabase.SetConfigValue(name, QStringLiteral("start"));
    const TRef<IPersistentObject> upload = CreatePersistentObject();
    upload->SetString(name, QStringLiteral("backend"));

    switch (ServerType()) {
    case stSQLite: {
        // The other connection holds the write lock until the back end's
        // first attempt has failed busy.
        raw->PrepareStatement(QStringLiteral("BEGIN IMMEDIATE"))->ExecuteUpdatePrepared();
        // Runs between two attempts on the same thread. Only the first pause commits; a second
        // COMMIT would find no open transaction and raise an error of its own.
        backend->SetRetryWait([&](int) {
            if (++fPauses == 1)
                raw->PrepareStatement(QStringLiteral("COMMIT"))->ExecuteUpdatePrepared();
        });
        Request(*backend, QStringLiteral("POST"), QStringLiteral("/config"), upload);
        break;
    }
    case stPG: {
        // An open serializable update of the row: the back end waits for
        // it, and its commit fails the back end's serializable update (40001).
        raw->BeginTransaction();
        raw->PrepareStatement(QStringLiteral("UPDATE config SET value='raw' WHERE name='Conflict'"))->ExecuteUpdatePrepared();
        // The async policy is essential: a deferred task would not start before get(), and the
        // wait below would run out with no one waiting for the lock.
        auto done = std::async(std::launch::async, [&] { Request(*backend, QStringLiteral("POST"), QStringLiteral("/config"), upload); });
        // EXPECT, not ASSERT: leaving here would destroy the future, whose destructor waits for
        // the task while raw still holds the lock.
        EXPECT_TRUE(WaitFor([&] {
            return Count(fDatabase.Raw(), QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE "
                                                         "wait_event_type='Lock' AND datname=current_database()")) > 0;
        }));
        // Commits only once the back end is seen waiting. An earlier commit could let its update
        // start afterwards and succeed without any conflict.
        raw->CommitTransaction();
        // Waits for the request and rethrows here whatever it raised on the other thread.
        done.get();
        break;
    }
    default: {
        // Both take the gap of the missing name; the other connection, having
        // written more rows, wins the deadlock (1213) and inserts the row first.
        raw->BeginTransaction();
        // InnoDB rolls back the transaction that changed fewer rows. These 20 inserts make the
        // back end the victim, which keeps the outcome the same in each run.
        for (int i = 0; i < 20; ++i)
            raw->PrepareStatement(QStringLiteral("INSERT INTO stations (name) VALUES ('raw %1')").arg(i))->ExecuteUpdatePrepared();
        raw->PrepareStatement(QStringLiteral("SELECT name FROM config WHERE name='Missing'"))->ExecuteQueryPrepared();
        auto done = std::async(std::launch::async, [&] { Request(*backend, QStringLiteral("POST"), QStringLiteral("/config"), upload); });
        EXPECT_TRUE(WaitFor([&] {
            // The pattern matches only a statement that begins with the INSERT, so this query,
            // which merely contains that text, does not count itself.
            return Count(fDatabase.Raw(), QStringLiteral("SELECT COUNT(*) FROM information_schema.processlist "
                                                         "WHERE info LIKE 'INSERT INTO config%'")) > 0;
        }));
        // Closes the circle: the back end's insert already waits for this connection's gap lock,
        // and this insert needs the gap held by the back end. On its retry the back end then finds
        // the row and overwrites 'raw'.
        raw->PrepareStatement(QStringLiteral("INSERT INTO config (name, value) VALUES ('Missing', 'raw')"))->ExecuteUpdatePrepared();
        raw->CommitTransaction();
        done.get();
        break;
    }
    }
    // One failed attempt, not a lock wait that ran out.
    EXPECT_EQ(fPauses, 1);
    int rows = 0;
    EXPECT_EQ(fDatabase.ConfigValue(name, &rows), QStringLiteral("backend"));
    EXPECT_EQ(rows, 1);
    // All rows of the other connection are there, so it was really the back end that lost the
    // deadlock.
    if (ServerType() == stMySQL)
        EXPECT_EQ(Count(fDatabase.Raw(), QStringLiteral("SELECT COUNT(*) FROM stations WHERE name LIKE 'raw %'")), 20);
}

TEST_P(SQLDBBackendTest, UploadedItemsAreTouchedAndAddedToAFolderInBatches)
{
    const TRef<TSQLDBBackend> backend = AdminBackend();
    const TRef<ISQLConnection> connection = backend->GetConnection();
    const TRef<IPersistentArray> ids = CreatePersistentArray();
    // One more than a batch of 500 holds, so both methods have to send a second batch.
    for (int i = 0; i < 501; ++i) {
        const qint64 id =
            connection->PrepareInsertStatement(QStringLiteral("idx"), QStringLiteral("INSERT INTO items (title) VALUES ('t')"))
                ->ExecuteInsert();
        ids->AddString(QString::number(id));
    }
    // Repeats the first ID beyond the batch border. If it were not recognized there, the folder
    // would be given the same item twice.
    ids->AddString(ids->GetItem(0)->AsString()->GetValue());
    const qint64 folder =
        connection->PrepareInsertStatement(QStringLiteral("idx"), QStringLiteral("INSERT INTO folders (name) VALUES ('f')"))
            ->ExecuteInsert();
    // The methods are called directly, without a request around them, so the test supplies the
    // transaction.
    ExecuteInTransaction(*connection, [&] {
        backend->AddItemsToFolder(ids.Get(), static_cast<qint32>(folder));
        backend->TouchItems(ids.Get());
    });
    EXPECT_EQ(Count(fDatabase.Raw(), QStringLiteral("SELECT COUNT(*) FROM item_folders WHERE folder=%1").arg(folder)), 501);
    EXPECT_EQ(Count(fDatabase.Raw(), QStringLiteral("SELECT COUNT(*) FROM items WHERE updated IS NOT NULL")), 501);
}

INSTANTIATE_TEST_SUITE_P(Engines, SQLDBBackendTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

TEST(SQLDBBackendBatchTest, IDsAreCutIntoBatchesOf500AndCountOnce)
{
    const TRef<IPersistentArray> ids = CreatePersistentArray();
    // 1001 IDs give batches of 500, 500 and 1. The two added below are repeats, one as text and
    // one as a number, and must not enlarge the last batch.
    for (int id = 1; id <= 1001; ++id)
        ids->AddString(QString::number(id));
    ids->AddString(QStringLiteral("7"));
    ids->AddNumber(3);
    // Each ID replaces %d in the pattern and the pieces are joined by commas: 1 and 2 become
    // "(1,9),(2,9)". Counting the opening brackets therefore counts the IDs.
    const QStringList batches = TSQLDBBackend::BuildIDBatches(ids.Get(), QStringLiteral("(%d,9)"));
    ASSERT_EQ(batches.size(), 3);
    EXPECT_EQ(batches[0].count(u'(') , 500);
    EXPECT_EQ(batches[1].count(u'('), 500);
    EXPECT_EQ(batches[2], QStringLiteral("(1001,9)"));
    EXPECT_TRUE(batches[0].startsWith(QStringLiteral("(1,9),(2,9),")));
    // No IDs give no batch at all, so a caller looping over the batches sends no statement with an
    // empty list.
    EXPECT_TRUE(TSQLDBBackend::BuildIDBatches(CreatePersistentArray().Get(), QStringLiteral("%d")).isEmpty());

    const TRef<IPersistentArray> bad = CreatePersistentArray();
    bad->AddString(QStringLiteral("1"));
    // The IDs end up inside the SQL text, so each must convert to a number. One bad entry fails
    // the whole call, though a good one stands before it.
    bad->AddString(QStringLiteral("1; DROP TABLE items"));
    EXPECT_THROW(TSQLDBBackend::BuildIDBatches(bad.Get(), QStringLiteral("%d")), EConvertError);
}

TEST(SQLDBBackendBatchTest, RoutesMatchTheWholePathAndNameTheirGroups)
{
    TDBRequest request;
    request.Document = QStringLiteral("/playlists/1/2/3/4");
    QStringList groups;
    ASSERT_TRUE(TSQLDBBackend::MatchRoute(request, QStringLiteral("^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)(/(\\d+))?$"),
                                          groups));
    // The whole match comes first, then one entry per bracket. The optional fifth group and the
    // sixth inside it did not take part, yet they keep their places as empty strings, so a route
    // can read a fixed index.
    EXPECT_EQ(groups, (QStringList{request.Document, QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("4"), QString(), QString()}));
    request.Document = QStringLiteral("/x/playlistlog/stop/y");
    // Without ^ and $ a pattern also matches in the middle of a path, so it is the pattern that
    // must ask for the whole path.
    EXPECT_TRUE(TSQLDBBackend::MatchRoute(request, QStringLiteral("/playlistlog/stop"), groups));
    EXPECT_FALSE(TSQLDBBackend::MatchRoute(request, QStringLiteral("^/playlistlog/stop$"), groups));
    // A failed match clears the groups that the successful one before it had filled.
    EXPECT_TRUE(groups.isEmpty());
}

} // namespace

// Stands outside the unnamed namespace; the class is still visible here because it belongs to the
// same translation unit.
KV_DEFINE_CLASS(TScriptedBackend, [](TClassInfoBuilder<TScriptedBackend>&) {})

TEST(SQLDBBackendBatchTest, UploadIntegersAreWholeFiniteAnd32Bit)
{
    // A missing or null value counts as 0 and blanks around a number are ignored. Text that is no
    // number is a conversion error, while "nan" and "inf" are numbers without a 32-bit value and
    // so range errors. 4294967296 is 2 to the power of 32 and would turn into 0 if it were simply
    // cut to 32 bits.
    const struct
    {
        const char* JSON;
        int Expected; // -1: the conversion error, -2: the range error
    } rows[] = {
        {R"({"V":7})", 7},     {R"({"V":" 12 "})", 12},   {R"({})", 0},          {R"({"V":null})", 0},
        {R"({"V":"x"})", -1},  {R"({"V":"nan"})", -2},    {R"({"V":"inf"})", -2}, {R"({"V":4294967296})", -2},
        {R"({"V":"-2147483648"})", std::numeric_limits<qint32>::min()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.JSON);
        const TRef<IPersistentObject> upload = JSONToPersistentStorage(QString::fromLatin1(row.JSON))->AsObject();
        if (row.Expected == -1)
            EXPECT_THROW(TSQLDBBackend::UploadInteger(*upload, QStringLiteral("V")), EConvertError);
        else if (row.Expected == -2)
            EXPECT_THROW(TSQLDBBackend::UploadInteger(*upload, QStringLiteral("V")), EArgumentOutOfRangeException);
        else
            EXPECT_EQ(TSQLDBBackend::UploadInteger(*upload, QStringLiteral("V")), row.Expected);
    }
    // The same number in a path raises the conversion error, not the range error of an upload.
    EXPECT_THROW(TSQLDBBackend::PathNumber(QStringLiteral("4294967296")), EConvertError);
    EXPECT_EQ(TSQLDBBackend::PathNumber(QStringLiteral("42")), 42);
}
