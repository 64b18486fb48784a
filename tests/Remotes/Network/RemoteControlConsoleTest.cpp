// The console window over a real command router and a TCP server remote:
// what arrives over the network shows in it, what is typed in it runs as a
// local source under the router's policy.

#include "GUI/Windows/RemoteControlConsoleForm.h"

#include "Remotes/Core/RemoteController.h"
#include "Remotes/Network/TCPServerRemote.h"
#include "Remotes/RemoteTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Feeds a console form through netcat, typed text and key or mouse events, then compares its lines
// with the commands that should have got through. The fixture registers a controller on the test
// instance before a test body builds its console, so the form and the remotes share that one
// controller. Lines arrive asynchronously: each test pumps the event loop with ProcessUntil until
// a condition on the lines holds, and only then compares. ProcessUntil gives up after 20 seconds
// and returns false, which the callers turn into a fatal failure instead of a hang.
bool ProcessUntil(const std::function<bool()>& iDone)
{
    QDeadlineTimer deadline(20000);
    while (!iDone()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class RemoteControlConsoleTest : public TRemoteTest
{
protected:
    RemoteControlConsoleTest()
    {
        // QTemporaryDir::path() ends without a slash, so one is added.
        fInstance.SetRootFolder(fRoot.path() + u'/');
        fController = MakeInstanceObject<TRemoteController>(&fInstance);
        fInstance.SetRemoteController(fController.Get());
    }
    ~RemoteControlConsoleTest() override
    {
        // The controller is taken off the instance before the fixture drops its own reference, the
        // reverse of the order in the constructor.
        fInstance.SetRemoteController(nullptr);
        fController.Reset();
    }

    // The command texts of the console's lines ("time: text").
    static QStringList Commands(const TRemoteControlConsoleForm& iConsole)
    {
        QStringList result;
        // Section 1 runs to the end of the line, so a text that itself contains ": " stays whole:
        // "12:00:00: A: B" gives "A: B". The colons inside the time do not split because no space
        // follows them.
        for (const QString& line : iConsole.Lines())
            result.append(line.section(QStringLiteral(": "), 1));
        return result;
    }

    // Declared before the controller and so destroyed after it: the folder exists as long as the
    // fixture holds its reference.
    QTemporaryDir fRoot;
    TRef<TRemoteController> fController;
};

TEST_F(RemoteControlConsoleTest, KeepsExactlyTheLastFiftyCommandsSentWithNetcat)
{
    TRemoteControlConsoleForm console(nullptr, nullptr, &fInstance);
    const TRef<TTCPServerRemote> server = MakeInstanceObject<TTCPServerRemote>(&fInstance);
    // Port 0 lets the system pick a free port; ListeningPort() tells which one once the server is
    // active.
    server->SetField(QStringLiteral("Port"), 0);
    fController->Add(static_cast<IRemote*>(server.Get()));
    server->SetActive(true);
    ASSERT_NE(server->ListeningPort(), 0);

    QByteArray lines;
    for (int i = 1; i <= 60; ++i)
        lines += "CONSOLETEST " + QByteArray::number(i) + "\n";
    const TProcessResult nc = RunExternal(QStringLiteral("nc"),
                                          {QStringLiteral("-N"), QStringLiteral("127.0.0.1"),
                                           QString::number(server->ListeningPort())},
                                          lines);
    ASSERT_EQ(nc.ExitCode, 0) << nc.Errors.toStdString();
    // value(49) gives an empty string while there are fewer than 50 lines, so the index needs no
    // check. The wait also fails if too many lines are kept: with all 60, index 49 would hold
    // "CONSOLETEST 50".
    ASSERT_TRUE(ProcessUntil([&] { return Commands(console).value(49) == QStringLiteral("CONSOLETEST 60"); }))
        << Commands(console).join(u'|').toStdString();
    QStringList expected;
    // 60 sent less 50 kept means the first ten are gone, so the list starts at 11.
    for (int i = 11; i <= 60; ++i)
        expected.append(QStringLiteral("CONSOLETEST %1").arg(i));
    EXPECT_EQ(Commands(console), expected);
    server->SetActive(false);
}

TEST_F(RemoteControlConsoleTest, TypedCommandsAreLoggedAndRunUnderThePolicy)
{
    TRemoteControlConsoleForm console(nullptr, nullptr, &fInstance);
    // The spaces around the text are deliberate: the line and the log entry are expected without
    // them.
    console.CommandBox()->setCurrentText(QStringLiteral("  PLAYLIST 1 NEXT "));
    console.ExecuteClicked();
    ASSERT_TRUE(ProcessUntil([&] { return Commands(console) == QStringList{"PLAYLIST 1 NEXT"}; }));

    // A script outside the allowed folders is refused, not run.
    console.CommandBox()->setCurrentText(QStringLiteral("RUNSCRIPT /etc/passwd"));
    console.ExecuteClicked();
    // This permitted command follows the refused one as a marker. Had RUNSCRIPT been delivered, it
    // would stand among the lines and the comparison below would fail.
    console.CommandBox()->setCurrentText(QStringLiteral("PLAYLIST 1 PREVIOUS"));
    console.ExecuteClicked();
    ASSERT_TRUE(ProcessUntil([&] { return Commands(console).size() == 2; }));
    EXPECT_EQ(Commands(console), (QStringList{"PLAYLIST 1 NEXT", "PLAYLIST 1 PREVIOUS"}));
    const QStringList log = LogTexts();
    // The log holds both typed texts: a command is logged as typed even when the policy then
    // refuses it.
    EXPECT_TRUE(log.contains(QStringLiteral("Remote Control Console: PLAYLIST 1 NEXT")));
    EXPECT_TRUE(log.contains(QStringLiteral("Remote Control Console: RUNSCRIPT /etc/passwd")));
    EXPECT_TRUE(log.contains(QStringLiteral("Remote Control Console: command \"RUNSCRIPT /etc/passwd\" refused: "
                                            "/etc/passwd is not a file inside the allowed folders")))
        << log.join(u'\n').toStdString();
}

// Enter in the command box runs the command once, as a click on Execute
// does: the button is no default button of the window that Enter would
// press as well.
TEST_F(RemoteControlConsoleTest, EnterAndExecuteEachRunTheCommandOnce)
{
    TRemoteControlConsoleForm console(nullptr, nullptr, &fInstance);
    console.show();
    ASSERT_TRUE(ProcessUntil([&] { return console.isVisible(); }));
    QLineEdit* edit = console.CommandBox()->lineEdit();
    edit->setFocus();
    // Without a name, findChild returns a push button of the window, which the test takes to be
    // Execute.
    QPushButton* execute = console.findChild<QPushButton*>();
    ASSERT_NE(execute, nullptr);
    struct TWay
    {
        const char* Name;
        std::function<void()> Send;
    };
    const TWay ways[] = {
        {"Return", [&] { QTest::keyClick(edit, Qt::Key_Return); }},
        {"Enter of the keypad", [&] { QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"a click on Execute", [&] { QTest::mouseClick(execute, Qt::LeftButton); }},
    };
    QStringList expected;
    int number = 0;
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        const QString command = QStringLiteral("CONSOLETEST %1").arg(++number);
        console.CommandBox()->setCurrentText(command);
        way.Send();
        // The router delivers in order: a second run of the command would
        // come before the marker.
        const QString marker = command + QStringLiteral(" DONE");
        // The marker goes straight to the controller and not through the window, so it adds one
        // line whatever the key or button did.
        fController->ExecuteCommand(marker);
        // The expected list grows by two for each way and is never reset, since the console keeps
        // its earlier lines: after the first way it is "CONSOLETEST 1", "CONSOLETEST 1 DONE",
        // after the third it has six entries.
        expected << command << marker;
        ASSERT_TRUE(ProcessUntil([&] { return Commands(console).contains(marker); }))
            << Commands(console).join(u'|').toStdString();
        EXPECT_EQ(Commands(console).join(u'|').toStdString(), expected.join(u'|').toStdString());
    }
}

} // namespace
