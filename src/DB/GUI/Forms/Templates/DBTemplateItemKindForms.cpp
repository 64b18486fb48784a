/*
 * Builds the dialogs that edit template items, one form class per kind of item. A constructor
 * creates the widgets, DoLoad copies the item's values into them and DoSave writes them back; both
 * call the parent form first, so a derived form adds to what its parent handles. Values that no
 * widget holds completely, such as a folder, an item ID or the sub-playlists of 255 regions, stay
 * in fields between load and save. The KV_DEFINE_CLASS blocks tie the forms to the interfaces they
 * edit, and DBTemplateItemConfigFormClasses hands out the list of form classes.
 */
#include "DB/GUI/Forms/Templates/DBTemplateItemKindForms.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/ComboBoxEditLink.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/Templates/DBSoftAttributeFilterForm.h"
#include "DB/GUI/Forms/Templates/PlaylistEditorForm.h"
#include "DB/Templates/DBTemplateIntf.h"
#include "Foundation/ColorTools.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/Exceptions.h"
#include "Foundation/PersistentStorage.h"
#include "Foundation/StringsAdapter.h"
#include "Foundation/TextTools.h"
#include "GUI/ItemTypeComboBox.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

KV_DEFINE_CLASS(TBaseFolderDBTemplateItemConfigForm, [](TClassInfoBuilder<TBaseFolderDBTemplateItemConfigForm>& b) {
    // The interface named here is the one that DoLoad and DoSave query for, so the attribute and
    // those two methods have to change together. The same holds for the blocks below.
    b.Attribute(SupportsObjectAttribute(IBaseFolderDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TRandomDBTemplateItemConfigForm, [](TClassInfoBuilder<TRandomDBTemplateItemConfigForm>& b) {
    // This form derives from the folder form, whose DoLoad and DoSave also run. An object edited
    // here must therefore answer for IBaseFolderDBTemplateItem as well as for this interface.
    b.Attribute(SupportsObjectAttribute(IBaseRandomDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TSpecificDBTemplateItemConfigForm, [](TClassInfoBuilder<TSpecificDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ISpecificDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TExternalDBTemplateItemConfigForm, [](TClassInfoBuilder<TExternalDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IExternalDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TDummyDBTemplateItemConfigForm, [](TClassInfoBuilder<TDummyDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IBaseDummyDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TBaseMusicDBTemplateItemConfigForm, [](TClassInfoBuilder<TBaseMusicDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IMusicDBTemplateItem::InterfaceID()));
})
KV_DEFINE_CLASS(TRegionContainerDBTemplateItemConfigForm,
                [](TClassInfoBuilder<TRegionContainerDBTemplateItemConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(IRegionContainerDBTemplateItem::InterfaceID()));
                })
KV_DEFINE_CLASS(TBaseSubPlaylistDBTemplateItemConfigForm,
                [](TClassInfoBuilder<TBaseSubPlaylistDBTemplateItemConfigForm>& b) {
                    b.Attribute(SupportsObjectAttribute(ISubPlaylistDBTemplateItem::InterfaceID()));
                })
KV_DEFINE_CLASS(TSubPlaylistContainerDBTemplateItemConfigForm,
                [](TClassInfoBuilder<TSubPlaylistContainerDBTemplateItemConfigForm>& b) {
                    // As with the random form, the parent's interface counts too: the object must
                    // also support ISubPlaylistDBTemplateItem.
                    b.Attribute(SupportsObjectAttribute(ISubPlaylistContainerDBTemplateItem::InterfaceID()));
                })
KV_DEFINE_CLASS(TIncludeDBTemplateItemConfigForm, [](TClassInfoBuilder<TIncludeDBTemplateItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IIncludeDBTemplateItem::InterfaceID()));
})

namespace {

// All captions share one translation context. Qt returns the source text when a string has no
// translation, so an untranslated caption still shows in English.
QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// The page must already have a layout, because the group is added to it without a check. oLayout
// is overwritten with the new group's layout, so a caller that reuses one variable adds its next
// rows to the newest group.
QGroupBox* NewGroup(QWidget* iPage, const QString& iCaption, QFormLayout*& oLayout)
{
    auto* group = new QGroupBox(iCaption, iPage);
    oLayout = new QFormLayout(group);
    iPage->layout()->addWidget(group);
    return group;
}

QLineEdit* NewEdit(QWidget* iParent, const char* iName)
{
    auto* edit = new QLineEdit(iParent);
    edit->setObjectName(QString::fromLatin1(iName));
    return edit;
}

// DoLoad and DoSave treat the row number as the numeric value of TPlaylistItemType, so the rows
// have to stay in enum order.
QComboBox* NewTypeBox(QWidget* iParent)
{
    auto* box = new QComboBox(iParent);
    box->setObjectName(QStringLiteral("cbType"));
    FillItemTypeComboBox(box);
    return box;
}

// The filter cell's editor: free text, offering the values the attribute
// has in the library.
class TFilterCellDelegate final : public QStyledItemDelegate
{
public:
    // iValues is called with the row each time an editor opens, so the offered values follow the
    // row's attribute at that moment.
    TFilterCellDelegate(QObject* iParent, std::function<QStringList(int iRow)> iValues)
        : QStyledItemDelegate(iParent)
        , fValues(std::move(iValues))
    {
    }

    QWidget* createEditor(QWidget* iParent, const QStyleOptionViewItem&, const QModelIndex& iIndex) const override
    {
        auto* box = new QComboBox(iParent);
        box->setEditable(true);
        box->setObjectName(QStringLiteral("FilterEditLink"));
        QStringList values;
        try {
            values = fValues(iIndex.row());
        } catch (const Exception&) {
            // Without the library's values the text is typed freely.
        }
        // Filling an editable box also puts its first entry in the text. Qt calls setEditorData
        // after createEditor, and that replaces the entry with the cell's own text.
        box->addItems(values);
        return box;
    }
    void setEditorData(QWidget* iEditor, const QModelIndex& iIndex) const override
    {
        // The cast holds because createEditor returns nothing but a QComboBox. setEditText accepts
        // text that is not in the list, so a filter unknown to the library is shown unchanged.
        static_cast<QComboBox*>(iEditor)->setEditText(iIndex.data().toString());
    }
    void setModelData(QWidget* iEditor, QAbstractItemModel* iModel, const QModelIndex& iIndex) const override
    {
        // Takes the text and not the selected row, so typed filters are stored too. The change
        // raises the table's itemChanged, which carries the text on to SetFilter.
        iModel->setData(iIndex, static_cast<QComboBox*>(iEditor)->currentText());
    }

private:
    std::function<QStringList(int iRow)> fValues;
};

// Selects the nearest existing row instead of failing on an index outside the list. In a box with
// 3 rows, 7 selects row 2 and -5 selects nothing; an empty box stays at -1. The row shown can thus
// differ from the stored value, which matters to the forms that save an index.
void SelectClamped(QComboBox* iBox, int iIndex)
{
    iBox->setCurrentIndex(iBox->count() == 0 ? -1 : std::clamp(iIndex, -1, iBox->count() - 1));
}

// "Title:", "Artist:" and "Type:" of the container kinds.
void AddContainerFields(QWidget* iGroup, QFormLayout* iLayout, QLineEdit*& oTitle, QLineEdit*& oArtist,
                        QComboBox*& oType)
{
    oTitle = NewEdit(iGroup, "edTitle");
    oArtist = NewEdit(iGroup, "edArtist");
    oType = NewTypeBox(iGroup);
    iLayout->addRow(Tr("Title:"), oTitle);
    iLayout->addRow(Tr("Artist:"), oArtist);
    iLayout->addRow(Tr("Type:"), oType);
}

// A template, so that the region container and the sub-playlist container can share it: any
// interface with these three getters will do.
template <class I>
void LoadContainerFields(const I& iItem, QLineEdit* iTitle, QLineEdit* iArtist, QComboBox* iType)
{
    iTitle->setText(iItem.GetTitle());
    iArtist->setText(iItem.GetArtist());
    SelectClamped(iType, int(iItem.GetItemType()));
}

template <class I>
void SaveContainerFields(I& iItem, const QLineEdit* iTitle, const QLineEdit* iArtist, const QComboBox* iType)
{
    iItem.SetTitle(iTitle->text());
    iItem.SetArtist(iArtist->text());
    // A box without a selection reports -1, which is no enum value, so it is stored as 0, the
    // first type.
    iItem.SetItemType(TPlaylistItemType(std::max(iType->currentIndex(), 0)));
}

// The colours of the dummy item's colour box: the kind's own, none, the
// standard colours and whatever custom colour the item has.
struct TNamedColor
{
    const char* Name;
    // Red sits in the low byte, green in the next and blue above them: 0x000080 is Maroon,
    // 0x800000 is Navy.
    TColor Color;
};

constexpr TNamedColor cNamedColors[] = {
    {"Black", 0x000000},   {"Maroon", 0x000080}, {"Green", 0x008000},  {"Olive", 0x008080},
    {"Navy", 0x800000},    {"Purple", 0x800080}, {"Teal", 0x808000},   {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},  {"Red", 0x0000FF},    {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},    {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

void FillColorBox(QComboBox* iBox)
{
    // The item data of a row is the colour that DoSave stores; the caption is only for display.
    iBox->addItem(Tr("(default)"), cDBTemplateItemDefaultColor);
    iBox->addItem(Tr("none"), clNone);
    for (const TNamedColor& color : cNamedColors)
        iBox->addItem(Tr(color.Name), color.Color);
    // The invalid QVariant marks this row as a command and not a colour. It must stay last,
    // because SelectColor inserts new colours just before the last row.
    iBox->addItem(Tr("Custom..."), QVariant());
}

// Selects the row that holds iColor and adds one if there is none, so any stored colour can be
// shown. In the freshly filled box "Custom..." is row 18; an unknown colour becomes row 18 and
// "Custom..." moves to 19.
void SelectColor(QComboBox* iBox, TColor iColor)
{
    int index = -1;
    // The isValid test matters for black: an invalid QVariant converts to 0, which is also Black's
    // value. As the last match wins, black would otherwise select "Custom...".
    for (int row = 0; row < iBox->count(); ++row)
        if (iBox->itemData(row).isValid() && iBox->itemData(row).toInt() == iColor)
            index = row;
    if (index < 0) {
        index = iBox->count() - 1;
        iBox->insertItem(index, ColorToHTML(iColor), iColor);
    }
    iBox->setCurrentIndex(index);
}

} // namespace

// The position of a caption stands for the enum value. With iAnyFirst only the text of entry 0
// changes and nothing is inserted, so the positions still match the enum.
QStringList DBTemplateItemTypeCaptions(bool iAnyFirst)
{
    QStringList captions = EnumTable(EnumTypeInfo<TPlaylistItemType>()).Captions({});
    if (iAnyFirst && !captions.isEmpty())
        captions[0] = Tr("(any)");
    return captions;
}

// Sorts by the second half of each pair, the name, and keeps the given order for names that
// compare equal. The list is passed by value, so the caller's own list keeps its order.
QList<QPair<QString, QString>> SortedTemplateNames(QList<QPair<QString, QString>> iPairs)
{
    std::stable_sort(iPairs.begin(), iPairs.end(), [](const auto& iA, const auto& iB) {
        return CompareTextNatural(iA.second, iB.second) < 0;
    });
    return iPairs;
}

// ---- folder ----

TBaseFolderDBTemplateItemConfigForm::TBaseFolderDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                         IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Folder"), layout);
    edFolder = NewEdit(group, "edFolder");
    // The edit only displays the name of fFolder. DoSave stores fFolder and never reads the text,
    // so typed input would have no effect.
    edFolder->setReadOnly(true);
    OnEditClicked(edFolder, [this] { SelectFolder(); });
    auto* button = new QPushButton(QStringLiteral("..."), group);
    button->setObjectName(QStringLiteral("btnFolder"));
    connect(button, &QPushButton::clicked, this, [this] { SelectFolder(); });
    auto* row = new QHBoxLayout;
    row->addWidget(edFolder, 1);
    row->addWidget(button);
    layout->addRow(row);
    cbRecursive = new QCheckBox(Tr("Include subfolders"), group);
    cbRecursive->setObjectName(QStringLiteral("cbRecursive"));
    layout->addRow(cbRecursive);
}

void TBaseFolderDBTemplateItemConfigForm::SelectFolder()
{
    // fFolder is handed over as the current choice and holds the new one afterwards; the text is
    // refreshed only when the selection reports success.
    if (RunSelectFolder(fFolder))
        edFolder->setText(FolderName(fFolder));
}

void TBaseFolderDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    const TRef<IBaseFolderDBTemplateItem> item = QueryForced<IBaseFolderDBTemplateItem>(iObject);
    fFolder = item->GetFolder();
    edFolder->setText(FolderName(fFolder));
    cbRecursive->setChecked(item->GetRecursive());
}

void TBaseFolderDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    const TRef<IBaseFolderDBTemplateItem> item = QueryForced<IBaseFolderDBTemplateItem>(iObject);
    // Writes the folder kept since DoLoad or the last SelectFolder, not the displayed name.
    item->SetFolder(fFolder);
    item->SetRecursive(cbRecursive->isChecked());
}

// ---- random ----

TRandomDBTemplateItemConfigForm::TRandomDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                 IInstanceData* iInstance)
    : TBaseFolderDBTemplateItemConfigForm(iOwner, iContext, iInstance)
    , fAttributeValues(MakeRef<TStringsAdapter>())
{
    // The type and attribute filters get a page of their own; the inherited folder group stays on
    // the general page.
    fFiltersPage = AddPage(Tr("Filters"), 1);
    QFormLayout* layout = nullptr;
    QGroupBox* typeGroup = NewGroup(fFiltersPage, Tr("Type Filter"), layout);
    cbType = new QComboBox(typeGroup);
    cbType->setObjectName(QStringLiteral("cbType"));
    // Row 0 reads "(any)" but still stands for enum value 0, so loading and saving need no offset.
    cbType->addItems(DBTemplateItemTypeCaptions(true));
    layout->addRow(cbType);
    QGroupBox* attributeGroup = NewGroup(fFiltersPage, Tr("Attribute Filter"), layout);
    vstFilters = new QTableWidget(0, 2, attributeGroup);
    vstFilters->setObjectName(QStringLiteral("vstFilters"));
    vstFilters->setHorizontalHeaderLabels({Tr("Attribute"), Tr("Filter")});
    vstFilters->verticalHeader()->hide();
    vstFilters->horizontalHeader()->setStretchLastSection(true);
    vstFilters->setSelectionBehavior(QAbstractItemView::SelectRows);
    vstFilters->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addRow(vstFilters);
    // A view does not take ownership of its delegate, so the table is made its parent and deletes
    // it. Grid row and index in fAttributeNames are the same number; a row outside the list simply
    // offers no values.
    vstFilters->setItemDelegateForColumn(1, new TFilterCellDelegate(vstFilters, [this](int iRow) {
        return iRow >= 0 && iRow < fAttributeNames.size() ? ValuesOfAttribute(fAttributeNames[iRow]) : QStringList();
    }));
    // Selecting a row opens the filter's editor at once.
    connect(vstFilters, &QTableWidget::currentCellChanged, this, [this](int iRow) {
        // fFilling is set while the grid is being rebuilt, when a change of the current cell is
        // not the user's doing. A negative row means that no cell is current.
        if (fFilling || iRow < 0)
            return;
        // Opening the editor is queued until the table has finished handling the click or key that
        // moved the selection. By then the user may have moved on, so the row is compared again
        // and the cell is checked to exist.
        QMetaObject::invokeMethod(
            this,
            [this, iRow] {
                if (vstFilters->currentRow() == iRow && vstFilters->item(iRow, 1))
                    vstFilters->editItem(vstFilters->item(iRow, 1));
            },
            Qt::QueuedConnection);
    });
    // itemChanged also fires for changes made by code. Without the fFilling test, every cell
    // written while the grid is filled would be stored again as if the user had typed it.
    connect(vstFilters, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* iItem) {
        if (!fFilling && iItem->column() == 1)
            SetFilter(iItem->row(), iItem->text());
    });
    // Without database access, or without an attribute list, the names stay empty here and the
    // grid shows just the attributes that the item itself brings in DoLoad.
    if (fDBAccess)
        if (const TRef<IStandardAttributeList> attributes = GetCombinedStandardAttributes(Instance(), fDBAccess.Get()))
            fAttributeNames = attributes->GetNames()->ToStringArray();
    // When the edit data reports column 5 as the clicked one, the dialog opens directly on the
    // filters page.
    if (EditData().ClickedColumn == 5)
        Pages()->setCurrentWidget(fFiltersPage);
}

TRandomDBTemplateItemConfigForm::~TRandomDBTemplateItemConfigForm() = default;

QString TRandomDBTemplateItemConfigForm::FilterOf(const QString& iName) const
{
    return fAttributeValues->GetValue(iName);
}

// Stores the text first and then brings the cell in line. When called from itemChanged the cell
// already holds iText and the second part is skipped; for any other call fFilling makes the
// handler ignore the setText, so the method is not entered again.
void TRandomDBTemplateItemConfigForm::SetFilter(int iRow, const QString& iText)
{
    if (iRow < 0 || iRow >= fAttributeNames.size())
        return;
    fAttributeValues->SetValue(fAttributeNames[iRow], iText);
    if (QTableWidgetItem* cell = vstFilters->item(iRow, 1); cell && cell->text() != iText) {
        fFilling = true;
        cell->setText(iText);
        fFilling = false;
    }
}

// The delegate calls this inside a try block, so an Exception thrown by the lookup leaves the
// editor with an empty list instead of preventing it from opening.
QStringList TRandomDBTemplateItemConfigForm::ValuesOfAttribute(const QString& iName) const
{
    return LibraryAttributeValues(fDBAccess.Get(), EditData().Station, iName);
}

// The rows are built from fAttributeNames in order, and the other methods rely on that when they
// turn a row into a name. Call it again whenever the names change.
void TRandomDBTemplateItemConfigForm::FillFilterGrid()
{
    fFilling = true;
    FillAttributeFilterGrid(vstFilters, fAttributeNames, fAttributeValues.Get());
    fFilling = false;
}

void TRandomDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseFolderDBTemplateItemConfigForm::DoLoad(iObject);
    const TRef<IBaseRandomDBTemplateItem> item = QueryForced<IBaseRandomDBTemplateItem>(iObject);
    SelectClamped(cbType, int(item->GetItemType()));
    fAttributeValues->Assign(item->GetAttributes().Get());
    // Attributes that the item has but the standard list lacks are appended, so their filters stay
    // visible and editable. With the names A and B and an item that filters on B and C, the grid
    // lists A, B, C. The comparison is case-sensitive.
    for (int index = 0; index < fAttributeValues->GetCount(); ++index) {
        const QString name = fAttributeValues->GetName(index);
        if (!name.isEmpty() && !fAttributeNames.contains(name))
            fAttributeNames << name;
    }
    // Comes last because the grid needs both the complete names and the loaded values.
    FillFilterGrid();
}

void TRandomDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseFolderDBTemplateItemConfigForm::DoSave(iObject);
    // A cell still being edited counts.
    if (QWidget* editor = vstFilters->focusWidget(); editor && editor != vstFilters)
        vstFilters->setFocus();
    // The focus change above has to come before the Assign below: it makes the open editor commit
    // its text, which reaches fAttributeValues through itemChanged and SetFilter.
    const TRef<IBaseRandomDBTemplateItem> item = QueryForced<IBaseRandomDBTemplateItem>(iObject);
    item->SetItemType(TPlaylistItemType(std::max(cbType->currentIndex(), 0)));
    item->GetAttributes()->Assign(fAttributeValues.Get());
}

// ---- specific ----

TSpecificDBTemplateItemConfigForm::TSpecificDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Item"), layout);
    edItem = NewEdit(group, "edItem");
    edItem->setReadOnly(true);
    edItem->setPlaceholderText(Tr("Select..."));
    // The edit is read-only, so a click opens the item selection instead of placing a caret.
    OnEditClicked(edItem, [this] { SelectItem(); });
    connect(ItemEditClearAction(edItem), &QAction::triggered, this, [this] { ClearItem(); });
    layout->addRow(Tr("Item:"), edItem);
}

void TSpecificDBTemplateItemConfigForm::SelectItem()
{
    // Choosing an item also sets the dialog's duration to that of the item. DoLoad does not do
    // this, so a duration stored with the template item is not replaced just by opening the
    // dialog.
    double duration = 0;
    if (RunSelectItem(fItemID, edItem, &duration))
        SetPickerSeconds(DurationPicker(), duration);
}

// Empties the ID and shows the result; the duration picker keeps its value.
void TSpecificDBTemplateItemConfigForm::ClearItem() { { fItemID.clear(); ShowItemInEdit(fDBAccess.Get(), edItem, fItemID); }; }

void TSpecificDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    fItemID = QueryForced<ISpecificDBTemplateItem>(iObject)->GetItem();
    ShowItemInEdit(fDBAccess.Get(), edItem, fItemID);
}

void TSpecificDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    // The ID is what gets stored; the text in edItem is display only, and after ClearItem the ID
    // is empty.
    QueryForced<ISpecificDBTemplateItem>(iObject)->SetItem(fItemID);
}

// ---- external ----

TExternalDBTemplateItemConfigForm::TExternalDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                     IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    // The framework names the dialog after the item's class.
    setWindowTitle(QString());
    // A playlist of the form's own, which the embedded editor works on. The item's list is touched
    // only in DoSave.
    fItems = iInstance->GetFactory()->CreatePlaylist();
    auto* group = new QGroupBox(Tr("Items"), GeneralPage());
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    fPlaylistEditor = TPlaylistEditorForm::CreateWithConfigSection(
        group, QStringLiteral("ExternalDBTemplateItemEdit"), iContext, iInstance);
    layout->addWidget(fPlaylistEditor);
    GeneralPage()->layout()->addWidget(group);
    // The editor is given the list once. DoLoad later replaces the contents of this same playlist,
    // so it only has to call Refresh.
    fPlaylistEditor->SetList(fItems.Get());
}

TExternalDBTemplateItemConfigForm::~TExternalDBTemplateItemConfigForm() = default;

void TExternalDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    // The description comes from the object, so the title can only be set once an item is loaded.
    setWindowTitle(QueryForced<IUpdateObject>(iObject)->GetObjectClassDescription());
    fItems->Copy(QueryForced<IExternalDBTemplateItem>(iObject)->GetItems().Get());
    fPlaylistEditor->Refresh();
}

void TExternalDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    // Writes into the item's existing list instead of giving the item a new one.
    QueryForced<IExternalDBTemplateItem>(iObject)->GetItems()->Copy(fItems.Get());
}

// ---- dummy ----

TDummyDBTemplateItemConfigForm::TDummyDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                               IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Item Properties"), layout);
    edArtist = NewEdit(group, "edArtist");
    edTitle = NewEdit(group, "edTitle");
    cbType = NewTypeBox(group);
    cbColor = new QComboBox(group);
    cbColor->setObjectName(QStringLiteral("cbColor"));
    FillColorBox(cbColor);
    // activated is raised only by the user's choice, not by setCurrentIndex, so the SelectColor
    // call below cannot open the colour dialog again.
    connect(cbColor, &QComboBox::activated, this, [this](int iIndex) {
        if (cbColor->itemData(iIndex).isValid())
            return;
        const QColor chosen = QColorDialog::getColor(Qt::white, this);
        // An invalid colour means the dialog was cancelled. The "Custom..." row then stays
        // selected, and DoSave leaves the item's colour as it was.
        if (!chosen.isValid())
            return;
        // Packs the channels in the order used by cNamedColors, red lowest. Red 255, green 128,
        // blue 0 gives 0x0080FF.
        SelectColor(cbColor, TColor(chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16)));
    });
    layout->addRow(Tr("Artist:"), edArtist);
    layout->addRow(Tr("Title:"), edTitle);
    layout->addRow(Tr("Type:"), cbType);
    layout->addRow(Tr("Color:"), cbColor);
}

void TDummyDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    const TRef<IBaseDummyDBTemplateItem> item = QueryForced<IBaseDummyDBTemplateItem>(iObject);
    edArtist->setText(item->GetItemArtist());
    edTitle->setText(item->GetItemTitle());
    SelectClamped(cbType, int(item->GetItemType()));
    SelectColor(cbColor, item->GetItemColor());
}

void TDummyDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    const TRef<IBaseDummyDBTemplateItem> item = QueryForced<IBaseDummyDBTemplateItem>(iObject);
    item->SetItemArtist(edArtist->text());
    item->SetItemTitle(edTitle->text());
    item->SetItemType(TPlaylistItemType(std::max(cbType->currentIndex(), 0)));
    // Only "Custom..." has no valid data. Storing it would turn it into 0, which is black, so the
    // colour is written only for a real colour row.
    const QVariant color = cbColor->currentData();
    if (color.isValid())
        item->SetItemColor(color.toInt());
}

// ---- music ----

TBaseMusicDBTemplateItemConfigForm::TBaseMusicDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Block"), layout);
    edBlock = NewEdit(group, "edBlock");
    edBlock->setText(QStringLiteral("1"));
    udBlock = new QSpinBox(group);
    udBlock->setObjectName(QStringLiteral("udBlock"));
    // This range is what limits the block number; typed numbers pass through setValue and are
    // clamped to it.
    udBlock->setRange(1, 100);
    udBlock->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Narrow on purpose of layout: the number is read in edBlock beside it, and the spin box
    // serves for its arrows.
    udBlock->setMaximumWidth(24);
    auto* row = new QHBoxLayout;
    row->addWidget(edBlock, 1);
    row->addWidget(udBlock);
    layout->addRow(Tr("Block number:"), row);
    // The edit is the up-down's text: a number moves it, other text keeps it.
    connect(edBlock, &QLineEdit::textEdited, this, [this](const QString& iText) {
        bool isNumber = false;
        const int value = iText.trimmed().toInt(&isNumber);
        if (isNumber)
            udBlock->setValue(value);
    });
    connect(udBlock, &QSpinBox::valueChanged, this, [this](int iValue) {
        bool isNumber = false;
        // While the user types, the text is not rewritten under the caret. When the arrows change
        // the value and the edit has no focus, the text follows.
        if (edBlock->text().trimmed().toInt(&isNumber) != iValue || !isNumber)
            if (!edBlock->hasFocus())
                edBlock->setText(QString::number(iValue));
    });
}

void TBaseMusicDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    udBlock->setValue(QueryForced<IMusicDBTemplateItem>(iObject)->GetBlock());
    // Set explicitly, since valueChanged is not raised when the value stays the same. Reading it
    // back from the spin box shows the clamped number: a stored 0 appears as 1.
    edBlock->setText(QString::number(udBlock->value()));
}

void TBaseMusicDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    // The number comes from the spin box, so it is within 1 to 100 whatever the edit contains.
    QueryForced<IMusicDBTemplateItem>(iObject)->SetBlock(udBlock->value());
}

// ---- region container ----

TRegionContainerDBTemplateItemConfigForm::TRegionContainerDBTemplateItemConfigForm(QWidget* iOwner,
                                                                                   IInterface* iContext,
                                                                                   IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    // One slot per region, -1 meaning no row selected. Region 1 is slot 0 and region 255 is slot
    // 254; tab numbers are used as slot numbers.
    fSubPlaylists.fill(-1);
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Container Properties"), layout);
    AddContainerFields(group, layout, edTitle, edArtist, cbType);
    cbAutoFill = new QComboBox(group);
    cbAutoFill->setObjectName(QStringLiteral("cbAutoFill"));
    cbAutoFill->addItems({Tr("None"), Tr("Silence"), Tr("Use filler (fade out at end)"),
                          Tr("Use filler (fade in and play until end)")});
    edFiller = NewItemEdit(group, fFillerID, "edFiller");
    layout->addRow(Tr("Auto fill:"), cbAutoFill);
    layout->addRow(Tr("Filler item:"), edFiller);

    QWidget* content = AddPage(Tr("Content"), 1);
    tsRegions = new QTabBar(content);
    tsRegions->setObjectName(QStringLiteral("tsRegions"));
    for (const QString& name : iInstance->GetEffectiveRegionNames(false)->ToStringArray())
        tsRegions->addTab(name);
    content->layout()->addWidget(tsRegions);
    // From here on layout belongs to the new group, so the rows for the container fields have to
    // be added before this call.
    QGroupBox* subGroup = NewGroup(content, Tr("Sub-Playlist"), layout);
    cbSubPlaylist = new QComboBox(subGroup);
    cbSubPlaylist->setObjectName(QStringLiteral("cbSubPlaylist"));
    FillSubPlaylistComboBox(EditData().SubPlaylists, cbSubPlaylist, 0);
    layout->addRow(cbSubPlaylist);
    // Both connections are made after the tabs and the box are filled. Made earlier, filling the
    // box would select a row and write it into the current tab's slot.
    connect(tsRegions, &QTabBar::currentChanged, this, [this] { ShowRegion(); });
    connect(cbSubPlaylist, &QComboBox::currentIndexChanged, this, [this](int iIndex) {
        const int tab = tsRegions->currentIndex();
        // Each choice goes straight to the slot of the current tab, so switching tabs loses
        // nothing. fShowing excludes the selections made by ShowRegion.
        if (!fShowing && tab >= 0 && tab < 255)
            fSubPlaylists[tab] = iIndex;
    });
}

void TRegionContainerDBTemplateItemConfigForm::ShowRegion()
{
    const int tab = tsRegions->currentIndex();
    if (tab < 0 || tab >= 255)
        return;
    // Without the flag, displaying a region could change it: a stored 9 in a box of 4 rows shows
    // row 3, and the handler would write 3 over the 9.
    fShowing = true;
    SelectClamped(cbSubPlaylist, fSubPlaylists[tab]);
    fShowing = false;
}

void TRegionContainerDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    const TRef<IRegionContainerDBTemplateItem> item = QueryForced<IRegionContainerDBTemplateItem>(iObject);
    // The counter is an int because a quint8 can never exceed 255, so the loop would not end. All
    // 255 regions are read, including those without a tab, so DoSave can write them back
    // unchanged.
    for (int region = 1; region <= 255; ++region)
        fSubPlaylists[region - 1] = item->GetSubPlaylist(quint8(region));
    LoadContainerFields(*item, edTitle, edArtist, cbType);
    SelectClamped(cbAutoFill, int(item->GetAutoFillMethod()));
    fFillerID = item->GetFiller();
    ShowItemInEdit(fDBAccess.Get(), edFiller, fFillerID);
    // Called directly, because the current tab does not change on load and so raises no signal.
    ShowRegion();
}

void TRegionContainerDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    const TRef<IRegionContainerDBTemplateItem> item = QueryForced<IRegionContainerDBTemplateItem>(iObject);
    for (int region = 1; region <= 255; ++region)
        item->SetSubPlaylist(quint8(region), fSubPlaylists[region - 1]);
    SaveContainerFields(*item, edTitle, edArtist, cbType);
    item->SetAutoFillMethod(TAutoFillMethod(std::max(cbAutoFill->currentIndex(), 0)));
    item->SetFiller(fFillerID);
}

// ---- sub-playlist ----

TBaseSubPlaylistDBTemplateItemConfigForm::TBaseSubPlaylistDBTemplateItemConfigForm(QWidget* iOwner,
                                                                                   IInterface* iContext,
                                                                                   IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Sub-Playlist"), layout);
    edStation = NewEdit(group, "edStation");
    cbSubPlaylist = new QComboBox(group);
    cbSubPlaylist->setObjectName(QStringLiteral("cbSubPlaylist"));
    seHourOffset = new QSpinBox(group);
    seHourOffset->setObjectName(QStringLiteral("seHourOffset"));
    // A spin box is limited to 0 to 99 by default, which would rule out negative offsets and clamp
    // larger ones on load.
    seHourOffset->setRange(-1000000, 1000000);
    edRegionMapping = NewEdit(group, "edRegionMapping");
    cbReset = new QCheckBox(Tr("Restart from beginning of sub-playlist"), group);
    cbReset->setObjectName(QStringLiteral("cbReset"));
    layout->addRow(Tr("Station (empty=current):"), edStation);
    layout->addRow(Tr("Sub-Playlist:"), cbSubPlaylist);
    layout->addRow(Tr("Hour offset:"), seHourOffset);
    layout->addRow(Tr("Region mapping:"), edRegionMapping);
    layout->addRow(cbReset);
    // activated is raised for a user's choice only, even when the same row is picked again, so the
    // selection made in DoLoad does not count as one.
    connect(cbSubPlaylist, &QComboBox::activated, this, [this] { fSubPlaylistChosen = true; });
}

void TBaseSubPlaylistDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    const TRef<ISubPlaylistDBTemplateItem> item = QueryForced<ISubPlaylistDBTemplateItem>(iObject);
    // The stored index is kept apart from the box, which may only be able to show a clamped one.
    fLoadedSubPlaylist = item->GetSubPlaylist();
    fSubPlaylistChosen = false;
    // Cleared before filling, so that loading again does not list the sub-playlists twice.
    cbSubPlaylist->clear();
    FillSubPlaylistComboBox(EditData().SubPlaylists, cbSubPlaylist, 0);
    SelectClamped(cbSubPlaylist, fLoadedSubPlaylist);
    edStation->setText(item->GetStation());
    seHourOffset->setValue(item->GetHourOffset());
    edRegionMapping->setText(item->GetRegionMapping());
    cbReset->setChecked(item->GetReset());
}

void TBaseSubPlaylistDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    const TRef<ISubPlaylistDBTemplateItem> item = QueryForced<ISubPlaylistDBTemplateItem>(iObject);
    // Showing a stored index beyond the list clamps it; only a choice moves it.
    if (fSubPlaylistChosen && cbSubPlaylist->currentIndex() >= 0)
        item->SetSubPlaylist(cbSubPlaylist->currentIndex());
    else
        item->SetSubPlaylist(fLoadedSubPlaylist);
    item->SetStation(edStation->text());
    item->SetHourOffset(seHourOffset->value());
    item->SetRegionMapping(edRegionMapping->text());
    item->SetReset(cbReset->isChecked());
}

TSubPlaylistContainerDBTemplateItemConfigForm::TSubPlaylistContainerDBTemplateItemConfigForm(QWidget* iOwner,
                                                                                             IInterface* iContext,
                                                                                             IInstanceData* iInstance)
    : TBaseSubPlaylistDBTemplateItemConfigForm(iOwner, iContext, iInstance)
{
    // The parent constructor has already added its group, so this one appears below it on the
    // general page.
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Container Properties"), layout);
    AddContainerFields(group, layout, edTitle, edArtist, cbType);
}

void TSubPlaylistContainerDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseSubPlaylistDBTemplateItemConfigForm::DoLoad(iObject);
    const TRef<ISubPlaylistContainerDBTemplateItem> item = QueryForced<ISubPlaylistContainerDBTemplateItem>(iObject);
    LoadContainerFields(*item, edTitle, edArtist, cbType);
}

void TSubPlaylistContainerDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseSubPlaylistDBTemplateItemConfigForm::DoSave(iObject);
    const TRef<ISubPlaylistContainerDBTemplateItem> item = QueryForced<ISubPlaylistContainerDBTemplateItem>(iObject);
    // The parent's DoSave has stored the sub-playlist settings; only title, artist and type
    // remain.
    SaveContainerFields(*item, edTitle, edArtist, cbType);
}

// ---- include ----

TIncludeDBTemplateItemConfigForm::TIncludeDBTemplateItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                                   IInstanceData* iInstance)
    : TBaseDBTemplateItemConfigForm(iOwner, iContext, iInstance)
    , fTemplates(SortedTemplateNames(EditData().HourTemplateNames))
{
    QFormLayout* layout = nullptr;
    QGroupBox* group = NewGroup(GeneralPage(), Tr("Template to Include"), layout);
    cbTemplate = new QComboBox(group);
    cbTemplate->setObjectName(QStringLiteral("cbTemplate"));
    // Box row and index in fTemplates must stay the same number, as loading and saving go from one
    // to the other. Sort the list before this loop, never the box.
    for (const auto& entry : fTemplates)
        cbTemplate->addItem(entry.second);
    layout->addRow(cbTemplate);
}

void TIncludeDBTemplateItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoLoad(iObject);
    const QString id = QueryForced<IIncludeDBTemplateItem>(iObject)->GetTemplateID();
    int index = -1;
    // Stops at the first entry with the item's ID, the first half of the pair. If none matches,
    // index stays -1 and the box shows no selection.
    for (int row = 0; row < fTemplates.size() && index < 0; ++row)
        if (fTemplates[row].first == id)
            index = row;
    cbTemplate->setCurrentIndex(index);
}

void TIncludeDBTemplateItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseDBTemplateItemConfigForm::DoSave(iObject);
    const int index = cbTemplate->currentIndex();
    // The ID is stored, not the displayed name, so templates with equal names remain distinct.
    // With no row selected an empty ID is stored.
    QueryForced<IIncludeDBTemplateItem>(iObject)->SetTemplateID(
        index >= 0 && index < fTemplates.size() ? fTemplates[index].first : QString());
}

// A new form class has to be added here to appear in the list; its KV_DEFINE_CLASS block alone
// does not put it there.
QList<TClass> DBTemplateItemConfigFormClasses()
{
    return {ClassOf<TBaseDBTemplateItemConfigForm>(),
            ClassOf<TBaseFolderDBTemplateItemConfigForm>(),
            ClassOf<TRandomDBTemplateItemConfigForm>(),
            ClassOf<TSpecificDBTemplateItemConfigForm>(),
            ClassOf<TExternalDBTemplateItemConfigForm>(),
            ClassOf<TDummyDBTemplateItemConfigForm>(),
            ClassOf<TBaseMusicDBTemplateItemConfigForm>(),
            ClassOf<TRegionContainerDBTemplateItemConfigForm>(),
            ClassOf<TBaseSubPlaylistDBTemplateItemConfigForm>(),
            ClassOf<TSubPlaylistContainerDBTemplateItemConfigForm>(),
            ClassOf<TIncludeDBTemplateItemConfigForm>()};
}
