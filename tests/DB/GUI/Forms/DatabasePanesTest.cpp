// The database panes of the side panel over libraries on SQLite and on the
// PostgreSQL of the DBServers fixture: the tree of all databases (what is
// shown, what expands, what a selection yields, the drag data, Connect and
// Disconnect), the hour playlist pane (slots, sub-playlists, reloading on
// the playlist-change message, loading into playlist 1) and the search
// pane (minimum length, history, databases that cannot be searched).

#include "DB/GUI/Forms/Browsers/DatabasePlaylistBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseSearchBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseBrowserForm.h"
#include "DB/GUI/Forms/Browsers/DatabaseTreeView.h"
#include "DB/GUI/Forms/Browsers/HistoryEnumString.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Config/DatabaseList.h"
#include "Classes/Fakes/FakeDatabases.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/InstanceObject.h"
#include "Classes/Objects/ModuleList.h"
#include "DB/DBAccess.h"
#include "DB/DatabaseItemBatchIntf.h"
#include "DB/GUI/Forms/DBFormsModule.h"
#include "Foundation/ClassAttributeLookup.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/Exceptions.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/Browsers/BrowserOptions.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "modules/DBServer/DBServerTestHost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs the event loop until iReady holds, at most 30 s.
bool WaitFor(const std::function<bool()>& iReady)
{
    QElapsedTimer timer;
    timer.start();
    while (!iReady()) {
        // The condition is tested before the clock, so a result that arrives in the last pass
        // still counts. On a timeout the caller gets false and its ASSERT_TRUE ends the test
        // instead of hanging it.
        if (timer.elapsed() > 30000)
            return false;
        // Events queued for this thread are delivered here, so a node or pane that follows a
        // database through such events changes only while the loop is pumped. A plain sleep would
        // wait in vain.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Gives worker threads time to run and keeps the poll from spinning when no events are
        // pending.
        QThread::msleep(2);
    }
    return true;
}

// Lists direct children only, in tree order, and expands nothing: a node whose children are not
// loaded yields an empty list.
QStringList ChildCaptions(const QTreeWidgetItem* iItem)
{
    QStringList captions;
    for (int index = 0; index < iItem->childCount(); ++index)
        captions << iItem->child(index)->text(0);
    return captions;
}

// Finds the first direct child with this caption. Children exist only once their parent has been
// expanded, so callers expand first and must expect null.
QTreeWidgetItem* ChildNamed(QTreeWidgetItem* iItem, const QString& iCaption)
{
    for (int index = 0; index < iItem->childCount(); ++index)
        if (iItem->child(index)->text(0) == iCaption)
            return iItem->child(index);
    return nullptr;
}

QStringList Titles(IPlaylist* iList)
{
    QStringList titles;
    // The null test sits in the loop condition, so a missing playlist gives an empty list instead
    // of a crash.
    for (int index = 0; iList && index < iList->GetCount(); ++index)
        titles << iList->GetItem(index)->GetTitle();
    return titles;
}

// A database whose searches fail, or that is still connecting.
class TTroubledDatabase final : public TStubDatabase
{
public:
    // The state is fixed for the object's lifetime, so a test can hold a database in dsConnecting
    // without any real connection attempt.
    TTroubledDatabase(IInstanceData* iInstance, QString iID, TDatabaseState iState)
        : TStubDatabase(iInstance, std::move(iID)), fState(iState)
    {
    }
    TDatabaseState GetState() const override { return fState; }
    TRef<IPlaylist> SearchItemsEx(IItemSearchQuery*) override
    {
        // Counted before the throw, so a failed search still shows up as an attempt. Zero
        // therefore proves that the database was not asked at all.
        ++Searches;
        throw EMessage(QStringLiteral("the server went away"));
    }
    int Searches = 0;

private:
    // The private destructor rules out stack objects and a plain delete from outside. Tests create
    // the object with MakeInstanceObject and hold it in a TRef, which also keeps the counter
    // readable afterwards.
    ~TTroubledDatabase() override = default;
    TDatabaseState fState;
};

// Records what the tree hands to the item editors.
class TRecordingItemEditing final : public TModule, public virtual IItemEditingService
{
public:
    using TModule::TModule;
    void StartExtraPFL(QWidget*, bool, IPlaylistItem* iItem, IInterface*) override
    {
        // Both kinds of call go into one list with a prefix, so a single comparison checks which
        // editor was opened, for which item and in which order.
        Calls << QStringLiteral("PFL ") + iItem->GetTitle();
    }
    void StopExtraPFL(IPlaylistItem*) override {}
    void ToggleExtraPFL(QWidget*, bool, IPlaylistItem*, IInterface*) override {}
    bool MassEdit(QWidget*, IPlaylist*) override { return false; }
    bool EditItem(QWidget*, IPlaylistItem* iItem, IInterface*, bool) override
    {
        Calls << QStringLiteral("Edit ") + iItem->GetTitle();
        return false;
    }
    bool EditItemStepping(QWidget*, IPlaylistItem*, IInterface*, bool, const TEditItemStep&) override { return false; }
    QStringList Calls;

private:
    ~TRecordingItemEditing() override = default;
};

// Every TEST_P below runs once per engine with a fresh program and library, so no items, settings
// or messages carry over from one test to the next.
class DatabasePanesTest : public ::testing::TestWithParam<TTestEngine>
{
protected:
    // fLibrary is built from fProgram, which works because fProgram is declared before it. The
    // library starts disconnected; tests that need data call Connect() themselves.
    DatabasePanesTest()
        : fLibrary(fProgram, GetParam().Engine)
    {
        fLibrary.Connection().SetCustomCaption(QStringLiteral("Main library"));
        fLibrary.Connection().SetAuthUser(QStringLiteral("admin"));
        // The handler belongs to the class, not to one pane, and captures this fixture. It
        // therefore has to be in place before a pane reports anything and must be taken away again
        // before the fixture dies.
        TDatabaseSearchBrowserForm::SetMessageHandler([this](const QString& iMessage) { fMessages << iMessage; });
    }
    // Runs before the members are destroyed, so the class never holds a handler that points to a
    // dead fMessages.
    ~DatabasePanesTest() override { TDatabaseSearchBrowserForm::SetMessageHandler({}); }

    IInstanceData* Instance() const { return fProgram.Instance(); }
    // A failed pointer cast would give null here, so the helper relies on the instance's database
    // list being a TDatabaseList.
    TDatabaseList& List() const { return *dynamic_cast<TDatabaseList*>(Instance()->GetDatabases()); }
    // Tests call this before they build a pane, so the pane finds the database when it is
    // constructed. The order of the calls is also the order in the search pane's box.
    void Offer(IDatabase* iDatabase) { List().Add(iDatabase); }
    // Callers go on to store hours and search without waiting, so they count on the connection
    // being up when this returns. Tree nodes still need the event loop before they show the new
    // state.
    void Connect() { fLibrary.Connection().SetActiveSync(); }
    // Requests an access from the connection on every call instead of keeping one, which lets
    // StoreHour act like a different instance that saves an hour.
    TRef<TDBAccess> Access() { return QueryForced<TDBAccess>(fLibrary.Connection().CreateAccess(false).Get()); }
    void SetBrowserOption(const QString& iKey, bool iOn)
    {
        Instance()->GetConfig()->WriteString(QStringLiteral("gui"), QStringLiteral("Browser"), iKey,
                                             iOn ? QStringLiteral("on") : QStringLiteral("off"));
    }
    void SetSearch(const QString& iKey, int iValue)
    {
        Instance()->GetConfig()->WriteString(QStringLiteral("gui"), QStringLiteral("DatabaseSearch"), iKey,
                                             QString::number(iValue));
    }
    // All slots lie on one day, 6 May 2031, so Slot(13) is 13:00 on that day. iHour runs from 0 to
    // 23; the step into the next day is spelled out in the test that needs it.
    TDateTime Slot(int iHour) const
    {
        return TDateTime::Encode(TDateTimeParts{2031, 5, 6, iHour, 0, 0, 0});
    }
    // Stores a playlist of the titles' items for the slot (sub-playlist 0).
    void StoreHour(TDateTime iSlot, const QStringList& iTitles)
    {
        // Needs a connected library. Every title becomes a library item with the file name
        // "<title>.mp3" and is then put on the list in the order given.
        const TRef<TDBAccess> access = Access();
        const TRef<IPlaylist> list = Instance()->GetFactory()->CreatePlaylist();
        for (const QString& title : iTitles)
            list->Add(access->CreatePlaylistItem(fLibrary.AddItem(title + QStringLiteral(".mp3"), title), false).Get());
        // Saving replaces what the slot held: after {Early} and then {Early, Late} the hour has
        // two items, not three.
        access->SavePlaylist(QString(), iSlot, 0, list.Get());
    }

    // Waits until the library's node can expand, then opens it and its
    // "Folders"; the folder "Unsorted" (not expanded), null when missing.
    QTreeWidgetItem* OpenFolders(TDatabaseTreeView* iTree, QTreeWidgetItem** oFolders = nullptr)
    {
        // The node must be checked for null before the wait, because the lambda dereferences it on
        // every poll.
        QTreeWidgetItem* database = iTree->DatabaseNode(&fLibrary.Connection());
        if (!database ||
            !WaitFor([&] { return database->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }))
            return nullptr;
        iTree->expandItem(database);
        QTreeWidgetItem* folders = ChildNamed(database, QStringLiteral("Folders"));
        // Written before the null check, so the caller also learns when "Folders" is missing. If
        // the database node never becomes expandable, the early return leaves *oFolders untouched,
        // which is why callers initialise it to null.
        if (oFolders)
            *oFolders = folders;
        if (!folders)
            return nullptr;
        // "Unsorted" is created by this expansion, so it can only be looked up afterwards.
        iTree->expandItem(folders);
        return ChildNamed(folders, QStringLiteral("Unsorted"));
    }

    // The order of these members matters: the program must exist before the library and outlive
    // it, and C++ destroys members in reverse order.
    TTestProgram fProgram;
    TServedLibrary fLibrary;
    QStringList fMessages;
};

// ---- the database tree ----

TEST_P(DatabasePanesTest, TheTreeShowsEnabledDatabasesAndExpandsOnlyConnectedOnes)
{
    Offer(&fLibrary.Connection());
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, Instance());
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* node = tree->DatabaseNode(&fLibrary.Connection());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(0), QStringLiteral("Main library"));
    EXPECT_FALSE(node->isHidden());
    // Disconnected: no expand button, and expanding adds nothing.
    EXPECT_EQ(node->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    tree->expandItem(node);
    EXPECT_EQ(node->childCount(), 0);

    Connect();
    // Connect() alone does not change the node; the indicator switches when the tree has handled
    // the state change in the event loop.
    ASSERT_TRUE(WaitFor([&] { return node->childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator; }));
    tree->expandItem(node);
    // Only the first four captions and their order are fixed here; further children after
    // "Attributes" would not fail the test.
    EXPECT_EQ(ChildCaptions(node).mid(0, 4),
              (QStringList{QStringLiteral("Folders"), QStringLiteral("Artists"), QStringLiteral("Types"),
                           QStringLiteral("Attributes")}));

    fLibrary.Connection().SetEnabled(false);
    // Disabling hides the node but does not remove it: the same pointer is used again after the
    // database is enabled.
    ASSERT_TRUE(WaitFor([&] { return node->isHidden(); }));
    fLibrary.Connection().SetEnabled(true);
    ASSERT_TRUE(WaitFor([&] { return !node->isHidden(); }));
}

TEST_P(DatabasePanesTest, CollapsingFreesAFolderAndTheNextExpansionAsksAgain)
{
    fLibrary.AddItem(QStringLiteral("first.mp3"), QStringLiteral("First"));
    Offer(&fLibrary.Connection());
    Connect();
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, Instance());
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* unsorted = OpenFolders(tree);
    ASSERT_NE(unsorted, nullptr);
    tree->expandItem(unsorted);
    ASSERT_EQ(unsorted->childCount(), 1);
    // The ID is kept instead of the item pointer, because the collapse deletes the item. An ID can
    // still be looked up afterwards, a deleted pointer cannot.
    const quint32 firstNode = tree->NodeID(unsorted->child(0));

    // Expanded nodes keep what they loaded; a collapse frees it and the
    // next expansion shows what the library holds now.
    fLibrary.AddItem(QStringLiteral("second.mp3"), QStringLiteral("Second"));
    tree->expandItem(unsorted);
    EXPECT_EQ(unsorted->childCount(), 1);
    tree->collapseItem(unsorted);
    EXPECT_EQ(unsorted->childCount(), 0);
    // A freed ID resolves to no item and to empty data instead of failing, so late lookups are
    // harmless. Adding below it is the case that throws.
    EXPECT_EQ(tree->NodeItem(firstNode), nullptr);
    EXPECT_EQ(tree->GetDataOfNode(firstNode).Caption, QString());
    // A database holding the freed handle adds nothing under another node.
    EXPECT_THROW(tree->AsDatabaseTree()->AddNode(firstNode, &fLibrary.Connection(), cDatabaseTreeItemNode,
                                                 QStringLiteral("late"), false, 0, QString(), QString(), 0, nullptr),
                 EArgumentOutOfRangeException);
    // The children were freed, so this expansion queries the library again and now finds both
    // First and Second.
    tree->expandItem(unsorted);
    EXPECT_EQ(unsorted->childCount(), 2);
}

TEST_P(DatabasePanesTest, ASelectionYieldsTheLoadedItemsBelowItOnly)
{
    fLibrary.AddItem(QStringLiteral("a.mp3"), QStringLiteral("Alpha"));
    fLibrary.AddItem(QStringLiteral("b.mp3"), QStringLiteral("Beta"));
    Offer(&fLibrary.Connection());
    Connect();
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, Instance());
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* folders = nullptr;
    QTreeWidgetItem* unsorted = OpenFolders(tree, &folders);
    ASSERT_NE(unsorted, nullptr);

    // Not expanded yet: nothing below it is loaded, so nothing is selected.
    tree->setCurrentItem(folders);
    // The selection is an empty playlist here, not null, so it can be counted without a check.
    EXPECT_EQ(pane.GetSelection()->GetCount(), 0);
    EXPECT_FALSE(tree->CanStartDrag(folders));

    tree->expandItem(unsorted);
    // "Folders" is two levels above the items (Folders, Unsorted, Alpha and Beta), so the
    // selection has to collect through the whole loaded subtree.
    folders->setSelected(true);
    const TRef<IPlaylist> selection = pane.GetSelection();
    QStringList titles = Titles(selection.Get());
    // Sorted because this test is about which items are found, not about the order in which the
    // library lists them.
    titles.sort();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    EXPECT_TRUE(tree->CanStartDrag(unsorted));
    EXPECT_TRUE(tree->CanStartDrag(unsorted->child(0)));
    // Loaded items below make no difference: "Folders" refused the drag before the expansion and
    // still does, while the folder "Unsorted" and its items accept it.
    EXPECT_FALSE(tree->CanStartDrag(folders));

    // The drag data: the playlist's GUID only.
    EXPECT_TRUE(tree->HasDragData(IPlaylist::InterfaceID()));
    EXPECT_EQ(tree->GetDragData(IPlaylist::InterfaceID())->GetCount(), 2);
    EXPECT_FALSE(tree->HasDragData(IBaseList::InterfaceID()));
    // Written as try and catch instead of EXPECT_THROW because the message text is checked too.
    // ADD_FAILURE covers the case that nothing is thrown.
    try {
        tree->GetDragData(IBaseList::InterfaceID());
        ADD_FAILURE() << "another GUID was answered";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type"));
    }
    EXPECT_EQ(tree->GetDragDataLevel(nullptr), -1);

    // Enter inserts the selection through the pane's insert event.
    QStringList inserted;
    // The handler runs inside OnInsert(), so the result can be read right after the call without
    // pumping events.
    pane.SetOnInsert([&](TBaseBrowserForm*, IPlaylist* iItems, TInsertPosition iPosition) {
        inserted = Titles(iItems);
        EXPECT_EQ(iPosition, ipAuto);
    });
    tree->OnInsert();
    // "Folders" is still selected from above, so Enter passes on the same two items.
    EXPECT_EQ(inserted.size(), 2);
}

TEST_P(DatabasePanesTest, ItemNodesMakeTheirFullItemsOnlyWhenTaken)
{
    fLibrary.AddItem(QStringLiteral("a.mp3"), QStringLiteral("Alpha"));
    Offer(&fLibrary.Connection());
    Connect();
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, Instance());
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* unsorted = OpenFolders(tree);
    ASSERT_NE(unsorted, nullptr);
    tree->expandItem(unsorted);
    ASSERT_EQ(unsorted->childCount(), 1);
    const quint32 node = tree->NodeID(unsorted->child(0));
    // Expanding creates the node with its caption only. Asking for its data does not make the item
    // either, so this check does not disturb what follows.
    EXPECT_EQ(tree->GetDataOfNode(node).Item.Get(), nullptr);

    // Taken, the node gets the database's full item and keeps it; the
    // selection holds a copy.
    unsorted->child(0)->setSelected(true);
    // This call makes the full item, so the node's data must be read again after it.
    const TRef<IPlaylist> selection = pane.GetSelection();
    ASSERT_EQ(selection->GetCount(), 1);
    const TRef<IPlaylistItem> kept = tree->GetDataOfNode(node).Item;
    ASSERT_NE(kept.Get(), nullptr);
    // Two different objects: changing the item in the returned playlist leaves the one kept in the
    // node as it was.
    EXPECT_NE(selection->GetItem(0).Get(), kept.Get());
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(selection->GetItem(0));
    ASSERT_NE(file.Get(), nullptr);
    // Only the end is compared, so the folder in front of the file name does not matter.
    EXPECT_TRUE(file->GetFilename().endsWith(QStringLiteral("a.mp3"))) << file->GetFilename().toStdString();
    // The item carries the ID of the database it came from.
    EXPECT_EQ(file->GetDatabase(), fLibrary.Connection().GetUniqueID());
}

TEST_P(DatabasePanesTest, ALibraryMakesManyItemsInTheOrderAsked)
{
    const QString a = fLibrary.AddItem(QStringLiteral("a.mp3"), QStringLiteral("Alpha"));
    const QString b = fLibrary.AddItem(QStringLiteral("b.mp3"), QStringLiteral("Beta"));
    Connect();
    IDatabaseItemBatch& batch = fLibrary.Connection();
    // An empty request gives an empty result.
    EXPECT_TRUE(batch.CreatePlaylistItems({}).isEmpty());

    // More IDs than one request takes: unknown ones stay empty, and an ID
    // asked for twice gets an item of its own each time.
    QStringList ids;
    // The pattern repeats every three entries: index 0 asks for a, 1 for b, 2 for an unknown ID, 3
    // for a again. Over 600 entries that makes 200 of each.
    for (int index = 0; index < 600; ++index)
        ids << (index % 3 == 0 ? a : index % 3 == 1 ? b : QStringLiteral("999999"));
    const QList<TRef<IPlaylistItem>> items = batch.CreatePlaylistItems(ids);
    // The result has one entry per ID, with an empty reference for an unknown one. Leaving those
    // out would shift the later items away from their IDs.
    ASSERT_EQ(items.size(), ids.size());
    for (int index = 0; index < ids.size(); ++index) {
        const QString expected = index % 3 == 0 ? QStringLiteral("Alpha") : index % 3 == 1 ? QStringLiteral("Beta") : QString();
        // An empty reference is read as an empty title, so one comparison covers known and unknown
        // IDs. The index is printed to show where the order breaks.
        EXPECT_EQ(items[index] ? items[index]->GetTitle() : QString(), expected) << index;
    }
    // Entries 0 and 3 both asked for a, yet they must be separate objects, so that a change to one
    // does not show in the other.
    EXPECT_NE(items[0].Get(), items[3].Get());
}

TEST_P(DatabasePanesTest, PropertiesAndPFLOpenTheFirstItemOfTheSelection)
{
    fLibrary.AddItem(QStringLiteral("a.mp3"), QStringLiteral("Alpha"));
    Offer(&fLibrary.Connection());
    Connect();
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, Instance());
    TDatabaseTreeView* tree = pane.TreeView();
    // Without the item editors the two entries are hidden.
    tree->UpdateMenu();
    EXPECT_FALSE(tree->PropertiesAction()->isVisible());
    const TRef<TRecordingItemEditing> editing = MakeInstanceObject<TRecordingItemEditing>(Instance());
    // The module is added after the tree was built. The entries appear at the next UpdateMenu(),
    // so the menu must look for the editors on every update and not just once in the constructor.
    Instance()->GetModules()->Add(editing.Get());

    QTreeWidgetItem* folders = nullptr;
    QTreeWidgetItem* unsorted = OpenFolders(tree, &folders);
    ASSERT_NE(unsorted, nullptr);
    tree->expandItem(unsorted);
    ASSERT_EQ(unsorted->childCount(), 1);
    QTreeWidgetItem* database = tree->DatabaseNode(&fLibrary.Connection());

    // A category alone: nothing to edit.
    tree->setCurrentItem(database);
    tree->UpdateMenu();
    EXPECT_TRUE(tree->PropertiesAction()->isVisible());
    // With the editors present the entry stays visible, but the database node has no loaded items
    // below it that belong to the selection, so there is nothing to open.
    EXPECT_FALSE(tree->PropertiesAction()->isEnabled());
    EXPECT_FALSE(tree->PFLAction()->isEnabled());
    // A category and an item node: the first item of the selection.
    folders->setSelected(true);
    // Added to the selected category nodes, so Properties and PFL must get past these to the first
    // real item.
    unsorted->child(0)->setSelected(true);
    tree->UpdateMenu();
    EXPECT_TRUE(tree->PropertiesAction()->isEnabled());
    EXPECT_TRUE(tree->CopyAction()->isEnabled());
    // QAction::trigger() does nothing on a disabled action, so UpdateMenu() has to run first, or
    // the recorded list would stay empty.
    tree->PropertiesAction()->trigger();
    tree->PFLAction()->trigger();
    EXPECT_EQ(editing->Calls, (QStringList{QStringLiteral("Edit Alpha"), QStringLiteral("PFL Alpha")}));
}

TEST_P(DatabasePanesTest, ConnectAndDisconnectFollowTheDatabaseState)
{
    Offer(&fLibrary.Connection());
    TDatabaseBrowserForm pane(nullptr, QString(), nullptr, Instance());
    TDatabaseTreeView* tree = pane.TreeView();
    QTreeWidgetItem* node = tree->DatabaseNode(&fLibrary.Connection());
    // Connect and Disconnect act on the current node, so it is set before the menu is updated.
    tree->setCurrentItem(node);
    tree->UpdateMenu();
    EXPECT_TRUE(tree->ConnectAction()->isVisible());
    EXPECT_FALSE(tree->DisconnectAction()->isVisible());
    // A database node without loaded items gives nothing to copy.
    EXPECT_FALSE(tree->CopyAction()->isEnabled());

    tree->ConnectAction()->trigger();
    // The action only starts the connection; the state is reached later, while the event loop
    // runs.
    ASSERT_TRUE(WaitFor([&] { return fLibrary.Connection().GetState() == dsConnected; }));
    // The menu entries are brought up to date by this call, so it is repeated after every change
    // of state.
    tree->UpdateMenu();
    EXPECT_FALSE(tree->ConnectAction()->isVisible());
    EXPECT_TRUE(tree->DisconnectAction()->isVisible());

    tree->DisconnectAction()->trigger();
    ASSERT_TRUE(WaitFor([&] { return fLibrary.Connection().GetState() == dsDisconnected; }));
    // A second wait, because the database can already be disconnected while the tree has not yet
    // handled the change.
    ASSERT_TRUE(WaitFor([&] { return node->childIndicatorPolicy() == QTreeWidgetItem::DontShowIndicator; }));
    tree->UpdateMenu();
    EXPECT_TRUE(tree->ConnectAction()->isVisible());
}

// ---- the hour playlist pane ----

TEST_P(DatabasePanesTest, TheHourPaneShowsTheStoredHourAndSteps)
{
    Offer(&fLibrary.Connection());
    Connect();
    // Stored after Connect(), since saving needs an open connection, and before the pane is built,
    // so the hour is there when it is read.
    StoreHour(Slot(13), {QStringLiteral("One"), QStringLiteral("Two")});
    TDatabasePlaylistBrowserForm pane(nullptr, QString(), nullptr, Instance());
    EXPECT_FALSE(pane.MergeAction()->isVisible());
    EXPECT_FALSE(pane.InsertAction()->isVisible());
    // One entry comes before the 24 hours, so the index of an hour is the hour plus one: 13:00 is
    // index 14 and midnight is index 1.
    EXPECT_EQ(pane.HourBox()->count(), 25);

    // To the nearest hour; a half hour goes to the even one (13:30 -> 14:00).
    const struct
    {
        TDateTimeParts Time;
        int Hour;
    } cases[] = {{{2031, 5, 6, 13, 29, 0, 0}, 13}, {{2031, 5, 6, 12, 31, 0, 0}, 13}, {{2031, 5, 6, 13, 30, 0, 0}, 14}};
    for (const auto& c : cases) {
        pane.LoadPlaylistSlot(TDateTime::Encode(c.Time));
        EXPECT_EQ(pane.PlaylistSlot(), Slot(c.Hour)) << c.Time.Hour << ":" << c.Time.Minute;
        EXPECT_EQ(pane.HourBox()->currentIndex(), c.Hour + 1);
    }
    // The last case left the pane at 14:00, so the stored hour is loaded again before its content
    // is checked.
    pane.LoadPlaylistSlot(Slot(13));
    EXPECT_EQ(Titles(pane.Playlist()), (QStringList{QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_EQ(pane.DatePicker()->date(), QDate(2031, 5, 6));
    // Checked with isHidden() because the pane is never shown: isVisible() would be false for any
    // of its widgets, whether the label was hidden or not.
    EXPECT_TRUE(pane.ErrorLabel()->isHidden());

    pane.PreviousHour();
    EXPECT_EQ(pane.PlaylistSlot(), Slot(12));
    // An hour without a stored playlist gives an empty list, not null, and the items of the
    // previous hour are gone.
    EXPECT_EQ(pane.Playlist()->GetCount(), 0);

    // "next" at 23:00 is the next day's first hour.
    pane.LoadPlaylistSlot(Slot(23));
    pane.NextHour();
    EXPECT_EQ(pane.PlaylistSlot(), TDateTime::Encode(TDateTimeParts{2031, 5, 7, 0, 0, 0, 0}));
    EXPECT_EQ(pane.DatePicker()->date(), QDate(2031, 5, 7));
    // Index 1 is 00:00, the first real hour after the leading entry.
    EXPECT_EQ(pane.HourBox()->currentIndex(), 1);
}

TEST_P(DatabasePanesTest, TheHourPaneReloadsWhenTheHourIsSavedElsewhereAndLoadsPlaylistOne)
{
    Offer(&fLibrary.Connection());
    Connect();
    StoreHour(Slot(9), {QStringLiteral("Early")});
    const TRef<IPlaylist> onAir = Instance()->GetFactory()->CreatePlaylist();
    // The control's list is onAir, and it is the only control of the engine below. What the pane
    // loads into playlist 1 can therefore be read directly from onAir.
    const TRef<TFakePlaybackControl> control = MakeRef<TFakePlaybackControl>(TRef<IPlaylist>(), TRef<IBaseList>(onAir.Get()));
    const TRef<TFakePlayoutEngine> engine =
        MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{TRef<IPlaybackControl>(control.Get())});
    Instance()->GetModules()->Add(MakeInstanceObject<TFakePlayoutModule>(Instance(), TRef<IPlayoutEngine>(engine.Get())).Get());

    TDatabasePlaylistBrowserForm pane(nullptr, QString(), nullptr, Instance());
    pane.LoadPlaylistSlot(Slot(9));
    // Confirms the starting point of one item, so that a count of two further down can only come
    // from a reload.
    ASSERT_EQ(Titles(pane.Playlist()), (QStringList{QStringLiteral("Early")}));

    // Another access (as another instance would) saves the hour: its
    // network message makes the pane read it again.
    StoreHour(Slot(9), {QStringLiteral("Early"), QStringLiteral("Late")});
    // The pane is not told to load again; the count changes only when the change message has been
    // handled in the event loop.
    ASSERT_TRUE(WaitFor([&] { return pane.Playlist()->GetCount() == 2; }));

    // An item that is already on the list tells replacing from appending: LoadIntoPlaylist() must
    // leave no "Old" behind.
    onAir->Add(
        Access()->CreatePlaylistItem(fLibrary.AddItem(QStringLiteral("old.mp3"), QStringLiteral("Old")), false).Get());
    pane.LoadIntoPlaylist();
    EXPECT_EQ(Titles(onAir.Get()), (QStringList{QStringLiteral("Early"), QStringLiteral("Late")}));
    pane.AppendToPlaylist();
    // Appending keeps the two loaded items and adds the hour's two again, which makes four.
    EXPECT_EQ(onAir->GetCount(), 4);
    engine->Forget();
}

TEST_P(DatabasePanesTest, SubPlaylistNamesStandAloneOnlyWithASingleDatabase)
{
    // A disconnected library offers its default categories as sub-playlists.
    Offer(&fLibrary.Connection());
    const TRef<IStrings> subPlaylists = fLibrary.Connection().GetSubPlaylists();
    // The checks below use entry 1, so at least two sub-playlists are needed. ASSERT stops the
    // test before an index out of range.
    ASSERT_GT(subPlaylists->GetCount(), 1);
    {
        // This pane lives in a block of its own, so it is gone before the second database is
        // offered.
        TDatabasePlaylistBrowserForm pane(nullptr, QString(), nullptr, Instance());
        ASSERT_EQ(pane.DatabaseBox()->count(), subPlaylists->GetCount());
        EXPECT_EQ(pane.DatabaseBox()->itemText(1), subPlaylists->GetItem(1));
        // The box entry carries the number of the sub-playlist as its data, so the choice does not
        // depend on the caption, which changes further down.
        EXPECT_EQ(pane.DatabaseBox()->itemData(1).toInt(), 1);
        // Not connected: the hour cannot be read.
        EXPECT_FALSE(pane.ErrorLabel()->isHidden());
        EXPECT_TRUE(pane.ErrorLabel()->text().startsWith(QStringLiteral("Error: ")));
        // A failed read still leaves a usable empty playlist next to the error text.
        EXPECT_EQ(pane.Playlist()->GetCount(), 0);
    }
    // A second database (without sub-playlists: no entries) changes the captions.
    Offer(MakeInstanceObject<TStubDatabase>(Instance(), QStringLiteral("Other")).Get());
    TDatabasePlaylistBrowserForm pane(nullptr, QString(), nullptr, Instance());
    // The second database adds no entries, so the count stays the same and only the captions
    // change.
    ASSERT_EQ(pane.DatabaseBox()->count(), subPlaylists->GetCount());
    // With more than one database listed, the library's name goes in front, even though the other
    // database has no sub-playlists itself.
    EXPECT_EQ(pane.DatabaseBox()->itemText(1), QStringLiteral("Main library - ") + subPlaylists->GetItem(1));
}

// ---- the search pane ----

TEST_P(DatabasePanesTest, TheSearchPaneSearchesConnectedDatabasesAndReportsFailures)
{
    fLibrary.AddItem(QStringLiteral("s1.mp3"), QStringLiteral("Summer Song"));
    fLibrary.AddItem(QStringLiteral("s2.mp3"), QStringLiteral("Winter"));
    const TRef<TTroubledDatabase> failing =
        MakeInstanceObject<TTroubledDatabase>(Instance(), QStringLiteral("Broken"), dsConnected);
    const TRef<TTroubledDatabase> connecting =
        MakeInstanceObject<TTroubledDatabase>(Instance(), QStringLiteral("Coming"), dsConnecting);
    // The failing database is offered first on purpose: results from the library then prove that
    // the search goes on after an error.
    Offer(failing.Get());
    Offer(&fLibrary.Connection());
    Offer(connecting.Get());
    Connect();
    SetSearch(QStringLiteral("MinChars"), 3);
    TDatabaseSearchBrowserForm pane(nullptr, QString(), nullptr, Instance());
    // "(All databases)" plus the three databases. The one that is still connecting is listed too,
    // although it is not searched.
    EXPECT_EQ(pane.DatabaseBox()->count(), 4);
    EXPECT_EQ(pane.DatabaseBox()->itemText(0), QStringLiteral("(All databases)"));

    pane.SearchField()->setText(QStringLiteral("Su"));
    pane.QuickSearch();
    // Two characters against a minimum of three. The search is refused before it reaches the
    // history or any database, as the next two checks show.
    EXPECT_EQ(fMessages, (QStringList{QStringLiteral("Please enter at least 3 characters.")}));
    EXPECT_TRUE(pane.History().isEmpty());
    EXPECT_EQ(failing->Searches, 0);

    fMessages.clear();
    pane.SearchField()->setText(QStringLiteral("Summer"));
    pane.QuickSearch();
    EXPECT_EQ(fMessages, (QStringList{QStringLiteral("Error searching Broken: the server went away")}));
    // The library's result arrives although the search of "Broken" threw before it.
    EXPECT_EQ(Titles(pane.Playlist()), (QStringList{QStringLiteral("Summer Song")}));
    // A database that is still connecting is skipped silently: it is not searched, and the message
    // list above has no entry for it.
    EXPECT_EQ(connecting->Searches, 0);

    // One database only: the others are not asked.
    fMessages.clear();
    // Index 0 is "(All databases)", 1 is "Broken" and 2 is the library.
    pane.DatabaseBox()->setCurrentIndex(2);
    pane.QuickSearch();
    EXPECT_TRUE(fMessages.isEmpty());
    // Still the one call from the search over all databases, so the failing one was not asked
    // again.
    EXPECT_EQ(failing->Searches, 1);
    EXPECT_EQ(pane.Playlist()->GetCount(), 1);

    // The search text is data: quotes and SQL find nothing and harm nothing.
    pane.SearchField()->setText(QStringLiteral("x' OR '1'='1"));
    pane.QuickSearch();
    EXPECT_EQ(pane.Playlist()->GetCount(), 0);
    // A normal search right after the quoted text shows that the library's data and the connection
    // still work.
    pane.SearchField()->setText(QStringLiteral("Winter"));
    pane.QuickSearch();
    EXPECT_EQ(Titles(pane.Playlist()), (QStringList{QStringLiteral("Winter")}));
}

TEST_P(DatabasePanesTest, TheHistoryKeepsTwentyDistinctSearchesAndSurvivesARestart)
{
    Offer(&fLibrary.Connection());
    Connect();
    SetBrowserOption(QStringLiteral("SearchHistory"), true);
    SetBrowserOption(QStringLiteral("SearchAutoComplete"), true);
    // A term from the settings, not from the user's searches. It should appear in the completion
    // list but never enter the history.
    Instance()->GetConfig()->WriteString(QStringLiteral("gui"), QStringLiteral("SearchTerms"), QStringLiteral("Item0"),
                                         QStringLiteral("jingle"));
    const QString longText(300, u'q');
    {
        TDatabaseSearchBrowserForm pane(nullptr, QString(), nullptr, Instance());
        ASSERT_NE(pane.AutoComplete(), nullptr);
        const auto search = [&](const QString& iText) {
            pane.SearchField()->setText(iText);
            pane.QuickSearch();
        };
        search(QStringLiteral("jingle"));
        // The search for a term from the settings is not recorded, so the loop below starts from
        // an empty history.
        EXPECT_TRUE(pane.History().isEmpty());
        for (int index = 1; index <= 20; ++index)
            search(QStringLiteral("term %1").arg(index));
        // Repeating a term neither adds a second entry nor moves it to the end: "term 5" stays at
        // index 4.
        search(QStringLiteral("term 5"));
        ASSERT_EQ(pane.History().size(), 20);
        EXPECT_EQ(pane.History().first(), QStringLiteral("term 1"));
        EXPECT_EQ(pane.History().at(4), QStringLiteral("term 5"));
        // The twenty-first distinct term pushes out the oldest, so the list now runs from "term 2"
        // to "term 21".
        search(QStringLiteral("term 21"));
        EXPECT_EQ(pane.History().size(), 20);
        EXPECT_EQ(pane.History().first(), QStringLiteral("term 2"));
        EXPECT_EQ(pane.History().last(), QStringLiteral("term 21"));
        // This pushes out "term 2" as well, which is why the restarted pane further down begins
        // with "term 3".
        search(longText);
        EXPECT_EQ(pane.History().last(), longText.left(cMaxSearchHistoryLength));
        // Completion: the expanded terms, then the history.
        EXPECT_EQ(pane.AutoCompleteStrings().first(), QStringLiteral("jingle"));
        // One term from the settings plus the twenty of the history.
        EXPECT_EQ(pane.AutoCompleteStrings().size(), 21);
        EXPECT_EQ(pane.AutoCompleteSource()->Strings(), pane.AutoCompleteStrings());
    }
    // A hand-edited overlong history is cut when read.
    IConfiguration* config = Instance()->GetConfig();
    // The entries are numbered from Item0, so Item19 is the twentieth and newest one, stored
    // already shortened.
    EXPECT_EQ(config->ReadString(QStringLiteral("preferences"), QStringLiteral("SearchHistory"), QStringLiteral("Item19"),
                                 QString()),
              longText.left(cMaxSearchHistoryLength));
    config->WriteString(QStringLiteral("preferences"), QStringLiteral("SearchHistory"), QStringLiteral("Item20"),
                        QStringLiteral("beyond"));
    // Stands for the restart: the first pane is destroyed, so this one can know the history only
    // from the configuration.
    TDatabaseSearchBrowserForm again(nullptr, QString(), nullptr, Instance());
    ASSERT_EQ(again.History().size(), 20);
    EXPECT_EQ(again.History().first(), QStringLiteral("term 3"));
    // Item20 would be the twenty-first entry and is ignored when reading. The twenty before it
    // stay, so a surplus entry does not push out an older one.
    EXPECT_FALSE(again.History().contains(QStringLiteral("beyond")));
}

// Creates the whole suite once for SQLite and once for PostgreSQL; TTestEngineName supplies the
// suffix that tells the runs apart in the output.
INSTANTIATE_TEST_SUITE_P(Engines, DatabasePanesTest, ::testing::Values(cTestSQLite, cTestPostgreSQL),
                         TTestEngineName());

// A database that adds one category, then fails.
class TFailingTreeDatabase final : public TStubDatabase
{
public:
    using TStubDatabase::TStubDatabase;
    // Adds a node before it throws, so the tree has to cope with a node that is only partly
    // filled.
    void FillDatabaseTree(IDatabaseTree* iTree, quint32 iParent, const TDatabaseNodeData&) override
    {
        ++Fills;
        iTree->AddNode(iParent, this, 7, QStringLiteral("Partial"), true, 0, QString(), QString(), 0, nullptr);
        throw EMessage(QStringLiteral("the store went away"));
    }
    int Fills = 0;

private:
    ~TFailingTreeDatabase() override = default;
};

TEST(DatabaseTreeFailureTest, AFailingDatabaseIsReportedAndWhatItAddedStays)
{
    TTestProgram program;
    const TRef<TFailingTreeDatabase> database =
        MakeInstanceObject<TFailingTreeDatabase>(program.Instance(), QStringLiteral("Flaky"));
    dynamic_cast<TDatabaseList*>(program.Instance()->GetDatabases())->Add(database.Get());
    QStringList errors;
    // The handler belongs to the class and captures the local errors list, so it is removed at the
    // end of the test, before that list goes out of scope.
    TDatabaseTreeView::SetErrorHandler([&](const QString& iMessage) { errors << iMessage; });
    {
        // The block destroys the tree while the handler, the database and the program still exist.
        TDatabaseTreeView tree(nullptr, program.Instance(), nullptr);
        QTreeWidgetItem* node = tree.DatabaseNode(database.Get());
        ASSERT_NE(node, nullptr);
        tree.expandItem(node);
        // One expansion makes one attempt; the failure does not trigger another.
        EXPECT_EQ(database->Fills, 1);
        EXPECT_EQ(errors, (QStringList{QStringLiteral("the store went away")}));
        EXPECT_EQ(ChildCaptions(node), (QStringList{QStringLiteral("Partial")}));
        // The wait cursor is gone again.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The node the database left behind is a category that expands.
        EXPECT_EQ(node->child(0)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    }
    TDatabaseTreeView::SetErrorHandler({});
}

// ---- registration ----

TEST(DatabasePaneClassesTest, TheFormsModuleRegistersTheDatabaseThenTheClockPanes)
{
    // The rows are in the order in which the module declares its forms, because the comparison
    // below goes by position. A new pane needs its row at the matching place.
    const struct
    {
        const char* ID;
        const char* Description;
        TBrowserImage Image;
    } expected[] = {
        {"DatabaseBrowser", "Database", biDatabase},
        {"DatabasePlaylistBrowser", "Database Playlist", biFile},
        {"DatabaseSearchBrowser", "Database Search", biSearch},
        {"ClockBrowser", "Clock", biClock},
        {"LEDClockBrowser", "LED Clock", biClock},
        {"CommentViewerBrowser", "Comment Viewer", biFile},
    };
    QList<TClass> provided;
    // Walks the module's attributes in order and keeps the forms whose class is marked as a
    // browser pane. Other forms the module provides are passed over, so adding a plain dialog does
    // not affect this test.
    for (const TCustomAttribute* attribute : ClassOf<TDBFormsModule>()->Attributes())
        if (const auto* form = AttributeAs<ProvidesFormAttribute>(*attribute))
            if (FindClassAttribute<BrowserPaneAttribute>(form->FormClassType(), false))
                provided.append(form->FormClassType());
    // ASSERT because the loop uses the same index for both lists; with more panes than rows it
    // would read past the end of expected.
    ASSERT_EQ(provided.size(), int(std::size(expected)));
    for (int index = 0; index < provided.size(); ++index) {
        const TBaseInstanceFormClassConfig& config = TBaseInstanceForm::GetClassConfig(provided[index]);
        EXPECT_EQ(config.ID(), QString::fromLatin1(expected[index].ID));
        EXPECT_EQ(config.Description(), QString::fromLatin1(expected[index].Description));
    }
}

// ---- the completion source's enumerator ----

TEST(HistoryEnumStringTest, NextSkipResetAndCloneWalkTheCopiedStrings)
{
    const TRef<THistoryEnumString> source = MakeRef<THistoryEnumString>();
    QStringList strings{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    // The list is handed over by pointer and emptied right afterwards. The later reads succeed
    // only if Assign() took a copy.
    source->Assign(&strings);
    strings.clear();

    QString out[4];
    // Starts with a value that no call returns, so the check fails if Next() does not write the
    // count.
    unsigned long fetched = 99;
    // Two asked for and two delivered gives cOK; the position moves from 0 to 2.
    EXPECT_EQ(source->Next(2, out, &fetched), HistoryEnum::cOK);
    EXPECT_EQ(fetched, 2u);
    EXPECT_EQ(out[1], QStringLiteral("b"));
    // Taken at position 2, before the source moves on, so the two can be told apart later.
    const TRef<THistoryEnumString> clone = source->Clone();
    // Four asked for but only "c" is left: one string is delivered, the count says 1, and cFalse
    // reports the shortfall.
    EXPECT_EQ(source->Next(4, out, &fetched), HistoryEnum::cFalse);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[0], QStringLiteral("c"));
    // Without an output array the call fails, instead of reporting the end of the list with
    // cFalse.
    EXPECT_EQ(source->Next(1, nullptr, &fetched), HistoryEnum::cFail);

    // The clone stayed where the source was.
    EXPECT_EQ(clone->Index(), 2);
    // From 2 to 3, exactly the end of the three strings, which still counts as a full skip.
    EXPECT_EQ(clone->Skip(1), HistoryEnum::cOK);
    // Skipping past the end returns cFalse and leaves the position at 3, so the index never
    // exceeds the number of strings.
    EXPECT_EQ(clone->Skip(5), HistoryEnum::cFalse);
    EXPECT_EQ(clone->Index(), 3);
    clone->Reset();
    // The count pointer may be null, unlike the output array.
    EXPECT_EQ(clone->Next(1, out, nullptr), HistoryEnum::cOK);
    EXPECT_EQ(out[0], QStringLiteral("a"));
    // Null is a valid argument: it empties the list and sets the position back from 3 to 0.
    source->Assign(nullptr);
    EXPECT_TRUE(source->Strings().isEmpty());
    EXPECT_EQ(source->Index(), 0);
}

} // namespace
