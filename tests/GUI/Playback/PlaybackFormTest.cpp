/*
 * Checks the playback window from three sides: the pure text and flash functions by value, the
 * window's buttons and boxes against a real playback control, and the edit bar against the items
 * it edits. The window tests share a fixture that owns the form; a test writes its control bar
 * options to the configuration, makes the control, then the form, and calls the form's click,
 * selection and timer methods directly or through simulated input. Results are read from the
 * control, the items or the button states. Time comes from fixed dates or an injected tick where
 * the exact value matters.
 */
#include "GUI/Playback/PlaybackForm.h"

#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

// A time of day on one fixed day, as days plus a fraction: 12:30:00 gives 45000 + 45000 / 86400,
// about 45000.5208. Two of these differ only by their time of day.
TDateTime Time(int iHour, int iMinute, int iSecond)
{
    return TDateTime(45000.0 + (iHour * 3600 + iMinute * 60 + iSecond) / 86400.0);
}

TEST(CountBoxTextTest, ShowsCountsTimesAndTheSelection)
{
    struct TCase
    {
        TCountBoxInput Input;
        QString Text;
        QString Hint;
    };
    // Sets neither a type nor an end time, so the expected dashes also pin the defaults: the end
    // time type, with the end unknown.
    TCountBoxInput unknownEnd;
    unknownEnd.RemainingCount = 5;
    TCountBoxInput remaining;
    remaining.Type = dbtRemainingTime;
    remaining.RemainingCount = 3;
    remaining.EndTime = Time(12, 30, 0);
    // 12:30:00 less 12:00:15 leaves the 00:29:45 expected below; the box counts down to the end
    // time instead of adding up durations.
    remaining.Now = Time(12, 0, 15);
    TCountBoxInput remainingUnknown = remaining;
    // A negative end time stands for unknown: the count still shows, and dashes replace the
    // duration.
    remainingUnknown.EndTime = TDateTime(-1.0);
    TCountBoxInput total;
    total.Type = dbtTotalTime;
    total.Count = 12;
    total.RemainingCount = 4;
    // 3725 s is 1 h, 2 min and 5 s. The total type shows Count, so the 12 must appear and the 4
    // remaining must not.
    total.EffectiveDuration = 3725;
    TCountBoxInput selection = total;
    // Two selected items override the box's type: the text goes into parentheses and shows the
    // selection's count and its 450 s, 00:07:30.
    selection.SelectedCount = 2;
    selection.SelectedDuration = 450;
    TCountBoxInput single = unknownEnd;
    // One selected item is not enough for the selection text, so the expected row equals that of
    // unknownEnd although a duration is set.
    single.SelectedCount = 1;
    single.SelectedDuration = 200;
    const TCase cases[] = {
        {unknownEnd, QStringLiteral("5 / --:--:--"), QStringLiteral("5 items remaining, end of playback unknown")},
        {remaining, QStringLiteral("3 / 00:29:45"), QStringLiteral("3 items remaining, remaining duration 00:29:45")},
        {remainingUnknown, QStringLiteral("3 / --:--:--"), QStringLiteral("3 items remaining, remaining duration unknown")},
        {total, QStringLiteral("12 / 01:02:05"), QStringLiteral("12 items, total duration 01:02:05")},
        {selection, QStringLiteral("( 2 / 00:07:30 )"), QStringLiteral("2 items selected, 00:07:30")},
        {single, QStringLiteral("5 / --:--:--"), QStringLiteral("5 items remaining, end of playback unknown")},
    };
    for (const TCase& testCase : cases) {
        const TCountBoxText text = CountBoxText(testCase.Input);
        EXPECT_EQ(text.Text, testCase.Text);
        EXPECT_EQ(text.Hint, testCase.Hint);
    }

    // Tested apart from the table because the long time format can differ between systems. Only
    // the count and the minutes and seconds are compared, which hold for both a 12 and a 24 hour
    // clock.
    TCountBoxInput known;
    known.RemainingCount = 2;
    known.EndTime = Time(14, 5, 9);
    const TCountBoxText text = CountBoxText(known);
    EXPECT_TRUE(text.Text.startsWith(QStringLiteral("2 / "))) << text.Text.toStdString();
    EXPECT_TRUE(text.Text.contains(QStringLiteral("05:09"))) << "the end time in the long time format";
    EXPECT_TRUE(text.Hint.startsWith(QStringLiteral("2 items remaining, playing until ")));
}

// With the first argument false the button is inactive whatever the rest says. Otherwise it is lit
// steadily unless the second and third are both true; then the tick decides, lit for the first 500
// ms of each second: 499 is on, 500 and 999 are off, 1000 is on again.
TEST(CountBoxTextTest, TheAutoButtonFlashesAtOneHertzOnlyWhilePlaying)
{
    EXPECT_FALSE(AutoButtonActive(false, true, true, 0));
    EXPECT_TRUE(AutoButtonActive(true, false, true, 700));
    EXPECT_TRUE(AutoButtonActive(true, true, false, 700)) << "no flash while automation does not play";
    EXPECT_TRUE(AutoButtonActive(true, true, true, 0));
    EXPECT_TRUE(AutoButtonActive(true, true, true, 499));
    EXPECT_FALSE(AutoButtonActive(true, true, true, 500));
    EXPECT_FALSE(AutoButtonActive(true, true, true, 999));
    EXPECT_TRUE(AutoButtonActive(true, true, true, 1000));
    EXPECT_EQ(NextEventText(nullptr), QStringLiteral("E  --:--:--"));
}

// Owns the form under test on top of the base fixture, which supplies the configuration, the
// control and the item helpers. The form works on a control it is handed by pointer, so it has to
// be dropped before that control is replaced or torn down.
class PlaybackFormTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
    }

    void TearDown() override
    {
        // The form holds pointers to the control and to fInstance, so it goes before the base
        // class cleans up.
        fForm.reset();
        PlaybackControlTestBase::TearDown();
    }

    // Writes one option under the key of the first control bar. The tests call it before MakeForm,
    // so that the new form starts with the option.
    void SetControlBarOption(TControlBarOption iOption, bool iOn)
    {
        fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("ControlBar0"),
                            TEnum<TControlBarOption>::ToKey(iOption), iOn);
    }

    // The returned reference lasts until fForm is reset or replaced. The new form is built before
    // the assignment deletes an old one, so tests that need a second form reset fForm first and
    // never have two on the same control. The fixed size gives the layout checks a known geometry.
    TPlaybackForm& MakeForm(TPlaybackControl& iControl)
    {
        fForm = std::make_unique<TPlaybackForm>(nullptr, &iControl, nullptr, &fInstance);
        fForm->resize(800, 400);
        fForm->show();
        return *fForm;
    }

    static void AllowAutomation(TPlaybackControl& iControl, bool iAllow)
    {
        // Changes a copy of the current options and sets it back, so the control's other options
        // stay as they were.
        TPlaybackControlOptions options = iControl.GetOptions();
        if (iAllow)
            options.Include(plcoAllowAutomation);
        else
            options.Exclude(plcoAllowAutomation);
        iControl.SetOptions(options);
    }

    std::unique_ptr<TPlaybackForm> fForm;
};

TEST_F(PlaybackFormTest, ButtonsShowByAutomationAndOptions)
{
    struct TCase
    {
        bool Allowed;
        bool Separate;
        bool AssistNext;
        bool Automation;
        // AssistAuto, Assist, Auto, Stop, Play, Next
        std::array<bool, 6> Visible;
    };
    // The rules behind the rows: without permission no automation button shows; with it, Separate
    // chooses between the single AssistAuto button and the Assist and Auto pair. Stop and Play
    // show only while automation is on, and Next shows when automation is on or AssistNext is set.
    const TCase cases[] = {
        {false, true, true, false, {false, false, false, false, false, true}},
        {false, false, false, false, {false, false, false, false, false, false}},
        {true, true, true, false, {false, true, true, false, false, true}},
        {true, false, true, false, {true, false, false, false, false, true}},
        {true, false, false, false, {true, false, false, false, false, false}},
        {true, false, false, true, {true, false, false, true, true, true}},
        {true, true, false, true, {false, true, true, true, true, true}},
    };
    int row = 0;
    for (const TCase& testCase : cases) {
        // The form of the previous row still points to that row's control, so it goes before
        // MakeControl runs again.
        fForm.reset();
        SetControlBarOption(cboSeparateAutomationButtons, testCase.Separate);
        SetControlBarOption(cboAssistNextButton, testCase.AssistNext);
        TPlaybackControl& control = MakeControl();
        AllowAutomation(control, testCase.Allowed);
        control.SetAutomation(testCase.Automation);
        Rules(control);
        TPlaybackForm& form = MakeForm(control);
        form.UpdateControlBar();
        auto& bar = form.GetControlBar();
        // The same order as the columns of Visible, since both are read with one index.
        const TControlBarButton2 buttons[] = {cbbAssistAuto, cbbAssist, cbbAuto, cbbStop, cbbPlay, cbbNext};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(bar.IsVisible(buttons[i]), testCase.Visible[std::size_t(i)])
                << "row " << row << ", button " << TEnum<TControlBarButton2>::ToKey(buttons[i]).toStdString();
        EXPECT_EQ(bar.GetButton(cbbAssistAuto)->GetCaption(),
                  testCase.Automation ? QStringLiteral("AUTO") : QStringLiteral("ASSIST"));
        EXPECT_EQ(bar.GetActive(cbbAssistAuto), testCase.Automation);
        // The active states are checked in every row, also where the button is hidden: Assist is
        // the opposite of automation.
        EXPECT_EQ(bar.GetActive(cbbAssist), !testCase.Automation);
        ++row;
    }
}

TEST_F(PlaybackFormTest, OptionsHideTheBarAndTheBoxesAndPlaceTheBar)
{
    SetControlBarOption(cboShowEvents, false);
    SetControlBarOption(cboUpDownButtons, true);
    TPlaybackControl& control = MakeControl();
    TPlaybackForm& form = MakeForm(control);
    EXPECT_FALSE(form.GetControlBar().IsVisible(cbbEvent));
    EXPECT_TRUE(form.GetControlBar().IsVisible(cbbEndTime));
    EXPECT_TRUE(form.GetControlBar().IsVisible(cbbMoveUp));
    EXPECT_TRUE(form.GetEditBarButton(ebbEditMoveUp)->isHidden()) << "the control bar has the move buttons then";
    EXPECT_TRUE(form.GetControlBarPanel()->isVisibleTo(&form));
    // The view host's origin is mapped into the form's coordinates to compare it with the panel's
    // position; a smaller y means that the bar is above the playlist.
    EXPECT_LT(form.GetControlBarPanel()->y(), form.GetViewHost()->mapTo(&form, QPoint()).y());

    fForm.reset();
    SetControlBarOption(cboVisible, false);
    SetControlBarOption(cboBottom, true);
    // A second form on the same control, which takes the changed options from the configuration.
    // The option for the move buttons is still on.
    TPlaybackForm& hidden = MakeForm(control);
    EXPECT_FALSE(hidden.GetControlBarPanel()->isVisibleTo(&hidden));
    // The move button may not show in both bars at once; which of the two has it is left open
    // here.
    EXPECT_FALSE(hidden.GetControlBar().IsVisible(cbbMoveUp) && !hidden.GetEditBarButton(ebbEditMoveUp)->isHidden());
}

TEST_F(PlaybackFormTest, ButtonsDriveThePlaybackControl)
{
    TPlaybackControl& control = MakeControl();
    TPlaybackForm& form = MakeForm(control);
    // Auto and Assist each set a fixed mode, while AssistAuto toggles the current one. The order
    // of clicks takes automation through on, off, on, off, so each click has a change to show.
    form.ControlBarButtonClick(cbbAuto, Qt::NoModifier);
    EXPECT_TRUE(control.GetAutomation());
    form.ControlBarButtonClick(cbbAssistAuto, Qt::NoModifier);
    EXPECT_FALSE(control.GetAutomation());
    form.ControlBarButtonClick(cbbAssistAuto, Qt::NoModifier);
    EXPECT_TRUE(control.GetAutomation());
    form.ControlBarButtonClick(cbbAssist, Qt::NoModifier);
    EXPECT_FALSE(control.GetAutomation());
    Rules(control);

    form.ControlBarButtonClick(cbbAutoFloat, Qt::NoModifier);
    EXPECT_TRUE(control.GetOptions().Contains(plcoAutoFloat));
    EXPECT_TRUE(form.GetControlBar().GetActive(cbbAutoFloat));
    form.ControlBarButtonClick(cbbAutoFloat, Qt::NoModifier);
    EXPECT_FALSE(control.GetOptions().Contains(plcoAutoFloat));

    // The count box button steps through its three types and comes round: end time, remaining
    // time, total time, end time. The first check pins the starting type.
    EXPECT_EQ(form.GetDurationButtonType(), dbtEndTime);
    form.ControlBarButtonClick(cbbEndTime, Qt::NoModifier);
    EXPECT_EQ(form.GetDurationButtonType(), dbtRemainingTime);
    form.ControlBarButtonClick(cbbEndTime, Qt::NoModifier);
    EXPECT_EQ(form.GetDurationButtonType(), dbtTotalTime);
    form.ControlBarButtonClick(cbbEndTime, Qt::NoModifier);
    EXPECT_EQ(form.GetDurationButtonType(), dbtEndTime);
}

TEST_F(PlaybackFormTest, NextInAssistThroughAutomationLeavesAssistMode)
{
    SetControlBarOption(cboAssistNextButtonAutomation, true);
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone(QStringLiteral("A"), 20.0), Tone(QStringLiteral("B"), 20.0)});
    TPlaybackForm& form = MakeForm(control);
    ASSERT_FALSE(control.GetAutomation());
    // A real mouse click, so the button's connection to the form is tested too. The form finishes
    // the step later, through events; until then it reports it as pending and the checks below
    // would come too early.
    QTest::mouseClick(form.GetControlBar().GetButton(cbbNext), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !form.IsAssistNextPending(); }));
    Rules(control);
    EXPECT_FALSE(control.GetAutomation()) << "back in assist mode";
    EXPECT_TRUE(control.IsPlaying()) << "the automation's NEXT started the first item";
    EXPECT_EQ(Held(control, 0), QStringLiteral("A"));
    // The tone lasts 20 s and would still be playing at the end of the test.
    control.Player(0)->Stop();
    Rules(control);
}

TEST_F(PlaybackFormTest, TheCountBoxFollowsThePlaylistAndTheSelection)
{
    TPlaybackControl& control = MakeControl();
    const TRef<TFakePlaylistItem> a = Plain(QStringLiteral("A"));
    const TRef<TFakePlaylistItem> b = Plain(QStringLiteral("B"));
    // Two items of 225 s make 450 s, the 00:07:30 expected for the selection.
    a->SetEffectivePlaybackDuration(225);
    b->SetEffectivePlaybackDuration(225);
    Add(control, {a, b, Plain(QStringLiteral("C")), Plain(QStringLiteral("D")), Plain(QStringLiteral("E"))});
    TPlaybackForm& form = MakeForm(control);
    TALGraphicButtonEx* box = form.GetControlBar().GetButton(cbbEndTime);
    form.UpdateCountBox();
    // Asked from the control instead of written as a number, so the test holds however the control
    // counts what remains.
    const int remaining = control.GetRemainingCount();
    EXPECT_TRUE(box->GetCaption().startsWith(QStringLiteral("%1 / ").arg(remaining))) << box->GetCaption().toStdString();

    form.ViewSelectionChanged({a, b});
    EXPECT_EQ(box->GetCaption(), QStringLiteral("( 2 / 00:07:30 )"));
    EXPECT_EQ(box->toolTip(), QStringLiteral("2 items selected, 00:07:30"));
    EXPECT_FALSE(form.GetControlBar().GetButton(cbbMoveUp)->isEnabled());
    // Back to one item: the box returns to the playlist's count, and B becomes the item to move.
    // It is second of five, so both directions are open.
    form.ViewSelectionChanged({b});
    EXPECT_TRUE(box->GetCaption().startsWith(QStringLiteral("%1 / ").arg(remaining)));
    EXPECT_EQ(form.GetMoveItem(), b.Get());
    EXPECT_TRUE(form.GetControlBar().GetButton(cbbMoveUp)->isEnabled());
    EXPECT_TRUE(form.GetControlBar().GetButton(cbbMoveDown)->isEnabled());

    form.ControlBarButtonClick(cbbMoveUp, Qt::NoModifier);
    Rules(control);
    EXPECT_EQ(control.IndexOf(b.Get()), 0);
    EXPECT_FALSE(form.GetControlBar().GetButton(cbbMoveUp)->isEnabled()) << "now at the top";
}

TEST_F(PlaybackFormTest, TheAutoButtonFlashesOnTheInjectedTick)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone(QStringLiteral("A"), 30.0)});
    TPlaybackForm& form = MakeForm(control);
    qint64 tick = 0;
    // The lambda reads tick by reference, so the loop below moves the form's clock just by
    // changing the variable.
    form.SetTickCount([&] { return tick; });
    RunAndWaitForRules(control, [&] {
        control.SetAutomation(true);
        control.AutomationPlay();
    });
    ASSERT_TRUE(control.GetAutomationPlaying());
    form.UpdateControlBar();
    QList<bool> seen;
    // Steps of 250 ms over two seconds give two samples in each half second: 0 and 250 lit, 500
    // and 750 dark, then the same again from 1000.
    for (tick = 0; tick < 2000; tick += 250) {
        form.TimerTick();
        seen.append(form.GetControlBar().GetActive(cbbAuto));
    }
    EXPECT_EQ(seen, (QList<bool>{true, true, false, false, true, true, false, false}));
    control.AutomationStop();
    Rules(control);
}

TEST_F(PlaybackFormTest, TheEditBarEditsTheSingleSelectedItem)
{
    TPlaybackControl& control = MakeControl();
    const TRef<IPlaylistItem> a = Plain(QStringLiteral("A"));
    const TRef<IPlaylistItem> b = Plain(QStringLiteral("B"));
    Add(control, {a, b});
    TPlaybackForm& form = MakeForm(control);
    form.ViewSelectionChanged({a, b});
    // Opened with two items selected: the bar shows, but it has no item to edit and its fields are
    // disabled.
    form.ControlBarButtonClick(cbbEditBar, Qt::NoModifier);
    ASSERT_TRUE(form.IsEditBarShown());
    EXPECT_TRUE(form.GetControlBar().GetActive(cbbEditBar));
    EXPECT_EQ(form.GetEditItem(), nullptr);
    EXPECT_FALSE(form.GetCommentEdit()->isEnabled());
    EXPECT_FALSE(form.GetEditBarButton(ebbEditTiming)->isEnabled());
    EXPECT_FALSE(form.GetFixTimeEdit()->isEnabled());

    // Set before the selection changes, because selecting the item is what fills the edit bar's
    // fields.
    a->SetComment(QStringLiteral("Read slowly"));
    form.ViewSelectionChanged({a});
    ASSERT_EQ(form.GetEditItem(), a.Get());
    EXPECT_TRUE(form.GetCommentEdit()->isEnabled());
    EXPECT_TRUE(form.GetEditBarButton(ebbEditTiming)->isEnabled());
    EXPECT_FALSE(form.GetFixTimeEdit()->isEnabled()) << "timing Normal has no fixed time";
    EXPECT_EQ(form.GetCommentEdit()->toPlainText(), QStringLiteral("Read slowly"));
    EXPECT_FALSE(form.GetEditBarButton(ebbEditMoveUp)->isEnabled());
    EXPECT_TRUE(form.GetEditBarButton(ebbEditMoveDown)->isEnabled());

    form.GetEndTypeEdit()->setText(QString());
    // Typed key by key into an emptied field, so the item's end type has to follow the typing
    // without a confirming key or a loss of focus.
    QTest::keyClicks(form.GetEndTypeEdit(), QStringLiteral("Cold"));
    EXPECT_EQ(a->GetEndType(), QStringLiteral("Cold")) << "edits write back at once";
    form.GetCommentEdit()->setPlainText(QStringLiteral("Fast"));
    EXPECT_EQ(a->GetComment(), QStringLiteral("Fast"));

    a->SetTiming(timHard);
    // The timing was changed on the item behind the form's back; selecting B and then A again
    // makes the bar read A anew.
    form.ViewSelectionChanged({b});
    form.ViewSelectionChanged({a});
    EXPECT_TRUE(form.GetFixTimeEdit()->isEnabled());
    form.GetFixTimeEdit()->setTime(QTime(14, 30, 0));
    // Only the time of day is compared, as the edit has no date: the floor takes the days away,
    // and 14:30 is 52200 / 86400, about 0.604167. The tolerance of 1e-6 days is just under 0.1 s.
    EXPECT_NEAR(a->GetFixTime().Value() - std::floor(a->GetFixTime().Value()), (14.5 * 3600) / 86400.0, 1e-6);
    QTest::mouseClick(form.GetEditBarButton(ebbEditHourlyFixTime), Qt::LeftButton);
    EXPECT_TRUE(a->GetOptions().Contains(pioHourlyFixTime));

    // Closing the bar lets go of the item although A is still selected.
    form.ControlBarButtonClick(cbbEditBar, Qt::NoModifier);
    EXPECT_FALSE(form.IsEditBarShown());
    EXPECT_EQ(form.GetEditItem(), nullptr);
}

} // namespace

namespace {

// Automation switched by a remote's commands, not by the window: the AUTO,
// PLAY and STOP buttons show the control's state at the next tick of the
// window, whether or not a change message reached it.
TEST_F(PlaybackFormTest, TheAutomationButtonsFollowCommandsFromElsewhere)
{
    TPlaybackControl& control = MakeControl();
    AllowAutomation(control, true);
    Rules(control);
    TPlaybackForm& form = MakeForm(control);
    auto& bar = form.GetControlBar();
    EXPECT_FALSE(bar.GetActive(cbbAssistAuto));
    // The commands go to the control and the test runs the form's tick by hand, so the button
    // states below are read right after that tick.
    Command(control, QStringLiteral("AUTOMATION 1 ON;AUTOMATION 1 PLAY"));
    form.TimerTick();
    EXPECT_TRUE(bar.GetActive(cbbAssistAuto));
    EXPECT_TRUE(bar.GetActive(cbbPlay));
    EXPECT_FALSE(bar.GetActive(cbbStop));
    // The control's own switch, without the window hearing of it.
    control.AutomationBreak();
    form.TimerTick();
    EXPECT_TRUE(bar.GetActive(cbbStop));
    Command(control, QStringLiteral("AUTOMATION 1 OFF"));
    form.TimerTick();
    EXPECT_FALSE(bar.GetActive(cbbAssistAuto));
}

} // namespace
