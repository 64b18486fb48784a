/*
 * Checks logins by password or bearer token against a SQL schema, issues and renews token pairs,
 * and answers the HTTP requests that carry them. HandleOAuth leads to RequestToken or RefreshToken
 * and HTTPAuth to AuthToken or AuthUserEx; RequestToken checks its user through AuthUserEx as
 * well. The constructor must have found fScopeID first, since the token, login and group queries
 * are bound to it. These methods share one connection under fDBLock, while the login throttle and
 * the token cache are asked before that lock is taken. Secrets reach the database as digests:
 * PBKDF2 for new passwords, SHA-256 for tokens.
 */
#include "DB/Auth/SimpleAuthManager.h"

#include "DB/DBExceptions.h"
#include "Foundation/TextTools.h"

#include "Foundation/PersistentStorage.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHostAddress>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <chrono>
#include <random>
#include <thread>
#include <utility>

namespace {

// The resource "simpleauth_authdb". Every id column is "$PKEY$", the
// auto-increment primary key of the engine in use.
const char cAuthDBSchema[] = R"sql(
CREATE TABLE auth_scopes (
  id $PKEY$,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR
);
CREATE TABLE auth_clients (
  id $PKEY$,
  name VARCHAR NOT NULL UNIQUE,
  identifier VARCHAR NOT NULL UNIQUE,
  secret VARCHAR,
  redirect_url VARCHAR
);
CREATE TABLE auth_users (
  id $PKEY$,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR,
  pw_salt VARCHAR NOT NULL,
  pw_hash VARCHAR NOT NULL
);
CREATE TABLE auth_user_scopes (
  user_id INT NOT NULL,
  scope_id INT NOT NULL,
  permissions VARCHAR,
  PRIMARY KEY (user_id, scope_id),
  FOREIGN KEY (user_id) REFERENCES auth_users (id),
  FOREIGN KEY (scope_id) REFERENCES auth_scopes (id)
);
CREATE TABLE auth_groups (
  id $PKEY$,
  name VARCHAR NOT NULL UNIQUE,
  description VARCHAR
);
CREATE TABLE auth_group_scopes (
  group_id INT NOT NULL,
  scope_id INT NOT NULL,
  permissions VARCHAR,
  PRIMARY KEY (group_id, scope_id),
  FOREIGN KEY (group_id) REFERENCES auth_groups (id),
  FOREIGN KEY (scope_id) REFERENCES auth_scopes (id)
);
CREATE TABLE auth_group_members (
  group_id INT NOT NULL,
  user_id INT NOT NULL,
  PRIMARY KEY (group_id, user_id),
  FOREIGN KEY (group_id) REFERENCES auth_groups (id),
  FOREIGN KEY (user_id) REFERENCES auth_users (id)
);
CREATE TABLE auth_tokens (
  id $PKEY$,
  user_id INT NOT NULL,
  scope_id INT NOT NULL,
  token VARCHAR NOT NULL,
  refresh_token VARCHAR,
  auth_code VARCHAR,
  permissions VARCHAR,
  created TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
  expires TIMESTAMP,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
);
CREATE TABLE auth_sessions (
  id $PKEY$,
  user_id INT NOT NULL,
  scope_id INT NOT NULL,
  sid VARCHAR NOT NULL,
  expires TIMESTAMP,
  data VARCHAR,
  FOREIGN KEY (user_id, scope_id) REFERENCES auth_user_scopes (user_id, scope_id)
);
CREATE INDEX auth_users_name_idx ON auth_users (name);
CREATE INDEX auth_user_scopes_userid_idx ON auth_user_scopes (user_id);
CREATE INDEX auth_group_members_userid_idx ON auth_group_members (user_id);
CREATE INDEX auth_tokens_scopeid_token_idx ON auth_tokens (scope_id, token);
CREATE INDEX auth_tokens_userid_scopeid_idx ON auth_tokens (user_id, scope_id);
CREATE INDEX auth_tokens_scope_refreshtoken_idx ON auth_tokens (scope_id, refresh_token);
CREATE INDEX auth_sessions_userid_scopeid_idx ON auth_sessions (user_id, scope_id);
CREATE INDEX auth_sessions_sid_idx ON auth_sessions (sid);
)sql";

// No 0, O, I or l: tokens are read and typed by people.
const char cRandomCharAlphabet[] = "123456789abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ";
// sizeof counts the terminating zero of the literal too, hence the 1 taken off.
constexpr int cRandomCharCount = sizeof(cRandomCharAlphabet) - 1;
// 9 digits, 25 small and 24 capital letters. The token length below is worked out from this count,
// so a changed alphabet has to stop the build here.
static_assert(cRandomCharCount == 58);

// 58^22 > 2^128.
constexpr int cTokenLength = 22;
// The salt is hashed as these characters, not decoded to bytes first, so its text in pw_salt must
// stay exactly as drawn.
constexpr int cSaltLength = 22;
// In bytes: one full SHA-256 output, written as 64 hex digits. CheckPassword derives this length
// for stored hashes too, so with another value none of the existing ones would match.
constexpr int cPbkdf2KeyLength = 32;
// Part of every stored PBKDF2 hash, so changing it would turn existing passwords into wrong ones.
// It must hold no '$', at which CheckPassword splits.
const QLatin1String cPbkdf2Scheme("pbkdf2-sha256");

// Five failed logins of one name from one address within a minute block
// that pair for a minute.
constexpr int cMaxLoginFailures = cLoginThrottleFailures;
constexpr double cLoginFailureWindow = cLoginThrottleWindow;
constexpr double cLoginLockout = cLoginThrottleLockout;

// Has no fraction, so an expiry of 12:00:00.900 is kept as 12:00:00 and the token ends up to a
// second early.
const QString cTimestampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Gives the text that replaces "$PKEY$" in the schema. It must contain no semicolon, because the
// schema is split into statements after the replacement.
QString PrimaryKeyDefinition(TSQLEngine iEngine)
{
    // Without a default branch the compiler can warn when an engine is added to the enumeration
    // but not here.
    switch (iEngine) {
    case seSQLite:
        return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case sePostgreSQL:
        return QStringLiteral("SERIAL PRIMARY KEY");
    case seMSSQL:
        return QStringLiteral("INT PRIMARY KEY IDENTITY");
    case seMySQL:
        return QStringLiteral("INT PRIMARY KEY AUTO_INCREMENT");
    }
    // The assertion vanishes in release builds, so the function still needs a value to return
    // after it.
    Q_ASSERT_X(false, "PrimaryKeyDefinition", "unknown engine");
    return QStringLiteral("INTEGER PRIMARY KEY");
}

// Every statement creates only what is missing, so an existing database
// keeps its data.
QStringList AuthDBStatements(TSQLEngine iEngine)
{
    QString schema = QString::fromUtf8(cAuthDBSchema);
    // Carriage returns go first, so that whatever line ends the source was saved with, a single
    // blank is left for each.
    schema.remove(u'\r');
    schema.replace(u'\n', u' ');
    schema.replace(QStringLiteral("$PKEY$"), PrimaryKeyDefinition(iEngine));
    // A table that exists is skipped as a whole: a column added to the schema text does not reach
    // databases created earlier.
    schema.replace(QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE TABLE IF NOT EXISTS"));
    schema.replace(QStringLiteral("CREATE INDEX"), QStringLiteral("CREATE INDEX IF NOT EXISTS"));
    QStringList statements;
    // Every semicolon ends a statement, so none may stand inside a literal in the schema. The text
    // after the last one is blank and is dropped by the test below.
    for (const QString& statement : schema.split(u';'))
        if (!statement.trimmed().isEmpty())
            statements.append(statement);
    return statements;
}


// Returns 64 lower-case hex digits. Salt and password both enter as UTF-8, so names and passwords
// outside ASCII give the same digest on every machine.
QByteArray Pbkdf2Hex(const QString& iSalt, const QString& iPassword, int iIterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, iPassword.toUtf8(), iSalt.toUtf8(),
                                              iIterations, cPbkdf2KeyLength)
        .toHex();
}

// Builds what CheckPassword takes apart again: 100000 rounds give "pbkdf2-sha256$100000$" and 64
// hex digits, 85 characters in all. Keeping the count in the text lets the default change without
// touching stored rows.
QString Pbkdf2StoredHash(const QString& iSalt, const QString& iPassword, int iIterations)
{
    return QString(cPbkdf2Scheme) + u'$' + QString::number(iIterations) + u'$'
           + QString::fromLatin1(Pbkdf2Hex(iSalt, iPassword, iIterations));
}

// Files of older versions keep the hex MD5 of salt and password, in either
// letter case.
bool IsMD5Hash(const QString& iStoredHash)
{
    // Compiled once, at the first call. A PBKDF2 text cannot match, as it is longer and contains
    // '$', so the two formats are told apart by their form alone.
    static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return md5.match(iStoredHash).hasMatch();
}

// The third value tells AuthUserEx to store the password anew, which it can do just then, while it
// has the plain text at hand.
enum class TPasswordCheck { pcWrong, pcRight, pcRightButMD5 };

// pw_hash is "pbkdf2-sha256$<iterations>$<hex>" with pw_salt as salt, or an
// older MD5 hash. Anything else matches no password.
TPasswordCheck CheckPassword(const QString& iSalt, const QString& iStoredHash, const QString& iPassword)
{
    if (IsMD5Hash(iStoredHash)) {
        // Salt and password are joined without a separator: salt "ab" and password "cd" hash as
        // "abcd".
        const QByteArray computed =
            QCryptographicHash::hash((iSalt + iPassword).toUtf8(), QCryptographicHash::Md5).toHex();
        // toHex writes small letters while the stored text may have capitals, so the stored side
        // is lowered before the comparison.
        return ConstantTimeEquals(computed, iStoredHash.toLower().toLatin1()) ? TPasswordCheck::pcRightButMD5
                                                                      : TPasswordCheck::pcWrong;
    }
    // Neither the count nor the hex digits contain '$', so a well-formed text gives exactly three
    // parts. The size is tested first, since parts[0] to parts[2] are read without another check.
    const QStringList parts = iStoredHash.split(u'$');
    if (parts.size() != 3 || parts[0] != cPbkdf2Scheme)
        return TPasswordCheck::pcWrong;
    bool isNumber = false;
    // toInt also reports failure for a number beyond int, so a count such as 3000000000 is refused
    // rather than cut short.
    const int iterations = parts[1].toInt(&isNumber);
    // For a count below 1 Qt derives an empty key, which must not be compared with a row whose
    // digest part is empty as well.
    if (!isNumber || iterations < 1)
        return TPasswordCheck::pcWrong;
    // A hash with fewer rounds than today's default still counts as pcRight, so it is not stored
    // anew; that happens for MD5 alone.
    return ConstantTimeEquals(Pbkdf2Hex(iSalt, iPassword, iterations), parts[2].toLower().toLatin1())
               ? TPasswordCheck::pcRight
               : TPasswordCheck::pcWrong;
}

// Checked in place of a missing user's hash, at the cost of a new password,
// so that an unknown name takes as long as a known one. No password gives
// this digest (it is not one PBKDF2 produced).
const TStoredPassword& DummyPassword()
{
    // The text has to pass every form check in CheckPassword, with three parts, the known scheme
    // and a valid count. Otherwise the check would return early and spend no time on hashing.
    static const TStoredPassword dummy{
        QStringLiteral("kv-unknown-user"),
        QString(cPbkdf2Scheme) + u'$' + QString::number(cPasswordHashIterations) + u'$' + QString(64, u'0')};
    return dummy;
}

// Tokens are kept only as their hash, so a copy of the database lets no one in.
QString TokenHash(const QString& iToken)
{
    // Unsalted on purpose of the look-up: the same token must give the same text, so that SQL and
    // the token cache can find it by equality. The randomness of the token itself does the work of
    // a salt.
    return QString::fromLatin1(QCryptographicHash::hash(iToken.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Over plain HTTP a password or token could be read on the way; only the
// own machine is trusted with that.
bool CredentialsMayPass(const THTTPRequestInfo& iRequest)
{
    // An address that is empty or cannot be parsed is not a loopback address, so such a request is
    // refused unless it came over a secure connection.
    return iRequest.IsSecure || QHostAddress(iRequest.PeerAddress).isLoopback();
}

// Our exceptions give their message as UTF-8 here.
QString ErrorMessage(const std::exception& iError)
{
    return QString::fromUtf8(iError.what());
}

// The client learns nothing of the cause; it goes to the error report.
void AnswerInternalError(THTTPResponseInfo& oResponse)
{
    // Overwrites whatever an earlier step put into the response, so a failure halfway through does
    // not leave another status behind.
    oResponse.StatusCode = 500;
    oResponse.StatusText = QStringLiteral("Internal server error");
    oResponse.ContentText = QStringLiteral("Internal server error");
}

// Also used as an interim answer: after HandleOAuth returns false, HTTPAuth may replace this
// status with 401.
void AnswerAccessDenied(THTTPResponseInfo& oResponse)
{
    oResponse.StatusCode = 403;
    oResponse.ContentText = QStringLiteral("Access denied");
}

void AnswerUnsupportedGrantType(THTTPResponseInfo& oResponse)
{
    oResponse.StatusCode = 400;
    oResponse.ContentType = QStringLiteral("application/json");
    // Clients tell the cases apart by the "error" member, so its value must keep the exact
    // spelling of OAuth 2.
    oResponse.ContentText = CreatePersistentObject()
                                ->SetString(QStringLiteral("error"), QStringLiteral("unsupported_grant_type"))
                                ->SetString(QStringLiteral("error_description"), QStringLiteral("Invalid grant_type"))
                                ->AsJSon(false, false);
}

} // namespace

TSimpleAuthManager::TSimpleAuthManager(TRef<ISQLConnection> iConnection,
                                       TRef<ISimpleAuthPermissions> iDefaultPermissions, QString iScope,
                                       double iTokenLifetime, TAuthErrorReporter iReportError, TAuthClock iClock)
    : fConnection(std::move(iConnection))
    , fScope(std::move(iScope))
    , fDefaultPermissions(std::move(iDefaultPermissions))
    , fTokenLifetime(iTokenLifetime)
    , fReportError(std::move(iReportError))
    , fClock(std::move(iClock))
    , fLoginThrottle(cMaxLoginFailures, cLoginFailureWindow, cLoginLockout)
{
    // Tests the members, because the parameters have been moved from by now.
    Q_ASSERT(fConnection && fDefaultPermissions);
    std::lock_guard lock(fDBLock);
    // Two managers of one scope starting together (two connections of one
    // SQLite file): the one whose read cannot become a write is refused at
    // once, and finds the other's row when it tries again.
    constexpr int cScopeAttempts = 10;
    // Has no end condition: it is left by the return after a finished transaction or by the
    // rethrow in the handler.
    for (int attempt = 1;; ++attempt) {
        try {
            // Look-up and insert share one transaction, and a retry repeats both, so the second
            // round can find a row that was missing in the first.
            ExecuteInTransaction(*fConnection, [this] {
                const TRef<ISQLPreparedStatement> select =
                    fConnection->PrepareStatement(QStringLiteral("SELECT id FROM auth_scopes WHERE name=:name"));
                select->SetStringByName(QStringLiteral("name"), fScope);
                const TRef<ISQLResultSet> scope = select->ExecuteQueryPrepared();
                // The return inside leaves just the lambda; the transaction still has to finish
                // before the constructor returns.
                if (scope->Next()) {
                    fScopeID = scope->GetInt64(1);
                    return;
                }
                const TRef<ISQLPreparedInsertStatement> insert = fConnection->PrepareInsertStatement(
                    QStringLiteral("id"), QStringLiteral("INSERT INTO auth_scopes (name) VALUES (:name)"));
                insert->SetStringByName(QStringLiteral("name"), fScope);
                fScopeID = insert->ExecuteInsert();
            });
            return;
        } catch (const ESQLDatabaseError& error) {
            // Only a locked record is worth waiting for. Other database errors, and the tenth
            // locked attempt, leave the constructor, so no manager exists without its scope row.
            if (error.Kind() != sekRecordLocked || attempt >= cScopeAttempts)
                throw;
            // Waits 20 ms after the first attempt, 40 after the second and 180 after the ninth, so
            // at most 900 ms are slept in all.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
        }
    }
}

// Runs the whole schema on each call, for new and existing files alike, which is why each
// statement must tolerate that its table or index is there.
TRef<ISQLConnection> TSimpleAuthManager::CreateLocalAuthDB(const QString& iFilename)
{
    const TRef<ISQLConnection> connection = CreateSQLConnection(
        QStringLiteral("Database=") + iFilename + QStringLiteral(";") + QStringLiteral("Synchronous=off;")
        + QStringLiteral("SharedCache=False;") + QStringLiteral("LockingMode=Normal;")
        + QStringLiteral("DateTimeFormat=String;") + QStringLiteral("StringFormat=Unicode;")
        + QStringLiteral("DriverID=SQLite"));
    // The order of the schema matters: auth_tokens and auth_sessions refer to auth_user_scopes,
    // which in turn refers to users and scopes, and an index needs its table.
    for (const QString& statement : AuthDBStatements(connection->GetEngine()))
        connection->PrepareStatement(statement)->ExecuteUpdatePrepared();
    return connection;
}

// Statements on the clone do not run under fDBLock. After changes made through it,
// ForgetCachedTokens brings cached tokens up to date.
TRef<ISQLConnection> TSimpleAuthManager::CreateDBConnection() const
{
    return fConnection->Clone();
}

// Checks the password first and takes the lock just for the insert, so hashing does not hold up
// other threads. AuthUserEx is virtual, so a derived class that replaces it decides here too, and
// must fill in UserID.
void TSimpleAuthManager::RequestToken(const QString& iUser, const QString& iPassword, QString& oRefreshToken,
                                      QString& oToken, const QString& iPeerAddress)
{
    TAuthInfo authInfo;
    if (!AuthUserEx(iUser, iPassword, authInfo, iPeerAddress))
        throw EAccessDenied(QStringLiteral("Access denied"));
    const QString token = GetRandomChars(cTokenLength);
    const QString refreshToken = GetRandomChars(cTokenLength);
    // The lifetime is in seconds and may have a fraction: 86400 becomes 86400000 ms, and 0.5
    // becomes 500 ms.
    const QDateTime expires = Now().addMSecs(qRound64(fTokenLifetime * 1000));

    std::lock_guard lock(fDBLock);
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(
        QStringLiteral("INSERT INTO auth_tokens (user_id, scope_id, token, refresh_token, expires) "
                       "VALUES (:user_id, :scope_id, :token, :refresh_token, :expires)"));
    // The pair of user and scope must exist in auth_user_scopes, to which the table's foreign key
    // refers; the join in AuthUserEx has just found it.
    insert->SetIntByName(QStringLiteral("user_id"), authInfo.UserID);
    insert->SetIntByName(QStringLiteral("scope_id"), fScopeID);
    insert->SetStringByName(QStringLiteral("token"), TokenHash(token));
    insert->SetStringByName(QStringLiteral("refresh_token"), TokenHash(refreshToken));
    insert->SetStringByName(QStringLiteral("expires"), expires.toString(cTimestampFormat));
    insert->ExecuteUpdatePrepared();
    // Set after the insert has succeeded, so an exception leaves the caller's strings as they were
    // and no token is handed out that the database lacks.
    oToken = token;
    oRefreshToken = refreshToken;
}

// Works in stages: ask the throttle, read the row under the lock, hash without it, record the
// outcome, then lock again to collect the permissions.
bool TSimpleAuthManager::AuthUserEx(const QString& iUser, const QString& iPassword, TAuthInfo& oAuthInfo,
                                    const QString& iPeerAddress)
{
    // Returns before any query or hashing. The attempt is not recorded as a failure, so trying
    // during a block does not prolong it.
    if (fLoginThrottle.IsBlocked(iUser, iPeerAddress, Now()))
        return false;
    // These copies outlive the block below, which lets the result set and the lock go before the
    // slow hashing starts.
    bool found = false;
    qint64 userID = 0;
    TStoredPassword stored;
    QString userPermissions;
    {
        std::lock_guard lock(fDBLock);
        // The inner join drops a user without a row for this scope, who then looks just like an
        // unknown name. Membership in a group with rights does not replace that row.
        const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
            QStringLiteral("SELECT au.id, au.pw_salt, au.pw_hash, us.permissions FROM auth_users au "
                           "JOIN auth_user_scopes us ON us.user_id=au.id AND us.scope_id=:scope_id "
                           "WHERE au.name=:name"));
        select->SetIntByName(QStringLiteral("scope_id"), fScopeID);
        select->SetStringByName(QStringLiteral("name"), iUser);
        const TRef<ISQLResultSet> user = select->ExecuteQueryPrepared();
        found = user->Next();
        if (found) {
            userID = user->GetInt64(1);
            stored = TStoredPassword{user->GetString(2), user->GetString(3)};
            userPermissions = user->GetString(4);
        }
    }
    // The slow part, outside the lock. An unknown name, and one whose hash
    // is still a fast MD5, costs the dummy's hash too.
    if (!found || IsMD5Hash(stored.Hash))
        static_cast<void>(CheckPassword(DummyPassword().Salt, DummyPassword().Hash, iPassword));
    // The dummy's result is thrown away. An unknown name thus costs one PBKDF2 run, like a user
    // with a PBKDF2 hash, and an MD5 user costs one plus the quick MD5.
    const TPasswordCheck check = found ? CheckPassword(stored.Salt, stored.Hash, iPassword) : TPasswordCheck::pcWrong;
    if (!found || check == TPasswordCheck::pcWrong) {
        // The clock is read again because hashing took time since the first look. Unknown names
        // count as failures as well, so blocking does not give them away.
        fLoginThrottle.RecordFailure(iUser, iPeerAddress, Now());
        return false;
    }
    // Comes before the steps that may raise a database error: the password was right, whatever
    // happens to them.
    fLoginThrottle.RecordSuccess(iUser, iPeerAddress);
    if (check == TPasswordCheck::pcRightButMD5)
        RehashPassword(userID, iPassword);
    oAuthInfo.UserID = userID;
    // The name as the caller gave it, whereas AuthToken reports the one in the row.
    oAuthInfo.UserName = iUser;
    // EffectivePermissions expects the lock to be held. The user's own permissions text dates from
    // the first query, while those of the groups are read now.
    std::lock_guard lock(fDBLock);
    oAuthInfo.Permissions = EffectivePermissions(userID, userPermissions);
    return true;
}

bool TSimpleAuthManager::ValidateUsername(const QString& iUser)
{
    Q_UNUSED(iUser);
    return true;
}

// Overwrites the row in place, so both old tokens stop matching and a refresh token works once. As
// look-up and update share one lock, a second thread with the same token finds no row.
void TSimpleAuthManager::RefreshToken(const QString& iRefreshToken, QString& oRefreshToken, QString& oToken)
{
    const QString token = GetRandomChars(cTokenLength);
    const QString refreshToken = GetRandomChars(cTokenLength);
    const QDateTime now = Now();
    std::lock_guard lock(fDBLock);
    // The join refuses a refresh token whose user no longer has a row for this scope.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT at.id, at.token, at.expires FROM auth_tokens at "
                       "JOIN auth_user_scopes us ON us.user_id=at.user_id AND us.scope_id=at.scope_id "
                       "WHERE at.refresh_token=:refresh_token AND at.scope_id=:scope_id"));
    select->SetStringByName(QStringLiteral("refresh_token"), TokenHash(iRefreshToken));
    select->SetIntByName(QStringLiteral("scope_id"), fScopeID);
    const TRef<ISQLResultSet> row = select->ExecuteQueryPrepared();
    if (iRefreshToken.isEmpty() || !row->Next())
        throw EAccessDenied(QStringLiteral("Access denied"));
    // With an expiry on 1 March at 12:00 the refresh token works until just before 12:00 on 31
    // March; the moment itself is already too late. A row without expiry has no such limit.
    if (!row->IsNull(3) && row->GetDateTime(3).addMSecs(qRound64(cRefreshTokenGrace * 1000)) <= now)
        throw EAccessDenied(QStringLiteral("Access denied"));
    const qint64 id = row->GetInt64(1);
    // Read before the update replaces it, since the cache knows the old access token by this hash.
    const QString oldTokenHash = row->GetString(2);
    const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
        QStringLiteral("UPDATE auth_tokens SET token=:token, refresh_token=:refresh_token, expires=:expires WHERE id=:id"));
    update->SetStringByName(QStringLiteral("token"), TokenHash(token));
    update->SetStringByName(QStringLiteral("refresh_token"), TokenHash(refreshToken));
    update->SetStringByName(QStringLiteral("expires"),
                            now.addMSecs(qRound64(fTokenLifetime * 1000)).toString(cTimestampFormat));
    update->SetIntByName(QStringLiteral("id"), id);
    update->ExecuteUpdatePrepared();
    // AuthToken stores its results under this same lock, so a check that read the old row cannot
    // put it back into the cache after this.
    fTokenCache.Forget(oldTokenHash);
    oToken = token;
    oRefreshToken = refreshToken;
}

// Asks the cache first and goes to the database on a miss. Both ways end with a permissions object
// of the caller's own.
bool TSimpleAuthManager::AuthToken(const QString& iToken, TAuthInfo& oAuthInfo)
{
    const QString hash = TokenHash(iToken);
    // One reading of the clock serves the cache look-up, the expiry test and the new cache entry,
    // so they cannot disagree.
    const qint64 now = NowMSecs();
    if (const std::optional<TCachedToken> cached = fTokenCache.Find(hash, now)) {
        oAuthInfo.UserID = cached->UserID;
        oAuthInfo.UserName = cached->UserName;
        // The cache keeps permissions as text, and each hit reads them into a new clone, so a
        // caller that changes its copy affects no one else.
        oAuthInfo.Permissions = fDefaultPermissions->Clone();
        oAuthInfo.Permissions->FromString(cached->Permissions);
        return true;
    }
    std::lock_guard lock(fDBLock);
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT at.permissions, us.permissions, au.id, au.name, at.expires FROM auth_tokens at "
                       "JOIN auth_user_scopes us ON us.user_id=at.user_id AND us.scope_id=at.scope_id "
                       "JOIN auth_users au ON au.id=at.user_id "
                       "WHERE at.token=:token AND at.scope_id=:scope_id"));
    select->SetStringByName(QStringLiteral("token"), hash);
    select->SetIntByName(QStringLiteral("scope_id"), fScopeID);
    const TRef<ISQLResultSet> token = select->ExecuteQueryPrepared();
    if (!token->Next())
        return false;
    // Rows of older versions have no expiry and stay valid until deleted.
    const qint64 expires = token->IsNull(5) ? 0 : token->GetDateTime(5).toMSecsSinceEpoch();
    // A token is refused from the very millisecond of its expiry. NULL is tested again because
    // expires is 0 in that case and would look long past.
    if (!token->IsNull(5) && expires <= now)
        return false;
    // Columns are numbered from 1 in the order of the SELECT: 3 is the user's id, 4 the name and 2
    // the user's own permissions text for this scope.
    oAuthInfo.UserID = token->GetInt64(3);
    oAuthInfo.UserName = token->GetString(4);
    // The rights of the groups are already merged in here, and this merged text is what gets
    // cached, so a hit needs no group query.
    oAuthInfo.Permissions = EffectivePermissions(oAuthInfo.UserID, token->GetString(2));
    // An expiry at the epoch itself would read as none: it has passed anyway.
    if (token->IsNull(5) || expires != 0)
        fTokenCache.Store(hash, TCachedToken{oAuthInfo.UserID, oAuthInfo.UserName, oAuthInfo.Permissions->AsString(), expires},
                          now);
    return true;
}

void TSimpleAuthManager::ForgetCachedTokens() { fTokenCache.Clear(); }

void TSimpleAuthManager::AnswerTokens(const QString& iToken, const QString& iRefreshToken, THTTPResponseInfo& oResponse)
{
    oResponse.ContentText = CreatePersistentObject()
                                ->SetString(QStringLiteral("access_token"), iToken)
                                ->SetString(QStringLiteral("refresh_token"), iRefreshToken)
                                ->SetString(QStringLiteral("token_type"), QStringLiteral("bearer"))
                                ->AsJSon(false, false);
    oResponse.StatusCode = 200;
    oResponse.ContentType = QStringLiteral("application/json");
}

bool TSimpleAuthManager::HandleOAuth(const THTTPRequestInfo& iRequest, const QString& iAuthPathPrefix,
                                     THTTPResponseInfo& oResponse)
{
    // False here leaves the response untouched, so the caller can pass the request on. Method and
    // path must match exactly, including upper and lower case.
    if (iRequest.Command != QLatin1String("POST") || iRequest.Document != iAuthPathPrefix + QStringLiteral("/token"))
        return false;
    // Tested before the form is read, so a password sent over an open connection is refused even
    // when it is right.
    if (!CredentialsMayPass(iRequest)) {
        AnswerAccessDenied(oResponse);
        return true;
    }
    const QString grantType = iRequest.FormParam(QStringLiteral("grant_type"));
    if (grantType != QLatin1String("password") && grantType != QLatin1String("refresh_token")) {
        // The client's own mistake, answered as OAuth 2 says.
        AnswerUnsupportedGrantType(oResponse);
        return true;
    }
    try {
        QString refreshToken;
        QString token;
        if (grantType == QLatin1String("refresh_token"))
            RefreshToken(iRequest.FormParam(QStringLiteral("refresh_token")), refreshToken, token);
        else
            RequestToken(iRequest.FormParam(QStringLiteral("username")), iRequest.FormParam(QStringLiteral("password")),
                         refreshToken, token, iRequest.PeerAddress);
        // RequestToken and RefreshToken hand back the refresh token first, but AnswerTokens takes
        // the access token first; mixing them up would still compile.
        AnswerTokens(token, refreshToken, oResponse);
    } catch (const EAccessDenied&) {
        // Left to the credential check, which asks for a log-in (401) unless
        // the request carries valid credentials of its own.
        AnswerAccessDenied(oResponse);
        return false;
    } catch (const std::exception& error) {
        // Unlike refused credentials, this falls through to the final return of true: the request
        // has its 500 answer and must not go on to the credential check.
        ReportError(ErrorMessage(error));
        AnswerInternalError(oResponse);
    }
    return true;
}

// Decides first which kind of credentials will be tried, then whether the connection allows it,
// and only then checks them. Every refusal fills the response before false is returned.
bool TSimpleAuthManager::HTTPAuth(const THTTPRequestInfo& iRequest, TAuthInfo& oAuthInfo, TAuthTypes iAllowedAuthTypes,
                                  THTTPResponseInfo& oResponse)
{
    try {
        // A token read on the way is as good as a password: the same rule
        // holds for both.
        const bool hasCredentials = !iRequest.AuthUsername.isEmpty();
        // A bearer token arrives as the password of one reserved user name. A user of that name in
        // the database therefore cannot log in by Basic here.
        const bool isBearer = iRequest.AuthUsername == cBearerAuthUsername;
        const bool triesToken = isBearer && iAllowedAuthTypes.Contains(atToken);
        // A bearer token is never tried as a password: that would cost a
        // password hash per made-up token and mix the two kinds up.
        const bool triesBasic = hasCredentials && !isBearer && iAllowedAuthTypes.Contains(atBasic);
        // Concerns credentials that would really be checked. A request with none, or with a kind
        // that is not allowed, goes on to the refusal at the end.
        if ((triesToken || triesBasic) && !CredentialsMayPass(iRequest)) {
            AnswerAccessDenied(oResponse);
            return false;
        }
        bool authenticated = triesToken && AuthToken(iRequest.AuthPassword, oAuthInfo);
        if (!authenticated && triesBasic)
            authenticated = AuthUserEx(iRequest.AuthUsername, iRequest.AuthPassword, oAuthInfo, iRequest.PeerAddress);
        if (authenticated)
            return true;
        // Depends on what is allowed, not on what was tried: a failed bearer token is also
        // answered 401 where Basic is accepted.
        if (iAllowedAuthTypes.Contains(atBasic)) {
            oResponse.StatusCode = 401;
            oResponse.AuthRealm = fScope;
        } else {
            AnswerAccessDenied(oResponse);
        }
    } catch (const std::exception& error) {
        // Database errors end here as a refusal, so a caller that looks at the result alone does
        // not let the request through.
        ReportError(ErrorMessage(error));
        AnswerInternalError(oResponse);
    }
    return false;
}

QString TSimpleAuthManager::GetRandomChars(int iSize)
{
    // libstdc++'s distribution rejects the surplus values, so every
    // character is exactly as likely.
    std::uniform_int_distribution<int> pick(0, cRandomCharCount - 1);
    // Qt's generator over the operating system's random source, one shared object that may be used
    // from several threads. It cannot be seeded, so its output does not repeat.
    QRandomGenerator& source = *QRandomGenerator::system();
    QString result;
    // A negative size reserves nothing and skips the loop, which gives an empty string.
    result.reserve(qMax(iSize, 0));
    for (int i = 0; i < iSize; ++i)
        result.append(QLatin1Char(cRandomCharAlphabet[pick(source)]));
    return result;
}

QString TSimpleAuthManager::HashToken(const QString& iToken) { return TokenHash(iToken); }

// Draws a new salt on each call, so two users with the same password get different hashes, and
// storing a password again changes both fields.
TStoredPassword TSimpleAuthManager::StorePassword(const QString& iPassword, int iIterations)
{
    Q_ASSERT(iIterations > 0);
    TStoredPassword stored;
    stored.Salt = GetRandomChars(cSaltLength);
    stored.Hash = Pbkdf2StoredHash(stored.Salt, iPassword, iIterations);
    return stored;
}

// Replaces an MD5 hash by one with the default number of rounds. From then on CheckPassword takes
// the PBKDF2 branch for this user.
void TSimpleAuthManager::RehashPassword(qint64 iUserID, const QString& iPassword)
{
    const TStoredPassword stored = StorePassword(iPassword);
    std::lock_guard lock(fDBLock);
    // Salt and hash change in one statement, because a reader that saw the new one beside the old
    // could match no password.
    const TRef<ISQLPreparedStatement> update = fConnection->PrepareStatement(
        QStringLiteral("UPDATE auth_users SET pw_salt=:salt, pw_hash=:hash WHERE id=:id"));
    update->SetStringByName(QStringLiteral("salt"), stored.Salt);
    update->SetStringByName(QStringLiteral("hash"), stored.Hash);
    update->SetIntByName(QStringLiteral("id"), iUserID);
    update->ExecuteUpdatePrepared();
}

// An empty std::function must not be called, hence the test before use.
QDateTime TSimpleAuthManager::Now() const
{
    return fClock ? fClock() : QDateTime::currentDateTime();
}

// Must follow the same clock as Now, which sets the expiries that are compared with this value.
// Milliseconds since the epoch do not depend on the time zone.
qint64 TSimpleAuthManager::NowMSecs() const
{
    // Without a local-time conversion: token checks ask it on every request.
    return fClock ? fClock().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void TSimpleAuthManager::ReportError(const QString& iMessage) const
{
    // Without a reporter the message is dropped, and the client still gets its 500.
    if (fReportError)
        fReportError(iMessage);
}

// Merges the groups among themselves first, then with the user's own rights. With groups A and B
// the result is own united with (A united with B).
TRef<ISimpleAuthPermissions> TSimpleAuthManager::EffectivePermissions(qint64 iUserID, const QString& iUserPermissions)
{
    const TRef<ISimpleAuthPermissions> own = fDefaultPermissions->Clone();
    own->FromString(iUserPermissions);

    // Both joins must hold: the user is a member of the group, and the group has a row for this
    // scope. Rights in other scopes do not count.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT gs.permissions FROM auth_groups g "
                       "JOIN auth_group_scopes gs ON gs.group_id=g.id "
                       "JOIN auth_group_members gm ON gm.group_id=g.id "
                       "WHERE gs.scope_id=:scope_id AND gm.user_id=:user_id"));
    select->SetIntByName(QStringLiteral("scope_id"), fScopeID);
    select->SetIntByName(QStringLiteral("user_id"), iUserID);
    const TRef<ISQLResultSet> groupRows = select->ExecuteQueryPrepared();
    // Stays null until the first group row, which is then taken as it is. This tells a user
    // without groups from one whose groups grant nothing.
    TRef<ISimpleAuthPermissions> groups;
    while (groupRows->Next()) {
        const TRef<ISimpleAuthPermissions> group = fDefaultPermissions->Clone();
        group->FromString(groupRows->GetString(1));
        // Union returns a new object and leaves its operands alone, so the result has to be
        // assigned or the row would be lost.
        groups = groups ? groups->Union(*group) : group;
    }
    return groups ? own->Union(*groups) : own;
}
