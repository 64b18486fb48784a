/*
 * Runs the cartwall window: the pages of a shared cartwall control appear as tabs above one view
 * of the active page, with a toolbar and menus around them. User actions mostly go to the control
 * rather than to the widgets; messages then arrive in DoProcessMessage, and UpdatePageForm brings
 * the view, tabs and toolbar in line with the control's state. While UpdateTabs refills the tab
 * bar, fDontUpdate keeps the bar's own signals from being taken for user choices. Closing a page
 * and loading or saving a preset first go through ConfirmClosePage, so modified pages can be
 * saved.
 */
#include "GUI/Cartwall/CartwallForm.h"

#include "Cartwall/CartPlayerControlIntf.h"
#include "Cartwall/CartwallControlIntf.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Cartwall/CartwallPageItemIntf.h"
#include "Classes/Config/ConfigStringList.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/CommandFilePath.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Cartwall/CartwallPageForm.h"
#include "GUI/Cartwall/CartwallTabBar.h"
#include "GUI/Cartwall/CartwallSkin.h"
#include "GUI/Cartwall/CartwallToolbar.h"
#include "GUI/Cartwall/EditCartwallPageForm.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/Controls/ALButton.h"
#include "GUI/Skins/ButtonSkin.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Skins/SkinPalette.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "GUI/Tools/SelectItemForm.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/SourceControlIntf.h"
#include "Remotes/Core/RemoteControllerIntf.h"

#include <QActionGroup>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QPainter>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TCartwallForm, [](TClassInfoBuilder<TCartwallForm>&) {})

namespace {

const QString cGUICategory = QStringLiteral("gui");
// Names two different places: the section of the "gui" configuration that holds the window's
// settings, and the skin section that LoadSkin reads.
const QString cCartwallSection = QStringLiteral("Cartwall");
// Loading and saving the default preset both join this name to the instance's configuration
// folder, so the two must keep using the same constant.
const QString cDefaultPreset = QStringLiteral("default.kcpx");
const QString cPageFilter = QStringLiteral("Cartwall Page (*.kcp);;All Files (*)");
// Opening accepts two file types, *.kcp and *.kvc, while cPageFilter, used for saving, offers
// *.kcp but not *.kvc.
const QString cOpenPageFilter =
    QStringLiteral("All supported files (*.kcp *.kvc);;Cartwall Page (*.kcp);;Cart Set (*.kvc);;All Files (*)");
const QString cPresetFilter = QStringLiteral("Cartwall Preset (*.kcpx);;All Files (*)");

// Strips the folder and the last suffix: "/carts/news.morning.kcp" gives "news.morning". An empty
// file name gives an empty string, which UpdateTabs relies on to detect a page without a name.
QString BaseName(const QString& iFilename) { return QFileInfo(iFilename).completeBaseName(); }

bool IsPlayingOrFading(TPlayerState iState) { return iState == psPlaying || iState == psFading; }

// The tab image of a page with a playing cart.
QIcon PlayingIcon()
{
    QPixmap pixmap(10, 10);
    // A new pixmap has undefined contents, so it is cleared before the circle is drawn. The 8 by 8
    // circle starts at 1,1 and leaves one transparent pixel on each side of the 10 by 10 image.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(220, 30, 30));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(1, 1, 8, 8);
    return QIcon(pixmap);
}

} // namespace

// Builds the widgets from top to bottom (toolbar, tabs, page host), then the menus, and then reads
// the options and configuration. The first UpdatePageForm comes last because it uses the skin, the
// tab bar, the toolbar and the waveform display.
TCartwallForm::TCartwallForm(QWidget* iOwner, bool iStandalone, TRef<ICartwallControl> iCartwallControl,
                             IInterface* iContext, IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fStandalone(iStandalone)
    , fCartwallControl(std::move(iCartwallControl))
{
    setWindowTitle(tr("Cartwall"));
    // Qt::Widget clears the window type, so a form with an owner is embedded in it as a child. A
    // standalone form, or one without an owner, keeps the flags it got from the base class.
    if (!fStandalone && iOwner)
        setWindowFlags(Qt::Widget);
    // Page forms receive this skin as a plain pointer, so it has to exist before the first page
    // form and outlive the last one.
    fSkin = std::make_unique<TCartwallSkin>(iInstance);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    fToolbarPanel = new QWidget(this);
    fToolbarPanel->setObjectName(QStringLiteral("pnlToolbar"));
    fToolbarPanel->resize(fToolbarPanel->width(), 40);
    layout->addWidget(fToolbarPanel);
    fToolbar = std::make_unique<TCartwallToolbar>(fToolbarPanel, SkinManager());
    fToolbar->SetOnButtonClick(
        [this](TCartwallToolbarButtons iButton, Qt::KeyboardModifiers iShift) { HandleToolbarButtonClick(iButton, iShift); });

    fTabPanel = new QWidget(this);
    fTabPanel->setObjectName(QStringLiteral("stPages"));
    auto* tabLayout = new QHBoxLayout(fTabPanel);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->setSpacing(2);
    fTabs = new TCartwallTabBar(fTabPanel);
    fTabs->setTabsClosable(true);
    fTabs->setMovable(true);
    fTabs->setExpanding(false);
    fTabs->setDocumentMode(true);
    tabLayout->addWidget(fTabs, 1);
    fAddPageButton = new QToolButton(fTabPanel);
    fAddPageButton->setText(QStringLiteral("+"));
    fAddPageButton->setToolTip(tr("New Page"));
    tabLayout->addWidget(fAddPageButton);
    layout->addWidget(fTabPanel);
    // Empty container for the page view: UpdatePageForm puts the active page's form into this
    // layout and removes it by destroying the form. The stretch of 1 gives the host the height
    // that the toolbar and tabs leave over.
    fPageHost = new QWidget(this);
    fPageHost->setObjectName(QStringLiteral("pnlPage"));
    auto* hostLayout = new QVBoxLayout(fPageHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fPageHost, 1);
    // The tab bar is not touched here. The new tab appears when a message about the control's
    // pages leads to UpdatePageForm.
    connect(fAddPageButton, &QToolButton::clicked, this, [this] { fCartwallControl->AddPage(true); });
    connect(fTabs, &QTabBar::tabCloseRequested, this, [this](int iIndex) { ClosePage(iIndex); });
    // The tab bar has already moved its tab when this signal comes, so the control is asked to
    // bring its page order in line. Moves signalled during UpdateTabs are ignored.
    connect(fTabs, &QTabBar::tabMoved, this, [this](int iFrom, int iTo) {
        if (fDontUpdate)
            return;
        try {
            fCartwallControl->MovePage(iFrom, iTo);
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    });
    // Shared by two signals that can both fire for one click; once the control has taken the new
    // index, the second call finds it equal to the active one and returns. Index -1 comes from a
    // bar without tabs or a click beside them.
    const auto choosePage = [this](int iIndex) {
        if (fDontUpdate || iIndex < 0 || iIndex == fCartwallControl->GetActivePageIndex())
            return;
        try {
            fCartwallControl->SetActivePageIndex(iIndex);
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    };
    connect(fTabs, &QTabBar::currentChanged, this, choosePage);
    // Without an active page the current tab is no choice yet: a click on it is.
    connect(fTabs, &QTabBar::tabBarClicked, this, choosePage);

    // The menus.
    fPopup = new QMenu(this);
    fOpenAudioFilesAction = fPopup->addAction(tr("Open audio files..."), this, [this] { OpenAudioFiles(); });
    fPopup->addSeparator();
    fRenameAction = fPopup->addAction(tr("Rename Page"), this, [this] { RenamePage(); });
    fPageSettingsAction = fPopup->addAction(tr("Page Settings..."), this, [this] { PageSettings(); });
    fPopup->addSeparator();
    fNumberingMenu = fPopup->addMenu(tr("Numbering"));
    fOptionsMenu = fPopup->addMenu(tr("Options"));
    // The position is taken before the menu opens because the pointer will have moved to a menu
    // entry, and then through a file dialog, by the time OpenAudioFiles needs it as the drop
    // point. Rebuilding here also makes the check marks show the control's current settings.
    connect(fPopup, &QMenu::aboutToShow, this, [this] {
        fLastMouseScreenPos = QCursor::pos();
        BuildContextMenu();
    });
    fFavoritesMenu = new QMenu(this);
    fOpenMenu = new QMenu(this);
    fOpenMenu->addAction(tr("Open Page..."), this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Open Page"), GetDefaultDirectory(Instance()->GetConfig(), ddCartwallPages), cOpenPageFilter);
        if (!file.isEmpty())
            OpenPage(file);
    });
    // The questions about modified pages come before the file dialog. Cancel on one of them, or a
    // cancelled save, ends the action with the page list as it was.
    fOpenMenu->addAction(tr("Load Preset..."), this, [this] {
        if (!SaveConfirmation())
            return;
        const QString file = QFileDialog::getOpenFileName(
            this, tr("Load Preset..."), GetDefaultDirectory(Instance()->GetConfig(), ddCartwallPresets), cPresetFilter);
        if (file.isEmpty())
            return;
        try {
            fCartwallControl->LoadPageListFromFile(file);
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    });
    fOpenMenu->addAction(tr("Load Default Preset"), this, [this] {
        if (SaveConfirmation())
            LoadDefaultPreset();
    });
    fSaveMenu = new QMenu(this);
    fSavePageAction = fSaveMenu->addAction(tr("Save Page..."), this, [this] {
        if (fPageForm)
            SavePageAs(fPageForm->Page());
    });
    // Modified pages are offered for saving first, and cancelling there means no preset is
    // written. Answering No to a page's question lets the action go on.
    fSaveMenu->addAction(tr("Save Preset..."), this, [this] {
        if (!SaveConfirmation())
            return;
        QFileDialog dialog(this, tr("Save Preset..."), GetDefaultDirectory(Instance()->GetConfig(), ddCartwallPresets),
                           cPresetFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Added when the user types a name without a suffix: "evening" becomes "evening.kcpx".
        dialog.setDefaultSuffix(QStringLiteral("kcpx"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        try {
            fCartwallControl->SavePageListToFile(dialog.selectedFiles().constFirst());
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    });
    // Two steps can stop this: the questions about modified pages and then the confirmation of the
    // overwrite itself. No file dialog follows, since the target is fixed.
    fSaveMenu->addAction(tr("Save Default Preset"), this, [this] {
        if (!SaveConfirmation())
            return;
        if (AskQuestion(tr("Save current cartwall pages as default preset?"), QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::Yes) != QMessageBox::Yes)
            return;
        try {
            fCartwallControl->SavePageListToFile(QDir(Instance()->GetConfigFolder()).filePath(cDefaultPreset));
        } catch (const Exception& error) {
            ShowError(error.Message());
        }
    });
    // Checked each time the menu opens, because the selected tab can change or disappear between
    // two uses.
    connect(fSaveMenu, &QMenu::aboutToShow, this, [this] { fSavePageAction->setEnabled(fTabs->SelectedIndex() >= 0); });
    fToolbar->SetPopupMenu(ctbMenu, fPopup);
    fToolbar->SetPopupMenu(ctbOpenPage, fOpenMenu);
    fToolbar->SetPopupMenu(ctbSavePage, fSaveMenu);

    // The mode buttons the options hide stay hidden; a skin can hide more.
    const TCartwallOptions options = fCartwallControl->GetOptions();
    fToolbar->SetVisible(ctbOnAir, options.Contains(coOnAirButton));
    fToolbar->SetVisible(ctbPFL, options.Contains(coPFLButton));

    // One key per waveform option: "Waveform" + the option's key.
    RegisterGUIEnumerationTables();
    // Defaults for options without a configuration key, and the complete set when there is no
    // configuration. An option outside this set starts as off.
    fWaveformOptions = TWaveformOptions{woVisible, woCurrentPositionLine, woCurrentPositionColor, woCueData,
                                        woMouseNavigation};
    if (IConfiguration* config = iInstance ? iInstance->GetConfig() : nullptr) {
        // Starts empty and collects the options that read as on, so a key set to off also removes
        // an option that is on by default. An absent key falls back to fWaveformOptions: woVisible
        // stays on, an option not listed there stays off.
        TWaveformOptions read;
        for (int i = 0; i < EnumTypeInfo<TWaveformOption>().Count(); ++i) {
            const auto option = static_cast<TWaveformOption>(i);
            if (config->ReadOnOff(cGUICategory, cCartwallSection,
                                  QStringLiteral("Waveform") + TEnum<TWaveformOption>::ToKey(option),
                                  fWaveformOptions.Contains(option)))
                read.Include(option);
        }
        fWaveformOptions = read;
        fFavoritesMaxDropdown =
            config->ReadInteger(cGUICategory, cCartwallSection, QStringLiteral("FavoritesMaxDropdown"), 15);
    }
    fToolbar->SetVisible(ctbWaveform, fWaveformOptions.Contains(woVisible));
    // The waveform of the cart that started last fills its toolbar panel.
    if (QWidget* panel = fToolbar->GetButtonPanel(ctbWaveform)) {
        fWaveformDisplay = new TWaveformDisplay(panel, iInstance);
        auto* waveformLayout = new QVBoxLayout(panel);
        waveformLayout->setContentsMargins(0, 0, 0, 0);
        waveformLayout->addWidget(fWaveformDisplay);
        fWaveformDisplay->SetOptions(fWaveformOptions);
        // Asks for the source on each call instead of keeping it, because UpdateCurrentItem can
        // replace or clear fCurrentPlayerControl at any time. Without a player, without a source,
        // or with one that is not cueable, the position is 0.0.
        fWaveformDisplay->OnGetPosition = [this](QObject*) {
            const TRef<ISourceControl> source =
                fCurrentPlayerControl ? fCurrentPlayerControl->GetCurrentSourceControl() : TRef<ISourceControl>();
            return source && source->IsCueable() ? source->GetPosition() : 0.0;
        };
        // Clicking in the waveform moves playback under the same conditions under which
        // OnGetPosition reports a position; otherwise the click has no effect.
        fWaveformDisplay->OnSetPosition = [this](QObject*, double iPosition) {
            const TRef<ISourceControl> source =
                fCurrentPlayerControl ? fCurrentPlayerControl->GetCurrentSourceControl() : TRef<ISourceControl>();
            if (source && source->IsCueable())
                source->SetPosition(iPosition);
        };
    }
    LoadFavorites();
    fToolbar->SetVisible(ctbFavorites, !fFavorites.isEmpty());

    // From here on, changes of the control reach DoProcessMessage. Without a message queue the
    // window still works but does not follow changes made elsewhere.
    if (TMessageQueue* queue = MessageQueue()) {
        if (iInstance && iInstance->GetRemoteController())
            if (const TRef<IObservable> remotes = Query<IObservable>(iInstance->GetRemoteController()))
                queue->BeginObserve(remotes.Get());
        if (const TRef<IObservable> control = Query<IObservable>(fCartwallControl))
            queue->BeginObserve(control.Get());
    }
    UpdatePageForm();
    UpdateCurrentItem();
}

// The body runs before the members are destroyed, so the page form goes while the skin and the
// control it was given still exist. The drop target goes first, so its handlers cannot reach a
// form that is being taken down.
TCartwallForm::~TCartwallForm()
{
    fDropTarget.reset();
    fPageForm.reset();
}

// Accepts any index and gives an empty reference for one outside 0 to count - 1, such as the -1 of
// a tab bar without a selection. Callers test the result instead of the index.
TRef<ICartwallPageControl> TCartwallForm::PageAt(int iIndex) const
{
    const TRef<ICartwallPageControlList> pages = fCartwallControl->GetPages();
    if (iIndex < 0 || iIndex >= pages->GetCount())
        return {};
    return pages->GetItem(iIndex);
}

// The log gets every message. The box appears only while the window is visible, so a failure in a
// hidden window does not open a modal dialog.
void TCartwallForm::ShowError(const QString& iMessage)
{
    qWarning("Cartwall: %s", qUtf8Printable(iMessage));
    if (isVisible())
        QMessageBox::warning(this, windowTitle(), iMessage);
}

// ---- questions (tests answer them) ----

QMessageBox::StandardButton TCartwallForm::AskQuestion(const QString& iText, QMessageBox::StandardButtons iButtons,
                                                       QMessageBox::StandardButton iDefault)
{
    QMessageBox box(QMessageBox::Question, tr("Confirmation"), iText, iButtons, this);
    box.setDefaultButton(iDefault);
    // Keeps the question above other windows, as it blocks the action until it is answered.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return QMessageBox::StandardButton(box.exec());
}

// An empty result means that the user cancelled, and SavePageAs treats it so. The default suffix
// turns a typed "jingles" into "jingles.kcp".
QString TCartwallForm::ChooseSavePageFile(const QString& iFolder, const QString& iProposed)
{
    QFileDialog dialog(this, tr("Save Cartwall Page"), iFolder, cPageFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("kcp"));
    if (!iProposed.isEmpty())
        dialog.selectFile(iProposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// Returns a position in iNames, or -1 when the dialog is cancelled. The caller uses the number as
// an index into fFavorites, so iNames has to be in the same order.
int TCartwallForm::ChooseFavorite(const QStringList& iNames)
{
    int index = -1;
    if (!SelectSingleItem(tr("Open..."), iNames, index, 0, this))
        return -1;
    return index;
}

// ---- pages ----

void TCartwallForm::LoadDefaultPreset()
{
    // A missing default preset is a normal state and not an error: the pages are left alone and
    // nothing is reported.
    const QString file = QDir(Instance()->GetConfigFolder()).filePath(cDefaultPreset);
    if (!QFileInfo(file).isFile())
        return;
    try {
        fCartwallControl->LoadPageListFromFile(file);
    } catch (const Exception& error) {
        ShowError(error.Message());
    }
}

// Returns true when the caller may go on. The pages are asked in order and the first refusal ends
// the loop; pages saved before that stay saved. Passing false leaves out the "Close page?"
// question, since no single page is being closed here.
bool TCartwallForm::SaveConfirmation()
{
    const int count = fCartwallControl->GetPages()->GetCount();
    for (int i = 0; i < count; ++i)
        if (!ConfirmClosePage(i, false))
            return false;
    return true;
}

// A file that is already open is brought to the front instead of being loaded twice. The
// comparison is an exact one of the file names, so two spellings of one path count as different
// files.
void TCartwallForm::OpenPage(const QString& iFilename)
{
    const TRef<ICartwallPageControlList> pages = fCartwallControl->GetPages();
    for (int i = 0; i < pages->GetCount(); ++i)
        if (pages->GetItem(i)->GetFilename() == iFilename) {
            fCartwallControl->SetActivePageIndex(i);
            return;
        }
    try {
        // The page is added first because loading is an operation of a page: AddPage returns the
        // new one and the file is read into it.
        fCartwallControl->AddPage(true)->LoadFromFile(iFilename);
    } catch (const Exception& error) {
        ShowError(error.Message());
    }
}

// Returns true only if the page was deleted. A page with active items is refused without a
// question, matching the disabled close button in UpdateToolbar; the check is needed here as well
// because the tab's own close button does not go through the toolbar.
bool TCartwallForm::ClosePage(int iIndex)
{
    const TRef<ICartwallPageControl> page = PageAt(iIndex);
    if (!page || page->GetActiveItemCount() > 0)
        return false;
    if (!ConfirmClosePage(iIndex, true))
        return false;
    try {
        fCartwallControl->DeletePage(iIndex);
    } catch (const Exception& error) {
        ShowError(error.Message());
        return false;
    }
    return true;
}

// Tells whether the action on this page may go on; true also for an index without a page. With
// coSaveConfirmation off nothing is asked, whatever coPageCloseConfirmation says. With it on, a
// modified page brings the save question, and an unmodified page that has items brings the close
// question if iAskClose and coPageCloseConfirmation are both set.
bool TCartwallForm::ConfirmClosePage(int iIndex, bool iAskClose)
{
    const TRef<ICartwallPageControl> page = PageAt(iIndex);
    if (!page || !fCartwallControl->GetOptions().Contains(coSaveConfirmation))
        return true;
    if (!page->GetModified()) {
        if (iAskClose && page->GetItems()->GetCount() > 0 &&
            fCartwallControl->GetOptions().Contains(coPageCloseConfirmation))
            return AskQuestion(tr("Close page?"), QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
                   QMessageBox::Yes;
        return true;
    }
    const QString filename = page->GetFilename();
    const QString question = filename.isEmpty() ? tr("Cartwall page has been modified. Save it?")
                                                : tr("Save changes to %1?").arg(filename);
    // Yes goes on only if the save succeeds, so cancelling the file dialog or a write error keeps
    // the page. No goes on without saving. Cancel, or closing the box, stops the action.
    switch (AskQuestion(question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return SavePageAs(page.Get());
    case QMessageBox::No:
        return true;
    default:
        return false;
    }
}

// Asks for a file even when the page already has one, with that name proposed; a page without a
// file proposes its caption. False covers a null page, a cancelled dialog and a failed save alike,
// and only the failure is reported.
bool TCartwallForm::SavePageAs(ICartwallPageControl* iPage)
{
    if (!iPage)
        return false;
    const QString proposed = !iPage->GetFilename().isEmpty() ? iPage->GetFilename() : iPage->GetCaption();
    const QString file = ChooseSavePageFile(GetDefaultDirectory(Instance()->GetConfig(), ddCartwallPages), proposed);
    if (file.isEmpty())
        return false;
    try {
        iPage->SaveToFile(file);
    } catch (const Exception& error) {
        ShowError(error.Message());
        return false;
    }
    return true;
}

// Derives the height from the number of grid rows and the tab font, leaving the width alone. With
// 5 rows and an 8 point font this gives 96 * 5 + 63 + 8 = 551.
void TCartwallForm::ResizeVertically()
{
    const int height = 96 * fCartwallControl->GetGridHeight() + 63 + fTabs->font().pointSize();
    resize(width(), height);
}

// The mode belongs to the window, not to a page: it is kept here so that UpdatePageForm can hand
// it to the form of the next active page. It works without a page form too.
void TCartwallForm::SetDesignMode(bool iValue)
{
    fDesignMode = iValue;
    if (fPageForm)
        fPageForm->SetDesignMode(iValue);
    UpdateToolbar();
}

// ---- views ----

void TCartwallForm::UpdatePageForm()
{
    const TRef<ICartwallPageControl> active = fCartwallControl->GetActivePage();
    // The form is tied to one page, so a change of the active page replaces it. For the same page
    // it is kept, along with its selection, which matters because this method runs on many
    // messages.
    if (fPageForm && fPageForm->Page() != active.Get())
        fPageForm.reset();
    // With no active page the host stays empty and fPageForm stays null, a state the other methods
    // have to allow for.
    if (active && !fPageForm) {
        fPageForm = std::make_unique<TCartwallPageForm>(fPageHost, fSkin.get(), active, fCartwallControl, Context(),
                                                        Instance());
        fPageHost->layout()->addWidget(fPageForm.get());
        fPageForm->SetDesignMode(fDesignMode);
        // The page form reports back through these handlers. The toggle goes through SetDesignMode
        // so that the form, the stored mode and the toolbar change together.
        fPageForm->OnToggleDesignMode = [this](TCartwallPageForm*) { SetDesignMode(!fDesignMode); };
        fPageForm->OnSelectionChange = [this](TCartwallPageForm*) { UpdateToolbar(); };
        // A dropped page item is opened as a page of its own instead of becoming a cart, by the
        // same route as in AddDroppedItems.
        fPageForm->OnCartwallPageItemDropped = [this](TCartwallPageForm*, IPlaylistItem* iItem) {
            if (const TRef<ICartwallPagePlaylistItem> page = Query<ICartwallPagePlaylistItem>(iItem))
                OpenDroppedPage(page->GetFilename());
        };
        fPageForm->show();
    }
    UpdateTabs();
    UpdateToolbar();
}

// Makes the bar match the control's page list. Tabs are added or removed at the end and then
// refilled by index, so inserting, deleting or moving a page needs no case of its own.
void TCartwallForm::UpdateTabs()
{
    // Removing, adding and selecting tabs makes the bar emit currentChanged. Without this flag
    // those signals would set the control's active page in the middle of the refresh.
    fDontUpdate = true;
    {
        const TRef<ICartwallPageControlList> pages = fCartwallControl->GetPages();
        const int count = pages->GetCount();
        while (fTabs->count() > count)
            fTabs->removeTab(fTabs->count() - 1);
        while (fTabs->count() < count)
            fTabs->addTab(QString());
        for (int i = 0; i < count; ++i) {
            const TRef<ICartwallPageControl> page = pages->GetItem(i);
            QString caption = page->GetCaption();
            // A page without a caption is shown under its file name: "/carts/news.kcp" appears as
            // "news", and as "*news" once modified. A page with neither appears as "(Untitled)"
            // and gets no asterisk.
            if (caption.isEmpty())
                caption = BaseName(page->GetFilename());
            const bool named = !caption.isEmpty();
            if (!named)
                caption = tr("(Untitled)");
            else if (page->GetModified())
                caption.prepend(QLatin1Char('*'));
            fTabs->setTabText(i, caption);
            const int image = page->GetActiveItemCount() > 0 ? 1 : 0;
            // Kept as tab data in addition to the icon, so that TabImage can tell the state
            // without comparing icons.
            fTabs->setTabData(i, image);
            fTabs->setTabIcon(i, image == 1 ? PlayingIcon() : QIcon());
        }
        fTabs->SetSelectedIndex(fCartwallControl->GetActivePageIndex());
    }
    fDontUpdate = false;
    UpdateCurrentItem();
}

// Gives 1 for a page with active items and 0 otherwise. An index without a tab also gives 0, as
// its data is an invalid variant.
int TCartwallForm::TabImage(int iIndex) const { return fTabs->tabData(iIndex).toInt(); }

void TCartwallForm::UpdateToolbar()
{
    // In VT mode the ON button is lit, labelled "VT" and disabled, and PFL is disabled too, so the
    // mode cannot be left from the toolbar. HandleToolbarButtonClick leaves that mode alone as
    // well.
    const TCartwallOnAirMode mode = fCartwallControl->GetOnAirMode();
    fToolbar->SetActive(ctbOnAir, mode == oamOnAir || mode == oamVT);
    fToolbar->SetCaption(ctbOnAir, mode == oamVT ? tr("VT") : tr("ON"));
    fToolbar->SetActive(ctbPFL, mode == oamPFL);
    fToolbar->SetEnabled(ctbOnAir, mode != oamVT);
    fToolbar->SetEnabled(ctbPFL, mode != oamVT);
    const TRef<ICartwallPageControl> page = fCartwallControl->GetActivePage();
    fToolbar->SetEnabled(ctbClosePage, page && page->GetActiveItemCount() == 0);
    fToolbar->SetActive(ctbDesignMode, fDesignMode);
    fToolbar->SetVisible(ctbColor, fDesignMode);
    TCartwallItemInfo* selected = fPageForm ? fPageForm->GetSelected() : nullptr;
    fToolbar->SetEnabled(ctbColor, selected != nullptr);
    // clNone stands for "no colour of its own" throughout this block. The button takes the
    // selected cart's colour if there is one; no selection, an item that is not audio, an empty
    // cart or a cart without a colour all end at the button face colour.
    TColorConfig color{TColor(clNone)};
    if (selected)
        if (const TRef<IAudioCartwallItem> item = Query<IAudioCartwallItem>(selected->Item()))
            if (const TRef<IPlaylistItem> playlistItem = item->GetPlaylistItem())
                if (playlistItem->GetColor() != clNone)
                    color = TColorConfig(playlistItem->GetColor());
    if (color.FixedColor == clNone)
        color = TColorConfig(syscolBtnFace);
    // The colour is written straight into the button's skin, for both states. Loading a skin can
    // overwrite it, so LoadSkin calls UpdateToolbar again at its end.
    TALButtonSkin& colorSkin = fToolbar->GetSkin(ctbColor);
    colorSkin.GetStateConfig(bsInactive).Color = color;
    colorSkin.GetStateConfig(bsActive).Color = color;
    fToolbar->SetActive(ctbColor, false);
    // Next needs ON or PFL mode and an active page with a sequence, either running (a current
    // item) or ready to go (a next item).
    fToolbar->SetEnabled(ctbNext, page && (mode == oamOnAir || mode == oamPFL) &&
                                      (page->GetCurrentInSequence() || page->GetNextInSequence()));
}

void TCartwallForm::UpdateCurrentItem()
{
    // Cleared first, so that the waveform handlers do not go on using the player of a cart that is
    // no longer current.
    fCurrentItem = nullptr;
    fCurrentPlayerControl = nullptr;
    const TRef<ICartwallPageControlList> pages = fCartwallControl->GetPages();
    qint64 currentStart = 0;
    TRef<ICartwallPageControl> currentPage;
    for (int i = 0; i < pages->GetCount(); ++i) {
        const TRef<ICartwallPageControl> page = pages->GetItem(i);
        TRef<ICartwallItem> item;
        qint64 start = 0;
        page->GetCurrentItemEx(item, start);
        // A page without a current item, or with one that is not an audio cart, contributes
        // nothing to the search.
        const TRef<IAudioCartwallItem> audio = Query<IAudioCartwallItem>(item);
        if (!audio)
            continue;
        if (fCurrentItem && start < currentStart)
            break;
        fCurrentItem = audio;
        currentStart = start;
        currentPage = page;
    }
    // The player is looked up on the page where the item was found, so item and player control
    // belong together. It can still be empty, and the waveform handlers check for that.
    if (fCurrentItem && currentPage)
        fCurrentPlayerControl = currentPage->GetPlayerControlOfItem(fCurrentItem.Get());
    if (fWaveformDisplay) {
        // A null item empties the display when no cart is current.
        fWaveformDisplay->SetItem(fCurrentItem ? fCurrentItem->GetPlaylistItem().Get() : nullptr);
        fWaveformDisplay->update();
    }
}

// ---- favourites ----

void TCartwallForm::LoadFavorites()
{
    // The first call reads the list. Later calls, one for each click on the button, read it again
    // only while coAutoReloadFavorites is set; otherwise the list from the first call stays in
    // use.
    if (fFavoritesLoaded && !fCartwallControl->GetOptions().Contains(coAutoReloadFavorites))
        return;
    fFavoritesLoaded = true;
    fFavorites.clear();
    IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
    if (config) {
        const TRef<IConfigValues> values = config->ReadSectionValues(cGUICategory, QStringLiteral("Cartwall Favorites"));
        for (int i = 0; values && i < values->GetCount(); ++i) {
            const QString entry = values->GetValueFromIndex(i).trimmed();
            if (entry.isEmpty())
                continue;
            const QFileInfo info(entry);
            // An entry that is not a folder is taken as a file without checking that it exists; a
            // missing one shows up as a load error when it is opened.
            if (!info.isDir()) {
                fFavorites.append(entry);
                continue;
            }
            const QDir folder(entry);
            // One pass per pattern puts the *.kcp files of a folder, sorted by name, before its
            // *.kvc files: "b.kcp" comes before "a.kvc".
            for (const QString& pattern : {QStringLiteral("*.kcp"), QStringLiteral("*.kvc")})
                for (const QString& name : folder.entryList({pattern}, QDir::Files, QDir::Name))
                    fFavorites.append(folder.filePath(name));
        }
    }
    BuildFavoritesMenu();
}

// Leaves the menu empty when there are more favourites than it may hold. With a limit of 15, 15
// files fill the menu, while 16 leave it empty and the toolbar button opens the selection dialog
// instead.
void TCartwallForm::BuildFavoritesMenu()
{
    fFavoritesMenu->clear();
    if (fFavorites.size() > fFavoritesMaxDropdown)
        return;
    for (const QString& file : fFavorites)
        fFavoritesMenu->addAction(BaseName(file), this, [this, file] { OpenPage(file); });
}

// ---- toolbar ----

void TCartwallForm::HandleToolbarButtonClick(TCartwallToolbarButtons iButton, Qt::KeyboardModifiers)
{
    // One handler around the whole switch, so that an exception from the control in any branch
    // ends in ShowError and not in Qt's event loop.
    try {
        switch (iButton) {
        case ctbFavorites: {
            LoadFavorites();
            // The same test as in BuildFavoritesMenu. The two must agree, or the button would open
            // an empty menu.
            if (fFavorites.size() > fFavoritesMaxDropdown) {
                QStringList names;
                for (const QString& file : fFavorites)
                    names.append(BaseName(file));
                const int index = ChooseFavorite(names);
                // The names were added in the order of fFavorites, so the chosen position is valid
                // for both lists; -1 means cancelled.
                if (index >= 0 && index < fFavorites.size())
                    OpenPage(fFavorites.at(index));
            } else {
                QWidget* button = fToolbar->GetButton(ctbFavorites);
                // Opens the menu directly below the button: the point at x 0 and y equal to the
                // button's height, turned into screen coordinates.
                fFavoritesMenu->popup(button->mapToGlobal(QPoint(0, button->height())));
            }
            break;
        }
        case ctbNewPage:
            fCartwallControl->AddPage(true);
            break;
        case ctbClosePage:
            ClosePage(fTabs->SelectedIndex());
            break;
        case ctbDesignMode:
            SetDesignMode(!fDesignMode);
            break;
        case ctbColor:
            ChooseColor();
            break;
        case ctbOnAir: {
            // ON switches between on air and off air, and from PFL it goes straight to on air. The
            // VT mode matches neither branch and stays.
            const TCartwallOnAirMode mode = fCartwallControl->GetOnAirMode();
            if (mode == oamOnAir)
                fCartwallControl->SetOnAirMode(oamOffAir);
            else if (mode == oamOffAir || mode == oamPFL)
                fCartwallControl->SetOnAirMode(oamOnAir);
            break;
        }
        case ctbPFL: {
            // The mirror image of the ON button: PFL goes off air, on air and off air go to PFL,
            // and VT stays.
            const TCartwallOnAirMode mode = fCartwallControl->GetOnAirMode();
            if (mode == oamPFL)
                fCartwallControl->SetOnAirMode(oamOffAir);
            else if (mode == oamOnAir || mode == oamOffAir)
                fCartwallControl->SetOnAirMode(oamPFL);
            break;
        }
        case ctbNext:
            if (const TRef<ICartwallPageControl> page = fCartwallControl->GetActivePage())
                page->StartNext();
            break;
        default:
            break;
        }
    } catch (const Exception& error) {
        ShowError(error.Message());
    }
}

// Works on the selected cart's playlist item. Without a selection, with an item that is not audio
// or with an empty cart it returns before a dialog opens.
void TCartwallForm::ChooseColor()
{
    TCartwallItemInfo* selected = fPageForm ? fPageForm->GetSelected() : nullptr;
    const TRef<IAudioCartwallItem> item = selected ? Query<IAudioCartwallItem>(selected->Item()) : nullptr;
    const TRef<IPlaylistItem> playlistItem = item ? item->GetPlaylistItem() : nullptr;
    if (!playlistItem)
        return;
    QColorDialog dialog(this);
    QStringList custom;
    SetDefaultCustomColors(custom);
    // The entries have the form name=hex digits. The part after the first equals sign gets a "$"
    // in front, so "ColorA=00FF00" is parsed as "$00FF00"; text that cannot be parsed gives colour
    // 0.
    for (int i = 0; i < custom.size(); ++i)
        QColorDialog::setCustomColor(i, TColorToQColor(StrToColorDef(QLatin1Char('$') + custom[i].section(QLatin1Char('='), 1), 0)));
    if (playlistItem->GetColor() != clNone)
        dialog.setCurrentColor(TColorToQColor(playlistItem->GetColor()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    playlistItem->SetColor(QColorToTColor(dialog.currentColor()));
    // The colour button shows the selected cart's colour, so it is refreshed at once.
    UpdateToolbar();
}

// ---- context menu ----

QMenu* TCartwallForm::ContextMenu()
{
    // Builds the entries itself, since a caller that inspects the menu without opening it does not
    // trigger aboutToShow. The stored mouse position is not updated on this path.
    BuildContextMenu();
    return fPopup;
}

// Brings the fixed entries up to date and fills the two submenus anew from the control. It is
// called before the popup opens, so the submenus are complete when the user reaches them.
void TCartwallForm::BuildContextMenu()
{
    fRenameAction->setVisible(fPageForm != nullptr);
    fPageSettingsAction->setVisible(fPageForm != nullptr);
    fNumberingMenu->clear();
    // The position in this list is the numbering value itself, in both directions: it decides the
    // check mark and is cast back when chosen. The order has to match TCartwallNumbering.
    static constexpr std::array<const char*, 5> cNumberings = {
        "None", "Left to right", "Left to right (occupied positions only)", "Top to bottom",
        "Top to bottom (occupied positions only)"};
    // An action group is exclusive by default, so one numbering at a time carries the check mark.
    auto* group = new QActionGroup(fNumberingMenu);
    const TCartwallNumbering numbering = fCartwallControl->GetNumbering();
    for (std::size_t i = 0; i < cNumberings.size(); ++i) {
        QAction* action = fNumberingMenu->addAction(tr(cNumberings[i]));
        action->setCheckable(true);
        action->setChecked(std::size_t(numbering) == i);
        group->addAction(action);
        connect(action, &QAction::triggered, this,
                [this, i] { fCartwallControl->SetNumbering(static_cast<TCartwallNumbering>(i)); });
    }
    fOptionsMenu->clear();
    // As with the numberings, the position is the option's value. The texts of the two button
    // options stay in the list although the loop skips them, because removing them would shift
    // every later option.
    static constexpr std::array<const char*, 23> cOptions = {
        "Include in logging", "Always show grid", "Always show cart numbers in grid", "Show ON button in toolbar",
        "Show PFL button in toolbar", "Show artist", "Show ramp", "Show ramp when idle", "Show only nearest ramp",
        "Show icon instead of title when available", "Show peakmeter", "Show volume slider",
        "Flash during EOF warning", "Show save confirmation", "Ask for confirmation when closing pages",
        "Prevent leaving ON mode when players are active", "Prevent leaving PFL mode when players are active",
        "Automatically switch to ON mode when player is started in OFF mode", "Ignore mouse clicks",
        "Allow dragging of items to playlist", "Only one cart per column can be selected",
        "Selection per column is locked while cart is playing", "Auto-reload Favorites"};
    const TCartwallOptions options = fCartwallControl->GetOptions();
    for (std::size_t i = 0; i < cOptions.size(); ++i) {
        const auto option = static_cast<TCartwallOption>(i);
        if (option == coOnAirButton || option == coPFLButton)
            continue;
        QAction* action = fOptionsMenu->addAction(tr(cOptions[i]));
        action->setCheckable(true);
        action->setChecked(options.Contains(option));
        // The option's value travels with the action: because of the skipped options, an action's
        // place in the menu differs from its value.
        action->setData(int(i));
        // The signal is triggered, which a setChecked call does not emit, so filling the menu
        // writes nothing to the control. When it fires, the clicked action has already changed its
        // check mark, and the set is rebuilt from all entries.
        connect(action, &QAction::triggered, this, [this] {
            // The two button options are not listed: they keep their values.
            TCartwallOptions result;
            const TCartwallOptions current = fCartwallControl->GetOptions();
            if (current.Contains(coOnAirButton))
                result.Include(coOnAirButton);
            if (current.Contains(coPFLButton))
                result.Include(coPFLButton);
            for (QAction* entry : fOptionsMenu->actions())
                if (entry->isChecked())
                    result.Include(static_cast<TCartwallOption>(entry->data().toInt()));
            fCartwallControl->SetOptions(result);
        });
    }
}

// Lets the user pick files and treats them like a drop at the place where the context menu was
// opened.
void TCartwallForm::OpenAudioFiles()
{
    QStringList filters;
    if (Instance()->GetFactory())
        if (const TRef<IStrings> extensions = Instance()->GetFactory()->GetAudioFileExtensions())
            for (int i = 0; i < extensions->GetCount(); ++i)
                filters.append(QStringLiteral("*") + extensions->GetItem(i));
    // With the extensions ".wav" and ".mp3" the filter reads "Audio files (*.wav *.mp3);;All Files
    // (*)".
    const QString filter = tr("Audio files") + QStringLiteral(" (") + filters.join(QLatin1Char(' ')) +
                           QStringLiteral(");;") + tr("All Files") + QStringLiteral(" (*)");
    const QStringList files = QFileDialog::getOpenFileNames(
        this, tr("Insert Files"), GetDefaultDirectory(Instance()->GetConfig(), ddInsertFiles), filter);
    if (files.isEmpty())
        return;
    IFactory* factory = Instance()->GetFactory();
    const TRef<IPlaylist> playlist = factory->CreatePlaylist();
    // Files beyond cMaxDroppedCartFiles are cut off before the import, so a huge selection does
    // not cost the import time of each file.
    playlist->InsertFiles(0, files.mid(0, cMaxDroppedCartFiles), factory->GetDefaultImportTasks());
    // With a page open, the stored screen position decides where the carts go. Without one there
    // is no such target, and AddDroppedItems creates a page first.
    if (fPageForm)
        fPageForm->AudioItemsDroppedAt(fLastMouseScreenPos, playlist.Get());
    else
        AddDroppedItems(playlist.Get());
}

void TCartwallForm::RenamePage()
{
    if (!fPageForm)
        return;
    bool ok = false;
    const QString caption = QInputDialog::getText(this, tr("Rename Page"), tr("Page title"), QLineEdit::Normal,
                                                  fPageForm->Page()->GetCaption(), &ok);
    // Tests the dialog's result and not the text: an empty title is accepted, and the tab then
    // falls back to the file name.
    if (ok)
        fPageForm->Page()->SetCaption(caption);
}

void TCartwallForm::PageSettings()
{
    if (!fPageForm)
        return;
    // The dialog gets its own reference to the page, which therefore outlives the page form if
    // that is replaced while the dialog is open.
    TEditCartwallPageForm form(this, TRef<ICartwallPageControl>(fPageForm->Page()), Context(), Instance());
    form.exec();
}

// ---- drops ----

void TCartwallForm::OpenDroppedPage(const QString& iFilename)
{
    // A page file named by a drop is outside input: resolved like the
    // LOAD PAGE command's files, and opened only as a local regular file.
    const QString file = CommandFilePath(Instance(), iFilename);
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        // Names the file as the drop gave it, because the resolved path may be empty at this
        // point.
        ShowError(tr("Cartwall page not found: %1").arg(iFilename));
        return;
    }
    OpenPage(file);
}

// Splits the items in two: page items are opened as pages, the others are collected and placed on
// a new page as carts. Collected items beyond cMaxDroppedCartFiles are left out, while page items
// do not count towards that limit.
void TCartwallForm::AddDroppedItems(IPlaylist* iItems)
{
    if (!iItems)
        return;
    const TRef<IPlaylist> audio = Instance()->GetFactory()->CreatePlaylist();
    for (int i = 0; i < iItems->GetCount(); ++i) {
        const TRef<IPlaylistItem> item = iItems->GetItem(i);
        if (const TRef<ICartwallPagePlaylistItem> page = Query<ICartwallPagePlaylistItem>(item))
            OpenDroppedPage(page->GetFilename());
        else if (audio->GetCount() < cMaxDroppedCartFiles)
            audio->Add(item.Get());
    }
    // A drop that held nothing but page items ends here, so no empty page is added.
    if (audio->GetCount() == 0)
        return;
    fCartwallControl->AddPage(true);
    // Called directly instead of waiting for the control's message, because the next step needs
    // the form of the page just added.
    UpdatePageForm();
    if (fPageForm)
        fPageForm->AudioItemsDroppedAt(fPageForm->ItemsPanel()->mapToGlobal(QPoint(0, 0)), audio.Get());
}

// ---- messages, commands, skin ----

void TCartwallForm::ExecuteCommand(const QString& iCommand)
{
    // The command has to match exactly, including upper case. Other commands are ignored without a
    // report, as the message can carry ones meant for other receivers.
    if (iCommand == QLatin1String("CARTWALL SHOW"))
        show();
    else if (iCommand == QLatin1String("CARTWALL HIDE"))
        hide();
    else if (iCommand == QLatin1String("CARTWALL SHOW/HIDE"))
        setVisible(!isVisible());
}

void TCartwallForm::DoProcessMessage(const TMessageRec& iMessage)
{
    // The base class sees the message first, including the types that the switch below ignores.
    TBaseInstanceForm::DoProcessMessage(iMessage);
    try {
        switch (iMessage.MessageType) {
        // UpdatePageForm covers tabs, toolbar and, through UpdateTabs, the current item with its
        // waveform, so a change on one page refreshes the whole window.
        case MSG_CARTWALLPAGE_CHANGE:
        case MSG_CARTWALLCONTROL_PAGECHANGE:
        case MSG_CARTWALLCONTROL_PLAYERSTATECHANGE:
            UpdatePageForm();
            break;
        case MSG_CARTWALLCONTROL_PAGELISTCHANGE:
        case MSG_CARTWALLCONTROL_ACTIVEPAGECHANGE:
        case MSG_CARTWALLCONTROL_CHANGE:
        case MSG_CARTWALLCONTROL_ONAIRMODECHANGE:
            UpdatePageForm();
            UpdateCurrentItem();
            break;
        case MSG_EXECUTE:
            // value(0) gives an invalid variant for a message without data; its text is empty and
            // matches no command.
            ExecuteCommand(iMessage.Data.value(0).toString());
            break;
        default:
            break;
        }
    } catch (const Exception& error) {
        // Goes to the log without a message box, since messages also arrive when the user has done
        // nothing in this window.
        qWarning("Cartwall window: %s", error.what());
    }
}

// Colours the tab bar and the strip around it. The values may be null, as they are without a skin
// manager; the defaults for the dark or light mode then apply and the height is 0.
void TCartwallForm::LoadTabsSkin(const IConfigValues* iValues)
{
    const bool dark = SkinManager() && SkinManager()->GetMode() == smDark;
    QFont font(QStringLiteral("Tahoma"), 8);
    const TColor tab = dark ? 0x4F4737 : 0xFFFFFF;
    const TColor otherTab = dark ? 0x3B352A : 0xFFFFFF;
    const TColor text = dark ? 0xFFFFFF : 0x000000;
    const TColor border = 0x000000;
    const TColor line = 0x808080;
    const TColor background = dark ? TColor(0x4F4737) : ResolveSystemColor(clSystemColor | syscolBtnFace, smLight);
    const int height = iValues ? iValues->ReadInteger(QStringLiteral("Height"), 0) : 0;
    // Each key keeps its mode's colour when missing or unreadable.
    const auto color = [&](const char* iKey, TColor iDefault) {
        TColor value = iDefault;
        if (iValues && SkinManager())
            value = SkinManager()->GetEffectiveColorFromString(
                iValues->ReadString(QString::fromLatin1(iKey), {}), iDefault);
        return TColorToQColor(value);
    };
    TCartwallTabColors colors;
    colors.TabActive = color("ColorTabActive", tab);
    colors.TabHot = color("ColorTabHot", otherTab);
    colors.TabInActive = color("ColorTabInActive", otherTab);
    colors.TxtActive = color("ColorTxtActive", text);
    colors.TxtHot = color("ColorTxtHot", text);
    colors.TxtInActive = color("ColorTxtInActive", text);
    colors.BrdActive = color("ColorBrdActive", border);
    colors.BrdHot = color("ColorBrdHot", border);
    colors.BrdInActive = color("ColorBrdInActive", border);
    colors.BrdBottom = color("ColorBrdBottom", line);
    colors.Background = color("ColorBackground", background);
    colors.OutActive = color("ColorOutActive", line);
    colors.OutHot = color("ColorOutHot", line);
    colors.OutInActive = color("ColorOutInActive", line);
    fTabs->setFont(font);
    fTabs->SetTabHeight(height);
    fTabs->SetColors(colors);
    // The strip beside the tabs (the add button's place) in the same colours.
    QPalette palette = fTabPanel->palette();
    palette.setColor(QPalette::Window, colors.Background);
    palette.setColor(QPalette::Base, colors.TabActive);
    palette.setColor(QPalette::Button, colors.TabInActive);
    palette.setColor(QPalette::WindowText, colors.TxtActive);
    palette.setColor(QPalette::ButtonText, colors.TxtActive);
    // A child widget does not paint its own background unless told to, so without this the Window
    // colour set above would not show.
    fTabPanel->setAutoFillBackground(true);
    fTabPanel->setPalette(palette);
}

// Works in layers, where the later one wins: built-in defaults, the window's own colours for ON
// and PFL, then the values of the skin. It can run again at any time, because each run starts from
// the defaults.
void TCartwallForm::LoadSkin()
{
    fSkin->LoadDefaults();
    fToolbar->LoadDefaultSkin();
    fToolbar->GetSkin(ctbOnAir).GetStateConfig(bsActive).Color = TColorConfig(pcRed);
    // This state is needed for the VT mode, in which UpdateToolbar makes the ON button active and
    // disabled at once.
    fToolbar->GetSkin(ctbOnAir).GetStateConfig(bsDisabledActive).Color = TColorConfig(pcRed);
    fToolbar->GetSkin(ctbOnAir).GetStateConfig(bsActive).Font.Color = TColorConfig(pcWhite);
    fToolbar->GetSkin(ctbPFL).GetStateConfig(bsActive).Color = TColorConfig(pcYellow);
    // Restores the toolbar in case an earlier skin hid it and the new one does not mention it.
    fToolbarPanel->setVisible(true);
    TRef<IConfigValues> tabs;
    if (ISkinManager* skins = SkinManager()) {
        const TRef<IConfigValues> values = skins->GetSectionValues(cCartwallSection);
        fSkin->LoadSkin(*values);
        fToolbarPanel->setVisible(values->ReadOnOff(QStringLiteral("ToolbarVisible"), true));
        // Collects the section's keys that start with "Tab" and removes that prefix: "TabHeight"
        // becomes "Height" and "TabColorTabActive" becomes "ColorTabActive", the names
        // LoadTabsSkin asks for.
        tabs = MakeRef<TConfigStringList>();
        for (int i = 0; i < values->GetCount(); ++i) {
            const QString name = values->GetName(i);
            if (name.startsWith(QLatin1String("Tab")))
                tabs->WriteString(name.mid(3), values->GetValueFromIndex(i));
        }
        fToolbar->LoadSkin(*skins->GetSectionValues(QStringLiteral("CartwallToolbar")));
    }
    if (fWaveformDisplay) {
        TWaveformSkin& waveformSkin = fWaveformDisplay->Skin();
        waveformSkin.LoadDefaults();
        if (ISkinManager* skins = SkinManager()) {
            // The general waveform section comes first; the Cartwall section's keys with the
            // prefix "Waveform" follow and can override it for this window.
            waveformSkin.LoadSkin(*skins->GetSectionValues(QStringLiteral("Waveform")), QString());
            waveformSkin.LoadSkin(*skins->GetSectionValues(cCartwallSection), QStringLiteral("Waveform"));
        }
    }
    LoadTabsSkin(tabs.Get());
    // Has to come after the skins are loaded, because it puts the selected cart's colour back into
    // the colour button's skin.
    UpdateToolbar();
    if (fPageForm)
        fPageForm->UpdateControls();
}

void TCartwallForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // The drop target is set up once, at the first show. Later shows skip this part and only send
    // the message.
    if (fFirstShow) {
        fFirstShow = false;
        fDropTarget = std::make_unique<TPlaylistDropTarget>(Instance(), this);
        // This handler can refuse a drop but not permit one that was already refused. A drop of
        // more than cMaxDroppedCartFiles files is turned down as a whole instead of being cut.
        fDropTarget->SetOnCanDrop([](QWidget*, const TPlaylistDropInfo& iInfo, bool& ioAccept) {
            ioAccept = ioAccept && iInfo.Files.size() <= cMaxDroppedCartFiles;
        });
        fDropTarget->SetOnDrop([this](QWidget*, const TPlaylistDropInfo& iInfo) {
            if (iInfo.Items)
                AddDroppedItems(iInfo.Items.Get());
        });
        setAcceptDrops(true);
    }
    // Sent at each show and not just the first, with the window's object ID so that a receiver can
    // tell which cartwall it was. hideEvent sends the counterpart.
    SendFormMessageWithData(MSG_CARTWALL_SHOW, {QVariant::fromValue(qint64(GetObjectID()))});
}

void TCartwallForm::hideEvent(QHideEvent* iEvent)
{
    TBaseInstanceForm::hideEvent(iEvent);
    SendFormMessageWithData(MSG_CARTWALL_HIDE, {QVariant::fromValue(qint64(GetObjectID()))});
}
