/*
 * Edits a playlist item on a clone that several pages share, and copies the clone back to the item
 * only when the user saves. LoadItem makes the clone and gives it to the pages that support it;
 * Save collects the pages' values, checks them, assigns the clone to the item and announces the
 * change. One player, built from the clone on first demand, serves the dialog and all its pages,
 * and must be released before the item changes or its file is rewritten. Messages from the clone
 * and the player keep caption, pages and controls current. A static list of open dialogs lets
 * callers start, stop and toggle auditions by item.
 */
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Instance/ItemRoutines.h"
#include "Foundation/StringsAdapter.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageDispatcher.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "DB/BaseDBConnection.h"
#include "DB/DBAccessIntf.h"
#include "DB/DatabaseIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/KestrovaAttributes.h"
#include "Foundation/PathTools.h"
#include "GUI/ItemEditing/CueEditorEditPlaylistItemPageForm.h"
#include "GUI/Windows/FormContext.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Sources/AudioSourceIntf.h"
#include "Playout/BaseSourceControl.h"
#include "Remotes/Core/RemoteControllerIntf.h"
#include "modules/BassAudio/Analysis/AudioAnalysisIntf.h"
#include "modules/BassAudio/AudioEngineIntf.h"
#include "modules/BassAudio/Devices/AudioSinkIntf.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

KV_DEFINE_CLASS(TEditPlaylistItemForm, [](TClassInfoBuilder<TEditPlaylistItemForm>& b) {
    b.Attribute(PreferencesSectionAttribute(QStringLiteral("EditPlaylistItem")));
})

namespace {

// Takes a C string because QCoreApplication::translate does; CreatePages therefore converts the
// page descriptions to UTF-8 first.
QString Translated(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cPreferencesCategory = QStringLiteral("preferences");
const QString cDialogSection = QStringLiteral("EditPlaylistItemDialog");
const QString cActivePage = QStringLiteral("ActivePage");
const QString cRoutingID = QStringLiteral("CueEditor");
// The audition's END MON length in the dialog.
constexpr double cEndMonSeconds = 10.0;

// Lists the dialogs without owning them. The constructor adds a dialog; the destructor removes it,
// as does CloseNow at an earlier point.
QList<TEditPlaylistItemForm*>& OpenDialogList()
{
    static QList<TEditPlaylistItemForm*> dialogs;
    return dialogs;
}

// A fade counts as playing, so PlayPause pauses a fading player instead of starting it again. No
// player counts as not playing.
bool IsPlayingOrFading(const ISourceControl* iControl)
{
    return iControl && (iControl->GetState() == scsPlaying || iControl->GetState() == scsFading);
}

} // namespace

// The order matters: the pages need the tab control that CreateControls makes, and LoadItem needs
// the pages. Playback comes last because it uses the clone that LoadItem creates.
TEditPlaylistItemForm::TEditPlaylistItemForm(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                             IPlaylistItem* iInitialItem, TEditPlaylistItemOpenMode iOpenMode,
                                             bool iEndMon, bool iReadOnly, bool iAllowPrevNext)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fInitialItem(iInitialItem)
    , fOpenMode(iOpenMode)
    , fEndMon(iEndMon)
    , fReadOnly(iReadOnly)
    , fAllowPrevNext(iAllowPrevNext)
{
    // Closing frees the dialog, which StartExtraPFL relies on, as it keeps no pointer to the one
    // it opens.
    setAttribute(Qt::WA_DeleteOnClose);
    ConfirmWarnings = [this](const QStringList& iLines) {
        QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), Translated("Warnings"),
                        QMessageBox::NoButton, this);
        box.setInformativeText(iLines.join(u'\n'));
        QPushButton* ignore = box.addButton(Translated("Ignore"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(Translated("Cancel"), QMessageBox::RejectRole);
        // Cancel is the default, so pressing Enter without reading does not wave the warnings
        // through.
        box.setDefaultButton(cancel);
        box.exec();
        return box.clickedButton() == ignore;
    };
    ShowError = [this](const QString& iMessage) { QMessageBox::warning(this, Translated("Error"), iMessage); };

    // Kept for the dialog's lifetime; LoadItem uses it again for each item that belongs to the
    // same database.
    fContextDBAccess = TFormContext::ValueOf<IDBAccess>(Context(), QStringLiteral("DBAccess"));
    CreateControls();
    CreatePages();

    // The user's rights decide which export entries are visible, once for the dialog. Whether an
    // entry is enabled depends on the item and is settled in UpdateMenuEntries.
    const bool tag = UserCan(utSaveToTag);
    const bool kmd = UserCan(utSaveToKMD);
    const bool database = UserCan(utSaveToDatabase);
    fExportTagAction->setVisible(tag);
    fExportKMDAction->setVisible(kmd);
    fExportDatabaseAction->setVisible(database);
    fExportButton->setVisible(tag || kmd || database);
    fPrevNextPanel->setVisible(fAllowPrevNext);
    fOKButton->setEnabled(!fReadOnly);
    fPreviousAction->setEnabled(!fReadOnly);
    fNextAction->setEnabled(!fReadOnly);

    LoadItem(fInitialItem.Get());

    // A failing start is reported and not raised, so the dialog still opens and the item can be
    // edited without sound.
    if (fOpenMode == omPlayback && fClonedItem && fClonedItem->IsPlayable()) {
        try {
            StartPlayback();
        } catch (const Exception& error) {
            ShowError(Translated("Error starting playback: %1").arg(error.Message()));
        }
    }

    UpdatePlaybackControls();
    OpenDialogList().append(this);
    if (TMessageQueue* queue = MessageQueue(); queue && Instance())
        if (const TRef<IObservable> remotes = Query<IObservable>(Instance()->GetRemoteController()))
            queue->BeginObserve(remotes.Get());
    // Remembers the tab reached after loading and starting playback; the first showEvent selects
    // it again.
    fActivePage = fPageControl->currentIndex();
}

// Takes things down in the reverse of their dependencies: the handler and the saved tab still need
// the pages, and so does releasing the player.
TEditPlaylistItemForm::~TEditPlaylistItemForm()
{
    OpenDialogList().removeAll(this);
    if (OnRelease)
        OnRelease(this);
    // Only the default mode stores the tab, just as only that mode reads it in CreatePages. An
    // audition, which moves to the cue editor by itself, thus does not change the user's choice.
    if (fOpenMode == omDefault)
        if (TBaseEditPlaylistItemPageForm* page = ActivePage())
            if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr)
                config->WriteString(cPreferencesCategory, cDialogSection, cActivePage,
                                    GetClassConfig(&page->ClassInfo()).ID());
    ReleaseSourceControl();
    Observe(fClonedItem.Get(), false);
    for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages))
        page->ReleaseItem();
    // The pages are deleted here, ahead of the sheets that are their parents. Qt takes a deleted
    // child off its parent, so none is deleted twice.
    qDeleteAll(fPages);
    fPages.clear();
}

const QList<TEditPlaylistItemForm*>& TEditPlaylistItemForm::OpenDialogs() { return OpenDialogList(); }

// Turns the window into a plain child widget. Changing the window flags hides a widget, so it has
// to be shown afterwards.
void TEditPlaylistItemForm::SetEmbedded()
{
    fEmbedded = true;
    setWindowFlags(Qt::Widget);
}

QString TEditPlaylistItemForm::GetPreferencesSection() const
{
    // The panel places an embedded editor; its geometry is no window's.
    return fEmbedded ? QString() : TBaseInstanceForm::GetPreferencesSection();
}

// Without an instance there are no rights to ask for, and every task is allowed.
bool TEditPlaylistItemForm::UserCan(int iTask) const
{
    return !Instance() || Instance()->UserCanPerformTask(TUserTask(iTask));
}

// Runs an action started by a signal or a message and turns an Exception into a call of ShowError,
// so that it does not travel through Qt's event loop. Exceptions of other types pass through, and
// an empty ShowError drops the message.
void TEditPlaylistItemForm::RunGuarded(const std::function<void()>& iAction)
{
    try {
        iAction();
    } catch (const Exception& error) {
        if (ShowError)
            ShowError(error.Message());
    }
}

// Does nothing without a message queue or for an object that is not observable, which spares
// callers the check. Each call with true needs one with false before the object is dropped.
void TEditPlaylistItemForm::Observe(IInterface* iObject, bool iOn)
{
    TMessageQueue* queue = MessageQueue();
    const TRef<IObservable> observable = Query<IObservable>(iObject);
    if (!queue || !observable)
        return;
    if (iOn)
        queue->BeginObserve(observable.Get());
    else
        queue->EndObserve(observable.Get());
}

void TEditPlaylistItemForm::CreateControls()
{
    setWindowTitle(Translated("Edit Playlist Item"));
    resize(900, 700);
    auto* layout = new QVBoxLayout(this);
    fPageControl = new QTabWidget(this);
    fPageControl->setObjectName(QStringLiteral("pcPages"));
    layout->addWidget(fPageControl, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);

    fPlaybackPanel = new QWidget(this);
    fPlaybackPanel->setObjectName(QStringLiteral("pnlPlayback"));
    auto* playback = new QHBoxLayout(fPlaybackPanel);
    playback->setContentsMargins(0, 0, 0, 0);
    fPlayPauseButton = new QToolButton(fPlaybackPanel);
    fPlayPauseButton->setObjectName(QStringLiteral("btnPlayPause"));
    fPlayPauseButton->setToolTip(Translated("Start/Pause playback"));
    fEndMonButton = new QToolButton(fPlaybackPanel);
    fEndMonButton->setObjectName(QStringLiteral("btnEndMon"));
    fEndMonButton->setToolTip(Translated("END MON"));
    fEndMonButton->setText(Translated("END MON"));
    fPositionSlider = new QSlider(Qt::Horizontal, fPlaybackPanel);
    fPositionSlider->setObjectName(QStringLiteral("sbPosition"));
    // The playback position uses 0 to 1000, thousandths of the duration. SeekSlider treats the
    // extra step 1001 like 1000.
    fPositionSlider->setRange(0, 1001);
    fPositionSlider->setPageStep(10);
    playback->addWidget(fPlayPauseButton);
    playback->addWidget(fEndMonButton);
    playback->addWidget(fPositionSlider, 1);
    bottom->addWidget(fPlaybackPanel, 1);
    connect(fPlayPauseButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { PlayPause(); }); });
    connect(fEndMonButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { EndMon(); }); });
    // valueChanged also fires when UpdatePlaybackControls moves the slider. Without the fDontSeek
    // test each such refresh would seek and start the player.
    connect(fPositionSlider, &QSlider::valueChanged, this, [this](int iValue) {
        if (!fDontSeek)
            RunGuarded([this, iValue] { SeekSlider(iValue); });
    });

    fPrevNextPanel = new QWidget(this);
    fPrevNextPanel->setObjectName(QStringLiteral("pnlPrevNext"));
    auto* prevNext = new QHBoxLayout(fPrevNextPanel);
    prevNext->setContentsMargins(0, 0, 0, 0);
    fPreviousAction = new QAction(QStringLiteral("<"), this);
    fPreviousAction->setToolTip(Translated("Save and go to previous item"));
    fNextAction = new QAction(QStringLiteral(">"), this);
    fNextAction->setToolTip(Translated("Save and go to next item"));
    for (QAction* action : {fPreviousAction, fNextAction}) {
        auto* button = new QToolButton(fPrevNextPanel);
        // The button takes its text, tooltip and enabled state from the action, so SetIsNew only
        // has to switch the actions.
        button->setDefaultAction(action);
        prevNext->addWidget(button);
    }
    connect(fPreviousAction, &QAction::triggered, this, [this] { RunGuarded([this] { Previous(); }); });
    connect(fNextAction, &QAction::triggered, this, [this] { RunGuarded([this] { Next(); }); });
    bottom->addWidget(fPrevNextPanel);

    fExportButton = new QPushButton(Translated("Export..."), this);
    fExportButton->setObjectName(QStringLiteral("btnExport"));
    fExportMenu = new QMenu(fExportButton);
    fExportTagAction = fExportMenu->addAction(Translated("Export to File Tag"));
    fExportKMDAction = fExportMenu->addAction(Translated("Export to KMD File"));
    fExportDatabaseAction = fExportMenu->addAction(Translated("Export to Database"));
    fExportMenu->addSeparator();
    fRereadTagAction = fExportMenu->addAction(Translated("Re-read File Tag"));
    fRereadKMDAction = fExportMenu->addAction(Translated("Re-read KMD File"));
    fRereadDatabaseAction = fExportMenu->addAction(Translated("Re-read from Database"));
    fExportButton->setMenu(fExportMenu);
    connect(fExportTagAction, &QAction::triggered, this, [this] { RunGuarded([this] { ExportToFileTag(); }); });
    connect(fExportKMDAction, &QAction::triggered, this, [this] { RunGuarded([this] { ExportToKMD(); }); });
    connect(fExportDatabaseAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { ExportToDatabase(); }); });
    connect(fRereadTagAction, &QAction::triggered, this, [this] { RunGuarded([this] { RereadFileTag(); }); });
    connect(fRereadKMDAction, &QAction::triggered, this, [this] { RunGuarded([this] { RereadKMD(); }); });
    connect(fRereadDatabaseAction, &QAction::triggered, this,
            [this] { RunGuarded([this] { RereadFromDatabase(); }); });
    bottom->addWidget(fExportButton);

    fOKButton = new QPushButton(Translated("OK"), this);
    fOKButton->setObjectName(QStringLiteral("btnOK"));
    fOKButton->setDefault(true);
    fCancelButton = new QPushButton(Translated("Cancel"), this);
    fCancelButton->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(fOKButton);
    bottom->addWidget(fCancelButton);
    connect(fOKButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { OK(); }); });
    connect(fCancelButton, &QPushButton::clicked, this, [this] { Cancel(); });

    // Puts the button's caption back one second after ExportDone has changed it to "Done".
    fExportTimer = new QTimer(this);
    fExportTimer->setSingleShot(true);
    fExportTimer->setInterval(1000);
    connect(fExportTimer, &QTimer::timeout, this, [this] { fExportButton->setText(Translated("Export...")); });
    // Refreshes the controls ten times a second, which is what moves the slider along during
    // playback. The timer runs for as long as the dialog exists.
    fPlaybackTimer = new QTimer(this);
    fPlaybackTimer->setInterval(100);
    connect(fPlaybackTimer, &QTimer::timeout, this, [this] { UpdatePlaybackControls(); });
    fPlaybackTimer->start();
}

// Creates one page for each registered page class, sorted by priority, and then one tab per page
// in the same order. All pages exist from the start; LoadItem merely hides the tabs that do not
// fit the item.
void TEditPlaylistItemForm::CreatePages()
{
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    const QString saved =
        fOpenMode == omDefault && config ? config->ReadString(cPreferencesCategory, cDialogSection, cActivePage, {})
                                         : QString();
    const TClass base = ClassOf<TBaseEditPlaylistItemPageForm>();
    for (const TClass pageClass : GetRegisteredClasses(base)) {
        // The base class may be among the registered ones and is no page to show.
        if (pageClass == base)
            continue;
        const qint32 priority = GetClassConfig(pageClass).Priority();
        TBaseInstanceForm* form = pageClass->NewInstance<TBaseInstanceForm>(static_cast<QWidget*>(this), Context(),
                                                                            Instance());
        auto* page = dynamic_cast<TBaseEditPlaylistItemPageForm*>(form);
        if (!page) {
            delete form;
            continue;
        }
        // Ascending priority; of equal ones the later registered first.
        qsizetype at = 0;
        // Stops at the first page whose priority is not lower. With pages of priority 1 and 2 in
        // the list, another of priority 1 goes to index 0 and another of priority 2 to index 1.
        while (at < fPages.size() && GetClassConfig(&fPages.at(at)->ClassInfo()).Priority() < priority)
            ++at;
        fPages.insert(at, page);
    }
    int active = -1;
    // Tabs are added in a second pass, when the order is final, so that a page and its tab have
    // the same index. ActivePage, IsPageVisible and LoadItem depend on that.
    for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages)) {
        const auto& classConfig = GetClassConfig(&page->ClassInfo());
        auto* sheet = new QWidget(fPageControl);
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(0, 0, 0, 0);
        page->setParent(sheet);
        page->setWindowFlags(Qt::Widget);
        sheetLayout->addWidget(page);
        const int index = fPageControl->addTab(sheet, Translated(classConfig.Description().toUtf8().constData()));
        fSheets.append(sheet);
        // Both callbacks create the player only when a page asks for it, so merely opening the
        // dialog in default mode opens no audio output.
        page->SetOnWantSourceControl([this] { EnsureSourceControl(); });
        page->SetOnGetPFLSourceControl([this] { return EnsureSourceControl(); });
        // Reparenting and changing window flags hide a widget, so the page must be shown
        // explicitly.
        page->show();
        // Compares class IDs and not tab numbers, since a number would point to another page once
        // the set of registered classes changes. An ID that matches no page leaves the first tab
        // selected.
        if (!saved.isEmpty() && classConfig.ID() == saved)
            active = index;
    }
    if (active >= 0)
        fPageControl->setCurrentIndex(active);
}

// Returns null when there are no tabs, so callers have to test the result.
TBaseEditPlaylistItemPageForm* TEditPlaylistItemForm::ActivePage() const
{
    const int index = fPageControl->currentIndex();
    return index >= 0 && index < fPages.size() ? fPages.at(index) : nullptr;
}

// Tells whether the page's tab is offered for the current item, not whether it is in front. An
// unknown page has index -1 and counts as not visible.
bool TEditPlaylistItemForm::IsPageVisible(const TBaseEditPlaylistItemPageForm* iPage) const
{
    const qsizetype index = fPages.indexOf(const_cast<TBaseEditPlaylistItemPageForm*>(iPage));
    return index >= 0 && fPageControl->isTabVisible(int(index));
}

// Going to a neighbour is ruled out for a new item as well as for a read-only dialog. Previous and
// Next test both flags again, since they can be called without the actions.
void TEditPlaylistItemForm::SetIsNew(bool iValue)
{
    fIsNew = iValue;
    fPreviousAction->setEnabled(!fIsNew && !fReadOnly);
    fNextAction->setEnabled(!fIsNew && !fReadOnly);
}

// Switches the dialog to another item, or to none when iItem is null. Whatever belongs to the old
// item goes first: the player was built from the old clone, and the observation must end while the
// clone is still known.
void TEditPlaylistItemForm::LoadItem(IPlaylistItem* iItem)
{
    ReleaseSourceControl();
    Observe(fClonedItem.Get(), false);
    fClonedItem = nullptr;
    fDatabase = nullptr;
    fDBConnection = nullptr;
    fDBAccess = nullptr;

    fItem = TRef<IPlaylistItem>(iItem);
    // From here on the pages edit the clone; fItem keeps its old state until Save assigns the
    // clone to it.
    fClonedItem = fItem ? QueryForced<IPlaylistItem>(fItem->Clone()) : TRef<IPlaylistItem>();
    Observe(fClonedItem.Get(), true);

    IDatabaseList* databases = Instance() && fItem ? Instance()->GetDatabases() : nullptr;
    fDatabase = databases ? databases->FindByUniqueID(fItem->GetDatabase()) : TRef<IDatabase>();
    if (const TRef<IDBConnection> connection = Query<IDBConnection>(fDatabase.Get())) {
        fDBConnection = connection;
        const auto* base = dynamic_cast<const TBaseDBConnection*>(connection.Get());
        // Shares the access from the context when it is for the same database, and creates one of
        // its own only for a different database or without a context access.
        if (fContextDBAccess && base && fContextDBAccess->GetDatabaseID() == base->GetDatabaseID())
            fDBAccess = fContextDBAccess;
        else
            fDBAccess = connection->CreateAccess(false);
    }

    // Kept in a field because ReloadPages loads the pages from it again.
    fPageItemInfo = TEditPlaylistItemPageItemInfo{fClonedItem, fItem, fDBAccess};
    for (qsizetype index = 0; index < fPages.size(); ++index) {
        TBaseEditPlaylistItemPageForm* page = fPages.at(index);
        // A page that does not support the item is released, so it holds nothing of the previous
        // one and is passed over by SaveIntoClone and ReloadPages. Its tab is hidden, not removed,
        // to keep tab and page indexes equal.
        const bool supported = fClonedItem && page->SupportsItem(fPageItemInfo);
        if (supported)
            page->LoadItem(fPageItemInfo);
        else
            page->ReleaseItem();
        fPageControl->setTabVisible(int(index), supported);
    }
    // If the item's pages do not include the current tab, the first visible one comes to the
    // front; otherwise the user stays on the same tab from item to item.
    const int current = fPageControl->currentIndex();
    if (current < 0 || !fPageControl->isTabVisible(current))
        for (int index = 0; index < fPageControl->count(); ++index)
            if (fPageControl->isTabVisible(index)) {
                fPageControl->setCurrentIndex(index);
                break;
            }

    UpdateMenuEntries();
    fPlaybackPanel->setVisible(fClonedItem && fClonedItem->IsPlayable());
    UpdateCaption();
    UpdatePlaybackControls();
}

// Looks at the file name in the clone, so a name changed by a page counts before it is saved.
bool TEditPlaylistItemForm::IsLocalFile() const
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(fClonedItem.Get());
    return file && ClassifyFileName(file->GetFilename()) == fnkLocal;
}

// Writing the tag or the KMD file needs a local file, while re-reading them is offered for any
// file item. Writing to the database needs one that can update items; re-reading only needs the
// database to be known.
void TEditPlaylistItemForm::UpdateMenuEntries()
{
    const bool file = Supports<IFilePlaylistItem>(fClonedItem.Get());
    const bool local = IsLocalFile();
    fExportTagAction->setEnabled(local);
    fExportKMDAction->setEnabled(local);
    fExportDatabaseAction->setEnabled(fDatabase && fDatabase->GetCapabilities().Contains(dcUpdateItem));
    fRereadTagAction->setEnabled(file);
    fRereadKMDAction->setEnabled(file);
    fRereadDatabaseAction->setEnabled(fDatabase != nullptr);
    // The button goes grey when no entry is usable, for instance for an item with neither a file
    // nor a known database.
    bool any = false;
    for (const QAction* action : {fExportTagAction, fExportKMDAction, fExportDatabaseAction, fRereadTagAction,
                                  fRereadKMDAction, fRereadDatabaseAction})
        any = any || action->isEnabled();
    fExportButton->setEnabled(any);
}

void TEditPlaylistItemForm::UpdateCaption()
{
    // Uses the clone, so the caption follows a changed title or artist before anything is saved.
    setWindowTitle(fClonedItem ? FormatTitleArtist(*fClonedItem) : Translated("Edit Playlist Item"));
}

// Collects the values of all loaded pages, including those not in front. Save and the exports call
// it first, because edits may still be only in the pages' controls.
void TEditPlaylistItemForm::SaveIntoClone()
{
    for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages))
        if (page->Item())
            page->SaveItem();
}

// Fills the loaded pages from the clone again, overwriting what their controls hold. Needed after
// the clone was changed as a whole, as the re-read methods do.
void TEditPlaylistItemForm::ReloadPages()
{
    for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages))
        if (page->Item())
            page->LoadItem(fPageItemInfo);
}

// Returns false without an item or when the user does not accept the warnings. In the second case
// fItem is unchanged, but the clone already has the pages' values, so the user can go on editing
// from there.
bool TEditPlaylistItemForm::Save()
{
    if (!fItem || !fClonedItem)
        return false;
    SaveIntoClone();
    if (const TRef<IStrings> warnings = fClonedItem->ConsistencyCheck(); warnings && warnings->GetCount() > 0) {
        QStringList lines;
        for (int index = 0; index < warnings->GetCount(); ++index)
            lines.append(warnings->GetItem(index));
        // Without a handler nobody can accept the warnings, so they stop the save.
        if (!ConfirmWarnings || !ConfirmWarnings(lines))
            return false;
    }
    // The item is written before OnSave runs, so the handler finds the new values in it. The
    // broadcast follows whatever the result is, and carries the original item, not the clone.
    fItem->Assign(fClonedItem.Get());
    bool result = true;
    if (OnSave)
        OnSave(this, result);
    if (IMessageDispatcher* bus = Instance() ? Instance()->GetMessageDispatcher() : nullptr)
        bus->BroadcastMessage(TMessageRec::Create(GetObjectID(), MSG_AFTEREDITPLAYLISTITEM,
                                                  {QVariant::fromValue(TRef<IInterface>(fItem.Get()))}, nullptr));
    return result;
}

void TEditPlaylistItemForm::OK()
{
    // A refused save leaves the dialog open with all edits.
    if (fReadOnly || !Save())
        return;
    // A modal dialog has to report its result through accept; any other is simply closed, and
    // freed by that.
    if (isModal())
        accept();
    else
        close();
}

// Drops the clone with the dialog and leaves fItem as it was. What an export has already written
// is not taken back.
void TEditPlaylistItemForm::Cancel()
{
    if (isModal())
        reject();
    else
        close();
}

void TEditPlaylistItemForm::Previous()
{
    // The current item is saved before the dialog leaves it, and a refused save keeps the dialog
    // where it is. Finding and loading the neighbour is up to the handler.
    if (fReadOnly || fIsNew || !Save())
        return;
    if (OnLoadPrevious)
        OnLoadPrevious(this);
}

void TEditPlaylistItemForm::Next()
{
    if (fReadOnly || fIsNew || !Save())
        return;
    if (OnLoadNext)
        OnLoadNext(this);
}

void TEditPlaylistItemForm::ExportDone()
{
    fExportButton->setText(Translated("Done"));
    // A second export within the second restarts the timer, so "Done" stays for a full second
    // after the last one.
    fExportTimer->start();
}

// Writes the clone's data into the tag of its file. The player is given up for that time and
// afterwards rebuilt in the state it had: playing, or halted at the same position.
void TEditPlaylistItemForm::ExportToFileTag()
{
    // The action's state dates from the last LoadItem, so the file name is tested once more.
    if (!fExportTagAction->isEnabled() || !IsLocalFile())
        return;
    SaveIntoClone();
    // State and position have to be read before the release, after which there is no player to
    // ask. One that is not cueable starts again from the beginning.
    const bool wasPlaying = IsPlayingOrFading(fSourceControl.Get());
    const bool hadPlayer = fSourceControl != nullptr;
    const double position = hadPlayer && fSourceControl->IsCueable() ? fSourceControl->GetPosition() : 0.0;
    // Nothing may hold the file open while it is rewritten.
    ReleaseSourceControl();
    // Does nothing if there was no player before, so an export never opens an audio output on its
    // own.
    const auto restore = [&] {
        if (!hadPlayer)
            return;
        const TRef<ISourceControl> player = EnsureSourceControl();
        if (player->IsCueable())
            player->SetPosition(position);
        if (wasPlaying)
            player->Play();
    };
    try {
        IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
        // A null handler means that the file type or location has no way to store a tag, which is
        // reported as an error.
        const TRef<IMetadataHandler> handler =
            factory ? factory->CreateMetadataHandler(QueryForced<IFilePlaylistItem>(fClonedItem.Get()).Get())
                    : TRef<IMetadataHandler>();
        if (!handler)
            throw EMessage(Translated("Writing file tag not supported for this file type or location."));
        handler->WriteCustomTag();
    } catch (...) {
        // The player comes back after a failure as well; the exception then goes on to the caller,
        // where RunGuarded shows it.
        restore();
        throw;
    }
    restore();
    ExportDone();
}

void TEditPlaylistItemForm::ExportToKMD()
{
    if (!fExportKMDAction->isEnabled() || !IsLocalFile())
        return;
    SaveIntoClone();
    QueryForced<IFilePlaylistItem>(fClonedItem.Get())->SaveKMD();
    ExportDone();
}

// Stores the clone in the database directly. The playlist's own item does not get these values
// until the dialog is saved.
void TEditPlaylistItemForm::ExportToDatabase()
{
    if (!fExportDatabaseAction->isEnabled() || !fDatabase)
        return;
    SaveIntoClone();
    fDatabase->SavePlaylistItem(fClonedItem.Get());
    ExportDone();
}

// Fills the clone from the file's tags again, the custom tag first and then the native ones. Edits
// not yet saved may be overwritten, but fItem is not touched.
void TEditPlaylistItemForm::RereadFileTag()
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(fClonedItem.Get());
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!file || !factory)
        return;
    // The link to the database record is noted before reading and put back afterwards, so nothing
    // read from the file can tie the item to another record.
    const QString database = fClonedItem->GetDatabase();
    const QString databaseID = fClonedItem->GetDatabaseID();
    const TRef<IMetadataHandler> handler = factory->CreateMetadataHandler(file.Get());
    if (!handler)
        return;
    TMetadataParts parts = TMetadataParts::FromMask(0xFF);
    // Sets one bit per cue position, so that all are read: a count of 3 would give (1 << 3) - 1 =
    // 7, the three lowest bits.
    TCuePositionTypes cues = TCuePositionTypes::FromMask((1u << cCuePositionCount) - 1);
    handler->ReadCustomTagEx(parts, cues);
    handler->ReadNativeTagsEx(parts, cues);
    fClonedItem->SetDatabase(database);
    fClonedItem->SetDatabaseID(databaseID);
    ReloadPages();
}

void TEditPlaylistItemForm::RereadKMD()
{
    const TRef<IFilePlaylistItem> file = Query<IFilePlaylistItem>(fClonedItem.Get());
    if (!file)
        return;
    // The database link is kept across the load for the same reason as in RereadFileTag.
    const QString database = fClonedItem->GetDatabase();
    const QString databaseID = fClonedItem->GetDatabaseID();
    file->LoadKMD();
    fClonedItem->SetDatabase(database);
    fClonedItem->SetDatabaseID(databaseID);
    ReloadPages();
}

void TEditPlaylistItemForm::RereadFromDatabase()
{
    if (!fDatabase || !fItem)
        return;
    // Looks the record up by the ID in the original item, so a change to the clone's ID has no
    // influence.
    const TRef<IPlaylistItem> stored = fDatabase->CreatePlaylistItem(fItem->GetDatabaseID());
    fClonedItem->Assign(stored.Get());
    ReloadPages();
}

// Returns the dialog's single player and builds it on the first call. It raises an error instead
// of returning null, so callers use the result without a test.
TRef<ISourceControl> TEditPlaylistItemForm::EnsureSourceControl()
{
    if (fSourceControl)
        return fSourceControl;
    if (!fClonedItem)
        throw EMessage(Translated("Unable to get PFL source control"));
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    // Built from the clone, so the audition uses the edited state and not the saved one.
    const TRef<IAudioSource> source = fClonedItem->BuildSource(apPFL);
    const TRef<IAudioSink> sink =
        factory ? Query<IAudioSink>(factory->CreatePlaybackSink(cRoutingID)) : TRef<IAudioSink>();
    if (!source || !sink)
        throw EMessage(Translated("Unable to get PFL source control"));
    const TRef<TExtPFLSourceControl> control = MakeInstanceObject<TExtPFLSourceControl>(Instance(), sink, source);
    TSourceControlOptions options = control->GetOptions();
    options.Include(scoAutoFadeOut);
    options.Include(scoAutoCueOut);
    control->SetOptions(options);
    // The field is set before the pages are told, so a page that asks for the player in return
    // gets this one and does not cause a second to be built.
    fSourceControl = control;
    Observe(fSourceControl.Get(), true);
    for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages))
        page->SetSourceControl(fSourceControl.Get());
    UpdatePlaybackControls();
    return fSourceControl;
}

// Ends the audition and makes the pages let go of player and file. Calling it without a player is
// harmless, which LoadItem and the destructor rely on.
void TEditPlaylistItemForm::ReleaseSourceControl()
{
    if (!fSourceControl)
        return;
    Observe(fSourceControl.Get(), false);
    for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages)) {
        page->SetSourceControl(nullptr);
        page->ReleaseFile();
    }
    // The local reference keeps the player alive until Stop has run, while the field is already
    // null for anything that looks at it in the meantime.
    const TRef<ISourceControl> player = fSourceControl;
    fSourceControl = nullptr;
    player->Stop();
    UpdatePlaybackControls();
}

// Plays the last ten seconds when END MON was asked for and the item is cueable, otherwise from
// the start. Then brings the first cue editor page offered for the item to the front.
void TEditPlaylistItemForm::StartPlayback()
{
    const TRef<ISourceControl> player = EnsureSourceControl();
    if (fClonedItem->IsCueable() && fEndMon)
        player->EndMon(cEndMonSeconds);
    else
        player->Play();
    for (int index = 0; index < fPages.size(); ++index)
        if (dynamic_cast<TCueEditorEditPlaylistItemPageForm*>(fPages.at(index)) && fPageControl->isTabVisible(index)) {
            fPageControl->setCurrentIndex(index);
            break;
        }
}

void TEditPlaylistItemForm::PlayPause()
{
    // Pausing needs an existing player and never creates one; only starting does.
    if (IsPlayingOrFading(fSourceControl.Get())) {
        fSourceControl->Pause();
        return;
    }
    EnsureSourceControl()->Play();
}

void TEditPlaylistItemForm::EndMon()
{
    if (!fClonedItem || !fClonedItem->IsCueable())
        return;
    EnsureSourceControl()->EndMon(cEndMonSeconds);
}

// Jumps to the slider's position and plays from there, even if the player was paused. With a
// duration of 200, the value 333 gives 66.6 and is cut to 66, and 1001 counts as 1000 and gives
// 200. Without a cueable player the slider has no effect.
void TEditPlaylistItemForm::SeekSlider(int iValue)
{
    if (!fSourceControl || !fSourceControl->IsCueable())
        return;
    const double duration = fSourceControl->GetDuration();
    fSourceControl->SetPosition(std::trunc(duration * std::min(iValue, 1000) / 1000.0));
    fSourceControl->Play();
}

void TEditPlaylistItemForm::UpdatePlaybackControls()
{
    const bool playing = IsPlayingOrFading(fSourceControl.Get());
    fPlayPauseButton->setText(playing ? Translated("PAUSE") : Translated("PLAY"));
    fPlayPauseButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    fEndMonButton->setEnabled(fClonedItem && fClonedItem->IsCueable());
    const bool cueable = fSourceControl && fSourceControl->IsCueable();
    fPositionSlider->setEnabled(cueable);
    const double duration = cueable ? fSourceControl->GetDuration() : 0.0;
    // Without a player the slider returns to 0. With one it moves only if the duration is above
    // zero, which also avoids a division by zero: position 50 of 200 gives 250. fDontSeek keeps
    // both moves from being taken for a user's seek.
    if (!fSourceControl) {
        fDontSeek = true;
        fPositionSlider->setValue(0);
        fDontSeek = false;
    } else if (duration > 0.0) {
        fDontSeek = true;
        fPositionSlider->setValue(int(std::ceil(fSourceControl->GetPosition() / duration * 1000.0)));
        fDontSeek = false;
    }
}

// Returns true for every command it knows, even if the command had no effect because the dialog is
// read-only or the export is not available. Only an unknown text gives false. The comparison is
// exact, including upper case.
bool TEditPlaylistItemForm::ExecuteCommand(const QString& iCommand)
{
    if (iCommand == QLatin1String("EXTRAPFL CLOSE")) {
        Cancel();
    } else if (iCommand == QLatin1String("EXTRAPFL SAVE")) {
        if (!fReadOnly)
            OK();
    } else if (iCommand == QLatin1String("EXTRAPFL SAVE TAG")) {
        // Enabled reflects the item and visible the user's right, so a remote command can do no
        // more than the menu.
        if (fExportTagAction->isEnabled() && fExportTagAction->isVisible())
            ExportToFileTag();
    } else if (iCommand == QLatin1String("EXTRAPFL SAVE KMD")) {
        if (fExportKMDAction->isEnabled() && fExportKMDAction->isVisible())
            ExportToKMD();
    } else if (iCommand == QLatin1String("EXTRAPFL SAVE DATABASE")) {
        if (fExportDatabaseAction->isEnabled() && fExportDatabaseAction->isVisible())
            ExportToDatabase();
    } else {
        return false;
    }
    return true;
}

void TEditPlaylistItemForm::DoProcessMessage(const TMessageRec& iMessage)
{
    TBaseInstanceForm::DoProcessMessage(iMessage);
    // Commands are guarded like button clicks, since no caller up the message path would show the
    // error.
    if (iMessage.MessageType == MSG_EXECUTE && !iMessage.Data.isEmpty()) {
        const QString command = iMessage.Data.value(0).toString();
        RunGuarded([this, &command] { ExecuteCommand(command); });
        return;
    }
    // Only changes of the clone matter here; a change of the original item has another sender and
    // is ignored. A message without data gives the details 0.
    if (iMessage.MessageType == MSG_PLAYLISTITEM_CHANGE && fClonedItem &&
        iMessage.Sender == fClonedItem->GetObjectID()) {
        UpdateCaption();
        const quint32 details = iMessage.Data.value(0).toUInt();
        for (TBaseEditPlaylistItemPageForm* page : std::as_const(fPages))
            if (page->Item())
                page->ItemChange(details);
        return;
    }
    // Any message from the player leads to a refresh, so its state shows without waiting for the
    // timer.
    if (fSourceControl && iMessage.Sender == fSourceControl->GetObjectID())
        UpdatePlaybackControls();
}

void TEditPlaylistItemForm::keyPressEvent(QKeyEvent* iEvent)
{
    const QString text = iEvent->text();
    // Keys that produce exactly one character go to the page in front; arrow and function keys,
    // which have no text, do not.
    if (TBaseEditPlaylistItemPageForm* page = ActivePage(); page && text.size() == 1 && !text.at(0).isNull()) {
        RunGuarded([page, &text] { page->KeyPressReceived(text.at(0)); });
        // The space bar ends here, so the dialog does not handle it a second time. Other
        // characters go on to the base class, which keeps Enter and Escape working.
        if (text.at(0) == u' ')
            return;
    }
    TBaseInstanceForm::keyPressEvent(iEvent);
}

void TEditPlaylistItemForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // Later shows, such as after hiding, must not throw the user back to the first tab.
    if (!fFirstShow)
        return;
    fFirstShow = false;
    if (fActivePage >= 0 && fActivePage < fPageControl->count())
        fPageControl->setCurrentIndex(fActivePage);
    if (TBaseEditPlaylistItemPageForm* page = ActivePage())
        page->SetDefaultFocus();
}

void TEditPlaylistItemForm::CloseNow()
{
    // Out of the list at once, so the next request sees it gone; a modal
    // dialog leaves its loop first and is freed from the event loop.
    OpenDialogList().removeAll(this);
    close();
}

// Opens a non-modal dialog that starts playing at once, editable but without the previous and next
// buttons. If the instance allows a single properties dialog, any open one, whatever its item,
// makes the call do nothing.
void TEditPlaylistItemForm::StartExtraPFL(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                          IPlaylistItem* iItem, bool iEndMon)
{
    const bool single = iInstance && iInstance->GetOptions().Contains(goSinglePropertiesDialog);
    if (single && !OpenDialogList().isEmpty())
        return;
    auto* dialog = new TEditPlaylistItemForm(iOwner, iInstance, iContext, iItem, omPlayback, iEndMon, false, false);
    dialog->setModal(false);
    dialog->show();
}

// Finds the dialog by the original item, as its clone is known only inside. Dialogs opened for
// ordinary editing are in the list too and are closed as well.
void TEditPlaylistItemForm::StopExtraPFL(IPlaylistItem* iItem)
{
    for (TEditPlaylistItemForm* dialog : std::as_const(OpenDialogList()))
        if (dialog->fItem.Get() == iItem) {
            dialog->CloseNow();
            // Leaves the loop at once, because CloseNow has just removed an entry from the list
            // being walked.
            return;
        }
}

void TEditPlaylistItemForm::ToggleExtraPFL(QWidget* iOwner, IInstanceData* iInstance, IInterface* iContext,
                                           IPlaylistItem* iItem, bool iEndMon)
{
    for (TEditPlaylistItemForm* dialog : std::as_const(OpenDialogList()))
        if (dialog->fItem.Get() == iItem) {
            dialog->CloseNow();
            return;
        }
    // Reached only when no dialog shows the item. Starting may still do nothing if another item's
    // dialog is open and only one is allowed.
    StartExtraPFL(iOwner, iInstance, iContext, iItem, iEndMon);
}
