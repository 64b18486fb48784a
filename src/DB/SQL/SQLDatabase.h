#pragma once

// Read-only music sources that live in another program's SQL database.
// TBaseSQLDatabase holds the one connection and what needs nothing else:
// disconnecting, ExecuteSQL, handing the connection out and filling the
// database browser's tree from one query. TBaseConfigurableSQLDatabase
// adds the stored connection settings ("Protocol", "Host", "Database",
// "User", "Password") and opens the connection from them.

#include "DB/BaseDatabase.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/SQL/SQLDatabaseIntf.h"

#include <QList>
#include <QVariantList>

// Marks the databases the SQL settings form edits.
class IConfigurableSQLDatabase : public virtual IDatabase
{
    KV_INTERFACE_ID("{5B0C2E51-8B7D-4C1E-9A3F-2E6D7C4B9A10}")
protected:
    ~IConfigurableSQLDatabase() override = default;
};

class TBaseSQLDatabase : public TBaseAutoLockingDatabase, public virtual ISQLDatabase
{
    KV_CLASS(TBaseSQLDatabase, TBaseAutoLockingDatabase)

public:
    using TBaseAutoLockingDatabase::TBaseAutoLockingDatabase;

    TRef<ISQLConnection> GetConnection() override;

protected:
    ~TBaseSQLDatabase() override = default;

    // A made connection is never probed.
    bool DoCheckConnectionAlive() override { return true; }
    void DoCloseConnection() override;
    // Runs the text as an update; the row count is not used.
    void DoExecuteSQL(const QString& iSQL) override;

    // One node under iParent per result row: the caption and data columns
    // count from 0 (no data columns: empty data), the duration column from
    // 1 (0 or less: no duration).
    void FillTreeFromQuery(IDatabaseTree* iTree, quint32 iParent, const QString& iSQL, const QVariantList& iParameters,
                           TDatabaseTreeNodeType iNodeType, const QString& iCaptionFormat,
                           const QList<qint32>& iCaptionColumns, const QString& iDataFormat,
                           const QList<qint32>& iDataColumns, qint32 iDurationColumn, bool iExpectChildren);

    // Under the update lock.
    TRef<ISQLConnection> fConnection;
};

class TBaseConfigurableSQLDatabase : public TBaseSQLDatabase, public virtual IConfigurableSQLDatabase
{
    KV_CLASS(TBaseConfigurableSQLDatabase, TBaseSQLDatabase)

public:
    using TBaseSQLDatabase::TBaseSQLDatabase;

    // "<class ID>:<host>:<database>".
    QString GetUniqueID() const override;

    // The connection string of the settings: every value quoted with its
    // quotes doubled, so no value ends its pair or adds an option. A host
    // "name:port" gives the server and its port.
    static QString ConnectionString(const QString& iProtocol, const QString& iHost, const QString& iDatabase,
                                    const QString& iUser, const QString& iPassword);

protected:
    ~TBaseConfigurableSQLDatabase() override = default;

    // "<class description> (<host>)".
    QString GetDefaultDatabaseCaption() const override;
    void DoConnect() override;

    QString fProtocol;
    QString fHost;
    QString fDatabase;
    QString fUser;
    QString fPassword;
};
