// The monitor choice of the main window settings page on two screens side
// by side (the offscreen platform's screen configuration, in a program of
// its own): the stored monitor beyond the screens shows the last one and
// saves as 2, and "Identify Monitors" shows one box centred on each screen.

#include "ConfigPagesTestSupport.h"

#include <QProcess>

namespace {

constexpr int cTimeout = 30000;

class MonitorsTest : public ConfigPagesTest
{
protected:
    void TearDown() override
    {
        if (fProgram.state() != QProcess::NotRunning) {
            fProgram.kill();
            fProgram.waitForFinished();
        }
        ConfigPagesTest::TearDown();
    }
    QString NextLine() { return QString::fromUtf8(ReadProcessLine(fProgram, cTimeout)).trimmed(); }

    QProcess fProgram;
};

TEST_F(MonitorsTest, OnTwoScreensMonitorFiveShowsTheSecondAndIdentifyShowsABoxOnEach)
{
    Config().WriteInteger(QStringLiteral("gui"), QStringLiteral("MainWindow"), QStringLiteral("Monitor"), 5);
    Config().Flush();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"),
                       QStringLiteral("offscreen:configfile=%1").arg(QStringLiteral(TWO_SCREENS_CONFIG)));
    fProgram.setProcessEnvironment(environment);
    fProgram.start(QStringLiteral(GUI_CONFIG_PAGE_PROGRAM), {fTest.RootFolder()});
    ASSERT_TRUE(fProgram.waitForStarted(10000));
    EXPECT_EQ(NextLine().toStdString(), "SCREENS 2");
    EXPECT_EQ(NextLine().toStdString(), "MONITOR 2 Maximize on monitor 2");
    EXPECT_EQ(NextLine().toStdString(), "BOX 0 This is monitor 1.");
    EXPECT_EQ(NextLine().toStdString(), "BOX 1 This is monitor 2.");
    EXPECT_EQ(NextLine().toStdString(), "SAVED");
    ASSERT_TRUE(fProgram.waitForFinished(cTimeout));
    EXPECT_EQ(fProgram.exitCode(), 0);
    // The program's own configuration wrote the file.
    fConfig = MakeRef<TIniFileConfiguration>(ConfigFolder());
    EXPECT_EQ(ReadBack(QStringLiteral("gui"), QStringLiteral("MainWindow"), QStringLiteral("Monitor")),
              QStringLiteral("2"));
}

} // namespace
