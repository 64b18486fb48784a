#pragma once

// What the drag-and-drop tests between processes share: a test program
// with its view on an X server of the test's own, driven by lines on its
// standard input, and the X server itself.

#include "Support/ExternalProcess.h"
#include "Support/XvfbServer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <utility>
#include <vector>

namespace X11DragTest {

// Generous: the test runs beside many others.
constexpr int cTimeout = 30000;

struct TRows
{
    QList<QPoint> Centres;
    QPoint End;
};

inline QPoint ParsePoint(const QString& iText)
{
    const QStringList parts = iText.split(u',');
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

// One test program with its view, on the test's X server, driven by
// lines on its standard input.
class TDragTestProgram
{
public:
    TDragTestProgram(const QString& iProgram, const QString& iDisplay, int iX, const QString& iTitles,
                     const QString& iFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), iDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        fProcess.setProcessEnvironment(environment);
        fProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        fProcess.start(iProgram, {QString::number(iX), QStringLiteral("0"), iTitles, iFolder});
    }
    ~TDragTestProgram()
    {
        if (fProcess.state() == QProcess::NotRunning)
            return;
        fProcess.write("quit\n");
        if (!fProcess.waitForFinished(5000)) {
            fProcess.kill();
            fProcess.waitForFinished();
        }
    }

    bool WaitReady() { return ReadProcessLine(fProcess, cTimeout) == "READY"; }

    QString Ask(const QByteArray& iCommand)
    {
        fProcess.write(iCommand + '\n');
        return QString::fromUtf8(ReadProcessLine(fProcess, cTimeout));
    }

    QStringList Items()
    {
        const QString answer = Ask("items");
        if (!answer.startsWith(QLatin1String("ITEMS")))
            return {QStringLiteral("<no answer>")};
        return answer.mid(6).split(u'|', Qt::SkipEmptyParts);
    }

    TRows Rows()
    {
        TRows result;
        const QStringList words = Ask("rows").split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 4 && words[0] == QLatin1String("ROWS")) {
            for (const QString& point : words[1].split(u';', Qt::SkipEmptyParts))
                result.Centres.append(ParsePoint(point));
            result.End = ParsePoint(words[3]);
        } else if (words.size() == 3) {
            result.End = ParsePoint(words[2]);
        }
        return result;
    }

    // Polls until the items are iExpected or the time is up.
    QStringList WaitForItems(const QStringList& iExpected)
    {
        QDeadlineTimer deadline(cTimeout);
        QStringList items = Items();
        while (items != iExpected && !deadline.hasExpired()) {
            QThread::msleep(100);
            items = Items();
        }
        return items;
    }

private:
    QProcess fProcess;
};

using ::StartXvfb;

// What xdotool prints, trimmed.
inline QString XDoToolOutput(const QStringList& iArgs)
{
    return QString::fromUtf8(RunExternal(QStringLiteral("xdotool"), iArgs).Output).trimmed();
}

// Where the window's top left corner lies on the screen.
inline QPoint WindowOrigin(const QString& iWindow)
{
    QPoint origin;
    for (const QString& line :
         XDoToolOutput({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), iWindow}).split(u'\n')) {
        if (line.startsWith(QLatin1String("X=")))
            origin.setX(line.mid(2).toInt());
        if (line.startsWith(QLatin1String("Y=")))
            origin.setY(line.mid(2).toInt());
    }
    return origin;
}

// Until the window of that name has the keyboard focus.
inline bool WaitForFocus(const QString& iName)
{
    QDeadlineTimer deadline(cTimeout);
    while (!deadline.hasExpired()) {
        const QString focused = XDoToolOutput({QStringLiteral("getwindowfocus")});
        if (!focused.isEmpty() && XDoToolOutput({QStringLiteral("getwindowname"), focused}) == iName)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// The program's question or message box ("Kestrova"), focused, gets the key.
inline bool AnswerQuestion(const QString& iKey)
{
    QString box;
    QDeadlineTimer deadline(cTimeout);
    while (box.isEmpty() && !deadline.hasExpired()) {
        box = XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                             QStringLiteral("^Kestrova$")})
                  .section(u'\n', 0, 0);
        if (box.isEmpty())
            QThread::msleep(100);
    }
    if (box.isEmpty())
        return false;
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), box});
    if (!WaitForFocus(QStringLiteral("Kestrova")))
        return false;
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("key"), iKey});
    return true;
}

// Presses at iFrom, moves to iTo in ten steps and releases (a drag within
// one window, which needs no drop target's answer).
inline void DragWithMouse(const QPoint& iFrom, const QPoint& iTo)
{
    const auto tool = [](const QStringList& iArgs) { RunExternal(QStringLiteral("xdotool"), iArgs); };
    tool({QStringLiteral("mousemove"), QString::number(iFrom.x()), QString::number(iFrom.y())});
    QThread::msleep(150);
    tool({QStringLiteral("mousedown"), QStringLiteral("1")});
    QThread::msleep(150);
    for (int step = 1; step <= 10; ++step) {
        const QPoint at = iFrom + (iTo - iFrom) * step / 10;
        tool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        QThread::msleep(50);
    }
    tool({QStringLiteral("mouseup"), QStringLiteral("1")});
    QThread::msleep(150);
}

// A test with an X server of its own and test programs on it: iProgram is
// the program's path, iTools the programs the test needs (else it skips),
// iFiles the names of empty ".wav" files made in its folder.
class TX11DragTestBase : public testing::Test
{
protected:
    TX11DragTestBase(QString iProgram, QStringList iTools, QStringList iFiles)
        : fProgram(std::move(iProgram)), fTools(std::move(iTools)), fFiles(std::move(iFiles))
    {
    }

    void SetUp() override
    {
        for (const QString& tool : fTools)
            if (QStandardPaths::findExecutable(tool).isEmpty())
                GTEST_SKIP() << tool.toStdString() << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty()) << fServer.readAllStandardError().constData();
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        for (const QString& name : fFiles) {
            QFile file(fFolder.filePath(name + QStringLiteral(".wav")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        fPrograms.clear();
        if (fServer.state() == QProcess::NotRunning)
            return;
        qputenv("DISPLAY", fOldDisplay);
        fServer.terminate();
        fServer.waitForFinished();
    }

    TDragTestProgram& Start(int iX, const QString& iTitles)
    {
        fPrograms.push_back(std::make_unique<TDragTestProgram>(fProgram, fDisplay, iX, iTitles, fFolder.path()));
        TDragTestProgram& program = *fPrograms.back();
        EXPECT_TRUE(program.WaitReady());
        return program;
    }

    static void XDoTool(const QStringList& iArgs)
    {
        const TProcessResult result = RunExternal(QStringLiteral("xdotool"), iArgs);
        EXPECT_EQ(result.ExitCode, 0) << result.Errors.constData();
    }

    // Presses at iFrom, moves to iTo in small steps (so the drag starts and
    // every window sees the pointer pass), waits until iTarget reports the
    // drag over it and releases.
    static void Drag(const QPoint& iFrom, const QPoint& iTo, TDragTestProgram& iTarget, bool iWithControl = false)
    {
        XDoTool({QStringLiteral("mousemove"), QString::number(iFrom.x()), QString::number(iFrom.y())});
        QThread::msleep(200);
        if (iWithControl)
            XDoTool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")});
        QThread::msleep(200);
        const int steps = 12;
        for (int step = 1; step <= steps; ++step) {
            const QPoint at = iFrom + (iTo - iFrom) * step / steps;
            XDoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QThread::msleep(80);
        }
        // The target has answered a position before the release.
        QDeadlineTimer deadline(cTimeout);
        for (int nudge = 0; iTarget.Ask("hover") != QLatin1String("HOVER 1") && !deadline.hasExpired(); ++nudge) {
            XDoTool({QStringLiteral("mousemove"), QString::number(iTo.x() + nudge % 2), QString::number(iTo.y())});
            QThread::msleep(100);
        }
        XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
        if (iWithControl)
            XDoTool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        QThread::msleep(200);
    }

    const QString fProgram;
    const QStringList fTools;
    const QStringList fFiles;
    QTemporaryDir fFolder;
    QProcess fServer;
    QString fDisplay;
    QByteArray fOldDisplay;
    std::vector<std::unique_ptr<TDragTestProgram>> fPrograms;
};

} // namespace X11DragTest
