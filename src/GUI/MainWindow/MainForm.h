#pragma once

// TMainForm: the on-air window of the playout run. It builds one playback
// panel per playlist of the playout engine with its grid and player panels,
// the cartwall window, the progress panel and the tools window, and offers
// the toolbar, the menus, the status bar and a few text commands. It does
// not arrange its children: it calls the placement operations, which the
// automatic window (TAutoMainForm) and the free layout window implement.
//
// Construction is two-step: the constructor makes the bare window, Build()
// (what MakeMainForm calls) creates the children through the placement
// operations of the most derived class.
//
// The window has its own GUI-thread message queue; messages go to
// DoProcessMessage. GUI thread only.

#include "Classes/Messaging/KestrovaTypes.h"
#include "Foundation/Interface.h"
#include "GUI/Browsers/BrowserTypes.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/MixEditorTypes.h"
#include "GUI/PlaybackTreeViewTypes.h"
#include "Foundation/DateTimeTools.h"
#include "Foundation/SystemLogEntry.h"
#include "Foundation/Set.h"
#include "GUI/MainWindow/MainFormTypes.h"
#include "GUI/Tools/PlaylistDialogs.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class IAction;
class IActionList;
class ICartwallControl;
class IInstanceData;
class IPlaybackControl;
class IItemEditingService;
class IPlaylist;
class IPlayoutEngine;
class ISkinManager;
class QAction;
class QDialog;
class QLabel;
class QMenu;
class QSystemTrayIcon;
class QTimer;
class QToolBar;
class QToolButton;
class TBaseBrowserHostForm;
class TCartwallForm;
class TMainToolsForm;
class TMessageQueue;
class TOrdinaryPlayerForm;
class TPlaybackForm;
class TPlaybackTreeView;
class TProgressPanel;
class TBaseToolWindowForm;
class TSignInForm;

class IDatabase;
class TMainForm;
using TMainFormWindowOpener = std::function<void(TMainForm& iForm)>;
// Registers (or with an empty opener removes) the opener of iWindow for all
// main windows made afterwards.
void RegisterMainFormWindow(TMainFormWindow iWindow, TMainFormWindowOpener iOpener);
TMainFormWindowOpener MainFormWindowOpener(TMainFormWindow iWindow);

// The main window's settings (table of the configuration, read at creation).
struct TMainFormSettings
{
    TMainFormOptions Options;
    QString ClockFormat = QStringLiteral("tt");
    int BrowserInsertTarget = 0;
    TMixEditorMode MixEditorMode = memSelection;
    TSet<TLogCategory> LogCategories;
    bool CartwallOwnWindow = false;
    TCartwallWindowOptions CartwallWindowOptions;
    TProgressBarOptions ProgressBarOptions;
    TBrowserOptions BrowserOptions;
    QString FullCaption;
    int Monitor = 0;
    int CartwallMonitor = 0;
    bool DarkMode = false;
};
TMainFormOptions DefaultMainFormOptions();
TMainFormSettings ReadMainFormSettings(IInstanceData* iInstance);

// The captions of the per-playlist menus for iPlaylistCount playlists:
// without numbers for one playlist, "... %d ..." with the number from 1 else.
struct TPlaylistMenuCaptions
{
    QString Clear;
    QString Open;
    QString OpenDefault;
    QString Save;
    QString SaveAs;
    QString SaveDefault;
};
TPlaylistMenuCaptions PlaylistMenuCaptions(int iPlaylistCount, int iIndex);

// The window caption: iFullCaption when set; else "Kestrova " + iVersion +
// " - " + iProviderCaption (" (modified)" when iModified), with
// iInstanceName + " - " in front when set.
QString MainFormCaption(const QString& iFullCaption, const QString& iInstanceName, const QString& iVersion,
                        const QString& iProviderCaption, bool iModified);

// The text command of the window, or mfcNone: "SHOWMESSAGE " + text (the
// text in oArgument), "BROWSER SHOW", "BROWSER HIDE", "BROWSER SHOW/HIDE",
// "EVENTSCHEDULER SHOW", "VT OPEN", "DEBUG IMAGES".
enum TMainFormCommand
{
    mfcNone,
    mfcShowMessage,
    mfcBrowserShow,
    mfcBrowserHide,
    mfcBrowserToggle,
    mfcEventScheduler,
    mfcVTOpen,
    mfcDebugImages
};
TMainFormCommand ParseMainFormCommand(const QString& iCommand, QString& oArgument);

class TMainForm : public QMainWindow
{
public:
    TMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, QWidget* iParent = nullptr);
    ~TMainForm() override;

    // Creates the children through the placement operations; once, right
    // after construction.
    void Build();

    IInstanceData* Instance() const { return fInstance; }
    // The playlist view that had the focus last (edits and inserts go there).
    TPlaybackTreeView* LastFocusedTreeView() const;
    // Which items the mix editor opening now takes: the view's entry that
    // opened it, else the mode chosen in the toolbar's menu.
    TMixEditorMode MixEditorRequestMode() const { return fMixEditorRequestMode; }
    // Opens the mix editor window on the items iView gives for iMode.
    void RunMixEditor(TPlaybackTreeView* iView, TMixEditorMode iMode);
    // The page a screen object asked the Control Panel to open at, while
    // its opener runs; empty otherwise.
    const QString& RequestedControlPanelPage() const { return fRequestedControlPanelPage; }
    IPlayoutEngine* Engine() const { return fEngine.Get(); }
    const TMainFormSettings& Settings() const { return fSettings; }
    TMainFormOptions Options() const { return fSettings.Options; }

    int PlaybackFormCount() const { return int(fPlaybackForms.size()); }
    TPlaybackForm* PlaybackForm(int iIndex) const;
    TPlaybackTreeView* PlaylistView(int iIndex) const;
    int PlayerFormCount(int iPlaylist) const;
    TOrdinaryPlayerForm* PlayerForm(int iPlaylist, int iPlayer) const;
    int TotalPlayerCount() const { return fTotalPlayerCount; }
    TCartwallForm* CartwallForm() const { return fCartwallForm; }
    // The browser side panel (tabs with the option OldStyle, else a
    // navigation pane); its panes' insertions go to InsertItems.
    TBaseBrowserHostForm* BrowserHost() const { return fBrowserHost; }
    // "BROWSER SHOW", "BROWSER HIDE", "BROWSER SHOW/HIDE" and the toolbar's
    // Browser button.
    void ShowBrowser(bool iVisible);
    void ToggleBrowser();
    TProgressPanel* ProgressPanel() const { return fProgressPanel; }
    TMainToolsForm* ToolsForm() const { return fToolsForm; }
    // The screen objects' windows, in list order (those that could be made).
    const std::vector<TBaseToolWindowForm*>& ToolWindowForms() const { return fToolWindowForms; }
    // The Tools button's drop-down: one entry per separate screen object.
    QMenu* ToolsMenu() const { return fToolsMenu; }
    // The "Actions" drop-down: one entry per action of the menu action list
    // as it was when the window was made.
    QMenu* ActionsMenu() const { return fActionsMenu; }
    // The "Database" drop-down: one entry per connected database that has a
    // window (DatabaseWindows.h); filled each time it opens.
    QMenu* DatabaseMenu() const { return fDatabaseMenu; }
    QAction* DatabaseAction() const { return fDatabaseAction; }
    // The window of the database iUniqueID shown in front, made first when
    // none is open; a database that is not connected gets "The database is
    // not connected.".
    void OpenDatabaseWindow(const QString& iUniqueID);
    // The open window of the database iUniqueID, or none.
    QWidget* DatabaseWindow(const QString& iUniqueID) const;
    // The tools window restored and in front (what the Tools button does
    // when the window holds screen objects).
    void ShowToolsWindow();
    QToolBar* Toolbar() const { return fToolbar; }
    QAction* ToolbarAction(TMainToolbarButton iButton) const;
    QMenu* NewMenu() const { return fNewMenu; }
    QMenu* OpenMenu() const { return fOpenMenu; }
    QMenu* SaveMenu() const { return fSaveMenu; }
    QMenu* AboutMenu() const { return fAboutMenu; }
    QAction* WindowAction(TMainFormWindow iWindow) const;
    QAction* LoginAction() const { return fLoginAction; }
    QLabel* StatusPanel(int iIndex) const;
    // The widget the placement operations put their children into.
    QWidget* ClientArea() const { return fClientArea; }

    // Brings the window to the front (a second start asked for it).
    void RaiseWindow();
    // The close question: users' rights, players playing, unsaved
    // playlists, the shutdown password. True when the window may close.
    virtual bool CloseQuery();
    // Session end: closes without questions.
    void SetShuttingDown() { fWindowsShuttingDown = true; }
    bool ShuttingDown() const { return fWindowsShuttingDown; }
    // The desktop session ends (the session manager asks the program to
    // save its data): logs "Windows requesting shutdown" and closes the
    // window without questions.
    void SessionEnding();
    // A double click on the status bar: panel 0 opens the system log,
    // panel 1 switches on or off air, anything right of it opens "Adjust
    // Internal Time".
    void StatusBarDoubleClicked(int iPanel);
    // After a change of user: the helper windows whose task the user may
    // not perform are hidden; with iShowAllowed the ones hidden so that may
    // show again come back.
    void UpdateHelperWindows(bool iShowAllowed);
    // Items from the browser or a database window, into the playlist the
    // setting "BrowserInsertTarget" names, at iPosition (BrowserTypes.h):
    // the grid is brought in step and the first inserted item scrolled into
    // view. Nothing for an empty list or a target past the last playlist.
    // The items are taken as they are: a caller that keeps them clones them.
    void InsertItems(IPlaylist* iItems, TInsertPosition iPosition);
    // The Insert button's entries, into the last focused playlist view at
    // its insertion point: chosen files; chosen files in a new container
    // item; an item of a remote file's URL; a playlist file's items. The
    // container and the remote file open the item properties as a new item
    // first, and only a saved one is inserted.
    void InsertFiles();
    void InsertFilesAsContainer();
    void InsertRemoteFile();
    void InsertPlaylistFile();
    // The playlist operation of the per-playlist menus on playlist iIndex.
    void PlaylistOperation(int iIndex, TPlaylistContentCommand iKind);
    // Handles a text command; true when it was the window's.
    bool ExecuteTextCommand(const QString& iCommand);
    void UpdateCaption();
    void UpdateOnAir();
    // Status panel 2: the instance's time in the configured clock format
    // (what the clock timer shows every second).
    void UpdateClock();

    // Questions and boxes (tests replace them): Yes/No with No as default,
    // Yes/No/Cancel (QMessageBox buttons), a message.
    std::function<bool(const QString& iText)> AskYesNo;
    std::function<int(const QString& iText)> AskYesNoCancel;
    std::function<void(const QString& iTitle, const QString& iText)> ShowMessage;
    // The open dialogs of the Insert entries; the URL box of the remote
    // file (false when cancelled).
    TFileDialogRunner FileDialog;
    std::function<bool(QString& oURL)> AskURL;
    // The password prompt for the shutdown password.
    std::function<bool(const QString& iPassword)> CheckPassword;
    // The sign-in dialog of "Login..." and its error messages (empty: the
    // dialog's exec and a message box).
    std::function<int(TSignInForm& iForm)> ShowSignIn;
    std::function<void(const QString& iMessage)> ShowSignInError;
    // Shows a modal dialog of the window ("Adjust Internal Time") and
    // returns its result.
    std::function<int(QDialog& iDialog)> ExecDialog;
    // Runs after the first show has loaded the defaults (tests, benchmark).
    std::function<void()> OnFirstShown;

protected:
    // ---- placement operations, in slot order ----
    // 1. Before any panel exists.
    virtual void PrepareLayout() = 0;
    // 2. Playback panel iIndex.
    virtual void PlacePlaybackForm(int iIndex, TPlaybackForm* iForm) = 0;
    // 3. Player iPlayer of playlist iPlaylist.
    virtual void PlacePlayerForm(int iPlaylist, int iPlayer, TOrdinaryPlayerForm* iForm) = 0;
    // 4. The cartwall, only when it has no window of its own.
    virtual void PlaceCartwall(TCartwallForm* iForm) = 0;
    // 5. The progress panel.
    virtual void PlaceProgressPanel(TProgressPanel* iPanel) = 0;
    // 6. The browser host.
    virtual void PlaceBrowser(QWidget* iBrowser) = 0;
    // 7. Screen object iIndex on the browser side (twcBrowserTop, twcBrowserBottom).
    virtual void PlaceToolWindowForm(int iIndex, QWidget* iForm, TToolWindowPlacement iPlacement) = 0;
    // After Build's own work; empty in the base.
    virtual void AfterBuild() {}
    // The message handler of the window's queue.
    virtual void DoProcessMessage(const TMessageRec& iMessage);
    // On every resize after the children exist; empty in the base.
    virtual void LayoutChanged() {}

    TMessageQueue* MessageQueue() const { return fMessageQueue.get(); }
    ISkinManager* SkinManager() const { return fSkinManager.Get(); }

    void showEvent(QShowEvent* iEvent) override;
    void closeEvent(QCloseEvent* iEvent) override;
    void resizeEvent(QResizeEvent* iEvent) override;
    void paintEvent(QPaintEvent* iEvent) override;
    bool eventFilter(QObject* iWatched, QEvent* iEvent) override;

private:
    void CreateToolbar();
    void CreatePlaylistMenus();
    void CreateActionsMenu();
    void RunMenuAction(const TRef<IAction>& iAction, const QString& iCaption);
    void CreateStatusBar();
    void CreateCartwall();
    // The screen objects beside the browser, in the tools window and in
    // windows of their own; then the Tools button.
    void CreateScreenObjects();
    void ApplySkin();
    void FirstShow();
    void UpdateActions();
    void ResizeStatusPanels();
    void AddWindowEntry(QMenu* iMenu, TMainFormWindow iWindow, const QString& iCaption);
    void OpenWindow(TMainFormWindow iWindow);
    QList<TRef<IDatabase>> DatabasesWithWindow() const;
    void FillDatabaseMenu();
    void ToggleCartwall();
    void DeleteSelection();
    // Edit, Properties and a double-click on an item.
    void EditItemProperties();
    // The item editors' module; null, after saying so, when there is none.
    TRef<IItemEditingService> ItemEditing();
    // The last focused view's playback control and insertion point.
    IPlaybackControl* InsertionPoint(int& oIndex) const;
    // Inserts iItems into iView's playlist at iIndex(count) (the end when
    // out of range) in one update; the first is scrolled to and, with
    // iSelect, focused and alone selected.
    void InsertIntoView(TPlaybackTreeView* iView, IPlaybackControl* iControl, IPlaylist* iItems, bool iSelect,
                        const std::function<int(int iCount)>& iIndex);
    // Inserts at the insertion point; false when there is none.
    bool InsertAtInsertionPoint(IPlaylist* iItems, bool iSelect);
    // The properties of a new item; a saved one is inserted (asked again
    // while there is no insertion point).
    void EditNewItem(IPlaylistItem* iItem);
    // The "Insert Files" dialog; the chosen files' items go into ioItems.
    // False when cancelled or without an insertion point.
    bool LoadInsertFiles(IPlaylist* ioItems);
    void LogStatus(const TMessageRec& iMessage);
    // iTime in the configured clock format; empty for a value no clock shows.
    QString ClockText(TDateTime iTime) const;
    bool AnyPlayerActive() const;
    bool SavePlaylistQuestion(int iIndex);
    QString ShutdownPassword() const;

    IInstanceData* const fInstance;
    TRef<IPlayoutEngine> fEngine;
    TRef<ISkinManager> fSkinManager;
    std::unique_ptr<TMessageQueue> fMessageQueue;
    TMainFormSettings fSettings;
    QWidget* fClientArea = nullptr;
    QToolBar* fToolbar = nullptr;
    std::map<TMainToolbarButton, QAction*> fToolbarActions;
    std::map<TMainFormWindow, QAction*> fWindowActions;
    QMenu* fNewMenu = nullptr;
    QMenu* fOpenMenu = nullptr;
    QMenu* fSaveMenu = nullptr;
    QMenu* fActionsMenu = nullptr;
    // Holds the menu's actions for their entries.
    TRef<IActionList> fMenuActionList;
    QMenu* fToolsMenu = nullptr;
    QMenu* fAboutMenu = nullptr;
    QMenu* fMixEditorModeMenu = nullptr;
    QMenu* fInsertMenu = nullptr;
    QAction* fInsertRemoteAction = nullptr;
    QMenu* fDatabaseMenu = nullptr;
    QAction* fDatabaseAction = nullptr;
    // By the database's unique ID; the windows are free-standing, so the main
    // window deletes those still open when it goes.
    std::map<QString, QPointer<QWidget>> fDatabaseWindows;
    TMixEditorMode fMixEditorRequestMode = memSelection;
    QAction* fLoginAction = nullptr;
    QAction* fLogoutAction = nullptr;
    QAction* fDarkModeAction = nullptr;
    QAction* fBugReportAction = nullptr;
    TSet<TMainToolbarButton> fSkinHiddenButtons;
    std::vector<QLabel*> fStatusPanels;
    // Helper windows hidden because the user may no longer use them.
    QList<QPointer<QWidget>> fHelperWindowsHiddenForUser;
    std::vector<TPlaybackForm*> fPlaybackForms;
    std::vector<TPlaybackTreeView*> fViews;
    std::vector<std::vector<TOrdinaryPlayerForm*>> fPlayers;
    int fTotalPlayerCount = 0;
    bool fPlayersInitialized = false;
    QPointer<TPlaybackTreeView> fLastFocusedTreeView;
    QMetaObject::Connection fFocusConnection;
    QString fRequestedControlPanelPage;
    TCartwallForm* fCartwallForm = nullptr;
    TBaseBrowserHostForm* fBrowserHost = nullptr;
    TProgressPanel* fProgressPanel = nullptr;
    TMainToolsForm* fToolsForm = nullptr;
    std::vector<TBaseToolWindowForm*> fToolWindowForms;
    int fItemsInToolsForm = 0;
    QSystemTrayIcon* fTrayIcon = nullptr;
    QTimer* fClockTimer = nullptr;
    QTimer* fActionTimer = nullptr;
    bool fBuilt = false;
    bool fFirstShow = true;
    bool fFirstPaintDone = false;
    bool fWindowsShuttingDown = false;
    bool fClosing = false;
};

// Makes a main window of class T and builds it.
template <class T, class... TArgs>
std::unique_ptr<T> MakeMainForm(TArgs&&... iArgs)
{
    auto form = std::make_unique<T>(std::forward<TArgs>(iArgs)...);
    form->Build();
    return form;
}
