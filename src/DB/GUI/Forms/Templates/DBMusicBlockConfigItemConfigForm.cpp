/*
 * Builds the two-page dialog for one music block entry and moves its values between the widgets
 * and an IDBMusicBlockConfigItem. DoLoad copies the entry into member fields and widgets, user
 * actions change those members, and DoSave writes them back. Folder, item, opener and closer are
 * held as IDs in members, while the read-only edits just show names. Both filter grids are redrawn
 * from member lists, and their row numbers are indexes into those lists. The pickers and the soft
 * filter editor run through replaceable function members.
 */
#include "DB/GUI/Forms/Templates/DBMusicBlockConfigItemConfigForm.h"

#include "Classes/Lists/StandardAttributes.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/GUI/Forms/DBSelectItemForm.h"
#include "DB/GUI/Forms/Templates/DBMusicTemplateEditForm.h"
#include "DB/GUI/Forms/Templates/DBSoftAttributeFilterForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateItemConfigForm.h"
#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"
#include "Foundation/Exceptions.h"
#include "Foundation/StringsAdapter.h"
#include "GUI/Windows/FormContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// The attribute names the same interface that DoLoad and DoSave demand from the object through
// QueryForced, so the two must change together.
KV_DEFINE_CLASS(TDBMusicBlockConfigItemConfigForm, [](TClassInfoBuilder<TDBMusicBlockConfigItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBMusicBlockConfigItem::InterfaceID()));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// A field that shows a library item but takes no typing: the item's ID lives in a member of the
// form, and typed text could not be turned back into one. The constructor attaches the click and
// clear handling afterwards.
QLineEdit* ItemField(QWidget* iParent, const char* iName)
{
    auto* edit = new QLineEdit(iParent);
    edit->setObjectName(QLatin1String(iName));
    edit->setReadOnly(true);
    edit->setPlaceholderText(Tr("Select..."));
    return edit;
}

} // namespace

// A filter without values gives an empty text. For example, the values Rock with weight 80 and Pop
// with weight 20 give "Rock (80), Pop (20)".
QString SoftFilterValuesText(const TSoftAttributeFilter& iFilter)
{
    QStringList parts;
    for (const TSoftAttributeFilterValue& value : iFilter.Values)
        parts << QStringLiteral("%1 (%2)").arg(value.Value).arg(value.Weight);
    return parts.join(QStringLiteral(", "));
}

TDBMusicBlockConfigItemConfigForm::TDBMusicBlockConfigItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fDatabase(RequiredContextValue<IDBAccess>(iContext, cMusicBlockDBAccessContext))
    , fFolders(DBFoldersOf(iContext))
    , fAttributeValues(MakeRef<TStringsAdapter>())
{
    // By now the database and the folder tree have been taken from the context; DBFoldersOf throws
    // if the tree is absent, so no half-usable form appears. fAttributeValues starts as an empty
    // list rather than null, which lets SetFilter work even before DoLoad has supplied the entry's
    // own list.
    setWindowTitle(Tr("Configure Music Block Item"));
    QWidget* main = CreateStandardPanels();
    auto* mainLayout = new QVBoxLayout(main);
    auto* pages = new QTabWidget(main);
    pages->setObjectName(QStringLiteral("pcMain"));
    mainLayout->addWidget(pages);

    auto* general = new QWidget(pages);
    auto* generalLayout = new QVBoxLayout(general);
    auto* source = new QGroupBox(Tr("Source"), general);
    auto* sourceLayout = new QVBoxLayout(source);
    rbFolder = new QRadioButton(Tr("Random item from the following folder:"), source);
    rbFolder->setObjectName(QStringLiteral("rbFolder"));
    edFolder = new QLineEdit(source);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    edFolder->setReadOnly(true);
    auto* folderButton = new QPushButton(QStringLiteral("..."), source);
    folderButton->setObjectName(QStringLiteral("btnFolder"));
    cbRecursive = new QCheckBox(Tr("Include subfolders"), source);
    cbRecursive->setObjectName(QStringLiteral("cbRecursive"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edFolder, 1);
    folderRow->addWidget(folderButton);
    // Shares its parent with rbFolder, so Qt makes the two buttons exclude each other. DoSave
    // relies on this: it looks at rbFolder alone and takes unchecked to mean a specific item.
    rbItem = new QRadioButton(Tr("Specific item:"), source);
    rbItem->setObjectName(QStringLiteral("rbItem"));
    edItem = ItemField(source, "edItem");
    sourceLayout->addWidget(rbFolder);
    sourceLayout->addLayout(folderRow);
    sourceLayout->addWidget(cbRecursive);
    sourceLayout->addWidget(rbItem);
    sourceLayout->addWidget(edItem);
    generalLayout->addWidget(source);
    auto* openerCloser = new QGroupBox(Tr("Opener and Closer"), general);
    auto* openerLayout = new QFormLayout(openerCloser);
    edOpener = ItemField(openerCloser, "edOpener");
    edCloser = ItemField(openerCloser, "edCloser");
    openerLayout->addRow(Tr("Opener:"), edOpener);
    openerLayout->addRow(Tr("Closer:"), edCloser);
    generalLayout->addWidget(openerCloser);
    auto* options = new QGroupBox(Tr("Options"), general);
    auto* optionsLayout = new QVBoxLayout(options);
    cbNoOverrun = new QCheckBox(Tr("Prevent overrun"), options);
    cbNoOverrun->setObjectName(QStringLiteral("cbNoOverrun"));
    optionsLayout->addWidget(cbNoOverrun);
    generalLayout->addWidget(options);
    generalLayout->addStretch();
    pages->addTab(general, Tr("General"));

    auto* filters = new QWidget(pages);
    auto* filtersLayout = new QVBoxLayout(filters);
    auto* typeGroup = new QGroupBox(Tr("Type Filter"), filters);
    auto* typeLayout = new QVBoxLayout(typeGroup);
    cbType = new QComboBox(typeGroup);
    cbType->setObjectName(QStringLiteral("cbType"));
    // The position of a caption must equal the numeric value of its TPlaylistItemType, because
    // DoLoad uses the type as the index and DoSave casts the index back to a type.
    cbType->addItems(DBTemplateItemTypeCaptions(true));
    typeLayout->addWidget(cbType);
    filtersLayout->addWidget(typeGroup);
    auto* attributeGroup = new QGroupBox(Tr("Attribute Filters"), filters);
    auto* attributeLayout = new QVBoxLayout(attributeGroup);
    vstFilters = new QTableWidget(0, 2, attributeGroup);
    vstFilters->setObjectName(QStringLiteral("vstFilters"));
    vstFilters->setHorizontalHeaderLabels({Tr("Attribute"), Tr("Filter")});
    vstFilters->verticalHeader()->hide();
    vstFilters->horizontalHeader()->setStretchLastSection(true);
    // Supplies the filter column's editor with the values of the attribute in that row. The row is
    // an index into fAttributeNames; a row outside that list yields no suggestions.
    vstFilters->setItemDelegateForColumn(1, new TAttributeValueDelegate(vstFilters, [this](int iRow) {
        return iRow >= 0 && iRow < fAttributeNames.size() ? ValuesOfAttribute(fAttributeNames[iRow]) : QStringList();
    }));
    attributeLayout->addWidget(vstFilters);
    filtersLayout->addWidget(attributeGroup);
    auto* softGroup = new QGroupBox(Tr("Soft Attribute Filters"), filters);
    auto* softLayout = new QVBoxLayout(softGroup);
    auto* softBar = new QHBoxLayout;
    btnAddSoft = new QPushButton(Tr("Add..."), softGroup);
    btnAddSoft->setObjectName(QStringLiteral("acAddSoftFilter"));
    btnRemoveSoft = new QPushButton(Tr("Remove"), softGroup);
    btnRemoveSoft->setObjectName(QStringLiteral("acRemoveSoftFilter"));
    btnConfigureSoft = new QPushButton(Tr("Configure"), softGroup);
    btnConfigureSoft->setObjectName(QStringLiteral("acConfigureSoftFilter"));
    softBar->addWidget(btnAddSoft);
    softBar->addWidget(btnRemoveSoft);
    softBar->addWidget(btnConfigureSoft);
    softBar->addStretch();
    softLayout->addLayout(softBar);
    vstSoftFilters = new QTableWidget(0, 4, softGroup);
    vstSoftFilters->setObjectName(QStringLiteral("vstSoftFilters"));
    vstSoftFilters->setHorizontalHeaderLabels({Tr("Attribute"), Tr("Priority"), Tr("Penalty"), Tr("Filter")});
    // The cells are display text made by FillSoftFilterGrid and are not parsed back. Changes go
    // through EditSoftFilter instead.
    vstSoftFilters->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection matters here: selectedRows() reports a row when all its columns are
    // selected, and the button states, Remove and Configure are all based on it.
    vstSoftFilters->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstSoftFilters->setSelectionMode(QAbstractItemView::ExtendedSelection);
    vstSoftFilters->horizontalHeader()->setStretchLastSection(true);
    softLayout->addWidget(vstSoftFilters);
    filtersLayout->addWidget(softGroup);
    pages->addTab(filters, Tr("Filters"));

    // The default folder picker. It changes ioID on acceptance and leaves it alone on cancel,
    // which is the contract SelectFolder expects of a replacement too.
    fSelectFolder = [this](QString& ioID) {
        TDBSelectFolderForm picker(this, Instance(), Context(), fDatabase.Get(), fFolders.get(), ioID, false);
        if (picker.exec() != QDialog::Accepted)
            return false;
        ioID = picker.SelectedFolder();
        return true;
    };
    // The edit handed over here is a throwaway. The visible field is filled by SelectItem after
    // the pick has succeeded, so one picker can serve the item, the opener and the closer.
    fSelectItem = [this](QString& ioID) {
        QLineEdit scratch;
        return SelectItemForEdit(Instance(), Context(), fDatabase.Get(), ioID, &scratch);
    };
    fRunFilterEditor = [](TDBEditSoftAttributeFilterForm& iForm) { return iForm.exec(); };
    connect(folderButton, &QPushButton::clicked, this, [this] { SelectFolder(); });
    // Just the song source passes true. Picking an opener or closer must not switch the entry from
    // folder mode to item mode.
    OnEditClicked(edItem, [this] { SelectItem(fItemID, edItem, true); });
    OnEditClicked(edOpener, [this] { SelectItem(fOpenerID, edOpener, false); });
    OnEditClicked(edCloser, [this] { SelectItem(fCloserID, edCloser, false); });
    // Pairs each edit with the member that holds its ID, so that clearing resets both together;
    // clearing the text alone would let DoSave write the old ID. The pointers refer to members of
    // this form, which is also the context object of the connections.
    const std::pair<QLineEdit*, QString*> clearables[] = {{edItem, &fItemID}, {edOpener, &fOpenerID}, {edCloser, &fCloserID}};
    for (const auto& [edit, id] : clearables)
        connect(ItemEditClearAction(edit), &QAction::triggered, this,
                [this, edit, id] { ClearItemEdit(fDatabase.Get(), edit, *id); });
    // Carries an edit of the filter column into fAttributeValues. The signal also fires while
    // FillFilterGrid creates cells, and fFilling keeps those from being stored as if the user had
    // typed them.
    connect(vstFilters, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* iItem) {
        if (!fFilling && iItem->column() == 1)
            SetFilter(iItem->row(), iItem->text());
    });
    connect(btnAddSoft, &QPushButton::clicked, this, [this] { AddSoftFilter(); });
    connect(btnRemoveSoft, &QPushButton::clicked, this, [this] { RemoveSoftFilters(); });
    connect(btnConfigureSoft, &QPushButton::clicked, this, [this] { ConfigureSoftFilter(); });
    // The handler ignores the clicked cell and works from the selection, which the first click of
    // the double click has already set.
    connect(vstSoftFilters, &QTableWidget::cellDoubleClicked, this, [this] { ConfigureSoftFilter(); });
    connect(vstSoftFilters->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateSoftActions(); });
    // Without a list the names stay empty, and the grid then shows just the attributes that DoLoad
    // finds in the entry itself.
    if (const TRef<IStandardAttributeList> attributes = GetCombinedStandardAttributes(Instance(), fDatabase.Get()))
        fAttributeNames = attributes->GetNames()->ToStringArray();
    // Gives a form that has not been loaded a defined source, and sets the button states once by
    // hand, since no selection change has occurred yet.
    rbFolder->setChecked(true);
    UpdateSoftActions();
}

TDBMusicBlockConfigItemConfigForm::~TDBMusicBlockConfigItemConfigForm() = default;

// An ID that is not in the tree gives an empty text. The ID itself stays in fFolder, so saving an
// entry whose folder cannot be shown still writes back the same folder.
QString TDBMusicBlockConfigItemConfigForm::FolderName(const QString& iID) const
{
    const TDBFolderTreeNode* node = nullptr;
    return fFolders && fFolders->FindByID(iID, node) && node ? node->Name : QString();
}

void TDBMusicBlockConfigItemConfigForm::SelectFolder()
{
    // The picker works on a copy, so a cancelled choice leaves fFolder, the text and the mode as
    // they were. A hook that is not set counts as a cancel.
    QString id = fFolder;
    if (!fSelectFolder || !fSelectFolder(id))
        return;
    fFolder = id;
    edFolder->setText(FolderName(fFolder));
    rbFolder->setChecked(true);
}

void TDBMusicBlockConfigItemConfigForm::SelectItem(QString& ioID, QLineEdit* iEdit, bool iIsSource)
{
    // ioID refers to one of the form's ID members. It is assigned after the picker has succeeded,
    // so member and displayed text change together or not at all.
    QString id = ioID;
    if (!fSelectItem || !fSelectItem(id))
        return;
    ioID = id;
    DisplayItemInEdit(fDatabase.Get(), iEdit, ioID);
    if (iIsSource)
        rbItem->setChecked(true);
}

void TDBMusicBlockConfigItemConfigForm::SetFilter(int iRow, const QString& iText)
{
    // Rows map to attributes by index, so fAttributeNames must not be reordered while the grid is
    // shown; otherwise a text would land on another attribute.
    if (iRow < 0 || iRow >= fAttributeNames.size())
        return;
    fAttributeValues->SetValue(fAttributeNames[iRow], iText);
}

QStringList TDBMusicBlockConfigItemConfigForm::ValuesOfAttribute(const QString& iName) const
{
    // Queries the library at each call with the default station, not with a station taken from the
    // entry.
    return LibraryAttributeValues(fDatabase.Get(), fDatabase->GetDefaultStation(), iName);
}

void TDBMusicBlockConfigItemConfigForm::FillFilterGrid()
{
    fFilling = true;
    FillAttributeFilterGrid(vstFilters, fAttributeNames, fAttributeValues.Get());
    fFilling = false;
}

void TDBMusicBlockConfigItemConfigForm::FillSoftFilterGrid()
{
    // Setting the row count first drops surplus rows and creates missing ones; setItem then
    // replaces the cells, and the table owns the new items and deletes the old ones.
    vstSoftFilters->setRowCount(int(fSoftAttributeFilters.size()));
    for (int row = 0; row < fSoftAttributeFilters.size(); ++row) {
        const TSoftAttributeFilter& filter = fSoftAttributeFilters[row];
        // The order of the texts must match the four header labels. A penalty of 0 is shown as an
        // empty cell, while a priority of 0 is shown as "0".
        const QString texts[] = {filter.Name, QString::number(filter.Priority),
                                 filter.Penalty == 0 ? QString() : QString::number(filter.Penalty),
                                 SoftFilterValuesText(filter)};
        for (int column = 0; column < 4; ++column)
            vstSoftFilters->setItem(row, column, new QTableWidgetItem(texts[column]));
    }
    UpdateSoftActions();
}

void TDBMusicBlockConfigItemConfigForm::UpdateSoftActions()
{
    // Remove works on one or more rows, Configure needs exactly one. With three rows selected,
    // Remove is enabled and Configure is not.
    const int selected = int(vstSoftFilters->selectionModel()->selectedRows().size());
    btnRemoveSoft->setEnabled(selected >= 1);
    btnConfigureSoft->setEnabled(selected == 1);
}

// Edits a copy inside the editor and writes ioFilter on acceptance alone, so callers can return on
// false without undoing anything. A runner that is not set counts as a cancel.
bool TDBMusicBlockConfigItemConfigForm::EditSoftFilter(TSoftAttributeFilter& ioFilter)
{
    TDBEditSoftAttributeFilterForm editor(this, fDatabase.Get(), Context(), Instance());
    editor.SetFilter(ioFilter);
    if (!fRunFilterEditor || fRunFilterEditor(editor) != QDialog::Accepted)
        return false;
    ioFilter = editor.GetFilter();
    return true;
}

void TDBMusicBlockConfigItemConfigForm::AddSoftFilter()
{
    // Starts from a default filter and appends it after acceptance, so a cancelled Add leaves no
    // blank row.
    TSoftAttributeFilter filter;
    if (!EditSoftFilter(filter))
        return;
    fSoftAttributeFilters.append(filter);
    FillSoftFilterGrid();
}

void TDBMusicBlockConfigItemConfigForm::ConfigureSoftFilter()
{
    const QModelIndexList rows = vstSoftFilters->selectionModel()->selectedRows();
    // Checks the selection again because a double click gets here without passing through the
    // button and its enabled state.
    if (rows.size() != 1 || rows.first().row() >= fSoftAttributeFilters.size())
        return;
    const int row = rows.first().row();
    TSoftAttributeFilter filter = fSoftAttributeFilters[row];
    if (!EditSoftFilter(filter))
        return;
    fSoftAttributeFilters[row] = filter;
    FillSoftFilterGrid();
    // Selects the edited row again after the refill, so the user can go on with the same filter.
    vstSoftFilters->selectRow(row);
}

void TDBMusicBlockConfigItemConfigForm::RemoveSoftFilters()
{
    QList<int> rows;
    for (const QModelIndex& index : vstSoftFilters->selectionModel()->selectedRows())
        rows << index.row();
    // Removes from the highest row down, because each removal shifts the rows after it. With rows
    // 1 and 3 of four filters, 3 goes first and 1 is still correct; the other way round, index 3
    // would be past the end and that filter would stay.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : rows)
        if (row < fSoftAttributeFilters.size())
            fSoftAttributeFilters.removeAt(row);
    // The selected row numbers belong to the list before the removal, so they are cleared before
    // the refill lest they mark filters that moved up.
    vstSoftFilters->clearSelection();
    FillSoftFilterGrid();
}

void TDBMusicBlockConfigItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IDBMusicBlockConfigItem> entry = QueryForced<IDBMusicBlockConfigItem>(iObject);
    fFolder = entry->GetFolder();
    edFolder->setText(FolderName(fFolder));
    (entry->GetMode() == imSpecificItem ? rbItem : rbFolder)->setChecked(true);
    cbRecursive->setChecked(entry->GetRecursive());
    cbNoOverrun->setChecked(entry->GetNoOverrun());
    cbType->setCurrentIndex(int(entry->GetItemType()));
    fAttributeValues = entry->GetAttributes();
    fItemID = entry->GetItem();
    fOpenerID = entry->GetOpener();
    fCloserID = entry->GetCloser();
    fSoftAttributeFilters = entry->GetSoftAttributeFilters();
    DisplayItemInEdit(fDatabase.Get(), edItem, fItemID);
    DisplayItemInEdit(fDatabase.Get(), edOpener, fOpenerID);
    DisplayItemInEdit(fDatabase.Get(), edCloser, fCloserID);
    // Adds rows for attributes that the entry has conditions on but the standard list lacks;
    // otherwise those conditions would be in force without being visible. With the names Artist
    // and Genre and an entry holding Mood=Calm, Mood becomes the third row. This must come before
    // FillFilterGrid, which takes its rows from fAttributeNames.
    for (int index = 0; index < fAttributeValues->GetCount(); ++index)
        if (const QString name = fAttributeValues->GetName(index); !name.isEmpty() && !fAttributeNames.contains(name))
            fAttributeNames << name;
    FillFilterGrid();
    FillSoftFilterGrid();
}

void TDBMusicBlockConfigItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    // A cell editor may still be open when the user presses OK. Moving the focus to the grid makes
    // it commit, and the resulting itemChanged puts the text into fAttributeValues. It has to
    // happen before SetAttributes below, or the last typed filter would be lost.
    if (QWidget* editor = vstFilters->focusWidget(); editor && editor != vstFilters)
        vstFilters->setFocus();
    const TRef<IDBMusicBlockConfigItem> entry = QueryForced<IDBMusicBlockConfigItem>(iObject);
    entry->SetFolder(fFolder);
    entry->SetRecursive(cbRecursive->isChecked());
    entry->SetNoOverrun(cbNoOverrun->isChecked());
    // A combo box with no current entry reports -1; this is raised to 0 so that the cast does not
    // produce a value below the enumeration.
    entry->SetItemType(TPlaylistItemType(std::max(cbType->currentIndex(), 0)));
    entry->SetAttributes(fAttributeValues.Get());
    entry->SetMode(rbFolder->isChecked() ? imFolder : imSpecificItem);
    entry->SetItem(fItemID);
    entry->SetOpener(fOpenerID);
    entry->SetCloser(fCloserID);
    entry->SetSoftAttributeFilters(fSoftAttributeFilters);
}
