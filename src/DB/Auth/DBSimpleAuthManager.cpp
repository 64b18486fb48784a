/*
 * Puts a built-in administrator in front of the inherited user authentication: calls for that name
 * are answered here, the others go on to the base class. Its password is checked against a digest
 * in the config table or, while no row exists, against the default taken at construction. Access
 * to the shared connection is serialized by fDBLock, and failed administrator logins are counted
 * in fLoginThrottle.
 */
#include "DB/Auth/DBSimpleAuthManager.h"

#include "Foundation/TextTools.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "DB/Auth/DBPermissions.h"
#include "DB/DBTypes.h"
#include "Foundation/LocalSettings.h"
#include "logging/SystemLogIntf.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <utility>

namespace {


// The returned function keeps the bare pointer, so the instance must outlive every manager that
// reports through it. The log is fetched anew for each message, and the message is dropped while
// there is none.
TAuthErrorReporter SystemLogReporter(IInstanceData* iInstance)
{
    if (!iInstance)
        return {};
    return [iInstance](const QString& iMessage) {
        if (ISystemLog* log = iInstance->GetSystemLog())
            log->Log(lcError, iMessage);
    };
}

} // namespace

QString DBDefaultAdminPassword()
{
    return GetLocalSetting(cDBAdminPasswordSetting);
}

// The default password is read once per manager, so a changed setting reaches only managers
// created afterwards.
TDBSimpleAuthManager::TDBSimpleAuthManager(IInstanceData* iInstance, TRef<ISQLConnection> iConnection)
    : TDBSimpleAuthManager(iInstance, std::move(iConnection), DBDefaultAdminPassword())
{
}

TDBSimpleAuthManager::TDBSimpleAuthManager(IInstanceData* iInstance, TRef<ISQLConnection> iConnection,
                                           QString iDefaultAdminPassword)
    : TSimpleAuthManager(std::move(iConnection), MakeRef<TDBPermissions>(), QStringLiteral(""), cDefaultTokenLifetime,
                         SystemLogReporter(iInstance))
    , fDefaultAdminPassword(std::move(iDefaultAdminPassword))
{
}

// AuthUserEx handles this name before the base class sees it, so a user row with the same name
// could never log in.
bool TDBSimpleAuthManager::ValidateUsername(const QString& iUser)
{
    return iUser != DB_ADMIN_USER;
}

bool TDBSimpleAuthManager::AuthUserEx(const QString& iUser, const QString& iPassword, TAuthInfo& oAuthInfo,
                                      const QString& iPeerAddress)
{
    if (iUser != DB_ADMIN_USER)
        return TSimpleAuthManager::AuthUserEx(iUser, iPassword, oAuthInfo, iPeerAddress);
    // The block is tested before the password, so during a lockout even the right password fails,
    // and such an attempt is not counted as another failure. oAuthInfo is written only on success.
    if (fLoginThrottle.IsBlocked(iUser, iPeerAddress, Now()))
        return false;
    if (!CheckAdminPassword(iPassword)) {
        fLoginThrottle.RecordFailure(iUser, iPeerAddress, Now());
        return false;
    }
    fLoginThrottle.RecordSuccess(iUser, iPeerAddress);
    oAuthInfo.UserID = 0;
    oAuthInfo.UserName = DB_ADMIN_USER;
    // A default-constructed permission set already carries full rights.
    oAuthInfo.Permissions = MakeRef<TDBPermissions>();
    return true;
}

void TDBSimpleAuthManager::RequestToken(const QString& iUser, const QString& iPassword, QString& oRefreshToken,
                                        QString& oToken, const QString& iPeerAddress)
{
    // Cleared before anything can throw, so a caller that catches the exception holds no tokens
    // from an earlier call.
    oRefreshToken.clear();
    oToken.clear();
    if (iUser == DB_ADMIN_USER)
        throw EAccessDenied(QStringLiteral("Access denied"));
    TSimpleAuthManager::RequestToken(iUser, iPassword, oRefreshToken, oToken, iPeerAddress);
}

QString TDBSimpleAuthManager::HashAdminPassword(const QString& iPassword)
{
    // Upper case matters: CheckAdminPassword compares the digest's characters exactly, so a stored
    // digest in lower case would not match.
    return QString::fromLatin1(QCryptographicHash::hash(iPassword.toUtf8(), QCryptographicHash::Sha1).toHex().toUpper());
}

bool TDBSimpleAuthManager::CheckAdminPassword(const QString& iPassword)
{
    QString stored;
    bool found = false;
    {
        // The lock covers the query and the reading of its row, then ends with this block.
        // ChangeAdminPassword takes the same lock itself after its call to this method has
        // returned.
        std::lock_guard lock(fDBLock);
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name=:name"));
        select->SetStringByName(QStringLiteral("name"), DB_ADMIN_PASSWORD_CONFIGKEY);
        const TRef<ISQLResultSet> row = select->ExecuteQueryPrepared();
        found = row->Next();
        if (found)
            stored = row->GetString(1);
    }
    const QByteArray given = HashAdminPassword(iPassword).toLatin1();
    // The row's existence decides, not its content: a row with an empty value matches no password
    // and does not bring the default back.
    if (found)
        return ConstantTimeEquals(given, stored.toLatin1());
    // No password is built in: without a default setting nobody logs in as
    // the administrator until a password is stored.
    if (fDefaultAdminPassword.isEmpty())
        return false;
    return ConstantTimeEquals(given, HashAdminPassword(fDefaultAdminPassword).toLatin1());
}

void TDBSimpleAuthManager::ChangeAdminPassword(const QString& iOldPassword, const QString& iNewPassword)
{
    if (!CheckAdminPassword(iOldPassword))
        throw EAccessDenied(QStringLiteral("Access denied"));
    const QString digest = HashAdminPassword(iNewPassword);
    std::lock_guard lock(fDBLock);
    // Deleting and inserting works whether or not a row exists, where an update alone would change
    // nothing on a database that still uses the default. The transaction keeps a failed insert
    // from leaving the row deleted, which would put the default password back in force.
    ExecuteInTransaction(*fConnection, [&] {
        const TRef<ISQLPreparedStatement> remove =
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM config WHERE name=:name"));
        remove->SetStringByName(QStringLiteral("name"), DB_ADMIN_PASSWORD_CONFIGKEY);
        remove->ExecuteUpdatePrepared();
        const TRef<ISQLPreparedStatement> insert =
            fConnection->PrepareStatement(QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
        insert->SetStringByName(QStringLiteral("name"), DB_ADMIN_PASSWORD_CONFIGKEY);
        insert->SetStringByName(QStringLiteral("value"), digest);
        insert->ExecuteUpdatePrepared();
    });
}

TDBSimpleAuthManagerFactory TDBSimpleAuthManager::Factory(IInstanceData* iInstance)
{
    // The instance pointer is captured as it is, so the instance must outlive the factory and the
    // managers made by it.
    return [iInstance](const TRef<ISQLConnection>& iConnection) -> TRef<IDBSimpleAuthManager> {
        return MakeRef<TDBSimpleAuthManager>(iInstance, iConnection);
    };
}
