// The waveform display's mouse gestures on a real X server: the test
// program (tests/GUI/Programs/WaveformDisplayProgram.cpp) shows a 100-second
// item on a waveform 880 pixels wide and 201 high (so 0.11 s a pixel at
// zoom level 1) above a cue marker list; xdotool moves the mouse.

#include "GUI/Support/X11DragTestSupport.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QRect>
#include <QThread>

#include <functional>

namespace {

using namespace X11DragTest;

constexpr double cSecondsPerPixel = 100.0 / 880.0;

class WaveformDisplayX11Test : public TX11DragTestBase
{
protected:
    WaveformDisplayX11Test()
        : TX11DragTestBase(QStringLiteral(KESTROVA_TEST_BUILD_DIR "/WaveformDisplayProgram"),
                           {QStringLiteral("Xvfb"), QStringLiteral("xdotool")}, {})
    {
    }

    void SetUp() override
    {
        TX11DragTestBase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fProgram = &Start(0, QStringLiteral("-"));
        const QStringList words = fProgram->Ask("rect").split(u' ');
        ASSERT_EQ(words.size(), 5) << words.join(u' ').toStdString();
        fRect = QRect(words[1].toInt(), words[2].toInt(), words[3].toInt(), words[4].toInt());
        ASSERT_EQ(fRect.height(), 201);
    }

    double Number(const QByteArray& iCommand)
    {
        const QString answer = fProgram->Ask(iCommand);
        return answer.section(u' ', 1, 1).toDouble();
    }
    double Cue(const char* iKind) { return Number(QByteArray("cue ") + iKind); }
    int X(double iTime) { return int(Number("x " + QByteArray::number(iTime))); }
    double TimeAt(int iX) { return Number("t " + QByteArray::number(iX)); }
    QString Envelope() { return fProgram->Ask("envelope").mid(9); }
    QString Seeks() { return fProgram->Ask("seeks").mid(6); }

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

    void Reset() { ASSERT_EQ(fProgram->Ask("reset"), QStringLiteral("OK")); }

    int Centre() const { return fRect.top() + fRect.height() / 2; }
    int Bottom() const { return fRect.top() + fRect.height(); }

    TDragTestProgram* fProgram = nullptr;
    QRect fRect;
};

TEST_F(WaveformDisplayX11Test, CueMarkersSeekOnAClickMoveByAPixelAndClearWhenDraggedOut)
{
    const int y = fRect.top() + 60;
    const int hook = X(20.0);
    XDoTool({QStringLiteral("mousemove"), QString::number(hook), QString::number(y)});
    QThread::msleep(150);
    XDoTool({QStringLiteral("click"), QStringLiteral("1")});
    EXPECT_TRUE(WaitUntil([&] { return Seeks() == QLatin1String("20.0000"); })) << Seeks().toStdString();
    EXPECT_DOUBLE_EQ(Cue("HookIn"), 20.0);

    DragWithMouse(QPoint(hook, y), QPoint(hook + 1, y));
    const double moved = TimeAt(hook + 1);
    EXPECT_TRUE(WaitUntil([&] { return std::abs(Cue("HookIn") - moved) < 0.001; })) << Cue("HookIn");
    EXPECT_GT(Cue("HookIn"), 20.0);
    EXPECT_EQ(Seeks(), QStringLiteral("20.0000")) << "a drag seeks nowhere";

    // Out of the waveform the points are cleared: 0 also for the outro
    // stored from the end (minus the duration would set it at the start).
    DragWithMouse(QPoint(X(70.0), y), QPoint(X(70.0), Bottom() + 40));
    EXPECT_TRUE(WaitUntil([&] { return Cue("Outro") == 0.0; })) << Cue("Outro");
    DragWithMouse(QPoint(X(moved), y), QPoint(X(moved), fRect.top() - 5));
    EXPECT_TRUE(WaitUntil([&] { return Cue("HookIn") == 0.0; })) << Cue("HookIn");
}

TEST_F(WaveformDisplayX11Test, EnvelopePointsLandOnTheEdgeWithinTheSnapZoneAndGoBeyondIt)
{
    const int x = X(50.0);
    // The point at -6 dB lies 50 rows below the centre on the lower half.
    const QPoint point(x, Centre() + 50);
    const struct
    {
        const char* Name;
        int ToY;
        const char* Expected;
    } rows[] = {
        {"past the snap zone below: deleted", Bottom() + 10, ""},
        {"just below the bottom: on the edge of its own half", Bottom() + 3, "50.000:0.000"},
        {"just above the top: the opposite edge is silence", fRect.top() - 3, "50.000:-200.000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        Reset();
        ASSERT_EQ(Envelope(), QStringLiteral("50.000:-6.000"));
        DragWithMouse(point, QPoint(x, row.ToY));
        EXPECT_TRUE(WaitUntil([&] { return Envelope() == QLatin1String(row.Expected); })) << Envelope().toStdString();
    }

    // A drag on the envelope's line (near 0 dB a second in: one row below
    // the top) adds a point where it is released.
    Reset();
    DragWithMouse(QPoint(X(1.0), fRect.top() + 1), QPoint(X(1.0), fRect.top() + 50));
    EXPECT_TRUE(WaitUntil([&] { return Envelope().count(u';') == 1; })) << Envelope().toStdString();
}

TEST_F(WaveformDisplayX11Test, TheWheelZoomsAtThePointerAndPanningKeepsTheGrabbedTime)
{
    const int y = fRect.top() + 60;
    const int x = fRect.left() + 300;
    const double before = TimeAt(x);
    XDoTool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
    QThread::msleep(150);
    XDoTool({QStringLiteral("click"), QStringLiteral("4")});
    EXPECT_TRUE(WaitUntil([&] { return fProgram->Ask("view").startsWith(QLatin1String("VIEW 2 ")); }))
        << fProgram->Ask("view").toStdString();
    EXPECT_NEAR(TimeAt(x), before, cSecondsPerPixel / 2);

    const double grabbed = TimeAt(x);
    DragWithMouse(QPoint(x, y), QPoint(x - 200, y));
    EXPECT_TRUE(WaitUntil([&] { return std::abs(TimeAt(x - 200) - grabbed) < cSecondsPerPixel; }))
        << TimeAt(x - 200) << " against " << grabbed;
    EXPECT_EQ(Seeks(), QString()) << "panning seeks nowhere";
}

TEST_F(WaveformDisplayX11Test, ReadOnlyRefusesEdits)
{
    ASSERT_EQ(fProgram->Ask("readonly on"), QStringLiteral("OK"));
    const int y = fRect.top() + 60;
    DragWithMouse(QPoint(X(20.0), y), QPoint(X(20.0) + 40, y));
    DragWithMouse(QPoint(X(50.0), Centre() + 50), QPoint(X(50.0), Bottom() + 10));
    DragWithMouse(QPoint(X(70.0), y), QPoint(X(70.0), y));
    // The moves and clicks have been taken once a later command is answered.
    ASSERT_EQ(fProgram->Ask("readonly off"), QStringLiteral("OK"));
    EXPECT_DOUBLE_EQ(Cue("HookIn"), 20.0);
    EXPECT_DOUBLE_EQ(Cue("Outro"), -30.0);
    EXPECT_EQ(Envelope(), QStringLiteral("50.000:-6.000"));
    EXPECT_EQ(Seeks(), QString());
}

TEST_F(WaveformDisplayX11Test, APointDroppedFromTheCueMarkerListLandsWhereItWasShownLast)
{
    const QString row = fProgram->Ask("row LoopIn");
    ASSERT_TRUE(row.startsWith(QLatin1String("ROW "))) << row.toStdString();
    const QPoint from = ParsePoint(row.mid(4));
    const QPoint to(fRect.left() + 500, Centre());
    Drag(from, to, *fProgram);
    EXPECT_TRUE(WaitUntil([&] { return Cue("LoopIn") != 0.0; }));
    EXPECT_NEAR(Cue("LoopIn"), TimeAt(to.x()), cSecondsPerPixel * 1.5);
    EXPECT_EQ(fProgram->Ask("hover"), QStringLiteral("HOVER 0")) << "the drop ends the shown point";
}

} // namespace
