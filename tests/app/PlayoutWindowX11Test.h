#pragma once

// The fixture of the tests of the playout program itself on a test X
// server of their own: the server, a root folder whose configuration has a
// TCP remote on a free port, the program's start and output, xdotool and
// the window tool on that server, and text commands sent to the remote.

#include "Foundation/FileTools.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"
#include "Support/ExternalProcess.h"
#include "Support/FreePort.h"

#include <QDir>
#include <QFile>
#include <QMargins>
#include <QRect>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <functional>

namespace {

#ifdef KESTROVA_X11_WINDOW_TOOL

constexpr int cTimeout = 30000;

class PlayoutWindowX11Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "sox"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        fDisplay = X11DragTest::StartXvfb(fServer, QStringLiteral("1280x1024x24"));
        ASSERT_FALSE(fDisplay.isEmpty()) << fServer.readAllStandardError().constData();
        ASSERT_TRUE(fRoot.isValid());
        ASSERT_TRUE(QDir().mkpath(fRoot.filePath(QStringLiteral("config"))));
        fPort = FreePort();
        WriteFileBytes(fRoot.filePath(QStringLiteral("config/remote.ini")),
                       QStringLiteral("[Remote0]\r\nType=TCPServer\r\nBindIP=127.0.0.1\r\nPort=%1\r\n").arg(fPort).toUtf8());
        WriteFileBytes(fRoot.filePath(QStringLiteral("config/Kestrova.ini")), "[General]\r\nPlaylistCount=4\r\n");
    }
    void TearDown() override
    {
        for (QProcess* process : {&fSecond, &fPlayout, &fWindowManager})
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(10000);
            }
        if (fServer.state() != QProcess::NotRunning) {
            fServer.terminate();
            fServer.waitForFinished();
        }
    }

    // Openbox on the test server, as a desktop has a window manager: it
    // frames, places and maximises the windows. False when it is missing
    // or does not come up.
    bool StartWindowManager()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
            return false;
        const QString error = RunModeX11::StartWindowManager(fWindowManager, fDisplay);
        if (!error.isEmpty())
            ADD_FAILURE() << error.toStdString();
        return error.isEmpty();
    }
    // Where the window's client area lies on the screen and the window
    // manager's frame round it (left, right, top, bottom).
    struct TPlacement
    {
        QRect Client;
        QMargins Frame;
        QRect Outer() const { return Client.marginsAdded(Frame); }
    };
    TPlacement Placement(const QString& iWindow) const
    {
        TPlacement placement;
        const QStringList client = ToolOutput({QStringLiteral("geometry"), iWindow}).split(u' ', Qt::SkipEmptyParts);
        if (client.size() == 4)
            placement.Client = QRect(client[0].toInt(), client[1].toInt(), client[2].toInt(), client[3].toInt());
        const QStringList extents = ToolOutput({QStringLiteral("extents"), iWindow}).split(u' ', Qt::SkipEmptyParts);
        if (extents.size() == 4)
            placement.Frame = QMargins(extents[0].toInt(), extents[2].toInt(), extents[1].toInt(), extents[3].toInt());
        return placement;
    }
    // Until iWindow's placement satisfies iDone; its last placement.
    TPlacement WaitForPlacement(const QString& iWindow, const std::function<bool(const TPlacement&)>& iDone) const
    {
        QDeadlineTimer deadline(cTimeout);
        TPlacement placement = Placement(iWindow);
        while (!iDone(placement) && !deadline.hasExpired()) {
            QThread::msleep(100);
            placement = Placement(iWindow);
        }
        return placement;
    }
    QString ToolOutput(const QStringList& iArgs) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(KESTROVA_X11_WINDOW_TOOL), iArgs);
        tool.waitForFinished(cTimeout);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }
    // Until the window has handled what happened to it so far: a message
    // box shown by a text command, which the window's own thread opens
    // after the events before it, then dismissed again.
    void SettleWindow() const
    {
        Command("SHOWMESSAGE settled");
        const QStringList boxes = FindWindows(QStringLiteral("^settled$"));
        ASSERT_EQ(boxes.size(), 1);
        TypeInto(boxes.front(), {});
        ASSERT_TRUE(WaitUntilGone(QStringLiteral("^settled$")));
    }
    // A playlist file of iCount tones for playlist iPlaylist (from 0) as its default.
    void WriteDefaultPlaylist(int iPlaylist, int iCount)
    {
        QString items;
        for (int item = 1; item <= iCount; ++item) {
            const QString file = fRoot.filePath(QStringLiteral("tone%1%2.wav").arg(iPlaylist).arg(item));
            ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                                        {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                         QStringLiteral("-c"), QStringLiteral("2"), file, QStringLiteral("synth"),
                                         QString::number(20 + 7 * item), QStringLiteral("sine"),
                                         QString::number(220 * item)}),
                      0);
            items += QStringLiteral("<PlaylistItem Class=\"File\"><Title>Tone %1</Title><Artist>Test Signal</Artist>"
                                    "<Filename>%2</Filename><Duration>%3</Duration></PlaylistItem>")
                         .arg(220 * item)
                         .arg(file)
                         .arg(20 + 7 * item);
        }
        WriteFileBytes(fRoot.filePath(QStringLiteral("config/default%1.kvp").arg(iPlaylist)),
                       (QStringLiteral("<?xml version=\"1.0\"?>\n<Playlist>") + items + QStringLiteral("</Playlist>"))
                           .toUtf8());
    }

    void StartProgram(QProcess& ioProcess)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // Older configurations of the machine's user would be offered for migration first.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), fRoot.filePath(QStringLiteral("xdg-data")));
        ioProcess.setProcessEnvironment(environment);
        ioProcess.setProcessChannelMode(QProcess::MergedChannels);
        ioProcess.start(QStringLiteral(KESTROVA_EXECUTABLE),
                        {QStringLiteral("-mode"), QStringLiteral("playout"), QStringLiteral("-rootfolder"), fRoot.path()});
        ASSERT_TRUE(ioProcess.waitForStarted(cTimeout));
    }
    bool WaitForOutput(QProcess& ioProcess, QString& ioOutput, const QString& iText)
    {
        QDeadlineTimer deadline(cTimeout);
        while (!ioOutput.contains(iText)) {
            if (deadline.hasExpired() || ioProcess.state() == QProcess::NotRunning)
                return false;
            ioProcess.waitForReadyRead(100);
            ioOutput += QString::fromUtf8(ioProcess.readAll());
        }
        return true;
    }
    TProcessResult XDoTool(const QStringList& iArgs) const
    {
        const QByteArray old = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        const TProcessResult result = RunExternal(QStringLiteral("xdotool"), iArgs);
        qputenv("DISPLAY", old);
        return result;
    }
    // The windows whose title matches iPattern, polled until there are some.
    QStringList FindWindows(const QString& iPattern, int iTimeout = cTimeout) const
    {
        QDeadlineTimer deadline(iTimeout);
        for (;;) {
            const TProcessResult result =
                XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), iPattern});
            const QStringList windows = QString::fromUtf8(result.Output).split(u'\n', Qt::SkipEmptyParts);
            if (!windows.isEmpty() || deadline.hasExpired())
                return windows;
            QThread::msleep(100);
        }
    }
    bool WaitUntilGone(const QString& iPattern) const
    {
        QDeadlineTimer deadline(cTimeout);
        while (!FindWindows(iPattern, 0).isEmpty())
            if (deadline.hasExpired())
                return false;
            else
                QThread::msleep(100);
        return true;
    }
    // Asks iWindow to close, as a window manager does, until iDone (a click
    // that went unseen is repeated, as a user would; a window that asks or
    // closes already ignores the repeats). When nothing comes of it, the
    // failure says what the X server and the program show.
    bool CloseUntil(const QString& iWindow, const std::function<bool()>& iDone)
    {
        QDeadlineTimer deadline(cTimeout);
        while (!deadline.hasExpired()) {
            EXPECT_EQ(RunTool({QStringLiteral("close"), iWindow}), 0);
            QDeadlineTimer step(2000);
            while (!step.hasExpired())
                if (iDone())
                    return true;
                else
                    QThread::msleep(100);
        }
        ADD_FAILURE() << "closing window " << iWindow.toStdString() << " showed nothing\n" << Diagnosis().toStdString();
        return false;
    }
    // The windows of the test server (with "visible" for mapped ones), the
    // program's state and output, the end of its log and, where gdb is
    // there, its threads' stacks.
    QString Diagnosis()
    {
        QString text = QStringLiteral("windows:\n");
        const QStringList visible = FindWindows(QStringLiteral("."), 0);
        const QStringList all = QString::fromUtf8(XDoTool({QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral(".")}).Output)
                                    .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& id : all)
            text += QStringLiteral("  %1 \"%2\"%3\n")
                        .arg(id, QString::fromUtf8(XDoTool({QStringLiteral("getwindowname"), id}).Output).trimmed(),
                             visible.contains(id) ? QStringLiteral(" visible") : QString());
        text += fPlayout.state() == QProcess::Running ? QStringLiteral("program running\n") : QStringLiteral("program ended\n");
        while (fPlayout.waitForReadyRead(500))
            fOutput += QString::fromUtf8(fPlayout.readAll());
        text += QStringLiteral("output:\n") + fOutput + QStringLiteral("log (end):\n") + LogText().right(4000);
        const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
        if (!gdb.isEmpty() && fPlayout.state() == QProcess::Running) {
            const TProcessResult stacks =
                RunExternal(gdb, {QStringLiteral("-p"), QString::number(fPlayout.processId()), QStringLiteral("-batch"),
                                  QStringLiteral("-ex"), QStringLiteral("thread apply all bt 25")},
                            {}, 120000);
            text += QStringLiteral("\nstacks:\n") + QString::fromUtf8(stacks.Output);
        }
        return text;
    }
    // The playing playlist changed: its save question gets No, until the
    // password prompt shows. iAnswered, the close question just answered,
    // may still be on the screen for a moment and gets no second key.
    void AnswerSaveQuestions(const QString& iAnswered) const
    {
        QDeadlineTimer deadline(cTimeout);
        while (!deadline.hasExpired() && !Shown(QStringLiteral("^Enter Password$"))) {
            QStringList questions = FindWindows(QStringLiteral("^Kestrova$"), 0);
            questions.removeAll(iAnswered);
            if (!questions.isEmpty())
                TypeInto(questions.front(), {}, QStringLiteral("n"));
            QThread::msleep(200);
        }
    }
    bool Shown(const QString& iPattern) const { return !FindWindows(iPattern, 0).isEmpty(); }
    int RunTool(const QStringList& iArgs) const
    {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        tool.setProcessEnvironment(environment);
        tool.start(QStringLiteral(KESTROVA_X11_WINDOW_TOOL), iArgs);
        tool.waitForFinished(cTimeout);
        return tool.exitCode();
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
    // Types iText into the window and presses iKey.
    void TypeInto(const QString& iWindow, const QString& iText, const QString& iKey = QStringLiteral("Return")) const
    {
        XDoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), iWindow});
        if (!iText.isEmpty())
            XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), iText});
        XDoTool({QStringLiteral("key"), iKey});
    }
    QString LogText() const
    {
        QString text;
        const QDir folder(fRoot.filePath(QStringLiteral("Log")));
        for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }
    bool WaitForLog(const QString& iText) const
    {
        QDeadlineTimer deadline(cTimeout);
        while (!LogText().contains(iText))
            if (deadline.hasExpired())
                return false;
            else
                QThread::msleep(50);
        return true;
    }
    // The main window, once the program says it is up.
    QString StartWindow(int iPlaylists = 4)
    {
        StartProgram(fPlayout);
        EXPECT_TRUE(WaitForOutput(fPlayout, fOutput,
                                  QStringLiteral("(on-air window, automatic layout, %1 playlists)").arg(iPlaylists)))
            << fOutput.toStdString();
        const QStringList windows = FindWindows(QStringLiteral("Kestrova [0-9]"));
        EXPECT_EQ(windows.size(), 1) << fOutput.toStdString();
        return windows.value(0);
    }

    QProcess fServer;
    QProcess fWindowManager;
    QString fDisplay;
    QTemporaryDir fRoot;
    quint16 fPort = 0;
    QProcess fPlayout;
    QProcess fSecond;
    QString fOutput;
};

#endif

} // namespace
