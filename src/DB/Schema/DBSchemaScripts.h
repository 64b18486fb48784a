#pragma once

// The library schema's scripts and the runner that feeds them to a
// connection. Scripts are compiled-in text resources (":/TEXT/<name>",
// src/DB/Schema/Scripts), UTF-8, statements separated by ";":
//   "sql_schema_" + suffix      the tables of the current schema
//   "sql_indices_" + suffix     the indices (run again, each failing
//                               statement is ignored: it adds missing ones)
//   "sql_initdata"              the first station
//   "sql_fts_pg"                PostgreSQL's full-text objects
//   "db_upgrade_%d", "db_upgrade_%d_" + suffix   upgrade step %d
// where the suffix names the engine (DBSQLServerTypeScriptSuffix). Only
// these resources ever run: nothing outside the program chooses the SQL.

#include "DB/DBTypes.h"
#include "DB/SQL/SQLConnectionString.h"

#include <QString>
#include <QStringList>

class ISQLConnection;

// The schema version this program creates and upgrades to.
inline constexpr int cCurrentDBSchemaVersion = DBSchemaVersion;

// "pg" for both PostgreSQL types, "mysql" for both MySQL types, "mssql",
// "sqlite".
QString DBSQLServerTypeScriptSuffix(TDBSQLServerType iType);
// The server type of a connection's engine (the current versions).
TDBSQLServerType DBSQLServerTypeOfEngine(TSQLEngine iEngine);

// Script names ignore case (resources are stored in lower case).
bool DBSchemaScriptExists(const QString& iName);
// Raises EResNotFound "Resource <name> not found".
QString LoadDBSchemaScript(const QString& iName);

// Splits script text into trimmed, non-empty statements at every ";" that
// is outside single and double quotes, line comments ("--" to the end of
// its line), block comments (nested) and dollar-quoted bodies ($$...$$,
// $tag$...$tag$). Comments stay in the statement that holds them, line
// breaks too: the text is never joined into one line. A "CREATE TRIGGER"
// statement runs to the ";" after its END.
QStringList SplitSQLStatements(const QString& iText);

// Runs the script resource iName on iConnection, statement by statement,
// without a transaction of its own. A statement whose text (after leading
// comments) begins "#FAILSAFE# " may fail; so may any statement when
// iIgnoreErrors. Another failure raises EDBBackendException
// "SQL Error: "%s". Query: "%s"" (the engine's message, the statement) and
// stops the script. A statement of nothing but comments is skipped. The
// messages of the failures passed over go to oIgnoredFailures when given.
void RunSQLScript(ISQLConnection& iConnection, const QString& iName, bool iIgnoreErrors,
                  QStringList* oIgnoredFailures = nullptr);
