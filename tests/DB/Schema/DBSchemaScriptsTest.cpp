// The statement splitter, the script runner and the compiled-in scripts.

#include "DB/Schema/DBSchemaScripts.h"

#include "DB/DBExceptions.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/Backend/SQLStatementDialect.h"
#include "Foundation/FileTools.h"
#include "DB/Support/TestDatabases.h"

#include <gtest/gtest.h>

// Readable failures of texts and lists.
inline void PrintTo(const QString& iText, std::ostream* oStream)
{
    *oStream << '"' << iText.toStdString() << '"';
}

// gtest finds this by the argument's type, so a failed list comparison shows its entries split by
// bars.
inline void PrintTo(const QStringList& iTexts, std::ostream* oStream)
{
    *oStream << '[' << iTexts.join(QStringLiteral(" | ")).toStdString() << ']';
}

namespace {

TEST(DBSchemaScriptsTest, SplitterKeepsQuotedCommentedAndDollarQuotedSemicolons)
{
    struct TCase
    {
        const char* Name;
        QString Text;
        QStringList Expected;
    };
    // Comments stay with the statement after them. In the dollar row the tag $Body$ is closed by
    // $body$, so tags match without case, and the $$ between them closes nothing. In the trigger
    // row the semicolons between BEGIN and END do not split, #FAILSAFE# in front does not hide the
    // CREATE TRIGGER, and the last letters of the word backend are not taken for END.
    const TCase cases[] = {
        {"last statement without semicolon", QStringLiteral("SELECT 1; SELECT 2"),
         {QStringLiteral("SELECT 1"), QStringLiteral("SELECT 2")}},
        {"empty statements dropped", QStringLiteral(" ;;\n SELECT 1 ;\n;  "), {QStringLiteral("SELECT 1")}},
        {"quoted semicolons", QStringLiteral("INSERT INTO t VALUES ('a;b', 'it''s;'); SELECT \"x;y\" FROM t"),
         {QStringLiteral("INSERT INTO t VALUES ('a;b', 'it''s;')"), QStringLiteral("SELECT \"x;y\" FROM t")}},
        {"line comment ends at its line break",
         QStringLiteral("-- first; line\nSELECT 1;\n-- second\r\nSELECT 2"),
         {QStringLiteral("-- first; line\nSELECT 1"), QStringLiteral("-- second\r\nSELECT 2")}},
        {"nested block comment", QStringLiteral("/* a /* b; */ c; */ SELECT 1; SELECT 2"),
         {QStringLiteral("/* a /* b; */ c; */ SELECT 1"), QStringLiteral("SELECT 2")}},
        {"dollar quotes", QStringLiteral("CREATE FUNCTION f() AS $$ BEGIN x; y; END $$; CREATE FUNCTION g() AS "
                                         "$Body$ a; $$ b; $body$; SELECT 3"),
         {QStringLiteral("CREATE FUNCTION f() AS $$ BEGIN x; y; END $$"),
          QStringLiteral("CREATE FUNCTION g() AS $Body$ a; $$ b; $body$"), QStringLiteral("SELECT 3")}},
        {"a dollar without a tag", QStringLiteral("SELECT $1; SELECT 2"),
         {QStringLiteral("SELECT $1"), QStringLiteral("SELECT 2")}},
        {"a trigger runs to the semicolon after its END",
         QStringLiteral("#FAILSAFE# CREATE TRIGGER t AFTER INSERT ON x BEGIN\n  INSERT INTO y VALUES (1);\n  "
                        "DELETE FROM z;\nEND; SELECT 2; CREATE TRIGGER u AFTER DELETE ON x BEGIN SELECT backend; END"),
         {QStringLiteral("#FAILSAFE# CREATE TRIGGER t AFTER INSERT ON x BEGIN\n  INSERT INTO y VALUES (1);\n  "
                         "DELETE FROM z;\nEND"),
          QStringLiteral("SELECT 2"), QStringLiteral("CREATE TRIGGER u AFTER DELETE ON x BEGIN SELECT backend; END")}},
        {"quote inside a comment", QStringLiteral("-- it's\nSELECT 1; SELECT 2"),
         {QStringLiteral("-- it's\nSELECT 1"), QStringLiteral("SELECT 2")}},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(SplitSQLStatements(test.Text), test.Expected);
    }
}

TEST(DBSchemaScriptsTest, ScriptsAreFoundIgnoringCaseAndMissingOnesRaise)
{
    EXPECT_TRUE(DBSchemaScriptExists(QStringLiteral("SQL_Schema_PG")));
    EXPECT_TRUE(DBSchemaScriptExists(QStringLiteral("db_upgrade_18")));
    // Step 20 has neither a common script nor one for MySQL. Asking for it answers false, while
    // loading it raises.
    EXPECT_FALSE(DBSchemaScriptExists(QStringLiteral("db_upgrade_20")));
    EXPECT_FALSE(DBSchemaScriptExists(QStringLiteral("db_upgrade_20_mysql")));
    EXPECT_THROW(LoadDBSchemaScript(QStringLiteral("db_upgrade_20_mysql")), EResNotFound);
    // The types for old servers share the script suffix of the current ones, so they run the same
    // scripts.
    EXPECT_EQ(DBSQLServerTypeScriptSuffix(stOldPG), QStringLiteral("pg"));
    EXPECT_EQ(DBSQLServerTypeScriptSuffix(stOldMySQL), QStringLiteral("mysql"));
    // Every engine's scripts are there and split into the 38 tables.
    for (const char* suffix : {"sqlite", "pg", "mysql", "mssql"}) {
        SCOPED_TRACE(suffix);
        const QStringList tables = SplitSQLStatements(LoadDBSchemaScript(QStringLiteral("sql_schema_") + suffix));
        // One statement per table, so this also fails when the splitter cuts a statement in two or
        // joins two of them.
        EXPECT_EQ(tables.size(), 38);
        EXPECT_TRUE(DBSchemaScriptExists(QStringLiteral("sql_indices_") + suffix));
        EXPECT_TRUE(DBSchemaScriptExists(QStringLiteral("db_upgrade_25_") + suffix));
    }
}

TEST(DBSchemaScriptsTest, DollarQuotedBodiesAreNotScannedForParameters)
{
    // The body between the $body$ tags is copied as it stands. Scanned like plain SQL, the list
    // would hold notaparam as well, and :notaparam in the function's text would turn into a ? that
    // nobody binds.
    const TSQLRewrittenStatement statement = RewriteSQLStatement(
        QStringLiteral("CREATE FUNCTION f(p INT) RETURNS INT AS $body$ SELECT p + :notaparam -- it's\n $body$ "
                       "LANGUAGE sql; SELECT :real"),
        TSQLDialectEngine::PostgreSQL);
    EXPECT_EQ(statement.Parameters, QStringList{QStringLiteral("real")});
    EXPECT_TRUE(statement.Text.contains(QStringLiteral(":notaparam -- it's")));
    // An open dollar quote is refused like an open plain quote.
    EXPECT_THROW(RewriteSQLStatement(QStringLiteral("SELECT $x$ open"), TSQLDialectEngine::PostgreSQL),
                 EDBBackendException);
    // Other engines know no dollar quotes.
    EXPECT_EQ(RewriteSQLStatement(QStringLiteral("SELECT $$ :p $$"), TSQLDialectEngine::SQLite).Parameters,
              QStringList{QStringLiteral("p")});
}

// A fresh SQLite database for each test; the scripts run on the same connection that the checks
// read from.
class DBSchemaRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override { fConnection = fDatabase.Open(); }

    // Each row as id:name in order of id, such as 1:a;b, so one list comparison covers content,
    // order and count.
    QStringList Names()
    {
        QStringList names;
        const TRef<ISQLResultSet> rows =
            fConnection->PrepareStatement(QStringLiteral("SELECT id, name FROM script_test ORDER BY id"))
                ->ExecuteQueryPrepared();
        while (rows->Next())
            names.append(QStringLiteral("%1:%2").arg(rows->GetInt(1)).arg(rows->GetString(2)));
        return names;
    }

    TTestDatabase fDatabase{seSQLite};
    TRef<ISQLConnection> fConnection;
};

TEST_F(DBSchemaRunnerTest, CommentLinesEndAtTheirLineAndFailsafeStatementsMayFail)
{
    QStringList ignored;
    // The list receives the failures that were passed over: one here, although the third argument
    // is false and errors are not ignored in general.
    RunSQLScript(*fConnection, QStringLiteral("test_script_lines"), false, &ignored);
    // Row 2 keeps its apostrophe and row 4 its two dashes, so quoted text is not cut as a comment.
    EXPECT_EQ(Names(), (QStringList{QStringLiteral("1:a;b"), QStringLiteral("2:it's"),
                                    QStringLiteral("4:-- not a comment")}));
    EXPECT_EQ(ignored.size(), 1);
}

TEST_F(DBSchemaRunnerTest, AFailingStatementStopsTheScriptUnlessErrorsAreIgnored)
{
    try {
        RunSQLScript(*fConnection, QStringLiteral("test_script_failing"), false);
        FAIL() << "no error";
    } catch (const EDBBackendException& e) {
        // The engine's own wording stands between these two parts and is left out of the
        // comparison.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("SQL Error: \""))) << e.what();
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("\". Query: \"INSERT INTO missing_table (id) VALUES (2)\"")))
            << e.what();
    }
    // No transaction of its own: what ran before the failure stays.
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM script_test"))->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->First());
    EXPECT_EQ(rows->GetInt(1), 1);

    // The script creates the table itself, so the second run needs it gone, and the row left by
    // the first run would spoil the count.
    fConnection->PrepareStatement(QStringLiteral("DROP TABLE script_test"))->ExecuteUpdatePrepared();
    // With errors ignored the same script goes on after the failing insert, so a second row
    // arrives.
    RunSQLScript(*fConnection, QStringLiteral("test_script_failing"), true);
    const TRef<ISQLResultSet> all =
        fConnection->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM script_test"))->ExecuteQueryPrepared();
    ASSERT_TRUE(all->First());
    EXPECT_EQ(all->GetInt(1), 2);
}

} // namespace
