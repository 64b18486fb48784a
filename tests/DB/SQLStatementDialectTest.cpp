/*
 * Checks the functions that fit one SQL text to each engine, without opening a database.
 * Conditional forms in braces, :name parameters, the reading of new row numbers, error codes and
 * the quoting of names get fixed input, and the returned texts and kinds are compared literally.
 * Tests with several inputs walk them under SCOPED_TRACE, so a failure names its row. Input that
 * cannot be rewritten has to raise EDBBackendException rather than give a half-finished text.
 */
#include "DB/Backend/SQLStatementDialect.h"

#include "DB/DBExceptions.h"
#include "DB/SQL/SQLConnection.h"

#include <gtest/gtest.h>

namespace {

// The position in this array is the column of Expected in the forms test below, so PostgreSQL is 0
// and SQLite is 3. A new order here needs the same order in each row there.
constexpr TSQLDialectEngine cEngines[] = {TSQLDialectEngine::PostgreSQL, TSQLDialectEngine::MySQL,
                                          TSQLDialectEngine::MSSQL, TSQLDialectEngine::SQLite};

TEST(SQLStatementDialectTest, TheProgramsFormsGiveTheirTextOnEachEngine)
{
    struct Row
    {
        // IIF takes pairs of engine and text and, with an odd count, a last text as the default.
        // {IIF (PG, ILIKE, LIKE)} has three arguments: PostgreSQL gets ILIKE and the other three
        // get LIKE. Keywords and engine names match in either case, blanks around an argument go,
        // and an empty argument as in (MSSQL,,LIMIT 500) is a valid empty text.
        const char* Text;
        // PostgreSQL, MySQL, SQL Server, SQLite.
        const char* Expected[4];
    } rows[] = {
        {"ORDER BY name {IF SQLite}COLLATE NOCASE{FI}",
         {"ORDER BY name ", "ORDER BY name ", "ORDER BY name ", "ORDER BY name COLLATE NOCASE"}},
        {"{IIF (PG, ILIKE, LIKE)}", {"ILIKE", "LIKE", "LIKE", "LIKE"}},
        {"{iif (MySQL,`condition`,condition)}", {"condition", "`condition`", "condition", "condition"}},
        {"{iif (SQLITE, INTEGER PRIMARY KEY AUTOINCREMENT, PG, SERIAL PRIMARY KEY, MSSQL, INT PRIMARY KEY IDENTITY, "
         "MYSQL, INT PRIMARY KEY AUTO_INCREMENT)}",
         {"SERIAL PRIMARY KEY", "INT PRIMARY KEY AUTO_INCREMENT", "INT PRIMARY KEY IDENTITY",
          "INTEGER PRIMARY KEY AUTOINCREMENT"}},
        {"SELECT {if MSSQL}TOP 500{fi} * FROM items {iif (MSSQL,,LIMIT 500)}",
         {"SELECT  * FROM items LIMIT 500", "SELECT  * FROM items LIMIT 500", "SELECT TOP 500 * FROM items ",
          "SELECT  * FROM items LIMIT 500"}},
        // No default (an even count) and no match: nothing.
        {"a{IIF(PG, x, MySQL, y)}b", {"axb", "ayb", "ab", "ab"}},
        {"{IF sqlite}x{FI}{if PG}y{fi}", {"y", "", "", "x"}},
    };
    for (const Row& row : rows)
        for (int engine = 0; engine < 4; ++engine) {
            SCOPED_TRACE(std::string(row.Text) + " on engine " + std::to_string(engine));
            const TSQLRewrittenStatement statement = RewriteSQLStatement(QString::fromUtf8(row.Text), cEngines[engine]);
            EXPECT_EQ(statement.Text, QString::fromUtf8(row.Expected[engine]));
            EXPECT_TRUE(statement.Parameters.isEmpty());
        }
}

TEST(SQLStatementDialectTest, ParametersAreFoundOutsideQuotesCastsAndComments)
{
    // The first line hides a colon in each place that must be passed over: a :: cast, single
    // quotes, double quotes, backticks and a line comment. The line break ends that comment, so
    // the parameters of the second line count again.
    const TSQLRewrittenStatement statement = RewriteSQLStatement(
        QStringLiteral("SELECT COALESCE(x, '[]')::text, ':inquote', \"slot::DATETIME\", `a:b` -- :comment\n"
                       "FROM t WHERE station = :station AND slot = :Slot OR station2 = :STATION /* :no */"),
        TSQLDialectEngine::PostgreSQL);
    EXPECT_EQ(statement.Parameters, QStringList({QStringLiteral("station"), QStringLiteral("Slot")}));
    // Each ? has one entry here, the index of its name in Parameters: :station gives 0, :Slot
    // gives 1, and :STATION gives 0 again because names are matched without case. The first
    // spelling met is the one kept in the list.
    EXPECT_EQ(statement.Occurrences, QVector<int>({0, 1, 0}));
    EXPECT_EQ(statement.Text, QStringLiteral("SELECT COALESCE(x, '[]')::text, ':inquote', \"slot::DATETIME\", `a:b` "
                                             "-- :comment\nFROM t WHERE station = ? AND slot = ? OR station2 = ? "
                                             "/* :no */"));
}

TEST(SQLStatementDialectTest, UnterminatedConstructsAreRefused)
{
    for (const char* text : {"SELECT 'open", "{IF PG}never closed", "{IIF (PG, a", "x /* open"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(RewriteSQLStatement(QString::fromUtf8(text), TSQLDialectEngine::SQLite), EDBBackendException);
    }
}

// SQL Server cannot be run here: its texts are checked as they would be sent.
TEST(SQLStatementDialectTest, InsertIDsAreReadTheWayEachEngineNeeds)
{
    const QString insert = QStringLiteral("INSERT INTO t (name) VALUES (:name)");
    struct Row
    {
        const char* Driver;
        QString Statement;
        // Empty where the insert itself returns the number: for pg the column given as idx is
        // appended as RETURNING idx, while the other three drivers need a second query after the
        // insert.
        QString IDQuery;
    } rows[] = {
        {"sqlite", insert, QStringLiteral("SELECT last_insert_rowid()")},
        {"pg", insert + QStringLiteral(" RETURNING idx"), QString()},
        {"mysql", insert, QStringLiteral("SELECT LAST_INSERT_ID()")},
        {"mssql", insert, QStringLiteral("SELECT @@IDENTITY")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Driver);
        const TSQLInsertForm form = SQLInsertForm(QString::fromUtf8(row.Driver), QStringLiteral("idx"), insert);
        EXPECT_EQ(form.Statement, row.Statement);
        EXPECT_EQ(form.IDQuery, row.IDQuery);
    }
    try {
        SQLInsertForm(QStringLiteral("odbc"), QStringLiteral("idx"), insert);
        FAIL() << "no form for ODBC";
    } catch (const EDBBackendException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Insert statements not supported for driver odbc"));
    }
    // The name reaches the SQL text.
    EXPECT_THROW(SQLInsertForm(QStringLiteral("pg"), QStringLiteral("id; DROP TABLE t"), insert), EDBBackendException);
}

TEST(SQLStatementDialectTest, LockErrorsAreTheOnesARetryMayCure)
{
    struct Row
    {
        // The engine belongs to the lookup because codes are reused: 1205 stands in both the MySQL
        // and the SQL Server rows. Codes are texts since PostgreSQL has some with letters, such as
        // 40P01.
        TSQLEngine Engine;
        const char* Code;
        TSQLErrorKind Kind;
    } rows[] = {
        {seSQLite, "5", sekRecordLocked},          {seSQLite, "517", sekRecordLocked}, // SQLITE_BUSY_SNAPSHOT
        {seSQLite, "6", sekRecordLocked},          {seSQLite, "19", sekOther},
        {sePostgreSQL, "40001", sekRecordLocked},  {sePostgreSQL, "40P01", sekRecordLocked},
        {sePostgreSQL, "55P03", sekRecordLocked},  {sePostgreSQL, "23505", sekOther},
        {seMySQL, "1213", sekRecordLocked},        {seMySQL, "1205", sekRecordLocked},
        {seMySQL, "1062", sekOther},               {seMSSQL, "1205", sekRecordLocked},
        {seMSSQL, "1222", sekRecordLocked},        {seMSSQL, "2627", sekOther},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Code);
        EXPECT_EQ(ClassifySQLError(row.Engine, QString::fromUtf8(row.Code)), row.Kind);
    }
}

TEST(SQLStatementDialectTest, NamesAreQuotedPerEngineAndOnlyPlainOnesPass)
{
    EXPECT_EQ(QuoteSQLName(QStringLiteral("temp_ids_3"), TSQLDialectEngine::SQLite), QStringLiteral("\"temp_ids_3\""));
    EXPECT_EQ(QuoteSQLName(QStringLiteral("temp_ids_3"), TSQLDialectEngine::PostgreSQL),
              QStringLiteral("\"temp_ids_3\""));
    EXPECT_EQ(QuoteSQLName(QStringLiteral("condition"), TSQLDialectEngine::MySQL), QStringLiteral("`condition`"));
    EXPECT_EQ(QuoteSQLName(QStringLiteral("items"), TSQLDialectEngine::MSSQL), QStringLiteral("[items]"));
    // Names are refused, not escaped: empty, a digit first, a blank, the quote characters of the
    // engines, a semicolon and a letter outside ASCII. MySQL quotes with backticks, yet the double
    // quote and the bracket are refused for it as well.
    for (const char* name : {"", "1abc", "a b", "a\"b", "a`b", "a]b", "x;DROP", "\xc3\xa4"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(QuoteSQLName(QString::fromUtf8(name), TSQLDialectEngine::MySQL), EDBBackendException);
    }
}

TEST(SQLStatementDialectTest, DriverListNamesEveryEngine)
{
    EXPECT_EQ(ListSQLDrivers(), QStringList({QStringLiteral("SQLite"), QStringLiteral("PG"), QStringLiteral("MSSQL"),
                                             QStringLiteral("MySQL"), QStringLiteral("ODBC"), QStringLiteral("FB")}));
}

} // namespace
