// The browser panel end to end on an X server of the test's own: files
// dragged from a folder pane into the playlist grid of a second program, a
// double click that inserts, and Rename, Refresh and Close of both host
// styles, driven by xdotool. Skipped where Xvfb or xdotool is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

using namespace X11DragTest;

// Runs each scenario against a separate panel process and checks it from outside. StartPanel
// launches the program with the test parameter as its style argument, Where asks it for a screen
// position through a text command, and ClickAt sends real pointer input there. The running
// programs and the folder of sample files come from the base class. Input reaches the panel
// asynchronously, so results are polled until cTimeout instead of being read once.
class BrowserPanelX11Test : public TX11DragTestBase, public testing::WithParamInterface<const char*>
{
protected:
    BrowserPanelX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/../PlaybackTreeViewDragProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool")},
                           {QStringLiteral("a9"), QStringLiteral("a10"), QStringLiteral("b")})
    {
    }

    TDragTestProgram& StartPanel()
    {
        fPrograms.push_back(std::make_unique<TDragTestProgram>(QStringLiteral(KESTROVA_TEST_BUILD_DIR
                                                                              "/BrowserPanelProgram"),
                                                               fDisplay, 0, QString::fromLatin1(GetParam()),
                                                               fFolder.path()));
        TDragTestProgram& program = *fPrograms.back();
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value; a panel that is not ready is recorded as a failure and the test goes on.
        EXPECT_TRUE(program.WaitReady());
        return program;
    }
    static QPoint Where(TDragTestProgram& iProgram, const QByteArray& iCommand)
    {
        const QString answer = iProgram.Ask(iCommand);
        EXPECT_TRUE(answer.startsWith(QLatin1String("AT "))) << answer.toStdString();
        // Drops the three characters of "AT " and parses the rest as the point.
        return ParsePoint(answer.mid(3));
    }
    static void ClickAt(const QPoint& iAt, const QString& iButton = QStringLiteral("1"), int iRepeat = 1)
    {
        XDoTool({QStringLiteral("mousemove"), QString::number(iAt.x()), QString::number(iAt.y())});
        // Gives the pointer time to arrive before the button goes down. With iRepeat 2 the two
        // clicks come 80 ms apart, close enough to count as a double click.
        QThread::msleep(150);
        XDoTool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(iRepeat), QStringLiteral("--delay"),
                 QStringLiteral("80"), iButton});
    }
    static QString WaitForAnswer(TDragTestProgram& iProgram, const QByteArray& iCommand, const QString& iExpected)
    {
        QDeadlineTimer deadline(cTimeout);
        QString answer = iProgram.Ask(iCommand);
        while (answer != iExpected && !deadline.hasExpired()) {
            QThread::msleep(100);
            answer = iProgram.Ask(iCommand);
        }
        // The last answer is returned even after a timeout, so the caller's EXPECT_EQ shows what
        // the panel really said.
        return answer;
    }
};

TEST_P(BrowserPanelX11Test, FilesDragIntoAnotherProgramsGridAndADoubleClickInserts)
{
    TDragTestProgram& panel = StartPanel();
    TDragTestProgram& grid = Start(420, QStringLiteral("x"));
    const TRows rows = panel.Rows();
    ASSERT_EQ(rows.Centres.size(), 3) << "a9.wav, a10.wav, b.wav";
    // Dropping at the end of the grid's rows is what puts the new item after "x" in the expected
    // list.
    Drag(rows.Centres[0], grid.Rows().End, grid);
    EXPECT_EQ(grid.WaitForItems({"x", "file"}), (QStringList{"x", "file"}));

    ClickAt(rows.Centres[1], QStringLiteral("1"), 2);
    EXPECT_EQ(WaitForAnswer(panel, "inserted", QStringLiteral("INSERTED 1:Auto")), QStringLiteral("INSERTED 1:Auto"));
}

TEST_P(BrowserPanelX11Test, RenameRefreshAndCloseWorkWithTheMouseAndKeyboard)
{
    TDragTestProgram& panel = StartPanel();
    ASSERT_EQ(panel.Rows().Centres.size(), 3);

    // The header's menu holds Rename; its box takes the new name.
    ClickAt(Where(panel, "header"), QStringLiteral("3"));
    // The popup menu must be open before the keys are sent, or they would go to the window behind
    // it.
    QThread::msleep(300);
    XDoTool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    // Typing starts only once the rename box has the focus; ctrl+a then selects the old name so
    // that "Songs" replaces it.
    ASSERT_TRUE(WaitForFocus(QStringLiteral("Rename browser")));
    XDoTool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    XDoTool({QStringLiteral("type"), QStringLiteral("Songs")});
    XDoTool({QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_EQ(WaitForAnswer(panel, "caption", QStringLiteral("CAPTION Songs")), QStringLiteral("CAPTION Songs"));

    QFile added(QDir(fFolder.path()).filePath(QStringLiteral("c.wav")));
    ASSERT_TRUE(added.open(QIODevice::WriteOnly));
    added.close();
    ClickAt(Where(panel, "button tbRefresh"));
    QDeadlineTimer deadline(cTimeout);
    // The panel starts with three rows, so a fourth shows that the added file has been picked up.
    while (panel.Rows().Centres.size() != 4 && !deadline.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(panel.Rows().Centres.size(), 4);

    ClickAt(Where(panel, "button tbClose"));
    EXPECT_EQ(WaitForAnswer(panel, "count", QStringLiteral("COUNT 0")), QStringLiteral("COUNT 0"));
}

INSTANTIATE_TEST_SUITE_P(BothStyles, BrowserPanelX11Test, testing::Values("tabs", "pane"),
                         [](const testing::TestParamInfo<const char*>& iInfo) {
                             // Compared as std::string, since == on two const char* would compare
                             // addresses.
                             return std::string(iInfo.param) == "tabs" ? std::string("Tabs")
                                                                       : std::string("NavigationPane");
                         });

} // namespace
