// The SQL layer on real engines: the same tests on SQLite, PostgreSQL and
// MariaDB (servers of this test run, see Support/TestDatabases.h).

#include "DB/SQL/SQLConnection.h"

#include "DB/DBExceptions.h"
#include "Foundation/Exceptions.h"
#include "Support/TestDatabases.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <vector>

using namespace SQLConnection;

namespace {

// Gives each test a database of its own with one open connection and an empty items table. The
// test parameter picks the engine, and the helpers take the connection as an argument so that a
// test can use them on a second one.
class SQLEngineTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    void SetUp() override
    {
        fDatabase = std::make_unique<TTestDatabase>(GetParam().Engine);
        fConnection = fDatabase->Open();
        // The forms in braces are resolved for the engine before the text is sent. IIF takes pairs
        // of engine and text, and a last single text serves the rest: data is BYTEA on PostgreSQL
        // and BLOB elsewhere. DATETIME(3) keeps the milliseconds on MariaDB, and InnoDB gives it
        // the transactions and row locks that the tests below rely on.
        Execute(*fConnection,
                QStringLiteral("CREATE TABLE items (id {iif (SQLITE, INTEGER PRIMARY KEY AUTOINCREMENT, PG, SERIAL "
                               "PRIMARY KEY, MSSQL, INT PRIMARY KEY IDENTITY, MYSQL, INT PRIMARY KEY AUTO_INCREMENT)}, "
                               "name VARCHAR(200), amount BIGINT, price DOUBLE PRECISION, flag BOOLEAN, "
                               "data {IIF (PG, BYTEA, BLOB)}, slot {IIF (PG, TIMESTAMP, MySQL, DATETIME(3), "
                               "DATETIME)}){IF MySQL} ENGINE=InnoDB{FI}"));
    }

    // For statements without parameters that run once; a failure comes out as an exception and
    // ends the test.
    static void Execute(ISQLConnection& iConnection, const QString& iSQL)
    {
        iConnection.PrepareStatement(iSQL)->ExecuteUpdatePrepared();
    }

    // Returns the new row's ID. The statement is told the name of the key column, since PostgreSQL
    // has to be asked for it by name. Columns other than name and amount stay null.
    static qint64 Insert(ISQLConnection& iConnection, const QString& iName, qint64 iAmount = 0)
    {
        const TRef<ISQLPreparedInsertStatement> insert = iConnection.PrepareInsertStatement(
            QStringLiteral("id"), QStringLiteral("INSERT INTO items (name, amount) VALUES (:name, :amount)"));
        insert->SetStringByName(QStringLiteral("name"), iName);
        insert->SetIntByName(QStringLiteral("amount"), iAmount);
        return insert->ExecuteInsert();
    }

    // Sees what the given connection sees, its own uncommitted rows included. EXPECT is used
    // because the fatal ASSERT macros cannot return from a function with a result.
    static int Count(ISQLConnection& iConnection)
    {
        const TRef<ISQLResultSet> rows =
            iConnection.PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM items"))->ExecuteQueryPrepared();
        EXPECT_TRUE(rows->First());
        return rows->GetInt(1);
    }

    // Declared before the connection: members are destroyed in reverse order, so the connection is
    // let go before its database.
    std::unique_ptr<TTestDatabase> fDatabase;
    TRef<ISQLConnection> fConnection;
};

TEST_P(SQLEngineTest, HostileAndUnicodeTextsRoundTrip)
{
    // Each text is a trap for code that pastes values into SQL: quotes that end a literal,
    // backslashes that MariaDB treats as escapes, comment marks, placeholders of several styles,
    // and characters that need four bytes in UTF-8.
    const QStringList texts = {
        QStringLiteral("O'Brien'); DROP TABLE items; --"),
        QStringLiteral("back\\slash \\' \\\\"),
        QStringLiteral("semi; colon; SELECT 1"),
        QStringLiteral("-- a comment /* and more */"),
        QStringLiteral(":name ? $1 %s"),
        QString::fromUtf8("Zoë, Ærø, ñ, ß"),
        QString::fromUtf8("4-byte: \xF0\x9F\x98\x80 \xF0\x9D\x84\x9E"),
        QString(),
    };
    qint64 previous = 0;
    for (const QString& text : texts) {
        const qint64 id = Insert(*fConnection, text);
        // Rising IDs are what lets ORDER BY id below return the texts in the order of the list.
        EXPECT_GT(id, previous);
        previous = id;
    }
    const TRef<ISQLResultSet> rows =
        fConnection->PrepareStatement(QStringLiteral("SELECT name FROM items ORDER BY id"))->ExecuteQueryPrepared();
    // The count is known before the first Next and does not move the cursor.
    ASSERT_EQ(rows->GetCount(), texts.size());
    for (const QString& text : texts) {
        ASSERT_TRUE(rows->Next());
        // Qt treats a null and an empty string as equal here, so the last text passes whichever of
        // the two comes back.
        EXPECT_EQ(rows->GetString(1), text);
    }
    EXPECT_EQ(Count(*fConnection), texts.size()) << "the hostile text dropped nothing";
}

TEST_P(SQLEngineTest, NullsAndIntegerLimitsRead)
{
    // Prepared once and run three times: first with nulls, then with two sets of values that
    // replace every null.
    const TRef<ISQLPreparedStatement> insert = fConnection->PrepareStatement(QStringLiteral(
        "INSERT INTO items (name, amount, price, flag, data, slot) VALUES (:name, :amount, :price, :flag, :data, "
        ":slot)"));
    // A null has no type of its own, so each call names the one of its column.
    insert->SetNullByName(QStringLiteral("name"), ftString);
    insert->SetNullByName(QStringLiteral("amount"), ftInteger);
    insert->SetNullByName(QStringLiteral("price"), ftFloat);
    insert->SetNullByName(QStringLiteral("flag"), ftBoolean);
    insert->SetNullByName(QStringLiteral("data"), ftBlob);
    insert->SetNullByName(QStringLiteral("slot"), ftTimeStamp);
    insert->ExecuteUpdatePrepared();

    // A leap day close to midnight with 125 milliseconds, so a lost fraction or a shifted time
    // zone would show.
    const TDateTime slot = TDateTime::Encode({2024, 2, 29, 23, 59, 58, 125});
    // The length is given because the first byte is zero: without it the constructor would stop
    // there and make an empty array.
    const QByteArray bytes("\x00\x01\xFF'\\", 5);
    // The largest 32-bit signed integer and the one after it, so that the second fits only in 64
    // bits.
    for (const qint64 amount : {qint64(2147483647), qint64(2147483648)}) {
        insert->SetStringByName(QStringLiteral("name"), QStringLiteral("n%1").arg(amount));
        insert->SetIntByName(QStringLiteral("amount"), amount);
        insert->SetFloatByName(QStringLiteral("price"), 1.5);
        insert->SetBooleanByName(QStringLiteral("flag"), true);
        insert->SetBinaryStreamByName(QStringLiteral("data"), bytes);
        insert->SetTimestampByName(QStringLiteral("slot"), slot);
        insert->ExecuteUpdatePrepared();
    }

    const TRef<ISQLResultSet> rows = fConnection->PrepareStatement(QStringLiteral(
        "SELECT name, amount, price, flag, data, slot FROM items ORDER BY id"))->ExecuteQueryPrepared();
    ASSERT_EQ(rows->GetCount(), 3);
    ASSERT_TRUE(rows->Next());
    for (int column = 1; column <= 6; ++column)
        EXPECT_TRUE(rows->IsNull(column)) << column;
    // A null reads as the zero or empty value of the type asked for, without an error. Only IsNull
    // or an invalid GetValue tells it from a real 0 or an empty text.
    EXPECT_EQ(rows->GetString(1), QString());
    EXPECT_EQ(rows->GetInt(2), 0);
    EXPECT_EQ(rows->GetFloat(3), 0.0);
    EXPECT_FALSE(rows->GetBoolean(4));
    EXPECT_TRUE(rows->GetBinaryStream(5).isEmpty());
    EXPECT_EQ(rows->GetTimestamp(6).Value(), 0.0);
    EXPECT_FALSE(rows->GetValue(2).isValid());
    // Column names are found whatever their case.
    EXPECT_EQ(rows->GetIntByName(QStringLiteral("AMOUNT")), 0);

    ASSERT_TRUE(rows->Next());
    EXPECT_EQ(rows->GetInt(2), 2147483647);
    // The type belongs to the column, not the value: it is the large one although 2147483647 fits
    // 32 bits.
    EXPECT_EQ(rows->GetColumnFieldType(2), ftLargeint);
    EXPECT_EQ(rows->GetFloat(3), 1.5);
    EXPECT_TRUE(rows->GetBoolean(4));
    EXPECT_EQ(rows->GetBinaryStream(5), bytes);
    // Compares the calendar parts down to the millisecond instead of the raw number behind the
    // date.
    EXPECT_EQ(rows->GetTimestamp(6).Decode(), slot.Decode());
    EXPECT_EQ(rows->GetTimestampByName(QStringLiteral("slot")).Decode(), slot.Decode());

    ASSERT_TRUE(rows->Next());
    EXPECT_THROW(rows->GetInt(2), EConvertError) << "2147483648 does not fit 32 bits";
    // The refused GetInt leaves the cursor and the value intact, so the same cell can still be
    // read in a wider type.
    EXPECT_EQ(rows->GetInt64(2), 2147483648LL);
    EXPECT_EQ(rows->GetString(2), QStringLiteral("2147483648"));
}

TEST_P(SQLEngineTest, CursorVisitsEveryRowAndRefusesReadsOffTheRows)
{
    const TRef<ISQLResultSet> empty =
        fConnection->PrepareStatement(QStringLiteral("SELECT id, name FROM items"))->ExecuteQueryPrepared();
    // An empty result is no error: it has no current row, shown as -1, but still knows its
    // columns.
    EXPECT_EQ(empty->GetCount(), 0);
    EXPECT_EQ(empty->GetCurrentRow(), -1);
    EXPECT_FALSE(empty->Next());
    EXPECT_FALSE(empty->First());
    EXPECT_EQ(empty->GetColumnCount(), 2);
    EXPECT_EQ(empty->GetColumnName(2), QStringLiteral("name"));

    for (const char* name : {"a", "b", "c"})
        Insert(*fConnection, QString::fromUtf8(name));
    const TRef<ISQLResultSet> rows = fConnection->PrepareStatement(
        QStringLiteral("SELECT id, name AS label FROM items ORDER BY id"))->ExecuteQueryPrepared();
    // Column 2 exists, so it is the cursor's position that is refused. A new result stands before
    // its first row.
    EXPECT_THROW(rows->GetString(2), EDBBackendException) << "before the first row";
    QStringList seen;
    // Starts before the first row, so Next visits each of the three once. The alias "label" is
    // found as "Label".
    while (rows->Next())
        seen.append(rows->GetStringByName(QStringLiteral("Label")));
    EXPECT_EQ(seen, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_THROW(rows->GetString(2), EDBBackendException) << "after the last row";
    // Rows count from 0, so with three rows 3 is already outside. Seek reports that by its result
    // instead of throwing, and it can bring a finished cursor back.
    EXPECT_FALSE(rows->Seek(3));
    EXPECT_TRUE(rows->Seek(0));
    EXPECT_EQ(rows->GetString(2), QStringLiteral("a"));
    // Columns count from 1, unlike rows: with two columns, 0 and 3 are both outside.
    EXPECT_THROW(rows->GetString(0), EDBBackendException);
    EXPECT_THROW(rows->GetString(3), EDBBackendException);
    EXPECT_THROW(rows->GetStringByName(QStringLiteral("missing")), EDBBackendException);
    // Goes back before the first row without running the query again, so a read needs First, Next
    // or Seek first.
    rows->Reset();
    EXPECT_EQ(rows->GetCurrentRow(), -1);
    EXPECT_TRUE(rows->First());
    EXPECT_EQ(rows->GetCurrentRow(), 0);
}

TEST_P(SQLEngineTest, ARepeatedParameterIsBoundOnce)
{
    Insert(*fConnection, QStringLiteral("x"), 7);
    Insert(*fConnection, QStringLiteral("y"), 8);
    // The new table numbers its rows from 1, so they are (1, 7) and (2, 8) as id and amount. With
    // 8 bound, row 2 matches by its amount and row 1 by 1 + 7.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(
        QStringLiteral("SELECT COUNT(*) FROM items WHERE amount = :station OR id + 7 = :station"));
    // Two uses of one name make one parameter, so a single call sets both places.
    EXPECT_EQ(select->GetParameterNames(), QStringList({QStringLiteral("station")}));
    select->SetIntByName(QStringLiteral("station"), 8);
    TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->First());
    EXPECT_EQ(rows->GetInt(1), 2) << "amount 8 and id 1 + 7";
    // Runs again with a new value, prepared once.
    select->SetInt(1, 9);
    // With 9 only row 2 matches, through 2 + 7; no amount is 9. A result of 2 would mean that the
    // old value was still bound in one place.
    rows = select->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->First());
    EXPECT_EQ(rows->GetInt(1), 1);

    try {
        // "stat" is the start of "station": a name must match whole.
        select->SetIntByName(QStringLiteral("stat"), 1);
        FAIL() << "an unknown parameter was taken";
    } catch (const EDBBackendException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid param: stat"));
    }
    // Positions count from 1, and the repeated name takes only one, so there is no second.
    EXPECT_THROW(select->SetInt(2, 1), EDBBackendException);
}

TEST_P(SQLEngineTest, DialectFormsRunOnTheEngine)
{
    Insert(*fConnection, QStringLiteral("beta"));
    Insert(*fConnection, QStringLiteral("Alpha"));
    // LIKE minds the case on PostgreSQL, so ILIKE takes its place there; "%A%" has to find the
    // small a in "beta" as well. Each engine also gets a collation that puts "Alpha" before
    // "beta": PostgreSQL's "C" compares bytes, where a capital A comes before a small b.
    const TRef<ISQLPreparedStatement> select = fConnection->PrepareStatement(QStringLiteral(
        "SELECT name FROM items WHERE name {IIF (PG, ILIKE, LIKE)} :pattern ORDER BY name {IF SQLite}COLLATE "
        "NOCASE{FI}{IF MySQL} COLLATE utf8mb4_unicode_ci{FI}{IF PG} COLLATE \"C\"{FI}"));
    select->SetStringByName(QStringLiteral("pattern"), QStringLiteral("%A%"));
    const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
    QStringList names;
    while (rows->Next())
        names.append(rows->GetString(1));
    EXPECT_EQ(names, QStringList({QStringLiteral("Alpha"), QStringLiteral("beta")}));

    // A PostgreSQL cast and a quoted SQLite type alias pass the parameter scan.
    const TRef<ISQLPreparedStatement> cast = fConnection->PrepareStatement(QStringLiteral(
        "SELECT {IF PG}COALESCE(NULL, '[]')::text{FI}{IF MySQL}'[]'{FI}{IF SQLite}'[]'{FI} AS doc, "
        "{IIF (MySQL, CAST(:slot AS CHAR(40)), :slot)} AS {IF SQLite}\"slot::DATETIME\"{FI}{IIF (SQLite,,slot)}"));
    // Bound as text and read below as a timestamp, so the fraction has to be parsed as digits
    // after the point: .010 is 10 milliseconds.
    cast->SetStringByName(QStringLiteral("slot"), QStringLiteral("2024-05-06 07:08:09.010"));
    const TRef<ISQLResultSet> row = cast->ExecuteQueryPrepared();
    ASSERT_TRUE(row->First());
    EXPECT_EQ(row->GetString(1), QStringLiteral("[]"));
    // On SQLite the alias is "slot::DATETIME": the part after the colons gives the type and is cut
    // from the name, so callers use the same name on each engine.
    EXPECT_EQ(row->GetColumnName(2), QStringLiteral("slot"));
    EXPECT_EQ(row->GetTimestamp(2).Decode(), (TDateTimeParts{2024, 5, 6, 7, 8, 9, 10}));
    if (GetParam().Engine == seSQLite) {
        EXPECT_EQ(row->GetColumnFieldType(2), ftDateTime) << "the alias types the text column";
    }
}

TEST_P(SQLEngineTest, NewIDsAreReadInsideTheCallersTransaction)
{
    // A second connection to the same database, used at the end to see what was really committed.
    const TRef<ISQLConnection> other = fConnection->Clone();
    EXPECT_EQ(other->GetDriverID(), fConnection->GetDriverID());
    fConnection->BeginTransaction();
    const qint64 first = Insert(*fConnection, QStringLiteral("one"));
    const qint64 second = Insert(*fConnection, QStringLiteral("two"));
    // The IDs are handed out at the insert, not at the commit. They follow each other because
    // nothing else inserts into this table.
    EXPECT_EQ(second, first + 1);
    const TRef<ISQLPreparedStatement> find =
        fConnection->PrepareStatement(QStringLiteral("SELECT name FROM items WHERE id = :id"));
    // Finds the row by the ID just returned, while the transaction is still open.
    find->SetIntByName(QStringLiteral("id"), second);
    TRef<ISQLResultSet> rows = find->ExecuteQueryPrepared();
    ASSERT_TRUE(rows->First());
    EXPECT_EQ(rows->GetString(1), QStringLiteral("two"));
    fConnection->RollbackTransaction();
    // Both inserts are gone, so neither was committed on its own behind the caller's transaction.
    EXPECT_EQ(Count(*fConnection), 0);

    // Commits when the function returns. When it throws, the work is rolled back and the exception
    // goes on to the caller with its own type.
    ExecuteInTransaction(*fConnection, [&] { Insert(*fConnection, QStringLiteral("kept")); });
    EXPECT_THROW(ExecuteInTransaction(*fConnection,
                                      [&] {
                                          Insert(*fConnection, QStringLiteral("dropped"));
                                          throw EMessage(QStringLiteral("failed on purpose"));
                                      }),
                 EMessage);
    // Counted on the other connection, which sees committed rows only: "kept" is there and
    // "dropped" is not.
    EXPECT_EQ(Count(*other), 1);
    // The connection outlives a transaction that failed.
    EXPECT_TRUE(fConnection->PingServer());
}

TEST_P(SQLEngineTest, EngineFailuresRaiseWithTheStatement)
{
    // Caught by hand because the fields of the error are checked, not just its type.
    try {
        Execute(*fConnection, QStringLiteral("SELECT nothing FROM nowhere"));
        FAIL() << "a broken statement ran";
    } catch (const ESQLDatabaseError& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("SELECT nothing FROM nowhere"))) << error.what();
        // Not every engine error counts as a lock failure; a broken statement must stay apart from
        // sekRecordLocked.
        EXPECT_EQ(error.Kind(), sekOther);
        ASSERT_EQ(error.Errors().size(), 1);
        EXPECT_EQ(error.Code(), 500);
    }
}

// Runs each test of this suite once for each engine, so a failure names the engine it belongs to.
INSTANTIATE_TEST_SUITE_P(Engines, SQLEngineTest, ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

// The servers' own behaviour: isolation, lock errors, logins.
class SQLServerEngineTest : public SQLEngineTest
{
protected:
    // Two rows, 1 and 2, for lock tests.
    void AddTwoRows()
    {
        // Inserted outside a transaction, so the rows are committed at once and a second
        // connection can see and lock them. The IDs 1 and 2 hold only because the table is new.
        Insert(*fConnection, QStringLiteral("row 1"), 1);
        Insert(*fConnection, QStringLiteral("row 2"), 2);
    }

    // Inside a transaction this locks the row until commit or rollback; if another transaction
    // holds it, the call waits or fails.
    static void Update(ISQLConnection& iConnection, int iID)
    {
        const TRef<ISQLPreparedStatement> update =
            iConnection.PrepareStatement(QStringLiteral("UPDATE items SET amount = amount + 1 WHERE id = :id"));
        update->SetIntByName(QStringLiteral("id"), iID);
        update->ExecuteUpdatePrepared();
    }

    // PostgreSQL answers for its own session at the first try. MariaDB is asked for the
    // transaction of this connection's ID, which may take some polls to appear. The text is put in
    // upper case because PostgreSQL reports it in lower case.
    QString ReportedIsolation(ISQLConnection& iConnection)
    {
        const QString sql =
            GetParam().Engine == sePostgreSQL
                ? QStringLiteral("SHOW transaction_isolation")
                : QStringLiteral("SELECT trx_isolation_level FROM information_schema.innodb_trx WHERE "
                                 "trx_mysql_thread_id = CONNECTION_ID()");
        // InnoDB shows a copy of its list, made anew only when it was last
        // read more than 100 ms before: a faster poll would never see a change.
        const TRef<ISQLPreparedStatement> query = iConnection.PrepareStatement(sql);
        // An upper limit of 20 seconds, not a wait: the loop ends as soon as a row is found.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            const TRef<ISQLResultSet> rows = query->ExecuteQueryPrepared();
            if (rows->First())
                return rows->GetString(1).toUpper();
            // Longer than the 100 ms above, so that each poll can get a newly made list.
            QThread::msleep(200);
        }
        // Matches none of the expected levels, so the comparison fails with a readable text.
        return QStringLiteral("(no transaction)");
    }
};

TEST_P(SQLServerEngineTest, TheEngineRunsTheIsolationLevelSet)
{
    AddTwoRows();
    struct Row
    {
        // Set in this order before the begin. An empty list shows the default, which is
        // serializable.
        std::vector<TSQLIsolationLevel> Levels;
        const char* Reported;
        // Set after the begin, before the transaction's first statement.
        std::optional<TSQLIsolationLevel> Later;
    } rows[] = {
        {{}, "SERIALIZABLE"},
        {{ilReadCommitted}, "READ COMMITTED"},
        {{ilRepeatableRead}, "REPEATABLE READ"},
        {{ilRepeatableRead, static_cast<TSQLIsolationLevel>(99)}, "REPEATABLE READ"}, // changes nothing
        {{ilReadCommitted, ilSerializable}, "SERIALIZABLE"},
        {{ilReadCommitted}, "READ COMMITTED", ilSerializable},
        {{ilSnapshot}, "REPEATABLE READ", ilReadCommitted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Reported);
        // A connection of its own, so no earlier transaction of its thread
        // lingers in InnoDB's transaction list.
        const TRef<ISQLConnection> connection = fDatabase->Open();
        // The last valid level counts: read committed, then serializable gives "SERIALIZABLE",
        // while the unknown 99 leaves repeatable read in force.
        for (const TSQLIsolationLevel level : row.Levels)
            connection->SetIsolationLevel(level);
        connection->BeginTransaction();
        // A level set now must not touch the open transaction: begun as read committed, it still
        // reports that after serializable is set.
        if (row.Later)
            connection->SetIsolationLevel(*row.Later);
        Update(*connection, 1); // InnoDB lists a transaction once it has written
        EXPECT_EQ(ReportedIsolation(*connection), QString::fromUtf8(row.Reported));
        // Frees row 1, which the next case updates on a new connection and would otherwise have to
        // wait for.
        connection->RollbackTransaction();
    }
}

TEST_P(SQLServerEngineTest, ALockHeldElsewhereFailsAsRecordLockedWithoutLockWait)
{
    AddTwoRows();
    const TRef<ISQLConnection> other = fConnection->Clone();
    fConnection->BeginTransaction();
    // Holds the lock on row 1 until the rollback at the end of the test.
    Update(*fConnection, 1);

    const TRef<ISQLPreparedStatement> update =
        other->PrepareStatement(QStringLiteral("UPDATE items SET amount = 0 WHERE id = 1"));
    other->SetLockWait(false); // after the preparation, which switches it on again
    other->BeginTransaction();
    try {
        // Must fail at once. The lock's holder belongs to this same thread, so it cannot let go
        // while this call waits.
        update->ExecuteUpdatePrepared();
        FAIL() << "the lock was not held";
    } catch (const ESQLDatabaseError& error) {
        EXPECT_EQ(error.Kind(), sekRecordLocked) << error.what();
        ASSERT_EQ(error.Errors().size(), 1);
        // MariaDB is recognised by its native number and PostgreSQL by its SQLSTATE; callers only
        // need the kind, which is the same for both.
        if (GetParam().Engine == seMySQL)
            EXPECT_EQ(error.Errors().at(0).NativeCode, 1205);
        else
            EXPECT_EQ(error.Errors().at(0).SQLState, QStringLiteral("55P03"));
    }
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back.
    other->RollbackTransaction();
    fConnection->RollbackTransaction();
}

TEST_P(SQLServerEngineTest, DeadlocksAreRecordLocked)
{
    AddTwoRows();
    const TRef<ISQLConnection> other = fConnection->Clone();
    fConnection->BeginTransaction();
    other->BeginTransaction();
    // Each connection first takes a row the other does not want yet, so neither of these two calls
    // waits.
    Update(*fConnection, 1);
    Update(*other, 2);
    // Each now waits for the other's row: the engine breaks the cycle by
    // failing one of them. The victim rolls back at once: PostgreSQL keeps
    // its locks until then, and the other waits for them.
    auto first = std::async(std::launch::async, [&] {
        try {
            // Runs on a second thread because both updates have to wait at the same time; on one
            // thread the first would block before the second began.
            Update(*fConnection, 2);
        } catch (const ESQLDatabaseError&) {
            fConnection->RollbackTransaction();
            // Stored in the future and thrown again by first.get() on the test's thread.
            throw;
        }
    });
    // Either side can be the victim, so the error is copied here and checked once both are done.
    std::optional<ESQLDatabaseError> failure;
    try {
        Update(*other, 1);
    } catch (const ESQLDatabaseError& error) {
        failure = error;
        // Releases row 2, for which the other thread may still be waiting; without this,
        // first.get() could hang.
        other->RollbackTransaction();
    }
    try {
        // Waits for the thread to end, so fConnection is not used by two threads at once further
        // down.
        first.get();
    } catch (const ESQLDatabaseError& error) {
        // Only one side has to give way: with the victim rolled back, the other update goes
        // through.
        ASSERT_FALSE(failure) << "both failed";
        failure = error;
    }
    ASSERT_TRUE(failure) << "no deadlock was found";
    EXPECT_EQ(failure->Kind(), sekRecordLocked) << failure->what();
    if (GetParam().Engine == seMySQL)
        EXPECT_EQ(failure->Errors().at(0).NativeCode, 1213);
    else
        EXPECT_EQ(failure->Errors().at(0).SQLState, QStringLiteral("40P01"));
    try {
        fConnection->RollbackTransaction();
        other->RollbackTransaction();
    } catch (const ESQLDatabaseError&) {
        // The victim's transaction is gone already on MariaDB.
    }
}

TEST_P(SQLServerEngineTest, ALostLoginNamesNoPassword)
{
    // The semicolon and the tail that looks like an option make the password need its quotes. The
    // check below looks for the part before the semicolon, which would show even in a text cut
    // there.
    const QString password = QStringLiteral("Wr0ng;PWD=x");
    const QString connectionString =
        TestServerConnectionString(GetParam().Engine, QStringLiteral("postgres"), QStringLiteral("\"%1\"").arg(password));
    try {
        // The login happens in this call, so a wrong password throws here and not at the first
        // statement.
        CreateSQLConnection(connectionString);
        FAIL() << "a wrong password was taken";
    } catch (const EDBBackendException& error) {
        EXPECT_TRUE(error.Message().contains(QStringLiteral("Cannot connect to the database"))) << error.what();
        EXPECT_FALSE(error.Message().contains(QStringLiteral("Wr0ng"))) << error.what();
    }
}

// GoogleTest does not pass the tests of SQLEngineTest on to this suite, only its SetUp and
// helpers. SQLite is left out because these tests need row locks and logins.
INSTANTIATE_TEST_SUITE_P(Servers, SQLServerEngineTest, ::testing::Values(cTestPostgreSQL, cTestMariaDB),
                         TTestEngineName());

TEST(SQLPostgreSQLTest, SerialisationFailuresAreRecordLocked)
{
    // No isolation level is set on either connection, so both run with the default, serializable,
    // which this conflict needs.
    const TTestDatabase database(sePostgreSQL);
    const TRef<ISQLConnection> first = database.Open();
    const TRef<ISQLConnection> second = database.Open();
    first->PrepareStatement(QStringLiteral("CREATE TABLE t (v INT)"))->ExecuteUpdatePrepared();
    // Each reads what the other writes: no serial order explains both.
    first->BeginTransaction();
    second->BeginTransaction();
    // Both reads come before both writes, and each counts 0 rows. Had the first transaction run
    // wholly before the second, the second would have counted 1, and the other way round the same.
    first->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = 2"))->ExecuteQueryPrepared();
    second->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM t WHERE v = 1"))->ExecuteQueryPrepared();
    first->PrepareStatement(QStringLiteral("INSERT INTO t VALUES (1)"))->ExecuteUpdatePrepared();
    second->PrepareStatement(QStringLiteral("INSERT INTO t VALUES (2)"))->ExecuteUpdatePrepared();
    // The first to commit wins, so the failure falls on the second.
    first->CommitTransaction();
    try {
        second->CommitTransaction();
        FAIL() << "both committed";
    } catch (const ESQLDatabaseError& error) {
        // Reported as the same kind as a lock or a deadlock, so a caller handles all three in one
        // place.
        EXPECT_EQ(error.Kind(), sekRecordLocked) << error.what();
        EXPECT_EQ(error.Errors().at(0).SQLState, QStringLiteral("40001"));
    }
}

TEST(SQLPostgreSQLTest, InsertsReturnTheirIDWithReturning)
{
    const TTestDatabase database(sePostgreSQL);
    const TRef<ISQLConnection> connection = database.Open();
    connection->PrepareStatement(QStringLiteral("CREATE TABLE t (idx SERIAL PRIMARY KEY, v INT)"))
        ->ExecuteUpdatePrepared();
    const TRef<ISQLPreparedInsertStatement> insert =
        connection->PrepareInsertStatement(QStringLiteral("idx"), QStringLiteral("INSERT INTO t (v) VALUES (:v)"));
    // The clause is built from the key column's name, here "idx" instead of the "id" used by the
    // other tests.
    EXPECT_TRUE(insert->GetEngineText().endsWith(QStringLiteral(" RETURNING idx")));
    insert->SetIntByName(QStringLiteral("v"), 5);
    EXPECT_EQ(insert->ExecuteInsert(), 1);
    // The bound 5 stays in place after a run, so a second row needs no new binding.
    EXPECT_EQ(insert->ExecuteInsert(), 2);
}

TEST(SQLMariaDBTest, OneStatementPerCall)
{
    const TTestDatabase database(seMySQL);
    const TRef<ISQLConnection> connection = database.Open();
    // The text is refused as a whole, so a value or a typing slip cannot smuggle in a second
    // statement.
    EXPECT_THROW(connection->PrepareStatement(QStringLiteral("CREATE TABLE a (v INT); CREATE TABLE b (v INT)"))
                     ->ExecuteUpdatePrepared(),
                 ESQLDatabaseError);
    // Fails because table b does not exist: the second half of the text never ran.
    EXPECT_THROW(connection->PrepareStatement(QStringLiteral("SELECT 1 FROM b"))->ExecuteQueryPrepared(),
                 ESQLDatabaseError);
}

TEST(SQLiteEngineTest, DateTimeTextsReadInEveryStoredForm)
{
    const TTestDatabase database(seSQLite);
    const TRef<ISQLConnection> connection = database.Open();
    const struct
    {
        const char* Text;
        // The fraction is read by its digits: .5 is 500 ms, .04 is 40 ms, and nine digits are cut
        // to 123 ms. Ten digits, or a point with none, are refused, as are month 13, stray letters
        // and a zone mark. A missing time means midnight, and a time alone falls on 1899-12-30,
        // day 0 of TDateTime.
        std::optional<TDateTimeParts> Parts; // none: refused
    } cases[] = {
        {"2024-05-06 07:08:09", TDateTimeParts{2024, 5, 6, 7, 8, 9, 0}},
        {"2024-05-06T07:08:09.5", TDateTimeParts{2024, 5, 6, 7, 8, 9, 500}},
        {"2024-05-06 07:08:09,123456789", TDateTimeParts{2024, 5, 6, 7, 8, 9, 123}},
        {"2024-05-06 07:08:09.04", TDateTimeParts{2024, 5, 6, 7, 8, 9, 40}},
        {" 2024-05-06 07:08 ", TDateTimeParts{2024, 5, 6, 7, 8, 0, 0}},
        {"2024-5-6 7:08:09", TDateTimeParts{2024, 5, 6, 7, 8, 9, 0}},
        {"2024-05-06", TDateTimeParts{2024, 5, 6, 0, 0, 0, 0}},
        {"07:08:09", TDateTimeParts{1899, 12, 30, 7, 8, 9, 0}},
        {"2024-05-06 07:08:09.", std::nullopt},
        {"2024-05-06 07:08:09.1234567890", std::nullopt},
        {"2024-13-06 07:08:09", std::nullopt},
        {"2024-05-06 07:08:6x", std::nullopt},
        {"2024-05-06 07:08:09Z", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // SQLite has no date type, so the value stays text and the alias alone marks it as a date.
        // The alias is quoted because of its colons.
        const TRef<ISQLPreparedStatement> select =
            connection->PrepareStatement(QStringLiteral("SELECT :text AS \"v::DATETIME\""));
        select->SetStringByName(QStringLiteral("text"), QString::fromLatin1(c.Text));
        const TRef<ISQLResultSet> rows = select->ExecuteQueryPrepared();
        ASSERT_TRUE(rows->Next());
        if (c.Parts)
            EXPECT_EQ(rows->GetTimestamp(1).Decode(), *c.Parts);
        else
            EXPECT_THROW(rows->GetTimestamp(1), EConvertError);
    }
}

TEST(SQLiteEngineTest, AWriterElsewhereMakesTheFileBusy)
{
    const TTestDatabase database(seSQLite);
    const TRef<ISQLConnection> first = database.Open();
    const TRef<ISQLConnection> second = database.Open();
    first->PrepareStatement(QStringLiteral("CREATE TABLE t (v INT)"))->ExecuteUpdatePrepared();
    first->BeginTransaction();
    // The first write takes SQLite's write lock on the whole file and keeps it until the commit
    // below.
    first->PrepareStatement(QStringLiteral("INSERT INTO t VALUES (1)"))->ExecuteUpdatePrepared();
    const TRef<ISQLPreparedStatement> insert = second->PrepareStatement(QStringLiteral("INSERT INTO t VALUES (2)"));
    // Set after the preparation, which switches waiting on again. With waiting on, the insert
    // would only hold up this thread, which also has to do the commit that frees the file.
    second->SetLockWait(false);
    try {
        insert->ExecuteUpdatePrepared();
        FAIL() << "two writers at once";
    } catch (const ESQLDatabaseError& error) {
        EXPECT_EQ(error.Kind(), sekRecordLocked) << error.what();
        // SQLite keeps the basic result code in the low 8 bits and details above them: 261 & 0xFF
        // is 5, so an extended code passes too.
        EXPECT_EQ(error.Errors().at(0).NativeCode & 0xFF, 5);
    }
    first->CommitTransaction();
    // The same prepared statement runs once the file is free, so a busy failure does not use it
    // up.
    insert->ExecuteUpdatePrepared();
}

} // namespace
