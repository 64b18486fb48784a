// The status screen objects: the status display's ON and OFF commands, the
// on-air status following the instance, the on-air switch's clicks, a
// border around both panels, and the dialog's two looks.

#include "GUI/ScreenObjects/BaseStatusToolWindowConfigForm.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"

#include "Classes/Config/PredefinedColor.h"
#include "Classes/Messaging/KestrovaMessages.h"
#include "GUI/Skins/SkinPalette.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

class StatusToolWindowFormTest : public ScreenObjectTest
{
};

TEST_F(StatusToolWindowFormTest, TheStatusDisplayTakesOnAndOffExactly)
{
    // The remote ID is set before FormOf makes the window, and it is the first word a line must
    // carry to reach this display.
    const TRef<TStatusDisplayToolWindowConfigObject> object = Make<TStatusDisplayToolWindowConfigObject>();
    object->SetRemoteID(QStringLiteral("L1"));
    const auto form = FormOf<TStatusDisplayToolWindowForm>(*object);
    // A second display, switched after each line: once it has switched, the
    // line before it has been handled too.
    const TRef<TStatusDisplayToolWindowConfigObject> probeObject = Make<TStatusDisplayToolWindowConfigObject>();
    // The controller passes a command on as a message, so a line that must change nothing leaves
    // no event to wait for. A display with an ID of its own gives the test such an event.
    probeObject->SetRemoteID(QStringLiteral("P"));
    const auto probe = FormOf<TStatusDisplayToolWindowForm>(*probeObject);
    ASSERT_TRUE(form && probe);
    // isVisible is false for a child whose window is hidden, so without show the panel checks in
    // the loop would fail whatever the state is.
    form->show();
    EXPECT_TRUE(form->GetState()) << "it starts with the on panel";
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Status Display (ON)"));
    struct TCase
    {
        const char* Line;
        bool State;
    };
    // The rows build on each other: a line that must be ignored expects the state the row before
    // it left. "L10 OFF" follows "L1 on" and so expects true, which shows that the ID is compared
    // as a whole word and not as a prefix. Case and extra blanks do not matter, but a further word
    // after OFF makes the line void.
    const QList<TCase> cases = {
        {"L1 OFF", false}, {"L1 off", false}, {"L1 ON", true}, {"L1 on", true},
        {"L10 OFF", true}, {"L1 OFF now", true}, {"L1  OFF ", false}, {"L1 ON", true},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Line);
        fController->ExecuteCommand(QString::fromLatin1(test.Line));
        // The probe is sent the opposite of its present state, so every round has a change to wait
        // for. It starts on, so the first round sends "P OFF", the second "P ON". A fixed command
        // would already hold in the next round and the wait would end too early.
        const bool probeState = !probe->GetState();
        ASSERT_TRUE(Command(probeState ? QStringLiteral("P ON") : QStringLiteral("P OFF"),
                            [&] { return probe->GetState() == probeState; }));
        EXPECT_EQ(form->GetState(), test.State);
        EXPECT_EQ(form->TextPanel()->isVisible(), test.State);
        EXPECT_EQ(form->OffPanel()->isVisible(), !test.State);
    }
}

TEST_F(StatusToolWindowFormTest, ABorderWidthAppliesToBothPanels)
{
    const TRef<TStatusDisplayToolWindowConfigObject> object = Make<TStatusDisplayToolWindowConfigObject>();
    // Set before the window is made, since FormOf returns it with the configuration applied.
    object->SetBorderWidth(4);
    const auto form = FormOf<TStatusDisplayToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->resize(200, 60);
    form->show();
    for (const bool on : {true, false}) {
        form->SetState(on);
        QLabel* panel = on ? form->TextPanel() : form->OffPanel();
        // A panel that has just been switched to gets its geometry from the layout, which may need
        // events to run first.
        ASSERT_TRUE(ProcessEventsUntil([&] { return panel->isVisible() && panel->width() > 0; }));
        // The border takes 4 pixels on each side: the panel starts at (4, 4) and measures 200 - 2
        // * 4 = 192 by 60 - 2 * 4 = 52.
        EXPECT_EQ(panel->mapTo(form.get(), QPoint(0, 0)), QPoint(4, 4)) << on;
        EXPECT_EQ(panel->size(), QSize(192, 52)) << on;
    }
}

TEST_F(StatusToolWindowFormTest, TheOnAirStatusShowsTheInstancesStateReadAgain)
{
    const TRef<TOnAirStatusToolWindowConfigObject> object = Make<TOnAirStatusToolWindowConfigObject>();
    // On air before the window exists, so the checks below show that a new window takes over the
    // present state without any message.
    Instance().SetOnAir(true);
    const auto form = FormOf<TOnAirStatusToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->show();
    EXPECT_TRUE(form->GetState());
    EXPECT_EQ(form->TextPanel()->text(), QStringLiteral("ON AIR"));
    EXPECT_EQ(form->OffPanel()->text(), QStringLiteral("OFF AIR"));
    EXPECT_EQ(form->TextPanel()->palette().color(QPalette::Window), TColorToQColor(PredefinedColorValue(pcRed)));
    // The message says "on air", but the state is read again: off.
    Instance().SetOnAir(false);
    // The message carries true while the instance says false. A window that trusted the message
    // would stay on, and the wait below would fail.
    Instance().GetMessageDispatcher()->BroadcastMessage(
        TMessageRec::Create(0, MSG_INSTANCE_ONAIRCHANGE, {true, QString()}, {}));
    EXPECT_TRUE(ProcessEventsUntil([&] { return !form->GetState(); }));
}

TEST_F(StatusToolWindowFormTest, AClickOnTheSwitchAsksForTheOtherState)
{
    const TRef<TOnAirSwitchToolWindowConfigObject> object = Make<TOnAirSwitchToolWindowConfigObject>();
    const auto form = FormOf<TOnAirSwitchToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->resize(200, 60);
    form->show();
    QList<bool> asked;
    // The replacement records the request and changes nothing, so the window stays off after the
    // first click. SetState(true) then brings up the on panel for the second click.
    form->SwitchOnAir = [&](bool iOnAir) { asked.append(iOnAir); };
    ASSERT_FALSE(form->GetState());
    QTest::mouseClick(form->OffPanel(), Qt::LeftButton);
    form->SetState(true);
    QTest::mouseClick(form->TextPanel(), Qt::LeftButton);
    QTest::mouseClick(form->TextPanel(), Qt::RightButton);
    // Two entries for three clicks: the off panel asks for true, the on panel for false, and the
    // right button asks for nothing.
    EXPECT_EQ(asked, (QList<bool>{true, false}));
}

TEST_F(StatusToolWindowFormTest, WithoutConfirmationTheSwitchSetsTheStateAtOnce)
{
    const TRef<TOnAirSwitchToolWindowConfigObject> object = Make<TOnAirSwitchToolWindowConfigObject>();
    const auto form = FormOf<TOnAirSwitchToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->resize(200, 60);
    form->show();
    // SwitchOnAir is left as it is here, so the click takes the window's own way to the instance.
    // The result is read without running events.
    QTest::mouseClick(form->OffPanel(), Qt::LeftButton);
    EXPECT_TRUE(Instance().GetOnAir());
}

TEST_F(StatusToolWindowFormTest, TheDialogEditsBothLooksAndTheirTexts)
{
    const TRef<TOnAirStatusToolWindowConfigObject> object = Make<TOnAirStatusToolWindowConfigObject>();
    TBaseStatusToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.TextEditor()->title(), QStringLiteral("On Text Properties"));
    EXPECT_EQ(dialog.OffEditor()->title(), QStringLiteral("Off Text Properties"));
    EXPECT_EQ(dialog.OffConfigPrefix(), QStringLiteral("OffAir"));
    EXPECT_EQ(dialog.OnTextEdit()->text(), QStringLiteral("ON AIR"));
    EXPECT_EQ(dialog.OffEditor()->Preview()->text(), QStringLiteral("OFF AIR"));
    EXPECT_TRUE(dialog.OffEditor()->CenterButton()->isChecked());
    dialog.OffTextEdit()->setText(QStringLiteral("STANDBY"));
    EXPECT_EQ(dialog.OffEditor()->Preview()->text(), QStringLiteral("STANDBY")) << "typed text shows at once";
    dialog.OffEditor()->LeftButton()->click();
    // Stands in for the font dialog, so that ChangeFont needs no user. Returning true means a font
    // was chosen.
    dialog.OffEditor()->PickFont = [](QFont& ioFont, QWidget*) {
        ioFont.setPointSize(18);
        ioFont.setBold(true);
        return true;
    };
    dialog.OffEditor()->ChangeFont();
    dialog.accept();
    // From here on the object is read, not the dialog, to see what accept has written back.
    EXPECT_EQ(object->GetOffCaption(), QStringLiteral("STANDBY"));
    EXPECT_EQ(object->GetOffAlignment(), taLeftJustify);
    EXPECT_EQ(object->GetOffFont().Size, 18);
    EXPECT_EQ(object->GetOffFont().Style, TFontStyles(fsBold));
    // A QFont has no colour, so the font choice must leave the stored one alone.
    EXPECT_EQ(object->GetOffFont().Color.ToString(), QStringLiteral("Red"));
    EXPECT_EQ(object->GetOnCaption(), QStringLiteral("ON AIR"));
    EXPECT_EQ(object->GetFont().Size, 24) << "the on look as it was";
}

} // namespace
