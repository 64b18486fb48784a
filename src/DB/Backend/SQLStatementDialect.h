#pragma once

// The SQL text of the database layer is written once for every engine:
//   "{IF <engine>}text{FI}"               keeps text only on that engine;
//   "{IIF (<engine>, value, ..., default)}" gives the value of the first
//                                        matching engine, else the default
//                                        (the last argument of an odd count),
//                                        else nothing;
//   ":name"                               names a parameter; a name used
//                                        twice is one parameter.
// Keywords and engine names ignore case ("SQLite", "PG", "MSSQL", "MySQL").
// Text in single, double or back quotes is never scanned for parameters,
// and "::" (a PostgreSQL cast) passes through unchanged. On PostgreSQL a
// dollar-quoted body ("$$...$$", "$tag$...$tag$", a function's code) is
// copied whole, never scanned.

#include <QString>
#include <QStringList>
#include <QVector>

enum class TSQLDialectEngine
{
    SQLite,
    PostgreSQL,
    MSSQL,
    MySQL
};

struct TSQLRewrittenStatement
{
    // The text for the engine, each parameter replaced by "?".
    QString Text;
    // The distinct parameter names (without colon) in order of first
    // appearance; position 1 is the first.
    QStringList Parameters;
    // For each "?" of Text in order, the 0-based index into Parameters.
    QVector<int> Occurrences;
};

// Raises EDBBackendException for an unterminated "{IF", "{IIF" or quote.
TSQLRewrittenStatement RewriteSQLStatement(const QString& iText, TSQLDialectEngine iEngine);
// Only the conditional text resolved; parameters left as they stand.
QString ResolveSQLConditionals(const QString& iText, TSQLDialectEngine iEngine);

// iName (a table, temporary table or column of a fixed list: letters,
// digits and "_", not starting with a digit) quoted for the engine:
// "name" on SQLite and PostgreSQL, `name` on MySQL, [name] on SQL Server.
// Any other name raises EDBBackendException: it never reaches SQL text.
QString QuoteSQLName(const QString& iName, TSQLDialectEngine iEngine);
