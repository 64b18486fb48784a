/*
 * Builds and runs the on-air window around a playout engine. Build, which must come before the
 * first show, creates the toolbar, a panel with tree view and players for each playlist, and the
 * other children, and hands the embedded ones to Place methods that subclasses use to position
 * them. The first show then loads the default contents and starts the instance. Afterwards
 * messages reach DoProcessMessage through fMessageQueue, while a timer lets UpdateActions
 * recompute the toolbar from current state. Edits and toolbar inserts go to the last focused tree
 * view, browser inserts to a configured playlist, and other windows open through a registry of
 * openers. Closing has to pass CloseQuery, and the destructor then takes the children down in a
 * fixed order.
 */
#include "GUI/MainWindow/MainForm.h"

#include "GUI/MainWindow/MainFormWindows.h"

#include "Actions/ActionListIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/BugReport.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/Exceptions.h"
#include "Foundation/ProgramIdentity.h"
#include "GUI/Browsers/NewBrowserHostForm.h"
#include "GUI/Browsers/OldBrowserHostForm.h"
#include "GUI/Cartwall/CartwallForm.h"
#include "GUI/ItemEditingIntf.h"
#include "GUI/MainWindow/MainToolsForm.h"
#include "GUI/Windows/AdjustTimeForm.h"
#include "GUI/Windows/ProgressForm.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/FileDialogFilters.h"
#include "GUI/Windows/BaseHelperWindowForm.h"
#include "GUI/Windows/BaseToolWindowForm.h"
#include "GUI/Windows/ToolWindowList.h"
#include "GUI/MainWindow/PasswordCheckForm.h"
#include "GUI/Playback/OrdinaryPlayerForm.h"
#include "GUI/Playback/PlaybackForm.h"
#include "GUI/Playback/ProgressPanel.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/PlaylistDialogs.h"
#include "GUI/MainWindow/DatabaseWindows.h"
#include "DB/DatabaseIntf.h"
#include "GUI/Tools/SignInForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/PlayerControlIntf.h"
#include "Playout/PlaylistContentIntf.h"
#include "Playout/PlayoutEngineIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "logging/SystemLogIntf.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#ifndef QT_NO_SESSIONMANAGER
#include <QSessionManager>
#endif
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QActionGroup>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString cGUICategory = QStringLiteral("gui");
const QString cPreferencesCategory = QStringLiteral("preferences");

// The free functions here have no tr() of their own, so the translation context is fixed to
// "TMainForm" and matches for all texts in this code.
QString Tr(const char* iText) { return QCoreApplication::translate("TMainForm", iText); }

// A function-local static is built on first use, so an opener registered during static
// initialisation already finds the map. There is one map for the process, shared by all main
// windows, and it has no lock.
std::map<TMainFormWindow, TMainFormWindowOpener>& WindowOpeners()
{
    static std::map<TMainFormWindow, TMainFormWindowOpener> openers;
    return openers;
}

// Each enum member has its own on/off key, read with its membership in iDefaults as the default.
// The configuration can therefore remove a default member as well as add another one: a default
// member without an entry stays, one set to off goes. The enum values must run from 0 to Count() -
// 1 without gaps.
template <class E>
TSet<E> ReadSet(IConfiguration* iConfig, const QString& iCategory, const QString& iSection, TSet<E> iDefaults)
{
    TSet<E> result;
    for (int value = 0; value < EnumTypeInfo<E>().Count(); ++value) {
        const auto member = static_cast<E>(value);
        if (iConfig->ReadOnOff(iCategory, iSection, TEnum<E>::ToKey(member), iDefaults.Contains(member)))
            result.Include(member);
    }
    return result;
}

template <class E>
TSet<E> SetOf(std::initializer_list<E> iMembers)
{
    TSet<E> result;
    for (const E member : iMembers)
        result.Include(member);
    return result;
}

} // namespace

// A second registration for the same window replaces the first, and an empty opener removes the
// entry, so the map never holds an opener that cannot be called.
void RegisterMainFormWindow(TMainFormWindow iWindow, TMainFormWindowOpener iOpener)
{
    if (iOpener)
        WindowOpeners()[iWindow] = std::move(iOpener);
    else
        WindowOpeners().erase(iWindow);
}

// Returns a copy, so an opener that is replaced or removed while it runs is not destroyed under
// its caller. An empty function means the window is not available; the menus and buttons test for
// that to decide whether they show.
TMainFormWindowOpener MainFormWindowOpener(TMainFormWindow iWindow)
{
    const auto found = WindowOpeners().find(iWindow);
    return found == WindowOpeners().end() ? TMainFormWindowOpener() : found->second;
}

TMainFormOptions DefaultMainFormOptions()
{
    return SetOf({mfoRememberPosition, mfoStatusBar, mfoCloseConfirmation, mfoReduceRDPFlicker});
}

// Fills in the defaults first, so without an instance or configuration the caller still gets
// usable settings. Each later ReadSet takes the set already in place as its defaults, so the order
// of the two steps matters.
TMainFormSettings ReadMainFormSettings(IInstanceData* iInstance)
{
    TMainFormSettings settings;
    settings.Options = DefaultMainFormOptions();
    settings.LogCategories = SetOf({lcInfo, lcError, lcWarning});
    settings.CartwallWindowOptions = SetOf({cwwoRememberPosition, cwwoAlwaysShowButton});
    settings.ProgressBarOptions = SetOf({pboRamp, pboSplit});
    settings.BrowserOptions =
        SetOf({boVisibleAtStartup, boFileDuration, boDirectoryAutoUpdate, boSearchHistory, boSearchAutoComplete});
    IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr;
    if (!config)
        return settings;
    // The same key the Dark Mode menu entry writes, so the choice made there is found at the next
    // start.
    settings.DarkMode = config->ReadOnOff(cPreferencesCategory, QStringLiteral("General"), QStringLiteral("DarkMode"), false);
    settings.Options = ReadSet(config, cGUICategory, QStringLiteral("MainWindow"), settings.Options);
    settings.ClockFormat =
        config->ReadString(cGUICategory, QStringLiteral("General"), QStringLiteral("ClockFormat"), settings.ClockFormat);
    // Zero-based playlist index; negative values count as 0. There is no upper limit here because
    // the playlists are not known yet: InsertItems does nothing when no playlist has this index.
    settings.BrowserInsertTarget =
        std::max(0, config->ReadInteger(cGUICategory, QStringLiteral("General"), QStringLiteral("BrowserInsertTarget"), 0));
    const QString mode = config->ReadString(cPreferencesCategory, QStringLiteral("MainForm"),
                                            QStringLiteral("MixEditorMode"), TEnum<TMixEditorMode>::ToKey(memSelection));
    // The mode is stored as the key text, not as a number. A missing entry reads as memSelection,
    // and a text that matches no key leaves the value the settings structure started with.
    for (int value = 0; value < EnumTypeInfo<TMixEditorMode>().Count(); ++value)
        if (TEnum<TMixEditorMode>::ToKey(static_cast<TMixEditorMode>(value)) == mode)
            settings.MixEditorMode = static_cast<TMixEditorMode>(value);
    settings.LogCategories = ReadSet(config, cGUICategory, QStringLiteral("LogStatusbar"), settings.LogCategories);
    settings.CartwallOwnWindow = config->ReadOnOff(cGUICategory, QStringLiteral("Cartwall"), QStringLiteral("OwnWindow"), false);
    settings.CartwallWindowOptions =
        ReadSet(config, cGUICategory, QStringLiteral("Cartwall"), settings.CartwallWindowOptions);
    settings.ProgressBarOptions = ReadSet(config, cGUICategory, QStringLiteral("ProgressBar"), settings.ProgressBarOptions);
    settings.BrowserOptions = ReadSet(config, cGUICategory, QStringLiteral("Browser"), settings.BrowserOptions);
    settings.FullCaption = config->ReadString(cGUICategory, QStringLiteral("MainWindow"), QStringLiteral("FullCaption"), {});
    // 0 means the saved window position, 1 and up count the screens. FirstShow limits the number
    // to the screens present, so only negative values are corrected here.
    settings.Monitor = std::max(0, config->ReadInteger(cGUICategory, QStringLiteral("MainWindow"), QStringLiteral("Monitor"), 0));
    settings.CartwallMonitor =
        std::max(0, config->ReadInteger(cGUICategory, QStringLiteral("Cartwall"), QStringLiteral("Monitor"), 0));
    return settings;
}

// The captions are filled in by position, so their order here must match the order of the
// structure's members. With one playlist they carry no number; with two, index 1 gives "Open
// Playlist 2...".
TPlaylistMenuCaptions PlaylistMenuCaptions(int iPlaylistCount, int iIndex)
{
    if (iPlaylistCount == 1)
        return {Tr("Clear Playlist"), Tr("Open Playlist..."), Tr("Open Default Playlist"),
                Tr("Save Playlist"),  Tr("Save Playlist as..."), Tr("Save Default Playlist")};
    const int number = iIndex + 1;
    return {Tr("Clear Playlist %1...").arg(number),         Tr("Open Playlist %1...").arg(number),
            Tr("Open Default Playlist %1...").arg(number), Tr("Save Playlist %1").arg(number),
            Tr("Save Playlist %1 as...").arg(number),      Tr("Save Default Playlist %1").arg(number)};
}

// A configured full caption replaces everything, the modified mark included. Otherwise the parts
// are joined so that instance "Studio", version "1.0" and provider "Morning", modified, give
// "Studio - Kestrova 1.0 - Morning (modified)". Empty parts drop out together with their dash.
QString MainFormCaption(const QString& iFullCaption, const QString& iInstanceName, const QString& iVersion,
                        const QString& iProviderCaption, bool iModified)
{
    if (!iFullCaption.isEmpty())
        return iFullCaption;
    QString caption = QStringLiteral("Kestrova ") + iVersion;
    if (!iProviderCaption.isEmpty())
        caption += QStringLiteral(" - ") + iProviderCaption;
    if (iModified)
        caption += QStringLiteral(" ") + Tr("(modified)");
    if (!iInstanceName.isEmpty())
        caption = iInstanceName + QStringLiteral(" - ") + caption;
    return caption;
}

// Commands must match exactly, including case. Only SHOWMESSAGE carries an argument: the text
// after its one space, which may be empty. "SHOWMESSAGE" without the space is no command here and
// gives mfcNone. oArgument is empty for all other commands.
TMainFormCommand ParseMainFormCommand(const QString& iCommand, QString& oArgument)
{
    oArgument.clear();
    // With DotMatchesEverythingOption the dot also takes line breaks, so a message of several
    // lines arrives whole.
    static const QRegularExpression showMessage(QStringLiteral("^SHOWMESSAGE (.*)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    if (iCommand == QLatin1String("BROWSER SHOW"))
        return mfcBrowserShow;
    if (iCommand == QLatin1String("BROWSER HIDE"))
        return mfcBrowserHide;
    if (iCommand == QLatin1String("BROWSER SHOW/HIDE"))
        return mfcBrowserToggle;
    if (iCommand == QLatin1String("EVENTSCHEDULER SHOW"))
        return mfcEventScheduler;
    if (iCommand == QLatin1String("VT OPEN"))
        return mfcVTOpen;
    const QRegularExpressionMatch match = showMessage.match(iCommand);
    if (match.hasMatch()) {
        oArgument = match.captured(1);
        return mfcShowMessage;
    }
    if (iCommand == QLatin1String("DEBUG IMAGES"))
        return mfcDebugImages;
    return mfcNone;
}

// Creates only the client area, the message queue and the default dialogs. The children wait for
// Build, because a virtual Place call made from this constructor would not reach a subclass.
TMainForm::TMainForm(IInstanceData* iInstance, IPlayoutEngine* iEngine, QWidget* iParent)
    : QMainWindow(iParent)
    , fInstance(iInstance)
    , fEngine(iEngine)
    , fSkinManager(GetInstanceSkinManager(iInstance))
{
    setObjectName(QStringLiteral("MainForm"));
    // Closing must leave the object alive: closeEvent only asks the application to quit, and the
    // destructor still saves the window's position.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The dialogs are function members so they can be replaced from outside. No is the default
    // button here, so a stray Enter does not confirm.
    AskYesNo = [this](const QString& iText) {
        return QMessageBox::question(this, QStringLiteral("Kestrova"), iText, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    // Returns the QMessageBox button as an int; SavePlaylistQuestion compares it with Cancel and
    // No and takes every other value as Yes. A replacement has to return the same values.
    AskYesNoCancel = [this](const QString& iText) {
        return int(QMessageBox::question(this, QStringLiteral("Kestrova"), iText,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes));
    };
    ShowMessage = [this](const QString& iTitle, const QString& iText) {
        // Not modal for the caller: a command must not hold the queue.
        auto* box = new QMessageBox(QMessageBox::Information, iTitle, iText, QMessageBox::Ok, this);
        // The text can come from a SHOWMESSAGE command or an exception, so it is shown literally
        // and not interpreted as markup.
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setModal(false);
        box->show();
    };
    CheckPassword = [this](const QString& iPassword) { return TPasswordCheckForm::CheckPassword(iPassword, this); };
    ExecDialog = [](QDialog& iDialog) { return iDialog.exec(); };
    FileDialog = StandardFileDialog(this);
    // oURL goes in as the preset text and is overwritten even on Cancel, so only the return value
    // tells whether it counts.
    AskURL = [this](QString& oURL) {
        bool ok = false;
        oURL = QInputDialog::getText(this, Tr("Insert remote file"), Tr("URL"), QLineEdit::Normal, oURL, &ok);
        return ok;
    };

    // Read before Build, which decides by these settings which children to create and how.
    fSettings = ReadMainFormSettings(iInstance);
    // Without a message dispatcher there is no queue, and Build then skips every subscription. A
    // queue therefore also implies an instance. The callback calls the virtual DoProcessMessage,
    // so a subclass sees the messages first.
    if (fInstance && fInstance->GetMessageDispatcher()) {
        fMessageQueue = std::make_unique<TVCLMessageQueue>(
            fInstance, QStringLiteral("TMainForm"), false, false,
            [this](const TMessageRec& iMessage) { DoProcessMessage(iMessage); }, TMessageExEvent());
    }
    fClientArea = new QWidget(this);
    fClientArea->setObjectName(QStringLiteral("pnlClient"));
    setCentralWidget(fClientArea);
}

TMainForm::~TMainForm()
{
    // The focus moves once more while the window closes in QWidget's own
    // destructor, after the views below are gone.
    QObject::disconnect(fFocusConnection);
    // The queue goes before the child windows, so no message can reach DoProcessMessage while they
    // are being deleted.
    if (fMessageQueue)
        fMessageQueue.reset();
    // The timers are children of this window and live until QObject's destructor. Stopping them
    // keeps UpdateClock and UpdateActions from touching forms that are gone.
    if (fClockTimer)
        fClockTimer->stop();
    if (fActionTimer)
        fActionTimer->stop();
    // The shutdown actions are the playout's; the positions are the window's.
    if (fInstance && fSettings.Options.Contains(mfoRememberPosition) && fBuilt)
        SaveFormPosition(fInstance, QStringLiteral("MainWindow"), *this);
    // Players and panels go before the engine reference does.
    for (auto& players : fPlayers)
        for (TOrdinaryPlayerForm* player : players)
            delete player;
    fPlayers.clear();
    // A database window the user closed has already deleted itself, leaves a null pointer here,
    // and deleting null does nothing. Open ones must go now, since their insert callback refers to
    // this window.
    for (auto& [id, window] : fDatabaseWindows)
        delete window.data();
    fDatabaseWindows.clear();
    delete fProgressPanel;
    fProgressPanel = nullptr;
    delete fCartwallForm;
    fCartwallForm = nullptr;
    // Its panes hold playlists and folder watchers of the instance.
    delete fBrowserHost;
    fBrowserHost = nullptr;
    // Each tree view sits in the view host of its playback form and is deleted along with it.
    for (TPlaybackForm* form : fPlaybackForms)
        delete form;
    fPlaybackForms.clear();
    // The screen objects in it go with it; the separate ones are children.
    fToolWindowForms.clear();
    delete fToolsForm;
    fToolsForm = nullptr;
}

// Runs once; fBuilt is set at the start so a nested call returns at once. The order matters: the
// toolbar and PrepareLayout come before the first Place call, the menus need the number of
// playlists, UpdateActions needs toolbar and menus, and AfterBuild sees the complete window.
// Without an engine there are no playlists and the window still builds.
void TMainForm::Build()
{
    if (fBuilt)
        return;
    fBuilt = true;
    // Set before any form is created, so the forms start in the right mode, and before the queue
    // observes the skin manager further down.
    if (fSkinManager)
        fSkinManager->SetMode(fSettings.DarkMode ? smDark : smLight);
    const int playlistCount = fEngine ? fEngine->GetPlaybackControlCount() : 0;
    // Summed over all playlists before the first form is placed, so the total is already known in
    // the Place methods. A playback control that is missing adds nothing.
    fTotalPlayerCount = 0;
    for (int index = 0; index < playlistCount; ++index)
        if (const TRef<IPlaybackControl> control = fEngine->GetPlaybackControl(index))
            fTotalPlayerCount += control->GetPlayerCount();

    CreateToolbar();
    PrepareLayout();

    for (int index = 0; index < playlistCount; ++index) {
        const TRef<IPlaybackControl> control = fEngine->GetPlaybackControl(index);
        // Created without a parent; PlacePlaybackForm gives it one. It enters fPlaybackForms
        // before that call, so PlaybackForm(index) already finds it from within the override.
        auto* form = new TPlaybackForm(nullptr, control.Get(), nullptr, fInstance);
        form->setWindowFlags(Qt::Widget);
        form->setObjectName(QStringLiteral("PlaybackForm%1").arg(index));
        form->SetEngine(fEngine.Get());
        fPlaybackForms.push_back(form);
        PlacePlaybackForm(index, form);
        auto* view = new TPlaybackTreeView(form->GetViewHost(), control.Get(), nullptr, fInstance);
        view->setObjectName(QStringLiteral("PlaylistView%1").arg(index));
        // A widget can have only one layout, so a host that already brings its own keeps it and
        // the view is added there.
        if (!form->GetViewHost()->layout()) {
            auto* hostLayout = new QVBoxLayout(form->GetViewHost());
            hostLayout->setContentsMargins(0, 0, 0, 0);
        }
        form->GetViewHost()->layout()->addWidget(view);
        // Commands from the view take the same path as the toolbar menus, including the question
        // about unsaved changes.
        view->OnPlaylistContentCommand = [this, index](TPlaylistContentCommand iKind) { PlaylistOperation(index, iKind); };
        // Properties, a double-click on an item and EDIT.
        view->OnEditItem = [this] { EditItemProperties(); };
        // Passes its own view, so the mix editor opens for the playlist it was called from even if
        // another one had the focus last.
        view->OnMixEditorInMode = [this, view](TMixEditorMode iMode) { RunMixEditor(view, iMode); };
        fViews.push_back(view);
        form->show();
        // The first playlist is the target of edits and inserts until the focus enters another
        // view.
        if (index == 0)
            fLastFocusedTreeView = view;

        std::vector<TOrdinaryPlayerForm*> players;
        for (int player = 0; player < control->GetPlayerCount(); ++player) {
            // A player the engine does not deliver is skipped. PlacePlayerForm and the object name
            // carry the engine's player number, while PlayerForm counts only the forms that were
            // created.
            const TRef<IPlaylistPlayerControl> playerControl = control->GetPlayer(player);
            if (!playerControl)
                continue;
            auto* playerForm = new TOrdinaryPlayerForm(nullptr, control.Get(), playerControl.Get(), nullptr, fInstance);
            playerForm->setWindowFlags(Qt::Widget);
            playerForm->setObjectName(QStringLiteral("PlayerForm%1_%2").arg(index).arg(player));
            players.push_back(playerForm);
            PlacePlayerForm(index, player, playerForm);
            playerForm->show();
        }
        fPlayers.push_back(std::move(players));
    }
    // From here on resizeEvent may call LayoutChanged; before this the lists of forms were
    // incomplete.
    fPlayersInitialized = true;
    // The last playlist view that had the focus is where edits and inserts go.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        fFocusConnection = connect(application, &QApplication::focusChanged, this, [this](QWidget*, QWidget* iNow) {
            for (TPlaybackTreeView* view : fViews)
                if (iNow && (iNow == view || view->isAncestorOf(iNow)))
                    fLastFocusedTreeView = view;
        });

    CreateCartwall();
    // pboEnabled is not among the defaults of ReadMainFormSettings, so the panel appears only when
    // the configuration switches it on.
    if (fSettings.ProgressBarOptions.Contains(pboEnabled) && fEngine) {
        fProgressPanel = new TProgressPanel(nullptr, fInstance, fEngine.Get());
        fProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
        PlaceProgressPanel(fProgressPanel);
    }
    if (fInstance) {
        // The cast to the common base gives both branches of the conditional one type; the two
        // host classes would not convert to each other.
        fBrowserHost = fSettings.BrowserOptions.Contains(boOldStyle)
                           ? static_cast<TBaseBrowserHostForm*>(new TOldBrowserHostForm(nullptr, nullptr, fInstance))
                           : new TNewBrowserHostForm(nullptr, nullptr, fInstance);
        fBrowserHost->setObjectName(QStringLiteral("BrowserHost"));
        fBrowserHost->SetOnInsert([this](TBaseBrowserHostForm*, IPlaylist* iItems, TInsertPosition iPosition) {
            InsertItems(iItems, iPosition);
        });
        PlaceBrowser(fBrowserHost);
        if (!fSettings.BrowserOptions.Contains(boVisibleAtStartup))
            fBrowserHost->hide();
    }
    // Not built yet: the mix editor.
    fToolsForm = new TMainToolsForm(this, nullptr, fInstance);
    // Needs fToolsMenu from CreateToolbar and the tools window created just above, because each
    // screen object goes into one of them or to the browser.
    CreateScreenObjects();

    CreatePlaylistMenus();
    CreateActionsMenu();
    CreateStatusBar();
    ApplySkin();
    // The icon is created only where the system has a tray. Any kind of activation, whichever
    // button was used, brings the window back.
    if (fSettings.Options.Contains(mfoMinimizeToTray) && QSystemTrayIcon::isSystemTrayAvailable()) {
        fTrayIcon = new QSystemTrayIcon(this);
        fTrayIcon->setToolTip(QStringLiteral("Kestrova"));
        connect(fTrayIcon, &QSystemTrayIcon::activated, this, [this] { RaiseWindow(); });
        fTrayIcon->show();
    }

    // The queue exists only with an instance, so fInstance needs no test in this block. The log,
    // the remote controller and the skin manager are each optional.
    if (fMessageQueue) {
        if (IRemoteController* controller = fInstance->GetRemoteController())
            fMessageQueue->BeginObserve(controller);
        if (IObservable* log = dynamic_cast<IObservable*>(fInstance->GetSystemLog()))
            fMessageQueue->BeginObserve(log);
        if (fSkinManager)
            fMessageQueue->BeginObserve(fSkinManager.Get());
        // Only the first playlist's content is observed, because UpdateCaption describes only that
        // one.
        if (!fPlaybackForms.empty())
            if (const TRef<IPlaylistContentInfo> info = fPlaybackForms.front()->GetPlaybackControl()->GetContentInfo())
                fMessageQueue->BeginObserve(info.Get());
        fMessageQueue->SubscribeToMessage(MSG_INSTANCE_ONAIRCHANGE);
        fMessageQueue->SubscribeToMessage(MSG_INSTANCE_USERLOGIN);
    }
#ifndef QT_NO_SESSIONMANAGER
    // Sent when the desktop session ends. SessionEnding then closes the window without the
    // questions a normal close asks.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { SessionEnding(); });
#endif
    UpdateOnAir();
    UpdateCaption();

    // Toolbar and menu states are polled instead of being tracked change by change, so a new state
    // shows after a quarter of a second at the latest while the event loop runs.
    fActionTimer = new QTimer(this);
    fActionTimer->setInterval(250);
    connect(fActionTimer, &QTimer::timeout, this, [this] { UpdateActions(); });
    fActionTimer->start();
    fClockTimer = new QTimer(this);
    fClockTimer->setInterval(1000);
    connect(fClockTimer, &QTimer::timeout, this, [this] { UpdateClock(); });
    fClockTimer->start();
    // Called once directly so the buttons are right before the first timer tick.
    UpdateActions();
    AfterBuild();
}

// An index out of range gives null, which PlaylistOperation and InsertItems use as their test for
// a valid playlist.
TPlaybackForm* TMainForm::PlaybackForm(int iIndex) const
{
    return iIndex >= 0 && iIndex < int(fPlaybackForms.size()) ? fPlaybackForms[std::size_t(iIndex)] : nullptr;
}

TPlaybackTreeView* TMainForm::PlaylistView(int iIndex) const
{
    return iIndex >= 0 && iIndex < int(fViews.size()) ? fViews[std::size_t(iIndex)] : nullptr;
}

// An unknown playlist has 0 players, so loops over it end at once and PlayerForm can rely on this
// count for its own range check.
int TMainForm::PlayerFormCount(int iPlaylist) const
{
    return iPlaylist >= 0 && iPlaylist < int(fPlayers.size()) ? int(fPlayers[std::size_t(iPlaylist)].size()) : 0;
}

TOrdinaryPlayerForm* TMainForm::PlayerForm(int iPlaylist, int iPlayer) const
{
    if (iPlayer < 0 || iPlayer >= PlayerFormCount(iPlaylist))
        return nullptr;
    return fPlayers[std::size_t(iPlaylist)][std::size_t(iPlayer)];
}

QAction* TMainForm::ToolbarAction(TMainToolbarButton iButton) const
{
    const auto found = fToolbarActions.find(iButton);
    return found == fToolbarActions.end() ? nullptr : found->second;
}

QAction* TMainForm::WindowAction(TMainFormWindow iWindow) const
{
    const auto found = fWindowActions.find(iWindow);
    return found == fWindowActions.end() ? nullptr : found->second;
}

QLabel* TMainForm::StatusPanel(int iIndex) const
{
    return iIndex >= 0 && iIndex < int(fStatusPanels.size()) ? fStatusPanels[std::size_t(iIndex)] : nullptr;
}

// Creates the buttons together with their menus. The New, Open, Save, Actions and Tools menus are
// still empty here and are filled by CreatePlaylistMenus, CreateActionsMenu and
// CreateScreenObjects, which is why Build calls this first.
void TMainForm::CreateToolbar()
{
    fToolbar = new QToolBar(QStringLiteral("Toolbar"), this);
    fToolbar->setObjectName(QStringLiteral("tbMain"));
    fToolbar->setMovable(false);
    fToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBar(Qt::TopToolBarArea, fToolbar);
    const auto add = [this](TMainToolbarButton iButton, const QString& iCaption, QMenu* iMenu = nullptr) {
        QAction* action = nullptr;
        // A separator is recognised by its enum key starting with "Separator", and its caption is
        // not used. The keys also form the object names here and the skin's "Show" entries in
        // ApplySkin, so renaming one has effects in all three places.
        if (TEnum<TMainToolbarButton>::ToKey(iButton).startsWith(QLatin1String("Separator")))
            action = fToolbar->addSeparator();
        else {
            action = fToolbar->addAction(iCaption);
            if (iMenu) {
                // With InstantPopup the whole button opens the menu, as these buttons have no
                // action of their own.
                action->setMenu(iMenu);
                if (auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(action)))
                    button->setPopupMode(QToolButton::InstantPopup);
            }
        }
        action->setObjectName(QStringLiteral("tb") + TEnum<TMainToolbarButton>::ToKey(iButton));
        fToolbarActions[iButton] = action;
        return action;
    };
    fNewMenu = new QMenu(this);
    fOpenMenu = new QMenu(this);
    fSaveMenu = new QMenu(this);
    fActionsMenu = new QMenu(this);
    fToolsMenu = new QMenu(this);
    fAboutMenu = new QMenu(this);
    fMixEditorModeMenu = new QMenu(this);
    add(mtbNew, Tr("New"), fNewMenu);
    add(mtbOpen, Tr("Open"), fOpenMenu);
    add(mtbSave, Tr("Save"), fSaveMenu);
    add(mtbSeparator0, {});
    fInsertMenu = new QMenu(this);
    add(mtbInsert, Tr("Insert"), fInsertMenu);
    const std::pair<QString, void (TMainForm::*)()> insertEntries[] = {
        {Tr("File(s)..."), &TMainForm::InsertFiles},
        {Tr("Files as Container..."), &TMainForm::InsertFilesAsContainer},
        {Tr("File on HTTP/FTP server..."), &TMainForm::InsertRemoteFile},
        {Tr("Playlist..."), &TMainForm::InsertPlaylistFile},
    };
    for (const auto& [caption, run] : insertEntries) {
        QAction* entry = fInsertMenu->addAction(caption);
        // Remembered because UpdateActions enables this entry by another rule: it needs only a
        // focused view, the others need an insertion point.
        if (run == &TMainForm::InsertRemoteFile)
            fInsertRemoteAction = entry;
        // run = run makes a copy, since a structured binding cannot be captured by name in every
        // language version. An EAbort means the user cancelled and stays silent; other errors end
        // in a message box and do not pass through Qt's event loop.
        connect(entry, &QAction::triggered, this, [this, run = run] {
            try {
                (this->*run)();
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                ShowMessage(QStringLiteral("Kestrova"), e.Message());
            }
        });
    }
    // Tests the focused item first, because EditItemProperties would otherwise report missing item
    // editors even when there is nothing to edit.
    connect(add(mtbProperties, Tr("Edit")), &QAction::triggered, this, [this] {
        if (fLastFocusedTreeView && fLastFocusedTreeView->GetFocusedItem())
            EditItemProperties();
    });
    connect(add(mtbDelete, Tr("Delete")), &QAction::triggered, this, [this] { DeleteSelection(); });
    add(mtbSeparator1, {});
    add(mtbActions, Tr("Actions"), fActionsMenu);
    connect(add(mtbEvents, Tr("Events")), &QAction::triggered, this, [this] { OpenWindow(mfwEventScheduler); });
    // Clicking a checkable button flips its check mark by itself. ToggleCartwall ends with
    // UpdateActions, which sets the mark again from whether the cartwall is really visible.
    QAction* cartwall = add(mtbCartwall, Tr("Cartwall"));
    cartwall->setCheckable(true);
    connect(cartwall, &QAction::triggered, this, [this] { ToggleCartwall(); });
    add(mtbSeparator2, {});
    connect(add(mtbMixEditor, Tr("Mix Editor")), &QAction::triggered, this,
            [this] { RunMixEditor(fLastFocusedTreeView, fSettings.MixEditorMode); });
    // The arrow beside the button chooses which items it opens.
    fToolbarActions[mtbMixEditor]->setMenu(fMixEditorModeMenu);
    if (auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(fToolbarActions[mtbMixEditor])))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    connect(add(mtbVoiceTracking, Tr("VT")), &QAction::triggered, this, [this] { OpenWindow(mfwVoiceTracking); });
    connect(add(mtbBrowser, Tr("Browser")), &QAction::triggered, this, [this] { OpenWindow(mfwBrowser); });
    // No skin key of its own: shown while a database has a window.
    fDatabaseMenu = new QMenu(this);
    // Filled anew at each opening, because databases can connect or disconnect while the window is
    // up.
    connect(fDatabaseMenu, &QMenu::aboutToShow, this, [this] { FillDatabaseMenu(); });
    fDatabaseAction = fToolbar->addAction(Tr("Database"));
    fDatabaseAction->setObjectName(QStringLiteral("acDatabase"));
    fDatabaseAction->setMenu(fDatabaseMenu);
    if (auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(fDatabaseAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    add(mtbTools, Tr("Tools"), fToolsMenu);
    add(mtbSeparator3, {});
    add(mtbAbout, QStringLiteral("Kestrova"), fAboutMenu);

    // The About menu: the windows of other parts show once their opener is
    // registered.
    AddWindowEntry(fAboutMenu, mfwControlPanel, Tr("Control Panel"));
    fDarkModeAction = fAboutMenu->addAction(Tr("Dark Mode"));
    fDarkModeAction->setCheckable(true);
    // Changes the running skin and stores the choice for the next start. triggered comes only from
    // the user, not from setChecked, so the periodic update of the check mark in UpdateActions
    // does not write to the configuration.
    connect(fDarkModeAction, &QAction::triggered, this, [this](bool iOn) {
        if (fSkinManager)
            fSkinManager->SetMode(iOn ? smDark : smLight);
        if (IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr)
            config->WriteOnOff(cPreferencesCategory, QStringLiteral("General"), QStringLiteral("DarkMode"), iOn);
    });
    fLoginAction = fAboutMenu->addAction(Tr("Login..."));
    // The helper windows are checked after success, cancel and error alike. With true, windows
    // hidden for the previous user come back if the present one may use them.
    connect(fLoginAction, &QAction::triggered, this, [this] {
        try {
            LoginInteractive(fInstance, this, ShowSignIn, ShowSignInError);
            UpdateActions();
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            ShowMessage(QStringLiteral("Kestrova"), e.Message());
        }
        UpdateHelperWindows(true);
    });
    fLogoutAction = fAboutMenu->addAction(Tr("Logout"));
    // With false the helper windows can only disappear: those the state without a user does not
    // allow are hidden and remembered for the next login.
    connect(fLogoutAction, &QAction::triggered, this, [this] {
        if (fInstance)
            fInstance->UserLogout();
        UpdateHelperWindows(false);
    });
    AddWindowEntry(fAboutMenu, mfwSystemLog, Tr("System Log"));
    AttachHelperWindowsMenu(fAboutMenu->addMenu(Tr("Windows")), this, fInstance);
    AddWindowEntry(fAboutMenu, mfwRunScript, Tr("Run Script..."));
    AddWindowEntry(fAboutMenu, mfwUpdateCheck, Tr("Check for Update"));
    fBugReportAction = fAboutMenu->addAction(Tr("Generate Bug Report"));
    connect(fBugReportAction, &QAction::triggered, this, [this] {
        // Written as the report of a failure is (the system log names the file).
        SaveBugReport(fInstance, true);
        ShowMessage(QStringLiteral("Kestrova"),
                    Tr("A bug report containing details about the current system state has been generated. Use this "
                       "function only if instructed by the support team."));
    });
    AddWindowEntry(fAboutMenu, mfwAbout, Tr("About %1...").arg(QStringLiteral("Kestrova")));

    // An action group is exclusive by default, so exactly one mode stays checked. The choice lives
    // in fSettings and is not written to the configuration here.
    auto* modes = new QActionGroup(fMixEditorModeMenu);
    for (int value = 0; value < EnumTypeInfo<TMixEditorMode>().Count(); ++value) {
        QAction* mode = fMixEditorModeMenu->addAction(TEnum<TMixEditorMode>::ToCaption(static_cast<TMixEditorMode>(value)));
        mode->setCheckable(true);
        mode->setChecked(value == int(fSettings.MixEditorMode));
        modes->addAction(mode);
        connect(mode, &QAction::triggered, this,
                [this, value] { fSettings.MixEditorMode = static_cast<TMixEditorMode>(value); });
    }
    if (fSettings.Options.Contains(mfoSmallIcons))
        fToolbar->setIconSize(QSize(16, 16));
}

// The entry is created even when no opener is registered and is merely hidden. UpdateActions
// checks again at every run, so it appears once another part registers its opener, and disappears
// when that opener is removed.
void TMainForm::AddWindowEntry(QMenu* iMenu, TMainFormWindow iWindow, const QString& iCaption)
{
    QAction* action = iMenu->addAction(iCaption);
    action->setObjectName(QStringLiteral("ac") + TEnum<TMainFormWindow>::ToKey(iWindow));
    action->setVisible(bool(MainFormWindowOpener(iWindow)));
    connect(action, &QAction::triggered, this, [this, iWindow] { OpenWindow(iWindow); });
    fWindowActions[iWindow] = action;
}

TPlaybackTreeView* TMainForm::LastFocusedTreeView() const { return fLastFocusedTreeView; }

// An opener receives nothing but this window, so the wanted mode is left in fMixEditorRequestMode
// for the length of the call and then returns to the selected mode. A null view keeps the last
// focused one.
void TMainForm::RunMixEditor(TPlaybackTreeView* iView, TMixEditorMode iMode)
{
    if (iView)
        fLastFocusedTreeView = iView;
    fMixEditorRequestMode = iMode;
    OpenWindow(mfwMixEditor);
    fMixEditorRequestMode = fSettings.MixEditorMode;
}

// Lists the connected databases for which the provider offers a window; without both provider
// functions the list is empty. UpdateActions calls this at every timer tick, so OffersWindow has
// to answer quickly.
QList<TRef<IDatabase>> TMainForm::DatabasesWithWindow() const
{
    QList<TRef<IDatabase>> result;
    const TDatabaseWindowProvider& provider = DatabaseWindowProvider();
    IDatabaseList* databases = fInstance ? fInstance->GetDatabases() : nullptr;
    if (!databases || !provider.OffersWindow || !provider.CreateWindow)
        return result;
    for (int index = 0; index < databases->GetCount(); ++index) {
        const TRef<IDatabase> database = databases->GetItem(index);
        if (database && database->GetState() == dsConnected && provider.OffersWindow(database.Get()))
            result.append(database);
    }
    return result;
}

void TMainForm::FillDatabaseMenu()
{
    fDatabaseMenu->clear();
    for (const TRef<IDatabase>& database : DatabasesWithWindow()) {
        const QString caption = database->GetCustomCaption().isEmpty() ? database->GetUniqueID() : database->GetCustomCaption();
        QAction* entry = fDatabaseMenu->addAction(caption);
        // Captures the ID and not the database, so the menu does not hold a reference and the
        // click looks the database up again.
        connect(entry, &QAction::triggered, this, [this, id = database->GetUniqueID()] { OpenDatabaseWindow(id); });
    }
}

// Null both for a database that never had a window and for one whose window was closed, because
// the entry's pointer clears itself. OpenDatabaseWindow then creates a new window and overwrites
// the entry.
QWidget* TMainForm::DatabaseWindow(const QString& iUniqueID) const
{
    const auto found = fDatabaseWindows.find(iUniqueID);
    return found == fDatabaseWindows.end() ? nullptr : found->second.data();
}

// Keeps one window per database: an open one is brought to the front, otherwise a new one is
// created. Errors are shown here, so the menu entry needs no handling of its own.
void TMainForm::OpenDatabaseWindow(const QString& iUniqueID)
{
    try {
        QWidget* window = DatabaseWindow(iUniqueID);
        if (!window) {
            IDatabaseList* databases = fInstance ? fInstance->GetDatabases() : nullptr;
            const TRef<IDatabase> database = databases ? databases->FindByUniqueID(iUniqueID) : TRef<IDatabase>();
            const TDatabaseWindowProvider& provider = DatabaseWindowProvider();
            if (!database || !provider.CreateWindow)
                return;
            // The connection may have been lost between filling the menu and the click. The
            // exception is shown as a message by the handler below.
            if (database->GetState() != dsConnected)
                throw EMessage(Tr("The database is not connected."));
            // Uses ipAuto, so the modifier keys held at that moment decide where in the browser's
            // target playlist the copies go.
            window = provider.CreateWindow(database.Get(), fInstance, [this](IPlaylist* iItems) {
                // The window keeps its items: the playlist gets copies.
                if (!iItems)
                    return;
                const TRef<IPlaylist> copies = QueryForced<IPlaylist>(iItems->CreateEmpty().Get());
                for (int index = 0; index < iItems->GetCount(); ++index)
                    copies->Add(iItems->GetItem(index)->Clone().Get());
                InsertItems(copies.Get(), ipAuto);
            });
            if (!window)
                return;
            window->setAttribute(Qt::WA_DeleteOnClose);
            window->setWindowIcon(windowIcon());
            fDatabaseWindows[iUniqueID] = window;
        }
        window->show();
        // showNormal only for a minimised window; calling it for a maximised one would shrink it.
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), e.Message());
    }
}

// The common way to open the windows of other parts. Without an opener nothing happens, and errors
// are shown here, so callers such as RunMixEditor can rely on getting control back to reset what
// they set up for the call.
void TMainForm::OpenWindow(TMainFormWindow iWindow)
{
    const TMainFormWindowOpener opener = MainFormWindowOpener(iWindow);
    if (!opener)
        return;
    try {
        opener(*this);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), e.Message());
    }
}

// Adds one group of entries per playlist and so has to run after Build has created the playback
// forms. Each entry carries its playlist index and command to PlaylistOperation.
void TMainForm::CreatePlaylistMenus()
{
    const int count = PlaybackFormCount();
    for (int index = 0; index < count; ++index) {
        const TPlaylistMenuCaptions captions = PlaylistMenuCaptions(count, index);
        const auto add = [this, index](QMenu* iMenu, const QString& iCaption, TPlaylistContentCommand iKind) {
            QAction* action = iMenu->addAction(iCaption);
            connect(action, &QAction::triggered, this, [this, index, iKind] { PlaylistOperation(index, iKind); });
        };
        add(fNewMenu, captions.Clear, pccNew);
        add(fOpenMenu, captions.Open, pccOpen);
        add(fOpenMenu, captions.OpenDefault, pccOpenDefault);
        add(fSaveMenu, captions.Save, pccSave);
        add(fSaveMenu, captions.SaveAs, pccSaveAs);
        add(fSaveMenu, captions.SaveDefault, pccSaveDefault);
        // The separator stands between two groups and not after the last: with three playlists
        // there are two separators.
        if (index + 1 < count) {
            fOpenMenu->addSeparator();
            fSaveMenu->addSeparator();
        }
    }
    QAction* newAction = ToolbarAction(mtbNew);
    if (count == 1) {
        // One playlist: a plain button that clears at once.
        newAction->setMenu(nullptr);
        connect(newAction, &QAction::triggered, this, [this] { PlaylistOperation(0, pccNew); });
    }
    // Without playlists the three buttons have nothing to act on and disappear.
    newAction->setVisible(count > 0);
    ToolbarAction(mtbOpen)->setVisible(count > 0);
    ToolbarAction(mtbSave)->setVisible(count > 0);
}

// Fills the menu from the instance's standard action list. A list that cannot be loaded is only
// logged: the count is then 0, the menu stays empty and the button is hidden at the end.
void TMainForm::CreateActionsMenu()
{
    fActionsMenu->clear();
    try {
        if (fInstance && fInstance->GetFactory())
            fMenuActionList = LoadStandardActionList(fInstance, salMenu);
    } catch (const Exception& e) {
        // Without the actions module there are no action lists: no menu.
        if (ISystemLog* log = fInstance->GetSystemLog())
            log->Log(lcWarning, e.Message());
    }
    const int count = fMenuActionList ? fMenuActionList->GetCount() : 0;
    for (int index = 0; index < count; ++index) {
        const TRef<IAction> action = fMenuActionList->GetItem(index);
        const QString title = action->GetTitle();
        // An action's title takes precedence over its caption. The chosen text is also what the
        // confirmation question and the divider test use.
        const QString caption = title.isEmpty() ? action->GetCaption() : title;
        // A list keeps its dividers as actions titled "-", as menus write them.
        if (caption == QLatin1String("-")) {
            fActionsMenu->addSeparator();
            continue;
        }
        QAction* entry = fActionsMenu->addAction(caption);
        // The entry holds its own reference to the action, so the action lives at least as long as
        // this connection.
        connect(entry, &QAction::triggered, this, [this, action, caption] { RunMenuAction(action, caption); });
    }
    ToolbarAction(mtbActions)->setVisible(!fActionsMenu->isEmpty());
}

void TMainForm::RunMenuAction(const TRef<IAction>& iAction, const QString& iCaption)
{
    // Only actions with aoConfirmationDialog ask, and a No ends the call without starting
    // anything.
    if (iAction->GetOptions().Contains(aoConfirmationDialog) && !AskYesNo(Tr("Run action \"%1\"?").arg(iCaption)))
        return;
    try {
        // Off the GUI thread: an action may wait for a device or a peer.
        iAction->ExecuteAsync(0, 0);
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), Tr("Error executing action: %1").arg(e.Message()));
    }
}

// The panels are addressed by position elsewhere: 0 shows the log line, 1 the on-air state and 2
// the clock. LogStatus, UpdateOnAir, UpdateClock and StatusBarDoubleClicked all depend on this
// order.
void TMainForm::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    for (int index = 0; index < 3; ++index) {
        auto* label = new QLabel(bar);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(index));
        label->setFrameShape(QFrame::StyledPanel);
        if (index == 0)
            bar->addWidget(label, 1);
        else
            bar->addPermanentWidget(label);
        fStatusPanels.push_back(label);
    }
    bar->setVisible(fSettings.Options.Contains(mfoStatusBar));
    // A double-click goes to the widget under the pointer, so the filter is needed on the bar and
    // on each panel.
    bar->installEventFilter(this);
    for (QLabel* panel : fStatusPanels)
        panel->installEventFilter(this);
    ResizeStatusPanels();
}

bool TMainForm::eventFilter(QObject* iWatched, QEvent* iEvent)
{
    // The size test covers events that arrive before all three panels exist. Anything but a
    // double-click takes the normal path.
    if (iEvent->type() != QEvent::MouseButtonDblClick || fStatusPanels.size() < 3)
        return QMainWindow::eventFilter(iWatched, iEvent);
    for (std::size_t index = 0; index < fStatusPanels.size(); ++index)
        if (iWatched == fStatusPanels[index]) {
            StatusBarDoubleClicked(int(index));
            return true;
        }
    if (iWatched == statusBar()) {
        // Between or beside the panels: what lies right of the on-air panel
        // is the clock's side.
        const QPoint position = static_cast<QMouseEvent*>(iEvent)->position().toPoint();
        const QRect onAir = fStatusPanels[1]->geometry();
        // With the on-air panel at 630 and 70 wide, left is 630 and right() is 699: a click at 600
        // counts for panel 0, at 650 for panel 1 and at 699 or beyond for panel 2.
        StatusBarDoubleClicked(position.x() >= onAir.right() ? 2 : position.x() >= onAir.left() ? 1 : 0);
        return true;
    }
    return QMainWindow::eventFilter(iWatched, iEvent);
}

// Panel 0 opens the system log, panel 1 switches between on and off air, anything higher opens the
// time adjustment. The display is refreshed from the instance after the call, so it shows the real
// state even when the switch was not carried out.
void TMainForm::StatusBarDoubleClicked(int iPanel)
{
    try {
        if (iPanel <= 0) {
            OpenWindow(mfwSystemLog);
        } else if (iPanel == 1) {
            if (fInstance)
                SetOnAirInteractive(fInstance, !fInstance->GetOnAir(), this);
            UpdateOnAir();
        } else {
            TAdjustTimeForm dialog(this, fInstance);
            ExecDialog(dialog);
            UpdateClock();
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), e.Message());
    }
}

// Receives items from the browser and the database windows. The target is the playlist set as
// BrowserInsertTarget, not the last focused one. With nothing to insert or no such playlist it
// returns without a message.
void TMainForm::InsertItems(IPlaylist* iItems, TInsertPosition iPosition)
{
    TPlaybackForm* form = PlaybackForm(fSettings.BrowserInsertTarget);
    TPlaybackTreeView* view = PlaylistView(fSettings.BrowserInsertTarget);
    if (!iItems || iItems->GetCount() == 0 || !form || !view || !view->Playlist())
        return;
    if (iPosition == ipAuto) {
        // ipAuto is resolved by the keys held now: Shift inserts at the top, Ctrl at the bottom,
        // no key at the cursor. Shift wins when both are held.
        const Qt::KeyboardModifiers modifiers = QGuiApplication::keyboardModifiers();
        iPosition = modifiers.testFlag(Qt::ShiftModifier)     ? ipTop
                    : modifiers.testFlag(Qt::ControlModifier) ? ipBottom
                                                              : ipCursor;
    }
    IPlaybackControl* control = form->GetPlaybackControl();
    // The position is worked out in a callback because InsertIntoView calls it inside the update,
    // where the playlist cannot change any more. iCount is the current length, so returning it
    // appends; that is what the bottom position and a missing cursor do.
    InsertIntoView(view, control, iItems, false, [&](int iCount) {
        int index = iCount;
        switch (iPosition) {
        case ipCursor:
            if (!view->GetCurrentInsertionPoint(index))
                index = iCount;
            break;
        case ipNext: index = control->GetNextIndex(); break;
        case ipTop: index = 0; break;
        default: break;
        }
        return index;
    });
}

// Inserts iItems at the position iIndex returns and scrolls to the first new item. iIndex gets the
// current item count and runs within BeginUpdate and EndUpdate.
void TMainForm::InsertIntoView(TPlaybackTreeView* iView, IPlaybackControl* iControl, IPlaylist* iItems, bool iSelect,
                               const std::function<int(int iCount)>& iIndex)
{
    // The playlist takes copies: its first one is found by position.
    TRef<IPlaylistItem> first;
    // One update: the next item or the insertion point cannot move between
    // reading and inserting.
    iControl->BeginUpdate();
    try {
        const int count = iView->Playlist()->GetCount();
        const int index = iIndex(count);
        // Any position outside 0 to count appends: with 5 items, both -1 and 7 become 5.
        const int at = index < 0 || index > count ? count : index;
        iControl->InsertList(at, iItems, false);
        // Guards the case of an append that added nothing, where no item stands at this position.
        if (at < iView->Playlist()->GetCount())
            first = iView->Playlist()->GetItem(at);
    } catch (...) {
        // The update has to be closed on failure as well, otherwise BeginUpdate stays unbalanced.
        // The error then goes on to the caller.
        iControl->EndUpdate();
        throw;
    }
    iControl->EndUpdate();
    // The view is brought up to date before the new item's node is looked up, because the insert
    // has just changed the playlist behind it.
    iView->ForceUpdate();
    if (const PPlaylistNodeData node = iView->NodeOfItem(first.Get())) {
        if (iSelect) {
            // The old selection is cleared first, so only the first inserted item ends up selected
            // and focused.
            iView->ClearSelection();
            iView->SetFocusedNode(node);
            iView->SetSelected(node, true);
        }
        iView->ScrollToRow(iView->RowOf(node), false);
    }
}

void TMainForm::SessionEnding()
{
    if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
        log->Log(lcInfo, QStringLiteral("Windows requesting shutdown"));
    // Set before close(), because CloseQuery reads it and then allows the close without any dialog
    // that could hold up the shutdown.
    fWindowsShuttingDown = true;
    close();
}

// Hides the helper windows the current user may not use and remembers them. With iShowAllowed it
// shows again the remembered ones that are now allowed. A window the user closed is not in the
// list and therefore stays closed.
void TMainForm::UpdateHelperWindows(bool iShowAllowed)
{
    // Drops windows destroyed in the meantime, so the list does not grow with null pointers.
    fHelperWindowsHiddenForUser.removeIf([](const QPointer<QWidget>& iWindow) { return iWindow.isNull(); });
    // The helper windows have no meta-object of their own: findChildren
    // would take every dialog for one.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* window = dynamic_cast<TBaseHelperWindowForm*>(child);
        if (!window)
            continue;
        if (!TBaseHelperWindowForm::IsAvailable(&window->ClassInfo(), fInstance)) {
            // Only a visible window is recorded, which keeps repeated calls from adding the same
            // one twice.
            if (window->isVisible()) {
                window->hide();
                fHelperWindowsHiddenForUser.append(QPointer<QWidget>(window));
            }
            continue;
        }
        const qsizetype hidden = fHelperWindowsHiddenForUser.indexOf(QPointer<QWidget>(window));
        if (iShowAllowed && hidden >= 0) {
            fHelperWindowsHiddenForUser.removeAt(hidden);
            window->show();
        }
    }
}

// The log panel gets what the window's width leaves after 170 pixels: 830 at a width of 1000, and
// 0 from 170 downwards. Equal minimum and maximum fix its width, so a long log line cannot push
// the other panels away.
void TMainForm::ResizeStatusPanels()
{
    if (fStatusPanels.size() < 3)
        return;
    fStatusPanels[0]->setMinimumWidth(std::max(0, width() - 170));
    fStatusPanels[0]->setMaximumWidth(std::max(0, width() - 170));
    fStatusPanels[1]->setFixedWidth(70);
    fStatusPanels[2]->setFixedWidth(80);
}

// Without an engine or a cartwall control no form is made and fCartwallForm stays null, which the
// other methods test for.
void TMainForm::CreateCartwall()
{
    const TRef<ICartwallControl> control = fEngine ? fEngine->GetCartwallControl() : TRef<ICartwallControl>();
    if (!control)
        return;
    fCartwallForm = new TCartwallForm(fSettings.CartwallOwnWindow ? this : nullptr, fSettings.CartwallOwnWindow,
                                      control, nullptr, fInstance);
    fCartwallForm->setObjectName(QStringLiteral("CartwallForm"));
    if (fSettings.CartwallOwnWindow) {
        // The form has this window as parent, and the Qt::Window flag still makes it a window of
        // its own. It is not shown here but in FirstShow.
        Qt::WindowFlags flags = Qt::Window;
        if (fSettings.CartwallWindowOptions.Contains(cwwoAlwaysOnTop))
            flags |= Qt::WindowStaysOnTopHint;
        fCartwallForm->setWindowFlags(flags);
    } else {
        fCartwallForm->setWindowFlags(Qt::Widget);
        PlaceCartwall(fCartwallForm);
    }
}

// Called from Build and again on every skin change. It mostly takes buttons away: whether a button
// the skin allows is visible also depends on current state, and that is left to UpdateActions.
void TMainForm::ApplySkin()
{
    if (!fSkinManager)
        return;
    const TRef<IConfigValues> toolbar = fSkinManager->GetSectionValues(QStringLiteral("Toolbar"));
    if (!toolbar)
        return;
    for (int value = 0; value < EnumTypeInfo<TMainToolbarButton>().Count(); ++value) {
        const auto button = static_cast<TMainToolbarButton>(value);
        QAction* action = ToolbarAction(button);
        if (!action)
            continue;
        // A skin without an entry for a button shows it.
        const bool shown = toolbar->ReadOnOff(QStringLiteral("Show") + TEnum<TMainToolbarButton>::ToKey(button), true);
        // A hidden button stays hidden; the About button takes the value as it is.
        if (button == mtbAbout)
            action->setVisible(shown);
        else if (!shown)
            action->setVisible(false);
        // The set is kept for UpdateActions, which makes buttons visible by state and then hides
        // the ones in this set again.
        if (shown)
            fSkinHiddenButtons.Exclude(button);
        else
            fSkinHiddenButtons.Include(button);
    }
    fToolbar->setVisible(toolbar->ReadOnOff(QStringLiteral("Visible"), true));
    fToolbar->setToolButtonStyle(toolbar->ReadOnOff(QStringLiteral("Captions"), true) ? Qt::ToolButtonTextOnly
                                                                                     : Qt::ToolButtonIconOnly);
}

// Recomputes login entries, buttons and separators from current state; the timer and the methods
// that change something call it. It asks for every action directly, so it may only run after
// CreateToolbar.
void TMainForm::UpdateActions()
{
    const bool loggedIn = fInstance && !fInstance->GetUserName().isEmpty();
    if (fLoginAction)
        fLoginAction->setVisible(!loggedIn);
    if (fLogoutAction) {
        fLogoutAction->setVisible(loggedIn);
        if (loggedIn)
            fLogoutAction->setText(QStringLiteral("%1 (%2)").arg(Tr("Logout"), fInstance->GetUserName()));
    }
    // Follows changes of the mode made elsewhere. setChecked does not emit triggered, so nothing
    // is written back.
    if (fDarkModeAction && fSkinManager)
        fDarkModeAction->setChecked(fSkinManager->GetMode() == smDark);
    QAction* cartwall = ToolbarAction(mtbCartwall);
    // The button needs both a cartwall and the option cwwoAlwaysShowButton, which is on by
    // default.
    const bool cartwallButton = fCartwallForm && fSettings.CartwallWindowOptions.Contains(cwwoAlwaysShowButton);
    cartwall->setEnabled(cartwallButton);
    cartwall->setVisible(cartwallButton);
    cartwall->setChecked(fCartwallForm && fCartwallForm->isVisible());
    const bool hasFocusedItem = fLastFocusedTreeView && fLastFocusedTreeView->GetFocusedItem();
    ToolbarAction(mtbDelete)->setEnabled(hasFocusedItem);
    QAction* edit = ToolbarAction(mtbProperties);
    const bool mayEdit = fInstance && fInstance->UserCanPerformTask(utItemProperties);
    edit->setVisible(mayEdit);
    edit->setEnabled(mayEdit && hasFocusedItem);
    // Inserts go to the last focused view; all but the remote file need its
    // insertion point.
    int insertIndex = 0;
    // Only whether there is an insertion point matters here; the index itself is not used.
    const bool hasInsertionPoint = InsertionPoint(insertIndex) != nullptr;
    ToolbarAction(mtbInsert)->setEnabled(!fLastFocusedTreeView.isNull());
    for (QAction* entry : fInsertMenu->actions())
        entry->setEnabled(entry == fInsertRemoteAction ? !fLastFocusedTreeView.isNull() : hasInsertionPoint);
    ToolbarAction(mtbEvents)->setVisible(bool(MainFormWindowOpener(mfwEventScheduler)) && fEngine && fEngine->GetEventList());
    ToolbarAction(mtbMixEditor)->setVisible(bool(MainFormWindowOpener(mfwMixEditor)));
    ToolbarAction(mtbVoiceTracking)->setVisible(bool(MainFormWindowOpener(mfwVoiceTracking)));
    ToolbarAction(mtbBrowser)->setVisible(bool(MainFormWindowOpener(mfwBrowser)) &&
                                          fSettings.BrowserOptions.Contains(boToolbarButton));
    fDatabaseAction->setVisible(!DatabasesWithWindow().isEmpty());
    const bool tools = fItemsInToolsForm > 0 || !fToolsMenu->isEmpty();
    ToolbarAction(mtbTools)->setVisible(tools);
    ToolbarAction(mtbSeparator3)->setVisible(tools);
    // Has to follow the lines that set the Cartwall and Events buttons, since it reads their
    // visibility.
    ToolbarAction(mtbSeparator2)->setVisible(ToolbarAction(mtbActions)->isVisible() || cartwall->isVisible() ||
                                             ToolbarAction(mtbEvents)->isVisible());
    // Picks up openers that were registered or removed since the last run.
    for (auto& [window, action] : fWindowActions)
        action->setVisible(bool(MainFormWindowOpener(window)));
    // What the skin hides stays hidden (the About button takes its value as it is).
    for (int value = 0; value < EnumTypeInfo<TMainToolbarButton>().Count(); ++value) {
        const auto button = static_cast<TMainToolbarButton>(value);
        if (fSkinHiddenButtons.Contains(button))
            if (QAction* action = ToolbarAction(button))
                action->setVisible(false);
    }
}

// In its own window the cartwall is never hidden by the button, only brought to the front.
// Embedded, it is switched on or off, and LayoutChanged lets the window arrange its children for
// the new state.
void TMainForm::ToggleCartwall()
{
    if (!fCartwallForm)
        return;
    if (fSettings.CartwallOwnWindow) {
        fCartwallForm->show();
        // Removes only the minimised flag, so a maximised cartwall stays maximised.
        fCartwallForm->setWindowState(fCartwallForm->windowState() & ~Qt::WindowMinimized);
        fCartwallForm->raise();
        fCartwallForm->activateWindow();
    } else {
        fCartwallForm->setVisible(!fCartwallForm->isVisible());
        LayoutChanged();
    }
    UpdateActions();
}

// Looks the service up at each call. When it is missing the user has already been told, so callers
// simply return on null.
TRef<IItemEditingService> TMainForm::ItemEditing()
{
    IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr;
    const TRef<IItemEditingService> editing =
        modules ? modules->Find<IItemEditingService>(false) : TRef<IItemEditingService>();
    // Without the item editors the entries that open them say so rather
    // than nothing.
    if (!editing)
        ShowMessage(QStringLiteral("Kestrova"), Tr("The Item Properties window is not available in this version."));
    return editing;
}

// The service is asked for before the item, so the message about missing item editors appears even
// when no item has the focus.
void TMainForm::EditItemProperties()
{
    const TRef<IItemEditingService> editing = ItemEditing();
    if (!editing)
        return;
    const TRef<IPlaylistItem> item =
        fLastFocusedTreeView ? fLastFocusedTreeView->GetFocusedItem() : TRef<IPlaylistItem>();
    if (item)
        editing->EditItem(this, item.Get(), nullptr, false);
}

// Returns the playback control of the last focused view and its insertion point, or null when
// there is no view, no playlist or no insertion point. oIndex is meaningful only when the result
// is not null.
IPlaybackControl* TMainForm::InsertionPoint(int& oIndex) const
{
    TPlaybackTreeView* view = fLastFocusedTreeView;
    // fViews and fPlaybackForms are filled side by side in Build, so the view's position in one is
    // its form's position in the other. A null or unknown view is not found, and the test below
    // stops before using it.
    const auto found = std::find(fViews.begin(), fViews.end(), view);
    TPlaybackForm* form = found == fViews.end() ? nullptr : PlaybackForm(int(found - fViews.begin()));
    if (!form || !view->Playlist() || !view->GetCurrentInsertionPoint(oIndex))
        return nullptr;
    return form->GetPlaybackControl();
}

// False means only that there is no insertion point. An empty list returns true, because nothing
// failed; EditNewItem repeats its dialog on false.
bool TMainForm::InsertAtInsertionPoint(IPlaylist* iItems, bool iSelect)
{
    int index = 0;
    IPlaybackControl* control = InsertionPoint(index);
    if (!control)
        return false;
    if (!iItems || iItems->GetCount() == 0)
        return true;
    TPlaybackTreeView* view = fLastFocusedTreeView;
    InsertIntoView(view, control, iItems, iSelect, [&](int iCount) {
        int current = iCount;
        // The insertion point is read again inside the update; the index found earlier serves only
        // if it has gone by then.
        return view->GetCurrentInsertionPoint(current) ? current : index;
    });
    return true;
}

// Lets the user edit a new item and inserts it once the dialog is accepted. Cancelling the dialog
// ends the loop without inserting anything. The callers have already made sure of an instance with
// a factory.
void TMainForm::EditNewItem(IPlaylistItem* iItem)
{
    const TRef<IItemEditingService> editing = ItemEditing();
    if (!editing)
        return;
    IFactory* factory = fInstance->GetFactory();
    // Saved without an insertion point (its view lost its playlist
    // meanwhile), the item is refused and its properties show again.
    while (editing->EditItem(this, iItem, nullptr, false)) {
        // The insert works on lists, so the item gets a list of its own for each attempt. The new
        // item is then selected in the view.
        const TRef<IPlaylist> items = factory->CreatePlaylist();
        items->Add(iItem);
        if (InsertAtInsertionPoint(items.Get(), true))
            return;
    }
}

bool TMainForm::LoadInsertFiles(IPlaylist* ioItems)
{
    int index = 0;
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    // Checked before the dialog opens, so the user does not pick files that could not be inserted
    // anywhere.
    if (!factory || !InsertionPoint(index))
        return false;
    TFileDialogRequest request;
    request.Title = Tr("Insert Files");
    request.Folder = GetDefaultDirectory(fInstance->GetConfig(), ddInsertFiles);
    request.Filters = QtFilters(GetAudioFileFilter(factory->GetAudioFileExtensions()->ToStringArray()));
    request.MultiSelect = true;
    // An empty FileDialog member falls back to the standard dialog.
    const TFileDialogResult result = (FileDialog ? FileDialog : StandardFileDialog(this))(request);
    if (!result.Accepted || result.Files.isEmpty())
        return false;
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Insert Files"), nullptr, fInstance);
    // ioItems is filled by the caller's choice: a plain list in InsertFiles, the container's own
    // playlist in InsertFilesAsContainer. The progress window reports on the import while it runs.
    ioItems->InsertFilesEx(0, result.Files, factory->GetDefaultImportTasks(), progress.Get());
    return true;
}

void TMainForm::InsertFiles()
{
    if (!fInstance || !fInstance->GetFactory())
        return;
    const TRef<IPlaylist> items = fInstance->GetFactory()->CreatePlaylist();
    // False covers a cancelled dialog as well as a missing insertion point; neither is reported.
    if (LoadInsertFiles(items.Get()))
        InsertAtInsertionPoint(items.Get(), false);
}

// Loads the files straight into the playlist of a new container and then opens its properties. The
// container reaches the playlist only when that dialog is accepted.
void TMainForm::InsertFilesAsContainer()
{
    if (!fInstance || !fInstance->GetFactory())
        return;
    const TRef<IContainerPlaylistItem> container = fInstance->GetFactory()->CreateContainerPlaylistItem();
    if (!LoadInsertFiles(container->GetPlaylist().Get()))
        return;
    container->SetTitle(Tr("Container"));
    EditNewItem(QueryForced<IPlaylistItem>(container.Get()).Get());
}

void TMainForm::InsertRemoteFile()
{
    // Unlike the other inserts this one asks only for a focused view. A missing insertion point
    // shows later, in EditNewItem, which then offers the properties again.
    if (!fLastFocusedTreeView || !fInstance || !fInstance->GetFactory())
        return;
    QString url;
    if (!AskURL || !AskURL(url))
        return;
    // An address consisting only of blanks counts as no input.
    url = url.trimmed();
    if (url.isEmpty())
        return;
    // Nothing is read from the server here: the item's own loading does that.
    const TRef<IPlaylistItem> item = fInstance->GetFactory()->CreatePlaylistItemFromFile(url, TFileImportTasks(), nullptr);
    if (item)
        EditNewItem(item.Get());
}

void TMainForm::InsertPlaylistFile()
{
    int index = 0;
    // The index is only a test here. InsertAtInsertionPoint determines the position afresh after
    // the dialog, during which the cursor may have moved.
    if (!InsertionPoint(index))
        return;
    TImportedPlaylistInfo info;
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Loading..."), nullptr, fInstance);
    if (OpenPlaylistInteractive(fInstance, Tr("Insert Playlist"), true, nullptr, progress.Get(), info,
                                FileDialog ? FileDialog : StandardFileDialog(this)) &&
        info.Playlist)
        InsertAtInsertionPoint(info.Playlist.Get(), false);
}

void TMainForm::DeleteSelection()
{
    if (!fLastFocusedTreeView)
        return;
    // Goes through the view's own Delete entry, so its rules apply here too: triggering a disabled
    // action does nothing.
    if (QAction* remove = fLastFocusedTreeView->MenuAction(QStringLiteral("Delete")))
        remove->trigger();
}

void TMainForm::RaiseWindow()
{
    show();
    // Clears only the minimised flag, so a maximised window comes back maximised.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    raise();
    activateWindow();
}

// Playing and fading count as active, other player states do not. Items running in the cartwall
// count as well, although they have no player form.
bool TMainForm::AnyPlayerActive() const
{
    for (const auto& players : fPlayers)
        for (const TOrdinaryPlayerForm* player : players) {
            const TPlayerState state = player->GetPlayerControl()->GetState();
            if (state == psPlaying || state == psFading)
                return true;
        }
    const TRef<ICartwallControl> cartwall = fEngine ? fEngine->GetCartwallControl() : TRef<ICartwallControl>();
    return cartwall && cartwall->GetActiveItemCount() > 0;
}

// True means the caller may go on: nothing to save, saved, or the user said No. Cancel and a
// failed save both give false, so the content is not replaced or lost. The view must have
// plgoSaveConfirmation set, otherwise no question is asked.
bool TMainForm::SavePlaylistQuestion(int iIndex)
{
    TPlaybackTreeView* view = PlaylistView(iIndex);
    TPlaybackForm* form = PlaybackForm(iIndex);
    if (!view || !form || !view->Options().Contains(plgoSaveConfirmation))
        return true;
    const TRef<IPlaylistContentInfo> info = form->GetPlaybackControl()->GetContentInfo();
    if (!info || !info->GetStatusFlags().Contains(pcsfModifiedLocally))
        return true;
    QString question;
    // The question names the file when the content came from one, otherwise the playlist number,
    // and no number when there is only one playlist. Index 1 reads as playlist 2.
    if (const TRef<IFilePlaylistContentProvider> file = Query<IFilePlaylistContentProvider>(info->GetProvider().Get());
        file && !file->GetFilename().isEmpty())
        question = Tr("Save changes to %1?").arg(file->GetFilename());
    else if (PlaybackFormCount() == 1)
        question = Tr("Save changed playlist?");
    else
        question = Tr("Save changed playlist %1?").arg(iIndex + 1);
    switch (AskYesNoCancel(question)) {
    case QMessageBox::Cancel: return false;
    case QMessageBox::No: return true;
    default: break;
    }
    try {
        form->GetPlaybackControl()->ContentSave();
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), e.Message());
        return false;
    }
    return true;
}

QString TMainForm::ShutdownPassword() const
{
    // Read at the moment of closing and not with the other settings, so a changed value applies
    // without a restart.
    IConfiguration* config = fInstance ? fInstance->GetConfig() : nullptr;
    return config ? config->ReadString(QStringLiteral("passwords"), QStringLiteral("Passwords"), QStringLiteral("Shutdown"), {})
                  : QString();
}

// Asks in a fixed order: the right to shut down, active players, each playlist, the cartwall and
// finally the password. The first refusal ends the sequence and keeps the window open; playlists
// already saved by then stay saved. An ending session skips everything.
bool TMainForm::CloseQuery()
{
    if (fWindowsShuttingDown)
        return true;
    if (fInstance && !fInstance->UserCanPerformTask(utShutdown)) {
        try {
            // An EAbort from the sign-in means the user cancelled it, which counts as a refusal to
            // close.
            SignInInteractive(fInstance, utShutdown, this);
        } catch (const EAbort&) {
            return false;
        }
    }
    if (fSettings.Options.Contains(mfoCloseConfirmation) && AnyPlayerActive() &&
        !AskYesNo(Tr("At least one player is playing. Exit anyway?")))
        return false;
    for (int index = 0; index < PlaybackFormCount(); ++index)
        if (!SavePlaylistQuestion(index))
            return false;
    if (fCartwallForm && !fCartwallForm->SaveConfirmation())
        return false;
    return CheckPassword(ShutdownPassword());
}

// Carries out the content commands of the toolbar menus and of the tree views. An unknown index is
// an error of the caller and is thrown outside the try block; failures of the command itself are
// shown to the user.
void TMainForm::PlaylistOperation(int iIndex, TPlaylistContentCommand iKind)
{
    TPlaybackForm* form = PlaybackForm(iIndex);
    if (!form)
        throw EArgumentOutOfRangeException(QStringLiteral("Playlist index out of range: %1").arg(iIndex));
    IPlaybackControl* control = form->GetPlaybackControl();
    // Only the commands that replace the whole content ask about unsaved changes. Saving,
    // inserting and appending lose nothing.
    if ((iKind == pccNew || iKind == pccOpen || iKind == pccOpenDefault) && !SavePlaylistQuestion(iIndex))
        return;
    try {
        switch (iKind) {
        case pccNew: control->ContentNew(); break;
        case pccOpen: {
            TImportedPlaylistInfo info;
            if (OpenPlaylistInteractive(fInstance, Tr("Open Playlist"), false, nullptr, nullptr, info,
                                        StandardFileDialog(this)) &&
                info.Playlist)
                control->ContentLoadFileData(info.Filename, info.Importer.Get(), info.Playlist.Get());
            break;
        }
        case pccOpenDefault: control->ContentLoadDefault(); break;
        case pccSave:
            // Content that has no file name yet falls through to "save as".
            if (!control->GetCurrentPlaylistFilename().isEmpty()) {
                control->ContentSave();
                break;
            }
            [[fallthrough]];
        case pccSaveAs: {
            QString filename;
            TRef<IPlaylistExporter> exporter;
            if (SelectPlaylistSaveFile(fInstance, Tr("Save playlist"), nullptr, filename, exporter,
                                       control->GetCurrentPlaylistFilename(), StandardFileDialog(this)))
                control->ContentSaveAsFile(filename, exporter.Get(), nullptr);
            break;
        }
        case pccSaveDefault:
            if (AskYesNo(Tr("Save current playlist content as default?")))
                control->ContentSaveDefault();
            break;
        case pccInsert:
        case pccAppend: {
            TImportedPlaylistInfo info;
            if (OpenPlaylistInteractive(fInstance, iKind == pccInsert ? Tr("Insert playlist") : Tr("Append playlist"),
                                        true, nullptr, nullptr, info, StandardFileDialog(this)) &&
                info.Playlist) {
                // Insert means position 0 here, not the cursor; InsertPlaylistFile is the one that
                // uses the insertion point.
                if (iKind == pccAppend)
                    control->Append(static_cast<const IBaseList*>(info.Playlist.Get()), false);
                else
                    control->InsertList(0, static_cast<const IBaseList*>(info.Playlist.Get()), false);
            }
            break;
        }
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), e.Message());
    }
    // Also reached after a cancelled or failed command, so the caption matches whatever state the
    // content is in now.
    UpdateCaption();
}

// Returns whether the text was one of this window's commands, not whether it had an effect.
// Unknown text returns false without an error.
bool TMainForm::ExecuteTextCommand(const QString& iCommand)
{
    QString argument;
    switch (ParseMainFormCommand(iCommand, argument)) {
    case mfcNone: return false;
    case mfcShowMessage:
        // The box is named by its text, so it can be told apart from others.
        ShowMessage(argument.left(80), argument);
        return true;
    case mfcBrowserShow: ShowBrowser(true); return true;
    case mfcBrowserHide: ShowBrowser(false); return true;
    case mfcBrowserToggle: ToggleBrowser(); return true;
    case mfcEventScheduler: OpenWindow(mfwEventScheduler); return true;
    case mfcVTOpen:
        // Opens the window only when this main window is the active one. The command counts as
        // recognised either way.
        if (isActiveWindow())
            OpenWindow(mfwVoiceTracking);
        return true;
    case mfcDebugImages:
        if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
            log->Log(lcDebug, QStringLiteral("Images: built-in icons only"));
        return true;
    }
    return false;
}

void TMainForm::LogStatus(const TMessageRec& iMessage)
{
    // Extra data of another type gives a null wrapper and the message is ignored.
    const TRef<IDataWrapper<TSystemLogEntry>> wrapper = Query<IDataWrapper<TSystemLogEntry>>(iMessage.ExtData.Get());
    if (!wrapper || fStatusPanels.empty())
        return;
    const TSystemLogEntry entry = wrapper->GetData();
    // Filters by category before showing. With the defaults info, error and warning pass, so a
    // debug entry such as the one DEBUG IMAGES writes does not appear in the status bar.
    if (!fSettings.LogCategories.Contains(entry.LogLevel))
        return;
    fStatusPanels[0]->setText(ClockText(entry.Timestamp) + QStringLiteral(": ") + entry.LogMessage);
}

void TMainForm::UpdateClock()
{
    if (fStatusPanels.size() > 2 && fInstance)
        fStatusPanels[2]->setText(ClockText(fInstance->FakeNow()));
}

// The format comes from the configuration. One that cannot be used gives an empty text instead of
// an exception at every clock tick.
QString TMainForm::ClockText(TDateTime iTime) const
{
    try {
        return FormatDateTimeEx(fSettings.ClockFormat, false, iTime);
    } catch (const EConvertError&) {
        return {};
    }
}

// Receives everything the queue observes or subscribes to; message types not listed are ignored.
// Subclasses extend it and call this version first, as the free layout does.
void TMainForm::DoProcessMessage(const TMessageRec& iMessage)
{
    switch (iMessage.MessageType) {
    case MSG_SYSTEMLOG_LOG: LogStatus(iMessage); break;
    case MSG_EXECUTE:
        // A failing command is reported to the user here and does not disturb the handling of the
        // messages after it.
        try {
            ExecuteTextCommand(iMessage.Data.value(0).toString());
        } catch (const Exception& e) {
            ShowMessage(QStringLiteral("Kestrova"), e.Message());
        }
        break;
    case MSG_CONTENTINFO_CHANGE: UpdateCaption(); break;
    case MSG_INSTANCE_ONAIRCHANGE: UpdateOnAir(); break;
    // Covers logins made elsewhere than in the About menu, so the helper windows match the new
    // user in that case too.
    case MSG_INSTANCE_USERLOGIN: UpdateHelperWindows(true); break;
    case MSG_SKIN_CHANGE:
        if (fProgressPanel)
            fProgressPanel->LoadSkin();
        ApplySkin();
        break;
    default: break;
    }
}

// Describes the first playlist only. The modified mark needs local changes and a source that can
// save: changed content from a source that cannot be written shows no mark.
void TMainForm::UpdateCaption()
{
    QString provider;
    bool modified = false;
    if (TPlaybackForm* form = PlaybackForm(0))
        if (const TRef<IPlaylistContentInfo> info = form->GetPlaybackControl()->GetContentInfo()) {
            const TRef<IPlaylistContentProvider> source = info->GetProvider();
            if (source)
                provider = source->GetLongCaption();
            modified = info->GetStatusFlags().Contains(pcsfModifiedLocally) && source && source->CanSaveContent();
        }
    setWindowTitle(MainFormCaption(fSettings.FullCaption, fInstance ? fInstance->GetInstanceName() : QString(),
                                   GetProgramVersion().ToString(true, false), provider, modified));
}

void TMainForm::UpdateOnAir()
{
    if (fStatusPanels.size() > 1)
        fStatusPanels[1]->setText(fInstance && fInstance->GetOnAir() ? Tr("ON AIR") : Tr("OFF AIR"));
}

// Sends each screen object to one of three places: beside the browser through PlaceToolWindowForm,
// into the shared tools window, or into a window of its own with an entry in the Tools menu.
void TMainForm::CreateScreenObjects()
{
    const TRef<TToolWindowList> list = LoadToolWindowList(fInstance);
    for (const TScreenObjectForm& entry : CreateScreenObjectForms(*list, this, nullptr)) {
        TBaseToolWindowForm* form = entry.Form;
        fToolWindowForms.push_back(form);
        // A screen object's request opens the Control Panel at its page.
        form->SetOnRunControlPanel([this](QWidget*, const QString& iPage) {
            // An opener gets no arguments besides this window, so the page waits in a member
            // during the call and is cleared afterwards. A later opening from the menu then starts
            // without a requested page.
            fRequestedControlPanelPage = iPage;
            OpenWindow(mfwControlPanel);
            fRequestedControlPanelPage.clear();
        });
        const TToolWindowPlacement placement = form->GetPlacement();
        if (placement == twcBrowserTop || placement == twcBrowserBottom) {
            PlaceToolWindowForm(entry.Index, form, placement);
        } else if (TMainToolsForm::IsToolsWindowPlacement(placement)) {
            fToolsForm->AddToolWindowForm(form);
            ++fItemsInToolsForm;
        } else {
            // Qt::Widget has the value 0 and adds nothing, so only twcSeparateWindowTop changes
            // the flags of the tool window.
            form->setWindowFlags(Qt::Tool | (placement == twcSeparateWindowTop ? Qt::WindowStaysOnTopHint : Qt::Widget));
            // A single & in a menu text marks a shortcut letter, so "News & Weather" is passed as
            // "News && Weather" to show one.
            QAction* show = fToolsMenu->addAction(form->GetCaption().replace(u'&', QStringLiteral("&&")));
            show->setObjectName(QStringLiteral("acShow") + form->GetAlternativeID());
            // The menu entry can outlive its form; the guarded pointer turns the click into
            // nothing instead of an access to a deleted object.
            const QPointer<TBaseToolWindowForm> target(form);
            connect(show, &QAction::triggered, this, [target] {
                if (!target)
                    return;
                target->show();
                target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
                target->raise();
                target->activateWindow();
            });
            // The captions follow the screen objects' own when the menu opens.
            connect(fToolsMenu, &QMenu::aboutToShow, show, [show, target] {
                if (target)
                    show->setText(target->GetCaption().replace(u'&', QStringLiteral("&&")));
            });
        }
        form->show();
    }
    // The Tools button shows the tools window when it holds screen objects
    // (its arrow drops the menu down when there are separate ones too);
    // with separate ones only it drops the menu down; with neither it is
    // hidden (UpdateActions).
    if (fItemsInToolsForm > 0)
        fToolsForm->resize(fToolsForm->width(), fToolsForm->ItemsHeight());
    QAction* tools = ToolbarAction(mtbTools);
    auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(tools));
    if (fItemsInToolsForm > 0) {
        connect(tools, &QAction::triggered, this, [this] { ShowToolsWindow(); });
        // With no separate windows the menu is detached, so a click on the button goes straight to
        // ShowToolsWindow.
        if (fToolsMenu->isEmpty())
            tools->setMenu(nullptr);
        else if (button)
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }
}

void TMainForm::ShowToolsWindow()
{
    if (!fToolsForm || fToolsForm->ItemCount() == 0)
        return;
    fToolsForm->show();
    fToolsForm->setWindowState(fToolsForm->windowState() & ~Qt::WindowMinimized);
    fToolsForm->raise();
    fToolsForm->activateWindow();
}

void TMainForm::ShowBrowser(bool iVisible)
{
    if (!fBrowserHost)
        return;
    fBrowserHost->setVisible(iVisible);
    // Only a browser in its own window is raised and activated; an embedded one just changes its
    // visibility.
    if (iVisible && fBrowserHost->isWindow()) {
        fBrowserHost->raise();
        fBrowserHost->activateWindow();
    }
}

void TMainForm::ToggleBrowser()
{
    if (fBrowserHost)
        ShowBrowser(!fBrowserHost->isVisible());
}

// Runs once, from the first show of a built window. Contents and position are in place before
// Startup is called, and OnFirstShown comes after everything else. Each load has its own handler,
// so one failing playlist or preset does not keep the others from loading.
void TMainForm::FirstShow()
{
    // A station that starts on air says so from the first moment (the
    // status bar follows the instance).
    if (fInstance && fInstance->GetOptions().Contains(goStartOnAir))
        fInstance->SetOnAir(true);
    UpdateOnAir();
    for (int index = 0; index < PlaybackFormCount(); ++index) {
        try {
            PlaybackForm(index)->GetPlaybackControl()->ContentLoadDefault();
        } catch (const Exception& e) {
            ShowMessage(QStringLiteral("Kestrova"), e.Message());
        }
    }
    if (fBrowserHost) {
        try {
            fBrowserHost->LoadDefaultPreset();
        } catch (const Exception& e) {
            ShowMessage(QStringLiteral("Kestrova"), e.Message());
        }
        // An embedded browser was already dealt with in Build; only the separate window needs
        // showing here.
        if (fSettings.BrowserOptions.Contains(boSeparateWindow) && fSettings.BrowserOptions.Contains(boVisibleAtStartup))
            fBrowserHost->show();
    }
    if (fCartwallForm) {
        try {
            fCartwallForm->LoadDefaultPreset();
        } catch (const Exception& e) {
            ShowMessage(QStringLiteral("Kestrova"), e.Message());
        }
        if (fSettings.CartwallOwnWindow)
            fCartwallForm->show();
    }
    // Monitor 1 or more: maximised on that monitor (limited to the ones
    // there are); 0: the saved position.
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (fSettings.Monitor > 0 && !screens.isEmpty()) {
        // With Monitor 3 and two screens, min(3, 2) - 1 gives index 1, the second screen.
        QScreen* screen = screens.at(std::min(fSettings.Monitor, int(screens.size())) - 1);
        // The window is moved to the screen first, so that maximising it takes place there.
        move(screen->geometry().topLeft());
        setWindowState(windowState() | Qt::WindowMaximized);
    } else if (fInstance) {
        RestoreFormPosition(fInstance, QStringLiteral("MainWindow"), *this, false);
    }
    UpdateCaption();
    if (fInstance)
        fInstance->Startup();
    OfferStartupErrors(fInstance);
    if (OnFirstShown)
        OnFirstShown();
}

void TMainForm::showEvent(QShowEvent* iEvent)
{
    QMainWindow::showEvent(iEvent);
    // A show before Build leaves fFirstShow set, so the work is done at the first show after it.
    // The flag is cleared before the call because FirstShow may itself cause another show event.
    if (fFirstShow && fBuilt) {
        fFirstShow = false;
        FirstShow();
    }
    ResizeStatusPanels();
}

void TMainForm::paintEvent(QPaintEvent* iEvent)
{
    QMainWindow::paintEvent(iEvent);
}

void TMainForm::closeEvent(QCloseEvent* iEvent)
{
    // CloseQuery opens dialogs that run their own event loop, in which a second close can arrive.
    // It is ignored, so the questions are not asked twice at the same time.
    if (fClosing) {
        iEvent->ignore();
        return;
    }
    fClosing = true;
    // Starts as false, so an exception from CloseQuery is shown and leaves the window open.
    bool allowed = false;
    try {
        allowed = CloseQuery();
    } catch (const Exception& e) {
        ShowMessage(QStringLiteral("Kestrova"), e.Message());
    }
    fClosing = false;
    if (!allowed) {
        iEvent->ignore();
        return;
    }
    if (ISystemLog* log = fInstance ? fInstance->GetSystemLog() : nullptr)
        log->Log(lcInfo, QStringLiteral("Playout application closing"));
    iEvent->accept();
    // Quits explicitly, because other windows such as a separate cartwall or browser may still be
    // open and would keep the application running.
    QCoreApplication::quit();
}

void TMainForm::resizeEvent(QResizeEvent* iEvent)
{
    QMainWindow::resizeEvent(iEvent);
    ResizeStatusPanels();
    // Resize events also arrive before Build has created the players, when there is nothing
    // complete to arrange yet.
    if (fPlayersInitialized)
        LayoutChanged();
}
