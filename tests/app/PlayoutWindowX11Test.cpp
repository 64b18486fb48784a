// The on-air window as a user meets it: the program itself on a test X
// server, found and answered with xdotool, closed as a window manager does.

#include "PlayoutWindowX11Test.h"

namespace {

#ifdef KESTROVA_X11_WINDOW_TOOL

TEST_F(PlayoutWindowX11Test, TheWindowShowsRaisesForASecondStartAndShowsMessages)
{
    // A few items in the first two playlists, for the picture.
    for (int playlist = 0; playlist < 2; ++playlist) {
        WriteDefaultPlaylist(playlist, 4);
        if (HasFatalFailure())
            return;
    }
    const QString window = StartWindow();
    ASSERT_FALSE(window.isEmpty());
    // The screen can be grabbed (the README's picture is the window
    // manager test's).
    const QString screenshot = fRoot.filePath(QStringLiteral("screen.png"));
    ASSERT_EQ(RunTool({QStringLiteral("grab"), screenshot}), 0);
    QFile picture(screenshot);
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_TRUE(picture.read(8).startsWith("\x89PNG"));

    // A second start on the same root asks the first for its window and ends.
    StartProgram(fSecond);
    ASSERT_TRUE(fSecond.waitForFinished(cTimeout));
    const QString second = QString::fromUtf8(fSecond.readAll());
    EXPECT_EQ(fSecond.exitCode(), 0);
    EXPECT_TRUE(second.contains(QStringLiteral("Kestrova playout is already running on "))) << second.toStdString();
    EXPECT_TRUE(WaitForLog(QStringLiteral("Another playout process on this root folder asked for the window")));
    EXPECT_EQ(FindWindows(QStringLiteral("Kestrova [0-9]")).size(), 1) << "no second window";

    Command("SHOWMESSAGE hi");
    const QStringList boxes = FindWindows(QStringLiteral("^hi$"));
    ASSERT_EQ(boxes.size(), 1);
    // Its OK button by the keyboard.
    TypeInto(boxes.front(), {});
    EXPECT_TRUE(WaitUntilGone(QStringLiteral("^hi$")));

    Command("QUIT");
    ASSERT_TRUE(fPlayout.waitForFinished(cTimeout));
    fOutput += QString::fromUtf8(fPlayout.readAll());
    EXPECT_EQ(fPlayout.exitCode(), 0) << fOutput.toStdString();
}

// With a window manager, as on a desktop: the window takes 9/10 of the
// screen at its first start and keeps that size (its controls fit in it,
// MainWindowTests checks each), all of it on the screen; maximised it
// takes the screen. The pictures of both are the README's
// (docs/playout-window.png is the first one's copy).
TEST_F(PlayoutWindowX11Test, AtItsFirstSizeAndMaximisedTheWindowFitsTheScreen)
{
    if (!StartWindowManager())
        GTEST_SKIP() << "openbox is needed";
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/Kestrova.ini")), "[General]\r\nPlaylistCount=2\r\n");
    for (int playlist = 0; playlist < 2; ++playlist)
        WriteDefaultPlaylist(playlist, 4);
    const QString window = StartWindow(2);
    ASSERT_FALSE(window.isEmpty());
    const QRect screen(0, 0, 1280, 1024);
    Command("AUTOMATION 1 ON");
    Command("AUTOMATION 1 PLAY");
    ASSERT_TRUE(WaitForLog(QStringLiteral("Start: "))) << LogText().toStdString();

    // As the program sizes it (Qt's rounding included).
    const QSize firstSize = screen.size() * 9 / 10;
    TPlacement first = WaitForPlacement(window, [&](const TPlacement& iPlacement) {
        return iPlacement.Client.size() == firstSize && !iPlacement.Frame.isNull();
    });
    EXPECT_EQ(first.Client.width(), firstSize.width()) << "no control made the window grow";
    EXPECT_EQ(first.Client.height(), firstSize.height()) << "no control made the window grow";
    EXPECT_TRUE(screen.contains(first.Outer())) << "title bar and frame on the screen";
    SettleWindow();
    ASSERT_EQ(RunTool({QStringLiteral("grab"), QStringLiteral(KESTROVA_SCREENSHOT)}), 0);

    ASSERT_EQ(RunTool({QStringLiteral("maximize"), window}), 0);
    const TPlacement maximised = WaitForPlacement(window, [&](const TPlacement& iPlacement) {
        return iPlacement.Outer().width() == screen.width() && iPlacement.Outer().bottom() == screen.bottom();
    });
    EXPECT_EQ(maximised.Outer().width(), screen.width());
    EXPECT_EQ(maximised.Outer().bottom(), screen.bottom()) << "the status bar at the screen's bottom";
    EXPECT_TRUE(screen.contains(maximised.Outer()));
    SettleWindow();
    ASSERT_EQ(RunTool({QStringLiteral("grab"), QStringLiteral(KESTROVA_SCREENSHOT_MAXIMISED)}), 0);

    // QUIT ends it though a player plays (no question waits).
    Command("QUIT");
    ASSERT_TRUE(fPlayout.waitForFinished(cTimeout)) << Diagnosis().toStdString();
    EXPECT_EQ(fPlayout.exitCode(), 0);
}

// QUIT from a remote and kill -TERM end the window's playout as they end
// the headless one: no close question waits for an answer nobody gives,
// though a player plays and a shutdown password is set.
TEST_F(PlayoutWindowX11Test, QuitAndTermEndTheWindowWithoutAQuestion)
{
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/Kestrova.ini")), "[General]\r\nPlaylistCount=1\r\n");
    WriteDefaultPlaylist(0, 3);
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/passwords.ini")), "[Passwords]\r\nShutdown=open sesame\r\n");
    struct TWay
    {
        const char* Name;
        std::function<void()> End;
    };
    const TWay ways[] = {
        {"the text command QUIT", [&] { Command("QUIT"); }},
        {"kill -TERM", [&] { ::kill(static_cast<pid_t>(fPlayout.processId()), SIGTERM); }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        fOutput.clear();
        const int starts = int(LogText().count(QStringLiteral("Start: ")));
        const QString window = StartWindow(1);
        ASSERT_FALSE(window.isEmpty());
        Command("AUTOMATION 1 ON");
        Command("AUTOMATION 1 PLAY");
        QDeadlineTimer playing(cTimeout);
        while (LogText().count(QStringLiteral("Start: ")) == starts && !playing.hasExpired())
            QThread::msleep(50);
        ASSERT_GT(LogText().count(QStringLiteral("Start: ")), starts) << LogText().toStdString();
        way.End();
        ASSERT_TRUE(fPlayout.waitForFinished(cTimeout)) << Diagnosis().toStdString();
        EXPECT_EQ(fPlayout.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(fPlayout.exitCode(), 0);
        EXPECT_TRUE(FindWindows(QStringLiteral("^Kestrova$|^Enter Password$"), 0).isEmpty()) << "nothing asks";
    }
}

// The same close question and password loop run offscreen in MainWindowTests;
// here the program itself is closed as a window manager does it.
TEST_F(PlayoutWindowX11Test, ClosingWhileAPlayerPlaysAsksAndTheShutdownPasswordIsChecked)
{
    const QString tone = fRoot.filePath(QStringLiteral("tone.wav"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                                        QStringLiteral("-c"), QStringLiteral("2"), tone,
                                                        QStringLiteral("synth"), QStringLiteral("60"),
                                                        QStringLiteral("sine"), QStringLiteral("440")}),
              0);
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/default0.kvp")),
                   QStringLiteral("<?xml version=\"1.0\"?>\n<Playlist><PlaylistItem Class=\"File\"><Title>Tone</Title>"
                                  "<Filename>%1</Filename><Duration>60</Duration></PlaylistItem></Playlist>")
                       .arg(tone)
                       .toUtf8());
    WriteFileBytes(fRoot.filePath(QStringLiteral("config/passwords.ini")), "[Passwords]\r\nShutdown=open sesame\r\n");
    const QString window = StartWindow();
    ASSERT_FALSE(window.isEmpty());
    Command("AUTOMATION 1 ON");
    Command("AUTOMATION 1 PLAY");
    ASSERT_TRUE(WaitForLog(QStringLiteral("Start: ") + tone)) << LogText().toStdString();

    // The question; No keeps the window.
    ASSERT_TRUE(CloseUntil(window, [&] { return Shown(QStringLiteral("^Kestrova$")); }));
    QStringList question = FindWindows(QStringLiteral("^Kestrova$"));
    ASSERT_EQ(question.size(), 1);
    TypeInto(question.front(), {}, QStringLiteral("n"));
    ASSERT_TRUE(WaitUntilGone(QStringLiteral("^Kestrova$")));
    EXPECT_EQ(fPlayout.state(), QProcess::Running);

    // Yes, then the password: two wrong entries give two errors, Cancel keeps the window.
    ASSERT_TRUE(CloseUntil(window, [&] { return Shown(QStringLiteral("^Kestrova$")); }));
    question = FindWindows(QStringLiteral("^Kestrova$"));
    ASSERT_EQ(question.size(), 1);
    TypeInto(question.front(), {}, QStringLiteral("y"));
    AnswerSaveQuestions(question.front());
    int errors = 0;
    for (const QString& wrong : {QStringLiteral("wrong"), QStringLiteral("Open sesame")}) {
        const QStringList prompt = FindWindows(QStringLiteral("^Enter Password$"));
        ASSERT_EQ(prompt.size(), 1);
        TypeInto(prompt.front(), wrong);
        const QStringList error = FindWindows(QStringLiteral("^Invalid Password$"));
        ASSERT_EQ(error.size(), 1) << "one error box per wrong entry";
        ++errors;
        TypeInto(error.front(), {});
        ASSERT_TRUE(WaitUntilGone(QStringLiteral("^Invalid Password$")));
    }
    EXPECT_EQ(errors, 2);
    QStringList prompt = FindWindows(QStringLiteral("^Enter Password$"));
    ASSERT_EQ(prompt.size(), 1);
    TypeInto(prompt.front(), {}, QStringLiteral("Escape"));
    ASSERT_TRUE(WaitUntilGone(QStringLiteral("^Enter Password$")));
    EXPECT_EQ(fPlayout.state(), QProcess::Running) << "Cancel keeps the window";
    EXPECT_FALSE(LogText().contains(QStringLiteral("sesame"))) << "passwords are never logged";

    // The right one closes it.
    ASSERT_TRUE(CloseUntil(window, [&] { return Shown(QStringLiteral("^Kestrova$")); }));
    question = FindWindows(QStringLiteral("^Kestrova$"));
    ASSERT_EQ(question.size(), 1);
    TypeInto(question.front(), {}, QStringLiteral("y"));
    AnswerSaveQuestions(question.front());
    prompt = FindWindows(QStringLiteral("^Enter Password$"));
    ASSERT_EQ(prompt.size(), 1);
    TypeInto(prompt.front(), QStringLiteral("open sesame"));
    ASSERT_TRUE(fPlayout.waitForFinished(cTimeout));
    EXPECT_EQ(fPlayout.exitCode(), 0);
}

#endif

} // namespace
