/*
 * Builds and runs the database window: a library tab with folder tree, item list, search and
 * pre-listening, a playlist tab, and the menus and tool bar that act on them. User actions mostly
 * run through Guarded, which turns exceptions into a message, and reach the database through
 * fDBAccess or, for calls of the concrete class, through Access(). The current station, the form
 * context and the focused folder are shared state that the views and dialogs follow; SwitchStation
 * and the tree's focus handler keep them in step. A timer polls UpdateActions, which derives the
 * state of the actions from focus, selection and user level. Many prompts and dialogs can be
 * replaced through Hooks, so the same paths also run without a user.
 */
#include "DB/GUI/Window/DBMainForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/FileAccess/SupportedFiles.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/KestrovaTypes.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBAccess.h"
#include "DB/DBExceptions.h"
#include "DB/DBLibraryExporterIntf.h"
#include "Classes/Config/ConfigValuesIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "DB/GUI/Forms/AdvancedDatabaseSearchForm.h"
#include "DB/GUI/Forms/TreeViews/DBBrowserTreeView.h"
#include "DB/GUI/Forms/TreeViews/DBItemTreeView.h"
#include "DB/GUI/Forms/Templates/HourTemplateCommands.h"
#include "DB/GUI/Window/DBMiniScheduler.h"
#include "DB/GUI/Window/DBImportFilesForm.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Window/DBPlaylistGeneration.h"
#include "DB/GUI/Window/DBPlaylistPage.h"
#include "DB/BaseSQLDBAccess.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "GUI/Windows/AboutForm.h"
#include "GUI/Windows/SystemLogViewerForm.h"
#include "Classes/Objects/ModuleList.h"
#include "modules/Scripting/ScriptingModuleIntf.h"
#include "modules/DBAdvertising/DBAdvertisingModuleIntf.h"
#include "DB/SQL/SQLConnection.h"
#include "DB/GUI/Window/DBSyncForm.h"
#include "DB/GUI/Window/DBWindowTools.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/FileTools.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PathTools.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/KestrovaGUITypes.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/FormContext.h"
#include "GUI/Windows/ProgressForm.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/ItemSearchQueryIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QButtonGroup>

#include <cmath>
#include <vector>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TDBMainForm, [](TClassInfoBuilder<TDBMainForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferences = QStringLiteral("preferences");
// Milliseconds between two scans of the inbox folder.
constexpr int cInboxInterval = 10000;

// Settings of the playlist editor and of the panels it owns, read with the
// window's; those the Playlist tab does not take over are kept as read.
const QStringList cPlaylistSettings = {QStringLiteral("MixEditorMode"),      QStringLiteral("AutoAutoMix"),
                                       QStringLiteral("PlaylistAttributes"), QStringLiteral("PlaylistHourButtons"),
                                       QStringLiteral("FixedTimeHardWait"),  QStringLiteral("FixedTimeSoftWait"),
                                       QStringLiteral("PlaylistAutoSave")};

} // namespace

QString DBMainFormCaption(const QString& iInstanceName, const QString& iDatabaseCaption, int iStationCount,
                          const QString& iStationName)
{
    // The station name appears from two stations on: instance "Main", database "Music" and several
    // stations give "Main - KestrovaDB - Music - Studio 1", while one station and no instance name
    // give "KestrovaDB - Music". The arg() overload with several arguments fills the places in one
    // pass, so a database caption that itself contains "%2" is not replaced again.
    QString caption = iStationCount < 2
                          ? QStringLiteral("%1 - %2").arg(QStringLiteral("KestrovaDB"), iDatabaseCaption)
                          : QStringLiteral("%1 - %2 - %3").arg(QStringLiteral("KestrovaDB"), iDatabaseCaption,
                                                               iStationName);
    if (!iInstanceName.isEmpty())
        caption = iInstanceName + QStringLiteral(" - ") + caption;
    return caption;
}

QString DBLibraryStatusText(int iRowCount, int iSelectedCount, double iSelectedSeconds)
{
    // The selection part is left out when nothing is selected. Adding 0.5 before the cast rounds
    // to whole seconds: 59.4 is shown as 59 seconds, 59.6 as one minute.
    QString text = Tr("%1 items").arg(iRowCount);
    if (iSelectedCount > 0)
        text += QStringLiteral(", ") +
                Tr("%1 items selected, %2").arg(iSelectedCount).arg(FormatHMS(qint64(iSelectedSeconds + 0.5)));
    return text;
}

QString DBPlaylistStatusText(int iCount, double iSeconds, int iSelectedCount, double iSelectedSeconds)
{
    // The total is shown in both forms. With a selection the number of selected items and their
    // length take the place of the playlist's item count; the rounding is the same as in the
    // library text.
    const QString total = FormatHMS(qint64(iSeconds + 0.5));
    if (iSelectedCount > 0)
        return Tr("%1 items selected, %2, total %3")
            .arg(iSelectedCount)
            .arg(FormatHMS(qint64(iSelectedSeconds + 0.5)), total);
    return Tr("%1 items, total %2").arg(iCount).arg(total);
}

QString DBInboxCaption(int iCount)
{
    // Zero gives the plain caption, which the menu also uses before the first scan; 3 gives "Inbox
    // (3)" in the untranslated text.
    return iCount > 0 ? Tr("Inbox") + Tr(" (%1)").arg(iCount) : Tr("Inbox");
}

TRef<IProgressIndicator> TDBMainFormProgressProvider::CreateProgressIndicator(const QString& iTitle, bool,
                                                                              TAutoClose)
{
    // The new indicator gets the status bar's widgets and the title. Whether sub-indicators are
    // allowed and how the indicator closes are not passed on, so these two arguments have no
    // effect on indicators made here.
    return MakeRef<TDBMainFormProgressIndicator>(fParts, iTitle);
}

namespace {

std::vector<TDBMainForm::TExtension>& Extensions()
{
    // A static inside the function is created at the first call. Code that registers an extension
    // during its own static initialization therefore finds the list ready, whatever the order in
    // which the translation units are initialized.
    static std::vector<TDBMainForm::TExtension> extensions;
    return extensions;
}

} // namespace

// The window opened this way is the main one: fSubWindow is false, so it applies and stores the
// dark mode, and EndSession also ends the application.
TDBMainForm::TDBMainForm(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess)
    : TDBMainForm(iOwner, iInstance, iDBAccess, false)
{
}

TDBMainForm* TDBMainForm::CreateAsSubWindow(QWidget* iOwner, IDBAccess* iDBAccess, IInstanceData* iInstance)
{
    // A window of its own with its own task-bar entry, not a child of the playout window.
    Q_UNUSED(iOwner);
    // The owner is replaced by nullptr. The true for fSubWindow adds the button that inserts items
    // into the playout, and leaves the stored dark mode and the end of the application to the main
    // window.
    return new TDBMainForm(nullptr, iInstance, iDBAccess, true);
}

TDBMainForm::TDBMainForm(QWidget* iOwner, IInstanceData* iInstance, IDBAccess* iDBAccess, bool iSubWindow)
    : TBaseInstanceForm(iOwner, nullptr, iInstance)
    , fDBAccess(iDBAccess)
    , fSubWindow(iSubWindow)
{
    // Tested before anything else, because the following lines read the station, the ID, the
    // permissions and the inbox folder from this access.
    if (!fDBAccess)
        throw EMessage(Tr("No database"));
    // Gives the form the frame of an independent window and keeps it from blocking the
    // application's other windows.
    setWindowFlags(Qt::Window);
    setModal(false);

    fCurrentStation = fDBAccess->GetDefaultStation();
    fDatabaseID = fDBAccess->GetDatabaseID();
    fPermissions = fDBAccess->GetPermissions();
    fInboxFolder = fDBAccess->GetInboxFolder();
    // From here on a folder that is set ends in a slash, as RefreshInbox and ImportInbox append
    // their "*.*" pattern directly: "D:/inbox" becomes "D:/inbox/". An empty folder stays empty
    // and switches the inbox off.
    if (!fInboxFolder.isEmpty() && !fInboxFolder.endsWith(u'/'))
        fInboxFolder += u'/';
    // Dialogs, item editors and the playlist page get this context and can read the database,
    // station and folder from it without knowing this window. SwitchStation replaces DBStation and
    // the folder tree's focus handler replaces DBFolder, where an empty string means that no
    // folder has the focus.
    fContext = MakeRef<TFormContext>();
    fContext->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(fDBAccess.Get()));
    fContext->SetValue(QStringLiteral("DBStation"), TDataWrapper<QString>::Create(fCurrentStation));
    fContext->SetValue(QStringLiteral("DBFolder"), TDataWrapper<QString>::Create(QString()));
    // The section name contains the database ID, so each database keeps its own modes and filter
    // setting. The window position is stored under plain "DBMain" and is therefore shared between
    // databases.
    fPreferencesSection = QStringLiteral("DBMain %1").arg(fDatabaseID);
    if (IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr)
        fAdvertisingAvailable = bool(modules->Find<IDBAdvertisingModule>(false));
    // Asked once and kept, because DialogAvailable runs with every tick of the action timer and
    // must not send a query each time. fPermissions has to be set before this, since the check
    // starts from the user's level.
    fUsersAndGroupsAvailable = UsersAndGroupsSupported();
    fSkinManager = GetInstanceSkinManager(Instance());
    // Only the main window applies the stored dark mode. A sub window keeps the mode the skin
    // manager already has.
    if (!fSubWindow && fSkinManager)
        if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
            if (config->ReadOnOff(QStringLiteral("preferences"), QStringLiteral("General"), QStringLiteral("DarkMode"), false))
                fSkinManager->SetMode(smDark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar(this);
    fMenuBar = menuBar;
    layout->setMenuBar(menuBar);

    fGroupTabs = new QTabBar(this);
    fStationTabs = new QTabBar(this);
    layout->addWidget(fGroupTabs);
    layout->addWidget(fStationTabs);

    fPages = new QTabWidget(this);
    auto* libraryPage = new QWidget(fPages);
    fPages->addTab(libraryPage, Tr("Library"));
    layout->addWidget(fPages, 1);

    fStatusBar = new QStatusBar(this);
    fProgressBar = new QProgressBar(fStatusBar);
    fProgressBar->setMaximum(1000);
    fProgressBar->setFixedWidth(135);
    fProgressBar->hide();
    fStatusLabel = new QLabel(fStatusBar);
    fStatusBar->addWidget(fProgressBar);
    fStatusBar->addWidget(fStatusLabel, 1);
    layout->addWidget(fStatusBar);
    // Has to stand between the creation of the bar and label it wraps and BuildLibrary, which
    // hands it to the item list. BuildMenus passes the same provider to the scheduling entries.
    fProgressProvider = MakeRef<TDBMainFormProgressProvider>(TDBStatusBarParts{this, fProgressBar, fStatusLabel});

    // The order of these calls matters. BuildMenus attaches the delete action to the item list,
    // BuildLibraryToolbar reuses the menus' actions, BuildStations fills the Station menu, and
    // ReadSettings sets the item list, the search box and menu actions, all of which must exist by
    // then.
    BuildLibrary(libraryPage);
    BuildMenus(menuBar);
    BuildLibraryToolbar(libraryPage);
    BuildStations();
    ReadSettings();
    // The current hour of the current station.
    fPlaylistPage = new TDBPlaylistPage(fPages, Instance(), fDBAccess.Get(), fCurrentStation, fContext.Get());
    fPlaylistPage->SetPreferencesSection(fPreferencesSection);
    // ReadSettings has put the stored mode into fPassThroughSettings. A key that is absent or
    // unknown gives memSelection.
    fPlaylistPage->SetMixEditorMode(TEnum<TMixEditorMode>::FromKeyDef(
        fPassThroughSettings.value(QStringLiteral("MixEditorMode")), memSelection));
    // The page writes the mode when it is chosen; its View entries are its own.
    fPassThroughSettings.remove(QStringLiteral("MixEditorMode"));
    // The page stores these keys itself, so they leave the map; otherwise WriteSettings would also
    // write the values read at start-up.
    for (const QString& key : TDBPlaylistPage::ViewSettingKeys())
        fPassThroughSettings.remove(key);
    fPlaylistPage->ReadViewSettings(Instance() ? Instance()->GetConfig() : nullptr, fPreferencesSection);
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
        LoadTreeColumns(*config, cPreferences, QStringLiteral("DBMainPlaylist %1").arg(fDatabaseID),
                        *fPlaylistPage->Grid()->header(), QString());
    fPlaylistPage->AddViewEntries(fViewMenu);
    fPages->addTab(fPlaylistPage, Tr("Playlist"));
    // The status text follows the tab, the grid's selection and its playlist.
    connect(fPages, &QTabWidget::currentChanged, this, &TDBMainForm::UpdateStatusText);
    TDBMainTextPlaylistTreeView* grid = fPlaylistPage->Grid();
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TDBMainForm::UpdateStatusText);
    connect(grid->Model(), &QAbstractItemModel::rowsInserted, this, &TDBMainForm::UpdateStatusText);
    connect(grid->Model(), &QAbstractItemModel::rowsRemoved, this, &TDBMainForm::UpdateStatusText);
    connect(grid->Model(), &QAbstractItemModel::modelReset, this, &TDBMainForm::UpdateStatusText);
    // An edited item can change its length without a row being added or removed, so the total has
    // to follow dataChanged too. The destructor cuts the connections to this model again.
    connect(grid->Model(), &QAbstractItemModel::dataChanged, this, &TDBMainForm::UpdateStatusText);
    connect(fPlaylistPage->ImportMenu()->addAction(Tr("Playlist Contents...")), &QAction::triggered, this,
            [this] { Guarded([this] { ImportPlaylistContents(); }); });
    fPlaylistPage->ShowHour(TDateTime::Now());
    // ExecuteCommand reaches the voice track function through this hook and does nothing when it
    // is empty.
    Hooks.RunVoiceTrack = [this] { fPlaylistPage->VoiceTrack(); };
    // The page opens the window's dialogs through RunDialog, so the checks for availability and
    // user level apply there as well.
    fPlaylistPage->RunWindowDialog = [this](TDBMainFormDialog iDialog) { return RunDialog(iDialog); };
    fPlaylistPage->Grid()->OnNodeDblClick = [this](TDBTextPlaylistTreeView*, TListTreeNode*) {
        PlaylistGridDoubleClicked();
    };
    // The Generate menu is also the tab's tool bar button.
    fPlaylistPage->Toolbar()->addAction(AddPlaylistGenerationMenu(*this)->Menu()->menuAction());
    // Extensions run after the menus, the station tabs and the playlist page have been built and
    // may use them. The inbox timer and the action timer do not exist yet at this point.
    for (const TExtension& extension : Extensions())
        extension(*this);

    // Inbox: only with an inbox folder and for managers.
    const bool inbox = !fInboxFolder.isEmpty() && UserLevel() >= dbulManager;
    fInboxAction->setEnabled(inbox);
    fInboxTimer = new QTimer(this);
    fInboxTimer->setInterval(cInboxInterval);
    connect(fInboxTimer, &QTimer::timeout, this, [this] { Guarded([this] { RefreshInbox(); }); });
    // The first scan runs at once, so the count does not wait for the first timeout ten seconds
    // later. Without an inbox folder, or below manager level, the timer is created but never
    // started here.
    if (inbox) {
        RefreshInbox();
        fInboxTimer->start();
    }

    // The remote controller and the instance are observed if they support IObservable. Their
    // messages reach the window in DoProcessMessage, which picks out the commands to execute.
    if (TMessageQueue* queue = MessageQueue()) {
        if (iInstance && iInstance->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(iInstance->GetRemoteController()))
                queue->BeginObserve(remotes.Get());
        if (const TRef<IObservable> instance = Query<IObservable>(iInstance))
            queue->BeginObserve(instance.Get());
    }

    fActionTimer = new QTimer(this);
    // With 20 ticks a second, UpdateActions has to stay cheap: anything that needs a database
    // query belongs in a member filled beforehand, as with fUsersAndGroupsAvailable.
    fActionTimer->setInterval(50);
    connect(fActionTimer, &QTimer::timeout, this, &TDBMainForm::UpdateActions);
    fActionTimer->start();

    // These calls give the caption, the actions, the status text and the player controls their
    // first state, so the window does not open with unset controls until a signal or timer tick
    // arrives.
    UpdateCaption();
    UpdateActions();
    UpdateStatusText();
    UpdatePreview();
    // The default size comes first, so that a stored position restored below can replace it.
    resize(1000, 700);
    if (Instance())
        RestoreFormPosition(Instance(), QStringLiteral("DBMain"), *this, false);
}

// The order is fixed: first the signals are cut, then the settings are written while the widgets
// can still be read, and last the open child windows are deleted.
TDBMainForm::~TDBMainForm()
{
    // The pages go after this body: their tab and model signals must not
    // reach the status text of a half-destroyed window.
    disconnect(fPages, nullptr, this, nullptr);
    if (fPlaylistPage) {
        disconnect(fPlaylistPage->Grid()->Model(), nullptr, this, nullptr);
        disconnect(fPlaylistPage->Grid()->selectionModel(), nullptr, this, nullptr);
    }
    // Reads column headers, the item list, the folder tree and the playlist page, which Qt deletes
    // only after this body has ended.
    WriteSettings();
    for (const QPointer<TDBSyncForm>& form : std::as_const(fSyncForms))
        if (form) {
            // The handler would remove the form from fSyncForms while this loop walks that list,
            // and would reload the item list of a closing window, so it is cleared before the
            // delete. The QPointer in the list is null for a form that has already been destroyed.
            form->OnRelease = nullptr;
            delete form.data();
        }
    for (const QPointer<TEditPlaylistItemForm>& form : std::as_const(fEditItemForms))
        if (form) {
            // Cleared for the same reason: this handler changes fEditItemForms, the list being
            // walked.
            form->OnRelease = nullptr;
            delete form.data();
        }
}

// Reaches the concrete access behind the interface, which this window needs for
// UpdatePlaylistItem, DeletePlaylistItem, DeleteFile and GetPlaylistItemDataAll. The reference is
// good as long as fDBAccess holds the object, so it should not be kept beyond the window's life.
TDBAccess& TDBMainForm::Access() const { return *QueryForced<TDBAccess>(fDBAccess.Get()); }

// Without a permissions object the user counts as read-only, so a missing answer does not unlock
// the actions that compare with a higher level.
TDBUserLevel TDBMainForm::UserLevel() const { return fPermissions ? fPermissions->GetUserLevel() : dbulReadOnly; }

TRef<IProgressIndicator> TDBMainForm::CreateProgressIndicator(const QString& iTitle, bool iAllowSubIndicator,
                                                              TAutoClose iAutoClose)
{
    return fProgressProvider->CreateProgressIndicator(iTitle, iAllowSubIndicator, iAutoClose);
}

void TDBMainForm::Show(const QString& iMessage)
{
    if (Hooks.ShowMessage)
        Hooks.ShowMessage(iMessage);
    else
        QMessageBox::information(this, QCoreApplication::applicationName(), iMessage);
}

bool TDBMainForm::Ask(const QString& iQuestion, bool iYesDefault)
{
    // The hook receives the question alone; iYesDefault only decides which button the Enter key
    // presses. In the message box, Escape counts as No, as that is the single button with a
    // negative role.
    if (Hooks.AskYesNo)
        return Hooks.AskYesNo(iQuestion);
    return QMessageBox::question(this, QCoreApplication::applicationName(), iQuestion,
                                 QMessageBox::Yes | QMessageBox::No,
                                 iYesDefault ? QMessageBox::Yes : QMessageBox::No) == QMessageBox::Yes;
}

void TDBMainForm::RegisterExtension(TExtension iExtension)
{
    // Affects windows built after this call. The constructor runs the list once, so a window that
    // is already open does not get the extension.
    Extensions().push_back(std::move(iExtension));
}

IInterface* TDBMainForm::FormContext() const { return fContext.Get(); }

void TDBMainForm::Guarded(const std::function<void()>& iAction)
{
    // Qt does not support exceptions that leave a slot and pass through its event loop. Handlers
    // of actions, timers and tree callbacks therefore wrap their work in this method, and the
    // error text ends up in Show. Code added to a handler should do the same if it can raise.
    RunShowingErrors(iAction, [this](const QString& iText) { Show(iText); });
}

// The item list on the right is created before the folder tree on the left, because the tree takes
// the list as a constructor argument.
void TDBMainForm::BuildLibrary(QWidget* iPage)
{
    auto* layout = new QVBoxLayout(iPage);
    auto* splitter = new QSplitter(Qt::Horizontal, iPage);
    layout->addWidget(splitter);
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);

    fItemList = new TDBItemTreeView(right, Instance(), fDBAccess.Get(), fCurrentStation);
    fItemList->SetProgressIndicatorProvider(fProgressProvider.Get());
    rightLayout->addWidget(fItemList);
    auto* preview = new QHBoxLayout;
    const auto button = [&](const QString& iHint, QStyle::StandardPixmap iIcon) {
        auto* tool = new QToolButton(right);
        tool->setIcon(style()->standardIcon(iIcon));
        tool->setToolTip(iHint);
        tool->setCheckable(true);
        preview->addWidget(tool);
        return tool;
    };
    fPFLStart = button(Tr("Listen to selected item"), QStyle::SP_MediaPlay);
    fPFLStop = button(Tr("Stop playback"), QStyle::SP_MediaStop);
    fPFLEndMon = button(Tr("Jump to the end of the item"), QStyle::SP_MediaSeekForward);
    // The jump to the end is a single action and not a state, so it gives up the checkable flag
    // set by the helper. Start and Stop keep theirs, as UpdatePreview shows through them whether a
    // player exists.
    fPFLEndMon->setCheckable(false);
    fPFLPosition = new QSlider(Qt::Horizontal, right);
    // The slider counts in thousandths of the item's length. The timer reaches at most 1000 for a
    // position within the item, and the handler that seeks treats 1001 as 1000.
    fPFLPosition->setRange(0, 1001);
    fPFLPosition->setPageStep(10);
    preview->addWidget(fPFLPosition, 1);
    fPFLTime = new QLabel(QStringLiteral("---"), right);
    preview->addWidget(fPFLTime);
    // The double-click mode: one button down. Inserting into the playout
    // only exists in the window opened from it; inserting into a playlist
    // puts copies into the Playlist tab's hour.
    auto* clickModes = new QButtonGroup(this);
    QList<QPair<QString, QString>> clickModeHints = {
        {QStringLiteral("Edit"), Tr("Double-clicking an item opens its Properties dialog")},
        {QStringLiteral("PFL"), Tr("Double-clicking an item starts playback")}};
    if (fSubWindow)
        clickModeHints.append({QStringLiteral("InsertPlayout"), Tr("Double-clicking an item inserts it into playout")});
    clickModeHints.append({QStringLiteral("InsertPlaylist"), Tr("Double-clicking an item inserts it into playlist")});
    for (const auto& [mode, hint] : std::as_const(clickModeHints)) {
        auto* tool = new QToolButton(right);
        tool->setText(mode == QLatin1String("Edit")             ? Tr("Edit")
                      : mode == QLatin1String("PFL")            ? Tr("Listen")
                      : mode == QLatin1String("InsertPlaylist") ? Tr("To Playlist")
                                                                : Tr("Insert"));
        tool->setToolTip(hint);
        tool->setCheckable(true);
        tool->setProperty("mode", mode);
        clickModes->addButton(tool);
        preview->addWidget(tool);
        fClickModeButtons << tool;
        connect(tool, &QToolButton::clicked, this, [this, mode = mode] { SetDoubleClickMode(mode); });
    }
    SetDoubleClickMode(QStringLiteral("Edit"));
    rightLayout->addLayout(preview);
    fPFLTimer = new QTimer(this);
    fPFLTimer->setInterval(100);
    connect(fPFLTimer, &QTimer::timeout, this, [this] {
        // Skips a source without a usable length too, since the position is divided by the
        // duration below.
        if (!fPFLSourceControl || !fPFLSourceControl->IsCueable() || fPFLSourceControl->GetDuration() <= 0)
            return;
        const double duration = fPFLSourceControl->GetDuration();
        const double position = fPFLSourceControl->GetPosition();
        // setValue emits valueChanged, whose handler would seek to the rounded position and call
        // Play ten times a second. The flag tells that handler that the change came from the timer
        // and not from the user.
        fDontSeek = true;
        // The position is rounded up to the next thousandth: 45.2 of 180 seconds is 251.1
        // thousandths and moves the slider to 252.
        fPFLPosition->setValue(int(std::ceil(position / duration * 1000)));
        fDontSeek = false;
        fPFLTime->setText(FormatHMS(qint64(position)) + QStringLiteral(" / ") + FormatHMS(qint64(duration - position)));
    });
    fPFLTimer->start();
    connect(fPFLStart, &QToolButton::clicked, this, [this] { PreviewStart(); });
    connect(fPFLStop, &QToolButton::clicked, this, [this] { PreviewStop(); });
    connect(fPFLEndMon, &QToolButton::clicked, this, [this] { Guarded([this] { PreviewEndMon(); }); });
    connect(fPFLPosition, &QSlider::valueChanged, this, [this](int iValue) {
        if (fDontSeek || !fPFLSourceControl || !fPFLSourceControl->IsCueable())
            return;
        Guarded([&] {
            // Seeks in whole seconds: slider value 250 in an item of 183 seconds is 45.75 and goes
            // to second 45. Play follows, so moving the slider also starts playback.
            fPFLSourceControl->SetPosition(
                std::trunc(fPFLSourceControl->GetDuration() * std::min(iValue, 1000) / 1000.0));
            fPFLSourceControl->Play();
        });
    });
    fFolderTree = new TDBBrowserTreeView(left, Instance(), fDBAccess.Get(), fCurrentStation, fItemList);
    leftLayout->addWidget(fFolderTree, 1);
    if (TDBBrowserNode* root = fFolderTree->FolderRootNode())
        fFolderTree->ExpandNode(root);

    fSearch = new QLineEdit(left);
    fSearchModeAction = fSearch->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::LeadingPosition);
    fSearchModeAction->setToolTip(Tr("Search Options..."));
    fSearchClearAction = fSearch->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton),
                                            QLineEdit::TrailingPosition);
    fSearchClearAction->setVisible(false);
    leftLayout->addWidget(fSearch);
    splitter->setStretchFactor(1, 3);

    auto* searchMenu = new QMenu(fSearch);
    auto* modes = new QActionGroup(searchMenu);
    QAction* searchAll = searchMenu->addAction(Tr("Search entire database"));
    QAction* filterView = searchMenu->addAction(Tr("Filter current view"));
    for (QAction* action : {searchAll, filterView}) {
        action->setCheckable(true);
        modes->addAction(action);
    }
    connect(searchAll, &QAction::triggered, this, [this] { SetFilterMode(fmSearch); });
    connect(filterView, &QAction::triggered, this, [this] { SetFilterMode(fmFilter); });
    // The marks are set each time the menu opens, so SetFilterMode does not have to know about
    // these two actions.
    connect(searchMenu, &QMenu::aboutToShow, this, [this, searchAll, filterView] {
        searchAll->setChecked(fFilterMode == fmSearch);
        filterView->setChecked(fFilterMode == fmFilter);
    });
    connect(fSearchModeAction, &QAction::triggered, this,
            [this, searchMenu] { searchMenu->popup(fSearch->mapToGlobal(fSearch->rect().bottomLeft())); });
    connect(fSearchClearAction, &QAction::triggered, fSearch, &QLineEdit::clear);
    // In filter mode each change of the text narrows the list at once. In search mode typing only
    // shows or hides the clear button, and the query waits for the Enter key and SearchEnter.
    connect(fSearch, &QLineEdit::textChanged, this, [this](const QString& iText) {
        if (fFilterMode == fmFilter)
            fItemList->SetTextFilter(iText);
        fSearchClearAction->setVisible(!iText.isEmpty());
    });
    connect(fSearch, &QLineEdit::returnPressed, this, [this] { Guarded([this] { SearchEnter(); }); });
    auto* escape = new QAction(fSearch);
    escape->setShortcut(Qt::Key_Escape);
    // The widget context limits the shortcut to the moments when the search box has the focus.
    // Elsewhere in the window Escape ends in keyPressEvent, which swallows it.
    escape->setShortcutContext(Qt::WidgetShortcut);
    fSearch->addAction(escape);
    connect(escape, &QAction::triggered, this, [this] {
        fSearch->clear();
        fItemList->NavigateNowhere();
    });

    // Node type 5 is the one whose ID is used as a folder throughout this window. For other nodes
    // the context gets an empty string, so that a dialog opened later does not go on working with
    // the folder focused before.
    fFolderTree->OnFocusChanged = [this](TDBBaseBrowserTreeView* iTree) {
        const bool folder = iTree->FocusedNodeType() == 5;
        fContext->SetValue(QStringLiteral("DBFolder"),
                           TDataWrapper<QString>::Create(folder ? iTree->FocusedID() : QString()));
        UpdateStatusText();
    };
    fItemList->OnContentChange = [this](TDBQueryTreeView*) { UpdateStatusText(); };
    connect(fItemList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TDBMainForm::UpdateStatusText);
    fItemList->OnEditItem = [this](TDBItemTreeView* iList) {
        const QList<int> rows = iList->SelectedRows();
        if (!rows.isEmpty())
            Guarded([&] { EditItem(iList->GetDatabaseID(rows.first())); });
    };
    fItemList->OnMessage = [this](const QString& iText) { Show(iText); };
    // Dropping files is an import, so it needs the same level as the import action in
    // UpdateActions. The level is read once here; a user below manager gets no drop handler at
    // all.
    if (UserLevel() >= dbulManager)
        fItemList->OnDropFiles = [this](TDBItemTreeView*, const QStringList& iFiles) {
            Guarded([&] { ImportFiles(iFiles, false); });
        };
    connect(fItemList, &QAbstractItemView::doubleClicked, this, [this] { ItemDoubleClicked(); });
    fItemList->OnDuplicateItem = [this](TDBItemTreeView*) { Guarded([this] { DuplicateSelectedItem(); }); };
    fItemList->OnReplaceDummyByFile = [this](TDBItemTreeView*) { Guarded([this] { ReplaceSelected(roDummyByFile); }); };
    fItemList->OnReplaceFileByDummy = [this](TDBItemTreeView*) { Guarded([this] { ReplaceSelected(roFileByDummy); }); };
    fItemList->OnReplaceFileByFile = [this](TDBItemTreeView*) { Guarded([this] { ReplaceSelected(roFileByFile); }); };
}

void TDBMainForm::BuildLibraryToolbar(QWidget* iPage)
{
    // The menu's actions again, above the tree and the list; a drop-down
    // button opens its menu from either part.
    fLibraryToolbar = new QToolBar(iPage);
    fLibraryToolbar->setObjectName(QStringLiteral("tbLibrary"));
    fLibraryToolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto addMenu = [this](QMenu* iMenu) {
        fLibraryToolbar->addAction(iMenu->menuAction());
        // widgetForAction returns the button the tool bar made for the menu's action. InstantPopup
        // lets a click anywhere on it open the menu, not just one on the arrow.
        if (auto* button = qobject_cast<QToolButton*>(fLibraryToolbar->widgetForAction(iMenu->menuAction())))
            button->setPopupMode(QToolButton::InstantPopup);
    };
    fLibraryToolbar->addAction(fNewFolderAction);
    fLibraryToolbar->addAction(fDeleteFolderAction);
    addMenu(fNewItemMenu);
    fLibraryToolbar->addAction(fDeleteItemAction);
    fLibraryToolbar->addAction(fInboxAction);
    addMenu(fSynchronizeMenu);
    addMenu(fExportMenu);
    QAction* search = fLibraryToolbar->addAction(Tr("Search..."));
    search->setObjectName(QStringLiteral("acAdvancedSearch"));
    connect(search, &QAction::triggered, this, [this] { Guarded([this] { ShowAdvancedSearch(); }); });
    // Row 0 puts the bar above the splitter. The cast relies on BuildLibrary having given the page
    // a QVBoxLayout, so that layout must not change its type without this line.
    static_cast<QVBoxLayout*>(iPage->layout())->insertWidget(0, fLibraryToolbar);
}

// Creates the actions and connects them; whether they are enabled or visible is left to
// UpdateActions. The New Item and Synchronize menus are filled when they open, so they show the
// classes and storages of that moment.
void TDBMainForm::BuildMenus(QMenuBar* iMenuBar)
{
    QMenu* database = iMenuBar->addMenu(Tr("Database"));
    fNewFolderAction = database->addAction(Tr("New Folder"));
    connect(fNewFolderAction, &QAction::triggered, this, [this] { Guarded([this] { fFolderTree->NewFolder(); }); });
    fDeleteFolderAction = database->addAction(Tr("Delete Folder"));
    connect(fDeleteFolderAction, &QAction::triggered, this, [this] {
        if (Ask(Tr("Do you really want to delete this folder?")))
            Guarded([this] { fFolderTree->DeleteFolder(); });
    });
    fNewItemMenu = database->addMenu(Tr("New Item"));
    connect(fNewItemMenu, &QMenu::aboutToShow, this, [this] { Guarded([this] { FillNewItemMenu(); }); });
    fAddRemoteFileAction = database->addAction(Tr("File on HTTP/FTP server..."));
    connect(fAddRemoteFileAction, &QAction::triggered, this, [this] {
        // The hook stands in for the input box. A cancelled prompt leaves the text empty, as does
        // an input of blanks once trimmed, and in both cases nothing happens.
        QString url;
        if (Hooks.AskRemoteFileURL)
            url = Hooks.AskRemoteFileURL();
        else
            url = QInputDialog::getText(this, Tr("Insert remote file"), Tr("URL"));
        if (!url.trimmed().isEmpty())
            Guarded([&] { NewRemoteFileItem(url.trimmed()); });
    });
    fDeleteItemAction = database->addAction(Tr("Delete Item"));
    // Del acts in the item list only, so the search box keeps its own Del.
    fDeleteItemAction->setShortcut(QKeySequence::Delete);
    fDeleteItemAction->setShortcutContext(Qt::WidgetShortcut);
    fItemList->addAction(fDeleteItemAction);
    connect(fDeleteItemAction, &QAction::triggered, this, [this] { Guarded([this] { DeleteSelectedItems(); }); });
    fImportFilesAction = database->addAction(Tr("Import Files..."));
    connect(fImportFilesAction, &QAction::triggered, this, [this] {
        const QStringList files = QFileDialog::getOpenFileNames(this, Tr("Insert Files"));
        if (!files.isEmpty())
            Guarded([&] { ImportFiles(files, false); });
    });
    fInboxAction = database->addAction(DBInboxCaption(0));
    connect(fInboxAction, &QAction::triggered, this, [this] { Guarded([this] { ImportInbox(); }); });
    fSynchronizeMenu = database->addMenu(Tr("Synchronize"));
    QAction* advancedSearch = database->addAction(Tr("Advanced Search..."));
    connect(advancedSearch, &QAction::triggered, this, [this] { Guarded([this] { ShowAdvancedSearch(); }); });
    connect(fSynchronizeMenu, &QMenu::aboutToShow, this, [this] { Guarded([this] { FillSynchronizeMenu(); }); });
    connect(database->addAction(Tr("Import...")), &QAction::triggered, this,
            [this] { Guarded([this] { ImportLibrary(); }); });
    QMenu* exportMenu = database->addMenu(Tr("Export"));
    fExportMenu = exportMenu;
    connect(exportMenu->addAction(Tr("Export Entire Library...")), &QAction::triggered, this,
            [this] { Guarded([this] { ExportEntireLibrary(); }); });
    fExportViewAction = exportMenu->addAction(Tr("Export Current View..."));
    connect(fExportViewAction, &QAction::triggered, this, [this] { Guarded([this] { ExportCurrentView(); }); });
    fExportSelectionAction = exportMenu->addAction(Tr("Export Selection..."));
    connect(fExportSelectionAction, &QAction::triggered, this, [this] { Guarded([this] { ExportSelection(); }); });
    // The clone entry exists in two menus. Both actions go into fDialogActions with the same
    // dialog, so UpdateActions shows, hides and enables them alike.
    const auto addCloneAction = [this](QMenu* iMenu) {
        QAction* clone = iMenu->addAction(Tr("Clone database..."));
        connect(clone, &QAction::triggered, this, [this] { Guarded([this] { RunDialog(dmdCloneDatabase); }); });
        fDialogActions.append({clone, dmdCloneDatabase});
    };
    addCloneAction(exportMenu);
    addCloneAction(database);
    fRunScriptAction = database->addAction(Tr("Run Script..."));
    connect(fRunScriptAction, &QAction::triggered, this, [this] { Guarded([this] { RunScriptInteractive(); }); });
    database->addSeparator();
    QAction* reload = database->addAction(Tr("Reload"));
    reload->setShortcut(Qt::Key_F5);
    connect(reload, &QAction::triggered, this, [this] { Guarded([this] { ReloadLibrary(); }); });
    database->addSeparator();
    QAction* exit = database->addAction(Tr("Exit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    QMenu* view = iMenuBar->addMenu(Tr("View"));
    fViewMenu = view;
    QMenu* colors = view->addMenu(Tr("Item Colors"));
    auto* colorGroup = new QActionGroup(colors);
    // The order has to follow the numeric values of TShowItemColors, because UpdateActions checks
    // the entry whose position equals the current mode's number. An entry inserted in the middle
    // would move the check mark to the wrong line.
    const QList<QPair<QString, TShowItemColors>> colorModes = {
        {Tr("Full Row"), sicRow}, {Tr("First Column"), sicFirstColumn}, {Tr("Off"), sicOff}};
    for (const auto& [caption, mode] : colorModes) {
        QAction* action = colors->addAction(caption);
        action->setCheckable(true);
        colorGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode = mode] { fItemList->SetShowItemColors(mode); });
        fItemColorActions << action;
    }
    connect(view->addAction(Tr("Select Library Columns...")), &QAction::triggered, this,
            [this] { SelectTreeColumns(*fItemList->header(), this); });
    fRecursiveAction = view->addAction(Tr("Show items from subfolders"));
    fRecursiveAction->setCheckable(true);
    // Connected to triggered and not to toggled: triggered does not fire for setChecked, so
    // ReadSettings and the action timer can set the mark without calling SetRecursiveFolders
    // again.
    connect(fRecursiveAction, &QAction::triggered, this,
            [this](bool iOn) { Guarded([&] { fFolderTree->SetRecursiveFolders(iOn); }); });

    fStationMenu = iMenuBar->addMenu(Tr("Station"));
    fStationMenuAction = fStationMenu->menuAction();
    AddHourTemplateMenu(iMenuBar, this, Instance(), fDBAccess.Get());
    // The entries go into whichever menu is last in the bar, so this call has to follow
    // AddHourTemplateMenu directly; a menu added in between would receive them instead. The
    // station is handed over as a function, so that an entry uses the station current when it runs
    // and not the one of start-up.
    AddSchedulingEntries(iMenuBar->actions().constLast()->menu(), this, Instance(), fDBAccess.Get(),
                         [this] { return fCurrentStation; }, fProgressProvider.Get());

    QMenu* administration = iMenuBar->addMenu(Tr("Administration"));
    const auto addDialog = [this](QMenu* iMenu, const QString& iCaption, TDBMainFormDialog iDialog) {
        QAction* action = iMenu->addAction(iCaption);
        connect(action, &QAction::triggered, this, [this, iDialog] { Guarded([&] { RunDialog(iDialog); }); });
        fDialogActions.append({action, iDialog});
    };
    addDialog(administration, Tr("Manage Templates..."), dmdManageTemplates);
    addDialog(administration, Tr("Advertising Settings..."), dmdAdvertisingSettings);
    addDialog(administration, Tr("Users and Groups..."), dmdManageUsers);
    addDialog(administration, Tr("Configuration..."), dmdConfiguration);
    fAdministrationMenuAction = administration->menuAction();

    QMenu* help = iMenuBar->addMenu(Tr("Help"));
    connect(help->addAction(Tr("System Log")), &QAction::triggered, this, [this] {
        TLiveSystemLogViewerForm viewer(this, nullptr, Instance());
        viewer.exec();
    });
    addDialog(help, Tr("SQL Console"), dmdSQLConsole);
    fDarkModeAction = help->addAction(Tr("Dark Mode"));
    fDarkModeAction->setCheckable(true);
    connect(fDarkModeAction, &QAction::triggered, this, [this](bool iOn) { Guarded([&] { SetDarkMode(iOn); }); });
    // "Check for Updates" has no service to ask here and stays out.
    connect(help->addAction(Tr("About...")), &QAction::triggered, this, [this] {
        TAboutForm about(this, Instance());
        about.exec();
    });
}

// Says whether a dialog can be offered at all in this set-up; UpdateActions hides the entry
// otherwise. A dialog without a registered opener is out in any case. Beyond that, advertising
// needs its module, cloning and the SQL console need an SQL access, and user management needs the
// result stored by UsersAndGroupsSupported as well.
bool TDBMainForm::DialogAvailable(TDBMainFormDialog iDialog) const
{
    if (!DBMainFormDialogOpener(iDialog))
        return false;
    const bool sql = bool(Query<ISQLDBAccess>(fDBAccess.Get()));
    switch (iDialog) {
    case dmdAdvertisingSettings: return fAdvertisingAvailable;
    case dmdManageUsers: return sql && fUsersAndGroupsAvailable;
    case dmdCloneDatabase:
    case dmdSQLConsole: return sql;
    default: return true;
    }
}

// Depends on the user's level alone and decides whether a visible entry is greyed: templates need
// a manager, users and configuration an administrator, and the other dialogs have no level of
// their own here.
bool TDBMainForm::DialogEnabled(TDBMainFormDialog iDialog) const
{
    switch (iDialog) {
    case dmdManageTemplates: return UserLevel() >= dbulManager;
    case dmdManageUsers:
    case dmdConfiguration: return UserLevel() >= dbulAdmin;
    default: return true;
    }
}

bool TDBMainForm::RunDialog(TDBMainFormDialog iDialog)
{
    const TDBMainFormDialogOpener opener = DBMainFormDialogOpener(iDialog);
    // Checked again although UpdateActions keeps the menu entries in step, because the playlist
    // page calls this method without going through such an entry.
    if (!opener || !DialogAvailable(iDialog) || !DialogEnabled(iDialog))
        return false;
    // User management also puts the request for administrator level to the permissions object,
    // with the current station, before the dialog opens.
    if (iDialog == dmdManageUsers && fPermissions)
        fPermissions->RequireUserLevel(fCurrentStation, dbulAdmin, QString());
    // False covers a dialog that was not confirmed, so the caches below stay as they are. A true
    // result of RunDialog therefore means that a dialog was opened and confirmed.
    if (!opener(*this))
        return false;
    // What the stored configuration a confirmed dialog changed reads again.
    if (iDialog == dmdAdvertisingSettings)
        fDBAccess->InvalidateConfigCache({ccpStationConfig});
    else if (iDialog == dmdConfiguration)
        fDBAccess->InvalidateConfigCache(AllDBCacheConfigParts);
    return true;
}

void TDBMainForm::RunScriptInteractive()
{
    const TRef<IScriptingModule> scripting = ScriptingModule();
    // Without the scripting module there is nothing to run. UpdateActions hides the menu entry in
    // that case.
    if (!scripting)
        return;
    QString file;
    if (Hooks.PickScriptFile)
        file = Hooks.PickScriptFile();
    else {
        const QString filter = QStringLiteral("Kestrova %1 (*.kvs *.kvsx);;%2 (*)").arg(Tr("Script files"), Tr("All files"));
        file = QFileDialog::getOpenFileName(this, Tr("Run Script"),
                                            GetDefaultDirectory(Instance()->GetConfig(), ddRunScript), filter);
    }
    if (file.isEmpty())
        return;
    try {
        // The hour playlist is not edited in this window: the script gets none.
        scripting->RunScript(file, {}, nullptr);
    } catch (const EAbort&) {
        // An abort passes on unchanged, so it is not reported as a script error. The clause has to
        // stand before the one for Exception, which adds the prefix and leaves the display to the
        // caller's Guarded.
        throw;
    } catch (const Exception& e) {
        throw EMessage(Tr("Error running script: %1").arg(e.Message()));
    }
}

bool TDBMainForm::UsersAndGroupsSupported() const
{
    // Users and groups came with schema version 25; asked only when the
    // dialog is there to open.
    const TRef<ISQLDBAccess> sql = Query<ISQLDBAccess>(fDBAccess.Get());
    // The order keeps the query away from users who could not open the dialog: it is sent only for
    // an SQL access, with a registered opener and for an administrator.
    if (!sql || !DBMainFormDialogOpener(dmdManageUsers) || UserLevel() < dbulAdmin)
        return false;
    try {
        const TRef<ISQLConnection> connection = sql->CreateSQLConnection();
        const TRef<ISQLResultSet> row =
            connection->PrepareStatement(QStringLiteral("SELECT value FROM config WHERE name='schemaversion'"))
                ->ExecuteQueryPrepared();
        // No row gives false, and text that is not a number converts to 0 and fails too. A stored
        // "24" is refused, " 25 " is accepted after trimming.
        return row->Next() && row->GetString(1).trimmed().toInt() >= 25;
    } catch (const Exception&) {
        // The constructor calls this method, so a database whose version cannot be read must not
        // keep the window from opening; only the dialog stays unavailable.
        return false;
    }
}

TRef<IScriptingModule> TDBMainForm::ScriptingModule() const
{
    IModuleList* modules = Instance() ? Instance()->GetModules() : nullptr;
    return modules ? modules->Find<IScriptingModule>(false) : TRef<IScriptingModule>();
}

void TDBMainForm::SetDarkMode(bool iOn)
{
    // The skin changes from any window, but the choice is stored by the main window alone, which
    // is also the only one to read it at start-up.
    if (fSkinManager)
        fSkinManager->SetMode(iOn ? smDark : smLight);
    if (!fSubWindow)
        if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
            config->WriteOnOff(QStringLiteral("preferences"), QStringLiteral("General"), QStringLiteral("DarkMode"), iOn);
}

// Called once, from the constructor. With fewer than two stations the menu and both tab bars stay
// hidden and no handlers are connected; the group tabs also need at least two groups to appear.
void TDBMainForm::BuildStations()
{
    fStations = fDBAccess->GetStations();
    fStationGroups = BuildStationGroups(fStations);
    const bool several = fStations.size() >= 2;
    fStationMenuAction->setVisible(several);
    fGroupTabs->setVisible(several && fStationGroups.size() >= 2);
    fStationTabs->setVisible(several);
    if (!several)
        return;
    fDontSwitchStation = true;
    for (const TDBStationGroup& group : std::as_const(fStationGroups))
        fGroupTabs->addTab(group.Name);
    fGroupTabs->setCurrentIndex(0);
    // SwitchStation returns to group 0 when the chosen station is not in the group shown, so this
    // first group is the one expected to hold every station.
    fCurrentGroup = 0;
    FillStationTabs();
    fDontSwitchStation = false;
    auto* stationGroup = new QActionGroup(fStationMenu);
    for (int index = 0; index < fStations.size(); ++index) {
        QAction* action = fStationMenu->addAction(fStations[index].Name);
        action->setCheckable(true);
        // The position in fStations travels with the action; SwitchStation reads it back to move
        // the check mark.
        action->setData(index);
        action->setChecked(fStations[index].ID == fCurrentStation);
        stationGroup->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, id = fStations[index].ID] { Guarded([&] { SwitchStation(id); }); });
    }
    connect(fGroupTabs, &QTabBar::currentChanged, this, [this](int iIndex) {
        if (!fDontSwitchStation)
            SelectGroup(iIndex);
    });
    connect(fStationTabs, &QTabBar::currentChanged, this, [this](int iIndex) {
        if (fDontSwitchStation || fCurrentGroup < 0 || fCurrentGroup >= fStationGroups.size())
            return;
        // The tab index counts within the group shown and not within fStations: in a group of
        // stations B and D, tab 1 is D even if D is the fourth station overall.
        const TDBStationInfoArray& stations = fStationGroups[fCurrentGroup].Stations;
        if (iIndex >= 0 && iIndex < stations.size())
            Guarded([&] { SwitchStation(stations[iIndex].ID); });
    });
}

void TDBMainForm::FillStationTabs()
{
    // Removing and adding tabs changes the current one and emits currentChanged, which would
    // switch the station. The flag blocks this. Its earlier value is restored instead of a plain
    // false, because BuildStations calls this method while it holds the flag set itself.
    const bool old = fDontSwitchStation;
    fDontSwitchStation = true;
    while (fStationTabs->count() > 0)
        fStationTabs->removeTab(0);
    if (fCurrentGroup >= 0 && fCurrentGroup < fStationGroups.size()) {
        const TDBStationGroup& group = fStationGroups[fCurrentGroup];
        for (const TDBStationInfo& station : group.Stations)
            fStationTabs->addTab(station.Name);
        const int current = group.IndexOfStation(fCurrentStation);
        fStationTabs->setCurrentIndex(current);
    }
    fDontSwitchStation = old;
}

void TDBMainForm::SelectGroup(int iGroup)
{
    // Changes which stations the tabs offer, but not the current station. An index outside the
    // list, such as -1 from an empty tab bar, is ignored.
    if (iGroup < 0 || iGroup >= fStationGroups.size())
        return;
    fCurrentGroup = iGroup;
    const bool old = fDontSwitchStation;
    fDontSwitchStation = true;
    fGroupTabs->setCurrentIndex(iGroup);
    fDontSwitchStation = old;
    FillStationTabs();
}

void TDBMainForm::SwitchStation(const QString& iStationID)
{
    // The tabs and the menu both lead here. Leaving early for the current station keeps one of
    // them from starting a second change when the other is brought into line.
    if (fDontSwitchStation || iStationID == fCurrentStation)
        return;
    fCurrentStation = iStationID;
    // The context is updated before the views, so that code reading DBStation while the lists and
    // the playlist page reload already finds the new station. The handlers in OnStationChange run
    // after the views and the caption have changed.
    fContext->SetValue(QStringLiteral("DBStation"), TDataWrapper<QString>::Create(fCurrentStation));
    fItemList->SetStation(fCurrentStation);
    fFolderTree->SetStation(fCurrentStation);
    if (fPlaylistPage)
        fPlaylistPage->SetStation(fCurrentStation);
    UpdateCaption();
    for (const auto& handler : std::as_const(OnStationChange))
        handler(fCurrentStation);
    for (QAction* action : fStationMenu->actions()) {
        const int index = action->data().toInt();
        action->setChecked(index >= 0 && index < fStations.size() && fStations[index].ID == fCurrentStation);
    }
    // The station's tab in the current group, or "All" when the group lacks it.
    if (fCurrentGroup < 0 || fCurrentGroup >= fStationGroups.size() ||
        fStationGroups[fCurrentGroup].IndexOfStation(fCurrentStation) < 0)
        SelectGroup(0);
    else
        FillStationTabs();
}

void TDBMainForm::UpdateCaption()
{
    // Stays empty if the current station is not in the list. With fewer than two stations
    // DBMainFormCaption leaves the name out anyway.
    QString stationName;
    for (const TDBStationInfo& station : std::as_const(fStations))
        if (station.ID == fCurrentStation)
            stationName = station.Name;
    setWindowTitle(DBMainFormCaption(Instance() ? Instance()->GetInstanceName() : QString(),
                                     fDBAccess->GetDatabaseCaption(), int(fStations.size()), stationName));
}

void TDBMainForm::ReadSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    // Without a configuration the window keeps the modes it was built with.
    if (!config)
        return;
    const auto read = [&](const QString& iKey, const QString& iDefault) {
        return config->ReadString(cPreferences, fPreferencesSection, iKey, iDefault);
    };
    LoadTreeColumns(*config, cPreferences, QStringLiteral("DBMainLibrary %1").arg(fDatabaseID), *fItemList->header(),
                    QString());
    fDoubleClickMode = read(QStringLiteral("DoubleClickMode"), QString());
    if (fDoubleClickMode == QLatin1String("InsertPlayout") && !fSubWindow)
        fDoubleClickMode = QStringLiteral("Edit");
    SetDoubleClickMode(fDoubleClickMode);
    fItemList->SetShowItemColors(
        TEnum<TShowItemColors>::FromKeyDef(read(QStringLiteral("ShowItemColors"), QStringLiteral("Off")), sicOff));
    fRecursiveAction->setChecked(config->ReadOnOff(cPreferences, fPreferencesSection,
                                                   QStringLiteral("RecursiveFolders"), false));
    // Called directly, because setChecked does not emit triggered and so does not reach the menu
    // entry's handler. Guarded shows an error here as a message instead of letting it end the
    // constructor.
    Guarded([this] { fFolderTree->SetRecursiveFolders(fRecursiveAction->isChecked()); });
    fFilterMode = TEnum<TDBFilterMode>::FromKeyDef(read(QStringLiteral("FilterMode"), QStringLiteral("Search")), fmSearch);
    SetFilterMode(fFilterMode);
    // Used as the default to tell a key that is not stored from one stored with an empty value.
    // Only stored keys enter the map, so WriteSettings does not create entries that were not
    // there.
    const QString absent = QStringLiteral("\x01");
    for (const QString& key : cPlaylistSettings)
        if (const QString value = read(key, absent); value != absent)
            fPassThroughSettings.insert(key, value);
}

// The counterpart of ReadSettings, run by the destructor. It asks the widgets for their present
// state, while keys this window does not handle are written back as they were read.
void TDBMainForm::WriteSettings()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (!config)
        return;
    const auto write = [&](const QString& iKey, const QString& iValue) {
        config->WriteString(cPreferences, fPreferencesSection, iKey, iValue);
    };
    SaveTreeColumns(*config, cPreferences, QStringLiteral("DBMainLibrary %1").arg(fDatabaseID), *fItemList->header(),
                    QString());
    SaveFormPosition(Instance(), QStringLiteral("DBMain"), *this);
    write(QStringLiteral("DoubleClickMode"), fDoubleClickMode.isEmpty() ? QStringLiteral("Edit") : fDoubleClickMode);
    write(QStringLiteral("ShowItemColors"), TEnum<TShowItemColors>::ToKey(fItemList->ShowItemColors()));
    config->WriteOnOff(cPreferences, fPreferencesSection, QStringLiteral("RecursiveFolders"),
                       fFolderTree->RecursiveFolders());
    write(QStringLiteral("FilterMode"), TEnum<TDBFilterMode>::ToKey(fFilterMode));
    for (auto it = fPassThroughSettings.cbegin(); it != fPassThroughSettings.cend(); ++it)
        write(it.key(), it.value());
    // Follows the pass-through keys, so the page's own values are the last ones written.
    if (fPlaylistPage) {
        fPlaylistPage->WriteViewSettings(config, fPreferencesSection);
        SaveTreeColumns(*config, cPreferences, QStringLiteral("DBMainPlaylist %1").arg(fDatabaseID),
                        *fPlaylistPage->Grid()->header(), QString());
    }
    config->Flush();
}

// Runs from the action timer and once from the constructor. As it derives everything from the
// present state, handlers need not announce what they changed. Setting the enabled, visible or
// checked state does not emit triggered, so no action is started from here.
void TDBMainForm::UpdateActions()
{
    const int nodeType = fFolderTree->FocusedNodeType();
    const TDBUserLevel level = UserLevel();
    if (fPlaylistPage)
        fPlaylistPage->UpdateActions(level);
    fNewFolderAction->setEnabled(level >= dbulFolderManager && (nodeType == 4 || nodeType == 5));
    // hasFocus asks for the keyboard focus. While the user works in the item list the entry is
    // off, even though a folder may still be the tree's focused node.
    fDeleteFolderAction->setEnabled(level >= dbulFolderManager && fFolderTree->hasFocus() && nodeType == 5);
    fDeleteItemAction->setEnabled(level >= dbulManager && fItemList->FocusedRow() >= 0);
    // New items need a node of type 3 or 5, a new folder one of type 4 or 5, so a folder node
    // allows both.
    const bool newItem = level >= dbulManager && (nodeType == 3 || nodeType == 5);
    fNewItemMenu->menuAction()->setEnabled(newItem);
    fAddRemoteFileAction->setEnabled(newItem);
    fImportFilesAction->setEnabled(level >= dbulManager);
    fSynchronizeMenu->menuAction()->setEnabled(level >= dbulManager);
    fExportViewAction->setEnabled(fItemList->RowCount() > 0);
    fExportSelectionAction->setEnabled(!fItemList->SelectedRows().isEmpty());
    const TShowItemColors colors = fItemList->ShowItemColors();
    for (int index = 0; index < fItemColorActions.size(); ++index)
        fItemColorActions[index]->setChecked(int(colors) == index);
    fRecursiveAction->setChecked(fFolderTree->RecursiveFolders());
    fRunScriptAction->setVisible(bool(ScriptingModule()));
    bool anyAdministration = false;
    for (const auto& [action, dialog] : std::as_const(fDialogActions)) {
        action->setVisible(DialogAvailable(dialog));
        action->setEnabled(DialogEnabled(dialog));
        // Counts only entries that are visible and belong to the Administration menu itself. The
        // SQL console under Help and the clone entries are in the same list but do not keep this
        // menu alive; if none is left, the whole menu disappears.
        if (action->menu() == nullptr && action->isVisible() && fAdministrationMenuAction->menu()->actions().contains(action))
            anyAdministration = true;
    }
    fAdministrationMenuAction->setVisible(anyAdministration);
    fDarkModeAction->setChecked(fSkinManager && fSkinManager->GetMode() == smDark);
}

void TDBMainForm::UpdateStatusText()
{
    // The page is tested first because signals of the library's widgets can arrive during
    // construction, before the playlist tab exists. In that case the library's text is shown.
    if (fPlaylistPage && fPages->currentWidget() == fPlaylistPage) {
        TDBMainTextPlaylistTreeView* grid = fPlaylistPage->Grid();
        const IPlaylist* playlist = grid->Playlist();
        int selectedCount = 0;
        double selectedSeconds = 0;
        // Rows whose node holds no playlist item add nothing, so the count shown can be lower than
        // the number of marked rows.
        for (const QModelIndex& row : grid->selectionModel()->selectedRows())
            if (const TListTreeNode* node = grid->Model()->NodeOf(row))
                if (const TRef<IPlaylistItem> item = Query<IPlaylistItem>(node->Item.Get())) {
                    ++selectedCount;
                    selectedSeconds += item->GetEffectivePlaybackDuration();
                }
        fStatusLabel->setText(DBPlaylistStatusText(playlist ? playlist->GetCount() : 0,
                                                   playlist ? playlist->GetEffectiveDuration() : 0, selectedCount,
                                                   selectedSeconds));
        return;
    }
    const QList<int> selected = fItemList->SelectedRows();
    fStatusLabel->setText(DBLibraryStatusText(fItemList->RowCount(), int(selected.size()),
                                              selected.isEmpty() ? 0 : fItemList->GetSelectionEffectiveDuration()));
}

void TDBMainForm::SetFilterMode(TDBFilterMode iMode)
{
    fFilterMode = iMode;
    // The list's filter is removed explicitly. On a change to fmSearch, the textChanged handler
    // run by clear() already sees the new mode and no longer passes the empty text on, so the old
    // filter would stay active behind an empty box.
    fItemList->SetTextFilter(QString());
    fSearch->clear();
    fSearchModeAction->setIcon(style()->standardIcon(iMode == fmSearch ? QStyle::SP_FileDialogContentsView
                                                                       : QStyle::SP_FileDialogListView));
    fSearchClearAction->setVisible(false);
    fSearch->setPlaceholderText(iMode == fmSearch ? Tr("Search...") : Tr("Filter..."));
}

void TDBMainForm::SearchEnter()
{
    const QString text = fSearch->text();
    // In filter mode the list has already followed the typing. An empty box is ignored and not
    // taken as a search for everything.
    if (fFilterMode != fmSearch || text.isEmpty())
        return;
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const int minChars =
        config ? config->ReadInteger(QStringLiteral("gui"), QStringLiteral("DatabaseSearch"), QStringLiteral("MinChars"), 0)
               : 0;
    const int limit =
        config ? config->ReadInteger(QStringLiteral("gui"), QStringLiteral("DatabaseSearch"), QStringLiteral("Limit"), 0)
               : 0;
    // With a minimum of 3, "ab" is turned down with a message and "abc" is searched. The default
    // of 0 accepts any length.
    if (text.size() < minChars) {
        Show(Tr("Please enter at least %1 characters.").arg(minChars));
        return;
    }
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        return;
    const TRef<IItemSearchQuery> query = factory->CreateItemSearchQuery(text);
    query->SetLimit(limit);
    ApplySearchQuery(query.Get());
}

void TDBMainForm::ExecuteCommand(const QString& iCommand)
{
    // "DB EDIT 4711" yields the ID 4711. The anchors and \S+ refuse an ID with blanks in it and
    // any text after it; a command that fits neither form here is ignored.
    static const QRegularExpression edit(QStringLiteral("^DB EDIT (\\S+)$"));
    const QRegularExpressionMatch match = edit.match(iCommand);
    if (match.hasMatch()) {
        // The ID is only ever a request parameter of the item load; the
        // dialog's gating by the user level stays as for a double click.
        Guarded([&] { EditItem(match.captured(1)); });
        return;
    }
    if (iCommand == QLatin1String("VT OPEN")) {
        // The command may reach several windows. Only the active one reacts, so a database window
        // in the background does not open a voice track.
        if (QApplication::activeWindow() == this && Hooks.RunVoiceTrack)
            Hooks.RunVoiceTrack();
        return;
    }
}

void TDBMainForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base class handles the message first. Of the rest only MSG_EXECUTE with data matters
    // here, and its first element is taken as the command text.
    TBaseInstanceForm::DoProcessMessage(iMessage);
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty())
        ExecuteCommand(iMessage.Data.value(0).toString());
}

// Loads the item afresh by its ID; a load that fails is reported and opens nothing. If an editor
// for the same database ID is already open, it comes to the front and the loaded copy is dropped,
// so that two editors do not save one item over each other.
void TDBMainForm::EditItem(const QString& iID)
{
    TRef<IPlaylistItem> item;
    try {
        item = fDBAccess->CreatePlaylistItem(iID, false);
    } catch (const std::exception& e) {
        Show(Tr("Error loading item: %1").arg(DBWindowErrorText(e)));
        return;
    }
    for (const QPointer<TEditPlaylistItemForm>& open : std::as_const(fEditItemForms))
        if (open && open->Item() && open->Item()->GetDatabaseID() == item->GetDatabaseID()) {
            // Clears only the minimized bit, so an editor that was maximized before being
            // minimized comes back maximized.
            open->setWindowState((open->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    CreateItemDialog(item.Get(), false)->show();
}

// Prepares an editor for a new or a stored item; showing it is up to the caller. A stored item is
// opened with a restriction for users below manager level. The form deletes itself when closed,
// and fEditItemForms keeps track of it until OnRelease.
TEditPlaylistItemForm* TDBMainForm::CreateItemDialog(IPlaylistItem* iItem, bool iNew)
{
    auto* form = new TEditPlaylistItemForm(this, Instance(), fContext.Get(), iItem, iNew ? omFirst : omDefault, false,
                                           !iNew && UserLevel() < dbulManager, !iNew);
    form->SetIsNew(iNew);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->ShowError = [this](const QString& iText) { Show(iText); };
    form->OnSave = [this](TEditPlaylistItemForm* iForm, bool& ioCanClose) {
        try {
            // A new item is added by SaveNewItem. A stored one is updated in the database and
            // then, if the present view contains it, in its row of the list.
            if (iForm->IsNew()) {
                SaveNewItem(iForm);
                return;
            }
            Access().UpdatePlaylistItem(iForm->Item());
            const int row = fItemList->NodeOfID(iForm->Item()->GetDatabaseID());
            if (row >= 0)
                fItemList->UpdateItem(iForm->Item());
        } catch (const EStorageNotFound& e) {
            Show(Tr("Cannot find this file in any Storage: %1").arg(e.Message()));
            // Keeps the editor open, so that the user can correct the file name without losing the
            // other input. Other exceptions are not caught here and go on to the form.
            ioCanClose = false;
        }
    };
    const auto step = [this](TEditPlaylistItemForm* iForm, int iDirection) {
        const int count = fItemList->RowCount();
        if (count == 0 || !iForm->Item())
            return;
        int row = fItemList->NodeOfID(iForm->Item()->GetDatabaseID());
        // Steps in a circle: with five rows, previous from row 0 gives (0 - 1 + 5) % 5 = 4, and
        // next from row 4 gives 0. An item that is not in the list goes to row 0 in either
        // direction.
        row = row < 0 ? 0 : (row + iDirection + count) % count;
        fItemList->SelectRows({row});
        try {
            iForm->LoadItem(fDBAccess->CreatePlaylistItem(fItemList->GetDatabaseID(row), false).Get());
        } catch (const std::exception& e) {
            Show(Tr("Error loading item: %1").arg(DBWindowErrorText(e)));
        }
    };
    form->OnLoadPrevious = [step](TEditPlaylistItemForm* iForm) { step(iForm, -1); };
    form->OnLoadNext = [step](TEditPlaylistItemForm* iForm) { step(iForm, 1); };
    form->OnRelease = [this](TEditPlaylistItemForm* iForm) {
        fEditItemForms.removeAll(QPointer<TEditPlaylistItemForm>(iForm));
    };
    fEditItemForms << form;
    return form;
}

QList<TRef<IFactoryClass>> TDBMainForm::NewItemClasses() const
{
    // Each class has to create a trial instance, because IDBAddablePlaylistItem is asked of the
    // item and not of its class. The instance is dropped right after the question. The menu
    // repeats this each time it opens.
    QList<TRef<IFactoryClass>> classes;
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        return classes;
    // Item classes are registered as playlist items; only those made to live
    // in a database are offered.
    for (const TRef<IFactoryClass>& cls : factory->GetClasses(IPlaylistItem::InterfaceID()))
        if (Query<IDBAddablePlaylistItem>(cls->CreateInstance(Instance())))
            classes << cls;
    return classes;
}

void TDBMainForm::FillNewItemMenu()
{
    // Deletes the entries of the last opening, which the menu owns. Each new action holds a
    // counted reference to its class, so the class outlives the local list.
    fNewItemMenu->clear();
    for (const TRef<IFactoryClass>& cls : NewItemClasses()) {
        QAction* action = fNewItemMenu->addAction(cls->GetClassDescription());
        connect(action, &QAction::triggered, this, [this, cls] { Guarded([&] { NewItem(cls.Get()); }); });
    }
}

void TDBMainForm::NewItem(IFactoryClass* iClass)
{
    const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(iClass->CreateInstance(Instance()));
    // False ends the creation. The item exists only in memory so far, so there is nothing to undo
    // in the database.
    if (!QueryNewStreamURL(Instance(), fContext.Get(), item.Get(), Hooks.AskStreamURL))
        return;
    OpenNewItem(item.Get());
}

void TDBMainForm::NewRemoteFileItem(const QString& iURL)
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory)
        return;
    const TRef<IPlaylistItem> item = factory->CreatePlaylistItemFromFile(iURL, factory->GetDefaultImportTasks(), nullptr);
    if (item)
        OpenNewItem(item.Get());
}

void TDBMainForm::OpenNewItem(IPlaylistItem* iItem)
{
    CreateItemDialog(iItem, true)->show();
}

void TDBMainForm::SaveNewItem(TEditPlaylistItemForm* iForm)
{
    // A copy goes into the database and the list, so the item in the editor is not changed by the
    // identity set here. The copy gets the ID that AddPlaylistItem returns and is then added to
    // the list without a reload.
    const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(iForm->Item()->Clone().Get());
    item->SetDatabase(fDBAccess->GetDatabaseUniqueID());
    // Read at the moment of saving. If the focused node is not a folder, the item is added with an
    // empty folder.
    const QString folder = fFolderTree->FocusedNodeType() == 5 ? fFolderTree->FocusedID() : QString();
    item->SetDatabaseID(fDBAccess->AddPlaylistItem(item.Get(), folder));
    fItemList->AddItem(item.Get());
    UpdateStatusText();
}

void TDBMainForm::DuplicateSelectedItem()
{
    const QStringList ids = fItemList->GetSelectedIDs();
    if (ids.isEmpty())
        return;
    // Only the first selected item is duplicated, and it is read from the database rather than
    // taken from the list.
    const TRef<IPlaylistItem> item =
        QueryForced<IPlaylistItem>(fDBAccess->CreatePlaylistItem(ids.first(), false)->Clone().Get());
    if (const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(item.Get())) {
        const TFileNameKind kind = ClassifyFileName(file->GetFilename());
        // For these two kinds the original and the copy would name the same audio file, and
        // deleting the file with one item would take it from the other.
        if (kind == fnkLocal || kind == fnkDBServer)
            throw EMessage(Tr("File items cannot be duplicated."));
    }
    // The clone still carries the original's identity. Without it the copy enters the database as
    // an item of its own.
    item->SetDatabase(QString());
    item->SetDatabaseID(QString());
    fDBAccess->AddPlaylistItem(item.Get(), fItemList->GetEffectiveFolder());
    fItemList->Reload(false);
}

QString TDBMainForm::AudioFileFilter() const
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    return factory ? GetAudioFileFilter(factory->GetAudioFileExtensions()->ToStringArray()) : QString();
}

void TDBMainForm::ReplaceSelected(TReplaceOperation iOperation)
{
    const QStringList ids = fItemList->GetSelectedIDs();
    if (ids.isEmpty())
        return;
    // Works on the first selected item, loaded afresh. The methods below report whether the item
    // changed, and only then is the list read again.
    const TRef<IPlaylistItem> item = fDBAccess->CreatePlaylistItem(ids.first(), false);
    bool replaced = false;
    switch (iOperation) {
    case roDummyByFile:
        replaced = ReplaceDummyByFile(item.Get());
        break;
    case roFileByDummy:
        replaced = bool(ReplaceFileByDummy(item.Get()));
        break;
    case roFileByFile:
        replaced = ReplaceFileByFile(item.Get());
        break;
    }
    if (replaced)
        fItemList->Reload(false);
}

// Returns an item made from the chosen file, or null after a cancel, without a factory, or when
// the file already belongs to an item of this database.
TRef<IPlaylistItem> TDBMainForm::PickReplacementFile()
{
    const QString file = Hooks.PickAudioFile ? Hooks.PickAudioFile()
                                             : QFileDialog::getOpenFileName(this, Tr("Open"), QString(), AudioFileFilter());
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (file.isEmpty() || !factory)
        return {};
    TFileImportTasks tasks = factory->GetDefaultImportTasks();
    tasks.Exclude(fitAutoSaveKMD);
    const TRef<IPlaylistItem> item = factory->CreateFilePlaylistItem(file, tasks);
    // A file can bring a database identity with it. Both parts have to match: the same ID under
    // another database is accepted, whereas a file of this database would end up serving two
    // items.
    if (item && !item->GetDatabaseID().isEmpty() && item->GetDatabase() == fDBAccess->GetDatabaseUniqueID()) {
        Show(Tr("This file cannot be used because it is already contained in the datababase (ID: %1).")
                 .arg(item->GetDatabaseID()));
        return {};
    }
    return item;
}

// Puts a chosen file in the place of iItem and returns true once the database entry has it. A file
// that already lies in a storage is only entered; any other goes through the import in replace
// mode.
bool TDBMainForm::ReplaceDummyByFile(IPlaylistItem* iItem)
{
    const TRef<IPlaylistItem> item = PickReplacementFile();
    const TRef<IFilePlaylistItem> file = item ? Query<IFilePlaylistItem>(item.Get()) : TRef<IFilePlaylistItem>();
    if (!file)
        return false;
    // For a stored item the new file's item takes over database and ID, so whatever refers to that
    // ID stays valid. The external ID only fills a gap and does not replace one that came with the
    // file.
    if (!iItem->GetDatabaseID().isEmpty()) {
        item->SetDatabase(iItem->GetDatabase());
        item->SetDatabaseID(iItem->GetDatabaseID());
        if (item->GetExternalID().isEmpty())
            item->SetExternalID(iItem->GetExternalID());
    } else {
        // Everything of the old item but the length, which is the new file's.
        const QString filename = file->GetFilename();
        // Assign below overwrites the file name and the length too, so both are saved before it
        // and put back after it.
        const double duration = item->GetDuration();
        QueryForced<ISerializable>(item.Get())->Assign(QueryForced<ISerializable>(iItem).Get());
        file->SetFilename(filename);
        item->SetDuration(duration);
    }
    const QString filename = file->GetFilename();
    // A prefix test that ignores case: with a storage at "D:/Audio/", the file "d:/audio/new.mp3"
    // counts as already stored and is not copied. Storages without a location are skipped, since
    // every name starts with an empty text.
    for (const TDBStorageInfo& storage : fDBAccess->GetStorages())
        if (!storage.Location.isEmpty() && filename.startsWith(storage.Location, Qt::CaseInsensitive)) {
            Access().UpdatePlaylistItem(item.Get());
            return true;
        }
    // The list holds a single task with the old item's ID, which marks the entry to be replaced.
    // Hence only index 0 is checked after the import.
    TDBImportFileTaskList tasks;
    tasks.AddItem(item.Get(), iItem->GetDatabaseID());
    const QString folder = fFolderTree->FocusedNodeType() == 5 ? fFolderTree->FocusedID() : QStringLiteral("unsorted");
    if (!ImportFilesInteractive(this, Instance(), fContext.Get(), folder, true, tasks, fCurrentStation, fDBAccess.Get(),
                                Hooks.Import) ||
        !tasks[0].WasImported)
        return false;
    // The name was read before the import and so still means the source, even if the import gave
    // the item another one. Deletion is offered for a local source only, and a failure to delete
    // does not change the result.
    if (ClassifyFileName(filename) == fnkLocal &&
        Ask(Tr("File was uploaded sucessfully. Do you want to delete the original file %1 now?").arg(filename))) {
        QFile original(filename);
        if (!original.remove())
            Show(Tr("Error deleting %1: %2").arg(filename, original.errorString()));
    }
    return true;
}

// Returns true only after the copy has been made. A file that is not local, a cancelled dialog and
// a failed copy all return false, and ReplaceFileByDummy then stops before it deletes anything.
bool TDBMainForm::SaveCopyBeforeDeleting(IPlaylistItem* iItem)
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    const QString source = file ? file->GetFilename() : QString();
    if (ClassifyFileName(source) != fnkLocal) {
        Show(Tr("Operation only supported for local files."));
        return false;
    }
    const QString name = QFileInfo(source).fileName();
    QString target;
    if (Hooks.AskCopyName) {
        target = Hooks.AskCopyName(name);
    } else {
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        const QString folder = config ? GetDefaultDirectory(config, ddArchiveDBFiles) : QString();
        target = QFileDialog::getSaveFileName(this, Tr("Save a copy"),
                                              folder.isEmpty() ? name : QDir(folder).filePath(name),
                                              Tr("All files") + QStringLiteral(" (*)"));
    }
    if (target.isEmpty())
        return false;
    try {
        CopyFileOrRaise(source, target, true);
    } catch (const std::exception& e) {
        Show(Tr("Error copying file: %1").arg(DBWindowErrorText(e)));
        return false;
    }
    const QString attribute = fDBAccess->GetConfigValue(QStringLiteral("ArchivedFilenamesAttribute"), QString());
    if (!attribute.isEmpty()) {
        const TRef<IStrings> attributes = iItem->GetAttributes();
        const QString earlier = attributes->GetValue(attribute);
        // The attribute named in the configuration collects the copies, newest first, separated by
        // carriage returns: "D:/a.mp3" saved after "D:/b.mp3" gives the first name, the separator,
        // then the second. The item itself is not saved here; the caller transfers its data to the
        // dummy it stores.
        attributes->SetValue(attribute, earlier.isEmpty() ? target : target + u'\r' + earlier);
    }
    return true;
}

// Turns a file item into a dummy with the same identity and deletes its audio file. Null means
// that the user cancelled or that the item has no file, and in these cases neither the file nor
// the database entry has been touched.
TRef<IPlaylistItem> TDBMainForm::ReplaceFileByDummy(IPlaylistItem* iItem)
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!file || !factory)
        return {};
    if (Ask(Tr("This will delete the original audio file from disk. Do you want to save a copy before doing so?"),
            true)) {
        if (!SaveCopyBeforeDeleting(iItem))
            return {};
    } else if (!Ask(Tr("Really delete %1 without saving a copy first?").arg(file->GetFilename()))) {
        return {};
    }
    const TRef<IPlaylistItem> dummy =
        QueryForced<IPlaylistItem>(factory->CreateObjectByClassID(IPlaylistItem::InterfaceID(), QStringLiteral("Dummy")));
    QueryForced<ISerializable>(dummy.Get())->Assign(QueryForced<ISerializable>(iItem).Get());
    // The identity is set explicitly after Assign, so that the update below goes to the existing
    // entry.
    dummy->SetDatabase(iItem->GetDatabase());
    dummy->SetDatabaseID(iItem->GetDatabaseID());
    try {
        Access().DeleteFile(file->GetFilename());
    } catch (const std::exception& e) {
        // A file that cannot be deleted is reported and nothing more: the item becomes a dummy all
        // the same.
        Show(Tr("Error deleting %1: %2").arg(file->GetFilename(), DBWindowErrorText(e)));
    }
    Access().UpdatePlaylistItem(dummy.Get());
    return dummy;
}

bool TDBMainForm::ReplaceFileByFile(IPlaylistItem* iItem)
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(iItem);
    if (!file)
        return false;
    // Only a local file can be overwritten in place. Otherwise the replacement takes two steps,
    // from file to dummy and from dummy to the new file, with the questions of both.
    if (ClassifyFileName(file->GetFilename()) != fnkLocal) {
        const TRef<IPlaylistItem> dummy = ReplaceFileByDummy(iItem);
        if (!dummy)
            return false;
        // The dummy is already in the database at this point. If the second step is cancelled, the
        // item has still changed, so the result is true and the caller reloads the list.
        if (!ReplaceDummyByFile(dummy.Get()))
            Show(Tr("Operation was canceled. The original file has been replaced by a dummy."));
        return true;
    }
    const TRef<IPlaylistItem> replacement = PickReplacementFile();
    const TRef<IFilePlaylistItem> newFile =
        replacement ? Query<IFilePlaylistItem>(replacement.Get()) : TRef<IFilePlaylistItem>();
    if (!newFile)
        return false;
    try {
        CopyFileOrRaise(newFile->GetFilename(), file->GetFilename(), true);
    } catch (const std::exception& e) {
        Show(Tr("Error copying file: %1").arg(DBWindowErrorText(e)));
        return false;
    }
    // The file name stays, as the new content was copied over the old file. Of the new item only
    // the length is taken; the other data of the stored item remain.
    iItem->SetDuration(replacement->GetDuration());
    Access().UpdatePlaylistItem(iItem);
    fItemList->UpdateItem(iItem);
    return true;
}

// Lets the user choose a format and its settings, starting from those last used with this
// database. Null means cancelled, and oSettings is then left alone. The choice is stored only
// after SetupInteractive has confirmed it.
TRef<IDBLibrarySettingsExporter> TDBMainForm::ChooseExporter(TRef<IStrings>& oSettings)
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    const QList<TRef<IFactoryClass>> classes =
        factory ? factory->GetClasses(IDBLibrarySettingsExporter::InterfaceID()) : QList<TRef<IFactoryClass>>();
    if (classes.isEmpty())
        throw EMessage(Tr("There aren't any library export formats available."));
    IConfiguration* config = Instance()->GetConfig();
    const QString section = QStringLiteral("DBMainExport %1").arg(fDatabaseID);
    // A separate list, so that changes made during the set-up do not touch the stored section
    // before they are confirmed.
    const TRef<IStrings> settings = MakeRef<TStringsAdapter>();
    if (config)
        if (const TRef<IConfigValues> stored = config->ReadSectionValues(cPreferences, section))
            for (int index = 0; index < stored->GetCount(); ++index)
                settings->Add(stored->GetItem(index));
    const QString storedClass = settings->GetValue(QStringLiteral("Class"));
    QStringList captions;
    // Stays at the first format if the stored class is no longer registered.
    int selected = 0;
    for (int index = 0; index < classes.size(); ++index) {
        captions << classes[index]->GetClassDescription();
        if (classes[index]->GetClassID() == storedClass)
            selected = index;
    }
    int chosen = -1;
    if (Hooks.ChooseExportFormat) {
        chosen = Hooks.ChooseExportFormat(captions, selected);
    } else {
        bool ok = false;
        const QString caption =
            QInputDialog::getItem(this, Tr("Select Export Format"), Tr("Format"), captions, selected, false, &ok);
        chosen = ok ? int(captions.indexOf(caption)) : -1;
    }
    if (chosen < 0 || chosen >= classes.size())
        return {};
    const QString classID = classes[chosen]->GetClassID();
    // The stored settings belong to one format. Another one starts with an empty list and does not
    // see foreign keys.
    if (classID != storedClass)
        settings->Clear();
    const TRef<IDBLibrarySettingsExporter> exporter =
        QueryForced<IDBLibrarySettingsExporter>(classes[chosen]->CreateInstance(Instance()));
    if (!exporter->SetupInteractive(settings.Get()))
        return {};
    settings->SetValue(QStringLiteral("Class"), classID);
    if (config) {
        config->WriteSectionValues(cPreferences, section, settings.Get());
        config->Flush();
    }
    oSettings = settings;
    return exporter;
}

void TDBMainForm::ExportEntireLibrary()
{
    TRef<IStrings> settings;
    const TRef<IDBLibrarySettingsExporter> exporter = ChooseExporter(settings);
    if (!exporter)
        return;
    // Databases that can return plain IDs are asked for these in one request, and the exporter
    // works from the IDs. For the others the data of the whole library is fetched first and then
    // handed over.
    const bool byIDs = fDBAccess->GetCapabilities().Contains(dbcReturnIDs);
    const QString title = Tr("Export Library");
    // Fetching and exporting are two steps of a window that stays open.
    const TRef<IProgressIndicator> progress =
        Hooks.CreateProgressWindow
            ? Hooks.CreateProgressWindow(title)
            : TRef<IProgressIndicator>(MakeRef<TProgressFormIndicator>(this, !byIDs, byIDs ? acAlways : acNever, title,
                                                                       fContext.Get(), Instance()));
    if (byIDs) {
        const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
        parameters->SetValue(QStringLiteral("return"), QStringLiteral("ids"));
        const TRef<IPersistentStorage> reply = fDBAccess->ProcessRequestForStation(
            QStringLiteral("GET"), QStringLiteral("/items"), fDBAccess->GetDefaultStation(), parameters.Get(), nullptr,
            nullptr);
        const TRef<IStrings> ids = MakeRef<TStringsAdapter>();
        // A reply that is missing or not an array leaves the list empty; the exporter is still
        // called with it.
        if (reply && reply->GetType() == ptArray) {
            const TRef<IPersistentArray> array = reply->AsArray();
            for (int index = 0; index < array->GetCount(); ++index)
                if (const TRef<IPersistentStorage> element = array->GetItem(index)) {
                    // IDs come as strings or, from some servers, as numbers.
                    if (element->GetType() == ptString)
                        ids->Add(element->AsString()->GetValue());
                    else
                        ids->Add(element->AsJSon(false, false));
                }
        }
        exporter->ExportItemsByID(fDBAccess.Get(), ids.Get(), progress.Get(), settings.Get());
        return;
    }
    const TRef<IProgressIndicatorAccess> steps = progress->StartProgress();
    const TRef<IPersistentArray> items = Access().GetPlaylistItemDataAll(
        false, steps->CreateProgressIndicator(Tr("Fetching list..."), false, acAlways).Get());
    exporter->ExportItems(fDBAccess.Get(), items.Get(),
                          steps->CreateProgressIndicator(Tr("Exporting..."), false, acAlways).Get(), settings.Get());
}

void TDBMainForm::ExportRows(const QList<int>& iRows)
{
    TRef<IStrings> settings;
    const TRef<IDBLibrarySettingsExporter> exporter = ChooseExporter(settings);
    if (!exporter)
        return;
    // Takes the data already loaded in the list instead of fetching it again. Assign copies each
    // object into the new array, and rows without an object are left out.
    const TRef<IPersistentArray> items = CreatePersistentArray();
    for (const int row : iRows)
        if (IPersistentObject* object = fItemList->GetObject(row))
            items->AddObject()->Assign(*object);
    const TRef<IProgressIndicator> progress =
        MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Exporting..."), fContext.Get(), Instance());
    exporter->ExportItems(fDBAccess.Get(), items.Get(), progress.Get(), settings.Get());
}

void TDBMainForm::ExportCurrentView()
{
    QList<int> rows;
    for (int row = 0; row < fItemList->RowCount(); ++row)
        rows << row;
    if (rows.isEmpty()) {
        Show(Tr("There are no items in the current view."));
        return;
    }
    ExportRows(rows);
}

void TDBMainForm::ExportSelection()
{
    const QList<int> rows = fItemList->SelectedRows();
    if (rows.isEmpty()) {
        Show(Tr("There are no selected items in the current view."));
        return;
    }
    ExportRows(rows);
}

void TDBMainForm::ImportLibrary()
{
    // A copy is completed, so the defaults that refer to this window fill only the gaps and Hooks
    // itself stays as it was set. RunLibraryImport calls the last argument after saving, whether
    // or not an error occurred.
    TLibraryImportHooks hooks = Hooks.LibraryImport;
    if (!hooks.Progress)
        hooks.Progress = [this](const QString& iTitle) -> TRef<IProgressIndicator> {
            return MakeRef<TProgressFormIndicator>(this, false, acAlways, iTitle, fContext.Get(), Instance());
        };
    if (!hooks.Preview)
        hooks.Preview = [this](IPlaylist* iModified, IPlaylist* iNew, TLibraryImportChoice& oChoice) {
            return PreviewLibraryImport(this, Instance(), fDBAccess.Get(), fContext.Get(), iModified, iNew, oChoice);
        };
    RunLibraryImport(Instance(), Access(), hooks, [this] { ReloadLibrary(); });
}

void TDBMainForm::ImportPlaylistContents()
{
    TPlaylistContentsImportHooks hooks = Hooks.PlaylistContentsImport;
    if (!hooks.Progress)
        hooks.Progress = [this](const QString& iTitle) -> TRef<IProgressIndicator> {
            return MakeRef<TProgressFormIndicator>(this, false, acAlways, iTitle, fContext.Get(), Instance());
        };
    // Into the sub-playlist the tab shows; its hour is read again unless it holds edits.
    TDBPlaylistEditor& editor = fPlaylistPage->Editor();
    const TSlotPlaylistSaveResult saved = RunPlaylistContentsImport(
        this, Instance(), fDBAccess.Get(), fContext.Get(), fCurrentStation, editor.SubPlaylist(), hooks);
    // Slot and sub-playlist stay the same; the load only fetches what the import has written. An
    // import that saved nothing needs none.
    if (saved.Saved > 0 && !editor.Info().Changed())
        fPlaylistPage->LoadSlot(editor.Slot(), editor.SubPlaylist(), true);
}

void TDBMainForm::SetDoubleClickMode(const QString& iMode)
{
    // Inserting into the playout needs the playout in this window; the
    // mode stays stored as read so a window with it keeps its choice.
    static const QStringList known = {QStringLiteral("Edit"), QStringLiteral("PFL"), QStringLiteral("InsertPlaylist"),
                                      QStringLiteral("InsertPlayout")};
    // Text that names none of the modes, including the empty text of a missing setting, becomes
    // Edit.
    fDoubleClickMode = known.contains(iMode) ? iMode : QStringLiteral("Edit");
    const bool hasButton = fDoubleClickMode == QLatin1String("PFL") ||
                           fDoubleClickMode == QLatin1String("InsertPlaylist") ||
                           (fDoubleClickMode == QLatin1String("InsertPlayout") && fSubWindow);
    const QString shown = hasButton ? fDoubleClickMode : QStringLiteral("Edit");
    for (QToolButton* button : std::as_const(fClickModeButtons))
        button->setChecked(button->property("mode").toString() == shown);
}

void TDBMainForm::ItemDoubleClicked()
{
    const QList<int> rows = fItemList->SelectedRows();
    if (rows.isEmpty())
        return;
    // Listening uses the first selected item, inserting passes on the whole selection, and editing
    // opens the first selected row. Inserting into the playlist needs at least DJ level and does
    // nothing below it; inserting into the playout needs a handler in OnInsertItems.
    if (fDoubleClickMode == QLatin1String("PFL")) {
        PreviewStart();
    } else if (fDoubleClickMode == QLatin1String("InsertPlayout")) {
        if (OnInsertItems)
            Guarded([this] { OnInsertItems(this, fItemList->GetSelection(nullptr).Get()); });
    } else if (fDoubleClickMode == QLatin1String("InsertPlaylist")) {
        if (UserLevel() >= dbulDJ)
            Guarded([this] { fPlaylistPage->InsertCopies(fItemList->GetSelection(nullptr).Get()); });
    } else
        Guarded([&] { EditItem(fItemList->GetDatabaseID(rows.first())); });
}

void TDBMainForm::PlaylistGridDoubleClicked()
{
    TDBMainTextPlaylistTreeView* grid = fPlaylistPage->Grid();
    TRef<IPlaylist> selection;
    // Ends here when the grid has no items to offer, so the first item of the selection can be
    // used below without a further test.
    if (!grid->TryGetMixEditorItems(memSelection, selection))
        return;
    if (fDoubleClickMode == QLatin1String("PFL")) {
        PreviewItem(selection->GetItem(0).Get());
    } else if (fDoubleClickMode == QLatin1String("InsertPlayout")) {
        if (OnInsertItems)
            Guarded([&] { OnInsertItems(this, selection.Get()); });
    } else if (fDoubleClickMode != QLatin1String("InsertPlaylist")) {
        // The hour's own copy of the item is edited, not the library's.
        grid->EditFocusedItem();
    }
}

void TDBMainForm::ShowAdvancedSearch()
{
    // Created at the first call and used again while it exists. This window is its parent and
    // deletes it at the latest.
    if (!fAdvancedSearch) {
        fAdvancedSearch = new TAdvancedDatabaseSearchForm(this, fContext.Get(), Instance());
        fAdvancedSearch->setWindowFlags(Qt::Window);
        fAdvancedSearch->OnSearch = [this](TAdvancedDatabaseSearchForm* iForm) {
            Guarded([&] { ApplySearchQuery(iForm->GetSearchQuery().Get()); });
        };
    }
    fAdvancedSearch->show();
    fAdvancedSearch->raise();
    fAdvancedSearch->activateWindow();
}

void TDBMainForm::ApplySearchQuery(IItemSearchQuery* iQuery)
{
    if (!iQuery)
        return;
    // A search result is not the content of a folder, so the tree gives up its focus and selection
    // before the list changes.
    fFolderTree->SetFocusedNode(nullptr);
    fFolderTree->clearSelection();
    // With dbcAdvancedSearch the full query goes to "/search". Other databases get a simpler set
    // of parameters for the normal item list at "/items".
    if (fDBAccess->GetCapabilities().Contains(dbcAdvancedSearch))
        fItemList->SetItemFilter(ItemSearchQueryToParams(iQuery).Get(), QStringLiteral("/search"));
    else
        fItemList->SetItemFilter(ItemSearchQueryToSimpleParams(iQuery).Get(), QStringLiteral("/items"));
}

void TDBMainForm::DeleteSelectedItems()
{
    const QStringList ids = fItemList->GetSelectedIDs();
    if (ids.isEmpty())
        return;
    if (fFolderTree->FocusedNodeType() == 5) {
        // The numbers are shared with the hook: 0 deletes from the database, 1 removes from the
        // folder, 2 cancels. Closing the box without choosing either action also ends as 2.
        int answer = 2;
        if (Hooks.AskDeleteFromFolder) {
            answer = Hooks.AskDeleteFromFolder();
        } else {
            QMessageBox box(QMessageBox::Question, QCoreApplication::applicationName(), Tr("Delete from Library"),
                            QMessageBox::NoButton, this);
            box.setInformativeText(Tr("Do you want to delete the selected items from the database or remove them "
                                      "from this folder only?"));
            QPushButton* database = box.addButton(Tr("Delete from database"), QMessageBox::DestructiveRole);
            QPushButton* folder = box.addButton(Tr("Remove from folder"), QMessageBox::AcceptRole);
            box.addButton(Tr("Cancel"), QMessageBox::RejectRole);
            box.setDefaultButton(folder);
            box.exec();
            answer = box.clickedButton() == database ? 0 : box.clickedButton() == folder ? 1 : 2;
        }
        if (answer == 1)
            RemoveFromFolder(ids);
        else if (answer == 0)
            DeleteFromDatabase(ids);
        return;
    }
    if (Ask(Tr("Delete selected items from database? This cannot be undone.")))
        DeleteFromDatabase(ids);
}

void TDBMainForm::RemoveFromFolder(const QStringList& iIDs)
{
    const TRef<IPersistentArray> body = CreatePersistentArray();
    for (const QString& id : iIDs)
        body->AddString(id);
    const TRef<IStrings> parameters = MakeRef<TStringsAdapter>();
    // This parameter makes the POST request a removal. All IDs go in one body, and the items
    // themselves remain in the database.
    parameters->Add(QStringLiteral("delete"));
    {
        const TRef<IProgressIndicator> progress = CreateProgressIndicator(Tr("Deleting..."), false, acAlways);
        fDBAccess->ProcessRequestForStation(QStringLiteral("POST"),
                                            QStringLiteral("/folders/%1/items").arg(fItemList->GetEffectiveFolder()),
                                            fCurrentStation, parameters.Get(), body.Get(), progress.Get());
    }
    // Reached only if the request raised nothing, so the list does not lose rows that are still in
    // the folder. Each row is looked up anew, because removing one moves those below it.
    for (const QString& id : iIDs) {
        const int row = fItemList->NodeOfID(id);
        if (row >= 0)
            fItemList->RemoveRow(row);
    }
    UpdateStatusText();
}

// Works in two passes. The first deletes the entries and collects the file names that the database
// returns; the second deletes those files, with a question, if the user has the right to. A file
// is thus considered only after its entry is gone.
void TDBMainForm::DeleteFromDatabase(const QStringList& iIDs)
{
    QStringList files;
    {
        const TRef<IProgressIndicator> progress =
            MakeRef<TProgressFormIndicator>(this, false, acAlways, Tr("Deleting..."), fContext.Get(), Instance());
        const TRef<IProgressIndicatorAccess> access = progress->StartProgressWithCount(iIDs.size(), rmNumber);
        // Null if this indicator offers no single steps; the loop then runs without stepping.
        auto* simple = dynamic_cast<ISimpleProgressIndicatorAccess*>(access.Get());
        for (int index = 0; index < iIDs.size(); ++index) {
            const QString& id = iIDs[index];
            access->SetCurrentItem(id);
            try {
                const QString file = Access().DeletePlaylistItem(id);
                if (!file.isEmpty())
                    files << file;
                const int row = fItemList->NodeOfID(id);
                if (row >= 0)
                    fItemList->RemoveRow(row);
            } catch (const EAbort&) {
                // An abort in the progress window leaves the whole method, including the pass over
                // the files. The Abort answer below differs: it only ends this loop.
                throw;
            } catch (const std::exception& e) {
                const QString question = Tr("Error deleting item %1: %2").arg(id, DBWindowErrorText(e));
                const TAbortRetryIgnore answer = Hooks.AskAbortRetryIgnore ? Hooks.AskAbortRetryIgnore(question)
                                                                           : access->QueryAbortRetryIgnore(question);
                if (answer == ariAbort)
                    break;
                // Retry lowers the index, which the loop raises again, so the same ID gets another
                // try. Ignore falls through to the progress step and leaves the item in place.
                if (answer == ariRetry) {
                    --index;
                    continue;
                }
            }
            if (simple)
                simple->StepIt();
        }
    }
    UpdateStatusText();
    if (!fPermissions || !fPermissions->GetGeneralPermissions().Contains(gpDeleteFiles))
        return;
    bool yesToAll = false;
    for (const QString& file : std::as_const(files)) {
        const TFileNameKind kind = ClassifyFileName(file);
        if (kind != fnkLocal && kind != fnkDBServer)
            continue;
        // The user sees the storage path, while DeleteFile below still gets the original name. A
        // name that comes back unchanged does not belong to this database and is skipped without a
        // question.
        QString shown = file;
        if (kind == fnkDBServer) {
            // Only files of this database; its ID is matched as text.
            shown = TDBItemTreeView::StoragePathOfDBServerName(file, fDatabaseID);
            if (shown == file)
                continue;
        }
        if (!yesToAll) {
            // The numbers are shared with the hook: 0 is Yes, 1 Yes to All, 2 No and 3 No to All.
            // After 1 the remaining files are deleted without asking; 3 ends the loop, and files
            // confirmed earlier stay deleted.
            int answer = 2;
            if (Hooks.AskDeleteFile) {
                answer = Hooks.AskDeleteFile(shown);
            } else {
                QMessageBox box(QMessageBox::Question, Tr("Confirmation"),
                                Tr("Delete file \"%1\" from disk?").arg(shown), QMessageBox::NoButton, this);
                QPushButton* yes = box.addButton(Tr("Yes"), QMessageBox::YesRole);
                QPushButton* all = box.addButton(Tr("Yes to All"), QMessageBox::YesRole);
                QPushButton* no = box.addButton(Tr("No"), QMessageBox::NoRole);
                QPushButton* none = box.addButton(Tr("No to All"), QMessageBox::NoRole);
                box.setDefaultButton(no);
                box.exec();
                answer = box.clickedButton() == yes ? 0 : box.clickedButton() == all ? 1
                         : box.clickedButton() == none                                 ? 3
                                                                                       : 2;
            }
            if (answer == 3)
                break;
            if (answer == 2)
                continue;
            yesToAll = answer == 1;
        }
        try {
            Access().DeleteFile(file);
        } catch (const std::exception& e) {
            // A file that cannot be deleted is reported, and the loop goes on with the next one.
            Show(DBWindowErrorText(e));
        }
    }
}

void TDBMainForm::RefreshInbox()
{
    // Starts from zero, so a missing folder setting or file list shows as an empty inbox. The menu
    // and the tool bar share one action, so setting its text changes both.
    fInboxCount = 0;
    if (!fInboxFolder.isEmpty())
        if (const TRef<IStrings> files = FindSupportedFiles(Instance(), fInboxFolder + QStringLiteral("*.*"), true))
            fInboxCount = files->GetCount();
    fInboxAction->setText(DBInboxCaption(fInboxCount));
}

void TDBMainForm::ImportInbox()
{
    // Scans again instead of trusting the count from the timer, which can be ten seconds old.
    const TRef<IStrings> files = FindSupportedFiles(Instance(), fInboxFolder + QStringLiteral("*.*"), true);
    QStringList names;
    for (int index = 0; files && index < files->GetCount(); ++index)
        names << files->GetItem(index);
    if (names.isEmpty()) {
        // The slash added in the constructor only serves to build the pattern and is removed for
        // display: on Windows "D:/inbox/" is shown as "D:\inbox".
        QString folder = fInboxFolder;
        if (folder.endsWith(u'/'))
            folder.chop(1);
        Show(Tr("There are no new audio files in your inbox folder (%1).").arg(QDir::toNativeSeparators(folder)));
        return;
    }
    ImportFiles(names, true);
    // Counts again at once, since the import has removed the sources it took in.
    RefreshInbox();
}

void TDBMainForm::ImportFiles(const QStringList& iFiles, bool iInboxMode)
{
    TDBImportFileTaskList tasks;
    tasks.AddFiles(iFiles);
    // The inbox uses the focused folder, other imports the folder the item list works in. If
    // neither gives one, the dialog starts with "unsorted", and the user can still choose another
    // folder there.
    const QString folder = iInboxMode ? (fFolderTree->FocusedNodeType() == 5 ? fFolderTree->FocusedID() : QString())
                                      : fItemList->GetEffectiveFolder();
    if (!ImportFilesInteractive(this, Instance(), fContext.Get(), folder.isEmpty() ? QStringLiteral("unsorted") : folder,
                                false, tasks, fCurrentStation, fDBAccess.Get(), Hooks.Import))
        return;
    // Collects the IDs of the new entries, so that the reload at the end can select what was just
    // imported.
    QStringList ids;
    for (int index = 0; index < tasks.Count(); ++index) {
        if (!tasks[index].WasImported)
            continue;
        if (tasks[index].ResultItem)
            ids << tasks[index].ResultItem->GetDatabaseID();
        // Only sources that made it into the library leave the inbox.
        if (iInboxMode)
            QFile::remove(tasks[index].LocalFilename);
    }
    fItemList->ReloadAndSelect(ids);
}

void TDBMainForm::FillSynchronizeMenu()
{
    // Drops the cached storages alone, so that a storage added or renamed meanwhile appears as
    // soon as the menu opens.
    fDBAccess->InvalidateConfigCache(TDBAccessCachedConfigParts{ccpStorages});
    fSynchronizeMenu->clear();
    const TDBStorageInfoArray storages = fDBAccess->GetStorages();
    if (storages.isEmpty()) {
        fSynchronizeMenu->addAction(Tr("No storages"))->setEnabled(false);
        return;
    }
    for (const TDBStorageInfo& storage : storages) {
        // Storages that are not local directories are listed for information but disabled, in line
        // with the refusal in OpenSyncForm.
        if (ClassifyFileName(storage.Location) != fnkLocal) {
            QAction* action = fSynchronizeMenu->addAction(storage.Name);
            action->setEnabled(false);
            connect(action, &QAction::triggered, this, [this, storage] { Guarded([&] { OpenSyncForm(storage); }); });
            continue;
        }
        QString location = storage.Location;
        if (location.endsWith(u'/'))
            location.chop(1);
        QAction* action = fSynchronizeMenu->addAction(QStringLiteral("%1 - %2").arg(storage.Name, location));
        // The storage is captured by value, because the list it comes from ends with this method
        // while the action lives until the menu is filled again.
        connect(action, &QAction::triggered, this, [this, storage] { Guarded([&] { OpenSyncForm(storage); }); });
    }
}

void TDBMainForm::OpenSyncForm(const TDBStorageInfo& iStorage)
{
    // Allows one window per storage, recognised by its ID. An open one is restored if minimized
    // and brought to the front.
    for (const QPointer<TDBSyncForm>& open : std::as_const(fSyncForms))
        if (open && open->StorageID() == iStorage.ID) {
            open->setWindowState(open->windowState() & ~Qt::WindowMinimized);
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
    if (ClassifyFileName(iStorage.Location) != fnkLocal) {
        Show(Tr("The storage %1 is not a directory and cannot be synchronized.").arg(iStorage.Name));
        return;
    }
    auto* form = new TDBSyncForm(this, Instance(), fContext.Get(), fDBAccess.Get(), iStorage.ID);
    form->setWindowFlags(Qt::Window);
    // Takes the form off the list, so the storage can be opened again, and reloads the items,
    // which the synchronization may have changed. The destructor clears this handler before it
    // deletes the forms.
    form->OnRelease = [this](TDBSyncForm* iForm) {
        fSyncForms.removeAll(QPointer<TDBSyncForm>(iForm));
        Guarded([this] { fItemList->Reload(false); });
    };
    fSyncForms << form;
    form->show();
}

void TDBMainForm::ReloadLibrary()
{
    // The configuration cache goes first, so that the reload already works with values read
    // afresh.
    fDBAccess->InvalidateConfigCache(AllDBCacheConfigParts);
    fItemList->Reload(false);
}

void TDBMainForm::PreviewStart()
{
    const TRef<IPlaylist> items = fItemList->GetSelection(nullptr);
    // An empty selection is passed on as nullptr, which makes PreviewItem stop the player and
    // bring the buttons back into line.
    PreviewItem(items && items->GetCount() > 0 ? items->GetItem(0).Get() : nullptr);
}

void TDBMainForm::PreviewItem(IPlaylistItem* iItem)
{
    PreviewStop();
    const TRef<IPlaylistItem> item(iItem);
    if (!item) {
        UpdatePreview();
        return;
    }
    try {
        IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
        const TRef<IAudioSource> source = item->BuildSource(apPFL);
        // The window's own pre-listening node, which plays where the
        // instance's pre-listening does while it has no device of its own.
        const TRef<IAudioSink> sink =
            factory ? Query<IAudioSink>(factory->CreatePlaybackSink(QStringLiteral("KestrovaDB"))) : TRef<IAudioSink>();
        // Both ends are needed: the source built from the item and the output of this window. If
        // either is missing, the error is reported below like a playback error.
        if (!source || !sink)
            throw EMessage(Tr("No pre-listening output"));
        const TRef<TExtPFLSourceControl> control = MakeInstanceObject<TExtPFLSourceControl>(Instance(), sink, source);
        control->Play();
        // Stored only after Play has succeeded, so the buttons and the position timer do not show
        // a player that failed to start.
        fPFLSourceControl = control;
    } catch (const std::exception& e) {
        fPFLSourceControl.Reset();
        Show(Tr("Error playing item: %1").arg(DBWindowErrorText(e)));
    }
    UpdatePreview();
}

void TDBMainForm::PreviewStop()
{
    if (fPFLSourceControl) {
        // The member is cleared before Stop is called, so code that runs during the stop finds no
        // active player. The local reference keeps the control alive until it has stopped.
        const TRef<ISourceControl> control = fPFLSourceControl;
        fPFLSourceControl.Reset();
        RunShowingErrors([&] { control->Stop(); }, {});
    }
    UpdatePreview();
}

void TDBMainForm::PreviewEndMon()
{
    if (fPFLSourceControl)
        fPFLSourceControl->EndMon(-1);
}

void TDBMainForm::UpdatePreview()
{
    // Position slider and jump button need a source that can be cued. Start is shown pressed while
    // a player exists and Stop while none does; setting both here also corrects the button that
    // the user's click has just toggled.
    const bool cueable = fPFLSourceControl && fPFLSourceControl->IsCueable();
    fPFLPosition->setEnabled(cueable);
    fPFLEndMon->setEnabled(cueable);
    fPFLStop->setEnabled(bool(fPFLSourceControl));
    fPFLStart->setChecked(bool(fPFLSourceControl));
    fPFLStop->setChecked(!fPFLSourceControl);
    if (!fPFLSourceControl) {
        fDontSeek = true;
        fPFLPosition->setValue(0);
        fDontSeek = false;
        fPFLTime->setText(QStringLiteral("---"));
        fPFLTime->setToolTip(QString());
        return;
    }
    // Such a source has no position to show, and the timer skips it too, so the time stays at the
    // dashes.
    if (!cueable)
        fPFLTime->setText(QStringLiteral("---"));
    const TRef<IPlaylistItem> item = fPFLSourceControl->GetItem();
    fPFLTime->setToolTip(item ? item->GetArtist() + QStringLiteral(" - ") + item->GetTitle() : QString());
}

void TDBMainForm::hideEvent(QHideEvent* iEvent)
{
    TBaseInstanceForm::hideEvent(iEvent);
    // Closing hides the window as well, so pre-listening does not go on without the controls that
    // could stop it.
    PreviewStop();
}

void TDBMainForm::EndSession()
{
    // Set before close(), because closeEvent reads it: at the session's end the question about
    // unsaved changes must not hold the window open.
    fEndingSession = true;
    close();
    if (!fSubWindow)
        if (QCoreApplication* application = QCoreApplication::instance())
            QMetaObject::invokeMethod(application, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

void TDBMainForm::closeEvent(QCloseEvent* iEvent)
{
    // The hour's unsaved changes are asked about, except at the session's end.
    if (!fEndingSession && fPlaylistPage && !fPlaylistPage->CanLeave()) {
        // Ignoring the event keeps the window open, so the user can go on with the hour's changes.
        iEvent->ignore();
        return;
    }
    TBaseInstanceForm::closeEvent(iEvent);
}

void TDBMainForm::keyPressEvent(QKeyEvent* iEvent)
{
    // Escape belongs to the search box and the lists, it does not close the window.
    if (iEvent->key() == Qt::Key_Escape) {
        // The dialog base class would treat Escape as a rejection and close the window. Accepting
        // the key and returning ends its handling here.
        iEvent->accept();
        return;
    }
    TBaseInstanceForm::keyPressEvent(iEvent);
}
