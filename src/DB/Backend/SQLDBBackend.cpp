/*
 * Turns requests into SQL over one shared connection: it logs a user in, wraps each request in a
 * transaction, picks a handler by method and path, and repeats the attempt when the engine reports
 * a conflict. Control runs from Create through Open and Authenticate, then per request from
 * DoProcessRequest through DispatchRequest to a handler, which leaves its answer in the route
 * context. Handlers run inside the transaction, so they signal failure by throwing, and the frame
 * then rolls back both the database and the bookkeeping of pooled ID tables. The configuration
 * handlers and the helpers for ID lists and temporary tables are implemented here too.
 */
#include "DB/Backend/SQLDBBackend.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/Auth/DBSimpleAuthManager.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "logging/SystemLogIntf.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <atomic>
#include <cmath>
#include <limits>
#include <utility>

namespace {

QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Names of the pool tables, counted over every back end of the process.
std::atomic<int> gTempTableCounter{0};
// Set before the first PostgreSQL back end checks pg_trgm, so the check
// (and its warning) happens once per process, failing or not.
std::atomic<bool> gTrigramChecked{false};

// These are compared with the request's method letter by letter. A request with "get" would be
// treated as a write by IsolationLevelFor and then match no route.
const QString cGet = QStringLiteral("GET");
const QString cPost = QStringLiteral("POST");
const QString cPut = QStringLiteral("PUT");
const QString cDelete = QStringLiteral("DELETE");

// Whether a configuration name given in a request names the administrator's
// digest: exactly, or as an engine whose collation ignores letter case and
// trailing blanks (MySQL, MariaDB, SQL Server) would compare it.
bool NamesAdminPassword(const QString& iName)
{
    // For example "AdminPassword  " is cut to "AdminPassword" and then equals the key apart from
    // letter case. Leading blanks stay, so a name that starts with a blank is a different name
    // here.
    QString name = iName;
    while (!name.isEmpty() && name.back().isSpace())
        name.chop(1);
    return name.compare(DB_ADMIN_PASSWORD_CONFIGKEY, Qt::CaseInsensitive) == 0;
}

[[noreturn]] void RaiseAccessDenied()
{
    // One text for every refusal, so the caller learns nothing about which check failed. Because
    // the function does not return, callers can use it as a plain guard before code that relies on
    // the check.
    throw EAccessDenied(QStringLiteral("Access denied"));
}

} // namespace

KV_DEFINE_CLASS(TSQLDBBackend, [](TClassInfoBuilder<TSQLDBBackend>& b) {
    b.Implements<IDBBackend>();
    b.Implements<ISQLDBBackend>();
})

TSQLDBBackend::TSQLDBBackend(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings,
                             TRef<ISQLConnection> iConnection)
    : TBaseDBBackend(iInstance)
    , fConnection(std::move(iConnection))
    , fSettings(iSettings)
    , fRetryWait([](int iMilliseconds) { QThread::msleep(static_cast<unsigned long>(iMilliseconds)); })
    , fRetryRandom(QRandomGenerator::system()->generate())
{
    // The pool keeps idle back ends: one that kept the pool as well would
    // keep both alive after the server let go of the pool.
    fSettings.BackendPool.reset();
    // Q_ASSERT is compiled out of release builds, so the test that holds in every build is the one
    // in Create.
    Q_ASSERT(fConnection);
}

TRef<TSQLDBBackend> TSQLDBBackend::Create(IInstanceData* iInstance, const TSQLDBBackendSettings& iSettings,
                                          TRef<ISQLConnection> iConnection)
{
    // Tested before the connection is moved into the new object. Open runs after construction,
    // when virtual calls reach overrides, and if it throws, the local reference is the one that
    // lets go of the half-opened back end.
    if (!iConnection)
        throw EMessage(QStringLiteral("No database connection"));
    const TRef<TSQLDBBackend> backend = MakeInstanceObject<TSQLDBBackend>(iInstance, iSettings, std::move(iConnection));
    backend->Open();
    return backend;
}

void TSQLDBBackend::Open()
{
    // The same level DoProcessRequest puts back after each attempt, so work outside a request
    // finds the connection in one known state.
    fConnection->SetIsolationLevel(ilSerializable);
    {
        // The inner block ends the result set's life before Authenticate sends its own statements
        // over the same connection. The version must be read first because Authenticate branches
        // on it.
        const TRef<ISQLResultSet> row =
            fConnection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='schemaversion'"))
                ->ExecuteQueryPrepared();
        if (!row->Next())
            throw EMessage(QStringLiteral("Unable to retrieve schema version"));
        bool isNumber = false;
        fSchemaVersion = row->GetString(1).trimmed().toInt(&isNumber);
        if (!isNumber)
            fSchemaVersion = 0;
    }
    Authenticate();

    // The mode is changed in fSettings itself, so later readers, GetSettings among them, see the
    // mode in effect and not the one asked for.
    if (fSettings.FTSMode == ftsmSQLNative && !IsPostgreSQL(fSettings.ServerType)) {
        Log(lcWarning, Tr("Native SQL full text search is not supported for this server type."));
        fSettings.FTSMode = ftsmFast;
    }
    // The server type is tested first, so back ends of other engines do not use up the flag.
    // exchange returns the old value in one atomic step, so of several back ends opening at once
    // just one sees false and runs the query.
    if (IsPostgreSQL(fSettings.ServerType) && !gTrigramChecked.exchange(true)) {
        try {
            const TRef<ISQLResultSet> row =
                fConnection->PrepareStatement(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname='pg_trgm'"))
                    ->ExecuteQueryPrepared();
            if (!row->Next())
                Log(lcWarning, Tr("The PostgreSQL extension pg_trgm is not installed. Searches in the database will be "
                                  "slow. Use \"Check indices\" in the database configuration to install it (requires "
                                  "sufficient permissions)."));
        } catch (const Exception&) {
            // Only a hint: the database works without it.
        }
    }
    // Sets the lowest 15 bits: 1 << 15 is 32768, less one gives 32767.
    fCapabilities = TDBCapabilities::FromMask((1u << 15) - 1);
}

// Works from fSettings.AuthData and fSchemaVersion, so both must be set before the call. It fills
// fAuthInfo and fPermissions, which the handlers use for their rights checks.
void TSQLDBBackend::Authenticate()
{
    if (fSchemaVersion < MinDBSchemaVersion_Auth) {
        // No user tables yet: every connection is the administrator.
        fAuthInfo.UserID = 0;
        fAuthInfo.UserName = DB_ADMIN_USER;
        fAuthInfo.Permissions = MakeRef<TDBPermissions>();
    } else {
        // Token checks keep one manager, and with it its token cache, for the
        // back end's life (a reused back end checks a token per caller). A
        // password check gets a new one: a manager counts failed log-ins, and
        // those of one caller must not lock out the next.
        TRef<TDBSimpleAuthManager> manager;
        if (fSettings.AuthData.Method == amToken) {
            if (!fAuthManager)
                fAuthManager = MakeRef<TDBSimpleAuthManager>(Instance(), fConnection);
            manager = fAuthManager;
        } else {
            manager = MakeRef<TDBSimpleAuthManager>(Instance(), fConnection);
        }
        // The manager fills a local, so a refused log-in leaves fAuthInfo as it was.
        TAuthInfo authInfo;
        bool accepted = false;
        switch (fSettings.AuthData.Method) {
        case amCredentials:
            accepted = manager->AuthUserEx(fSettings.AuthData.User, fSettings.AuthData.Password, authInfo);
            break;
        case amToken:
            accepted = manager->AuthToken(fSettings.AuthData.Token, authInfo);
            break;
        default:
            throw Exception(QStringLiteral("Unsupported auth method"));
        }
        if (!accepted)
            RaiseAccessDenied();
        fAuthInfo = authInfo;
    }
    // Null when the log-in brought no permissions or an object without this interface. Both count
    // as a refusal, so handlers can use fPermissions without a null test.
    fPermissions = Query<IDBPermissions>(fAuthInfo.Permissions);
    if (!fPermissions)
        RaiseAccessDenied();
}

void TSQLDBBackend::Reauthenticate(const TDBAuthData& iAuthData)
{
    RunInUpdate([&] {
        // Stored before the call because Authenticate takes its method and credentials from the
        // settings. The schema version is not read again; the one found by Open still decides how
        // the log-in works.
        fSettings.AuthData = iAuthData;
        Authenticate();
    });
}

void TSQLDBBackend::Log(TLogCategory iCategory, const QString& iMessage) const
{
    // Without an instance or a system log the message is dropped silently, so callers need no test
    // of their own.
    if (IInstanceData* instance = Instance())
        if (ISystemLog* log = instance->GetSystemLog())
            log->Log(iCategory, iMessage);
}

TRef<ISQLConnection> TSQLDBBackend::GetConnection()
{
    return fConnection;
}

TRef<IDBPermissions> TSQLDBBackend::GetPermissions()
{
    // Cloning goes through ISimpleAuthPermissions; when the permissions object does not offer that
    // interface the result is null, which callers have to expect.
    const TRef<ISimpleAuthPermissions> permissions = Query<ISimpleAuthPermissions>(fPermissions);
    return permissions ? Query<IDBPermissions>(permissions->Clone()) : TRef<IDBPermissions>();
}

bool TSQLDBBackend::IsConnectionAlive()
{
    bool alive = false;
    RunInUpdate([&] { alive = fConnection->PingServer(); });
    return alive;
}

void TSQLDBBackend::SetRetryWait(TRetryWait iWait)
{
    RunInUpdate([&] { fRetryWait = std::move(iWait); });
}

void TSQLDBBackend::SetRetrySeed(quint32 iSeed)
{
    // The C++ standard fixes the generator's sequence for a seed but not how the distribution maps
    // it, so the pauses for one seed can differ between standard libraries.
    RunInUpdate([&] { fRetryRandom.seed(iSeed); });
}

int TSQLDBBackend::NextRetryPause()
{
    // Both bounds of the distribution are inclusive, hence the minus one: with a limit of 500 the
    // result lies between 0 and 499.
    return std::uniform_int_distribution<int>(0, cRetryPauseLimit - 1)(fRetryRandom);
}

// ---- transactions ----

TSQLIsolationLevel TSQLDBBackend::IsolationLevelFor(const TDBRequest& iRequest) const
{
    // Whatever is not exactly "GET" counts as a write and gets the strictest level, so
    // read-then-write steps such as those in StoreConfigValue cannot interleave unnoticed with
    // another writer.
    if (iRequest.Method != cGet)
        return ilSerializable;
    switch (fSettings.ServerType) {
    // SQL Server holds shared locks to the end of the transaction under repeatable read, while
    // read committed lets them go earlier. In return, two statements of one GET can see different
    // committed states, so a handler must not count on a single snapshot here.
    case stMSSQL:
        return ilReadCommitted;
    case stSQLite:
        return ilSerializable;
    // PostgreSQL and the MySQL family answer the plain reads of a repeatable-read transaction from
    // one snapshot, so a reply put together from several SELECTs is consistent.
    default:
        return ilRepeatableRead;
    }
}

bool TSQLDBBackend::IsRetryableError(const std::exception& iError) const
{
    if (const auto* error = dynamic_cast<const ESQLDatabaseError*>(&iError)) {
        // The connection layer's own classification is enough, whatever the engine. The codes
        // below catch conflicts that arrive with another kind.
        if (error->Kind() == sekRecordLocked)
            return true;
        // An error can carry several entries, and a single matching one makes the whole error
        // retryable.
        for (const TSQLErrorEntry& entry : error->Errors()) {
            switch (fSettings.ServerType) {
            case stPG:
            case stOldPG:
                // PostgreSQL's states for a serialization failure and for a detected deadlock. In
                // both cases the transaction is lost and has to be run again from its start.
                if (entry.SQLState == QLatin1String("40001") || entry.SQLState == QLatin1String("40P01"))
                    return true;
                break;
            case stMSSQL:
                // On SQL Server this number means the transaction was chosen as a deadlock victim.
                // The MySQL branch lists the same number with another meaning, which is why the
                // codes are sorted by server type.
                if (entry.NativeCode == 1205)
                    return true;
                break;
            case stMySQL:
            case stOldMySQL:
                // MySQL's numbers for a deadlock and for a lock wait that timed out.
                if (entry.NativeCode == 1213 || entry.NativeCode == 1205)
                    return true;
                break;
            case stSQLite:
                // SQLite keeps the primary code in the low byte and details above it, so the mask
                // catches the extended codes too: 517 & 0xFF is 5 (busy) and 262 & 0xFF is 6
                // (locked).
                if ((entry.NativeCode & 0xFF) == 5 || (entry.NativeCode & 0xFF) == 6)
                    return true;
                break;
            }
        }
    }
    // Applies to every exception type and server type, so a serialization conflict that is
    // recognisable only by PostgreSQL's wording is still retried.
    return QString::fromUtf8(iError.what()).contains(QLatin1String("as a pivot"));
}

TRef<IPersistentStorage> TSQLDBBackend::DoProcessRequest(const TDBRequest& iRequest,
                                                         IProgressIndicator* iProgressIndicator)
{
    // The route context and fCurrentRequest refer to this copy through all attempts; it lives
    // until the method returns.
    const TDBRequest request = iRequest;
    TRef<IProgressIndicator> progress(iProgressIndicator);
    EnsureProgressIndicator(progress);

    // Checked before the transaction begins, so a wrong version costs no statement and never
    // enters the retry loop. Both limits are themselves accepted.
    if (request.APIVersion < MinDBAPIVersion || request.APIVersion > DBAPIVersion)
        throw EDBBackendException(400,
                                  QStringLiteral("Invalid API Version %1, supported by this server: %2 to %3")
                                      .arg(request.APIVersion)
                                      .arg(MinDBAPIVersion)
                                      .arg(DBAPIVersion),
                                  QStringLiteral("Invalid API Version"));

    bool isNumber = false;
    // " 3 " gives 3, while an empty text, "abc" or a number beyond 32 bits gives 0 and no error.
    qint32 station = request.Station.trimmed().toInt(&isNumber);
    if (!isNumber)
        station = 0;
    const TRef<IStrings> parameters = request.Parameters ? request.Parameters : MakeRef<TStringsAdapter>();

    // Remote requests run under the statement time-out. A back end that
    // served one keeps it: its other requests are the server's own on behalf
    // of the same callers (an access reading the configuration), and
    // switching it off and on again cost two statements a request.
    struct TCurrentRequest
    {
        TSQLDBBackend& Backend;
        bool Limited;
        // Runs on return and on every throw alike. Without it fCurrentRequest would keep pointing
        // at the local copy after the method has ended.
        ~TCurrentRequest() { Backend.fCurrentRequest = nullptr; }
    } current{*this, request.Remote && fSettings.RemoteStatementTimeout > 0};
    fCurrentRequest = &request;
    if (current.Limited)
        fConnection->SetStatementTimeout(fSettings.RemoteStatementTimeout);

    // The loop has no end condition: it is left by the return after a commit or by a throw from
    // the handler below. A handler may therefore run up to cMaxAttempts times, so its effects have
    // to stay inside the transaction or bear repeating.
    for (int attempt = 1;; ++attempt) {
        // Built anew for each attempt, so a reply or path groups left by a failed attempt cannot
        // leak into the next.
        TRouteContext context{request, station, parameters, progress, {}, MakeRef<TPersistentNull>()};
        try {
            // Set before BeginTransaction because the level has to be in force when the
            // transaction starts.
            fConnection->SetIsolationLevel(IsolationLevelFor(request));
            fConnection->BeginTransaction();
            StartTiming();
            DispatchRequest(context);
            LogTiming(QStringLiteral("(rest of request)"));
            // The pool is marked only after the commit has succeeded. The other way round, a
            // failing commit would leave tables marked as kept although the engine had undone
            // their creation.
            fConnection->CommitTransaction();
            CommitTempTables();
            LogTiming(QStringLiteral("commit"));
            fConnection->SetIsolationLevel(ilSerializable);
            return context.Reply;
        } catch (const std::exception& e) {
            try {
                fConnection->RollbackTransaction();
            } catch (const std::exception&) {
                // The attempt's own error is the one to report.
            }
            // Brings the pool list in line with what the rollback left in the session, before
            // another attempt can acquire a table.
            RollbackTempTables();
            fConnection->SetIsolationLevel(ilSerializable);
            // Tested before the retry rule, so a statement that ran into the remote limit is
            // reported as 408 at once, even where the engine's error would also count as
            // retryable. Requests without the limit get the engine's own error.
            if (const auto* engine = dynamic_cast<const ESQLDatabaseError*>(&e);
                engine && current.Limited && IsStatementTimeout(*engine))
                throw EDBRemoteLimitExceeded(408, QStringLiteral("A statement of the remote request took longer than "
                                                                 "%1 ms")
                                                      .arg(fSettings.RemoteStatementTimeout));
            // With ten attempts the tenth failure is passed on, so there are at most nine pauses,
            // together no more than 9 * 499 = 4491 ms. The bare throw keeps the exception's own
            // type for the caller.
            if (!IsRetryableError(e) || attempt >= cMaxAttempts)
                throw;
            // The pause comes after the rollback, so the request's locks are not held while it
            // sleeps.
            fRetryWait(NextRetryPause());
        }
    }
}

// ---- routes ----

const QList<TSQLDBBackend::TRoute>& TSQLDBBackend::Routes()
{
    // Built on first use, which C++ guarantees to happen once even with several threads, and then
    // shared by all back ends. The patterns are compiled here and not per request.
    static const QList<TRoute> routes = [] {
        QList<TRoute> table;
        // A route added without a handler is still found, and DispatchRequest then answers "not
        // implemented" instead of 404.
        const auto add = [&table](const QString& iMethod, const char* iPattern, TRouteHandler iHandler = nullptr) {
            table.append(TRoute{iMethod, QRegularExpression(QString::fromLatin1(iPattern)), iHandler});
        };
        // The database's configuration.
        add(cGet, "^/ping$", &TSQLDBBackend::ServePing);
        add(cGet, "^/config$", &TSQLDBBackend::ServeConfig);
        // The group takes slashes and blanks too: "/config/a/b" asks for the name "a/b".
        add(cGet, "^/config/(.+)$", &TSQLDBBackend::ServeConfigValue);
        add(cPost, "^/config$", &TSQLDBBackend::StoreConfigValue);
        // Stations, storages and sub-playlists.
        add(cGet, "^/stations$", &TSQLDBBackend::ServeStations);
        add(cPost, "^/stations$", &TSQLDBBackend::AddStation);
        add(cPut, "^/stations/(\\d+)$", &TSQLDBBackend::UpdateStation);
        add(cDelete, "^/stations/(\\d+)$", &TSQLDBBackend::DeleteStation);
        add(cGet, "^/stations/(\\d+)/config$", &TSQLDBBackend::ServeStationConfig);
        add(cGet, "^/stations/(\\d+)/config/(.+)$", &TSQLDBBackend::ServeStationConfigValue);
        add(cPut, "^/stations/(\\d+)/config/(.+)$", &TSQLDBBackend::StoreStationConfigValue);
        add(cGet, "^/storages$", &TSQLDBBackend::ServeStorages);
        add(cPost, "^/storages$", &TSQLDBBackend::AddStorage);
        add(cGet, "^/storages/(\\d+)$", &TSQLDBBackend::ServeStorage);
        add(cPut, "^/storages/(\\d+)$", &TSQLDBBackend::UpdateStorage);
        // Unlike the GET and PUT routes above, this one accepts text that is not a number, so the
        // handler has to judge the group itself.
        add(cDelete, "^/storages/(\\S+)$", &TSQLDBBackend::DeleteStorage);
        add(cGet, "^/subplaylists$", &TSQLDBBackend::ServeSubPlaylists);
        add(cPut, "^/subplaylists$", &TSQLDBBackend::StoreSubPlaylists);
        // Folders.
        add(cGet, "^/folders$", &TSQLDBBackend::ServeFolders);
        add(cPost, "^/folders$", &TSQLDBBackend::AddFolder);
        add(cPut, "^/folders/(\\d+)$", &TSQLDBBackend::UpdateFolder);
        add(cDelete, "^/folders/(\\d+)$", &TSQLDBBackend::DeleteFolder);
        add(cGet, "^/folders/(\\S+)/config$", &TSQLDBBackend::ServeFolderConfig);
        add(cPut, "^/folders/(\\d+)/config$", &TSQLDBBackend::StoreFolderConfig);
        add(cPost, "^/folders/(\\d+)/items$", &TSQLDBBackend::ChangeFolderItems);
        // Hour, music and transition templates.
        for (const char* kind : {"hour", "music", "transitions"}) {
            // The kind is written into the pattern and is no group, so in the item and assignment
            // routes group 1 is the number. A handler shared by the three kinds has to take the
            // kind from the path.
            const QString items = QStringLiteral("^/templates/%1/items$").arg(QLatin1String(kind));
            const QString item = QStringLiteral("^/templates/%1/items/(\\d+)$").arg(QLatin1String(kind));
            const QString assignment = QStringLiteral("^/templates/%1/assignment/(\\d+)$").arg(QLatin1String(kind));
            table.append(TRoute{cGet, QRegularExpression(items), &TSQLDBBackend::ServeTemplates});
            table.append(TRoute{cPost, QRegularExpression(items), &TSQLDBBackend::AddTemplate});
            table.append(TRoute{cGet, QRegularExpression(item), &TSQLDBBackend::ServeTemplate});
            table.append(TRoute{cPut, QRegularExpression(item), &TSQLDBBackend::UpdateTemplate});
            table.append(TRoute{cDelete, QRegularExpression(item), &TSQLDBBackend::DeleteTemplate});
            table.append(TRoute{cGet, QRegularExpression(assignment), &TSQLDBBackend::ServeTemplateAssignment});
            table.append(TRoute{cPut, QRegularExpression(assignment), &TSQLDBBackend::StoreTemplateAssignment});
        }
        // Items.
        add(cGet, "^/search$", &TSQLDBBackend::ServeSearch);
        add(cGet, "^/items$", &TSQLDBBackend::ServeItems);
        add(cPost, "^/items$", &TSQLDBBackend::ChangeItems);
        // The number is optional: "/items/" matches as well and leaves group 1 empty, whereas
        // "/items" without the slash belongs to the list route above.
        add(cGet, "^/items/(\\d+)?$", &TSQLDBBackend::ServeItem);
        add(cPut, "^/items/(\\d+)$", &TSQLDBBackend::UpdateItem);
        add(cDelete, "^/items/(\\d+)$", &TSQLDBBackend::DeleteItem);
        add(cGet, "^/items/(\\S+)/folders$", &TSQLDBBackend::ServeItemFolders);
        add(cPut, "^/items/(\\S+)/folders$", &TSQLDBBackend::StoreItemFolders);
        add(cGet, "^/items/(\\S+)/restrictions$", &TSQLDBBackend::ServeItemRestrictions);
        add(cPut, "^/items/(\\S+)/restrictions$", &TSQLDBBackend::StoreItemRestrictions);
        add(cGet, "^/items/(\\S+)/campaigns$", &TSQLDBBackend::ServeItemCampaigns);
        add(cPut, "^/items/(\\S+)/campaigns$", &TSQLDBBackend::StoreItemCampaigns);
        add(cGet, "^/items/(\\d+)/history$", &TSQLDBBackend::ServeItemHistory);
        // Hour playlists.
        add(cGet, "^/playlists$", &TSQLDBBackend::ServePlaylistSummaries);
        add(cPost, "^/playlists$", &TSQLDBBackend::DeletePlaylists);
        // The optional tail makes two groups. "/playlists/1/2/3/4/5" gives "/5" as group 5 and "5"
        // as group 6, and without the tail both are empty, so handlers read the fifth number from
        // group 6.
        add(cGet, "^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)(/(\\d+))?$", &TSQLDBBackend::ServePlaylist);
        add(cPut, "^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)(/(\\d+))?$", &TSQLDBBackend::StorePlaylist);
        add(cPost, "^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)(/(\\d+))?$", &TSQLDBBackend::UpdatePlaylist);
        // Here the fifth number is required and is group 5 itself, without a slash. The pattern
        // above ends after the digits, so it cannot take these longer paths.
        add(cGet, "^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)/(\\d+)/attributes$",
            &TSQLDBBackend::ServePlaylistAttributes);
        add(cPut, "^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)/(\\d+)/attributes$",
            &TSQLDBBackend::StorePlaylistAttributes);
        add(cGet, "^/playlists/(\\d+)/(\\d+)/(\\d+)/(\\d+)/(\\d+)/versioninfo$",
            &TSQLDBBackend::ServePlaylistVersionInfo);
        // Play log, reports and campaigns; the stop route alone matches
        // anywhere in the path.
        add(cGet, "^/playlistlog$", &TSQLDBBackend::ServePlayLog);
        add(cPost, "^/playlistlog/start$", &TSQLDBBackend::StartPlayLogRow);
        add(cPost, "/playlistlog/stop", &TSQLDBBackend::StopPlayLogRow);
        add(cGet, "^/campaigns$", &TSQLDBBackend::ServeCampaignList);
        return table;
    }();
    return routes;
}

// Tests the routes in table order and stops at the first hit, so a broader pattern has to stand
// behind a narrower one of the same method. A known path with an unsuited method ends in the same
// 404 as an unknown path.
void TSQLDBBackend::DispatchRequest(TRouteContext& ioContext)
{
    for (const TRoute& route : Routes()) {
        if (ioContext.Request.Method != route.Method || !MatchRoute(ioContext.Request, route.Pattern, ioContext.Groups))
            continue;
        if (!route.Handler)
            throw EDBNotSupported(QStringLiteral("not implemented"));
        (this->*route.Handler)(ioContext);
        return;
    }
    throw EDBBackendException404(QStringLiteral("The requested resource was not found."));
}

bool TSQLDBBackend::MatchRoute(const TDBRequest& iRequest, const QRegularExpression& iPattern, QStringList& oGroups)
{
    oGroups.clear();
    const QRegularExpressionMatch match = iPattern.match(iRequest.Document);
    if (!match.hasMatch())
        return false;
    // captureCount leaves out the whole match, hence the <=: a pattern with six groups fills seven
    // entries. Groups that took no part are added as empty texts, so the later ones keep their
    // index.
    for (int i = 0; i <= iPattern.captureCount(); ++i)
        oGroups.append(match.captured(i));
    return true;
}

qint32 TSQLDBBackend::PathNumber(const QString& iText)
{
    bool isNumber = false;
    // The routes' \d+ accepts digits of any length, so this is where a number too large is caught:
    // "2147483647" passes and "2147483648" raises the conversion error.
    const qint32 value = iText.toInt(&isNumber);
    if (!isNumber)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(iText));
    return value;
}

qint32 TSQLDBBackend::UploadInteger(const IPersistentObject& iObject, const QString& iName)
{
    return UploadValueInteger(iObject.FindValue(iName).Get(), iName);
}

qint32 TSQLDBBackend::UploadValueInteger(const IPersistentStorage* iValue, const QString& iName)
{
    if (!iValue || iValue->GetType() == ptNull)
        return 0;
    double number = 0;
    if (iValue->GetType() == ptNumber) {
        number = iValue->AsNumber()->GetValue();
    } else {
        // A value that is neither number nor string is judged by its JSON text, so true or an
        // object fails as a non-number.
        const QString text =
            (iValue->GetType() == ptString ? iValue->AsString()->GetValue() : iValue->AsJSon(false, false)).trimmed();
        bool isNumber = false;
        number = text.toDouble(&isNumber);
        if (!isNumber)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    }
    if (!std::isfinite(number) || number < std::numeric_limits<qint32>::min() ||
        number > std::numeric_limits<qint32>::max())
        throw EArgumentOutOfRangeException(QStringLiteral("%1 is out of range").arg(iName));
    // Cuts towards zero: 3.9 becomes 3 and -3.9 becomes -3. A text like "1e3" arrives here as
    // 1000.
    return static_cast<qint32>(number);
}

bool TSQLDBBackend::MatchRoute(const TDBRequest& iRequest, const QString& iPattern, QStringList& oGroups)
{
    return MatchRoute(iRequest, QRegularExpression(iPattern), oGroups);
}

void TSQLDBBackend::RequireUploadDocument(const TDBRequest& iRequest, TPersistentType iType)
{
    if (!iRequest.UploadDocument)
        throw EInvalidRequest(QStringLiteral("Missing upload document"));
    if (iRequest.UploadDocument->GetType() != iType)
        throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
}

void TSQLDBBackend::ServePing(TRouteContext& ioContext)
{
    // The route itself sends no SQL, but DoProcessRequest still begins and commits a transaction
    // around it, so a "pong" also shows that the connection answers.
    ioContext.Reply = MakeRef<TPersistentString>(QStringLiteral("pong"));
}

void TSQLDBBackend::ServeConfig(TRouteContext& ioContext)
{
    const TRef<IPersistentObject> reply = CreatePersistentObject();
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(QStringLiteral("SELECT name, value FROM config"))->ExecuteQueryPrepared();
    while (rows->Next()) {
        const QString name = rows->GetString(1);
        // The row is left out here and not in the SQL, so the result does not depend on how the
        // engine compares names.
        if (!NamesAdminPassword(name))
            reply->SetString(name, rows->GetString(2));
    }
    ioContext.Reply = reply;
}

void TSQLDBBackend::ServeConfigValue(TRouteContext& ioContext)
{
    const QString name = ioContext.Groups.value(1);
    // Refuses the recognisable spellings before a query is sent; the test on the rows below covers
    // what only the engine's collation considers equal.
    if (NamesAdminPassword(name))
        RaiseAccessDenied();
    const TRef<ISQLPreparedStatement> select =
        fConnection->PrepareStatement(QStringLiteral("SELECT name, value FROM config WHERE name=:name"));
    select->SetStringByName(QStringLiteral("name"), name);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    QString value;
    bool found = false;
    while (rows->Next()) {
        // The engine's collation decides what matches: never hand out the
        // administrator's row, whatever the name looked like.
        if (rows->GetString(1) == DB_ADMIN_PASSWORD_CONFIGKEY)
            RaiseAccessDenied();
        // Under a tolerant collation several rows can match. The first one supplies the value, but
        // the loop goes on so that every row is held against the administrator's key. Without a
        // row the reply is an empty string, not a 404.
        if (!found)
            value = rows->GetString(2);
        found = true;
    }
    ioContext.Reply = MakeRef<TPersistentString>(value);
}

void TSQLDBBackend::StoreConfigValue(TRouteContext& ioContext)
{
    // Comes before the upload is looked at, so a caller without administrator rights learns
    // nothing about the document's form.
    fPermissions->RequireUserLevel(QString(), dbulAdmin, QString());
    RequireUploadDocument(ioContext.Request, ptObject);
    const TRef<IPersistentObject> upload = ioContext.Request.UploadDocument->AsObject();
    const QStringList names = upload->GetNamesArray();
    if (names.isEmpty())
        throw EInvalidRequest(QStringLiteral("Missing configuration name"));
    // One request stores one value: further members of the uploaded object are ignored.
    const QString name = names.first();
    const TRef<IPersistentStorage> item = upload->GetValue(name);
    if (!item || item->GetType() != ptString)
        throw EInvalidRequest(QStringLiteral("Invalid upload document type"));
    const QString value = item->AsString()->GetValue();
    if (NamesAdminPassword(name))
        RaiseAccessDenied();

    // Which rows the engine takes the name for: the administrator's is
    // never written, and an existing row is updated even where the engine
    // counts only changed rows (MySQL, MariaDB).
    bool exists = false;
    {
        // The block lets go of the result set before the same table is written.
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT name FROM config WHERE name=:name"));
        select->SetStringByName(QStringLiteral("name"), name);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        while (rows->Next()) {
            if (rows->GetString(1) == DB_ADMIN_PASSWORD_CONFIGKEY)
                RaiseAccessDenied();
            exists = true;
        }
    }
    // The UPDATE uses the same comparison as the SELECT above, so under a tolerant collation it
    // changes each row the name matched and keeps the stored spelling of the name.
    if (exists) {
        const TRef<ISQLPreparedStatement> update =
            fConnection->PrepareStatement(QStringLiteral("UPDATE config SET value=:value WHERE name=:name"));
        update->SetStringByName(QStringLiteral("value"), value);
        update->SetStringByName(QStringLiteral("name"), name);
        update->ExecuteUpdatePrepared();
    } else {
        const TRef<ISQLPreparedStatement> insert =
            fConnection->PrepareStatement(QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
        insert->SetStringByName(QStringLiteral("name"), name);
        insert->SetStringByName(QStringLiteral("value"), value);
        insert->ExecuteUpdatePrepared();
    }
    // A new row the engine would take for the administrator's.
    const TRef<ISQLPreparedStatement> check =
        fConnection->PrepareStatement(QStringLiteral("SELECT name FROM config WHERE name=:name"));
    // This matters when no administrator row exists yet, because the first SELECT then has nothing
    // to find. An engine that ignores accents would return a new "ádminpassword" for the key; the
    // throw makes DoProcessRequest roll that insert back.
    check->SetStringByName(QStringLiteral("name"), DB_ADMIN_PASSWORD_CONFIGKEY);
    const TRef<ISQLResultSet> rows = check->ExecuteQueryPrepared();
    while (rows->Next())
        if (rows->GetString(1) != DB_ADMIN_PASSWORD_CONFIGKEY)
            RaiseAccessDenied();
}

// ---- temporary tables ----

QString TSQLDBBackend::AcquireTempTable(TTempTableKind iKind)
{
    // SQLite has no TRUNCATE statement, and MySQL lists it among those that commit implicitly,
    // which would end the request's transaction early. Those engines empty the table with DELETE.
    const bool truncates = IsPostgreSQL(fSettings.ServerType) || fSettings.ServerType == stMSSQL;
    for (TTempTableInfo& table : fTempTables) {
        if (table.Kind != iKind || table.InUse)
            continue;
        fConnection
            ->PrepareStatement((truncates ? QStringLiteral("TRUNCATE TABLE ") : QStringLiteral("DELETE FROM "))
                               + table.Name)
            ->ExecuteUpdatePrepared();
        // Set only once the table has been emptied, so a failing statement leaves the entry free.
        table.InUse = true;
        return table.Name;
    }
    // The increment is atomic, so back ends on different threads draw different numbers. A number
    // is used up even if the CREATE then fails.
    const int number = ++gTempTableCounter;
    const bool mssql = fSettings.ServerType == stMSSQL;
    // On SQL Server the leading # is what makes a table temporary and private to the session, so
    // the word TEMPORARY is left out there. Number 7 gives "#temppool7" there and "temppool7"
    // elsewhere.
    const QString name = (mssql ? QStringLiteral("#temppool") : QStringLiteral("temppool")) + QString::number(number);
    const QString create = QStringLiteral("CREATE ") + (mssql ? QString() : QStringLiteral("TEMPORARY "))
                           + QStringLiteral("TABLE ") + name;
    switch (iKind) {
    case ttkList:
        if (IsMySQL(fSettings.ServerType)) {
            // The index comes with the table: a CREATE INDEX, unlike the
            // temporary table's own CREATE, commits the request's
            // transaction on MariaDB.
            fConnection->PrepareStatement(create + QStringLiteral(" (idx INT, INDEX ") + name
                                          + QStringLiteral("_idx (idx))"))
                ->ExecuteUpdatePrepared();
            break;
        }
        fConnection->PrepareStatement(create + QStringLiteral(" (idx INT)"))->ExecuteUpdatePrepared();
        // The index name drops the #, as in "temppool7_idx", while the table after ON keeps it.
        fConnection
            ->PrepareStatement(QStringLiteral("CREATE INDEX ") + QString(name).remove(u'#') + QStringLiteral("_idx ON ")
                               + name + QStringLiteral(" (idx)"))
            ->ExecuteUpdatePrepared();
        break;
    case ttkKey:
        // The primary key refuses a repeated ID, so whoever fills this kind has to remove
        // duplicates first.
        fConnection->PrepareStatement(create + QStringLiteral(" (idx INT PRIMARY KEY)"))->ExecuteUpdatePrepared();
        break;
    case ttkDict:
        fConnection->PrepareStatement(create + QStringLiteral(" (idx INT PRIMARY KEY, requested INT)"))
            ->ExecuteUpdatePrepared();
        break;
    }
    // Listed only after its statements have succeeded. It starts as in use and not committed,
    // because a rollback of the current transaction takes the table away again.
    fTempTables.append(TTempTableInfo{name, iKind, true, false});
    return name;
}

void TSQLDBBackend::ReleaseTempTable(const QString& iName)
{
    for (TTempTableInfo& table : fTempTables)
        if (table.Name == iName) {
            // The rows stay until the table is acquired again, since emptying happens there. A
            // name not in the pool is ignored.
            table.InUse = false;
            return;
        }
}

void TSQLDBBackend::CommitTempTables()
{
    for (TTempTableInfo& table : fTempTables) {
        // Also frees tables a handler never released, so a use cannot extend past the request's
        // end.
        table.Committed = true;
        table.InUse = false;
    }
}

void TSQLDBBackend::RollbackTempTables()
{
    // Runs from the back because removeAt moves later entries down; going forward would skip the
    // entry after each removed one.
    for (qsizetype i = fTempTables.size() - 1; i >= 0; --i) {
        if (fTempTables[i].Committed)
            fTempTables[i].InUse = false;
        else
            fTempTables.removeAt(i);
    }
}

// ---- ID lists ----

QStringList TSQLDBBackend::BuildIDBatches(const IPersistentStorage* iUploaded, const QString& iFormat)
{
    // For example [5, "7", 5] with the format "(%d,3)" gives one batch, "(5,3),(7,3)". With 1001
    // different IDs there are three batches of 500, 500 and 1.
    QStringList batches;
    if (!iUploaded)
        return batches;
    const TRef<IPersistentArray> ids = iUploaded->AsArray();
    QSet<qint64> seen;
    QStringList batch;
    for (int i = 0; i < ids->GetCount(); ++i) {
        const TRef<IPersistentStorage> item = ids->GetItem(i);
        qint64 id = 0;
        if (item->GetType() == ptNumber) {
            const double number = item->AsNumber()->GetValue();
            id = static_cast<qint64>(number);
            // Converting back shows whether a fraction was lost: 3.5 becomes 3, differs from the
            // original and is refused, while 3.0 passes.
            if (static_cast<double>(id) != number)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(number));
        } else {
            const QString text = item->GetType() == ptString ? item->AsString()->GetValue() : item->AsJSon(false, false);
            bool isNumber = false;
            id = text.trimmed().toInt(&isNumber);
            if (!isNumber)
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
        }
        // Texts were already held to 32 bits by toInt, so this limit matters for IDs that came as
        // numbers.
        if (id < std::numeric_limits<qint32>::min() || id > std::numeric_limits<qint32>::max())
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(id));
        // Compared as integers, so 7 and "7" count as the same ID.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        // By now the ID is a checked integer, so only digits and perhaps a minus sign go into the
        // SQL text; callers rely on this when they splice the batches in.
        batch.append(QString(iFormat).replace(QLatin1String("%d"), QString::number(id)));
        if (batch.size() == cIDBatchSize) {
            batches.append(batch.join(u','));
            batch.clear();
        }
    }
    // Adds the last, shorter batch. An empty array gives no batch at all, so callers looping over
    // the result send no statement and never build an empty IN () or VALUES list.
    if (!batch.isEmpty())
        batches.append(batch.join(u','));
    return batches;
}

void TSQLDBBackend::TouchItems(const IPersistentStorage* iUploaded)
{
    // Taken once before the loop, so all batches of one call store the same time.
    const TDateTime now = TDateTime::Now();
    for (const QString& batch : BuildIDBatches(iUploaded, QStringLiteral("%d"))) {
        const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
            QStringLiteral("UPDATE items SET updated=:updated WHERE idx IN (") + batch + u')');
        update->SetTimestampByName(QStringLiteral("updated"), now);
        update->ExecuteUpdatePrepared();
    }
}

void TSQLDBBackend::AddItemsToFolder(const IPersistentStorage* iUploaded, qint32 iFolder)
{
    // For folder 12 the format is "(%d,12)", so each batch is a ready list of rows for one INSERT.
    // Repeats within the upload are dropped, but rows already in the folder are not looked for, so
    // the caller has to allow for them.
    const QString format = QStringLiteral("(%d,") + QString::number(iFolder) + u')';
    for (const QString& batch : BuildIDBatches(iUploaded, format))
        fConnection->PrepareStatement(QStringLiteral("INSERT INTO item_folders (item, folder) VALUES ") + batch)
            ->ExecuteUpdatePrepared();
}
