/*
 * Drives the cart item form, the trigger list view and the trigger editor against real carts on a
 * grid of three by one. A test makes the control first, because adding carts and building a
 * context both go through its active page. The forms learn of the page, and of the cart being
 * edited, through named values in a context. Load copies an item's state into the widgets, the
 * test changes the widgets, and only Save brings the changes back to the item or trigger.
 */
#include "Cartwall/Forms/CartwallItemConfigForms.h"

#include "Actions/ActionListIntf.h"
#include "Actions/ExecuteCommandAction.h"
#include "Cartwall/CartwallTestSupport.h"
#include "GUI/Windows/FormContext.h"

#include <QComboBox>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class CartwallItemConfigFormsTest : public CartwallTestBase
{
protected:
    // Needs MakeControl to have run, since Page() dereferences the control. The values are stored
    // as interface references, not as the concrete classes. Without iItem the "CartwallItem" value
    // is not set at all, rather than set to null.
    TRef<TFormContext> PageContext(ICartwallItem* iItem = nullptr) const
    {
        const TRef<TFormContext> context = MakeRef<TFormContext>();
        context->SetValue(QStringLiteral("CartwallPage"), TRef<ICartwallPageControl>(&Page()));
        if (iItem)
            context->SetValue(QStringLiteral("CartwallItem"), TRef<ICartwallItem>(iItem));
        return context;
    }

    // iOther is the ID of a cart, and it is not checked here, so a test may pass one that no cart
    // has. The condition stays as a new trigger has it, which the list view shows as "When item is
    // started".
    TRef<TCartwallTrigger> Trigger(TCartwallTriggerAction iAction, const QString& iOther)
    {
        const TRef<TCartwallTrigger> trigger = MakeInstanceObject<TCartwallTrigger>(&fInstance);
        trigger->SetAction(iAction);
        trigger->SetOtherItem(iOther);
        return trigger;
    }
};

TEST_F(CartwallItemConfigFormsTest, OptionsShowAsChecksAndSaveTheCheckedSet)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> item = AddCart(QStringLiteral("a"), 0, 0);
    item->SetOptions(TCartwallItemOptions{cioExitLoop});
    // The form keeps a plain pointer to its context: it outlives the form.
    const TRef<TFormContext> context = PageContext();
    TAudioCartwallItemConfigForm form(nullptr, context.Get(), &fInstance);
    form.Load(item.Get());
    QListWidget* options = form.OptionsList();
    // Row 0 stands for cioLoop and row 1 for cioExitLoop. The item starts with {cioExitLoop}, so
    // only row 1 has to be swapped for row 0 to end at {cioLoop}. The final comparison is of the
    // whole set, so an option added by rows 2 or 3 would fail it too.
    ASSERT_EQ(options->count(), 4);
    EXPECT_EQ(options->item(3)->text(), QStringLiteral("Don't use icon"));
    EXPECT_EQ(options->item(1)->checkState(), Qt::Checked);
    options->item(0)->setCheckState(Qt::Checked);
    options->item(1)->setCheckState(Qt::Unchecked);
    form.Save(item.Get());
    EXPECT_EQ(item->GetOptions(), TCartwallItemOptions{cioLoop});
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("Triggers"));
}

TEST_F(CartwallItemConfigFormsTest, CancelKeepsTheTriggersAndSaveHandsTheEditedCopyBack)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    // The trigger has to be there before Load, which is when the form takes its copy of the list.
    a->GetTriggers()->Add(Trigger(taStartItem, b->GetID()).Get());
    {
        // The form keeps a plain pointer to its context: it outlives the form.
        const TRef<TFormContext> context = PageContext();
        TAudioCartwallItemConfigForm form(nullptr, context.Get(), &fInstance);
        form.Load(a.Get());
        ASSERT_TRUE(form.TriggersForm());
        ASSERT_EQ(form.ClonedTriggers()->GetCount(), 1);
        // The new trigger goes into the form's copy, which grows from 1 to 2.
        EXPECT_TRUE(form.TriggersForm()->AddTrigger(false));
        EXPECT_EQ(form.ClonedTriggers()->GetCount(), 2);
        form.reject();
    }
    // Still 1 although the copy had reached 2: rejecting the form drops the copy, and the edits
    // never touched the item's own list.
    EXPECT_EQ(a->GetTriggers()->GetCount(), 1);
    // The form keeps a plain pointer to its context: it outlives the form.
    const TRef<TFormContext> context = PageContext();
    TAudioCartwallItemConfigForm form(nullptr, context.Get(), &fInstance);
    form.Load(a.Get());
    // Clearing the copy leaves the item alone until Save. An empty copy must be handed back like
    // any other, or the last trigger of a cart could not be deleted.
    form.ClonedTriggers()->Clear();
    form.Save(a.Get());
    EXPECT_EQ(a->GetTriggers()->GetCount(), 0);
}

TEST_F(CartwallItemConfigFormsTest, TheTriggerListShowsConditionActionAndTheOtherCartsCaption)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    const TRef<ICartwallTriggerList> triggers = a->GetTriggers();
    triggers->Add(Trigger(taStopItem, b->GetID()).Get());
    triggers->Add(Trigger(taStartItem, QStringLiteral("{00000000-0000-0000-0000-00000000DEAD}")).Get());
    // This trigger carries b's ID although its action concerns the whole page. The empty third
    // cell below therefore comes from the kind of action and not from a missing ID.
    const TRef<TCartwallTrigger> all = Trigger(taStopAllOnThisPage, b->GetID());
    // One additional action is enough to put the "* " before the action's text; the first trigger
    // has none and shows the plain text.
    all->GetAdditionalActions()->Add(MakeInstanceObject<TExecuteCommandAction>(&fInstance).Get());
    triggers->Add(all.Get());

    // The form keeps a plain pointer to its context: it outlives the form.
    const TRef<TFormContext> context = PageContext();
    TCartwallTriggerListTreeView tree(nullptr, &fInstance, context.Get());
    tree.SetList(triggers.Get());
    ASSERT_EQ(tree.Model()->rowCount(), 3);
    const auto cell = [&](int iRow, int iColumn) {
        return tree.Model()->index(iRow, iColumn).data().toString();
    };
    EXPECT_EQ(cell(0, 0), QStringLiteral("When item is started"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("Stop another item"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("b.wav"));
    // The other cart was deleted: nothing to name.
    EXPECT_EQ(cell(1, 2), QString());
    EXPECT_EQ(cell(2, 1), QStringLiteral("* Stop all other items on this page"));
    EXPECT_EQ(cell(2, 2), QString());

    // With no context there is no page to look the cart up on. The view then shows "?", which
    // keeps "cannot tell" apart from the empty cell of a cart that is gone.
    TCartwallTriggerListTreeView pageless(nullptr, &fInstance, nullptr);
    pageless.SetList(triggers.Get());
    EXPECT_EQ(pageless.Model()->index(0, 2).data().toString(), QStringLiteral("?"));
}

TEST_F(CartwallItemConfigFormsTest, TheTriggerEditorListsTheOtherCartsAndDisablesThemForActionsOnAll)
{
    MakeControl(3, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    const TRef<TAudioCartwallItem> c = AddCart(QStringLiteral("c"), 2, 0);
    const TRef<TCartwallTrigger> trigger = Trigger(taStopAllOnThisPage, QStringLiteral("gone"));
    TCartwallTriggerConfigForm form(nullptr, PageContext(a.Get()).Get(), &fInstance);
    // The page holds three carts, but the context names a as the one being edited and the box
    // leaves it out. That makes b index 0 and c index 1.
    ASSERT_EQ(form.OtherItemBox()->count(), 2);
    EXPECT_EQ(form.OtherItemBox()->itemText(0), QStringLiteral("b.wav"));
    form.Load(trigger.Get());
    EXPECT_FALSE(form.OtherItemBox()->isEnabled());
    EXPECT_EQ(form.OtherItemBox()->currentIndex(), -1);
    // The rows of the action and condition boxes follow the values of their enumerations, so a
    // value can serve as the index. Changing to an action on one cart enables the box and selects
    // its first entry, as the old ID "gone" matches none.
    form.ActionBox()->setCurrentIndex(int(taStartItem));
    EXPECT_TRUE(form.OtherItemBox()->isEnabled());
    EXPECT_EQ(form.OtherItemBox()->currentIndex(), 0);
    form.OtherItemBox()->setCurrentIndex(1);
    form.ConditionBox()->setCurrentIndex(int(tcOnStop));
    form.Save(trigger.Get());
    EXPECT_EQ(trigger->GetAction(), taStartItem);
    EXPECT_EQ(trigger->GetCondition(), tcOnStop);
    EXPECT_EQ(trigger->GetOtherItem(), c->GetID());

    // A deleted other cart loads as none and saves as empty.
    const TRef<TCartwallTrigger> orphan = Trigger(taStartItem, QStringLiteral("gone"));
    TCartwallTriggerConfigForm second(nullptr, PageContext(a.Get()).Get(), &fInstance);
    // A combo box selects its first entry when it is filled, so the selection is cleared to start
    // from none. Load must then leave it at -1, and Save must write an empty ID in place of
    // "gone".
    second.OtherItemBox()->setCurrentIndex(-1);
    orphan->SetAction(taNothing);
    second.Load(orphan.Get());
    EXPECT_EQ(second.OtherItemBox()->currentIndex(), -1);
    second.Save(orphan.Get());
    EXPECT_EQ(orphan->GetOtherItem(), QString());

    // Without the page the box is empty.
    TCartwallTriggerConfigForm pageless(nullptr, nullptr, &fInstance);
    EXPECT_EQ(pageless.OtherItemBox()->count(), 0);
}

} // namespace
