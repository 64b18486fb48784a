// The simple button: its stored form (a list that is no XML included), a
// click and PRESS running the list on a thread of its own, the commands of
// a TCP remote that socat sends (the status display's too), and its dialog.

#include "GUI/ScreenObjects/BaseStatusToolWindowForm.h"
#include "GUI/ScreenObjects/ButtonToolWindowForm.h"
#include "GUI/ScreenObjects/Forms/ButtonToolWindowConfigForm.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"

#include "Actions/Forms/ActionListEditForms.h"
#include "GUI/Skins/SkinPalette.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Support/ExternalProcess.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QStandardPaths>

#include <thread>

namespace {

// The tests build a button's configuration object, get its window from FormOf and look at the two
// separately: a command or a click acts on the window, while Read and ValueOf go through the
// stored keys. Which actions ran, and on which thread, is taken from the Journal.
class ButtonToolWindowFormTest : public ScreenObjectTest
{
protected:
    TRef<TButtonToolWindowConfigObject> NewButton(const QString& iRemoteID = QStringLiteral("B1"))
    {
        const TRef<TButtonToolWindowConfigObject> object = Make<TButtonToolWindowConfigObject>();
        object->SetRemoteID(iRemoteID);
        return object;
    }
    // The name comes back in the journal's attempt, so a test can tell which action ran.
    TRef<TTestAction> NewAction(const QString& iName)
    {
        const TRef<TTestAction> action = Make<TTestAction>();
        action->SetName(iName);
        return action;
    }
    // Counts log entries, not occurrences: a message that holds the text twice adds one. The
    // comparison is case-sensitive.
    qsizetype LoggedCount(const QString& iPart)
    {
        qsizetype count = 0;
        for (const TFakeLogEntry& entry : fTest.Instance().SystemLog().Entries())
            count += entry.Message.contains(iPart) ? 1 : 0;
        return count;
    }
};

TEST_F(ButtonToolWindowFormTest, TheStoredListReadsBackAndTextThatIsNoXMLLeavesItEmpty)
{
    const TRef<TButtonToolWindowConfigObject> object = NewButton();
    const QString list = QStringLiteral(
        "<ActionList><Action Class=\"ExecuteCommand\"><Command>PLAYLIST 1 NEXT</Command></Action></ActionList>");
    Read(*object, {QStringLiteral("Actions=") + list});
    ASSERT_EQ(object->GetActions()->GetCount(), 1);
    const TRef<TButtonToolWindowConfigObject> copy = NewButton();
    // The second object reads what the first one writes, so reading and writing are both covered.
    // The caption then shows that the command text survived as well as the action's class.
    Read(*copy, {QStringLiteral("Actions=") + ValueOf(*object, QStringLiteral("Actions"))});
    EXPECT_EQ(copy->GetActions()->GetCaptions(), QStringLiteral("Execute command (PLAYLIST 1 NEXT)"));

    // Not XML: the list is empty, the failure logged once, nothing raised.
    for (int read = 0; read < 3; ++read)
        EXPECT_NO_THROW(Read(*object, {QStringLiteral("Actions=<ActionList><Action Class=\"ExecuteCommand\">")}));
    EXPECT_EQ(object->GetActions()->GetCount(), 0);
    // The three reads above met the same broken text on the same object, yet one entry is expected
    // in total: a repeated failure must not fill the log.
    EXPECT_EQ(LoggedCount(QStringLiteral("Error reading the actions of")), 1);
    // The broken text is not kept and written back; an empty list is stored as an empty value.
    EXPECT_EQ(ValueOf(*object, QStringLiteral("Actions")), QString());
    // Three different kinds of bad input: no markup at all, a tag without a name, and well-formed
    // XML that names an unknown action class.
    for (const char* broken : {"plain words", "<>", "<ActionList><Action Class=\"NoSuchAction\"/></ActionList>"})
        EXPECT_NO_THROW(Read(*object, {QStringLiteral("Actions=") + QLatin1String(broken)})) << broken;
    EXPECT_EQ(object->GetActions()->GetCount(), 0);
    Read(*object, {QStringLiteral("Actions=")});
    EXPECT_EQ(object->GetActions()->GetCount(), 0);
}

TEST_F(ButtonToolWindowFormTest, AClickAndPressRunTheListOnItsOwnThread)
{
    const TRef<TButtonToolWindowConfigObject> object = NewButton();
    object->GetActions()->Add(NewAction(QStringLiteral("clicked")).Get());
    const auto form = FormOf<TButtonToolWindowForm>(*object);
    ASSERT_TRUE(form);
    form->show();
    form->Button()->click();
    // The click returns while the list runs on another thread, so the test has to wait. The
    // assertion also guards front() below, which must not be called on an empty list.
    ASSERT_TRUE(Journal().WaitForAttempts(1));
    const TAttempt attempt = Journal().Attempts().front();
    EXPECT_EQ(attempt.Name, QStringLiteral("clicked"));
    EXPECT_NE(attempt.Thread, std::this_thread::get_id());
    EXPECT_EQ(attempt.ThreadName, QStringLiteral("AL ExecuteAsync"));
    EXPECT_EQ(attempt.DefaultPlaylist, -1) << "no default playlist";
    // PRESS runs it also while the button is disabled.
    ASSERT_TRUE(Command(QStringLiteral("B1 DISABLE"), [&] { return !form->Button()->isEnabled(); }));
    // The second attempt can only come from PRESS, since the button was disabled by the command
    // before it.
    EXPECT_TRUE(Command(QStringLiteral("B1 PRESS"), [] { return Journal().Attempts().size() == 2; }));
    // An empty list does nothing visible.
    object->GetActions()->Clear();
    // The form is told of the changed configuration before the next click.
    form->ApplyConfig();
    // The earlier DISABLE is still in force, and Qt ignores click() on a disabled button. Without
    // this line the count would stay at 2 whatever the list held.
    form->Button()->setEnabled(true);
    form->Button()->click();
    EXPECT_EQ(Journal().Attempts().size(), 2);
}

TEST_F(ButtonToolWindowFormTest, CaptionPreferredHeightAndAppliedConfiguration)
{
    const TRef<TButtonToolWindowConfigObject> object = NewButton();
    Read(*object, {"Caption=Jingle", "FontSize=20", "FontStyle=I"});
    const auto form = FormOf<TButtonToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Button()->text(), QStringLiteral("Jingle"));
    // The window's caption carries the button's caption in brackets, so several buttons can be
    // told apart.
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Simple Button (Jingle)"));
    EXPECT_TRUE(form->Button()->font().italic());
    QFont font = form->Button()->font();
    // A pixel size makes the expected heights independent of the screen's resolution, which a
    // point size such as the configured 20 would not.
    font.setPixelSize(11);
    form->Button()->setFont(font);
    EXPECT_EQ(form->GetPreferredHeight(), 25);
    form->SetBorderWidth(2);
    // The border counts at the top and at the bottom: 25 + 2 * 2 = 29.
    EXPECT_EQ(form->GetPreferredHeight(), 29);
}

// The remote's lines, as socat sends them, reach the button and a status
// display; each check follows a probe command that arrived after them.
TEST_F(ButtonToolWindowFormTest, CommandsFromATCPRemoteSentBySocat)
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        GTEST_SKIP() << "socat is needed";
    const TRef<TButtonToolWindowConfigObject> button = NewButton();
    const auto form = FormOf<TButtonToolWindowForm>(*button);
    const TRef<TStatusDisplayToolWindowConfigObject> lamp = Make<TStatusDisplayToolWindowConfigObject>();
    lamp->SetRemoteID(QStringLiteral("L1"));
    const auto lampForm = FormOf<TStatusDisplayToolWindowForm>(*lamp);
    // The probe is a second status display that serves only send() below, so its changes do not
    // disturb the lamp under test.
    const TRef<TStatusDisplayToolWindowConfigObject> probeObject = Make<TStatusDisplayToolWindowConfigObject>();
    probeObject->SetRemoteID(QStringLiteral("P"));
    const auto probe = FormOf<TStatusDisplayToolWindowForm>(*probeObject);
    ASSERT_TRUE(form && lampForm && probe);

    const TRef<TTCPServerRemote> server = Make<TTCPServerRemote>();
    // Port 0 lets the system pick a free port. The number is known only once the server is active,
    // which is why ListeningPort() is asked after SetActive.
    server->SetField(QStringLiteral("Port"), 0);
    server->SetField(QStringLiteral("BindIP"), QStringLiteral("127.0.0.1"));
    fController->Add(server.Get());
    server->SetActive(true);
    ASSERT_NE(server->ListeningPort(), 0);
    // Sends the lines over one connection and adds a probe command that flips the probe's state.
    // With the probe off, "L1 OFF" goes out followed by "P ON"; once the probe is on, the lines
    // before it have arrived too. Without the flip a check that expects no change could run too
    // early.
    const auto send = [&](const QByteArray& iLines) {
        const bool probeState = !probe->GetState();
        const TProcessResult socat = RunExternal(
            QStringLiteral("socat"), {QStringLiteral("-"), QStringLiteral("TCP:127.0.0.1:%1").arg(server->ListeningPort())},
            iLines + (probeState ? "P ON\n" : "P OFF\n"));
        EXPECT_EQ(socat.ExitCode, 0) << socat.Errors.toStdString();
        return ProcessEventsUntil([&] { return probe->GetState() == probeState; });
    };
    // Kept from before the font commands, to compare with the font that ApplyConfig brings back.
    const QFont before = form->Button()->font();

    ASSERT_TRUE(send("L1 OFF\n"));
    EXPECT_FALSE(lampForm->GetState());
    // The lamp is off at this point, so an accepted "On" as the last word would show.
    ASSERT_TRUE(send("L1 off\nL1 On\n"));
    EXPECT_FALSE(lampForm->GetState()) << "the words are compared with case";

    // Style 3 switches on bold and italic together. The size of 14 differs from the values sent
    // next, so a rejected size can be recognised.
    ASSERT_TRUE(send("B1 FONTSTYLE 3\nB1 FONTSIZE 14\n"));
    EXPECT_TRUE(form->Button()->font().bold());
    EXPECT_TRUE(form->Button()->font().italic());
    EXPECT_EQ(form->Button()->font().pointSize(), 14);
    // 501 and 0 lie just outside the range on either side, and 123456789012 does not fit a 32-bit
    // integer. Style 16 must leave the bold from before in place.
    ASSERT_TRUE(send("B1 FONTSIZE 501\nB1 FONTSIZE 0\nB1 FONTSIZE 123456789012\nB1 FONTSTYLE 16\n"));
    EXPECT_EQ(form->Button()->font().pointSize(), 14) << "sizes outside 1 to 500 are ignored";
    EXPECT_TRUE(form->Button()->font().bold());

    ASSERT_TRUE(send("B1 FONTCOLOR #FF8000\n"));
    EXPECT_EQ(form->Button()->palette().color(QPalette::ButtonText), QColor(0xFF, 0x80, 0x00));
    // A malformed colour keeps the previous one instead of falling back to a default.
    ASSERT_TRUE(send("B1 FONTCOLOR #12345\n"));
    EXPECT_EQ(form->Button()->palette().color(QPalette::ButtonText), QColor(0xFF, 0x80, 0x00)) << "five digits";

    // The state is read first, so the test does not depend on how the button starts. Two toggles
    // must lead back to it.
    const bool enabled = form->Button()->isEnabled();
    ASSERT_TRUE(send("B1 ENABLE/DISABLE\n"));
    EXPECT_NE(form->Button()->isEnabled(), enabled);
    ASSERT_TRUE(send("B1 ENABLE/DISABLE\n"));
    EXPECT_EQ(form->Button()->isEnabled(), enabled);

    // Everything after the word TEXT is the caption, spaces included, and it needs no quotes.
    ASSERT_TRUE(send("B1 TEXT On air in 10\n"));
    EXPECT_EQ(form->Button()->text(), QStringLiteral("On air in 10"));
    // A pair of quotes stands for the empty caption.
    ASSERT_TRUE(send("B1 TEXT \"\"\n"));
    EXPECT_EQ(form->Button()->text(), QString());
    // The command word is compared with case, so "Lower" must not appear.
    ASSERT_TRUE(send("B1 text Lower\nB1 TEXT\n"));
    EXPECT_EQ(form->Button()->text(), QString());

    // Applying the configuration again restores caption and font, not the enabled state.
    ASSERT_TRUE(send("B1 DISABLE\n"));
    form->ApplyConfig();
    // NewButton sets no caption, so this is the default one that the configuration still holds.
    EXPECT_EQ(form->Button()->text(), QStringLiteral("Button"));
    EXPECT_EQ(form->Button()->font().pointSize(), before.pointSize());
    EXPECT_FALSE(form->Button()->isEnabled());
    EXPECT_EQ(ValueOf(*button, QStringLiteral("Caption")), QStringLiteral("Button")) << "commands store nothing";
    // The server is stopped while the forms that its lines reach still exist.
    server->SetActive(false);
}

TEST_F(ButtonToolWindowFormTest, TheDialogEditsACopyOfTheList)
{
    const TRef<TButtonToolWindowConfigObject> object = NewButton();
    object->SetButtonCaption(QStringLiteral("Ident"));
    object->GetActions()->Add(NewAction(QStringLiteral("first")).Get());
    {
        TButtonToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
        dialog.Load(object.Get());
        EXPECT_EQ(dialog.Pages()->tabText(0), QStringLiteral("Appearance"));
        EXPECT_EQ(dialog.Pages()->tabText(1), QStringLiteral("Actions"));
        EXPECT_EQ(dialog.TextEdit()->text(), QStringLiteral("Ident"));
        ASSERT_EQ(dialog.Actions()->GetCount(), 1);
        // The dialog must hold a list of its own; with a shared one, the action added below would
        // reach the object even after Cancel.
        EXPECT_NE(dialog.Actions(), object->GetActions().Get());
        dialog.Actions()->Add(NewAction(QStringLiteral("second")).Get());
        dialog.reject();
    }
    // Checked after the block has ended, so the dialog's destruction is covered as well as
    // reject().
    EXPECT_EQ(object->GetActions()->GetCount(), 1) << "Cancel keeps the list";

    TButtonToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    dialog.TextEdit()->setText(QStringLiteral("Ident 2"));
    EXPECT_EQ(dialog.PreviewButton()->text(), QStringLiteral("Ident 2"));
    // Takes the place of the font dialog, which would wait for a user. The return value true means
    // that the choice was confirmed.
    dialog.PickFont = [](QFont& ioFont, QWidget*) {
        ioFont.setPointSize(16);
        ioFont.setUnderline(true);
        return true;
    };
    dialog.ChangeFont();
    // The group grows with the preview's font: its pixel height plus a fixed 109, so a font 20
    // pixels high gives 129.
    EXPECT_EQ(dialog.PropertiesGroup()->height(), FontPixelHeight(dialog.PreviewButton()->font()) + 109);
    dialog.Actions()->Add(NewAction(QStringLiteral("second")).Get());
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(object->GetButtonCaption(), QStringLiteral("Ident 2"));
    EXPECT_EQ(object->GetFont().Size, 16);
    EXPECT_EQ(object->GetFont().Style, TFontStyles(fsUnderline));
    EXPECT_EQ(object->GetFont().Color.Mode, cmFixed) << "the chosen colour is stored as a fixed colour";
    // One action from the start and one from this dialog; the "second" of the cancelled dialog is
    // not among them.
    EXPECT_EQ(object->GetActions()->GetCount(), 2);
    // Accepting hands over the contents, not the list itself, so the dialog's list and the
    // object's stay separate.
    EXPECT_NE(object->GetActions().Get(), dialog.Actions());
}

} // namespace
