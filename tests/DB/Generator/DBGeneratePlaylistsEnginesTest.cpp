// The generate-playlists action and the facade's generation end to end on
// SQLite, PostgreSQL and MariaDB: an hour template of folder picks
// assigned to every hour, the hours generated, stored and read back.

#include "Actions/DBGeneratePlaylistsAction.h"

#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeSystemLog.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/Module.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/DBTools.h"
#include "DB/DatabaseClasses.h"
#include "DB/Support/TestItemLibrary.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/PersistentStorage.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// The real SQL access on the test's database. Open() is made public so that the fixture can call
// it directly.
class TEngineAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TEngineAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

protected:
    ~TEngineAccess() override = default;
    // Items of this test carry library file names as they are.
    void TranslatePlaylistItemFilenames(IPlaylistItem*, bool) override {}
};

// The connection through which the action finds its database. CreateAccess() ignores its argument
// and returns the one access the fixture has opened, so the action works on the same access the
// test reads back from.
class TEngineConnection final : public TStubDatabase, public IDBConnection
{
public:
    TEngineConnection(IInstanceData* iInstance, TRef<TEngineAccess> iAccess)
        : TStubDatabase(iInstance, QStringLiteral("{ENGINE}"))
        , fAccess(std::move(iAccess))
    {
    }
    TRef<IDBAccess> CreateAccess(bool) override { return fAccess; }
    QString GetDefaultStation() override { return QStringLiteral("1"); }
    QString GetCaption() const override { return QStringLiteral("Library"); }

private:
    ~TEngineConnection() override = default;
    TRef<TEngineAccess> fAccess;
};

class DBGeneratePlaylistsEnginesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // Registers the classes, opens the access, lists an active connection to it, then fills the
    // library with songs and one hour template. Each test therefore starts with a complete
    // schedule setup and no stored hours.
    DBGeneratePlaylistsEnginesTest()
    {
        IFactory* factory = Instance().GetFactory();
        for (const TClass databaseClass : DatabaseClasses())
            ProvideClass(factory, databaseClass, 0);
        factory->RegisterClass(IStandardAttribute::InterfaceID(),
                               TInstanceObject::CreateAdapter(ClassOf<TStandardAttribute>()), 0);
        fLibrary.Database().SetConfigValue(QStringLiteral("dbid"), QStringLiteral("lib1"));
        Instance().SetSystemLog(&fLog);
        Instance().SetDatabases(&fDatabases);

        TSQLDBBackendSettings settings;
        // The server type and connection string come from the library, which was built for the
        // engine under test, so the rest of the fixture is the same for each engine.
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        TDBAccessConfig config;
        config.DatabaseCaption = QStringLiteral("Library");
        config.DefaultStation = QStringLiteral("1");
        fAccess = MakeInstanceObject<TEngineAccess>(&Instance(), false, settings,
                                                    fLibrary.Database().ConnectionString(), config);
        fAccess->Open();
        const TRef<TEngineConnection> connection = MakeInstanceObject<TEngineConnection>(&Instance(), fAccess);
        connection->SetActive(true);
        fDatabases.Add(connection);

        const qint32 folder = fLibrary.AddFolder(QStringLiteral("Songs"));
        // Each song has its own artist and title. The IDs are kept as strings because
        // GetDatabaseID() returns strings, and the tests compare against them.
        for (int song = 0; song < 40; ++song) {
            const qint32 id = fLibrary.AddFile(QStringLiteral("Artist %1").arg(song), QStringLiteral("Song%1").arg(song));
            fLibrary.Link(id, folder);
            fSongs.insert(QString::number(id));
        }
        // Three picks from the folder, assigned to every hour of sub-playlist 0.
        const TRef<TDBTemplate> hour = MakeInstanceObject<TDBTemplate>(&Instance());
        hour->SetName(QStringLiteral("Picks"));
        for (int entry = 0; entry < 3; ++entry) {
            const TRef<TRandomDBTemplateItem> random = MakeInstanceObject<TRandomDBTemplateItem>(&Instance());
            random->SetFolder(QString::number(folder));
            hour->Add(random.Get());
        }
        // The reply to the POST carries the ID of the new template, which the assignments below
        // and the single-playlist test need.
        fTemplateID = fLibrary.Request(QStringLiteral("POST"), QStringLiteral("/templates/hour/items"), {}, hour->Save(0))
                          ->AsObject()
                          ->FindString(QStringLiteral("ID"), QString());
        TDBTemplateAssignmentArray table;
        // Fills all 7 x 24 = 168 slots of the default table, so no hour is skipped for lack of a
        // template.
        for (int day = 1; day <= 7; ++day)
            for (int h = 0; h < 24; ++h)
                table.At(tacDefault, day, h) = fTemplateID;
        // The 0 at the end of the URL is the sub-playlist. It matches the action, whose
        // sub-playlist the test leaves unset, and StoredIDs().
        fLibrary.Request(QStringLiteral("PUT"), QStringLiteral("/templates/hour/assignment/0"), {},
                         SaveTemplateAssignments(table));
    }
    // The instance holds pointers to fDatabases and fLog but belongs to fLibrary, which is
    // destroyed after both. They are detached here, before the members go.
    ~DBGeneratePlaylistsEnginesTest() override
    {
        Instance().SetDatabases(nullptr);
        Instance().SetSystemLog(nullptr);
    }

    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }
    static TDateTime At(int iHour, int iMinute = 0)
    {
        return TDateTime::Encode(TDateTimeParts{2025, 3, 5, iHour, iMinute, 0, 0});
    }
    // The database IDs of a stored hour's items.
    QStringList StoredIDs(int iHour)
    {
        TPlaylistVersionInfo version;
        // The version is an output the test does not look at. An hour with nothing stored still
        // returns a playlist, just one without items.
        const TRef<IPlaylist> playlist = fAccess->GetPlaylist(At(iHour), QString(), 0, version);
        QStringList ids;
        for (int index = 0; index < playlist->GetCount(); ++index)
            ids.append(playlist->GetItem(index)->GetDatabaseID());
        return ids;
    }

    // Must stay the first member: the others are set up from it, and as members are destroyed in
    // reverse order it goes last.
    TTestItemLibrary fLibrary{GetParam().Engine};
    TFakeSystemLog fLog;
    TFakeDatabaseList fDatabases;
    TRef<TEngineAccess> fAccess;
    QSet<QString> fSongs;
    QString fTemplateID;
};

} // namespace

// At 10:20 three hours mean 11, 12 and 13. Hours 10 and 14 are read as well, to show that neither
// neighbour was touched.
TEST_P(DBGeneratePlaylistsEnginesTest, TheHoursAheadAreGeneratedStoredAndReadBack)
{
    Instance().SetNow(At(10, 20));
    const TRef<TDBGeneratePlaylistsAction> action = MakeInstanceObject<TDBGeneratePlaylistsAction>(&Instance());
    action->SetHours(3);
    action->Execute(0, 0);
    QStringList log;
    for (const TFakeLogEntry& entry : fLog.Entries())
        log.append(entry.Message);
    EXPECT_EQ(log.filter(QStringLiteral("Generating playlist for")).size(), 3) << log.join(u'\n').toStdString();

    EXPECT_TRUE(StoredIDs(10).isEmpty());
    EXPECT_TRUE(StoredIDs(14).isEmpty());
    for (int hour = 11; hour <= 13; ++hour) {
        SCOPED_TRACE(hour);
        const QStringList ids = StoredIDs(hour);
        // Three items for the three random entries of the template. An ASSERT, so a wrong count
        // ends the test before the IDs are examined.
        ASSERT_EQ(ids.size(), 3);
        // The picks are random, so the test checks that each ID is one of the folder's songs and
        // expects no particular one.
        for (const QString& id : ids)
            EXPECT_TRUE(fSongs.contains(id)) << id.toStdString();
    }

    // A second run finds them stored and advances over them.
    action->Execute(0, 0);
    // The log still holds the first run's entries, hence the look at the last one. All three hours
    // form one unbroken run, so nothing is logged after the advance message.
    EXPECT_EQ(fLog.Entries().last().Message, QStringLiteral("Library: 3 hours are already scheduled, advancing..."));
}

TEST_P(DBGeneratePlaylistsEnginesTest, TheFacadeGeneratesASinglePlaylist)
{
    // The hour template is passed by its ID, so the assignment table plays no part, and the result
    // is checked directly without being read back from a stored hour.
    const TRef<IPlaylist> playlist = fAccess->GeneratePlaylist(QString(), fTemplateID, QString(), QString(), 3600);
    ASSERT_EQ(playlist->GetCount(), 3);
    for (int index = 0; index < playlist->GetCount(); ++index)
        EXPECT_TRUE(fSongs.contains(playlist->GetItem(index)->GetDatabaseID()));
}

// Runs both tests once per engine. The parameter reaches the fixture through GetParam() when
// fLibrary is created.
INSTANTIATE_TEST_SUITE_P(Engines, DBGeneratePlaylistsEnginesTest,
                         ::testing::Values(cTestSQLite, cTestPostgreSQL, cTestMariaDB), TTestEngineName());

KV_DEFINE_CLASS(TEngineAccess, [](TClassInfoBuilder<TEngineAccess>&) {})
