/*
 * Builds a player panel on a playback control fed with generated tones, then checks what it shows,
 * what its buttons, menus, drops and text commands do to the player, and how it arranges its
 * controls. The fixture keeps one panel at a time and, for tests with a skin, one GUI module.
 * Settings and skin files are written before the panel that is to show them is made. Loading and
 * starting finish later than the call that asks for them, so tests run the event loop until the
 * player reports the awaited state and only then look at the panel.
 */
#include "GUI/Playback/OrdinaryPlayerForm.h"

#include "GUI/Controls/VolumeFader.h"

#include "GUI/Playback/PlayerDragPanel.h"

#include "GUI/Controls/ALButtonToolbar.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUIEnumerationTables.h"
#include "GUI/GUITestSupport.h"
#include "GUI/PlaybackTreeView/PlaybackTreeView.h"
#include "GUI/Tools/PlaylistDropTarget.h"
#include "GUI/Waveform/WaveformDisplay.h"
#include "Playout/PlaybackControlTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QSet>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <thread>

#include <gtest/gtest.h>

namespace {

// Holds the panel and the optional skin module; the instance, configuration, module list and
// playlist factory come from the base. A test calls UseSkin, if at all, before MakeForm, and
// MakeForm needs a control from MakeControl.
class OrdinaryPlayerFormTest : public PlaybackControlTestBase
{
protected:
    void SetUp() override
    {
        PlaybackControlTestBase::SetUp();
        RegisterGUIEnumerationTables();
    }

    void TearDown() override
    {
        // The panel was given pointers to the control, its player and the instance, so it is
        // destroyed first, while the module and the base's objects still exist.
        fForm.reset();
        // Null in the tests that never call UseSkin, which then have no module to finalize.
        if (fGUIModule) {
            fGUIModule->Finalize();
            fGUIModule = nullptr;
        }
        PlaybackControlTestBase::TearDown();
    }

    // A skin file and the core GUI module that reads it.
    void UseSkin(const QByteArray& iText)
    {
        // The file can only be written into a folder that exists, and it is in place before the
        // module that reads it is created and initialized.
        QDir().mkpath(fInstance.GetConfigFolder());
        WriteFileBytes(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("skin.ini")), iText);
        fGUIModule = MakeInstanceObject<TCoreGUIModule>(&fInstance);
        fModules->Add(fGUIModule.Get());
        fGUIModule->Initialize();
    }

    // Each call replaces the panel of the previous one, so a reference from an earlier call
    // dangles afterwards. The new panel is constructed before the old one is deleted, so both
    // exist for a moment.
    TOrdinaryPlayerForm& MakeForm(TPlaybackControl& iControl, int iPlayer = 0)
    {
        fForm = std::make_unique<TOrdinaryPlayerForm>(nullptr, &iControl, iControl.Player(iPlayer), nullptr,
                                                      &fInstance);
        // A fixed size makes the arrangement repeatable; 319 is also one of the widths in the
        // button row test.
        fForm->resize(319, 168);
        fForm->show();
        return *fForm;
    }

    // Runs the event loop while it polls the state. The result is false if the state never came,
    // so callers check it before relying on the player.
    static bool WaitForState(IPlayerControl& iPlayer, TPlayerState iState)
    {
        return ProcessEventsUntil([&] { return iPlayer.GetState() == iState; });
    }

    // Set by UseSkin alone and cleared again in TearDown.
    TRef<TCoreGUIModule> fGUIModule;
    std::unique_ptr<TOrdinaryPlayerForm> fForm;
};

TEST_F(OrdinaryPlayerFormTest, ReadsItsSectionShowsTheItemAndStartsFromItsButton)
{
    // Both settings differ from what a panel shows without them, and they are stored before
    // MakeForm so that the new panel finds them under its own section.
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Player0_0"), QStringLiteral("DisplayMode"),
                         QStringLiteral("Elapsed"));
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Player0_0"), QStringLiteral("ShowResetButton"), false);
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control, 0);
    EXPECT_EQ(form.GetConfigSection(), QStringLiteral("Player0_0"));
    EXPECT_EQ(form.GetDisplayMode(), dmElapsed);
    EXPECT_FALSE(form.GetUsedButtons().Contains(btnReset));
    // A button switched off by the settings yields a null pointer, not a hidden widget, so code
    // that walks over the buttons must allow for that.
    EXPECT_EQ(form.GetButton(btnReset), nullptr);
    EXPECT_TRUE(form.GetOptions().Contains(poFlashEOFWarning)) << "the preset is the default";
    EXPECT_EQ(form.GetStateText(), QString());
    EXPECT_TRUE(form.GetEnabledButtons().IsEmpty());

    IPlayerControl& player = *control.Player(0);
    Add(control, {Tone(QStringLiteral("First"), 20.0)});
    ASSERT_TRUE(WaitForState(player, psLoaded)) << "loaded by the playlist itself";
    // The title is waited for separately, because the player may be loaded before the panel has
    // taken over the item.
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.GetTitleText() == QStringLiteral("First"); }));
    EXPECT_TRUE(form.GetEnabledButtons().Contains(btnStart));
    EXPECT_TRUE(form.GetButton(btnStart)->isEnabled());
    EXPECT_EQ(form.GetTimeText(), QStringLiteral("+0:00")) << "elapsed, truncated by the preset";

    form.PressButton(btnStart);
    ASSERT_TRUE(WaitForState(player, psPlaying));
    PlayFor(1.0);
    // Ticking the panel by hand in the condition refreshes the text on every poll, so the wait
    // does not depend on the panel's own timer.
    ASSERT_TRUE(ProcessEventsUntil([&] {
        form.TimerTick();
        return form.GetStateText() == QStringLiteral("ON AIR");
    }));
    EXPECT_TRUE(form.GetActiveButtons().Contains(btnStart));
    EXPECT_FALSE(form.GetEnabledButtons().Contains(btnClose)) << "no close while playing";
    player.Stop();
    Rules(control);
}

TEST_F(OrdinaryPlayerFormTest, TheVolumeFaderFollowsThePlayerAndSetsItsVolume)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control, 0);
    IPlayerControl& player = *control.Player(0);
    TVolumeFader* fader = form.GetVolumeFader();
    ASSERT_NE(fader, nullptr);
    player.SetVolume(-12.0f);
    // An exact comparison works here because -12 has an exact float representation; the level
    // printed on failure shows where the fader stopped.
    EXPECT_TRUE(ProcessEventsUntil([&] { return fader->GetLevel() == -12.0f; })) << fader->GetLevel();

    // The fader gets a known size first, since the click position is computed from its geometry; x
    // = 13 is the middle of its 26 pixels.
    fader->resize(26, 200);
    QTest::mouseClick(fader, Qt::LeftButton, {}, QPoint(13, fader->LevelToY(-20.0f)));
    // A click lands on a whole pixel, so the level may miss -20 slightly. The player is then
    // compared with the level the fader really took, not with -20, and that match must be exact.
    EXPECT_NEAR(fader->GetLevel(), -20.0f, 1.0f);
    EXPECT_EQ(player.GetVolume(), fader->GetLevel()) << "the user's level reaches the player";
}


// stop the window: the grid's tick, the panel's tick and their repaints of
// the playing row read only what the players and the control published.
TEST_F(OrdinaryPlayerFormTest, APlaylistHeldElsewhereDoesNotStopTheGridOrThePanel)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone(QStringLiteral("On air"), 20.0), Tone(QStringLiteral("Next"), 20.0)});
    TOrdinaryPlayerForm& form = MakeForm(control, 0);
    TPlaybackTreeView grid(nullptr, &control, nullptr, &fInstance);
    grid.resize(600, 300);
    grid.show();
    IPlayerControl& player = *control.Player(0);
    ASSERT_TRUE(WaitForState(player, psLoaded));
    // The player is on air before the playlist is held, so that the ticks and repaints below have
    // a playing row and a running time to show.
    form.PressButton(btnStart);
    ASSERT_TRUE(WaitForState(player, psPlaying));
    PlayFor(0.5);
    ASSERT_TRUE(ProcessEventsUntil([&] { return form.GetStateText() == QStringLiteral("ON AIR"); }));

    // The two flags form a handshake: the holder raises the first once it has the lock, and this
    // thread raises the second when the measurement is over.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    // Keeps the control's read scope until released or for 3000 ms at most. That limit outlasts
    // the 2500 ms measurement, yet frees a GUI thread stuck on the lock, so the test fails instead
    // of hanging. The lambda uses locals by reference and a joinable thread must not be destroyed,
    // so nothing may leave the test between here and the join.
    std::thread holder([&] {
        const TReadScope<TPlaybackControl> read(control);
        // Set after the scope is constructed, so a true value proves that the lock is taken.
        held = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
        while (!release.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // Without this wait the measurement could begin before the playlist is held and would then
    // prove nothing.
    while (!held.load())
        std::this_thread::yield();

    // The longest gap between two runs of a 5 ms timer is the event loop's
    // longest pass while the playlist is held.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    int fired = 0;
    QTimer probe;
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // With runs at 5, 10 and 260 ms the gaps are 5, 5 and 250, so the longest becomes 250. The
        // first gap counts from the start of the clock.
        longest = std::max(longest, now - last);
        last = now;
        // Counted because a probe that never ran would leave the longest gap at 0, which would
        // look like a perfect result.
        ++fired;
    });
    // The grid and the panel tick by their own timers; a repaint of every
    // row besides, as an exposure of the window would ask.
    QTimer repaint;
    repaint.setInterval(20);
    // A repaint paints at once, whereas update requests may be merged into one, so the rows are
    // really drawn again on every timeout.
    QObject::connect(&repaint, &QTimer::timeout, [&] { grid.viewport()->repaint(); });
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    probe.start();
    repaint.start();
    loop.exec();
    probe.stop();
    repaint.stop();
    const qint64 longestMs = longest;
    // Released before the join, which would otherwise wait until the holder's own time limit.
    release = true;
    holder.join();
    // Waiting for the lock would show as one pass of the whole 2.5 s; a
    // loaded machine stretches passes, never that far. (The hold is long so
    // that the two stay apart on a machine busy with other tests.)
    EXPECT_GT(fired, 10);
    // The limit lies between the two outcomes: normal passes take a small part of it, and a pass
    // blocked by the lock would last about as long as the hold.
    EXPECT_LT(longestMs, 1500) << "the GUI thread waited for the playlist";
    RecordProperty("LongestPassMs", int(longestMs));
    std::printf("longest event-loop pass while the playlist was held: %lld ms\n", static_cast<long long>(longestMs));
    EXPECT_EQ(form.GetStateText(), QStringLiteral("ON AIR"));
    player.Stop();
    Rules(control);
}

TEST_F(OrdinaryPlayerFormTest, ButtonsAreDisabledWhileThePlaylistRunsInAutomation)
{
    TPlaybackControl& control = MakeControl();
    Add(control, {Tone(QStringLiteral("A"), 20.0)});
    TOrdinaryPlayerForm& form = MakeForm(control);
    ASSERT_TRUE(WaitForState(*control.Player(0), psLoaded));
    // Called directly so that the button states are current now instead of at the panel's next
    // tick.
    form.UpdateControls();
    EXPECT_FALSE(form.GetEnabledButtons().IsEmpty());
    EXPECT_EQ(form.GetButton(btnStart)->toolTip(), QStringLiteral("Start"));
    control.SetAutomation(true);
    Rules(control);
    form.UpdateControls();
    EXPECT_TRUE(form.GetEnabledButtons().IsEmpty());
    // Each button says why it does nothing.
    for (int value = 0; value < EnumTypeInfo<TPlayerButton>().Count(); ++value) {
        // The pointer is used without a null check, which relies on no button being switched off
        // in the settings; this test writes none.
        const TALGraphicButtonEx* button = form.GetButton(static_cast<TPlayerButton>(value));
        SCOPED_TRACE(button->objectName().toStdString());
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().startsWith(TEnum<TPlayerButton>::ToKey(static_cast<TPlayerButton>(value))));
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("AUTO"))) << button->toolTip().toStdString();
        EXPECT_TRUE(button->toolTip().contains(QStringLiteral("ASSIST"))) << button->toolTip().toStdString();
    }
    // Automation disables the buttons but not the popup menu, which must still be handed out.
    EXPECT_NE(form.PreparePopupMenu(), nullptr) << "the menu still works";
    control.SetAutomation(false);
    Rules(control);
    form.UpdateControls();
    EXPECT_TRUE(form.GetButton(btnStart)->isEnabled());
    EXPECT_EQ(form.GetButton(btnStart)->toolTip(), QStringLiteral("Start")) << "the reason goes with AUTO";
}

// However narrow the panel, its buttons stay inside it, apart from each
// other and at least the smallest size: in one row of the skin's size
// where it fits, else in as many rows as needed, which the panel's
// optimal height then counts.
TEST_F(OrdinaryPlayerFormTest, TheButtonsWrapIntoRowsWhereThePanelIsNarrow)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    // One case: the width given to the panel, then the number of button rows and the button width
    // expected for it.
    struct TRow
    {
        int Width;
        int Rows;
        int Side;
    };
    // The panel less the level meter and the fader (26 each) and its frame.
    const TRow rows[] = {{420, 1, 38}, {319, 1, 32}, {240, 1, 22}, {144, 2, 21}, {100, 4, 22}};
    int otherHeight = -1;
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Width);
        // The height of 300 leaves room for every case, so the width alone decides how the buttons
        // wrap.
        form.resize(row.Width, 300);
        QApplication::processEvents();
        QList<QRect> placed;
        QSet<int> tops;
        for (int value = 0; value < EnumTypeInfo<TPlayerButton>().Count(); ++value) {
            const TALGraphicButtonEx* button = form.GetButton(static_cast<TPlayerButton>(value));
            // Buttons are compared in the panel's coordinates, because positions relative to a
            // parent widget say nothing about the panel's edges.
            const QRect rect(button->mapTo(&form, QPoint(0, 0)), button->size());
            EXPECT_TRUE(form.rect().contains(rect)) << button->objectName().toStdString();
            // Checked as well as the panel's rectangle, because a child widget is clipped by its
            // parent and could be cut off while still inside the panel.
            EXPECT_TRUE(button->parentWidget()->rect().contains(button->geometry())) << button->objectName().toStdString();
            for (const QRect& other : placed)
                EXPECT_FALSE(rect.intersects(other)) << button->objectName().toStdString();
            placed.append(rect);
            // Buttons of one row share their top edge, so the number of different tops is the
            // number of rows.
            tops.insert(rect.top());
            EXPECT_EQ(button->width(), row.Side);
        }
        EXPECT_EQ(tops.size(), row.Rows);
        // The rest of the panel's optimal height stays what it is.
        const int buttons = row.Rows * row.Side + row.Rows - 1;
        // The first case fixes the height of everything but the buttons, and later cases must give
        // the same remainder. Rows are one pixel apart: at width 144 the buttons take 2 * 21 + 1 =
        // 43, at width 100 they take 4 * 22 + 3 = 91, so the optimal height must grow by 48.
        if (otherHeight < 0)
            otherHeight = form.GetOptimalHeight() - buttons;
        EXPECT_EQ(form.GetOptimalHeight() - buttons, otherHeight) << "the rows count in the panel's height";
    }
}

TEST_F(OrdinaryPlayerFormTest, GuiOptionAndProgressBarCommands)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    int appearance = 0;
    form.OnAppearanceChanged = [&](TBasePlayerForm*) { ++appearance; };
    const QString id = control.Player(0)->GetCommandID();
    TPlayerOptions options = form.GetOptions();
    // The preset has this option on, so it is taken out first; otherwise the ON command below
    // would succeed without showing any effect.
    options.Exclude(poFlashEOFWarning);
    form.SetOptions(options);

    EXPECT_TRUE(form.ExecuteTextCommand(id + QStringLiteral(" GUIOPTION flasheofwarning ON")));
    EXPECT_TRUE(form.GetOptions().Contains(poFlashEOFWarning)) << "keys without regard to case";
    EXPECT_TRUE(form.ExecuteTextCommand(id + QStringLiteral(" GUIOPTION Dragging ON/OFF")));
    EXPECT_TRUE(form.GetOptions().Contains(poDragging)) << "also an option the menu lacks";
    EXPECT_TRUE(form.ExecuteTextCommand(id + QStringLiteral(" GUIOPTION dragging OFF")));
    EXPECT_FALSE(form.GetOptions().Contains(poDragging));
    // The handler was attached before SetOptions, so the count covers that call as well as the
    // three accepted commands.
    EXPECT_EQ(appearance, 3);

    // An unknown option, an unknown value and another player's identifier are each refused, and
    // comparing with this copy shows that a refused command changes nothing.
    const TPlayerOptions before = form.GetOptions();
    EXPECT_FALSE(form.ExecuteTextCommand(id + QStringLiteral(" GUIOPTION NoSuchOption ON")));
    EXPECT_FALSE(form.ExecuteTextCommand(id + QStringLiteral(" GUIOPTION Dragging MAYBE")));
    EXPECT_FALSE(form.ExecuteTextCommand(QStringLiteral("OTHER GUIOPTION Dragging ON")));
    EXPECT_EQ(form.GetOptions(), before);

    EXPECT_TRUE(form.ExecuteTextCommand(id + QStringLiteral(" PROGRESSBAR nearestramp ON")));
    EXPECT_TRUE(form.GetProgressBarOptions().Contains(pboNearestRamp));
    EXPECT_TRUE(form.ExecuteTextCommand(id + QStringLiteral(" PROGRESSBAR Ramp OFF")));
    EXPECT_FALSE(form.GetProgressBarOptions().Contains(pboRamp));
}

TEST_F(OrdinaryPlayerFormTest, TheWaveformMenuFollowsThePermissionAndSetsTheWaveformOptions)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    // Prepares the menu anew on every call, so the returned action reflects the current options
    // and permission; null means that there is no such submenu.
    const auto waveformMenu = [&]() -> QAction* {
        for (QAction* action : form.PreparePopupMenu()->actions())
            if (action->menu() && action->text() == QStringLiteral("Waveform"))
                return action;
        return nullptr;
    };
    QAction* menu = waveformMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible()) << "the panel has a waveform display";

    QAction* visible = nullptr;
    for (QAction* item : menu->menu()->actions())
        if (item->text() == TEnum<TWaveformOption>::ToCaption(woVisible))
            visible = item;
    ASSERT_NE(visible, nullptr);
    ASSERT_TRUE(form.GetWaveformOptions().Contains(woVisible));
    EXPECT_TRUE(visible->isChecked());
    visible->trigger();
    EXPECT_FALSE(form.GetWaveformOptions().Contains(woVisible));
    // Asks whether the widget itself was hidden, which does not depend on whether its parents are
    // visible.
    EXPECT_TRUE(form.GetWaveform()->isHidden());
    // The check mark is brought up to date when the menu is prepared. The action found earlier is
    // still used afterwards, so preparing must keep the existing actions and not recreate them.
    form.PreparePopupMenu();
    EXPECT_FALSE(visible->isChecked());

    fInstance.SetTasksAllowed(false);
    EXPECT_FALSE(waveformMenu()->isVisible()) << "like the other option menus";
    fInstance.SetTasksAllowed(true);
}

TEST_F(OrdinaryPlayerFormTest, TwoDroppedItemsLoadOneContainer)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    TPlaylistDropInfo info;
    info.Items = fFactory->CreatePlaylist();
    for (const QString& name : {QStringLiteral("one.wav"), QStringLiteral("two.wav")})
        info.Items->Add(fFactory->CreateFilePlaylistItem(MakeTone(name, 2.0, 440, -6), {}).Get());
    EXPECT_TRUE(form.CanDropList(info));
    form.DropList(info);
    IPlayerControl& player = *control.Player(0);
    // An error ends the wait as well, so a failed load is caught at once by the container check
    // below instead of running out the time.
    ASSERT_TRUE(ProcessEventsUntil([&] { return player.GetState() == psLoaded || player.GetState() == psError; }))
        << int(player.GetState()) << " " << player.GetErrorMessage().toStdString() << " "
        << (form.findChild<QMessageBox*>() ? form.findChild<QMessageBox*>()->text().toStdString() : std::string());
    // The player holds one item, so the two files must have been wrapped; the query gives null for
    // an item that is not a container.
    const TRef<IContainerPlaylistItem> container = Query<IContainerPlaylistItem>(player.GetItem());
    ASSERT_TRUE(container);
    EXPECT_EQ(container->GetPlaylist()->GetCount(), 2);

    TPlaylistDropInfo empty;
    empty.Items = fFactory->CreatePlaylist();
    EXPECT_FALSE(form.CanDropList(empty));
    // The list still has its two items, so the refusal comes from the source and not from the
    // contents.
    info.SourceControl = &form;
    EXPECT_FALSE(form.CanDropList(info)) << "not from the panel itself";
}

TEST_F(OrdinaryPlayerFormTest, DropsOfItemsNoPlayerCanPlayAreRefusedWithAPlainMessage)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    TPlaylistDropInfo info;
    info.Items = fFactory->CreatePlaylist();
    // The title contains markup, so a message box that interpreted rich text would show it in bold
    // instead of as written.
    info.Items->Add(Plain(QStringLiteral("<b>Plain</b>")).Get());
    form.DropList(info);
    // The box is found after DropList has returned, so the panel must show it without waiting for
    // an answer; a blocking dialog would stop the test here.
    QMessageBox* box = form.findChild<QMessageBox*>(QStringLiteral("ErrorLoadingPlayer"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Error loading player: ")));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(control.Player(0)->GetState(), psEmpty);
    box->close();
}

TEST_F(OrdinaryPlayerFormTest, AnXMLLayoutPlacesTheNamedControls)
{
    QDir().mkpath(fInstance.GetConfigFolder());
    // Two entries place nothing: one name belongs to no control, and the reset button is switched
    // off below. Neither may spoil the rest of the layout.
    WriteFileBytes(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("player.xml")),
                   "<Layout Height=\"90\"><Container Align=\"Top\" Height=\"40\">"
                   "<Object Name=\"Title\" Align=\"Client\"/></Container>"
                   "<Object Name=\"StartButton\" Align=\"Left\" Width=\"30\"/>"
                   "<Object Name=\"StopButton\" Align=\"Right\" Width=\"25\"/>"
                   "<Object Name=\"PauseButton\" Align=\"Left\" Width=\"20\"/>"
                   "<Object Name=\"CloseButton\" Align=\"Right\" Width=\"22\"/>"
                   "<Object Name=\"Nothing\" Align=\"Left\"/><Object Name=\"ResetButton\" Align=\"Left\"/>"
                   "</Layout>");
    fConfig->WriteOnOff(QStringLiteral("gui"), QStringLiteral("Player0_0"), QStringLiteral("ShowResetButton"), false);
    UseSkin("[Player]\nXMLLayout=player.xml\nPlayingColor=#FF0000\n");
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    ASSERT_TRUE(form.HasCustomLayout());
    EXPECT_EQ(form.GetOptimalHeight(), 90);
    // With a layout of its own the panel hides the default arrangement, and its optimal height is
    // the 90 from the file.
    EXPECT_TRUE(form.GetInnerPanel()->isHidden());
    QWidget* start = form.GetNamedControl(QStringLiteral("StartButton"));
    QWidget* stop = form.GetNamedControl(QStringLiteral("StopButton"));
    QWidget* title = form.GetNamedControl(QStringLiteral("Title"));
    ASSERT_TRUE(start && stop && title);
    EXPECT_EQ(start->width(), 30);
    EXPECT_EQ(stop->width(), 25);
    EXPECT_EQ(start->parentWidget(), form.GetMainPanel());
    EXPECT_NE(title->parentWidget(), form.GetMainPanel()) << "inside its container";
    EXPECT_EQ(title->parentWidget()->height(), 40);
    EXPECT_EQ(start->geometry().left(), 0);
    QWidget* pause = form.GetNamedControl(QStringLiteral("PauseButton"));
    QWidget* close = form.GetNamedControl(QStringLiteral("CloseButton"));
    ASSERT_TRUE(pause && close);
    // The right edge of a Qt rectangle is left + width - 1. The start button covers 0 to 29, so
    // the pause button has to begin at 30 or later.
    EXPECT_GT(pause->geometry().left(), start->geometry().right()) << "the left group in document order";
    EXPECT_EQ(pause->width(), 20);
    EXPECT_LT(stop->geometry().right(), close->geometry().left()) << "the right group runs left to right";
    // Flush with the edge means width - 1: in a panel 100 wide, a button of 22 would cover 78 to
    // 99.
    EXPECT_EQ(close->geometry().right(), form.GetMainPanel()->width() - 1);
    EXPECT_EQ(close->width(), 22);
    EXPECT_LT(pause->geometry().right(), stop->geometry().left());
    EXPECT_TRUE(form.GetNamedControl(QStringLiteral("Status"))->isHidden()) << "objects not placed stay hidden";
    // The skin writes red first, as #FF0000, while the colour value keeps red in its lowest byte,
    // so the same red reads 0x0000FF here.
    EXPECT_EQ(form.GetStateColor(psPlaying), TColor(0x0000FF)) << "the skin's state colour";
}

TEST_F(OrdinaryPlayerFormTest, AMalformedOrOutsideLayoutGivesOneWarningAndTheDefaultArrangement)
{
    QDir().mkpath(fInstance.GetConfigFolder());
    // The text breaks off inside a tag, so it can't be parsed as XML.
    WriteFileBytes(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("broken.xml")), "<Layout><Object");
    UseSkin("[Player]\nXMLLayout=broken.xml\n");
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    EXPECT_FALSE(form.HasCustomLayout());
    EXPECT_FALSE(form.GetInnerPanel()->isHidden());
    // Matching the prefix leaves the parser's own wording open, and the exact count also catches a
    // panel that reports the same failure twice.
    int warnings = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Message.startsWith(QStringLiteral("Error loading XML layout for Player0_0: ")))
            ++warnings;
    EXPECT_EQ(warnings, 1);
}

} // namespace

namespace {

TEST_F(OrdinaryPlayerFormTest, ALayoutOutsideTheConfigurationFolderIsNotRead)
{
    // The layout itself is well formed, so its place outside the folder is the one reason to
    // refuse it.
    WriteFileBytes(QDir(fRootFolder.path()).filePath(QStringLiteral("outside.xml")),
                   "<Layout Height=\"90\"><Object Name=\"Title\" Align=\"Client\"/></Layout>");
    WriteFileBytes(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("entity.xml")),
                   "<!DOCTYPE Layout [<!ENTITY e \"x\">]><Layout Height=\"90\"/>");
    // The first player takes its layout from the general section, and the second has a section of
    // its own naming the file with the document type. Each panel thus meets a different refusal,
    // which gives the two warnings counted below.
    UseSkin("[Player]\nXMLLayout=../outside.xml\n[PlaylistPlayer]\n[Player0_1]\nXMLLayout=entity.xml\n");
    TPlaybackControl& control = MakeControl();
    ASSERT_GE(control.GetPlayerCount(), 2);
    EXPECT_FALSE(MakeForm(control, 0).HasCustomLayout());
    EXPECT_FALSE(MakeForm(control, 1).HasCustomLayout()) << "no document type or entity";
    int warnings = 0;
    for (const TFakeLogEntry& entry : fInstance.SystemLog().Entries())
        if (entry.Message.startsWith(QStringLiteral("Error loading XML layout for ")))
            ++warnings;
    EXPECT_EQ(warnings, 2);
}

} // namespace

namespace {

TEST_F(OrdinaryPlayerFormTest, APressRunsTheClickCommandUnlessShiftIsHeldAndTimeClicksSwitchTheMode)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& plain = MakeForm(control);
    EXPECT_EQ(plain.GetDisplayMode(), dmRemain);
    // The second argument tells whether the press hit the time display, and the third, where
    // given, marks a double click.
    plain.PanelPressed(Qt::NoModifier, true);
    EXPECT_EQ(plain.GetDisplayMode(), dmElapsed) << "without a click command a time click switches the mode";
    plain.PanelPressed(Qt::NoModifier, true);
    EXPECT_EQ(plain.GetDisplayMode(), dmBoth);
    plain.PanelPressed(Qt::NoModifier, true, true);
    EXPECT_EQ(plain.GetDisplayMode(), dmBacktime) << "a double click selects back-timing";
    plain.PanelPressed(Qt::NoModifier, false);
    EXPECT_EQ(plain.GetDisplayMode(), dmBacktime) << "a press beside the time leaves it";

    // Stored only now, so the first panel had no click command and the next one has. MakeForm then
    // destroys the first panel, and its reference must not be used any more.
    fConfig->WriteString(QStringLiteral("gui"), QStringLiteral("Player0_0"), QStringLiteral("ClickCommand"),
                         QStringLiteral("Start"));
    TOrdinaryPlayerForm& form = MakeForm(control);
    ASSERT_EQ(form.GetClickCommand(), pcStart);
    IPlayerControl& player = *control.Player(0);
    Add(control, {Tone(QStringLiteral("A"), 20.0)});
    ASSERT_TRUE(WaitForState(player, psLoaded));
    // The press with Shift comes first, while the player is still loaded; after a start it could
    // no longer show that nothing ran.
    form.PanelPressed(Qt::ShiftModifier, false);
    Rules(control);
    EXPECT_EQ(player.GetState(), psLoaded) << "Shift never runs the click command";
    form.PanelPressed(Qt::NoModifier, false);
    ASSERT_TRUE(WaitForState(player, psPlaying));
    player.Stop();
    Rules(control);
}

} // namespace

namespace {

TEST_F(OrdinaryPlayerFormTest, TheDragPanelOffersACopyOfTheLoadedItemOnly)
{
    TPlaybackControl& control = MakeControl();
    TOrdinaryPlayerForm& form = MakeForm(control);
    TPlayerDragPanel& panel = *form.GetDragPanel();
    EXPECT_FALSE(panel.HasDragData(IPlaylist::InterfaceID())) << "nothing while the player is empty";
    const TRef<IPlaylistItem> file = fFactory->CreateFilePlaylistItem(MakeTone(QStringLiteral("a.wav"), 20.0, 440, -6), {});
    file->SetTitle(QStringLiteral("A"));
    Add(control, {file});
    IPlayerControl& player = *control.Player(0);
    ASSERT_TRUE(WaitForState(player, psLoaded));

    EXPECT_TRUE(panel.HasDragData(IPlaylist::InterfaceID()));
    // A freshly created identifier stands for a type the panel can't know, here and in the call
    // that has to throw.
    EXPECT_FALSE(panel.HasDragData(QUuid::createUuid()));
    EXPECT_EQ(panel.GetDragDataLevel(nullptr), -1);
    const TRef<IPlaylist> data = Query<IPlaylist>(panel.GetDragData(IPlaylist::InterfaceID()));
    ASSERT_TRUE(data);
    ASSERT_EQ(data->GetCount(), 1);
    EXPECT_EQ(data->GetItem(0)->GetTitle(), QStringLiteral("A"));
    // The addresses are compared because the equal titles above can't tell a copy from the
    // player's own item.
    EXPECT_NE(data->GetItem(0).Get(), player.GetItem().Get()) << "a copy, the player keeps its own";
    // An unknown type is an exception, not a null result, so callers ask HasDragData first. The
    // failure line is reached only if nothing was thrown.
    try {
        panel.GetDragData(QUuid::createUuid());
        ADD_FAILURE() << "another list type was handed out";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Invalid data type"));
    }

    // What the drag carries drops onto another panel of the same playlist, not back onto its own.
    auto other = std::make_unique<TOrdinaryPlayerForm>(nullptr, &control, control.Player(1), nullptr, &fInstance);
    // The second panel is a local object because MakeForm would destroy the first one, which this
    // drop information still points to. The same information is offered to both panels, so the
    // target alone makes the difference.
    TPlaylistDropInfo info;
    info.Source = &panel;
    info.SourceControl = &form;
    info.Items = data;
    EXPECT_FALSE(form.CanDropList(info));
    EXPECT_TRUE(other->CanDropList(info));
}

TEST_F(OrdinaryPlayerFormTest, LayoutContainersTakeThePanelsPressesAndWithDraggingAClickComesOnRelease)
{
    QDir().mkpath(fInstance.GetConfigFolder());
    WriteFileBytes(QDir(fInstance.GetConfigFolder()).filePath(QStringLiteral("player.xml")),
                   "<Layout Height=\"90\"><Container Align=\"Client\" MarginLeft=\"20\">"
                   "<Object Name=\"Title\" Align=\"Top\" Height=\"20\"/></Container></Layout>");
    UseSkin("[Player]\nXMLLayout=player.xml\n");
    for (const QString& section : {QStringLiteral("Player0_0"), QStringLiteral("Player0_1")})
        fConfig->WriteString(QStringLiteral("gui"), section, QStringLiteral("ClickCommand"), QStringLiteral("Start"));
    TPlaybackControl& control = MakeControl();
    ASSERT_GE(control.GetPlayerCount(), 2);
    // One item for each player, so that both are loaded before the loop and each case starts with
    // a player that has not been played.
    Add(control, {Tone(QStringLiteral("A"), 20.0), Tone(QStringLiteral("B"), 20.0)});
    ASSERT_TRUE(WaitForState(*control.Player(0), psLoaded));
    ASSERT_TRUE(WaitForState(*control.Player(1), psLoaded));

    for (const bool dragging : {true, false}) {
        SCOPED_TRACE(dragging ? "dragging allowed" : "no dragging");
        const int index = dragging ? 0 : 1;
        IPlayerControl& player = *control.Player(index);
        TOrdinaryPlayerForm& form = MakeForm(control, index);
        ASSERT_TRUE(form.HasCustomLayout());
        if (dragging) {
            TPlayerOptions options = form.GetOptions();
            options.Include(poDragging);
            form.SetOptions(options);
        }
        // The container has no name in the layout, so it is reached as the parent of the title
        // placed inside it. The check below makes sure that it is not the main panel, whose own
        // presses would prove nothing about containers.
        QWidget* container = form.GetNamedControl(QStringLiteral("Title"))->parentWidget();
        ASSERT_NE(container, form.GetMainPanel());
        // The title fills the top 20 pixels, so a point 5 pixels above the lower edge hits the
        // bare container.
        const QPoint inside(container->width() / 2, container->height() - 5);
        QTest::mousePress(container, Qt::LeftButton, Qt::NoModifier, inside);
        if (dragging) {
            Rules(control);
            EXPECT_EQ(player.GetState(), psLoaded) << "a press that may become a drag runs nothing yet";
        } else {
            EXPECT_TRUE(WaitForState(player, psPlaying)) << "a press on a layout container runs the click command";
        }
        QTest::mouseRelease(container, Qt::LeftButton, Qt::NoModifier, inside);
        // With dragging the click command runs on this release. Without it the player is already
        // playing, and the release must not stop it again.
        EXPECT_TRUE(WaitForState(player, psPlaying));
        player.Stop();
        Rules(control);
    }
}

} // namespace
