#pragma once

// Authentication of users and access tokens for the program's HTTP services.
// Users, groups, scopes and tokens live in a small SQL schema (by default the
// SQLite file "auth.db"); a scope row names the protected service, and what a
// permission means is up to the permission class the service supplies.

#include "Actions/HTTPServerTypes.h"
#include "DB/DBExceptions.h"
#include "DB/Auth/LoginThrottle.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Auth/TokenCache.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <mutex>

// A service's permissions. Union and Intersect leave both operands as they are.
class ISimpleAuthPermissions : public virtual IInterface
{
    KV_INTERFACE_ID("{63FCDD7A-8D0B-4654-978D-951707BBBEAC}")
public:
    virtual QString GetSummary() const = 0;
    // The text kept in the permissions columns.
    virtual QString AsString() const = 0;
    virtual void FromString(const QString& iText) = 0;
    virtual TRef<ISimpleAuthPermissions> Clone() const = 0;
    virtual TRef<ISimpleAuthPermissions> Union(const ISimpleAuthPermissions& iOther) const = 0;
    virtual TRef<ISimpleAuthPermissions> Intersect(const ISimpleAuthPermissions& iOther) const = 0;

protected:
    ~ISimpleAuthPermissions() override = default;
};

struct TAuthInfo
{
    qint64 UserID = 0; // auth_users.id
    QString UserName;
    // A new object for every result; it belongs to the caller.
    TRef<ISimpleAuthPermissions> Permissions;
};

KV_ENUM(TAuthType, int, atToken, atBasic)
using TAuthTypes = TSet<TAuthType>;

// A password as kept in auth_users: pw_salt and pw_hash.
struct TStoredPassword
{
    QString Salt;
    QString Hash;
};

// Receives what went wrong behind a 500 answer, which itself tells the
// client nothing more.
using TAuthErrorReporter = std::function<void(const QString& iMessage)>;
// The current local time.
using TAuthClock = std::function<QDateTime()>;

// Seconds a requested token stays valid.
inline constexpr double cDefaultTokenLifetime = 24 * 60 * 60;
// Seconds a refresh token stays usable after its access token expired.
inline constexpr double cRefreshTokenGrace = 30 * 24 * 60 * 60;
// PBKDF2 rounds for new password hashes; stored hashes keep their own count.
inline constexpr int cPasswordHashIterations = 100000;

// All statements of one manager run under its lock, so one manager serves
// many HTTP server threads over one connection; password hashes are
// computed outside it, so a slow check holds up no other login or token.
class TSimpleAuthManager
{
public:
    // Finds the scope row of iScope, creating it when missing. Raises on
    // database errors. Tokens issued here expire after iTokenLifetime
    // seconds. iReportError (may be empty) gets the details of internal
    // errors; iClock (empty: the system clock) serves expiry and throttling.
    TSimpleAuthManager(TRef<ISQLConnection> iConnection, TRef<ISimpleAuthPermissions> iDefaultPermissions,
                       QString iScope, double iTokenLifetime = cDefaultTokenLifetime,
                       TAuthErrorReporter iReportError = {}, TAuthClock iClock = {});
    virtual ~TSimpleAuthManager() = default;
    TSimpleAuthManager(const TSimpleAuthManager&) = delete;
    TSimpleAuthManager& operator=(const TSimpleAuthManager&) = delete;

    // A connection to the SQLite file iFilename with the authentication
    // schema; an existing file keeps its data.
    static TRef<ISQLConnection> CreateLocalAuthDB(const QString& iFilename);
    // For editors that manage users in transactions of their own.
    TRef<ISQLConnection> CreateDBConnection() const;

    // Issues a token and a refresh token for the user; EAccessDenied
    // ("Access denied") for refused credentials. iPeerAddress as for
    // AuthUserEx.
    virtual void RequestToken(const QString& iUser, const QString& iPassword, QString& oRefreshToken,
                              QString& oToken, const QString& iPeerAddress = QString());
    // False for a wrong password, an unknown user and a user without rights
    // in this scope, and without a check while the name is blocked for the
    // client's address iPeerAddress after repeated failures from there
    // (empty: a caller on this machine without one); database errors raise.
    // The password is hashed outside the lock, and an unknown name (or one
    // whose password is still kept as fast MD5) costs the hash of a dummy,
    // so neither the time taken nor other logins tell which names exist. A password still kept as MD5 is stored anew as
    // PBKDF2 at its first successful check.
    virtual bool AuthUserEx(const QString& iUser, const QString& iPassword, TAuthInfo& oAuthInfo,
                            const QString& iPeerAddress = QString());
    // The base accepts every name.
    virtual bool ValidateUsername(const QString& iUser);

    // Replaces the token pair of iRefreshToken with a new one (the old
    // access token stops working at once); EAccessDenied ("Access denied")
    // for an unknown refresh token and one more than cRefreshTokenGrace past
    // its access token's expiry.
    void RefreshToken(const QString& iRefreshToken, QString& oRefreshToken, QString& oToken);

    // False for an unknown token and for one whose expiry has passed; a
    // token without expiry stays valid. Checks found valid are remembered
    // for a few seconds (TTokenCache), so rows deleted in the database by
    // another program stop a token within TTokenCache::cRecheckInterval.
    bool AuthToken(const QString& iToken, TAuthInfo& oAuthInfo);
    // For editors that change users, rights or tokens: the next check of
    // every token asks the database.
    void ForgetCachedTokens();

    // Answers a POST to iAuthPathPrefix + "/token" (OAuth 2 password and
    // refresh_token grants, read from the body's form fields) and returns
    // true; another grant type is answered 400 "unsupported_grant_type".
    // Any other request is left alone (false), and so is a grant refused for
    // its credentials: the response then holds 403 "Access denied", which
    // the caller's credential check (HTTPAuth) turns into 401. Over plain
    // HTTP only requests from this machine get a token.
    bool HandleOAuth(const THTTPRequestInfo& iRequest, const QString& iAuthPathPrefix, THTTPResponseInfo& oResponse);
    // True when the request carries accepted credentials of an allowed kind;
    // otherwise the response holds the refusal (401 asks for Basic
    // credentials, 403, or 500 on errors); a bearer token is only ever
    // checked as a token. Credentials of either kind (Basic
    // or a bearer token) over plain HTTP are refused (403) unless the
    // request comes from this machine.
    bool HTTPAuth(const THTTPRequestInfo& iRequest, TAuthInfo& oAuthInfo, TAuthTypes iAllowedAuthTypes,
                  THTTPResponseInfo& oResponse);

    // iSize characters drawn uniformly from a secure source out of 58 that
    // cannot be mistaken for one another.
    static QString GetRandomChars(int iSize);

    // What auth_tokens keeps of a token or refresh token (its SHA-256 in hex):
    // a token is shown once when it is made and never read back.
    static QString HashToken(const QString& iToken);

    // The scope row of this manager's service, and the permission set every
    // stored permissions text is read into (a clone of it, never itself).
    qint64 ScopeID() const { return fScopeID; }
    TRef<ISimpleAuthPermissions> CloneDefaultPermissions() const { return fDefaultPermissions->Clone(); }

    // The salt and PBKDF2-HMAC-SHA256 hash to keep for a new password.
    static TStoredPassword StorePassword(const QString& iPassword, int iIterations = cPasswordHashIterations);

protected:
    // The user's own permissions text united with those of their groups in
    // this scope. Called under fDBLock.
    TRef<ISimpleAuthPermissions> EffectivePermissions(qint64 iUserID, const QString& iUserPermissions);
    // Hashes first, then takes fDBLock for the update.
    void RehashPassword(qint64 iUserID, const QString& iPassword);
    QDateTime Now() const;
    qint64 NowMSecs() const;
    // The token response of a new pair.
    static void AnswerTokens(const QString& iToken, const QString& iRefreshToken, THTTPResponseInfo& oResponse);
    void ReportError(const QString& iMessage) const;

    const TRef<ISQLConnection> fConnection;
    const QString fScope;
    // The template every result is cloned from.
    const TRef<ISimpleAuthPermissions> fDefaultPermissions;
    const double fTokenLifetime;
    const TAuthErrorReporter fReportError;
    const TAuthClock fClock;
    qint64 fScopeID = 0;
    std::recursive_mutex fDBLock;
    TLoginThrottle fLoginThrottle;
    TTokenCache fTokenCache;
};
