#pragma once

// The SQL connection layer: one connection per connection string (see
// DB/SQLConnectionString.h: DriverID SQLite, PG for PostgreSQL (Qt's
// QPSQL), MySQL for MySQL and MariaDB (QMYSQL), MSSQL for SQL Server
// through ODBC (QODBC)), statements with named parameters written once for
// every engine (DB/Backend/SQLStatementDialect.h), explicit transactions with an
// isolation level, results fetched in full, and the new row ID of an insert
// got the way each engine needs.
//
// Threads: Qt allows a QSqlDatabase only on the thread that opened it. Each
// connection therefore opens, uses and closes its handle (under a connection
// name of its own) on a worker thread of its own, and every call below runs
// there while the caller waits. So any thread may use a connection, and
// statements of several threads run one at a time. A transaction belongs to
// the connection, not to a thread: callers that share a connection and use
// transactions serialise them themselves. Result sets hold no engine
// resources and may be read anywhere.
//
// Values are always bound to parameters, never spliced into the SQL text.
// Positions (parameters and columns) count from 1; a parameter's position
// is the order of the first appearance of its name. Engine failures raise
// ESQLDatabaseError (whose Kind() tells whether a retry may help); misuse
// (an unknown parameter, a column outside the result, no current row)
// raises EDBBackendException. Messages name the statement but never a bound
// value or a password.

#include "DB/DBExceptions.h"
#include "DB/SQL/SQLConnectionString.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/EnumTypeInfo.h"
#include "Foundation/Interface.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>

KV_ENUM(TSQLIsolationLevel, int, ilUnspecified, ilDirtyRead, ilReadCommitted, ilRepeatableRead, ilSnapshot,
        ilSerializable)

// The standard data-access field types (the ft names of Foundation/ClassInfo.h
// mean something else, hence the namespace).
namespace SQLConnection {
enum TFieldType : int
{
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftOraTimeStamp,
    ftOraInterval,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftConnection,
    ftParams,
    ftStream,
    ftTimeStampOffset,
    ftObject,
    ftSingle
};
} // namespace SQLConnection

// The rows of a query, read in full when it ran. The cursor starts before
// the first row (-1).
class ISQLResultSet : public virtual IInterface
{
    KV_INTERFACE_ID("{9A84E9C5-6D0F-4270-B0FE-D4744C42A46E}")
public:
    // To row 0; false when there is none.
    virtual bool First() = 0;
    // One row on; false when the cursor is then past the last row, so a loop
    // of Next visits every row of a fresh result set.
    virtual bool Next() = 0;
    // Back before the first row.
    virtual void Reset() = 0;
    // To row iRow (0-based); false when that is not below the row count.
    virtual bool Seek(int iRow) = 0;
    virtual int GetCurrentRow() const = 0;
    virtual int GetCount() const = 0;

    // The readers raise EDBBackendException without a current row and for a
    // column outside 1 to the column count. NULL reads as "", 0, false, the
    // date 0 or no bytes; a text that does not convert raises EConvertError,
    // as does an integer outside 32 bits read by GetInt.
    virtual bool IsNull(int iColumn) const = 0;
    // Date-time cells come as TDateTime, NULL as the null QVariant.
    virtual QVariant GetValue(int iColumn) const = 0;
    virtual QString GetString(int iColumn) const = 0;
    virtual QString GetMemo(int iColumn) const = 0;
    virtual qint32 GetInt(int iColumn) const = 0;
    virtual qint64 GetInt64(int iColumn) const = 0;
    virtual double GetFloat(int iColumn) const = 0;
    virtual TDateTime GetDate(int iColumn) const = 0;
    virtual TDateTime GetTime(int iColumn) const = 0;
    virtual TDateTime GetTimestamp(int iColumn) const = 0;
    virtual bool GetBoolean(int iColumn) const = 0;
    virtual QByteArray GetBinaryStream(int iColumn) const = 0;
    // GetTimestamp as local time; NULL reads as an invalid QDateTime.
    virtual QDateTime GetDateTime(int iColumn) const = 0;

    // By column name (ignoring case); an unknown name raises EDBBackendException.
    virtual bool IsNullByName(const QString& iName) const = 0;
    virtual QVariant GetValueByName(const QString& iName) const = 0;
    virtual QString GetStringByName(const QString& iName) const = 0;
    virtual QString GetMemoByName(const QString& iName) const = 0;
    virtual qint32 GetIntByName(const QString& iName) const = 0;
    virtual double GetFloatByName(const QString& iName) const = 0;
    virtual TDateTime GetDateByName(const QString& iName) const = 0;
    virtual TDateTime GetTimeByName(const QString& iName) const = 0;
    virtual TDateTime GetTimestampByName(const QString& iName) const = 0;
    virtual bool GetBooleanByName(const QString& iName) const = 0;
    virtual QByteArray GetBinaryStreamByName(const QString& iName) const = 0;

    virtual int GetColumnCount() const = 0;
    virtual QString GetColumnName(int iColumn) const = 0;
    virtual SQLConnection::TFieldType GetColumnFieldType(int iColumn) const = 0;

protected:
    ~ISQLResultSet() override = default;
};

// A statement with named parameters, rewritten for the connection's engine
// when it was made and prepared at its first execution; it may run any
// number of times, values staying bound between runs. Names are given
// without the colon and ignore case; a name not in the statement raises
// "Invalid param: %s", a position outside the list raises too.
class ISQLPreparedStatement : public virtual IInterface
{
    KV_INTERFACE_ID("{72149A7C-4F0C-4A31-9FD1-2965F2518269}")
public:
    virtual void SetFieldType(int iPosition, SQLConnection::TFieldType iType) = 0;
    virtual void SetFieldTypeByName(const QString& iName, SQLConnection::TFieldType iType) = 0;

    virtual void SetValue(int iPosition, const QVariant& iValue) = 0;
    virtual void SetInt(int iPosition, qint64 iValue) = 0;
    virtual void SetString(int iPosition, const QString& iValue) = 0;
    virtual void SetMemo(int iPosition, const QString& iValue) = 0;
    virtual void SetDate(int iPosition, TDateTime iValue) = 0;
    virtual void SetTime(int iPosition, TDateTime iValue) = 0;
    virtual void SetTimestamp(int iPosition, TDateTime iValue) = 0;
    virtual void SetFloat(int iPosition, double iValue) = 0;
    virtual void SetBoolean(int iPosition, bool iValue) = 0;
    virtual void SetBinaryStream(int iPosition, const QByteArray& iValue) = 0;

    virtual void SetValueByName(const QString& iName, const QVariant& iValue) = 0;
    virtual void SetIntByName(const QString& iName, qint64 iValue) = 0;
    virtual void SetStringByName(const QString& iName, const QString& iValue) = 0;
    virtual void SetMemoByName(const QString& iName, const QString& iValue) = 0;
    virtual void SetDateByName(const QString& iName, TDateTime iValue) = 0;
    virtual void SetTimeByName(const QString& iName, TDateTime iValue) = 0;
    virtual void SetTimestampByName(const QString& iName, TDateTime iValue) = 0;
    virtual void SetFloatByName(const QString& iName, double iValue) = 0;
    virtual void SetBooleanByName(const QString& iName, bool iValue) = 0;
    virtual void SetBinaryStreamByName(const QString& iName, const QByteArray& iValue) = 0;

    // SQL NULL of a declared type; ftString declares ftWideString, ftMemo ftWideMemo.
    virtual void SetNull(int iPosition, SQLConnection::TFieldType iType) = 0;
    virtual void SetNullByName(const QString& iName, SQLConnection::TFieldType iType) = 0;
    // The maximum size of a parameter (Qt's drivers size values themselves).
    virtual void SetParamSize(int iPosition, int iSize) = 0;
    virtual void SetParamSizeByName(const QString& iName, int iSize) = 0;

    virtual TRef<ISQLResultSet> ExecuteQueryPrepared() = 0;
    // The number of rows changed.
    virtual int ExecuteUpdatePrepared() = 0;
    // Runs a statement of any kind: its rows when it returned a result set
    // (whatever its first word: SELECT, WITH, VALUES, SHOW, PRAGMA ...),
    // otherwise null with the number of rows changed in oRowsAffected.
    virtual TRef<ISQLResultSet> ExecutePrepared(int& oRowsAffected) = 0;

    // The parameter names in position order, and the text sent to the engine.
    virtual QStringList GetParameterNames() const = 0;
    virtual QString GetEngineText() const = 0;

protected:
    ~ISQLPreparedStatement() override = default;
};

class ISQLPreparedInsertStatement : public virtual ISQLPreparedStatement
{
    KV_INTERFACE_ID("{45ECCF02-6481-4128-9D27-226BD52AC927}")
public:
    // Runs the insert and returns the new row's ID, read on the same
    // connection inside the caller's transaction. "Cannot retrieve insert
    // ID" when the engine gives none.
    virtual qint64 ExecuteInsert() = 0;

protected:
    ~ISQLPreparedInsertStatement() override = default;
};

class ISQLConnection : public virtual IInterface
{
    KV_INTERFACE_ID("{50FFBBDE-BBE0-4EA8-958B-2A9F80CA6AD0}")
public:
    // Each preparation switches lock wait on again (SetLockWait).
    virtual TRef<ISQLPreparedStatement> PrepareStatement(const QString& iSQL) = 0;
    // iFieldName (an SQL name: letters, digits, "_") is the ID column whose
    // new value ExecuteInsert returns.
    virtual TRef<ISQLPreparedInsertStatement> PrepareInsertStatement(const QString& iFieldName,
                                                                     const QString& iSQL) = 0;
    // "SQLite", "PG", "MySQL" or "MSSQL".
    virtual QString GetDriverID() const = 0;
    virtual TSQLEngine GetEngine() const = 0;
    // True while the engine connection answers.
    virtual bool PingServer() = 0;
    // A new, independent connection on the same connection string.
    virtual TRef<ISQLConnection> Clone() const = 0;
    // Whether statements wait (up to 10 s) for locks of other connections
    // or fail at once.
    virtual void SetLockWait(bool iWait) = 0;
    // Every statement from now on fails after iMilliseconds (0: no limit):
    // statement_timeout on PostgreSQL, max_statement_time on MySQL and
    // MariaDB, a progress handler on SQLite; not on SQL Server. The
    // failure is an ESQLDatabaseError that IsStatementTimeout recognises.
    virtual void SetStatementTimeout(int iMilliseconds) = 0;
    // Of the following transactions; serializable until set. A value
    // outside the enumeration changes nothing.
    virtual void SetIsolationLevel(TSQLIsolationLevel iLevel) = 0;
    // Not nested.
    virtual void BeginTransaction() = 0;
    virtual void CommitTransaction() = 0;
    virtual void RollbackTransaction() = 0;

protected:
    ~ISQLConnection() override = default;
};

// Opens a new connection (the only way the program does). A malformed
// string, an invalid setting, a file that cannot be opened and a server
// that refuses the connection raise EDBBackendException; server connections
// give up after 10 s. The connection closes when its last reference goes.
TRef<ISQLConnection> CreateSQLConnection(const QString& iConnectionString);

// Runs iProcedure between begin and commit of a transaction; on any exception
// rolls back and raises it again unchanged.
void ExecuteInTransaction(ISQLConnection& iConnection, const std::function<void()>& iProcedure);

// The engine identifiers known: "SQLite", "PG", "MSSQL", "MySQL", "ODBC",
// "FB" (the last two cannot be opened).
QStringList ListSQLDrivers();

// The ODBC driver of SQL Server connections ("FreeTDS" until set).
void SetMSSQLODBCDriver(const QString& iName);
QString GetMSSQLODBCDriver();

// How an insert of iFieldName gets its new ID on the engine iDriverID
// (lower case): the statement to run and the query that reads the ID
// afterwards (empty when the statement returns it itself). Raises
// "Insert statements not supported for driver %s".
struct TSQLInsertForm
{
    QString Statement;
    QString IDQuery;
};
TSQLInsertForm SQLInsertForm(const QString& iDriverID, const QString& iFieldName, const QString& iSQL);

// Whether iError is an engine's refusal of a statement past the time-out
// of SetStatementTimeout.
bool IsStatementTimeout(const ESQLDatabaseError& iError);

// The classification of an engine's error code: iNativeCode is Qt's
// nativeErrorCode() text (SQLSTATE on PostgreSQL, the error number on
// MySQL/MariaDB and SQL Server, the result code on SQLite).
TSQLErrorKind ClassifySQLError(TSQLEngine iEngine, const QString& iNativeCode);
