/*
 * Shows one hour of a station's playlists and lets the user edit it. Previous and Next, the date,
 * the hour controls and the sub-playlist tabs lead to LoadSlot, which has the editor load the
 * hour; ShowSlot then writes the editor's state back into the controls, so a refused change also
 * disappears from the screen. The grid displays the editor's content, and the message queue
 * reports changes of that content back to the editor. fShowing keeps ShowSlot's own writes from
 * starting another load. UpdateActions fits the commands to the user level, the selection and the
 * dialogs the window offers.
 */
#include "DB/GUI/Window/DBPlaylistPage.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Classes/Objects/ModuleList.h"
#include "Classes/Objects/ObservableIntf.h"
#include "Classes/Persistence/AttributeValueFormat.h"
#include "DB/DBAccessIntf.h"
#include "DB/GUI/Forms/InputQueryHistoryForm.h"
#include "DB/GUI/Forms/Playlists/DBPlaylistEditor.h"
#include "DB/GUI/Forms/Playlists/DBTextPlaylistTreeView.h"
#include "DB/GUI/Window/DBImportFilesForm.h"
#include "Foundation/DateTimeFormat.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/UpdateScope.h"
#include "GUI/EditAttributesForm.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "GUI/Tools/PlaylistDialogs.h"
#include "GUI/VTModuleIntf.h"
#include "Playlist/Items/PlaylistItemIntf.h"
#include "Playlist/Playlists/PlaylistIntf.h"
#include "Playout/Forms/ItemEditing/EditPlaylistItemForm.h"
#include "Playout/Forms/ItemEditing/MixEditorForm.h"
#include "modules/VoiceTracking/VTRecorderForm.h"
#include "modules/VoiceTracking/VTTake.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("DBMainForm", iText); }

// One hour as a TDateTime difference, which counts in days: 6 * cHour is 0.25.
constexpr double cHour = 1.0 / 24.0;

// The start of the hour iSlot falls in.
TDateTime HourOf(TDateTime iSlot)
{
    // Example: 14:37 is 14.62 hours into its day, the floor gives 14 and the result is 14:00. The
    // small addend keeps a full hour whose double lies a trace too low from falling into the hour
    // before.
    return TDateTime(std::floor(iSlot.Value() * 24.0 + 1e-9) / 24.0);
}

// A double click on the read-only attribute line opens the editor.
class TAttributesEdit final : public QLineEdit
{
public:
    TAttributesEdit(QWidget* iParent, std::function<void()> iOnDoubleClick)
        : QLineEdit(iParent)
        , fOnDoubleClick(std::move(iOnDoubleClick))
    {
    }

protected:
    void mouseDoubleClickEvent(QMouseEvent* iEvent) override
    {
        // The line edit finishes its own handling first, because the callback may open a modal
        // dialog and return much later.
        QLineEdit::mouseDoubleClickEvent(iEvent);
        fOnDoubleClick();
    }

private:
    std::function<void()> fOnDoubleClick;
};

// A right click on the Mix Editor button opens the mode menu.
class TMixEditorButtonFilter final : public QObject
{
public:
    TMixEditorButtonFilter(QObject* iParent, QMenu* iMenu)
        : QObject(iParent)
        , fMenu(iMenu)
    {
    }

protected:
    bool eventFilter(QObject* iObject, QEvent* iEvent) override
    {
        // The type is checked before the cast, as only mouse events may be read as QMouseEvent.
        if (iEvent->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(iEvent)->button() == Qt::RightButton) {
            fMenu->popup(static_cast<QMouseEvent*>(iEvent)->globalPosition().toPoint());
            // The press ends here, so the button does not react to the right click; other events
            // go on as usual.
            return true;
        }
        return QObject::eventFilter(iObject, iEvent);
    }

private:
    QMenu* fMenu;
};

} // namespace

// The editor exists before any control, since the grid and the queue are given its content.
// ShowSlot comes last because it writes to the date, the hour controls, the tabs and the attribute
// line, all of which must have been created.
TDBPlaylistPage::TDBPlaylistPage(QWidget* iParent, IInstanceData* iInstance, IDBAccess* iAccess,
                                 const QString& iStation, IInterface* iContext)
    : QWidget(iParent)
    , fInstance(iInstance)
    , fAccess(iAccess)
    , fContext(iContext)
    , fEditor(std::make_unique<TDBPlaylistEditor>(iInstance, iAccess, iStation))
{
    fEditor->DialogParent = this;
    fEditor->OnError = [this](const QString& iText) { ShowError(iText); };
    try {
        // Both reads share one try: if the first raises, the second is not made either.
        fSubPlaylists = iAccess->GetSubPlaylists();
        fPlaylistStandardAttributes = iAccess->GetPlaylistStandardAttributes();
    } catch (const Exception& e) {
        // Without them the page shows one playlist per hour and plain values.
        Q_UNUSED(e);
    }

    auto* layout = new QVBoxLayout(this);
    // The toolbar's lambdas use the grid and the panels, which are created further down. They may
    // therefore be bound here, but must not run before the constructor is through.
    BuildToolbar();
    layout->addWidget(fToolbar);

    auto* slot = new QHBoxLayout;
    fDate = new QDateEdit(this);
    fDate->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    fDate->setCalendarPopup(true);
    slot->addWidget(fDate);
    fHourCombo = new QComboBox(this);
    // Filled from 0 to 23, so that the index of an entry is its hour; DateOrHourChanged and
    // ShowSlot rely on it.
    for (int hour = 0; hour < 24; ++hour)
        fHourCombo->addItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')));
    fHourCombo->setMaxVisibleItems(24);
    slot->addWidget(fHourCombo);
    fHour = new QLabel(this);
    slot->addWidget(fHour);
    slot->addStretch(1);
    layout->addLayout(slot);
    // dateChanged also fires when the program sets the date, which is why DateOrHourChanged checks
    // fShowing. The combo's activated reports choices of the user alone.
    connect(fDate, &QDateEdit::dateChanged, this, [this] { DateOrHourChanged(); });
    connect(fHourCombo, &QComboBox::activated, this, [this] { DateOrHourChanged(); });

    fSubPlaylistTabs = new QTabBar(this);
    // The index of a tab is used as the sub-playlist number, so the order of fSubPlaylists must be
    // kept. The tabs are added before the signal is connected, as the first one already changes
    // the current index.
    for (const TDBSubPlaylistInfo& info : std::as_const(fSubPlaylists))
        fSubPlaylistTabs->addTab(info.Name);
    // One playlist per hour needs no tabs.
    fSubPlaylistTabs->setVisible(fSubPlaylists.size() > 1);
    // A refused change puts the tab of the shown sub-playlist back.
    connect(fSubPlaylistTabs, &QTabBar::currentChanged, this, [this](int iIndex) {
        if (!fShowing && iIndex >= 0 && iIndex != fEditor->SubPlaylist())
            SubPlaylistSelected(iIndex);
    });
    layout->addWidget(fSubPlaylistTabs);

    fGrid = new TDBMainTextPlaylistTreeView(this, iAccess, iContext, iInstance);
    fGrid->SetCurrentStation(iStation);
    fGrid->SetPlaylist(fEditor->Content());
    fGrid->OnMixEditorInMode = [this](TDBMainTextPlaylistTreeView*, TMixEditorMode iMode) { OpenMixEditor(iMode); };
    layout->addWidget(fGrid, 1);

    fHourButtonsPanel = new QWidget(this);
    BuildHourButtons(fHourButtonsPanel);
    layout->addWidget(fHourButtonsPanel);

    fAttributesPanel = new QWidget(this);
    auto* attributes = new QHBoxLayout(fAttributesPanel);
    attributes->setContentsMargins(0, 0, 0, 0);
    // The double click obeys the same right as the button: while UpdateActions has the button
    // disabled, it does nothing. The button is created below, but is not read until a click.
    fAttributesEdit = new TAttributesEdit(fAttributesPanel, [this] {
        if (fAttributesButton->isEnabled())
            EditAttributes();
    });
    fAttributesEdit->setReadOnly(true);
    attributes->addWidget(fAttributesEdit, 1);
    fAttributesButton = new QPushButton(Tr("Edit Attributes..."), fAttributesPanel);
    connect(fAttributesButton, &QPushButton::clicked, this, [this] { EditAttributes(); });
    attributes->addWidget(fAttributesButton);
    layout->addWidget(fAttributesPanel);

    fError = new QLabel(this);
    fError->setWordWrap(true);
    fError->hide();
    layout->addWidget(fError);

    // Without a dispatcher there is no queue, and the page does not tell the editor about changes
    // of the content. Both kinds of delivery end in ProcessMessage.
    if (iInstance && iInstance->GetMessageDispatcher()) {
        fQueue = std::make_unique<TVCLMessageQueue>(
            iInstance, QStringLiteral("TDBPlaylistPage"), false, false,
            [this](const TMessageRec& iMessage) { ProcessMessage(iMessage); },
            [this](const TMessageRec& iMessage, int, bool) { ProcessMessage(iMessage); });
        if (const TRef<IObservable> observable = Query<IObservable>(fEditor->Content()))
            fQueue->BeginObserve(observable.Get());
    }
    ShowSlot();
}

// The observation ends while queue and content both still exist, and the queue goes before
// anything its handlers use. The grid is detached by hand because it is a child widget: it is
// destroyed after the page's members, and so outlives the editor whose content it shows.
TDBPlaylistPage::~TDBPlaylistPage()
{
    if (fQueue)
        if (const TRef<IObservable> observable = Query<IObservable>(fEditor->Content()))
            fQueue->EndObserve(observable.Get());
    fQueue.reset();
    fGrid->SetPlaylist(nullptr);
}

void TDBPlaylistPage::BuildToolbar()
{
    fToolbar = new QToolBar(this);
    fToolbar->setObjectName(QStringLiteral("tbPlaylist"));
    fToolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The object name given here is the key under which Action() finds the entry later.
    const auto action = [this](const QString& iName, const QString& iCaption, std::function<void()> iRun) {
        QAction* result = fToolbar->addAction(iCaption);
        result->setObjectName(iName);
        connect(result, &QAction::triggered, this, [iRun] { iRun(); });
        return result;
    };
    action(QStringLiteral("acPlaylistPrevious"), Tr("Previous"), [this] { ShowNextHour(-1); });
    action(QStringLiteral("acPlaylistNext"), Tr("Next"), [this] { ShowNextHour(1); });
    action(QStringLiteral("acPlaylistGoTo"), Tr("Go To..."), [this] { GoTo(); });
    fToolbar->addSeparator();
    action(QStringLiteral("acPlaylistSave"), Tr("Save"), [this] { Save(); });
    QAction* mix = action(QStringLiteral("acMixEditor"), Tr("Mix Editor"), [this] { OpenMixEditor(fMixEditorMode); });
    fMixEditorModeMenu = new QMenu(this);
    fMixEditorModeMenu->setObjectName(QStringLiteral("mnuMixEditorMode"));
    auto* modes = new QActionGroup(fMixEditorModeMenu);
    // Counts on mode values without gaps from 0 up to memPreviousAndThisAndNext. The position in
    // fMixEditorModeActions is then the mode itself, as SetMixEditorMode expects.
    for (int mode = 0; mode <= int(memPreviousAndThisAndNext); ++mode) {
        QAction* item = fMixEditorModeMenu->addAction(TEnum<TMixEditorMode>::ToCaption(TMixEditorMode(mode)));
        item->setCheckable(true);
        modes->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] { SetMixEditorMode(TMixEditorMode(mode)); });
        fMixEditorModeActions.append(item);
    }
    // The filter is a child of the button it watches and goes with it.
    if (QWidget* button = fToolbar->widgetForAction(mix))
        button->installEventFilter(new TMixEditorButtonFilter(button, fMixEditorModeMenu));
    action(QStringLiteral("acVT"), Tr("VT"), [this] { VoiceTrack(); });
    fInsertMenu = new QMenu(Tr("Insert"), this);
    fInsertMenu->setObjectName(QStringLiteral("mnuPlaylistInsert"));
    // Filled at each opening, so the menu follows the classes registered at that time.
    connect(fInsertMenu, &QMenu::aboutToShow, this, [this] { FillInsertMenu(); });
    QAction* insert = fInsertMenu->menuAction();
    insert->setObjectName(QStringLiteral("acPlaylistInsert"));
    fToolbar->addAction(insert);
    if (auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(insert)))
        button->setPopupMode(QToolButton::InstantPopup);
    action(QStringLiteral("acPlaylistDelete"), Tr("Delete"), [this] { DeleteSelected(); });
    fToolbar->addSeparator();
    fImportMenu = new QMenu(Tr("Import"), this);
    fImportMenu->menuAction()->setObjectName(QStringLiteral("acPlaylistImport"));
    connect(fImportMenu->addAction(Tr("Single Playlist...")), &QAction::triggered, this,
            [this] { ImportSinglePlaylist(); });
    // For entries that need a dialog of the window. They start hidden and are kept in
    // fDialogActions, where UpdateActions shows them once the dialog is offered.
    const auto dialogEntry = [this](QMenu* iMenu, const QString& iCaption, TDBMainFormDialog iDialog,
                                    std::function<void()> iRun) {
        QAction* entry = iMenu->addAction(iCaption);
        connect(entry, &QAction::triggered, this, [iRun] { iRun(); });
        entry->setVisible(false);
        fDialogActions.append({entry, iDialog});
    };
    dialogEntry(fImportMenu, Tr("Multiple Playlists..."), dmdImportPlaylists, [this] { ImportMultiplePlaylists(); });
    fToolbar->addAction(fImportMenu->menuAction());
    if (auto* button = qobject_cast<QToolButton*>(fToolbar->widgetForAction(fImportMenu->menuAction())))
        button->setPopupMode(QToolButton::InstantPopup);
    fExportMenu = new QMenu(Tr("Export"), this);
    fExportMenu->setObjectName(QStringLiteral("mnuPlaylistExport"));
    QAction* exportThis = fExportMenu->addAction(Tr("This Playlist..."));
    connect(exportThis, &QAction::triggered, this, [this] { ExportThisPlaylist(); });
    fExportMenu->setDefaultAction(exportThis);
    dialogEntry(fExportMenu, Tr("Multiple Playlists..."), dmdExportPlaylists, [this] { ExportMultiplePlaylists(); });
    // The button runs "This Playlist..."; its arrow opens the menu.
    auto* exportButton = new QToolButton(fToolbar);
    exportButton->setText(Tr("Export"));
    exportButton->setMenu(fExportMenu);
    exportButton->setPopupMode(QToolButton::MenuButtonPopup);
    connect(exportButton, &QToolButton::clicked, this, [this] { ExportThisPlaylist(); });
    fToolbar->addWidget(exportButton)->setObjectName(QStringLiteral("acPlaylistExport"));
    // The View menu's entries of the tab (AddViewEntries).
    const auto viewEntry = [this](const QString& iName, const QString& iCaption, std::function<void(bool)> iToggled) {
        // Connected to toggled and not to triggered, so that setChecked from the program has the
        // same effect as a click; ReadViewSettings and UpdateActions depend on it.
        auto* result = new QAction(iCaption, this);
        result->setObjectName(iName);
        result->setCheckable(true);
        connect(result, &QAction::toggled, this, [iToggled](bool iOn) { iToggled(iOn); });
        fViewActions.append(result);
        return result;
    };
    viewEntry(QStringLiteral("acViewPlaylistAttributes"), Tr("Playlist Attributes"),
              [this](bool iOn) { fAttributesPanel->setVisible(iOn); });
    viewEntry(QStringLiteral("acViewPlaylistHourButtons"), Tr("Hour Navigation Buttons"),
              [this](bool iOn) { fHourButtonsPanel->setVisible(iOn); });
    const auto applyWaits = [this](bool) {
        // The editor takes both waits in one call, so a change of either entry passes on the state
        // of both.
        fEditor->ApplyBacktimingSettings(Action(QStringLiteral("acFixedTimeWaitHard"))->isChecked(),
                                         Action(QStringLiteral("acFixedTimeWaitSoft"))->isChecked());
    };
    viewEntry(QStringLiteral("acFixedTimeWaitHard"), Tr("Wait for hard fixed time items"), applyWaits);
    viewEntry(QStringLiteral("acFixedTimeWaitSoft"), Tr("Wait for soft fixed time items"), applyWaits);
    fAutoSaveTimer = new QTimer(this);
    // In milliseconds: while the entry is checked, the editor gets the chance to save every two
    // seconds.
    fAutoSaveTimer->setInterval(2000);
    connect(fAutoSaveTimer, &QTimer::timeout, this, [this] { fEditor->AutoSave(); });
    viewEntry(QStringLiteral("acPlaylistAutoSave"), Tr("Auto Save Playlist"), [this](bool iOn) {
        if (iOn)
            fAutoSaveTimer->start();
        else
            fAutoSaveTimer->stop();
    });
    auto* columns = new QAction(Tr("Select Playlist Columns..."), this);
    connect(columns, &QAction::triggered, this, [this] { SelectTreeColumns(*fGrid->header(), this); });
    fViewActions.append(columns);
}

void TDBPlaylistPage::AddViewEntries(QMenu* iMenu)
{
    iMenu->addSeparator();
    // The menu just displays the actions; they stay children of the page.
    iMenu->addActions(fViewActions);
}

namespace {

// The keys of the View entries' states in the window's settings, with their defaults.
struct TViewSetting
{
    const char* Action;
    const char* Key;
    bool Default;
};
// The first column must match the object names given in BuildToolbar: reading and writing use the
// action found by name without a null check.
constexpr TViewSetting cViewSettings[] = {{"acViewPlaylistAttributes", "PlaylistAttributes", false},
                                          {"acViewPlaylistHourButtons", "PlaylistHourButtons", true},
                                          {"acFixedTimeWaitHard", "FixedTimeHardWait", true},
                                          {"acFixedTimeWaitSoft", "FixedTimeSoftWait", false},
                                          {"acPlaylistAutoSave", "PlaylistAutoSave", false}};

} // namespace

QStringList TDBPlaylistPage::ViewSettingKeys()
{
    QStringList keys;
    for (const TViewSetting& setting : cViewSettings)
        keys << QString::fromLatin1(setting.Key);
    return keys;
}

// Without a configuration each entry gets its default. The actions must exist, so this belongs
// after the constructor.
void TDBPlaylistPage::ReadViewSettings(IConfiguration* iConfig, const QString& iSection)
{
    for (const TViewSetting& setting : cViewSettings) {
        const bool on = iConfig ? iConfig->ReadOnOff(QStringLiteral("preferences"), iSection,
                                                      QString::fromLatin1(setting.Key), setting.Default)
                                : setting.Default;
        QAction* action = Action(QString::fromLatin1(setting.Action));
        action->setChecked(on);
        // A state equal to the action's own sends no toggle: apply it anyway.
        emit action->toggled(on);
    }
}

void TDBPlaylistPage::WriteViewSettings(IConfiguration* iConfig, const QString& iSection) const
{
    for (const TViewSetting& setting : cViewSettings)
        iConfig->WriteOnOff(QStringLiteral("preferences"), iSection, QString::fromLatin1(setting.Key),
                            Action(QString::fromLatin1(setting.Action))->isChecked());
}

// Each button's ID in the group is its hour, 0 to 23, and the group keeps at most one checked.
// idClicked reports clicks and not setChecked, so ShowSlot can mark a button without loading the
// hour again.
void TDBPlaylistPage::BuildHourButtons(QWidget* iPanel)
{
    auto* layout = new QHBoxLayout(iPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    fNow = new QToolButton(iPanel);
    fNow->setObjectName(QStringLiteral("btnHourNow"));
    fNow->setText(Tr("Now"));
    connect(fNow, &QToolButton::clicked, this, [this] { GoToNow(); });
    layout->addWidget(fNow);
    fHourButtons = new QButtonGroup(iPanel);
    fHourButtons->setExclusive(true);
    for (int hour = 0; hour < 24; ++hour) {
        auto* button = new QToolButton(iPanel);
        button->setText(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')));
        button->setCheckable(true);
        button->setFixedWidth(30);
        fHourButtons->addButton(button, hour);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    connect(fHourButtons, &QButtonGroup::idClicked, this, [this](int iHour) { HourButtonClicked(iHour); });
}

QAbstractButton* TDBPlaylistPage::HourButton(int iHour) const
{
    return fHourButtons->button(iHour);
}

QAbstractButton* TDBPlaylistPage::NowButton() const
{
    return fNow;
}

QAction* TDBPlaylistPage::Action(const QString& iName) const
{
    // Collected at the first call and kept: an action created or named later is not found.
    // Nameless actions are left out, and an unknown name gives null.
    if (fActions.isEmpty())
        for (QAction* action : findChildren<QAction*>())
            if (!action->objectName().isEmpty())
                fActions.insert(action->objectName(), action);
    return fActions.value(iName);
}

void TDBPlaylistPage::ShowError(const QString& iText)
{
    fError->setText(iText);
    fError->show();
}

// Runs a command so that no Exception leaves it: an EAbort counts as a silent cancel, any other
// Exception appears in the error line. Both give false, so callers keep their results in variables
// that start as false.
bool TDBPlaylistPage::Guarded(const std::function<void()>& iAction)
{
    try {
        iAction();
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        ShowError(e.Message());
        return false;
    }
}

// The common way to another hour. Without iForce the editor may refuse because of unsaved changes;
// the result is then false and the old hour stays.
bool TDBPlaylistPage::LoadSlot(TDateTime iSlot, int iSubPlaylist, bool iForce)
{
    bool loaded = false;
    // Clears the message of an earlier command, so that a text shown afterwards belongs to this
    // load.
    fError->hide();
    Guarded([&] { loaded = fEditor->LoadSlot(iSlot, iSubPlaylist, iForce); });
    // Also after a refusal or an error: the controls show the stored slot.
    ShowSlot();
    return loaded;
}

void TDBPlaylistPage::ShowHour(TDateTime iSlot)
{
    // Cuts any time down to its hour first and forces the load, which reads the hour again even if
    // it is the one already shown.
    LoadSlot(HourOf(iSlot), fEditor->SubPlaylist(), true);
}

void TDBPlaylistPage::ShowNextHour(int iHours)
{
    // With no hour loaded, stepping starts from the present one: at 14:37, Next leads to 15:00 and
    // Previous to 13:00.
    const TDateTime base = fEditor->Slot().Value() == 0 ? HourOf(TDateTime::Now()) : fEditor->Slot();
    // The date needs no care of its own: 23:00 is 23/24 of a day, and one hour more is 0:00 of the
    // next day.
    LoadSlot(TDateTime(base.Value() + iHours * cHour), fEditor->SubPlaylist(), false);
}

void TDBPlaylistPage::SetStation(const QString& iStation)
{
    fError->hide();
    fGrid->SetCurrentStation(iStation);
    Guarded([&] { fEditor->ChangeStation(iStation); });
    ShowSlot();
}

void TDBPlaylistPage::HourButtonClicked(int iHour)
{
    // The hour counts from midnight of the date in the field, so button 6 adds 0.25 day. By now
    // the clicked button is already checked; if the load is refused, ShowSlot checks the button of
    // the old hour again.
    const TDateTime day = TDateTime::FromQDateTime(QDateTime(fDate->date(), QTime(0, 0)));
    LoadSlot(TDateTime(day.Value() + iHour * cHour), fEditor->SubPlaylist(), false);
}

void TDBPlaylistPage::GoToNow()
{
    LoadSlot(HourOf(TDateTime::Now()), fEditor->SubPlaylist(), false);
}

void TDBPlaylistPage::DateOrHourChanged()
{
    // The change came from ShowSlot and not from the user, so the editor already has this hour.
    if (fShowing)
        return;
    const TDateTime day = TDateTime::FromQDateTime(QDateTime(fDate->date(), QTime(0, 0)));
    LoadSlot(TDateTime(day.Value() + fHourCombo->currentIndex() * cHour), fEditor->SubPlaylist(), false);
}

bool TDBPlaylistPage::SubPlaylistSelected(int iIndex)
{
    return LoadSlot(fEditor->Slot(), iIndex, false);
}

bool TDBPlaylistPage::DialogOffered(TDBMainFormDialog iDialog) const
{
    // Both are needed: the window's way to run dialogs and a registered opener for this one.
    return RunWindowDialog && DBMainFormDialogOpener(iDialog);
}

void TDBPlaylistPage::GoTo()
{
    // Unsaved changes are settled before the dialog opens, since both of its outcomes may replace
    // the content.
    if (!DialogOffered(dmdSelectPlaylist) || !CanLeave())
        return;
    bool chosen = false;
    Guarded([&] { chosen = RunWindowDialog(dmdSelectPlaylist); });
    // After an accepted choice the page loads nothing itself. In the other case it reads the shown
    // hour again, because the dialog may have changed it in the database.
    if (!chosen)
        LoadSlot(fEditor->Slot(), fEditor->SubPlaylist(), true);
}

void TDBPlaylistPage::ImportMultiplePlaylists()
{
    if (!DialogOffered(dmdImportPlaylists) || !CanLeave())
        return;
    Guarded([&] { RunWindowDialog(dmdImportPlaylists); });
    // Whatever the dialog returned, the shown hour may be among those written, so it is read
    // again.
    LoadSlot(fEditor->Slot(), fEditor->SubPlaylist(), true);
}

void TDBPlaylistPage::ExportMultiplePlaylists()
{
    if (DialogOffered(dmdExportPlaylists))
        Guarded([&] { RunWindowDialog(dmdExportPlaylists); });
}

bool TDBPlaylistPage::Save()
{
    bool saved = false;
    fError->hide();
    Guarded([&] { saved = fEditor->Save(); });
    // The controls and the attribute line are brought up to date after a failed save as well.
    ShowSlot();
    return saved;
}

// Asks about unsaved changes; true means that the content may be replaced. An error while saving
// counts as a no, so the changes are not lost.
bool TDBPlaylistPage::CanLeave()
{
    bool passed = false;
    Guarded([&] { passed = fEditor->SaveChangesGuard(); });
    return passed;
}

void TDBPlaylistPage::DeleteSelected()
{
    fGrid->DeleteSelectedInteractive();
}

void TDBPlaylistPage::FillInsertMenu()
{
    // Also deletes the entries of the last opening. Without a factory the menu stays empty.
    fInsertMenu->clear();
    IFactory* factory = fInstance ? fInstance->GetFactory() : nullptr;
    if (!factory)
        return;
    for (const TRef<IFactoryClass>& cls : factory->GetClasses(IPlaylistItem::InterfaceID())) {
        // Whether a class fits can be seen from an instance only, so one is created for the test
        // and dropped again. The menu offers playlist items that also support
        // IAddablePlaylistItem.
        const TRef<IInterface> probe = cls->CreateInstance(fInstance);
        const TRef<IPlaylistItem> item = Query<IPlaylistItem>(probe.Get());
        if (!item || !Query<IAddablePlaylistItem>(probe.Get()))
            continue;
        // The entry holds its own reference, which keeps the class alive until it is clicked.
        const TRef<IFactoryClass> chosen = cls;
        connect(fInsertMenu->addAction(cls->GetClassDescription()), &QAction::triggered, this,
                [this, chosen] { InsertNewItem(chosen.Get()); });
    }
}

void TDBPlaylistPage::InsertNewItem(IFactoryClass* iClass)
{
    // A return inside this lambda ends the command without inserting anything: on an empty URL, or
    // when the URL question is cancelled.
    Guarded([&] {
        const TRef<IPlaylistItem> item = QueryForced<IPlaylistItem>(iClass->CreateInstance(fInstance).Get());
        if (Query<IStreamPlaylistItem>(item.Get())) {
            if (Hooks.AskStreamURL) {
                const QString url = Hooks.AskStreamURL();
                if (url.isEmpty())
                    return;
                QueryForced<IStreamPlaylistItem>(item.Get())->SetURL(url);
            } else if (!QueryNewStreamURL(fInstance, fContext, item.Get())) {
                return;
            }
        }
        bool ok = false;
        if (Hooks.EditNewItem) {
            ok = Hooks.EditNewItem(item.Get());
        } else {
            // The item is edited before it enters the playlist, so a Cancel leaves no trace in the
            // content.
            TEditPlaylistItemForm form(this, fInstance, fContext, item.Get(), omFirst, false, false, false);
            ok = form.exec() == QDialog::Accepted;
        }
        if (ok)
            InsertItem(item.Get());
    });
}

void TDBPlaylistPage::InsertItem(IPlaylistItem* iItem)
{
    // When the grid cannot insert at its focus, the item goes to the end.
    if (!fGrid->InsertAtFocus(iItem))
        fEditor->Content()->Add(iItem);
}

void TDBPlaylistPage::InsertCopies(IPlaylist* iItems)
{
    // Each item is cloned, so that the source list and the editor do not share objects. A null
    // list inserts nothing.
    for (int index = 0; iItems && index < iItems->GetCount(); ++index)
        InsertItem(QueryForced<IPlaylistItem>(iItems->GetItem(index)->Clone().Get()).Get());
}

QString TDBPlaylistPage::AttributesText() const
{
    // Gives text such as "Mood: calm, Year: 1999", or an empty text without attributes. Names
    // known as standard attributes have their values formatted by kind, the others appear as
    // stored.
    const IStrings* attributes = fEditor->Info().Attributes.Get();
    QStringList parts;
    for (int index = 0; attributes && index < attributes->GetCount(); ++index) {
        const QString name = attributes->GetName(index);
        QString value = attributes->GetValueFromIndex(index);
        if (fPlaylistStandardAttributes)
            if (const TRef<IStandardAttribute> standard = fPlaylistStandardAttributes->FindByName(name))
                value = FormatAttributeValue(standard->GetKind(), value);
        parts << name + QStringLiteral(": ") + value;
    }
    return parts.join(QStringLiteral(", "));
}

void TDBPlaylistPage::EditAttributes()
{
    // Editing works on a clone, so that a Cancel leaves the hour's attributes as they are.
    TRef<IStrings> values = fEditor->Info().Attributes->Clone();
    bool ok = false;
    if (Hooks.EditAttributes) {
        ok = Hooks.EditAttributes(fPlaylistStandardAttributes.Get(), values);
    } else {
        TEditAttributesForm form(this, false, fPlaylistStandardAttributes.Get(), fContext, fInstance);
        form.setWindowTitle(Tr("Edit Attributes"));
        form.SetValues(values.Get());
        ok = form.exec() == QDialog::Accepted;
        if (ok)
            values = form.GetValues();
    }
    if (!ok || !values)
        return;
    // Copied into the existing list instead of replacing it. The editor does not learn of this by
    // itself and has to be told with AttributesEdited.
    fEditor->Info().Attributes->Assign(values.Get());
    fEditor->AttributesEdited();
    fAttributesEdit->setText(AttributesText());
}

void TDBPlaylistPage::SetMixEditorMode(TMixEditorMode iMode)
{
    fMixEditorMode = iMode;
    // setChecked does not send triggered, so marking the entries does not lead back here.
    for (int mode = 0; mode < fMixEditorModeActions.size(); ++mode)
        fMixEditorModeActions[mode]->setChecked(mode == int(iMode));
    // Remembered only when there is a configuration and a section name to write under.
    if (fInstance && fInstance->GetConfig() && !fPreferencesSection.isEmpty())
        fInstance->GetConfig()->WriteString(QStringLiteral("preferences"), fPreferencesSection,
                                            QStringLiteral("MixEditorMode"), TEnum<TMixEditorMode>::ToKey(iMode));
}

void TDBPlaylistPage::OpenMixEditor(TMixEditorMode iMode)
{
    TRef<IPlaylist> items;
    if (!fGrid->TryGetMixEditorItems(iMode, items))
        return;
    // The form is created at the first use and kept, so later calls give it new items.
    if (!fMixEditor) {
        fMixEditor = new TMixEditorForm(this, fContext, fInstance);
        // Edited items differ from the library's from now on.
        fMixEditor->SetSetCustomizedFlag(true);
    }
    fMixEditor->show();
    // Without matching items the form still comes to the front and keeps what it showed before.
    if (items->GetCount() > 0)
        fMixEditor->SetPlaylist(items.Get());
    if (iMode != memSelection)
        fMixEditor->ZoomToFirstMixPoint();
}

void TDBPlaylistPage::VoiceTrack()
{
    // One recorder at a time: a second click brings the open one forward instead of starting
    // another recording.
    if (fRecorder) {
        fRecorder->show();
        fRecorder->raise();
        return;
    }
    TRef<IPlaylistItem> itemA;
    TRef<IPlaylistItem> itemB;
    fGrid->GetVTItems(itemA, itemB);
    Guarded([&] {
        TVTRecorderForm* form = OpenVoiceTrackRecorder(this, fInstance, fContext, itemA.Get(), itemB.Get());
        form->setAttribute(Qt::WA_DeleteOnClose);
        fRecorder = form;
        // Runs long after the outer Guarded has returned and so needs one of its own. The captured
        // references keep both neighbours alive until the recording ends, even if they are removed
        // from the playlist meanwhile.
        form->OnSuccess = [this, form, itemA, itemB] {
            Guarded([&] {
                VoiceTrackRecorded(itemA.Get(), itemB.Get(), form->FinalItemA().Get(), form->FinalItemB().Get(),
                                   form->FinalItemMic().Get(), form->FinalItemVT().Get());
            });
        };
        form->show();
    });
}

// Takes over a finished recording: encode it, import it into the library if the database asks for
// that, then insert the voice track. Until the import is settled nothing in the playlist changes,
// so a false from there leaves it untouched.
bool TDBPlaylistPage::VoiceTrackRecorded(IPlaylistItem* iItemA, IPlaylistItem* iItemB, IPlaylistItem* iFinalA,
                                         IPlaylistItem* iFinalB, IFilePlaylistItem* iFinalMic,
                                         IPlaylistItem* iVoiceTrack)
{
    if (!iFinalMic)
        return false;
    // Encoding and import work on a clone; the recorder's item gets the result at the end, when
    // nothing can be refused any more.
    const TRef<IFilePlaylistItem> voice = QueryForced<IFilePlaylistItem>(iFinalMic->Clone().Get());
    if (Hooks.EncodeRecording)
        Hooks.EncodeRecording(voice.Get());
    else
        EncodeVoiceTrackRecording(fInstance, voice.Get());
    if (fAccess->GetOptions().Contains(dboImportVoiceTracks)) {
        const QString folder = fAccess->GetStationConfigValue(fEditor->Station(), QStringLiteral("VoiceTrackImportFolder"),
                                                              QStringLiteral("unsorted"));
        TDBImportFileTaskList tasks;
        // The list holds this one recording, so its result is read from tasks[0].
        tasks.AddItem(voice.Get(), QString());
        const bool imported =
            Hooks.ImportRecording
                ? Hooks.ImportRecording(tasks, folder)
                : ImportFilesInteractive(this, fInstance, fContext, folder, false, tasks, fEditor->Station(), fAccess.Get());
        // The import must have run, have imported the file and have given an item; the recording
        // then becomes that library item. If one of these is missing, the user is asked.
        if (imported && tasks[0].WasImported && tasks[0].ResultItem) {
            voice->Assign(tasks[0].ResultItem.Get());
        } else {
            const QString question = Tr("Do you really want to skip the import to the library?");
            const bool skip = Hooks.AskYesNo ? Hooks.AskYesNo(question)
                                             : QMessageBox::question(this, QString(), question,
                                                                     QMessageBox::Yes | QMessageBox::No,
                                                                     QMessageBox::No) == QMessageBox::Yes;
            // Anything but a clear yes gives up the insertion; the message box has No as its
            // default button.
            if (!skip)
                return false;
        }
    }
    iFinalMic->Assign(voice.Get());
    InsertVoiceTrack(iItemA, iItemB, iFinalA, iFinalB, iVoiceTrack);
    return iVoiceTrack != nullptr;
}

void TDBPlaylistPage::InsertVoiceTrack(IPlaylistItem* iItemA, IPlaylistItem* iItemB, IPlaylistItem* iFinalA,
                                       IPlaylistItem* iFinalB, IPlaylistItem* iVoiceTrack)
{
    // The mixed version is copied into the item already in the playlist, not put in its place. The
    // object stays the same, so IndexOf still finds it below.
    if (iItemA && iFinalA)
        iItemA->Assign(iFinalA);
    if (iItemB && iFinalB)
        iItemB->Assign(iFinalB);
    if (!iVoiceTrack)
        return;
    IPlaylist* content = fEditor->Content();
    const QString database = fAccess->GetDatabaseUniqueID();
    {
        // Groups the insertion and the flags into one update of the content; the block ends it.
        const TUpdateScope update(*content);
        // Item A at index 4 puts the voice track at 5. Without A, or if it has left the playlist
        // in the meantime, the index is -1 and the track goes to the end.
        const int index = iItemA ? content->IndexOf(iItemA) : -1;
        if (index >= 0)
            content->Insert(index + 1, iVoiceTrack);
        else
            content->Add(iVoiceTrack);
        iVoiceTrack->SetCustomized(true);
        // Neighbours from this database now differ from their stored version and are marked so.
        // Items of another origin, and a missing neighbour, are passed over.
        for (IPlaylistItem* item : {iItemA, iItemB})
            if (item && item->GetDatabase() == database)
                item->SetCustomized(true);
    }
}

void TDBPlaylistPage::ImportSinglePlaylist()
{
    // The file is loaded straight into the editor's content, so unsaved changes must be settled
    // first.
    if (!CanLeave())
        return;
    Guarded([&] {
        const TRef<IItemLookup> lookup = Query<IItemLookup>(fAccess.Get());
        // The base time is set after a successful load, because the file's items are to start at
        // the shown hour; after a Cancel it stays as it was.
        if (LoadPlaylistInteractive(fInstance, fEditor->Content(), Tr("Import Playlist"), lookup.Get(), nullptr,
                                    false, Hooks.FileDialog))
            fEditor->Content()->SetBaseTime(fEditor->Slot());
    });
}

void TDBPlaylistPage::ExportThisPlaylist()
{
    Guarded([&] {
        QString filename;
        TRef<IPlaylistExporter> exporter;
        // Proposes the slot as the file name; without an AM/PM mark in the pattern hh counts to
        // 23, so the hour from 14:00 ends in "-14". What is written is the editor's present
        // content, unsaved changes included.
        const QString proposed = fEditor->Slot().ToQDateTime().toString(QStringLiteral("yyyy-MM-dd-hh"));
        if (SelectPlaylistSaveFile(fInstance, Tr("Save playlist"), nullptr, filename, exporter, proposed,
                                   Hooks.FileDialog))
            exporter->SavePlaylist(fEditor->Content(), filename, nullptr);
    });
}

// Sets rights and states anew from the present situation, so it has to be called again after a
// change of user, selection or content. The named actions are used without a null check and must
// exist.
void TDBPlaylistPage::UpdateActions(TDBUserLevel iLevel)
{
    const bool dj = iLevel >= dbulDJ;
    // Saving takes both the right and something to save.
    Action(QStringLiteral("acPlaylistSave"))->setEnabled(dj && fEditor->Info().Changed());
    Action(QStringLiteral("acPlaylistDelete"))->setEnabled(dj && fGrid->HasSelectedItems());
    fInsertMenu->menuAction()->setEnabled(dj);
    fImportMenu->menuAction()->setEnabled(dj);
    fAttributesButton->setEnabled(dj);
    Action(QStringLiteral("acPlaylistGoTo"))->setVisible(DialogOffered(dmdSelectPlaylist));
    for (const auto& [entry, dialog] : std::as_const(fDialogActions))
        entry->setVisible(DialogOffered(dialog));
    IModuleList* modules = fInstance ? fInstance->GetModules() : nullptr;
    // Voice tracking is shown when a module offering IVTModule is found.
    Action(QStringLiteral("acVT"))->setVisible(modules && bool(modules->Find<IVTModule>(false)));
    // isVisibleTo leaves out whether the page itself is on screen. isVisible would be false while
    // another tab is in front, and the entry would then be unchecked and the panel hidden.
    Action(QStringLiteral("acViewPlaylistAttributes"))->setChecked(fAttributesPanel->isVisibleTo(this));
    Action(QStringLiteral("acViewPlaylistHourButtons"))->setChecked(fHourButtonsPanel->isVisibleTo(this));
    Action(QStringLiteral("acPlaylistAutoSave"))->setChecked(fAutoSaveTimer->isActive());
    fGrid->SetReadOnly(!dj);
}

void TDBPlaylistPage::ProcessMessage(const TMessageRec& iMessage)
{
    // Reports both kinds of change, of the list and of a single item, so that the editor can tell
    // whether the hour still equals the stored one.
    if (iMessage.MessageType == MSG_PLAYLIST_CHANGE || iMessage.MessageType == MSG_PLAYLIST_ITEMCHANGE)
        fEditor->ContentChanged();
}

// Carries the editor's state into the controls, never the other way round. It may run at any time,
// also to undo a choice the editor refused.
void TDBPlaylistPage::ShowSlot()
{
    const TDateTime slot = fEditor->Slot();
    // Setting the date and the tab sends the same signals as a click; the flag makes their
    // handlers ignore them until it is cleared below.
    fShowing = true;
    // With no hour loaded the date and hour controls keep what they show.
    if (slot.Value() != 0) {
        const QDateTime when = slot.ToQDateTime();
        fDate->setDate(when.date());
        fHourCombo->setCurrentIndex(when.time().hour());
        if (QAbstractButton* button = fHourButtons->button(when.time().hour()))
            button->setChecked(true);
        fHour->setText(when.toString(QStringLiteral("yyyy-MM-dd hh:00")));
    }
    // Without tabs for the sub-playlists the count may be 0, and the number is then not applied.
    if (fEditor->SubPlaylist() < fSubPlaylistTabs->count())
        fSubPlaylistTabs->setCurrentIndex(fEditor->SubPlaylist());
    fShowing = false;
    fAttributesEdit->setText(AttributesText());
}
