/*
 * Shows the scheduler's event list in a window with a toolbar and lets the user add, edit, delete,
 * run, import and export events. The toolbar actions call the methods here, which work on the
 * shared event list or on the view's selection and reach the user through callable members set in
 * the constructor. Editing is left to TEditEventForm, which writes into the event itself. Window
 * position and columns are restored at the first show and saved by the destructor.
 * RegisterEventSchedulerWindow ties the window to the main form.
 */
#include "Actions/Forms/EditEventListForm.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/EditEventForm.h"
#include "Actions/Forms/EventListView.h"
#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/MessageDialogEx.h"
#include "GUI/MainWindow/MainForm.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "Playout/PlayoutEngineIntf.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString cPreferences = QStringLiteral("preferences");
// The destructor saves and showEvent loads under these names, so both must use the same ones;
// renaming one drops the layout users have saved.
const QString cColumnsSection = QStringLiteral("EditEventListColumns");
const QString cPositionSection = QStringLiteral("EditEventList");
// Two semicolons separate the entries of a Qt file filter.
const QString cFilter = QStringLiteral("Event List (*.kve);;All files (*)");

QString Tr(const char* iText) { return QCoreApplication::translate("TEditEventListForm", iText); }

} // namespace

KV_DEFINE_CLASS(TEditEventListForm, [](TClassInfoBuilder<TEditEventListForm>&) {})

TEditEventListForm::TEditEventListForm(QWidget* iOwner, IEventList* iEventList, IInterface* iContext,
                                       IInstanceData* iInstance)
    : TBaseInstanceForm(iOwner, iContext, iInstance)
    , fEventList(iEventList)
{
    // Makes the form a window of its own although it has an owner, which still deletes it.
    setWindowFlags(Qt::Window);
    // The methods below call these members instead of opening dialogs themselves, so a dialog can
    // be replaced by assigning another callable.
    ExecEditor = [](TEditEventForm& iEditor) { return iEditor.exec(); };
    Confirm = [](const QString& iText, bool iYesIsDefault) { return ConfirmYesNo(iText, iYesIsDefault); };
    // Cancelling returns an empty string, which ImportList takes as "do nothing"; value(0) gives
    // the same for an empty selection.
    AskImportFile = [this] {
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        QFileDialog dialog(this, Tr("Load Event List"), GetDefaultDirectory(config, ddSchedulerLoadList), cFilter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("kve"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    AskExportFile = [this] {
        IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr;
        QFileDialog dialog(this, Tr("Save Event List"), GetDefaultDirectory(config, ddSchedulerSaveList), cFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Appended when the typed name has no suffix: "night" is saved as "night.kve".
        dialog.setDefaultSuffix(QStringLiteral("kve"));
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    ShowError = [this](const QString& iMessage) { QMessageBox::warning(this, windowTitle(), iMessage); };

    auto* layout = new QVBoxLayout(this);
    fToolbar = new QToolBar(this);
    layout->addWidget(fToolbar);
    fAdd = fToolbar->addAction(Tr("Add"), this, [this] { AddEvent(); });
    fDelete = fToolbar->addAction(Tr("Delete"), this, [this] { DeleteSelected(); });
    fToolbar->addSeparator();
    fEdit = fToolbar->addAction(Tr("Edit"), this, [this] { EditSelected(); });
    fRun = fToolbar->addAction(Tr("Run"), this, [this] { RunSelected(); });
    fToolbar->addSeparator();
    fImport = fToolbar->addAction(Tr("Import"), this, [this] { ImportList(); });
    fExport = fToolbar->addAction(Tr("Export"), this, [this] { ExportList(); });
    fListView = new TEventListView(this, iInstance);
    fListView->setObjectName(QStringLiteral("lvEvents"));
    fListView->SetEventList(iEventList);
    layout->addWidget(fListView, 1);
    connect(fListView, &QTreeView::doubleClicked, this, [this] { EditSelected(); });
    // This binds to the selection model the view has at this moment. A later setModel on the view
    // would install a new one and the actions would no longer follow the selection.
    connect(fListView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateActions(); });
    UpdateCaption();
    UpdateActions();
    // The default size, which a position restored at the first show may replace.
    resize(720, 400);
}

TEditEventListForm::~TEditEventListForm()
{
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        // Saved first, while the view and its header still exist.
        SaveFormPosition(Instance(), cPositionSection, *this);
        SaveTreeColumns(*config, cPreferences, cColumnsSection, *fListView->header(), QString());
    }
    // The view's rows go as it goes: no selection change may reach the actions then.
    disconnect(fListView->selectionModel(), nullptr, this, nullptr);
    // Deleted here, while this form's members are still alive; left to the QWidget destructor, the
    // view would outlive them.
    delete fListView;
}

void TEditEventListForm::showEvent(QShowEvent* iEvent)
{
    TBaseInstanceForm::showEvent(iEvent);
    // Restores once per window object. Hiding and showing it again keeps the place and columns the
    // user has set since.
    if (!fFirstShow)
        return;
    fFirstShow = false;
    if (IConfiguration* config = Instance() ? Instance()->GetConfig() : nullptr) {
        LoadTreeColumns(*config, cPreferences, cColumnsSection, *fListView->header(), QString());
        RestoreFormPosition(Instance(), cPositionSection, *this, false);
    }
}

void TEditEventListForm::UpdateCaption() { setWindowTitle(Tr("Event Scheduler")); }

// Only the actions that need an event follow the selection; Add, Import and Export stay enabled.
// Besides the selection signal, the constructor, AddEvent and DeleteSelected call this directly.
void TEditEventListForm::UpdateActions()
{
    const bool selected = fListView->selectionModel() && fListView->selectionModel()->hasSelection();
    fEdit->setEnabled(selected);
    fDelete->setEnabled(selected);
    fRun->setEnabled(selected);
}

// With several events selected, Edit and Run act on the first one SelectedEvents returns, while
// Delete takes them all. Returns null when nothing is selected.
TRef<IEventListItem> TEditEventListForm::FirstSelected() const
{
    const QList<TRef<IEventListItem>> events = fListView->SelectedEvents();
    return events.isEmpty() ? TRef<IEventListItem>() : events.first();
}

void TEditEventListForm::AddEvent()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    if (!factory || !fEventList)
        return;
    // The new event belongs to no list until the editor is closed with OK; on Cancel it is simply
    // dropped.
    const TRef<IEventListItem> event = factory->CreateEventListItem();
    TEditEventForm editor(this, Instance());
    editor.SetItem(event.Get());
    if (ExecEditor(editor) != QDialog::Accepted)
        return;
    fEventList->Add(event.Get());
    // The view needs a row for the new event before that row can be focused, so the order is add,
    // sync, focus.
    fListView->SyncNodes();
    fListView->SetFocusedListItem(event.Get());
    UpdateActions();
}

void TEditEventListForm::EditSelected()
{
    const TRef<IEventListItem> event = FirstSelected();
    if (!event)
        return;
    TEditEventForm editor(this, Instance());
    editor.SetItem(event.Get());
    // The result isn't needed: on OK the editor has already written into the event, on Cancel it
    // has left it unchanged.
    ExecEditor(editor);
}

void TEditEventListForm::DeleteSelected()
{
    // An empty selection returns before the question is asked. "No" is the default answer here,
    // whereas RunSelected defaults to "Yes".
    if (fListView->SelectedEvents().isEmpty() || !Confirm(Tr("Delete selected events?"), false))
        return;
    fListView->DeleteSelected();
    UpdateActions();
}

void TEditEventListForm::RunSelected()
{
    const TRef<IEventListItem> event = FirstSelected();
    if (!event || !Confirm(Tr("Run event '%1'?").arg(event->GetDescription()), true))
        return;
    try {
        // Runs the actions at once, without looking at the event's date, time, expiration or
        // scope. An event without an action list does nothing and shows no message.
        if (const TRef<IActionList> actions = event->GetActions())
            actions->Execute(event->GetPlaylist(), 0);
    } catch (const Exception& e) {
        ShowError(Tr("Error executing event: %1").arg(e.Message()));
    }
}

void TEditEventListForm::ImportList()
{
    const QString file = AskImportFile();
    // An empty name means the user cancelled.
    if (file.isEmpty() || !fEventList)
        return;
    try {
        fEventList->LoadFromFile(file);
        UpdateCaption();
    } catch (const Exception& e) {
        ShowError(Tr("Error loading event list: %1").arg(e.Message()));
    }
}

void TEditEventListForm::ExportList()
{
    const QString file = AskExportFile();
    if (file.isEmpty() || !fEventList)
        return;
    try {
        // A failure is shown to the user and goes no further, as in ImportList and RunSelected;
        // only errors derived from Exception are caught.
        fEventList->SaveToFile(file);
    } catch (const Exception& e) {
        ShowError(Tr("Error writing event list: %1").arg(e.Message()));
    }
}

void RegisterEventSchedulerWindow()
{
    // The static's initializer runs once, so calling this function again doesn't register the
    // window twice.
    static const bool registered = [] {
        RegisterMainFormWindow(mfwEventScheduler, [](TMainForm& iForm) {
            IPlayoutEngine* engine = iForm.Engine();
            // Looked up each time the window is requested; without an engine or an event list
            // nothing opens.
            const TRef<IEventList> list = engine ? engine->GetEventList() : TRef<IEventList>();
            if (!list)
                return;
            // Reuses the window that is already a direct child of the main form, so there is one
            // per main form. A new one is owned by that form.
            TEditEventListForm* window = iForm.findChild<TEditEventListForm*>(QString(), Qt::FindDirectChildrenOnly);
            if (!window)
                window = new TEditEventListForm(&iForm, list.Get(), nullptr, iForm.Instance());
            window->show();
            // show alone would leave an open window behind others, so it is also raised and
            // activated.
            window->raise();
            window->activateWindow();
        });
        return true;
    }();
    Q_UNUSED(registered);
}
