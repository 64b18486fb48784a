/*
 * Checks that a form edits a page's cart sequence on copies shown in two lists and stores it only
 * on Apply or OK. Each form test fills the page with carts first, since the form takes its lists
 * from the page when constructed. It then drives the drop handlers directly instead of simulating
 * the mouse, and compares the form's IDs or the page's stored sequence with the expected order.
 * The last test covers a separate selection dialog, whose modal run is replaced by a callback.
 */
#include "GUI/Cartwall/EditCartwallPageForm.h"

#include "GUI/Cartwall/CartwallGUITestSupport.h"
#include "GUI/Tools/SelectItemForm.h"

#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

QStringList Texts(const QListWidget* iList)
{
    QStringList texts;
    for (int i = 0; i < iList->count(); ++i)
        texts.append(iList->item(i)->text());
    return texts;
}

class EditCartwallPageFormTest : public CartwallGUITestBase
{
protected:
    void SetSequence(const QStringList& iIDs)
    {
        const TRef<TStringsAdapter> sequence = MakeRef<TStringsAdapter>(iIDs);
        Page().SetSequence(sequence.Get());
    }

    // Reads back from the page and not from the form, so a test can tell edits still pending in
    // the form from those already stored.
    QStringList StoredSequence() const
    {
        const TRef<IStrings> sequence = Page().GetSequence();
        QStringList ids;
        for (int i = 0; i < sequence->GetCount(); ++i)
            ids.append(sequence->GetItem(i));
        return ids;
    }
};

TEST_F(EditCartwallPageFormTest, AStoredIDWithoutItsCartIsDroppedAndApplyRemovesIt)
{
    MakeControl(4, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    const TRef<TAudioCartwallItem> c = AddCart(QStringLiteral("c"), 2, 0);
    // The middle ID belongs to no cart on the page. The form must skip it yet keep the order of
    // the others, c before a, which differs from the order in which the carts were added.
    SetSequence({c->GetID(), QStringLiteral("{00000000-0000-0000-0000-000000000001}"), a->GetID()});
    TEditCartwallPageForm form(nullptr, TRef<ICartwallPageControl>(&Page()), nullptr, &fInstance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Cartwall Page Properties"));
    EXPECT_EQ(Texts(form.SequenceList()), (QStringList{c->GetCaption(), a->GetCaption()}));
    EXPECT_EQ(Texts(form.AvailableList()), QStringList{b->GetCaption()});
    form.ApplyButton()->click();
    EXPECT_EQ(StoredSequence(), (QStringList{c->GetID(), a->GetID()}));
}

TEST_F(EditCartwallPageFormTest, EntriesMoveBetweenAndWithinTheListsAndCancelStoresNothing)
{
    MakeControl(4, 1);
    const TRef<TAudioCartwallItem> a = AddCart(QStringLiteral("a"), 0, 0);
    const TRef<TAudioCartwallItem> b = AddCart(QStringLiteral("b"), 1, 0);
    const TRef<TAudioCartwallItem> c = AddCart(QStringLiteral("c"), 2, 0);
    TEditCartwallPageForm form(nullptr, TRef<ICartwallPageControl>(&Page()), nullptr, &fInstance);
    ASSERT_EQ(form.SequenceList()->count(), 0);
    // Available b to the end of the empty sequence, then a and c in front of it.
    form.DropOnSequence(form.AvailableList(), 1, -1);
    // A third argument of -1 appends, any other is the target row. Available a, b, c loses b, so
    // row 0 is now a and goes before b. That leaves c as row 0 for the next drop, giving a, b, c.
    form.DropOnSequence(form.AvailableList(), 0, 0);
    form.DropOnSequence(form.AvailableList(), 0, -1);
    EXPECT_EQ(form.SequenceIDs(), (QStringList{a->GetID(), b->GetID(), c->GetID()}));
    EXPECT_EQ(form.AvailableList()->count(), 0);
    // Within the sequence: the first onto the last entry, then back below the last.
    form.DropOnSequence(form.SequenceList(), 0, 2);
    EXPECT_EQ(form.SequenceIDs(), (QStringList{b->GetID(), c->GetID(), a->GetID()}));
    // Moving row 0 of b, c, a to the end gives c, a, b. Dropping row 1 back on the available list
    // then takes out a and leaves c, b.
    form.DropOnSequence(form.SequenceList(), 0, -1);
    EXPECT_EQ(form.SequenceIDs(), (QStringList{c->GetID(), a->GetID(), b->GetID()}));
    form.DropOnAvailable(1);
    EXPECT_EQ(form.SequenceIDs(), (QStringList{c->GetID(), b->GetID()}));
    EXPECT_EQ(form.AvailableList()->count(), 1);
    // Cancel leaves the form's lists as they are, so the same form can still be confirmed below
    // and must then store c, b.
    form.CancelButton()->click();
    EXPECT_TRUE(StoredSequence().isEmpty());
    form.OKButton()->click();
    EXPECT_EQ(StoredSequence(), (QStringList{c->GetID(), b->GetID()}));
}

TEST_F(EditCartwallPageFormTest, CartsOfTheSameCaptionStayApart)
{
    MakeControl(4, 1);
    const TRef<TAudioCartwallItem> first = AddCart(QStringLiteral("same"), 0, 0);
    const TRef<TAudioCartwallItem> second =
        MakeInstanceObject<TAudioCartwallItem>(&fInstance, MakeFileItem(QStringLiteral("same.wav")));
    second->SetRect(TCartwallRect{1, 0, 2, 1});
    Page().GetItems()->Add(second.Get());
    // Equal captions are the point of the test: only the ID can tell the two carts apart, so a
    // lookup by text could pick the wrong one.
    ASSERT_EQ(first->GetCaption(), second->GetCaption());
    SetSequence({second->GetID()});
    TEditCartwallPageForm form(nullptr, TRef<ICartwallPageControl>(&Page()), nullptr, &fInstance);
    EXPECT_EQ(form.SequenceIDs(), QStringList{second->GetID()});
    form.DropOnSequence(form.AvailableList(), 0, 0);
    EXPECT_EQ(form.SequenceIDs(), (QStringList{first->GetID(), second->GetID()}));
}

TEST(SelectItemFormTest, OKGivesTheChosenIndexAndCancelNothing)
{
    // Starts at -1 so that a written result can be told from an untouched variable.
    int index = -1;
    EXPECT_TRUE(SelectSingleItem(QStringLiteral("Open..."), {QStringLiteral("a"), QStringLiteral("b")}, index, 0,
                                 nullptr, [](TSelectItemForm& iForm) {
                                     // The callback runs in place of the modal loop, and the value
                                     // it returns counts as the dialog's result. Row 0 is
                                     // preselected by the fourth argument, and moving to row 1
                                     // must come back as index 1.
                                     EXPECT_EQ(iForm.windowTitle(), QStringLiteral("Open..."));
                                     EXPECT_EQ(iForm.Items()->currentRow(), 0);
                                     iForm.Items()->setCurrentRow(1);
                                     return int(QDialog::Accepted);
                                 }));
    EXPECT_EQ(index, 1);
    index = -1;
    EXPECT_FALSE(SelectSingleItem(QStringLiteral("Open..."), {QStringLiteral("a")}, index, 0, nullptr,
                                  [](TSelectItemForm&) { return int(QDialog::Rejected); }));
    EXPECT_EQ(index, -1);
    // Start row 5 does not exist in a list of one entry. Without a chosen row even an accepted
    // dialog must report false.
    EXPECT_FALSE(SelectSingleItem(QString(), {QStringLiteral("a")}, index, 5, nullptr,
                                  [](TSelectItemForm&) { return int(QDialog::Accepted); }));
}

} // namespace
