// The base of the read-only sources in another program's SQL database:
// names from the settings, a connection string whose values cannot add
// options, the tree filled from one query on a SQLite file, and "Not
// connected." before the connection is made.

#include "DB/SQL/SQLDatabase.h"

#include "Classes/Fakes/FakeInstanceData.h"
#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestDatabaseTree.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A concrete database whose settings the tests write straight into the base's fields, so no stored
// configuration is needed. The destructor is protected, so an instance cannot be deleted directly
// or live on the stack; the tests hold it through a TRef.
class TTestSQLDatabase final : public TBaseConfigurableSQLDatabase
{
    KV_CLASS(TTestSQLDatabase, TBaseConfigurableSQLDatabase)

public:
    using TBaseConfigurableSQLDatabase::TBaseConfigurableSQLDatabase;

    // The names and the connection are built from these fields, so call it before asking for
    // either. User name and password are left as the base set them.
    void Set(const QString& iProtocol, const QString& iHost, const QString& iDatabase)
    {
        fProtocol = iProtocol;
        fHost = iHost;
        fDatabase = iDatabase;
    }
    using TBaseConfigurableSQLDatabase::GetDefaultDatabaseCaption;

    // Songs of the test table: title as caption, ID as data, seconds.
    void Fill(IDatabaseTree* iTree, const QList<qint32>& iDataColumns, qint32 iDurationColumn)
    {
        // Named, so that it lasts to the end of the method and the whole fill runs inside it. A
        // temporary would be gone before the next line.
        const TUpdateScope<TTestSQLDatabase> update(*this);
        // With :first bound to 1, songs 2 and 3 come back. Dividing by 1000.0 keeps the fraction:
        // 61500 gives 61.5, where an integer division would give 61. The caption columns {1, 0}
        // count from 0, so "%1 - %2" becomes "Two - 2".
        FillTreeFromQuery(iTree, 7, QStringLiteral("SELECT id, title, duration / 1000.0 FROM songs WHERE id > :first ORDER BY id"),
                          {QVariant(1)}, 3, QStringLiteral("%1 - %2"), {1, 0}, QStringLiteral("song %1"), iDataColumns,
                          iDurationColumn, false);
    }

protected:
    ~TTestSQLDatabase() override = default;
};

} // namespace

// The class ID opens the unique ID and the description opens the caption, so changing either
// changes the names expected below.
KV_DEFINE_CLASS(TTestSQLDatabase, [](TClassInfoBuilder<TTestSQLDatabase>& b) {
    b.Attribute(ClassIDAttribute(QStringLiteral("SAM4")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("SAM Broadcaster v4")));
})

TEST(SQLDatabaseTest, TheNamesComeFromHostAndDatabase)
{
    TFakeInstanceData instance;
    const struct
    {
        const char* Host;
        const char* UniqueID;
        const char* Caption;
    } cases[] = {{"dbhost", "SAM4:dbhost:SAMDB", "SAM Broadcaster v4 (dbhost)"},
                 {"", "SAM4::SAMDB", "SAM Broadcaster v4 ()"}};
    // An empty host keeps its place: two colons meet in the ID and the caption ends in empty
    // brackets.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Host);
        const TRef<TTestSQLDatabase> database = MakeInstanceObject<TTestSQLDatabase>(&instance);
        // The protocol shows up in neither name.
        database->Set(QStringLiteral("MySQL"), QString::fromLatin1(c.Host), QStringLiteral("SAMDB"));
        EXPECT_EQ(database->GetUniqueID(), QString::fromLatin1(c.UniqueID));
        EXPECT_EQ(database->GetCaption(), QString::fromLatin1(c.Caption));
    }
}

// A quote or ";" in a value stays inside its pair: the string reads back
// as the five settings and adds no option.
TEST(SQLDatabaseTest, AQuoteOrSemicolonInAValueAddsNoOption)
{
    // The value closes its own quote, then spells a whole Server option. Were its quotes not
    // escaped, the parser could take "evil" as the server.
    const QString password = QStringLiteral("p\";Server=\"evil;x\"\"");
    const QString text =
        TBaseConfigurableSQLDatabase::ConnectionString(QStringLiteral("MySQL"), QStringLiteral("dbhost"),
                                                       QStringLiteral("SAMDB"), QStringLiteral("o\"brien"), password);
    const TSQLConnectionSettings settings = ParseSQLConnectionString(text);
    EXPECT_EQ(settings.Engine, seMySQL);
    EXPECT_EQ(settings.Server, QStringLiteral("dbhost"));
    EXPECT_EQ(settings.Database, QStringLiteral("SAMDB"));
    EXPECT_EQ(settings.UserName, QStringLiteral("o\"brien"));
    EXPECT_EQ(settings.Password, password);

    // The settings have no port: a host "name:port" carries it.
    const struct
    {
        const char* Host;
        const char* Server;
        int Port;
    } hosts[] = {{"dbhost:3307", "dbhost", 3307}, {"[::1]:3307", "[::1]", 3307}, {"dbhost", "dbhost", 0}};
    // The brackets keep the colons of an IPv6 address apart from the one before the port. A host
    // without a port reads back as port 0.
    for (const auto& c : hosts) {
        SCOPED_TRACE(c.Host);
        const TSQLConnectionSettings parsed = ParseSQLConnectionString(TBaseConfigurableSQLDatabase::ConnectionString(
            QStringLiteral("MySQL"), QString::fromLatin1(c.Host), QStringLiteral("SAMDB"), QString(), QString()));
        EXPECT_EQ(parsed.Server, QString::fromLatin1(c.Server));
        EXPECT_EQ(parsed.Port, c.Port);
    }
}

TEST(SQLDatabaseTest, TheTreeComesFromOneQueryAndNothingRunsBeforeTheConnection)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("songs.db"));
    {
        // This reference ends with the block, before the database under test opens the same file.
        const TRef<ISQLConnection> setup = CreateSQLConnection(QStringLiteral("DriverID=SQLite;Database=\"%1\"").arg(file));
        setup->PrepareStatement(QStringLiteral("CREATE TABLE songs (id INTEGER, title TEXT, duration INTEGER)"))
            ->ExecuteUpdatePrepared();
        setup->PrepareStatement(QStringLiteral("INSERT INTO songs VALUES (1, 'One', 1000), (2, 'Two', 61500), (3, 'Three', 185000)"))
            ->ExecuteUpdatePrepared();
    }
    TFakeInstanceData instance;
    const TRef<TTestSQLDatabase> database = MakeInstanceObject<TTestSQLDatabase>(&instance);
    database->Set(QStringLiteral("SQLite"), QString(), file);
    // The message is checked too, so EXPECT_THROW is not enough. That nothing was deleted shows
    // below, where songs 2 and 3 still fill the tree.
    try {
        database->ExecuteSQL(QStringLiteral("DELETE FROM songs"));
        ADD_FAILURE() << "ran while disconnected";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Not connected."));
    }
    EXPECT_THROW(database->GetConnection(), Exception);

    database->SetActiveSync();
    ASSERT_EQ(database->GetState(), dsConnected) << database->GetErrorMessage().toStdString();
    const struct
    {
        // Counted from 0: column 0 is the id, so "song %1" becomes "song 2". An empty list leaves
        // that text empty.
        QList<qint32> DataColumns;
        // Counted from 1, unlike the data columns: 3 is the duration in seconds, 185000 / 1000.0 =
        // 185.0. Both 0 and -1 mean no duration column.
        qint32 DurationColumn;
        QStringList Nodes;
        double LastDuration;
    } cases[] = {
        {{0}, 3, {"3:Two - 2|song 2||0", "3:Three - 3|song 3||0"}, 185.0},
        {{}, 0, {"3:Two - 2|||0", "3:Three - 3|||0"}, 0.0},
        {{}, -1, {"3:Two - 2|||0", "3:Three - 3|||0"}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.DurationColumn);
        TFakeTree tree;
        database->Fill(&tree, c.DataColumns, c.DurationColumn);
        EXPECT_EQ(tree.Children(7), c.Nodes);
        // Stops the test here on a wrong size, because back() on an empty list is undefined.
        ASSERT_EQ(tree.Nodes.size(), 2u);
        EXPECT_DOUBLE_EQ(tree.Nodes.back().Data.Duration, c.LastDuration);
        EXPECT_EQ(tree.Nodes.back().Data.Database.Get(), static_cast<IDatabase*>(database.Get()));
    }
    database->ExecuteSQL(QStringLiteral("DELETE FROM songs WHERE id = 3"));
    const TRef<ISQLResultSet> count =
        database->GetConnection()->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM songs"))->ExecuteQueryPrepared();
    // A new result stands before its first row, so it has to be moved before a value is read.
    ASSERT_TRUE(count->Next());
    EXPECT_EQ(count->GetInt(1), 2);
    // Closing takes the connection away again: GetConnection throws as it did before the start.
    database->SetActive(false);
    EXPECT_THROW(database->GetConnection(), Exception);
}
