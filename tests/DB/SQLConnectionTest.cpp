/*
 * Runs the SQL connection layer against real SQLite files, from opening a connection and binding
 * values to reading rows, transactions and the write-ahead log. A connection prepares statements,
 * a statement holds bound values and can be executed repeatedly, and a result set must be moved to
 * a row before it is read. Parameters are bound by name without the colon or by position from 1,
 * and columns are also numbered from 1. Clones open the same database again, which lets the tests
 * tell committed data from pending data. The last test covers strings that must be refused, for
 * the other engines too, without the password showing in the error.
 */
#include "DB/SQL/SQLConnection.h"

#include "Foundation/Exceptions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so each has its own folder and database file and
// no rows carry over. Connections are locals of the test body and are thus released before the
// fixture removes the folder.
class SQLConnectionTest : public ::testing::Test
{
protected:
    QString DatabasePath() const { return fDir.filePath(QStringLiteral("test.db")); }
    // The file need not exist: opening the connection creates it. Keys stand in no particular
    // order, the driver coming last here.
    QString ConnectionString() const
    {
        return QStringLiteral("Database=") + DatabasePath()
               + QStringLiteral(";Synchronous=off;SharedCache=False;LockingMode=Normal;DriverID=SQLite");
    }

    // Call this once per test, since CREATE TABLE fails if the table is already there. Some tests
    // rely on the order of the four columns: id 1, name 2, amount 3, stamp 4.
    TRef<ISQLConnection> OpenWithTable()
    {
        TRef<ISQLConnection> connection = CreateSQLConnection(ConnectionString());
        connection
            ->PrepareStatement(QStringLiteral(
                "CREATE TABLE items (id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR, amount INT, stamp TIMESTAMP)"))
            ->ExecuteUpdatePrepared();
        return connection;
    }

    // Returns the key of the new row, read from the column named in the first argument. The stamp
    // is not set and stays NULL.
    static qint64 Insert(ISQLConnection& iConnection, const QString& iName, qint64 iAmount)
    {
        const TRef<ISQLPreparedInsertStatement> insert = iConnection.PrepareInsertStatement(
            QStringLiteral("id"), QStringLiteral("INSERT INTO items (name, amount) VALUES (:name, :amount)"));
        insert->SetStringByName(QStringLiteral("name"), iName);
        insert->SetIntByName(QStringLiteral("amount"), iAmount);
        return insert->ExecuteInsert();
    }

    static qint64 Count(ISQLConnection& iConnection)
    {
        const TRef<ISQLResultSet> rows =
            iConnection.PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM items"))->ExecuteQueryPrepared();
        // COUNT(*) gives one row even for an empty table, but the reader stands before it until
        // Next is called. ASSERT_TRUE cannot be used here, as it returns without a value and this
        // method has a result.
        EXPECT_TRUE(rows->Next());
        return rows->GetInt(1);
    }

    // Removes the folder and what is in it when the fixture is destroyed.
    QTemporaryDir fDir;
};

TEST_F(SQLConnectionTest, BoundValuesAreStoredVerbatimAndInsertsReturnTheirKeys)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    EXPECT_EQ(connection->GetEngine(), seSQLite);
    EXPECT_TRUE(QFile::exists(DatabasePath()));

    // Pasted into the SQL text, the quote would end the literal and the rest would run as SQL.
    // Bound, it is plain data, and the second insert shows that the table still exists.
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE items; --");
    EXPECT_EQ(Insert(*connection, hostile, 5), 1);
    EXPECT_EQ(Insert(*connection, QStringLiteral("Zoë"), 7), 2);

    const TRef<ISQLPreparedStatement> select = connection->PrepareStatement(
        QStringLiteral("SELECT id, name, amount, stamp FROM items WHERE amount >= :least ORDER BY id"));
    select->SetIntByName(QStringLiteral("least"), 0);
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetInt(1), 1);
    EXPECT_EQ(rows->GetString(2), hostile);
    EXPECT_EQ(rows->GetInt(3), 5);
    // Insert leaves the stamp out, so it is NULL. Reading it as a time gives an invalid value and
    // does not raise.
    EXPECT_TRUE(rows->IsNull(4));
    EXPECT_FALSE(rows->GetDateTime(4).isValid());
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetString(2), QStringLiteral("Zoë"));
    EXPECT_FALSE(rows->Next());
    // Once Next has returned false there is no current row, and reading raises instead of giving
    // the last row again.
    EXPECT_THROW(rows->GetInt(1), EDBBackendException);

    // A statement keeps its values and may run again.
    const TRef<ISQLPreparedStatement> update =
        connection->PrepareStatement(QStringLiteral("UPDATE items SET amount = amount + 1 WHERE amount >= :least"));
    // The amounts are 5 and 7, so only the 7 is changed at first, to 8. With the limit at 0 both
    // rows match, and the result is the number of rows changed.
    update->SetIntByName(QStringLiteral("least"), 6);
    EXPECT_EQ(update->ExecuteUpdatePrepared(), 1);
    update->SetIntByName(QStringLiteral("least"), 0);
    EXPECT_EQ(update->ExecuteUpdatePrepared(), 2);
}

TEST_F(SQLConnectionTest, AnEmptyTextIsBoundAsAnEmptyTextAndNullOnlyBySetNull)
{
    const TRef<ISQLConnection> connection = CreateSQLConnection(ConnectionString());
    connection->PrepareStatement(QStringLiteral("CREATE TABLE texts (case_name VARCHAR, value VARCHAR)"))
        ->ExecuteUpdatePrepared();
    // Qt tells a null QString from an empty one, but the binding must not: a default-constructed
    // QString is stored as '' through each of these setters. NULL comes only from SetNull or from
    // a QVariant that holds no value at all.
    const struct
    {
        const char* Name;
        std::function<void(ISQLPreparedStatement&)> Bind;
        bool Null;
    } cases[] = {
        {"SetString", [](ISQLPreparedStatement& s) { s.SetString(2, QString()); }, false},
        {"SetStringByName", [](ISQLPreparedStatement& s) { s.SetStringByName(QStringLiteral("value"), QString()); }, false},
        {"SetMemo", [](ISQLPreparedStatement& s) { s.SetMemo(2, QString()); }, false},
        {"SetMemoByName", [](ISQLPreparedStatement& s) { s.SetMemoByName(QStringLiteral("value"), QString()); }, false},
        {"SetValue", [](ISQLPreparedStatement& s) { s.SetValue(2, QVariant(QString())); }, false},
        {"SetStringEmpty", [](ISQLPreparedStatement& s) { s.SetString(2, QStringLiteral("")); }, false},
        {"SetNull", [](ISQLPreparedStatement& s) { s.SetNull(2, SQLConnection::ftString); }, true},
        {"SetValueInvalid", [](ISQLPreparedStatement& s) { s.SetValue(2, QVariant()); }, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.Name);
        // Each case writes a row under its own name and reads back that row only, so the cases do
        // not affect each other.
        const TRef<ISQLPreparedStatement> insert =
            connection->PrepareStatement(QStringLiteral("INSERT INTO texts (case_name, value) VALUES (:case_name, :value)"));
        insert->SetStringByName(QStringLiteral("case_name"), QString::fromLatin1(row.Name));
        row.Bind(*insert);
        insert->ExecuteUpdatePrepared();
        // SQLite does the tests for NULL and for '' itself, so the answer does not depend on how
        // the reader would convert a NULL.
        const TRef<ISQLPreparedStatement> select = connection->PrepareStatement(
            QStringLiteral("SELECT value IS NULL, value = '' FROM texts WHERE case_name = :case_name"));
        select->SetStringByName(QStringLiteral("case_name"), QString::fromLatin1(row.Name));
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        ASSERT_TRUE(rows->Next());
        EXPECT_EQ(rows->GetInt(1), row.Null ? 1 : 0);
        // For a NULL value the comparison with '' is itself NULL, not 0, so the second column says
        // something only for the other cases.
        if (!row.Null)
            EXPECT_EQ(rows->GetInt(2), 1);
    }
}

// SQL written for the database layer names this collation; every SQLite
// connection, clones included, knows it.
TEST_F(SQLConnectionTest, TheCaseInsensitiveCollationIsKnownToEveryConnection)
{
    const TRef<ISQLConnection> connection = CreateSQLConnection(ConnectionString());
    // The collation is part of the column, so the index behind UNIQUE uses it too, and a
    // connection that lacked it could not write to this table.
    connection
        ->PrepareStatement(QStringLiteral("CREATE TABLE names (name VARCHAR COLLATE W32CompareNoCase UNIQUE)"))
        ->ExecuteUpdatePrepared();
    for (const char* name : {"beta", "Alpha", "gamma", "\u00c4rger"}) {
        const TRef<ISQLPreparedStatement> insert =
            connection->PrepareStatement(QStringLiteral("INSERT INTO names (name) VALUES (:name)"));
        insert->SetStringByName(QStringLiteral("name"), QString::fromUtf8(name));
        insert->ExecuteUpdatePrepared();
    }
    // This differs from the stored name in the case of each letter, the umlaut included. SQLite's
    // built-in NOCASE folds only the ASCII letters and would let it in.
    const TRef<ISQLPreparedStatement> duplicate =
        connection->PrepareStatement(QStringLiteral("INSERT INTO names (name) VALUES ('\u00e4RGER')"));
    EXPECT_THROW(duplicate->ExecuteUpdatePrepared(), EDBBackendException) << "the unique index ignores case";

    // SQLite registers collations per connection, not in the database file, so the clone has to
    // get its own.
    const TRef<ISQLConnection> clone = connection->Clone();
    for (ISQLConnection* each : {connection.Get(), clone.Get()}) {
        QStringList names;
        // "BETA" finds beta, and names after "C" are gamma and the one with the umlaut, while
        // Alpha fails both conditions. The umlaut sorts after g, not next to A, so the order is
        // not that of a dictionary.
        const TRef<ISQLResultSet> rows = each->PrepareStatement(QStringLiteral(
            "SELECT name FROM names WHERE name = 'BETA' COLLATE W32CompareNoCase OR name > 'C' "
            "COLLATE W32CompareNoCase ORDER BY name COLLATE W32CompareNoCase"))->ExecuteQueryPrepared();
        while (rows->Next())
            names.append(rows->GetString(1));
        EXPECT_EQ(names, QStringList({QStringLiteral("beta"), QStringLiteral("gamma"), QString::fromUtf8("\u00c4rger")}));
    }
}

TEST_F(SQLConnectionTest, ReaderErrorsRaise)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    Insert(*connection, QStringLiteral("text"), 1);
    const TRef<ISQLResultSet> rows =
        connection->PrepareStatement(QStringLiteral("SELECT name, amount FROM items"))->ExecuteQueryPrepared();
    // A wrong position, be it no current row or a column outside 1 to 2, raises the backend
    // exception. A value that cannot be converted raises EConvertError instead, as the checks of
    // the text column below show.
    EXPECT_THROW(rows->GetString(1), EDBBackendException); // before the first row
    ASSERT_TRUE(rows->Next());
    EXPECT_THROW(rows->GetString(0), EDBBackendException);
    EXPECT_THROW(rows->GetString(3), EDBBackendException);
    EXPECT_THROW(rows->GetInt(1), EConvertError);
    EXPECT_THROW(rows->GetDateTime(1), EConvertError);

    // The error may come from preparing or from executing, so both calls stand inside the try
    // block. Its message has to carry the SQL text.
    try {
        connection->PrepareStatement(QStringLiteral("SELECT nothing FROM nowhere"))->ExecuteQueryPrepared();
        FAIL() << "a broken statement ran";
    } catch (const EDBBackendException& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("SELECT nothing FROM nowhere")));
    }
}

TEST_F(SQLConnectionTest, TimestampTextsReadAsLocalTime)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    struct Row
    {
        const char* Text;
        QDateTime Expected;
    } rows[] = {
        {"2020-01-02 03:04:05", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5))},
        {"2020-01-02T03:04:05.123", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 123))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        // The selected value is a bare parameter, so no column type tells the reader that it is a
        // time; GetDateTime has to parse the text itself. Both a space and a "T" may separate date
        // and time, and the fraction is optional.
        const TRef<ISQLPreparedStatement> select = connection->PrepareStatement(QStringLiteral("SELECT :stamp"));
        select->SetStringByName(QStringLiteral("stamp"), QString::fromUtf8(row.Text));
        const TRef<ISQLResultSet> result = select->ExecuteQueryPrepared();
        ASSERT_TRUE(result->Next());
        EXPECT_EQ(result->GetDateTime(1), row.Expected);
    }
}

TEST_F(SQLConnectionTest, TransactionCommitsOrRollsBackAndRaisesAgain)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    ExecuteInTransaction(*connection, [&] { Insert(*connection, QStringLiteral("kept"), 1); });
    // The insert succeeds before the exception is thrown, so there is a row to take back. The
    // caller must get the same exception type, not one wrapped by the database layer.
    EXPECT_THROW(ExecuteInTransaction(*connection,
                                      [&] {
                                          Insert(*connection, QStringLiteral("dropped"), 2);
                                          throw EMessage(QStringLiteral("failed on purpose"));
                                      }),
                 EMessage);

    // A second connection sees only what was committed.
    const TRef<ISQLConnection> clone = connection->Clone();
    EXPECT_EQ(clone->GetEngine(), seSQLite);
    // The clone would also count 1 if the second transaction had been left open. The connection
    // itself sees its own pending rows and would then count 2, so the two checks together prove
    // the rollback.
    EXPECT_EQ(Count(*clone), 1);
    EXPECT_EQ(Count(*connection), 1);
}

TEST_F(SQLConnectionTest, ThreadsShareOneConnection)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    constexpr int cThreads = 4;
    constexpr int cInsertsPerThread = 25;
    std::vector<std::thread> threads;
    // The connection is captured by reference and outlives the threads, which are joined below.
    // The number is captured by value because the loop changes it while the threads run.
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&connection, t] {
            for (int i = 0; i < cInsertsPerThread; ++i)
                Insert(*connection, QStringLiteral("thread %1").arg(t), i);
        });
    for (std::thread& thread : threads)
        thread.join();
    // Four threads with 25 inserts each must leave 100 rows; a lost or failed insert would show
    // here.
    EXPECT_EQ(Count(*connection), cThreads * cInsertsPerThread);
}

TEST_F(SQLConnectionTest, TimestampsAndBlobsAreBoundAndReadBack)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    connection->PrepareStatement(QStringLiteral("CREATE TABLE blobs (stamp TIMESTAMP, data BLOB)"))->ExecuteUpdatePrepared();
    // The length is given because the data holds zero bytes at its start and end; without it the
    // array would stop at the first zero and be empty.
    const QByteArray bytes("\0\x01\xFFtext\0", 8);
    // This value has 6 ms and single-digit parts, so a lost fraction or missing leading zeros
    // would show when it is read back or compared.
    const QDateTime early(QDate(2020, 1, 2), QTime(3, 4, 5, 6));
    const QDateTime late(QDate(2020, 11, 12), QTime(13, 14, 15));
    for (const QDateTime& stamp : {early, late}) {
        const TRef<ISQLPreparedStatement> insert =
            connection->PrepareStatement(QStringLiteral("INSERT INTO blobs (stamp, data) VALUES (:stamp, :data)"));
        insert->SetTimestampByName(QStringLiteral("stamp"), TDateTime::FromQDateTime(stamp));
        // The later row gets an array without data, to check that it is stored as an empty blob
        // and not as NULL.
        insert->SetBinaryStreamByName(QStringLiteral("data"), stamp == early ? bytes : QByteArray());
        insert->ExecuteUpdatePrepared();
    }
    // Stored timestamps compare in time order with bound ones.
    const TRef<ISQLPreparedStatement> select = connection->PrepareStatement(
        QStringLiteral("SELECT stamp, data, data IS NULL FROM blobs WHERE stamp >= :from ORDER BY stamp"));
    // The limit is 3:04:05.007 and the early stamp is 3:04:05.006, so only the late row may match.
    // That works only if milliseconds are kept both in the stored value and in the bound one.
    select->SetTimestampByName(QStringLiteral("from"), TDateTime::FromQDateTime(early.addMSecs(1)));
    TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDateTime(1), late);
    EXPECT_TRUE(rows->GetBinaryStream(2).isEmpty());
    EXPECT_EQ(rows->GetInt(3), 0) << "an empty blob is not NULL";
    EXPECT_FALSE(rows->Next());
    // The same statement runs again with a new limit equal to the early stamp, which now matches
    // and comes first.
    select->SetTimestampByName(QStringLiteral("from"), TDateTime::FromQDateTime(early));
    rows = select->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetDateTime(1), early);
    EXPECT_EQ(rows->GetBinaryStream(2), bytes);
}

// Statements of one text share the connection's prepared queries one at a
// time: each keeps its own values, and a query kept from before a change
// of the schema reads the table as it is now.
TEST_F(SQLConnectionTest, StatementsOfOneTextKeepTheirOwnValuesAndFollowTheSchema)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    const QString text = QStringLiteral("INSERT INTO items (name, amount) VALUES (:name, :amount)");
    const TRef<ISQLPreparedStatement> first = connection->PrepareStatement(text);
    const TRef<ISQLPreparedStatement> second = connection->PrepareStatement(text);
    first->SetStringByName(QStringLiteral("name"), QStringLiteral("first"));
    first->SetIntByName(QStringLiteral("amount"), 1);
    second->SetStringByName(QStringLiteral("name"), QStringLiteral("second"));
    second->SetIntByName(QStringLiteral("amount"), 2);
    // The runs alternate, so each has to put its own values back into a query the other may have
    // just used. The rows become first, second, first, second, with the IDs 1 to 4.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(first->ExecuteUpdatePrepared(), 1);
        EXPECT_EQ(second->ExecuteUpdatePrepared(), 1);
    }
    const QString select = QStringLiteral("SELECT * FROM items WHERE amount = :amount ORDER BY id");
    {
        // The inner block lets go of the statement and its rows before the table is altered, so
        // that its query is free to be used again afterwards.
        const TRef<ISQLPreparedStatement> query = connection->PrepareStatement(select);
        query->SetIntByName(QStringLiteral("amount"), 2);
        const TRef<ISQLResultSet> rows = query->ExecuteQueryPrepared();
        // The rows can be counted before the reader is moved to any of them, and First then goes
        // to the first one.
        EXPECT_EQ(rows->GetCount(), 2);
        EXPECT_EQ(rows->GetColumnCount(), 4);
        ASSERT_TRUE(rows->First());
        EXPECT_EQ(rows->GetString(2), QStringLiteral("second"));
    }

    connection->PrepareStatement(QStringLiteral("ALTER TABLE items ADD COLUMN note VARCHAR DEFAULT 'none'"))
        ->ExecuteUpdatePrepared();
    // This has the same text as the query run before the column was added. With "SELECT *" a stale
    // query would still report four columns, while the fresh view has five.
    const TRef<ISQLPreparedStatement> query = connection->PrepareStatement(select);
    query->SetIntByName(QStringLiteral("amount"), 1);
    const TRef<ISQLResultSet> rows = query->ExecuteQueryPrepared();
    EXPECT_EQ(rows->GetCount(), 2);
    ASSERT_EQ(rows->GetColumnCount(), 5);
    EXPECT_EQ(rows->GetColumnName(5), QStringLiteral("note"));
    ASSERT_TRUE(rows->First());
    EXPECT_EQ(rows->GetString(2), QStringLiteral("first"));
    // The row is older than the column and so shows its default.
    EXPECT_EQ(rows->GetString(5), QStringLiteral("none"));

    // A statement whose run failed leaves a query that runs again.
    for (const char* sql : {"DELETE FROM items WHERE id > 2", "CREATE UNIQUE INDEX items_name ON items (name, amount)"})
        connection->PrepareStatement(QString::fromLatin1(sql))->ExecuteUpdatePrepared();
    // After the delete only the IDs 1 and 2 are left, one row for each pair of name and amount,
    // which the unique index needs to be created at all. Running the first statement again repeats
    // the pair "first" and 1 and breaks the index.
    EXPECT_THROW(first->ExecuteUpdatePrepared(), ESQLDatabaseError);
    const TRef<ISQLPreparedStatement> third = connection->PrepareStatement(text);
    third->SetStringByName(QStringLiteral("name"), QStringLiteral("third"));
    third->SetIntByName(QStringLiteral("amount"), 3);
    // The failed run must not leave its error or its values in the shared query. The two rows kept
    // and this one make three.
    EXPECT_EQ(third->ExecuteUpdatePrepared(), 1);
    EXPECT_EQ(Count(*connection), 3);
}

// The new ID is the row's of the statement, not one a trigger inserted,
// and an insert that added no row gives none of its own.
TEST_F(SQLConnectionTest, InsertIDsAreThoseOfTheStatementsRow)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    for (const char* sql : {"CREATE TABLE log (id INTEGER PRIMARY KEY, what VARCHAR)",
                            "INSERT INTO log (id, what) VALUES (100, 'start')",
                            "CREATE TRIGGER items_log AFTER INSERT ON items BEGIN INSERT INTO log (what) VALUES "
                            "(new.name); END"})
        connection->PrepareStatement(QString::fromLatin1(sql))->ExecuteUpdatePrepared();
    // The log starts at 100, so the trigger's rows get 101 and 102 and cannot be mistaken for the
    // item IDs 1 and 2.
    EXPECT_EQ(Insert(*connection, QStringLiteral("a"), 1), 1);
    EXPECT_EQ(Insert(*connection, QStringLiteral("b"), 2), 2);
    // The amounts are 1 and 2, so the SELECT finds nothing and no row is added. The result is then
    // the ID of the insert before, which means a caller cannot tell from it that nothing was
    // inserted.
    const TRef<ISQLPreparedInsertStatement> none = connection->PrepareInsertStatement(
        QStringLiteral("id"), QStringLiteral("INSERT INTO items (name) SELECT name FROM items WHERE amount > 5"));
    EXPECT_EQ(none->ExecuteInsert(), 2);
    const TRef<ISQLResultSet> rows =
        connection->PrepareStatement(QStringLiteral("SELECT MAX(id) FROM log"))->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->First());
    // 102 shows that the trigger ran for both inserts, without which the checks above would prove
    // nothing, and not for the empty one.
    EXPECT_EQ(rows->GetInt(1), 102);
}

// A transaction starts with its first statement; one without statements
// commits and rolls back as well, and what it wrote is seen elsewhere only
// once committed.
TEST_F(SQLConnectionTest, TransactionsStartWithTheirFirstStatement)
{
    const TRef<ISQLConnection> connection = OpenWithTable();
    const TRef<ISQLConnection> other = connection->Clone();
    // No statement has run yet, so nothing was started in the database, and both ways to end must
    // still work without raising.
    connection->BeginTransaction();
    connection->CommitTransaction();
    connection->BeginTransaction();
    connection->RollbackTransaction();
    connection->BeginTransaction();
    Insert(*connection, QStringLiteral("pending"), 1);
    // The row is written but not committed, so the clone must neither see it nor fail to read the
    // table.
    EXPECT_EQ(Count(*other), 0);
    connection->CommitTransaction();
    EXPECT_EQ(Count(*other), 1);
    // Not nested: a second start fails at the statement it runs with, and
    // the transaction begun first goes on.
    connection->BeginTransaction();
    Insert(*connection, QStringLiteral("dropped"), 2);
    // This call does not raise; the error comes with the next statement.
    connection->BeginTransaction();
    EXPECT_THROW(Insert(*connection, QStringLiteral("not run"), 3), ESQLDatabaseError);
    // This ends the first transaction and drops its row, so only the pending row committed earlier
    // is counted.
    connection->RollbackTransaction();
    EXPECT_EQ(Count(*connection), 1);
}

// A WAL database is checkpointed while it is written, without waiting for
// the end of the connection; the last connection's end removes the log
// and leaves every committed row in the database file.
TEST_F(SQLConnectionTest, WALDatabasesAreCheckpointedWhileWritten)
{
    // The reopening below uses the same string, so both openings work in WAL mode with the same
    // settings.
    const QString connectionString = QStringLiteral("DriverID=SQLite;Database=") + DatabasePath()
                                     + QStringLiteral(";Synchronous=NORMAL;JournalMode=WAL;LockingMode=Normal");
    // The rows hold 400 times 16,384 bytes, about 6.5 MB. Half of that, 3,276,800 bytes, is the
    // size the database file has to reach while it is open.
    constexpr int cRows = 400;
    constexpr int cRowBytes = 16384;
    {
        const TRef<ISQLConnection> connection = CreateSQLConnection(connectionString);
        // The second connection stays open to the end of the block and shows below that the rows
        // can be read from elsewhere.
        const TRef<ISQLConnection> reader = connection->Clone();
        connection->PrepareStatement(QStringLiteral("CREATE TABLE blobs (id INTEGER PRIMARY KEY, data BLOB)"))
            ->ExecuteUpdatePrepared();
        // One commit per row: about 5 log frames each, some 2,000 in all.
        const TRef<ISQLPreparedStatement> insert =
            connection->PrepareStatement(QStringLiteral("INSERT INTO blobs (data) VALUES (:data)"));
        for (int row = 0; row < cRows; ++row) {
            insert->SetBinaryStreamByName(QStringLiteral("data"), QByteArray(cRowBytes, static_cast<char>('a' + row % 26)));
            insert->ExecuteUpdatePrepared();
        }
        // The rows reach the database file while both connections stay open.
        QDeadlineTimer deadline(60000);
        while (QFileInfo(DatabasePath()).size() < qint64(cRows / 2) * cRowBytes && !deadline.hasExpired()) {
            insert->SetBinaryStreamByName(QStringLiteral("data"), QByteArray(16, 'x'));
            insert->ExecuteUpdatePrepared();
            QThread::msleep(20);
        }
        // The loop also ends when the time is up, so the size has to be checked once more.
        EXPECT_GE(QFileInfo(DatabasePath()).size(), qint64(cRows / 2) * cRowBytes);
        EXPECT_TRUE(QFile::exists(DatabasePath() + QStringLiteral("-wal")));
        // The number of small rows depends on how long the loop ran. Filtering by length leaves
        // them out and makes the count exactly 400.
        const TRef<ISQLPreparedStatement> count =
            reader->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM blobs WHERE length(data) = :bytes"));
        count->SetIntByName(QStringLiteral("bytes"), cRowBytes);
        const TRef<ISQLResultSet> rows = count->ExecuteQueryPrepared();
        ASSERT_TRUE(rows->First());
        EXPECT_EQ(rows->GetInt(1), cRows);
    }
    // The block has released both connections, the statements and the rows. One that was still
    // open would keep the log in place.
    EXPECT_FALSE(QFile::exists(DatabasePath() + QStringLiteral("-wal")));
    // The log is gone, so what is counted here can come only from the database file.
    const TRef<ISQLConnection> reopened = CreateSQLConnection(connectionString);
    const TRef<ISQLPreparedStatement> count =
        reopened->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM blobs WHERE length(data) = :bytes"));
    count->SetIntByName(QStringLiteral("bytes"), cRowBytes);
    const TRef<ISQLResultSet> rows = count->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->First());
    EXPECT_EQ(rows->GetInt(1), cRows);
}

TEST_F(SQLConnectionTest, BadConnectionStringsAreRefused)
{
    // SQLite can create a missing file but not the folder it lies in, so opening this path fails.
    const QString missingFolder = fDir.filePath(QStringLiteral("missing/test.db"));
    // The text is only a part of the expected message, so the wording around it, such as what a
    // server library adds, may vary.
    struct Row
    {
        const char* Name;
        QString ConnectionString;
        const char* MessagePart;
    } rows[] = {
        {"no driver", QStringLiteral("Database=x.db"), "names no DriverID"},
        {"other engine", QStringLiteral("DriverID=FB;Server=db;User_Name=u;Password=hunter2"), "\"FB\" is not supported"},
        {"bad port", QStringLiteral("DriverID=PG;Server=db;Port=70000;Database=x;Password=hunter2"), "Port"},
        // Port 1 of this machine: nothing listens there.
        {"refused connection", QStringLiteral("DriverID=MySQL;Server=127.0.0.1;Port=1;Database=x;User_Name=u;Password=hunter2"),
         "Cannot connect to the database x on 127.0.0.1"},
        {"refused connection", QStringLiteral("DriverID=PG;Server=127.0.0.1;Port=1;Database=x;User_Name=u;Password=hunter2"),
         "Cannot connect to the database x on 127.0.0.1"},
        {"refused connection",
         QStringLiteral("DriverID=MSSQL;Server=127.0.0.1,1;Database=x;User_Name=u;Password=hunter2"),
         "Cannot connect to the database x on 127.0.0.1"},
        {"no database", QStringLiteral("DriverID=SQLite"), "names no Database"},
        {"no equals sign", QStringLiteral("DriverID=SQLite;Database=x.db;hunter2"), "has no \"=\""},
        {"bad pragma value", QStringLiteral("DriverID=SQLite;Database=x.db;Synchronous=off DROP"), "Synchronous"},
        {"bad locking mode", QStringLiteral("DriverID=SQLite;Database=x.db;LockingMode=Shared"), "LockingMode"},
        {"bad boolean", QStringLiteral("DriverID=SQLite;Database=x.db;SharedCache=maybe"), "SharedCache"},
        {"bad busy time-out", QStringLiteral("DriverID=SQLite;Database=x.db;BusyTimeout=-5"), "BusyTimeout"},
        {"endless busy time-out", QStringLiteral("DriverID=SQLite;Database=x.db;BusyTimeout=99999999"), "BusyTimeout"},
        {"unopenable file", QStringLiteral("DriverID=SQLite;Database=") + missingFolder, "Cannot open the database"},
    };
    // The rows fail at different stages: some while the string is read, others because a value is
    // out of range, and the last group only when the connection is tried. Callers get the same
    // exception type for all of them, and any other type would end the test as a failure.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        try {
            CreateSQLConnection(row.ConnectionString);
            // This records the failure without leaving the test, so the remaining rows still run.
            ADD_FAILURE() << "opened";
        } catch (const EDBBackendException& error) {
            EXPECT_TRUE(error.Message().contains(QString::fromUtf8(row.MessagePart))) << error.what();
            // This matters most for the part without an equals sign: an unquoted password that
            // contains a semicolon would leave such a part, so the message may say what is wrong
            // but not quote it.
            EXPECT_FALSE(error.Message().contains(QStringLiteral("hunter2"))) << error.what();
        }
    }
}

} // namespace
