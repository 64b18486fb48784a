// The extended button: its stored form (one frame colour, lists that are no
// XML), the state commands of a TCP remote that socat sends, presses of
// both styles, "Active at startup", the skin's font commands and the dialog.

#include "GUI/ScreenObjects/ALButtonToolWindow.h"
#include "GUI/ScreenObjects/Forms/ALButtonToolWindowConfig.h"
#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"

#include "GUI/Controls/ALButton.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTest>

#include <algorithm>

namespace {

// Builds the buttons these tests share and reads back which of their action lists ran. NewButton
// makes a configuration whose two lists each hold one named test action, a test opens a form on it
// and drives it by command, press or mouse, and Runs then compares the journal of executed actions
// with what was expected. The journal collects across calls, so a test that checks it more than
// once clears it in between.
class ALButtonToolWindowTest : public ScreenObjectTest
{
protected:
    TRef<TALButtonToolWindowConfigObject> NewButton(const QString& iRemoteID, TButtonStyle iStyle, bool iExecute)
    {
        const TRef<TALButtonToolWindowConfigObject> object = Make<TALButtonToolWindowConfigObject>();
        object->SetRemoteID(iRemoteID);
        object->SetStyle(iStyle);
        // Governs only the lists behind remote state commands: with false, ON still changes the
        // state but runs nothing, while PRESS and a mouse press run their list all the same.
        object->SetExecuteActions(iExecute);
        // The order is that of the states: inactive, active, disabled, disabled and active. The
        // inactive caption is left empty on purpose, so an inactive button shows its default
        // caption "Button".
        object->SetStateCaptions({QString(), QStringLiteral("On air"), QStringLiteral("Off"), QStringLiteral("Held")});
        // One action in each list, named after the list, so that a name in the journal tells which
        // list ran.
        object->GetActivateActions()->Add(NewAction(QStringLiteral("activate")).Get());
        object->GetDeactivateActions()->Add(NewAction(QStringLiteral("deactivate")).Get());
        return object;
    }
    TRef<TTestAction> NewAction(const QString& iName)
    {
        const TRef<TTestAction> action = Make<TTestAction>();
        action->SetName(iName);
        return action;
    }
    // The names of the lists that ran, once every run has ended.
    static QStringList Runs()
    {
        // Lists run in the background, so the journal is complete only after this wait. Running
        // out of the 30 seconds fails the test, but the names found so far are still returned and
        // compared.
        EXPECT_TRUE(WaitForBackgroundActionLists(std::chrono::seconds(30)));
        QStringList names = Journal().Names();
        // Sorting makes the result independent of the order in which background runs finish.
        // Expected lists must therefore be given in sorted order too.
        names.sort();
        return names;
    }
};

TEST_F(ALButtonToolWindowTest, TheStoredFormWritesOneFrameColourAndReadsBack)
{
    const TRef<TALButtonToolWindowConfigObject> object = NewButton(QStringLiteral("X"), bsToggle, true);
    TALButtonSkin skin = object->GetSkin();
    skin.GetStateConfig(bsActive).Color = TColorConfig(TColor(0x0000FF));
    object->SetSkin(skin);
    // The frame colour is set on the object after the skin was stored, and the skin has a border
    // colour of its own; the stored form must still hold a single BorderColor key with this value.
    object->SetBorderColor(TColor(0x00FF00));
    const QStringList keys = KeysOf(*object);
    EXPECT_EQ(keys.count(QStringLiteral("BorderColor")), 1) << keys.join(u',').toStdString();
    // Gives the position of a key in the stored form. The comparisons below fix the relative order
    // of chosen keys and leave open what stands between them.
    const auto at = [&](const char* iKey) { return keys.indexOf(QLatin1String(iKey)); };
    EXPECT_LT(at("Style"), at("DefaultActive"));
    EXPECT_LT(at("DefaultCaption"), at("InactiveCaption"));
    EXPECT_LT(at("DisabledActiveCaption"), at("ActivateActions"));
    EXPECT_LT(at("DeactivateActions"), at("BorderColor"));
    EXPECT_LT(at("BorderColor"), at("HoverBorderColor"));
    EXPECT_LT(at("InactiveColor"), at("DisabledActiveUseGradient"));
    EXPECT_EQ(ValueOf(*object, QStringLiteral("Style")), QStringLiteral("Toggle"));
    EXPECT_EQ(ValueOf(*object, QStringLiteral("BorderColor")), TColorConfig(TColor(0x00FF00)).ToString());

    QStringList lines;
    // The stored lines are copied out and read into a fresh object, so whatever the copy holds can
    // only have come through the stored form.
    const TRef<IConfigValues> values = object->GetConfig();
    for (int i = 0; i < values->GetCount(); ++i)
        lines.append(values->GetItem(i));
    const TRef<TALButtonToolWindowConfigObject> copy = Make<TALButtonToolWindowConfigObject>();
    Read(*copy, lines);
    EXPECT_EQ(copy->GetStyle(), bsToggle);
    EXPECT_TRUE(copy->GetExecuteActions());
    EXPECT_EQ(copy->GetStateCaptions().at(bsActive), QStringLiteral("On air"));
    EXPECT_EQ(copy->GetActivateActions()->GetCount(), 1);
    EXPECT_EQ(copy->GetBorderColor(), TColor(0x00FF00)) << "the frame and the skin share the one value";
    EXPECT_EQ(copy->GetSkin().GetStateConfig(bsActive).Color.ToString(), TColorConfig(TColor(0x0000FF)).ToString());
    // Writing the copy again must give the same keys in the same order, which closes the round
    // trip.
    EXPECT_EQ(KeysOf(*copy), keys);

    // Lists that are no XML read as empty lists, without an error.
    for (const char* broken : {"<ActionList><Action", "plain words", "<>"}) {
        // The copy still holds the list read above when the first broken text arrives, so a count
        // of 0 shows that unreadable text replaces the old list instead of leaving it in place.
        EXPECT_NO_THROW(Read(*copy, {QStringLiteral("ActivateActions=") + QLatin1String(broken),
                                     QStringLiteral("DeactivateActions=") + QLatin1String(broken)}))
            << broken;
        EXPECT_EQ(copy->GetActivateActions()->GetCount(), 0) << broken;
        EXPECT_EQ(copy->GetDeactivateActions()->GetCount(), 0) << broken;
    }
}

// Each case on a new button: its lines, then a probe that shows they have
// all arrived; then the state, the caption shown and the lists that ran.
TEST_F(ALButtonToolWindowTest, StateCommandsFromATCPRemoteSentBySocat)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    // A second, unrelated form that answers to the ID P. Its state is the signal that the lines
    // sent before its own have been handled.
    const TRef<TStatusDisplayToolWindowConfigObject> probeObject = Make<TStatusDisplayToolWindowConfigObject>();
    probeObject->SetRemoteID(QStringLiteral("P"));
    const auto probe = FormOf<TStatusDisplayToolWindowForm>(*probeObject);
    ASSERT_TRUE(probe);
    const TRef<TTCPServerRemote> server = Make<TTCPServerRemote>();
    // Port 0 lets the system choose a free port, so the test can't collide with another server;
    // ListeningPort then tells which one socat has to connect to.
    server->SetField(QStringLiteral("Port"), 0);
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    fController->Add(server.Get());
    server->SetActive(true);
    ASSERT_NE(server->ListeningPort(), 0);

    struct TCase
    {
        const char* Name;
        TButtonStyle Style;
        bool Execute;
        // Commands without the remote ID, each ended by a line break; the loop puts the ID of the
        // case's button in front.
        const char* Lines;
        bool Active;
        bool Enabled;
        const char* Caption;
        // Sorted, as Runs returns them: ON/OFF, ACTIVATE/DEACTIVATE, ON/OFF runs activate,
        // deactivate, activate, and is listed as activate, activate, deactivate.
        QStringList Runs;
    };
    const QStringList none;
    // The caption follows from both state and enabling. With ON, DISABLE, OFF, ON/OFF the button
    // becomes active, is disabled, and ignores the last two, so it ends active and disabled and
    // shows "Held".
    const QList<TCase> cases = {
        {"a simple button ignores the state commands", bsButton, true,
         "ACTIVATE\nON\nON/OFF\nACTIVATE/DEACTIVATE\nDEACTIVATE\nOFF\n", false, true, "Button", none},
        {"PRESS runs a simple button's list even without remote execution", bsButton, false, "PRESS\n", false, true,
         "Button", {"activate"}},
        {"a disabled simple button ignores PRESS", bsButton, true, "DISABLE\nPRESS\n", false, false, "Off", none},
        {"a toggle button ignores PRESS", bsToggle, true, "PRESS\n", false, true, "Button", none},
        {"ACTIVATE runs the list with remote execution", bsToggle, true, "ACTIVATE\n", true, true, "On air",
         {"activate"}},
        {"ON without remote execution runs nothing", bsToggle, false, "ON\n", true, true, "On air", none},
        {"ACTIVATE on an active button does nothing", bsToggle, true, "ON\nACTIVATE\n", true, true, "On air",
         {"activate"}},
        {"DEACTIVATE on an inactive button does nothing", bsToggle, true, "DEACTIVATE\nOFF\n", false, true, "Button",
         none},
        {"ON then OFF run both lists", bsToggle, true, "ON\nOFF\n", false, true, "Button",
         {"activate", "deactivate"}},
        {"the toggles invert the state", bsToggle, true, "ON/OFF\nACTIVATE/DEACTIVATE\nON/OFF\n", true, true,
         "On air", {"activate", "activate", "deactivate"}},
        {"a disabled toggle ignores every state command", bsToggle, true,
         "DISABLE\nON\nACTIVATE\nON/OFF\nACTIVATE/DEACTIVATE\n", false, false, "Off", none},
        {"a disabled active toggle shows its own caption", bsToggle, false, "ON\nDISABLE\nOFF\nON/OFF\n", true, false,
         "Held", none},
        {"ENABLE gives the state commands back", bsToggle, false, "DISABLE\nENABLE\nON\n", true, true, "On air", none},
        {"ACTIVETEXT sets only the active caption", bsToggle, false, "ACTIVETEXT Live now\n", false, true, "Button",
         none},
        {"INACTIVETEXT sets only the inactive caption", bsToggle, false, "INACTIVETEXT Standby\n", false, true,
         "Standby", none},
        {"TEXT sets the default caption", bsToggle, false, "TEXT Studio 2\n", false, true, "Studio 2", none},
        {"two double quotes clear it", bsToggle, false, "TEXT \"\"\n", false, true, "", none},
        {"words are compared with case", bsToggle, true, "on\nActivate\n", false, true, "Button", none},
    };
    int index = 0;
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Without this the runs of the previous case would count for this one.
        Journal().Clear();
        // A new ID for each case, X1, X2 and so on, so that the lines address the button of this
        // case alone.
        const QString id = QStringLiteral("X%1").arg(++index);
        const TRef<TALButtonToolWindowConfigObject> object = NewButton(id, test.Style, test.Execute);
        const auto form = FormOf<TALButtonToolWindowForm>(*object);
        ASSERT_TRUE(form);
        QByteArray lines;
        // The line break at the end of the text leaves an empty last piece, which is skipped. In
        // the ninth case "ON\nOFF\n" becomes "X9 ON\nX9 OFF\n".
        for (const QByteArray& line : QByteArray(test.Lines).split('\n'))
            if (!line.isEmpty())
                lines += id.toUtf8() + ' ' + line + '\n';
        // The probe keeps its state from case to case, so the target is the opposite of the
        // present one. A fixed target could already be met before a single line had arrived.
        const bool probeState = !probe->GetState();
        // Must stay the last line: it travels on the same connection behind the case's commands,
        // so once it has taken effect they have been handled as well.
        lines += probeState ? "P ON\n" : "P OFF\n";
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(server->ListeningPort())},
            lines);
        ASSERT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
        // The exit of socat only shows that the lines were sent. The server and the forms live in
        // this process and need its event loop to turn before they react.
        ASSERT_TRUE(ProcessEventsUntil([&] { return probe->GetState() == probeState; }));
        EXPECT_EQ(form->IsActive(), test.Active);
        EXPECT_EQ(form->Button()->isEnabled(), test.Enabled);
        EXPECT_EQ(form->Button()->text(), QString::fromUtf8(test.Caption));
        EXPECT_EQ(Runs(), test.Runs);
    }
    server->SetActive(false);
}

TEST_F(ALButtonToolWindowTest, ActiveAndInactiveCaptionsAndTheSkinsStateFonts)
{
    const TRef<TALButtonToolWindowConfigObject> object = NewButton(QStringLiteral("X"), bsToggle, false);
    const auto form = FormOf<TALButtonToolWindowForm>(*object);
    ASSERT_TRUE(form);
    // Commands go straight to the form here, without a server, but still start with the remote ID.
    form->ExecuteCommand(QStringLiteral("X ACTIVETEXT Live"));
    EXPECT_EQ(form->StateCaptions().at(bsActive), QStringLiteral("Live"));
    EXPECT_EQ(form->StateCaptions().at(bsInactive), QString());
    form->ExecuteCommand(QStringLiteral("X INACTIVETEXT Idle"));
    EXPECT_EQ(form->StateCaptions().at(bsInactive), QStringLiteral("Idle"));
    EXPECT_EQ(form->StateCaptions().at(bsActive), QStringLiteral("Live"));
    form->ExecuteCommand(QStringLiteral("X ACTIVETEXT \"\""));
    EXPECT_EQ(form->StateCaptions().at(bsActive), QString());

    // Taken before the command, to show that a font command for one state leaves the other states
    // alone.
    const int inactiveSize = form->Skin().GetStateConfig(bsInactive).Font.Size;
    form->ExecuteCommand(QStringLiteral("X ACTIVEFONTSIZE 30"));
    EXPECT_EQ(form->Skin().GetStateConfig(bsActive).Font.Size, 30);
    EXPECT_EQ(form->Skin().GetStateConfig(bsInactive).Font.Size, inactiveSize);
    // The button paints the font of its current state, so it has to be active before the size of
    // 30 can be seen on it.
    form->ExecuteCommand(QStringLiteral("X ON"));
    EXPECT_EQ(form->Button()->font().pointSize(), 30) << "the active state's font is painted";
    // The height comes from the largest font of the skin plus 14, not from the font of the state
    // shown.
    EXPECT_EQ(form->GetPreferredHeight(), form->Skin().GetMaxFontHeight() + 14);
    form->ExecuteCommand(QStringLiteral("X DISABLEDACTIVEFONTCOLOR #FF0000"));
    EXPECT_EQ(form->Skin().GetStateConfig(bsDisabledActive).Font.Color.ToString(), QStringLiteral("#FF0000"));
    // One size above the bounds, one below, and one too large for a 32-bit integer. Each is
    // refused rather than clamped, so the 30 set earlier remains.
    for (const char* size : {"501", "0", "123456789012"}) {
        form->ExecuteCommand(QStringLiteral("X ACTIVEFONTSIZE ") + QLatin1String(size));
        EXPECT_EQ(form->Skin().GetStateConfig(bsActive).Font.Size, 30) << size << " is out of bounds";
    }
    // The configuration applied again restores captions and skin, not the state.
    form->ApplyConfig();
    EXPECT_EQ(form->Skin().GetStateConfig(bsActive).Font.Size, object->GetSkin().GetStateConfig(bsActive).Font.Size);
    EXPECT_TRUE(form->IsActive());
    // The active caption was cleared by command above; it is back because the configuration still
    // holds it, and it shows because the button stayed active.
    EXPECT_EQ(form->Button()->text(), QStringLiteral("On air"));
}

TEST_F(ALButtonToolWindowTest, PressesOfBothStylesAndTheScriptControlledToggle)
{
    const TRef<TALButtonToolWindowConfigObject> toggle = NewButton(QStringLiteral("T"), bsToggle, false);
    const auto form = FormOf<TALButtonToolWindowForm>(*toggle);
    ASSERT_TRUE(form);
    form->Press();
    EXPECT_TRUE(form->IsActive());
    form->Press();
    EXPECT_FALSE(form->IsActive());
    // Both lists ran although remote execution is off for this button: that setting doesn't apply
    // to presses.
    EXPECT_EQ(Runs(), QStringList({"activate", "deactivate"}));

    Journal().Clear();
    // Changing the object isn't enough; the form takes the setting over in ApplyConfig.
    toggle->SetScriptControlled(true);
    form->ApplyConfig();
    form->Press();
    EXPECT_FALSE(form->IsActive()) << "a press leaves the state to the script";
    // ON changes the state but runs no list, since remote execution is off. The two names expected
    // below thus come from the two presses alone.
    form->ExecuteCommand(QStringLiteral("T ON"));
    form->Press();
    EXPECT_TRUE(form->IsActive());
    EXPECT_EQ(Runs(), QStringList({"activate", "deactivate"})) << "the list of the state the button is in";

    Journal().Clear();
    const TRef<TALButtonToolWindowConfigObject> simple = NewButton(QStringLiteral("S"), bsButton, false);
    const auto simpleForm = FormOf<TALButtonToolWindowForm>(*simple);
    simpleForm->Press();
    simpleForm->Press();
    EXPECT_FALSE(simpleForm->IsActive());
    // A simple button never becomes active, so the second press runs the activate list again
    // instead of the other one.
    EXPECT_EQ(Runs(), QStringList({"activate", "activate"}));
}

TEST_F(ALButtonToolWindowTest, MouseDownOrClickAsConfigured)
{
    const TRef<TALButtonToolWindowConfigObject> object = NewButton(QStringLiteral("M"), bsToggle, false);
    const auto form = FormOf<TALButtonToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->resize(200, 60);
    form->show();
    // The mouse events below need a window that is really on the screen, so a window that doesn't
    // appear ends the test here.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QTest::mousePress(form->Button(), Qt::LeftButton);
    EXPECT_TRUE(form->IsActive()) << "triggered on mouse-down";
    QTest::mouseRelease(form->Button(), Qt::LeftButton);
    EXPECT_TRUE(form->IsActive()) << "the release does not press again";

    // The toggle is still active from the first half, so the expectations are reversed: the press
    // must leave it active and only the release turns it off.
    object->SetTriggerOnMouseDown(false);
    form->ApplyConfig();
    QTest::mousePress(form->Button(), Qt::LeftButton);
    EXPECT_TRUE(form->IsActive());
    QTest::mouseRelease(form->Button(), Qt::LeftButton);
    EXPECT_FALSE(form->IsActive()) << "the click presses";
}

TEST_F(ALButtonToolWindowTest, ActiveAtStartupStartsTheToggleActiveWithoutRunningAList)
{
    struct TCase
    {
        const char* Name;
        TButtonStyle Style;
        bool DefaultActive;
        bool Active;
    };
    // The third case sets the startup option on a simple button, which must ignore it and show the
    // default caption.
    for (const TCase& test : {TCase{"a toggle active at startup", bsToggle, true, true},
                              TCase{"a toggle inactive at startup", bsToggle, false, false},
                              TCase{"a simple button has no state", bsButton, true, false}}) {
        SCOPED_TRACE(test.Name);
        const TRef<TALButtonToolWindowConfigObject> object = NewButton(QStringLiteral("D"), test.Style, true);
        object->SetDefaultActive(test.DefaultActive);
        const auto form = FormOf<TALButtonToolWindowForm>(*object);
        ASSERT_TRUE(form);
        EXPECT_EQ(form->IsActive(), test.Active);
        EXPECT_EQ(form->Button()->text(), test.Active ? QStringLiteral("On air") : QStringLiteral("Button"));
        // A later apply (a changed configuration) keeps the state the window is in.
        form->ExecuteCommand(QStringLiteral("D ON/OFF"));
        // With the option on, the toggle is now inactive, so an apply that used the startup value
        // again would make it active and be noticed.
        const bool now = form->IsActive();
        form->ApplyConfig();
        EXPECT_EQ(form->IsActive(), now);
    }
    // The first toggle goes from active to inactive and runs deactivate, the second goes the other
    // way and runs activate. A list run at startup would add a further name.
    EXPECT_EQ(Runs(), QStringList({"activate", "deactivate"})) << "only the toggles ran lists";
}

TEST_F(ALButtonToolWindowTest, TheDialogEditsCopiesAndWritesThemBack)
{
    const TRef<TALButtonToolWindowConfigObject> object = NewButton(QStringLiteral("X"), bsButton, false);
    TALButtonToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    // Stands in for the colour dialog, which would wait for a user: it sets a fixed colour and
    // returns true, as for a confirmed choice. PickFont does the same for the font.
    dialog.EditColor = [](TColorConfig& ioColor, QWidget*) {
        ioColor = TColorConfig(TColor(0x123456));
        return true;
    };
    dialog.PickFont = [](QFont& ioFont, QColor& ioColor, QWidget*) {
        ioFont.setPointSize(22);
        ioColor = QColor(0xFF, 0, 0);
        return true;
    };
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.StateTabs()->count(), 4);
    EXPECT_EQ(dialog.StateTabs()->tabText(3), QStringLiteral("Disabled+Active"));
    EXPECT_TRUE(dialog.SimpleButton()->isChecked());
    EXPECT_FALSE(dialog.DefaultActiveBox()->isEnabled()) << "toggle options only for a toggle button";
    dialog.ToggleButton()->setChecked(true);
    EXPECT_TRUE(dialog.DefaultActiveBox()->isEnabled());
    EXPECT_TRUE(dialog.ScriptControlledBox()->isEnabled());
    dialog.DefaultActiveBox()->setChecked(true);
    // The state serves as the tab index, so the tabs must keep the order of the states.
    dialog.StateTabs()->setCurrentIndex(bsActive);
    EXPECT_EQ(dialog.CaptionEdit()->text(), QStringLiteral("On air"));
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("On air"));
    QTest::keyClicks(dialog.CaptionEdit(), QStringLiteral("!"));
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("On air!"));
    // Leaves the edited tab; the "On air!" typed there has to survive the change and is checked
    // after accept.
    dialog.StateTabs()->setCurrentIndex(bsInactive);
    EXPECT_EQ(dialog.Preview()->text(), QStringLiteral("Button")) << "an empty caption shows the default caption";
    // The colour and font changes go to the state of the current tab, here the inactive one.
    dialog.ChangeStateColor();
    dialog.ChangeFont();
    // With true it is the border colour under the mouse that changes, as the hover colour checked
    // below shows.
    dialog.ChangeBorderColor(true);
    dialog.ActivateActions()->Add(NewAction(QStringLiteral("second")).Get());
    EXPECT_EQ(object->GetActivateActions()->GetCount(), 1) << "the dialog edits a copy";
    // Only now do the edits reach the object, which until here still had its single activate
    // action and the old style.
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(object->GetStyle(), bsToggle);
    EXPECT_TRUE(object->GetDefaultActive());
    EXPECT_EQ(object->GetStateCaptions().at(bsActive), QStringLiteral("On air!"));
    const TALButtonSkin skin = object->GetSkin();
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Color.ToString(), TColorConfig(TColor(0x123456)).ToString());
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Font.Size, 22);
    EXPECT_EQ(skin.GetStateConfig(bsInactive).Font.Color.ToString(), QStringLiteral("#FF0000"));
    EXPECT_EQ(skin.GetHoverBorderColor().ToString(), TColorConfig(TColor(0x123456)).ToString());
    // The action from NewButton and the one added in the dialog.
    EXPECT_EQ(object->GetActivateActions()->GetCount(), 2);
    EXPECT_TRUE(object->GetTriggerOnMouseDown()) << "no control, kept";
}

} // namespace
