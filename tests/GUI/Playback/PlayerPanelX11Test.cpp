// The player panels end to end on an X server of the test's own: a
// program with two panels of a real playlist and the progress panel,
// clicked by xdotool; the program's rendered mixer is measured with sox.
// Two of them side by side drag between each other: grid rows onto a
// panel, and what another program drags (playlist formats, files, text)
// onto a playlist drop window. Skipped where Xvfb, xdotool or sox is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>

namespace {

using namespace X11DragTest;

// The peak of frames [iStart, iStart + iLength) of a WAV file, by sox.
double PeakOf(const QString& iFile, qint64 iStart, qint64 iLength)
{
    const TProcessResult result =
        RunExternal(QStringLiteral("sox"), {iFile, QStringLiteral("-n"), QStringLiteral("trim"),
                                            QStringLiteral("%1s").arg(iStart), QStringLiteral("%1s").arg(iLength),
                                            QStringLiteral("stat")});
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Maximum amplitude:\\s*(-?[0-9.]+)")).match(QString::fromLocal8Bit(result.Errors));
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

class PlayerPanelX11Test : public TX11DragTestBase
{
protected:
    PlayerPanelX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/PlayerPanelProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("sox")}, {})
    {
    }

    static void Click(TDragTestProgram& iProgram, int iPanel, const char* iButton)
    {
        const QString answer = iProgram.Ask(QByteArray("button ") + QByteArray::number(iPanel) + ' ' + iButton);
        ASSERT_TRUE(answer.startsWith(QLatin1String("AT "))) << answer.toStdString();
        const QPoint at = ParsePoint(answer.mid(3));
        XDoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    }

    static QPoint AtOf(TDragTestProgram& iProgram, const QByteArray& iCommand)
    {
        const QString answer = iProgram.Ask(iCommand);
        EXPECT_TRUE(answer.startsWith(QLatin1String("AT "))) << iCommand.constData() << ": " << answer.toStdString();
        return ParsePoint(answer.mid(3));
    }

    // The source and the target of the drags between processes, each with
    // its grid, drop window and offering label.
    void StartPair()
    {
        fSource = &Start(0, QStringLiteral("drops"));
        fTarget = &Start(460, QStringLiteral("drops"));
        ASSERT_EQ(WaitForAnswer(*fSource, "item 0", QStringLiteral("ITEM First")), QStringLiteral("ITEM First"));
        ASSERT_EQ(WaitForAnswer(*fTarget, "item 1", QStringLiteral("ITEM Second")), QStringLiteral("ITEM Second"));
    }

    // The source's label drags what iKind offers onto the target's iWhere
    // ("dropbox" or "title 1"); how the source's drag ended.
    QString DragOffer(const QByteArray& iKind, const QByteArray& iWhere)
    {
        EXPECT_EQ(fSource->Ask("offer " + iKind), QStringLiteral("OK")) << iKind.constData();
        // Forgets a drag that entered the drop window before, so the release
        // waits for this one.
        fTarget->Ask("hover");
        Drag(AtOf(*fSource, "source"), AtOf(*fTarget, iWhere), *fTarget);
        QDeadlineTimer deadline(cTimeout);
        QString result = fSource->Ask("result");
        while (result == QLatin1String("RESULT -1") && !deadline.hasExpired()) {
            QThread::msleep(50);
            result = fSource->Ask("result");
        }
        return result;
    }

    // Holds keys (xdotool names) for its life. A drop from another program
    // brings no keys: the target asks the X server for them when it handles
    // the drop, so they stay down until the test has seen the drop taken.
    class THeldKeys
    {
    public:
        explicit THeldKeys(QString iKeys) : fKeys(std::move(iKeys)) { XDoTool({QStringLiteral("keydown"), fKeys}); }
        ~THeldKeys() { XDoTool({QStringLiteral("keyup"), fKeys}); }
        THeldKeys(const THeldKeys&) = delete;
        THeldKeys& operator=(const THeldKeys&) = delete;

    private:
        const QString fKeys;
    };

    TDragTestProgram* fSource = nullptr;
    TDragTestProgram* fTarget = nullptr;

    // Polls iCommand until it answers iExpected or the time is up.
    static QString WaitForAnswer(TDragTestProgram& iProgram, const QByteArray& iCommand, const QString& iExpected)
    {
        QDeadlineTimer deadline(cTimeout);
        QString answer = iProgram.Ask(iCommand);
        while (answer != iExpected && !deadline.hasExpired()) {
            QThread::msleep(50);
            answer = iProgram.Ask(iCommand);
        }
        return answer;
    }
};

TEST_F(PlayerPanelX11Test, StartButtonsPlayFromTheirBlockAndTheProgressPanelFollowsTheLastStart)
{
    TDragTestProgram& program = Start(0, QStringLiteral("-"));
    ASSERT_EQ(WaitForAnswer(program, "state 0", QStringLiteral("STATE Loaded")), QStringLiteral("STATE Loaded"));
    ASSERT_EQ(WaitForAnswer(program, "state 1", QStringLiteral("STATE Loaded")), QStringLiteral("STATE Loaded"));
    EXPECT_EQ(WaitForAnswer(program, "progress", QStringLiteral("PROGRESS 0 -1")), QStringLiteral("PROGRESS 0 -1"))
        << "hidden while nothing plays";

    Click(program, 0, "Start");
    ASSERT_EQ(WaitForAnswer(program, "state 0", QStringLiteral("STATE Playing")), QStringLiteral("STATE Playing"));
    EXPECT_EQ(WaitForAnswer(program, "progress", QStringLiteral("PROGRESS 1 0")), QStringLiteral("PROGRESS 1 0"));

    Click(program, 1, "Start");
    ASSERT_EQ(WaitForAnswer(program, "state 1", QStringLiteral("STATE Playing")), QStringLiteral("STATE Playing"));
    EXPECT_EQ(WaitForAnswer(program, "progress", QStringLiteral("PROGRESS 1 1")), QStringLiteral("PROGRESS 1 1"))
        << "the most recently started player";

    Click(program, 1, "Stop");
    EXPECT_EQ(WaitForAnswer(program, "progress", QStringLiteral("PROGRESS 1 0")), QStringLiteral("PROGRESS 1 0"))
        << "back to the one that still plays";
    Click(program, 0, "Stop");
    EXPECT_EQ(WaitForAnswer(program, "progress", QStringLiteral("PROGRESS 0 -1")), QStringLiteral("PROGRESS 0 -1"))
        << "AutoHide: hidden once none plays";

    const QStringList audio = program.Ask("audio").split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(audio.size(), 4) << audio.join(u' ').toStdString();
    const QString file = audio[1];
    const qint64 block = audio[2].toLongLong();
    const qint64 press = audio[3].toLongLong();
    ASSERT_GT(press, 0);
    EXPECT_LT(PeakOf(file, 0, press * block), 0.001) << "silence before the press";
    EXPECT_GT(PeakOf(file, press * block, block), 0.2) << "the tone in the block the press took effect in";
    EXPECT_GT(PeakOf(file, (press + 1) * block, 8 * block), 0.2) << "and on";
}

} // namespace

namespace {

TEST_F(PlayerPanelX11Test, AnItemDraggedOutOfAPanelLoadsIntoAnother)
{
    TDragTestProgram& program = Start(0, QStringLiteral("-"));
    ASSERT_EQ(WaitForAnswer(program, "item 0", QStringLiteral("ITEM First")), QStringLiteral("ITEM First"));
    ASSERT_EQ(WaitForAnswer(program, "item 1", QStringLiteral("ITEM Second")), QStringLiteral("ITEM Second"));
    const QString from = program.Ask("title 0");
    const QString to = program.Ask("title 1");
    ASSERT_TRUE(from.startsWith(QLatin1String("AT ")) && to.startsWith(QLatin1String("AT ")));
    Drag(ParsePoint(from.mid(3)), ParsePoint(to.mid(3)), program);
    EXPECT_EQ(WaitForAnswer(program, "item 1", QStringLiteral("ITEM First")), QStringLiteral("ITEM First"))
        << "the second player holds a copy of the first one's item";
    EXPECT_EQ(program.Ask("item 0"), QStringLiteral("ITEM First")) << "the first keeps its own";
    EXPECT_EQ(program.Ask("state 0"), QStringLiteral("STATE Loaded")) << "a press that became a drag starts nothing";
}

} // namespace

namespace {

TEST_F(PlayerPanelX11Test, GridRowsDraggedOntoAnotherProcessesPanelLoadACopyAndTheGridKeepsThem)
{
    StartPair();
    const TRows rows = fSource->Rows();
    ASSERT_EQ(rows.Centres.size(), 2);
    Drag(rows.Centres[0], AtOf(*fTarget, "title 1"), *fTarget);
    EXPECT_EQ(WaitForAnswer(*fTarget, "item 1", QStringLiteral("ITEM First")), QStringLiteral("ITEM First"));
    EXPECT_EQ(fTarget->Ask("state 1"), QStringLiteral("STATE Loaded"));
    EXPECT_EQ(fSource->Ask("items"), QStringLiteral("ITEMS First|Second")) << "the source keeps its rows";
    EXPECT_EQ(fSource->Ask("item 0"), QStringLiteral("ITEM First"));
}

// What another program drags onto the drop window, a case a pair of programs.
struct TForeignDrop
{
    const char* Kind;
    const char* Received;
    const char* Result;
};

void PrintTo(const TForeignDrop& iDrop, std::ostream* oStream)
{
    *oStream << iDrop.Kind;
}

class PlayerPanelForeignDropX11Test : public PlayerPanelX11Test, public testing::WithParamInterface<TForeignDrop>
{
};

TEST_P(PlayerPanelForeignDropX11Test, ArrivesAsItsItemsOrIsRefused)
{
    StartPair();
    const TForeignDrop& drop = GetParam();
    EXPECT_EQ(DragOffer(drop.Kind, "dropbox"), QLatin1String(drop.Result));
    const QString received = QLatin1String(drop.Received);
    EXPECT_EQ(WaitForAnswer(*fTarget, "received", received), received);
}

INSTANTIATE_TEST_SUITE_P(
    OtherPrograms, PlayerPanelForeignDropX11Test,
    testing::Values(
        // The playlist in its JSON format only.
        TForeignDrop{"json", "RECEIVED playlist First.wav|Second.wav", "RESULT 1"},
        // A playlist format that does not read, beside the file it names.
        TForeignDrop{"broken", "RECEIVED files First.wav", "RESULT 1"},
        // A file list: beside First.wav a text file and a remote URL, which are no items.
        TForeignDrop{"files", "RECEIVED files First.wav", "RESULT 1"},
        // A folder gives its audio files.
        TForeignDrop{"folder", "RECEIVED files a.wav|b.wav", "RESULT 1"},
        TForeignDrop{"text", "RECEIVED -", "RESULT 0"},
        TForeignDrop{"moveonly", "RECEIVED -", "RESULT 0"}),
    [](const testing::TestParamInfo<TForeignDrop>& iInfo) { return std::string(iInfo.param.Kind); });

TEST_F(PlayerPanelX11Test, CtrlAndShiftReachTheOwnerOfTheDropAndTheEffectStaysACopy)
{
    StartPair();
    {
        const THeldKeys keys(QStringLiteral("ctrl+shift"));
        EXPECT_EQ(DragOffer("json", "dropbox"), QStringLiteral("RESULT 1"));
        EXPECT_EQ(WaitForAnswer(*fTarget, "received", QStringLiteral("RECEIVED playlist First.wav|Second.wav")),
                  QStringLiteral("RECEIVED playlist First.wav|Second.wav"));
        EXPECT_EQ(fTarget->Ask("keys"), QStringLiteral("KEYS Shift+Ctrl"));
    }
    // Shift alone makes the source propose a move; the panel, seeing it,
    // loads a hook container of the items, and the drop is still a copy.
    const THeldKeys keys(QStringLiteral("shift"));
    EXPECT_EQ(DragOffer("json", "title 1"), QStringLiteral("RESULT 1"));
    EXPECT_EQ(WaitForAnswer(*fTarget, "item 1", QStringLiteral("ITEM Hook Container")),
              QStringLiteral("ITEM Hook Container"));
}

} // namespace
