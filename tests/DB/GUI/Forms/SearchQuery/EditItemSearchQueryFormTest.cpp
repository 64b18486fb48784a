// The item search query editor: what a query shows and what the controls
// store back (attribute rows by the standard attributes, conditions that
// are empty dropped, bounds as seconds), Reset, the rows' edits by
// condition, and the advanced search window around it.

#include "DB/GUI/Forms/EditItemSearchQueryForm.h"

#include "DB/GUI/Forms/AdvancedDatabaseSearchForm.h"
#include "DB/GUI/Forms/SearchQuery/DBDialogTestEnvironment.h"
#include "GUI/Tools/SelectItemsForm.h"
#include "Playlist/Playlists/ItemSearchQuery.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives the tests an instance with two standard attributes, "Mood" and "Tempo", from which the
// editor builds its attribute rows. The helpers put conditions into a query directly, without the
// editor, and flatten the stored ones into strings, so a test can load a query, save it and
// compare what is left.
class EditItemSearchQueryFormTest : public ::testing::Test
{
protected:
    EditItemSearchQueryFormTest()
    {
        fAttributes = MakeInstanceObject<TStandardAttributeList>(&fInstance, true);
        // The order matters: "Mood" becomes row 0 and "Tempo" row 1, and the tests address the
        // rows by these indexes.
        for (const char* name : {"Mood", "Tempo"}) {
            const TRef<TStandardAttribute> attribute = MakeInstanceObject<TStandardAttribute>(&fInstance);
            attribute->SetName(QString::fromLatin1(name));
            fAttributes->Add(static_cast<IStandardAttribute*>(attribute.Get()));
        }
        // Has to happen before a form is created or loaded, because the rows come from the
        // instance's attributes and not from the query.
        fInstance.SetStandardAttributes(fAttributes.Get());
    }

    // Made by the factory, which knows the query class through the playlist constructors the
    // environment registered.
    TRef<IItemSearchQuery> NewQuery() { return fEnvironment.Factory().CreateItemSearchQuery(QString()); }

    // Appends a condition without looking for an existing one of the same name, so tests can build
    // queries with duplicates or unknown attributes. Bounds left out are empty strings.
    static TRef<IItemSearchAttributeConfig> AddCondition(IItemSearchQuery* iQuery, IInstanceData* iInstance,
                                                         const QString& iName, TItemSearchAttributeCondition iCondition,
                                                         const QString& iValue, const QString& iMin = {},
                                                         const QString& iMax = {})
    {
        const TRef<TItemSearchAttributeConfig> condition = MakeInstanceObject<TItemSearchAttributeConfig>(iInstance);
        condition->SetAttribute(iName);
        condition->SetCondition(iCondition);
        condition->SetValue(iValue);
        condition->SetMinValue(iMin);
        condition->SetMaxValue(iMax);
        iQuery->GetAdvancedFilters()->GetAttributes()->Add(static_cast<IItemSearchAttributeConfig*>(condition.Get()));
        return TRef<IItemSearchAttributeConfig>(condition.Get());
    }

    // "name condition value|min|max" of every stored attribute condition.
    static QStringList Conditions(IItemSearchQuery* iQuery)
    {
        QStringList result;
        const TRef<IItemSearchAttributeConfigList> list = iQuery->GetAdvancedFilters()->GetAttributes();
        for (int i = 0; i < list->GetCount(); ++i) {
            const TRef<IItemSearchAttributeConfig> c = list->GetItem(i);
            // The condition is printed as its enumeration number, so the expected strings depend
            // on the order of that enumeration. "Tempo 3 |5|" reads as isacInBetween with no
            // value, a minimum of 5 and no maximum. The last three texts go into one arg() call,
            // so a percent sign in a value is not taken for a placeholder.
            result.append(QStringLiteral("%1 %2 %3|%4|%5")
                              .arg(c->GetAttribute())
                              .arg(int(c->GetCondition()))
                              .arg(c->GetValue(), c->GetMinValue(), c->GetMaxValue()));
        }
        return result;
    }

    // Must stay ahead of fInstance, which is a reference into it, and of fAttributes, which is
    // released before the environment is torn down.
    TDBDialogTestEnvironment fEnvironment;
    TFakeInstanceData& fInstance = fEnvironment.Instance();
    TRef<TStandardAttributeList> fAttributes;
};

} // namespace

TEST_F(EditItemSearchQueryFormTest, AttributeRowsStoreOnlyConditionsThatSaySomething)
{
    // What counts as empty depends on the condition. One bound is enough for a range, so "Tempo"
    // with just a minimum of 5 is kept, while a range with neither bound is dropped. A list of
    // blanks and separators such as " ; ;" has no entries and is dropped too.
    const struct
    {
        const char* Name;
        TItemSearchAttributeCondition Condition;
        const char* Value;
        const char* Min;
        const char* Max;
        QStringList Stored;
    } cases[] = {
        {"Mood", isacContains, "calm", "", "", {"Mood 2 calm||"}},
        {"Tempo", isacInBetween, "", "5", "", {"Tempo 3 |5|"}},
        {"Tempo", isacNotInBetween, "", "", "", {}},
        {"Mood", isacOneOf, " ; ;", "", "", {}},
        {"Mood", isacNoneOf, "sad;angry", "", "", {"Mood 9 sad;angry||"}},
        // Names are matched ignoring case; the row's own name is stored.
        {"mood", isacEquals, "x", "", "", {"Mood 0 x||"}},
        // No such standard attribute: not shown, and dropped on save.
        {"Colour", isacEquals, "red", "", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name + std::string(" ") + c.Value);
        // A new query per case, so its list holds exactly the one condition under test.
        const TRef<IItemSearchQuery> query = NewQuery();
        AddCondition(query.Get(), &fInstance, QString::fromLatin1(c.Name), c.Condition, QString::fromLatin1(c.Value),
                     QString::fromLatin1(c.Min), QString::fromLatin1(c.Max));
        TEditItemSearchQueryForm form(nullptr, nullptr, &fInstance);
        form.Load(query.Get());
        // Two rows whatever the query contains, even for "Colour", which matches neither
        // attribute.
        ASSERT_EQ(form.AttributeRows().size(), 2);
        // Saving into the query that was loaded shows that the stored conditions are replaced, not
        // added to: "mood" comes back once as "Mood", and "Colour" is gone.
        form.Save(query.Get());
        EXPECT_EQ(Conditions(query.Get()), c.Stored);
    }

    // Two conditions of one attribute: the first is shown and only it is kept.
    const TRef<IItemSearchQuery> query = NewQuery();
    AddCondition(query.Get(), &fInstance, QStringLiteral("Mood"), isacEquals, QStringLiteral("first"));
    // Same attribute and condition as the line above, so the value alone tells which of the two
    // survives.
    AddCondition(query.Get(), &fInstance, QStringLiteral("Mood"), isacEquals, QStringLiteral("second"));
    TEditItemSearchQueryForm form(nullptr, nullptr, &fInstance);
    form.Load(query.Get());
    EXPECT_EQ(form.AttributeRows()[0].EditControl->text(), QStringLiteral("first"));
    form.Save(query.Get());
    EXPECT_EQ(Conditions(query.Get()), QStringList{QStringLiteral("Mood 0 first||")});
}

TEST_F(EditItemSearchQueryFormTest, FieldsBoundsAndResetRoundTrip)
{
    const TRef<IItemSearchQuery> query = NewQuery();
    query->SetTerm(QStringLiteral("love"));
    query->GetAdvancedFilters()->GetArtist()->SetCondition(istcDoesNotContain);
    query->GetAdvancedFilters()->GetArtist()->SetValue(QStringLiteral("Abba"));
    query->GetAdvancedFilters()->GetItemTypes()->SetCondition(isescNoneOf);
    // Two types, so the text of the item types field must contain exactly one ", " separator.
    query->GetAdvancedFilters()->GetItemTypes()->SetItemTypes(TPlaylistItemTypes{TPlaylistItemType(0), TPlaylistItemType(2)});
    query->GetAdvancedFilters()->GetRamp()->SetMaxValue(12.5);

    TEditItemSearchQueryForm form(nullptr, nullptr, &fInstance);
    form.Load(query.Get());
    EXPECT_EQ(form.KeywordsEdit()->text(), QStringLiteral("love"));
    // The box index is compared with the enumeration value itself, so the entries have to stay in
    // the order of the enumeration. The same holds for the item type and attribute condition
    // boxes.
    EXPECT_EQ(form.TextConditionBox(TEditItemSearchQueryForm::trArtist)->currentIndex(), int(istcDoesNotContain));
    EXPECT_EQ(form.TextValueEdit(TEditItemSearchQueryForm::trArtist)->text(), QStringLiteral("Abba"));
    EXPECT_EQ(form.ItemTypeConditionBox()->currentIndex(), int(isescNoneOf));
    EXPECT_EQ(form.ItemTypesEdit()->text().count(QStringLiteral(", ")), 1);
    // Seconds are shown with three decimals, so 12.5 becomes "12.500".
    EXPECT_EQ(form.RampMaxEdit()->text(), QStringLiteral("12.500"));
    // The query's minimum duration was not set; no bound appears as an empty field and not as
    // "0.000".
    EXPECT_TRUE(form.DurationMinEdit()->text().isEmpty());

    // Bounds in time notation or seconds; unreadable text is no bound.
    const struct
    {
        const char* Text;
        double Seconds;
        const char* Shown;
    } bounds[] = {{"3:00", 180, "180.000"}, {"42.5", 42.5, "42.500"}, {"", 0, ""}, {"soon", 0, ""}};
    // Saving and then loading checks both directions: "3:00" is stored as 3 * 60 = 180 and comes
    // back as "180.000". "soon" is stored as 0 and comes back empty, so the unreadable text does
    // not stay in the field.
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.Text);
        form.DurationMinEdit()->setText(QString::fromLatin1(b.Text));
        form.Save(query.Get());
        EXPECT_DOUBLE_EQ(query->GetAdvancedFilters()->GetDuration()->GetMinValue(), b.Seconds);
        form.Load(query.Get());
        EXPECT_EQ(form.DurationMinEdit()->text(), QString::fromLatin1(b.Shown));
    }

    form.TextConditionBox(TEditItemSearchQueryForm::trTitle)->setCurrentIndex(int(istcStartsWith));
    form.TextValueEdit(TEditItemSearchQueryForm::trTitle)->setText(QStringLiteral("The"));
    // No Save() call comes before this: GetSearchQuery() itself has to pick up what the controls
    // hold at the moment.
    const TRef<IItemSearchQuery> saved = form.GetSearchQuery();
    EXPECT_EQ(saved->GetAdvancedFilters()->GetTitle()->GetCondition(), istcStartsWith);
    EXPECT_EQ(saved->GetAdvancedFilters()->GetTitle()->GetValue(), QStringLiteral("The"));

    form.Reset();
    EXPECT_TRUE(form.KeywordsEdit()->text().isEmpty());
    EXPECT_TRUE(form.TextValueEdit(TEditItemSearchQueryForm::trArtist)->text().isEmpty());
    // Reset returns the condition to the first entry as well, not just the text beside it.
    EXPECT_EQ(form.TextConditionBox(TEditItemSearchQueryForm::trArtist)->currentIndex(), 0);
    EXPECT_TRUE(form.ItemTypesEdit()->text().isEmpty());
    EXPECT_TRUE(form.RampMaxEdit()->text().isEmpty());
    // The query still held "love" from the last save, and nothing has been saved since. Reset()
    // therefore also clears the query the form was loaded with, so a caller that needs the old
    // contents must copy them first.
    EXPECT_TRUE(query->IsEmpty());
}

TEST_F(EditItemSearchQueryFormTest, BetweenConditionsShowTwoBoundsAndItemTypesComeFromTheList)
{
    TEditItemSearchQueryForm form(nullptr, nullptr, &fInstance);
    form.Load(NewQuery().Get());
    const TEditItemSearchQueryForm::TAttributeInfo& row = form.AttributeRows()[1];
    EXPECT_EQ(row.Name, QStringLiteral("Tempo"));
    // The cases alternate between range and single value, so the fields are switched in both
    // directions on the same row.
    const struct
    {
        TItemSearchAttributeCondition Condition;
        bool Between;
    } cases[] = {{isacInBetween, true}, {isacOneOf, false}, {isacNotInBetween, true}, {isacEquals, false}};
    for (const auto& c : cases) {
        row.ConditionControl->setCurrentIndex(int(c.Condition));
        // isHidden() is used because the form is not shown here, and isVisible() would be false
        // for all three fields.
        EXPECT_EQ(row.EditControl->isHidden(), c.Between);
        EXPECT_EQ(row.MinEditControl->isHidden(), !c.Between);
        EXPECT_EQ(row.MaxEditControl->isHidden(), !c.Between);
    }

    // The callback takes the place of running the selection dialog: it changes the selection and
    // returns the dialog result. Entry 1 of the list stands for TPlaylistItemType(1).
    form.SelectItemTypes([](TSelectItemsForm& iForm) {
        iForm.SetSelected(1, true);
        return int(QDialog::Accepted);
    });
    EXPECT_TRUE(form.ItemTypes().Contains(TPlaylistItemType(1)));
    EXPECT_FALSE(form.ItemTypesEdit()->text().isEmpty());
    // Deselects the same entry but returns Rejected, so the type chosen before has to remain.
    form.SelectItemTypes([](TSelectItemsForm& iForm) {
        iForm.SetSelected(1, false);
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(form.ItemTypes().Contains(TPlaylistItemType(1)));
    // Asks, from the form's class and without creating a form, whether it can edit such a query.
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TEditItemSearchQueryForm>(), NewQuery().Get()));
}

TEST_F(EditItemSearchQueryFormTest, TheAdvancedSearchWindowSearchesOnEnterAndKeepsItsQuery)
{
    TAdvancedDatabaseSearchForm window(nullptr, nullptr, &fInstance);
    QStringList searched;
    // The term is read through the sender while the search is being triggered, so the query must
    // already contain the typed text by then.
    window.OnSearch = [&](TAdvancedDatabaseSearchForm* iSender) {
        searched.append(iSender->GetSearchQuery()->GetTerm());
    };
    window.show();
    window.SearchForm()->KeywordsEdit()->setText(QStringLiteral("night"));
    // Enter in the keywords field and the button each have to search exactly once; a key press
    // handled twice would add a third "night" to the list.
    QTest::keyClick(window.SearchForm()->KeywordsEdit(), Qt::Key_Return);
    window.SearchButton()->click();
    EXPECT_EQ(searched, (QStringList{"night", "night"}));
    EXPECT_TRUE(window.SearchForm()->isVisible());

    // Escape is sent to the embedded form's field but has to close the surrounding window.
    QTest::keyClick(window.SearchForm()->KeywordsEdit(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    window.show();
    // Hiding and showing the window again keeps the query; it takes the reset button below to
    // empty it.
    EXPECT_EQ(window.GetSearchQuery()->GetTerm(), QStringLiteral("night"));
    window.ResetButton()->click();
    EXPECT_TRUE(window.GetSearchQuery()->IsEmpty());
}
