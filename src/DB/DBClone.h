#pragma once

// CloneDatabase: copies the whole content of an SQL library database into a
// new database of any engine (a SQLite file, PostgreSQL, MySQL/MariaDB or
// SQL Server), optionally without the item icons, the playlists and the
// play history, or with only their recent part. The target schema comes
// from the program's scripts; rows are copied table by table with one
// prepared insert per table built from the source's column names.
//
// Nothing is lost on the way: the source is checked before the target is
// touched, a SQLite target is written to a new file beside it that
// replaces the target only when the copy succeeded (the source's own file
// is refused), and the date limits are bound parameters the source engine
// compares itself. Inserts of up to cCloneRowsPerStatement rows each
// commit in batches of cCloneBatchRows. Large
// tables are read in ranges of their leading key, so memory stays bounded.
// Runs on the calling thread; failures raise.

#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnection.h"
#include "Foundation/DateTimeTools.h"

#include <QString>
#include <QStringList>

class IDBAccess;
class IProgressIndicator;

inline constexpr int cCloneBatchRows = 1000;
// Rows per insert statement (multi-row VALUES) and the parameters it may
// bind, within every engine's limit but SQL Server's, which gets one row.
inline constexpr int cCloneRowsPerStatement = 100;
inline constexpr int cCloneParametersPerStatement = 2000;
// The width of one read range of a table read by its leading key.
inline constexpr int cCloneRangeWidth = 10000;

// One table to copy.
struct TTableInfo
{
    QString Name;
    // Appended to the statements that read the table: empty or a date
    // limit comparing LimitColumn with the bound parameter :limit.
    QString WhereCondition;
    QString LimitColumn;
    TDateTime Limit;
    // Read with "SELECT DISTINCT *".
    bool Distinct = true;
    // The integer column the table is read by in ranges; empty: in one go.
    QString RangeColumn;
    qint64 RowCount = 0;
};

struct TCloneOptions
{
    bool IncludeIcons = true;
    bool IncludePlaylist = true;
    // 0: no limit.
    TDateTime PlaylistLimit;
    bool IncludeHistory = true;
    TDateTime HistoryLimit;
    // Not empty: the target's new "dbid".
    QString ChangeDatabaseID;
};

// The tables in copy order (every referenced table before those that refer to it).
QList<TTableInfo> CloneTableList(const TCloneOptions& iOptions);

// The statements the clone builds, for a target engine.
// iRows rows of parameters ":p1" ... in row order.
QString CloneInsertStatement(TDBSQLServerType iTargetType, const QString& iTable, const QStringList& iColumns,
                             int iRows = 1);
int CloneRowsPerStatement(TDBSQLServerType iTargetType, int iColumns);
// A column "idx", or "id" in the "auth_" tables.
QString CloneAutoKeyColumn(const QString& iTable, const QStringList& iColumns);
QString CloneIdentityInsertStatement(const QString& iTable, bool iOn);
// The parameter type of a source column on the target: SQL Server takes
// wide strings as wide memos (unbounded Unicode text).
SQLConnection::TFieldType CloneParameterType(TDBSQLServerType iTargetType, SQLConnection::TFieldType iSourceType);
// PostgreSQL: every auto key's sequence set to the highest copied value.
QStringList ClonePostgreSQLSequenceStatements();

// The clone of the source access (an SQL access) into the target. For
// stSQLite iDatabase is the target file and host, port, user and password
// are unused. An empty port is the engine's default; iExtraOptions go to
// the end of the connection string. iProgressIndicator may be null.
void CloneDatabase(IDBAccess* iConnection, TDBSQLServerType iTargetType, const QString& iHost, const QString& iPort,
                   const QString& iDatabase, const QString& iUser, const QString& iPassword,
                   const QString& iExtraOptions, bool iIncludeIcons, bool iIncludePlaylist, TDateTime iPlaylistLimit,
                   bool iIncludeHistory, TDateTime iHistoryLimit, const QString& iChangeDatabaseID,
                   IProgressIndicator* iProgressIndicator);

// The same on a source connection of the given engine.
void CloneSQLDatabase(TRef<ISQLConnection> iSource, TDBSQLServerType iTargetType, const QString& iHost,
                      const QString& iPort, const QString& iDatabase, const QString& iUser,
                      const QString& iPassword, const QString& iExtraOptions, const TCloneOptions& iOptions,
                      IProgressIndicator* iProgressIndicator);
