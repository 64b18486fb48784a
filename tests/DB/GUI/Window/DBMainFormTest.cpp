// The database window over a facade whose requests are tables of the test:
// station groups, tabs, the Station menu and the caption; the settings
// section per database; the search box's minimum length; deleting items
// with a failing one and the file questions; removing from a folder; the
// remote commands with the user level's gating; the inbox count; and the
// storages the Synchronize menu offers or refuses.

#include "DB/Support/TestDBEnvironment.h"
#include "DB/GUI/Window/DBAdminDialogs.h"
#include "DB/GUI/Window/DBMainForm.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "DB/GUI/Window/DBPlaylistGeneration.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "DB/GUI/Forms/Exchange/DBPlaylistImportSelectFilesForm.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"

#include "DBWindowTestAccess.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/UpdateObject.h"
#include "DB/DBLibraryExporterIntf.h"
#include "Foundation/KestrovaAttributes.h"
#include "DB/DatabaseEnumerationTables.h"
#include "GUI/GUIEnumerationTables.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileTools.h"
#include "Foundation/ProgressIndicator.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"

#include <QElapsedTimer>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QSettings>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A test fills the tables of fAccess, opens a window over them with Open(), works the window
// through its methods, actions and hooks, and then compares what the access recorded, what the
// window said in fMessages and what went into fConfig. No dialog has to be answered by hand.
class DBMainFormTest : public ::testing::Test
{
protected:
    DBMainFormTest()
        : fConfig(MakeRef<TIniFileConfiguration>(fConfigFolder.path()))
    {
        RegisterDatabaseEnumerationTables();
        RegisterGUIEnumerationTables();
        // The inbox tests depend on this: with mp3 known as an audio extension, a.mp3 is counted
        // and notes.txt is not.
        fEnvironment.Instance().GetFactory()->RegisterAudioFileExtension(QStringLiteral("mp3"));
        // The import settings make their encoder settings, as the audio
        // module provides them in the program.
        fEnvironment.Instance().GetFactory()->RegisterClass(
            IFileEncoderSettings::InterfaceID(), TInstanceObject::CreateAdapter(ClassOf<TTestFileEncoderSettings>()), 0);
        fEnvironment.Instance().SetConfig(fConfig.Get());
        fAttributes = MakeInstanceObject<TStandardAttributeList>(&fEnvironment.Instance(), true);
        fEnvironment.Instance().SetStandardAttributes(fAttributes.Get());
        fAccess = MakeInstanceObject<TWindowTestAccess>(&fEnvironment.Instance());
        // A single station is the plain case, in which the window hides its station menu and tabs.
        // Tests about stations replace this list before they open a window.
        fAccess->Stations = {{QStringLiteral("1"), QStringLiteral("Music")}};
    }
    ~DBMainFormTest() override
    {
        // The body runs before any member is destroyed, so the instance has let go of the
        // configuration and the attributes by the time the fixture's references to them end.
        fEnvironment.Instance().SetConfig(nullptr);
        fEnvironment.Instance().SetStandardAttributes(nullptr);
    }

    // Without an access of its own a test gets the fixture's. The hooks are set only after the
    // constructor has run, so fMessages holds what the window says from then on. Questions are
    // answered with yes unless the test replaces AskYesNo. Destroying the returned window is what
    // stores its settings, so tests end its scope before they read the configuration.
    std::unique_ptr<TDBMainForm> Open(TWindowTestAccess* iAccess = nullptr)
    {
        auto form = std::make_unique<TDBMainForm>(nullptr, &fEnvironment.Instance(), iAccess ? iAccess : fAccess.Get());
        form->Hooks.ShowMessage = [this](const QString& iText) { fMessages << iText; };
        form->Hooks.AskYesNo = [](const QString&) { return true; };
        return form;
    }
    // Rows of the item list with the IDs; all selected.
    static void ShowRows(TDBMainForm& iForm, const QStringList& iIDs)
    {
        const TRef<IPersistentArray> rows = CreatePersistentArray();
        for (const QString& id : iIDs) {
            const TRef<IPersistentObject> row = rows->AddObject();
            row->SetString(QStringLiteral("DatabaseID"), id);
            row->SetString(QStringLiteral("Title"), QStringLiteral("Title ") + id);
        }
        iForm.ItemList()->AppendRows(*rows);
        // The commands under test act on the selected rows, so selecting all makes every given ID
        // part of the next delete, duplicate or replace.
        iForm.ItemList()->selectAll();
    }
    static QStringList Tabs(const QTabBar* iBar)
    {
        QStringList tabs;
        for (int index = 0; index < iBar->count(); ++index)
            tabs << iBar->tabText(index);
        return tabs;
    }
    // Gives the access a file item to find under the ID. The returned reference is to the same
    // item as the one in the table, so a test can still change its filename afterwards and the
    // window will load the changed item.
    TRef<IPlaylistItem> FileItem(const QString& iID)
    {
        const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("File"));
        item->AsFile()->SetFilename(QStringLiteral("/music/%1.mp3").arg(iID));
        item->SetDatabaseID(iID);
        fAccess->Items.insert(iID, item);
        return item;
    }

    TItemTestEnvironment fEnvironment;
    QTemporaryDir fConfigFolder;
    TRef<IConfiguration> fConfig;
    TRef<TStandardAttributeList> fAttributes;
    TRef<TWindowTestAccess> fAccess;
    QStringList fMessages;
};

} // namespace

TEST_F(DBMainFormTest, ThePlaylistTabsImportMenuOpensThePlaylistContentsImport)
{
    const auto form = Open();
    QStringList titles;
    // Called in place of running the dialog, with the dialog already built. That allows the check
    // that asking for an importer too early throws with a message meant for the user.
    // ADD_FAILURE() throws nothing, so the catch block cannot hide it.
    form->Hooks.PlaylistContentsImport.RunSelectFiles = [&](TDBPlaylistImportSelectFilesForm& iDialog) {
        titles << iDialog.windowTitle();
        // No file and so no format chosen yet.
        try {
            iDialog.GetImporter();
            ADD_FAILURE() << "an importer without a chosen format";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Invalid file format."));
        }
        return int(QDialog::Rejected);
    };
    QMenu* menu = form->PlaylistPage()->ImportMenu();
    ASSERT_TRUE(menu);
    QAction* contents = nullptr;
    // The entry is looked for by its caption, not by its place, so other entries may be added
    // around it. The assertion after the loop guards the trigger() call against a null action.
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Playlist Contents..."))
            contents = action;
    ASSERT_TRUE(contents);
    contents->trigger();
    EXPECT_EQ(titles, QStringList{QStringLiteral("Import Playlist Contents")});
    // Rejecting the dialog is a normal way out and must not produce a message.
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
}

TEST_F(DBMainFormTest, StationGroupsTabsMenuAndCaption)
{
    {
        const auto form = Open();
        // With one station there is nothing to switch, so menu and tabs are hidden. The window is
        // not shown in this test, which is why isVisibleTo() is used: it tells whether a widget
        // would be visible if the window were.
        EXPECT_FALSE(form->StationMenu()->menuAction()->isVisible());
        EXPECT_FALSE(form->StationTabs()->isVisibleTo(form.get()));
        EXPECT_FALSE(form->GroupTabs()->isVisibleTo(form.get()));
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Test - KestrovaDB - Library DB1"));
    }
    // The part before the backslash is the group and the rest is the name on the tab. Music has no
    // group, so it appears only under "All", and the group tabs are "All" and "News".
    fAccess->Stations = {{QStringLiteral("1"), QStringLiteral("News\\North")},
                         {QStringLiteral("2"), QStringLiteral("News\\South")},
                         {QStringLiteral("3"), QStringLiteral("Music")}};
    const auto form = Open();
    EXPECT_TRUE(form->StationMenu()->menuAction()->isVisible());
    EXPECT_EQ(Tabs(form->GroupTabs()), (QStringList{"All", "News"}));
    EXPECT_TRUE(form->GroupTabs()->isVisibleTo(form.get()));
    EXPECT_EQ(Tabs(form->StationTabs()).size(), 3);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Test - KestrovaDB - Library DB1 - News\\North"));
    // The group only filters the station tabs, which then drop the "News" prefix. The station in
    // use stays 1 until a station tab is chosen.
    form->GroupTabs()->setCurrentIndex(1);
    EXPECT_EQ(Tabs(form->StationTabs()), (QStringList{"North", "South"}));
    EXPECT_EQ(form->CurrentStation(), QStringLiteral("1")) << "choosing a group does not switch";
    // The index counts within the filtered tabs: in "News" the tab at 1 is South, which is station
    // 2.
    form->StationTabs()->setCurrentIndex(1);
    EXPECT_EQ(form->CurrentStation(), QStringLiteral("2"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Test - KestrovaDB - Library DB1 - News\\South"));
    // A station outside the group brings back "All".
    form->SwitchStation(QStringLiteral("3"));
    EXPECT_EQ(form->GroupTabs()->currentIndex(), 0);
    EXPECT_EQ(form->StationTabs()->currentIndex(), 2);
    // An action carries its station's position in the list, not its ID: station "3" is the third
    // entry, hence 2. Starting from -1 makes the check fail if no entry is checked.
    int checked = -1;
    for (QAction* action : form->StationMenu()->actions())
        if (action->isChecked())
            checked = action->data().toInt();
    EXPECT_EQ(checked, 2);
}

TEST_F(DBMainFormTest, EachDatabaseKeepsItsOwnSettingsSection)
{
    {
        // The mode is stored when the window goes at the end of this block. The second window,
        // over DB2, must not see it and starts with the default.
        const auto form = Open();
        form->SetFilterMode(fmFilter);
    }
    const TRef<TWindowTestAccess> other = MakeInstanceObject<TWindowTestAccess>(&fEnvironment.Instance());
    other->DatabaseID = QStringLiteral("DB2");
    other->Stations = fAccess->Stations;
    {
        const auto form = Open(other.Get());
        EXPECT_EQ(form->PreferencesSection(), QStringLiteral("DBMain DB2"));
        EXPECT_EQ(form->FilterMode(), fmSearch);
    }
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("preferences"), QStringLiteral("DBMain DB1"), QStringLiteral("FilterMode"), {}),
              QStringLiteral("Filter"));
    // The DB2 window never had its mode set, yet its section holds "Search": a closing window
    // writes its current mode, changed or not.
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("preferences"), QStringLiteral("DBMain DB2"), QStringLiteral("FilterMode"), {}),
              QStringLiteral("Search"));
    const auto again = Open();
    EXPECT_EQ(again->FilterMode(), fmFilter);
}

TEST_F(DBMainFormTest, ASearchShorterThanMinCharsOnlyTellsTheMinimum)
{
    // Three is the limit itself: "ab" is refused, and "abc", which has exactly three characters,
    // goes through.
    fConfig->WriteInteger(QStringLiteral("gui"), QStringLiteral("DatabaseSearch"), QStringLiteral("MinChars"), 3);
    const auto form = Open();
    ShowRows(*form, {"1", "2"});
    form->SearchBox()->setText(QStringLiteral("ab"));
    // The number is noted here and compared later, so requests made before the search do not
    // disturb the check. The refused search must leave both this number and the two listed rows as
    // they are.
    const int requests = int(fAccess->Requests.size());
    form->SearchEnter();
    EXPECT_EQ(fMessages, QStringList{"Please enter at least 3 characters."});
    EXPECT_EQ(form->ItemList()->RowCount(), 2);
    EXPECT_EQ(fAccess->Requests.size(), requests);
    form->SearchBox()->setText(QStringLiteral("abc"));
    form->SearchEnter();
    EXPECT_GT(fAccess->Requests.size(), requests);
    EXPECT_TRUE(fAccess->Requests.last().startsWith(QStringLiteral("GET /items"))) << fAccess->Requests.last().toStdString();
}

TEST_F(DBMainFormTest, DeletingItemsRetriesIgnoresAndAsksAboutFiles)
{
    // Files 1 to 3 lie in the one storage, and file 4 belongs to the server of another database.
    // That makes three outcomes possible after the items are gone: a file that cannot be deleted,
    // files that can, and a file the window must leave alone.
    fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, QStringLiteral("/music/"), {}, {}}};
    fAccess->ItemFiles = {{QStringLiteral("1"), QStringLiteral("/music/1.mp3")},
                          {QStringLiteral("2"), QStringLiteral("/music/2.mp3")},
                          {QStringLiteral("3"), QStringLiteral("/music/3.mp3")},
                          {QStringLiteral("4"), QStringLiteral("dbserver:OTHER:1:4.mp3")}};
    fAccess->FailingDeletes = {QStringLiteral("2")};
    fAccess->FailingFiles = {QStringLiteral("/music/1.mp3")};
    const auto form = Open();
    // The second fails twice in a row: retry once, then ignore.
    QStringList answers;
    int failures = 0;
    form->Hooks.AskAbortRetryIgnore = [&](const QString& iMessage) {
        answers << iMessage;
        // The first failure puts item 2 back among the failing ones, so the retry fails too. The
        // second answer, ignore, leaves item 2 in the list and goes on with 3. The deleted items
        // are therefore 1, 3 and 4, after two equal messages.
        if (failures++ == 0) {
            fAccess->FailingDeletes.insert(QStringLiteral("2"));
            return ariRetry;
        }
        return ariIgnore;
    };
    QStringList asked;
    form->Hooks.AskDeleteFile = [&asked](const QString& iFile) {
        asked << iFile;
        // Given for file 1, this answer covers file 3 as well, so the question is asked once.
        // Deleting file 1 then fails with a message, and that does not stop file 3 from being
        // deleted.
        return 1; // Yes to All
    };
    ShowRows(*form, {"1", "2", "3", "4"});
    form->DeleteSelectedItems();
    EXPECT_EQ(fAccess->Deleted, (QStringList{"1", "3", "4"}));
    EXPECT_EQ(answers, (QStringList{"Error deleting item 2: locked", "Error deleting item 2: locked"}));
    EXPECT_EQ(form->ItemList()->GetAllIDs(), QStringList{"2"});
    EXPECT_EQ(asked, QStringList{"/music/1.mp3"}) << "asked once; another database's file not at all";
    EXPECT_EQ(fMessages, QStringList{"cannot delete /music/1.mp3"});
    EXPECT_EQ(fAccess->DeletedFiles, QStringList{"/music/3.mp3"});
}

TEST_F(DBMainFormTest, WithoutTheDeleteFilesRightNoFileIsTouched)
{
    // Without general permissions the item itself can still be deleted. Only its file is out of
    // reach, and the user is not even asked about it.
    fAccess->Permissions->SetGeneralPermissions({});
    fAccess->ItemFiles = {{QStringLiteral("1"), QStringLiteral("/music/1.mp3")}};
    const auto form = Open();
    form->Hooks.AskDeleteFile = [](const QString&) {
        ADD_FAILURE() << "asked";
        return 0;
    };
    ShowRows(*form, {"1"});
    form->DeleteSelectedItems();
    EXPECT_EQ(fAccess->Deleted, QStringList{"1"});
    EXPECT_TRUE(fAccess->DeletedFiles.isEmpty());
}

TEST_F(DBMainFormTest, RemoteEditOpensTheDialogOnceWithTheUserLevelsGating)
{
    FileItem(QStringLiteral("7"));
    // The level is set before the window opens. At DJ level an item can still be looked at, so the
    // command opens the dialog but makes it read-only.
    fAccess->Permissions->SetUserLevel(dbulDJ);
    const auto form = Open();
    form->ExecuteCommand(QStringLiteral("DB EDIT 7"));
    ASSERT_EQ(form->EditItemForms().size(), 1);
    TEditPlaylistItemForm* dialog = form->EditItemForms().first();
    EXPECT_TRUE(dialog->ReadOnly()) << "below manager the dialog is read-only";
    // Minimised so that the second command has something visible to do: it must find the dialog
    // already open for item 7 and restore it instead of opening another.
    dialog->showMinimized();
    form->ExecuteCommand(QStringLiteral("DB EDIT 7"));
    ASSERT_EQ(form->EditItemForms().size(), 1) << "the open dialog is brought back";
    EXPECT_FALSE(dialog->windowState() & Qt::WindowMinimized);
    // Anything after the ID, or an unknown one, opens nothing.
    form->ExecuteCommand(QStringLiteral("DB EDIT 7 8"));
    form->ExecuteCommand(QStringLiteral("DB EDIT 99"));
    // Both commands leave the number of dialogs at one, but they differ in what they say: the
    // malformed one is dropped silently, while the unknown ID gives the single message checked
    // next.
    EXPECT_EQ(form->EditItemForms().size(), 1);
    EXPECT_EQ(fMessages, QStringList{"Error loading item: Item not found: 99"});
    // "VT OPEN" acts only on the active window.
    int voiceTracks = 0;
    form->Hooks.RunVoiceTrack = [&voiceTracks] { ++voiceTracks; };
    // The window has not been shown and so is not the active one, which is why the hook must not
    // run.
    form->ExecuteCommand(QStringLiteral("VT OPEN"));
    EXPECT_EQ(voiceTracks, 0);
}

TEST_F(DBMainFormTest, TheInboxCountsAudioFilesForManagersOnly)
{
    QTemporaryDir inbox;
    // Two files count: a.mp3 and, because subfolders are searched, sub/b.mp3. The text file does
    // not.
    WriteFileBytes(inbox.path() + QStringLiteral("/a.mp3"), "x");
    QDir().mkpath(inbox.path() + QStringLiteral("/sub"));
    WriteFileBytes(inbox.path() + QStringLiteral("/sub/b.mp3"), "x");
    WriteFileBytes(inbox.path() + QStringLiteral("/notes.txt"), "x");
    fAccess->Inbox = inbox.path();
    {
        const auto form = Open();
        EXPECT_TRUE(form->InboxAction()->isEnabled());
        EXPECT_EQ(form->InboxAction()->text(), QStringLiteral("Inbox (2)"));
    }
    // At this level the action is disabled and its caption carries no number, although the same
    // two files are still in the inbox.
    fAccess->Permissions->SetUserLevel(dbulFolderManager);
    const auto form = Open();
    EXPECT_FALSE(form->InboxAction()->isEnabled());
    EXPECT_EQ(form->InboxAction()->text(), QStringLiteral("Inbox"));
}

TEST_F(DBMainFormTest, SynchronizeOffersLocalStoragesAndRefusesOthers)
{
    QTemporaryDir storage;
    // The first storage's path ends with a slash, which the menu caption leaves out. The second
    // has no directory behind it, so its entry shows the name alone and is disabled.
    fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, storage.path() + u'/', {}, {}},
                         TDBStorageInfo{QStringLiteral("2"), QStringLiteral("Remote"), {}, QStringLiteral("dbserver:X:2:"), {}, {}}};
    const auto form = Open();
    form->FillSynchronizeMenu();
    const QList<QAction*> entries = form->SynchronizeMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Main - ") + storage.path());
    EXPECT_TRUE(entries[0]->isEnabled());
    EXPECT_EQ(entries[1]->text(), QStringLiteral("Remote"));
    EXPECT_FALSE(entries[1]->isEnabled());
    // Called directly, because the disabled menu entry could not be triggered. OpenSyncForm() has
    // to check the storage itself and refuse it with a message, without leaving a form behind.
    form->OpenSyncForm(fAccess->Storages[1]);
    EXPECT_EQ(fMessages, QStringList{"The storage Remote is not a directory and cannot be synchronized."});
    EXPECT_TRUE(form->SyncForms().isEmpty());
    form->OpenSyncForm(fAccess->Storages[0]);
    form->OpenSyncForm(fAccess->Storages[0]);
    EXPECT_EQ(form->SyncForms().size(), 1) << "one window per storage";

    // Filling the menu again replaces the entries. If it appended, the two old ones would still be
    // there next to "No storages".
    fAccess->Storages.clear();
    form->FillSynchronizeMenu();
    ASSERT_EQ(form->SynchronizeMenu()->actions().size(), 1);
    EXPECT_EQ(form->SynchronizeMenu()->actions()[0]->text(), QStringLiteral("No storages"));
}

TEST_F(DBMainFormTest, StatusTextCountsRowsAndTheProgressTakesItsPlace)
{
    EXPECT_EQ(DBLibraryStatusText(5, 0, 0), QStringLiteral("5 items"));
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. With nothing selected, as in the line
    // before, the selection and its duration are left out.
    EXPECT_EQ(DBLibraryStatusText(5, 2, 3725), QStringLiteral("5 items, 2 items selected, 01:02:05"));
    const auto form = Open();
    ShowRows(*form, {"1", "2", "3"});
    // ShowRows() leaves all rows selected, and the text would then name the selection too.
    form->ItemList()->clearSelection();
    form->UpdateStatusText();
    EXPECT_EQ(form->StatusLabel()->text(), QStringLiteral("3 items"));
    {
        const TRef<IProgressIndicator> progress = form->CreateProgressIndicator(QStringLiteral("Loading..."), false, acAlways);
        // The returned access is dropped at once, yet the title stays and the window remains
        // disabled. It is the indicator's lifetime that counts, and the end of this block restores
        // both.
        progress->StartProgress();
        EXPECT_EQ(form->StatusLabel()->text(), QStringLiteral("Loading..."));
        EXPECT_FALSE(form->isEnabled());
    }
    EXPECT_EQ(form->StatusLabel()->text(), QStringLiteral("3 items"));
    EXPECT_TRUE(form->isEnabled());
}

TEST_F(DBMainFormTest, ThePlaylistTabsStatusTextCountsTheHourAndItsSelection)
{
    const struct
    {
        int Count;
        double Seconds;
        int SelectedCount;
        double SelectedSeconds;
        const char* Text;
    } cases[] = {{0, 0, 0, 0, "0 items, total 00:00:00"},
                 {4, 3725, 0, 0, "4 items, total 01:02:05"},
                 {4, 3725, 1, 59.6, "1 items selected, 00:01:00, total 01:02:05"}};
    for (const auto& c : cases)
        EXPECT_EQ(DBPlaylistStatusText(c.Count, c.Seconds, c.SelectedCount, c.SelectedSeconds).toStdString(), c.Text);

    const auto form = Open();
    ShowRows(*form, {"1", "2", "3"});
    form->ItemList()->clearSelection();
    TDBPlaylistPage* page = form->PlaylistPage();
    // Breaks of 60 and 30 seconds make 90, which the label shows as 00:01:30.
    for (const double duration : {60.0, 30.0}) {
        const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("Break"));
        item->SetDuration(duration);
        page->Editor().Content()->Add(item.Get());
    }
    page->Grid()->SyncNodes();
    page->Grid()->clearSelection();
    // From here on UpdateStatusText() is not called: changing the page and changing the grid's
    // selection must each update the label on their own. Going back to the first page brings back
    // the library's count.
    form->Pages()->setCurrentWidget(page);
    EXPECT_EQ(form->StatusLabel()->text().toStdString(), "2 items, total 00:01:30");
    page->Grid()->selectAll();
    EXPECT_EQ(form->StatusLabel()->text().toStdString(), "2 items selected, 00:01:30, total 00:01:30");
    form->Pages()->setCurrentIndex(0);
    EXPECT_EQ(form->StatusLabel()->text().toStdString(), "3 items");
}

TEST_F(DBMainFormTest, EscapeKeepsTheWindowAndClosingOrTheSessionsEndClosesIt)
{
    const auto form = Open();
    form->show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &escape);
    EXPECT_TRUE(form->isVisible());
    // Closing hides the window but must not delete it: the test shows it again, and the unique
    // pointer still owns it.
    form->close();
    EXPECT_FALSE(form->isVisible());
    form->show();
    form->EndSession();
    // Its request to end the event loop finds none running here.
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    // The flag stays set after the window has closed, so code that runs later can still tell the
    // end of the session from an ordinary close.
    EXPECT_TRUE(form->EndingSession());
}

TEST_F(DBMainFormTest, AnInboxImportDeletesOnlyTheSourcesThatWentIn)
{
    QTemporaryDir inbox;
    for (const char* name : {"good.mp3", "bad.mp3", "sub/also.mp3"}) {
        // Makes the folder of each file first, which matters for sub/also.mp3.
        QDir().mkpath(QFileInfo(inbox.filePath(QString::fromLatin1(name))).path());
        WriteFileBytes(inbox.filePath(QString::fromLatin1(name)), "x");
    }
    fAccess->Inbox = inbox.path();
    // Names the storage that imports go to; it must be the ID of an entry in the list of storages.
    fAccess->Global = {{QStringLiteral("ImportStorage"), QStringLiteral("1")}};
    fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, inbox.path() + "/s/", {}, {}}};
    const auto form = Open();
    ASSERT_EQ(form->InboxCount(), 3);
    // The import dialog counts as confirmed and the progress is a dummy, so ImportInbox() runs
    // through without a window.
    form->Hooks.Import.RunDialog = [](TDBImportFilesForm&) { return true; };
    form->Hooks.Import.CreateProgress = [](QWidget*, const QString&) -> TRef<IProgressIndicator> {
        return MakeRef<TDummyProgressIndicator>();
    };
    form->ImportInbox();
    // Of the three files bad.mp3 fails. The other two are uploaded and only then removed from the
    // inbox, including the one in the subfolder, and the caption is brought up to date to count
    // the file left.
    EXPECT_EQ(fAccess->Uploads.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(inbox.filePath(QStringLiteral("good.mp3"))));
    EXPECT_FALSE(QFileInfo::exists(inbox.filePath(QStringLiteral("sub/also.mp3"))));
    EXPECT_TRUE(QFileInfo::exists(inbox.filePath(QStringLiteral("bad.mp3")))) << "a failed import keeps its source";
    EXPECT_EQ(form->InboxAction()->text(), QStringLiteral("Inbox (1)"));

    // With the last file gone the import has nothing to offer and tells the folder it looked in.
    QFile::remove(inbox.filePath(QStringLiteral("bad.mp3")));
    form->ImportInbox();
    EXPECT_EQ(fMessages.last(), QStringLiteral("There are no new audio files in your inbox folder (%1).").arg(inbox.path()));
}

TEST_F(DBMainFormTest, ServerFilesOfThisDatabaseAreMatchedByItsIDAsText)
{
    // "." in the ID matches only itself; the storage ID ends at the first colon.
    fAccess->DatabaseID = QStringLiteral("DB.1");
    // Read as a pattern, the "." of DB.1 would also match the X of DBX1 and item 2's file would be
    // taken for one of this database. In the first name the storage ID is 2, and everything after
    // its colon is the file's name, even though that contains another colon.
    fAccess->ItemFiles = {{QStringLiteral("1"), QStringLiteral("dbserver:DB.1:2:Live: part 1.mp3")},
                          {QStringLiteral("2"), QStringLiteral("dbserver:DBX1:2:other.mp3")}};
    const auto form = Open();
    QStringList asked;
    form->Hooks.AskDeleteFile = [&asked](const QString& iFile) {
        asked << iFile;
        // Yes for this one file. Only the question uses the short name; deleting needs the server,
        // database and storage in front of it.
        return 0;
    };
    ShowRows(*form, {"1", "2"});
    form->DeleteSelectedItems();
    EXPECT_EQ(asked, QStringList{"Live: part 1.mp3"});
    EXPECT_EQ(fAccess->DeletedFiles, QStringList{"dbserver:DB.1:2:Live: part 1.mp3"}) << "the full name goes to the access";
}

TEST_F(DBMainFormTest, PreviewControlsWithoutAPlayingItem)
{
    const auto form = Open();
    // Starting without a selection is not an error: no control is made and no message appears.
    form->PreviewStart();
    EXPECT_EQ(form->PreviewControl(), nullptr) << "nothing selected";
    EXPECT_TRUE(fMessages.isEmpty());
    EXPECT_FALSE(form->PreviewPosition()->isEnabled());
    EXPECT_FALSE(form->PreviewStopButton()->isEnabled());
    // The stop button shows the state as well as offering the command, so with nothing playing it
    // is checked and disabled at the same time.
    EXPECT_TRUE(form->PreviewStopButton()->isChecked());
    EXPECT_EQ(form->PreviewTime()->text(), QStringLiteral("---"));
}

TEST_F(DBMainFormTest, NewItemsOfferDatabaseClassesAndSavingAddsThemToTheList)
{
    const auto form = Open();
    QStringList offered;
    TRef<IFactoryClass> dummy;
    TRef<IFactoryClass> stream;
    // The classes are found by their IDs, so the order in which they are offered does not matter.
    // The assertion after the loop lists what was offered if one of the two is not among them.
    for (const TRef<IFactoryClass>& cls : form->NewItemClasses()) {
        offered << cls->GetClassID();
        if (cls->GetClassID() == QLatin1String("Dummy"))
            dummy = cls;
        if (cls->GetClassID() == QLatin1String("Stream"))
            stream = cls;
    }
    ASSERT_TRUE(dummy && stream) << offered.join(u',').toStdString();
    // A stream item asks for its URL first; Cancel opens nothing.
    form->Hooks.AskStreamURL = [](TInputQueryHistoryForm&) { return int(QDialog::Rejected); };
    form->NewItem(stream.Get());
    EXPECT_TRUE(form->EditItemForms().isEmpty());

    form->NewItem(dummy.Get());
    ASSERT_EQ(form->EditItemForms().size(), 1);
    TEditPlaylistItemForm* dialog = form->EditItemForms().first();
    EXPECT_TRUE(dialog->IsNew());
    EXPECT_FALSE(dialog->ReadOnly());
    dialog->Item()->SetTitle(QStringLiteral("Jingle"));
    // The dialog's save callback can veto closing through this reference. It starts as true and
    // must still be true after a save that worked.
    bool canClose = true;
    dialog->OnSave(dialog, canClose);
    EXPECT_TRUE(canClose);
    // The record holds the database's unique ID after the title, so the window has put the new
    // item into this database before adding it.
    EXPECT_EQ(fAccess->Added, QStringList{QStringLiteral("Jingle#") + fAccess->GetDatabaseUniqueID() + u'@'});
    EXPECT_TRUE(fAccess->Updated.isEmpty()) << "a new item is added, not updated";
    // The ID comes from the access when the item is added. The list shows the new row without a
    // new search.
    EXPECT_EQ(form->ItemList()->GetAllIDs(), QStringList{"101"});
}

TEST_F(DBMainFormTest, AFileOnARemoteServerOpensANewItemForItsURL)
{
    const auto form = Open();
    QString answer;
    // The hook reads the variable by reference, so changing the answer changes what the next
    // trigger gets.
    form->Hooks.AskRemoteFileURL = [&answer] { return answer; };
    // trigger() does nothing on a disabled action, so without this the first check would pass for
    // the wrong reason.
    form->AddRemoteFileAction()->setEnabled(true);
    form->AddRemoteFileAction()->trigger();
    EXPECT_TRUE(form->EditItemForms().isEmpty()) << "an empty answer";
    answer = QStringLiteral("http://media.example/news.mp3");
    form->AddRemoteFileAction()->trigger();
    ASSERT_EQ(form->EditItemForms().size(), 1);
    TEditPlaylistItemForm* dialog = form->EditItemForms().first();
    EXPECT_TRUE(dialog->IsNew());
    // An assertion, not an expectation, because the next line uses the file interface and would
    // fail on a null one.
    ASSERT_TRUE(dialog->Item()->AsFile());
    EXPECT_EQ(dialog->Item()->AsFile()->GetFilename(), answer);
}

TEST_F(DBMainFormTest, DuplicatingCopiesAllButLocalAndServerFiles)
{
    struct TCase
    {
        const char* Class;
        const char* Filename;
        const char* Added; // empty: refused with the message
    };
    // What decides is where the file lies. A local path and a file on the database server are
    // refused, while a URL can be shared by two items, and a dummy has no file at all.
    const TCase cases[] = {
        {"File", "/music/1.mp3", ""},
        {"File", "dbserver:DB1:1:1.mp3", ""},
        {"File", "http://media.example/1.mp3", "1.mp3@"},
        {"Dummy", "", "Title 1#@"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Filename);
        fAccess->Added.clear();
        fMessages.clear();
        const TRef<IPlaylistItem> item = fEnvironment.Create(QString::fromLatin1(c.Class));
        // The query gives null for the dummy, which has no filename to set.
        if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item.Get()))
            file->SetFilename(QString::fromLatin1(c.Filename));
        item->SetTitle(QStringLiteral("Title 1"));
        item->SetDatabase(QStringLiteral("DB1"));
        item->SetDatabaseID(QStringLiteral("1"));
        fAccess->Items.insert(QStringLiteral("1"), item);
        const auto form = Open();
        ShowRows(*form, {"1"});
        // The window assigns this callback to the list. Calling it does what the list's own
        // command does.
        ASSERT_TRUE(form->ItemList()->OnDuplicateItem);
        form->ItemList()->OnDuplicateItem(form->ItemList());
        if (*c.Added) {
            EXPECT_EQ(fAccess->Added, QStringList{QString::fromLatin1(c.Added)});
            EXPECT_TRUE(fMessages.isEmpty());
            // The item is the one in the access's table. If the window cleared the ID on it
            // instead of on a copy, the original would lose its place in the database.
            EXPECT_EQ(item->GetDatabaseID(), QStringLiteral("1")) << "the original keeps its ID";
        } else {
            EXPECT_TRUE(fAccess->Added.isEmpty());
            EXPECT_EQ(fMessages, QStringList{"File items cannot be duplicated."});
        }
    }
}

TEST_F(DBMainFormTest, TheDoubleClickModeChoosesBetweenTheDialogAndThePreviewAndIsKept)
{
    FileItem(QStringLiteral("7"));
    {
        const auto form = Open();
        // The window has three modes here: the dialog, the preview and inserting into the
        // playlist, in the order of the buttons.
        ASSERT_EQ(form->ClickModeButtons().size(), 3);
        EXPECT_EQ(form->DoubleClickMode(), QStringLiteral("Edit"));
        EXPECT_TRUE(form->ClickModeButtons()[0]->isChecked());
        ShowRows(*form, {"7"});
        // The first mode opens the dialog for the selected row. The count of one stays the measure
        // for the other two modes, which must not add to it.
        form->ItemDoubleClicked();
        EXPECT_EQ(form->EditItemForms().size(), 1);
        form->ClickModeButtons()[1]->click();
        EXPECT_EQ(form->DoubleClickMode(), QStringLiteral("PFL"));
        EXPECT_FALSE(form->ClickModeButtons()[0]->isChecked());
        form->ItemDoubleClicked();
        EXPECT_EQ(form->EditItemForms().size(), 1) << "the preview mode opens no dialog";
        // The Playlist tab's hour takes copies (the tab's own tests check them).
        form->ClickModeButtons()[2]->click();
        EXPECT_EQ(form->DoubleClickMode(), QStringLiteral("InsertPlaylist"));
        EXPECT_EQ(form->ClickModeButtons()[2]->toolTip(), QStringLiteral("Double-clicking an item inserts it into playlist"));
        form->ItemDoubleClicked();
        EXPECT_EQ(form->EditItemForms().size(), 1) << "the insert mode opens no dialog";
        // Back to the preview before the window goes, as the mode in use at that moment is the one
        // stored. It is not the default, so the next window can only have it from the
        // configuration.
        form->ClickModeButtons()[1]->click();
    }
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("preferences"), QStringLiteral("DBMain DB1"),
                                  QStringLiteral("DoubleClickMode"), {}),
              QStringLiteral("PFL"));
    {
        const auto form = Open();
        EXPECT_EQ(form->DoubleClickMode(), QStringLiteral("PFL"));
        EXPECT_TRUE(form->ClickModeButtons()[1]->isChecked());
    }
    // An unknown stored mode falls back to the dialog.
    fConfig->WriteString(QStringLiteral("preferences"), QStringLiteral("DBMain DB1"), QStringLiteral("DoubleClickMode"),
                         QStringLiteral("Explode"));
    // A value no button stands for must not leave the window without a mode.
    EXPECT_EQ(Open()->DoubleClickMode(), QStringLiteral("Edit"));
}

TEST_F(DBMainFormTest, TheAdvancedSearchIsOneModelessWindowWhoseSearchFillsTheList)
{
    const auto form = Open();
    form->ShowAdvancedSearch();
    TAdvancedDatabaseSearchForm* search = form->AdvancedSearchForm();
    ASSERT_TRUE(search);
    EXPECT_FALSE(search->isModal());
    // The second call brings back the same form, which the comparison of the pointers shows.
    form->ShowAdvancedSearch();
    EXPECT_EQ(form->AdvancedSearchForm(), search);
    const int requests = int(fAccess->Requests.size());
    // The main window assigns this callback to the search form, so calling it has the effect of
    // starting the search there. The results are requested in the same way as for the search box.
    ASSERT_TRUE(search->OnSearch);
    search->OnSearch(search);
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
    ASSERT_GT(fAccess->Requests.size(), requests);
    EXPECT_TRUE(fAccess->Requests.last().startsWith(QStringLiteral("GET /items"))) << fAccess->Requests.last().toStdString();
}

namespace {

// A file that cannot be opened gives a text of its own, so a failed comparison tells a file that
// is gone from an empty one.
QByteArray ReadBack(const QString& iFilename)
{
    QFile file(iFilename);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST_F(DBMainFormTest, ADummyTakesAStoredFileOrUploadsAndOffersToDeleteTheOriginal)
{
    QTemporaryDir storage;
    QTemporaryDir outside;
    // The two files differ only in where they lie: take.mp3 is inside the storage, upload.mp3 is
    // outside it. That alone decides between writing the path into the item and uploading the
    // file.
    const QString stored = storage.filePath(QStringLiteral("take.mp3"));
    const QString local = outside.filePath(QStringLiteral("upload.mp3"));
    WriteFileBytes(stored, "x");
    WriteFileBytes(local, "x");
    fAccess->Global = {{QStringLiteral("ImportStorage"), QStringLiteral("1")}};
    fAccess->Storages = {TDBStorageInfo{QStringLiteral("1"), QStringLiteral("Main"), {}, storage.path() + u'/', {}, {}}};
    const TRef<IPlaylistItem> dummy = fEnvironment.Create(QStringLiteral("Dummy"));
    dummy->SetDatabaseID(QStringLiteral("5"));
    dummy->SetExternalID(QStringLiteral("EXT5"));
    fAccess->Items.insert(QStringLiteral("5"), dummy);
    const auto form = Open();
    form->Hooks.Import.RunDialog = [](TDBImportFilesForm&) { return true; };
    form->Hooks.Import.CreateProgress = [](QWidget*, const QString&) -> TRef<IProgressIndicator> {
        return MakeRef<TDummyProgressIndicator>();
    };
    QString picked = stored;
    // Returns the variable's value at the time of the call, so each step of the test chooses its
    // file by assigning to it. An empty name means cancel.
    form->Hooks.PickAudioFile = [&picked] { return picked; };
    ShowRows(*form, {"5"});
    ASSERT_TRUE(form->ItemList()->OnReplaceDummyByFile);
    form->ItemList()->OnReplaceDummyByFile(form->ItemList());
    EXPECT_EQ(fAccess->Updated, QStringList{QStringLiteral("5=") + stored}) << "a file in a storage is only written";
    EXPECT_TRUE(fAccess->Uploads.isEmpty());

    picked = local;
    QStringList questions;
    // Replaces the fixture's silent yes by one that keeps the question. The first step asked
    // nothing, because a file already in a storage has no second copy to delete.
    form->Hooks.AskYesNo = [&questions](const QString& iQuestion) {
        questions << iQuestion;
        return true;
    };
    ShowRows(*form, {"5"});
    form->ItemList()->OnReplaceDummyByFile(form->ItemList());
    ASSERT_EQ(fAccess->Uploads.size(), 1);
    // The record ends with the item's ID: the upload goes to the existing dummy and makes no new
    // item.
    EXPECT_TRUE(fAccess->Uploads.first().endsWith(QStringLiteral("|5"))) << fAccess->Uploads.first().toStdString();
    EXPECT_EQ(questions, QStringList{QStringLiteral("File was uploaded sucessfully. Do you want to delete the original "
                                                    "file %1 now?")
                                         .arg(local)});
    // The original goes only after the upload has worked and the question was answered with yes.
    EXPECT_FALSE(QFileInfo::exists(local));
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();

    // Cancel in the file dialog changes nothing.
    picked.clear();
    fAccess->Updated.clear();
    form->ItemList()->OnReplaceDummyByFile(form->ItemList());
    EXPECT_TRUE(fAccess->Updated.isEmpty());
}

TEST_F(DBMainFormTest, AFileBecomesADummyOnlyWithItsCopyKeptOrAfterASecondQuestion)
{
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("old.mp3"));
    const QString archive = folder.filePath(QStringLiteral("archive.mp3"));
    struct TCase
    {
        const char* Name;
        QString Filename;
        // The first question is whether to keep a copy. No leads to the second one, whether to go
        // on without it, while yes leads to the choice of a name instead, so those cases have a
        // single answer.
        QList<bool> Answers; // to the questions in turn
        QString CopyTo;
        bool Replaced;
        QStringList Messages;
    };
    // The cases that do not replace the file must change nothing at all: a cancelled or refused
    // copy stops the work before the item is written and before the file is deleted.
    const TCase cases[] = {
        {"copy kept", original, {true}, archive, true, {}},
        {"copy cancelled", original, {true}, QString(), false, {}},
        {"copy refused for a remote file", QStringLiteral("http://media.example/old.mp3"), {true}, archive, false,
         {QStringLiteral("Operation only supported for local files.")}},
        {"no copy, confirmed", original, {false, true}, QString(), true, {}},
        {"no copy, not confirmed", original, {false, false}, QString(), false, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case begins with the original in place, no archive and empty records, so its result
        // cannot come from the case before.
        QFile::remove(archive);
        WriteFileBytes(original, "audio");
        fAccess->Updated.clear();
        fAccess->DeletedFiles.clear();
        fMessages.clear();
        const TRef<IPlaylistItem> item = FileItem(QStringLiteral("5"));
        item->AsFile()->SetFilename(c.Filename);
        const auto form = Open();
        QList<bool> answers = c.Answers;
        // An unexpected extra question gets no, since takeFirst() needs a list that is not empty.
        // The check that no answer is left over covers the opposite, a question that was not
        // asked.
        form->Hooks.AskYesNo = [&answers](const QString&) { return answers.isEmpty() ? false : answers.takeFirst(); };
        form->Hooks.AskCopyName = [&c](const QString& iProposed) {
            // The proposed name is the last part of the path, and it is the same for the local
            // file and for the URL.
            EXPECT_EQ(iProposed, QStringLiteral("old.mp3"));
            return c.CopyTo;
        };
        ShowRows(*form, {"5"});
        form->ItemList()->OnReplaceFileByDummy(form->ItemList());
        EXPECT_TRUE(answers.isEmpty()) << "every question asked";
        EXPECT_EQ(fMessages, c.Messages);
        if (c.Replaced) {
            // The filename after the equals sign is empty, which is how the record shows an item
            // without a file.
            EXPECT_EQ(fAccess->Updated, QStringList{"5="}) << "written as a dummy";
            EXPECT_EQ(fAccess->DeletedFiles, QStringList{c.Filename});
        } else {
            EXPECT_TRUE(fAccess->Updated.isEmpty());
            EXPECT_TRUE(fAccess->DeletedFiles.isEmpty());
        }
        // A chosen name is not enough: the remote case has one but is refused, so no archive may
        // appear.
        EXPECT_EQ(QFileInfo::exists(archive), !c.CopyTo.isEmpty() && c.Replaced);
        if (!c.CopyTo.isEmpty() && c.Replaced)
            EXPECT_EQ(ReadBack(archive), "audio");
    }
}

TEST_F(DBMainFormTest, ALocalFileIsReplacedByCopyingTheNewOneOverIt)
{
    QTemporaryDir folder;
    const QString original = folder.filePath(QStringLiteral("old.mp3"));
    const QString replacement = folder.filePath(QStringLiteral("new.mp3"));
    WriteFileBytes(original, "old");
    WriteFileBytes(replacement, "new");
    FileItem(QStringLiteral("5"))->AsFile()->SetFilename(original);
    const auto form = Open();
    form->Hooks.PickAudioFile = [&replacement] { return replacement; };
    ShowRows(*form, {"5"});
    form->ItemList()->OnReplaceFileByFile(form->ItemList());
    // The item keeps its filename and the content behind it changes. That is why nothing is
    // deleted and the item is written with the old path.
    EXPECT_EQ(ReadBack(original), "new");
    EXPECT_EQ(fAccess->Updated, QStringList{QStringLiteral("5=") + original});
    EXPECT_TRUE(fAccess->DeletedFiles.isEmpty());
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
}

TEST_F(DBMainFormTest, AReplacedRemoteFileWhoseNewFileIsCancelledStaysADummy)
{
    FileItem(QStringLiteral("5"))->AsFile()->SetFilename(QStringLiteral("http://media.example/old.mp3"));
    const auto form = Open();
    // Unlike a local file, a remote one cannot be copied over. It is first turned into a dummy,
    // with the same two questions as that command, and only then is the new file asked for.
    QList<bool> answers = {false, true}; // no copy, really delete
    form->Hooks.AskYesNo = [&answers](const QString&) { return answers.isEmpty() ? false : answers.takeFirst(); };
    form->Hooks.PickAudioFile = [] { return QString(); };
    ShowRows(*form, {"5"});
    form->ItemList()->OnReplaceFileByFile(form->ItemList());
    EXPECT_EQ(fAccess->Updated, QStringList{"5="});
    EXPECT_EQ(fAccess->DeletedFiles, QStringList{"http://media.example/old.mp3"});
    // By the time the file choice is cancelled, the item has been written and the old file
    // deleted. There is no way back, so the message has to say what state the item is in.
    EXPECT_EQ(fMessages, QStringList{"Operation was canceled. The original file has been replaced by a dummy."});
}

TEST_F(DBMainFormTest, OnlyTheWindowOpenedFromThePlayoutInsertsIntoIt)
{
    FileItem(QStringLiteral("7"));
    fConfig->WriteString(QStringLiteral("preferences"), QStringLiteral("DBMain DB1"), QStringLiteral("DoubleClickMode"),
                         QStringLiteral("InsertPlayout"));
    {
        const auto form = Open();
        // The stored mode is valid only for a window with a playout. Here it falls back to the
        // dialog, and the button for it is missing.
        EXPECT_EQ(form->DoubleClickMode(), QStringLiteral("Edit")) << "no playout to insert into";
        EXPECT_EQ(form->ClickModeButtons().size(), 3);
    }
    // Written again because the first window stored its own mode, the fallback, when it went.
    fConfig->WriteString(QStringLiteral("preferences"), QStringLiteral("DBMain DB1"), QStringLiteral("DoubleClickMode"),
                         QStringLiteral("InsertPlayout"));
    // The function returns a plain pointer, which the test takes into ownership. This way past
    // Open() leaves the message hook unset, so it is set next.
    const std::unique_ptr<TDBMainForm> sub(TDBMainForm::CreateAsSubWindow(nullptr, fAccess.Get(), &fEnvironment.Instance()));
    sub->Hooks.ShowMessage = [this](const QString& iText) { fMessages << iText; };
    ASSERT_EQ(sub->ClickModeButtons().size(), 4);
    EXPECT_EQ(sub->DoubleClickMode(), QStringLiteral("InsertPlayout"));
    // The additional button takes the place at 2, where a window without a playout has the one for
    // the playlist.
    EXPECT_TRUE(sub->ClickModeButtons()[2]->isChecked());
    ShowRows(*sub, {"7"});
    sub->ItemDoubleClicked(); // unassigned: nothing
    EXPECT_TRUE(sub->EditItemForms().isEmpty());
    int inserted = 0;
    // The window does not insert anything itself. It hands the items to whoever assigned this
    // callback, and passes itself along so that the receiver knows where they come from.
    sub->OnInsertItems = [&](TDBMainForm* iForm, IPlaylist*) {
        EXPECT_EQ(iForm, sub.get());
        ++inserted;
    };
    sub->ItemDoubleClicked();
    EXPECT_EQ(inserted, 1);
    EXPECT_TRUE(sub->EditItemForms().isEmpty());
    EXPECT_TRUE(fMessages.isEmpty()) << fMessages.join(u'|').toStdString();
}

TEST_F(DBMainFormTest, ThePositionAndTheLibraryColumnsAreKept)
{
    int width = 0;
    {
        const auto form = Open();
        form->resize(820, 610);
        // The added 37 makes the width differ from the default, so a window that ignored the
        // stored widths would be noticed.
        width = form->ItemList()->header()->sectionSize(0) + 37;
        form->ItemList()->header()->resizeSection(0, width);
    }
    // The size is kept in a section without the database's ID, whereas the column widths have one
    // for each database.
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("position"), QStringLiteral("DBMain"), QStringLiteral("Width"), 0), 820);
    EXPECT_EQ(fConfig->ReadInteger(QStringLiteral("position"), QStringLiteral("DBMain"), QStringLiteral("Height"), 0), 610);
    EXPECT_FALSE(fConfig
                     ->ReadString(QStringLiteral("preferences"), QStringLiteral("DBMainLibrary DB1"),
                                  QStringLiteral("ColumnWidths"), {})
                     .isEmpty());
    const auto again = Open();
    // The new window has both values right after it is made, without being shown.
    EXPECT_EQ(again->size(), QSize(820, 610));
    EXPECT_EQ(again->ItemList()->header()->sectionSize(0), width);
}

namespace {

// An exporter that records what it was given; its setup answers as told.
class TRecordingExporter final : public TUpdateObject, public virtual IDBLibrarySettingsExporter
{
    KV_CLASS(TRecordingExporter, TUpdateObject)

public:
    using TUpdateObject::TUpdateObject;
    // The factory makes the exporter, so the test never has the object in hand. Static members let
    // it set the answer beforehand and read the records afterwards. They outlive a single export,
    // so the test clears Exported and sets the answer back itself.
    static inline bool SetupAnswer = true;
    static inline QStringList SettingsSeen;
    static inline QStringList Exported;

    bool SetupInteractive(IStrings* iSettings) override
    {
        // Taken before Format is added, so the list shows what the window passed in. That is how
        // the test sees whether the settings of an earlier export come back.
        SettingsSeen = iSettings->ToStringArray();
        if (SetupAnswer)
            iSettings->SetValue(QStringLiteral("Format"), QStringLiteral("csv"));
        return SetupAnswer;
    }
    // Notes the database ID of each row given, in the order given, which shows both the choice of
    // rows and their order.
    void ExportItems(IDBAccess*, IPersistentArray* iItems, IProgressIndicator*, IStrings*) override
    {
        for (int index = 0; index < iItems->GetCount(); ++index)
            Exported << iItems->GetItem(index)->AsObject()->FindString(QStringLiteral("DatabaseID"), {});
    }
    void ExportItemsByID(IDBAccess*, IStrings* iItemIDs, IProgressIndicator*, IStrings*) override
    {
        // The prefix keeps an export by ID apart from one by rows in the same list.
        Exported << QStringLiteral("ids:") + iItemIDs->ToStringArray().join(u',');
    }

protected:
    ~TRecordingExporter() override = default;
};

// Records the titles of a progress window and of its steps.
class TStepRecordingProgress final : public TDummyProgressIndicator
{
public:
    // Keeps a reference to the caller's list, which therefore has to live longer than the
    // indicator.
    explicit TStepRecordingProgress(QStringList& ioTitles) : fTitles(ioTitles) {}
    // Notes the step and gives it a plain dummy, so steps within a step are not recorded.
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool, TAutoClose) override
    {
        fTitles << iTitle;
        return MakeRef<TDummyProgressIndicator>();
    }

private:
    QStringList& fTitles;
};

} // namespace

// The class ID given here is what the window stores as the chosen format, and what the test reads
// back from the configuration.
KV_DEFINE_CLASS(TRecordingExporter, [](TClassInfoBuilder<TRecordingExporter>& b) {
    b.Implements<IDBLibrarySettingsExporter>();
    b.Attribute(ClassIDAttribute(QStringLiteral("Recording")));
    b.Attribute(ClassDescriptionAttribute(QStringLiteral("Recording export")));
})

TEST_F(DBMainFormTest, ExportsGoThroughTheChosenFormatWhoseSettingsAreKept)
{
    const auto form = Open();
    form->Hooks.ChooseExportFormat = [](const QStringList&, int) { return 0; };
    // Written as try and catch because the text of the message is checked as well as the type. The
    // format hook would answer 0, but with no format registered the export must fail before that
    // matters.
    try {
        form->ExportEntireLibrary();
        ADD_FAILURE() << "exported without a format";
    } catch (const EMessage& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("There aren't any library export formats available."));
    }
    fEnvironment.Instance().GetFactory()->RegisterClass(IDBLibrarySettingsExporter::InterfaceID(),
                                                       TInstanceObject::CreateAdapter(ClassOf<TRecordingExporter>()), 0);
    // With an empty list both exports end with a message and no exception. Each names what it is
    // missing, items or a selection.
    form->ExportCurrentView();
    form->ExportSelection();
    EXPECT_EQ(fMessages, (QStringList{"There are no items in the current view.",
                                      "There are no selected items in the current view."}));
    ShowRows(*form, {"1", "2"});
    // The argument is a row number counted from 0, so the selected item is the one with ID 2.
    form->ItemList()->SelectRows({1});
    TRecordingExporter::Exported.clear();
    form->ExportSelection();
    EXPECT_EQ(TRecordingExporter::Exported, QStringList{"2"});
    EXPECT_EQ(fConfig->ReadString(QStringLiteral("preferences"), QStringLiteral("DBMainExport DB1"),
                                  QStringLiteral("Class"), {}),
              QStringLiteral("Recording"));
    // The next export starts from the kept settings; a cancelled setup exports nothing.
    TRecordingExporter::SetupAnswer = false;
    TRecordingExporter::Exported.clear();
    form->ExportCurrentView();
    TRecordingExporter::SetupAnswer = true;
    EXPECT_TRUE(TRecordingExporter::SettingsSeen.contains(QStringLiteral("Format=csv")))
        << TRecordingExporter::SettingsSeen.join(u'|').toStdString();
    // A cancelled setup comes after the choice of format but before any item is handed over.
    EXPECT_TRUE(TRecordingExporter::Exported.isEmpty());
    form->ExportCurrentView();
    EXPECT_EQ(TRecordingExporter::Exported, (QStringList{"1", "2"}));
    // The entire library is read from the database, not from the list, in
    // two steps of one window.
    QStringList progress;
    form->Hooks.CreateProgressWindow = [&](const QString& iTitle) -> TRef<IProgressIndicator> {
        // The hook and the indicator it returns write to the same list, so the list shows the
        // window's own title first and then its two steps in their order.
        progress << iTitle;
        return MakeRef<TStepRecordingProgress>(progress);
    };
    fAccess->Requests.clear();
    TRecordingExporter::Exported.clear();
    form->ExportEntireLibrary();
    // The listed rows 1 and 2 are not exported, which shows that the list is not the source here.
    // The request to the access is the proof that the database was asked.
    EXPECT_TRUE(TRecordingExporter::Exported.isEmpty());
    EXPECT_EQ(progress, (QStringList{"Export Library", "Fetching list...", "Exporting..."}));
    ASSERT_FALSE(fAccess->Requests.isEmpty());
    EXPECT_TRUE(fAccess->Requests.first().startsWith(QStringLiteral("GET /items"))) << fAccess->Requests.first().toStdString();
    // Cancel in the format choice.
    form->Hooks.ChooseExportFormat = [](const QStringList&, int) { return -1; };
    fAccess->Requests.clear();
    form->ExportEntireLibrary();
    // A negative choice is cancel. The library must not be fetched for an export that will not
    // take place.
    EXPECT_TRUE(fAccess->Requests.isEmpty());
}

TEST_F(DBMainFormTest, AdministrationAndHelpOfferTheRegisteredDialogsByTheUserLevel)
{
    // Looks for the menu by its title among all the menus below the window and gives null if there
    // is none.
    const auto menuOf = [](TDBMainForm& iForm, const QString& iTitle) -> QMenu* {
        for (QMenu* menu : iForm.findChildren<QMenu*>())
            if (menu->title() == iTitle)
                return menu;
        return nullptr;
    };
    const auto action = [](QMenu* iMenu, const QString& iText) -> QAction* {
        for (QAction* candidate : iMenu->actions())
            if (candidate->text() == iText)
                return candidate;
        return nullptr;
    };
    {
        const auto form = Open();
        form->UpdateActions();
        QMenu* administration = menuOf(*form, QStringLiteral("Administration"));
        ASSERT_TRUE(administration);
        EXPECT_FALSE(administration->menuAction()->isVisible()) << "no dialog registered";
        EXPECT_FALSE(action(menuOf(*form, QStringLiteral("Database")), QStringLiteral("Run Script..."))->isVisible())
            << "no scripting module";
    }
    int configurations = 0;
    int clones = 0;
    // The opener captures the counters by reference and reports success. The registration is not
    // tied to a window, so it applies to each one opened from here on, until it is replaced at the
    // end.
    RegisterDBMainFormDialog(dmdConfiguration, [&](TDBMainForm&) { return ++configurations, true; });
    RegisterDBMainFormDialog(dmdCloneDatabase, [&](TDBMainForm&) { return ++clones, true; });
    fAccess->Permissions->SetUserLevel(dbulManager);
    {
        const auto form = Open();
        form->UpdateActions();
        QAction* configuration = action(menuOf(*form, QStringLiteral("Administration")), QStringLiteral("Configuration..."));
        // Registering a dialog makes its entry visible, and the user level then decides whether it
        // is enabled. RunDialog() checks the level again, so the dialog stays closed even when it
        // is called past the disabled entry.
        EXPECT_TRUE(configuration->isVisible());
        EXPECT_FALSE(configuration->isEnabled()) << "below administrator";
        EXPECT_FALSE(form->RunDialog(dmdConfiguration));
        // A registered opener is not enough for cloning. The test's access is no SQL access, so
        // the entry stays hidden and RunDialog() refuses.
        EXPECT_FALSE(action(menuOf(*form, QStringLiteral("Database")), QStringLiteral("Clone database..."))->isVisible())
            << "cloning needs an SQL access";
        EXPECT_FALSE(form->RunDialog(dmdCloneDatabase));
    }
    fAccess->Permissions->SetUserLevel(dbulAdmin);
    {
        const auto form = Open();
        form->UpdateActions();
        action(menuOf(*form, QStringLiteral("Administration")), QStringLiteral("Configuration..."))->trigger();
        // The counter has not moved at manager level, so this one call comes from the
        // administrator's click.
        EXPECT_EQ(configurations, 1);
        EXPECT_EQ(clones, 0);

        // Dark mode is the stand-alone window's setting.
        QAction* dark = action(menuOf(*form, QStringLiteral("Help")), QStringLiteral("Dark Mode"));
        ASSERT_TRUE(dark);
        dark->trigger();
        EXPECT_TRUE(fConfig->ReadOnOff(QStringLiteral("preferences"), QStringLiteral("General"), QStringLiteral("DarkMode"), false));
    }
    // An empty function removes the registration. This has to happen before the test ends: the
    // openers refer to its local counters, and later tests expect no dialog to be registered.
    RegisterDBMainFormDialog(dmdConfiguration, {});
    RegisterDBMainFormDialog(dmdCloneDatabase, {});
}

TEST_F(DBMainFormTest, TheAdministrationDialogsAreRegisteredAndTheConsoleIsForAdministratorsOnly)
{
    RegisterDBAdminDialogs();
    // Only asks whether there is an opener, without calling it.
    for (TDBMainFormDialog dialog : {dmdCloneDatabase, dmdSQLConsole, dmdManageUsers})
        EXPECT_TRUE(DBMainFormDialogOpener(dialog)) << int(dialog);
    fAccess->Permissions->SetUserLevel(dbulManager);
    {
        const auto form = Open();
        // Refused before any connection is asked for.
        EXPECT_THROW(DBMainFormDialogOpener(dmdSQLConsole)(*form), EDBBackendException);
        EXPECT_THROW(DBMainFormDialogOpener(dmdManageUsers)(*form), EDBBackendException);
    }
    // Takes the registrations back, as they would otherwise still be there for the tests that
    // follow.
    RegisterDBAdminDialogs(false);
    for (TDBMainFormDialog dialog : {dmdCloneDatabase, dmdSQLConsole, dmdManageUsers})
        EXPECT_FALSE(DBMainFormDialogOpener(dialog)) << int(dialog);
}

TEST_F(DBMainFormTest, TheLibraryToolbarHoldsTheLibraryCommandsAndOpensItsMenusFromTheButton)
{
    const auto form = Open();
    auto* toolbar = form->findChild<QToolBar*>(QStringLiteral("tbLibrary"));
    ASSERT_TRUE(toolbar);
    QStringList captions;
    // The order is part of the check. "Inbox" appears without a number because the fixture has no
    // inbox files.
    for (QAction* action : toolbar->actions())
        captions << action->text();
    EXPECT_EQ(captions, (QStringList{"New Folder", "Delete Folder", "New Item", "Delete Item", "Inbox", "Synchronize",
                                     "Export", "Search..."}));
    // The entry at 2 is "New Item". Its button is the one the toolbar made for the action, and the
    // popup mode belongs to that button and not to the action.
    auto* newItem = qobject_cast<QToolButton*>(toolbar->widgetForAction(toolbar->actions().at(2)));
    ASSERT_TRUE(newItem);
    EXPECT_EQ(newItem->popupMode(), QToolButton::InstantPopup);
}

TEST_F(DBMainFormTest, ACommandFromTheTCPRemoteOpensTheItemAndVTOpenNeedsTheActiveWindow)
{
    IInstanceData* instance = &fEnvironment.Instance();
    const TRef<TRemoteController> controller = MakeInstanceObject<TRemoteController>(instance);
    fEnvironment.Instance().SetRemoteController(controller.Get());
    const TRef<TTCPServerRemote> tcp = MakeInstanceObject<TTCPServerRemote>(instance);
    // Port 0 lets the system choose a free one, so the test cannot collide with another program.
    // The real number is known only once the remote is active and is then read from
    // ListeningPort().
    tcp->SetField(QStringLiteral("Port"), 0);
    tcp->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    controller->Add(tcp.Get());
    tcp->SetActive(true);
    ASSERT_NE(tcp->ListeningPort(), 0);
    // Sends the lines over a real connection from another process. When it returns the bytes are
    // sent, but the window has not acted yet: that takes the event loop, so each call is followed
    // by processing events.
    const auto send = [&](const QByteArray& iLines) {
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(tcp->ListeningPort())},
            iLines);
        EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
    };
    // Returns the condition's final state, so a condition that becomes true in the last round
    // still counts after the time is up.
    const auto processUntil = [](const std::function<bool()>& iCondition) {
        QElapsedTimer timer;
        timer.start();
        while (!iCondition() && timer.elapsed() < 30000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return iCondition();
    };

    FileItem(QStringLiteral("7"));
    {
        const auto form = Open();
        int voiceTracks = 0;
        form->Hooks.RunVoiceTrack = [&voiceTracks] { ++voiceTracks; };
        // Another window takes the activation, so the main window is certain not to be the active
        // one while both commands arrive.
        QWidget other;
        other.show();
        other.activateWindow();
        // The two commands come in one transmission. "DB EDIT" works whether or not the window is
        // active, and its dialog tells the test that the transmission has arrived.
        send("DB EDIT 7\r\nVT OPEN\r\n");
        ASSERT_TRUE(processUntil([&] { return form->EditItemForms().size() == 1; }));
        EXPECT_EQ(form->EditItemForms().first()->Item()->GetDatabaseID(), QStringLiteral("7"));
        // The window was not the active one: the voice track stayed closed.
        QApplication::processEvents();
        EXPECT_EQ(voiceTracks, 0);
        // Once it is the active window, it is.
        form->show();
        QApplication::setActiveWindow(form.get());
        send("VT OPEN\r\n");
        EXPECT_TRUE(processUntil([&] { return voiceTracks == 1; }));
        // The edit dialog is still open at this point and is deleted before the window goes.
        for (const QPointer<TEditPlaylistItemForm>& dialog : form->EditItemForms())
            delete dialog.data();
    }
    // The remote stops listening and the instance lets go of the controller before the local
    // references to both end.
    tcp->SetActive(false);
    fEnvironment.Instance().SetRemoteController(nullptr);
}

TEST_F(DBMainFormTest, TheTemplatesMenuOpensTheMiniSchedulerAndAdministrationTheTemplates)
{
    fAccess->Permissions->SetUserLevel(dbulManager);
    // Only visible entries are collected, because an entry without a registered dialog exists but
    // is hidden.
    const auto entriesOf = [](TDBMainForm& iForm, const QString& iTitle) {
        QStringList entries;
        for (QMenu* menu : iForm.findChildren<QMenu*>())
            if (menu->title() == iTitle)
                for (QAction* action : menu->actions())
                    if (action->isVisible())
                        entries << action->text();
        return entries;
    };
    RegisterSchedulingDialogs();
    {
        const auto form = Open();
        form->UpdateActions();
        // The title is compared with its ampersand, which marks the shortcut letter and is part of
        // what title() returns.
        const QStringList templates = entriesOf(*form, QStringLiteral("&Templates"));
        EXPECT_TRUE(templates.contains(QStringLiteral("Mini Scheduler..."))) << templates.join(u'|').toStdString();
        const QStringList administration = entriesOf(*form, QStringLiteral("Administration"));
        EXPECT_TRUE(administration.contains(QStringLiteral("Manage Templates...")))
            << administration.join(u'|').toStdString();
    }
    // Removes the opener for the templates, so that the Administration menu is empty again for the
    // tests that expect it so.
    RegisterDBMainFormDialog(dmdManageTemplates, {});
}

TEST_F(DBMainFormTest, ExtensionsAddPagesAndFollowTheStation)
{
    // Registered once for the process; only this test's windows take part.
    static bool active = false;
    static QStringList switched;
    // The initialiser of a static local runs once, even if the test is repeated in the same
    // process. The extension is called for every window made later, in other tests too, and the
    // flag makes it do nothing there.
    static const bool registered = [] {
        TDBMainForm::RegisterExtension([](TDBMainForm& iForm) {
            if (!active)
                return;
            // The tab widget is the new page's parent and deletes it with the window.
            iForm.Pages()->addTab(new QWidget(iForm.Pages()), QStringLiteral("Extra"));
            iForm.OnStationChange.append([](const QString& iStation) { switched << iStation; });
        });
        return true;
    }();
    Q_UNUSED(registered);
    active = true;
    fAccess->Stations = {{QStringLiteral("1"), QStringLiteral("One")}, {QStringLiteral("2"), QStringLiteral("Two")}};
    const auto form = Open();
    // The flag matters only while a window is being made. The callback added then keeps working,
    // as the switch of the station shows.
    active = false;
    EXPECT_EQ(form->Pages()->tabText(form->Pages()->count() - 1), QStringLiteral("Extra"));
    form->SwitchStation(QStringLiteral("2"));
    EXPECT_EQ(switched, QStringList{QStringLiteral("2")});
    // A window made while the extension stays out has no such page.
    const auto plain = Open();
    EXPECT_NE(plain->Pages()->tabText(plain->Pages()->count() - 1), QStringLiteral("Extra"));
}

TEST_F(DBMainFormTest, ClosingAsksAboutTheHoursChangesAndTheGridFollowsTheDoubleClickMode)
{
    const auto form = Open();
    TDBPlaylistPage* page = form->PlaylistPage();
    ASSERT_TRUE(page);
    // The tab's dialogs stay hidden while none is registered.
    form->UpdateActions();
    EXPECT_FALSE(page->Action(QStringLiteral("acPlaylistGoTo"))->isVisible());

    for (const char* title : {"One", "Two"}) {
        const TRef<IPlaylistItem> item = fEnvironment.Create(QStringLiteral("Break"));
        item->SetTitle(QString::fromLatin1(title));
        page->Editor().Content()->Add(item.Get());
    }
    page->Grid()->SyncNodes();
    page->Grid()->selectAll();
    QStringList inserted;
    form->OnInsertItems = [&](TDBMainForm*, IPlaylist* iItems) {
        for (int index = 0; index < iItems->GetCount(); ++index)
            inserted << iItems->GetItem(index)->GetTitle();
    };
    // A double-click in the playlist's own grid has nothing to insert into that playlist, so this
    // mode does nothing there. With the playout mode the selected items are handed over in the
    // order of the grid.
    form->SetDoubleClickMode(QStringLiteral("InsertPlaylist"));
    form->PlaylistGridDoubleClicked();
    EXPECT_TRUE(inserted.isEmpty());
    form->SetDoubleClickMode(QStringLiteral("InsertPlayout"));
    form->PlaylistGridDoubleClicked();
    EXPECT_EQ(inserted, (QStringList{"One", "Two"}));

    form->show();
    // Marks the hour as changed, which is what makes closing ask.
    page->Editor().Info().HashDiffers = true;
    int asked = 0;
    TSaveQuestionAnswer answer = TSaveQuestionAnswer::Cancel;
    page->Editor().OnAskSave = [&] {
        ++asked;
        return answer;
    };
    // Cancel refuses the close event: close() returns false and the window stays. The change is
    // still there, so the next attempt asks again, and No lets the window go.
    EXPECT_FALSE(form->close());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form->isVisible());
    answer = TSaveQuestionAnswer::No;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(asked, 2);
}

TEST_F(DBMainFormTest, ThePlaylistTabsViewEntriesFollowAndWriteTheWindowsSettings)
{
    const QString section = QStringLiteral("DBMain DB1");
    // Three settings are written and two are not: the hour buttons and the wait for hard fixed
    // times. These two are expected to be on by default.
    fConfig->WriteOnOff(QStringLiteral("preferences"), section, QStringLiteral("PlaylistAttributes"), true);
    fConfig->WriteOnOff(QStringLiteral("preferences"), section, QStringLiteral("FixedTimeSoftWait"), true);
    fConfig->WriteOnOff(QStringLiteral("preferences"), section, QStringLiteral("PlaylistAutoSave"), true);
    {
        const auto form = Open();
        TDBPlaylistPage* page = form->PlaylistPage();
        QStringList captions;
        for (QMenu* menu : form->MenuBar()->findChildren<QMenu*>())
            if (menu->title() == QLatin1String("View"))
                for (QAction* action : menu->actions())
                    captions << action->text();
        for (const char* caption : {"Playlist Attributes", "Hour Navigation Buttons", "Wait for hard fixed time items",
                                    "Wait for soft fixed time items", "Auto Save Playlist", "Select Playlist Columns..."})
            EXPECT_TRUE(captions.contains(QString::fromLatin1(caption))) << caption;
        form->UpdateActions();
        EXPECT_TRUE(page->Action(QStringLiteral("acViewPlaylistAttributes"))->isChecked());
        EXPECT_TRUE(page->Action(QStringLiteral("acViewPlaylistHourButtons"))->isChecked());
        EXPECT_TRUE(page->Action(QStringLiteral("acPlaylistAutoSave"))->isChecked());
        // The soft wait comes from the configuration and the hard wait from its default.
        // Triggering the action for the hard one then takes only that option out of the playlist.
        EXPECT_EQ(page->Editor().Content()->GetBacktimingOptions(), (TBacktimingOptions{btoWaitHard, btoWaitSoft}));
        page->Action(QStringLiteral("acFixedTimeWaitHard"))->trigger();
        EXPECT_EQ(page->Editor().Content()->GetBacktimingOptions(), TBacktimingOptions{btoWaitSoft});
        page->Action(QStringLiteral("acViewPlaylistHourButtons"))->trigger();
        EXPECT_FALSE(page->HourButtonsPanel()->isVisibleTo(page));
        // The grid's columns are kept per database.
        page->Grid()->setColumnHidden(page->Grid()->FirstMarkerColumn() + 2, false);
    }
    {
        const auto form = Open();
        TDBMainTextPlaylistTreeView* grid = form->PlaylistPage()->Grid();
        EXPECT_FALSE(grid->isColumnHidden(grid->FirstMarkerColumn() + 2));
        EXPECT_TRUE(grid->isColumnHidden(grid->FirstMarkerColumn() + 1));
    }
    // Each key is read with the opposite of the expected value as the default, so a key that was
    // never written fails the check instead of passing by chance.
    for (const auto& [key, on] : {std::pair{"PlaylistAttributes", true}, std::pair{"PlaylistHourButtons", false},
                                  std::pair{"FixedTimeHardWait", false}, std::pair{"FixedTimeSoftWait", true},
                                  std::pair{"PlaylistAutoSave", true}})
        EXPECT_EQ(fConfig->ReadOnOff(QStringLiteral("preferences"), section, QString::fromLatin1(key), !on), on) << key;
}
namespace {

TEST_F(DBMainFormTest, ThePlaylistMenuHoldsGoToAndTheGenerateMenuBeforeTheAdministration)
{
    fAccess->Permissions->SetUserLevel(dbulDJ);
    const auto form = Open();
    QStringList titles;
    QMenu* playlist = nullptr;
    for (QAction* action : form->MenuBar()->actions()) {
        titles << action->text();
        if (action->text() == QStringLiteral("Playlist"))
            playlist = action->menu();
    }
    ASSERT_NE(playlist, nullptr);
    // The comparison by position requires the two menus to be next to each other. The assertion
    // before it has made sure that the Playlist menu was found.
    EXPECT_EQ(titles.indexOf(QStringLiteral("Playlist")) + 1, titles.indexOf(QStringLiteral("Administration")));
    ASSERT_EQ(playlist->actions().size(), 2);
    EXPECT_EQ(playlist->actions()[0]->text(), QStringLiteral("Go To..."));
    QMenu* generate = playlist->actions()[1]->menu();
    ASSERT_NE(generate, nullptr);
    EXPECT_EQ(generate->objectName(), QStringLiteral("mnuPlaylistGenerate"));
    // No entries beyond the fixed ones are expected here.
    EXPECT_EQ(generate->actions().size(), TDBPlaylistGenerateMenu::cFixedEntries);
    EXPECT_EQ(generate->actions()[0]->text(), QStringLiteral("Scheduler"));
    EXPECT_TRUE(generate->menuAction()->isEnabled());

    // Below the DJ level the hour can be looked at, not generated.
    const TRef<TWindowTestAccess> readerAccess = MakeInstanceObject<TWindowTestAccess>(&fEnvironment.Instance());
    readerAccess->Stations = fAccess->Stations;
    readerAccess->Permissions->SetUserLevel(dbulReadOnly);
    const auto reader = Open(readerAccess.Get());
    // Found by its object name, since a disabled menu is still a child of the window.
    const QMenu* readersMenu = reader->findChild<QMenu*>(QStringLiteral("mnuPlaylistGenerate"));
    ASSERT_NE(readersMenu, nullptr);
    EXPECT_FALSE(readersMenu->menuAction()->isEnabled());
}

} // namespace
