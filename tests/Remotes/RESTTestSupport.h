#pragma once

// What the tests of the REST remote and of its clients share.

#include "DB/SQL/SQLConnection.h"
#include "DB/Auth/SimpleAuthManager.h"

#include <QString>

// Adds user iName with the password "pw-" + iName (hashed with few rounds,
// which tests can afford) and grants iPermissions in the REST remote's scope.
inline void AddRESTUser(ISQLConnection& iAuthDB, const QString& iName, const QString& iPermissions)
{
    const TStoredPassword password = TSimpleAuthManager::StorePassword(QStringLiteral("pw-") + iName, 10);
    const TRef<ISQLPreparedInsertStatement> insert = iAuthDB.PrepareInsertStatement(
        QStringLiteral("id"), QStringLiteral("INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES (:name, :salt, :hash)"));
    insert->SetStringByName(QStringLiteral("name"), iName);
    insert->SetStringByName(QStringLiteral("salt"), password.Salt);
    insert->SetStringByName(QStringLiteral("hash"), password.Hash);
    const qint64 user = insert->ExecuteInsert();
    const TRef<ISQLPreparedStatement> grant = iAuthDB.PrepareStatement(
        QStringLiteral("INSERT INTO auth_user_scopes (user_id, scope_id, permissions) "
                       "SELECT :user, id, :permissions FROM auth_scopes WHERE name='RESTRemote'"));
    grant->SetIntByName(QStringLiteral("user"), user);
    grant->SetStringByName(QStringLiteral("permissions"), iPermissions);
    grant->ExecuteUpdatePrepared();
}
