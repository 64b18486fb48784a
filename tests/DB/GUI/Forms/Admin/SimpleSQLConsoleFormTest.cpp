// The SQL console on a library database of each engine: queries of every
// kind show their rows, statements their count, errors keep the result,
// and the saved comma text reads back as the engine's own client prints
// the same query.

#include "DB/GUI/Forms/Admin/SimpleSQLConsoleForm.h"
#include "DB/Support/TestLibraryDatabase.h"
#include "Foundation/FileTools.h"

#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives the SQL console form against a freshly made library database, once per engine, and checks
// what a user would see. The fixture opens the database, hands it to the form and fills a five-row
// table; Run then enters a text and clicks the button, after which the tests read rows, status
// text and grid. Errors the form reports are collected in a list instead of a dialog, so a test
// can demand none or exactly one. The plain tests at the end cover the comma text and saving
// without the engine parameter.
class SimpleSQLConsoleTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        // The database comes first because the form is built on its opened connection, and the
        // error hook is in place before the first query runs. The five names are one quoting case
        // each: plain, with a space, with a comma, with quotes, and empty.
        fLibrary = std::make_unique<TTestLibraryDatabase>(GetParam().Engine);
        fConsole = std::make_unique<TSimpleSQLConsoleForm>(nullptr, fLibrary->Open());
        fConsole->SetShowError([this](const QString& iText) { fErrors.append(iText); });
        fLibrary->Execute(QStringLiteral("CREATE TABLE console_test (id INT, name VARCHAR(40))"));
        fLibrary->Execute(QStringLiteral("INSERT INTO console_test (id, name) VALUES (1, 'plain'), (2, 'two words'), "
                                         "(3, 'comma, inside'), (4, 'say \"hi\"'), (5, '')"));
    }

    // The click runs its handlers before it returns, so callers can check the outcome on the next
    // line.
    void Run(const QString& iText)
    {
        fConsole->QueryEdit()->setPlainText(iText);
        fConsole->ExecuteButton()->click();
    }

    // Declared before the form, so it is destroyed after it and the form does not outlive its
    // database.
    std::unique_ptr<TTestLibraryDatabase> fLibrary;
    std::unique_ptr<TSimpleSQLConsoleForm> fConsole;
    QStringList fErrors;
};

TEST_P(SimpleSQLConsoleTest, QueriesOfEveryKindShowTheirRowsAndStatementsTheirCount)
{
    // Leading blanks, a WITH clause and a leading line break with a tab must all still count as
    // queries. The second gives 3 rows because id > 2 leaves 3, 4 and 5.
    const struct
    {
        const char* Text;
        int Rows;
    } queries[] = {
        {"  select 1  ", 1},
        {"WITH t AS (SELECT id FROM console_test WHERE id > 2) SELECT id FROM t", 3},
        {"\n\tSELECT id, name FROM console_test ORDER BY id", 5},
    };
    for (const auto& q : queries) {
        SCOPED_TRACE(q.Text);
        Run(QString::fromLatin1(q.Text));
        EXPECT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();
        EXPECT_EQ(fConsole->Data().size(), q.Rows);
        EXPECT_EQ(fConsole->StatusText(), QStringLiteral("%1 rows").arg(q.Rows));
        EXPECT_EQ(fConsole->ResultGrid()->model()->rowCount(), q.Rows);
    }
    // These checks see the result of the last query in the list, so that one has to stay the
    // two-column query.
    EXPECT_EQ(fConsole->ColumnNames(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    EXPECT_EQ(fConsole->ResultGrid()->model()->data(fConsole->ResultGrid()->model()->index(1, 1)).toString(),
              QStringLiteral("two words"));

    // Ids 1 and 2 match and both names really change, which gives 2 on engines that count matched
    // rows and on those that count changed ones.
    Run(QStringLiteral("UPDATE console_test SET name='x' WHERE id < 3"));
    EXPECT_EQ(fConsole->StatusText(), QStringLiteral("Query executed succesfully, 2 rows affected"));
    // A statement has no result set, so the five rows and the two columns of the query before it
    // must go from both the data and the grid.
    EXPECT_TRUE(fConsole->Data().isEmpty());
    EXPECT_EQ(fConsole->ResultGrid()->model()->rowCount(), 0);
    EXPECT_EQ(fConsole->ResultGrid()->model()->columnCount(), 0);
}

TEST_P(SimpleSQLConsoleTest, AnErrorKeepsThePreviousResult)
{
    Run(QStringLiteral("SELECT id FROM console_test ORDER BY id"));
    ASSERT_EQ(fConsole->Data().size(), 5);
    Run(QStringLiteral("SELECT nothing FROM no_such_table"));
    // One failed query is reported once; rows and status still describe the query before it.
    EXPECT_EQ(fErrors.size(), 1);
    EXPECT_EQ(fConsole->Data().size(), 5);
    EXPECT_EQ(fConsole->StatusText(), QStringLiteral("5 rows"));
}

TEST_P(SimpleSQLConsoleTest, TheSavedResultReadsBackAsTheEnginesClientPrintsIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString query = QStringLiteral("SELECT id, name FROM console_test ORDER BY id");
    Run(query);
    const QString saved = folder.filePath(QStringLiteral("result.csv"));
    // The hook takes the place of the file dialog; it holds its own copy of the path.
    fConsole->SetChooseSaveFile([saved] { return saved; });
    fConsole->SaveButton()->click();
    ASSERT_TRUE(fErrors.isEmpty()) << fErrors.join(u'\n').toStdString();

    // The engine's own client prints the same query to a file of its own.
    const QString expected = folder.filePath(QStringLiteral("client.txt"));
    QProcess client;
    // Output goes straight to a file because the comparison below takes two file names; standard
    // error stays readable for the failure text. The redirection must be set before the start.
    client.setStandardOutputFile(expected);
    QString format;
    if (GetParam().Engine == seSQLite) {
        // Takes the text between "Database=" and the next semicolon: "Database=abc;Port=1" gives
        // "abc".
        const QString database = fLibrary->ConnectionString().section(QStringLiteral("Database="), 1).section(u';', 0, 0);
        client.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), database, query});
        format = QStringLiteral("csv");
    } else {
        const QHash<QString, QString> settings = TestServerSettings();
        const QString database = fLibrary->ConnectionString().section(QStringLiteral("Database="), 1).section(u';', 0, 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (GetParam().Engine == sePostgreSQL) {
            // The password travels in the environment, so psql does not stop to ask for it.
            environment.insert(QStringLiteral("PGPASSWORD"), settings.value(QStringLiteral("PG_PASSWORD")));
            client.setProcessEnvironment(environment);
            // The -t option leaves out the header, as sqlite3 does by default, so the saved file
            // must hold data rows only.
            client.start(QStringLiteral("psql"), {QStringLiteral("--csv"), QStringLiteral("-t"), QStringLiteral("-h"),
                                                  QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                                                  settings.value(QStringLiteral("PG_PORT")), QStringLiteral("-U"),
                                                  settings.value(QStringLiteral("PG_USER")), QStringLiteral("-d"),
                                                  database, QStringLiteral("-c"), query});
            format = QStringLiteral("csv");
        } else {
            environment.insert(QStringLiteral("MYSQL_PWD"), settings.value(QStringLiteral("MARIADB_PASSWORD")));
            client.setProcessEnvironment(environment);
            // Batch mode separates columns by tabs, not commas, hence the other format name for
            // the comparison.
            client.start(QStringLiteral("mariadb"), {QStringLiteral("--batch"), QStringLiteral("--skip-column-names"),
                                                     QStringLiteral("-h"), QStringLiteral("127.0.0.1"),
                                                     QStringLiteral("-P"), settings.value(QStringLiteral("MARIADB_PORT")),
                                                     QStringLiteral("-u"), settings.value(QStringLiteral("MARIADB_USER")),
                                                     database, QStringLiteral("-e"), query});
            format = QStringLiteral("tab");
        }
    }
    ASSERT_TRUE(client.waitForFinished(60000));
    ASSERT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();

    // Python's csv reads both; a row of one empty field aside, quoting differs only.
    QProcess compare;
    // Comparing parsed fields lets the clients quote differently. In the tab branch only the line
    // end is stripped: row 5 arrives as "5" and a tab and must still split into two fields, the
    // second one empty.
    compare.start(QStringLiteral("python3"),
                  {QStringLiteral("-c"),
                   QStringLiteral("import csv, sys\n"
                                  "ours = list(csv.reader(open(sys.argv[1], newline='')))\n"
                                  "if sys.argv[3] == 'csv':\n"
                                  "    theirs = list(csv.reader(open(sys.argv[2], newline='')))\n"
                                  "else:\n"
                                  "    theirs = [l.rstrip('\\n').split('\\t') for l in open(sys.argv[2]) if l.strip()]\n"
                                  "print(repr(ours)); print(repr(theirs))\n"
                                  "sys.exit(0 if ours == theirs else 1)\n"),
                   saved, expected, format});
    ASSERT_TRUE(compare.waitForFinished(60000));
    // The script prints both parsed lists before it exits, so a mismatch shows them.
    EXPECT_EQ(compare.exitCode(), 0) << compare.readAllStandardOutput().toStdString()
                                     << compare.readAllStandardError().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, SimpleSQLConsoleTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

TEST(SimpleSQLConsoleTextTest, FieldsAreQuotedWhereCommaTextNeedsIt)
{
    // Blanks and tabs call for quotes just as commas do, and inner quotes are doubled. A lone
    // empty field becomes a pair of quotes, since its line would otherwise be blank; two empty
    // fields need only the comma.
    const struct
    {
        QStringList Fields;
        const char* Line;
    } cases[] = {
        {{QStringLiteral("plain"), QStringLiteral("1")}, "plain,1"},
        {{QStringLiteral("two words")}, "\"two words\""},
        {{QStringLiteral("a,b")}, "\"a,b\""},
        {{QStringLiteral("say \"hi\"")}, "\"say \"\"hi\"\"\""},
        {{QStringLiteral("tab\there")}, "\"tab\there\""},
        {{QString()}, "\"\""},
        {{QString(), QString()}, ","},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TSimpleSQLConsoleForm::CommaText(c.Fields), QString::fromLatin1(c.Line)) << c.Line;
}

TEST(SimpleSQLConsoleTextTest, SavingWithoutAResultWritesAnEmptyFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    TTestLibraryDatabase library(seSQLite);
    TSimpleSQLConsoleForm console(nullptr, library.Open());
    const QString file = folder.filePath(QStringLiteral("empty.csv"));
    // Nothing has been executed yet, so there are no rows to write.
    console.SaveResults(file);
    EXPECT_TRUE(ReadFileBytes(file, 1024).isEmpty());
    // PRAGMA returns rows, so it is a query whatever its first word.
    console.QueryEdit()->setPlainText(QStringLiteral("PRAGMA table_info(config)"));
    console.Execute();
    // The number of columns in the table is left open; the status ending shows that the text was
    // handled as a query.
    EXPECT_GT(console.Data().size(), 0);
    EXPECT_TRUE(console.StatusText().endsWith(QLatin1String(" rows")));
}

} // namespace
