// The on-air switch and the command button as a user meets them: the
// program itself on a test X server with the two in windows of their own,
// clicked with xdotool. What their action lists do shows as message boxes
// (SHOWMESSAGE), which xdotool finds by their titles.

#include "PlayoutWindowX11Test.h"

namespace {

#ifdef KESTROVA_X11_WINDOW_TOOL

// An action list of one "Execute command" action.
QByteArray CommandList(const QString& iCommand)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ActionList><Action Class=\"ExecuteCommand\"><Command>%1</Command>"
                          "</Action></ActionList>")
        .arg(iCommand)
        .toUtf8();
}

class ScreenObjectsX11Test : public PlayoutWindowX11Test
{
protected:
    void SetUp() override
    {
        PlayoutWindowX11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WriteFileBytes(Config(QStringLiteral("Kestrova.ini")),
                       "[General]\r\nPlaylistCount=1\r\n[Options]\r\nOnAirConfirmation=on\r\nStartOnAir=off\r\n");
    }

    QString Config(const QString& iName) const { return fRoot.filePath(QStringLiteral("config/") + iName); }

    // Starts the playout with the screen objects of iSections (INI text).
    void StartWith(const QString& iSections)
    {
        WriteFileBytes(Config(QStringLiteral("screenobjects.ini")), iSections.toUtf8());
        StartProgram(fPlayout);
        ASSERT_TRUE(WaitForOutput(fPlayout, fOutput, QStringLiteral("(on-air window,"))) << fOutput.toStdString();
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
        TypeInto(boxes.front(), {}, iKey);
        return WaitUntilGone(pattern);
    }
    void Quit()
    {
        Command("QUIT");
        ASSERT_TRUE(fPlayout.waitForFinished(cTimeout));
        fOutput += QString::fromUtf8(fPlayout.readAll());
        EXPECT_EQ(fPlayout.exitCode(), 0) << fOutput.toStdString();
    }
};

TEST_F(ScreenObjectsX11Test, TheOnAirSwitchAsksNoKeepsTheStateAndYesRunsTheOnAirList)
{
    WriteFileBytes(Config(QStringLiteral("OnAirActions.kva")), CommandList(QStringLiteral("SHOWMESSAGE entered")));
    WriteFileBytes(Config(QStringLiteral("OffAirActions.kva")), CommandList(QStringLiteral("SHOWMESSAGE left")));
    StartWith(QStringLiteral("[ScreenObject0]\r\nType=OnAirSwitch\r\nPosition=SeparateWindow\r\n"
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
    StartWith(QStringLiteral("[ScreenObject0]\r\nType=Button\r\nPosition=SeparateWindow\r\n"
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

#endif

} // namespace
