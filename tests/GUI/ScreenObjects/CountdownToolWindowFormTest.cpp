// The countdowns: the player countdown's text over what players published,
// the event and fixed-time countdowns over the playout's event list and
// playback controls, auto-hide, and the internal time's correction that
// "Set" of the adjust dialog makes and "Reset" takes back.

#include "GUI/ScreenObjects/Clocks/EventCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/FixedTimeCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/HourCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowConfigForm.h"
#include "GUI/ScreenObjects/Clocks/PlayerCountdownToolWindowForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"
#include "GUI/ScreenObjects/Clocks/TimeToolWindowForm.h"

#include "Actions/EventList.h"
#include "Actions/EventListItem.h"
#include "Classes/Fakes/FakePlayout.h"
#include "Foundation/UpdateScope.h"
#include "GUI/Windows/AdjustTimeForm.h"
#include "Playlist/Playlists/PlaylistIntf.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QTimeEdit>
#include <QTimer>

namespace {

// A countable player, running unless told otherwise, with its position and end in seconds.
// Player(8, 20) has 12 seconds left. Ramps, outro and warning keep their defaults until a test
// sets them.
TCountdownPlayer Player(double iPosition, double iEnd, bool iRunning = true)
{
    TCountdownPlayer player;
    player.Countable = true;
    player.Running = iRunning;
    player.Position = iPosition;
    player.DisplayEnd = iEnd;
    return player;
}

// Works on a copy and returns it, so calls can be nested within the table of cases. Ramps are
// positions in seconds, and 0 stands for a ramp that is not set.
TCountdownPlayer WithRamps(TCountdownPlayer iPlayer, std::array<double, 3> iRamps)
{
    iPlayer.Ramps = iRamps;
    return iPlayer;
}

// The warning is a span before the end: with 10 and an end of 20 it starts at position 10.
TCountdownPlayer WithEOFWarning(TCountdownPlayer iPlayer, double iWarning)
{
    iPlayer.EOFWarning = iWarning;
    return iPlayer;
}

TEST(PlayerCountdownTextTest, TheTypesOverThePlayersThatPlay)
{
    // This player serves three cases. Elapsed is 20 - 5 = 15, the duration is 200 - 5 = 195 or
    // 03:15, and the outro is 31.4 - 20 = 11.4 away, rounded to 00:11.
    TCountdownPlayer outro = Player(20, 200);
    outro.Outro = 31.4;
    outro.CueIn = 5;
    TCountdownPlayer uncountable = Player(1, 100);
    uncountable.Countable = false;
    struct TCase
    {
        const char* Name;
        TPlayerCountdownType Type;
        TPlayerCountdownOptions Options;
        QList<TCountdownPlayer> Players;
        QString Text;
    };
    // The most recently started player comes first in the list, so with that option Player(8, 20)
    // gives 00:12, while otherwise the longer 80 - 5 = 75 gives 01:15. Times are rounded, 75.5 to
    // 01:16, but ramps are cut off: 5 - 3.2 = 1.8 shows 00:01. A ramp at 40 in a player that ends
    // at 10 counts to the end, 10 - 3 = 7. An empty text means nothing to show, which differs from
    // 00:00.
    const QList<TCase> cases = {
        {"no player on air", pctRemain, {}, {}, ""},
        {"the longest remaining time", pctRemain, {}, {Player(8, 20), Player(5, 80)}, "01:15"},
        {"only the most recently started", pctRemain, {pcoOnlyMostRecentPlayer}, {Player(8, 20), Player(5, 80)},
         "00:12"},
        {"rounded to whole seconds", pctRemain, {}, {Player(0.4, 75.9)}, "01:16"},
        {"a paused player counts for the times", pctRemain, {}, {Player(8, 20, false)}, "00:12"},
        {"past the end counts as zero", pctRemain, {}, {Player(30, 20)}, "00:00"},
        {"players without a countable source show zero", pctRemain, {}, {uncountable}, "00:00"},
        {"elapsed from the cue-in", pctElapsed, {}, {outro}, "00:15"},
        {"duration from cue-in to the end", pctDuration, {}, {outro}, "03:15"},
        {"to the outro", pctOutro, {}, {outro}, "00:11"},
        {"an outro behind the position", pctOutro, {}, {Player(40, 200)}, "00:00"},
        {"every ramp ahead", pctRamp, {}, {WithRamps(Player(3, 60), {5, 12, 0})}, "00:02/00:09"},
        {"only the nearest ramp", pctRamp, {pcoNearestRamp}, {WithRamps(Player(3, 60), {12, 5, 0})}, "00:02"},
        {"ramps are not rounded", pctRamp, {}, {WithRamps(Player(3.2, 60), {5, 0, 0})}, "00:01"},
        {"the player with the largest ramp wins", pctRamp, {},
         {WithRamps(Player(0, 60), {4, 0, 0}), WithRamps(Player(0, 60), {9, 0, 0})}, "00:09"},
        {"a ramp is held to the end", pctRamp, {}, {WithRamps(Player(3, 10), {40, 0, 0})}, "00:07"},
        {"no ramp ahead", pctRamp, {}, {WithRamps(Player(30, 60), {5, 12, 0})}, ""},
        {"a paused player has no ramp", pctRamp, {}, {WithRamps(Player(3, 60, false), {5, 0, 0})}, ""},
        {"EOF warning 10 s, 8 s before the end", pctEOF, {}, {WithEOFWarning(Player(12, 20), 10)}, "00:08"},
        {"11 s before the end", pctEOF, {}, {WithEOFWarning(Player(9, 20), 10)}, ""},
        {"past the end with the option", pctEOF, {pcoEOFWarningAfterEffectiveEnd},
         {WithEOFWarning(Player(21, 20), 10)}, "EOF"},
        {"past the end without it", pctEOF, {}, {WithEOFWarning(Player(21, 20), 10)}, ""},
        {"another player's warning wins over EOF", pctEOF, {pcoEOFWarningAfterEffectiveEnd},
         {WithEOFWarning(Player(21, 20), 10), WithEOFWarning(Player(15, 20), 10)}, "00:05"},
        {"no warning time", pctEOF, {}, {Player(12, 20)}, ""},
        {"a paused player has no warning", pctEOF, {}, {WithEOFWarning(Player(12, 20, false), 10)}, ""},
    };
    for (const TCase& test : cases) {
        // Names the case in a failure's message, since all cases share the one check below.
        SCOPED_TRACE(test.Name);
        EXPECT_EQ(PlayerCountdownText(test.Type, test.Options, test.Players, QStringLiteral("nn:ss"),
                                      QStringLiteral("/")),
                  test.Text);
    }
}

// The forms run over a fake playout with two playback controls and a clock that the test sets.
// Their timers are stopped, so a text changes only when a test calls Tick(), and a test first sets
// events, fixed times or the correction and then ticks.
class CountdownToolWindowFormTest : public ScreenObjectTest
{
protected:
    CountdownToolWindowFormTest()
    {
        // The half second makes rounding visible: a countdown to a full minute never comes out at
        // whole seconds.
        Instance().SetNow(TDateTime::Encode({2024, 5, 6, 10, 0, 29, 500}));
        // Lets the correction that the adjust dialog makes reach the clock that the forms read.
        Instance().SetClockFollowsCorrection(true);
        // The controls already exist here, because member initialisers run before the
        // constructor's body.
        fEngine = MakeRef<TFakePlayoutEngine>(QList<TRef<IPlaybackControl>>{fControls[0], fControls[1]});
        fPlayout = MakeInstanceObject<TFakePlayoutModule>(&Instance(), fEngine);
        fModules->Add(fPlayout.Get());
    }

    // Makes the object, sets auto-hide before the form is built, and shows the form with its timer
    // stopped. The result can be null, so callers check it before use.
    template <class TObject, class TForm>
    std::unique_ptr<TForm> Countdown(bool iAutoHide)
    {
        const TRef<TObject> object = Make<TObject>();
        object->SetAutoHide(iAutoHide);
        fObjects.append(object);
        auto form = FormOf<TForm>(*object);
        if (form) {
            form->UpdateTimer()->stop();
            form->show();
        }
        return form;
    }
    // Puts a module list with only the GUI module in place. The former list is kept in
    // fWithPlayout, so the playout's modules live on until the fixture ends. Call it before
    // creating a form that is to find no playout.
    void DropPlayout()
    {
        fWithPlayout = fModules;
        fModules = MakeRef<TModuleList>();
        fModules->Add(fGUIModule.Get());
        Instance().SetModules(fModules.Get());
    }
    TRef<IEventListItem> Event(int iHour, int iMinute, int iSecond)
    {
        const TRef<TEventListItem> event = Make<TEventListItem>();
        // Groups the three setters into one update, so no half-set time is acted on. The scope
        // ends when the function returns.
        const TUpdateScope<IEventListItem> update(*event);
        event->SetHour(QString::number(iHour));
        event->SetMinute(QString::number(iMinute));
        event->SetSecond(QString::number(iSecond));
        return event;
    }

    QList<TRef<TFakePlaybackControl>> fControls{MakeRef<TFakePlaybackControl>(), MakeRef<TFakePlaybackControl>()};
    TRef<TFakePlayoutEngine> fEngine;
    TRef<TFakePlayoutModule> fPlayout;
    // The configuration objects in the order of the Countdown calls; a test can reach one by its
    // index.
    QList<TRef<IToolWindow>> fObjects;
    TRef<TModuleList> fWithPlayout;
};

TEST_F(CountdownToolWindowFormTest, TheEventCountdownRoundsUpToTheNextEvent)
{
    const auto form = Countdown<TEventCountdownToolWindowConfigObject, TEventCountdownToolWindowForm>(true);
    ASSERT_TRUE(form);
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("----")) << "no event list";
    EXPECT_FALSE(form->isVisible()) << "auto-hide";

    const TRef<TEventList> events = Make<TEventList>();
    fEngine->SetEventList(events);
    events->Add(Event(10, 2, 0).Get());
    // The list works out its next execution some time after the Add, and events have to be
    // processed meanwhile. A value of -1 means that nothing is scheduled.
    ASSERT_TRUE(ProcessEventsUntil([&] { return events->GetNextExecution().Value() != -1; }));
    form->Tick();
    // From 10:00:29.5 to 10:02:00 are 90.5 seconds, rounded up to 91, which is 01:31.
    EXPECT_EQ(form->DisplayText(), QStringLiteral("- 01:31")) << "90.5 s ahead";
    EXPECT_TRUE(form->isVisible()) << "shown again once something is scheduled";
    // Takes the pending event out before the form and the fixture go away.
    events->Clear();
}

TEST_F(CountdownToolWindowFormTest, TheFixedTimeCountdownTakesTheNearestOfAllPlaylists)
{
    const auto form = Countdown<TFixedTimeCountdownToolWindowConfigObject, TFixedTimeCountdownToolWindowForm>(false);
    ASSERT_TRUE(form);
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("----"));
    EXPECT_TRUE(form->isVisible()) << "without auto-hide it stays";
    fControls[0]->SetNextFixedTime(TDateTime::Encode({2024, 5, 6, 10, 15, 0, 0}));
    // The nearer time is on the second control, so taking the first one found would fail. It is
    // 270.5 seconds away, rounded up to 271 or 04:31.
    fControls[1]->SetNextFixedTime(TDateTime::Encode({2024, 5, 6, 10, 5, 0, 0}));
    form->Tick();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("- 04:31"));
}

TEST_F(CountdownToolWindowFormTest, WithoutAPlayoutThePlayerCountdownIsEmptyAndHides)
{
    DropPlayout();
    const auto form = Countdown<TPlayerCountdownToolWindowConfigObject, TPlayerCountdownToolWindowForm>(true);
    ASSERT_TRUE(form);
    form->Tick();
    // Without a playout this countdown shows an empty text, while the event countdown below shows
    // dashes.
    EXPECT_EQ(form->DisplayText(), QString());
    EXPECT_FALSE(form->isVisible());
    const auto events = Countdown<TEventCountdownToolWindowConfigObject, TEventCountdownToolWindowForm>(false);
    events->Tick();
    EXPECT_EQ(events->DisplayText(), QStringLiteral("----"));
    // A window the user closed stays closed.
    form->close();
    form->Tick();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(CountdownToolWindowFormTest, SetOfTheAdjustDialogShiftsClocksAndCountdownsAndResetReturnsThem)
{
    const auto clock = Countdown<TTimeToolWindowConfigObject, TTimeToolWindowForm>(false);
    const auto hour = Countdown<THourCountdownToolWindowConfigObject, THourCountdownToolWindowForm>(false);
    fControls[0]->SetNextFixedTime(TDateTime::Encode({2024, 5, 6, 10, 5, 0, 0}));
    const auto fixed = Countdown<TFixedTimeCountdownToolWindowConfigObject, TFixedTimeCountdownToolWindowForm>(false);
    ASSERT_TRUE(clock && hour && fixed);
    // Index 0 is the clock, as it was created first. Its format leaves out the seconds, and
    // ApplyConfig carries the change to the form.
    QueryForced<IBaseTimeToolWindow>(fObjects[0])->SetTimeFormat(QStringLiteral("hh:nn"));
    clock->ApplyConfig();
    // Ticks all three forms before reading them, since their own timers are stopped and the texts
    // would otherwise be old.
    const auto texts = [&] {
        for (TBaseTimeToolWindowForm* form : std::array<TBaseTimeToolWindowForm*, 3>{clock.get(), hour.get(), fixed.get()})
            form->Tick();
        return QStringList{clock->DisplayText(), hour->DisplayText(), fixed->DisplayText()};
    };
    // The hour ends in 59 minutes and 30.5 seconds, rounded up to 59:31.
    EXPECT_EQ(texts(), (QStringList{"10:00", "- 59:31", "- 04:31"}));

    TAdjustTimeForm dialog(nullptr, &Instance());
    // The dialog measures its correction against this fixed, uncorrected time: 10:03:00 less
    // 10:00:29.5 is 150.5 seconds. The countdowns shrink by as much, to exactly 57:00 and 02:00.
    dialog.Now = [] { return TDateTime::Encode({2024, 5, 6, 10, 0, 29, 500}); };
    dialog.TimePicker()->setTime(QTime(10, 3, 0));
    dialog.SetClicked();
    EXPECT_EQ(texts(), (QStringList{"10:03", "- 57:00", "- 02:00"}));
    // A day behind: the fixed time is a day ahead now.
    dialog.DatePicker()->setDate(QDate(2024, 5, 5));
    // The same time of day to the millisecond, so the correction is a whole day and nothing else.
    dialog.TimePicker()->setTime(QTime(10, 0, 29, 500));
    dialog.SetClicked();
    EXPECT_EQ(texts()[0], QStringLiteral("10:00"));
    // The correction is a floating-point number of days, hence the tolerance.
    EXPECT_NEAR(Instance().GetTimeCorrection(), -1.0, 1e-6);
    dialog.ResetClicked();
    // Reset must lead back to the very first texts, so neither of the two corrections leaves a
    // remainder.
    EXPECT_EQ(texts(), (QStringList{"10:00", "- 59:31", "- 04:31"}));
}

TEST_F(CountdownToolWindowFormTest, ThePlayerCountdownsDialogKeepsTheTypeAndOptions)
{
    const TRef<TPlayerCountdownToolWindowConfigObject> object = Make<TPlayerCountdownToolWindowConfigObject>();
    object->SetCountdownType(pctOutro);
    object->SetCountdownOptions({pcoNearestRamp, pcoOnlyMostRecentPlayer});
    {
        TPlayerCountdownToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
        dialog.Load(object.Get());
        EXPECT_EQ(dialog.Pages()->tabText(0), QStringLiteral("Countdown"));
        EXPECT_EQ(dialog.TypeBox()->currentText(), QStringLiteral("Remaining time to outro"));
        EXPECT_EQ(dialog.TimeFormatBox()->count(), 4);
        // Accepted without a change: what the dialog loaded must be stored again unaltered, both
        // options included.
        dialog.accept();
    }
    EXPECT_EQ(object->GetCountdownType(), pctOutro);
    EXPECT_EQ(object->GetCountdownOptions(), (TPlayerCountdownOptions{pcoNearestRamp, pcoOnlyMostRecentPlayer}));
    TPlayerCountdownToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    // The enumeration value is used as the index, so the entries of the box must stay in the order
    // of the types. The same holds for the rows of the options list below.
    dialog.TypeBox()->setCurrentIndex(int(pctRamp));
    dialog.OptionsList()->item(int(pcoNearestRamp))->setCheckState(Qt::Unchecked);
    dialog.accept();
    EXPECT_EQ(ValueOf(*object, QStringLiteral("CountdownType")), QStringLiteral("Ramp"));
    // Each option is stored under a key of its own. Unchecking one writes "off" and leaves the
    // other at "on".
    EXPECT_EQ(ValueOf(*object, QStringLiteral("NearestRamp")), QStringLiteral("off"));
    EXPECT_EQ(ValueOf(*object, QStringLiteral("OnlyMostRecentPlayer")), QStringLiteral("on"));
    const auto form = FormOf<TPlayerCountdownToolWindowForm>(*object);
    ASSERT_TRUE(form);
    // The caption names the type that the dialog has just stored, so the form was built from the
    // accepted values.
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Player countdown (Remaining ramp)"));
    EXPECT_EQ(form->RampSeparator(), QStringLiteral("/"));
}

} // namespace
