// The on-air switch and the command button as a user meets them: the
// program itself on a test X server with the two in windows of their own,
// clicked with xdotool. What their action lists do shows as message boxes
// (SHOWMESSAGE), which xdotool finds by their titles.

#include "Foundation/FileTools.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int cTimeout = 30000;

// An action list of one "Execute command" action.
QByteArray CommandList(const QString& iCommand)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ActionList><Action Class=\"ExecuteCommand\"><Command>%1</Command>"
                          "</Action></ActionList>")
        .arg(iCommand)
        .toUtf8();
}

class ScreenObjectsX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        fDisplay = X11DragTest::StartXvfb(fServer, QStringLiteral("1280x1024x24"));
        ASSERT_FALSE(fDisplay.isEmpty()) << fServer.readAllStandardError().constData();
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(QDir().mkpath(Config(QString())));
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        fPort = probe.serverPort();
        probe.close();
        WriteFileBytes(Config(QStringLiteral("remote.ini")),
                       QStringLiteral("[Remote0]\r\nType=TCPServer\r\nBindIP=127.0.0.1\r\nPort=%1\r\n").arg(fPort).toUtf8());
        WriteFileBytes(Config(QStringLiteral("Kestrova.ini")),
                       "[General]\r\nPlaylistCount=1\r\n[Options]\r\nOnAirConfirmation=on\r\nStartOnAir=off\r\n");
    }
    void TearDown() override
    {
        if (fProgram.state() != QProcess::NotRunning) {
            fProgram.kill();
            fProgram.waitForFinished(10000);
        }
        if (fServer.state() != QProcess::NotRunning) {
            fServer.terminate();
            fServer.waitForFinished();
        }
    }

    QString Config(const QString& iName) const { return fRoot.filePath(QStringLiteral("config/") + iName); }

    // Starts the playout with the screen objects of iSections (INI text).
    void StartProgram(const QString& iSections)
    {
        WriteFileBytes(Config(QStringLiteral("screenobjects.ini")), iSections.toUtf8());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        fProgram.setProcessEnvironment(environment);
        fProgram.setProcessChannelMode(QProcess::MergedChannels);
        fProgram.start(QStringLiteral(KESTROVA_EXECUTABLE),
                       {QStringLiteral("-mode"), QStringLiteral("playout"), QStringLiteral("-rootfolder"), fRoot.path()});
        ASSERT_TRUE(fProgram.waitForStarted(cTimeout));
        QDeadlineTimer deadline(cTimeout);
        while (!fOutput.contains(QStringLiteral("(on-air window,"))) {
            ASSERT_FALSE(deadline.hasExpired() || fProgram.state() == QProcess::NotRunning) << fOutput.toStdString();
            fProgram.waitForReadyRead(100);
            fOutput += QString::fromUtf8(fProgram.readAll());
        }
    }
    TProcessResult XDoTool(const QStringList& iArgs) const
    {
        const QByteArray old = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        const TProcessResult result = RunExternal(QStringLiteral("xdotool"), iArgs);
        qputenv("DISPLAY", old);
        return result;
    }
    // The visible windows whose title matches iPattern, polled for up to iTimeout.
    QStringList FindWindows(const QString& iPattern, int iTimeout = cTimeout) const
    {
        QDeadlineTimer deadline(iTimeout);
        for (;;) {
            const QStringList windows = QString::fromUtf8(XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                                   QStringLiteral("--name"), iPattern})
                                                              .Output)
                                            .split(u'\n', Qt::SkipEmptyParts);
            if (!windows.isEmpty() || deadline.hasExpired())
                return windows;
            QThread::msleep(100);
        }
    }
    bool Shown(const QString& iPattern) const { return !FindWindows(iPattern, 0).isEmpty(); }
    bool WaitUntilGone(const QString& iPattern) const
    {
        QDeadlineTimer deadline(cTimeout);
        while (Shown(iPattern))
            if (deadline.hasExpired())
                return false;
            else
                QThread::msleep(100);
        return true;
    }
    // Clicks the middle of the window titled iTitle until iDone (a click
    // the program did not see yet, while it still maps the window, is
    // repeated; once a modal box is up, the repeats go nowhere).
    bool ClickUntil(const QString& iTitle, const std::function<bool()>& iDone) const
    {
        const QStringList windows = FindWindows(QStringLiteral("^") + iTitle + QStringLiteral("$"));
        if (windows.size() != 1)
            return false;
        QDeadlineTimer deadline(cTimeout);
        while (!deadline.hasExpired()) {
            int x = 0, y = 0, width = 0, height = 0;
            for (const QString& line :
                 QString::fromUtf8(XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), windows.front()}).Output)
                     .split(u'\n')) {
                const int value = line.section(u'=', 1).toInt();
                if (line.startsWith(QLatin1String("X=")))
                    x = value;
                else if (line.startsWith(QLatin1String("Y=")))
                    y = value;
                else if (line.startsWith(QLatin1String("WIDTH=")))
                    width = value;
                else if (line.startsWith(QLatin1String("HEIGHT=")))
                    height = value;
            }
            XDoTool({QStringLiteral("mousemove"), QString::number(x + width / 2), QString::number(y + height / 2)});
            XDoTool({QStringLiteral("click"), QStringLiteral("1")});
            QDeadlineTimer step(2000);
            while (!step.hasExpired())
                if (iDone())
                    return true;
                else
                    QThread::msleep(100);
        }
        return false;
    }
    // The box titled iTitle gets the key iKey and goes.
    bool Answer(const QString& iTitle, const QString& iKey) const
    {
        const QString pattern = QStringLiteral("^") + iTitle + QStringLiteral("$");
        const QStringList boxes = FindWindows(pattern);
        if (boxes.size() != 1)
            return false;
        XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), boxes.front()});
        XDoTool({QStringLiteral("key"), iKey});
        return WaitUntilGone(pattern);
    }
    void Command(const QByteArray& iCommand) const
    {
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, fPort);
        ASSERT_TRUE(client.waitForConnected(cTimeout));
        client.write(iCommand + "\r\n");
        ASSERT_TRUE(client.waitForBytesWritten(cTimeout));
        client.disconnectFromHost();
    }
    void Quit()
    {
        Command("QUIT");
        ASSERT_TRUE(fProgram.waitForFinished(cTimeout));
        fOutput += QString::fromUtf8(fProgram.readAll());
        EXPECT_EQ(fProgram.exitCode(), 0) << fOutput.toStdString();
    }

    QProcess fServer;
    QString fDisplay;
    QTemporaryDir fRoot;
    quint16 fPort = 0;
    QProcess fProgram;
    QString fOutput;
};

TEST_F(ScreenObjectsX11Test, TheOnAirSwitchAsksNoKeepsTheStateAndYesRunsTheOnAirList)
{
    WriteFileBytes(Config(QStringLiteral("OnAirActions.kva")), CommandList(QStringLiteral("SHOWMESSAGE entered")));
    WriteFileBytes(Config(QStringLiteral("OffAirActions.kva")), CommandList(QStringLiteral("SHOWMESSAGE left")));
    StartProgram(QStringLiteral("[ScreenObject0]\r\nType=OnAirSwitch\r\nPosition=SeparateWindow\r\n"
                                "CustomCaption=Switch under test\r\n"));
    const auto asked = [this] { return Shown(QStringLiteral("^Confirmation$")); };

    // Off air at the start: the click asks to enter, No keeps it off.
    ASSERT_TRUE(ClickUntil(QStringLiteral("Switch under test"), asked)) << fOutput.toStdString();
    ASSERT_TRUE(Answer(QStringLiteral("Confirmation"), QStringLiteral("n")));
    // Still off: the next click asks to enter again, and Yes (the default)
    // enters and runs the list of entering, not the one of leaving.
    ASSERT_TRUE(ClickUntil(QStringLiteral("Switch under test"), asked));
    ASSERT_TRUE(Answer(QStringLiteral("Confirmation"), QStringLiteral("Return")));
    ASSERT_EQ(FindWindows(QStringLiteral("^entered$")).size(), 1) << "the \"When entering ON AIR mode\" list ran";
    EXPECT_FALSE(Shown(QStringLiteral("^left$")));
    ASSERT_TRUE(Answer(QStringLiteral("entered"), QStringLiteral("Return")));

    // On air now: the click on the other panel asks to leave.
    ASSERT_TRUE(ClickUntil(QStringLiteral("Switch under test"), asked));
    ASSERT_TRUE(Answer(QStringLiteral("Confirmation"), QStringLiteral("Return")));
    ASSERT_EQ(FindWindows(QStringLiteral("^left$")).size(), 1);
    ASSERT_TRUE(Answer(QStringLiteral("left"), QStringLiteral("Return")));
    Quit();
}

TEST_F(ScreenObjectsX11Test, AButtonRunsItsListOnAThreadOfItsOwn)
{
    // The list shows a message, waits and shows another: while it waits,
    // the program answers a remote's message, so the wait does not hold
    // the GUI thread.
    StartProgram(QStringLiteral("[ScreenObject0]\r\nType=Button\r\nPosition=SeparateWindow\r\n"
                                "CustomCaption=Button under test\r\nCaption=Press\r\nActions=") +
                 QString::fromUtf8(CommandList(QStringLiteral("SHOWMESSAGE clicked;SLEEP 20000;SHOWMESSAGE after")))
                     .remove(u'\n') +
                 QStringLiteral("\r\n"));
    ASSERT_TRUE(ClickUntil(QStringLiteral("Button under test"), [this] { return Shown(QStringLiteral("^clicked$")); }))
        << fOutput.toStdString();
    Command("SHOWMESSAGE during");
    ASSERT_EQ(FindWindows(QStringLiteral("^during$")).size(), 1);
    EXPECT_FALSE(Shown(QStringLiteral("^after$"))) << "the list is still waiting";
    ASSERT_TRUE(Answer(QStringLiteral("during"), QStringLiteral("Return")));
    ASSERT_TRUE(Answer(QStringLiteral("clicked"), QStringLiteral("Return")));
    ASSERT_EQ(FindWindows(QStringLiteral("^after$"), 3 * cTimeout).size(), 1) << "the list went on after its wait";
    ASSERT_TRUE(Answer(QStringLiteral("after"), QStringLiteral("Return")));
    Quit();
}

} // namespace
