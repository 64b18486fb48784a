/*
 * Runs the importer against a mock Nexus server and a small in-memory library, and judges each
 * block by the titles of its items. A test first gives the server a scenario through Schedule(),
 * then takes an importer from NewImporter() and asks for blocks of one fixed slot through Block().
 * The server knows songs by number, and their ID field leads to the library item, so a title such
 * as "song L1" shows that both steps worked. The scenario has to be in place before the first
 * block is asked for, because further blocks of a loaded slot cause no new request.
 */
#include "modules/Nexus/NexusExtPlaylistImporter.h"

#include "Classes/Objects/ModuleList.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/Nexus/NexusCoreModule.h"
#include "modules/Nexus/NexusTestSupport.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// The library: items titled "song <ID>" for the IDs it knows.
class TLibraryLookup final : public TRefCounted, public IItemLookup
{
public:
    // The factory is only pointed to, so it has to outlive the lookup.
    TLibraryLookup(IFactory* iFactory, QStringList iKnown) : fFactory(iFactory), fKnown(std::move(iKnown)) {}

    TRef<IPlaylistItem> LookupByID(const QString& iID) override { return LookupByInternalID(iID); }
    TRef<IPlaylistItem> LookupByInternalID(const QString& iID) override
    {
        // An unknown ID throws instead of returning null. The importer is expected to catch this
        // and use the message as the title of an error item.
        if (!fKnown.contains(iID))
            throw EMessage(QStringLiteral("No item %1").arg(iID));
        const TRef<IPlaylistItem> item = fFactory->CreateDummyPlaylistItem();
        item->SetTitle(QStringLiteral("song ") + iID);
        return item;
    }
    // File names and external IDs find nothing here, so a title starting with "song" can only come
    // from a lookup by ID.
    TRef<IPlaylistItem> LookupByExternalID(const QString&) override { return {}; }
    TRef<IPlaylistItem> LookupByFilename(const QString&) override { return {}; }

private:
    // Private, so the lookup cannot be put on the stack and has to be held by reference, as
    // SetUp() does with MakeRef.
    ~TLibraryLookup() override = default;

    IFactory* fFactory;
    QStringList fKnown;
};

// The same text is parsed by Slot(), used as the key of the schedule in the scenario, and expected
// as start and end time in the request, so the three cannot drift apart.
const QString cSlot = QStringLiteral("2027-01-02T10:00:00");

TDateTime Slot()
{
    return ISOToDateTimeDef(cSlot, TDateTime());
}

// Gives a whole block as one list, so that a single comparison covers number, order and titles of
// the items. A block without items gives an empty list.
QStringList Titles(IPlaylist* iPlaylist)
{
    QStringList titles;
    for (int i = 0; i < iPlaylist->GetCount(); ++i)
        titles.append(iPlaylist->GetItem(i)->GetTitle());
    return titles;
}

class NexusExtPlaylistImporterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Expands to ASSERT_TRUE, which leaves SetUp() at once when the server is not available.
        // The test body is then not run.
        REQUIRE_MOCK_NEXUS(fServer);
        // Songs 1 to 3 carry the library IDs L1 to L3 in the ID field; song 9 one the library lacks.
        QJsonObject songs;
        // Field 101 gets the library ID and field 102 an artist: song "1" carries "L1" and "Artist
        // 1".
        for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("9")})
            songs.insert(id, Song({{"101", "L" + id}, {"102", "Artist " + id}}));
        fSongs = songs;
        // L9 is left out on purpose, so that song 9 exists on the server but cannot be resolved
        // here.
        fLookup = MakeRef<TLibraryLookup>(&fEnvironment.Factory(), QStringList{"L1", "L2", "L3"});
    }

    // Sets the songs together with a schedule for the one slot. An error set up by an earlier
    // scenario no longer applies afterwards, which AFailedLoadIsAskedForAgain relies on.
    void Schedule(const QJsonArray& iElements)
    {
        fServer.SetScenario({{"songs", fSongs}, {"schedules", QJsonObject{{cSlot, iElements}}}});
    }

    // Points the importer's own connection at the mock server and leaves the block and filter
    // settings at their defaults for the test to change.
    TRef<TNexusExtPlaylistImporter> NewImporter()
    {
        const TRef<TNexusExtPlaylistImporter> importer =
            MakeInstanceObject<TNexusExtPlaylistImporter>(&fEnvironment.Instance());
        importer->GetBackendSettings()->SetURL(fServer.URL());
        // The station is changed in a local variable, so it has to be handed back with
        // SetStationConfig for the ID to take effect.
        TNexusStationConfig station = importer->GetBackendSettings()->GetStationConfig(nstDefault);
        station.ID = QStringLiteral("FM1");
        importer->GetBackendSettings()->SetStationConfig(nstDefault, station);
        return importer;
    }

    // Blocks count from 1.
    TRef<IPlaylist> Block(TNexusExtPlaylistImporter& iImporter, int iBlock)
    {
        return iImporter.GetPlaylist(Slot(), iBlock, 0, fLookup.Get(), {});
    }

    // Members are destroyed in reverse order, so the lookup's reference is released before the
    // environment whose factory it points to.
    TNexusTestEnvironment fEnvironment;
    TMockNexusServer fServer;
    QJsonObject fSongs;
    TRef<TLibraryLookup> fLookup;
};

TEST_F(NexusExtPlaylistImporterTest, CutsTheSlotIntoBlocks)
{
    struct TRow
    {
        const char* Name;
        QJsonArray Elements;
        bool Split;
        QString Keyword;
        bool FilterLognotes;
        bool FilterNoExport;
        // The expected titles, with index 0 for block 1. An empty list expects a block without
        // items, which also covers asking past the last block.
        QList<QStringList> Blocks;
    };
    // In the second row the notes a and b come before any song and open no block. Song 1 is block
    // 1, c ends it, d ends the empty block 2, song 2 is block 3, and block 4 lies past the end. In
    // the export row the properties "XE" and "E" drop song 1 and the first marker, while "X" alone
    // keeps song 2. The plain marker then starts block 2 with song 3.
    const QList<TRow> rows = {
        {"no splitting: the whole slot is block 1",
         {Element("M", "1"), Element("L", "BREAK"), Element("M", "2")}, false, {}, false, false,
         {{"song L1", "BREAK", "song L2"}, {}}},
        {"leading markers ignored, an empty middle block kept",
         {Element("L", "a"), Element("L", "b"), Element("M", "1"), Element("L", "c"), Element("L", "d"), Element("M", "2")},
         true, {}, false, false,
         {{"song L1"}, {}, {"song L2"}, {}}},
        {"a keyword: other notes become items",
         {Element("M", "1"), Element("L", "note"), Element("L", "BREAK 1"), Element("M", "2")}, true, "BREAK", false,
         false,
         {{"song L1", "note"}, {"song L2"}}},
        {"a keyword with notes filtered",
         {Element("M", "1"), Element("L", "note"), Element("L", "BREAK 1"), Element("M", "2")}, true, "BREAK", true,
         false,
         {{"song L1"}, {"song L2"}}},
        {"not for export: songs and markers dropped",
         {Element("M", "1", {}, "XE"), Element("L", "BREAK", {}, "E"), Element("M", "2", {}, "X"),
          Element("L", "BREAK"), Element("M", "3")},
         true, {}, false, true,
         {{"song L2"}, {"song L3"}}},
        {"an unscheduled position as a note",
         {Element("M", "1"), Element("U", "open slot")}, false, {}, false, false,
         {{"song L1", "open slot"}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        Schedule(row.Elements);
        // Each row takes a new importer, because all rows use the same slot and an importer keeps
        // a slot it has loaded.
        const TRef<TNexusExtPlaylistImporter> importer = NewImporter();
        importer->SetSplitBlocks(row.Split);
        importer->SetSplitBlocksKeyword(row.Keyword);
        importer->SetFilterLognotes(row.FilterLognotes);
        importer->SetFilterNoExport(row.FilterNoExport);
        for (int block = 0; block < row.Blocks.size(); ++block) {
            SCOPED_TRACE(block + 1);
            EXPECT_EQ(Titles(Block(*importer, block + 1).Get()), row.Blocks[block]);
        }
    }
}

TEST_F(NexusExtPlaylistImporterTest, AsksOnlyForTheIDFieldAndOnlyOncePerSlot)
{
    Schedule({Element("M", "1"), Element("L", "BREAK"), Element("M", "2")});
    const TRef<TNexusExtPlaylistImporter> importer = NewImporter();
    importer->SetSplitBlocks(true);
    EXPECT_EQ(Titles(Block(*importer, 1).Get()), QStringList{"song L1"});
    EXPECT_EQ(Titles(Block(*importer, 2).Get()), QStringList{"song L2"});
    // Going back to block 1 shows that the whole slot is kept, not just the block asked for last.
    EXPECT_EQ(Titles(Block(*importer, 1).Get()), QStringList{"song L1"});
    const QList<TNexusServerRequest> requests = fServer.Requests();
    // Fatal on failure, because the lines below read the first request.
    ASSERT_EQ(Commands(requests), QStringList{"getSchedule"});
    EXPECT_TRUE(requests[0].WellFormed);
    // The songs also have a field 102, but the importer needs just the library ID and must not ask
    // for more.
    EXPECT_EQ(RequestFieldIDs(requests[0], QStringLiteral("contents/fields/field")), QStringList{"101"});
    const TRef<ISXMLNode> root = RequestDocument(requests[0])->GetDocumentElement();
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("contents/startTime"), QString()), cSlot);
    EXPECT_EQ(root->GetChildNodeText(QStringLiteral("contents/endTime"), QString()), cSlot);
}

// A failure must not be remembered as a loaded, empty slot: the second call has to send
// getSchedule again, which the two recorded commands prove.
TEST_F(NexusExtPlaylistImporterTest, AFailedLoadIsAskedForAgain)
{
    fServer.SetScenario({{"errors", QJsonObject{{"getSchedule", "Schedule locked"}}}});
    const TRef<TNexusExtPlaylistImporter> importer = NewImporter();
    try {
        Block(*importer, 1);
        // Reached when nothing was thrown; it ends the test there.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Request error: Server replied: Schedule locked"));
    }
    Schedule({Element("M", "1")});
    EXPECT_EQ(Titles(Block(*importer, 1).Get()), QStringList{"song L1"});
    EXPECT_EQ(Commands(fServer.Requests()), (QStringList{"getSchedule", "getSchedule"}));
}

// The refusal belongs to the block that holds the open position. Block 2 of the same slot is still
// delivered, and the three calls together cost one request.
TEST_F(NexusExtPlaylistImporterTest, UnscheduledPositionsRefuseTheirBlockOnly)
{
    Schedule({Element("M", "1"), Element("U", "open"), Element("L", "BREAK"), Element("M", "2")});
    const TRef<TNexusExtPlaylistImporter> importer = NewImporter();
    importer->SetSplitBlocks(true);
    importer->SetErrorOnUnscheduled(true);
    // The second attempt meets a slot that is already loaded and has to refuse again, not hand out
    // the block without its open position.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Block(*importer, 1);
            FAIL() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("There are unscheduled items in this block"));
        }
    }
    EXPECT_EQ(Titles(Block(*importer, 2).Get()), QStringList{"song L2"});
    EXPECT_EQ(fServer.Requests().size(), 1);
}

// The two failures differ: song 9 is known to the server but its ID L9 is not in the library,
// while song 404 is unknown to the server itself. Both keep their place in the playlist, so song 1
// stays at index 2.
TEST_F(NexusExtPlaylistImporterTest, SongsMissingFromTheLibraryBecomeErrorItems)
{
    Schedule({Element("M", "9"), Element("M", "404"), Element("M", "1")});
    const TRef<TNexusExtPlaylistImporter> importer = NewImporter();
    const TRef<IPlaylist> playlist = Block(*importer, 1);
    ASSERT_EQ(playlist->GetCount(), 3);
    EXPECT_EQ(playlist->GetItem(0)->GetArtist(), QStringLiteral("Error"));
    EXPECT_EQ(playlist->GetItem(0)->GetTitle(), QStringLiteral("No item L9"));
    EXPECT_EQ(playlist->GetItem(1)->GetArtist(), QStringLiteral("Error"));
    EXPECT_EQ(playlist->GetItem(2)->GetTitle(), QStringLiteral("song L1"));
    // No Nexus attributes: the library's items stay as they are.
    EXPECT_TRUE(playlist->GetItem(2)->GetAttributes()->GetValue(QStringLiteral("$NEXUS_HISTORY_ID")).isEmpty());
    QStringList warnings;
    // Picks out the warnings, so that entries of other categories do not shift the indexes below.
    for (const TFakeLogEntry& entry : fEnvironment.Instance().SystemLog().Entries())
        if (entry.Category == lcWarning)
            warnings.append(entry.Message);
    // value() gives an empty text when there are too few warnings, so the check fails without
    // reading past the end.
    EXPECT_EQ(warnings.value(0), QStringLiteral("Error loading song 9: No item L9"));
    EXPECT_TRUE(warnings.value(1).startsWith(QStringLiteral("Error loading song 404: ")));
}

// The importer gets a URL and a station instead of connection settings of its own, and finds the
// matching connection through the core module in the instance's module list.
TEST_F(NexusExtPlaylistImporterTest, ANamedConnectionComesFromTheCoreModulesList)
{
    Schedule({Element("M", "1")});
    const TRef<TNexusCoreModule> core = MakeInstanceObject<TNexusCoreModule>(&fEnvironment.Instance());
    const TRef<TModuleList> modules = MakeRef<TModuleList>();
    modules->Add(core.Get());
    fEnvironment.Instance().SetModules(modules.Get());
    core->GetBackends()->Add(fEnvironment.Connection(fServer.URL(), QStringLiteral("FM2")).Get());

    const TRef<TNexusExtPlaylistImporter> importer =
        MakeInstanceObject<TNexusExtPlaylistImporter>(&fEnvironment.Instance());
    importer->SetBackendURL(fServer.URL());
    importer->SetBackendStation(QStringLiteral("FM2"));
    EXPECT_EQ(Titles(Block(*importer, 1).Get()), QStringList{"song L1"});
    EXPECT_EQ(fServer.Requests().value(0).Station, QStringLiteral("FM2"));

    importer->SetBackendStation(QStringLiteral("FM3"));
    // A slot not asked for before, so nothing kept from the first one can answer and the
    // connection for FM3 has to be found.
    const TDateTime otherSlot = ISOToDateTimeDef(QStringLiteral("2027-01-02T11:00:00"), TDateTime());
    try {
        importer->GetPlaylist(otherSlot, 1, 0, fLookup.Get(), {});
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown Nexus API: %1, FM3").arg(fServer.URL()));
    }
}

// Goes through the import manager, which knows the importer just by its class ID and
// configuration. Block 2 is asked for before block 1, and the single request shows that one load
// serves both.
TEST_F(NexusExtPlaylistImporterTest, ThePlaylistImportUsesItAsExternalSource)
{
    Schedule({Element("M", "2"), Element("L", "BREAK"), Element("M", "3")});
    // The class has to be provided to the factory before the manager can create it under the ID
    // "Nexus".
    ProvideClass(&fEnvironment.Factory(), ClassOf<TNexusExtPlaylistImporter>(), 0);
    // Serves as the source of the configuration and is never asked for a playlist itself.
    const TRef<TNexusExtPlaylistImporter> configured = NewImporter();
    configured->SetSplitBlocks(true);
    const TRef<TPlaylistImportSettings> settings = MakeInstanceObject<TPlaylistImportSettings>(&fEnvironment.Instance());
    settings->SetExtSource(QStringLiteral("Nexus"));
    settings->SetExtConfig(configured->GetConfig().Get());
    TPlaylistImportManager manager(&fEnvironment.Instance(), fLookup.Get(), settings.Get());
    EXPECT_EQ(Titles(manager.GetPlaylist(2, 0, Slot()).Get()), QStringList{"song L3"});
    EXPECT_EQ(Titles(manager.GetPlaylist(1, 0, Slot()).Get()), QStringList{"song L2"});
    EXPECT_EQ(fServer.Requests().size(), 1);
}

TEST_F(NexusExtPlaylistImporterTest, SettingsReadBackWithTheNestedConnection)
{
    const TRef<TNexusExtPlaylistImporter> importer = NewImporter();
    importer->SetSplitBlocks(true);
    importer->SetSplitBlocksKeyword(QStringLiteral("BREAK"));
    importer->SetFilterNoExport(true);
    importer->GetBackendSettings()->SetNexusUser(QStringLiteral("nx"));
    const TRef<TNexusExtPlaylistImporter> copy = MakeInstanceObject<TNexusExtPlaylistImporter>(&fEnvironment.Instance());
    copy->SetConfig(importer->GetConfig().Get());
    EXPECT_TRUE(copy->GetSplitBlocks());
    EXPECT_EQ(copy->GetSplitBlocksKeyword(), QStringLiteral("BREAK"));
    EXPECT_TRUE(copy->GetFilterNoExport());
    // Never set on the original, so it has to arrive as false next to the settings that were
    // switched on.
    EXPECT_FALSE(copy->GetErrorOnUnscheduled());
    // The connection's URL, user and station travel inside the importer's own configuration.
    EXPECT_EQ(copy->GetBackendSettings()->GetURL(), fServer.URL());
    EXPECT_EQ(copy->GetBackendSettings()->GetNexusUser(), QStringLiteral("nx"));
    EXPECT_EQ(copy->GetBackendSettings()->GetStationConfig(nstDefault).ID, QStringLiteral("FM1"));
}

} // namespace
