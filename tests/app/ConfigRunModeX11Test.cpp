// The configuration run mode as a user starts it (kestrova -mode config) on
// a test X server, driven with the keyboard through xdotool; the saved
// files are read by Python's configparser.

#include "Foundation/FileTools.h"
#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"
#include "app/RunModeX11Support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

using namespace X11DragTest;

namespace {

class ConfigRunModeX11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // A skip or a failed assertion here leaves SetUp at once, but TearDown still runs. DISPLAY
        // is changed only after the server has started, which TearDown relies on.
        for (const char* tool : {"Xvfb", "xdotool", "python3"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is needed";
        fDisplay = StartXvfb(fServer);
        ASSERT_FALSE(fDisplay.isEmpty());
        fOldDisplay = qgetenv("DISPLAY");
        // The xdotool calls name no display, so they find the test's server through this process's
        // environment.
        qputenv("DISPLAY", fDisplay.toLatin1());
        ASSERT_TRUE(QDir(fRoot.path()).mkpath(QStringLiteral("config")));
    }
    void TearDown() override
    {
        // The program goes before the X server, so that it does not lose its display while it is
        // closing. It gets 15 seconds to end on SIGTERM before it is killed.
        if (fProgram.state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(fProgram.processId()), SIGTERM);
            if (!fProgram.waitForFinished(15000)) {
                fProgram.kill();
                fProgram.waitForFinished();
            }
        }
        // When SetUp skipped or no server started, DISPLAY was never replaced and fOldDisplay
        // holds nothing worth restoring.
        if (fServer.state() == QProcess::NotRunning)
            return;
        qputenv("DISPLAY", fOldDisplay);
        fServer.terminate();
        fServer.waitForFinished();
    }

    QString ConfigFile(const QString& iName) const { return fRoot.filePath(QStringLiteral("config/") + iName); }

    void Start()
    {
        // Starts from the test's own environment, where the platform may be "offscreen"; xcb
        // replaces it, since xdotool can only find and drive real X windows.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), fDisplay);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // No older versions beside this one.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), fData.path());
        fProgram.setProcessEnvironment(environment);
        fProgram.setProcessChannelMode(QProcess::MergedChannels);
        fProgram.start(QStringLiteral(KESTROVA_EXECUTABLE),
                       {QStringLiteral("-mode"), QStringLiteral("config"), QStringLiteral("-rootfolder"), fRoot.path()});
        ASSERT_TRUE(fProgram.waitForStarted(10000));
    }
    // Polls every 100 ms until a visible window's title matches the regular expression, and
    // returns the first window ID found. The search comes before the deadline check, so it runs at
    // least once; on timeout the result is empty, which callers assert against.
    static QString FindWindow(const QString& iPattern)
    {
        QDeadlineTimer deadline(cTimeout);
        for (;;) {
            const QString found = XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--name"), iPattern})
                                      .section(u'\n', 0, 0);
            if (!found.isEmpty() || deadline.hasExpired())
                return found;
            QThread::msleep(100);
        }
    }
    // Sends the keys one by one, each with its own xdotool run, to whatever window has the focus.
    // Callers must therefore settle the focus first.
    static void Keys(const QStringList& iKeys)
    {
        for (const QString& key : iKeys)
            RunExternal(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), key});
    }
    static void Type(const QString& iText)
    {
        RunExternal(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), iText});
    }
    // Each "section key" as configparser reads it from iFile, one per line.
    QString Read(const QString& iFile, const QStringList& iKeys) const
    {
        const TProcessResult result = RunExternal(
            QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"),
                        QStringLiteral("import configparser,sys\n"
                                       "c = configparser.ConfigParser(interpolation=None)\n"
                                       "c.optionxform = str\n"
                                       "c.read(sys.argv[1], encoding='utf-8-sig')\n"
                                       "for a in sys.argv[2:]:\n"
                                       "    s, k = a.split(' ')\n"
                                       "    print(c.get(s, k, fallback='<none>'))\n"),
                        ConfigFile(iFile)} +
                iKeys);
        return result.ExitCode == 0 ? QString::fromUtf8(result.Output).trimmed() : QString::fromUtf8(result.Errors);
    }

    QTemporaryDir fRoot;
    QTemporaryDir fData;
    QProcess fServer;
    QProcess fProgram;
    QString fDisplay;
    QByteArray fOldDisplay;
};

TEST_F(ConfigRunModeX11Test, PlaylistsAndPlayersAreEditedAndSavedAndCancelCanBeTakenBack)
{
    // Playlist5 and Player1_6 lie outside the counts that the test sets (three playlists, four
    // players). Their values must still be in the file after Save.
    WriteFileBytes(ConfigFile(QStringLiteral("Kestrova.ini")),
                   "[General]\r\nPlaylistCount=1\r\n[Playlist5]\r\nMaxHistoryCount=99\r\n[Player1_6]\r\nName=Kept\r\n");
    Start();
    const QString window = FindWindow(QStringLiteral("Kestrova .* Configuration$"));
    ASSERT_FALSE(window.isEmpty()) << fProgram.readAll().constData();
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    ASSERT_TRUE(WaitForFocus(XDoToolOutput({QStringLiteral("getwindowname"), window})));
    // The README's picture of the configuration program (only the picture waits for the first paint).
    QThread::msleep(1500);
    EXPECT_TRUE(RunModeX11::GrabScreen(fDisplay, QStringLiteral(KESTROVA_SCREENSHOT_CONFIG)));

    // "Playlists": three of them.
    Keys({QStringLiteral("Down"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    Type(QStringLiteral("3"));
    // Back in the tree, "Playlist 2" (below Playlist 1 and its two players) gets four players.
    Keys({QStringLiteral("shift+Tab"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
          QStringLiteral("Down"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    Type(QStringLiteral("4"));
    // Its first player gets a name and, through "Select...", the colour after
    // its red in the colour list.
    Keys({QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Down"), QStringLiteral("Tab"),
          QStringLiteral("Tab"), QStringLiteral("ctrl+a")});
    Type(QStringLiteral("Studio"));
    Keys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    const QString colors = FindWindow(QStringLiteral("^Select Color$"));
    ASSERT_FALSE(colors.isEmpty());
    ASSERT_TRUE(WaitForFocus(QStringLiteral("Select Color")));
    // A click on the current row (red) gives the colour list the keyboard;
    // the next row is taken and the default button takes Return.
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), colors,
                                            QStringLiteral("98"), QStringLiteral("82"), QStringLiteral("click"),
                                            QStringLiteral("1")});
    Keys({QStringLiteral("Down")});
    Keys({QStringLiteral("Return")});
    // Waits for the dialog to go, so that the next keys reach the form and not a dialog that is
    // still closing.
    QDeadlineTimer chosen(cTimeout);
    while (!XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^Select Color$")})
                .isEmpty() &&
           !chosen.hasExpired())
        QThread::msleep(100);

    // Cancel asks; No keeps the form.
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    Keys({QStringLiteral("alt+c")});
    // The pattern is anchored at both ends, so a bare "Kestrova" matches but the main window,
    // whose title goes on to "Configuration", does not.
    const QString question = FindWindow(QStringLiteral("^(Confirmation|Kestrova)$"));
    ASSERT_FALSE(question.isEmpty());
    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), question});
    Keys({QStringLiteral("Escape")});
    QDeadlineTimer gone(cTimeout);
    while (!XDoToolOutput({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                           QStringLiteral("^(Confirmation|Kestrova)$")})
                .isEmpty() &&
           !gone.hasExpired())
        QThread::msleep(100);
    // Both checks are needed: the process must still run and its window must still be visible
    // after the question was turned down.
    ASSERT_EQ(fProgram.state(), QProcess::Running);
    ASSERT_FALSE(FindWindow(QStringLiteral("Kestrova .* Configuration$")).isEmpty());

    RunExternal(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    Keys({QStringLiteral("alt+s")});
    // The files are read only after the program has ended, so no write can still be under way.
    ASSERT_TRUE(fProgram.waitForFinished(60000)) << "the program stays after Save";

    // The values come back in the order asked. Studio and DarkRed are the edits; D and A are the
    // names of players nobody touched, the fourth of one playlist and the first of another; 99 and
    // Kept are the seeded values outside the counts.
    EXPECT_EQ(Read(QStringLiteral("Kestrova.ini"),
                   {"General PlaylistCount", "Playlist1 PlayerCount", "Player1_0 Name", "Player1_0 Color",
                    "Player1_3 Name", "Player2_0 Name", "Playlist5 MaxHistoryCount", "Player1_6 Name",
                    "Player1_0 AutoLoad", "Player1_0 AutoLoadItemTypes"}),
              QStringLiteral("3\n4\nStudio\nDarkRed\nD\nA\n99\nKept\non\nAll"));
    EXPECT_EQ(Read(QStringLiteral("gui.ini"), {"Player1_0 ShowStartButton", "Player1_0 WaveformVisible",
                                               "Player1_0 Dragging", "ControlBar2 Visible", "Playlist0 ProgressBarEnabled"}),
              QStringLiteral("on\non\n<none>\non\non"));
}

} // namespace
