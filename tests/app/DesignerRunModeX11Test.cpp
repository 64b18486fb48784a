// The "designer" run mode as a user starts it, on a test X server: the
// program itself (kestrova -mode designer), driven with xdotool and nc; the
// saved layout.ini is read by Python's configparser. (The close question
// with Cancel is driven on the designer's own test window,
// tests/GUI/Layout/LayoutDesignerX11Test.cpp, and on the window itself in
// tests/GUI/MainWindow/LayoutMainFormTest.cpp.)

#include "Foundation/FileTools.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"
#include "Support/ExternalProcess.h"
#include "Support/FreePort.h"

#include <QDir>
#include <QFileInfo>
#include <QMargins>
#include <QRect>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace X11DragTest;

namespace {

// Runs xdotool to its end and records a bad exit code as a non-fatal failure, so the test goes on
// and the later window checks show what the missed input led to.
void XDoTool(const QStringList& iArgs)
{
    const TProcessResult result = RunExternal(QStringLiteral("xdotool"), iArgs);
    EXPECT_EQ(result.ExitCode, 0) << result.Errors.constData();
}

// Each test gets its own X server, configuration folder and program, because gtest builds a new
// fixture object per test. SetUp prepares the display and remote.ini; a test then writes
// layout.ini if it needs one, calls StartProgram, and must fill fDesigner before it uses
// FocusDesigner or SaveLayout.
class DesignerRunModeX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
#ifndef KESTROVA_X11_WINDOW_TOOL
        GTEST_SKIP() << "the window tool needs libxcb";
#else
        // A skip here leaves fServer unstarted. TearDown still runs after a skipped SetUp and
        // relies on that to leave DISPLAY alone.
        for (const char* tool : {"Xvfb", "xdotool", "nc", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        fOldDisplay = qgetenv("DISPLAY");
        // The tools started from this process inherit its environment, so DISPLAY has to name the
        // test server before the first xdotool call.
        qputenv("DISPLAY", fDisplay.toLatin1());
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config")));
        // The port goes into remote.ini before the program starts, and SendCommand later connects
        // to the same number.
        fPort = FreePort();
        WriteFileBytes(ConfigFile(QStringLiteral("remote.ini")),
                       QStringLiteral("[Remote0]\r\nType=TCPServer\r\nBindIP=127.0.0.1\r\nPort=%1\r\n").arg(fPort).toUtf8());
#endif
    }
    void TearDown() override
    {
        // The clients go before the server: window manager, then program, then Xvfb. Ending the
        // server first would cut the program's X connection in the middle of its shutdown.
        if (fWindowManager.state() != QProcess::NotRunning) {
            fWindowManager.kill();
            fWindowManager.waitForFinished();
        }
        // The state check also protects the signal: processId() is 0 for a process that is not
        // running, and kill(0, SIGTERM) would hit the test's own process group.
        if (fProgram.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
            if (!fProgram.waitForFinished(15000)) {
                fProgram.kill();
                fProgram.waitForFinished();
            }
        }
        if (fServer.state() == QProcess::NotRunning)
            return;
        qputenv("DISPLAY", fOldDisplay);
        fServer.terminate();
        fServer.waitForFinished();
    }

    QString ConfigFile(const QString& iName) const { return fRoot.filePath(QStringLiteral("config/") + iName); }

#ifdef KESTROVA_X11_WINDOW_TOOL
    static QString Tool(const QStringList& iArgs)
    {
        // The exit code is not looked at here; callers judge the text, as OuterGeometry does by
        // counting its numbers.
        return QString::fromUtf8(RunExternal(QStringLiteral(KESTROVA_X11_WINDOW_TOOL), iArgs).Output).trimmed();
    }
    // Openbox on the test server: it frames and places the windows.
    bool StartWindowManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        const QString error = RunModeX11::StartWindowManager(fWindowManager, fDisplay);
        // Callers skip on false, but a recorded failure outweighs a skip in gtest. A missing
        // openbox therefore skips the test, while one that does not start fails it.
        if (!error.isEmpty())
            ADD_FAILURE() << error.toStdString();
        return error.isEmpty();
    }
    // The window with the window manager's frame, on the screen; empty
    // until the frame is there.
    static QRect OuterGeometry(const QString& iWindow)
    {
        const QStringList client = Tool({QStringLiteral("geometry"), iWindow}).split(u' ', Qt::SkipEmptyParts);
        const QStringList frame = Tool({QStringLiteral("extents"), iWindow}).split(u' ', Qt::SkipEmptyParts);
        // The extents come as left, right, top, bottom, while QMargins takes left, top, right,
        // bottom, hence the indexes 0, 2, 1, 3. A client of "10 30 300 200" with extents "1 1 20
        // 5" gives x 9, y 10, width 302, height 225. Any other number of values gives a null
        // rectangle, on which callers can poll.
        if (client.size() != 4 || frame.size() != 4)
            return {};
        return QRect(client[0].toInt(), client[1].toInt(), client[2].toInt(), client[3].toInt())
            .marginsAdded(QMargins(frame[0].toInt(), frame[2].toInt(), frame[1].toInt(), frame[3].toInt()));
    }
#endif

    bool StartProgram(const QString& iMode)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Older configurations of the machine's user would be offered for migration first.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), fRoot.filePath(QStringLiteral("xdg-data")));
        fProgram.setProcessEnvironment(environment);
        fProgram.setProcessChannelMode(QProcess::MergedChannels);
        fProgram.start(QStringLiteral(KESTROVA_EXECUTABLE),
                       {QStringLiteral("-mode"), iMode, QStringLiteral("-rootfolder"), fRoot.path()});
        if (!fProgram.waitForStarted(10000))
            return false;
        QDeadlineTimer deadline(cTimeout);
        // The text awaited is the end of the start-up line that the tests check later. Output is
        // collected in fOutput, so a line split over two reads is still found. Text left from an
        // earlier start would end this loop at once, so fOutput must be cleared before a restart.
        while (!fOutput.contains(QStringLiteral("playlists)"))) {
            if (deadline.hasExpired() || fProgram.state() == QProcess::NotRunning)
                return false;
            fProgram.waitForReadyRead(100);
            fOutput += QString::fromUtf8(fProgram.readAll());
        }
        return true;
    }

    // The first visible window whose name matches iPattern; empty when none.
    static QString FindWindow(const QString& iPattern, int iTimeout = cTimeout)
    {
        // A timeout of 0 still makes one search, which turns the method into a plain "is it there
        // now" check for the loops that wait for a message box to go.
        QDeadlineTimer deadline(iTimeout);
        for (;;) {
            const QString found = XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), iPattern})
                                      .section(u'\n', 0, 0);
            if (!found.isEmpty() || deadline.hasExpired())
                return found;
            QThread::msleep(100);
        }
    }
    void FocusDesigner()
    {
        XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), fDesigner});
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(WaitForFocus(QStringLiteral("Layout Designer")));
    }
    // "Save layout" and Yes.
    void SaveLayout()
    {
        FocusDesigner();
        XDoTool({QStringLiteral("key"), QStringLiteral("alt+s")});
        ASSERT_TRUE(AnswerQuestion(QStringLiteral("Return")));
        // The question box must be gone before the next keys are sent, or they would reach the box
        // and not the designer. Running out of time here is no failure in itself.
        QDeadlineTimer deadline(cTimeout);
        while (!FindWindow(QStringLiteral("^Kestrova$"), 0).isEmpty() && !deadline.hasExpired())
            QThread::msleep(100);
    }
    // Left, Top, Width, Height of the section as configparser reads them.
    QString ReadWithConfigParser(const QString& iSection) const
    {
        // Section names are case-sensitive in configparser, and int() refuses anything that is no
        // integer. A missing file or section raises an error in the script, which becomes an empty
        // string here. utf-8-sig reads the file with or without a byte order mark.
        const TProcessResult result = RunExternal(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser,sys\n"
                            "c = configparser.ConfigParser()\n"
                            "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                            "s = c[sys.argv[2]]\n"
                            "print(int(s['Left']), int(s['Top']), int(s['Width']), int(s['Height']))\n"),
             ConfigFile(QStringLiteral("layout.ini")), iSection});
        return result.ExitCode == 0 ? QString::fromUtf8(result.Output).trimmed() : QString();
    }
    void SendCommand(const QString& iCommand)
    {
        // With -N, nc closes its sending side at the end of the input, so it does not hold the
        // connection open after the one command line.
        const TProcessResult nc = RunExternal(QStringLiteral("nc"), {QStringLiteral("-N"), QStringLiteral("127.0.0.1"),
                                                                     QString::number(fPort)},
                                              (iCommand + u'\n').toUtf8());
        EXPECT_EQ(nc.ExitCode, 0) << nc.Errors.toStdString();
    }

    // Declared first and so destroyed last, after the QProcess members that may use the folder.
    QTemporaryDir fRoot;
    QProcess fServer;
    QProcess fWindowManager;
    QProcess fProgram;
    QString fOutput;
    QString fDisplay;
    QByteArray fOldDisplay;
    quint16 fPort = 0;
    QString fDesigner;
};

TEST_F(DesignerRunModeX11Test, TheDesignerMovesSavesAndDropsTheLayout)
{
    WriteFileBytes(ConfigFile(QStringLiteral("layout.ini")),
                   "[Playlist0]\r\nLeft=0\r\nTop=40\r\nWidth=500\r\nHeight=250\r\n"
                   "[Player0_0]\r\nLeft=100\r\nTop=300\r\nWidth=250\r\nHeight=120\r\n");
    ASSERT_TRUE(StartProgram(QStringLiteral("designer"))) << fOutput.toStdString();
    const QString main = FindWindow(QStringLiteral("Kestrova .* - "));
    fDesigner = FindWindow(QStringLiteral("^Layout Designer$"));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_FALSE(fDesigner.isEmpty());
    const QPoint origin = WindowOrigin(main);
    // The designer beside the panels it lays out.
    XDoTool({QStringLiteral("windowmove"), QStringLiteral("--sync"), fDesigner, QStringLiteral("900"), QStringLiteral("0")});

    // Commands by name: the lower-case name is no control.
    SendCommand(QStringLiteral("LAYOUT MOVE playlist0 30 40"));
    SendCommand(QStringLiteral("LAYOUT MOVE Playlist0 10 20"));

    // Node 4 of the first player panel, 50 pixels down and right.
    const QPoint node4 = origin + QPoint(350, 420);
    // Node 4 is the lower right corner: 100 + 250 = 350 and 300 + 120 = 420, relative to the main
    // window. Dragging it by 50 each way turns 250x120 into 300x170 and leaves Left and Top alone.
    DragWithMouse(node4, node4 + QPoint(50, 50));

    // A width that is no integer changes nothing.
    FocusDesigner();
    XDoTool({QStringLiteral("key"), QStringLiteral("alt+w")});
    XDoTool({QStringLiteral("type"), QStringLiteral("12x")});
    XDoTool({QStringLiteral("key"), QStringLiteral("Return")});

    // The commands went their way while the mouse worked; saved until they show.
    QDeadlineTimer moved(cTimeout);
    // Remote commands and mouse input reach the program on separate ways, so the first save may
    // come before the move. Each pass saves again and reads the file; after the timeout the checks
    // below report what was last stored.
    do {
        SaveLayout();
    } while (ReadWithConfigParser(QStringLiteral("Playlist0")) != QLatin1String("10 20 500 250") && !moved.hasExpired());
    EXPECT_EQ(ReadWithConfigParser(QStringLiteral("Playlist0")), QStringLiteral("10 20 500 250"));
    EXPECT_EQ(ReadWithConfigParser(QStringLiteral("Player0_0")), QStringLiteral("100 300 300 170"));

    // "Automatic layout": Yes, then the message; layout.ini is gone.
    FocusDesigner();
    XDoTool({QStringLiteral("key"), QStringLiteral("alt+a")});
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("alt+y")));
    QDeadlineTimer deleted(cTimeout);
    while (QFileInfo::exists(ConfigFile(QStringLiteral("layout.ini"))) && !deleted.hasExpired())
        QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(ConfigFile(QStringLiteral("layout.ini"))));
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("Return")));
    QDeadlineTimer dismissed(cTimeout);
    while (!FindWindow(QStringLiteral("^Kestrova$"), 0).isEmpty() && !dismissed.hasExpired())
        QThread::msleep(100);
    EXPECT_NE(fOutput.indexOf(QStringLiteral("(on-air window, layout designer, 1 playlists)")), -1) << fOutput.toStdString();

    // The next start is automatic.
    ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
    // The same QProcess is started again below, which Qt allows only once the first run has ended.
    ASSERT_TRUE(fProgram.waitForFinished(60000));
    fOutput.clear();
    ASSERT_TRUE(StartProgram(QStringLiteral("playout"))) << fOutput.toStdString();
    EXPECT_NE(fOutput.indexOf(QStringLiteral("(on-air window, automatic layout, ")), -1) << fOutput.toStdString();
}

#ifdef KESTROVA_X11_WINDOW_TOOL
// "-mode designer" without a layout file, on a desktop with a window
// manager: the designer opens on the layout the window had (the
// automatic one: no control on top of another, each inside the window)
// and its window, title bar and all, lies on the screen.
TEST_F(DesignerRunModeX11Test, WithoutALayoutTheDesignerOpensOnTheWindowsLayoutInsideTheScreen)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "openbox is needed";
    ASSERT_TRUE(StartProgram(QStringLiteral("designer"))) << fOutput.toStdString();
    const QString main = FindWindow(QStringLiteral("Kestrova .* - "));
    fDesigner = FindWindow(QStringLiteral("^Layout Designer$"));
    ASSERT_FALSE(main.isEmpty());
    ASSERT_FALSE(fDesigner.isEmpty());
    const QRect screen(0, 0, 1024, 768);
    QRect designer;
    QDeadlineTimer framed(cTimeout);
    // The window manager adds its frame some time after the window appears. If it never does, the
    // null rectangle fails the check below, as QRect::contains is false for it.
    while ((designer = OuterGeometry(fDesigner)).isEmpty() && !framed.hasExpired())
        QThread::msleep(100);
    EXPECT_TRUE(screen.contains(designer)) << designer.x() << "," << designer.y() << " " << designer.width() << "x"
                                           << designer.height();
    const QRect window = OuterGeometry(main);
    EXPECT_TRUE(screen.contains(window)) << window.x() << "," << window.y();

    SaveLayout();
    QDeadlineTimer saved(cTimeout);
    while (!QFileInfo::exists(ConfigFile(QStringLiteral("layout.ini"))) && !saved.hasExpired())
        QThread::msleep(100);
    const QStringList names{QStringLiteral("Toolbar"), QStringLiteral("Playlist0"), QStringLiteral("Player0_0"),
                            QStringLiteral("Player0_1"), QStringLiteral("Cartwall")};
    QList<QRect> rects;
    for (const QString& name : names) {
        const QStringList values = ReadWithConfigParser(name).split(u' ', Qt::SkipEmptyParts);
        ASSERT_EQ(values.size(), 4) << name.toStdString();
        rects.append(QRect(values[0].toInt(), values[1].toInt(), values[2].toInt(), values[3].toInt()));
        const QRect& rect = rects.last();
        EXPECT_GE(rect.left(), 0) << name.toStdString();
        EXPECT_GE(rect.top(), 0) << name.toStdString();
        // right() is left + width - 1, so a panel at 0 with width 500 ends at 499.
        EXPECT_LE(rect.right(), window.width()) << name.toStdString();
        EXPECT_LE(rect.bottom(), window.height()) << name.toStdString();
    }
    // Each pair is compared once, ten pairs for five names. Panels that only touch, such as 0 to
    // 499 and 500 onward, do not intersect.
    for (int a = 0; a < rects.size(); ++a)
        for (int b = a + 1; b < rects.size(); ++b)
            EXPECT_FALSE(rects[a].intersects(rects[b])) << names[a].toStdString() << " and " << names[b].toStdString();
}
#endif

} // namespace
