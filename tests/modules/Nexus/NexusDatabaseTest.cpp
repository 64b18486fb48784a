/*
 * Runs a TNexusDatabase against a mock server and checks what it makes of categories, song lists
 * and scheduled hours. Schedule sets what the server answers, Connect opens the database, and
 * RunningHour copies a loaded hour into the list that the sync tests work on. Schedule comes
 * before Connect; calling it again while connected acts as an edit of the schedule on the server.
 * Items are tied to their schedule by a history ID made of station, hour and element ID, on which
 * reporting and syncing depend.
 */
#include "modules/Nexus/NexusDatabase.h"

#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Items/PlaylistItemMetadataIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "logging/Logger.h"
#include "modules/Nexus/NexusBackend.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The advertising source: block N of any hour is one item "ad N".
class TFakeAdImporter final : public TBaseConfigObject, public virtual IExtPlaylistImporter
{
    KV_CLASS(TFakeAdImporter, TBaseConfigObject)

public:
    using TBaseConfigObject::TBaseConfigObject;

    // Ignores everything but the block number, which ends up in the title. A test can so tell
    // which block was asked for: block 2 gives "ad 2".
    TRef<IPlaylist> GetPlaylist(TDateTime, int iBlock, int, IItemLookup*, TFileImportTasks) override
    {
        const TRef<IPlaylist> playlist = Instance()->GetFactory()->CreatePlaylist();
        const TRef<IPlaylistItem> item = Instance()->GetFactory()->CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("ad %1").arg(iBlock));
        playlist->Add(item.Get());
        return playlist;
    }

private:
    // Private, so the object cannot live on the stack or be deleted by hand; it is managed through
    // references.
    ~TFakeAdImporter() override = default;
};

} // namespace

// The class ID is the text a test passes to SetExtSource, so the two must match. SetUp also has to
// give the class to the factory before a database can import from it.
KV_DEFINE_CLASS(TFakeAdImporter, [](TClassInfoBuilder<TFakeAdImporter>& b) {
    b.Implements<IExtPlaylistImporter>();
    b.Attribute(ClassIDAttribute(QStringLiteral("FakeAds")));
})

namespace {

// Holds the arguments of one AddNode call, so that a test can check them afterwards.
struct TTreeNode
{
    quint32 Parent;
    TDatabaseTreeNodeType Type;
    QString Caption;
    bool ExpectChildren;
    double Duration;
    QString Data;
};

// Records nodes in place of a tree view. A handle is the node's index in Nodes plus one, which
// leaves 0 for the root. The root has no entry, so the getters need a handle from 1 to the number
// of nodes.
class TRecordingTree final : public TRefCounted, public IDatabaseTree
{
public:
    quint32 AddNode(quint32 iParent, IDatabase*, TDatabaseTreeNodeType iNodeType, const QString& iCaption,
                    bool iExpectChildren, double iDuration, const QString& iData, const QString&, qint32,
                    IPlaylistItem*) override
    {
        Nodes.append({iParent, iNodeType, iCaption, iExpectChildren, iDuration, iData});
        // The size after appending is the new handle: the first node is stored at index 0 and
        // returned as 1.
        return quint32(Nodes.size());
    }
    TDatabaseNodeData GetDataOfNode(quint32 iNode) const override
    {
        // Type and data are all that is handed back; the other members keep their defaults.
        TDatabaseNodeData data;
        data.NodeType = Nodes[iNode - 1].Type;
        data.Data = Nodes[iNode - 1].Data;
        return data;
    }
    QString GetCaptionOfNode(quint32 iNode) const override { return Nodes[iNode - 1].Caption; }

    QList<TTreeNode> Nodes;

private:
    ~TRecordingTree() override = default;
};

// Serves both as the key of the hour in the mock's schedules and as the middle part of the
// expected history IDs, so the two always agree.
const QString cSlot = QStringLiteral("2027-01-02T10:00:00");

TDateTime Slot()
{
    return ISOToDateTimeDef(cSlot, TDateTime());
}

// The value joins station, hour and element ID with slashes; for element 101 it starts with FM1/
// and ends with /101.
QString HistoryID(IPlaylistItem* iItem)
{
    return iItem->GetAttributes()->GetValue(QStringLiteral("$NEXUS_HISTORY_ID"));
}

// "title [state]" per item, the states other than normal shown.
QStringList Describe(IPlaylist* iList)
{
    QStringList result;
    for (int i = 0; i < iList->GetCount(); ++i) {
        QString text = iList->GetItem(i)->GetTitle();
        // The state belongs to the list's metadata and not to the item, so both are read at the
        // same index.
        const TPlaylistItemState state = iList->GetMetadata(i)->GetState();
        if (state == pisPlayed)
            text += QStringLiteral(" [played]");
        if (state == pisPlaying)
            text += QStringLiteral(" [playing]");
        result.append(text);
    }
    return result;
}

class NexusDatabaseTest : public testing::Test
{
protected:
    // Factory class, module list and connection are all in place before a test creates its
    // database. Of the songs, 1 and 2 belong to category c1 and the others to c2; they reach the
    // server only when a test calls Schedule.
    void SetUp() override
    {
        REQUIRE_MOCK_NEXUS(fServer);
        ProvideClass(&fEnvironment.Factory(), ClassOf<TFakeAdImporter>(), 0);
        fCore = MakeInstanceObject<TNexusCoreModule>(&fEnvironment.Instance());
        fModules = MakeRef<TModuleList>();
        fModules->Add(fCore.Get());
        fEnvironment.Instance().SetModules(fModules.Get());
        const TRef<TNexusBackendSettings> connection = fEnvironment.Connection(fServer.URL());
        TNexusStationConfig station = connection->GetStationConfig(nstDefault);
        // These numbers match the keys used in the songs: field 50 holds the file name and field
        // 20 the regional mark. Without the mapping neither would be read.
        station.FixedFields[nffFilename] = 50;
        station.FixedFields[nffRegionalized] = 20;
        connection->SetStationConfig(nstDefault, station);
        // A database is given only a URL and a station. The field numbers above reach it through
        // this connection, which has the same URL.
        fCore->GetBackends()->Add(connection.Get());
        // Songs 1 to 9 titled "T<n>", with files below /srv.
        for (int n = 1; n <= 9; ++n)
            fSongs.insert(QString::number(n),
                          Song({{"102", QStringLiteral("A%1").arg(n)}, {"103", QStringLiteral("T%1").arg(n)},
                                {"12", "3:00"}, {"50", QStringLiteral("/srv/t%1.mp3").arg(n)}},
                               n <= 2 ? QStringLiteral("c1") : QStringLiteral("c2")));
    }

    // The database is released while the modules are still set. The module list is taken from the
    // instance here because fModules, declared later, is destroyed before fEnvironment.
    void TearDown() override
    {
        fDatabase = {};
        fEnvironment.Instance().SetModules(nullptr);
    }

    // Replaces the whole scenario with the current fSongs and this one hour. Keys in iExtra are
    // added last and win over the standard ones. Changes to fSongs made after this call do not
    // reach the server until the next one.
    void Schedule(const QJsonArray& iElements, const QJsonObject& iExtra = {})
    {
        QJsonObject scenario{{"songs", fSongs}, {"schedules", QJsonObject{{cSlot, iElements}}}};
        for (auto it = iExtra.begin(); it != iExtra.end(); ++it)
            scenario.insert(it.key(), it.value());
        fServer.SetScenario(scenario);
    }

    // Songs s1, s2, ... with history IDs 101, 102, ... as given.
    static QJsonArray Songs(const QList<int>& iSongs)
    {
        // The history ID depends on the song alone, so song 3 is 103 in both {1, 2, 3} and {1, 3}.
        // That lets a sync recognise an item again in a changed schedule.
        QJsonArray elements;
        for (const int song : iSongs)
            elements.append(Element("M", QString::number(song), QString::number(100 + song)));
        return elements;
    }

    // iConfigure sets up the database before it connects (a change of its
    // settings later restarts it).
    TRef<TNexusDatabase> Connect(const std::function<void(TNexusDatabase&)>& iConfigure = {})
    {
        // Each call drops the fixture's previous database and starts with a new one.
        fDatabase = MakeInstanceObject<TNexusDatabase>(&fEnvironment.Instance());
        fDatabase->SetNexusURL(fServer.URL());
        fDatabase->SetNexusStation(QStringLiteral("FM1"));
        if (iConfigure)
            iConfigure(*fDatabase);
        fDatabase->SetActiveSync();
        // An EXPECT, because the fatal assertions return without a value and cannot be used in a
        // function that has a result.
        EXPECT_EQ(fDatabase->GetState(), dsConnected) << fDatabase->GetErrorMessage().toStdString();
        return fDatabase;
    }

    // A playlist of the hour as the playout keeps it: the first iPlayed
    // items played, the next one playing when iPlaying.
    TRef<IPlaylist> RunningHour(int iPlayed, bool iPlaying)
    {
        // Needs a connected database. The hour is put into a list of its own, and the states are
        // set on that list's metadata.
        const TRef<IPlaylist> hour = fDatabase->LoadSchedule(Slot(), false);
        const TRef<IPlaylist> list = fEnvironment.Factory().CreatePlaylist();
        list->Append(hour.Get(), true);
        for (int i = 0; i < iPlayed; ++i)
            list->GetMetadata(i)->SetState(pisPlayed);
        // iPlayed is also the index of the item after the played ones, so the hour must have more
        // than iPlayed items when iPlaying is set.
        if (iPlaying)
            list->GetMetadata(iPlayed)->SetState(pisPlaying);
        return list;
    }

    void Sync(IPlaylist* iList)
    {
        // The database chooses item and index, and the callback does the insertion. Removals do
        // not go through it, as the rows with deleted songs work with this same callback.
        fDatabase->SyncPlaylist(iList, [&](int iIndex, IPlaylistItem* iItem) { iList->Insert(iIndex, iItem); });
    }

    TNexusTestEnvironment fEnvironment;
    TMockNexusServer fServer;
    TRef<TNexusCoreModule> fCore;
    TRef<TModuleList> fModules;
    TRef<TNexusDatabase> fDatabase;
    QJsonObject fSongs;
};

// Connecting costs a single ping. The unique ID holds both URL and station, so two stations on one
// server are different databases.
TEST_F(NexusDatabaseTest, ConnectsWithAPingAndNamesItself)
{
    Schedule({});
    const TRef<TNexusDatabase> database = Connect();
    EXPECT_EQ(Commands(fServer.Requests()), QStringList{"ping"});
    EXPECT_EQ(database->GetUniqueID(), QStringLiteral("Nexus:%1:FM1").arg(fServer.URL()));
    EXPECT_EQ(database->GetCaption(), QStringLiteral("MusicMaster (FM1)"));
    EXPECT_FALSE(database->GetCapabilities().Contains(dcUpdateItem));

    // Made by hand, since Connect expects success. The server does not accept station FM9, so the
    // attempt itself throws and the state must not end up as connected.
    const TRef<TNexusDatabase> unknown = MakeInstanceObject<TNexusDatabase>(&fEnvironment.Instance());
    unknown->SetNexusURL(fServer.URL());
    unknown->SetNexusStation(QStringLiteral("FM9"));
    EXPECT_THROW(unknown->SetActiveSync(), Exception);
    EXPECT_NE(unknown->GetState(), dsConnected);
}

// Opens the tree level by level, passing the data of a recorded node back in as a view would when
// it is expanded. Handle 1 is the top node, 2 and 3 are the categories, 4 and 5 the songs of the
// first category.
TEST_F(NexusDatabaseTest, BrowseTreeHoldsCategoriesAndTheirSongs)
{
    Schedule({}, {{"categories", QJsonArray{QJsonObject{{"id", "c1"}, {"code", "A"}, {"name", "Ballads"}},
                                           QJsonObject{{"id", "c2"}, {"code", "B"}, {"name", "Rock"}}}}});
    const TRef<TNexusDatabase> database = Connect();
    const TRef<TRecordingTree> tree = MakeRef<TRecordingTree>();
    // Parent 0 with default node data asks for the top level.
    database->FillDatabaseTree(tree.Get(), 0, TDatabaseNodeData());
    ASSERT_EQ(tree->Nodes.size(), 1);
    EXPECT_EQ(tree->Nodes[0].Caption, QStringLiteral("Categories"));
    EXPECT_EQ(tree->Nodes[0].Type, 5);
    EXPECT_TRUE(tree->Nodes[0].ExpectChildren);

    database->FillDatabaseTree(tree.Get(), 1, tree->GetDataOfNode(1));
    ASSERT_EQ(tree->Nodes.size(), 3);
    EXPECT_EQ(tree->Nodes[1].Caption, QStringLiteral("A - Ballads"));
    EXPECT_EQ(tree->Nodes[1].Type, 7);
    EXPECT_EQ(tree->Nodes[1].Data, QStringLiteral("c1"));

    // Node 2 carries c1, the category of songs 1 and 2, so exactly two nodes are added. Their
    // length of 3:00 arrives as 180 seconds.
    database->FillDatabaseTree(tree.Get(), 2, tree->GetDataOfNode(2));
    ASSERT_EQ(tree->Nodes.size(), 5);
    EXPECT_EQ(tree->Nodes[3].Caption, QStringLiteral("A1 - T1"));
    EXPECT_EQ(tree->Nodes[3].Type, cDatabaseTreeItemNode);
    EXPECT_DOUBLE_EQ(tree->Nodes[3].Duration, 180.0);
    EXPECT_EQ(tree->Nodes[4].Data, QStringLiteral("2"));
    // The three are the ping, the categories and the songs. The top node is fixed and needs no
    // request.
    const QList<TNexusServerRequest> requests = fServer.Requests();
    ASSERT_EQ(requests.size(), 3);
    // The server does the selecting and sorting: the query names the category by its ID and gives
    // a field as sort key.
    const TRef<ISXMLNode> query = RequestDocument(requests[2])->GetDocumentElement();
    EXPECT_EQ(query->SelectNode(QStringLiteral("contents/query/categories/category"))->GetAttribute(QStringLiteral("id")),
              QStringLiteral("c1"));
    EXPECT_EQ(query->SelectNode(QStringLiteral("contents/sortKeys/sortKey"))->GetAttribute(QStringLiteral("type")),
              QStringLiteral("fieldId"));

    // The item node's data makes the item.
    const TRef<IPlaylistItem> item = database->CreatePlaylistItem(tree->Nodes[4].Data);
    EXPECT_EQ(item->GetTitle(), QStringLiteral("T2"));
    EXPECT_EQ(item->GetDatabase(), database->GetUniqueID());
    EXPECT_EQ(item->GetDatabaseID(), QStringLiteral("2"));
    EXPECT_THROW(database->CreatePlaylistItem(QStringLiteral("404")), ENexusSongNotFound);
}

// The list names its songs as 3, 1, and that order has to survive. List names are compared with
// regard to case, so "power" does not find "Power" and the error repeats the name as asked.
TEST_F(NexusDatabaseTest, SongListsAndCategoriesGiveTheirSongs)
{
    Schedule({}, {{"songLists", QJsonArray{QJsonObject{{"id", "L7"}, {"name", "Power"}, {"songs", QJsonArray{"3", "1"}}}}}});
    const TRef<TNexusDatabase> database = Connect();
    EXPECT_EQ(database->GetIDOfSongList(QStringLiteral("Power")), QStringLiteral("L7"));
    try {
        database->GetIDOfSongList(QStringLiteral("power"));
        FAIL() << "found";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown song list: power"));
    }
    const TRef<IPlaylist> list = database->GetSongList(QStringLiteral("L7"));
    ASSERT_EQ(list->GetCount(), 2);
    EXPECT_EQ(list->GetItem(0)->GetTitle(), QStringLiteral("T3"));
    EXPECT_EQ(list->GetItem(1)->GetDatabaseID(), QStringLiteral("1"));
    const TRef<IPlaylist> category = database->GetSongsByCategory(QStringLiteral("c1"));
    EXPECT_EQ(category->GetCount(), 2);
    // GetSongsByCategory was the last call, so its request is the last one. It selects by the
    // category's code, whereas the browse tree selects by id.
    const TNexusServerRequest query = fServer.Requests().last();
    EXPECT_EQ(query.Command, QStringLiteral("getSongsByQuery"));
    EXPECT_EQ(RequestDocument(query)->GetDocumentElement()->SelectNode(QStringLiteral("contents/query/category"))
                  ->GetAttribute(QStringLiteral("code")),
              QStringLiteral("c1"));
}

// The elements have the history IDs 11 to 18 in order, so the item at index i must carry 11 + i.
// None may be dropped: an element that cannot be resolved still keeps its place and its ID.
TEST_F(NexusDatabaseTest, AnHourBecomesItemsWithHistoryIDs)
{
    QTemporaryDir folder;
    const QString jingle = folder.filePath(QStringLiteral("jingle.wav"));
    // Writes half a second of silence, so that the external element refers to an audio file that
    // exists. The test needs the sox program for this.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {"-n", "-r", "8000", "-c", "1", jingle, "trim", "0", "0.5"}), 0);
    Schedule({Element("M", "1", "11"), Element("L", "Traffic 2", "12"), Element("L", "EXTERNAL jingle.wav", "13"),
              Element("L", "just a note", "14"), Element("M", "404", "15"), Element("L", "EXTERNAL ../secret.wav", "16"),
              Element("L", "EXTERNAL sub/jingle.wav", "17"), Element("L", "Traffic x", "18")});
    const TRef<TNexusDatabase> database = Connect([&](TNexusDatabase& iDatabase) {
        iDatabase.SetExternalContentDirectory(folder.path());
        iDatabase.GetAdImportSettings()->SetExtSource(QStringLiteral("FakeAds"));
    });

    const TRef<IPlaylist> hour = database->GetPlaylist(Slot(), 0);
    ASSERT_EQ(hour->GetCount(), 8);
    const QString prefix = QStringLiteral("FM1/") + cSlot + u'/';
    for (int i = 0; i < hour->GetCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(HistoryID(hour->GetItem(i).Get()), prefix + QString::number(11 + i));
    }
    const TRef<IPlaylistItem> song = hour->GetItem(0);
    EXPECT_EQ(song->GetTitle(), QStringLiteral("T1"));
    EXPECT_EQ(Query<IFilePlaylistItem>(song)->GetFilename(), QStringLiteral("/srv/t1.mp3"));
    // A song leaves the class attribute empty, while the items made from L elements carry theirs.
    EXPECT_TRUE(song->GetAttributes()->GetValue(QStringLiteral("$NEXUS_CLASS")).isEmpty());

    // The number after "Traffic" is the ad block, so "Traffic 2" asks the importer for block 2 and
    // contains "ad 2". "Traffic x" at index 7 has no number and falls back to block 1.
    const TRef<IAdContainerPlaylistItem> ads = Query<IAdContainerPlaylistItem>(hour->GetItem(1));
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->GetAdBlock(), 2);
    EXPECT_EQ(ads->GetTitle(), QStringLiteral("Traffic 2"));
    EXPECT_EQ(ads->GetAttributes()->GetValue(QStringLiteral("$NEXUS_CLASS")), QStringLiteral("L"));
    ASSERT_EQ(ads->GetPlaylist()->GetCount(), 1);
    EXPECT_EQ(ads->GetPlaylist()->GetItem(0)->GetTitle(), QStringLiteral("ad 2"));
    EXPECT_EQ(Query<IAdContainerPlaylistItem>(hour->GetItem(7))->GetAdBlock(), 1);

    // The name after EXTERNAL is resolved against the folder set while connecting.
    const TRef<IFilePlaylistItem> external = Query<IFilePlaylistItem>(hour->GetItem(2));
    ASSERT_TRUE(external);
    EXPECT_EQ(external->GetFilename(), jingle);
    // A text that is neither traffic nor external content becomes an item with that text as its
    // title.
    EXPECT_EQ(hour->GetItem(3)->GetTitle(), QStringLiteral("just a note"));
    EXPECT_EQ(hour->GetItem(3)->GetAttributes()->GetValue(QStringLiteral("$NEXUS_CLASS")), QStringLiteral("L"));
    // An unknown song and names that leave the folder become error items.
    for (const int index : {4, 5, 6}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(Supports<IErrorPlaylistItem>(hour->GetItem(index)));
    }
    EXPECT_EQ(hour->GetItem(5)->GetTitle(), QStringLiteral("Invalid external content name: ../secret.wav"));
}

// Each region gets the song's file with its own suffix: news_N.mp3 ends in the first suffix, which
// is exchanged for _S to give region 3 news_S.mp3. Suffixes are indexed from 0 and regions counted
// from 1, so suffixes[2] belongs to region 3 and is stored as RegionSuffix3.
TEST_F(NexusDatabaseTest, RegionalisedSongsBecomeRegionContainersOfTheSuffixFiles)
{
    // Takes the place of the standard song 7 and has to precede Schedule, which copies fSongs. The
    // 1 in field 20 makes the song regional.
    fSongs.insert("7", Song({{"103", "Local news"}, {"50", "/srv/news_N.mp3"}, {"20", "1"}}));
    Schedule({Element("M", "7", "1")});
    // Starts with an empty suffix for every region. Region 2 keeps its empty one and therefore
    // gets no content.
    QStringList suffixes(TNexusDatabase::cRegionCount);
    suffixes[0] = QStringLiteral("_N");
    suffixes[2] = QStringLiteral("_S");
    const TRef<TNexusDatabase> database =
        Connect([&](TNexusDatabase& iDatabase) { iDatabase.SetRegionSuffixes(suffixes); });
    const TRef<IPlaylist> hour = database->GetPlaylist(Slot(), 0);
    ASSERT_EQ(hour->GetCount(), 1);
    const TRef<IRegionContainerPlaylistItem> regions = Query<IRegionContainerPlaylistItem>(hour->GetItem(0));
    ASSERT_TRUE(regions);
    EXPECT_EQ(regions->GetTitle(), QStringLiteral("Local news"));
    EXPECT_EQ(Query<IFilePlaylistItem>(regions->GetContent(1)->GetItem(0))->GetFilename(), QStringLiteral("/srv/news_N.mp3"));
    EXPECT_EQ(Query<IFilePlaylistItem>(regions->GetContent(3)->GetItem(0))->GetFilename(), QStringLiteral("/srv/news_S.mp3"));
    EXPECT_FALSE(regions->HasContent(2));
    // The suffixes go to the configuration only where set.
    const TRef<IConfigValues> config = database->GetConfig();
    EXPECT_EQ(config->GetValue(QStringLiteral("RegionSuffix3")), QStringLiteral("_S"));
    // A negative index means that the name is not in the configuration at all.
    EXPECT_LT(config->IndexOfName(QStringLiteral("RegionSuffix2")), 0);
}

// With noReconciliation set, logging an item reports its start and its end to the server. The
// station in the history ID decides whether that happens, so a copy of an item with the prefix FM2
// must stay unreported.
TEST_F(NexusDatabaseTest, PlaysOfThisStationsItemsAreReportedBack)
{
    Schedule(Songs({1, 2}));
    const TRef<TLogger> logger = MakeInstanceObject<TLogger>(&fEnvironment.Instance());
    fEnvironment.Instance().SetLogger(logger.Get());
    fEnvironment.Instance().SetOnAir(true);
    const TRef<TNexusDatabase> database =
        Connect([](TNexusDatabase& iDatabase) { iDatabase.SetOptions(TNexusOptions{noReconciliation}); });
    const TRef<IPlaylist> hour = database->GetPlaylist(Slot(), 0);
    // An item of another station's schedule.
    const TRef<IPlaylistItem> foreign = QueryForced<IPlaylistItem>(hour->GetItem(1)->Clone().Get());
    foreign->GetAttributes()->SetValue(QStringLiteral("$NEXUS_HISTORY_ID"), QStringLiteral("FM2/") + cSlot + QStringLiteral("/102"));
    // Drops the requests made by connecting and loading the hour, so index 0 below is the first
    // report.
    fServer.ClearRequests();

    // The returned ticket is not kept, so it is released within this statement and the foreign
    // item goes through both start and end.
    logger->StartLog(foreign.Get(), 0, false);
    {
        // Releasing the ticket ends the log, so the closing brace brings about the playEnd report.
        // It follows the start at once, hence the runtime of 00:00.
        TRef<ILoggingTicket> ticket = logger->StartLog(hour->GetItem(0).Get(), 0, false);
    }
    const QList<TNexusServerRequest> requests = fServer.WaitForRequests(2);
    // The logger is a local object, so the instance lets go of it first. This stands before the
    // assertions because a failing ASSERT leaves the test early.
    fEnvironment.Instance().SetLogger(nullptr);
    ASSERT_EQ(Commands(requests), (QStringList{"reconcileElements", "reconcileElements"}));
    const TRef<ISXMLNode> start = RequestDocument(requests[0])->GetDocumentElement()->SelectNode(
        QStringLiteral("contents/elements/element"));
    EXPECT_EQ(start->GetAttribute(QStringLiteral("mode")), QStringLiteral("playStart"));
    // The server gets only the last part of the history ID, without station and hour.
    EXPECT_EQ(start->GetChildNodeText(QStringLiteral("historyId"), QString()), QStringLiteral("101"));
    EXPECT_FALSE(start->GetChildNodeText(QStringLiteral("airTime"), QString()).isEmpty());
    const TRef<ISXMLNode> end = RequestDocument(requests[1])->GetDocumentElement()->SelectNode(
        QStringLiteral("contents/elements/element"));
    EXPECT_EQ(end->GetAttribute(QStringLiteral("mode")), QStringLiteral("playEnd"));
    EXPECT_EQ(end->GetChildNodeText(QStringLiteral("runtime"), QString()), QStringLiteral("00:00"));
    EXPECT_TRUE(requests[0].WellFormed && requests[1].WellFormed);
    EXPECT_EQ(fServer.Requests().size(), 2) << "the other station's item was reported";
}

// Items are matched by history ID. In the insert row the IDs 101 to 104 are known and 105 is new
// between 102 and 103, so T5 goes in before T3 and nothing else changes.
TEST_F(NexusDatabaseTest, ARunningPlaylistFollowsTheChangedSchedule)
{
    struct TRow
    {
        const char* Name;
        QList<int> Before;
        // Counts the items at the start of the list that are marked as played. When Playing is
        // set, the item at this index is the one playing.
        int Played;
        bool Playing;
        QList<int> After;
        QStringList Expected;
    };
    // In the fourth row the new schedule lacks songs 1 and 2. Both stay in the list all the same,
    // since one has been played and the other is playing.
    const QList<TRow> rows = {
        {"an insert", {1, 2, 3, 4}, 1, false, {1, 2, 5, 3, 4}, {"T1 [played]", "T2", "T5", "T3", "T4"}},
        {"a delete", {1, 2, 3, 4}, 1, false, {1, 2, 4}, {"T1 [played]", "T2", "T4"}},
        {"a move", {1, 2, 3, 4}, 0, false, {1, 3, 4, 2}, {"T1", "T3", "T4", "T2"}},
        {"played and playing items stay", {1, 2, 3, 4}, 1, true, {3, 4}, {"T1 [played]", "T2 [playing]", "T3", "T4"}},
        {"nothing changed", {1, 2, 3}, 1, false, {1, 2, 3}, {"T1 [played]", "T2", "T3"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Schedule(Songs(row.Before));
        // Has to happen while the Before schedule is set, as RunningHour loads the hour through
        // this database. The After schedule is then seen only by the sync.
        Connect();
        const TRef<IPlaylist> list = RunningHour(row.Played, row.Playing);
        Schedule(Songs(row.After));
        Sync(list.Get());
        EXPECT_EQ(Describe(list.Get()), row.Expected);
    }
}

// Syncing needs the items of the hour in one unbroken run. With another item between T1 and T2
// nothing is changed at all, not even in part: the new schedule drops song 2, yet T2 remains and a
// warning is logged.
TEST_F(NexusDatabaseTest, AFragmentedHourIsLeftAloneWithAWarning)
{
    Schedule(Songs({1, 2, 3}));
    Connect();
    const TRef<IPlaylist> list = RunningHour(0, false);
    // No history ID is set on this item, so it does not count as part of the hour and breaks the
    // run.
    const TRef<IPlaylistItem> between = fEnvironment.Factory().CreateDummyPlaylistItem();
    between->SetTitle(QStringLiteral("own item"));
    list->Insert(1, between.Get());
    Schedule(Songs({1, 3}));
    Sync(list.Get());
    EXPECT_EQ(Describe(list.Get()), (QStringList{"T1", "own item", "T2", "T3"}));
    bool warned = false;
    // The hour stands in the middle of the message, so only the text before and after it is
    // compared. Other log entries may be present.
    for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries())
        warned |= entry.Category == lcWarning && entry.Message.startsWith(QStringLiteral("Nexus: Playlist for "))
                  && entry.Message.endsWith(QStringLiteral(" is fragmented, cannot update"));
    EXPECT_TRUE(warned);
}

// The station in the history IDs is checked before the schedule is fetched: a list holding only
// FM2 items stays as it is, and the server is not even asked.
TEST_F(NexusDatabaseTest, AnotherStationsItemsAreNotSynced)
{
    Schedule(Songs({1, 2}));
    Connect();
    const TRef<IPlaylist> list = RunningHour(0, false);
    for (int i = 0; i < list->GetCount(); ++i)
        list->GetItem(i)->GetAttributes()->SetValue(QStringLiteral("$NEXUS_HISTORY_ID"),
                                                     QStringLiteral("FM2/%1/%2").arg(cSlot).arg(i));
    fServer.ClearRequests();
    // Differs from the list on purpose of the check: if a sync did take place, T3 would appear.
    Schedule(Songs({3}));
    Sync(list.Get());
    EXPECT_EQ(Describe(list.Get()), (QStringList{"T1", "T2"}));
    EXPECT_TRUE(fServer.Requests().isEmpty());
}

// Element 2 is open at first and holds song 5 later, under the same history ID. That ID finds the
// position, so T5 takes over index 1 and its neighbours do not move. Element 4 is open in both
// schedules and keeps its item.
TEST_F(NexusDatabaseTest, AnUnscheduledPositionThatGotASongIsReplacedInPlace)
{
    Schedule({Element("M", "1", "1"), Element("U", "open", "2"), Element("M", "3", "3"), Element("U", "still open", "4")});
    const TRef<TNexusDatabase> database = Connect();
    const TRef<IPlaylist> list = RunningHour(0, false);
    Schedule({Element("M", "1", "1"), Element("M", "5", "2"), Element("M", "3", "3"), Element("U", "still open", "4")});
    database->UpdateUnscheduledPositions(list.Get());
    EXPECT_EQ(Describe(list.Get()), (QStringList{"T1", "T5", "T3", "still open"}));
    // The new item has to carry the position's history ID, or later updates could not find it by
    // that ID.
    EXPECT_TRUE(HistoryID(list->GetItem(1).Get()).endsWith(u"/2"));
}

} // namespace
