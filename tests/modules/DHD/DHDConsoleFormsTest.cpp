// The DHD console window offscreen against a remote on the fake console:
// the logic buttons' modes and lamps, the strips' on, PFL and level.

#include "modules/DHD/Forms/DHDConsoleForms.h"
#include "modules/DHD/Forms/DHDConsoleButtonConfigForm.h"

#include "Actions/ActionEnumerationTables.h"
#include "Classes/Config/ConfigStringList.h"
#include "Remotes/Core/RemoteController.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/FakeConsole.h"
#include "modules/DHD/DHDEnumerationTables.h"
#include "modules/DHD/DHDPacketProtocol.h"
#include "modules/DHD/DHDRemote.h"

#include "modules/DHD/DHDTestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMouseEvent>

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands outside the unnamed
// namespace. Failed packet comparisons then show the ID and data in hex.
inline void PrintTo(const TFakeConsole::TPacket& iPacket, std::ostream* oStream)
{
    *oStream << std::hex << iPacket.ID << std::dec << ": " << iPacket.Data.toHex(' ').toStdString();
}

namespace {

// Puts a real remote and the console window between two ends the tests control: mouse events and
// widget calls on one side, the fake console's packets on the other. A test calls Open first, then
// acts on the window and compares what Received returns, or sends a packet and waits with
// ProcessUntil for the window to show it.
class DHDConsoleFormsTest : public TRemoteTest
{
protected:
    DHDConsoleFormsTest()
    {
        RegisterActionEnumerationTables();
        RegisterDHDEnumerationTables();
        // The window is given only the instance, so the controller has to be set there before Open
        // creates the window.
        fInstance.SetRemoteController(fController.Get());
    }
    ~DHDConsoleFormsTest() override
    {
        // The order matters: the window goes first because it works on the remote, then the remote
        // is deactivated and taken off the controller. The instance lets go of its raw controller
        // pointer last, before the fController member is released.
        fWindow.reset();
        if (fRemote)
            fRemote->SetActive(false);
        fController->Clear();
        fInstance.SetRemoteController(nullptr);
    }

    // Buttons: 0 Tally on 20, 1 Toggle on 21, 2 none, 3 InverseTally on 22 lit by 23.
    void Open()
    {
        ASSERT_TRUE(fConsole.Available()) << fConsole.Error().toStdString();
        fRemote = Make<TDHDRemote>();
        fRemote->SetHostname(QStringLiteral("127.0.0.1"));
        fRemote->SetTCPPort(fConsole.Port());
        fRemote->SetToolboxLists({}, {}, {"0x0005=Mic 1;0x0064;0x0065;0x0001"});
        // Button 2 has a caption but no logic. The color 65280 is 0x00FF00, which the lamp test
        // looks for as #00ff00. LamptSource is the spelling of the stored key and has to stay as
        // it is for the setting to be found.
        fRemote->SetConsoleConfig(MakeRef<TConfigStringList>(QStringList{
                                      "Button0Caption=Talk", "Button0Logic=20", "Button0Mode=Tally",
                                      "Button1Logic=21", "Button2Caption=Nothing", "Button3Logic=22",
                                      "Button3Mode=InverseTally", "Button3LamptSource=23", "Button3Color=65280"})
                                      .Get());
        fController->Add(fRemote.Get());
        fRemote->SetActive(true);
        ASSERT_TRUE(fConsole.WaitFor(QStringLiteral("connected"), 1, 30000));
        // The console sees the connection before the remote does: a request
        // that goes through shows the remote's side is up too.
        ASSERT_TRUE(ProcessUntil([&] {
            try {
                // Throws as long as the remote is not connected; the catch turns that into another
                // round of waiting.
                fRemote->RequestLogic(1);
                return true;
            } catch (const Exception&) {
                return false;
            }
        }));
        // The probe requests must not count in what follows, so they are awaited, given time to
        // finish and then dropped.
        ASSERT_TRUE(fConsole.WaitForPackets(1, 30000));
        fConsole.Settle();
        fConsole.Forget();
        fWindow = std::make_unique<TDHDHelperWindowForm>(nullptr, nullptr, &fInstance);
        ASSERT_EQ(fWindow->Pages()->count(), 1);
        // The requests of the buttons' logics and lamp sources.
        ASSERT_TRUE(fConsole.WaitForPackets(4, 30000));
        // The four are logics 20, 21 and 22 and lamp source 23. With them dropped, a test starts
        // from an empty packet list.
        fConsole.Forget();
    }

    TDHDConsoleForm* Console() const { return fWindow->Console(0); }

    // Sends one half of a click, so that a test can tell what a press and a release send. As in a
    // real event, the button being released is no longer among the held ones.
    static void Click(QWidget* iButton, QEvent::Type iType)
    {
        QMouseEvent event(iType, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                          iType == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(iButton, &event);
    }

    // The packets the console received since the last call.
    QList<TFakeConsole::TPacket> Received(int iCount)
    {
        // The result of the wait is not checked here: too few packets show up in the caller's
        // comparison. Settle comes before the copy so that surplus packets can appear as well,
        // which is what makes Received(0) a useful check.
        fConsole.WaitForPackets(iCount, 30000);
        fConsole.Settle();
        const QList<TFakeConsole::TPacket> packets = fConsole.Packets();
        fConsole.Forget();
        return packets;
    }

    // Runs the event loop until the condition holds or 30 seconds have passed. The condition is
    // evaluated once more for the result, so one with side effects repeats them: the probe in Open
    // sends another request after its first success.
    template <class F>
    static bool ProcessUntil(F&& iCondition)
    {
        const QDeadlineTimer deadline(30000);
        while (!iCondition() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return iCondition();
    }

    TRef<TRemoteController> fController = MakeInstanceObject<TRemoteController>(&fInstance);
    TFakeConsole fConsole{QStringLiteral("dhd-tcp")};
    TRef<TDHDRemote> fRemote;
    std::unique_ptr<TDHDHelperWindowForm> fWindow;
    // Expected packets come from this builder, so the tests say which command goes out and leave
    // its byte layout aside.
    const TDHDCommandPackets fPackets;
};

TFakeConsole::TPacket Expected(const TDHDPacket& iPacket)
{
    return {iPacket.ID, iPacket.Data};
}

TEST_F(DHDConsoleFormsTest, LogicButtonsSendByTheirMode)
{
    Open();
    const QList<TLogicButtonInfo>& buttons = Console()->LogicButtons();
    // The grid has a button for each cell, also for those without keys in the configuration.
    ASSERT_EQ(buttons.size(), TDHDConsoleForm::cGridColumns * TDHDConsoleForm::cGridRows);
    EXPECT_EQ(buttons[0].Button->text(), QStringLiteral("Talk"));

    // Tally: on while held.
    Click(buttons[0].Button, QEvent::MouseButtonPress);
    Click(buttons[0].Button, QEvent::MouseButtonRelease);
    EXPECT_EQ(Received(2), (QList<TFakeConsole::TPacket>{Expected(fPackets.SetLogic(20, true)),
                                                         Expected(fPackets.SetLogic(20, false))}));
    // Inverse tally: off while held.
    Click(buttons[3].Button, QEvent::MouseButtonPress);
    Click(buttons[3].Button, QEvent::MouseButtonRelease);
    EXPECT_EQ(Received(2), (QList<TFakeConsole::TPacket>{Expected(fPackets.SetLogic(22, false)),
                                                         Expected(fPackets.SetLogic(22, true))}));
    // Logic 0: nothing.
    Click(buttons[2].Button, QEvent::MouseButtonPress);
    Click(buttons[2].Button, QEvent::MouseButtonRelease);
    EXPECT_TRUE(Received(0).isEmpty());

    // Toggle: the inverse of what the console reported last.
    Click(buttons[1].Button, QEvent::MouseButtonPress);
    Click(buttons[1].Button, QEvent::MouseButtonRelease);
    // Nothing has been reported for logic 21 yet, which counts as off, so the first press asks for
    // on. The release sends nothing.
    EXPECT_EQ(Received(1), QList<TFakeConsole::TPacket>{Expected(fPackets.SetLogic(21, true))});
    fConsole.SendPacket(cLogic, LogicData(21, true));
    // The report reaches the button through the event loop. Pressing before LogicState has changed
    // would ask for on a second time.
    ASSERT_TRUE(ProcessUntil([&] { return Console()->LogicButtons()[1].LogicState; }));
    Click(buttons[1].Button, QEvent::MouseButtonPress);
    Click(buttons[1].Button, QEvent::MouseButtonRelease);
    EXPECT_EQ(Received(1), QList<TFakeConsole::TPacket>{Expected(fPackets.SetLogic(21, false))});

    // The lamp follows its own source, not the button's logic.
    fConsole.SendPacket(cLogic, LogicData(22, true));
    fConsole.SendPacket(cLogic, LogicData(23, true));
    ASSERT_TRUE(ProcessUntil([&] { return Console()->LogicButtons()[3].LampState; }));
    EXPECT_TRUE(buttons[3].Button->styleSheet().contains(QStringLiteral("#00ff00")));
    // Button 0 stays dark because no report came for its logic 20.
    EXPECT_FALSE(Console()->LogicButtons()[0].LampState);
}

TEST_F(DHDConsoleFormsTest, AStripSwitchesItsChannelAndTheSliderBottomClosesTheFader)
{
    Open();
    // Of the four entries in the list given by Open, one becomes a strip: 0x0005=Mic 1, with
    // number 5.
    ASSERT_EQ(Console()->Strips().size(), 1);
    TDHDConsoleFaderForm* strip = Console()->Strips()[0];
    EXPECT_EQ(strip->Info().Number, 5);
    // Commands address the fader by its number plus 4096, here 4101.
    constexpr int cWord = 5 + 4096;
    strip->OnButton()->click();
    strip->PFLButton()->click();
    EXPECT_EQ(Received(2), (QList<TFakeConsole::TPacket>{Expected(fPackets.SetFaderOn(cWord, true)),
                                                         Expected(fPackets.SetPFL(cWord, true, false))}));
    // A slider signals only a changed value. Going to the top first makes sure that the step to 0
    // is a change and sends a level.
    strip->LevelSlider()->setValue(TDHDConsoleFaderForm::cSliderSteps);
    strip->LevelSlider()->setValue(0);
    const QList<TFakeConsole::TPacket> levels = Received(2);
    ASSERT_EQ(levels.size(), 2);
    EXPECT_EQ(levels[1], Expected(fPackets.SetFaderLevel(cWord, -32767)));
    EXPECT_EQ(DHDSliderLevel(0.0), -32767);
    EXPECT_EQ(DHDSliderLevel(1.0), 1000);
    // The level counts hundredths of a decibel: -32767 is -327.67 dB, shown with one decimal.
    EXPECT_EQ(strip->LevelSlider()->toolTip(), QStringLiteral("-327.7 dB"));
}

// With the console gone, a press, a fader switch and a level are logged
// each, and the window goes on.
TEST_F(DHDConsoleFormsTest, WhatIsSentWhileTheConsoleIsAwayIsLoggedNotThrown)
{
    Open();
    // The window stays open on a remote that can no longer send.
    fRemote->SetActive(false);
    // Opening and closing the connection may log too, so only the lines added from here on are
    // counted.
    const qsizetype before = LogTexts().filter(QStringLiteral("DHD: ")).size();
    const QList<TLogicButtonInfo>& buttons = Console()->LogicButtons();
    Click(buttons[0].Button, QEvent::MouseButtonPress);
    Click(buttons[0].Button, QEvent::MouseButtonRelease);
    TDHDConsoleFaderForm* strip = Console()->Strips()[0];
    strip->OnButton()->click();
    strip->LevelSlider()->setValue(TDHDConsoleFaderForm::cSliderSteps / 2);
    // Four lines: button 0 is a Tally button, so press and release both try to send, followed by
    // the fader switch and the level.
    EXPECT_EQ(LogTexts().filter(QStringLiteral("DHD: ")).size() - before, 4) << LogTexts().join(u'\n').toStdString();
}

TEST_F(DHDConsoleFormsTest, EditChangesTheButtonLastPressedAndStoresItsFiveKeys)
{
    // Offered only while an active DHD remote is listed.
    const TClass window = ClassOf<TDHDHelperWindowForm>();
    EXPECT_FALSE(TBaseHelperWindowForm::IsAvailable(window, &fInstance));
    // Being listed is not enough. This remote stays inactive in the controller, and Open still
    // finds a single page in the window.
    const TRef<TDHDRemote> inactive = Make<TDHDRemote>();
    fController->Add(inactive.Get());
    EXPECT_FALSE(TBaseHelperWindowForm::IsAvailable(window, &fInstance));
    Open();
    EXPECT_TRUE(TBaseHelperWindowForm::IsAvailable(window, &fInstance));
    ASSERT_EQ(Console()->ButtonMenu()->actions().size(), 1);
    EXPECT_EQ(Console()->ButtonMenu()->actions()[0]->text(), QStringLiteral("Edit..."));
    // Logic 0 sends nothing but counts as pressed.
    Click(Console()->LogicButtons()[2].Button, QEvent::MouseButtonPress);
    Click(Console()->LogicButtons()[2].Button, QEvent::MouseButtonRelease);
    EXPECT_EQ(Console()->LastPressed(), 2);
    // Starts with a text the field would not hold, so the later check for an empty string also
    // proves that the dialog callback ran.
    QString shownLogic = QStringLiteral("?");
    // Takes the place of showing the dialog: the function edits the form as a user would, and its
    // result says whether the changes are accepted.
    Console()->RunButtonDialog = [&](TDHDConsoleButtonConfigForm& ioForm) {
        shownLogic = ioForm.LogicEdit()->Text();
        EXPECT_EQ(ioForm.CaptionEdit()->text(), QStringLiteral("Nothing"));
        ioForm.CaptionEdit()->setText(QStringLiteral("Mic"));
        ioForm.LogicEdit()->Edit()->setText(QStringLiteral("30"));
        // Leaving the logic field fills the empty lamp source.
        QFocusEvent leave(QEvent::FocusOut);
        // The event is sent straight to the field, so the test does not depend on real keyboard
        // focus.
        QApplication::sendEvent(ioForm.LogicEdit()->Edit(), &leave);
        EXPECT_EQ(ioForm.LampSourceEdit()->Text(), QStringLiteral("30"));
        // The entries of the combo box stand in the order of the mode enumeration, so the mode's
        // value serves as the index.
        ioForm.ModeCombo()->setCurrentIndex(int(bmTally));
        return true;
    };
    Console()->EditButton();
    // Button 2 has no logic key, and the field shows that as empty, not as 0.
    EXPECT_EQ(shownLogic, QString());
    const TRef<IConfigValues> config = fRemote->GetConsoleConfig();
    EXPECT_EQ(config->ReadString(QStringLiteral("Button2Caption"), {}), QStringLiteral("Mic"));
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Button2Logic"), 0), 30);
    EXPECT_EQ(config->ReadString(QStringLiteral("Button2Mode"), {}), QStringLiteral("Tally"));
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Button2LamptSource"), 0), 30);
    // The color was neither configured nor edited, so the default on color is what gets stored.
    EXPECT_EQ(config->ReadInteger(QStringLiteral("Button2Color"), 0), int(cDHDOnColor));
    EXPECT_EQ(Console()->LogicButtons()[2].Button->text(), QStringLiteral("Mic"));
    // The button works with its new settings.
    EXPECT_EQ(Console()->LogicButtons()[2].Config.Logic, 30);
    EXPECT_EQ(Console()->LogicButtons()[2].Config.Mode, bmTally);
    EXPECT_EQ(Console()->LogicButtons()[2].Config.LampSource, 30);

    // Cancel changes nothing.
    Console()->RunButtonDialog = [](TDHDConsoleButtonConfigForm& ioForm) {
        ioForm.CaptionEdit()->setText(QStringLiteral("Other"));
        return false;
    };
    Console()->EditButton();
    EXPECT_EQ(fRemote->GetConsoleConfig()->ReadString(QStringLiteral("Button2Caption"), {}), QStringLiteral("Mic"));
}

} // namespace
