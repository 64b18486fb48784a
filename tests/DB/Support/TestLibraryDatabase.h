#pragma once

// A fresh library database of the current schema on one test engine, made
// by the setup action, with helpers for the rows the authentication reads.

#include "DB/Auth/DBSimpleAuthManager.h"
#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "DB/Schema/DBSchemaSetup.h"
#include "DB/Auth/SimpleAuthManager.h"
#include "DB/Support/TestDatabases.h"

#include <QString>

#include <memory>
#include <ostream>

// Readable failures of texts and lists.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

inline void PrintTo(const QStringList& iTexts, std::ostream* oStream)
{
    *oStream << '[' << iTexts.join(QStringLiteral(" | ")).toStdString() << ']';
}

class TTestLibraryDatabase
{
public:
    explicit TTestLibraryDatabase(TSQLEngine iEngine)
        : fDatabase(std::make_unique<TTestDatabase>(iEngine))
        , fServerType(DBSQLServerTypeOfEngine(iEngine))
    {
        const QString connectionString = fDatabase->ConnectionString();
        TDBSchemaSetup setup(fServerType, [connectionString] { return CreateSQLConnection(connectionString); }, {});
        setup.PerformInitialSetup();
        fConnection = fDatabase->Open();
    }

    TSQLEngine Engine() const { return fDatabase->Engine(); }
    TDBSQLServerType ServerType() const { return fServerType; }
    const QString& ConnectionString() const { return fDatabase->ConnectionString(); }
    // A new connection of its own.
    TRef<ISQLConnection> Open() const { return fDatabase->Open(); }
    // The test's own connection, for checks and raw changes.
    ISQLConnection& Raw() const { return *fConnection; }

    void Execute(const QString& iSQL) const { fConnection->PrepareStatement(iSQL)->ExecuteUpdatePrepared(); }

    // The value of a config row; empty without one. oCount gets the rows of that name.
    QString ConfigValue(const QString& iName, int* oCount = nullptr) const
    {
        const TRef<ISQLPreparedStatement> select =
            fConnection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name=:name"));
        select->SetStringByName(QStringLiteral("name"), iName);
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        QString value;
        int count = 0;
        while (rows->Next()) {
            value = rows->GetString(1);
            ++count;
        }
        if (oCount)
            *oCount = count;
        return value;
    }

    void SetConfigValue(const QString& iName, const QString& iValue) const
    {
        const TRef<ISQLPreparedStatement> remove =
            fConnection->PrepareStatement(QStringLiteral("DELETE FROM config WHERE name=:name"));
        remove->SetStringByName(QStringLiteral("name"), iName);
        remove->ExecuteUpdatePrepared();
        const TRef<ISQLPreparedStatement> insert =
            fConnection->PrepareStatement(QStringLiteral("INSERT INTO config (name, value) VALUES (:name, :value)"));
        insert->SetStringByName(QStringLiteral("name"), iName);
        insert->SetStringByName(QStringLiteral("value"), iValue);
        insert->ExecuteUpdatePrepared();
    }

    // A user of the database's scope ("") with the permissions text iPermissions.
    void AddUser(const QString& iName, const QString& iPassword, const QString& iPermissions) const
    {
        // The manager makes the scope row when it is missing.
        static_cast<void>(MakeRef<TDBSimpleAuthManager>(nullptr, fConnection, QString()));
        const TStoredPassword stored = TSimpleAuthManager::StorePassword(iPassword, 1000);
        const TRef<ISQLPreparedInsertStatement> user = fConnection->PrepareInsertStatement(
            QStringLiteral("id"),
            QStringLiteral("INSERT INTO auth_users (name, pw_salt, pw_hash) VALUES (:name, :salt, :hash)"));
        user->SetStringByName(QStringLiteral("name"), iName);
        user->SetStringByName(QStringLiteral("salt"), stored.Salt);
        user->SetStringByName(QStringLiteral("hash"), stored.Hash);
        const qint64 id = user->ExecuteInsert();
        const TRef<ISQLPreparedStatement> scope = fConnection->PrepareStatement(
            QStringLiteral("INSERT INTO auth_user_scopes (user_id, scope_id, permissions) "
                           "SELECT :user, id, :permissions FROM auth_scopes WHERE name=''"));
        scope->SetIntByName(QStringLiteral("user"), id);
        scope->SetStringByName(QStringLiteral("permissions"), iPermissions);
        scope->ExecuteUpdatePrepared();
    }

private:
    std::unique_ptr<TTestDatabase> fDatabase;
    TDBSQLServerType fServerType;
    TRef<ISQLConnection> fConnection;
};
