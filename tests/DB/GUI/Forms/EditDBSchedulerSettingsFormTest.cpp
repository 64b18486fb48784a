// The scheduler settings editor and its folder variant: settings in and
// out, the groups enabled by strategy, typed text that is no number, and
// the rotation's next index.

#include "DB/GUI/Forms/EditDBSchedulerSettingsForm.h"

#include "modules/DBServer/DBServerTestHost.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Drives both forms through their own widgets, without showing them. Settings go in through
// SetSettings or a widget and come out through GetSettings, so a value has to survive both
// directions. The strategy chosen in the selection box decides which group is enabled, and the
// folder variant's reset button obeys the same rule.
class EditDBSchedulerSettingsFormTest : public ::testing::Test
{
protected:
    TTestProgram fProgram;
};

TEST_F(EditDBSchedulerSettingsFormTest, SettingsRoundTripAndGroupsFollowTheStrategy)
{
    TEditDBSchedulerSettingsForm form(nullptr, nullptr, nullptr, fProgram.Instance());
    EXPECT_EQ(form.SelectionMode()->count(), 4);
    EXPECT_EQ(form.SelectionMode()->itemText(3), QStringLiteral("Advanced Rotation"));
    EXPECT_EQ(form.AdvancedRotationSortOrder()->itemText(4), QStringLiteral("Filename without path"));
    EXPECT_EQ(form.GetSettings(), TDBSchedulerSettings()) << "the defaults before anything is set";

    // The values set here must differ from the defaults to prove anything: Variance is 7 where an
    // untouched form gives 50.
    TDBSchedulerSettings settings;
    settings.SelectionMode = smRandom;
    settings.TrackSeparation = 168;
    settings.ArtistSeparationPenalty = 1000;
    settings.MaxPenalty = 32767;
    settings.Variance = 7;
    settings.AdvancedRotationSortOrder = soAttribute;
    settings.AdvancedRotationSortOrderAttribute = QStringLiteral("Mood");
    form.SetSettings(settings);
    EXPECT_EQ(form.GetSettings(), settings);

    // The enum value doubles as the index in the selection box, so the box's entries must keep the
    // enum's order. The rows run in sequence on one form: smSmart after smAdvancedRotation also
    // shows that the rotation group goes off again.
    const struct
    {
        TDBSelectionMode Mode;
        bool Smart;
        bool Rotation;
    } cases[] = {{smRandom, false, false}, {smAdvancedRotation, false, true}, {smSmart, true, false},
                 {smRotation, false, false}};
    for (const auto& c : cases) {
        form.SelectionMode()->setCurrentIndex(int(c.Mode));
        EXPECT_EQ(form.SmartGroup()->isEnabled(), c.Smart) << int(c.Mode);
        EXPECT_EQ(form.AdvancedRotationGroup()->isEnabled(), c.Rotation) << int(c.Mode);
    }
    // Loading settings must set the groups as picking an entry does.
    settings.SelectionMode = smRandom;
    form.SetSettings(settings);
    EXPECT_FALSE(form.SmartGroup()->isEnabled());
    EXPECT_FALSE(form.AdvancedRotationGroup()->isEnabled());
}

TEST_F(EditDBSchedulerSettingsFormTest, LettersLeaveTheShownNumber)
{
    TEditDBSchedulerSettingsForm form(nullptr, nullptr, nullptr, fProgram.Instance());
    QSpinBox* variance = form.NumberField(QStringLiteral("edVariance"));
    ASSERT_NE(variance, nullptr);
    variance->setFocus();
    // The event carries key code 0 and just the text, and sendEvent delivers it at once, without
    // an event loop.
    for (const QChar letter : QStringLiteral("abc")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(letter));
        QApplication::sendEvent(variance, &press);
    }
    EXPECT_EQ(form.GetSettings().Variance, 50);
}

TEST_F(EditDBSchedulerSettingsFormTest, NextIndexOfTheFolderVariant)
{
    TEditDBFolderSchedulerSettingsForm form(nullptr, nullptr, nullptr, fProgram.Instance());
    // 0 means no next index and shows as an empty field.
    form.SetAdvancedRotationNextIndex(0);
    EXPECT_TRUE(form.NextIndexEdit()->text().isEmpty());
    form.SetAdvancedRotationNextIndex(42);
    EXPECT_EQ(form.NextIndexEdit()->text(), QStringLiteral("42"));
    EXPECT_EQ(form.AdvancedRotationNextIndex(), 42);
    // The button is part of the rotation group, live only for that strategy.
    form.ResetButton()->click();
    EXPECT_EQ(form.AdvancedRotationNextIndex(), 42);
    form.SelectionMode()->setCurrentIndex(int(smAdvancedRotation));
    form.ResetButton()->click();
    EXPECT_EQ(form.AdvancedRotationNextIndex(), 0);
    // Text that is no number reads as 0.
    form.NextIndexEdit()->setText(QStringLiteral("x"));
    EXPECT_EQ(form.AdvancedRotationNextIndex(), 0);
}

} // namespace
