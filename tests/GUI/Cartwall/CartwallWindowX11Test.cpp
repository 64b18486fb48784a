// The cartwall window end to end on an X server of the test's own: a
// program with the window over the real cartwall and a playlist grid,
// driven by xdotool; the program's rendered on-air and PFL mixers are
// measured with sox, its saved page with xmllint. Skipped where Xvfb,
// xdotool, sox or xmllint is missing.

#include "GUI/Support/X11DragTestSupport.h"
#include "Support/ExternalProcess.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

#include <cmath>

namespace {

using namespace X11DragTest;

// The peak of frames [iStart, iStart + iLength) of a WAV file, by sox
// (iLength 0: to the end).
double PeakOf(const QString& iFile, qint64 iStart, qint64 iLength = 0)
{
    // The suffix s makes sox count in samples per channel instead of seconds: a start of 5120
    // becomes 5120s. The output -n writes no file, as only the statistics are wanted.
    QStringList arguments{iFile, QStringLiteral("-n"), QStringLiteral("trim"), QStringLiteral("%1s").arg(iStart)};
    if (iLength > 0)
        arguments.append(QStringLiteral("%1s").arg(iLength));
    arguments.append(QStringLiteral("stat"));
    // The stat effect prints to standard error, so the figure is looked for in Errors and not in
    // Output.
    const TProcessResult result = RunExternal(QStringLiteral("sox"), arguments);
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Maximum amplitude:\\s*(-?[0-9.]+)"))
                                              .match(QString::fromLocal8Bit(result.Errors));
    // Without a figure the result is NaN, for which both < and > are false. A failed measurement
    // therefore fails the checks for silence as well as those for a tone.
    return match.hasMatch() ? match.captured(1).toDouble() : std::nan("");
}

// Tests talk to the program in two ways: Ask sends text commands that report positions and state,
// while clicks and drags go through the X server by xdotool. The positions reported are passed to
// xdotool unchanged, so they must be screen coordinates.
class CartwallWindowX11Test : public TX11DragTestBase
{
protected:
    CartwallWindowX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/CartwallWindowProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("sox"),
                            QStringLiteral("xmllint")},
                           {})
    {
    }

    static QPoint Where(TDragTestProgram& iProgram, const QByteArray& iCommand)
    {
        const QString answer = iProgram.Ask(iCommand);
        EXPECT_TRUE(answer.startsWith(QLatin1String("AT "))) << answer.toStdString();
        // Drops the three characters of the prefix "AT " and parses the rest as the point.
        return ParsePoint(answer.mid(3));
    }

    static void ClickAt(const QPoint& iAt)
    {
        // The click acts wherever the pointer is, so the pointer has to be moved first.
        XDoTool({QStringLiteral("mousemove"), QString::number(iAt.x()), QString::number(iAt.y())});
        XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    }

    // Polls iCommand until it answers iExpected or the time is up.
    static QString WaitForAnswer(TDragTestProgram& iProgram, const QByteArray& iCommand, const QString& iExpected)
    {
        QDeadlineTimer deadline(cTimeout);
        QString answer = iProgram.Ask(iCommand);
        while (answer != iExpected && !deadline.hasExpired()) {
            QThread::msleep(50);
            answer = iProgram.Ask(iCommand);
        }
        // The last answer is returned even when the time is up, so the caller's comparison shows
        // what the program said instead.
        return answer;
    }
};

// The first cart is played and stopped on air before the second is played in PFL mode, so each
// sink has a stretch with a tone and one that must be silent.
TEST_F(CartwallWindowX11Test, AClickedTilePlaysFromItsBlockAndInPFLModeOnlyOnThePFLSink)
{
    TDragTestProgram& program = Start(0, QStringLiteral("-"));
    ASSERT_EQ(program.Ask("mode OnAir"), QStringLiteral("OK"));
    ClickAt(Where(program, "tile 0"));
    ASSERT_EQ(WaitForAnswer(program, "state 0", QStringLiteral("STATE Playing")), QStringLiteral("STATE Playing"));
    ClickAt(Where(program, "tile 0"));
    ASSERT_EQ(WaitForAnswer(program, "state 0", QStringLiteral("STATE Stopped")), QStringLiteral("STATE Stopped"))
        << "a click on a playing cart stops it";

    ASSERT_EQ(program.Ask("mode PFL"), QStringLiteral("OK"));
    ClickAt(Where(program, "tile 1"));
    ASSERT_EQ(WaitForAnswer(program, "state 1", QStringLiteral("STATE Playing")), QStringLiteral("STATE Playing"));

    // Word 0 is the answer's tag. Then come the on-air file, the PFL file, the block length in
    // frames and three block numbers: on-air start, on-air stop and PFL start.
    const QStringList audio = program.Ask("audio").split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(audio.size(), 7) << audio.join(u' ').toStdString();
    const QString onAir = audio[1];
    const QString pfl = audio[2];
    const qint64 block = audio[3].toLongLong();
    const qint64 start = audio[4].toLongLong();
    const qint64 stop = audio[5].toLongLong();
    const qint64 preview = audio[6].toLongLong();
    // A start of 0 would make the length of the first silence check 0, which PeakOf takes as "to
    // the end", and the tone itself would be measured.
    ASSERT_GT(start, 0);
    ASSERT_GT(stop, start);
    ASSERT_GE(preview, stop);

    // Block numbers become frames by multiplication: with blocks of 512 frames and a start at
    // block 10, frames 0 to 5119 must be silent.
    EXPECT_LT(PeakOf(onAir, 0, start * block), 0.001) << "silence before the click";
    EXPECT_GT(PeakOf(onAir, start * block, 2 * block), 0.2) << "the tone within one block of the click";
    // Two blocks are left for the cart to fade out of the rendering; from there to the end of the
    // file nothing may be heard, though the PFL cart is playing.
    EXPECT_LT(PeakOf(onAir, (stop + 2) * block), 0.001) << "the PFL cart never reaches the on-air sink";
    EXPECT_LT(PeakOf(pfl, 0, preview * block), 0.001) << "the on-air cart never reaches the PFL sink";
    EXPECT_GT(PeakOf(pfl, preview * block, 2 * block), 0.2) << "the PFL tone within one block of its click";
}

TEST_F(CartwallWindowX11Test, InDesignModeATileDraggedTwoCellsRightIsSavedThere)
{
    TDragTestProgram& program = Start(0, QStringLiteral("-"));
    ASSERT_EQ(program.Ask("carts"), QStringLiteral("CARTS first.wav@0,0|second.wav@1,0"));
    ASSERT_EQ(program.Ask("design 1"), QStringLiteral("OK"));
    const QPoint from = Where(program, "tile 0");
    // Taking the distance between two cells and adding it to the grabbed point keeps the drag at
    // exactly two columns, wherever in the tile that point lies.
    const QPoint to = from + (Where(program, "cell 2 0") - Where(program, "cell 0 0"));
    XDoTool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    XDoTool({QStringLiteral("mousedown"), QStringLiteral("1")});
    const int steps = 10;
    // The pointer travels in ten moves with the button held, as in a drag by hand. Multiplying
    // before dividing makes the last step land exactly on the target.
    for (int step = 1; step <= steps; ++step) {
        const QPoint at = from + (to - from) * step / steps;
        XDoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    XDoTool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_EQ(WaitForAnswer(program, "carts", QStringLiteral("CARTS first.wav@2,0|second.wav@1,0")),
              QStringLiteral("CARTS first.wav@2,0|second.wav@1,0"));

    const QString saved = program.Ask("save");
    ASSERT_TRUE(saved.startsWith(QLatin1String("SAVED "))) << saved.toStdString();
    // The rest of the answer after "SAVED " is the file's path. XPath counts from 1, so
    // CartwallItem[1] is the first cart in the file, and string() yields the bare text of its Left
    // element.
    const TProcessResult left = RunExternal(
        QStringLiteral("xmllint"),
        {QStringLiteral("--xpath"), QStringLiteral("string(/CartwallPage/CartwallItems/CartwallItem[1]/Left)"),
         saved.mid(6)});
    EXPECT_EQ(QString::fromUtf8(left.Output).trimmed(), QStringLiteral("2"));
}

TEST_F(CartwallWindowX11Test, ARowDraggedFromAPlaylistGridOntoAnEmptyCellBecomesACartThere)
{
    TDragTestProgram& program = Start(0, QStringLiteral("-"));
    const TRows rows = program.Rows();
    ASSERT_EQ(rows.Centres.size(), 1);
    // A negative x would mean that the row has no place on screen, and the drag would have nothing
    // to take hold of.
    ASSERT_GE(rows.Centres[0].x(), 0) << "the grid shows its row";
    Drag(rows.Centres[0], rows.End, program);
    // The two carts already there must keep their cells; the new one is expected at column 2, row
    // 1.
    const QString expected = QStringLiteral("CARTS first.wav@0,0|second.wav@1,0|dropped.wav@2,1");
    EXPECT_EQ(WaitForAnswer(program, "carts", expected), expected);
}

} // namespace
