#pragma once

// SQL connections over Qt SQL, opened from a connection string of the form
// "Database=<file>;DriverID=SQLite;Synchronous=off;BusyTimeout=<ms>;..." or, for a server,
// "DriverID=PG;Server=<host>;Port=<port>;Database=<name>;User_Name=<user>;Password=<password>"
// (DriverID=MySQL for MySQL and MariaDB).
//
// Threads: Qt allows a QSqlDatabase only on the thread that opened it. Each
// connection therefore opens, uses and closes its handle (under a connection
// name of its own) on a worker thread of its own, and every call below runs
// there while the caller waits. So any thread may use a connection, and
// statements of several threads run one at a time. A transaction belongs to
// the connection, not to a thread: callers that share a connection and use
// transactions serialise them themselves.
//
// Values are always bound to named parameters (":name" in the SQL text),
// never spliced into it. Failures raise EDBBackendException; messages name
// the statement but never a bound value.

#include "DB/DBExceptions.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <functional>

KV_ENUM(TSQLEngine, int, seSQLite, sePostgreSQL, seMSSQL, seMySQL)

// The rows of a query, read in full when it ran. Columns count from 1.
class ISQLResultSet : public virtual IInterface
{
    KV_INTERFACE_ID("{9A84E9C5-6D0F-4270-B0FE-D4744C42A46E}")
public:
    // Moves to the next row (the first on the first call); false past the last.
    virtual bool Next() = 0;
    // The readers raise EDBBackendException without a current row, for a
    // column outside 1 to the column count and for a value of another kind.
    virtual bool IsNull(int iColumn) const = 0;
    // NULL reads as 0.
    virtual qint64 GetInt(int iColumn) const = 0;
    // NULL reads as the empty string.
    virtual QString GetString(int iColumn) const = 0;
    // A timestamp without zone is local time; NULL reads as an invalid QDateTime.
    virtual QDateTime GetDateTime(int iColumn) const = 0;
    // NULL reads as an empty array; a text column as its UTF-8 bytes.
    virtual QByteArray GetBinaryStream(int iColumn) const = 0;

protected:
    ~ISQLResultSet() override = default;
};

// A statement with named parameters. Names are given without the colon;
// values stay bound between executions.
class ISQLPreparedStatement : public virtual IInterface
{
    KV_INTERFACE_ID("{72149A7C-4F0C-4A31-9FD1-2965F2518269}")
public:
    virtual void SetStringByName(const QString& iName, const QString& iValue) = 0;
    virtual void SetIntByName(const QString& iName, qint64 iValue) = 0;
    // Local time without zone; SQLite stores "yyyy-MM-dd HH:mm:ss.zzz", so
    // stored timestamps compare with bound ones as text in time order.
    virtual void SetTimestampByName(const QString& iName, const QDateTime& iValue) = 0;
    // A blob; an empty array is an empty blob, not NULL.
    virtual void SetBinaryStreamByName(const QString& iName, const QByteArray& iValue) = 0;
    virtual TRef<ISQLResultSet> ExecuteQueryPrepared() = 0;
    // The number of rows changed.
    virtual int ExecuteUpdatePrepared() = 0;

protected:
    ~ISQLPreparedStatement() override = default;
};

class ISQLInsertStatement : public virtual ISQLPreparedStatement
{
    KV_INTERFACE_ID("{45ECCF02-6481-4128-9D27-226BD52AC927}")
public:
    // Runs the insert and returns the key the engine generated.
    virtual qint64 ExecuteInsertPrepared() = 0;

protected:
    ~ISQLInsertStatement() override = default;
};

class ISQLConnection : public virtual IInterface
{
    KV_INTERFACE_ID("{50FFBBDE-BBE0-4EA8-958B-2A9F80CA6AD0}")
public:
    virtual TSQLEngine GetEngine() const = 0;
    // The SQL text is checked when the statement runs.
    virtual TRef<ISQLPreparedStatement> PrepareStatement(const QString& iSQL) = 0;
    // iKeyColumn names the column whose generated value the insert returns.
    virtual TRef<ISQLInsertStatement> PrepareInsertStatement(const QString& iKeyColumn, const QString& iSQL) = 0;
    virtual void StartTransaction() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // A new connection with the same settings.
    virtual TRef<ISQLConnection> Clone() const = 0;

protected:
    ~ISQLConnection() override = default;
};

// Opens a new connection: DriverID SQLite, PG (PostgreSQL, Qt's QPSQL) or
// MySQL (MySQL and MariaDB, Qt's QMYSQL). Any other DriverID raises
// EDBBackendException, as do a malformed string, an invalid setting, a
// database file that cannot be opened or created and a server that refuses
// the connection. Server connections give up after 10 s. The connection
// closes when its last reference goes.
TRef<ISQLConnection> CreateSQLConnection(const QString& iConnectionString);

// Runs iProcedure between begin and commit of a transaction; on any exception
// rolls back and raises it again.
void ExecuteInTransaction(ISQLConnection& iConnection, const std::function<void()>& iProcedure);
