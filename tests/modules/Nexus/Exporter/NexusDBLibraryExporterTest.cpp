// The library exporters against the mock Nexus server: items of a SQLite
// library made by the test become the server's songs, matched by the ID
// field, and the connection is chosen among the enabled ones.

#include "modules/Nexus/NexusDBLibraryExporter.h"

#include "Classes/Objects/ModuleList.h"
#include "DB/BaseSQLDBAccess.h"
#include "DB/Support/TestItemLibrary.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "modules/Nexus/MockNexusServer.h"
#include "modules/Nexus/NexusBackendSettings.h"
#include "modules/Nexus/NexusConnectionChooser.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusEnumerationTables.h"
#include "modules/Nexus/NexusRequests.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Brings Open into the public part so that the fixture can call it. The protected destructor
// leaves lifetime to the reference count: hold it in a TRef, not on the stack.
class TExportAccess final : public TBaseSQLDBAccess
{
    KV_CLASS(TExportAccess, TBaseSQLDBAccess)

public:
    using TBaseSQLDBAccess::TBaseSQLDBAccess;
    using TDBAccess::Open;

protected:
    ~TExportAccess() override = default;
};

KV_DEFINE_CLASS(TExportAccess, [](TClassInfoBuilder<TExportAccess>&) {})

QString MessageOf(const std::function<void()>& iCall)
{
    // Catches only Exception; a different type passes through and fails the test.
    try {
        iCall();
    } catch (const Exception& e) {
        return e.Message();
    }
    // A text that matches none of the expected messages, so a call that wrongly succeeds shows up
    // in the comparison.
    return QStringLiteral("(no failure)");
}

// Parses the raw body into a new document on each call, so the checks look at what was really
// sent.
TRef<ISXMLDocument> BodyOf(const TNexusServerRequest& iRequest)
{
    const TRef<ISXMLDocument> document = MakeRef<TSXMLDocument>();
    document->SetXMLUTF8(iRequest.Body);
    return document;
}

// "id=text" of every field of the request's song.
QStringList SongFields(const TNexusServerRequest& iRequest)
{
    // Gives for example "103=Known". The path covers each song in the request, so with several
    // songs their fields would run together in one list.
    QStringList fields;
    const TRef<ISXMLNodeList> nodes =
        BodyOf(iRequest)->GetDocumentElement()->SelectNodes(QStringLiteral("contents/songList/song/field"));
    for (int i = 0; i < nodes->GetCount(); ++i)
        fields.append(nodes->GetItem(i)->GetAttribute(QStringLiteral("id")) + u'=' + nodes->GetItem(i)->GetNodeText());
    return fields;
}

QList<TNexusServerRequest> WithCommand(const QList<TNexusServerRequest>& iRequests, const QString& iCommand)
{
    QList<TNexusServerRequest> found;
    for (const TNexusServerRequest& request : iRequests)
        if (request.Command == iCommand)
            found.append(request);
    return found;
}

// Runs an exporter between two ends: a SQLite library with three items, and a mock server whose
// songs each test sets. Only the first item's ID is placed among those songs, so it counts as
// known and the other two as new.
class NexusDBLibraryExporterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        REQUIRE_MOCK_NEXUS(fServer);
        RegisterNexusEnumerationTables();
        fCore = MakeInstanceObject<TNexusCoreModule>(&Instance());
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCore.Get());
        Instance().SetModules(fModules.Get());
        // IDs are kept as text because that is how they appear in the song fields and in the list
        // handed to the exporter.
        fFirstID = QString::number(fLibrary.AddFile(QStringLiteral("Artist 1"), QStringLiteral("Known")));
        // A long one: its duration goes out as whole minutes, past an hour.
        const TRef<IPlaylistItem> second = fLibrary.FileItem(QStringLiteral("Artist <2> & Co"), QStringLiteral("New \"one\""));
        // 65 * 60.0 is 3900 seconds, which the first test expects in field 12 as "65:00" and not
        // as "1:05:00".
        second->SetDuration(65 * 60.0);
        fSecondID = QString::number(fLibrary.Add(second.Get()));
        fThirdID = QString::number(fLibrary.AddFile(QStringLiteral("Artist 3"), QStringLiteral("Also new")));

        TDBAccessConfig config;
        config.DefaultStation = QStringLiteral("1");
        TSQLDBBackendSettings settings;
        settings.ServerType = fLibrary.ServerType();
        settings.AuthData = TDBAuthData::NewCredentials(DB_ADMIN_USER, QStringLiteral("secret"));
        // Opens the library's own database a second time by its connection string: fLibrary adds
        // the items and the exporter reads them through this access.
        fAccess = MakeInstanceObject<TExportAccess>(&Instance(), false, settings,
                                                    fLibrary.Database().ConnectionString(), config);
        fAccess->Open();
    }

    void TearDown() override
    {
        // The chooser is set globally and may hold references to a test's local variables, so it
        // must be gone before the next test runs.
        SetNexusConnectionChooser({});
        fAccess = {};
        // The instance drops its module list before the fixture releases the list and the core
        // module.
        Instance().SetModules(nullptr);
        fModules = {};
        fCore = {};
    }

    // Modules, connections, exporters and the database access all use the library's instance. That
    // is how an exporter finds the connections added to fCore.
    TFakeInstanceData& Instance() { return fLibrary.Environment().Instance(); }

    // The returned object is the one held in the module's list, so a test can still change the
    // connection after adding it. An empty iMaster leaves the master station as it was.
    TRef<TNexusBackendSettings> AddConnection(const QString& iStation, bool iEnabled = true,
                                              const QString& iMaster = QString())
    {
        const TRef<TNexusBackendSettings> connection = MakeInstanceObject<TNexusBackendSettings>(&Instance());
        connection->SetURL(fServer.URL());
        // This is a local copy: changes to it count only once SetStationConfig has put it back.
        TNexusStationConfig station = connection->GetStationConfig(nstDefault);
        station.ID = iStation;
        connection->SetStationConfig(nstDefault, station);
        if (!iMaster.isEmpty()) {
            TNexusStationConfig master = connection->GetStationConfig(nstMaster);
            master.ID = iMaster;
            // Differs from the 101 that the default station uses for the ID, so a request shows
            // whose field numbers it was built with.
            master.FixedFields[nffID] = 201;
            connection->SetStationConfig(nstMaster, master);
        }
        connection->SetEnabled(iEnabled);
        fCore->GetBackends()->Add(connection.Get());
        return connection;
    }

    // Empty arguments stand for settings in which no connection has been stored yet.
    static TRef<IStrings> SettingsFor(const QString& iURL, const QString& iStation)
    {
        const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
        settings->SetValue(TBaseNexusDBLibraryExporter::cURLKey, iURL);
        settings->SetValue(TBaseNexusDBLibraryExporter::cStationKey, iStation);
        return settings;
    }

    // The server's songs: s1 holds the first item's ID in field iIDField, s9 none.
    void ServerSongs(const QString& iIDField = QStringLiteral("101"))
    {
        // With the default field and a first ID of 1, s1 would hold {"101": "1"}. s9 has a title
        // but no ID, so it cannot match an item.
        const QJsonObject songs{{"s1", QJsonObject{{"fields", QJsonObject{{iIDField, fFirstID}}}}},
                                {"s9", QJsonObject{{"fields", QJsonObject{{"103", "Blank"}}}}}};
        fServer.SetScenario(QJsonObject{{"songs", songs}});
        // Starts the log afresh, so that requests[0] in a test is the exporter's first request.
        fServer.ClearRequests();
    }

    // The IDs go in as first, second, third. Tests rely on that order when they expect the second
    // item in an earlier request than the third.
    void ExportAll(TBaseNexusDBLibraryExporter& iExporter, IStrings* iSettings)
    {
        const TRef<IStrings> ids = MakeRef<TStringsAdapter>();
        for (const QString& id : {fFirstID, fSecondID, fThirdID})
            ids->Add(id);
        iExporter.ExportItemsByID(fAccess.Get(), ids.Get(), nullptr, iSettings);
    }

    TMockNexusServer fServer;
    TTestItemLibrary fLibrary{seSQLite};
    TRef<TNexusCoreModule> fCore;
    TRef<TModuleList> fModules;
    TRef<TExportAccess> fAccess;
    QString fFirstID;
    QString fSecondID;
    QString fThirdID;
};

// The first item's ID is found in s1, so that item is skipped; the other two are imported, each in
// a request of its own.
TEST_F(NexusDBLibraryExporterTest, NewItemsOnlyImportsTheItemsTheServerDoesNotKnow)
{
    AddConnection(QStringLiteral("FM1"));
    ServerSongs();
    const TRef<TNexusNewDBLibraryExporter> exporter = MakeInstanceObject<TNexusNewDBLibraryExporter>(&Instance());
    ExportAll(*exporter, SettingsFor(fServer.URL(), QStringLiteral("FM1")).Get());

    const QList<TNexusServerRequest> requests = fServer.Requests();
    EXPECT_EQ(Commands(requests), (QStringList{"getSongsByQuery", "importSongs", "importSongs"}));
    for (const TNexusServerRequest& request : requests)
        EXPECT_TRUE(request.WellFormed) << request.Body.toStdString();
    // Only songs with a filled ID field are asked for, and only their ID field.
    const TRef<ISXMLNode> filter = BodyOf(requests[0])->GetDocumentElement()->SelectNode(
        QStringLiteral("contents/query/filters/filter"));
    // Checked with ASSERT because the lines below dereference the node.
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->GetAttribute(QStringLiteral("type")), QStringLiteral("fieldId"));
    EXPECT_EQ(filter->GetAttribute(QStringLiteral("target")), QStringLiteral("101"));
    EXPECT_EQ(filter->GetAttribute(QStringLiteral("operator")), QStringLiteral("notblank"));
    EXPECT_EQ(RequestFieldIDs(requests[0], QStringLiteral("contents/fields/field")), QStringList{"101"});
    // The values travel as text: markup characters of a title come back as they were.
    const QStringList second = SongFields(requests[1]);
    // The library ID travels in the ID field, which is what lets a later export recognise the
    // song.
    EXPECT_TRUE(second.contains(QStringLiteral("101=") + fSecondID)) << second.join(u'|').toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("102=Artist <2> & Co")));
    EXPECT_TRUE(second.contains(QStringLiteral("103=New \"one\"")));
    EXPECT_TRUE(second.contains(QStringLiteral("12=65:00"))) << second.join(u'|').toStdString();
    EXPECT_TRUE(SongFields(requests[2]).contains(QStringLiteral("101=") + fThirdID));
}

// The same three items with an exporter that also updates: the known one is sent to its song and
// the two new ones are imported as before.
TEST_F(NexusDBLibraryExporterTest, NewItemsAndUpdatesUpdatesTheKnownSongAndImportsTheRest)
{
    AddConnection(QStringLiteral("FM1"));
    // Two songs hold the first item's ID: the later one in the reply is updated.
    const QJsonObject songs{{"s1", QJsonObject{{"fields", QJsonObject{{"101", fFirstID}}}}},
                            {"s2", QJsonObject{{"fields", QJsonObject{{"101", fFirstID}}}}}};
    // Set directly instead of through ServerSongs, which puts the ID into one song only.
    fServer.SetScenario(QJsonObject{{"songs", songs}});
    fServer.ClearRequests();
    const TRef<TNexusAllDBLibraryExporter> exporter = MakeInstanceObject<TNexusAllDBLibraryExporter>(&Instance());
    EXPECT_TRUE(exporter->UpdatesItems());
    ExportAll(*exporter, SettingsFor(fServer.URL(), QStringLiteral("FM1")).Get());

    const QList<TNexusServerRequest> requests = fServer.Requests();
    EXPECT_EQ(Commands(requests), (QStringList{"getSongsByQuery", "updateSongs", "importSongs", "importSongs"}));
    const TRef<ISXMLNode> song =
        BodyOf(requests[1])->GetDocumentElement()->SelectNode(QStringLiteral("contents/songList/song"));
    // Both songs match the same item, but there is a single update, and it goes to s2.
    EXPECT_EQ(song->GetAttribute(QStringLiteral("songId")), QStringLiteral("s2"));
    const QStringList fields = SongFields(requests[1]);
    EXPECT_TRUE(fields.contains(QStringLiteral("103=Known")));
    // An update sends the ID field along with the others, so the match survives it.
    EXPECT_TRUE(fields.contains(QStringLiteral("101=") + fFirstID));
    for (const TNexusServerRequest& request : requests)
        EXPECT_TRUE(request.WellFormed);
}

// The ID sits in field 201, the master's number. Had the exporter looked in 101, the first item
// would not be found and there would be three imports and no update.
TEST_F(NexusDBLibraryExporterTest, AMasterStationWorksOnItsOwnFieldIDs)
{
    AddConnection(QStringLiteral("FM1"), true, QStringLiteral("MASTER"));
    ServerSongs(QStringLiteral("201"));
    const TRef<TNexusAllDBLibraryExporter> exporter = MakeInstanceObject<TNexusAllDBLibraryExporter>(&Instance());
    ExportAll(*exporter, SettingsFor(fServer.URL(), QStringLiteral("FM1")).Get());

    const QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_EQ(Commands(requests), (QStringList{"getSongsByQuery", "updateSongs", "importSongs", "importSongs"}));
    // The settings name FM1, which only selects the connection. Once that connection has a master,
    // the query, the update and both imports go to the master.
    for (const TNexusServerRequest& request : requests)
        EXPECT_EQ(request.Station, QStringLiteral("MASTER")) << request.Command.toStdString();
    EXPECT_EQ(BodyOf(requests[0])
                  ->GetDocumentElement()
                  ->SelectNode(QStringLiteral("contents/query/filters/filter"))
                  ->GetAttribute(QStringLiteral("target")),
              QStringLiteral("201"));
    // On the master, song s1 is addressed by a cutId, where the update in the test above uses
    // songId.
    EXPECT_EQ(BodyOf(requests[1])
                  ->GetDocumentElement()
                  ->SelectNode(QStringLiteral("contents/songList/song"))
                  ->GetAttribute(QStringLiteral("cutId")),
              QStringLiteral("cs1"));
    // Imported songs carry their ID in the master's field as well.
    EXPECT_TRUE(SongFields(requests[2]).contains(QStringLiteral("201=") + fSecondID));
}

// Walks through the connection list as it grows: none, a disabled one, one enabled, two enabled.
// The steps build on each other, since connections and stored settings are kept from one to the
// next.
TEST_F(NexusDBLibraryExporterTest, TheConnectionIsChosenAmongTheEnabledOnes)
{
    int asked = 0;
    QStringList offered;
    // No index can be -2, so the value checked later must have come from a call of the chooser.
    int preselected = -2;
    int answer = 1;
    bool confirm = true;
    // Captures the locals by reference, so changing answer or confirm below alters the next reply.
    // It must not be called after this test has ended.
    SetNexusConnectionChooser([&](const QString& iCaption, const QStringList& iCaptions, int iInitial, int& oIndex) {
        ++asked;
        EXPECT_EQ(iCaption, QStringLiteral("Select Nexus API"));
        offered = iCaptions;
        preselected = iInitial;
        // Written even when the reply is a cancel, so the test also proves that the return value
        // decides and not the index.
        oIndex = answer;
        return confirm;
    });

    // None configured, or only disabled ones.
    EXPECT_EQ(MessageOf([&] {
                  MakeInstanceObject<TNexusNewDBLibraryExporter>(&Instance())->SetupInteractive(SettingsFor({}, {}).Get());
              }),
              QStringLiteral("There are no Nexus backends configured."));
    AddConnection(QStringLiteral("OFF"), false);
    EXPECT_EQ(MessageOf([&] {
                  MakeInstanceObject<TNexusNewDBLibraryExporter>(&Instance())->SetupInteractive(SettingsFor({}, {}).Get());
              }),
              QStringLiteral("There are no Nexus backends configured."));

    // One enabled: taken without a dialog.
    AddConnection(QStringLiteral("FM1"));
    TRef<IStrings> settings = SettingsFor({}, {});
    EXPECT_TRUE(MakeInstanceObject<TNexusNewDBLibraryExporter>(&Instance())->SetupInteractive(settings.Get()));
    // The chooser has not run so far, neither for the two failures nor for the single enabled
    // connection.
    EXPECT_EQ(asked, 0);
    // The keys are spelled out here instead of using the constants, so renaming a stored key would
    // fail the test.
    EXPECT_EQ(settings->GetValue(QStringLiteral("BackendURL")), fServer.URL());
    EXPECT_EQ(settings->GetValue(QStringLiteral("BackendStation")), QStringLiteral("FM1"));

    // Several: the stored one is preselected, the chosen one stored; cancel changes nothing.
    AddConnection(QStringLiteral("FM2"));
    const TRef<TNexusNewDBLibraryExporter> exporter = MakeInstanceObject<TNexusNewDBLibraryExporter>(&Instance());
    EXPECT_TRUE(exporter->SetupInteractive(settings.Get()));
    // The disabled connection is left out, so indexes count enabled ones only. Answer 1 is
    // therefore FM2; in the full list OFF, FM1, FM2 it would have been FM1.
    EXPECT_EQ(offered, (QStringList{fServer.URL() + QStringLiteral(" - FM1"), fServer.URL() + QStringLiteral(" - FM2")}));
    // The step before stored FM1, the first caption offered.
    EXPECT_EQ(preselected, 0);
    EXPECT_EQ(settings->GetValue(QStringLiteral("BackendStation")), QStringLiteral("FM2"));
    confirm = false;
    answer = 0;
    EXPECT_FALSE(exporter->SetupInteractive(settings.Get()));
    // FM2 was stored by the last confirmed choice, so it is now preselected. The cancelled dialog
    // wrote index 0, yet FM2 stays stored.
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(settings->GetValue(QStringLiteral("BackendStation")), QStringLiteral("FM2"));

    // A disabled connection cannot be used, even when the settings name it.
    EXPECT_EQ(MessageOf([&] { ExportAll(*exporter, SettingsFor(fServer.URL(), QStringLiteral("OFF")).Get()); }),
              QStringLiteral("Unknown Nexus API: %1, OFF").arg(fServer.URL()));
    // The log was not cleared in this test, so this covers it all: neither choosing a connection
    // nor failing to find one contacts the server.
    EXPECT_TRUE(fServer.Requests().isEmpty());
}

TEST_F(NexusDBLibraryExporterTest, AnExportWithoutIDFieldOrItemIDStops)
{
    const TRef<TNexusBackendSettings> connection = AddConnection(QStringLiteral("FM1"));
    ServerSongs();
    const TRef<TNexusNewDBLibraryExporter> exporter = MakeInstanceObject<TNexusNewDBLibraryExporter>(&Instance());
    const TRef<IStrings> settings = SettingsFor(fServer.URL(), QStringLiteral("FM1"));

    // An item without database ID stops before anything is sent for it.
    const TRef<IPersistentArray> items = MakeRef<TPersistentArray>();
    // The item gets a title and nothing else, so there is no ID to match or to send.
    items->AddObject()->SetString(QStringLiteral("Title"), QStringLiteral("Anonymous"));
    // Requires some failure without fixing its wording.
    EXPECT_FALSE(MessageOf([&] { exporter->ExportItems(fAccess.Get(), items.Get(), nullptr, settings.Get()); })
                     .contains(QStringLiteral("no failure")));
    // The known songs are queried before the items are looked at, so that one request is expected
    // and no import follows it.
    EXPECT_EQ(Commands(fServer.Requests()), QStringList{"getSongsByQuery"});

    TNexusStationConfig station = connection->GetStationConfig(nstDefault);
    // 0 means that no field is assigned. The connection is already in the module's list, so the
    // exporter sees the change without it being added again.
    station.FixedFields[nffID] = 0;
    connection->SetStationConfig(nstDefault, station);
    fServer.ClearRequests();
    EXPECT_EQ(MessageOf([&] { ExportAll(*exporter, settings.Get()); }), QStringLiteral("ID field is not configured"));
    // This check comes ahead of the query, so unlike the missing item ID it stops the export
    // before any request.
    EXPECT_TRUE(fServer.Requests().isEmpty());
}

} // namespace
