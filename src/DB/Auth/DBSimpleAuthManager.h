#pragma once

// The authentication of a library database's users: the user and token
// tables of the simple authentication manager (scope "", permissions
// TDBPermissions), plus the built-in administrator "admin", who is no row
// there. The administrator's password is kept in the config row
// "adminpassword" as the upper-case hex SHA-1 of its UTF-8 bytes; while
// that row is missing, the deployment's default administrator password
// applies (the local setting "DBAdminPassword"; none is built in, and an
// empty one lets nobody in as "admin"). The digest is compared in constant
// time and never leaves this class, neither in a reply nor in a log.
//
// User names are compared exactly: "Admin" is an ordinary user.

#include "DB/Auth/DBSimpleAuthManagerIntf.h"
#include "DB/Auth/SimpleAuthManager.h"

#include <QString>

class IInstanceData;

// The local setting that holds the default administrator password.
inline const QString cDBAdminPasswordSetting = QStringLiteral("DBAdminPassword");
// That setting's value: the administrator password accepted while the
// database stores none (empty: none is accepted).
QString DBDefaultAdminPassword();

class TDBSimpleAuthManager final : public TRefCounted, public TSimpleAuthManager, public IDBSimpleAuthManager
{
public:
    // Over the library database behind iConnection (schema 25 or later:
    // the user tables must be there). Internal errors of the HTTP answers go
    // to the instance's system log (iInstance may be null).
    TDBSimpleAuthManager(IInstanceData* iInstance, TRef<ISQLConnection> iConnection);
    // The same with the default administrator password given.
    TDBSimpleAuthManager(IInstanceData* iInstance, TRef<ISQLConnection> iConnection, QString iDefaultAdminPassword);

    // False for "admin", true otherwise.
    bool ValidateUsername(const QString& iUser) override;
    // "admin" is checked against the stored digest (or the default) under
    // the same failure throttle as every other name and gets user ID 0 with
    // full permissions; other names go to the base.
    bool AuthUserEx(const QString& iUser, const QString& iPassword, TAuthInfo& oAuthInfo,
                    const QString& iPeerAddress = QString()) override;
    // Clears both outputs; "admin" gets no tokens (EAccessDenied "Access denied").
    void RequestToken(const QString& iUser, const QString& iPassword, QString& oRefreshToken, QString& oToken,
                      const QString& iPeerAddress = QString()) override;
    // EAccessDenied "Access denied" for a wrong old password. Otherwise the
    // new digest replaces the row in one transaction (rolled back and raised
    // again on failure).
    void ChangeAdminPassword(const QString& iOldPassword, const QString& iNewPassword) override;

    // 40 upper-case hex characters.
    static QString HashAdminPassword(const QString& iPassword);
    bool CheckAdminPassword(const QString& iPassword);

    // The factory the setup actions use (TDBSchemaSetup::SetSimpleAuthManagerFactory).
    static TDBSimpleAuthManagerFactory Factory(IInstanceData* iInstance);

protected:
    ~TDBSimpleAuthManager() override = default;

private:
    const QString fDefaultAdminPassword;
};
