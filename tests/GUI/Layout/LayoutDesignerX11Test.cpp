// The layout designer on a real X server: the mouse drags a player panel's
// handle, the keyboard types into the designer and presses its buttons, and
// the saved layout.ini is read by Python's configparser.

#include "Foundation/FileTools.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace X11DragTest;

// Asks the window to close as a window manager's close button would
// (WM_DELETE_WINDOW); defined at the end, away from Xlib's macros.
bool SendDeleteWindow(const QByteArray& iDisplay, unsigned long iWindow);

namespace {

class LayoutDesignerX11Test : public TX11DragTestBase
{
protected:
    LayoutDesignerX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/LayoutDesignerProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("python3")}, {})
    {
    }

    QString ConfigFile(const QString& iName) const { return fFolder.path() + QStringLiteral("/config/") + iName; }

    // The first visible window of exactly that name; empty when none.
    static QString FindWindow(const QString& iName)
    {
        return XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                              QStringLiteral("^%1$").arg(iName)})
            .section(u'\n', 0, 0);
    }
    // Width and height of the section as configparser reads them; empty
    // when it cannot.
    QString ReadWithConfigParser(const QString& iSection) const
    {
        const TProcessResult result = RunExternal(
            QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser,sys\n"
                            "c = configparser.ConfigParser()\n"
                            "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                            "s = c[sys.argv[2]]\n"
                            "print(int(s['Width']), int(s['Height']), s['Detached'])\n"),
             ConfigFile(QStringLiteral("layout.ini")), iSection});
        return result.ExitCode == 0 ? QString::fromUtf8(result.Output).trimmed() : QString();
    }
    bool WaitForFile(const QString& iPath, bool iExists) const
    {
        QDeadlineTimer deadline(cTimeout);
        while (QFileInfo::exists(iPath) != iExists && !deadline.hasExpired())
            QThread::msleep(100);
        return QFileInfo::exists(iPath) == iExists;
    }
};

TEST_F(LayoutDesignerX11Test, DragTypeSaveCloseAndDropTheLayout)
{
    ASSERT_TRUE(QDir(fFolder.path()).mkpath(QStringLiteral("config")));
    WriteFileBytes(ConfigFile(QStringLiteral("layout.ini")),
                   "[Playlist0]\r\nLeft=0\r\nTop=0\r\nWidth=300\r\nHeight=150\r\n"
                   "[Player0_0]\r\nLeft=100\r\nTop=200\r\nWidth=200\r\nHeight=100\r\n");
    Start(0, QStringLiteral("-"));
    const QString host = FindWindow(QStringLiteral("Layout Host"));
    const QString designer = FindWindow(QStringLiteral("Layout Designer"));
    ASSERT_FALSE(host.isEmpty());
    ASSERT_FALSE(designer.isEmpty());
    const QPoint origin = WindowOrigin(host);

    // Node 4, the bottom right corner of the player panel, 50 pixels down and right.
    const QPoint node4 = origin + QPoint(300, 300);
    DragWithMouse(node4, node4 + QPoint(50, 50));

    // A width that is no integer changes nothing.
    XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), designer});
    ASSERT_TRUE(WaitForFocus(QStringLiteral("Layout Designer")));
    XDoTool({QStringLiteral("key"), QStringLiteral("alt+w")});
    XDoTool({QStringLiteral("type"), QStringLiteral("12x")});
    XDoTool({QStringLiteral("key"), QStringLiteral("Return")});

    // "Save layout", and Yes to its question.
    XDoTool({QStringLiteral("key"), QStringLiteral("alt+s")});
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("Return")));
    QDeadlineTimer saved(cTimeout);
    while (ReadWithConfigParser(QStringLiteral("Player0_0")) != QLatin1String("250 150 off") && !saved.hasExpired())
        QThread::msleep(100);
    EXPECT_EQ(ReadWithConfigParser(QStringLiteral("Player0_0")), QStringLiteral("250 150 off"));
    EXPECT_EQ(ReadWithConfigParser(QStringLiteral("Playlist0")), QStringLiteral("300 150 off"));

    // Closing with changes asks; Cancel keeps the window.
    const QPoint moved = origin + QPoint(350, 350);
    DragWithMouse(moved, moved + QPoint(10, 10));
    ASSERT_TRUE(SendDeleteWindow(fDisplay.toLatin1(), host.toULong()));
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("Escape")));
    QThread::msleep(500);
    EXPECT_EQ(FindWindow(QStringLiteral("Layout Host")), host);
    EXPECT_EQ(ReadWithConfigParser(QStringLiteral("Player0_0")), QStringLiteral("250 150 off"));

    // The user cannot close the designer.
    ASSERT_TRUE(SendDeleteWindow(fDisplay.toLatin1(), designer.toULong()));
    QThread::msleep(500);
    EXPECT_EQ(FindWindow(QStringLiteral("Layout Designer")), designer);

    // "Automatic layout", Yes, and the message: layout.ini is gone.
    XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), designer});
    ASSERT_TRUE(WaitForFocus(QStringLiteral("Layout Designer")));
    XDoTool({QStringLiteral("key"), QStringLiteral("alt+a")});
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("alt+y")));
    EXPECT_TRUE(WaitForFile(ConfigFile(QStringLiteral("layout.ini")), false));
    ASSERT_TRUE(AnswerQuestion(QStringLiteral("Return")));
}

} // namespace

#include <X11/Xlib.h>

bool SendDeleteWindow(const QByteArray& iDisplay, unsigned long iWindow)
{
    ::Display* display = XOpenDisplay(iDisplay.constData());
    if (!display)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = iWindow;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, iWindow, False, NoEventMask, &event) != 0;
    // A round trip, not a flush: a send only flushed before the display is
    // closed does not always reach the window.
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}
