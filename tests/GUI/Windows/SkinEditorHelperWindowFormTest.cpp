#include "GUI/Windows/SkinEditorHelperWindowForm.h"

#include "Classes/Config/IniFileConfiguration.h"
#include "Classes/Objects/ModuleList.h"
#include "Foundation/KestrovaAttributes.h"
#include "GUI/Core/CoreGUIModule.h"
#include "GUI/GUITestSupport.h"
#include "GUI/Skins/SkinManagerIntf.h"
#include "GUI/Windows/RemoteControlConsoleForm.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

class TSkinCountingForm : public TBaseInstanceForm
{
    KV_CLASS(TSkinCountingForm, TBaseInstanceForm)
public:
    using TBaseInstanceForm::TBaseInstanceForm;
    int LoadSkinCount = 0;

protected:
    void LoadSkin() override { ++LoadSkinCount; }
};
KV_DEFINE_CLASS(TSkinCountingForm, [](TClassInfoBuilder<TSkinCountingForm>&) {})

class SkinEditorHelperWindowFormTest : public testing::Test
{
protected:
    SkinEditorHelperWindowFormTest()
    {
        fTest.WriteConfigFile(QStringLiteral("skin.ini"), "[Colors]\r\nButtonBorder=#0000FF\r\n");
        fConfig = MakeRef<TIniFileConfiguration>(fTest.RootFolder() + QStringLiteral("config"));
        fTest.Instance().SetConfig(fConfig.Get());
        fModules = MakeRef<TModuleList>();
        fTest.Instance().SetModules(fModules.Get());
        fModule = MakeInstanceObject<TCoreGUIModule>(&fTest.Instance());
        fModules->Add(fModule.Get());
        fModule->Initialize();
    }
    ~SkinEditorHelperWindowFormTest() override
    {
        fModule->Finalize();
        fTest.Instance().SetModules(nullptr);
        fTest.Instance().SetConfig(nullptr);
    }

    TGUITestInstance fTest;
    TRef<TIniFileConfiguration> fConfig;
    TRef<TModuleList> fModules;
    TRef<TCoreGUIModule> fModule;
};

TEST_F(SkinEditorHelperWindowFormTest, SavingABrokenColourKeepsTheDefaultAndReskinsOpenWindows)
{
    const TRef<ISkinManager> skins = fModule->GetSkinManager();
    ASSERT_EQ(skins->GetEffectiveColor(TColorConfig(scButtonBorder)), 0xFF0000);
    TSkinCountingForm other(nullptr, nullptr, &fTest.Instance());
    other.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return other.LoadSkinCount == 1; }));

    TSkinEditorHelperWindowForm editor(nullptr, nullptr, &fTest.Instance());
    EXPECT_TRUE(editor.Editor()->toPlainText().contains(QStringLiteral("ButtonBorder=#0000FF")));
    EXPECT_FALSE(editor.SaveAction()->isEnabled());

    QTextCursor all(editor.Editor()->document());
    all.select(QTextCursor::Document);
    all.insertText(QStringLiteral("[Colors]\nButtonBorder=not a colour\n"));
    EXPECT_TRUE(editor.SaveAction()->isEnabled());
    ASSERT_NO_THROW(editor.Save());
    EXPECT_FALSE(editor.SaveAction()->isEnabled());
    EXPECT_EQ(ReadFileBytes(fTest.ConfigFile(QStringLiteral("skin.ini"))),
              QByteArray("[Colors]\nButtonBorder=not a colour\n"));
    // The key the skin cannot read keeps its default; the open window re-skins.
    EXPECT_EQ(skins->GetEffectiveColorForMode(TColorConfig(scButtonBorder), smLight), 0xC0C0C0);
    EXPECT_TRUE(ProcessEventsUntil([&] { return other.LoadSkinCount == 2; }));
}

TEST_F(SkinEditorHelperWindowFormTest, SelectColorReplacesTheCaretLinesValue)
{
    TSkinEditorHelperWindowForm editor(nullptr, nullptr, &fTest.Instance());
    editor.Editor()->setPlainText(QStringLiteral("[Colors]\nButtonBorder=garbage\n"));
    editor.Editor()->document()->setModified(false);
    QTextCursor cursor(editor.Editor()->document()->findBlockByNumber(0));
    editor.Editor()->setTextCursor(cursor);
    EXPECT_FALSE(editor.SelectColorAction()->isEnabled());
    cursor = QTextCursor(editor.Editor()->document()->findBlockByNumber(1));
    editor.Editor()->setTextCursor(cursor);
    EXPECT_TRUE(editor.SelectColorAction()->isEnabled());

    TColorConfig seen;
    editor.EditColor = [&](TColorConfig& ioColor) {
        seen = ioColor;
        ioColor = TColorConfig(TColor(0x00FF00));
        return true;
    };
    editor.SelectColor();
    // Text that is no colour is offered as no colour.
    EXPECT_EQ(seen.ToString(), TColorConfig(clNone).ToString());
    EXPECT_EQ(editor.Editor()->document()->findBlockByNumber(1).text(), QStringLiteral("ButtonBorder=#00FF00"));
    EXPECT_TRUE(editor.Editor()->document()->isModified());

    // Hiding with changes asks, and a No keeps the file.
    QStringList asked;
    editor.AskSave = [&](const QString& iText) {
        asked.append(iText);
        return false;
    };
    editor.show();
    editor.hide();
    EXPECT_EQ(asked, QStringList{"Save changes to skin.ini?"});
    EXPECT_EQ(ReadFileBytes(fTest.ConfigFile(QStringLiteral("skin.ini"))), QByteArray("[Colors]\r\nButtonBorder=#0000FF\r\n"));
}

TEST_F(SkinEditorHelperWindowFormTest, HelperWindowsKeepTheirPositionUnderTheirClassAndNeedTheirTask)
{
    EXPECT_EQ(TBaseHelperWindowForm::GetUserTask(ClassOf<TSkinEditorHelperWindowForm>()), utSkinEditor);
    EXPECT_EQ(TBaseHelperWindowForm::GetUserTask(ClassOf<TRemoteControlConsoleForm>()), utNone);
    fTest.Instance().SetTasksAllowed(false);
    EXPECT_FALSE(TBaseHelperWindowForm::IsAvailable(ClassOf<TSkinEditorHelperWindowForm>(), &fTest.Instance()));
    EXPECT_TRUE(TBaseHelperWindowForm::IsAvailable(ClassOf<TRemoteControlConsoleForm>(), &fTest.Instance()));
    fTest.Instance().SetTasksAllowed(true);
    EXPECT_TRUE(TBaseHelperWindowForm::IsAvailable(ClassOf<TSkinEditorHelperWindowForm>(), &fTest.Instance()));

    {
        TRemoteControlConsoleForm console(nullptr, nullptr, &fTest.Instance());
        EXPECT_EQ(console.GetPreferencesSection(), QStringLiteral("RemoteControlConsole"));
        EXPECT_TRUE(console.windowFlags().testFlag(Qt::Window));
        console.show();
        console.move(123, 45);
        // Closing only hides it.
        console.close();
        EXPECT_FALSE(console.isVisible());
    }
    EXPECT_NE(fConfig->ReadString(QStringLiteral("position"), QStringLiteral("RemoteControlConsole"),
                                  QStringLiteral("Left"), QString()),
              QString());
}

TEST(RemoteControlConsoleFormTest, ALineShowsTheLongTimeWithoutZoneItsMillisecondsAndTheCommand)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const TDateTime time = TDateTime::Encode({2024, 3, 5, 14, 3, 7, 253});
    const QString line = TRemoteControlConsoleForm::FormatLine(time, QStringLiteral("CMD 4"));
    QLocale::setDefault(previous);
    EXPECT_EQ(line, QStringLiteral("2:03:07 PM.253: CMD 4"));
    EXPECT_EQ(TRemoteControlConsoleForm::FormatLine(time, QStringLiteral("A\r\nB")).section(QStringLiteral(": "), 1),
              QStringLiteral("A  B"));
}

} // namespace
