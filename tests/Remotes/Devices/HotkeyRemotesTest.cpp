/*
 * Checks shortcut codes, the local and the system-wide hotkey remote, and their configuration form
 * by pressing keys and comparing the commands that arrive. A remote is built from numbered
 * KeyN/ActionN lines and then turned on, after which keys come from QTest or, for the system-wide
 * remote, from xdotool on a private X server. Commands arrive with a delay, so the fixture's two
 * waiting helpers pump Qt events, one until a given count is reached and one for a fixed time to
 * show that nothing follows.
 */
#include "Remotes/Devices/HotkeyRemotes.h"

#include "Remotes/Forms/HotkeyRemoteConfigForm.h"

#include "Classes/Config/ConfigStringList.h"
#include "Remotes/RemoteTestSupport.h"
#include "Support/XvfbServer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

namespace {

// A shortcut is one number: modifier bits joined with a key code. The configuration holds it in
// decimal, so this one is Key0=16496, which is 0x4000 + 0x70, and the 116 used below is 0x74.
constexpr int cCtrlF1 = scCtrl | 0x70;
constexpr int cF5 = 0x74;

class HotkeyRemotesTest : public TRemoteTest
{
protected:
    // The configuration is set while the remote is still off; the caller turns it on.
    template <class T>
    TRef<T> MakeConfigured(const QStringList& iConfig)
    {
        TRef<T> remote = Make<T>();
        remote->SetConfig(MakeRef<TConfigStringList>(iConfig).Get());
        return remote;
    }

    // The commands once iCount have come (10 s at most), and a moment for more.
    QStringList CommandsAfter(qsizetype iCount)
    {
        // Events are pumped on the test's own thread because a remote may handle its messages
        // there, and a plain sleep would hold them back. Running out of time is no failure here;
        // the caller's comparison reports what is missing.
        for (int i = 0; i < 1000 && Commands().size() < iCount; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        QThread::msleep(50);
        return Commands();
    }
    // For checks that nothing more comes.
    QStringList CommandsAfterAWhile()
    {
        // Spends the full 300 ms, since there is no event to wait for when nothing should come.
        for (int i = 0; i < 30; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
        return Commands();
    }
};

TEST_F(HotkeyRemotesTest, ShortCutCodesHaveTheirUsualNames)
{
    EXPECT_EQ(ShortCutToText(cCtrlF1), QStringLiteral("Ctrl+F1"));
    EXPECT_EQ(ShortCutToText(scShift | scAlt | 'A'), QStringLiteral("Shift+Alt+A"));
    EXPECT_EQ(ShortCutToText(0x60 + 7), QStringLiteral("Num 7"));
    EXPECT_EQ(ShortCutToText(0), QString());
    EXPECT_EQ(ShortCutFromQtKey(Qt::Key_F1, Qt::ControlModifier), cCtrlF1);
    // The keypad modifier picks the numpad code 0x67, the one shown as "Num 7" above.
    EXPECT_EQ(ShortCutFromQtKey(Qt::Key_7, Qt::KeypadModifier), 0x67);
    // A modifier pressed alone is not yet a shortcut and gives 0.
    EXPECT_EQ(ShortCutFromQtKey(Qt::Key_Control, Qt::ControlModifier), 0);
    // The key symbol leaves out the modifiers: Ctrl+F1 gives plain F1. Letters become the
    // lower-case symbol.
    EXPECT_EQ(ShortCutToKeySym(cCtrlF1), 0xFFBEu);
    EXPECT_EQ(ShortCutToKeySym('Q'), quint32('q'));
}

TEST_F(HotkeyRemotesTest, TheConfigurationStopsAtTheFirstMissingKey)
{
    // Key1 is absent, so reading ends after entry 0 and the complete Key2 pair is not taken.
    const TRef<THotkeyRemote> remote =
        MakeConfigured<THotkeyRemote>({"Key0=16496", "Action0=ON AIR", "Key2=116", "Action2=OFF AIR"});
    const TRef<IStrings> shortcuts = remote->GetShortcuts();
    ASSERT_EQ(shortcuts->GetCount(), 1);
    EXPECT_EQ(shortcuts->GetItem(0), QStringLiteral("ON AIR"));
    EXPECT_EQ(shortcuts->GetData(0), cCtrlF1);

    const TRef<THotkeyRemote> copy = MakeConfigured<THotkeyRemote>({});
    // A round trip: the configuration one remote writes must give another the same shortcut.
    copy->SetConfig(remote->GetConfig().Get());
    EXPECT_EQ(copy->GetShortcuts()->GetData(0), cCtrlF1);
    // Keys are read as numbers, so a key's name in their place raises an error.
    EXPECT_THROW(copy->SetConfig(MakeRef<TConfigStringList>(QStringList{"Key0=F1"}).Get()), EConvertError);
}

TEST_F(HotkeyRemotesTest, TheLocalRemoteTakesTheKeysBeforeTheFocusedControl)
{
    // Entries 0 and 1 share Ctrl+F1, so one press must run both, in the order of the
    // configuration.
    const TRef<THotkeyRemote> remote = MakeConfigured<THotkeyRemote>(
        {"Key0=16496", "Action0=FIRST", "Key1=16496", "Action1=SECOND", "Key2=116", "Action2=F5 PRESSED"});
    remote->SetActive(true);
    QCoreApplication::processEvents();
    QLineEdit edit;
    edit.show();
    QTest::keyClick(&edit, Qt::Key_F1, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_F5);
    // Keys without a binding must still reach the edit field, whose text is compared below.
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    EXPECT_EQ(CommandsAfter(3), (QStringList{"FIRST", "SECOND", "F5 PRESSED"}));
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));

    // A second remote takes the hook; turning the first off leaves it.
    const TRef<THotkeyRemote> other = MakeConfigured<THotkeyRemote>({"Key0=116", "Action0=OTHER"});
    other->SetActive(true);
    remote->SetActive(false);
    QTest::keyClick(&edit, Qt::Key_F5);
    // Three commands came before, so the fourth must be the only result of this F5. The final
    // count of 4 also shows that it ran once.
    EXPECT_EQ(CommandsAfter(4).last(), QStringLiteral("OTHER"));
    other->SetActive(false);
    QTest::keyClick(&edit, Qt::Key_F5);
    EXPECT_EQ(CommandsAfterAWhile().size(), 4);
}

TEST_F(HotkeyRemotesTest, TheFormAddsAShortcutOnceAndSavesTheRowsInOrder)
{
    const TRef<THotkeyRemote> remote =
        MakeConfigured<THotkeyRemote>({"Key0=16496", "Action0=ON AIR", "Key1=116", "Action1=OFF AIR"});
    TBaseHotkeyRemoteConfigForm form(nullptr, nullptr, &fInstance);
    form.Load(remote.Get());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Hotkey Configuration"));
    ASSERT_EQ(form.Keys()->rowCount(), 2);
    EXPECT_EQ(form.Keys()->item(0, 0)->text(), QStringLiteral("Ctrl+F1"));
    EXPECT_EQ(form.RowCommand(1), QStringLiteral("OFF AIR"));

    // Ctrl+F1 is already in row 0, so adding it selects that row instead of making a second one.
    form.HotkeyEdit()->setKeySequence(QKeySequence(Qt::ControlModifier | Qt::Key_F1));
    form.AddHotkey();
    EXPECT_EQ(form.Keys()->rowCount(), 2);
    EXPECT_EQ(form.Keys()->currentRow(), 0);
    form.HotkeyEdit()->setKeySequence(QKeySequence(Qt::ShiftModifier | Qt::Key_A));
    form.AddHotkey();
    ASSERT_EQ(form.Keys()->rowCount(), 3);
    EXPECT_EQ(form.Keys()->item(2, 0)->text(), QStringLiteral("Shift+A"));
    // Column 1 of a row holds a combo box with the command, column 0 the shortcut's text.
    qobject_cast<QComboBox*>(form.Keys()->cellWidget(2, 1))->setCurrentText(QStringLiteral("PLAYLIST 1 NEXT"));
    // Removing the F5 row moves Shift+A from row 2 to row 1, and saving must number the entries by
    // their new rows.
    form.Keys()->selectRow(1);
    form.DeleteSelected();
    form.Save(remote.Get());

    const TRef<IStrings> shortcuts = remote->GetShortcuts();
    ASSERT_EQ(shortcuts->GetCount(), 2);
    EXPECT_EQ(shortcuts->GetItem(1), QStringLiteral("PLAYLIST 1 NEXT"));
    EXPECT_EQ(shortcuts->GetData(1), scShift | 'A');
}

TEST_F(HotkeyRemotesTest, TheSystemWideRemoteHandlesItsMessagesOnTheGUIThread)
{
    // The two remotes differ in their message queue: this one must ask for mqtVCL, while the local
    // one keeps the default.
    EXPECT_EQ(TInstanceObject::GetClassConfig(ClassOf<TSystemHotkeyRemote>()).MessageQueueType(), mqtVCL);
    EXPECT_EQ(TInstanceObject::GetClassConfig(ClassOf<THotkeyRemote>()).MessageQueueType(), mqtDefault);
}

// An X server of the test's own, with xdotool typing on it.
class SystemHotkeyRemoteTest : public HotkeyRemotesTest
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "Xvfb and xdotool are needed";
        const QString display = StartXvfb(fServer);
        ASSERT_FALSE(display.isEmpty()) << fServer.readAllStandardError().constData();
        // Kept so that TearDown can put it back; the environment belongs to the whole test
        // process.
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", display.toLatin1());
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too. No server was started then and DISPLAY was not
        // touched, so there is nothing to undo.
        if (fServer.state() == QProcess::NotRunning)
            return;
        qputenv("DISPLAY", fOldDisplay);
        fServer.terminate();
        fServer.waitForFinished();
    }

    static void Type(const QString& iKeys)
    {
        const TProcessResult result = RunExternal(QStringLiteral("xdotool"), {QStringLiteral("key"), iKeys});
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.constData();
    }

    QProcess fServer;
    QByteArray fOldDisplay;
};

TEST_F(SystemHotkeyRemoteTest, ARealKeyPressRunsTheBoundCommands)
{
    // Entries 0 and 2 share Ctrl+F1 with F5 between them. Both commands of the first press must
    // come before that of F5, and F6 is bound to nothing.
    const TRef<TSystemHotkeyRemote> remote = MakeConfigured<TSystemHotkeyRemote>(
        {"Key0=16496", "Action0=PLAYLIST 1 NEXT", "Key1=116", "Action1=CARTWALL 1 START", "Key2=16496",
         "Action2=ON AIR"});
    remote->SetActive(true);
    ASSERT_TRUE(remote->GetActive()) << LogTexts().join(u'\n').toStdString();
    Type(QStringLiteral("ctrl+F1"));
    Type(QStringLiteral("F5"));
    Type(QStringLiteral("F6"));
    EXPECT_EQ(CommandsAfter(3), (QStringList{"PLAYLIST 1 NEXT", "ON AIR", "CARTWALL 1 START"}));

    remote->SetActive(false);
    Type(QStringLiteral("F5"));
    // Still the three commands from before: once off, the remote no longer reacts to F5.
    EXPECT_EQ(CommandsAfterAWhile().size(), 3);
}

} // namespace
