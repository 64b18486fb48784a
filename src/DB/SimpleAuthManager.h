#pragma once

// Authentication of users and access tokens for the program's HTTP services.
// Users, groups, scopes and tokens live in a small SQL schema (by default the
// SQLite file "auth.db"); a scope row names the protected service, and what a
// permission means is up to the permission class the service supplies.

#include "Actions/HTTPServerTypes.h"
#include "DB/DBExceptions.h"
#include "DB/SQLConnection.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"
#include "Foundation/Set.h"

#include <QString>
#include <QtGlobal>

#include <mutex>

// A service's permissions. Union and Intersect leave both operands as they are.
class ISimpleAuthPermissions : public virtual IInterface
{
    KV_INTERFACE_ID("{FEFEB5FC-143A-4505-B64C-7CD0929CCEEB}")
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

// All statements of one manager run under its lock, so one manager serves
// many HTTP server threads over one connection.
class TSimpleAuthManager
{
public:
    // Finds the scope row of iScope, creating it when missing. Raises on
    // database errors.
    TSimpleAuthManager(TRef<ISQLConnection> iConnection, TRef<ISimpleAuthPermissions> iDefaultPermissions,
                       QString iScope);
    virtual ~TSimpleAuthManager() = default;
    TSimpleAuthManager(const TSimpleAuthManager&) = delete;
    TSimpleAuthManager& operator=(const TSimpleAuthManager&) = delete;

    // A connection to the SQLite file iFilename with the authentication
    // schema; an existing file keeps its data.
    static TRef<ISQLConnection> CreateLocalAuthDB(const QString& iFilename);
    // For editors that manage users in transactions of their own.
    TRef<ISQLConnection> CreateDBConnection() const;

    // Issues a token and a refresh token for the user; EAccessDenied
    // ("Access denied") for refused credentials.
    virtual void RequestToken(const QString& iUser, const QString& iPassword, QString& oRefreshToken,
                              QString& oToken);
    // False for a wrong password, an unknown user and a user without rights
    // in this scope; database errors raise.
    virtual bool AuthUserEx(const QString& iUser, const QString& iPassword, TAuthInfo& oAuthInfo);
    // The base accepts every name.
    virtual bool ValidateUsername(const QString& iUser);

    // False for an unknown token and for one whose expiry has passed.
    bool AuthToken(const QString& iToken, TAuthInfo& oAuthInfo);

    // Answers a POST to iAuthPathPrefix + "/token" (OAuth 2 password grant)
    // and returns true; any other request is left alone (false).
    bool HandleOAuth(const THTTPRequestInfo& iRequest, const QString& iAuthPathPrefix, THTTPResponseInfo& oResponse);
    // True when the request carries accepted credentials of an allowed kind;
    // otherwise the response holds the refusal (401 asks for Basic
    // credentials, 403, or 500 on errors).
    bool HTTPAuth(const THTTPRequestInfo& iRequest, TAuthInfo& oAuthInfo, TAuthTypes iAllowedAuthTypes,
                  THTTPResponseInfo& oResponse);

    // iSize characters drawn uniformly from a secure source out of 58 that
    // cannot be mistaken for one another.
    static QString GetRandomChars(int iSize);

protected:
    // The user's own permissions text united with those of their groups in
    // this scope. Called under fDBLock.
    TRef<ISimpleAuthPermissions> EffectivePermissions(qint64 iUserID, const QString& iUserPermissions);

    const TRef<ISQLConnection> fConnection;
    const QString fScope;
    // The template every result is cloned from.
    const TRef<ISimpleAuthPermissions> fDefaultPermissions;
    qint64 fScopeID = 0;
    std::recursive_mutex fDBLock;
};
