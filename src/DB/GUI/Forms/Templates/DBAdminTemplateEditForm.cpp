/*
 * Edits an hour template in a modal dialog with a page of general fields and a page with the item
 * list. The item page works on the template itself, so adding, dropping or importing items changes
 * it at once, while the general fields are written back only by btnOkClick. The item page also
 * keeps one edit record in its context, and PublishEditData refills it from the tree before an
 * item is added or configured. What a user may do depends on CanEdit, the read-only state and
 * whether a list is set.
 */
#include "DB/GUI/Forms/Templates/DBAdminTemplateEditForm.h"

#include "Classes/Config/ConfigurationIntf.h"
#include "Classes/Instance/DefaultDirectories.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryClassAdapter.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/GUI/Forms/Templates/DBTemplateTreeView.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/Templates/DBTemplate.h"
#include "DB/Templates/DBTemplateItems.h"
#include "Foundation/ColorTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/FileDialogFilters.h"
#include "Foundation/FileTools.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Tools/KestrovaGUITools.h"
#include "GUI/Windows/FormContext.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

KV_DEFINE_CLASS(TEditDBTemplateForm, [](TClassInfoBuilder<TEditDBTemplateForm>& b) {
    b.Attribute(AddClassesGUIDAttribute(IDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TDBAdminTemplateEditForm, [](TClassInfoBuilder<TDBAdminTemplateEditForm>&) {})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

const QString cTemplateFileFilter = QStringLiteral("XML file (*.xml);;All files (*)");

// The page's context: the caller's values, the library and the edit record.
TRef<TFormContext> PageContext(IInterface* iContext, IDBAccess* iDatabase)
{
    const TRef<TFormContext> context = TFormContext::CopyOf(iContext);
    context->SetValue(QStringLiteral("DBAccess"), TRef<IInterface>(iDatabase));
    return context;
}

QColor ToQColor(TColor iColor)
{
    const TColor rgb = ColorToRGB(iColor);
    // Red sits in the lowest byte, then green, then blue: 0x0080FF gives red 255, green 128 and
    // blue 0.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace

// ---- TNewTemplateItemButton ----

TNewTemplateItemButton::TNewTemplateItemButton(const QString& iCaption, const QString& iClassID, QWidget* iParent)
    : QPushButton(iCaption, iParent)
    , fClassID(iClassID)
{
}

// Notes where a left press began, so that mouseMoveEvent can tell a drag from a click. A press of
// another button leaves fPressed false and cannot start a drag.
void TNewTemplateItemButton::mousePressEvent(QMouseEvent* iEvent)
{
    fPressed = iEvent->button() == Qt::LeftButton;
    fDragged = false;
    fPressPosition = iEvent->position().toPoint();
    QPushButton::mousePressEvent(iEvent);
}

void TNewTemplateItemButton::mouseMoveEvent(QMouseEvent* iEvent)
{
    // Shorter moves stay with the push button, so a slightly unsteady click still counts as a
    // click. The distance is the sum of both axes: 6 pixels right and 5 down make 11.
    if (!fPressed ||
        (iEvent->position().toPoint() - fPressPosition).manhattanLength() < QApplication::startDragDistance()) {
        QPushButton::mouseMoveEvent(iEvent);
        return;
    }
    // Cleared before exec, which runs its own event loop, so that later moves cannot start a
    // second drag from the same press. The release that ends the drag does not reach the button,
    // hence the setDown(false) below.
    fPressed = false;
    fDragged = true;
    setDown(false);
    // The drag carries just the class ID as UTF-8; DropNewItem creates the object when the drop
    // lands. The QDrag owns the mime data, and Qt deletes the QDrag itself, so neither is freed
    // here.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setData(cTemplateItemClassMimeType, fClassID.toUtf8());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

// ---- TEditDBTemplateForm ----

TEditDBTemplateForm::TEditDBTemplateForm(QWidget* iParent, const QString& iStation, IDBAccess* iDatabase,
                                         IInterface* iContext, IInstanceData* iInstance)
    : TBaseListConfigPageForm(iParent, iInstance, PageContext(iContext, iDatabase).Get())
    , fStation(iStation)
    , fDatabase(iDatabase)
{
    fImportButton = new QPushButton(Tr("Import"), this);
    fImportButton->setObjectName(QStringLiteral("acImport"));
    fExportButton = new QPushButton(Tr("Export"), this);
    fExportButton->setObjectName(QStringLiteral("acExport"));
    AddPageButton(fImportButton);
    AddPageButton(fExportButton);
    connect(fImportButton, &QPushButton::clicked, this, [this] { Import(); });
    connect(fExportButton, &QPushButton::clicked, this, [this] { Export(); });
    fShowMessage = [this](const QString& iMessage) { QMessageBox::warning(this, QString(), iMessage); };
    // An empty result means that the user cancelled, and Import and Export then do nothing.
    fAskFile = [this](bool iSave) {
        IConfiguration* config = Instance()->GetConfig();
        QFileDialog dialog(this, iSave ? Tr("Save Hour Template") : Tr("Load Hour Template"),
                           GetDefaultDirectory(config, iSave ? ddSaveHourTemplate : ddLoadHourTemplate));
        dialog.setNameFilter(cTemplateFileFilter);
        dialog.setDefaultSuffix(QStringLiteral("kve"));
        dialog.setAcceptMode(iSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(iSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    // The tree is made now: the record needs its folders and names.
    TDBTemplateTreeView* tree = TemplateTree();
    // An empty record goes into the context first, since PublishEditData fills the existing
    // fEditData and does not create one. Later calls replace the data inside the same object, so
    // the context entry need not be set again.
    TEditDBTemplateData data;
    fEditData = MakeRef<TEditDBTemplateDataValue>(data);
    if (auto* context = dynamic_cast<TFormContext*>(Context()))
        context->SetValue(cEditDBTemplateDataContext, TRef<IInterface>(fEditData.Get()));
    PublishEditData(int(TDBTemplateTreeViewColumn::colNumber));
    tree->SetOnDropClass([this](const QString& iClassID, TListTreeNode* iNode, TDropMode iMode) {
        return DropNewItem(iClassID, iNode, iMode);
    });
    // ioID takes the picked folder only when the picker is accepted. False stands for a cancelled
    // picker and for a tree without folders alike.
    tree->SetSelectFolder([this](QString& ioID) {
        TDBTemplateTreeView* view = TemplateTree();
        if (!view->FolderTree())
            return false;
        TDBSelectFolderForm picker(this, Instance(), Context(), fDatabase.Get(), view->FolderTree().get(), ioID, false);
        if (picker.exec() != QDialog::Accepted)
            return false;
        ioID = picker.SelectedFolder();
        return true;
    });
    BuildNewItemButtons();
    UpdateActions();
}

TEditDBTemplateForm::~TEditDBTemplateForm() = default;

TDBTemplateTreeView* TEditDBTemplateForm::TemplateTree() { return static_cast<TDBTemplateTreeView*>(TreeView()); }

IDBTemplate* TEditDBTemplateForm::Template() { return TemplateTree()->Template(); }

// The new tree may already have the right library and station from its context, so SetDatabase
// runs only when one of them differs. As fDatabase and fStation are read here, the tree must not
// be requested before the constructor has initialised them.
TBaseListTreeView* TEditDBTemplateForm::CreateTreeView()
{
    auto* tree = new TDBTemplateTreeView(this, Instance(), Context());
    if (tree->Database() != fDatabase.Get() || tree->Station() != fStation)
        tree->SetDatabase(fDatabase.Get(), fStation);
    return tree;
}

// Without an instance or a factory the list is empty, and BuildNewItemButtons then makes no
// buttons.
QList<TRef<IFactoryClass>> TEditDBTemplateForm::LoadAddClasses()
{
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    return factory ? factory->GetClasses(IDBTemplateItem::InterfaceID()) : QList<TRef<IFactoryClass>>();
}

bool TEditDBTemplateForm::CanEdit() { return TemplateTree()->CanEdit(); }

TEditDBTemplateData TEditDBTemplateForm::EditData() const { return fEditData->Data(); }

// Builds the whole record anew from the tree's current state, so folders, subplaylists and names
// changed since the last call are picked up. Callers pass colNumber when no particular cell was
// clicked.
void TEditDBTemplateForm::PublishEditData(int iClickedColumn)
{
    TDBTemplateTreeView* tree = TemplateTree();
    TEditDBTemplateData data;
    data.Database = fDatabase;
    data.Station = fStation;
    data.Folders = tree->FolderInfos();
    data.FolderTree = tree->FolderTree();
    data.SubPlaylists = tree->SubPlaylists();
    data.ClickedColumn = iClickedColumn;
    data.HourTemplateNames = tree->GetHourTemplateNames();
    fEditData->SetData(data);
}

void TEditDBTemplateForm::BuildNewItemButtons()
{
    fNewItemPanel = new QWidget(this);
    fNewItemPanel->setObjectName(QStringLiteral("bgNewItem"));
    auto* grid = new QGridLayout(fNewItemPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    const TRef<ISkinManager> skins = GetInstanceSkinManager(Instance());
    int index = 0;
    // The classes are known before any list is shown.
    for (const TRef<IFactoryClass>& cls : LoadAddClasses()) {
        auto* button = new TNewTemplateItemButton(cls->GetClassDescription(), cls->GetClassID(), fNewItemPanel);
        button->setObjectName(QStringLiteral("btnNew") + cls->GetClassID());
        // The button keeps its normal look unless there is a skin manager, the class names a
        // colour and that name resolves. clNone serves as the fallback, and so as the sign that it
        // did not.
        if (const QString colorName = cls->GetClassColor(); skins && !colorName.isEmpty()) {
            const TColor color = skins->GetEffectiveColorFromString(colorName, clNone);
            if (color != clNone) {
                QPalette palette = button->palette();
                palette.setColor(QPalette::Button, ToQColor(color));
                button->setPalette(palette);
                button->setAutoFillBackground(true);
            }
        }
        grid->addWidget(button, index, 0);
        fNewItemButtons.append(button);
        ++index;
    }
    // Beside the tool buttons, one button per row.
    static_cast<QBoxLayout*>(layout())->addWidget(fNewItemPanel, 0, Qt::AlignTop);
}

// Whether a list is set decides which buttons are enabled, so they are updated again after the
// change.
void TEditDBTemplateForm::SetList(IBaseList* iList)
{
    TBaseListConfigPageForm::SetList(iList);
    UpdateActions();
}

// The base class goes first, so that the limits below have the last word. A user without edit
// rights loses Add, Remove and Configure; for others the base class's decision on these three
// stands. Export needs only a list, because it does not change the template.
void TEditDBTemplateForm::UpdateActions()
{
    TBaseListConfigPageForm::UpdateActions();
    // Until the import button and the tree exist there is nothing to switch.
    if (!fImportButton || !TemplateTree())
        return;
    const bool hasList = GetList() != nullptr;
    const bool manager = CanEdit();
    fImportButton->setEnabled(hasList && manager && !ReadOnly());
    fExportButton->setEnabled(hasList);
    if (!manager) {
        AddButton()->setEnabled(false);
        RemoveButton()->setEnabled(false);
        ConfigureButton()->setEnabled(false);
    }
    for (TNewTemplateItemButton* button : fNewItemButtons)
        button->setEnabled(hasList && manager && !ReadOnly());
}

// The record is refilled before the base class takes the object, so that it matches the tree as it
// is now. An added item has no clicked cell, hence colNumber.
bool TEditDBTemplateForm::AddObject(IInterface* iObject)
{
    if (!CanEdit())
        return false;
    PublishEditData(int(TDBTemplateTreeViewColumn::colNumber));
    return TBaseListConfigPageForm::AddObject(iObject);
}

// Refreshes the record but keeps the column already in it, then sets the column back to colNumber
// so that it does not carry over to the next run.
void TEditDBTemplateForm::ConfigureSelected()
{
    if (!CanEdit())
        return;
    PublishEditData(fEditData->Data().ClickedColumn);
    TBaseListConfigPageForm::ConfigureSelected();
    PublishEditData(int(TDBTemplateTreeViewColumn::colNumber));
}

// Publishes the column that was double-clicked, or colNumber when no cell is current, and resets
// it afterwards. It calls the base class's ConfigureSelected directly, since the override's work
// of publishing and resetting is done here.
void TEditDBTemplateForm::TreeViewDblClick()
{
    if (!CanEdit())
        return;
    const QModelIndex current = TemplateTree()->currentIndex();
    PublishEditData(current.isValid() ? current.column() : int(TDBTemplateTreeViewColumn::colNumber));
    TBaseListConfigPageForm::ConfigureSelected();
    PublishEditData(int(TDBTemplateTreeViewColumn::colNumber));
}

bool TEditDBTemplateForm::DropNewItem(const QString& iClassID, TListTreeNode* iNode, TDropMode iMode)
{
    IBaseList* list = GetList();
    if (!list || !CanEdit() || ReadOnly())
        return false;
    TRef<IInterface> object;
    // An unknown class ID, or a factory that yields no object, refuses the drop before the list is
    // touched.
    if (!Instance()->GetFactory()->TryCreateObjectByClassID(IDBTemplateItem::InterfaceID(), iClassID, object) ||
        !object)
        return false;
    TListTreeNode* nodeOfList = nullptr;
    IBaseList* target = nullptr;
    int index = list->GetCount();
    // index is set again because GetInsertionPoint may have changed it before failing or before
    // naming another list, where the position would mean nothing here. A drop on no node goes to
    // the end as well.
    if (!iNode || !TemplateTree()->GetInsertionPoint(iNode, iMode, nodeOfList, index, target) || target != list)
        index = list->GetCount();
    // In a list of 5 items, index 5 appends while index 2 goes through Insert.
    if (index >= list->GetCount())
        list->Add(object.Get());
    else
        list->Insert(index, object.Get());
    // The tree is rebuilt from the list first, as the new item needs a row before it can take the
    // focus.
    Refresh();
    TemplateTree()->SetFocusedListItem(object.Get());
    return true;
}

bool TEditDBTemplateForm::ImportFromFile(const QString& iFilename)
{
    IDBTemplate* target = Template();
    if (!target || !CanEdit())
        return false;
    try {
        const QByteArray bytes = ReadFileBytes(iFilename);
        const TRef<IDBTemplate> loaded = ParseDBTemplateXML(Instance(), QString::fromUtf8(bytes));
        // The count is taken from the parsed template, so a file with too many items is refused
        // before Copy touches the target. A file with exactly the maximum is accepted.
        if (loaded->GetCount() > cMaxImportedTemplateItems)
            throw EMessage(Tr("The file holds %1 items; at most %2 are read")
                               .arg(loaded->GetCount())
                               .arg(cMaxImportedTemplateItems));
        // The template keeps its own row ID; the rest comes from the file.
        const QString id = target->GetID();
        target->Copy(loaded.Get());
        target->SetID(id);
    } catch (const Exception& error) {
        if (fShowMessage)
            fShowMessage(Tr("Error loading %1: %2").arg(iFilename, error.Message()));
        return false;
    }
    Refresh();
    return true;
}

bool TEditDBTemplateForm::ExportToFile(const QString& iFilename)
{
    // Only a template is required here, not the right to edit, so a read-only one can be exported
    // too.
    IDBTemplate* source = Template();
    if (!source)
        return false;
    try {
        source->SaveToFile(iFilename);
    } catch (const Exception& error) {
        if (fShowMessage)
            fShowMessage(Tr("Error writing %1: %2").arg(iFilename, error.Message()));
        return false;
    }
    return true;
}

void TEditDBTemplateForm::Import()
{
    // Testing the button's state makes a direct call obey the same conditions as a click.
    if (!fImportButton->isEnabled() || !fAskFile)
        return;
    const QString file = fAskFile(false);
    if (!file.isEmpty())
        ImportFromFile(file);
}

void TEditDBTemplateForm::Export()
{
    // As in Import, a disabled button also stops a call that did not come from a click.
    if (!fExportButton->isEnabled() || !fAskFile)
        return;
    const QString file = fAskFile(true);
    if (!file.isEmpty())
        ExportToFile(file);
}

// ---- TDBAdminTemplateEditForm ----

TDBAdminTemplateEditForm::TDBAdminTemplateEditForm(QWidget* iOwner, bool iIsNew, IDBTemplate* iTemplate,
                                                   const QString& iStation, IDBAccess* iDatabase,
                                                   IInterface* iContext, IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fTemplate(iTemplate)
{
    setWindowTitle(Tr("Edit Hour Template"));
    setModal(true);
    resize(900, 640);
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    fPages->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(fPages, 1);

    auto* general = new QWidget(fPages);
    auto* form = new QFormLayout(general);
    edName = new QLineEdit(general);
    edName->setObjectName(QStringLiteral("edName"));
    edDescription = new QLineEdit(general);
    edDescription->setObjectName(QStringLiteral("edDescription"));
    edScript = new QLineEdit(general);
    edScript->setObjectName(QStringLiteral("edPostprocessingScript"));
    btnScript = new QPushButton(QStringLiteral("..."), general);
    btnScript->setObjectName(QStringLiteral("btnPostprocessingScript"));
    connect(btnScript, &QPushButton::clicked, this, [this] { SelectScript(); });
    auto* scriptRow = new QHBoxLayout;
    scriptRow->addWidget(edScript, 1);
    scriptRow->addWidget(btnScript);
    clbOptions = new QListWidget(general);
    clbOptions->setObjectName(QStringLiteral("clbOptions"));
    // One row per option, in the order of the enum table. The loop further down and btnOkClick
    // cast the row number straight to TDBTemplateOption, so row 0 has to be the option with value
    // 0, and so on; sorting the list would mix up the options.
    for (const QString& caption : EnumTable(EnumTypeInfo<TDBTemplateOption>()).Captions({})) {
        auto* entry = new QListWidgetItem(caption, clbOptions);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    }
    form->addRow(Tr("Name:"), edName);
    form->addRow(Tr("Description:"), edDescription);
    form->addRow(Tr("Postprocessing Script:"), scriptRow);
    form->addRow(Tr("Options:"), clbOptions);
    fPages->addTab(general, Tr("General"));

    auto* items = new QWidget(fPages);
    auto* itemsLayout = new QVBoxLayout(items);
    fItemsPage = new TEditDBTemplateForm(items, iStation, iDatabase, iContext, iInstance);
    itemsLayout->addWidget(fItemsPage);
    fPages->addTab(items, Tr("Items"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    fOK = new QPushButton(Tr("OK"), this);
    fOK->setObjectName(QStringLiteral("btnOk"));
    fOK->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(fOK);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(fOK, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fShowMessage = [this](const QString& iMessage) { QMessageBox::warning(this, QString(), iMessage); };

    fItemsPage->SetList(fTemplate.Get());
    edName->setText(fTemplate->GetName());
    edDescription->setText(fTemplate->GetDescription());
    edScript->setText(fTemplate->GetPostprocessingScript());
    const TDBTemplateOptions options = fTemplate->GetOptions();
    for (int row = 0; row < clbOptions->count(); ++row)
        clbOptions->item(row)->setCheckState(options.Contains(TDBTemplateOption(row)) ? Qt::Checked : Qt::Unchecked);
    if (!fTemplate->GetName().isEmpty())
        setWindowTitle(Tr("Edit Hour Template - %1").arg(fTemplate->GetName()));
    // Without edit rights the dialog still opens for viewing, but OK is disabled and Cancel is the
    // way out. The item page disables its own buttons in UpdateActions.
    const bool manager = fItemsPage->CanEdit();
    for (QWidget* control : std::initializer_list<QWidget*>{fOK, edName, edDescription, edScript, btnScript})
        control->setEnabled(manager);
    // A new template opens on "General", where the name that OK insists on is entered; an existing
    // one opens on its items.
    fPages->setCurrentIndex(iIsNew ? 0 : 1);
}

TDBAdminTemplateEditForm::~TDBAdminTemplateEditForm() = default;

void TDBAdminTemplateEditForm::SelectScript()
{
    const QString file = QFileDialog::getOpenFileName(this, QString(), edScript->text(), GetScriptFileFilter());
    // A cancelled file dialog returns an empty string, which must not wipe the script already
    // entered.
    if (!file.isEmpty())
        edScript->setText(file);
}

void TDBAdminTemplateEditForm::btnOkClick()
{
    // Keeps a call that bypasses the button from saving when OK is disabled.
    if (!fOK->isEnabled())
        return;
    // Ends a cell edit still in progress before the name is checked and the dialog closes.
    fItemsPage->TemplateTree()->EndCellEdit();
    // Nothing has been written to the template's general fields at this point, so a refusal leaves
    // them as they were and the dialog open.
    if (edName->text().isEmpty()) {
        if (fShowMessage)
            fShowMessage(Tr("You must enter a name."));
        return;
    }
    {
        // Groups the setters into one update. The braces end the scope before accept() closes the
        // dialog.
        const TUpdateScope update(*fTemplate);
        fTemplate->SetName(edName->text());
        fTemplate->SetDescription(edDescription->text());
        fTemplate->SetPostprocessingScript(edScript->text());
        // The set starts empty and takes in the checked rows, so an option that was unchecked is
        // dropped.
        TDBTemplateOptions options;
        for (int row = 0; row < clbOptions->count(); ++row)
            if (clbOptions->item(row)->checkState() == Qt::Checked)
                options.Include(TDBTemplateOption(row));
        fTemplate->SetOptions(options);
    }
    accept();
}

// Starts a template with its two marker items, in the order of the IDs below. A marker that the
// factory cannot create is skipped without an error, so the result may hold fewer than two items.
// iInstance is used unchecked and must not be null.
TRef<IDBTemplate> NewHourTemplate(IInstanceData* iInstance)
{
    const TRef<IDBTemplate> result(MakeInstanceObject<TDBTemplate>(iInstance).Get());
    IFactory* factory = iInstance->GetFactory();
    for (const QString& classID : {QStringLiteral("StartOfHour"), QStringLiteral("EndOfHour")}) {
        TRef<IInterface> marker;
        if (factory->TryCreateObjectByClassID(IDBTemplateItem::InterfaceID(), classID, marker) && marker)
            result->Add(marker.Get());
    }
    return result;
}
