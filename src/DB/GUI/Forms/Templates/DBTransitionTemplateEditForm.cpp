/*
 * Builds the Qt windows for editing a transition template: a grid of its rules, the page that
 * holds the grid, the template dialog around it and a dialog for one rule. The page puts the
 * library into a copied context, and the rule dialog takes it out again in its constructor, so the
 * two depend on the same context key. In the rule dialog DoLoad copies a rule into the controls
 * and DoSave copies them back; the folder is the exception, as its ID is kept in a field and the
 * control shows just a name. CanEditDBTemplates decides in both the page and the template dialog
 * whether changes are allowed.
 */
#include "DB/GUI/Forms/Templates/DBTransitionTemplateEditForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Lists/StandardAttributes.h"
#include "Classes/Objects/FactoryIntf.h"
#include "DB/Auth/DBPermissionsIntf.h"
#include "DB/DBTools.h"
#include "DB/GUI/Forms/DBDialogTools.h"
#include "DB/GUI/Forms/DBSelectFolderForm.h"
#include "DB/Templates/DBMusicTemplateIntf.h"
#include "Foundation/Exceptions.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Windows/FormContext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

// The attribute names the same interface that LoadAddClasses asks the factory for, so keep the two
// in step.
KV_DEFINE_CLASS(TEditDBTransitionRuleListForm, [](TClassInfoBuilder<TEditDBTransitionRuleListForm>& b) {
    b.Attribute(AddClassesGUIDAttribute(IDBTransitionRule::InterfaceID()));
})
KV_DEFINE_CLASS(TDBAdminTransitionTemplateEditForm, [](TClassInfoBuilder<TDBAdminTransitionTemplateEditForm>&) {})
KV_DEFINE_CLASS(TDBTransitionRuleConfigForm, [](TClassInfoBuilder<TDBTransitionRuleConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IDBTransitionRule::InterfaceID()));
})

namespace {

QString Tr(const char* iText) { return QCoreApplication::translate("Kestrova", iText); }

// Turns the scoped enum into the plain int that QHeaderView expects as a section index.
constexpr int col(TDBTransitionRuleColumn iColumn) { return int(iColumn); }

// The library is set on a copy, so the caller's context does not gain the value. Whoever opens a
// TDBTransitionRuleConfigForm needs a context with this key, because its constructor reads the
// library from there.
TRef<TFormContext> RuleListContext(IInterface* iContext, IDBAccess* iDatabase)
{
    const TRef<TFormContext> context = TFormContext::CopyOf(iContext);
    context->SetValue(cTransitionRuleListDatabaseContext, TRef<IInterface>(iDatabase));
    return context;
}

QSpinBox* CountBox(QWidget* iParent, const char* iName)
{
    auto* box = new QSpinBox(iParent);
    box->setObjectName(QLatin1String(iName));
    // QSpinBox clamps to its range, so setValue(150) would show 100, and 100 is what a later save
    // would read back.
    box->setRange(0, 100);
    return box;
}

// Editable, so that names and values missing from the drop-down list can still be typed and
// loaded.
QComboBox* EditableBox(QWidget* iParent, const char* iName)
{
    auto* box = new QComboBox(iParent);
    box->setObjectName(QLatin1String(iName));
    box->setEditable(true);
    return box;
}

} // namespace

bool CanEditDBTemplates(IDBAccess* iDatabase)
{
    // No library counts as no right to edit, and so does a library that returns no permissions
    // object below.
    if (!iDatabase)
        return false;
    const TRef<IDBPermissions> permissions = iDatabase->GetPermissions();
    return permissions && permissions->GetUserLevel() >= dbulManager;
}

QString TransitionConditionText(const QString& iName, const QString& iValue)
{
    if (iName.isEmpty())
        return {};
    // A name "Genre" with value "Jazz" gives "Genre=Jazz"; with an empty value it gives "Genre".
    // The two-argument arg() fills both places in one pass, so a "%1" inside a name or value stays
    // as it is.
    return iValue.isEmpty() ? iName : QStringLiteral("%1=%2").arg(iName, iValue);
}

// ---- TDBTransitionRuleListTreeView ----

TDBTransitionRuleListTreeView::TDBTransitionRuleListTreeView(QWidget* iOwner, IDBAccess* iDatabase,
                                                             IInterface* iContext, IInstanceData* iInstance)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
{
    // The order must follow TDBTransitionRuleColumn, because GetCellText casts the column index
    // straight to that enum.
    SetColumns({QStringLiteral("#"), Tr("Item 1"), Tr("Item 2"), Tr("Folder")});
    setHeaderHidden(false);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    header()->resizeSection(col(TDBTransitionRuleColumn::colCount), 30);
    header()->resizeSection(col(TDBTransitionRuleColumn::colItem1), 150);
    header()->resizeSection(col(TDBTransitionRuleColumn::colItem2), 150);
    setObjectName(QStringLiteral("vstRules"));
    // Built even without a library, from an empty folder list, since GetCellText uses fFolders
    // without a null check. The tree is read once here, so folders added while the grid is open
    // are not in it.
    fFolders = BuildFolderTree(iDatabase ? iDatabase->GetFolders() : TDBFolderInfoArray(), true);
}

IDBTransitionRule* TDBTransitionRuleListTreeView::GetItemOfNode(const TListTreeNode* iNode)
{
    // Gives null for a null node, a node without an item and an item that is not a transition
    // rule; GetCellText relies on that and shows such rows as empty text.
    return iNode ? dynamic_cast<IDBTransitionRule*>(iNode->Item.Get()) : nullptr;
}

QString TDBTransitionRuleListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    IDBTransitionRule* rule = GetItemOfNode(&iNode);
    if (!rule)
        return {};
    switch (TDBTransitionRuleColumn(iColumn)) {
    case TDBTransitionRuleColumn::colCount:
        return QString::number(rule->GetMusicItemCount());
    case TDBTransitionRuleColumn::colItem1:
        return TransitionConditionText(rule->GetItem1AttributeName(), rule->GetItem1AttributeValue());
    case TDBTransitionRuleColumn::colItem2:
        return TransitionConditionText(rule->GetItem2AttributeName(), rule->GetItem2AttributeValue());
    case TDBTransitionRuleColumn::colFolder: {
        const QString name = fFolders->NameOfID(rule->GetFolder());
        // A recursive rule on folder "Jazz" reads "Jazz (+ subfolders)", with the last word
        // translated.
        return rule->GetRecursive() ? QStringLiteral("%1 (+ %2)").arg(name, Tr("subfolders")) : name;
    }
    }
    // Reached for a column index outside the enum.
    return {};
}

// ---- TEditDBTransitionRuleListForm ----

TEditDBTransitionRuleListForm::TEditDBTransitionRuleListForm(QWidget* iOwner, IDBAccess* iDatabase,
                                                             IInterface* iContext, IInstanceData* iInstance)
    : TBaseListConfigPageForm(iOwner, iInstance, RuleListContext(iContext, iDatabase).Get())
    , fDatabase(iDatabase)
{
    // Calls TreeView() here in the constructor body because fDatabase is set by now and
    // CreateTreeView passes it on. A virtual call made from the base constructor could not reach
    // this class's override.
    static_cast<void>(TreeView());
    // Uses the same check as the template dialog, so the page protects itself wherever it is
    // embedded.
    SetReadOnly(!CanEditDBTemplates(iDatabase));
}

TBaseListTreeView* TEditDBTransitionRuleListForm::CreateTreeView()
{
    // Context() is the copy made by RuleListContext, not the context the caller passed in.
    return new TDBTransitionRuleListTreeView(this, fDatabase.Get(), Context(), Instance());
}

QList<TRef<IFactoryClass>> TEditDBTransitionRuleListForm::LoadAddClasses()
{
    // Without an instance or a factory the result is an empty list rather than an error.
    IFactory* factory = Instance() ? Instance()->GetFactory() : nullptr;
    return factory ? factory->GetClasses(IDBTransitionRule::InterfaceID()) : QList<TRef<IFactoryClass>>();
}

// ---- TDBAdminTransitionTemplateEditForm ----

TDBAdminTransitionTemplateEditForm::TDBAdminTransitionTemplateEditForm(QWidget* iOwner, bool iIsNew,
                                                                       IDBTransitionTemplate* iTemplate,
                                                                       IDBAccess* iDatabase, IInterface* iContext,
                                                                       IInstanceData* iInstance)
    : TBaseDBAccessForm(iOwner, iDatabase, iContext, iInstance)
    , fTemplate(iTemplate)
{
    // The caption is the one users know, spelling included.
    setWindowTitle(Tr("Edit Transision Template"));
    setModal(true);
    resize(700, 500);
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    fPages->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(fPages, 1);
    // Creates the first tab and fills in edName and edDescription, which are null until this call
    // and used further down.
    AddNameDescriptionPage(fPages, edName, edDescription);
    auto* transitions = new QWidget(fPages);
    auto* transitionsLayout = new QVBoxLayout(transitions);
    fRulesPage = new TEditDBTransitionRuleListForm(transitions, iDatabase, iContext, iInstance);
    transitionsLayout->addWidget(fRulesPage);
    fPages->addTab(transitions, Tr("Transitions"));

    fOK = AddOKCancelButtons(this, layout, [this] { btnOkClick(); });
    fOK->setObjectName(QStringLiteral("btnOk"));

    // The page is given the list that GetRules returns, while btnOkClick writes just the name and
    // the description. Rule edits therefore do not pass through the OK handler.
    fRulesPage->SetList(fTemplate->GetRules().Get());
    edName->setText(fTemplate->GetName());
    edDescription->setText(fTemplate->GetDescription());
    // The rules page has already applied this check to itself, so it is not in the list below.
    // Cancel is left out as well, so the dialog can still be closed that way.
    const bool manager = CanEditDBTemplates(iDatabase);
    for (QWidget* control : std::initializer_list<QWidget*>{fOK, edName, edDescription})
        control->setEnabled(manager);
    // A new template opens on the name page, an existing one on "Transitions". The indexes depend
    // on the order in which the two tabs were added above.
    fPages->setCurrentIndex(iIsNew ? 0 : 1);
}

TDBAdminTransitionTemplateEditForm::~TDBAdminTransitionTemplateEditForm() = default;

void TDBAdminTransitionTemplateEditForm::btnOkClick()
{
    // The method is public and can be called without a click, so the disabled button is checked
    // here too.
    if (!fOK->isEnabled())
        return;
    {
        // Both setters run inside one update scope, and the braces end it before accept() closes
        // the dialog.
        const TUpdateScope update(*fTemplate);
        fTemplate->SetName(edName->text());
        fTemplate->SetDescription(edDescription->text());
    }
    accept();
}

// ---- TDBTransitionRuleConfigForm ----

TDBTransitionRuleConfigForm::TDBTransitionRuleConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
    , fDatabase(RequiredContextValue<IDBAccess>(iContext, cTransitionRuleListDatabaseContext))
{
    // The form uses fDatabase without null checks from here on, so the context must carry the
    // library.
    setWindowTitle(Tr("Configure Transition"));
    fFolders = BuildFolderTree(fDatabase->GetFolders(), true);
    QWidget* main = CreateStandardPanels();
    auto* layout = new QVBoxLayout(main);

    auto* general = new QGroupBox(Tr("General"), main);
    auto* generalLayout = new QFormLayout(general);
    udMusicItemCount = CountBox(general, "udMusicItemCount");
    udMinAheadCount = CountBox(general, "udMinAheadCount");
    cbMatchArtist = new QCheckBox(Tr("Artist of transition item and item 2 must match"), general);
    cbMatchArtist->setObjectName(QStringLiteral("cbMatchArtist"));
    generalLayout->addRow(Tr("Number of music items:"), udMusicItemCount);
    generalLayout->addRow(new QLabel(Tr("Rule will be applied after the specified number of songs were scheduled in a row."),
                                     general));
    generalLayout->addRow(Tr("Minimum number of subsequent music items:"), udMinAheadCount);
    generalLayout->addRow(new QLabel(Tr("Rule will only be applied if at least this number of songs follow the transition."),
                                     general));
    generalLayout->addRow(cbMatchArtist);
    layout->addWidget(general);

    // The four boxes start out as children of main and move into their group boxes in the loop
    // below.
    cbItem1Name = EditableBox(main, "cbItem1AttributeName");
    cbItem1Value = EditableBox(main, "cbItem1AttributeValue");
    cbItem2Name = EditableBox(main, "cbItem2AttributeName");
    cbItem2Value = EditableBox(main, "cbItem2AttributeValue");
    const std::pair<const char*, std::pair<QComboBox*, QComboBox*>> conditions[] = {
        {"Item 1 Condition", {cbItem1Name, cbItem1Value}}, {"Item 2 Condition", {cbItem2Name, cbItem2Value}}};
    for (const auto& [caption, boxes] : conditions) {
        auto* group = new QGroupBox(Tr(caption), main);
        auto* groupLayout = new QFormLayout(group);
        boxes.first->setParent(group);
        boxes.second->setParent(group);
        groupLayout->addRow(Tr("Attribute (leave empty to disable):"), boxes.first);
        groupLayout->addRow(Tr("Value (leave empty for any value):"), boxes.second);
        layout->addWidget(group);
    }

    auto* folder = new QGroupBox(Tr("Folder"), main);
    auto* folderLayout = new QHBoxLayout(folder);
    edFolder = new QLineEdit(folder);
    edFolder->setObjectName(QStringLiteral("edFolder"));
    // Read-only because the text is a folder name for display; the ID that gets saved is in
    // fFolder and changes through SelectFolder.
    edFolder->setReadOnly(true);
    auto* selectFolder = new QPushButton(QStringLiteral("..."), folder);
    selectFolder->setObjectName(QStringLiteral("btnFolder"));
    cbRecursive = new QCheckBox(Tr("Include subfolders"), folder);
    cbRecursive->setObjectName(QStringLiteral("cbRecursive"));
    folderLayout->addWidget(edFolder, 1);
    folderLayout->addWidget(selectFolder);
    folderLayout->addWidget(cbRecursive);
    layout->addWidget(folder);
    connect(selectFolder, &QPushButton::clicked, this, [this] { SelectFolder(); });
    // The default picker, which SetSelectFolder can replace. It writes ioID after OK and leaves it
    // alone on cancel, and a replacement should keep to that.
    fSelectFolder = [this](QString& ioID) {
        TDBSelectFolderForm picker(this, Instance(), Context(), fDatabase.Get(), fFolders.get(), ioID, false);
        if (picker.exec() != QDialog::Accepted)
            return false;
        ioID = picker.SelectedFolder();
        return true;
    };
    // The names are added before the signals are connected below. Adding the first item to an
    // empty editable box changes its text, which would otherwise already run FillValueList.
    // Without an attribute list the boxes stay usable as free text.
    if (const TRef<IStandardAttributeList> attributes = fDatabase->GetStandardAttributes()) {
        const QStringList names = attributes->GetNames()->ToStringArray();
        cbItem1Name->addItems(names);
        cbItem2Name->addItems(names);
    }
    // Opening a value list shows the values of the attribute named then.
    for (const int item : {1, 2})
        connect(AttributeNameBox(item), &QComboBox::editTextChanged, this, [this, item] { FillValueList(item); });
}

TDBTransitionRuleConfigForm::~TDBTransitionRuleConfigForm() = default;

void TDBTransitionRuleConfigForm::FillValueList(int iItem)
{
    QComboBox* values = AttributeValueBox(iItem);
    // Kept because clear() empties the edit text and addItems() then selects the first entry. With
    // "Rock" typed and known values "Jazz" and "Pop", the box would end up showing "Jazz"; the
    // last line puts "Rock" back.
    const QString text = values->currentText();
    values->clear();
    // An unknown attribute, or one without values, leaves the list empty, and the typed text is
    // still restored.
    if (const TRef<IStandardAttributeList> attributes = fDatabase->GetStandardAttributes())
        if (const TRef<IStandardAttribute> attribute = attributes->FindByName(AttributeNameBox(iItem)->currentText()))
            if (const TRef<IStrings> known = attribute->GetValues())
                values->addItems(known->ToStringArray());
    values->setEditText(text);
}

void TDBTransitionRuleConfigForm::SelectFolder()
{
    // The picker works on a copy, so a cancelled choice leaves fFolder as it was.
    QString id = fFolder;
    // The first test matters because calling an empty std::function throws.
    if (!fSelectFolder || !fSelectFolder(id))
        return;
    fFolder = id;
    edFolder->setText(fFolders->NameOfID(fFolder));
}

void TDBTransitionRuleConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<IDBTransitionRule> rule = QueryForced<IDBTransitionRule>(iObject);
    udMusicItemCount->setValue(rule->GetMusicItemCount());
    udMinAheadCount->setValue(rule->GetMinAheadCount());
    cbMatchArtist->setChecked(rule->GetMatchArtist());
    // When this changes the text, editTextChanged runs FillValueList by itself.
    cbItem1Name->setEditText(rule->GetItem1AttributeName());
    cbItem2Name->setEditText(rule->GetItem2AttributeName());
    // Called explicitly because no signal comes when the rule's name equals the text already in
    // the box, for example the first attribute, which is preselected after filling.
    FillValueList(1);
    FillValueList(2);
    // Set after the lists are filled, so that the rule's values are what remains in the boxes,
    // whether or not they are among the known ones.
    cbItem1Value->setEditText(rule->GetItem1AttributeValue());
    cbItem2Value->setEditText(rule->GetItem2AttributeValue());
    cbRecursive->setChecked(rule->GetRecursive());
    fFolder = rule->GetFolder();
    // A deleted folder shows nothing but stays stored.
    const TDBFolderTreeNode* node = nullptr;
    edFolder->setText(fFolders->FindByID(fFolder, node) && node ? node->Name : QString());
}

void TDBTransitionRuleConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<IDBTransitionRule> rule = QueryForced<IDBTransitionRule>(iObject);
    rule->SetMusicItemCount(udMusicItemCount->value());
    rule->SetMinAheadCount(udMinAheadCount->value());
    rule->SetMatchArtist(cbMatchArtist->isChecked());
    // Names and values are stored as typed, without a check against the standard attributes. An
    // empty name is stored too, and the grid then shows no text for that condition even if a value
    // is set.
    rule->SetItem1AttributeName(cbItem1Name->currentText());
    rule->SetItem1AttributeValue(cbItem1Value->currentText());
    rule->SetItem2AttributeName(cbItem2Name->currentText());
    rule->SetItem2AttributeValue(cbItem2Value->currentText());
    rule->SetRecursive(cbRecursive->isChecked());
    // Taken from fFolder rather than edFolder, whose text is a name, or empty when the ID was not
    // found.
    rule->SetFolder(fFolder);
}
