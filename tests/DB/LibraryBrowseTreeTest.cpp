// The library browse tree against a fake tree and a fake access that
// answers the tree's GET requests from a table.

#include "DB/LibraryBrowseTree.h"

#include "DB/Support/TestDatabaseTree.h"

#include "Classes/Fakes/FakeDBAccessBase.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Config/EnumerationTables.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Persistence/AttributeKind.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Playlist/Items/PlaylistItemClasses.h"

#include <QHash>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Answers GET path + parameter lines from a table; records every request.
class TFakeBrowseAccess final : public TFakeDBAccessBase
{
public:
    QString GetConfigValue(const QString&, const QString& iDefault) override { return iDefault; }
    // The same identifier that the fixture gives its stub database, so the access and the database
    // agree on who they are.
    QString GetDatabaseUniqueID() override { return QStringLiteral("KestrovaDB:1"); }
    QString AddPlaylistItem(IPlaylistItem*, const QString&) override { return QString(); }
    TDBOptions GetOptions() override { return {}; }
    TPlaylistVersionInfo GetPlaylistVersionInfo(const QString&, TDateTime, int) override { return {}; }
    TRef<IPlaylist> GetPlaylist(TDateTime, const QString&, int, TPlaylistVersionInfo&) override { return {}; }
    void SavePlaylist(const QString&, TDateTime, int, IPlaylist*) override {}
    TRef<IPersistentStorage> ProcessRequestForStation(const QString& iMethod, const QString& iURL,
                                                      const QString& iStation, IStrings* iParameters,
                                                      IPersistentStorage*, IProgressIndicator*) override
    {
        // These expectations don't stop the call: a wrong method or station is reported and the
        // request is still recorded and answered. The station is the one that Browser() passes in,
        // so the two texts must change together.
        EXPECT_EQ(iMethod, QStringLiteral("GET"));
        EXPECT_EQ(iStation, QStringLiteral("3"));
        // Builds the table key from the path and the parameter lines, unescaped and in the order
        // given. The path /items with the lines folder=4 and return=summary becomes
        // /items?folder=4&return=summary, so parameters in another order miss their table entry.
        const QString key = iURL + u'?' + iParameters->ToStringArray().join(u'&');
        // Recorded before the lookup, so a request that ends in the exception below is in the list
        // too.
        Requests.append(key);
        // QHash::value would give an empty string for a missing key. The explicit check turns a
        // request the test did not plan for into an exception, which also lets a test prove that
        // opening a node asks for nothing more than its replies.
        if (!Replies.contains(key))
            throw EMessage(QStringLiteral("unexpected request ") + key);
        return JSONToPersistentStorage(Replies.value(key));
    }
    // Counts the calls and gives back an empty reference. The folder test uses the count to show
    // that listing items creates none.
    TRef<IPlaylistItem> DeserializePlaylistItem(IPersistentObject*) override
    {
        ++Deserialized;
        return {};
    }

    QHash<QString, QString> Replies;
    QStringList Requests;
    int Deserialized = 0;
};

// Each test puts replies into fAccess, opens nodes of fTree and compares the children with the
// expected text. The attribute list and the stub database are shared by the browsers a test makes.
class LibraryBrowseTreeTest : public ::testing::Test
{
protected:
    LibraryBrowseTreeTest()
    {
        BuildEnumerationTables();
        RegisterPlaylistItemEnumerations();
        InitializeSharedMessageDispatchers();
        fAttributes = MakeInstanceObject<TStandardAttributeList>(&fInstance, false);
        // The kind given here decides how the values of an attribute are grouped: akDate by year,
        // month and day, akDateTime also down to the time, akSingleLine not at all.
        const auto add = [&](const char* iName, TAttributeKind iKind) {
            const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fInstance);
            attribute->SetName(QString::fromLatin1(iName));
            attribute->SetKind(iKind);
            fAttributes->Add(attribute.Get());
        };
        add("Released", akDate);
        add("Recorded", akDateTime);
        add("Mood", akSingleLine);
        fDatabase = MakeInstanceObject<TStubDatabase>(&fInstance, QStringLiteral("KestrovaDB:1"));
        fAccess = MakeRef<TFakeBrowseAccess>();
    }

    ~LibraryBrowseTreeTest() override
    {
        // Members are destroyed only after this body has run. Clearing the references here
        // releases the objects while the shared message dispatchers still exist.
        fTree = nullptr;
        fAccess = nullptr;
        fDatabase = nullptr;
        fAttributes = nullptr;
        FinalizeSharedMessageDispatchers();
    }

    // Makes a new browser for each call, so nothing is remembered in it from one opened level to
    // the next. What a deeper level needs must be in the data of the node being opened.
    TLibraryBrowseTree Browser(bool iAdvertising = true)
    {
        return TLibraryBrowseTree(fDatabase.Get(), fAccess.Get(), QStringLiteral("3"), iAdvertising, fAttributes.Get());
    }
    // Fills the children of node iNode (0: the database node).
    void Open(quint32 iNode, bool iAdvertising = true)
    {
        // Default data stands for the database node. For another node the data is held in a local
        // variable while Fill adds nodes to the same tree.
        TDatabaseNodeData data;
        if (iNode > 0)
            data = fTree->GetDataOfNode(iNode);
        Browser(iAdvertising).Fill(fTree.Get(), iNode, data);
    }

    // Declared first and so destroyed last, because the objects below are made with a pointer to
    // it.
    TFakeInstanceData fInstance;
    TRef<TStandardAttributeList> fAttributes;
    TRef<TStubDatabase> fDatabase;
    TRef<TFakeBrowseAccess> fAccess;
    TRef<TFakeTree> fTree = MakeRef<TFakeTree>();
};

TEST_F(LibraryBrowseTreeTest, TheDatabaseNodeOpensToTheCategories)
{
    Open(0);
    // Each child reads as node type, caption, Data, a second text and a number. For 7:Music|4||0
    // that is type 7, caption Music, Data 4, no second text and 0.
    EXPECT_EQ(fTree->Children(0), (QStringList{"5:Folders|||0", "6:Artists|||0", "12:Types|||0", "8:Attributes|||0",
                                               "16:Advertising|||0"}));
    for (const TFakeTree::TNode& node : fTree->Nodes) {
        EXPECT_TRUE(node.Data.ExpectChildren);
        EXPECT_EQ(node.Data.Database.Get(), static_cast<IDatabase*>(fDatabase.Get()));
    }
    // Without this the second opening would add its four categories to the five already there.
    fTree->Nodes.clear();
    Open(0, false);
    EXPECT_EQ(fTree->Children(0).size(), 4);
    // The categories are fixed, so neither opening asks the access for anything.
    EXPECT_TRUE(fAccess->Requests.isEmpty());

    // Advertising opens to Current and All, which list items with campaigns.
    fTree->Nodes.clear();
    Open(0);
    const quint32 advertising = fTree->Find(0, QStringLiteral("Advertising"));
    // No reply is in the table yet, so this would throw if opening Advertising sent a request.
    Open(advertising);
    EXPECT_EQ(fTree->Children(advertising), (QStringList{"17:Current|||0", "18:All|||0"}));
    // An empty array is a valid reply. Only the request matters here, as it shows how Current is
    // turned into a parameter value.
    fAccess->Replies.insert(QStringLiteral("/items?withcampaign=current&return=summary"), QStringLiteral("[]"));
    Open(fTree->Find(advertising, QStringLiteral("Current")));
    EXPECT_EQ(fAccess->Requests.last(), QStringLiteral("/items?withcampaign=current&return=summary"));
}

TEST_F(LibraryBrowseTreeTest, FoldersEndWithUnsortedWhichListsOnlyItems)
{
    fAccess->Replies.insert(QStringLiteral("/folders?parent=root"),
                            QStringLiteral(R"([{"ID":"4","Name":"Music"},{"ID":"9","Name":"Jingles"}])"));
    fAccess->Replies.insert(QStringLiteral("/folders?parent=4"), QStringLiteral(R"([{"ID":"5","Name":"Rock"}])"));
    fAccess->Replies.insert(
        QStringLiteral("/items?folder=4&return=summary"),
        QStringLiteral(R"([{"DatabaseID":"11","Artist":"Ann","Title":"Song","Duration":180.5},{"DatabaseID":"12","Title":"Bare"}])"));
    fAccess->Replies.insert(QStringLiteral("/items?folder=unsorted&return=summary"),
                            QStringLiteral(R"([{"DatabaseID":"13","Artist":"Bob","Title":"Loose"}])"));
    Open(0);
    const quint32 folders = fTree->Find(0, QStringLiteral("Folders"));
    Open(folders);
    // Unsorted is not in the reply; it is added after the folders received. Its Data takes the
    // place of a folder ID, which gives folder=unsorted in the item request.
    EXPECT_EQ(fTree->Children(folders), (QStringList{"7:Music|4||0", "7:Jingles|9||0", "7:Unsorted|unsorted||0"}));

    const quint32 music = fTree->Find(folders, QStringLiteral("Music"));
    Open(music);
    // Subfolders come before items. An item caption joins artist and title with a dash, and the
    // dash stays when the reply has no artist, hence the leading space in the caption of Bare.
    EXPECT_EQ(fTree->Children(music), (QStringList{"7:Rock|5||0", "1:Ann - Song|11||0", "1: - Bare|12||0"}));
    const TDatabaseNodeData song = fTree->GetDataOfNode(fTree->Find(music, QStringLiteral("Ann - Song")));
    EXPECT_FALSE(song.ExpectChildren);
    EXPECT_DOUBLE_EQ(song.Duration, 180.5);
    // Leaves carry no item: it is made when a selection takes the node.
    EXPECT_EQ(song.Item.Get(), nullptr);
    EXPECT_EQ(fAccess->Deserialized, 0);

    // Drops the requests made for the root and for Music, so that the comparison below covers the
    // whole list and proves that no subfolders are asked for.
    fAccess->Requests.clear();
    const quint32 unsorted = fTree->Find(folders, QStringLiteral("Unsorted"));
    Open(unsorted);
    EXPECT_EQ(fAccess->Requests, (QStringList{"/items?folder=unsorted&return=summary"}));
    EXPECT_EQ(fTree->Children(unsorted), (QStringList{"1:Bob - Loose|13||0"}));
}

TEST_F(LibraryBrowseTreeTest, ArtistsWithAnEmptyNameAreNotSet)
{
    fAccess->Replies.insert(QStringLiteral("/items?artists"), QStringLiteral(R"([{"Name":""},{"Name":"Ann"}])"));
    fAccess->Replies.insert(QStringLiteral("/items?artist=&return=summary"),
                            QStringLiteral(R"([{"DatabaseID":"1","Artist":"","Title":"Nobody's"}])"));
    fAccess->Replies.insert(QStringLiteral("/items?artist=Ann&return=summary"),
                            QStringLiteral(R"([{"DatabaseID":"2","Artist":"Ann","Title":"Hers"}])"));
    Open(0);
    const quint32 artists = fTree->Find(0, QStringLiteral("Artists"));
    Open(artists);
    // The empty name gets its own node type, 15 instead of 14, besides the replacement caption.
    // That keeps it apart from an artist who is really called (not set).
    EXPECT_EQ(fTree->Children(artists), (QStringList{"15:(not set)|||0", "14:Ann|||0"}));
    const quint32 notSet = fTree->Find(artists, QStringLiteral("(not set)"));
    Open(notSet);
    // The request behind this node has an empty value, artist=, and not the caption. Below an
    // artist the items show the title alone, without the artist and dash used in folders.
    EXPECT_EQ(fTree->Children(notSet), (QStringList{"1:Nobody's|1||0"}));
    const quint32 ann = fTree->Find(artists, QStringLiteral("Ann"));
    Open(ann);
    EXPECT_EQ(fTree->Children(ann), (QStringList{"1:Hers|2||0"}));
}

TEST_F(LibraryBrowseTreeTest, TypesListEveryTypeButUnknown)
{
    Open(0);
    const quint32 types = fTree->Find(0, QStringLiteral("Types"));
    Open(types);
    const QStringList children = fTree->Children(types);
    // The count equals the number of the last type when the types run without gaps from an unknown
    // type at 0 up to pitCustom3. A type added after it changes the expected count.
    EXPECT_EQ(children.size(), int(pitCustom3));
    // The caption is the display text of the type, while Data holds the name that goes into the
    // request.
    EXPECT_EQ(children.first(), QStringLiteral("13:%1|Music||0").arg(TEnum<TPlaylistItemType>::ToCaption(pitMusic)));
    fAccess->Replies.insert(QStringLiteral("/items?type=Jingle&return=summary"), QStringLiteral("[]"));
    // Searches by Data, since the caption is display text. Node numbers start at 1 because 0 is
    // the database node, hence i + 1. An index is used because opening a node may add to the list
    // being walked.
    for (size_t i = 0; i < fTree->Nodes.size(); ++i)
        if (fTree->Nodes[i].Data.Data == QStringLiteral("Jingle"))
            Open(quint32(i + 1));
    EXPECT_EQ(fAccess->Requests.last(), QStringLiteral("/items?type=Jingle&return=summary"));
}

TEST_F(LibraryBrowseTreeTest, DateAttributesAreGroupedByYearMonthAndDay)
{
    // The reply decides which attributes appear: Recorded is in the fixture's list but not in this
    // reply, and gets no node.
    fAccess->Replies.insert(QStringLiteral("/items?attributes"), QStringLiteral(R"(["Released","Mood"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Released"),
                            QStringLiteral(R"(["2023-05-17","2023-05-20","2022-01-01","soon"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Released&prefix=2023-"),
                            QStringLiteral(R"(["2023-05-17","2023-05-20","2023-06-01"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Released&prefix=2023-05-"),
                            QStringLiteral(R"(["2023-05-17","2023-05-20","junk"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attribute=Released&value=2023-05-17&return=summary"),
                            QStringLiteral(R"([{"DatabaseID":"8","Artist":"A","Title":"T"}])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Mood"), QStringLiteral(R"(["calm"])"));
    Open(0);
    const quint32 attributes = fTree->Find(0, QStringLiteral("Attributes"));
    Open(attributes);
    // Data is empty for an attribute node, so its caption is what names the attribute in the next
    // request.
    EXPECT_EQ(fTree->Children(attributes), (QStringList{"9:Released|||0", "9:Mood|||0"}));

    const quint32 released = fTree->Find(attributes, QStringLiteral("Released"));
    Open(released);
    // The two values from 2023 share one node, whose second text, 2023-, is the prefix for the
    // next request. The value soon is no date, so it stays reachable as a plain value node of type
    // 10 beside the years.
    EXPECT_EQ(fTree->Children(released),
              (QStringList{"11:2023|Released|2023-|0", "11:2022|Released|2022-|0", "10:soon|Released|soon|0"}));
    const quint32 year = fTree->Find(released, QStringLiteral("2023"));
    Open(year);
    // The number tells the next opening which level it is at: 0 on a year node leads to months,
    // and 1 on a month node leads to days. Three values give two months here, as two of them fall
    // in May.
    EXPECT_EQ(fTree->Children(year), (QStringList{"11:2023-05|Released|2023-05-|1", "11:2023-06|Released|2023-06-|1"}));
    const quint32 month = fTree->Find(year, QStringLiteral("2023-05"));
    Open(month);
    // A value that matches nothing gives no node at this level.
    EXPECT_EQ(fTree->Children(month),
              (QStringList{"10:2023-05-17|Released|2023-05-17|0", "10:2023-05-20|Released|2023-05-20|0"}));
    const quint32 day = fTree->Find(month, QStringLiteral("2023-05-17"));
    Open(day);
    // A day of a date attribute is already a complete value, so opening it lists items by
    // attribute and value instead of asking for a longer prefix.
    EXPECT_EQ(fTree->Children(day), (QStringList{"1:A - T|8||0"}));

    // Text attributes are not grouped.
    const quint32 mood = fTree->Find(attributes, QStringLiteral("Mood"));
    Open(mood);
    EXPECT_EQ(fTree->Children(mood), (QStringList{"10:calm|Mood|calm|0"}));
}

TEST_F(LibraryBrowseTreeTest, DateTimeAttributesGroupDownToTheTime)
{
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Recorded"),
                            QStringLiteral(R"(["2021-03-04T10:20:30"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Recorded&prefix=2021-"),
                            QStringLiteral(R"(["2021-03-04T10:20:30"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Recorded&prefix=2021-03-"),
                            QStringLiteral(R"(["2021-03-04T10:20:30","2021-03-04T11:00:00"])"));
    fAccess->Replies.insert(QStringLiteral("/items?attributevalues&name=Recorded&prefix=2021-03-04T"),
                            QStringLiteral(R"(["2021-03-04T10:20:30","2021-03-04T11:00:00"])"));
    // Puts the attribute node directly below the database node, so the test needs no reply for the
    // list of attributes. Only the type and the caption are filled in, which is enough to open it.
    const quint32 recorded = fTree->AddNode(0, fDatabase.Get(), LibraryBrowseNode::cAttribute,
                                            QStringLiteral("Recorded"), true, 0, {}, {}, 0, nullptr);
    Open(recorded);
    // Date and time attributes use their own run of numbers: 2 on the year, 3 on the month and 4
    // on the day, where a plain date has 0 and 1. This is how a month node knows that its days
    // open further.
    EXPECT_EQ(fTree->Children(recorded), (QStringList{"11:2021|Recorded|2021-|2"}));
    const quint32 year = fTree->Find(recorded, QStringLiteral("2021"));
    Open(year);
    EXPECT_EQ(fTree->Children(year), (QStringList{"11:2021-03|Recorded|2021-03-|3"}));
    const quint32 month = fTree->Find(year, QStringLiteral("2021-03"));
    Open(month);
    // Both values fall on one day and share a node. Its prefix ends in T, the separator before the
    // time, where the year and month prefixes end in a dash.
    EXPECT_EQ(fTree->Children(month), (QStringList{"11:2021-03-04|Recorded|2021-03-04T|4"}));
    const quint32 day = fTree->Find(month, QStringLiteral("2021-03-04"));
    Open(day);
    // The caption shows only the time, as the day is on the parent node, but the second text keeps
    // the full value. The first 10 in each line is the node type, not an hour.
    EXPECT_EQ(fTree->Children(day), (QStringList{"10:10:20:30|Recorded|2021-03-04T10:20:30|0",
                                                 "10:11:00:00|Recorded|2021-03-04T11:00:00|0"}));
}

TEST_F(LibraryBrowseTreeTest, ErrorsReachTheCallerAndEarlierNodesStay)
{
    // Without an access: not connected.
    TLibraryBrowseTree offline(fDatabase.Get(), nullptr, QStringLiteral("3"), true, fAttributes.Get());
    TDatabaseNodeData artists;
    // The node type in the data selects what is listed, while the node number only says where the
    // children go. That is why this test can list artists or a folder directly below node 0.
    artists.NodeType = LibraryBrowseNode::cArtists;
    EXPECT_THROW(offline.Fill(fTree.Get(), 0, artists), ENotConnected);

    // The folder list arrives, the item request fails.
    fAccess->Replies.insert(QStringLiteral("/folders?parent=4"), QStringLiteral(R"([{"ID":"5","Name":"Rock"}])"));
    TDatabaseNodeData folder;
    folder.NodeType = LibraryBrowseNode::cFolder;
    folder.Data = QStringLiteral("4");
    // The table has no reply for the items of folder 4, so the fake throws after the subfolders
    // have been added. Fill lets the exception through and does not take Rock back.
    EXPECT_THROW(Browser().Fill(fTree.Get(), 0, folder), EMessage);
    EXPECT_EQ(fTree->Children(0), (QStringList{"7:Rock|5||0"}));

    // Item leaves and unknown node types add nothing.
    TDatabaseNodeData leaf;
    leaf.NodeType = cDatabaseTreeItemNode;
    Browser().Fill(fTree.Get(), 0, leaf);
    leaf.NodeType = 99;
    Browser().Fill(fTree.Get(), 0, leaf);
    // The single node is Rock from the failed call above. The two calls for the leaf and for type
    // 99 would also have thrown had they sent a request, since the table has no reply for them.
    EXPECT_EQ(fTree->Nodes.size(), 1u);
}

} // namespace
