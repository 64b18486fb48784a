#pragma once

// TDBMainForm: the "Database" window, the editor of one library database.
// It opens inside the playout (CreateAsSubWindow, on the playout's access)
// or as the stand-alone database GUI's main window (on the run mode's
// instance and access). Stations come as group and station tabs and as the
// Station menu; the Library tab browses the folders and items, searches
// (also through the advanced search window), previews, edits, adds new and
// duplicated items, replaces the audio of items, deletes, imports and
// synchronises storages; the status bar counts rows and shows the window's own progress
// while the lists load. Remote commands reach it through its message queue:
// "DB EDIT <id>" opens (or brings back) the item's properties dialog, whose
// read-only gating follows the user level; "VT OPEN" opens the Playlist
// tab's voice-track recorder and only acts on the active window.
//
// Settings live in "DBMain <database ID>" of the category "preferences",
// the library's columns in "DBMainLibrary <database ID>" and the position
// under "DBMain"; read at creation and written when the window goes. GUI thread only.

#include "DB/DBAccessIntf.h"
#include "DB/DBTools.h"
#include "DB/DBTypes.h"
#include "DB/GUI/DBMainTypes.h"
#include "DB/GUI/Forms/AdvancedDatabaseSearchForm.h"
#include "DB/GUI/Forms/InputQueryHistoryForm.h"
#include "DB/GUI/Window/DBImportFilesForm.h"
#include "DB/GUI/Window/DBLibraryImport.h"
#include "DB/GUI/Window/DBMainFormDialogs.h"
#include "DB/GUI/Window/DBMainFormProgressIndicator.h"
#include "DB/GUI/Window/DBPlaylistContentsImport.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Windows/BaseInstanceForm.h"
#include "Foundation/ProgressIndicator.h"

#include <QList>
#include <QPointer>

#include <functional>

class IDBPermissions;
class IScriptingModule;
class IFactoryClass;
class IItemSearchQuery;
class IDBLibrarySettingsExporter;
class IStrings;
class IPlaylist;
class IPlaylistItem;
class ISourceControl;
class QSlider;
class QToolButton;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QStatusBar;
class QTabBar;
class QTabWidget;
class QTimer;
class QToolBar;
class TDBAccess;
class TDBBrowserTreeView;
class TDBItemTreeView;
class TDBSyncForm;
class TDBPlaylistPage;
class TEditPlaylistItemForm;
class TFormContext;

// "KestrovaDB - <database>" and, with two stations or more, " - <station>";
// an instance name goes in front.
QString DBMainFormCaption(const QString& iInstanceName, const QString& iDatabaseCaption, int iStationCount,
                          const QString& iStationName);
// Status panel text of the Library tab.
QString DBLibraryStatusText(int iRowCount, int iSelectedCount, double iSelectedSeconds);
// The Playlist tab's: the hour's count and duration, or the selection's and
// the hour's duration.
QString DBPlaylistStatusText(int iCount, double iSeconds, int iSelectedCount, double iSelectedSeconds);
// "Inbox", or "Inbox (n)" with files waiting.
QString DBInboxCaption(int iCount);

// Gives out the window's status-bar progress indicators.
class TDBMainFormProgressProvider final : public TRefCounted, public IProgressIndicatorProvider
{
public:
    explicit TDBMainFormProgressProvider(const TDBStatusBarParts& iParts)
        : fParts(iParts)
    {
    }
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                     TAutoClose iAutoClose) override;

protected:
    ~TDBMainFormProgressProvider() override = default;

private:
    const TDBStatusBarParts fParts;
};

class TDBMainForm : public TBaseInstanceForm
{
    KV_CLASS(TDBMainForm, TBaseInstanceForm)

public:
    // The stand-alone GUI's window: instance and access of the run mode.
    TDBMainForm(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess);
    // The window opened from the playout: a window of its own on the task bar.
    static TDBMainForm* CreateAsSubWindow(QWidget* iOwner, IDBAccess* iDBAccess, IInstanceData* iInstance);
    ~TDBMainForm() override;

    // What the window asks and shows, replaceable by tests.
    struct THooks
    {
        std::function<void(const QString& iMessage)> ShowMessage;
        std::function<bool(const QString& iQuestion)> AskYesNo;
        // "Delete from Library" for a folder: 0 database, 1 folder only, 2 cancel.
        std::function<int()> AskDeleteFromFolder;
        // "Delete file ... from disk?": 0 Yes, 1 Yes to All, 2 No, 3 No to All.
        std::function<int(const QString& iFile)> AskDeleteFile;
        std::function<TAbortRetryIgnore(const QString& iMessage)> AskAbortRetryIgnore;
        // "Insert remote file": the URL, empty for Cancel.
        std::function<QString()> AskRemoteFileURL;
        // The stream URL prompt of a new stream item.
        TInputQueryShow AskStreamURL;
        // The replacement audio file of an item, empty for Cancel.
        std::function<QString()> PickAudioFile;
        // Where the copy of a file goes before it is deleted, empty for Cancel.
        std::function<QString(const QString& iProposedName)> AskCopyName;
        // "Select Export Format": the chosen index, -1 for Cancel.
        std::function<int(const QStringList& iFormats, int iSelected)> ChooseExportFormat;
        // The progress window of "Export Entire Library..."; a progress form by default.
        std::function<TRef<IProgressIndicator>(const QString& iTitle)> CreateProgressWindow;
        // Runs the voice-track recorder ("VT OPEN"); the Playlist tab's by default.
        std::function<void()> RunVoiceTrack;
        // The script "Run Script..." runs, empty for Cancel.
        std::function<QString()> PickScriptFile;
        // The import dialog and its progress window.
        TImportFilesInteractiveHooks Import;
        // The dialogs of "Import..." (the library importers).
        TLibraryImportHooks LibraryImport;
        // The dialogs of the Playlist tab's "Playlist Contents...".
        TPlaylistContentsImportHooks PlaylistContentsImport;
    };
    THooks Hooks;

    // Inserting the selected items into the playout (double-click mode
    // "InsertPlayout" of the window opened from the playout); nothing
    // happens while it is empty.
    std::function<void(TDBMainForm* iForm, IPlaylist* iItems)> OnInsertItems;

    IDBAccess* DBAccess() const { return fDBAccess.Get(); }
    QString DatabaseID() const { return fDatabaseID; }
    QString PreferencesSection() const { return fPreferencesSection; }
    QString CurrentStation() const { return fCurrentStation; }
    const TDBStationGroupArray& StationGroups() const { return fStationGroups; }
    bool IsSubWindow() const { return fSubWindow; }

    IProgressIndicatorProvider* ProgressProvider() const { return fProgressProvider.Get(); }
    TRef<IProgressIndicator> CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                     TAutoClose iAutoClose);

    // The end of the session (log-off, SIGTERM): closes without asking and
    // ends the event loop.
    void EndSession();
    bool EndingSession() const { return fEndingSession; }

    // Station navigation.
    void SwitchStation(const QString& iStationID);
    void SelectGroup(int iGroup);

    // Text commands of the remote controller.
    void ExecuteCommand(const QString& iCommand);
    // The item's properties dialog, or the open one of the same item brought back.
    void EditItem(const QString& iID);
    const QList<QPointer<TEditPlaylistItemForm>>& EditItemForms() const { return fEditItemForms; }

    // Preview of the first selected item on the window's pre-listening output.
    void PreviewStart();
    // The preview of one item (nothing plays for none).
    void PreviewItem(IPlaylistItem* iItem);
    void PreviewStop();
    void PreviewEndMon();
    void UpdatePreview();
    ISourceControl* PreviewControl() const { return fPFLSourceControl.Get(); }
    QToolButton* PreviewStartButton() const { return fPFLStart; }
    QToolButton* PreviewStopButton() const { return fPFLStop; }
    QSlider* PreviewPosition() const { return fPFLPosition; }
    QLabel* PreviewTime() const { return fPFLTime; }

    // New library items: the factory's item classes that can go into a
    // database, each opening the properties dialog of a new item whose
    // saving adds it to the focused folder.
    QList<TRef<IFactoryClass>> NewItemClasses() const;
    void NewItem(IFactoryClass* iClass);
    void NewRemoteFileItem(const QString& iURL);
    void OpenNewItem(IPlaylistItem* iItem);
    // A copy of the first selected item in the list's folder; file items refused.
    void DuplicateSelectedItem();
    // The double click on a list row by the chosen mode: "Edit", "PFL",
    // "InsertPlaylist" (copies into the Playlist tab's hour, from the DJ
    // level) or, in the window opened from the playout, "InsertPlayout".
    QString DoubleClickMode() const { return fDoubleClickMode; }
    void SetDoubleClickMode(const QString& iMode);
    void ItemDoubleClicked();
    // The same modes on a row of the Playlist tab's grid ("InsertPlaylist"
    // does nothing there, "Edit" edits the hour's item).
    void PlaylistGridDoubleClicked();
    // The modeless advanced search; its searches fill the list.
    void ShowAdvancedSearch();
    TAdvancedDatabaseSearchForm* AdvancedSearchForm() const { return fAdvancedSearch; }
    void ApplySearchQuery(IItemSearchQuery* iQuery);

    // Replacing the audio of the first selected item; the list is reloaded
    // when the replacement went through.
    enum TReplaceOperation
    {
        roDummyByFile,
        roFileByDummy,
        roFileByFile
    };
    void ReplaceSelected(TReplaceOperation iOperation);
    // Each true when the item was replaced; the dummy replacing a file is
    // returned, empty when the user stopped.
    bool ReplaceDummyByFile(IPlaylistItem* iItem);
    TRef<IPlaylistItem> ReplaceFileByDummy(IPlaylistItem* iItem);
    bool ReplaceFileByFile(IPlaylistItem* iItem);

    // Export of the library, the rows of the list or its selection through
    // an exporter chosen (and set up) each time; the last choice and its
    // settings are kept in "DBMainExport <database ID>".
    void ExportEntireLibrary();
    void ExportCurrentView();
    void ExportSelection();
    // "Import...": a library importer's file, previewed, then saved.
    void ImportLibrary();
    // "Playlist Contents..." of the Playlist tab: playlist files into hours
    // of the current station; the shown hour is reloaded afterwards.
    void ImportPlaylistContents();

    // Library commands.
    void SearchEnter();
    void SetFilterMode(TDBFilterMode iMode);
    TDBFilterMode FilterMode() const { return fFilterMode; }
    void DeleteSelectedItems();
    void RefreshInbox();
    int InboxCount() const { return fInboxCount; }
    void ImportInbox();
    void ImportFiles(const QStringList& iFiles, bool iInboxMode);
    void FillSynchronizeMenu();
    void OpenSyncForm(const TDBStorageInfo& iStorage);
    void ReloadLibrary();
    // The registered dialog with what follows its OK (DBMainFormDialogs.h);
    // false when it is not offered, not allowed or was cancelled.
    bool RunDialog(TDBMainFormDialog iDialog);
    // The enabled, visible and checked states of the actions (the idle timer's).
    void UpdateActions();
    // "Run Script...": the chosen script runs through the scripting module;
    // its error comes back as "Error running script: %s".
    void RunScriptInteractive();
    void UpdateStatusText();

    // What libraries above the window add to it (pages): each runs
    // on every new window once it is built. Registered at program start.
    using TExtension = std::function<void(TDBMainForm& iForm)>;
    static void RegisterExtension(TExtension iExtension);
    // Told after every station switch, with the new station's ID.
    QList<std::function<void(const QString& iStation)>> OnStationChange;
    QTabWidget* Pages() const { return fPages; }
    QMenuBar* MenuBar() const { return fMenuBar; }
    IInterface* FormContext() const;

    // Parts for tests and the end-to-end checks.
    QMenu* StationMenu() const { return fStationMenu; }
    QMenu* SynchronizeMenu() const { return fSynchronizeMenu; }
    QTabBar* GroupTabs() const { return fGroupTabs; }
    QTabBar* StationTabs() const { return fStationTabs; }
    QLineEdit* SearchBox() const { return fSearch; }
    TDBItemTreeView* ItemList() const { return fItemList; }
    TDBBrowserTreeView* FolderTree() const { return fFolderTree; }
    TDBPlaylistPage* PlaylistPage() const { return fPlaylistPage; }
    QLabel* StatusLabel() const { return fStatusLabel; }
    QProgressBar* ProgressBar() const { return fProgressBar; }
    QAction* InboxAction() const { return fInboxAction; }
    QAction* DeleteItemAction() const { return fDeleteItemAction; }
    QMenu* NewItemMenu() const { return fNewItemMenu; }
    QAction* AddRemoteFileAction() const { return fAddRemoteFileAction; }
    const QList<QToolButton*>& ClickModeButtons() const { return fClickModeButtons; }
    const QList<QPointer<TDBSyncForm>>& SyncForms() const { return fSyncForms; }

protected:
    void DoProcessMessage(const TMessageRec& iMessage) override;
    void closeEvent(QCloseEvent* iEvent) override;
    void hideEvent(QHideEvent* iEvent) override;
    void keyPressEvent(QKeyEvent* iEvent) override;

private:
    TDBMainForm(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, bool iSubWindow);

    TDBAccess& Access() const;
    TDBUserLevel UserLevel() const;
    void BuildMenus(QMenuBar* iMenuBar);
    void BuildLibraryToolbar(QWidget* iPage);
    void BuildStations();
    void FillStationTabs();
    void BuildLibrary(QWidget* iPage);
    void ReadSettings();
    void WriteSettings();
    void UpdateCaption();
    void FillNewItemMenu();
    TRef<IPlaylistItem> PickReplacementFile();
    bool SaveCopyBeforeDeleting(IPlaylistItem* iItem);
    QString AudioFileFilter() const;
    TRef<IDBLibrarySettingsExporter> ChooseExporter(TRef<IStrings>& oSettings);
    void ExportRows(const QList<int>& iRows);
    void SaveNewItem(TEditPlaylistItemForm* iForm);
    TEditPlaylistItemForm* CreateItemDialog(IPlaylistItem* iItem, bool iNew);
    void RemoveFromFolder(const QStringList& iIDs);
    void DeleteFromDatabase(const QStringList& iIDs);
    void Show(const QString& iMessage);
    bool Ask(const QString& iQuestion, bool iYesDefault = false);
    void Guarded(const std::function<void()>& iAction);
    bool DialogAvailable(TDBMainFormDialog iDialog) const;
    bool DialogEnabled(TDBMainFormDialog iDialog) const;
    TRef<IScriptingModule> ScriptingModule() const;
    bool UsersAndGroupsSupported() const;
    void SetDarkMode(bool iOn);

    const TRef<IDBAccess> fDBAccess;
    const bool fSubWindow;
    bool fEndingSession = false;
    QString fDatabaseID;
    TRef<IDBPermissions> fPermissions;
    TRef<TFormContext> fContext;
    QString fPreferencesSection;
    QString fCurrentStation;
    TDBStationInfoArray fStations;
    TDBStationGroupArray fStationGroups;
    int fCurrentGroup = 0;
    bool fDontSwitchStation = false;
    QString fInboxFolder;
    int fInboxCount = 0;
    TDBFilterMode fFilterMode = fmSearch;
    QString fDoubleClickMode;
    // Settings of the playlist editor the window does not use itself, kept as read.
    QHash<QString, QString> fPassThroughSettings;

    TRef<TDBMainFormProgressProvider> fProgressProvider;
    QList<QPointer<TEditPlaylistItemForm>> fEditItemForms;
    QList<QPointer<TDBSyncForm>> fSyncForms;

    QTabWidget* fPages = nullptr;
    QMenuBar* fMenuBar = nullptr;
    QTabBar* fGroupTabs = nullptr;
    QTabBar* fStationTabs = nullptr;
    QMenu* fStationMenu = nullptr;
    QMenu* fViewMenu = nullptr;
    QAction* fStationMenuAction = nullptr;
    QMenu* fSynchronizeMenu = nullptr;
    QLineEdit* fSearch = nullptr;
    QAction* fSearchModeAction = nullptr;
    QAction* fSearchClearAction = nullptr;
    TDBItemTreeView* fItemList = nullptr;
    TDBBrowserTreeView* fFolderTree = nullptr;
    QStatusBar* fStatusBar = nullptr;
    QLabel* fStatusLabel = nullptr;
    QProgressBar* fProgressBar = nullptr;
    QAction* fInboxAction = nullptr;
    QAction* fNewFolderAction = nullptr;
    QAction* fDeleteFolderAction = nullptr;
    QAction* fDeleteItemAction = nullptr;
    QMenu* fNewItemMenu = nullptr;
    QAction* fAddRemoteFileAction = nullptr;
    QAction* fExportViewAction = nullptr;
    QAction* fExportSelectionAction = nullptr;
    QList<QToolButton*> fClickModeButtons;
    QPointer<TAdvancedDatabaseSearchForm> fAdvancedSearch;
    QAction* fImportFilesAction = nullptr;
    QAction* fRecursiveAction = nullptr;
    QList<QAction*> fItemColorActions;
    QTimer* fInboxTimer = nullptr;
    TRef<ISourceControl> fPFLSourceControl;
    QToolButton* fPFLStart = nullptr;
    QToolButton* fPFLStop = nullptr;
    QToolButton* fPFLEndMon = nullptr;
    QSlider* fPFLPosition = nullptr;
    QLabel* fPFLTime = nullptr;
    QTimer* fPFLTimer = nullptr;
    bool fDontSeek = false;
    QTimer* fActionTimer = nullptr;
    QAction* fRunScriptAction = nullptr;
    QMenu* fExportMenu = nullptr;
    QToolBar* fLibraryToolbar = nullptr;
    TDBPlaylistPage* fPlaylistPage = nullptr;
    QAction* fDarkModeAction = nullptr;
    QAction* fAdministrationMenuAction = nullptr;
    QList<QPair<QAction*, TDBMainFormDialog>> fDialogActions;
    TRef<ISkinManager> fSkinManager;
    bool fAdvertisingAvailable = false;
    bool fUsersAndGroupsAvailable = false;
};
