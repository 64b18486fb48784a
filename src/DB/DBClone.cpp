/*
 * Clones an SQL database by reading rows from a source connection and writing them through
 * prepared inserts. CloneDatabase obtains the source connection and hands over to
 * CloneSQLDatabase, which opens the target: a network database is filled in place, a SQLite file
 * is built under a temporary name and renamed at the end. Both ways run CopyAll, which counts
 * rows, creates the schema, copies the tables in list order through a single TCloneRun, and then
 * adjusts the database ID and the PostgreSQL sequences. TCloneRun buffers values across reads, so
 * every table has to end with a commit before the next one starts. Failures travel as exceptions
 * after a rollback of the open batch.
 */
#include "DB/DBClone.h"

#include "DB/BaseSQLDBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/SQL/SQLDBConnection.h"
#include "DB/Schema/DBSchemaScripts.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgressIndicator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// The fixed context is the one the translations are looked up under; a text without a translation
// comes back unchanged.
QString Tr(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

// Joins the conditions with AND and starts with a space, so the result can be appended directly to
// a table name. No conditions give an empty string, which leaves the whole table selected.
QString Where(const QStringList& iConditions)
{
    return iConditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + iConditions.join(QStringLiteral(" AND "));
}

// A table limited on "slot" gives the single condition "slot >= :limit". The value stays a
// parameter, so every statement built from this also needs BindLimit before it is executed.
QStringList LimitConditions(const TTableInfo& iTable)
{
    return iTable.LimitColumn.isEmpty() ? QStringList() : QStringList{iTable.LimitColumn + QStringLiteral(" >= :limit")};
}

// Counterpart of LimitConditions: both test LimitColumn, so the parameter is bound exactly when
// the statement contains it.
void BindLimit(const TTableInfo& iTable, ISQLPreparedStatement& ioStatement)
{
    if (!iTable.LimitColumn.isEmpty())
        ioStatement.SetTimestampByName(QStringLiteral("limit"), iTable.Limit);
}

// The main file of a SQLite connection; empty for a memory database.
QString SQLiteMainFile(ISQLConnection& iConnection)
{
    const TRef<ISQLResultSet> rows =
        iConnection.PrepareStatement(QStringLiteral("PRAGMA database_list"))->ExecuteQueryPrepared();
    while (rows->Next())
        if (rows->GetString(2) == QStringLiteral("main"))
            return rows->GetString(3);
    return QString();
}

// Tells whether two names lead to the same file, so that a clone is not written over its own
// source.
bool SameFile(const QString& iA, const QString& iB)
{
    // An empty name stands for a database without a file, which cannot collide with anything, not
    // even with another empty name.
    if (iA.isEmpty() || iB.isEmpty())
        return false;
    const QFileInfo a(iA);
    const QFileInfo b(iB);
    // Canonical paths resolve symbolic links and "..", but Qt returns an empty one for a missing
    // file. Two different missing files would then compare equal, hence the existence test and the
    // plain absolute paths below.
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return a.absoluteFilePath() == b.absoluteFilePath();
}

// Removes a database file together with the side files SQLite may keep next to it. The empty
// suffix is the main file; names that do not exist are simply passed over.
void RemoveSQLiteFiles(const QString& iFilename)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(iFilename + suffix);
}

// Copies the rows of the tables in order into iTarget.
class TCloneRun
{
public:
    TCloneRun(ISQLConnection& iSource, ISQLConnection& iTarget, TDBSQLServerType iTargetType,
              ISimpleProgressIndicatorAccess& iProgress)
        : fSource(iSource), fTarget(iTarget), fTargetType(iTargetType), fProgress(iProgress)
    {
    }

    void CopyTable(const TTableInfo& iTable)
    {
        // The state of the previous table is dropped first. A null fInsert makes CopyRows prepare
        // a statement for this table when its first rows arrive.
        fProgress.SetCurrentItem(iTable.Name);
        fInsert = nullptr;
        fAutoKey.clear();
        if (iTable.RangeColumn.isEmpty()) {
            const QString sql = (iTable.Distinct ? QStringLiteral("SELECT DISTINCT * FROM ") : QStringLiteral("SELECT * FROM ")) +
                                iTable.Name + Where(LimitConditions(iTable));
            const TRef<ISQLPreparedStatement> select = fSource.PrepareStatement(sql);
            BindLimit(iTable, *select);
            CopyRows(iTable, *select->ExecuteQueryPrepared());
        } else {
            CopyInRanges(iTable);
        }
        // Writes the last, partly filled statement too. Without this the next table's Prepare
        // would clear those rows from fPending.
        Commit();
        // SQL Server lets only one table per session have IDENTITY_INSERT on, so it is switched
        // off before the next table needs it. An empty fAutoKey means it was not requested for
        // this table.
        if (fTargetType == stMSSQL && !fAutoKey.isEmpty())
            SwitchIdentityInsert(iTable.Name, false);
    }

    // Flushes the buffered rows, then ends the transaction if one is open. With nothing buffered
    // and no transaction it does nothing but reset the batch counter, so it can be called at any
    // time.
    void Commit()
    {
        Flush();
        if (fInTransaction) {
            fTarget.CommitTransaction();
            fInTransaction = false;
        }
        fRowsInBatch = 0;
    }

    // Drops the buffered rows and undoes the open batch only; batches committed earlier stay in
    // the target. The flag is cleared before the attempt, so a failing rollback is not tried
    // again.
    void Rollback()
    {
        fPending.clear();
        fPendingRows = 0;
        if (fInTransaction) {
            fInTransaction = false;
            try {
                fTarget.RollbackTransaction();
            } catch (const Exception&) {
                // The first failure is the one reported.
            }
        }
    }

private:
    // Reads the table in half-open key ranges from the lowest to the highest key, each holding
    // less data than the whole table. Gaps in the keys only produce empty ranges, which CopyRows
    // skips.
    void CopyInRanges(const TTableInfo& iTable)
    {
        const QStringList limits = LimitConditions(iTable);
        const TRef<ISQLPreparedStatement> bounds = fSource.PrepareStatement(
            QStringLiteral("SELECT MIN(%1), MAX(%1) FROM %2").arg(iTable.RangeColumn, iTable.Name) + Where(limits));
        BindLimit(iTable, *bounds);
        const TRef<ISQLResultSet> range = bounds->ExecuteQueryPrepared();
        // MIN over no rows still returns one row, holding NULL, so an empty table is recognised by
        // the NULL and not by a missing row.
        if (!range->First() || range->IsNull(1))
            return;
        const qint64 first = range->GetInt64(1);
        const qint64 last = range->GetInt64(2);
        QStringList conditions = limits;
        conditions.append(iTable.RangeColumn + QStringLiteral(" >= :lo"));
        conditions.append(iTable.RangeColumn + QStringLiteral(" < :hi"));
        const TRef<ISQLPreparedStatement> select = fSource.PrepareStatement(
            (iTable.Distinct ? QStringLiteral("SELECT DISTINCT * FROM ") : QStringLiteral("SELECT * FROM ")) +
            iTable.Name + Where(conditions));
        // With keys 5 to 20010 and a width of 10000 the ranges start at 5, 10005 and 20005. The
        // upper bound is excluded, so key 10005 is read once, by the second range.
        for (qint64 low = first; low <= last; low += cCloneRangeWidth) {
            // All three parameters are set again for each execution of the shared statement.
            BindLimit(iTable, *select);
            select->SetIntByName(QStringLiteral("lo"), low);
            select->SetIntByName(QStringLiteral("hi"), low + cCloneRangeWidth);
            CopyRows(iTable, *select->ExecuteQueryPrepared());
        }
    }

    // Sets up everything that depends on the table's columns: names, identity switch, parameter
    // types, rows per statement and the full-size insert. It needs a result set, because names and
    // types come from the source and not from a list in the program.
    void Prepare(const TTableInfo& iTable, const ISQLResultSet& iRows)
    {
        fColumns.clear();
        for (int column = 1; column <= iRows.GetColumnCount(); ++column)
            fColumns.append(iRows.GetColumnName(column));
        fTable = iTable.Name;
        fAutoKey = CloneAutoKeyColumn(iTable.Name, fColumns);
        // Must precede the inserts: SQL Server rejects explicit values for an identity column
        // while this setting is off, and the copied keys have to keep their values for the rows
        // that refer to them.
        if (fTargetType == stMSSQL && !fAutoKey.isEmpty())
            SwitchIdentityInsert(iTable.Name, true);
        fTypes.clear();
        for (int column = 1; column <= iRows.GetColumnCount(); ++column)
            fTypes.append(CloneParameterType(fTargetType, iRows.GetColumnFieldType(column)));
        fRowsPerStatement = CloneRowsPerStatement(fTargetType, int(fColumns.size()));
        fInsert = PrepareInsert(fRowsPerStatement);
        fPending.clear();
        fPendingRows = 0;
    }

    // Builds an insert for iRows rows and declares the type of each parameter. It relies on
    // fTable, fColumns and fTypes, so Prepare fills these first.
    TRef<ISQLPreparedStatement> PrepareInsert(int iRows)
    {
        const TRef<ISQLPreparedStatement> insert =
            fTarget.PrepareStatement(CloneInsertStatement(fTargetType, fTable, fColumns, iRows));
        const int columns = int(fColumns.size());
        // Parameters are numbered row by row from 1. With 3 columns, the first column of the
        // second row is 1 * 3 + 0 + 1 = 4, matching ":p4" in the statement text.
        for (int row = 0; row < iRows; ++row)
            for (int column = 0; column < columns; ++column)
                insert->SetFieldType(row * columns + column + 1, fTypes.at(column));
        return insert;
    }

    // Moves rows from a result set into the buffer and flushes whenever a statement is full. Rows
    // left over stay buffered, so the next range of the same table continues the same statement.
    void CopyRows(const TTableInfo& iTable, ISQLResultSet& ioRows)
    {
        // Returning before Prepare leaves fInsert null and fAutoKey empty, so a table without rows
        // causes neither an insert nor an identity switch.
        if (ioRows.GetCount() == 0)
            return;
        if (!fInsert)
            Prepare(iTable, ioRows);
        const int columns = ioRows.GetColumnCount();
        while (ioRows.Next()) {
            // NULL stays NULL: an invalid value marks it.
            for (int column = 1; column <= columns; ++column)
                fPending.append(ioRows.IsNull(column) ? QVariant() : ioRows.GetValue(column));
            if (++fPendingRows >= fRowsPerStatement)
                Flush();
        }
    }

    // Inserts the rows read so far; commits every cCloneBatchRows rows.
    void Flush()
    {
        if (fPendingRows == 0)
            return;
        // The prepared insert fits a full statement only. With 100 rows per statement, 250 rows
        // use it twice and the last 50 get a statement of their own.
        const TRef<ISQLPreparedStatement> insert =
            fPendingRows == fRowsPerStatement ? fInsert : PrepareInsert(fPendingRows);
        for (qsizetype index = 0; index < fPending.size(); ++index) {
            const int position = int(index + 1);
            const QVariant& value = fPending.at(index);
            if (value.isValid())
                insert->SetValue(position, value);
            else
                insert->SetNull(position, fTypes.at(index % fTypes.size()));
        }
        // A transaction starts with the first insert after a commit, so tables without rows never
        // open one.
        if (!fInTransaction) {
            fTarget.BeginTransaction();
            fInTransaction = true;
        }
        insert->ExecuteUpdatePrepared();
        // fCopied runs on over all tables, in line with the total that CopyAll computes.
        fProgress.SetPosition(fCopied += fPendingRows);
        fRowsInBatch += fPendingRows;
        fPending.clear();
        fPendingRows = 0;
        // Commit calls Flush again, which returns at once because the buffer has just been
        // emptied. Whole statements are counted: at 66 rows each, the commit comes after 16
        // statements, at 1056 rows.
        if (fRowsInBatch >= cCloneBatchRows)
            Commit();
    }

    void SwitchIdentityInsert(const QString& iTable, bool iOn)
    {
        // Tables without an identity column refuse it: ignored.
        try {
            fTarget.PrepareStatement(CloneIdentityInsertStatement(iTable, iOn))->ExecuteUpdatePrepared();
        } catch (const Exception&) {
        }
    }

    ISQLConnection& fSource;
    ISQLConnection& fTarget;
    const TDBSQLServerType fTargetType;
    ISimpleProgressIndicatorAccess& fProgress;
    // Insert for a full statement of the current table; null until the table's first rows are
    // seen.
    TRef<ISQLPreparedStatement> fInsert;
    QString fTable;
    QStringList fColumns;
    QList<SQLConnection::TFieldType> fTypes;
    int fRowsPerStatement = 1;
    // Values of the rows not yet inserted, row after row without separators; an invalid QVariant
    // stands for NULL. Its size is fPendingRows times the number of columns.
    QVariantList fPending;
    int fPendingRows = 0;
    qint64 fCopied = 0;
    // Key column of the current table as found by Prepare; empty when there is none or no row was
    // read.
    QString fAutoKey;
    bool fInTransaction = false;
    // Rows inserted since the last commit, unlike fPendingRows, which counts rows still in memory.
    int fRowsInBatch = 0;
};

// Creates the schema in the target and fills it. The order matters: counts come first for the
// progress total, tables must exist before rows, and the final statements work on the copied rows.
void CopyAll(ISQLConnection& iSource, ISQLConnection& iTarget, TDBSQLServerType iTargetType,
             const TCloneOptions& iOptions, IProgressIndicator& iProgressIndicator)
{
    QList<TTableInfo> tables = CloneTableList(iOptions);
    qint64 total = 0;
    for (TTableInfo& table : tables) {
        // Counts under the same date limit as the later read, so rows that the limit leaves out do
        // not enter the total.
        const TRef<ISQLPreparedStatement> count = iSource.PrepareStatement(
            QStringLiteral("SELECT COUNT(*) FROM ") + table.Name + Where(LimitConditions(table)));
        BindLimit(table, *count);
        const TRef<ISQLResultSet> rows = count->ExecuteQueryPrepared();
        table.RowCount = rows->First() ? rows->GetInt64(1) : 0;
        total += table.RowCount;
    }
    const QString suffix = DBSQLServerTypeScriptSuffix(iTargetType);
    RunSQLScript(iTarget, QStringLiteral("sql_schema_") + suffix, false);
    RunSQLScript(iTarget, QStringLiteral("sql_indices_") + suffix, false);

    const TRef<ISimpleProgressIndicatorAccess> progress = iProgressIndicator.StartSimpleProgress(total, rmNumber);
    TCloneRun run(iSource, iTarget, iTargetType, *progress);
    try {
        for (const TTableInfo& table : tables)
            run.CopyTable(table);
    } catch (...) {
        // The rollback comes before the exception moves on, while the run and its connection still
        // exist; the original exception is then passed to the caller.
        run.Rollback();
        throw;
    }
    // Done after the copy because the "dbid" row arrives with the config table; an earlier update
    // would have found no row to change.
    if (!iOptions.ChangeDatabaseID.isEmpty()) {
        const TRef<ISQLPreparedStatement> update =
            iTarget.PrepareStatement(QStringLiteral("UPDATE config SET value=:dbid WHERE name='dbid'"));
        update->SetStringByName(QStringLiteral("dbid"), iOptions.ChangeDatabaseID);
        update->ExecuteUpdatePrepared();
    }
    // The copied rows bring their own keys, which does not advance a PostgreSQL sequence. Without
    // this step the next generated key could repeat a copied one. The statements are SELECTs and
    // therefore run as queries.
    if (IsPostgreSQL(iTargetType))
        for (const QString& statement : ClonePostgreSQLSequenceStatements())
            iTarget.PrepareStatement(statement)->ExecuteQueryPrepared();
}

} // namespace

QList<TTableInfo> CloneTableList(const TCloneOptions& iOptions)
{
    QList<TTableInfo> tables;
    // Appends tables in the order given, all with the same range column; without one, a table is
    // read in a single query.
    const auto add = [&](std::initializer_list<const char*> iNames, const QString& iRangeColumn = QString()) {
        for (const char* name : iNames) {
            TTableInfo table;
            table.Name = QString::fromLatin1(name);
            table.RangeColumn = iRangeColumn;
            tables.append(table);
        }
    };
    add({"config", "stations", "station_config", "folders", "folder_config", "storages"});
    add({"items"}, QStringLiteral("idx"));
    add({"item_folders", "item_attributes", "item_cuemarkers", "item_cuedata", "item_containercontent"},
        QStringLiteral("item"));
    if (iOptions.IncludeIcons)
        add({"item_icons"}, QStringLiteral("item"));
    add({"item_restrictions", "item_campaigns", "item_campaign_stations", "item_campaign_regions",
         "item_campaign_entries"});
    if (iOptions.IncludePlaylist) {
        // Remembers where the playlist tables begin, so that the limit below reaches just the
        // three added here.
        const qsizetype first = tables.size();
        add({"playlist", "playlist_info", "playlist_attributes"});
        if (iOptions.PlaylistLimit.Value() != 0)
            for (qsizetype index = first; index < tables.size(); ++index) {
                tables[index].LimitColumn = QStringLiteral("slot");
                tables[index].Limit = iOptions.PlaylistLimit;
            }
    }
    add({"subplaylists", "templates", "musictemplates", "transitiontemplates", "template_assignment",
         "musictemplate_assignment", "transitiontemplate_assignment"});
    if (iOptions.IncludeHistory) {
        add({"playlistlog"});
        // Identical log rows are separate entries, and DISTINCT would merge them into one.
        tables.last().Distinct = false;
        if (iOptions.HistoryLimit.Value() != 0) {
            tables.last().LimitColumn = QStringLiteral("starttime");
            tables.last().Limit = iOptions.HistoryLimit;
        }
    }
    add({"auth_scopes", "auth_clients", "auth_users", "auth_user_scopes", "auth_groups", "auth_group_scopes",
         "auth_group_members", "auth_tokens", "auth_sessions"});
    for (TTableInfo& table : tables)
        if (!table.LimitColumn.isEmpty())
            table.WhereCondition = QStringLiteral("WHERE ") + table.LimitColumn + QStringLiteral(" >= :limit");
    return tables;
}

// Builds one INSERT with a group of parameters per row. Columns a and b with two rows give "INSERT
// INTO t (a, b) VALUES (:p1, :p2), (:p3, :p4)". An iRows below 1 counts as 1.
QString CloneInsertStatement(TDBSQLServerType iTargetType, const QString& iTable, const QStringList& iColumns,
                             int iRows)
{
    QStringList names;
    // Backquotes let MySQL accept column names that are also reserved words.
    for (const QString& column : iColumns)
        names.append(IsMySQL(iTargetType) ? u'`' + column + u'`' : column);
    QStringList rows;
    int parameter = 0;
    for (int row = 0; row < qMax(1, iRows); ++row) {
        QStringList values;
        for (qsizetype column = 0; column < iColumns.size(); ++column)
            values.append(QStringLiteral(":p%1").arg(++parameter));
        rows.append(u'(' + values.join(QStringLiteral(", ")) + u')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(iTable, names.join(QStringLiteral(", ")), rows.join(QStringLiteral(", ")));
}

int CloneRowsPerStatement(TDBSQLServerType iTargetType, int iColumns)
{
    // SQL Server gets the statement the clone is known to run there.
    if (iTargetType == stMSSQL)
        return 1;
    // 10 columns would allow 200 rows and are capped at 100; 30 columns give 2000 / 30 = 66. The
    // lower bound keeps one row per statement even when the columns alone exceed the parameter
    // limit.
    return qBound(1, cCloneParametersPerStatement / qMax(1, iColumns), cCloneRowsPerStatement);
}

// Returns the first match in column order, spelled as in the source, or an empty string. Column
// names match in any case, the "auth_" prefix only in lower case: "ID" counts in "auth_users" but
// not in "items".
QString CloneAutoKeyColumn(const QString& iTable, const QStringList& iColumns)
{
    for (const QString& column : iColumns) {
        if (column.compare(QStringLiteral("idx"), Qt::CaseInsensitive) == 0)
            return column;
        if (iTable.startsWith(QStringLiteral("auth_")) && column.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
            return column;
    }
    return QString();
}

QString CloneIdentityInsertStatement(const QString& iTable, bool iOn)
{
    return QStringLiteral("SET IDENTITY_INSERT %1 %2").arg(iTable, iOn ? QStringLiteral("ON") : QStringLiteral("OFF"));
}

SQLConnection::TFieldType CloneParameterType(TDBSQLServerType iTargetType, SQLConnection::TFieldType iSourceType)
{
    if (iTargetType == stMSSQL && iSourceType == SQLConnection::ftWideString)
        return SQLConnection::ftWideMemo;
    return iSourceType;
}

QStringList ClonePostgreSQLSequenceStatements()
{
    QStringList statements;
    const auto add = [&](std::initializer_list<const char*> iTables, const QString& iColumn) {
        for (const char* name : iTables) {
            const QString table = QString::fromLatin1(name);
            // For "items" this gives "SELECT setval('items_idx_seq', (SELECT MAX(idx) FROM
            // items))", using the name PostgreSQL gives the sequence of a serial column. In an
            // empty table MAX is NULL, and setval then leaves the sequence alone.
            statements.append(QStringLiteral("SELECT setval('%1_%2_seq', (SELECT MAX(%2) FROM %1))").arg(table, iColumn));
        }
    };
    add({"folders", "items", "musictemplates", "stations", "storages", "templates", "transitiontemplates"},
        QStringLiteral("idx"));
    add({"auth_scopes", "auth_clients", "auth_users", "auth_groups", "auth_tokens", "auth_sessions"},
        QStringLiteral("id"));
    return statements;
}

void CloneSQLDatabase(TRef<ISQLConnection> iSource, TDBSQLServerType iTargetType, const QString& iHost,
                      const QString& iPort, const QString& iDatabase, const QString& iUser,
                      const QString& iPassword, const QString& iExtraOptions, const TCloneOptions& iOptions,
                      IProgressIndicator* iProgressIndicator)
{
    if (!iSource)
        throw EMessage(Tr("The source is not an SQL database."));
    const TRef<IProgressIndicator> progress =
        iProgressIndicator ? TRef<IProgressIndicator>(iProgressIndicator) : TRef<IProgressIndicator>(MakeRef<TDummyProgressIndicator>().Get());

    // A network target is written directly, so batches committed before a failure remain there;
    // the temporary file below exists for SQLite only.
    if (iTargetType != stSQLite) {
        const TRef<ISQLConnection> target = TNetworkSQLDBConnection::CreateConnection(
            iTargetType, iHost, iPort, iDatabase, iUser, iPassword, iExtraOptions);
        CopyAll(*iSource, *target, iTargetType, iOptions, *progress);
        return;
    }

    if (iDatabase.isEmpty())
        throw EMessage(Tr("Please select a database file first."));
    if (iSource->GetEngine() == seSQLite && SameFile(SQLiteMainFile(*iSource), iDatabase))
        throw EMessage(Tr("The target database file is the source database file."));
    // A new file beside the target; the target is replaced only by a finished copy.
    const QFileInfo targetInfo(iDatabase);
    // The temporary file lies in the target's own directory, so the later rename stays within one
    // file system. Opening it creates the file and fixes its unique name, which fileName() does
    // not know before.
    QTemporaryFile reserved(targetInfo.absoluteDir().filePath(targetInfo.fileName() + QStringLiteral(".XXXXXX.tmp")));
    // The file has to outlive this object; from here on the code below renames or deletes it
    // itself.
    reserved.setAutoRemove(false);
    if (!reserved.open())
        throw EMessage(Tr("Cannot create file \"%1\": %2").arg(reserved.fileTemplate(), reserved.errorString()));
    const QString temporary = reserved.fileName();
    reserved.close();
    try {
        {
            // The inner block releases the target connection before the file is renamed.
            const TRef<ISQLConnection> target = TLocalSQLDBConnection::CreateConnection(
                temporary, QStringLiteral("OFF"), QStringLiteral("ForeignKeys=Off;") + iExtraOptions);
            target->PrepareStatement(QStringLiteral("PRAGMA foreign_keys=OFF"))->ExecuteUpdatePrepared();
            CopyAll(*iSource, *target, stSQLite, iOptions, *progress);
            // Everything on disk before the file takes the target's name.
            target->PrepareStatement(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"))->ExecuteQueryPrepared();
        }
        // Side files of the previous target would otherwise lie beside the new file under matching
        // names, and SQLite would take them as belonging to it.
        for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
            QFile::remove(iDatabase + suffix);
        if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(iDatabase).constData()) != 0)
            throw EMessage(Tr("Cannot rename \"%1\" to \"%2\"").arg(temporary, iDatabase));
        RemoveSQLiteFiles(temporary);
    } catch (...) {
        // Covers failures of the connection, the copy and the rename alike, so no partial copy is
        // left beside the target.
        RemoveSQLiteFiles(temporary);
        throw;
    }
}

// Gathers the separate switches and limits into TCloneOptions and opens a connection of its own
// from the source access; the copying itself happens in CloneSQLDatabase.
void CloneDatabase(IDBAccess* iConnection, TDBSQLServerType iTargetType, const QString& iHost, const QString& iPort,
                   const QString& iDatabase, const QString& iUser, const QString& iPassword,
                   const QString& iExtraOptions, bool iIncludeIcons, bool iIncludePlaylist, TDateTime iPlaylistLimit,
                   bool iIncludeHistory, TDateTime iHistoryLimit, const QString& iChangeDatabaseID,
                   IProgressIndicator* iProgressIndicator)
{
    // The source first: nothing of the target is touched for a wrong one.
    const TRef<ISQLDBAccess> source = Query<ISQLDBAccess>(iConnection);
    if (!source)
        throw EMessage(Tr("The source is not an SQL database."));
    TCloneOptions options;
    options.IncludeIcons = iIncludeIcons;
    options.IncludePlaylist = iIncludePlaylist;
    options.PlaylistLimit = iPlaylistLimit;
    options.IncludeHistory = iIncludeHistory;
    options.HistoryLimit = iHistoryLimit;
    options.ChangeDatabaseID = iChangeDatabaseID;
    CloneSQLDatabase(source->CreateSQLConnection(), iTargetType, iHost, iPort, iDatabase, iUser, iPassword,
                     iExtraOptions, options, iProgressIndicator);
}
