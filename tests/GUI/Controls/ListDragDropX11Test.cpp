// Drag and drop and the clipboard between two processes on an X server of
// the test's own: real XDND drags made by xdotool, the clipboard read by
// xclip. Skipped where Xvfb, xdotool or xclip is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

namespace {

using namespace X11DragTest;

class TListProgram : public TDragTestProgram
{
public:
    TListProgram(const QString& iDisplay, int iX, const QString& iTitles, const QString& iFolder)
        : TDragTestProgram(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/ListDragDropProgram"), iDisplay, iX, iTitles, iFolder)
    {
    }
};

class ListDragDropX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xdotool", "xclip"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty()) << fServer.readAllStandardError().constData();
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        for (const char* name : {"a", "b", "c"}) {
            QFile file(fFolder.filePath(QString::fromLatin1(name) + QStringLiteral(".wav")));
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

    TListProgram& Start(int iX, const QString& iTitles)
    {
        fPrograms.push_back(std::make_unique<TListProgram>(fDisplay, iX, iTitles, fFolder.path()));
        TListProgram& program = *fPrograms.back();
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
    static void Drag(const QPoint& iFrom, const QPoint& iTo, TListProgram& iTarget, bool iWithControl = false)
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

    QTemporaryDir fFolder;
    QProcess fServer;
    QString fDisplay;
    QByteArray fOldDisplay;
    std::vector<std::unique_ptr<TListProgram>> fPrograms;
};

TEST_F(ListDragDropX11Test, ListsTravelBetweenProcessesAndInsideAView)
{
    TListProgram& a = Start(0, QStringLiteral("a,b,c"));
    TListProgram& b = Start(400, QStringLiteral("-"));
    const TRows rowsA = a.Rows();
    ASSERT_EQ(rowsA.Centres.size(), 3);

    // Two items from A to B: B loads copies from the XML, A keeps its items.
    EXPECT_EQ(a.Ask("select 0 1"), QStringLiteral("OK"));
    Drag(rowsA.Centres[0], b.Rows().End, b);
    EXPECT_EQ(b.WaitForItems({"a", "b"}), (QStringList{"a", "b"}));
    EXPECT_EQ(a.Items(), (QStringList{"a", "b", "c"}));

    // Inside A a plain drag moves, with Ctrl it copies.
    EXPECT_EQ(a.Ask("select 0"), QStringLiteral("OK"));
    Drag(rowsA.Centres[0], a.Rows().End, a);
    EXPECT_EQ(a.WaitForItems({"b", "c", "a"}), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(a.Ask("select 0"), QStringLiteral("OK"));
    Drag(a.Rows().Centres[0], a.Rows().End, a, true);
    EXPECT_EQ(a.WaitForItems({"b", "c", "a", "b"}), (QStringList{"b", "c", "a", "b"}));
    EXPECT_EQ(b.Items(), (QStringList{"a", "b"}));
}

TEST_F(ListDragDropX11Test, ACopiedPlaylistOffersItsFormatsAndFilesToOtherPrograms)
{
    TListProgram& a = Start(0, QStringLiteral("a,b,c"));
    EXPECT_EQ(a.Ask("select 0 1 2"), QStringLiteral("OK"));
    EXPECT_EQ(a.Ask("copy"), QStringLiteral("OK"));

    // The program may not have handed the clipboard to the server yet.
    const auto readClipboard = [](const char* iTarget, const QByteArray& iExpected) {
        QDeadlineTimer deadline(cTimeout);
        TProcessResult result;
        do {
            result = RunExternal(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", iTarget, "-o"}, {}, cTimeout);
            if (result.ExitCode == 0 && result.Output.contains(iExpected))
                break;
            QThread::msleep(100);
        } while (!deadline.hasExpired());
        return result;
    };
    const TProcessResult targets = readClipboard("TARGETS", "text/uri-list");
    ASSERT_EQ(targets.ExitCode, 0) << targets.Errors.constData();
    const QStringList offered = QString::fromUtf8(targets.Output).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(offered.contains(QStringLiteral("application/x-kestrova-kestrova-playlist"))) << targets.Output.constData();
    EXPECT_TRUE(offered.contains(QStringLiteral("application/x-kestrova-kestrova-playlist-json")));
    EXPECT_TRUE(offered.contains(QStringLiteral("text/uri-list")));

    const TProcessResult files = readClipboard("text/uri-list", "c.wav");
    ASSERT_EQ(files.ExitCode, 0) << files.Errors.constData();
    QStringList names;
    for (const QString& line : QString::fromUtf8(files.Output).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        names.append(QUrl(line.trimmed()).toLocalFile());
    const QDir folder(fFolder.path());
    EXPECT_EQ(names, (QStringList{folder.filePath("a.wav"), folder.filePath("b.wav"), folder.filePath("c.wav")}));
}

} // namespace
