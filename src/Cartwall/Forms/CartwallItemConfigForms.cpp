/*
 * Builds the dialogs that edit a cart's options and triggers, and moves values between their
 * controls and the edited object. The constructors create the widgets, DoLoad fills them from the
 * object and DoSave writes them back. The audio form embeds the trigger list and hands it a
 * context that holds the edited cart, from which the trigger dialog works out the page's other
 * carts. Enum ordinals, caption positions and control rows are the same numbers throughout, so the
 * caption arrays must follow the enum order in CartwallTypes.h.
 */
#include "Cartwall/Forms/CartwallItemConfigForms.h"

#include "Actions/ActionListIntf.h"
#include "Actions/Forms/ActionListEditForms.h"
#include "Cartwall/CartwallPageControlIntf.h"
#include "Classes/Instance/InstanceDataIntf.h"
#include "Classes/Objects/FactoryIntf.h"
#include "Foundation/Exceptions.h"
#include "GUI/Windows/FormContext.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Keys of the context values. The page is only read here, so whoever opens the cart dialog has to
// supply it under this name; without it the tree shows "?" and the trigger dialog offers no other
// carts.
const QString cCartwallPage = QStringLiteral("CartwallPage");
// Set by TAudioCartwallItemConfigForm::DoLoad and read by TCartwallTriggerConfigForm, so both must
// use the same key.
const QString cCartwallItem = QStringLiteral("CartwallItem");

// Indexed by TCartwallItemOption: cioFadeOnStopCommand is 2 and so gets "Fade out when stopped".
constexpr std::array<const char*, 4> cItemOptionCaptions = {"Enable loop", "Exit loop on click",
                                                            "Fade out when stopped", "Don't use icon"};
constexpr std::array<const char*, 3> cConditionCaptions = {"When item is started", "When item is stopped",
                                                           "When reaching START NEXT marker"};
// Indexed by TCartwallTriggerAction. The first three actions (0 to 2) name one other cart, the
// rest (3 to 5) do not; NamesOtherItem and UpdateOtherItemState both depend on that split.
constexpr std::array<const char*, 6> cActionCaptions = {
    "Start another item", "Stop another item", "Fade out another item", "Stop all other items on this page",
    "Fade out all other items on this page", "Do nothing (only perform additional actions)"};

// Actions on all other carts name none.
bool NamesOtherItem(TCartwallTriggerAction iAction) { return int(iAction) < int(taStopAllOnThisPage); }

// Adds the button row at the bottom of iLayout. oApply may be null; otherwise it receives the
// Apply button, which still belongs to the button box.
QDialogButtonBox* AddButtons(QDialog* iForm, QVBoxLayout* iLayout, QPushButton** oApply)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         iForm);
    QObject::connect(buttons, &QDialogButtonBox::accepted, iForm, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, iForm, &QDialog::reject);
    if (oApply)
        *oApply = buttons->button(QDialogButtonBox::Apply);
    iLayout->addWidget(buttons);
    return buttons;
}

} // namespace

// ---- TCartwallTriggerListTreeView ----

TCartwallTriggerListTreeView::TCartwallTriggerListTreeView(QWidget* iOwner, IInstanceData* iInstance,
                                                           IInterface* iContext)
    : TSerializableListTreeView(iOwner, iInstance, iContext)
    , fCartwallPageControl(TFormContext::ValueOf<ICartwallPageControl>(iContext, cCartwallPage))
{
    // The column order is the one GetCellText switches on. The columns have to exist before the
    // header sections can be sized.
    SetColumns({tr("Condition"), tr("Action"), tr("Other Item")});
    header()->setVisible(true);
    header()->setSortIndicatorShown(false);
    header()->setStretchLastSection(true);
    header()->resizeSection(0, 150);
    header()->resizeSection(1, 150);
    header()->resizeSection(2, 120);
}

QString TCartwallTriggerListTreeView::GetCellText(const TListTreeNode& iNode, int iColumn) const
{
    // Nodes whose item is not a trigger get the base class's text.
    const TRef<ICartwallTrigger> trigger = Query<ICartwallTrigger>(iNode.Item);
    if (!trigger)
        return TSerializableListTreeView::GetCellText(iNode, iColumn);
    switch (iColumn) {
    case 0:
        // at() raises std::out_of_range for an ordinal without a caption, so a new condition or
        // action needs its array entry as well.
        return tr(cConditionCaptions.at(std::size_t(trigger->GetCondition())));
    case 1: {
        QString text = tr(cActionCaptions.at(std::size_t(trigger->GetAction())));
        const TRef<IActionList> actions = trigger->GetAdditionalActions();
        // The leading "* " marks a trigger that also runs additional actions, since the column
        // itself names only the primary one.
        if (actions && actions->GetCount() > 0)
            text.prepend(QStringLiteral("* "));
        return text;
    }
    // The cart is looked up by its ID on each call, so the cell shows its present caption. The
    // cell is empty for actions that name no cart and for an ID the page no longer holds; "?"
    // means that the page itself is unknown.
    case 2: {
        if (!NamesOtherItem(trigger->GetAction()))
            return {};
        if (!fCartwallPageControl)
            return QStringLiteral("?");
        const TRef<ICartwallItem> other = fCartwallPageControl->GetItems()->FindByUniqueID(trigger->GetOtherItem());
        return other ? other->GetCaption() : QString();
    }
    default:
        return {};
    }
}

// ---- TEditCartwallTriggersForm ----

KV_DEFINE_CLASS(TEditCartwallTriggersForm, [](TClassInfoBuilder<TEditCartwallTriggersForm>& b) {
    // Tree() casts the tree view to TCartwallTriggerListTreeView without a check, so this
    // attribute must go on creating that class or one derived from it.
    b.Attribute(TreeViewClassAttribute(&NewListTreeView<TCartwallTriggerListTreeView>));
    b.Attribute(AddClassesGUIDAttribute(ICartwallTrigger::InterfaceID()));
})

TEditCartwallTriggersForm::TEditCartwallTriggersForm(QWidget* iParent, IInstanceData* iInstance, IInterface* iContext)
    : TBaseListConfigPageForm(iParent, iInstance, iContext)
{
    setWindowTitle(tr("Edit Triggers"));
}

TEditCartwallTriggersForm::~TEditCartwallTriggersForm() = default;

bool TEditCartwallTriggersForm::AddTrigger(bool iConfigure)
{
    // The empty test has to come first, because first() must not be called on an empty list.
    // Without an addable class the result is false.
    return !AddableClasses().isEmpty() && AddObject(AddableClasses().first().Get(), iConfigure);
}

// ---- TBaseCartwallItemConfigForm ----

KV_DEFINE_CLASS(TBaseCartwallItemConfigForm, [](TClassInfoBuilder<TBaseCartwallItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ICartwallItem::InterfaceID()));
})

TBaseCartwallItemConfigForm::TBaseCartwallItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                         IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(tr("Cart Settings"));
    auto* layout = new QVBoxLayout(this);
    fPages = new QTabWidget(this);
    layout->addWidget(fPages);
    auto* general = new QWidget(fPages);
    fPages->addTab(general, tr("General"));
    auto* group = new QGroupBox(tr("Options"), general);
    (new QVBoxLayout(general))->addWidget(group);
    fOptions = new QListWidget(group);
    fOptions->setObjectName(QStringLiteral("clbOptions"));
    (new QVBoxLayout(group))->addWidget(fOptions);
    AddButtons(this, layout, nullptr);
}

TBaseCartwallItemConfigForm::~TBaseCartwallItemConfigForm() = default;

void TBaseCartwallItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    // The rows are created on the first load only; without this test a second load would add them
    // again.
    if (fOptions->count() == 0)
        for (const char* caption : cItemOptionCaptions) {
            auto* entry = new QListWidgetItem(tr(caption), fOptions);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(Qt::Unchecked);
        }
    // Row number and option ordinal are equal: a cart with cioLoop and cioNoIcon gets rows 0 and 3
    // checked and rows 1 and 2 cleared.
    const TCartwallItemOptions options = QueryForced<ICartwallItem>(iObject)->GetOptions();
    for (int i = 0; i < fOptions->count(); ++i)
        fOptions->item(i)->setCheckState(options.Contains(static_cast<TCartwallItemOption>(i)) ? Qt::Checked
                                                                                               : Qt::Unchecked);
}

void TBaseCartwallItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    // The set starts empty and replaces the cart's options as a whole, so clearing a row removes
    // its option. The rows come from DoLoad, which therefore has to run before a save.
    TCartwallItemOptions options;
    for (int i = 0; i < fOptions->count(); ++i)
        if (fOptions->item(i)->checkState() == Qt::Checked)
            options.Include(static_cast<TCartwallItemOption>(i));
    QueryForced<ICartwallItem>(iObject)->SetOptions(options);
}

// ---- TAudioCartwallItemConfigForm ----

KV_DEFINE_CLASS(TAudioCartwallItemConfigForm, [](TClassInfoBuilder<TAudioCartwallItemConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(IAudioCartwallItem::InterfaceID()));
})

TAudioCartwallItemConfigForm::TAudioCartwallItemConfigForm(QWidget* iOwner, IInterface* iContext,
                                                           IInstanceData* iInstance)
    : TBaseCartwallItemConfigForm(iOwner, iContext, iInstance)
{
    fTriggersPage = new QWidget(Pages());
    // The page gets its layout now because DoLoad later adds the trigger form through
    // fTriggersPage->layout().
    new QVBoxLayout(fTriggersPage);
    Pages()->addTab(fTriggersPage, tr("Triggers"));
}

TAudioCartwallItemConfigForm::~TAudioCartwallItemConfigForm() = default;

void TAudioCartwallItemConfigForm::DoLoad(IInterface* iObject)
{
    TBaseCartwallItemConfigForm::DoLoad(iObject);
    const TRef<IAudioCartwallItem> item = QueryForced<IAudioCartwallItem>(iObject);
    // The trigger form cannot be made in the constructor, since its context needs the cart, which
    // is first known here. Later loads keep the form and only give it a new list.
    if (!fTriggersForm) {
        // The trigger forms learn the edited cart through a copy of the context.
        const TRef<TFormContext> context = TFormContext::CopyOf(Context());
        context->SetValue(cCartwallItem, item);
        fTriggersForm = new TEditCartwallTriggersForm(fTriggersPage, Instance(), context.Get());
        fTriggersContext = context;
        fTriggersPage->layout()->addWidget(fTriggersForm);
    }
    // Each load takes a fresh clone, so edits in the tab that were not saved are dropped when the
    // cart is loaded again.
    fClonedTriggers = QueryForced<ICartwallTriggerList>(item->GetTriggers()->CloneList().Get());
    fTriggersForm->SetList(fClonedTriggers.Get());
}

void TAudioCartwallItemConfigForm::DoSave(IInterface* iObject)
{
    TBaseCartwallItemConfigForm::DoSave(iObject);
    // The cart keeps its own list object and only takes over the contents. Before the first load
    // there is no clone, and the cart's triggers stay untouched.
    if (fClonedTriggers)
        QueryForced<IAudioCartwallItem>(iObject)->GetTriggers()->Assign(fClonedTriggers.Get());
}

// ---- TCartwallTriggerConfigForm ----

KV_DEFINE_CLASS(TCartwallTriggerConfigForm, [](TClassInfoBuilder<TCartwallTriggerConfigForm>& b) {
    b.Attribute(SupportsObjectAttribute(ICartwallTrigger::InterfaceID()));
})

TCartwallTriggerConfigForm::TCartwallTriggerConfigForm(QWidget* iOwner, IInterface* iContext,
                                                       IInstanceData* iInstance)
    : TBaseConfigForm(iOwner, iContext, iInstance)
{
    setWindowTitle(tr("Edit Trigger"));
    auto* layout = new QVBoxLayout(this);
    // Puts a control into a titled box and appends the box to the dialog, so the order of the
    // calls is the order from top to bottom.
    const auto group = [&](const QString& iCaption, QWidget* iControl) {
        auto* box = new QGroupBox(iCaption, this);
        iControl->setParent(box);
        (new QVBoxLayout(box))->addWidget(iControl);
        layout->addWidget(box);
    };
    fCondition = new QComboBox(this);
    fCondition->setObjectName(QStringLiteral("cbCondition"));
    for (const char* caption : cConditionCaptions)
        fCondition->addItem(tr(caption));
    group(tr("Condition"), fCondition);
    fAction = new QComboBox(this);
    fAction->setObjectName(QStringLiteral("cbAction"));
    for (const char* caption : cActionCaptions)
        fAction->addItem(tr(caption));
    group(tr("Primary Action"), fAction);
    fOtherItem = new QComboBox(this);
    fOtherItem->setObjectName(QStringLiteral("cbOtherItem"));
    group(tr("Other Item"), fOtherItem);
    // The dialog edits this separate list; the trigger's own additional actions change only in
    // DoSave.
    fActions = iInstance->GetFactory()->CreateActionList();
    fActionsForm = new TEditActionListForm(this, iInstance);
    fActionsForm->SetActionList(fActions.Get());
    group(tr("Additional Actions"), fActionsForm);
    // Connected only after the action box is filled: adding the first entry moves the current
    // index from -1 to 0 and emits this signal, and UpdateOtherItemState would then use fOtherItem
    // before it exists.
    connect(fAction, &QComboBox::currentIndexChanged, this, [this] { UpdateOtherItemState(); });

    const TRef<ICartwallPageControl> page = TFormContext::ValueOf<ICartwallPageControl>(iContext, cCartwallPage);
    const TRef<ICartwallItem> item = TFormContext::ValueOf<ICartwallItem>(iContext, cCartwallItem);
    // Both values are needed to list the other carts. If one is missing, fOtherItems stays null
    // and the box empty, which is why DoLoad and DoSave test for null. Box rows and list indexes
    // run in parallel.
    if (page && item) {
        fOtherItems = page->GetItems()->GetOtherItems(item.Get());
        for (int i = 0; i < fOtherItems->GetCount(); ++i)
            fOtherItem->addItem(fOtherItems->GetItem(i)->GetCaption());
    }
    // A combo box selects its first entry by itself when one is added; -1 restores "nothing
    // chosen".
    fOtherItem->setCurrentIndex(-1);
    AddButtons(this, layout, nullptr);
}

TCartwallTriggerConfigForm::~TCartwallTriggerConfigForm() = default;

void TCartwallTriggerConfigForm::UpdateOtherItemState()
{
    // Index 2 is taFadeOutItem, the last action that names a single cart, so this is the same
    // border as in NamesOtherItem. With taStopAllOnThisPage (3) the box is disabled but keeps its
    // row.
    if (fAction->currentIndex() > 2) {
        fOtherItem->setEnabled(false);
        return;
    }
    fOtherItem->setEnabled(true);
    if (fOtherItem->currentIndex() < 0 && fOtherItem->count() > 0)
        fOtherItem->setCurrentIndex(0);
}

void TCartwallTriggerConfigForm::DoLoad(IInterface* iObject)
{
    TBaseConfigForm::DoLoad(iObject);
    const TRef<ICartwallTrigger> trigger = QueryForced<ICartwallTrigger>(iObject);
    fCondition->setCurrentIndex(int(trigger->GetCondition()));
    // Changing the action can run UpdateOtherItemState, which may select the first cart. The
    // trigger's own cart must therefore be selected after this line.
    fAction->setCurrentIndex(int(trigger->GetAction()));
    int other = -1;
    for (int i = 0; fOtherItems && i < fOtherItems->GetCount(); ++i)
        if (fOtherItems->GetItem(i)->GetID() == trigger->GetOtherItem()) {
            other = i;
            break;
        }
    fOtherItem->setCurrentIndex(other);
    if (const TRef<IActionList> actions = trigger->GetAdditionalActions())
        fActions->Assign(actions.Get());
    fActionsForm->Refresh();
    // Called explicitly because the signal is not emitted when the index stays the same, for
    // example when taStartItem (0) is loaded into a box already at 0.
    UpdateOtherItemState();
}

void TCartwallTriggerConfigForm::DoSave(IInterface* iObject)
{
    TBaseConfigForm::DoSave(iObject);
    const TRef<ICartwallTrigger> trigger = QueryForced<ICartwallTrigger>(iObject);
    // An empty selection has index -1, which max turns into 0, so tcOnStart is saved; the action
    // likewise falls back to taStartItem.
    trigger->SetCondition(static_cast<TCartwallTriggerCondition>(std::max(0, fCondition->currentIndex())));
    trigger->SetAction(static_cast<TCartwallTriggerAction>(std::max(0, fAction->currentIndex())));
    const int other = fOtherItem->currentIndex();
    // The row is turned back into the cart's ID; no selection or no list stores an empty ID. The
    // action is not considered here, so a row kept by the disabled box is saved too.
    trigger->SetOtherItem(fOtherItems && other >= 0 && other < fOtherItems->GetCount()
                              ? fOtherItems->GetItem(other)->GetID()
                              : QString());
    if (const TRef<IActionList> actions = trigger->GetAdditionalActions())
        actions->Assign(fActions.Get());
}
