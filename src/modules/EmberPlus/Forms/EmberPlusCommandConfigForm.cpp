/*
 * Builds the user interface for the rules that turn Ember+ parameter changes into commands: a form
 * for one rule, a table of the rules and an editor that joins the table with its buttons. The
 * editor works directly on the list given to SetRules and opens a rule through a replaceable
 * function, by default the configuration form. After a change it fills the table anew from the
 * list, so a row's position is also the rule's index; adding, editing and deleting all rely on
 * that.
 */
#include "modules/EmberPlus/Forms/EmberPlusCommandConfigForm.h"

#include "Classes/Instance/InstanceDataIntf.h"
#include "Foundation/EnumHelpers.h"
#include "Foundation/KestrovaAttributes.h"

#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

QString Translated(const char* iText)
{
    return QCoreApplication::translate("Kestrova", iText);
}

LinkToAttribute Link(const char* iField)
{
    return LinkToAttribute(QString::fromLatin1(iField), QString(), 0);
}

} // namespace

// ---- TEmberPlusCommandConfigForm ----

KV_DEFINE_CLASS(TEmberPlusCommandConfigForm, [](TClassInfoBuilder<TEmberPlusCommandConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IEmberPlusCommand::InterfaceID()));
    using F = TEmberPlusCommandConfigForm;
    // The linked names are those of the rule's properties, so they have to change together with
    // the rule class.
    b.Field("fParameterEdit", &F::fParameterEdit, Link("Parameter"));
    b.Field("fValueConditionBox", &F::fValueConditionBox, Link("ValueCondition"));
    b.Field("fValueEdit", &F::fValueEdit, Link("Value"));
    b.Field("fCommandBox", &F::fCommandBox, Link("Command"));
})

TEmberPlusCommandConfigForm::TEmberPlusCommandConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    QWidget* panel = CreateStandardPanels();
    auto* layout = new QVBoxLayout(panel);
    auto* change = new QGroupBox(Translated("Ember+ Parameter Change"), panel);
    auto* changeForm = new QFormLayout(change);
    fParameterEdit = new QLineEdit(change);
    changeForm->addRow(Translated("Parameter:"), fParameterEdit);
    fValueConditionBox = new QComboBox(change);
    // Filled in the enumeration's order, the same order ShowRules relies on when it uses a
    // condition's number as an index into the captions.
    fValueConditionBox->addItems(TEnum<TDataCondition>::GetCaptions());
    changeForm->addRow(Translated("Value Condition:"), fValueConditionBox);
    fValueEdit = new QLineEdit(change);
    changeForm->addRow(Translated("Value:"), fValueEdit);
    layout->addWidget(change);
    auto* command = new QGroupBox(Translated("Command"), panel);
    fCommandBox = new QComboBox(command);
    // Editable, so a command that is not in the instance's list can be typed in. Without an
    // instance the list stays empty and typing is the only way.
    fCommandBox->setEditable(true);
    if (iInstance)
        if (const TRef<IStrings> commands = iInstance->GetCommandList())
            fCommandBox->addItems(commands->ToStringArray());
    (new QVBoxLayout(command))->addWidget(fCommandBox);
    layout->addWidget(command);
    layout->addStretch();
}

TEmberPlusCommandConfigForm::~TEmberPlusCommandConfigForm() = default;

// ---- TEmberPlusCommandListTreeView ----

TEmberPlusCommandListTreeView::TEmberPlusCommandListTreeView(QWidget* iParent)
    : QTreeWidget(iParent)
{
    setRootIsDecorated(false);
    setHeaderLabels({Translated("Parameter"), QStringLiteral("?"), Translated("Value"), Translated("Command")});
    header()->setStretchLastSection(true);
    setColumnWidth(0, 128);
    setColumnWidth(1, 32);
    setColumnWidth(2, 64);
}

// Rebuilds the table from nothing, which also loses the current row; callers that want one
// selected set it afterwards. Null rules leave the table empty.
void TEmberPlusCommandListTreeView::ShowRules(IEmberPlusCommandList* iRules)
{
    clear();
    if (!iRules)
        return;
    const QStringList conditions = TEnum<TDataCondition>::GetCaptions();
    for (int index = 0; index < iRules->GetCount(); ++index) {
        const TRef<IEmberPlusCommand> rule = iRules->GetItem(index);
        // value() yields an empty text for a condition outside the captions instead of failing.
        new QTreeWidgetItem(this, {rule->GetParameter(), conditions.value(int(rule->GetValueCondition())),
                                   rule->GetValue(), rule->GetCommand()});
    }
}

int TEmberPlusCommandListTreeView::SelectedIndex() const
{
    const QTreeWidgetItem* item = currentItem();
    // The cast is needed because indexOfTopLevelItem takes a non-const pointer; the item is not
    // changed. Without a current row the result is -1, which callers check for.
    return item ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

// ---- TEmberPlusCommandListEditor ----

TEmberPlusRuleEditor DefaultEmberPlusRuleEditor()
{
    // The function's result decides whether the change counts: on false, AddRule discards the new
    // rule and EditSelected leaves the table as it is.
    return [](QWidget* iOwner, IInstanceData* iInstance, IEmberPlusCommand* iRule) {
        return TBaseConfigForm::AutoRunForExistingObject(iOwner, iInstance, iRule, nullptr);
    };
}

TEmberPlusCommandListEditor::TEmberPlusCommandListEditor(IInstanceData* iInstance, QWidget* iParent)
    : QWidget(iParent)
    , fInstance(iInstance)
    , fRuleEditor(DefaultEmberPlusRuleEditor())
{
    auto* layout = new QVBoxLayout(this);
    fView = new TEmberPlusCommandListTreeView(this);
    layout->addWidget(fView);
    auto* buttons = new QHBoxLayout();
    auto* add = new QPushButton(Translated("Add..."), this);
    auto* edit = new QPushButton(Translated("Edit..."), this);
    auto* remove = new QPushButton(Translated("Delete"), this);
    buttons->addWidget(add);
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The button starts with a blank rule; other callers of AddRule can pass a parameter and value
    // to fill in beforehand.
    connect(add, &QPushButton::clicked, this, [this] { AddRule(QString(), QString()); });
    connect(edit, &QPushButton::clicked, this, [this] { EditSelected(); });
    connect(remove, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    connect(fView, &QTreeWidget::itemDoubleClicked, this, [this] { EditSelected(); });
}

void TEmberPlusCommandListEditor::SetRules(const TRef<IEmberPlusCommandList>& iRules)
{
    fRules = iRules;
    fView->ShowRules(fRules.Get());
}

// The rule joins the list only after the editor has returned true, so a cancelled dialog leaves
// the list untouched and the new object is released with its reference. The new rule is then
// selected as the last row: with three rules before, that is row 3.
bool TEmberPlusCommandListEditor::AddRule(const QString& iParameter, const QString& iValue)
{
    if (!fRules)
        return false;
    const TRef<TEmberPlusCommand> rule = MakeInstanceObject<TEmberPlusCommand>(fInstance);
    rule->SetParameter(iParameter);
    rule->SetValue(iValue);
    if (!fRuleEditor || !fRuleEditor(this, fInstance, rule.Get()))
        return false;
    fRules->Add(static_cast<IEmberPlusCommand*>(rule.Get()));
    fView->ShowRules(fRules.Get());
    fView->setCurrentItem(fView->topLevelItem(fView->topLevelItemCount() - 1));
    return true;
}

bool TEmberPlusCommandListEditor::EditSelected()
{
    const int index = fView->SelectedIndex();
    // The index comes from the table, so it is checked against the list as well, which may have
    // become shorter since the table was filled.
    if (!fRules || index < 0 || index >= fRules->GetCount() || !fRuleEditor)
        return false;
    // The editor gets the list's own rule, so nothing has to be written back; only the table needs
    // refreshing.
    if (!fRuleEditor(this, fInstance, fRules->GetItem(index).Get()))
        return false;
    fView->ShowRules(fRules.Get());
    // Selects the same row again, since refilling the table has dropped the selection.
    fView->setCurrentItem(fView->topLevelItem(index));
    return true;
}

// Deletes without asking, and does nothing when no row is selected. Unlike adding and editing, it
// does not select a row afterwards.
void TEmberPlusCommandListEditor::DeleteSelected()
{
    const int index = fView->SelectedIndex();
    if (!fRules || index < 0 || index >= fRules->GetCount())
        return;
    fRules->Delete(index);
    fView->ShowRules(fRules.Get());
}
