/*
 * Checks the form that edits an overlay auto mix rule, without showing it. Values go from the rule
 * into the widgets by Load, are changed there as a user would, and return to the same rule by
 * Save. The enumeration tables and the shared message dispatchers are set up by the fixture before
 * a test creates a form. List rows and combo entries are addressed by enumeration value, so their
 * order must follow the enumerations.
 */
#include "Playout/Forms/AutoMixRuleConfigForms.h"

#include "Playout/PlayoutEnumerationTables.h"
#include "Classes/Fakes/FakeInstanceData.h"
#include "Classes/Messaging/MessageQueue.h"
#include "Playout/AutoMixRule.h"

#include <gtest/gtest.h>

namespace {

class AutoMixRuleConfigFormsTest : public ::testing::Test
{
protected:
    AutoMixRuleConfigFormsTest()
    {
        RegisterPlayoutEnumerationTables();
        InitializeSharedMessageDispatchers();
    }
    // This body runs before the members are destroyed, so the dispatchers are finalized while
    // fInstance still exists.
    ~AutoMixRuleConfigFormsTest() override { FinalizeSharedMessageDispatchers(); }

    TFakeInstanceData fInstance;
};

TEST_F(AutoMixRuleConfigFormsTest, TheOverlayFormEditsTheConditionsAndTheSettings)
{
    const TRef<TRampOverlayAutoMixRule> rule = MakeInstanceObject<TRampOverlayAutoMixRule>(&fInstance);
    rule->SetItem1Types({pitVoice, pitSweeper});
    rule->SetItem2Types({pitMusic});
    // The four numbers differ from each other, so a form that mixed up two fields would fail
    // below.
    rule->SetDuckLevel(-9);
    rule->SetFadeDuration(300);
    rule->SetMargin(50);
    rule->SetCueMargin(1000);
    rule->SetPlacement(ampMiddle);

    TBaseOverlayAutoMixRuleConfigForm form(nullptr, nullptr, &fInstance);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Auto Mix Rule"));
    // One row per item type, with the type's value as row number; item(pitVoice) below relies on
    // that.
    ASSERT_EQ(form.Item1TypeList()->count(), 32);
    EXPECT_EQ(form.Item1TypeList()->item(pitVoice)->text(), QStringLiteral("Voice Track"));
    ASSERT_EQ(form.PlacementCombo()->count(), 4);
    EXPECT_EQ(form.PlacementCombo()->itemText(0), QStringLiteral("Beginning"));
    EXPECT_EQ(form.PlacementCombo()->itemText(3), QStringLiteral("End"));

    form.Load(rule.Get());
    EXPECT_EQ(form.Item1TypeList()->item(pitVoice)->checkState(), Qt::Checked);
    EXPECT_EQ(form.Item1TypeList()->item(pitSweeper)->checkState(), Qt::Checked);
    // Music is set for the second item only, which shows that the two lists are filled separately.
    EXPECT_EQ(form.Item1TypeList()->item(pitMusic)->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.Item2TypeList()->item(pitMusic)->checkState(), Qt::Checked);
    EXPECT_EQ(form.DuckLevelEdit()->text(), QStringLiteral("-9"));
    EXPECT_EQ(form.FadeDurationEdit()->text(), QStringLiteral("300"));
    EXPECT_EQ(form.MarginEdit()->text(), QStringLiteral("50"));
    EXPECT_EQ(form.CueMarginEdit()->text(), QStringLiteral("1000"));
    EXPECT_EQ(form.PlacementCombo()->currentText(), QStringLiteral("Middle"));

    form.Item1TypeList()->item(pitSweeper)->setCheckState(Qt::Unchecked);
    form.Item2TypeList()->item(pitJingle)->setCheckState(Qt::Checked);
    form.DuckLevelEdit()->setText(QStringLiteral("-12"));
    form.FadeDurationEdit()->setText(QStringLiteral("150"));
    // The placement value doubles as the combo index, so a new placement must be inserted at the
    // same position in both.
    form.PlacementCombo()->setCurrentIndex(ampRandom);
    form.Save(rule.Get());
    EXPECT_EQ(rule->GetItem1Types(), (TPlaylistItemTypes{pitVoice}));
    EXPECT_EQ(rule->GetItem2Types(), (TPlaylistItemTypes{pitMusic, pitJingle}));
    EXPECT_EQ(rule->GetDuckLevel(), -12);
    EXPECT_EQ(rule->GetFadeDuration(), 150);
    // The margin field was not edited, so Save must write back the 50 that Load put there.
    EXPECT_EQ(rule->GetMargin(), 50);
    EXPECT_EQ(rule->GetPlacement(), ampRandom);
}

TEST_F(AutoMixRuleConfigFormsTest, DurationsTakeDigitsOnlyAndTheOverlayFormIsChosenForOverlayRules)
{
    TBaseOverlayAutoMixRuleConfigForm form(nullptr, nullptr, &fInstance);
    for (QLineEdit* edit : {form.FadeDurationEdit(), form.MarginEdit(), form.CueMarginEdit()}) {
        // validate takes both arguments by non-const reference, so they have to be variables.
        QString text = QStringLiteral("-5");
        int position = 0;
        ASSERT_NE(edit->validator(), nullptr);
        // Invalid, not Intermediate, is what makes a line edit refuse the minus sign while typing.
        EXPECT_EQ(edit->validator()->validate(text, position), QValidator::Invalid);
        text = QStringLiteral("250");
        EXPECT_EQ(edit->validator()->validate(text, position), QValidator::Acceptable);
    }
    const TRef<TRampOverlayAutoMixRule> rule = MakeInstanceObject<TRampOverlayAutoMixRule>(&fInstance);
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TBaseOverlayAutoMixRuleConfigForm>(), rule.Get()));
    // The more general form accepts an overlay rule as well.
    EXPECT_TRUE(TBaseConfigForm::Supports(ClassOf<TBaseAutoMixRuleConfigForm>(), rule.Get()));
}

} // namespace
