// The multi-waveform editor's mouse gestures on a real X server: the test
// program (tests/GUI/Programs/MultiWaveformEditorProgram.cpp) shows two
// sox-made items of 20 s on a 40 s axis of 1000 columns (25 pixels a
// second, padding editing allowed, a 16-pixel padding threshold); xdotool
// moves the mouse and holds the keys.

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace {

using namespace X11DragTest;

constexpr double cSecondsPerPixel = 1.0 / 25.0;

class MultiWaveformEditorX11Test : public TX11DragTestBase
{
protected:
    MultiWaveformEditorX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/MultiWaveformEditorProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool"), QStringLiteral("sox")}, {})
    {
    }

    void SetUp() override
    {
        TX11DragTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* name : {"a.wav", "b.wav"}) {
            const TProcessResult sox = RunExternal(
                QStringLiteral("sox"), {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                        QStringLiteral("-c"), QStringLiteral("2"), fFolder.filePath(QLatin1String(name)),
                                        QStringLiteral("synth"), QStringLiteral("20"), QStringLiteral("sine"),
                                        QStringLiteral("440"), QStringLiteral("vol"), QStringLiteral("0.3")});
            ASSERT_EQ(sox.ExitCode, 0) << sox.Errors.constData();
        }
        fProgram = &Start(0, QStringLiteral("-"));
    }

    double Number(const QByteArray& iCommand) { return fProgram->Ask(iCommand).section(u' ', 1, 1).toDouble(); }
    double Cue(int iRow, const char* iKind) { return Number("cue " + QByteArray::number(iRow) + ' ' + iKind); }
    double Padding(int iRow) { return Number("padding " + QByteArray::number(iRow)); }
    int Operations() { return int(Number("ops")); }
    int X(double iTime) { return int(Number("x " + QByteArray::number(iTime))); }
    double RowStart(int iRow) { return Number("start " + QByteArray::number(iRow)); }
    int Top(int iRow) { return int(Number("row " + QByteArray::number(iRow))); }
    // A line of the row clear of the envelope's lines at its edges.
    int Y(int iRow) { return Top(iRow) + 30; }
    void Reset() { ASSERT_EQ(fProgram->Ask("reset"), QStringLiteral("OK")); }

    // Polls until iDone holds or the time is up (the program takes the
    // pointer's events in its own time).
    static bool WaitUntil(const std::function<bool()>& iDone)
    {
        QDeadlineTimer deadline(cTimeout);
        while (!iDone()) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    // A drag with a key held from before the press to after the release.
    void DragHolding(const QString& iKey, const QPoint& iFrom, const QPoint& iTo)
    {
        XDoTool({QStringLiteral("mousemove"), QString::number(iFrom.x()), QString::number(iFrom.y())});
        QThread::msleep(150);
        if (!iKey.isEmpty())
            XDoTool({QStringLiteral("keydown"), iKey});
        DragWithMouse(iFrom, iTo);
        if (!iKey.isEmpty())
            XDoTool({QStringLiteral("keyup"), iKey});
    }

    TDragTestProgram* fProgram = nullptr;
};

TEST_F(MultiWaveformEditorX11Test, DraggingBMovesAsMixPointOrItsPadding)
{
    struct TCase
    {
        const char* Name;
        const char* Key;
        double Seconds;
        double StartNext;
        double FadeOut;
        double Padding;
    };
    const TCase cases[] = {
        {"2 s left lowers A's start-next by 2 s", "", -2.0, 18.0, 0.0, 0.0},
        {"with Shift A's fade-out moves", "shift", -2.0, 0.0, 18.0, 0.0},
        {"beyond the threshold B gets padding", "", 1.6, 0.0, 0.0, 1.6},
        {"Ctrl at the press drags B's padding", "ctrl", 2.0, 0.0, 0.0, 2.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        const QPoint from(X(RowStart(1) + 10.0), Y(1));
        DragHolding(QLatin1String(c.Key), from, from + QPoint(int(c.Seconds * 25.0), 0));
        EXPECT_TRUE(WaitUntil([&] { return Operations() == 1; })) << Operations();
        EXPECT_NEAR(Cue(0, "StartNext"), c.StartNext, 1.5 * cSecondsPerPixel);
        EXPECT_NEAR(Cue(0, "FadeOut"), c.FadeOut, 1.5 * cSecondsPerPixel);
        EXPECT_NEAR(Padding(1), c.Padding, 1.5 * cSecondsPerPixel);
    }
}

TEST_F(MultiWaveformEditorX11Test, UnsetEdgesGrabCueInFadeOutOrCueOut)
{
    struct TCase
    {
        const char* Name;
        double FadeOut;
        int Row;
        const char* Kind;
        double To;
    };
    const TCase cases[] = {
        {"B's start edge: cue-in", 0.0, 1, "CueIn", 1.0},
        {"A's end edge: fade-out", 0.0, 0, "FadeOut", 18.0},
        {"A's end edge with fade-out set: cue-out", 15.0, 0, "CueOut", 18.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Reset();
        if (c.FadeOut > 0.0)
            ASSERT_EQ(fProgram->Ask("set 0 FadeOut " + QByteArray::number(c.FadeOut)), QStringLiteral("OK"));
        const double start = RowStart(c.Row);
        const int edge = c.Row == 1 ? X(start) : X(start + 20.0);
        DragWithMouse(QPoint(edge, Y(c.Row)), QPoint(X(start + c.To), Y(c.Row)));
        EXPECT_TRUE(WaitUntil([&] { return Operations() == 1; })) << Operations();
        EXPECT_NEAR(Cue(c.Row, c.Kind), c.To, 1.5 * cSecondsPerPixel);
    }
}

TEST_F(MultiWaveformEditorX11Test, AClickOnTheEnvelopeLineAddsNothing)
{
    // At 0 dB the envelope's line runs along the row's top.
    const QPoint at(X(10.0), Top(0));
    XDoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    QThread::msleep(150);
    XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    // The click has been taken once a drag after it is (later than a
    // double click would be).
    QThread::msleep(QApplication::doubleClickInterval() + 600);
    DragWithMouse(at, at + QPoint(0, 30));
    EXPECT_TRUE(WaitUntil([&] { return Operations() == 1; })) << Operations();
    EXPECT_EQ(fProgram->Ask("envelope 0"), QStringLiteral("ENVELOPE 1"));
}

} // namespace
