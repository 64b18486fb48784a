// Drag and drop between processes on an X server of the test's own: two
// programs with a playlist grid each and a third that drags files as a
// desktop does, driven by xdotool. Skipped where Xvfb or xdotool is missing.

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

#include <functional>
#include <memory>

namespace {

using namespace X11DragTest;

class TGridProgram : public TDragTestProgram
{
public:
    TGridProgram(const QString& iDisplay, int iX, const QString& iTitles, const QString& iFolder)
        : TDragTestProgram(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/PlaybackTreeViewDragProgram"), iDisplay, iX, iTitles, iFolder)
    {
    }
};

class PlaybackTreeViewX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* program : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
                GTEST_SKIP() << program << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty()) << fServer.readAllStandardError().constData();
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
        for (const char* name : {"one", "two", "three"}) {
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

    TGridProgram& Start(int iX, const QString& iTitles)
    {
        fPrograms.push_back(std::make_unique<TGridProgram>(fDisplay, iX, iTitles, fFolder.path()));
        TGridProgram& program = *fPrograms.back();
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
    static void Drag(const QPoint& iFrom, const QPoint& iTo, TGridProgram& iTarget, bool iWithControl = false)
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
    std::vector<std::unique_ptr<TGridProgram>> fPrograms;
};

TEST_F(PlaybackTreeViewX11Test, RowsAreCopiedToAnotherGridAndFilesLandOnAnUnderrunRow)
{
    TGridProgram& a = Start(0, QStringLiteral("a,b,c"));
    TGridProgram& b = Start(400, QStringLiteral("x,y"));
    const TRows rowsA = a.Rows();
    ASSERT_EQ(rowsA.Centres.size(), 3);

    // Two rows from A to the end of B: copied, A keeps its items.
    EXPECT_EQ(a.Ask("select 0 1"), QStringLiteral("OK"));
    Drag(rowsA.Centres[0], b.Rows().End, b);
    EXPECT_EQ(b.WaitForItems({"x", "y", "a", "b"}), (QStringList{"x", "y", "a", "b"}));
    EXPECT_EQ(a.Items(), (QStringList{"a", "b", "c"}));

    // Three files dropped on the underrun row above y go before y.
    EXPECT_EQ(b.Ask("underrun 1"), QStringLiteral("OK"));
    const TRows rowsB = b.Rows();
    ASSERT_EQ(rowsB.Centres.size(), 5);
    const QDir folder(fFolder.path());
    TGridProgram& files = Start(
        0, QStringLiteral("files:%1,%2,%3")
               .arg(folder.filePath("one.wav"), folder.filePath("two.wav"), folder.filePath("three.wav")));
    Drag(files.Rows().End, rowsB.Centres[1], b);
    EXPECT_EQ(b.WaitForItems({"x", "file", "file", "file", "y", "a", "b"}),
              (QStringList{"x", "file", "file", "file", "y", "a", "b"}));
}

} // namespace
