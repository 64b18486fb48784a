// The "tag" run mode as a user starts it, on a test X server: the program
// itself (kestrova -mode tag) on an empty root folder shows the File Tagger,
// and the end of the session (SIGTERM) closes it and keeps its browser panes
// in the root folder for the next start.

#include "GUI/Support/X11DragTestSupport.h"
#include "app/RunModeX11Support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace X11DragTest;

namespace {

class TagRunModeX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        // xdotool looks at the test's X server.
        fOldDisplay = qgetenv("DISPLAY");
        qputenv("DISPLAY", fDisplay.toLatin1());
    }

    void TearDown() override
    {
        fPrograms.StopAll();
        if (!fDisplay.isEmpty())
            qputenv("DISPLAY", fOldDisplay);
        if (fServer.state() != QProcess::NotRunning) {
            fServer.terminate();
            fServer.waitForFinished();
        }
    }

    QTemporaryDir fRoot;
    QTemporaryDir fRuntime;
    QProcess fServer;
    QString fDisplay;
    QByteArray fOldDisplay;
    RunModeX11::TRunModePrograms fPrograms;
};

TEST_F(TagRunModeX11Test, TheFileTaggerShowsAndKeepsItsPanesAtTheEndOfTheSession)
{
    QProcess* program = fPrograms.Start(
        fDisplay, fRuntime.path(), {QStringLiteral("-mode"), QStringLiteral("tag"), QStringLiteral("-rootfolder"), fRoot.path()});
    const QStringList windows = RunModeX11::FindWindows(QStringLiteral("File Tagger$"), 120000);
    ASSERT_FALSE(windows.isEmpty()) << program->readAll().toStdString();
    EXPECT_TRUE(XDoToolOutput({QStringLiteral("getwindowname"), windows.first()}).trimmed().endsWith(u"Kestrova File Tagger"));

    ::kill(static_cast<pid_t>(program->processId()), SIGTERM);
    EXPECT_TRUE(program->waitForFinished(120000) || program->state() == QProcess::NotRunning)
        << "SIGTERM closes without asking";
    EXPECT_TRUE(QFileInfo(QDir(fRoot.path()).filePath(QStringLiteral("KestrovaTag.kvb"))).isFile())
        << "the browser panes are kept for the next start; root holds "
        << QDir(fRoot.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

} // namespace
