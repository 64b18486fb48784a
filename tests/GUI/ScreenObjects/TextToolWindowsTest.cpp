// The static and the dynamic text: their commands, the click command
// reaching the remote controller, a failing expansion, the stored keys and
// the shared dialog. (The dynamic text over a real item on air is tested
// with the players in PlayerCountdownPlayersTest.)

#include "GUI/ScreenObjects/DynamicTextToolWindow.h"
#include "GUI/ScreenObjects/ScreenObjectTestSupport.h"
#include "GUI/ScreenObjects/StaticTextToolWindowConfig.h"

#include "Classes/Instance/ExpandVariables.h"
#include "Foundation/Exceptions.h"
#include "GUI/ScreenObjects/BaseTextToolWindowConfigForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

class TextToolWindowsTest : public ScreenObjectTest
{
protected:
    // Works for static and dynamic texts alike. The values are set on the object before a window
    // is made from it; a later change needs ApplyConfig to reach the window.
    template <class TObject>
    TRef<TObject> NewText(const QString& iRemoteID, const QString& iText)
    {
        const TRef<TObject> object = Make<TObject>();
        object->SetRemoteID(iRemoteID);
        object->SetText(iText);
        return object;
    }
};

TEST_F(TextToolWindowsTest, CommandsChangeThePanelUntilTheConfigurationIsAppliedAgain)
{
    const TRef<TStaticTextToolWindowConfigObject> object =
        NewText<TStaticTextToolWindowConfigObject>(QStringLiteral("T1"), QStringLiteral("Studio"));
    const auto form = FormOf<TStaticTextToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Studio"));
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Static Text (Studio)"));
    QLabel& panel = *form->TextPanel();
    // A copy, as the commands below change the panel's own font.
    const QFont before = panel.font();

    struct TCase
    {
        const char* Command;
        std::function<bool()> Holds;
    };
    // The rows run in order on one window and build on each other. "FONTSIZE 501" is out of range
    // and must leave the 40 of the row before, and the unknown command must leave both that size
    // and the text emptied by the second row. FONTSTYLE 5 is 1 + 4, bold and underlined, without
    // the 2 for italic.
    const QList<TCase> cases = {
        {"TEXT On air", [&] { return form->DisplayText() == QStringLiteral("On air"); }},
        {"TEXT \"\"", [&] { return form->DisplayText().isEmpty(); }},
        {"BACKGROUNDCOLOR #102030", [&] { return panel.palette().color(QPalette::Window) == QColor(0x10, 0x20, 0x30); }},
        {"FONTCOLOR #FF8000", [&] { return panel.palette().color(QPalette::WindowText) == QColor(0xFF, 0x80, 0x00); }},
        {"FONTNAME DejaVu Serif", [&] { return panel.font().family() == QStringLiteral("DejaVu Serif"); }},
        {"FONTSIZE 40", [&] { return panel.font().pointSize() == 40; }},
        {"FONTSIZE 501", [&] { return panel.font().pointSize() == 40; }},
        {"FONTSTYLE 5", [&] { return panel.font().bold() && panel.font().underline() && !panel.font().italic(); }},
        {"NOSUCHCOMMAND 1", [&] { return form->DisplayText().isEmpty() && panel.font().pointSize() == 40; }},
    };
    for (const TCase& test : cases) {
        // Called on the window itself and not through the controller, so the check can follow
        // without running events.
        form->ExecuteCommand(QStringLiteral("T1 ") + QLatin1String(test.Command));
        EXPECT_TRUE(test.Holds()) << test.Command;
    }
    // Applying reads the object again, which the commands have not touched, so text and font size
    // return to the stored ones.
    form->ApplyConfig();
    EXPECT_EQ(form->DisplayText(), QStringLiteral("Studio")) << "the stored text is back";
    EXPECT_EQ(panel.font().pointSize(), before.pointSize());
    EXPECT_EQ(object->GetText(), QStringLiteral("Studio")) << "commands store nothing";
}

TEST_F(TextToolWindowsTest, AClickRunsTheClickCommandThroughTheRemoteController)
{
    // The target has its own ID and window, so a changed text there proves that the click command
    // went out through the controller and was not handled by the clicked window.
    const TRef<TStaticTextToolWindowConfigObject> target =
        NewText<TStaticTextToolWindowConfigObject>(QStringLiteral("T2"), QStringLiteral("waiting"));
    const auto targetForm = FormOf<TStaticTextToolWindowForm>(*target);
    const TRef<TStaticTextToolWindowConfigObject> object =
        NewText<TStaticTextToolWindowConfigObject>(QStringLiteral("T1"), QStringLiteral("Click me"));
    const auto form = FormOf<TStaticTextToolWindowForm>(*object);
    ASSERT_TRUE(form && targetForm);
    form->show();
    QTest::mouseClick(form->TextPanel(), Qt::LeftButton);
    // A command would arrive as a message, so events must run once. Without this the target would
    // still say "waiting" even if something had been sent.
    QTest::qWait(0);
    EXPECT_EQ(targetForm->DisplayText(), QStringLiteral("waiting")) << "an empty click command does nothing";

    object->SetClickCommand(QStringLiteral("T2 TEXT clicked"));
    // The window takes the new click command from the object when the configuration is applied.
    form->ApplyConfig();
    QTest::mouseClick(form->TextPanel(), Qt::LeftButton);
    EXPECT_TRUE(ProcessEventsUntil([&] { return targetForm->DisplayText() == QStringLiteral("clicked"); }));
}

TEST_F(TextToolWindowsTest, TheDynamicTextExpandsOnItsTimerAndShowsAFailure)
{
    const TRef<TDynamicTextToolWindowConfigObject> object =
        NewText<TDynamicTextToolWindowConfigObject>(QStringLiteral("D1"), QStringLiteral("100%% at %R{studio}"));
    // Set before the window is made, since its first text is expanded from this value: %% gives
    // one percent sign and %R{studio} gives "Studio A". The caption keeps the text unexpanded.
    Instance().SetRuntimeData(QStringLiteral("studio"), QStringLiteral("Studio A"));
    const auto form = FormOf<TDynamicTextToolWindowForm>(*object);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->UpdateTimer()->interval(), 1000);
    EXPECT_TRUE(form->UpdateTimer()->isActive());
    EXPECT_EQ(form->DisplayText(), QStringLiteral("100% at Studio A"));
    EXPECT_EQ(form->GetCaption(), QStringLiteral("Dynamic Text (100%% at %R{studio})"));

    // A width beyond the bound raises; the panel shows the message.
    form->ExecuteCommand(QStringLiteral("D1 TEXT %${5000}"));
    QString expected;
    // The expected message is taken from the same expansion, so the test does not depend on its
    // wording.
    try {
        ExpandVariables(&Instance(), QStringLiteral("%${5000}"));
    } catch (const Exception& error) {
        expected = error.Message();
    }
    // If nothing was thrown, the string is still empty and comparing it would prove nothing.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(form->DisplayText(), expected);
    // The command's text is the window's until the next apply, and the
    // timer expands it again.
    form->ExecuteCommand(QStringLiteral("D1 TEXT %R{studio}"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return form->DisplayText() == QStringLiteral("Studio A"); }));
    // The object still has the text from NewText, so the command's text was not stored.
    EXPECT_EQ(ValueOf(*object, QStringLiteral("Text")), QStringLiteral("100%% at %R{studio}"));
}

TEST_F(TextToolWindowsTest, StoredKeysAndTheSharedDialog)
{
    const TRef<TDynamicTextToolWindowConfigObject> object =
        NewText<TDynamicTextToolWindowConfigObject>(QStringLiteral("D1"), QStringLiteral("Now: %B"));
    object->SetClickCommand(QStringLiteral("PLAYLIST 1 NEXT"));
    const QStringList keys = KeysOf(*object);
    EXPECT_TRUE(keys.contains(QStringLiteral("RemoteID")));
    // indexOf gives -1 for a missing key, so the comparison also fails if ClickCommand is not
    // stored at all.
    EXPECT_GT(keys.indexOf(QStringLiteral("ClickCommand")), keys.indexOf(QStringLiteral("Text")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Alignment")));

    // The static text's dialog is loaded with a dynamic text object, as both kinds share it. Its
    // preview shows the text as typed, with %B not expanded.
    TStaticTextToolWindowConfigForm dialog(nullptr, nullptr, &Instance());
    dialog.Load(object.Get());
    EXPECT_EQ(dialog.TextEdit()->text(), QStringLiteral("Now: %B"));
    EXPECT_EQ(dialog.ClickCommandBox()->currentText(), QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_TRUE(dialog.ClickCommandBox()->isEditable());
    EXPECT_EQ(dialog.TextEditor()->Preview()->text(), QStringLiteral("Now: %B"));
    dialog.TextEdit()->setText(QStringLiteral("Next: %B"));
    EXPECT_EQ(dialog.TextEditor()->Preview()->text(), QStringLiteral("Next: %B"));
    // The box is editable, so a command that is not among its entries must be stored as typed.
    dialog.ClickCommandBox()->setEditText(QStringLiteral("D1 TEXT free text"));
    dialog.accept();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(object->GetText(), QStringLiteral("Next: %B"));
    EXPECT_EQ(object->GetClickCommand(), QStringLiteral("D1 TEXT free text"));
}

} // namespace
