// The SAM4 song list on the MariaDB of the test run, with a songlist table
// made here: the settings as stored, artist and song nodes, items with
// their cue points, the search with LIKE's wildcards, the reverse lookup,
// and "Not connected." while the database is down.

#include "modules/MiscDatabases/SAM4Database.h"

#include "DB/SQL/SQLConnectionString.h"
#include "DB/Support/TestDatabaseTree.h"
#include "DB/Support/TestDatabases.h"
#include "modules/MiscDatabases/MiscDatabasesModule.h"
#include "modules/MiscDatabases/MiscDatabasesTestSupport.h"
#include "Foundation/KestrovaAttributes.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Every test runs SetUp again and so starts from the same six rows, whatever another test did to
// them. Database() builds the object under test on that server but leaves it unconnected: a test
// calls SetActiveSync itself, or checks how that fails.
class SAM4DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fSongs = std::make_unique<TTestDatabase>(seMySQL);
        const TRef<ISQLConnection> setup = fSongs->Open();
        setup->PrepareStatement(QStringLiteral("CREATE TABLE songlist (ID INT PRIMARY KEY, artist VARCHAR(255) NULL, "
                                               "title VARCHAR(255), filename VARCHAR(255), duration INT, info TEXT, "
                                               "xfade VARCHAR(255) NULL)"))
            ->ExecuteUpdatePrepared();
        // The expected values below depend on these rows. Durations and the numbers in xfade are
        // milliseconds. Row 4 has an empty artist and row 5 a NULL one, and xfade comes full,
        // empty, with one key only and NULL.
        setup
            ->PrepareStatement(QStringLiteral(
                "INSERT INTO songlist VALUES "
                "(1, 'Pink Floyd', 'Time', '/m/time.mp3', 245678, 'Dark Side', 'c=1500&i=12000&f=185000'), "
                "(2, 'Pink Floyd', 'Money', '/m/money.mp3', 382000, '', ''), "
                "(3, 'Abba', 'SOS', '/m/sos.mp3', 200000, '', 'f=180000'), "
                "(4, '', 'Untitled', '/m/untitled.mp3', 1000, '', NULL), "
                "(5, NULL, 'Jingle', '/m/jingle.mp3', 5000, '', NULL), "
                "(6, 'Abba', 'Jingle Two', '/m/jingle2.mp3', 6000, '', NULL)"))
            ->ExecuteUpdatePrepared();
    }

    // A database over the test's song list; iHost empty: the server's address.
    TRef<TSAM4Database> Database(const QString& iHost = {})
    {
        // Taken apart from the test database's own connection string, so the settings follow
        // whatever server the test run uses.
        const TSQLConnectionSettings server = ParseSQLConnectionString(fSongs->ConnectionString());
        const TRef<TSAM4Database> database = MakeInstanceObject<TSAM4Database>(&fEnvironment.Instance());
        const TRef<IConfigValues> config = database->GetConfig();
        config->WriteString(QStringLiteral("Protocol"), QStringLiteral("MySQL"));
        // Address and port share one setting, written as "address:port"; a given iHost has to
        // bring its port along.
        config->WriteString(QStringLiteral("Host"),
                            iHost.isEmpty() ? QStringLiteral("%1:%2").arg(server.Server).arg(server.Port) : iHost);
        config->WriteString(QStringLiteral("Database"), server.Database);
        config->WriteString(QStringLiteral("User"), server.UserName);
        config->WritePassword(QStringLiteral("Password"), server.Password);
        // The filled settings are handed over before the database is returned, so they are in
        // place when the caller connects.
        database->SetConfig(config.Get());
        return database;
    }

    // Declared first and so destroyed last: the factory and the message dispatchers it sets up
    // outlive the test database.
    TMiscDatabasesEnvironment fEnvironment;
    std::unique_ptr<TTestDatabase> fSongs;
};

// Titles in playlist order, so comparing with a list checks the sorting too.
QStringList Titles(IPlaylist* iPlaylist)
{
    QStringList result;
    for (int i = 0; i < iPlaylist->GetCount(); ++i)
        result.append(iPlaylist->GetItem(i)->GetTitle());
    return result;
}

} // namespace

TEST_F(SAM4DatabaseTest, ArtistsSongsAndItemsWithTheirCuePoints)
{
    const TRef<TSAM4Database> database = Database();
    EXPECT_EQ(database->GetID(), QStringLiteral("SAM4"));
    EXPECT_TRUE(database->GetCapabilities().Contains(dcReverseLookup));
    database->SetActiveSync();
    ASSERT_EQ(database->GetState(), dsConnected);

    TFakeTree tree;
    // The tree is filled one level at a time. The data a node got when it was added is handed back
    // to list its children, as the calls for the artists and the songs do.
    database->FillDatabaseTree(&tree, 0, {});
    EXPECT_EQ(tree.Children(0), QStringList{QStringLiteral("129:Artists|||0")});
    database->FillDatabaseTree(&tree, 1, tree.GetDataOfNode(1));
    // NULL and the empty artist both show an empty caption.
    EXPECT_EQ(tree.Children(1), (QStringList{"130:|||0", "130:|||0", "130:Abba|||0", "130:Pink Floyd|||0"}));
    const quint32 floyd = tree.Find(1, QStringLiteral("Pink Floyd"));
    database->FillDatabaseTree(&tree, floyd, tree.GetDataOfNode(floyd));
    // Songs are sorted by title: Money comes before Time despite its higher ID. The field after
    // the caption is the ID in songlist, which CreatePlaylistItem takes below.
    EXPECT_EQ(tree.Children(floyd), (QStringList{"1:Money|2||0", "1:Time|1||0"}));
    // The node added last is Time: 245678 ms in the table become 245.678 seconds.
    EXPECT_DOUBLE_EQ(tree.Nodes.back().Data.Duration, 245.678);
    EXPECT_FALSE(tree.Nodes.back().Data.ExpectChildren);
    // Two nodes have an empty caption. The one found must list just song 4, whose artist is the
    // empty string, and not song 5, whose artist is NULL: the two are kept apart although they
    // look alike.
    const quint32 empty = tree.Find(1, QString());
    database->FillDatabaseTree(&tree, empty, tree.GetDataOfNode(empty));
    EXPECT_EQ(tree.Children(empty), QStringList{QStringLiteral("1:Untitled|4||0")});

    const TRef<IPlaylistItem> time = database->CreatePlaylistItem(QStringLiteral("1"));
    EXPECT_EQ(time->GetArtist(), QStringLiteral("Pink Floyd"));
    EXPECT_EQ(time->GetTitle(), QStringLiteral("Time"));
    EXPECT_EQ(FileOf(time.Get()), QStringLiteral("/m/time.mp3"));
    EXPECT_EQ(time->GetComment(), QStringLiteral("Dark Side"));
    EXPECT_DOUBLE_EQ(time->GetDuration(), 245.678);
    // For song 1, "c=1500&i=12000&f=185000" gives a cue in of 1.5, a first ramp of 12 and a fade
    // out of 185 seconds. A key that is absent gives 0, as for song 3 with f alone, and so do the
    // empty text of song 2 and the NULL of song 4.
    const struct
    {
        const char* ID;
        double CueIn;
        double Ramp1;
        double FadeOut;
    } cues[] = {{"1", 1.5, 12, 185}, {"2", 0, 0, 0}, {"3", 0, 0, 180}, {"4", 0, 0, 0}};
    for (const auto& c : cues) {
        SCOPED_TRACE(c.ID);
        const TRef<IPlaylistItem> item = database->CreatePlaylistItem(QString::fromLatin1(c.ID));
        EXPECT_DOUBLE_EQ(item->GetCuePosition(ptCueIn), c.CueIn);
        EXPECT_DOUBLE_EQ(item->GetCuePosition(ptRamp1), c.Ramp1);
        EXPECT_DOUBLE_EQ(item->GetCuePosition(ptFadeOut), c.FadeOut);
        EXPECT_TRUE(item->GetDatabase().isEmpty());
    }
    // Caught by hand instead of with EXPECT_THROW because the message has to name the id.
    try {
        database->CreatePlaylistItem(QStringLiteral("99"));
        ADD_FAILURE() << "made an item of no song";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid id: 99"));
    }
    // Text that is no number fails in the conversion, with another exception type than a number
    // that no song has.
    EXPECT_THROW(database->CreatePlaylistItem(QStringLiteral("1 OR 1=1")), EConvertError);
    EXPECT_EQ(database->GetCurrentPlaylist(0)->GetCount(), 0);
}

TEST_F(SAM4DatabaseTest, SearchKeepsTheWildcardsAndReverseLookupFindsTheFile)
{
    const TRef<TSAM4Database> database = Database();
    database->SetActiveSync();
    // The term may match anywhere in title or artist, in any case: "abba" finds both songs of
    // Abba. "_" stands for one character, so "o_e" finds the "one" in Money. The empty term finds
    // all six songs, and the last term nothing, as its quotes are plain text to search for.
    const struct
    {
        const char* Term;
        QStringList Titles;
    } cases[] = {
        {"", {"Jingle", "Jingle Two", "Money", "SOS", "Time", "Untitled"}},
        {"abba", {"Jingle Two", "SOS"}},
        {"o_e", {"Money"}},
        {"S%S", {"SOS"}},
        {"' OR ''='", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Term);
        EXPECT_EQ(Titles(database->SearchItems(QString::fromUtf8(c.Term)).Get()), c.Titles);
    }
    const TRef<IPlaylistItem> found = database->ReverseLookup(QStringLiteral("/m/time.mp3"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetTitle(), QStringLiteral("Time"));
    // An unknown file gives a null item, not an exception.
    EXPECT_FALSE(database->ReverseLookup(QStringLiteral("/m/none.mp3")));
    EXPECT_EQ(database->LookupByFilename(QStringLiteral("/m/sos.mp3"))->GetTitle(), QStringLiteral("SOS"));
}

TEST_F(SAM4DatabaseTest, NotConnectedWhileDown)
{
    // A port nobody listens on.
    quint16 closed = 0;
    {
        // Without a port, listen() takes a free one. The server closes at the end of the block, so
        // the number is known but connecting to it fails.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        closed = probe.serverPort();
    }
    const TRef<TSAM4Database> database = Database(QStringLiteral("127.0.0.1:%1").arg(closed));
    EXPECT_THROW(database->SetActiveSync(), Exception);
    // Each of these must raise the same message after the failed connection, the tree's root node
    // included.
    const std::function<void()> operations[] = {
        [&] { database->CreatePlaylistItem(QStringLiteral("1")); },
        [&] { database->SearchItems(QString()); },
        [&] {
            TFakeTree tree;
            database->FillDatabaseTree(&tree, 0, {});
        },
        [&] { database->ExecuteSQL(QStringLiteral("DELETE FROM songlist")); },
        [&] { database->GetConnection(); },
    };
    for (const auto& operation : operations) {
        try {
            operation();
            ADD_FAILURE() << "ran while not connected";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Not connected."));
        }
    }
    // The reverse lookup differs from the operations above: while down it finds nothing instead of
    // raising.
    EXPECT_FALSE(database->ReverseLookup(QStringLiteral("/m/time.mp3")));
    // Counted over a separate connection to the real server: all six rows are there, so the DELETE
    // had no effect.
    const TRef<ISQLResultSet> count =
        fSongs->Open()->PrepareStatement(QStringLiteral("SELECT COUNT(*) FROM songlist"))->ExecuteQueryPrepared();
    ASSERT_TRUE(count->Next());
    EXPECT_EQ(count->GetInt(1), 6);
}

// Reads the attributes of the module's class only, so it needs neither an instance nor a server.
// The order of the classes counts as well.
TEST(MiscDatabasesModuleTest, TheModuleProvidesBothDatabases)
{
    const TClass module = ClassOf<TMiscDatabasesModule>();
    QStringList classes;
    for (const ProvidesClassAttribute* provided : module->Attributes<ProvidesClassAttribute>())
        classes.append(provided->FactoryClassType()->ClassName());
    EXPECT_EQ(classes, (QStringList{"TiTunesDatabase", "TSAM4Database"}));
}
